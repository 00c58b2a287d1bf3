// Opening a model file for plotting: the one path by which a model enters
// the program, at start-up and from the Open command.
#include <algorithm>
#include <cmath>

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "sections/ipm_file.h"
#include "sections/m1d_file.h"
#include "sections/mde_file.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections {

namespace {

// Brings a model file into the store and prepares all that its plot needs. get_plot_data is the
// outer path: it reads the settings, then the command line, has get_model_data load the model,
// fills the limits still unset from it, and in an attended run shows the dialogs and saves the
// settings. get_model_data picks the reader by extension and then derives distances, steps and
// ranges, in that order, since each stage uses what the one before left in the store. The dialog
// registered here asks which variable of an .ipm model to contour.
const bool dlg107 = kit::register_dialog(kit::dlg(
    "pantero", 107, "Resistivity or IP?", 160, 70,
    {kit::ctl(1036, kit::control_kind::radio, "Plot Resistivity", 10, 8, 140, 12, kit::ctl_group),
     kit::ctl(1037, kit::control_kind::radio, "Plot IP", 10, 22, 140, 12),
     kit::ctl(1053, kit::control_kind::default_button, "Continue", 20, 48, 55, 14),
     kit::ctl(1054, kit::control_kind::push_button, "Cancel", 85, 48, 55, 14)},
    1053, 1054));

// The lower test is negated so that a NaN comes out as lo instead of passing through both
// comparisons.
float clamp(float v, float lo, float hi) { return !(v >= lo) ? lo : v > hi ? hi : v; }

// The entry limits of the plot-limits dialog, applied whether or not the
// dialog is shown: a scale of 0 in a settings file must not reach the
// page-size computations of an unattended run.
void apply_entry_limits(sections::store& S) {
    auto& plt_limits = S.plt_limits;
    // A limit that is not set keeps its missing marker, because get_plot_data later recognizes it
    // and fills it from the model.
    for (float* f : {&plt_limits.FSTNLEFT, &plt_limits.FSTNRIGHT, &plt_limits.FELVMIN, &plt_limits.FELVMAX})
        if (mod_data::is_set(*f)) *f = clamp(*f, -9.9e9f, 9.9e9f);
    // An increment is held to at least 0.1, so a zero or negative one cannot remain; unset ones
    // are again left for the model to supply.
    for (float* f : {&plt_limits.FSTNINC, &plt_limits.FELVINC})
        if (mod_data::is_set(*f)) *f = clamp(*f, 0.1f, 9.9e6f);
    // The scales and sizes are clamped without an is_set test: a scale of 0 becomes 1, and a
    // missing marker would also be forced into the range.
    plt_limits.FXSCALE = clamp(plt_limits.FXSCALE, 1.0f, 9.9e9f);
    plt_limits.FYSCALE = clamp(plt_limits.FYSCALE, 1.0f, 9.9e9f);
    plt_limits.FYSIZE = clamp(plt_limits.FYSIZE, 14.0f, 999.0f);
    plt_limits.FRSCUTOFF = clamp(plt_limits.FRSCUTOFF, 0.01f, 10.0f);
    plt_limits.FPSCUTOFF = clamp(plt_limits.FPSCUTOFF, 0.01f, 10.0f);
    S.grd_data.IGRIDSPLIT = std::clamp(S.grd_data.IGRIDSPLIT, 1, 64);
    S.cnt_data.ICRDEC = std::clamp(S.cnt_data.ICRDEC, 0, 3);
    S.cnt_data.ICPDEC = std::clamp(S.cnt_data.ICPDEC, 0, 3);
}

// Rounds a step to one or two leading digits, and no finer than hundredths: 123 gives e = 1 and
// becomes 120, 47 also gives e = 1 and becomes 50. The value must be positive because of the
// logarithm; line_steps sees to that before calling.
float tidy(float v) {
    int32_t e = real_util::nint_i4(std::log10(v)).value_or(0) - 1;
    e = std::max(e, -2);
    const double p = std::pow(10.0, e);
    return static_cast<float>(p * static_cast<double>(real_util::nint_i8(static_cast<double>(v) / p).value_or(0)));
}

// The file of data beside a 2-D model that gives its station range or posts
// (.ipd beside .ipm, .mtd beside .mtm), as found; empty for other models.
std::string data_file_of(const std::string& SMODFILE) {
    // A name without an extension gives an index at or past its end, hence the test before substr.
    const auto iext = static_cast<std::size_t>(file_util::index_fext(SMODFILE));
    const std::string ext = iext < SMODFILE.size() ? str_util::str_upcase(SMODFILE.substr(iext)) : std::string();
    if (ext != ".IPM" && ext != ".MTM") return {};
    // The name is returned whether or not resolve_case finds the file, so that a report can still
    // name the file that was looked for.
    std::string found = file_util::sibling_name(SMODFILE, ext == ".IPM" ? ".IPD" : ".MTD");
    (void)file_util::resolve_case(found);
    return found;
}

// Returns the middle value of the first n, the lower of the two middle ones when n is even: the
// 3rd smallest of 5, the 2nd smallest of 4. One odd gap therefore does not set the step. w is
// handed over to be changed, so pass a working copy. A failed selection gives 0, which line_steps
// replaces by a default.
float kth_smallest(std::vector<float>& w, int32_t n) {
    int32_t ist = 0;
    const int32_t k = (n + 1) / 2;
    sort_util::selectk_r4(k, n, w, ist);
    return ist == 0 ? w[static_cast<std::size_t>(k - 1)] : 0.0f;
}

}  // namespace

void choose_res_or_ip(std::string& SCNTVAR, bool& BCNTRES, int32_t& status) {
    (void)dlg107;
    status = 0;
    // Resistivity is set before the dialog opens, so Cancel or a failed query of the buttons
    // leaves a complete, matching pair of values.
    BCNTRES = true;
    SCNTVAR = "Resistivity";
    log_file::inqwinterror("Choose_Res_or_IP 1006");
    kit::WDialogLoad("pantero", 107);
    kit::WDialogPutRadioButton(1036);
    log_file::inqwinterror("Choose_Res_or_IP 1010");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    log_file::inqwinterror("Choose_Res_or_IP 1021");
    // 1053 is the Continue button; any other way out keeps the defaults.
    if (kit::WInfoDialog(kit::ExitButton) == 1053) {
        int32_t choice = 1;
        kit::WDialogGetRadioButton(1036, choice);
        if (kit::InfoError(kit::ErrorCode) == 0) {
            // The choice counts from 1 within the radio group, so 1 is Plot Resistivity and 2 is
            // Plot IP.
            BCNTRES = choice == 1;
            SCNTVAR = BCNTRES ? "Resistivity" : "IP";
        }
    }
    // Reached on every way out of the dialog, so that it does not stay loaded.
    kit::WDialogUnload();
    log_file::inqwinterror("Choose_Res_or_IP 1040");
}

namespace {

// A grid model's cell values, every cell of every column, as the values
// contoured.
template <typename Values>
void contour_grid_values(mod_data::data& mod_data, const Values& from) {
    // The last column may end beyond NPXL, so the larger of the two is copied: NPXL 90 with a last
    // IJEND of 100 copies 100 values. The inner max keeps the index at 0 when there are no
    // columns, and an empty model copies nothing.
    const int32_t n = mod_data.NPXL > 0 ? std::max(mod_data.NPXL, mod_data.IJEND[static_cast<std::size_t>(std::max(mod_data.NPM, 1) - 1)]) : 0;
    // Source and target share one index, so FCNTA[p] belongs to the same cell as FZPM[p].
    std::copy_n(from.begin(), n, mod_data.FCNTA.begin());
}

// The model file read by its kind (the extension), with what is contoured.
// A failed read leaves status non-zero.
void read_model_kind(sections::store& S, const std::string& SMODFILE, const std::string& ext, const std::string& name,
                     int32_t& status, const log_file::report_to& say, const log_file::report_to& sayData) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    if (ext == ".M1D" || ext == ".MOD") {
        S.cnt_data.IMODTYPE = 1;
        m1d_file::m1d_read(S, SMODFILE, status, say);
        if (status != 0) return;
        S.cnt_data.ICNTVAR = 1;
        S.cnt_data.SCNTVAR = "Resistivity";
        S.cnt_data.SCNTUNIT = "ohm-m";
        S.cnt_data.BCNTRES = S.cnt_data.BCLRREV = true;
        std::string ivx = file_util::sibling_name(SMODFILE, ".IVX");
        // IMODHDR records which source can describe the survey: 2 when an .ivx lies beside the
        // table, 1 when none does. The .ipm branch sets 3 and the .mtm branch 4.
        S.cnt_data.IMODHDR = file_util::resolve_case(ivx) ? 2 : 1;
        std::copy_n(mod_data.FRPM.begin(), mod_data.NPXL, mod_data.FCNTA.begin());
        // Each sounding is its own post, so the posts are a copy of the columns' stations.
        mod_data.NPSTN = mod_data.NM;
        std::copy_n(mod_data.FSM.begin(), mod_data.NM, mod_data.FSPSTN.begin());
    } else if (ext == ".IPM") {
        S.cnt_data.IMODTYPE = 2;
        // Cleared before the .ipd is read, so a missing data file does not leave the previous
        // model in the store.
        clear_model(S);
        float fMin = 0.0f, fMax = 0.0f;
        // Problems of the .ipd go to sayData and those of the mesh to say, so that each is
        // reported under its own file.
        ipm_file::ipd_extent(SMODFILE, fMin, fMax, status, sayData);
        if (status != 0) return;
        ipm_file::ipm_read(S, SMODFILE, fMin, fMax, status, say);
        if (status != 0) return;
        // An unattended run asks nothing and contours what the settings or the command line left
        // in BCNTRES.
        if (!S.run_options.BAUTO) {
            int32_t ist = 0;
            choose_res_or_ip(S.cnt_data.SCNTVAR, S.cnt_data.BCNTRES, ist);
        }
        // The flag, the variable number, its name and its unit are set together; later steps look
        // at BCNTRES to choose the logarithmic range and the contour limits, so it must agree with
        // the values copied to FCNTA.
        if (S.cnt_data.BCNTRES) {
            S.cnt_data.BCLRREV = true;
            S.cnt_data.ICNTVAR = 1;
            S.cnt_data.SCNTVAR = "Resistivity";
            S.cnt_data.SCNTUNIT = "ohm-m";
            contour_grid_values(mod_data, mod_data.FRPM);
        } else {
            S.cnt_data.BCLRREV = false;
            S.cnt_data.ICNTVAR = 2;
            S.cnt_data.SCNTVAR = "IP";
            S.cnt_data.SCNTUNIT = "mrad";
            contour_grid_values(mod_data, mod_data.FPPM);
        }
        S.cnt_data.IMODHDR = 3;
    } else if (ext == ".MTM") {
        S.cnt_data.IMODTYPE = 2;
        mtm_file::mtm_read(S, SMODFILE, status, say);
        // A grid that failed its checks is not loaded.
        if (status != 0) {
            clear_model(S);
            return;
        }
        // The posts come from the .mtd beside the mesh. If that fails the mesh already read is
        // dropped too.
        mtm_file::mtd_stns(S, data_file_of(SMODFILE), status, sayData);
        if (status != 0) {
            clear_model(S);
            return;
        }
        S.cnt_data.ICNTVAR = 1;
        S.cnt_data.SCNTVAR = "Resistivity";
        S.cnt_data.SCNTUNIT = "ohm-m";
        S.cnt_data.BCNTRES = S.cnt_data.BCLRREV = true;
        S.cnt_data.IMODHDR = 4;
        contour_grid_values(mod_data, mod_data.FRPM);
        // A data file without stations leaves the model columns as the posts.
        if (mod_data.NPSTN == 0) {
            // Room is made before the copy, since the post arrays need NM places here.
            room_for_posts(S, static_cast<std::size_t>(mod_data.NM));
            mod_data.NPSTN = mod_data.NM;
            std::copy_n(mod_data.FSM.begin(), mod_data.NM, mod_data.FSPSTN.begin());
        }
    } else {
        // An unknown extension also drops the model that was loaded before.
        clear_model(S);
        say({{"ERROR: Did not recognize file-name extension in", name}});
        status = 1;
        return;
    }

}

// Each model's distance along the line, from its map position, or from its
// station number where the line has no map extent; and the line's bearing.
void distances_along_line(sections::store& S) {
    // Needs at least two columns, which get_model_data has checked: with none, nm - 1 would wrap
    // to a huge index.
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    const auto nm = static_cast<std::size_t>(mod_data.NM);
    const float dx = mod_data.FXM[nm - 1] - mod_data.FXM[0];
    const float dy = mod_data.FYM[nm - 1] - mod_data.FYM[0];
    const float L = std::sqrt(dx * dx + dy * dy);
    float ux = 1.0f, uy = 0.0f;
    // First and last sounding within 0.1 of each other give no usable direction, so the division
    // by L is avoided and station numbers serve instead.
    if (L > 0.1f) {
        ux = dx / L;
        uy = dy / L;
        plt_limits.FAZIMUTH = survey_geometry::bearing_deg(ux, uy);
        // A bearing less than 5 degrees past a multiple of 90 is rounded to a fifth of a degree:
        // 92.33 becomes 462 / 5 = 92.4.
        if (std::fabs(std::fmod(plt_limits.FAZIMUTH, 90.0f)) < 5.0f)
            plt_limits.FAZIMUTH = static_cast<float>(real_util::nint_i4(plt_limits.FAZIMUTH * 5.0f).value_or(0)) / 5.0f;
        // The offset from the first sounding is projected on the line's direction, so a sounding
        // beside the line counts only by its advance along it. With a first station of 100 and
        // direction (0.6, 0.8), a sounding 30 east and 40 north lies at 100 + 18 + 32 = 150.
        for (std::size_t i = 0; i < nm; ++i)
            mod_data.FHM[i] = std::fabs(mod_data.FSM[0]) + ux * (mod_data.FXM[i] - mod_data.FXM[0]) + uy * (mod_data.FYM[i] - mod_data.FYM[0]);
    } else {
        plt_limits.FAZIMUTH = 90.0f;
        // Without a map extent the line is measured along its station numbers.
        for (std::size_t i = 0; i < nm; ++i) mod_data.FHM[i] = std::fabs(mod_data.FSM[0]) + std::fabs(mod_data.FSM[i] - mod_data.FSM[0]);
    }
}

// The station and distance steps of the line: the smallest between
// neighbours, a whole multiple of it where the posts are farther apart.
void line_steps(sections::store& S) {
    // Changes FHM as well as setting the steps, so it must follow distances_along_line and precede
    // whatever interpolates on FHM.
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    const auto nm = static_cast<std::size_t>(mod_data.NM);
    // The vectors have one place per column, but only the first NM - 1 hold a gap; kth_smallest is
    // told that count.
    std::vector<float> FDS(nm), FDX(nm);
    for (std::size_t i = 0; i + 1 < nm; ++i) {
        FDS[i] = std::fabs(mod_data.FSM[i + 1] - mod_data.FSM[i]);
        const float ex = mod_data.FXM[i + 1] - mod_data.FXM[i], ey = mod_data.FYM[i + 1] - mod_data.FYM[i];
        FDX[i] = std::sqrt(ex * ex + ey * ey);
        // Each column is made to advance by at least a quarter of its map distance, so that a bend
        // in the line does not fold columns back over each other. A map gap of 40 with a projected
        // advance of 4 becomes 10. The loop must run upwards: the next gap is measured from the
        // value just adjusted, so a later column keeps its place once it is far enough ahead.
        mod_data.FHM[i + 1] = mod_data.FHM[i] + std::max(0.25f * FDX[i], mod_data.FHM[i + 1] - mod_data.FHM[i]);
    }
    // These are middle gaps, not the least ones, as kth_smallest picks them.
    plt_limits.FSTNDELTA = kth_smallest(FDS, mod_data.NM - 1);
    plt_limits.FHDELTA = kth_smallest(FDX, mod_data.NM - 1);
    if (mod_data.NPSTN >= 2) {
        std::vector<float> w(static_cast<std::size_t>(mod_data.NPSTN));
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(mod_data.NPSTN); ++i) w[i] = std::fabs(mod_data.FSPSTN[i + 1] - mod_data.FSPSTN[i]);
        const float v = kth_smallest(w, mod_data.NPSTN - 1);
        int32_t m = 1;
        // The ratio of post spacing to column spacing as a whole number: posts 50 apart on columns
        // 25 apart give 2. It is kept from 1 to 100, and a ratio that cannot be rounded counts as
        // 1.
        if (plt_limits.FSTNDELTA > 0.0f) m = std::clamp(real_util::nint_i4(v / plt_limits.FSTNDELTA).value_or(1), 1, 100);
        // Both steps take the same factor, so they go on describing the same stretch of line.
        plt_limits.FSTNDELTA *= static_cast<float>(m);
        plt_limits.FHDELTA *= static_cast<float>(m);
    }
    // A line whose stations or coordinates do not advance still gets a step.
    if (!(plt_limits.FSTNDELTA > 0.0f)) plt_limits.FSTNDELTA = 1.0f;
    // Comes after the test for a positive step, since tidy takes a logarithm.
    plt_limits.FSTNDELTA = tidy(plt_limits.FSTNDELTA);
    // The fallback is the station step already rounded, so this must come after it.
    if (!(plt_limits.FHDELTA > 0.0f)) plt_limits.FHDELTA = plt_limits.FSTNDELTA;
    plt_limits.FHDELTA = tidy(plt_limits.FHDELTA);
    // Elevation starts with the same step as distance.
    plt_limits.FZDELTA = plt_limits.FHDELTA;

}

// The line's ends and the range of its elevations and contoured values.
void value_ranges(sections::store& S) {
    // Runs after line_steps, because the column positions are interpolated on the adjusted FHM.
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    const auto nm = static_cast<std::size_t>(mod_data.NM);
    plt_limits.FSTNFIRST = mod_data.FSPSTN[0];
    plt_limits.FSTNLAST = mod_data.FSPSTN[static_cast<std::size_t>(std::max(mod_data.NPSTN, 1) - 1)];
    plt_limits.FHFIRST = mod_data.FHM[0];
    plt_limits.FHLAST = mod_data.FHM[nm - 1];
    // The extremes start inverted, so the first value replaces both. If no cell is contoured they
    // stay inverted, which get_model_data takes as a model of blanks.
    plt_limits.FZMIN = S.cnt_data.FCNTMIN = 1.0e30f;
    plt_limits.FZMAX = S.cnt_data.FCNTMAX = -1.0e30f;
    for (int32_t j = 0; j < mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        mod_data.FHPM[c] = pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FHM, mod_data.FSPM[c]);
        // IJBEG and IJEND count from 1 and include both ends: a column of 3 to 5 covers the array
        // indices 2 to 4.
        for (int32_t k = mod_data.IJBEG[c]; k <= mod_data.IJEND[c]; ++k) {
            const auto p = static_cast<std::size_t>(k - 1);
            plt_limits.FZMIN = std::min(plt_limits.FZMIN, mod_data.FZPM[p]);
            plt_limits.FZMAX = std::max(plt_limits.FZMAX, mod_data.FZPM[p]);
            // The test comes after the elevations, so a blank cell still widens the elevation
            // range but not the range of contoured values.
            if (!mod_data::contoured(mod_data.FCNTA[p], S.cnt_data.BCNTRES)) continue;
            S.cnt_data.FCNTMIN = std::min(S.cnt_data.FCNTMIN, mod_data.FCNTA[p]);
            S.cnt_data.FCNTMAX = std::max(S.cnt_data.FCNTMAX, mod_data.FCNTA[p]);
        }
    }
}

}  // namespace

// Status is 0 only when a drawable model is in the store. Problems of the model go to say, those
// of its station or data file to sayData.
void get_model_data(sections::store& S, std::string_view sPath, int32_t& status, const log_file::report_to& say,
                    const log_file::report_to& sayData) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    const std::string SMODFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMODFILE);
    const auto iext = static_cast<std::size_t>(file_util::index_fext(SMODFILE));
    const std::string ext =
        iext < SMODFILE.size() ? str_util::cut(str_util::str_upcase(SMODFILE.substr(iext)), 8) : std::string();

    read_model_kind(S, SMODFILE, ext, name, status, say, sayData);
    if (status != 0) return;

    // No data to draw: the model is not kept.
    const auto no_data = [&] {
        say({{"ERROR: Did not recover any valid data from", name}});
        clear_model(S);
        status = 1;
    };
    // Two columns are the least that give a line: the steps below take first and last elements and
    // the gaps between neighbours.
    if (mod_data.NPXL < 1 || mod_data.NM < 2) {
        no_data();
        return;
    }

    distances_along_line(S);
    line_steps(S);
    value_ranges(S);
    if (S.cnt_data.FCNTMIN > S.cnt_data.FCNTMAX) {
        no_data();  // blanks only
        return;
    }
    // Only the range becomes logarithmic: 10 to 1000 ohm-m turns into 1 to 3, while FCNTA keeps
    // its values.
    if (S.cnt_data.BCNTRES) {
        S.cnt_data.FCNTMIN = std::log10(S.cnt_data.FCNTMIN);
        S.cnt_data.FCNTMAX = std::log10(S.cnt_data.FCNTMAX);
    }
    for (int32_t i = 0; i < mod_data.NPSTN; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // Posts are known only by station, so their distance along the line and their elevation
        // are both interpolated from the columns' stations.
        mod_data.FXPSTN[c] = pn_intrp::p1intrp0(S, mod_data.NM, mod_data.FSM, mod_data.FHM, mod_data.FSPSTN[c]);
        mod_data.FYPSTN[c] = pn_intrp::p1intrp0(S, mod_data.NM, mod_data.FSM, mod_data.FZM, mod_data.FSPSTN[c]);
    }
    int32_t ist = 0;
    // Its result is not passed on in status, so a model that got this far stays loaded.
    drop_duplicate_plot_data(S, ist);
}

// A non-zero status ends the preparation at the step that set it. sIfFailed is the sentence
// reported to the user as the outcome when the model could not be loaded.
void get_plot_data(sections::store& S, std::string_view sPath, int32_t& status, std::string_view sIfFailed) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    status = 0;
    // Reset before parse_cmdline_args, which receives the flag, so an earlier run's choice does
    // not carry over.
    S.run_options.BAUTO = false;
    log_file::logtext_reset();
    const std::string SMODFILE(str_util::trim_right(sPath));
    std::string SMDEFILE = file_util::sibling_name(SMODFILE, ".mde");
    int32_t ist = 0;
    // One report per file read, once the model's reading has told what
    // happens next: what was met and what that is. Without a settings file
    // the model is drawn with the defaults mde_read restored.
    file_report::collector settings(SMDEFILE);
    const int32_t iSettings = mde_file::mde_read(S, SMDEFILE, settings.to());
    // Named again after the read, so that the report bears the name SMDEFILE holds by then.
    settings.set_file(SMDEFILE);
    // A settings file that cannot be read is not written either: its lines
    // could not be kept.
    const bool bSettingsUnread = iSettings != 0 && !str_util::is_blank(SMDEFILE);
    // After the settings file, so that the command line has the last word; the entry limits follow
    // and so hold for values from either source.
    parse_cmdline_args(S, S.cnt_data.SCNTVAR, S.cnt_data.BCNTRES, S.run_options.BAUTO);
    apply_entry_limits(S);

    {
        // The reports are made inside this block, ahead of the status test below it, so a failed
        // load is told to the user as well.
        file_report::collector model(SMODFILE), data(data_file_of(SMODFILE));
        get_model_data(S, SMODFILE, status, model.to(), data.to());
        // A failed model outranks the state of the settings: the texts about going on are used
        // only when the model was read.
        const std::string sSettingsOutcome =
            status != 0       ? std::string(sIfFailed)
            : bSettingsUnread ? "Pantero goes on with the default settings and leaves " + short_name(SMDEFILE) + " as it is."
                              : std::string("Pantero goes on with the settings that could be read; the others keep their defaults.");
        if (!settings.empty()) {
            settings.report(sSettingsOutcome);
            log_file::logtext(sSettingsOutcome);
        }
        const std::string_view sOutcome = status == 0 ? std::string_view("Pantero goes on with what could be read.") : sIfFailed;
        model.report(sOutcome);
        data.report(sOutcome);
    }
    if (status != 0) return;

    // Stored stations lack the common offset while the plot limits carry it: a first post of 50
    // with an offset of 1000 gives a left limit of 1050. Limits given by the settings are kept.
    if (!is_set(plt_limits.FSTNLEFT)) plt_limits.FSTNLEFT = mod_data.FSPSTN[0] + static_cast<float>(mod_data.ISTNOFFSET);
    if (!is_set(plt_limits.FSTNRIGHT)) plt_limits.FSTNRIGHT = mod_data.FSPSTN[static_cast<std::size_t>(mod_data.NPSTN - 1)] + static_cast<float>(mod_data.ISTNOFFSET);
    if (!is_set(plt_limits.FSTNINC)) plt_limits.FSTNINC = plt_limits.FSTNDELTA;
    if (!is_set(plt_limits.FELVMIN)) plt_limits.FELVMIN = plt_limits.FZMIN;
    if (!is_set(plt_limits.FELVMAX)) plt_limits.FELVMAX = plt_limits.FZMAX;
    if (!is_set(plt_limits.FELVINC)) plt_limits.FELVINC = plt_limits.FZDELTA;
    // The distance limits are taken from the model on each load, with no test for a value already
    // set.
    plt_limits.FHLEFT = plt_limits.FHFIRST;
    plt_limits.FHRIGHT = plt_limits.FHLAST;
    plt_limits.FHINC = plt_limits.FHDELTA;
    // Elevation limits that miss the model altogether are replaced: 500 to 600 against a model of
    // 100 to 300 would draw nothing, so 100 to 300 is taken.
    if (plt_limits.FELVMIN > plt_limits.FZMAX || plt_limits.FELVMAX < plt_limits.FZMIN) {
        plt_limits.FELVMIN = plt_limits.FZMIN;
        plt_limits.FELVMAX = plt_limits.FZMAX;
    }
    // A top limit within 0.001 of zero switches the topography off.
    if (std::fabs(plt_limits.FELVMAX) < 0.001f) S.cnt_data.BDRAWTOPO = false;
    // A negative count means none was given; the largest need among all columns is then taken, so
    // that one station with a fraction sets the decimals for the whole axis.
    if (mod_data.ISTNDEC < 0) {
        mod_data.ISTNDEC = real_util::nreqdec(mod_data.FSM[0]);
        for (int32_t i = 1; i < mod_data.NM; ++i) mod_data.ISTNDEC = std::max(mod_data.ISTNDEC, real_util::nreqdec(mod_data.FSM[static_cast<std::size_t>(i)]));
    }
    if (!S.run_options.BAUTO) fit_vertical_scale(S);
    // Unit 2 is feet, so lengths are multiplied by 0.3048 to give metres.
    const float metres = S.plt_limits.ILENGTHUNIT == 2 ? 0.3048f : 1.0f;
    update_ymargins(plt_limits.FELVMIN, plt_limits.FELVMAX, plt_limits.FYSCALE, metres, plt_limits.FYSIZE, plt_limits.FYPLOT, plt_limits.FYMARGINB, plt_limits.FYMARGINT);
    update_tb_text(S, SMODFILE);

    // The store keeps separate contour limits for resistivity and for IP; the ones in use are
    // copied to the FCLR fields, which verify_plot_limits then works on.
    auto to_active = [&] {
        auto& cnt_data = S.cnt_data;
        if (cnt_data.BCNTRES) {
            cnt_data.FCLRMIN = cnt_data.FCRMIN, cnt_data.FCLRMAX = cnt_data.FCRMAX, cnt_data.FCLRINC = cnt_data.FCRINC, cnt_data.ICLRDEC = cnt_data.ICRDEC;
        } else {
            cnt_data.FCLRMIN = cnt_data.FCPMIN, cnt_data.FCLRMAX = cnt_data.FCPMAX, cnt_data.FCLRINC = cnt_data.FCPINC, cnt_data.ICLRDEC = cnt_data.ICPDEC;
        }
    };
    to_active();
    if (!S.run_options.BAUTO) {
        // A non-zero status leaves here, before mde_update, so nothing of an abandoned load is
        // written to the settings file.
        verify_plot_limits(S, status);
        if (status != 0) return;
        auto& cnt_data = S.cnt_data;
        // What was accepted goes back to the variable's own set, so the other variable's limits
        // are not overwritten.
        if (cnt_data.BCNTRES) {
            cnt_data.FCRMIN = cnt_data.FCLRMIN, cnt_data.FCRMAX = cnt_data.FCLRMAX, cnt_data.FCRINC = cnt_data.FCLRINC, cnt_data.ICRDEC = cnt_data.ICLRDEC;
        } else {
            cnt_data.FCPMIN = cnt_data.FCLRMIN, cnt_data.FCPMAX = cnt_data.FCLRMAX, cnt_data.FCPINC = cnt_data.FCLRINC, cnt_data.ICPDEC = cnt_data.ICLRDEC;
        }
        // Read again because the unit, scale and limits may have changed in the dialog; the
        // margins computed earlier would then no longer fit.
        const float m2 = S.plt_limits.ILENGTHUNIT == 2 ? 0.3048f : 1.0f;
        update_ymargins(plt_limits.FELVMIN, plt_limits.FELVMAX, plt_limits.FYSCALE, m2, plt_limits.FYSIZE, plt_limits.FYPLOT, plt_limits.FYMARGINB, plt_limits.FYMARGINT);
        plt_text::set_scale_text(S);
        verify_plot_text(S, status);
        if (status != 0) return;
    }
    // Done after the dialogs, so that text typed there is covered, and before the settings are
    // saved.
    strip_apostrophies(plt_text.SBRGLEFT);
    strip_apostrophies(plt_text.SBRGRIGHT);
    for (int32_t i = 0; i < plt_text.NLNTITLE; ++i) strip_apostrophies(plt_text.SLNTITLE[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < plt_text.NTBGLOSS; ++i) strip_apostrophies(plt_text.STBGLOSS[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < plt_text.NTBTITLE; ++i) strip_apostrophies(plt_text.STBTITLE[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < plt_text.NTBLABEL; ++i) strip_apostrophies(plt_text.STBLABEL[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < plt_text.NTBTEXT; ++i) strip_apostrophies(plt_text.STBTEXT[static_cast<std::size_t>(i)]);
    if (!S.run_options.BAUTO && !bSettingsUnread) {
        // With no name left for a settings file, a new one is named after the model.
        if (str_util::is_blank(SMDEFILE)) SMDEFILE = file_util::sibling_name(SMODFILE, ".MDE");
        mde_file::mde_update(S, SMDEFILE, ist);
    }
    // Where Exit offers to keep settings edited later.
    S.mde_file.SMDESAVED = SMDEFILE;
    // The final checks use the accepted limits; the two notes are given only for a plot that
    // passed them.
    check_plot_data(S, status);
    if (status == 0 && check_page_size(S) != 0) status = 1;
    if (status == 0) note_narrow_section(S);
    if (status == 0) note_flat_section(S);
}

}  // namespace sections
