// Skip marks set and cleared with the mouse in the data panel. The panel's
// presentation-graphics area and units are those the last drawing left.

#include <algorithm>
#include <cstdint>

#include "common/missing_value.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "review_plots/qcc_window.h"

namespace review_plots::qcc_window {

namespace qa = screen::qcc_plot;

namespace {

// The record of sounding iStn when it can be edited.
ivx_data::trn_rec* editable(ivx_data::control_file& cf, int32_t iStn) {
    if (iStn < 1 || iStn > cf.NTrn) return nullptr;
    ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(iStn - 1)];
    return r.NTW >= 1 ? &r : nullptr;
}

void mark(float& err, bool bMode) { err = bMode ? qa::set_skip(err) : qa::clear_skip(err); }

// The plot values of a window's candidate points: its observed dB/dt and,
// when it has one, its observed apparent resistivity where its own axis
// puts it. Windows without an observed value have none.
int candidates(const ivx_data::trn_rec& r, std::size_t j, float p[2]) {
    if (!(r.FNVOBS[j] > missing_value::FSET_ABOVE)) return 0;
    p[0] = qa::fplot_nv(r.FNVOBS[j]);
    float rmin = 0, rmax = 0;
    if (!(r.FAROBS[j] >= 1.0E-6f) || !apparent_resistivity_axis(r, rmin, rmax)) return 1;
    p[1] = apparent_resistivity_height(r.FAROBS[j], rmin, rmax);
    return 2;
}

}  // namespace

int32_t qcc_skippoint(ivx_data::control_file& cf, int32_t iStn, bool bMode, float x, float y, float h) {
    ivx_data::trn_rec* r = editable(cf, iStn);
    if (!r) return 1;
    if (x <= qa::FDATA_X1 || x >= qa::FDATA_X2 || y <= qa::FDATA_Y1 || y >= qa::FDATA_Y2) return 1;

    float t1 = 0, p1 = 0, t2 = 0, p2 = 0;
    kit::IPgUnitsFromGrUnits(x - h, y - h, t1, p1);
    kit::IPgUnitsFromGrUnits(x + h, y + h, t2, p2);
    float best = 1.0E32f;
    int32_t jbest = 0;
    const int32_t n = std::min(r->NTW, ivx_data::MXTW);
    for (int32_t j = 1; j <= n; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        const float t = r->FTWC[k];
        if (t < t1 || t > t2) continue;
        float p[2];
        const int np = candidates(*r, k, p);
        if (np == 0) {
            // Nothing to see at this window: it cannot take part in the fit.
            mark(r->FNVERR[k], true);
            continue;
        }
        for (int c = 0; c < np; ++c) {
            if (p[c] < p1 || p[c] > p2) continue;
            float gx = 0, gy = 0;
            kit::IPgUnitsToGrUnits(t, p[c], gx, gy);
            const float d = (gx - x) * (gx - x) + (gy - y) * (gy - y);
            if (d < best) {
                best = d;
                jbest = j;
            }
        }
    }
    if (jbest > 0) mark(r->FNVERR[static_cast<std::size_t>(jbest - 1)], bMode);
    return 0;
}

int32_t qcc_skipbox(ivx_data::control_file& cf, int32_t iStn, bool bMode, float x1, float y1, float x2, float y2) {
    ivx_data::trn_rec* r = editable(cf, iStn);
    if (!r) return 1;
    if (x2 <= qa::FDATA_X1 || x1 >= qa::FDATA_X2 || y2 <= qa::FDATA_Y1 || y1 >= qa::FDATA_Y2) return 1;

    float t1 = 0, p1 = 0, t2 = 0, p2 = 0;
    kit::IPgUnitsFromGrUnits(x1, y1, t1, p1);
    kit::IPgUnitsFromGrUnits(x2, y2, t2, p2);
    const int32_t n = std::min(r->NTW, ivx_data::MXTW);
    for (int32_t j = 1; j <= n; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        if (r->FTWC[k] < t1 || r->FTWC[k] > t2) continue;
        float p[2];
        const int np = candidates(*r, k, p);
        if (np == 0) mark(r->FNVERR[k], true);
        for (int c = 0; c < np; ++c)
            if (p[c] >= p1 && p[c] <= p2) mark(r->FNVERR[k], bMode);
    }
    return 0;
}

}  // namespace review_plots::qcc_window
