#include "inloop_inversion/qcc_review.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "review_plots/qcc_window.h"
#include "inloop_inversion/edit_layers.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/mirso.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_inv.h"
#include "kit/kit.h"
#include "screen/qcc_axes.h"

namespace inloop_inversion::qcc_plot {

namespace shared = ::ivx_data;
namespace fe = review_plots::qcc_window;
using pyl_data::st;

namespace {

int32_t NTrnLast = 0;  // soundings at the last review
int32_t iExport = 1;   // export type of the last export
bool bFixed = false;   // ranges from the limits dialog
m1d_plot::ranges fixed;

// Closing it by its frame reports 1084, handled as Escape.
kit::dialog_template review_template() {
    auto t = kit::dlg(
    "mirso", IDD_REVIEW, "Review TEM data and layered models", 250, 120,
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
     kit::ctl(1013, kit::control_kind::static_text, "Click and drag to skip or clear multiple data points.", 7, 100, 236, 10)},
    1058, 0);
    t.close_exit = 1084;
    return t;
}
const bool dlg102 = kit::register_dialog(review_template());

const bool dlg110 = kit::register_dialog(kit::dlg(
    "mirso", IDD_EXPORT, "Plot Export", 140, 90,
    {kit::ctl(1074, kit::control_kind::list_box, "", 7, 7, 126, 50),
     kit::ctl(1090, kit::control_kind::default_button, "Continue", 7, 66, 60, 14),
     kit::ctl(1084, kit::control_kind::push_button, "Cancel", 73, 66, 60, 14)},
    1090, 1084));

std::string stn_text(int32_t k) {
    return str_util::str_write_r8(shared::hTrn[static_cast<std::size_t>(k - 1)].DSRX, "(F14.2)");
}

}  // namespace

int32_t qcc_plot_initialize(int32_t k) {
    if (k < 1 || k > shared::NTrn) return 1;
    return 0;
}

// The models of sounding k that exist: the file's smooth model, the smooth
// model of this run, the layered model.
int32_t qcc_plot_show(int32_t k, std::string_view sName) {
    if (k < 1 || k > shared::NTrn) return 1;
    auto& md = ivx_data::md;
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
    if (q < md.hS1D.size()) add(md.hS1D[q], "Smooth model (file)", "BLUE", 1);
    if (q < md.hCDI.size()) add(md.hCDI[q], "Smooth model", "MAGENTA", 2);
    if (q < md.hL1D.size()) add(md.hL1D[q], "Layered model", "DARKGREEN", 0);
    if (e.empty()) {
        ivx_data::hm1d r;
        r.iTrn = k;
        e.push_back(r);
        legend.emplace_back("No model");
    }
    int32_t istat = 0;
    m1d_plot::m1d_plot_initialize(static_cast<int32_t>(e.size()), e, istat);
    if (bFixed) m1d_plot::rg = fixed;
    m1d_plot::draw(static_cast<int32_t>(e.size()), e, legend, std::string(sName), styles);
    return 0;
}

int32_t qcc_plot_limits() {
    review_plots::qcc_window::data win;
    // The shared limits dialog edits the shared ranges. Depths are shown as
    // the model plot's axis shows them, down from 0 at the surface: the
    // maximum is the bottom of the plot.
    const auto& r = m1d_plot::rg;
    win.FTMIN = r.tmin, win.FTMAX = r.tmax, win.FPVMIN = r.ymin, win.FPVMAX = r.ymax;
    win.FZMIN = 0.0f, win.FZMAX = r.zmax, win.FRESMIN = r.resmin, win.FRESMAX = r.resmax;
    const int32_t status = fe::qcc_plot_limits(win);
    if (status != 0) return status;
    fixed = r;
    fixed.tmin = win.FTMIN, fixed.tmax = win.FTMAX, fixed.ymin = win.FPVMIN, fixed.ymax = win.FPVMAX;
    fixed.zmax = std::max(std::fabs(win.FZMIN), std::fabs(win.FZMAX));
    fixed.resmin = win.FRESMIN, fixed.resmax = win.FRESMAX;
    bFixed = true;
    return 0;
}

int32_t qcc_plot_hardcopy(int32_t type, int32_t k, const std::string& sFile, std::string_view sName) {
    if (type == 3) {
        std::string sPng = fe::hardcopy_file_name(fe::PLT_WMF, k, sFile);
        sPng = sPng.substr(0, sPng.size() - 4) + ".png";
        qcc_plot_show(k, sName);
        if (kit::save_window_png(0, sPng)) return 0;
        log_file::sError[0] = "QCC_Plot_Hardcopy.ERROR:";
        log_file::sError[1] = "Error writing file " + sPng;
        log_file::logerr(2);
        return 2;
    }
    const int32_t iPlt = type == 2 ? fe::PLT_HPGL : fe::PLT_WMF;
    if (fe::initialize_hardcopy_plot(iPlt, fe::hardcopy_file_name(iPlt, k, sFile), log_file::shown) != 0) return 1;
    qcc_plot_show(k, sName);
    kit::IGrHardcopy("S");
    log_file::inqwinterror();
    return 0;
}

// The observed point of window i of sounding k in page units, with the
// ranges of the picture on show.
void point_of(const shared::trn_rec& r, int32_t i, float& x, float& y) {
    const auto& g = m1d_plot::rg;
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

int32_t qcc_skippoint(int32_t k, int32_t mode, float x, float y, float radius) {
    if (k < 1 || k > shared::NTrn) return 1;
    auto& r = shared::hTrn[static_cast<std::size_t>(k - 1)];
    int32_t best = -1;
    float dbest = radius;
    for (int32_t i = 0; i < std::min(r.NTW, shared::MXTW); ++i) {
        float px = 0, py = 0;
        point_of(r, i, px, py);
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

int32_t qcc_skipbox(int32_t k, int32_t mode, float x1, float y1, float x2, float y2) {
    if (k < 1 || k > shared::NTrn) return 1;
    auto& r = shared::hTrn[static_cast<std::size_t>(k - 1)];
    int32_t n = 0;
    for (int32_t i = 0; i < std::min(r.NTW, shared::MXTW); ++i) {
        float px = 0, py = 0;
        point_of(r, i, px, py);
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

void qcc_review(const std::string& sFile, int32_t& status) {
    status = 0;
    auto& md = ivx_data::md;
    log_file::inqwinterror();
    kit::IGrColourModel(24);
    bool bEdited = false;
    const std::string sName = str_util::cut(sFile.substr(static_cast<std::size_t>(file_util::index_fname(sFile) - 1)), 32);
    const double dBeg0 = st.dStnBeg, dEnd0 = st.dStnEnd;
    log_file::logtext_reset();
    if (shared::NTrn < 1) {
        status = 1;
        return;
    }
    const int32_t N = shared::NTrn;
    if (N != NTrnLast) {
        st.kTrn = 1;
        NTrnLast = N;
    } else {
        st.kTrn = std::clamp(st.kTrn, 1, N);
    }
    int32_t tick = 1;
    while (N / tick > 20) tick *= 2;
    qcc_plot_initialize(st.kTrn);
    qcc_plot_show(st.kTrn, sName);

    kit::WDialogLoad("mirso", IDD_REVIEW);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogRangeTrackbar(1057, 1, std::max(2, N), tick);
    kit::WDialogPutString(1048, stn_text(1));
    kit::WDialogPutString(1060, stn_text(N));
    kit::WDialogPutTrackbar(1057, st.kTrn);
    const int x = std::max(1, kit::WInfoWindow(kit::WindowClientX) + kit::WInfoWindow(kit::WindowWidth) -
                                  kit::WInfoDialog(kit::DialogWidth) + 1);
    const int y = std::max(1, kit::WInfoWindow(kit::WindowClientY) + kit::WInfoWindow(kit::WindowHeight) -
                                  kit::WInfoDialog(kit::DialogHeight) + 1);
    kit::WDialogShow(x, y, 0, kit::show_modeless);

    const auto show_again = [&] {
        kit::WMessageEnable(kit::msg_field_changed, 1);
        kit::WDialogSelect("mirso", IDD_REVIEW);
        kit::WDialogShow(x, y, 0, kit::show_modeless);
    };
    const auto hide = [] {
        kit::WDialogHide();
        kit::WMessageEnable(kit::msg_field_changed, 0);
    };
    bool bDiscard = false;
    for (bool bLeave = false; !bLeave;) {
        const double dStn = shared::hTrn[static_cast<std::size_t>(st.kTrn - 1)].DSRX;
        st.dStnBeg = dStn - 1.0E-4;
        st.dStnEnd = dStn + 1.0E-4;
        kit::WDialogSelect("mirso", IDD_REVIEW);
        kit::WDialogPutTrackbar(1057, st.kTrn);
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        bool bRedraw = true;
        const auto next = [&] { st.kTrn = std::min(st.kTrn + 1, N); };
        const auto prev = [&] { st.kTrn = std::max(st.kTrn - 1, 1); };
        switch (type) {
        case kit::msg_key: {
            const int32_t c = msg.VALUE1;
            if (c == 27) {
                bDiscard = true;
                bLeave = true;
            } else if (c == 'N' || c == 'n' || c == 259 || c == 260) {
                next();
            } else if (c == 'P' || c == 'p' || c == 258 || c == 261) {
                prev();
            } else if (c == 'X' || c == 'x') {
                bLeave = true;
            }
            break;
        }
        case kit::msg_button:
            switch (msg.VALUE1) {
            case 1058: prev(); break;
            case 1059: next(); break;
            case 1067:
                hide();
                edit_layers_ns::edit_layers(status);
                show_again();
                if (status == 3) bLeave = true;
                break;
            case 1069: {
                hide();
                const auto q = static_cast<std::size_t>(st.kTrn - 1);
                pyl_data::pyl_from_htrn(st.kTrn, shared::hTrn[q], status);
                if (status == 0) pyl_data::pyl_from_hm1d(md.hL1D[q], status);
                if (status == 0) pyl_inv::inv_stn_to_l1d(status);
                if (status == 0) {
                    md.NL1D = std::max(md.NL1D, st.kTrn);
                    pyl_data::pyl_to_hm1d(md.hL1D[q], status);
                }
                show_again();
                if (status == 3) bLeave = true;
                break;
            }
            case 1081: status = qcc_plot_limits(); break;
            case 1068:
                hide();
                qcc_plot_export_dialog(iExport, x, y, status);
                show_again();
                if (status != 0) {
                    bRedraw = false;
                    break;
                }
                status = qcc_plot_hardcopy(iExport, st.kTrn, sFile, sName);
                break;
            case 1075: bLeave = true; break;
            case 1084:
                bDiscard = true;
                bLeave = true;
                break;
            default: break;
            }
            break;
        case kit::msg_mouse_down:
            if (msg.VALUE3 != 0) break;
            if (msg.VALUE1 == 5) {
                next();
            } else if (msg.VALUE1 == 4) {
                prev();
            } else if (msg.VALUE1 == 1 || msg.VALUE1 == 3) {
                const int32_t mode = msg.VALUE1 == 1 ? 1 : 0;
                float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                if (fe::igr_selectmousebox(msg, x1, y1, x2, y2) != 0) {
                    bRedraw = false;
                    break;
                }
                if (std::fabs(x2 - x1) * std::fabs(y2 - y1) < 0.1f) status = qcc_skippoint(st.kTrn, mode, x1, y1, 0.5f);
                else status = qcc_skipbox(st.kTrn, mode, x1, y1, x2, y2);
                bEdited = true;
            }
            break;
        case kit::msg_close:
            // Skip edits are not lost silently: the user is asked first.
            if (bEdited) {
                kit::WMessageBox(kit::box_yes_no, kit::icon_question, 1,
                                 "Save skip-flag edits to " + std::string(str_util::trim(sName)) + "?", "Review");
                bEdited = kit::WInfoDialog(kit::ExitButtonCommon) == 1;
            }
            if (bEdited) {
                bLeave = true;
                kit::WDialogUnload();
                kit::WMessageEnable(kit::msg_field_changed, 0);
                kit::WindowClear();
                st.dStnBeg = dBeg0;
                st.dStnEnd = dEnd0;
                write_back(sFile, status);
                status = 3;
                return;
            }
            status = 3;
            bLeave = true;
            break;
        case kit::msg_field_changed: {
            int32_t v = 0;
            kit::InfoError(kit::ErrorCode);
            kit::WDialogGetTrackbar(1057, v);
            if (kit::InfoError(kit::ErrorCode) == 0) st.kTrn = std::clamp(v, 1, N);
            break;
        }
        default: break;
        }
        if (bLeave || !bRedraw) continue;
        kit::WDialogSelect("mirso", IDD_REVIEW);
        kit::WDialogPutString(1061, stn_text(st.kTrn));
        qcc_plot_show(st.kTrn, sName);
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WindowClear();
    st.dStnBeg = dBeg0;
    st.dStnEnd = dEnd0;
    if (bDiscard) {
        // Escape throws the edits away: the files are read again.
        std::string s = sFile;
        status = read_model(s);
        return;
    }
    if (status == 3) return;
    if (bEdited) write_back(sFile, status);
}

void write_back(const std::string& sFile, int32_t& status) {
    if (ivx_data::md.bDropped) {
        // Rewriting would lose the windows this program does not keep.
        log_file::sError[0] = "QCC_Review.WARNING: skip-flag edits not saved:";
        log_file::sError[1] = "the control file holds more data than this program keeps.";
        log_file::logerr(2);
        status = 1;
        return;
    }
    status = ::ivx_data::ivx_write(sFile, log_file::shown);
}

}  // namespace inloop_inversion::qcc_plot
