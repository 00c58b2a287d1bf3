// The Geosoft XYZ tables of a section export: one point per model pixel, and
// the elevation and station annotation of the section's edges. Elevations
// arrive exaggerated by the export driver; eastings, northings and stations
// get their offsets back in 8-byte reals so the files carry full values.
#include <cmath>
#include <string>
#include <vector>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "sections/grd_data.h"
#include "sections/gs_plot.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace gs_plot {

namespace {

// Turns the section held in the store into text files: pixel rows, annotation rows for the edges
// and stations, a clipping outline and a control file for the grid. The first three keep to the
// plot window in plt_limits, while the control file takes its reference point and angles from
// grd_data. Each writer builds its complete text in memory and passes it to gs_put_text in one
// call, whose result becomes the status. They share no working state, so they can run in any order
// once the model data and window are set.
constexpr std::string_view kEol = "\r\n";
// Counts the ticks kept, not the candidates tried; it bounds the edge blocks when the increment is
// tiny against the window height.
constexpr std::size_t kMaxTicks = 128;

// A format that fails gives empty text, so a row keeps its commas and column order with one field
// blank.
std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or(std::string());
}

// Both ends belong to the range. A NaN fails the comparisons and counts as outside.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

void station_xy(sections::store& S, float stn, double& east, double& north) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    east = static_cast<double>(sections::pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FXM, stn)) + mod_data.IXOFFSET;
    north = static_cast<double>(sections::pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FYM, stn)) + mod_data.IYOFFSET;
}

}  // namespace

// Walks the pixel columns and writes one "Line" block for each column that meets the window. A row
// holds horizontal position, elevation, station, model value, easting and northing, in that order.
void gs_write_data_xyz(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    status = 0;
    const std::string name = std::string(str_util::trim_right(sName)) + "d.xyz";
    sections::export_log(S, "Placing data in ", std::string(str_util::trim_right(sFolder)) + name, {}, sections::export_path::name);
    std::string out;
    for (int32_t j = 0; j < mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        // IJBEG and IJEND are 1-based and both inclusive: 1 and 4 select elements 0 to 3 of the
        // pixel arrays.
        const auto first = static_cast<std::size_t>(mod_data.IJBEG[c] - 1), last = static_cast<std::size_t>(mod_data.IJEND[c] - 1);
        // Where elevations fall from the first pixel to the last, the two elevation tests mean
        // that the whole column lies below or above the window. Skipping here avoids a "Line"
        // heading with no rows; columns that straddle a limit are trimmed pixel by pixel below.
        if (!within(mod_data.FHPM[c], plt_limits.FHLEFT, plt_limits.FHRIGHT) || mod_data.FZPM[first] < plt_limits.FELVMIN || mod_data.FZPM[last] > plt_limits.FELVMAX) continue;
        out += "Line " + std::to_string(std::lround(mod_data.FSPM[c]) + mod_data.ISTNOFFSET);
        out += kEol;
        double east = 0.0, north = 0.0;
        // Station and coordinates belong to the column, so one lookup serves all its pixels.
        station_xy(S, mod_data.FSPM[c], east, north);
        const double stn = static_cast<double>(mod_data.FSPM[c]) + mod_data.ISTNOFFSET;
        for (std::size_t p = first; p <= last; ++p) {
            if (!within(mod_data.FZPM[p], plt_limits.FELVMIN, plt_limits.FELVMAX)) continue;
            // ES12.4 pads its number with leading blanks to twelve characters, which is why the
            // joined row goes through str_squish.
            out += str_util::str_squish(fmt("(F0.3)", {mod_data.FHPM[c]}) + "," + fmt("(F0.3)", {mod_data.FZPM[p]}) + "," +
                                        fmt("(F0.3)", {stn}) + "," + fmt("(ES12.4)", {mod_data.FCNTA[p]}) + "," +
                                        fmt("(F0.2)", {east}) + "," + fmt("(F0.2)", {north}));
            out += kEol;
        }
    }
    status = gs_put_text(S, std::string(str_util::trim_right(sFolder)) + name, out, "ERROR in opening");
}

// Writes three blocks: the elevation ticks at the left edge, the same ticks at the right edge, and
// the stations placed along the top of the window.
void gs_write_stn_xyz(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    status = 0;
    const std::string path = std::string(str_util::trim_right(sFolder)) + std::string(str_util::trim_right(sName)) +
                             "s.xyz";
    sections::export_log(S, "Placing stn & elev annotation data in ", path, {}, sections::export_path::name);
    // A scale that is not positive leaves the elevations as they are; a tick
    // increment that is not positive gives no ticks.
    float e = plt_limits.FXSCALE / plt_limits.FYSCALE;
    // The negated test also catches the NaN of 0/0, which a plain "e <= 0" would let through.
    if (!(e > 0.0f)) e = 1.0f;
    std::vector<float> FYTICK;
    const float d = e * plt_limits.FELVINC;
    if (d > 0.0f) {
        // Starting from a multiple of d keeps the ticks on multiples of the increment. With limits
        // 130 and 260 and d = 50, t0 is 100 and n is 5; the candidates 100 to 300 leave 150, 200
        // and 250.
        const float t0 = d * std::floor(plt_limits.FELVMIN / d);
        const auto n = static_cast<int64_t>((plt_limits.FELVMAX - t0) / d) + 2;
        for (int64_t k = 1; k <= n && FYTICK.size() < kMaxTicks; ++k) {
            // Computed from the index rather than by repeated addition, so rounding errors do not
            // build up.
            const float t = t0 + d * static_cast<float>(k - 1);
            if (within(t, plt_limits.FELVMIN, plt_limits.FELVMAX)) FYTICK.push_back(t);
        }
    }
    const auto f2 = [](double v) { return fmt("(F0.2)", {v}); };
    std::string out;
    int block = 0;
    for (float h : {plt_limits.FHLEFT, plt_limits.FHRIGHT}) {
        out += "Line " + std::to_string(++block);
        out += kEol;
        double east = 0.0, north = 0.0;
        // The edge is known only by its horizontal position, so FHM against FSM first gives its
        // station, and station_xy then gives its coordinates.
        station_xy(S, sections::pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FHM, mod_data.FSM, h), east, north);
        for (float t : FYTICK) {
            // Ticks are exaggerated elevations; dividing by e brings back the real one for the
            // label. With e = 2 the tick at 300 is labelled 150.
            out += f2(h) + "," + f2(t) + "," + str_util::str_write_r4(t / e, "(F14.3)") + "," + f2(east) + "," +
                   f2(north);
            out += kEol;
        }
    }
    out += "Line 3";
    out += kEol;
    for (int32_t j = 0; j < mod_data.NPSTN; ++j) {
        const auto p = static_cast<std::size_t>(j);
        // FXPSTN decides whether a station is inside the window, while FSPSTN is what its
        // coordinates are looked up with.
        if (!within(mod_data.FXPSTN[p], plt_limits.FHLEFT, plt_limits.FHRIGHT)) continue;
        double east = 0.0, north = 0.0;
        station_xy(S, mod_data.FSPSTN[p], east, north);
        out += f2(mod_data.FXPSTN[p]) + "," + f2(plt_limits.FELVMAX) + "," + std::string(str_util::trim_right(mod_data.SSPSTN[p])) + "," +
               f2(east) + "," + f2(north);
        out += kEol;
    }
    status = gs_put_text(S, path, out, "ERROR in opening");
}

// Writes a closed ring: along the bottom from left to right, up the right side, back along the
// ground from right to left, and down to the start.
void gs_write_clip(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    const std::string name = std::string(str_util::trim_right(sName)) + ".ply";
    log_file::logtext("Saving clipping polygon data in " + name);
    status = 0;
    std::vector<float> XTMP, YTMP;
    // True when FHM falls from first to last. Either way the points are then taken from right to
    // left, as the ring needs; the NM test keeps an empty profile from being read.
    const bool forward = mod_data.NM > 0 && mod_data.FHM[0] >= mod_data.FHM[static_cast<std::size_t>(mod_data.NM - 1)];
    for (int32_t k = 0; k < mod_data.NM; ++k) {
        const auto i = static_cast<std::size_t>(forward ? k : mod_data.NM - 1 - k);
        if (!within(mod_data.FHM[i], plt_limits.FHLEFT, plt_limits.FHRIGHT)) continue;
        XTMP.push_back(mod_data.FHM[i]);
        YTMP.push_back(mod_data.FZM[i]);
    }
    // One twentieth of the station increment, so 100 gives a margin of 5. It widens the sides,
    // lowers the bottom and lifts the ground line.
    const float m = 0.05f * plt_limits.FSTNINC;
    std::string out;
    const auto vertex = [&out](float x, float y) {
        out += " " + fmt("(F0.2)", {x}) + "," + fmt("(F0.2)", {y});
        out += kEol;
    };
    vertex(plt_limits.FHLEFT - m, plt_limits.FELVMIN - m);
    vertex(plt_limits.FHRIGHT + m, plt_limits.FELVMIN - m);
    if (XTMP.empty()) {
        // No ground inside the window: the outline is the plot window itself.
        vertex(plt_limits.FHRIGHT + m, plt_limits.FELVMAX);
        vertex(plt_limits.FHLEFT - m, plt_limits.FELVMAX);
    } else {
        // Three successive points slide along the ground. They start at the right margin at the
        // height of the first ground point, so the outline runs level from the margin to the
        // ground.
        float x1 = plt_limits.FHRIGHT + m, y1 = YTMP[0] + m, x2 = x1, y2 = y1, X3 = x1, Y3 = y1;
        vertex(x2, y2);
        for (std::size_t k = 0; k < XTMP.size(); ++k) {
            X3 = XTMP[k], Y3 = YTMP[k] + m;
            // The middle point is written only where the second difference of the heights is not
            // near zero: 10, 12, 14 gives 0 and drops 12, while 10, 12, 13 gives -1 and keeps it.
            // On the first turn all three heights are equal, so the vertex written above is not
            // repeated.
            if (std::fabs(y1 - 2.0f * y2 + Y3) > 0.001f) vertex(x2, y2);
            x1 = x2, y1 = y2, x2 = X3, y2 = Y3;
        }
        // Here y1 is the height of the point before the last. If the two are level, the last point
        // can go, because the left margin vertex continues the same flat line.
        if (std::fabs(y1 - Y3) > 0.001f) vertex(X3, Y3);
        vertex(plt_limits.FHLEFT - m, Y3);
    }
    // Repeats the first vertex to close the ring.
    vertex(plt_limits.FHLEFT - m, plt_limits.FELVMIN - m);
    status = gs_put_text(S, std::string(str_util::trim_right(sFolder)) + name, out, "ERROR in opening");
}

}  // namespace gs_plot

namespace gs_plot {

// Writes the control file next to the model file, with its name taken from the model's and the
// extension .con.
void gs_pantero_cfg(sections::store& S, std::string_view SMODFILE, std::string_view sLetter, int32_t& status) {
    status = 0;
    const std::string sMod(str_util::trim_right(SMODFILE));
    const std::string path = file_util::sibling_name(sMod, ".con");
    // index_fname counts from 1, hence the subtraction before substr.
    const std::string name = path.substr(static_cast<std::size_t>(file_util::index_fname(path)) - 1);
    sections::export_log(S, "Creating PANTERO.GX control file ", path, {}, sections::export_path::name);
    // Cuts the four characters of ".con" and adds the letter: "line07.con" with "a" gives
    // "line07a".
    const std::string stem = name.substr(0, name.size() - 4) + std::string(str_util::trim_right(sLetter));
    // Widened before the offset is added, as in station_xy. The elevation below has no offset and
    // stays a 4-byte real.
    const double x0 = static_cast<double>(S.grd_data.REFXYZ[0]) + S.mod_data.IXOFFSET;
    const double y0 = static_cast<double>(S.grd_data.REFXYZ[1]) + S.mod_data.IYOFFSET;
    std::string out = " \r\n[PANTERO]\r\n";
    for (const std::string& l :
         {"  CON_FILE=" + stem + ".con", "  GRD_FILE=" + stem + ".gxf", std::string("  GRD_ORIENTATION=SECTION"),
          std::string("  GRD_REFTYPE=1"), "  GRD_REFX=" + str_util::str_write_r8(x0, "(F14.2)"),
          "  GRD_REFY=" + str_util::str_write_r8(y0, "(F14.2)"),
          "  GRD_REFZ=" + str_util::str_write_r4(S.grd_data.REFXYZ[2], "(F14.2)"),
          "  GRD_AZIMUTH=" + std::to_string(std::lround(S.grd_data.AZIMUTH)),
          "  GRD_DIP=" + std::to_string(std::lround(S.grd_data.DIP))}) {
        out += l;
        out += kEol;
    }
    status = gs_put_text(S, path, out, "ERROR while opening");
}

}  // namespace gs_plot
