// The Geosoft export of the gridded section: names from the model file,
// the grid in the units the grid files carry, the elevations exaggerated
// while the writers run, and one writer per file. Also the Oasis montaj
// script that draws the section from those files.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/common_tables.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "sections/blanking.h"
#include "sections/scrn_plot.h"
#include "sections/section_util.h"
#include "sections/grd_data.h"
#include "sections/gs_plot.h"
#include "sections/gxf_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/store.h"

namespace gs_plot {

namespace {

// The elevations the export exaggerates, saved so that they come back
// exactly (x * a / a in 4-byte reals need not give x again), with the
// section size the export recomputes from them.
class exaggerated {
public:
    // Copies the limits and the three arrays before the first multiplication, so an allocation
    // that throws here leaves the store unscaled. Only the elevations are multiplied by `a`;
    // FXSECTION and FYSECTION are saved because gs_export overwrites them later.
    exaggerated(sections::store& S, float a) : S(S) {
        using namespace mod_data;
        auto& mod_data = S.mod_data;
        auto& plt_limits = S.plt_limits;
        limits_ = {plt_limits.FELVMIN, plt_limits.FELVMAX, plt_limits.FXSECTION, plt_limits.FYSECTION};
        posts_.assign(mod_data.FYPSTN.begin(), mod_data.FYPSTN.begin() + mod_data.NPSTN);
        ground_.assign(mod_data.FZM.begin(), mod_data.FZM.begin() + mod_data.NM);
        pixels_.assign(mod_data.FZPM.begin(), mod_data.FZPM.begin() + mod_data.NPXL);
        plt_limits.FELVMIN *= a, plt_limits.FELVMAX *= a;
        for (int32_t i = 0; i < mod_data.NPSTN; ++i) mod_data.FYPSTN[static_cast<std::size_t>(i)] *= a;
        for (int32_t i = 0; i < mod_data.NM; ++i) mod_data.FZM[static_cast<std::size_t>(i)] *= a;
        for (int32_t i = 0; i < mod_data.NPXL; ++i) mod_data.FZPM[static_cast<std::size_t>(i)] *= a;
    }
    // Writes back as many elements as were saved, whatever the counts in the store are by now, so
    // the three arrays must not become shorter while this object lives. Running as a destructor,
    // it also covers an exit by exception.
    ~exaggerated() {
        auto& plt_limits = S.plt_limits;
        plt_limits.FELVMIN = limits_[0], plt_limits.FELVMAX = limits_[1], plt_limits.FXSECTION = limits_[2], plt_limits.FYSECTION = limits_[3];
        std::copy(posts_.begin(), posts_.end(), S.mod_data.FYPSTN.begin());
        std::copy(ground_.begin(), ground_.end(), S.mod_data.FZM.begin());
        std::copy(pixels_.begin(), pixels_.end(), S.mod_data.FZPM.begin());
    }
    // A copy would restore the store a second time, at the end of its own life.
    exaggerated(const exaggerated&) = delete;
    exaggerated& operator=(const exaggerated&) = delete;

private:
    // In order: FELVMIN, FELVMAX, FXSECTION, FYSECTION. The destructor relies on these positions.
    std::array<float, 4> limits_{};
    std::vector<float> posts_, ground_, pixels_;
    // Held by reference, so the store has to outlive this object.
    sections::store& S;
};

void refused(const std::string& routine, const std::string& name) {
    log_file::sError[0] = routine + ".ERROR: file name not allowed in a script";
    log_file::sError[1] = name;
    log_file::logerr(2);
}

// The first failure is the one the caller hears of.
void keep_first(int32_t& status, int32_t st) {
    if (status == 0) status = st;
}

}  // namespace

// Inputs that can't be exported end it with status 1 before the first writer runs. From there on
// each writer runs even when an earlier one failed, and `status` keeps the first failure while
// `st` carries the latest result.
void gs_export(sections::store& S, std::string_view SMODFILE, int32_t& status) {
    auto& plt_limits = S.plt_limits;
    auto& cnt_data = S.cnt_data;
    status = 0;
    // Trailing blanks go first, so a name of blanks alone counts as empty in the check below.
    const std::string sMod(str_util::trim_right(SMODFILE));
    if (S.mod_data.NPXL < 1 || S.grd_data.NXG < 2 || S.grd_data.NYG < 2 || sMod.empty()) {
        status = 1;
        return;
    }
    const int32_t ICFTRN = cnt_data.BCNTRES ? 1 : 0;
    const std::string letter = cnt_data.BCNTRES ? "R" : "P";
    // 1 only when the section is the BCNTRES kind and the grid files are to stay logarithmic. It
    // has to agree with the conversion of FZGW below: values turned into powers of ten go out with
    // 0.
    const int32_t IGRDTRN = S.gs_cfg.BLOGGSGRD ? ICFTRN : 0;

    // index_fname counts from 1, hence the minus 1 for substr; iext serves directly as the end of
    // the base name. `folder` must keep its closing separator, because the paths below are formed
    // as folder + stem.
    const auto iname = static_cast<std::size_t>(file_util::index_fname(sMod)) - 1;
    const auto iext = static_cast<std::size_t>(file_util::index_fext(sMod));
    const std::string folder = sMod.substr(0, iname);
    const std::string stem = sMod.substr(iname, iext - iname) + letter;
    // The control files name the files beside them by name alone, as the
    // package reads them from the control file's own folder: the set works
    // wherever the folder is copied to. The names go into files that another
    // program runs: a name that could end a quoted string there is refused
    // before anything is written.
    std::string name = stem;
    // The conversion works on a copy. A stem it would merely alter is refused as well, since the
    // files are written under `stem` itself and the control files must name them identically.
    if (file_util::win_to_montaj_filename(name) != 0 || name != stem) {
        refused("GS_Export", sMod);
        status = 1;
        return;
    }

    // A range below 0.1 counts as uniform: 2.00 to 2.05 is refused, 2.0 to 2.5 goes on.
    if (std::fabs(cnt_data.FCNTMAX - cnt_data.FCNTMIN) < 0.1f) {
        log_file::sError[0] = "ERROR: " + stem + " has uniform " + std::string(str_util::trim_right(cnt_data.SCNTVAR));
        log_file::sError[1] = "which can not be contoured.  Has " + stem + " been inverted?";
        log_file::logerr(2);
        status = 1;
        return;
    }

    // These levels serve the writers used when BLOGGSGRD is off; the logarithmic ones take the
    // colour increment instead.
    std::vector<float> FZCL(32, 0.0f);
    int32_t NZCL = 0, st = 0;
    gs_set_zcl(ICFTRN, cnt_data.FCLRINC, cnt_data.FCLRMIN, cnt_data.FCLRMAX, cnt_data.FCNTMIN, cnt_data.FCNTMAX, S.grd_data.FZGMEAN, S.grd_data.FZGMAD, NZCL, FZCL,
               st);

    // A working copy, so blanking and conversion leave the store's grid alone. The cast widens the
    // product before it is formed. The blanking has to come before `scaled` below: the outline is
    // taken from the store, and YG0 and DYG are not exaggerated.
    std::vector<float> FZGW(S.grd_data.FZG.begin(),
                            S.grd_data.FZG.begin() + static_cast<std::ptrdiff_t>(S.grd_data.NXG) * S.grd_data.NYG);
    // The set has no blanking file: the grid itself holds no value above the
    // ground or below the models.
    sections::blanking::blank_outside(S, sections::blanking::section_outline(S), FZGW, S.grd_data.NXG, S.grd_data.NYG,
                                      S.grd_data.XG0, S.grd_data.DXG, S.grd_data.YG0, S.grd_data.DYG, grd_data::kBlank);
    // Turns log10 values into plain ones, 2 becoming 100. Values not strictly between -4 and 6
    // become blanks, and existing blanks are skipped so that they are not raised to a power.
    if (!S.gs_cfg.BLOGGSGRD && ICFTRN == 1)
        for (float& v : FZGW)
            if (!grd_data::is_blank(v)) v = v > -4.0f && v < 6.0f ? std::pow(10.0f, v) : grd_data::kBlank;

    // The vertical exaggeration: scales of 10000 across and 5000 up give 2. The negated comparison
    // also catches NaN, so a zero scale falls back to 1.
    float FASPECT = plt_limits.FXSCALE / plt_limits.FYSCALE;
    if (!(FASPECT > 0.0f) || !std::isfinite(FASPECT)) FASPECT = 1.0f;
    // Lives to the end of the function, so all the writers below see exaggerated elevations.
    const exaggerated scaled(S, FASPECT);

    gs_write_data_xyz(S, folder, stem, st);
    keep_first(status, st);
    const float unit = common_tables::FLENGTHUNIT[plt_limits.ILENGTHUNIT == 2 ? 1 : 0];
    plt_limits.FXSECTION = 100.0f * (plt_limits.FHRIGHT - plt_limits.FHLEFT) * unit / plt_limits.FXSCALE;
    // Divides by FXSCALE, not FYSCALE, because the elevations already carry the ratio of the two.
    // With a unit of 1, 100 of relief at scales 10000 and 5000 is now 200, and 100 * 200 / 10000
    // gives 2 cm, the same as 100 * 100 / 5000.
    plt_limits.FYSECTION = 100.0f * (plt_limits.FELVMAX - plt_limits.FELVMIN) * unit / plt_limits.FXSCALE;
    const std::string mdf = stem + ".mdf";
    gs_write_mdf(S, folder, mdf, st);
    keep_first(status, st);
    gs_pantero_cfg(S, sMod, letter, st);
    keep_first(status, st);
    gs_mapplot_con(S, folder, "", stem, mdf, st);
    keep_first(status, st);
    scrn_plot::plt_post_labels(S);  // the station posts' labels, also when nothing was drawn
    gs_write_stn_xyz(S, folder, stem, st);
    keep_first(status, st);

    const auto& grid = S.grd_data;
    // The grid's origin and spacing go out unscaled with FASPECT beside them, unlike the
    // elevations in the store, which are already multiplied.
    gxf_file::gxf_put_grid(S, folder + stem + ".gxf", IGRDTRN, FASPECT, grid.DXG, grid.DYG, grid.XG0, grid.YG0, grid.NXG, grid.NYG, FZGW, st);
    keep_first(status, st);
    gs_put_grdr4(S, folder + stem + ".grd", IGRDTRN, 0.0f, FASPECT, grid.DXG, grid.DYG, grid.XG0, grid.YG0, grid.NXG, grid.NYG, FZGW, st);
    keep_first(status, st);

    // Two zone files per export, for instance lineR.zon and, for the bar, lineRCB.zon.
    for (const bool bar : {false, true}) {
        const std::string zon = folder + stem + (bar ? "CB.zon" : ".zon");
        if (S.gs_cfg.BLOGGSGRD)
            gs_write_logzon(S, zon, cnt_data.BCLRREV, true, bar, cnt_data.FCLRMIN, cnt_data.FCLRMAX, cnt_data.FCLRINC, cnt_data.FCNTMIN, cnt_data.FCNTMAX, st);
        else
            gs_write_zon(S, zon, ICFTRN, cnt_data.BCLRREV, false, bar, cnt_data.FCLRMIN, cnt_data.FCLRMAX, NZCL, FZCL, st);
        keep_first(status, st);
    }
    const std::string zcn = folder + "_" + stem + ".con";
    if (S.gs_cfg.BLOGGSGRD)
        gs_write_logzcn(S, zcn, "", mdf, cnt_data.FCLRINC, ICFTRN, 0, 0, st);
    else
        gs_write_zcn(S, zcn, "", mdf, NZCL, FZCL, ICFTRN, 0, 0, st);
    keep_first(status, st);
}

// Collects the whole script in memory and writes it with one call at the end, whose result becomes
// the status. SDIRNAME must end with its separator, and sStem comes without an extension.
void gs_write_script(sections::store& S, std::string_view SDIRNAME, std::string_view sStem, int32_t& status) {
    auto& cnt_data = S.cnt_data;
    status = 0;
    const std::string dir(str_util::trim_right(SDIRNAME));
    const std::string stem(str_util::trim_right(sStem));
    std::string SPATHNAME = dir + stem;
    // Converts SPATHNAME in place. The script's own lines use the converted form, while the script
    // file itself is opened under the unconverted dir + stem.
    if (file_util::win_to_montaj_filename(SPATHNAME) != 0) {
        refused("GS_Write_Script", SPATHNAME);
        status = 1;
        return;
    }
    const std::string path = dir + stem + ".gs";
    sections::export_log(S, "Creating Geosoft Oasis script file ", path, {}, sections::export_path::name);
    const auto& p = prg::current();
    std::string out;
    auto line = [&out](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    // The value is put between quotes without escaping, so it must not contain a quote itself.
    auto set = [&line](const std::string& key, const std::string& value) {
        line("SETINI  " + key + "=\"" + value + "\"");
    };
    // A script runs from top to bottom, so the settings of a program have to stand before its GX
    // line.
    auto gx = [&line](const std::string& program) { line("GX      " + program); };
    line("/ Oasis montage script to create model section plot");
    line("/ Generated by " + p.title + " v" + p.sVersn + " on " + clock_util::ddmmyyyy(clock_util::now()) + "\"");
    set("MAPLOT.CON", SPATHNAME + "MP.con");
    set("MAPLOT.NEW", "1");
    for (int k = 1; k <= 10; ++k) set("MAPLOT.MS" + std::to_string(k), "");
    set("MAPLOT.MAP", SPATHNAME + ".map");
    gx("mapplot.gx");
    set("GRIDIMG1.NEW", "0");
    set("GRIDIMG1.GRID", SPATHNAME + ".gxf(gxf)");
    set("GRIDIMG1.ZONE", "1");
    set("GRIDIMG1.COLOR", SPATHNAME + "MP.zon");
    set("GRIDIMG1.BRIGHT", "0.0");
    set("GRIDIMG1.CONTOUR", "0.1");
    set("GRIDIMG1.REG", "0");
    gx("gridimg1.gx");
    set("CONTOUR.GRID", SPATHNAME + ".gxf(gxf)");
    set("CONTOUR.TYPE", "0");
    // The second level is given only where it is coarser than the first: an FCPINC of 10 gives
    // 10.00 and 50.0, one of 50 or more leaves the second empty. For the BCNTRES kind the limit is
    // 1.0. A number that can't be formatted becomes an empty setting.
    const float inc = cnt_data.BCNTRES ? cnt_data.FCRINC : cnt_data.FCPINC;
    set("CONTOUR.LEV1", fortran_format::write("(F5.2)", {inc}).value_or(std::string()));
    set("CONTOUR.LEV2", cnt_data.BCNTRES ? (cnt_data.FCRINC < 1.0f ? "1.0" : "") : (cnt_data.FCPINC < 50.0f ? "50.0" : ""));
    for (int k = 3; k <= 8; ++k) set("CONTOUR.LEV" + std::to_string(k), "");
    set("CONTOUR.SMOOTH", "");
    set("CONTOUR.SUPPRESS", "1");
    set("CONTOUR.DENSE", "0.5");
    set("CONTOUR.HILOW", "0");
    set("CONTOUR.HILOWEX", "5");
    set("CONTOUR.LABUP", "0");
    set("CONTOUR.LABSIZE", "1.5");
    set("CONTOUR.DEC", fortran_format::write("(I1)", {cnt_data.BCNTRES ? cnt_data.ICRDEC : cnt_data.ICPDEC}).value_or(std::string()));
    set("CONTOUR.DEFLINE", "dp=kt150");
    set("CONTOUR.COL1", "kt150");
    set("CONTOUR.COL2", "kt300");
    set("CONTOUR.STY1", "1");
    set("CONTOUR.STY2", "1");
    set("CONTOUR.LAB1", "0");
    set("CONTOUR.LAB2", "1");
    gx("scont32.gx");
    set("SAVEMAP.MAP", SPATHNAME + ".map");
    // The map is saved before the next line closes it.
    gx("savemap.gx");
    gx("closemap.gx");
    status = gs_put_text(S, path, out, "ERROR in opening");
}

}  // namespace gs_plot
