#include "review_plots/qcc_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/common_tables.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"
#include "review_plots/review_store.h"
#include "review_plots/review_tool.h"

namespace review_plots::qcc_plot {

namespace {

constexpr float kScale = 0.1f;
constexpr int32_t kNone = -2147483647;
constexpr int kDialog = 115;
constexpr int kNTrn = 1079, kTitle = 1080, kTrackbar = 1081;
constexpr int kSkipAll = 1082, kClearAll = 1083, kZoomIn = 1084, kZoomAll = 1085, kSection = 1115;
using review_tool::kExit, review_tool::kSave, review_tool::kView;

// The decay curves' tool window.
constexpr review_tool::traits kTool{.owner = "qcc_plot_veltris",
                                    .id = kDialog,
                                    .caption = "Review TEM Transient Data",
                                    .height = 150,
                                    .head_text = kit::control_kind::static_text,
                                    .title_x = 22,
                                    .title_width = 72,
                                    .id_count = kNTrn,
                                    .id_title = kTitle,
                                    .id_trackbar = kTrackbar,
                                    .save_y = 94,
                                    .help_y = 114,
                                    .default_button = kZoomAll};

void register_dialog_115() {
    static const bool done = [] {
        using K = kit::control_kind;
        return kit::register_dialog(
            review_tool::tool_dialog(kTool, {kit::ctl(kSkipAll, K::push_button, "Skip All", 4, 46, 54, 14),
                                             kit::ctl(kClearAll, K::push_button, "Clear All", 62, 46, 54, 14),
                                             kit::ctl(kZoomIn, K::push_button, "Zoom In", 4, 62, 54, 14),
                                             kit::ctl(kZoomAll, K::default_button, "Zoom All", 62, 62, 54, 14),
                                             kit::ctl(kSection, K::push_button, "View Section", 4, 78, 112, 14)}));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_115_at_start = (register_dialog_115(), true);

int32_t axis_of(int32_t iPltCmp) { return ((iPltCmp - 1) % 3 + 3) % 3 + 1; }

std::string cmp_name(int32_t iPltCmp) {
    return iPltCmp >= 1 && iPltCmp <= 9 ? std::string(common_tables::SCHNCMP[static_cast<std::size_t>(iPltCmp - 1)])
                                        : std::string();
}

// The value view v shows of window k, and whether there is one to plot.
bool view_value(const tmd_data::Trn& t, int32_t v, std::size_t k, float& value) {
    if (v == 2) value = t.fBmag[k];
    else if (v == 3) value = t.fARes[k];
    else value = t.fuVmag[k];
    return v == 3 ? value >= 0.001f : value >= missing_value::FSET_ABOVE;
}

}  // namespace

void qcc_plot_initialize(review_store& rs, const tmd_data::Trn& t, int32_t& iPlot, int32_t& NPlotType,
                         std::array<std::string, 3>& sPlotType, int32_t& iPltCmp, int32_t& iError) {
    const auto& tmd = rs.tmd_data;
    auto& S = rs.qcc_plot;
    iError = 0;
    NPlotType = 1;
    sPlotType = {"none", "none", "none"};
    iPltCmp = 3;
    S.NPobs = 0;
    kit::WindowClear();
    if (t.NTW <= 0) {
        iError = 1;
        return;
    }
    iPltCmp = t.iRxCmp;
    const std::string c(1, "xyz"[axis_of(iPltCmp) - 1]);
    const bool magnetic = iPltCmp >= 4 && iPltCmp <= 6;
    int32_t nview = 1;
    if (magnetic) {
        sPlotType = {"dB" + c + "/dt", "B" + c + "(t)", "App.Res."};
        nview = 3;
    } else {
        sPlotType[0] = cmp_name(iPltCmp);
    }
    S.fXPgMin = 1.0E32f;
    S.fXPgMax = missing_value::FSET_ABOVE;
    S.fYPgMin = 0.0f;
    S.fYPgMax = igr_util::fasinh10(1000.0f, kScale);
    const int32_t ntw = std::min(t.NTW, tmd_data::MXTW);
    NPlotType = 0;
    for (int32_t v = nview; v >= 1 && NPlotType == 0; --v)
        for (int32_t w = 0; w < ntw; ++w) {
            float x;
            if (view_value(t, v, static_cast<std::size_t>(w), x)) {
                NPlotType = v;
                break;
            }
        }
    if (NPlotType == 0) {
        NPlotType = 1;
        iError = 1;
        return;
    }
    iPlot = std::clamp(iPlot, 1, NPlotType);
    for (int32_t w = 0; w < ntw; ++w) {
        const auto k = static_cast<std::size_t>(w);
        float v;
        if (!view_value(t, iPlot, k, v)) continue;
        const auto n = static_cast<std::size_t>(S.NPobs++);
        S.fXPobs[n] = t.fTWCen[k];
        S.fYPobs[n] = igr_util::fasinh10(v, kScale);
        S.fYPerr[n] = std::max(t.fuVpct[k], 0.0f);
        S.bSkip[n] = t.bSkipTrn || t.bSkip[k];
        S.ITWofIPlt[n] = w + 1;
        S.fXPgMin = std::min(S.fXPgMin, S.fXPobs[n]);
        S.fXPgMax = std::max(S.fXPgMax, S.fXPobs[n]);
        S.fYPgMin = std::min(S.fYPgMin, S.fYPobs[n]);
        S.fYPgMax = std::max(S.fYPgMax, S.fYPobs[n]);
    }
    if (S.NPobs == 0) {
        iError = 1;
        return;
    }
    auto compact4 = [](float x, const char* f) { return std::string(str_util::trim(str_util::str_write_r4(x, f))); };
    auto xyz = [](double x) { return std::string(str_util::trim(str_util::str_write_xyzr8(x))); };
    S.sTitle = "TxFreq=" + compact4(t.fTxFreq, "(1P,G14.4E1)") + ", TxStn=" + xyz(t.dTxStn);
    if (tmd.hTemSurvey.iTemArray == 2) S.sTitle += ", RxStn-TxStn=" + xyz(t.dRxStn - t.dTxStn);
    S.sTitle += ", RxStn=" + xyz(t.dRxStn) + ", RxCmp=" + cmp_name(iPltCmp);
    if (tmd_data::is_set(t.dVkrBlk[0]) && tmd_data::is_set(t.dVkrBlk[1]))
        S.sTitle += ", VkrBlk=" + std::string(str_util::trim(str_util::str_write_r8(t.dVkrBlk[0], "(F0.2)"))) + ":" +
                    std::string(str_util::trim(str_util::str_write_r8(t.dVkrBlk[1], "(F0.2)")));
    S.sTitle = str_util::cut(S.sTitle, 128);
    if (magnetic) {
        static const char* const fmt[3] = {"/dt (uV/A)", "(t) (pT/A)", ""};
        S.sYLabel = iPlot == 3 ? "Apparent Resistivity (ohm-m)" : (iPlot == 1 ? "dB" : "B") + c + fmt[iPlot - 1];
    } else {
        S.sYLabel = cmp_name(iPltCmp);
    }
    // The labels' font and plot area of qcc_plot_trns.
    igr_util::asinh10_ticks(S.fYPgMin, S.fYPgMax, kScale, MYTick, S.NYTick, S.fYTick, S.sYTick,
                            igr_util::asinh10_label_gap(0.018816f, 0.85f, S.fYPgMin, S.fYPgMax));
}

void qcc_plot_trns(const data& S, int32_t iPltCmp, int32_t& iError) {
    iError = 0;
    log_file::inqwinterror("QCC_Plot_Trns 577");
    kit::WindowClear();
    if (S.NPobs <= 0) {
        iError = 1;
        return;
    }
    const std::string mark = iPltCmp > 6 ? "R" : std::string(1, "XYZ"[axis_of(iPltCmp) - 1]);
    kit::IGrColour("BLACK");
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(3.0f, 3.5f, 23.0f, 18.5f);
    kit::IGrAreaClear();
    log_file::inqwinterror("QCC_Plot_Trns 591");
    kit::IPgNewPlot1(kit::pg_line_graph, 1, MPobs);
    kit::IPgScaling("LOG", "LINEAR");
    kit::IPgArea(0.1f, 0.1f, 0.98f, 0.95f);
    kit::IPgUnits(S.fXPgMin, S.fYPgMin, S.fXPgMax, S.fYPgMax);
    kit::IPgAxesXY(S.fXPgMin, S.fYPgMin);
    kit::IPgBorder();
    log_file::inqwinterror("QCC_Plot_Trns 597");
    kit::WGrTextFont(102, 0, 0.01255968f, 0.028224f);
    kit::IPgTitle(S.sTitle, "C");
    kit::WGrTextFont(102, 0, 0.0104664f, 0.02352f);
    kit::IPgXLabel(S.sXLabel, "C");
    kit::WGrTextFont(102, 0, 0.00837312f, 0.018816f);
    kit::IPgXTickPos1(S.fYPgMin, S.fYPgMax);
    kit::IPgXScale("TN");
    kit::WGrTextFont(102, 0, 0.0104664f, 0.02352f);
    kit::IPgYLabelPos(0.9f);
    kit::IPgYLabelLeft(S.sYLabel, "9C");
    kit::WGrTextFont(102, 0, 0.00837312f, 0.018816f);
    kit::IPgYTickPos1(S.fXPgMin, S.fXPgMax);
    kit::IPgYUserScale(S.fYTick.data(), S.NYTick);
    kit::IPgYTextLeft(std::vector<std::string>(S.sYTick.begin(), S.sYTick.end()), S.NYTick);
    kit::IPgYScaleLeft("T");
    log_file::inqwinterror("QCC_Plot_Trns 610");
    if (S.fYPgMin < 0.0f && S.fYPgMax > 0.0f) kit::IPgJoin2(S.fXPgMin, 0.0f, S.fXPgMax, 0.0f);
    auto style = [](bool skipped) {
        if (skipped) {
            kit::IGrColour("MAGENTA");
            kit::IGrLineType(1);
        } else {
            kit::IGrColour("BLACK");
            kit::IGrLineType(0);
        }
    };
    if (S.NPobs >= 2) {
        for (int32_t i = 0; i < S.NPobs; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const auto l = static_cast<std::size_t>(std::max(i - 1, 0));
            const auto r = static_cast<std::size_t>(std::min(i + 1, S.NPobs - 1));
            float gx, gy, lx, ly, rx, ry;
            kit::IPgUnitsToGrUnits(S.fXPobs[k], S.fYPobs[k], gx, gy);
            kit::IPgUnitsToGrUnits(std::sqrt(S.fXPobs[k] * S.fXPobs[l]), 0.5f * (S.fYPobs[k] + S.fYPobs[l]), lx, ly);
            kit::IPgUnitsToGrUnits(std::sqrt(S.fXPobs[k] * S.fXPobs[r]), 0.5f * (S.fYPobs[k] + S.fYPobs[r]), rx, ry);
            style(S.bSkip[k]);
            if (lx < gx) {
                kit::IGrMoveTo(lx, ly);
                kit::IGrLineTo(gx, gy);
            }
            if (rx > gx) {
                kit::IGrMoveTo(gx, gy);
                kit::IGrLineTo(rx, ry);
            }
        }
    }
    log_file::inqwinterror("QCC_Plot_Trns 617");
    kit::IGrLineType(0);
    kit::WGrTextOrientation(1, 0.0f, 0, 2);
    for (int32_t i = 0; i < S.NPobs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (S.fYPobs[k] <= -30.0f) continue;
        kit::IGrColour(S.bSkip[k] ? "MAGENTA" : "BLACK");
        const float d = std::log10(1.0f + S.fYPerr[k] / 100.0f);
        kit::IPgJoin2(S.fXPobs[k], S.fYPobs[k] - d, S.fXPobs[k], S.fYPobs[k] + d);
        float gx, gy;
        kit::IPgUnitsToGrUnits(S.fXPobs[k], S.fYPobs[k], gx, gy);
        kit::WGrTextString(gx, gy, mark);
    }
    kit::IGrColour("BLACK");
    log_file::inqwinterror("QCC_Plot_Trns 627");
}

void qcc_skippoint(data& S, tmd_data::Trn& t, bool bSetSkip, float fXGr1, float fYGr1, float fRGrMax, int32_t& iError) {
    iError = 0;
    if (S.NPobs <= 0) {
        iError = 1;
        return;
    }
    int32_t best = -1;
    float dbest = fRGrMax;
    for (int32_t i = 0; i < S.NPobs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (S.bSkip[k] == bSetSkip) continue;
        if (S.fXPobs[k] < S.fXPgMin || S.fXPobs[k] > S.fXPgMax || S.fYPobs[k] < S.fYPgMin || S.fYPobs[k] > S.fYPgMax)
            continue;
        float gx, gy;
        kit::IPgUnitsToGrUnits(S.fXPobs[k], S.fYPobs[k], gx, gy);
        const float d = std::hypot(gx - fXGr1, gy - fYGr1);
        if (d <= dbest && (best < 0 || d < dbest)) {
            dbest = d;
            best = i;
        }
    }
    if (best < 0) return;
    const auto k = static_cast<std::size_t>(best);
    S.bSkip[k] = bSetSkip;
    const int32_t w = S.ITWofIPlt[k];
    if (w >= 1 && w <= std::min(t.NTW, tmd_data::MXTW)) t.bSkip[static_cast<std::size_t>(w - 1)] = bSetSkip;
}

void qcc_skipbox(data& S, tmd_data::Trn& t, bool bSetSkip, float fXGr1, float fYGr1, float fXGr2, float fYGr2,
                 int32_t& iError) {
    iError = 0;
    if (t.NTW <= 0 || S.NPobs <= 0) {
        iError = 1;
        return;
    }
    float x1, y1, x2, y2;
    kit::IPgUnitsFromGrUnits(fXGr1, fYGr1, x1, y1);
    kit::IPgUnitsFromGrUnits(fXGr2, fYGr2, x2, y2);
    for (int32_t i = 0; i < S.NPobs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (S.fXPobs[k] < x1 || S.fXPobs[k] > x2 || S.fYPobs[k] < y1 || S.fYPobs[k] > y2) continue;
        S.bSkip[k] = bSetSkip;
        const int32_t w = S.ITWofIPlt[k];
        if (w >= 1 && w <= std::min(t.NTW, tmd_data::MXTW)) t.bSkip[static_cast<std::size_t>(w - 1)] = bSetSkip;
    }
}

void qcc_review(review_store& rs, int32_t& iTrn, int32_t& iFlag, int32_t& iError) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcc_plot;
    iError = 0;
    iFlag = 5;
    log_file::inqwinterror("QCC_Review 86");
    if (tmd.NTrn < 1) return;
    iTrn = std::clamp(iTrn, 1, tmd.NTrn);
    int32_t iTrns0 = kNone, iPlotType0 = kNone, NPlotType = 1, iPltCmp = 3;
    std::array<std::string, 3> sPlotType;
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    std::string sDlgTitle;
    register_dialog_115();
    kit::WDialogLoad("qcc_plot_veltris", kDialog);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    review_tool::set_positions(kTool, tmd.NTrn);
    review_tool::show_at_top_right();
    log_file::inqwinterror("QCC_Review 100");
    for (bool leave = false; !leave;) {
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(iTrn - 1)];
        if (iTrn != iTrns0 || S.iPlotType != iPlotType0) {
            iTrns0 = iTrn;
            int32_t ierr = 0;
            qcc_plot_initialize(rs, t, S.iPlotType, NPlotType, sPlotType, iPltCmp, ierr);
            iPlotType0 = S.iPlotType;
            auto f = [](double d) { return std::string(str_util::trim(str_util::str_write_r8(d, "(F12.3)"))); };
            sDlgTitle = str_util::cut("Tx " + f(t.dTxStn) + ", Rx " + f(t.dRxStn), 80);
            kit::WDialogPutMenu1(kView, std::vector<std::string>(sPlotType.begin(), sPlotType.begin() + NPlotType),
                                 NPlotType, S.iPlotType);
            x0 = S.fXPgMin, x1 = S.fXPgMax, y0 = S.fYPgMin, y1 = S.fYPgMax;
        }
        kit::WDialogPutString(kTitle, sDlgTitle);
        kit::WDialogPutTrackbar(kTrackbar, iTrn);
        qcc_plot_trns(S, iPltCmp, iError);
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        const int v1 = msg.VALUE1;
        if (type == kit::msg_key) {
            if (v1 == 'F' || v1 == 'f') iTrn = 1;
            else if (v1 == 'L' || v1 == 'l')
                iTrn = tmd.NTrn;
            else if (v1 == 27 || v1 == 'X' || v1 == 'x') iFlag = 5, leave = true;
            else
                iTrn = review_tool::stepped(v1, iTrn, tmd.NTrn);
        } else if (type == kit::msg_button) {
            if (v1 == kSkipAll) t.bSkipTrn = true, iTrns0 = -1;
            else if (v1 == kClearAll) t.bSkipTrn = false, iTrns0 = -1;
            else if (v1 == kZoomAll)
                S.fXPgMin = x0, S.fXPgMax = x1, S.fYPgMin = y0, S.fYPgMax = y1;
            else if (v1 == kSection) iFlag = 1, leave = true;
            else if (v1 == kSave) iFlag = 4, leave = true;
            else if (v1 == kExit) iFlag = 5, leave = true;
            else if (v1 == kZoomIn) {
                float a1, b1, a2, b2;
                int32_t ierr = 0;
                review_tool::pick_box(2004, a1, b1, a2, b2, ierr);
                if (ierr == 0) {
                    const float xc = 0.5f * (a1 + a2), yc = 0.5f * (b1 + b2);
                    const float dx = std::max(0.5f * (a2 - a1), 1.0f), dy = std::max(0.5f * (b2 - b1), 0.7f);
                    kit::IPgUnitsFromGrUnits(xc - dx, yc - dy, S.fXPgMin, S.fYPgMin);
                    kit::IPgUnitsFromGrUnits(xc + dx, yc + dy, S.fXPgMax, S.fYPgMax);
                }
            }
        } else if (type == kit::msg_mouse_down) {
            if (v1 == 5) iTrn = std::min(iTrn + 1, tmd.NTrn);
            else if (v1 == 4) iTrn = std::max(iTrn - 1, 1);
            else if (v1 == 1 || v1 == 3) {
                const bool bSetSkip = v1 == 1;
                float a1, b1, a2, b2;
                int32_t ioerr = 0, ierr = 0;
                igr_util::igr_selectmousebox(msg, a1, b1, a2, b2, ioerr);
                if (ioerr == 0) {
                    if (std::fabs(a2 - a1) * std::fabs(b2 - b1) < 0.1f)
                        qcc_skippoint(S, t, bSetSkip, a1, b1, 0.5f, ierr);
                    else
                        qcc_skipbox(S, t, bSetSkip, a1, b1, a2, b2, ierr);
                }
            }
        } else if (type == kit::msg_field_changed) {
            int32_t n = 0;
            kit::WDialogGetTrackbar(kTrackbar, n);
            if (kit::InfoError(kit::ErrorCode) == 0) iTrn = std::clamp(n, 1, tmd.NTrn);
            kit::WDialogGetMenu1(kView, n);
            if (kit::InfoError(kit::ErrorCode) == 0) S.iPlotType = std::clamp(n, 1, NPlotType);
        } else if (type == kit::msg_close) {
            // The program's menu loop hears of it and asks about unsaved work.
            iFlag = 5, iError = 3, leave = true;
        }
    }
    review_tool::close("QCC_Review 115");
}

}  // namespace review_plots::qcc_plot
