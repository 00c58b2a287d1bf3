// The Surfer export of the section: grid, levels, posts, stations and the
// blanking polygon, each written whole through a temporary file and rename,
// and the driver that writes them and the script beside them.
#include "sections/srf_plot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "sections/blanking.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/scrn_plot.h"
#include "sections/section_util.h"
#include "sections/srf_write.h"
#include "review_plots/cft_data.h"
#include "sections/store.h"

namespace srf_plot {

namespace detail {

// Renders values through one Fortran format string. A format that fails yields an empty string
// instead of an error, so a bad format shows up only as missing text in the output.
std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or(std::string());
}

int32_t put_file(sections::store& S, const std::string& sPath, std::string_view sContent, std::string_view sWhat) {
    return sections::put_export_file(S, sPath, sContent, sWhat);
}

// Trims trailing blanks from the folder only and adds no separator, so the folder has to arrive
// with its closing slash.
std::string path_of(std::string_view sFolder, std::string_view sName) {
    return std::string(str_util::trim_right(sFolder)) + std::string(sName);
}

}  // namespace detail

namespace {

using namespace detail;

// Fixed-point text with d decimals. d indexes the table of forms directly, so it must stay within
// 0 to 3.
std::string fixed(double v, int d) {
    static constexpr std::string_view forms[] = {"(F0.0)", "(F0.1)", "(F0.2)", "(F0.3)"};
    return fmt(forms[d], {v});
}

// Both ends count as inside. A NaN fails both comparisons and is treated as outside, which drops
// its row from the tables.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Easting and northing of a station number (less its offset), offsets restored.
void station_xy(sections::store& S, float stn, double& east, double& north) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    // The interpolated float is widened to double before the offset is added. Near 4,000,000 a
    // float moves in steps of 0.25, so a sum in float would lose the decimals that are printed
    // later.
    east = static_cast<double>(sections::pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FXM, stn)) + mod_data.IXOFFSET;
    north = static_cast<double>(sections::pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FYM, stn)) + mod_data.IYOFFSET;
}

// Appends the n bytes of one value in little-endian order whatever the host: copied as they are on
// a little-endian machine, last byte first otherwise.
void put_le(std::string& out, const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(b), n);
    } else {
        for (std::size_t i = n; i-- > 0;) out.push_back(static_cast<char>(b[i]));
    }
}
// The type of the argument fixes the number of bytes written, so callers cast to the width the
// file layout needs.
template <class T>
void put_le(std::string& out, T v) {
    put_le(out, &v, sizeof v);
}

}  // namespace

// Walks the model column by column. Columns outside the window's horizontal range are skipped
// whole, and within a column each pixel is tested on its elevation. The whole table is built in
// memory before it is written.
void srf_write_csv(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    status = 0;
    const std::string sName = std::string(str_util::trim_right(sStem)) + ".csv";
    sections::export_log(S, "Placing contour and posting data in ", path_of(sFolder, sName), {}, sections::export_path::name);
    const bool res = S.cnt_data.BCNTRES;
    std::string out = res ? R"x("XPlt","YPlt","Stn","ModelRes","log10(ModelRes)","Grid_East","Grid_North")x"
                          : R"("XPlt","YPlt","Stn","ModelIP","Grid_East","Grid_North")";
    out += kEol;
    // The same count of decimals serves both plot coordinates: two for resistivity, one for IP.
    const int dpos = res ? 2 : 1;
    for (int32_t j = 0; j < mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        if (!within(mod_data.FHPM[c], plt_limits.FHLEFT, plt_limits.FHRIGHT)) continue;
        // Position and station text depend only on the column, so they are worked out once and
        // reused for each of its pixels.
        double east = 0.0, north = 0.0;
        station_xy(S, mod_data.FSPM[c], east, north);
        const std::string sStn = fixed(static_cast<double>(mod_data.FSPM[c]) + mod_data.ISTNOFFSET, 3);
        const std::string sTail = fixed(east, 2) + "," + fixed(north, 2);
        // IJBEG and IJEND are 1-based and inclusive, hence the k - 1 when indexing. A column whose
        // end lies before its beginning gives no rows.
        for (int32_t k = mod_data.IJBEG[c]; k <= mod_data.IJEND[c]; ++k) {
            const auto p = static_cast<std::size_t>(k - 1);
            if (!within(mod_data.FZPM[p], plt_limits.FELVMIN, plt_limits.FELVMAX)) continue;
            const float v = mod_data.FCNTA[p];
            out += " " + fixed(mod_data.FHPM[c], dpos) + "," + fixed(mod_data.FZPM[p], dpos) + "," + sStn + "," +
                   fmt("(ES11.4E1)", {v}) + ",";
            // A value that is not set and positive has no logarithm: the missing-value text.
            if (res) out += (is_set(v) && v > 0.0f ? fixed(std::log10(v), 3) : std::string("*")) + ",";
            out += sTail;
            out += kEol;
        }
    }
    status = put_file(S, path_of(sFolder, sName), out);
}

// The rows take their label text from SSPSTN, so the labels must have been made before this runs;
// srf_export does that through plt_post_labels.
void srf_write_txt(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    status = 0;
    const std::string sName = std::string(str_util::trim_right(sStem)) + ".txt";
    log_file::logtext_reset();
    sections::export_log(S, "Placing station annotation data in ", path_of(sFolder, sName), {}, sections::export_path::name);
    std::string out = R"("XSTN","YSTN","STN","Grid_East","Grid_North")";
    out += kEol;
    // The lower bound of 1 keeps the loop moving when the step is zero or negative. With 10 posts
    // and a step of 3, posts 0, 3, 6 and 9 are considered.
    const int32_t step = std::clamp(plt_limits.IPOSTSTEP, 1, 1000);
    for (int32_t j = 0; j < mod_data.NPSTN; j += step) {
        const auto c = static_cast<std::size_t>(j);
        if (!within(mod_data.FXPSTN[c], plt_limits.FHLEFT, plt_limits.FHRIGHT)) continue;
        double east = 0.0, north = 0.0;
        station_xy(S, mod_data.FSPSTN[c], east, north);
        // Every row has FELVMAX as its Y, which puts the posts along the top edge of the plot
        // window.
        out += fixed(mod_data.FXPSTN[c], 2) + "," + fixed(plt_limits.FELVMAX, 2) + "," + std::string(str_util::trim_right(mod_data.SSPSTN[c])) +
               "," + fixed(east, 2) + "," + fixed(north, 2);
        out += kEol;
    }
    status = put_file(S, path_of(sFolder, sName), out);
}

// Repeats the thinning step and window test of srf_write_txt. The two loops must change together,
// or the count will no longer match the rows in the table.
int32_t srf_station_posts(sections::store& S) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    int32_t n = 0;
    for (int32_t j = 0; j < mod_data.NPSTN; j += std::clamp(plt_limits.IPOSTSTEP, 1, 1000))
        if (within(mod_data.FXPSTN[static_cast<std::size_t>(j)], plt_limits.FHLEFT, plt_limits.FHRIGHT)) ++n;
    return n;
}

// Builds the file image in three passes: blank a copy of the grid, find the range of the cells
// that remain, then write header and rows. Cells are held as log10 for resistivity and turned into
// plain values only on output.
std::string srf_grd_bytes(sections::store& S, bool resistivity) {
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    // The limits are node positions, so there is one interval fewer than nodes: XG0 = 0, DXG = 5
    // and NXG = 11 give xmax = 50.
    const float xmin = grd_data.XG0, xmax = grd_data.XG0 + grd_data.DXG * static_cast<float>(grd_data.NXG - 1);
    const float ymin = grd_data.YG0, ymax = grd_data.YG0 + grd_data.DYG * static_cast<float>(grd_data.NYG - 1);
    // Blanking overwrites cells, so it works on a copy and the section grid in the store stays as
    // it was. Only the first NXG * NYG values are taken, and the product is formed in the wider
    // type.
    std::vector<float> FZGW(grd_data.FZG.begin(), grd_data.FZG.begin() + static_cast<std::ptrdiff_t>(grd_data.NXG) * grd_data.NYG);
    sections::blanking::blank_outside(S, sections::blanking::section_outline(S), FZGW, grd_data.NXG, grd_data.NYG, grd_data.XG0, grd_data.DXG, grd_data.YG0, grd_data.DYG,
                                      kBlank);
    float vmin = 1.0e38f, vmax = -1.0e38f;
    for (int32_t j = 1; j <= grd_data.NYG; ++j)
        for (int32_t i = 1; i <= grd_data.NXG; ++i) {
            const float v = FZGW[at(grd_data, i, j)];
            // Blanked cells lie at or below kBlankBelow and must not enter the range, or the
            // header's minimum would be the blank marker.
            if (v > kBlankBelow) {
                if (v < vmin) vmin = v;
                if (v > vmax) vmax = v;
            }
        }
    // Powers of ten keep the order of values, so the extremes found in log10 can be converted
    // afterwards: a range of 1 to 3 becomes 10 to 1000.
    if (resistivity) {
        vmin = std::pow(10.0f, vmin);
        vmax = std::pow(10.0f, vmax);
    }
    std::string out = "DSBB";
    // The header takes 4 bytes for the tag, 2 * 2 for the counts and 6 * 8 for the limits, 56 in
    // all, followed by 4 per cell. A grid of 11 by 5 comes to 276 bytes.
    out.reserve(56 + 4 * static_cast<std::size_t>(grd_data.NXG) * static_cast<std::size_t>(grd_data.NYG));
    // The order and widths from here on are the file layout: columns, rows, then the X, Y and Z
    // limits as doubles. The counts are 16-bit, so neither may exceed 32767.
    put_le(out, static_cast<int16_t>(grd_data.NXG));
    put_le(out, static_cast<int16_t>(grd_data.NYG));
    for (float v : {xmin, xmax, ymin, ymax, vmin, vmax}) put_le(out, static_cast<double>(v));
    // The value Surfer itself reads as a blanked node; the program's own marker is replaced by it
    // on output.
    constexpr float kSurferBlank = 1.70141e38f;
    std::vector<float> FZGROW(static_cast<std::size_t>(grd_data.NXG));
    for (int32_t j = 1; j <= grd_data.NYG; ++j) {
        for (int32_t i = 1; i <= grd_data.NXG; ++i) {
            const float v = FZGW[at(grd_data, i, j)];
            FZGROW[static_cast<std::size_t>(i - 1)] =
                !(v > kBlankBelow) ? kSurferBlank : (resistivity ? std::pow(10.0f, v) : v);
        }
        for (float v : FZGROW) put_le(out, v);
    }
    return out;
}

int32_t srf_grd_put(sections::store& S, std::string_view SGRDFILE, bool resistivity) {
    return put_file(S, std::string(str_util::trim_right(SGRDFILE)), srf_grd_bytes(S, resistivity));
}

// Works from the model file's full name instead of folder and stem, and refuses a grid without
// columns or rows with status 1.
void srf_write_grd(sections::store& S, std::string_view SMODFILE, int32_t& status) {
    status = 0;
    if (S.grd_data.NXG < 1 || S.grd_data.NYG < 1) {
        status = 1;
        return;
    }
    const std::string sMod(str_util::trim_right(SMODFILE));
    const auto e = static_cast<std::size_t>(file_util::index_fext(sMod));
    // Keeps the text ahead of the extension, so line7.m1d gives line7R.grd or line7P.grd, the same
    // stem that srf_export hands to the other writers.
    const std::string SGRDFILE = sMod.substr(0, e) + (S.cnt_data.BCNTRES ? "R.grd" : "P.grd");
    log_file::logtext_reset();
    sections::export_log(S, " ");
    sections::export_log(S, "Writing gridded data into Surfer-format ", SGRDFILE, {}, sections::export_path::name);
    status = srf_grd_put(S, SGRDFILE, S.cnt_data.BCNTRES);
}

void srf_write_bln(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status) {
    status = 0;
    const std::string sName = std::string(str_util::trim_right(sStem)) + ".bln";
    sections::export_log(S, "Placing clipping polygon in ", path_of(sFolder, sName), {}, sections::export_path::name);
    // One polygon: the part above the ground, then the part below the
    // models' foot joined to it along the left edge.
    namespace bl = sections::blanking;
    const bl::outline o = bl::section_outline(S);
    const std::vector<bl::vertex> top = bl::above_ground(o), bottom = bl::below_foot(S, o);
    std::string out;
    auto vertex = [&](const bl::vertex& v, bool edge = false) {
        // The two corners on the top edge keep the digits of their hair's height.
        out += fmt(edge ? "(F12.1,',',ES12.5)" : "(F12.1,',',F12.1)", {v.x, v.y}) + std::string(kEol);
    };
    // With nothing above the ground there is no polygon to start from, and the file is still
    // written, but empty.
    if (top.empty()) {
        status = put_file(S, path_of(sFolder, sName), out, " ERROR in opening");
        return;
    }
    // The count must equal the vertex lines that follow. The extra one is the return to the first
    // top vertex after the lower part: 8 above and 5 below make 14.
    const std::size_t count = top.size() + (bottom.empty() ? 0 : bottom.size() + 1);
    out = fmt("(I0,',',I0)", {static_cast<int32_t>(count), 1}) + std::string(kEol);
    // The edge form goes to the third and second vertices from the end; with 8 vertices these are
    // k = 5 and 6.
    for (std::size_t k = 0; k < top.size(); ++k) vertex(top[k], k + 3 == top.size() || k + 2 == top.size());
    if (!bottom.empty()) {
        for (const auto& v : bottom) vertex(v);
        vertex(top.front());
    }
    status = put_file(S, path_of(sFolder, sName), out, " ERROR in opening");
}

// Writes evenly spaced levels that overrun the contour range on both sides, then one unfilled
// level further up. L, red, green and blue are shared with the line lambda, so they must be set
// before each call.
void srf_write_lvl(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status) {
    auto& cnt_data = S.cnt_data;
    status = 0;
    const std::string sName = std::string(str_util::trim_right(sStem)) + ".lvl";
    sections::export_log(S, "Writing contour-level file ", path_of(sFolder, sName), {}, sections::export_path::name);
    std::string out = "LVL2";
    out += kEol;
    out += "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode";
    out += kEol;
    // The increment is used as a divisor throughout and must not be zero.
    const float inc = cnt_data.FCLRINC;
    // The 0.01 keeps a quotient just under a whole number from losing a level when truncated. For
    // a range of 1 to 3 in steps of 0.25 this gives 8 + 7 = 15 levels.
    const auto n = static_cast<int32_t>((cnt_data.FCNTMAX - cnt_data.FCNTMIN) / inc + 0.01f) + 7;
    // Starts three steps below the minimum on a multiple of the increment. In the same example L
    // runs from 0.25 to 3.75.
    float L = inc * static_cast<float>(static_cast<int32_t>(cnt_data.FCNTMIN / inc) - 3);
    // The cast truncates toward zero, which moves a negative start upwards; the extra step down
    // makes up for that. The number of levels stays the same.
    if (cnt_data.FCLRMIN < 0.0f) L -= inc;
    int32_t red = 0, green = 0, blue = 0;
    auto line = [&](int32_t flags, std::string_view pattern) {
        // Resistivity levels are stepped in log10 and printed as plain values, in line with the
        // cells of the grid file.
        const std::string value = cnt_data.BCNTRES ? fmt("(ES10.3E1)", {std::pow(10.0f, L)}) : fmt("(F10.3)", {L});
        out += value + fmt("(I2)", {flags}) + R"( "Black" "Solid" 0 )" +
               fmt("('\"R',I3.3,' G',I3.3,' B',I3.3,'\"')", {red, green, blue}) + R"( "White" ")" +
               std::string(pattern) + "\" 2";
        out += kEol;
    };
    const float range = cnt_data.FCLRMAX - cnt_data.FCLRMIN;
    for (int32_t k = 0; k < n; ++k) {
        // Flags alternate by the level's multiple of the increment, not by k, so the same level
        // gets the same flag whatever the start. Rounding absorbs the drift from adding inc
        // repeatedly.
        const int32_t flags = std::lround(L / inc) % 2 == 0 ? 1 : 0;
        // A colour scale without width puts every level in its middle.
        float p = range != 0.0f ? 100.0f * (L - cnt_data.FCLRMIN) / range : 50.0f;
        // Levels beyond the colour scale take its end colours.
        p = std::clamp(p, 0.0f, 100.0f);
        // Resistivity runs through the colour table backwards: on a scale of 1 to 3, L = 1.5 lies
        // at 25 percent and is looked up at 75.
        if (cnt_data.BCNTRES) p = 100.0f - p;
        cft_data::cft_get(S.cft_data, p, red, green, blue);
        line(flags, "Solid");
        L += inc;
    }
    // L is already one step past the last level, so the closing line stands nine steps above it,
    // at 6.0 in the example. It repeats the last colour, with the pattern None.
    L += 8.0f * inc;
    line(0, "None");
    status = put_file(S, path_of(sFolder, sName), out);
}

void srf_export(sections::store& S, std::string_view SMODFILE, int32_t& status) {
    status = 0;
    const std::string sMod(str_util::trim_right(SMODFILE));
    // These checks come before anything is written or logged, and leaving here also skips the
    // pause and keeps bFirstExport as it is.
    if (S.mod_data.NPXL < 1 || S.grd_data.NXG < 2 || S.grd_data.NYG < 2 || sMod.empty()) {
        status = 1;
        return;
    }
    const auto c = static_cast<std::size_t>(file_util::index_fname(sMod));
    const auto e = static_cast<std::size_t>(file_util::index_fext(sMod));
    // The file name's position is 1-based. For data/line7.m1d, c = 6 and e = 10 give the folder
    // data/ with its slash and the stem line7, to which R or P is added.
    const std::string sFolder = sMod.substr(0, c - 1);
    const std::string sStem = std::string(str_util::trim_right(sMod.substr(c - 1, e >= c ? e - c + 1 : 0))) +
                              (S.cnt_data.BCNTRES ? "R" : "P");
    // For resistivity the limits are log10 values, so 2.00 to 2.05 counts as uniform. The error is
    // logged and status set to 1, but the writers below still run.
    if (std::fabs(S.cnt_data.FCNTMAX - S.cnt_data.FCNTMIN) < 0.1f) {
        const std::string sVar(str_util::trim_right(S.cnt_data.SCNTVAR));
        log_file::sError[0] = "ERROR: " + sStem + " has uniform " + sVar;
        log_file::sError[1] = "which can not be contoured.  Has " + sStem + " been inverted?";
        log_file::logerr(2);
        status = 1;
    }
    // The station table carries the posts' labels, also when no section was drawn.
    scrn_plot::plt_post_labels(S);
    bool bFailed = false;
    // Runs each writer even after an earlier one failed, and keeps the first non-zero status.
    // bFailed is separate because status may already be 1 for a uniform section, while the closing
    // message depends only on the writers.
    auto step = [&](auto&& writer) {
        int32_t s = 0;
        writer(s);
        if (s != 0) bFailed = true;
        if (status == 0) status = s;
    };
    step([&](int32_t& s) { srf_write_csv(S, sFolder, sStem, s); });
    step([&](int32_t& s) { srf_write_txt(S, sFolder, sStem, s); });
    step([&](int32_t& s) { srf_write_grd(S, sMod, s); });
    step([&](int32_t& s) { srf_write_bas8(S, sFolder, sStem, S.mod_data.ISTNDEC, s); });
    step([&](int32_t& s) { srf_write_bln(S, sFolder, sStem, s); });
    step([&](int32_t& s) { srf_write_lvl(S, sFolder, sStem, s); });
    sections::export_log(S, " ");
    // Said of the files where they are, once they are there.
    if (bFailed) {
        sections::export_log(S, "Surfer export failed; see the error file.");
    } else {
        sections::export_log(S, "Surfer script and data files have been written to ", path_of(sFolder, sStem + ".*"), {},
                             sections::export_path::name, true);
        sections::export_log(S, "Run ", path_of(sFolder, sStem + ".bas"), " through Surfer's GS Scripter to create plot.",
                             sections::export_path::name, true);
    }
    // The first export that gets this far waits longer than later ones, whether or not its writers
    // succeeded; the flag is cleared only after the wait.
    kit::wait_serving(S.srf_plot.bFirstExport ? 300 : 100);
    S.srf_plot.bFirstExport = false;
}

}  // namespace srf_plot
