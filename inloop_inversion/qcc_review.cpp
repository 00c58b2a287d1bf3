#include "inloop_inversion/qcc_review.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "review_plots/qcc_window.h"
#include "inloop_inversion/edit_layers.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/mirso.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_inv.h"
#include "inloop_inversion/run_state.h"
#include "kit/kit.h"
#include "screen/qcc_axes.h"

namespace inloop_inversion::qcc_plot {

namespace shared = ::ivx_data;
namespace fe = review_plots::qcc_window;

namespace {

// The review's tool window. Closing it by its frame (or Escape in it, which
// the kit gives as the same close request) ends the review as Escape does;
// only the main window's close box ends the program.
kit::dialog_template review_template() {
    return kit::dlg(
    "mirso", IDD_REVIEW, "Review TEM data and layered models", 250, 142,
    {kit::ctl(1030, kit::control_kind::static_text, "Select Station", 7, 6, 80, 10),
     kit::ctl(1057, kit::control_kind::trackbar, "1", 7, 18, 236, 16),
     kit::ctl(1048, kit::control_kind::static_text, "1", 7, 36, 60, 10),
     kit::ctl(1060, kit::control_kind::static_text, "4096", 183, 36, 60, 10),
     kit::ctl(1061, kit::control_kind::static_text, "Showing", 90, 36, 80, 10),
     kit::ctl(1058, kit::control_kind::default_button, "Previous", 7, 50, 55, 14),
     kit::ctl(1059, kit::control_kind::push_button, "Next", 66, 50, 55, 14),
     kit::ctl(1067, kit::control_kind::push_button, "Edit Layers", 125, 50, 55, 14),
     kit::ctl(1069, kit::control_kind::push_button, "Invert Station", 184, 50, 59, 14),
     kit::ctl(1081, kit::control_kind::push_button, "Edit Plot Limits", 7, 68, 75, 14),
     kit::ctl(1068, kit::control_kind::push_button, "Export Plot", 86, 68, 75, 14),
     kit::ctl(1075, kit::control_kind::push_button, "Exit Review", 165, 68, 78, 14),
     kit::ctl(1012, kit::control_kind::static_text, "Left click on point to set skip flag, right click to clear flag.", 7, 88, 236, 10),
     kit::ctl(1013, kit::control_kind::static_text, "Click and drag to skip or clear multiple data points.", 7, 100, 236, 10),
     // What the last command did (an inversion, a save), and the forward
     // model's warning of the last inversion.
     kit::ctl(1014, kit::control_kind::static_text, "", 7, 114, 236, 10),
     kit::ctl(1015, kit::control_kind::static_text, "", 7, 126, 236, 10)},
    1058, 0);
}
const bool dlg102 = kit::register_dialog(review_template());

const bool dlg110 = kit::register_dialog(kit::dlg(
    "mirso", IDD_EXPORT, "Plot Export", 140, 90,
    {kit::ctl(1074, kit::control_kind::list_box, "", 7, 7, 126, 50),
     kit::ctl(1090, kit::control_kind::default_button, "Continue", 7, 66, 60, 14),
     kit::ctl(1084, kit::control_kind::push_button, "Cancel", 73, 66, 60, 14)},
    1090, 1084));

std::string stn_text(const ::ivx_data::control_file& cf, int32_t k) {
    return str_util::str_write_r8(cf.hTrn[static_cast<std::size_t>(k - 1)].DSRX, "(F14.2)");
}

}  // namespace

int32_t qcc_plot_initialize(::ivx_data::control_file& cf, int32_t k) {
    if (k < 1 || k > cf.NTrn) return 1;
    return 0;
}

// The models of sounding k that exist: the file's smooth model, the smooth
// model of this run, the layered model.
int32_t qcc_plot_show(run_state& run, int32_t k, std::string_view sName) {
    if (k < 1 || k > run.cf.NTrn) return 1;
    const auto q = static_cast<std::size_t>(k - 1);
    std::vector<ivx_data::hm1d> e;
    std::vector<std::string> legend;
    // Each kind of model in a colour and line of its own, whatever its misfit.
    kit::IGrColourModel(24);
    std::vector<m1d_plot::entry_style> styles;
    const auto add = [&](const ivx_data::hm1d& r, const char* what, const char* colour, int line_type) {
        if (r.NLayer < 1) return;
        styles.push_back({screen::qcc_plot::colour_number(colour), line_type});
        e.push_back(r);
        e.back().iTrn = k;
        // A model without a residual (a file's model: 1.0E32) shows none.
        const bool known = std::isfinite(r.fMisfit) && std::fabs(r.fMisfit) < 1.0E30f;
        legend.push_back(known ? std::string(what) + " residual " +
                                     std::string(str_util::trim(str_util::str_write_r4(r.fMisfit, "(F10.2)")))
                               : std::string(what));
    };
    if (q < run.md.hS1D.size()) add(run.md.hS1D[q], "Smooth model (file)", "BLUE", 1);
    if (q < run.md.hCDI.size()) add(run.md.hCDI[q], "Smooth model", "MAGENTA", 2);
    if (q < run.md.hL1D.size()) add(run.md.hL1D[q], "Layered model", "DARKGREEN", 0);
    if (e.empty()) {
        ivx_data::hm1d r;
        r.iTrn = k;
        e.push_back(r);
        legend.emplace_back("No model");
    }
    int32_t istat = 0;
    m1d_plot::m1d_plot_initialize(run.cf, run.md, run.m1d_plot, static_cast<int32_t>(e.size()), e, istat);
    if (run.qcc_plot.bFixed) run.m1d_plot.rg = run.qcc_plot.fixed;
    m1d_plot::draw(run.cf, run.m1d_plot, static_cast<int32_t>(e.size()), e, legend, std::string(sName), styles);
    return 0;
}

int32_t qcc_plot_limits(run_state& run) {
    review_plots::qcc_window::data win;
    auto& fixed = run.qcc_plot.fixed;
    // The shared limits dialog edits the shared ranges. Depths are shown as
    // the model plot's axis shows them, down from 0 at the surface: the
    // maximum is the bottom of the plot.
    const auto& r = run.m1d_plot.rg;
    win.FTMIN = r.tmin, win.FTMAX = r.tmax, win.FPVMIN = r.ymin, win.FPVMAX = r.ymax;
    win.FZMIN = 0.0f, win.FZMAX = r.zmax, win.FRESMIN = r.resmin, win.FRESMAX = r.resmax;
    const int32_t status = fe::qcc_plot_limits(run.cf, win);
    if (status != 0) return status;
    fixed = r;
    fixed.tmin = win.FTMIN, fixed.tmax = win.FTMAX, fixed.ymin = win.FPVMIN, fixed.ymax = win.FPVMAX;
    fixed.zmax = std::max(std::fabs(win.FZMIN), std::fabs(win.FZMAX));
    fixed.resmin = win.FRESMIN, fixed.resmax = win.FRESMAX;
    run.qcc_plot.bFixed = true;
    return 0;
}

int32_t qcc_plot_hardcopy(run_state& run, int32_t type, int32_t k, const std::string& sFile, std::string_view sName) {
    if (type == 3) {
        std::string sPng = fe::hardcopy_file_name(fe::PLT_WMF, k, sFile);
        sPng = sPng.substr(0, sPng.size() - 4) + ".png";
        qcc_plot_show(run, k, sName);
        if (kit::save_window_png(0, sPng)) return 0;
        log_file::sError[0] = "QCC_Plot_Hardcopy.ERROR:";
        log_file::sError[1] = "Error writing file " + sPng;
        log_file::logerr(2);
        return 2;
    }
    const int32_t iPlt = type == 2 ? fe::PLT_HPGL : fe::PLT_WMF;
    if (fe::initialize_hardcopy_plot(iPlt, fe::hardcopy_file_name(iPlt, k, sFile), log_file::shown) != 0) return 1;
    qcc_plot_show(run, k, sName);
    kit::IGrHardcopy("S");
    log_file::inqwinterror();
    return 0;
}

// The observed point of window i of sounding k in page units, with the
// ranges of the picture on show.
void point_of(const m1d_plot::ranges& g, const shared::trn_rec& r, int32_t i, float& x, float& y) {
    const auto& P = screen::qcc_plot::DATA_PANEL;
    const float x1 = P.x1 * screen::qcc_plot::FPAGE_W, x2 = P.x2 * screen::qcc_plot::FPAGE_W;
    const float y1 = P.y1 * screen::qcc_plot::FPAGE_H, y2 = P.y2 * screen::qcc_plot::FPAGE_H;
    const float t = r.FTWC[static_cast<std::size_t>(i)];
    x = x1 + (x2 - x1) * (std::log10(t) - std::log10(g.tmin)) / (std::log10(g.tmax) - std::log10(g.tmin));
    y = y1 + (y2 - y1) * (screen::qcc_plot::fplot_nv(r.FNVOBS[static_cast<std::size_t>(i)]) - g.ymin) / (g.ymax - g.ymin);
}

float with_mode(float err, int32_t mode) {
    const float e = std::fmod(std::max(err, 0.0f), 1000.0f);
    return mode == 1 ? e + 1000.0f : e;
}

int32_t qcc_skippoint(::ivx_data::control_file& cf, const m1d_plot::ranges& rg, int32_t k, int32_t mode, float x, float y, float radius) {
    if (k < 1 || k > cf.NTrn) return 1;
    auto& r = cf.hTrn[static_cast<std::size_t>(k - 1)];
    int32_t best = -1;
    float dbest = radius;
    for (int32_t i = 0; i < std::min(r.NTW, shared::MXTW); ++i) {
        float px = 0, py = 0;
        point_of(rg, r, i, px, py);
        const float d = std::hypot(px - x, py - y);
        if (d <= dbest) {
            dbest = d;
            best = i;
        }
    }
    if (best < 0) return 1;
    r.FNVERR[static_cast<std::size_t>(best)] = with_mode(r.FNVERR[static_cast<std::size_t>(best)], mode);
    return 0;
}

int32_t qcc_skipbox(::ivx_data::control_file& cf, const m1d_plot::ranges& rg, int32_t k, int32_t mode, float x1, float y1, float x2, float y2) {
    if (k < 1 || k > cf.NTrn) return 1;
    auto& r = cf.hTrn[static_cast<std::size_t>(k - 1)];
    int32_t n = 0;
    for (int32_t i = 0; i < std::min(r.NTW, shared::MXTW); ++i) {
        float px = 0, py = 0;
        point_of(rg, r, i, px, py);
        if (px < std::min(x1, x2) || px > std::max(x1, x2) || py < std::min(y1, y2) || py > std::max(y1, y2)) continue;
        r.FNVERR[static_cast<std::size_t>(i)] = with_mode(r.FNVERR[static_cast<std::size_t>(i)], mode);
        ++n;
    }
    return n > 0 ? 0 : 1;
}

void qcc_plot_export_dialog(int32_t& type, int x, int y, int32_t& status) {
    status = 0;
    log_file::inqwinterror();
    type = std::clamp(type, 1, 3);
    const bool bField = kit::message_enabled(kit::msg_field_changed);
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WDialogLoad("mirso", IDD_EXPORT);
    kit::WDialogPutMenu(1074, {"WMF Plot", "HPGL Plot", "PNG Image"}, 3, type);
    kit::WDialogShow(x, y, 0, kit::show_modal);
    const int32_t exit = kit::WInfoDialog(kit::ExitButton);
    if (exit == 1084) {
        status = 1;
    } else if (exit == 1090) {
        int32_t sel = 0;
        kit::InfoError(kit::ErrorCode);
        kit::WDialogGetMenu(1074, sel);
        if (kit::InfoError(kit::ErrorCode) == 0 && sel >= 1 && sel <= 3) type = sel;
        else status = 1;
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, bField ? 1 : 0);
}

namespace {

// How a review ends: Exit Review (the skip edits written back), Escape or
// the review window's close box (they are discarded and the files read
// again) or a close request of the main window (the program ends).
enum class leaving { none, exit, discard, close };

// What one review holds between its messages.
struct session {
    session(::ivx_data::control_file& c, ivx_data::models& m) : cf(c), md(m) {}
    // The control file and the model arrays under review.
    ::ivx_data::control_file& cf;
    ivx_data::models& md;
    std::string sFile, sName;
    int32_t N = 0;
    int x = 0, y = 0;  // the dialog's place
    bool bEdited = false;  // skip flags changed
    bool bEditsWritten = false;  // ... and written back as the review was left
    // The stations inverted again in this review (sounding index -> the
    // model that inversion made), and the layered models as the result files
    // hold them, which the review's other edits (the layer editor's start
    // models) do not change.
    std::map<int32_t, ivx_data::hm1d> reinverted;
    std::vector<ivx_data::hm1d> written;
    int32_t NL1Dwritten = 0;
    // What the review wrote or dropped, for the window it leaves behind.
    std::vector<std::string> done;
};

std::string stn_trimmed(const ::ivx_data::control_file& cf, int32_t k) { return std::string(str_util::trim(stn_text(cf, k))); }

// A command's outcome: in the dialog's last line, where the user looks,
// and in the log file (the log area lies under the plot).
void say(const std::string& sText) {
    kit::WDialogSelect("mirso", IDD_REVIEW);
    kit::WDialogPutString(1014, sText);
    log_file::logtext_file(sText);
}

std::string misfit_text(float f) { return std::string(str_util::trim(str_util::str_write_r4(f, "(F10.2)"))); }

void invert_station(run_state& run, session& s, int32_t& status) {
    auto& st = run.pyl_data;
    const int32_t k = st.kTrn;
    const auto q = static_cast<std::size_t>(k - 1);
    const float fBefore = run.md.hL1D[q].fMisfit;
    run.pyl_fwd1d.noise = {};
    pyl_data::pyl_from_htrn(run.cf, st, k, run.cf.hTrn[q], status);
    if (status == 0) pyl_data::pyl_from_hm1d(run.cf, st, run.md.hL1D[q], status);
    if (status == 0) pyl_inv::inv_stn_to_l1d(run, status);
    if (status == 0) {
        run.md.NL1D = std::max(run.md.NL1D, k);
        pyl_data::pyl_to_hm1d(run.cf, st, run.md.hL1D[q], status);
    }
    const std::string sNoise = report_noise(run.pyl_fwd1d.noise, false);
    kit::WDialogSelect("mirso", IDD_REVIEW);
    kit::WDialogPutString(1015, sNoise);
    if (status == 3) return;
    if (status != 0) {
        say("Station " + stn_trimmed(s.cf, k) + " could not be inverted: its model stays as it was.");
        return;
    }
    s.reinverted[k] = run.md.hL1D[q];
    const bool bKnown = std::isfinite(fBefore) && fBefore < 1.0E30f;
    say("Station " + stn_trimmed(s.cf, k) + " inverted again, residual " + misfit_text(run.md.hL1D[q].fMisfit) +
        (bKnown ? " (" + misfit_text(fBefore) + " before)" : std::string()) + ": not saved yet.");
}

std::string reinverted_question(const session& s) {
    std::string sList;
    for (const auto& [k, r] : s.reinverted) sList += (sList.empty() ? "" : ", ") + stn_trimmed(s.cf, k);
    const bool bOne = s.reinverted.size() == 1;
    std::string sNames = results_text(s.sFile.substr(static_cast<std::size_t>(file_util::index_fname(s.sFile) - 1)));
    return (bOne ? "Station " + sList + " was" : "Stations " + sList + " were") + " inverted again." + '\r' +
           "Save the layered models to " + sNames + "?";
}

// Writes the result files with the stations inverted again in place of
// what the files held; the models on show stay as they are.
int32_t save_reinverted(session& s) {
    std::vector<ivx_data::hm1d> out = s.written;
    int32_t n = s.NL1Dwritten;
    for (const auto& [k, r] : s.reinverted) {
        out[static_cast<std::size_t>(k - 1)] = r;
        n = std::max(n, k);
    }
    std::swap(s.md.hL1D, out);
    std::swap(s.md.NL1D, n);
    const int32_t status = write_results(s.cf, s.md, s.sFile, false);
    std::swap(s.md.hL1D, out);
    std::swap(s.md.NL1D, n);
    if (status != 0) {
        say("The layered models were not saved.");
        return status;
    }
    s.written = std::move(out);
    s.NL1Dwritten = n;
    s.reinverted.clear();
    s.done.push_back("Saved " + results_text(s.sFile.substr(static_cast<std::size_t>(file_util::index_fname(s.sFile) - 1))) +
                     ".");
    say(s.done.back());
    return 0;
}

// The stations inverted again go back to the models the files hold.
void drop_reinverted(session& s) {
    for (const auto& [k, r] : s.reinverted) s.md.hL1D[static_cast<std::size_t>(k - 1)] = s.written[static_cast<std::size_t>(k - 1)];
    s.md.NL1D = s.NL1Dwritten;
    s.reinverted.clear();
    s.done.emplace_back("The stations inverted again were not saved: the result files stay as they were.");
    log_file::logtext_file(s.done.back());
}

int32_t ask(leaving how, const std::string& sQuestion) {
    return how == leaving::close ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
}

// Before the review ends, what it would drop is saved or dropped as the
// user answers: false (Cancel, or a save that failed) keeps it open. Escape
// and a close ask about the skip edits (Exit Review writes them without a
// question): Yes writes them, No drops them; stations inverted again are
// asked about whichever way the review ends.
bool settle(session& s, leaving how) {
    if (how != leaving::exit && s.bEdited) {
        const std::string sTrim(str_util::trim(s.sName));
        const int32_t a = ask(how, "Save skip-flag edits to " + sTrim + "?");
        if (a == kit::answer_cancel) return false;
        if (a == kit::answer_ok) {
            int32_t status = 0;
            write_back(s.cf, s.md, s.sFile, status);
            if (status != 0) return false;
            s.bEditsWritten = true;
            s.done.push_back("Skip-flag edits written to " + sTrim + ".");
            log_file::logtext_file(s.done.back());
        }
        s.bEdited = false;
    }
    if (s.reinverted.empty()) return true;
    const int32_t a = ask(how, reinverted_question(s));
    if (a == kit::answer_cancel) return false;
    if (a == kit::answer_ok) return save_reinverted(s) == 0;
    drop_reinverted(s);
    return true;
}

}  // namespace

namespace {

void hide_dialog() {
    kit::WDialogHide();
    kit::WMessageEnable(kit::msg_field_changed, 0);
}

void show_dialog_again(const session& s) {
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogSelect("mirso", IDD_REVIEW);
    kit::WDialogShow(s.x, s.y, 0, kit::show_modeless);
}

// Dialog 102 loaded, filled and shown at the main window's lower right.
void open_dialog(const pyl_data::station& st, session& s) {
    int32_t tick = 1;
    while (s.N / tick > 20) tick *= 2;
    kit::WDialogLoad("mirso", IDD_REVIEW);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogRangeTrackbar(1057, 1, std::max(2, s.N), tick);
    kit::WDialogPutString(1048, stn_text(s.cf, 1));
    kit::WDialogPutString(1060, stn_text(s.cf, s.N));
    kit::WDialogPutString(1061, stn_text(s.cf, st.kTrn));
    kit::WDialogPutTrackbar(1057, st.kTrn);
    s.x = std::max(1, kit::WInfoWindow(kit::WindowClientX) + kit::WInfoWindow(kit::WindowWidth) -
                          kit::WInfoDialog(kit::DialogWidth) + 1);
    s.y = std::max(1, kit::WInfoWindow(kit::WindowClientY) + kit::WInfoWindow(kit::WindowHeight) -
                          kit::WInfoDialog(kit::DialogHeight) + 1);
    kit::WDialogShow(s.x, s.y, 0, kit::show_modeless);
}

// A push button of dialog 102: what the review is asked to end with, if
// anything; bRedraw false when the picture stays as it is.
leaving on_button(run_state& run, session& s, int32_t id, int32_t& status, bool& bRedraw) {
    auto& st = run.pyl_data;
    auto& iExport = run.qcc_plot.iExport;
    switch (id) {
    case 1058: st.kTrn = std::max(st.kTrn - 1, 1); break;
    case 1059: st.kTrn = std::min(st.kTrn + 1, s.N); break;
    case 1067:
        hide_dialog();
        edit_layers_ns::edit_layers(run.cf, run.md, st, status);
        show_dialog_again(s);
        if (status == 3) return leaving::close;
        break;
    case 1069:
        hide_dialog();
        invert_station(run, s, status);
        show_dialog_again(s);
        if (status == 3) return leaving::close;
        break;
    case 1081: status = qcc_plot_limits(run); break;
    case 1068:
        hide_dialog();
        qcc_plot_export_dialog(iExport, s.x, s.y, status);
        show_dialog_again(s);
        if (status != 0) {
            say("Export Plot cancelled: nothing written.");
            bRedraw = false;
            break;
        }
        status = qcc_plot_hardcopy(run, iExport, st.kTrn, s.sFile, s.sName);
        break;
    case 1075: return leaving::exit;
    case 1084: return leaving::discard;
    default: break;
    }
    return leaving::none;
}

// A mouse press in the plot: the wheel or side buttons step through the
// soundings, the left (set) or right (clear) button marks skip flags at a
// point or in a dragged box.
void on_mouse(run_state& run, session& s, const kit::message& msg, int32_t& status, bool& bRedraw) {
    auto& st = run.pyl_data;
    if (msg.VALUE3 != 0) return;
    if (msg.VALUE1 == 5) {
        st.kTrn = std::min(st.kTrn + 1, s.N);
    } else if (msg.VALUE1 == 4) {
        st.kTrn = std::max(st.kTrn - 1, 1);
    } else if (msg.VALUE1 == 1 || msg.VALUE1 == 3) {
        const int32_t mode = msg.VALUE1 == 1 ? 1 : 0;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (fe::igr_selectmousebox(msg, x1, y1, x2, y2) != 0) {
            bRedraw = false;
            return;
        }
        const auto& rg = run.m1d_plot.rg;
        if (std::fabs(x2 - x1) * std::fabs(y2 - y1) < 0.1f) status = qcc_skippoint(run.cf, rg, st.kTrn, mode, x1, y1, 0.5f);
        else status = qcc_skipbox(run.cf, rg, st.kTrn, mode, x1, y1, x2, y2);
        s.bEdited = true;
    }
}

// One message of the review's loop.
leaving on_message(run_state& run, session& s, int32_t type, const kit::message& msg, int32_t& status, bool& bRedraw) {
    auto& st = run.pyl_data;
    switch (type) {
    case kit::msg_key: {
        const int32_t c = msg.VALUE1;
        if (c == 27) return leaving::discard;
        if (c == 'X' || c == 'x') return leaving::exit;
        if (c == 'N' || c == 'n' || c == 259 || c == 260) st.kTrn = std::min(st.kTrn + 1, s.N);
        if (c == 'P' || c == 'p' || c == 258 || c == 261) st.kTrn = std::max(st.kTrn - 1, 1);
        return leaving::none;
    }
    case kit::msg_button: return on_button(run, s, msg.VALUE1, status, bRedraw);
    case kit::msg_mouse_down: on_mouse(run, s, msg, status, bRedraw); return leaving::none;
    case kit::msg_close: return msg.WIN == IDD_REVIEW ? leaving::discard : leaving::close;
    case kit::msg_field_changed: {
        int32_t v = 0;
        kit::InfoError(kit::ErrorCode);
        kit::WDialogGetTrackbar(1057, v);
        if (kit::InfoError(kit::ErrorCode) == 0) st.kTrn = std::clamp(v, 1, s.N);
        return leaving::none;
    }
    default: return leaving::none;
    }
}

// The leave step: the window cleared, then (Escape) the files read again,
// or (Exit Review) the skip edits written back, and a line saying what the
// review wrote. Status as qcc_review gives it.
void leave(session& s, leaving how, int32_t& status) {
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WindowClear();
    if (how == leaving::close) {
        status = 3;
        return;
    }
    const std::string sTrim(str_util::trim(s.sName));
    int32_t iReread = 0;
    if (how == leaving::discard) {
        // Escape throws the edits away (those the user chose to keep are
        // written by now): the files are read again. Files
        // that can no longer be read leave what the review held.
        std::string sAgain = s.sFile;
        iReread = load_files(s.cf, s.md, sAgain, "The soundings and models held, with the review's edits, are kept.");
        // Only a close request ends the program.
        status = iReread == 0 ? 0 : 1;
    }
    // The window the review leaves says what it wrote (the log file has had
    // each line as it happened).
    for (const auto& l : s.done) log_file::logtext_screen(l);
    if (how == leaving::discard) {
        if (iReread == 0)
            log_file::logtext(std::string(s.bEditsWritten ? "The review's models were discarded: "
                                                          : "The review's skip-flag edits and models were discarded: ") +
                              sTrim + " was read again.");
        return;
    }
    if (s.bEdited) {
        write_back(s.cf, s.md, s.sFile, status);
        log_file::logtext(status == 0 ? "Skip-flag edits written to " + sTrim + "."
                                      : "Skip-flag edits not written: " + sTrim + " stays as it was.");
    } else if (s.done.empty()) {
        log_file::logtext("Review ended: no file was written.");
    }
}

}  // namespace

void qcc_review(run_state& run, const std::string& sFile, int32_t& status) {
    auto& st = run.pyl_data;
    auto& NTrnLast = run.qcc_plot.NTrnLast;
    status = 0;
    log_file::inqwinterror();
    kit::IGrColourModel(24);
    session s{run.cf, run.md};
    // A run ended while the review is open (a close while a station is
    // inverted again, Cancel in an "ERROR" box) asks about its work first.
    const held_work held([&s] {
        if (!s.bEdited && s.reinverted.empty()) return held_work::outcome::none;
        return held_work::asked(settle(s, leaving::close));
    });
    s.sFile = sFile;
    s.sName = str_util::cut(sFile.substr(static_cast<std::size_t>(file_util::index_fname(sFile) - 1)), 32);
    const double dBeg0 = st.dStnBeg, dEnd0 = st.dStnEnd;
    log_file::logtext_reset();
    if (run.cf.NTrn < 1) {
        status = 1;
        return;
    }
    s.N = run.cf.NTrn;
    s.written = run.md.hL1D;
    s.NL1Dwritten = run.md.NL1D;
    if (s.N != NTrnLast) {
        st.kTrn = 1;
        NTrnLast = s.N;
    } else {
        st.kTrn = std::clamp(st.kTrn, 1, s.N);
    }
    qcc_plot_initialize(run.cf, st.kTrn);
    qcc_plot_show(run, st.kTrn, s.sName);
    open_dialog(st, s);

    leaving how = leaving::none;
    while (how == leaving::none) {
        // The layer editor and the station inversion treat the sounding on show only.
        const double dStn = run.cf.hTrn[static_cast<std::size_t>(st.kTrn - 1)].DSRX;
        st.dStnBeg = dStn - 1.0E-4;
        st.dStnEnd = dStn + 1.0E-4;
        kit::WDialogSelect("mirso", IDD_REVIEW);
        kit::WDialogPutTrackbar(1057, st.kTrn);
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        bool bRedraw = true;
        const leaving want = on_message(run, s, type, msg, status, bRedraw);
        if (want != leaving::none) {
            if (settle(s, want)) {
                how = want;
                continue;
            }
            // The user stays: a close the editor or the inversion passed on
            // is no longer the review's status.
            if (status == 3) status = 0;
        }
        if (!bRedraw) continue;
        kit::WDialogSelect("mirso", IDD_REVIEW);
        kit::WDialogPutString(1061, stn_text(run.cf, st.kTrn));
        qcc_plot_show(run, st.kTrn, s.sName);
    }
    st.dStnBeg = dBeg0;
    st.dStnEnd = dEnd0;
    leave(s, how, status);
}

void write_back(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, int32_t& status) {
    if (md.bDropped) {
        // Rewriting would lose the windows this program does not keep.
        log_file::sError[0] = "QCC_Review.WARNING: skip-flag edits not saved:";
        log_file::sError[1] = "the control file holds more data than this program keeps.";
        log_file::logerr(2);
        status = 1;
        return;
    }
    // The file as it was read, with the skip marks the user changed: what
    // the run worked out (apparent resistivities, the background model)
    // belongs to its result files, not to this one.
    ::ivx_data::control_file out = md.read;
    if (out.NTrn != cf.NTrn) {
        log_file::logerr({{"QCC_Review.ERROR: skip-flag edits not saved:",
                           "the soundings held are not those read from " + str_util::cut(sFile, 80) + "."}});
        status = 1;
        return;
    }
    const auto skipped = screen::qcc_plot::is_skipped;
    for (int32_t i = 0; i < out.NTrn; ++i) {
        auto& o = out.hTrn[static_cast<std::size_t>(i)];
        const auto& r = cf.hTrn[static_cast<std::size_t>(i)];
        for (int32_t k = 0; k < std::min(o.NTW, shared::MXTW); ++k) {
            const auto q = static_cast<std::size_t>(k);
            if (skipped(r.FNVERR[q]) != skipped(o.FNVERR[q])) o.FNVERR[q] = with_mode(o.FNVERR[q], skipped(r.FNVERR[q]) ? 1 : 0);
        }
    }
    status = ::ivx_data::ivx_write(out, sFile, log_file::shown);
    if (status == 0) md.read = std::move(out);
}

}  // namespace inloop_inversion::qcc_plot
