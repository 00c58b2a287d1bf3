#include "review_plots/qcm_plot.h"

#include <algorithm>
#include <cmath>

#include "inversion_files/ivx_data.h"

namespace qcm_plot {

std::string sFileName;
std::array<float, 5> FXTXV{};
std::array<float, 5> FYTXV{};
float fXMin = 0.0f, fXMax = 0.0f, fYMin = 0.0f, fYMax = 0.0f;

namespace {

constexpr float DEG = 0.01745329f;

// Receivers of a fixed-loop survey that belong to another loop are left off.
bool shown(const ivx_data::trn_rec& r) {
    return ivx_data::iSurveyType != 1 || std::fabs(r.DTXSTN - ivx_data::TxStn) <= 0.001;
}

void widen(float x, float y) {
    fXMin = std::min(fXMin, x);
    fXMax = std::max(fXMax, x);
    fYMin = std::min(fYMin, y);
    fYMax = std::max(fYMax, y);
}

}  // namespace

bool map_geometry(float fRatio) {
    using namespace ivx_data;
    if (NTrn < 1) return false;

    fXMin = 1.0E32f;
    fXMax = -1.0E32f;
    fYMin = 1.0E32f;
    fYMax = -1.0E32f;
    for (int32_t i = 0; i < NTrn; ++i) {
        const trn_rec& r = hTrn[static_cast<std::size_t>(i)];
        if (shown(r)) widen(static_cast<float>(r.DXRX), static_cast<float>(r.DYRX));
    }

    // Loop centre.
    const trn_rec& first = hTrn[0];
    double x0 = first.DXRX, y0 = first.DYRX;
    if (iSurveyType == 1) {
        x0 = XTxCenter;
        y0 = YTxCenter;
    } else if (iSurveyType == 2) {
        // The loop lies d along the line's bearing from the first receiver
        // and YRxOffset to the right of that bearing: the receiver sits
        // YRxOffset to the left of the loop centre, as the engine places it.
        const float az = is_set(LineAzimuth) ? LineAzimuth : 90.0f;
        const double d = (first.DTXSTN - first.DRXSTN) * StnScale;
        const double c = std::cos(az * DEG), s = std::sin(az * DEG);
        x0 = first.DXRX + s * d + c * YRxOffset;
        y0 = first.DYRX + c * d - s * YRxOffset;
    }

    // Corners in the loop's frame, turned by the bearing of its x side.
    const double a = 0.5 * XTxLength, b = 0.5 * YTxLength;
    const double cx[4] = {-a, a, a, -a}, cy[4] = {-b, -b, b, b};
    const double c = std::cos(TxAzimuth * DEG), s = std::sin(TxAzimuth * DEG);
    for (int k = 0; k < 4; ++k) {
        FXTXV[static_cast<std::size_t>(k)] = static_cast<float>(x0 + cx[k] * s - cy[k] * c);
        FYTXV[static_cast<std::size_t>(k)] = static_cast<float>(y0 + cx[k] * c + cy[k] * s);
    }
    FXTXV[4] = FXTXV[0];
    FYTXV[4] = FYTXV[0];

    // Limits: receivers and loop, 5 % margin, the window's shape.
    for (std::size_t k = 0; k < 5; ++k) widen(FXTXV[k], FYTXV[k]);
    float dx = std::max(fXMax - fXMin, 1.0f) * 1.05f;
    float dy = (fYMax - fYMin) * 1.05f;
    if (dy / dx >= fRatio) {
        dx = dy / fRatio;
    } else {
        dy = dx * fRatio;
    }
    const float xc = 0.5f * (fXMin + fXMax), yc = 0.5f * (fYMin + fYMax);
    fXMin = xc - 0.5f * dx;
    fXMax = xc + 0.5f * dx;
    fYMin = yc - 0.5f * dy;
    fYMax = yc + 0.5f * dy;
    return true;
}

}  // namespace qcm_plot
