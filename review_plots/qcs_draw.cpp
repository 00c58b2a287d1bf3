// Drawing of one pseudosection: stations along x, one profile per time
// window on the signed asinh10 axis, station labels and a two-line title.
// Transients stand at their client station numbers, as in the plot window
// and the exports.
#include <algorithm>
#include <array>
#include <string>

#include "common/common_tables.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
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

// Both the size of the two tick arrays in qcs_section_axes and the limit handed to asinh10_ticks,
// so one constant keeps them in step.
constexpr int32_t MYTick = 45;
constexpr int32_t kLightGrey = 13158600;  // 200, 200, 200

// Character width and height as fractions, in proportion to the point size: 0.0078498 * 10 / 12 =
// 0.0065415 turns the 12 point width into the 10 point one.
struct TextSize {
    float w, h;
};
constexpr TextSize k12pt{0.0078498f, 0.0237843f};
constexpr TextSize k10pt{0.0065415f, 0.0198202f};
constexpr TextSize k8pt{0.0052332f, 0.0158562f};
constexpr TextSize k6pt{0.0039249f, 0.0118921f};

void font(TextSize s) { kit::WGrTextFont(102, 0, s.w, s.h); }

// The station number is held in 8 bytes and narrowed here to the 4-byte real the plot calls take.
float station(const tmd_data::Trn& t) { return static_cast<float>(t.dRxStn); }

// Reads the limits back from the kit instead of taking them as arguments, so axes and profiles
// share the units that qcs_section_window set. That routine must therefore have run first.
void plot_limits(float& x0, float& y0, float& x1, float& y1) {
    x0 = kit::InfoPgReal(kit::PgUnitMinX);
    y0 = kit::InfoPgReal(kit::PgUnitMinY);
    x1 = kit::InfoPgReal(kit::PgUnitMaxX);
    y1 = kit::InfoPgReal(kit::PgUnitMaxY);
}

}  // namespace

// Checks the section and its transient range, then runs window, axes and profiles in that order,
// stopping at the first status that is not 0. The checks come before any kit call, so a bad
// request leaves the drawing target untouched.
void qcs_section_plot(review_plots::review_store& rs, int32_t iSection, int32_t iPlotType, const std::string& sPlotType,
                      float fXPmin, float fXPmax, float fYPmin, float fYPmax, int32_t& iError,
                      const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    auto fail = [&](std::string line) {
        say({{"QCS_Section_Plot.ERROR:", std::move(line)}});
        iError = 1;
    };
    if (iSection < 1 || iSection > S.NSection)
        return fail("iSection=" + std::to_string(iSection) + " < 1 or > NSection=" + std::to_string(S.NSection));
    if (iPlotType < 1 || iPlotType > MPltType)
        return fail("iPlotType=" + std::to_string(iPlotType) + " < 1 or > MPlotType=" + std::to_string(MPltType));
    // Sections are counted from 1 and the vector from 0. The reference is taken only after
    // iSection has passed its range check.
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    if (h.iTrnBeg < 1 || h.iTrnBeg > tmd.NTrn)
        return fail("iTrnBeg=" + std::to_string(h.iTrnBeg) + " < 1 or > NTrn=" + std::to_string(tmd.NTrn));
    if (h.iTrnEnd < 1 || h.iTrnEnd > tmd.NTrn)
        return fail("iTrnEnd=" + std::to_string(h.iTrnEnd) + " < 1 or > NTrn=" + std::to_string(tmd.NTrn));
    // Equal ends are allowed: a section of one transient gets its markers but no joining lines.
    if (h.iTrnEnd < h.iTrnBeg)
        return fail("iTrnBeg=" + std::to_string(h.iTrnBeg) + " > iTrnEnd=" + std::to_string(h.iTrnEnd));
    qcs_section_window(fXPmin, fXPmax, fYPmin, fYPmax, iError);
    if (iError == 0) qcs_section_axes(rs, iSection, sPlotType, iError);
    if (iError == 0) qcs_section_profiles(rs, iSection, iPlotType, iError);
}

void qcs_section_window(float fXPmin, float fXPmax, float fYPmin, float fYPmax, int32_t& iError) {
    iError = 0;
    log_file::inqwinterror("QCS_Section_Window 1305");
    kit::WindowClear();
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    // The whole target becomes a page of 24 by 17.8 units, so the text offsets in qcs_section_axes
    // are centimetres on the exported page.
    kit::IGrUnits(0.0f, 0.0f, 24.0f, 17.8f);
    log_file::inqwinterror("QCS_Section_Window 1338");
    // A narrow strip below the plot keeps its bottom border, the late
    // windows along it and the lowest axis numbers inside the window.
    kit::IPgArea(0.08f, 0.04f, 0.95f, 0.87f);
    kit::IPgUnits(fXPmin, fYPmin, fXPmax, fYPmax);
    log_file::inqwinterror("QCS_Section_Window 1343");
    // Linear on both axes because the profile values have already been through fasinh10 when they
    // are plotted; a scaled axis would transform them twice.
    kit::IPgScaling("LINEAR", "LINEAR");
    // Clipping to the plot area lets the profiles draw a line whose end lies outside the limits;
    // only the part inside shows.
    kit::IPgClipRectangle("P");
    log_file::inqwinterror("QCS_Section_Window 1346");
}

void qcs_section_axes(review_plots::review_store& rs, int32_t iSection, const std::string& sPlotType, int32_t& iError) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    kit::IGrColour("BLACK");
    font(k12pt);
    kit::WGrTextOrientation(1, 0.0f);
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("QCS_Section_Axes 1208");
    float x0, y0, x1, y1;
    plot_limits(x0, y0, x1, y1);
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    const int32_t iTemArray = tmd.hTemSurvey.iTemArray;
    kit::IPgBorder();

    font(k10pt);
    kit::WGrTextOrientation(2, -90.0f);
    // The character height follows the current font, so it is read after the font is set and read
    // again for the title.
    float dy = 0.5f * kit::InfoGraphics(kit::GraphicsChHeight);
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        const float x = station(trn(tmd, i));
        // Stations are taken to rise with the transient index: those left of the window are
        // skipped, and the first one beyond the right edge ends the loop.
        if (x < x0) continue;
        if (x > x1) break;
        float gx, gy;
        // y1 is the upper limit, so the station markers sit on the top border with their labels
        // half a character above.
        kit::IPgUnitsToGrUnits(x, y1, gx, gy);
        kit::IGrMarker(gx, gy, 1);
        kit::WGrTextString(gx, gy + dy, str_util::trim(str_util::str_write_r4(x, "(F14.3)")));
    }

    std::array<float, MYTick> fYTick{};
    std::array<std::string, MYTick> sYTick;
    int32_t NYTick = 0;
    // The label gap is worked out from the 8 point height and the plot's share of the page height.
    // 0.87f - 0.04f must match the IPgArea call in qcs_section_window, and k8pt the font set
    // below, or the labels are spaced for another size.
    igr_util::asinh10_ticks(y0, y1, S.fYPScale, MYTick, NYTick, fYTick, sYTick,
                            igr_util::asinh10_label_gap(k8pt.h, 0.87f - 0.04f, y0, y1));
    font(k8pt);
    kit::IPgYTickPos1(x0, x1);
    kit::IPgYScalePos(0.5f);
    // The arrays keep their full size; NYTick tells the kit how many leading entries are filled.
    kit::IPgYUserScale(fYTick.data(), NYTick);
    kit::IPgYTextLeft(std::vector<std::string>(sYTick.begin(), sYTick.end()), NYTick);
    kit::IPgYScaleLeft("I");
    kit::IPgBorder();
    log_file::inqwinterror("QCS_Section_Axes 1248");

    font(k10pt);
    kit::WGrTextOrientation(1, -90.0f);
    float gx, gy;
    kit::IPgUnitsToGrUnits(x0, 0.5f * (y0 + y1), gx, gy);
    kit::WGrTextString(gx - 1.2f, gy, sPlotType);

    font(k12pt);
    kit::WGrTextOrientation(1, 0.0f);
    kit::IPgUnitsToGrUnits(0.5f * (x0 + x1), y1, gx, gy);
    // The title starts 1.5 page units above the frame, clear of the station labels. The plot type
    // goes on this line and the main title one character height higher.
    gy += 1.5f;
    dy = kit::InfoGraphics(kit::GraphicsChHeight);
    // The first transient speaks for the whole section in the title, for its offset as well as its
    // frequency.
    const tmd_data::Trn& first = trn(tmd, h.iTrnBeg);
    // Array codes 1 to 6 pick table entries 0 to 5; with another code the title starts empty.
    std::string title(str_util::trim(
        iTemArray >= 1 && iTemArray <= 6 ? common_tables::CTemArray[static_cast<std::size_t>(iTemArray - 1)] : ""));
    const std::string& line = tmd.hTemSurvey.sLineName;
    if (!str_util::is_blank(line)) title += " Line " + std::string(str_util::trim(line));
    // The offset is subtracted at full precision and only then narrowed: receiver 150 and
    // transmitter 100 give 50.
    if (iTemArray == 2)
        title += ",  Rx.Stn-Tx.Stn=" + std::string(str_util::trim(str_util::str_write_r4(
                                           static_cast<float>(first.dRxStn - first.dTxStn), "(F14.3)")));
    title += ",  Tx.Freq=" + std::string(str_util::trim(str_util::str_write_r4(first.fTxFreq, "(1P,G14.4E1)")));
    title = str_util::cut(title, 128);
    kit::WGrTextString(gx, gy + dy, str_util::trim(title));
    kit::WGrTextString(gx, gy, str_util::trim(sPlotType));
}

// Works in two passes: markers transient by transient, then joining lines window by window.
// S.fYPScale must already belong to this plot type, as qcs_section_initialize leaves it, or the
// points will not match the axis limits.
void qcs_section_profiles(review_plots::review_store& rs, int32_t iSection, int32_t iPlotType, int32_t& iError) {
    const auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    log_file::inqwinterror("QCS_Section_Profiles 1073");
    // Colours are 24-bit numbers from here on, as kLightGrey needs: 200 * 65536 + 200 * 256 + 200
    // = 13158600, and 0 is black.
    kit::IGrColourModel(24);
    kit::WGrTextOrientation(1, 0.0f);
    kit::IGrPlotMode1("N");
    float x0, y0, x1, y1;
    plot_limits(x0, y0, x1, y1);
    log_file::inqwinterror("QCS_Section_Profiles 1083");
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    font(k6pt);
    log_file::inqwinterror("QCS_Section_Profiles 1090");

    int32_t NTW = 0;
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        const tmd_data::Trn& t = trn(tmd, i);
        const float x = station(t);
        if (x < x0) continue;
        if (x > x1) break;
        // The clamp keeps the window index inside the transient's arrays. The largest count met in
        // the x range bounds the second pass.
        const int32_t n = std::clamp(t.NTW, 0, tmd_data::MXTW);
        NTW = std::max(NTW, n);
        for (int32_t w = 0; w < n; ++w) {
            const float v = value(t, iPlotType, static_cast<std::size_t>(w));
            if (!tmd_data::is_set(v)) continue;
            const float y = igr_util::fasinh10(v, S.fYPScale);
            if (y < y0 || y > y1) continue;
            // Skipped windows are still drawn, in grey, and the lines below run through them as
            // through the others.
            kit::IGrColourN(t.bSkip[static_cast<std::size_t>(w)] ? kLightGrey : 0);
            float gx, gy;
            kit::IPgUnitsToGrUnits(x, y, gx, gy);
            kit::IGrMarker(gx, gy, 14);
            log_file::inqwinterror("QCS_Section_Profiles 1123");
        }
    }
    kit::IGrColourN(0);
    log_file::inqwinterror("QCS_Section_Profiles 1129");
    for (int32_t w = 0; w < NTW; ++w) {
        const auto k = static_cast<std::size_t>(w);
        // Starts at the second transient because each step joins a transient to the one before it.
        for (int32_t i = h.iTrnBeg + 1; i <= h.iTrnEnd; ++i) {
            const tmd_data::Trn& ta = trn(tmd, i - 1);
            const tmd_data::Trn& tb = trn(tmd, i);
            const float xa = station(ta), xb = station(tb);
            // The right end is tested against the left limit and the left end against the right
            // limit, so a line crossing either side of the frame is kept.
            if (xb < x0) continue;
            if (xa > x1) break;
            // Both neighbours must hold the window: with 20 and 25 windows, indexes 20 to 24 are
            // not joined. Nothing bridges the gap to a later transient, so a missing value breaks
            // the line.
            if (ta.NTW <= w || tb.NTW <= w) continue;
            const float va = value(ta, iPlotType, k), vb = value(tb, iPlotType, k);
            if (!tmd_data::is_set(va) || !tmd_data::is_set(vb)) continue;
            const float ya = igr_util::fasinh10(va, S.fYPScale), yb = igr_util::fasinh10(vb, S.fYPScale);
            // Dropped only when both ends lie beyond the same limit. For limits 0 and 5, ends at
            // -1 and 6 are drawn and clipped, while -1 and -2 are left out.
            if ((ya < y0 && yb < y0) || (ya > y1 && yb > y1)) continue;
            kit::IPgJoin2(xa, ya, xb, yb);
            log_file::inqwinterror("QCS_Section_Profiles 1161");
        }
    }
    log_file::inqwinterror("QCS_Section_Profiles 1165");
}

}  // namespace qcs_plot
