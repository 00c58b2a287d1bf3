// The pseudosection review: one section at a time in the main window with a
// floating dialog to step sections and views, set the noise floor, zoom,
// flip polarity, set skip flags by clicking, export, or pick a transient
// for the decay-curve review.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_plots/igr_util.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/qcs_store.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace qcs_plot {

namespace {

using store::trn;
using store::value;

constexpr int32_t kNone = -2147483647;
constexpr int kDialog = 118, kMenu = 30003;
constexpr int kNSection = 1086, kSectionText = 1108, kTrackbar = 1109, kView = 1090, kNoise = 1111, kNoiseUnit = 1110;
constexpr int kZoomIn = 1084, kZoomAll = 1085, kFlipTrn = 1112, kFlipAll = 1113, kViewCurve = 1114;
constexpr int kSave = 1060, kExit = 1087, kHelp1 = 1088, kHelp2 = 1089;
constexpr int cmdZoomIn = 40021, cmdZoomAll = 40022, cmdFlipTrn = 40023, cmdFlipAll = 40024, cmdViewCurve = 40025,
              cmdWmf = 40027, cmdPng = 40028, cmdCsv = 40034, cmdSave = 40029, cmdExit = 40011;
const char* const kHelpText1 = "Left click on point to set skip flag.";
const char* const kHelpText2 = "Right click on point to clear skip flag.";

const bool menu30003 = kit::register_menu(
    "qcs_plot", kMenu,
    {kit::cmd(cmdZoomIn, "Zoom In"), kit::cmd(cmdZoomAll, "Zoom All"), kit::cmd(cmdFlipTrn, "Flip Transient"),
     kit::cmd(cmdFlipAll, "Flip All"), kit::cmd(cmdViewCurve, "View Curve"),
     kit::popup("Export Plot", {kit::cmd(cmdWmf, "Export plot to WMF"), kit::cmd(cmdPng, "Export plot to PNG"),
                                kit::cmd(cmdCsv, "Export profile data to CSV")}),
     kit::cmd(cmdSave, "Save Data"), kit::cmd(cmdExit, "Exit Review")});

void register_dialog_118() {
    static const bool done = [] {
        using K = kit::control_kind;
        auto t = kit::dlg("qcs_plot", kDialog, "Review TEM  Pseudosection Data", 120, 158,
                          {kit::ctl(1001, K::centred_text, "1", 4, 4, 16, 8),
                           kit::ctl(kNSection, K::centred_text, "8192", 96, 4, 20, 8),
                           kit::ctl(kSectionText, K::centred_text, "Curve 5000/8192", 24, 4, 70, 8),
                           kit::ctl(kTrackbar, K::trackbar).at(4, 14, 112, 14),
                           kit::ctl(1016, K::static_text, "View", 4, 32, 30, 8),
                           kit::ctl(kView, K::combo).at(36, 30, 80, 60),
                           kit::ctl(1017, K::static_text, "Noise Floor", 4, 46, 40, 8),
                           kit::ctl(kNoise, K::real, "1.0000").at(46, 44, 40, 12),
                           kit::ctl(kNoiseUnit, K::static_text, "uV/A", 90, 46, 26, 8),
                           kit::ctl(kZoomIn, K::push_button, "Zoom In", 4, 60, 54, 14),
                           kit::ctl(kZoomAll, K::push_button, "Zoom All", 62, 60, 54, 14),
                           kit::ctl(kFlipTrn, K::push_button, "Flip Transient", 4, 76, 54, 14),
                           kit::ctl(kFlipAll, K::push_button, "Flip All", 62, 76, 54, 14),
                           kit::ctl(kViewCurve, K::push_button, "View Curve", 4, 92, 112, 14),
                           kit::ctl(kSave, K::push_button, "Save Data", 4, 108, 54, 14),
                           kit::ctl(kExit, K::push_button, "Exit Review", 62, 108, 54, 14),
                           kit::ctl(kHelp1, K::static_text, kHelpText1, 4, 128, 112, 8),
                           kit::ctl(kHelp2, K::static_text, kHelpText2, 4, 140, 112, 8)},
                          0, kExit);
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_118_at_start = (register_dialog_118(), true);

template <class T>
T spacing(T x) {
    x = std::fabs(x);
    if (x == T(0)) return std::numeric_limits<T>::min();
    return std::nextafter(x, std::numeric_limits<T>::infinity()) - x;
}

// Checks of the section a point search or a flip works on; the first
// failure is reported under the routine's header.
bool section_ok(const review_plots::review_store& rs, const char* head, int32_t iSection, int32_t iPlotType,
                const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    std::string line;
    if (iSection < 1 || iSection > S.NSection) {
        line = "iSection=" + std::to_string(iSection) + " < 1 or > NSection=" + std::to_string(S.NSection);
    } else if (iPlotType < 1 || iPlotType > MPltType) {
        line = "iPlotType=" + std::to_string(iPlotType) + " < 1 or > MPlotType=" + std::to_string(MPltType);
    } else {
        const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
        if (h.iTrnBeg < 1 || h.iTrnBeg > tmd.NTrn)
            line = "iTrnBeg=" + std::to_string(h.iTrnBeg) + " < 1 or > NTrn=" + std::to_string(tmd.NTrn);
        else if (h.iTrnEnd < 1 || h.iTrnEnd > tmd.NTrn)
            line = "iTrnEnd=" + std::to_string(h.iTrnEnd) + " < 1 or > NTrn=" + std::to_string(tmd.NTrn);
        else if (h.iTrnEnd < h.iTrnBeg)
            line = "iTrnBeg=" + std::to_string(h.iTrnBeg) + " > iTrnEnd=" + std::to_string(h.iTrnEnd);
    }
    if (line.empty()) return true;
    say({{head, line}});
    return false;
}

void flip(tmd_data::Trn& t) {
    for (int32_t w = 0; w < std::clamp(t.NTW, 0, tmd_data::MXTW); ++w) {
        const auto k = static_cast<std::size_t>(w);
        if (tmd_data::is_set(t.fuVmag[k])) t.fuVmag[k] = -t.fuVmag[k];
        if (tmd_data::is_set(t.fBmag[k])) t.fBmag[k] = -t.fBmag[k];
    }
    const float uvmin = t.fuVmin, bmin = t.fBmin;
    t.fuVmin = -t.fuVmax;
    t.fuVmax = -uvmin;
    t.fBmin = -t.fBmax;
    t.fBmax = -bmin;
}

void view_labels(int32_t iRxCmp, std::array<std::string, 3>& sPlotType, int32_t& NPlotType) {
    static constexpr const char* sCmpXYZ[3] = {"x", "y", "z"};
    const std::string letter = sCmpXYZ[((iRxCmp - 1) % 3 + 3) % 3];
    NPlotType = 1;
    sPlotType = {"", "", ""};
    if (iRxCmp >= 1 && iRxCmp <= 3) {
        sPlotType[0] = "E" + letter + "(t) (uV/Am)";
    } else if (iRxCmp >= 4 && iRxCmp <= 6) {
        NPlotType = 2;
        sPlotType[0] = "dB" + letter + "/dt (uV/A)";
        sPlotType[1] = "B" + letter + "(t) (pT/A)";
    } else if (iRxCmp == 8) {
        sPlotType[0] = "Tx Current (A)";
    } else {
        sPlotType[0] = "Unknown Cmp";
    }
}

// The unit a view's values are in: what its name gives in brackets.
std::string noise_unit(const std::string& sView) {
    const auto a = sView.rfind('('), b = sView.rfind(')');
    return a != std::string::npos && b != std::string::npos && b > a ? sView.substr(a + 1, b - a - 1) : std::string();
}

void show_dialog() {
    const int32_t x = kit::WInfoWindow(kit::WindowWidth) - kit::WInfoDialog(kit::DialogWidth) - 1;
    kit::WDialogShow(x, 1, 0, kit::show_modeless);
}

}  // namespace

void qcs_section_point(review_plots::review_store& rs, float fXGr1, float fYGr1, int32_t iSection, int32_t iPlotType,
                       float fRGrMax, int32_t& iTrnPnt, int32_t& iTwcPnt, const log_file::report_to& say) {
    const auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iTrnPnt = 0;
    iTwcPnt = 0;
    if (!section_ok(rs, "QCS_Section_Point.ERROR:", iSection, iPlotType, say)) return;
    if (fXGr1 < 0.0f || fXGr1 > 24.0f || fYGr1 < 0.0f || fYGr1 > 17.8f) return;
    const float x0 = kit::InfoPgReal(kit::PgUnitMinX), y0 = kit::InfoPgReal(kit::PgUnitMinY);
    const float x1 = kit::InfoPgReal(kit::PgUnitMaxX), y1 = kit::InfoPgReal(kit::PgUnitMaxY);
    float best = 1.0E32f;
    const float allowed = fRGrMax * fRGrMax;
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        const tmd_data::Trn& t = trn(tmd, i);
        const float x = static_cast<float>(t.dRxStn);
        if (x < x0) continue;
        if (x > x1) break;
        for (int32_t w = 0; w < std::clamp(t.NTW, 0, tmd_data::MXTW); ++w) {
            const float v = value(t, iPlotType, static_cast<std::size_t>(w));
            if (!tmd_data::is_set(v)) continue;
            const float y = igr_util::fasinh10(v, S.fYPScale);
            if (y < y0 || y > y1) continue;
            float gx, gy;
            kit::IPgUnitsToGrUnits(x, y, gx, gy);
            const float d = (gx - fXGr1) * (gx - fXGr1) + (gy - fYGr1) * (gy - fYGr1);
            if (d < best && d <= allowed) {
                best = d;
                iTrnPnt = i;
                iTwcPnt = w + 1;
            }
        }
    }
}

void qcs_section_fliptrn(review_plots::review_store& rs, int32_t iSection, float fXGr1, float fXGr2,
                         const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    if (!section_ok(rs, "QCS_Section_FlipTrn.ERROR:", iSection, 1, say)) return;
    const float gy = kit::InfoGraphics(kit::GraphicsUnitMaxY);
    float x1, x2, py;
    kit::IPgUnitsFromGrUnits(fXGr1, gy, x1, py);
    kit::IPgUnitsFromGrUnits(fXGr2, gy, x2, py);
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        const float x = static_cast<float>(t.dRxStn);
        if (x < x1) continue;
        if (x > x2) break;
        flip(t);
    }
}

void qcs_section_flipall(review_plots::review_store& rs, int32_t iSection, const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    if (!section_ok(rs, "QCS_Section_FlipAll.ERROR:", iSection, 1, say)) return;
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) flip(tmd.hTrn[static_cast<std::size_t>(i - 1)]);
}

void qcs_review(review_plots::review_store& rs, int32_t& iTrn, int32_t& iFlag, int32_t& iError,
                const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    iFlag = 5;
    log_file::inqwinterror("QCS_Review 475");
    if (tmd.NTrn < 1 || S.NSection < 1) {
        iError = 1;
        return;
    }
    iTrn = std::clamp(iTrn, 1, tmd.NTrn);
    int32_t iSection = std::clamp(trn(tmd, iTrn).iSection, 1, S.NSection);
    int32_t iSection0 = kNone, iPlotType0 = kNone, iPlotType = 1, NPlotType = 1;
    float fYPNoise0 = 1.0f;
    std::array<std::string, 3> sPlotType;
    float fXPmin = 0, fXPmax = 1, fYPmin = 0, fYPmax = 1;
    float fXPmin0 = 0, fXPmax0 = 1, fYPmin0 = 0, fYPmax0 = 1;
    int32_t iCmpXYZ = 3;

    kit::WMenu("qcs_plot", kMenu);
    log_file::inqwinterror("QCS_Review 491");
    register_dialog_118();
    kit::WDialogLoad("qcs_plot", kDialog);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror("QCS_Review 496");
    int32_t iTBinc = 1;
    while (S.NSection / iTBinc > 20) iTBinc *= 2;
    kit::WDialogRangeTrackbar(kTrackbar, 1, std::max(2, S.NSection), iTBinc);
    kit::WDialogTrackbarStep(kTrackbar, 1, iTBinc);
    kit::WDialogPutString(kNSection, std::to_string(S.NSection));
    kit::WDialogPutReal(kNoise, S.fYPNoise[0], "(1P,G14.3)");
    fYPNoise0 = S.fYPNoise[0];
    log_file::inqwinterror("QCS_Review 510");
    show_dialog();
    log_file::inqwinterror("QCS_Review 514");
    bool bDialogRead = false;

    auto plot = [&] {
        qcs_section_plot(rs, iSection, iPlotType, sPlotType[static_cast<std::size_t>(iPlotType - 1)], fXPmin, fXPmax,
                         fYPmin, fYPmax, iError, say);
    };
    auto export_name = [&](const char* ext) {
        const std::string& s = tmd.sAvgFile;
        const auto n = static_cast<std::size_t>(std::max(0, file_util::index_fext(s)));
        const std::string letter(1, "xyz"[iCmpXYZ - 1]);
        const std::string suffix = iPlotType == 1 ? "dB" + letter + "dt" : "B" + letter;
        return str_util::cut(s.substr(0, std::min(n, s.size())) + suffix + ext, 1024);
    };

    for (bool leave = false; !leave;) {
        float v = 0.0f;
        kit::WDialogGetReal(kNoise, v);
        if (kit::InfoError(kit::ErrorCode) == 0) {
            const auto k = static_cast<std::size_t>(iPlotType - 1);
            S.fYPNoise[k] = std::clamp(v, 1.0E-12f, 1.0E9f);
            if (std::fabs(S.fYPNoise[k] - fYPNoise0) > 100.0f * spacing(fYPNoise0)) {
                fYPNoise0 = S.fYPNoise[k];
                S.hSection[static_cast<std::size_t>(iSection - 1)].fYPNoise[k] = S.fYPNoise[k];
                iPlotType0 = kNone;
            }
        }
        if (bDialogRead) {
            bDialogRead = false;
            int32_t n = 0;
            kit::WDialogGetTrackbar(kTrackbar, n);
            if (kit::InfoError(kit::ErrorCode) == 0) iSection = std::clamp(n, 1, S.NSection);
            kit::WDialogGetMenu1(kView, n);
            if (kit::InfoError(kit::ErrorCode) == 0) iPlotType = std::clamp(n, 1, NPlotType);
        }
        kit::WDialogPutString(
            kSectionText, str_util::cut("Section " + std::to_string(iSection) + "/" + std::to_string(S.NSection), 16));
        kit::WDialogPutTrackbar(kTrackbar, iSection);
        if (iSection != iSection0) {
            iSection0 = iSection;
            const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
            iTrn = h.iTrnBeg;
            const int32_t iRxCmp = trn(tmd, iTrn).iRxCmp;
            iCmpXYZ = ((iRxCmp - 1) % 3 + 3) % 3 + 1;
            view_labels(iRxCmp, sPlotType, NPlotType);
            iPlotType = std::clamp(iPlotType, 1, NPlotType);
            kit::WDialogPutMenu1(kView, std::vector<std::string>(sPlotType.begin(), sPlotType.begin() + NPlotType),
                                 NPlotType, iPlotType);
            iPlotType0 = kNone;
        }
        if (iPlotType != iPlotType0) {
            iPlotType0 = iPlotType;
            qcs_section_initialize(rs, iSection, iPlotType, fXPmin, fXPmax, fYPmin, fYPmax, iError, say);
            fXPmin0 = fXPmin, fXPmax0 = fXPmax, fYPmin0 = fYPmin, fYPmax0 = fYPmax;
            kit::WDialogPutReal(kNoise, S.fYPNoise[static_cast<std::size_t>(iPlotType - 1)], "(1P,G14.3)");
            // The floor is in the unit of the values drawn.
            kit::WDialogPutString(kNoiseUnit, noise_unit(sPlotType[static_cast<std::size_t>(iPlotType - 1)]));
            fYPNoise0 = S.fYPNoise[static_cast<std::size_t>(iPlotType - 1)];
        }
        plot();

        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        int action = 0;
        switch (type) {
            case kit::msg_key:
                if (msg.VALUE1 == 78 || msg.VALUE1 == 110 || msg.VALUE1 == 259 || msg.VALUE1 == 260)
                    iSection = std::min(iSection + 1, S.NSection);
                else if (msg.VALUE1 == 80 || msg.VALUE1 == 112 || msg.VALUE1 == 258 || msg.VALUE1 == 261)
                    iSection = std::max(iSection - 1, 1);
                break;
            case kit::msg_menu:
            case kit::msg_button: {
                static constexpr std::array<std::pair<int, int>, 7> button_command{
                    {{kZoomIn, cmdZoomIn}, {kZoomAll, cmdZoomAll}, {kFlipTrn, cmdFlipTrn}, {kFlipAll, cmdFlipAll},
                     {kViewCurve, cmdViewCurve}, {kSave, cmdSave}, {kExit, cmdExit}}};
                action = msg.VALUE1;
                if (type == kit::msg_button) {
                    action = 0;
                    for (auto [b, c] : button_command)
                        if (b == msg.VALUE1) action = c;
                }
                break;
            }
            case kit::msg_mouse_down:
                if (msg.VALUE3 == 0 && (msg.VALUE1 == 1 || msg.VALUE1 == 3)) {
                    int32_t it = 0, iw = 0;
                    qcs_section_point(rs, msg.GX, msg.GY, iSection, iPlotType, 0.5f, it, iw, say);
                    if (it > 0 && iw > 0)
                        tmd.hTrn[static_cast<std::size_t>(it - 1)].bSkip[static_cast<std::size_t>(iw - 1)] =
                            msg.VALUE1 == 1;
                }
                break;
            case kit::msg_close:
                iFlag = 5;
                iError = 3;
                leave = true;
                break;
            case kit::msg_field_changed:
                bDialogRead = true;
                break;
            default:
                break;
        }
        switch (action) {
            case cmdZoomIn: {
                const float gx0 = kit::InfoGraphics(kit::GraphicsUnitMinX), gy0 = kit::InfoGraphics(kit::GraphicsUnitMinY);
                const float gx1 = kit::InfoGraphics(kit::GraphicsUnitMaxX), gy1 = kit::InfoGraphics(kit::GraphicsUnitMaxY);
                const float ratio = (gy1 - gy0) / (gx1 - gx0);
                float a1, b1, a2, b2;
                int32_t ierr = 0;
                igr_util::igr_zoommousebox(2004, a1, b1, a2, b2, ierr);
                if (ierr != 0) break;
                const float xc = 0.5f * (a1 + a2), yc = 0.5f * (b1 + b2);
                float dx = std::max(0.5f * std::fabs(a2 - a1), 1.0f), dy = std::max(0.5f * std::fabs(b2 - b1), 0.7f);
                if (dy / dx < ratio) dy = dx * ratio;
                else dx = dy / ratio;
                kit::IPgUnitsFromGrUnits(xc - dx, yc - dy, fXPmin, fYPmin);
                kit::IPgUnitsFromGrUnits(xc + dx, yc + dy, fXPmax, fYPmax);
                auto keep_inside = [](float& lo, float& hi, float lo0, float hi0) {
                    if (lo < lo0) {
                        hi += lo0 - lo;
                        lo = lo0;
                        hi = std::min(hi, hi0);
                    }
                    if (hi > hi0) {
                        lo -= hi - hi0;
                        hi = hi0;
                        lo = std::max(lo, lo0);
                    }
                };
                keep_inside(fXPmin, fXPmax, fXPmin0, fXPmax0);
                keep_inside(fYPmin, fYPmax, fYPmin0, fYPmax0);
                break;
            }
            case cmdZoomAll:
                fXPmin = fXPmin0, fXPmax = fXPmax0, fYPmin = fYPmin0, fYPmax = fYPmax0;
                break;
            case cmdFlipTrn: {
                kit::WDialogPutString(kHelp1, "Move mouse cursor to box corner,");
                kit::WDialogPutString(kHelp2, "then left-click so set corner location.");
                float a1, b1, a2, b2;
                int32_t ierr = 0;
                igr_util::igr_zoommousebox(8, a1, b1, a2, b2, ierr);
                if (ierr == 0) {
                    qcs_section_fliptrn(rs, iSection, std::min(a1, a2), std::max(a1, a2), say);
                    iPlotType0 = kNone;
                }
                kit::WDialogPutString(kHelp1, kHelpText1);
                kit::WDialogPutString(kHelp2, kHelpText2);
                break;
            }
            case cmdFlipAll:
                qcs_section_flipall(rs, iSection, say);
                iPlotType0 = kNone;
                break;
            case cmdViewCurve: {
                kit::WDialogHide();
                log_file::inqwinterror("QCS_Review 718");
                plot();
                float gx = 0, gy = 0;
                int32_t ierr = 0, it = 0, iw = 0;
                igr_util::igr_getmousepoint(
                    2003, gx, gy, ierr, "View Curve: click a station on the section to see its decay curves (Esc: back)");
                if (ierr == 0) qcs_section_point(rs, gx, gy, iSection, iPlotType, 2.0f, it, iw, say);
                if (it > 0) {
                    iTrn = it;
                    iFlag = 2;
                    leave = true;
                } else {
                    kit::WindowBell("Ring");
                    show_dialog();
                    log_file::inqwinterror("QCS_Review 728");
                }
                break;
            }
            case cmdWmf:
                qcs_section_plot_wmf(rs, export_name(".wmf"), iSection, iPlotType,
                                     sPlotType[static_cast<std::size_t>(iPlotType - 1)], fXPmin, fXPmax, fYPmin, fYPmax,
                                     iError, say);
                break;
            case cmdPng:
                qcs_section_plot_png(rs, export_name(".png"), iSection, iPlotType,
                                     sPlotType[static_cast<std::size_t>(iPlotType - 1)], fXPmin, fXPmax, fYPmin, fYPmax,
                                     iError, say);
                break;
            case cmdCsv:
                kit::WindowClear();
                qcs_section_write_csv(rs, export_name(".csv"), iSection, iPlotType,
                                      sPlotType[static_cast<std::size_t>(iPlotType - 1)], iError, say);
                break;
            case cmdSave:
                iFlag = 4;
                leave = true;
                break;
            case cmdExit:
                iFlag = 5;
                leave = true;
                break;
            default:
                break;
        }
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    kit::WindowClear();
    kit::WMenu(0);
    log_file::inqwinterror("QCS_Review 862");
}

}  // namespace qcs_plot
