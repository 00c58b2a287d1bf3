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
#include "review_plots/review_tool.h"
#include "review_plots/tmd_data.h"

namespace qcs_plot {

namespace {

using store::trn;
using store::value;
namespace review_tool = review_plots::review_tool;

// Matches no section or view number, so putting it in iSection0 or iPlotType0 makes the next pass
// of the loop set that section or view up afresh.
constexpr int32_t kNone = -2147483647;
constexpr int kDialog = 118, kMenu = 30003;
constexpr int kNSection = 1086, kSectionText = 1108, kTrackbar = 1109, kNoise = 1111, kNoiseUnit = 1110;
constexpr int kZoomIn = 1084, kZoomAll = 1085, kFlipTrn = 1112, kFlipAll = 1113, kViewCurve = 1114;
using review_tool::kExit, review_tool::kSave, review_tool::kView;
constexpr int cmdZoomIn = 40021, cmdZoomAll = 40022, cmdFlipTrn = 40023, cmdFlipAll = 40024, cmdViewCurve = 40025,
              cmdWmf = 40027, cmdPng = 40028, cmdCsv = 40034, cmdSave = 40029, cmdExit = 40011;
// The window's buttons and the menu commands they stand for.
constexpr std::array<std::pair<int, int>, 7> kButtonCommand{{{kZoomIn, cmdZoomIn},
                                                             {kZoomAll, cmdZoomAll},
                                                             {kFlipTrn, cmdFlipTrn},
                                                             {kFlipAll, cmdFlipAll},
                                                             {kViewCurve, cmdViewCurve},
                                                             {kSave, cmdSave},
                                                             {kExit, cmdExit}}};

// These ids are the commands section_review::run takes directly; the buttons have ids of their own
// and reach the same commands through kButtonCommand.
const bool menu30003 = kit::register_menu(
    "qcs_plot", kMenu,
    {kit::cmd(cmdZoomIn, "Zoom In"), kit::cmd(cmdZoomAll, "Zoom All"), kit::cmd(cmdFlipTrn, "Flip Transient"),
     kit::cmd(cmdFlipAll, "Flip All"), kit::cmd(cmdViewCurve, "View Curve"),
     kit::popup("Export Plot", {kit::cmd(cmdWmf, "Export plot to WMF"), kit::cmd(cmdPng, "Export plot to PNG"),
                                kit::cmd(cmdCsv, "Export profile data to CSV")}),
     kit::cmd(cmdSave, "Save Data"), kit::cmd(cmdExit, "Exit Review")});

// The pseudosections' tool window.
constexpr review_tool::traits kTool{.owner = "qcs_plot",
                                    .id = kDialog,
                                    .caption = "Review TEM  Pseudosection Data",
                                    .height = 158,
                                    .head_text = kit::control_kind::centred_text,
                                    .title_x = 24,
                                    .title_width = 70,
                                    .id_count = kNSection,
                                    .id_title = kSectionText,
                                    .id_trackbar = kTrackbar,
                                    .save_y = 108,
                                    .help_y = 128,
                                    .default_button = 0};

void register_dialog_118() {
    // The static local registers on the first call and skips it afterwards, so the call at program
    // start and the one in section_review::start cannot register the dialog twice.
    static const bool done = [] {
        using K = kit::control_kind;
        return kit::register_dialog(
            review_tool::tool_dialog(kTool, {kit::ctl(1017, K::static_text, "Noise Floor", 4, 46, 40, 8),
                                             kit::ctl(kNoise, K::real, "1.0000").at(46, 44, 40, 12),
                                             kit::ctl(kNoiseUnit, K::static_text, "uV/A", 90, 46, 26, 8),
                                             kit::ctl(kZoomIn, K::push_button, "Zoom In", 4, 60, 54, 14),
                                             kit::ctl(kZoomAll, K::push_button, "Zoom All", 62, 60, 54, 14),
                                             kit::ctl(kFlipTrn, K::push_button, "Flip Transient", 4, 76, 54, 14),
                                             kit::ctl(kFlipAll, K::push_button, "Flip All", 62, 76, 54, 14),
                                             kit::ctl(kViewCurve, K::push_button, "View Curve", 4, 92, 112, 14)}));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_118_at_start = (register_dialog_118(), true);

// Gap between the magnitude of x and the next larger number of its type, a tolerance that grows
// with the value: about 1.19E-7 for 1.0f. Zero gives the smallest normal number.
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
    // Both numbers are checked before iSection - 1 indexes hSection, and callers rely on a true
    // result to run from iTrnBeg to iTrnEnd without further checks.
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

// Reverses the polarity of one transient, readings and extremes together; a second call restores
// it. The section's own range is not touched, so it has to be worked out again through
// qcs_section_initialize.
void flip(tmd_data::Trn& t) {
    for (int32_t w = 0; w < std::clamp(t.NTW, 0, tmd_data::MXTW); ++w) {
        const auto k = static_cast<std::size_t>(w);
        if (tmd_data::is_set(t.fuVmag[k])) t.fuVmag[k] = -t.fuVmag[k];
        if (tmd_data::is_set(t.fBmag[k])) t.fBmag[k] = -t.fBmag[k];
    }
    // Negation swaps the roles of the two ends, so the old minima are saved before they are
    // overwritten: a range of -2 to 5 becomes -5 to 2.
    const float uvmin = t.fuVmin, bmin = t.fBmin;
    t.fuVmin = -t.fuVmax;
    t.fuVmax = -uvmin;
    t.fBmin = -t.fBmax;
    t.fBmax = -bmin;
}

void view_labels(int32_t iRxCmp, std::array<std::string, 3>& sPlotType, int32_t& NPlotType) {
    static constexpr const char* sCmpXYZ[3] = {"x", "y", "z"};
    // Wraps the component number to 0..2 even when it is zero or negative, where a plain % could
    // give a negative index: 5 gives 1 and so y, 0 gives 2 and so z.
    const std::string letter = sCmpXYZ[((iRxCmp - 1) % 3 + 3) % 3];
    NPlotType = 1;
    sPlotType = {"", "", ""};
    // The last brackets of a name matter beyond the label, since noise_unit takes the unit from
    // them.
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
    // Searching from the end skips the (t) of a name: Bz(t) (pT/A) gives pT/A. A name without
    // brackets, such as Unknown Cmp, gives an empty unit.
    const auto a = sView.rfind('('), b = sView.rfind(')');
    return a != std::string::npos && b != std::string::npos && b > a ? sView.substr(a + 1, b - a - 1) : std::string();
}

}  // namespace

// Finds the reading nearest to a point given in graphics units, no farther away than fRGrMax, and
// returns its transient and window as 1-based numbers, both 0 when there is none. It measures
// against the page units in force, so the section and view asked for must be the ones last
// plotted, with fYPScale still as qcs_section_initialize set it for that view.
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
        // Stations outside the plotted window are passed over, so a reading hidden by zooming
        // cannot be picked. The break relies on dRxStn not decreasing through a section.
        if (x < x0) continue;
        if (x > x1) break;
        for (int32_t w = 0; w < std::clamp(t.NTW, 0, tmd_data::MXTW); ++w) {
            const float v = value(t, iPlotType, static_cast<std::size_t>(w));
            if (!tmd_data::is_set(v)) continue;
            // The window's y limits come from fasinh10 in qcs_section_initialize, so a reading has
            // to go through the same scaling before it can be compared with them or turned into
            // graphics units.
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

// Flips the transients of a section whose stations lie between two graphics x positions, ends
// included. fXGr1 must be the left one: with the two swapped, x1 exceeds x2 and no station
// qualifies.
void qcs_section_fliptrn(review_plots::review_store& rs, int32_t iSection, float fXGr1, float fXGr2,
                         const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    if (!section_ok(rs, "QCS_Section_FlipTrn.ERROR:", iSection, 1, say)) return;
    // Only the x results are used; the top edge merely supplies the y that the conversion asks
    // for.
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

namespace {

// The review's state from one message to the next: the section and view
// shown and those last set up, the plot window and the window the view
// started with (Zoom All's), and the noise floor last set.
struct section_review {
    // The last three references are the caller's own variables, so what the review writes to iTrn,
    // iFlag and iError is what qcs_review hands back.
    section_review(review_plots::review_store& store, const log_file::report_to& report, int32_t& trn_shown,
                   int32_t& flag, int32_t& error)
        : rs(store), say(report), iTrn(trn_shown), iFlag(flag), iError(error) {}
    review_plots::review_store& rs;
    const log_file::report_to& say;
    int32_t& iTrn;
    int32_t& iFlag;
    int32_t& iError;
    int32_t iSection = 1, iSection0 = kNone, iPlotType = 1, iPlotType0 = kNone, NPlotType = 1;
    float fYPNoise0 = 1.0f;
    std::array<std::string, 3> sPlotType;
    float fXPmin = 0, fXPmax = 1, fYPmin = 0, fYPmax = 1;
    float fXPmin0 = 0, fXPmax0 = 1, fYPmin0 = 0, fYPmax0 = 1;
    int32_t iCmpXYZ = 3;
    // Set by a field-changed message and cleared once read_dialog has taken it up.
    bool bDialogRead = false;
    bool leave = false;

    const std::string& view() const { return sPlotType[static_cast<std::size_t>(iPlotType - 1)]; }
    void plot() { qcs_section_plot(rs, iSection, iPlotType, view(), fXPmin, fXPmax, fYPmin, fYPmax, iError, say); }

    // The data file's name with the view's quantity and ext ("lineBz.png").
    std::string export_name(const char* ext) const {
        const std::string& sFile = rs.tmd_data.sAvgFile;
        const auto n = static_cast<std::size_t>(std::max(0, file_util::index_fext(sFile)));
        const std::string letter(1, "xyz"[iCmpXYZ - 1]);
        const std::string suffix = iPlotType == 1 ? "dB" + letter + "dt" : "B" + letter;
        return str_util::cut(sFile.substr(0, std::min(n, sFile.size())) + suffix + ext, 1024);
    }

    // The window over the first section's first noise floor.
    void start() {
        auto& S = rs.qcs_plot;
        // The caller's transient decides which section opens, so coming back with the one picked
        // by View Curve returns to its section. Both clamps need an upper limit of at least 1,
        // which qcs_review checks before calling.
        iTrn = std::clamp(iTrn, 1, rs.tmd_data.NTrn);
        iSection = std::clamp(trn(rs.tmd_data, iTrn).iSection, 1, S.NSection);
        kit::WMenu("qcs_plot", kMenu);
        log_file::inqwinterror("QCS_Review 491");
        register_dialog_118();
        kit::WDialogLoad("qcs_plot", kDialog);
        kit::WMessageEnable(kit::msg_field_changed, 1);
        log_file::inqwinterror("QCS_Review 496");
        review_tool::set_positions(kTool, S.NSection);
        kit::WDialogPutReal(kNoise, S.fYPNoise[0], "(1P,G14.3)");
        fYPNoise0 = S.fYPNoise[0];
        log_file::inqwinterror("QCS_Review 510");
        review_tool::show_at_top_right();
        log_file::inqwinterror("QCS_Review 514");
    }

    // A noise floor typed into the window is the section's for this view;
    // a changed one sets the view up again.
    void read_noise() {
        auto& S = rs.qcs_plot;
        float v = 0.0f;
        kit::WDialogGetReal(kNoise, v);
        if (kit::InfoError(kit::ErrorCode) != 0) return;
        const auto k = static_cast<std::size_t>(iPlotType - 1);
        // Typed values above 1.0 pass this clamp but do not last: qcs_section_initialize lowers
        // the floor in use to 1.0, and follow_view shows that in the field. Typing 5 thus ends up
        // as 1.
        S.fYPNoise[k] = std::clamp(v, 1.0E-12f, 1.0E9f);
        // The field holds rounded text, so a test for equality would be too strict. At a floor of
        // 1.0 the tolerance is about 1.2E-5: 1.00001 counts as unchanged, 1.001 as new.
        if (std::fabs(S.fYPNoise[k] - fYPNoise0) > 100.0f * spacing(fYPNoise0)) {
            fYPNoise0 = S.fYPNoise[k];
            // The section keeps the floor too, so it is found again when the user returns to it.
            // Resetting iPlotType0 makes follow_view rebuild the window, which also undoes any
            // zoom.
            S.hSection[static_cast<std::size_t>(iSection - 1)].fYPNoise[k] = S.fYPNoise[k];
            iPlotType0 = kNone;
        }
    }

    // The section and the view the trackbar and the list now show.
    void read_dialog() {
        // Reading only after a change keeps a key's step alive: command_of has already moved
        // iSection while the trackbar still shows the old section, and an unconditional read would
        // put it back.
        if (!bDialogRead) return;
        bDialogRead = false;
        int32_t n = 0;
        kit::WDialogGetTrackbar(kTrackbar, n);
        if (kit::InfoError(kit::ErrorCode) == 0) iSection = std::clamp(n, 1, rs.qcs_plot.NSection);
        kit::WDialogGetMenu1(kView, n);
        if (kit::InfoError(kit::ErrorCode) == 0) iPlotType = std::clamp(n, 1, NPlotType);
    }

    // Another section: its first transient, its component's views.
    void follow_section() {
        const int32_t NSection = rs.qcs_plot.NSection;
        kit::WDialogPutString(
            kSectionText, str_util::cut("Section " + std::to_string(iSection) + "/" + std::to_string(NSection), 16));
        kit::WDialogPutTrackbar(kTrackbar, iSection);
        if (iSection == iSection0) return;
        iSection0 = iSection;
        iTrn = rs.qcs_plot.hSection[static_cast<std::size_t>(iSection - 1)].iTrnBeg;
        const int32_t iRxCmp = trn(rs.tmd_data, iTrn).iRxCmp;
        iCmpXYZ = ((iRxCmp - 1) % 3 + 3) % 3 + 1;
        view_labels(iRxCmp, sPlotType, NPlotType);
        // The new component may have fewer views: moving from view 2 of component 6 to component 3
        // takes iPlotType from 2 to 1.
        iPlotType = std::clamp(iPlotType, 1, NPlotType);
        kit::WDialogPutMenu1(kView, std::vector<std::string>(sPlotType.begin(), sPlotType.begin() + NPlotType),
                             NPlotType, iPlotType);
        iPlotType0 = kNone;
    }

    // Another view (or the same after a change of its data): its window and
    // noise floor, in the unit of the values drawn.
    void follow_view() {
        if (iPlotType == iPlotType0) return;
        iPlotType0 = iPlotType;
        // Ranges the section again, which picks up flips, and sets fYPNoise and fYPScale for this
        // view. The window it returns is kept as the widest one, for Zoom All to restore and
        // zoom_in to stay within.
        qcs_section_initialize(rs, iSection, iPlotType, fXPmin, fXPmax, fYPmin, fYPmax, iError, say);
        fXPmin0 = fXPmin, fXPmax0 = fXPmax, fYPmin0 = fYPmin, fYPmax0 = fYPmax;
        const float fNoise = rs.qcs_plot.fYPNoise[static_cast<std::size_t>(iPlotType - 1)];
        kit::WDialogPutReal(kNoise, fNoise, "(1P,G14.3)");
        kit::WDialogPutString(kNoiseUnit, noise_unit(view()));
        // Matches the field just written, so the next read_noise does not mistake the program's
        // own entry for one typed by the user.
        fYPNoise0 = fNoise;
    }

    // The command a message asks for (0 none), after what it does itself:
    // keys step the sections, clicks set or clear skip flags.
    int command_of(int32_t type, const kit::message& msg) {
        switch (type) {
            case kit::msg_key: iSection = review_tool::stepped(msg.VALUE1, iSection, rs.qcs_plot.NSection); return 0;
            case kit::msg_menu: return msg.VALUE1;
            case kit::msg_button:
                for (auto [b, c] : kButtonCommand)
                    if (b == msg.VALUE1) return c;
                return 0;
            case kit::msg_mouse_down:
                // Button 1 sets the skip flag of the reading clicked and button 3 clears it;
                // neither toggles. The reading must lie within 0.5 graphics units of the click.
                if (msg.VALUE3 == 0 && (msg.VALUE1 == 1 || msg.VALUE1 == 3)) {
                    int32_t it = 0, iw = 0;
                    qcs_section_point(rs, msg.GX, msg.GY, iSection, iPlotType, 0.5f, it, iw, say);
                    if (it > 0 && iw > 0)
                        rs.tmd_data.hTrn[static_cast<std::size_t>(it - 1)].bSkip[static_cast<std::size_t>(iw - 1)] =
                            msg.VALUE1 == 1;
                }
                return 0;
            case kit::msg_close:
                // Closing the window leaves like Exit Review, but iError = 3 lets the caller tell
                // the two apart.
                iFlag = 5;
                iError = 3;
                leave = true;
                return 0;
            case kit::msg_field_changed: bDialogRead = true; return 0;
            default: return 0;
        }
    }

    // Zoom In: the box picked, of the window's shape, kept inside the view's
    // first window.
    void zoom_in() {
        const float gx0 = kit::InfoGraphics(kit::GraphicsUnitMinX), gy0 = kit::InfoGraphics(kit::GraphicsUnitMinY);
        const float gx1 = kit::InfoGraphics(kit::GraphicsUnitMaxX), gy1 = kit::InfoGraphics(kit::GraphicsUnitMaxY);
        const float ratio = (gy1 - gy0) / (gx1 - gx0);
        float a1, b1, a2, b2;
        int32_t ierr = 0;
        igr_util::igr_zoommousebox(2004, a1, b1, a2, b2, ierr);
        if (ierr != 0) return;
        const float xc = 0.5f * (a1 + a2), yc = 0.5f * (b1 + b2);
        // The half sizes have a lower limit, so a box of no size still gives one of 2.0 by 1.4
        // rather than an empty window.
        float dx = std::max(0.5f * std::fabs(a2 - a1), 1.0f), dy = std::max(0.5f * std::fabs(b2 - b1), 0.7f);
        // The side that is too short grows until the box has the shape of the graphics area, so
        // nothing picked is lost. With a ratio of 0.75, half sizes 2 and 1 become 2 and 1.5, while
        // 2 and 3 become 4 and 3.
        if (dy / dx < ratio)
            dy = dx * ratio;
        else
            dx = dy / ratio;
        kit::IPgUnitsFromGrUnits(xc - dx, yc - dy, fXPmin, fYPmin);
        kit::IPgUnitsFromGrUnits(xc + dx, yc + dy, fXPmax, fYPmax);
        // A box over the edge is moved inward with its size kept, not cut off: with limits 0 and
        // 10, -2 to 3 becomes 0 to 5 and 7 to 12 becomes 5 to 10. One wider than the limits ends
        // up as the limits themselves, which the min and max see to.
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
    }

    // Flip Transient: the signs of the stations inside a box picked.
    void flip_box() {
        float a1, b1, a2, b2;
        int32_t ierr = 0;
        review_tool::pick_box(8, a1, b1, a2, b2, ierr);
        if (ierr != 0) return;
        // The box's corners may come in either order, but qcs_section_fliptrn wants the left end
        // first. The box's height plays no part.
        qcs_section_fliptrn(rs, iSection, std::min(a1, a2), std::max(a1, a2), say);
        iPlotType0 = kNone;
    }

    // View Curve: the transient of a station clicked, for the decay-curve
    // review; none clicked brings the window back.
    void view_curve() {
        // The floating window goes away before the pick and the section is drawn again, so
        // stations it covered can be clicked.
        kit::WDialogHide();
        log_file::inqwinterror("QCS_Review 718");
        plot();
        float gx = 0, gy = 0;
        int32_t ierr = 0, it = 0, iw = 0;
        igr_util::igr_getmousepoint(2003, gx, gy, ierr,
                                    "View Curve: click a station on the section to see its decay curves (Esc: back)");
        // The reach is four times that of a skip click, as any reading of the station will do.
        // Without a pick, it stays 0 and the dialog comes back.
        if (ierr == 0) qcs_section_point(rs, gx, gy, iSection, iPlotType, 2.0f, it, iw, say);
        if (it > 0) {
            iTrn = it;
            iFlag = 2;
            leave = true;
            return;
        }
        kit::WindowBell("Ring");
        review_tool::show_at_top_right();
        log_file::inqwinterror("QCS_Review 728");
    }

    void run(int command) {
        switch (command) {
            case cmdZoomIn: zoom_in(); break;
            case cmdZoomAll: fXPmin = fXPmin0, fXPmax = fXPmax0, fYPmin = fYPmin0, fYPmax = fYPmax0; break;
            case cmdFlipTrn: flip_box(); break;
            case cmdFlipAll:
                qcs_section_flipall(rs, iSection, say);
                iPlotType0 = kNone;
                break;
            case cmdViewCurve: view_curve(); break;
            case cmdWmf:
                // Pictures take the current window, zoom included, while the CSV export is given
                // no limits.
                qcs_section_plot_wmf(rs, export_name(".wmf"), iSection, iPlotType, view(), fXPmin, fXPmax, fYPmin,
                                     fYPmax, iError, say);
                break;
            case cmdPng:
                qcs_section_plot_png(rs, export_name(".png"), iSection, iPlotType, view(), fXPmin, fXPmax, fYPmin,
                                     fYPmax, iError, say);
                break;
            case cmdCsv:
                kit::WindowClear();
                qcs_section_write_csv(rs, export_name(".csv"), iSection, iPlotType, view(), iError, say);
                break;
            case cmdSave:
                // Nothing is written here: iFlag = 4 passes the request to save on to the caller,
                // and the review ends.
                iFlag = 4;
                leave = true;
                break;
            case cmdExit:
                iFlag = 5;
                leave = true;
                break;
            default: break;
        }
    }
};

}  // namespace

void qcs_review(review_plots::review_store& rs, int32_t& iTrn, int32_t& iFlag, int32_t& iError,
                const log_file::report_to& say) {
    iError = 0;
    // The outcome goes back through iFlag: 2 for a transient to review, 4 to save, 5 to leave. It
    // is set before the check for data, so an empty line also means leave, with iError = 1.
    iFlag = 5;
    log_file::inqwinterror("QCS_Review 475");
    if (rs.tmd_data.NTrn < 1 || rs.qcs_plot.NSection < 1) {
        iError = 1;
        return;
    }
    section_review r(rs, say, iTrn, iFlag, iError);
    r.start();
    while (!r.leave) {
        // The order matters. The noise field is read before read_dialog can change the section or
        // view it was typed for; follow_section may then replace the views, and follow_view needs
        // the final choice before plot uses the window it sets. Commands run last, and a changed
        // window or flipped reading shows on the next pass.
        r.read_noise();
        r.read_dialog();
        r.follow_section();
        r.follow_view();
        r.plot();
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        r.run(r.command_of(type, msg));
    }
    // Each way of leaving the loop passes here, so the menu and the dialog are taken down even
    // when View Curve has already hidden the dialog.
    kit::WMenu(0);
    review_tool::close("QCS_Review 862");
}

}  // namespace qcs_plot
