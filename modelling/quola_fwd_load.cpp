// Model record to engine arrays, with the checks that every run passes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/sort_util.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_fwd.h"
#include "numerics/survey_geometry.h"

namespace quola_fwd {

namespace {


// Table times beyond those the windows and the ramp need.
constexpr int32_t kTailSamples = 4;
constexpr int32_t kHeadSamples = 2;

std::string fmt(std::string_view f, fortran_format::value v) { return fortran_format::write(f, {v}).value_or("*"); }

// Truncation toward zero of a grid count; a non-finite or huge value gives
// the fallback (outside every grid limit).
int32_t trunc_checked(float v, int32_t fallback) {
    if (!std::isfinite(v) || std::fabs(v) > 1.0e9f) return fallback;
    return static_cast<int32_t>(std::trunc(v));
}

bool in_band(float z) { return std::fabs(z) < 0.05f; }

// The counts and windows the engine indexes by: reported once here, since
// the editor path reaches the engine without the model checks.
bool counts_and_windows_ok(const m1d_data::model& md) {
    if (md.NLAYER < 1 || md.NLAYER > m1d_data::MXLAYER || md.NRX < 1 || md.NRX > m1d_data::MXRX || md.NTIMES < 1 ||
        md.NTIMES > m1d_data::MXTW) {
        log_file::sError[0] = "ERROR: NLayer, NRx or NTimes out of range: " + std::to_string(md.NLAYER) + " " +
                              std::to_string(md.NRX) + " " + std::to_string(md.NTIMES);
        log_file::logerr(1);
        return false;
    }
    for (int32_t k = 0; k < md.NTIMES; ++k) {
        const float b = md.TWBEG[static_cast<size_t>(k)], e = md.TWEND[static_cast<size_t>(k)];
        if (!(b > missing_value::FSET_ABOVE && e > missing_value::FSET_ABOVE && b > 0.0f && b <= e)) {
            log_file::sError[0] = "ERROR: time window " + std::to_string(k + 1) + " has no valid begin and end times.";
            log_file::logerr(1);
            return false;
        }
    }
    return true;
}

}  // namespace

float fpnt2segmentdist(float xp, float yp, float xa, float ya, float xb, float yb) {
    const float dx = xb - xa, dy = yb - ya;
    const float l2 = dx * dx + dy * dy;
    const float ax = xa - xp, ay = ya - yp;
    if (l2 < 1.0e-6f) return std::sqrt(ax * ax + ay * ay);
    float u = -(ax * dx + ay * dy) / l2;
    u = std::min(std::max(u, 0.0f), 1.0f);
    const float ex = ax + u * dx, ey = ay + u * dy;
    return std::sqrt(ex * ex + ey * ey);
}

void rlimits(int32_t NV, std::span<const float> XTXW, std::span<const float> YTXW, int32_t NRX,
             std::span<const float> x, std::span<const float> y, float& smallest, float& largest) {
    smallest = 1.0e20f;
    largest = 0.0f;
    size_t a = static_cast<size_t>(NV - 1);
    for (size_t b = 0; b < static_cast<size_t>(NV); a = b, ++b) {
        for (size_t i = 0; i < static_cast<size_t>(NRX); ++i) {
            smallest = std::min(smallest, fpnt2segmentdist(x[i], y[i], XTXW[a], YTXW[a], XTXW[b], YTXW[b]));
            const float da = (x[i] - XTXW[a]) * (x[i] - XTXW[a]) + (y[i] - YTXW[a]) * (y[i] - YTXW[a]);
            const float db = (x[i] - XTXW[b]) * (x[i] - XTXW[b]) + (y[i] - YTXW[b]) * (y[i] - YTXW[b]);
            largest = std::max(largest, std::sqrt(std::max(da, db)));
        }
    }
}

void rx_zlist(int32_t NRX, std::span<const float> FZRX, int32_t& NZ, std::span<float> FZA, std::span<int32_t> IZRX,
              int32_t& status) {
    status = 0;
    NZ = 0;
    if (NRX < 1) return;
    std::vector<int32_t> order(static_cast<size_t>(NRX));
    sort_util::insertsort_r4(NRX, FZRX, order);  // 1-based, ascending, stable
    float last = 0.0f;
    for (size_t j = 0; j < order.size(); ++j) {
        const size_t rx = static_cast<size_t>(order[j] - 1);
        const float z = FZRX[rx];
        // A new run more than 0.1 above the lowest height of the current run, or
        // across the surface band (so every receiver of a run agrees with its
        // list height on being at the surface); NaN always stands alone.
        if (NZ == 0 || !(std::fabs(z - last) <= 0.1f) || in_band(z) != in_band(last)) {
            FZA[static_cast<size_t>(NZ)] = z;
            last = z;
            ++NZ;
        }
        IZRX[rx] = NZ;
    }
}

void loadmodelarrays(const m1d_data::model& md, modelling::tem_data::data& td, model_arrays& m, int32_t& status) {
    status = 0;
    if (!counts_and_windows_ok(md)) {
        log_file::logtext("Model run stopped because of model-parameter errors.");
        status = 1;
        return;
    }
    namespace geo = survey_geometry;
    const geo::turn<float> turn = geo::turn_deg(md.XAZM, geo::DEG_TO_RAD);
    std::string sUnit = md.LENGTHUNITS;
    td.ILENUNIT = m1d_data::check_lunit(sUnit);
    const float F = modelling::tem_data::FLENUNIT[static_cast<size_t>(td.ILENUNIT - 1)];

    modelling::tem_data::tx_record& tx = td.HTX;
    tx.FTXSTN = 1.0f;
    tx.FTXRAMP = md.TXRAMP * 1.0e-6f;
    tx.NTXV = 4;
    float xc = 0.0f, yc = 0.0f;
    geo::map_to_loop(md.TXCX, md.TXCY, turn, xc, yc);
    const float hx = md.TXDX / 2.0f, hy = md.TXDY / 2.0f;
    tx.XTXV = {F * (xc - hx), F * (xc + hx), F * (xc + hx), F * (xc - hx)};
    tx.YTXV = {F * (yc - hy), F * (yc - hy), F * (yc + hy), F * (yc + hy)};

    std::vector<float> rxx(static_cast<size_t>(md.NRX)), rxy(static_cast<size_t>(md.NRX));
    for (size_t i = 0; i < static_cast<size_t>(md.NRX); ++i) {
        modelling::tem_data::rx_record& rx = td.HRX[i];
        rx.FRXSTN = md.SRX[i];
        float x = 0.0f, y = 0.0f;
        geo::map_to_loop(md.XRX[i], md.YRX[i], turn, x, y);
        rx.FRXX = F * x;
        rx.FRXY = F * y;
        rx.FRXZ = F * md.ZRX[i];
        m.FZRX[i] = rx.FRXZ;
        rx.FRXAREA = md.RXAREA;
        rx.NTW = md.NTIMES;
        rxx[i] = rx.FRXX;
        rxy[i] = rx.FRXY;
    }
    float tmin = 1.0e32f, tmax = missing_value::FSET_ABOVE;
    for (size_t k = 0; k < static_cast<size_t>(md.NTIMES); ++k) {
        const float t1 = 0.001f * md.TWBEG[k], t2 = 0.001f * md.TWEND[k];
        tmin = std::min(tmin, t1);
        tmax = std::max(tmax, t2);
        for (size_t i = 0; i < static_cast<size_t>(md.NRX); ++i) {
            modelling::tem_data::rx_record& rx = td.HRX[i];
            rx.TWC[k] = std::sqrt(t1 * t2);
            rx.TWW[k] = t2 - t1;
            rx.TWBEG[k] = t1;
            rx.TWEND[k] = t2;
        }
    }
    vmd_layers::layer_model& e = m.earth;
    e.NL = md.NLAYER;
    e.FZLYR[0] = 0.0f;
    for (size_t k = 0; k < static_cast<size_t>(e.NL); ++k) {
        e.FSIG[k] = 1.0f / md.LAYERRES[k];
        e.FMUR[k] = md.LAYERMUR[k];
        e.FTHK[k] = k + 1 < static_cast<size_t>(e.NL) ? std::fabs(F * md.LAYERTHK[k]) : 1.0e30f;
        e.FZLYR[k + 1] = e.FZLYR[k] - e.FTHK[k];
    }
    int32_t st = 0;
    rx_zlist(md.NRX, m.FZRX, m.NZ, m.FZA, m.IZRX, st);

    float smallest = 0, largest = 0;
    rlimits(4, tx.XTXV, tx.YTXV, md.NRX, rxx, rxy, smallest, largest);
    m.FRMIN = 1.0f / 1.2214028f;
    const float frmax = std::max(10.0f, largest * 1.2214028f);
    m.NR = 2 * trunc_checked(std::log(frmax / m.FRMIN) / 0.2f, 1 << 20) + 2;
    bool bad = false;
    if (m.NR > MXR) {
        log_file::sError[0] = "ERROR: Maximum Tx wire - Rx separation of" + fmt("(ES12.3)", frmax) + " is too large,";
        log_file::sError[1] = "Number of radial distance samples must less than 257 not" + std::to_string(m.NR);
        log_file::logerr(2);
        bad = true;
    }
    m.FTMIN = tmin / 1.2214028f;
    const float tup = (tmax + md.TXRAMP * 1.0e-6f) * 1.2214028f;
    m.NT = trunc_checked(std::log(tup / m.FTMIN) / 0.2f, 1 << 20) + 2;
    if (m.NT < 2 || m.NT > MXT) {
        log_file::sError[0] = "ERROR: # of log-spaced time samples must between 2 &128 not" + std::to_string(m.NT);
        log_file::sError[1] = "fTmin = " + fmt("(F0.3)", m.FTMIN * 1.0e6f) + " usec";
        log_file::sError[2] = "fTmax = " + fmt("(F0.3)", tup * 1.0e3f) + " msec";
        log_file::logerr(3);
        bad = true;
    }
    if (bad) {
        log_file::logtext("Model run stopped because of model-parameter errors.");
        status = 1;
        return;
    }
    // Four samples more: the time splines end with a zero second derivative,
    // which the transient does not have, and their last pieces bend away from
    // it; the last window then lies clear of them instead of reading a few
    // parts in a thousand off.
    m.NT = std::min(m.NT + kTailSamples, MXT);
    // And samples before the first window, for the same reason at the
    // spline's start, where a ramp shorter than the time to the first window
    // leaves that window in the spline's first pieces (after a step 2 us in,
    // 7e-3 off over a resistor on a conductor); a longer ramp averages the
    // window over many pieces.
    const bool short_ramp = md.TXRAMP * 1.0e-6f < tmin;
    const int32_t head = short_ramp ? std::min(kHeadSamples, MXT - m.NT) : 0;
    m.FTMIN = m.FTMIN * std::exp(-0.2f * static_cast<float>(head));
    m.NT += head;
}

}  // namespace quola_fwd
