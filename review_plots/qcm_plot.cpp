#include "review_plots/qcm_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "review_plots/review_store.h"
#include "screen/qcc_axes.h"

namespace review_plots::qcm_plot {

void reset() { review_plots::store().qcm_plot = data{}; }

namespace {

namespace geo = survey_geometry;

// The turn of a bearing in degrees, worked out in 4-byte reals and used on
// the 8-byte map coordinates.
geo::turn<double> turn_of(float degrees) {
    const geo::turn<float> t = geo::turn_deg(degrees, geo::DEG_TO_RAD_SHORT);
    return {t.s, t.c};
}

// Receivers of a fixed-loop survey that belong to another loop are left off.
bool shown(const ivx_data::control_file& cf, const ivx_data::trn_rec& r) {
    return cf.iSurveyType != 1 || std::fabs(r.DTXSTN - cf.TxStn) <= 0.001;
}

void widen(float x, float y) {
    auto& S = review_plots::store().qcm_plot;
    S.fXMin = std::min(S.fXMin, x);
    S.fXMax = std::max(S.fXMax, x);
    S.fYMin = std::min(S.fYMin, y);
    S.fYMax = std::max(S.fYMax, y);
}

}  // namespace

bool map_geometry(const ivx_data::control_file& cf, float fRatio) {
    auto& S = review_plots::store().qcm_plot;
    if (cf.NTrn < 1) return false;

    S.fXMin = 1.0E32f;
    S.fXMax = -1.0E32f;
    S.fYMin = 1.0E32f;
    S.fYMax = -1.0E32f;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        if (shown(cf, r)) widen(static_cast<float>(r.DXRX), static_cast<float>(r.DYRX));
    }

    // Loop centre.
    const ivx_data::trn_rec& first = cf.hTrn[0];
    double x0 = first.DXRX, y0 = first.DYRX;
    if (cf.iSurveyType == 1) {
        x0 = cf.XTxCenter;
        y0 = cf.YTxCenter;
    } else if (cf.iSurveyType == 2) {
        // The loop lies d along the line's bearing from the first receiver
        // and YRxOffset to the right of that bearing: the receiver sits
        // YRxOffset to the left of the loop centre, as the engine places it.
        const float az = ivx_data::is_set(cf.LineAzimuth) ? cf.LineAzimuth : 90.0f;
        const double d = (first.DTXSTN - first.DRXSTN) * cf.StnScale;
        geo::loop_to_map(first.DXRX, first.DYRX, d, -static_cast<double>(cf.YRxOffset), turn_of(az), x0, y0);
    }

    // Corners in the loop's frame, turned by the bearing of its x side.
    const double a = 0.5 * cf.XTxLength, b = 0.5 * cf.YTxLength;
    const double cx[4] = {-a, a, a, -a}, cy[4] = {-b, -b, b, b};
    const geo::turn<double> t = turn_of(cf.TxAzimuth);
    for (int k = 0; k < 4; ++k) {
        double e = 0.0, n = 0.0;
        geo::loop_to_map(x0, y0, cx[k], cy[k], t, e, n);
        S.FXTXV[static_cast<std::size_t>(k)] = static_cast<float>(e);
        S.FYTXV[static_cast<std::size_t>(k)] = static_cast<float>(n);
    }
    S.FXTXV[4] = S.FXTXV[0];
    S.FYTXV[4] = S.FYTXV[0];

    // Limits: receivers and loop, 5 % margin, the window's shape.
    for (std::size_t k = 0; k < 5; ++k) widen(S.FXTXV[k], S.FYTXV[k]);
    screen::qcm_plot::fit_limits(S.fXMin, S.fXMax, S.fYMin, S.fYMax, fRatio);
    return true;
}

int32_t plot_map_view(const ivx_data::control_file& cf, const std::string& sPath) {
    auto& S = review_plots::store().qcm_plot;
    using screen::qcc_plot::text_font;
    if (cf.NTrn < 1) return 1;
    S.sFileName =
        sPath.substr(std::min(static_cast<std::size_t>(file_util::index_fname(sPath)) - 1, sPath.size())).substr(0, 64);

    const int32_t red = screen::qcc_plot::colour_number("Red");
    kit::IGrColour("Black");
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, screen::qcc_plot::FPAGE_W, screen::qcc_plot::FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    log_file::inqwinterror();
    text_font(screen::qcc_plot::S1_SIZE);
    kit::WGrTextOrientation(1, 0.0f, 0);
    log_file::inqwinterror();

    map_geometry(cf, screen::qcm_plot::window_ratio());
    screen::qcm_plot::map_panel(S.fXMin, S.fYMin, S.fXMax, S.fYMax);
    log_file::inqwinterror();

    // Title block above the top left corner of the map frame.
    text_font(screen::qcc_plot::T_SIZE);
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    std::vector<std::string> title{"Plan View of Survey Configuration"};
    const std::string sJob(str_util::trim(cf.JobName)), sLine(str_util::trim(cf.LineName));
    if (!sLine.empty()) title.push_back(sJob.empty() ? "Line " + sLine : sJob + " Line " + sLine);
    title.push_back("Data from " + std::string(str_util::trim(S.sFileName)));
    screen::qcc_plot::text_block(2.0f * cw + 2.5f, 17.5f - ch, title);

    const std::string sUnit(cf.iLengthUnit >= 1 && cf.iLengthUnit <= 2
                                ? str_util::trim(ivx_data::SLENGTHUNIT[static_cast<std::size_t>(cf.iLengthUnit - 1)])
                                : "");
    screen::qcm_plot::map_axes(S.fXMin, S.fXMax, S.fYMin, S.fYMax, "Easting (" + sUnit + ")", "Northing (" + sUnit + ")");
    log_file::inqwinterror();

    kit::IPgNewPlot1(6, 1, 5, 0, 1);
    kit::IPgStyle(1, 0, 3, 1, red, red);
    kit::IPgMarker(1, 14);
    text_font(screen::qcc_plot::S4_SIZE);
    kit::IPgXYPairs(S.FXTXV.data(), S.FYTXV.data());
    log_file::inqwinterror();

    kit::IGrColour("BLACK");
    text_font(screen::qcc_plot::S2_SIZE);
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        if (!shown(cf, r)) continue;
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(static_cast<float>(r.DXRX), static_cast<float>(r.DYRX), gx, gy);
        kit::IGrMarker(gx, gy, 14);
    }
    log_file::inqwinterror();
    return 0;
}

}  // namespace review_plots::qcm_plot
