// Parameter and data vectors of the inversion and the constraint entry lists.
#include "engine/inv_data.h"

#include "common/missing_value.h"
#include "common/log_file.h"
#include "common/small_functions.h"
#include "common/stop_program.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "tem_physics/tem_dvds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace engine::inv_data {

namespace {

constexpr float kMissing = missing_value::FMISSING;

// Negative counts become zero, so a one-layer model, for which 3 * np - 6 is -3, gives an empty
// list instead of a huge size.
std::size_t extent(int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
std::size_t ix(int32_t i) { return static_cast<std::size_t>(i - 1); }

// Gives every array the extents of np parameters and ntw windows, keeping
// what the arrays hold. FDVDSAV is laid out by NTWMAX and starts again empty
// when that changes.
void size_arrays(data& d, int32_t ntw, int32_t np) {
    // Compared before NTWMAX is overwritten below; afterwards the change could no longer be
    // detected.
    const bool relayout = ntw != d.NTWMAX;
    d.NPMAX = np;
    d.NTWMAX = ntw;
    // Room for ntw data rows, then np reference rows, np - 1 first-difference rows and np - 2
    // second-difference rows: 20 layers and 30 windows give 87.
    d.NDRMAX = 3 * np + ntw - 3;
    for (auto* v : {&d.FP0, &d.FPR0, &d.FRDP}) v->resize(extent(np));
    for (auto* v : {&d.IRDP, &d.JRDP}) v->resize(extent(np));
    for (auto* v : {&d.FDCALC, &d.FDOBS, &d.FWD}) v->resize(extent(d.NDRMAX));
    // Two entries for each of the np - 1 neighbouring layer pairs; the second-difference lists
    // below take three for each of the np - 2 interior layers.
    for (auto* v : {&d.IRDZ, &d.JRDZ}) v->resize(extent(2 * np - 2));
    d.FRDZ.resize(extent(2 * np - 2));
    for (auto* v : {&d.IRDZZ, &d.JRDZZ}) v->resize(extent(3 * np - 6));
    d.FRDZZ.resize(extent(3 * np - 6));
    if (relayout) d.FDVDSAV.assign(extent(ntw) * extent(np), 0.0f);
    else d.FDVDSAV.resize(extent(ntw) * extent(np));
}

// A sounding larger than the control file's maxima (a model or window count
// the reader did not see) still finds room.
void make_room(data& d, int32_t ntw, int32_t np) {
    // Each extent takes the larger of old and new, so more windows with fewer layers never shrinks
    // the layer arrays. Growth can reallocate, so pointers or spans into these arrays taken
    // earlier may no longer be valid.
    if (ntw > d.NTWMAX || np > d.NPMAX) size_arrays(d, std::max(ntw, d.NTWMAX), std::max(np, d.NPMAX));
}

}  // namespace

float fclamp_lnsig(float v) {
    // Written so that NaN takes the upper bound.
    const float upper = v < FLNSIGMAX ? v : FLNSIGMAX;
    return std::max(FLNSIGMIN, upper);
}

// Returns 1 when either maximum is below 1; the arrays then keep their contents, though ITERJAC
// and BJACHALF are already reset.
int32_t data::inv_data_allocate(const ivx_data::control_file& cf) {
    ITERJAC = 0;
    BJACHALF = false;
    const int32_t nlmax = cf.MLayer;
    const int32_t ntwmax = cf.MTW;
    if (nlmax < 1 || ntwmax < 1) return 1;
    NTWDATA = 0;
    for (auto* v : {&FP0, &FPR0, &FDCALC, &FDOBS, &FWD, &FRDP, &FRDZ, &FRDZZ, &FDVDSAV}) v->clear();
    for (auto* v : {&IRDP, &JRDP, &IRDZ, &JRDZ, &IRDZZ, &JRDZZ}) v->clear();
    NTWMAX = 0;
    size_arrays(*this, ntwmax, nlmax);
    return 0;
}

// Sets the parameter vector to log conductivity relative to the reference model FRES0, and builds
// the weighted constraint entries. FPR belongs to the caller and is not grown here, so it must
// hold at least NL values.
void pv_from_temlayers(run_state& run, float FWMULT, int32_t& NP, std::span<float> FPR) {
    data& iv = run.inv_data;
    const tem_data::data& td = run.tem_data;
    make_room(iv, iv.NTWMAX, td.NL);
    NP = td.NL;
    std::fill(FPR.begin(), FPR.end(), 0.0f);
    std::fill(iv.FPR0.begin(), iv.FPR0.end(), kMissing);

    const float root = std::sqrt(FWMULT);
    const float dp = run.cf.dpWeight;
    const float dz = run.cf.dzWeight;
    std::array<float, tem_data::MXLAYER> d{};

    iv.NRDP = td.NL;
    std::fill(iv.IRDP.begin(), iv.IRDP.end(), 0);
    std::fill(iv.JRDP.begin(), iv.JRDP.end(), 0);
    std::fill(iv.FRDP.begin(), iv.FRDP.end(), 0.0f);
    for (int32_t j = 1; j <= td.NL; ++j) {
        const std::size_t l = ix(j);
        // The negative log of resistivity is log conductivity. A zero or negative resistivity
        // gives infinity or NaN, which the clamp turns into the upper bound.
        const float p = fclamp_lnsig(-std::log(td.FRES[l]));
        iv.FP0[l] = fclamp_lnsig(-std::log(td.FRES0[l]));
        FPR[l] = p - iv.FP0[l];
        iv.IRDP[l] = j;
        iv.JRDP[l] = j;
        // FRERR0 is a percentage turned into a log-space width: 100 gives ln 2 = 0.693, so with
        // FWMULT 4 and dpWeight 1 the weight is 2 / 0.693 = 2.89.
        iv.FRDP[l] = root * std::fabs(dp / std::log(1.0f + td.FRERR0[l] / 100.0f));
        d[l] = std::sqrt(FWMULT * td.FDZW[l]) * dz;
    }
    iv.KRDP = td.NL;

    iv.KRDZ = 0;
    std::fill(iv.IRDZ.begin(), iv.IRDZ.end(), 0);
    std::fill(iv.JRDZ.begin(), iv.JRDZ.end(), 0);
    std::fill(iv.FRDZ.begin(), iv.FRDZ.end(), 0.0f);
    auto add_dz = [&iv](int32_t row, int32_t col, float value) {
        const std::size_t t = static_cast<std::size_t>(iv.KRDZ++);
        iv.IRDZ[t] = row;
        iv.JRDZ[t] = col;
        iv.FRDZ[t] = value;
    };
    // Row t holds d * (p[t] - p[t+1]), zero when neighbouring layers are equal. Three layers give
    // two rows and four entries.
    for (int32_t t = 1; t <= td.NL - 1; ++t) {
        add_dz(t, t, d[ix(t)]);
        add_dz(t, t + 1, -d[ix(t)]);
    }

    iv.NOFFZZ = td.NL - 2;
    iv.KRDZZ = 0;
    std::fill(iv.IRDZZ.begin(), iv.IRDZZ.end(), 0);
    std::fill(iv.JRDZZ.begin(), iv.JRDZZ.end(), 0);
    std::fill(iv.FRDZZ.begin(), iv.FRDZZ.end(), 0.0f);
    auto add_dzz = [&iv](int32_t row, int32_t col, float value) {
        const std::size_t t = static_cast<std::size_t>(iv.KRDZZ++);
        iv.IRDZZ[t] = row;
        iv.JRDZZ[t] = col;
        iv.FRDZZ[t] = value;
    };
    // Rows carry the number of the middle layer, so they run from 2 to NL - 1 and not from 1.
    for (int32_t b = 2; b <= td.NL - 1; ++b) {
        const float above = d[ix(b - 1)], here = d[ix(b)];
        // Root mean square of the two adjoining weights: 3 and 4 give 3.54, hence entries -3.54,
        // 7.07, -3.54. They sum to zero, so a constant gradient in log conductivity is not
        // penalised.
        const float s = std::sqrt((above * above + here * here) * 0.5f);
        add_dzz(b, b - 1, -s);
        add_dzz(b, b, 2.0f * s);
        add_dzz(b, b + 1, -s);
    }
}

// Fills the weighted observations and zeroes FDR. The same FDOBS and FWD are needed later by
// dv_to_working_response, so this must run before it for the same sounding.
void dv_from_temdata(run_state& run, int32_t NP, int32_t& NDR, std::span<float> FDR) {
    data& iv = run.inv_data;
    const tem_data::data& td = run.tem_data;
    make_room(iv, td.NTW, NP);
    iv.NTWDATA = td.NTW;
    NDR = td.NTW + 3 * NP - 3;
    std::fill(FDR.begin(), FDR.end(), 0.0f);
    for (int32_t i = 1; i <= td.NTW; ++i) {
        const std::size_t w = ix(i);
        // The inverse hyperbolic sine acts like a logarithm for large values yet accepts zero and
        // negative voltages. The 1.0E12 factor must match the 1.0E-12 used on the way back.
        iv.FDOBS[w] = fasinh(1.0E12f * td.FVOBS[w]);
        // A larger error gives a smaller weight: FVERR 50 gives 1 / ln 2 = 1.44, FVERR 5 gives 1 /
        // ln 1.1 = 10.5.
        iv.FWD[w] = 1.0f / std::log(td.FVERR[w] / 50.0f + 1.0f);
        iv.FDOBS[w] = iv.FDOBS[w] * iv.FWD[w];
    }
    // Constraint rows aim at zero with unit weight, because their weights are already inside the
    // FRDP, FRDZ and FRDZZ entries.
    for (int32_t k = td.NTW + 1; k <= td.NTW + 3 * NP - 3; ++k) {
        iv.FDOBS[ix(k)] = 0.0f;
        iv.FWD[ix(k)] = 1.0f;
    }
}

// Adds the reference FP0 back and converts to resistivity in the working layers only. Returns 0,
// or the number of the last layer that had to be clamped; FPR itself keeps the unclamped value.
int32_t pv_to_working_layers(run_state& run, int32_t NP, std::span<const float> FPR) {
    const data& iv = run.inv_data;
    tem_data::data& td = run.tem_data;
    int32_t status = 0;
    for (int32_t j = 1; j <= std::min(NP, td.NL); ++j) {
        const std::size_t l = ix(j);
        float v = FPR[l] + iv.FP0[l];
        if (v < FLNSIGMIN || v > FLNSIGMAX) {
            v = std::max(FLNSIGMIN, std::min(v, FLNSIGMAX));
            status = j;
        }
        td.FRES[l] = std::exp(-v);
    }
    return status;
}

int32_t pv_to_temlayers(run_state& run, int32_t NP, std::span<const float> FPR) {
    tem_data::data& td = run.tem_data;
    // A differing layer count ends the run here, whereas pv_to_working_layers just stops at the
    // smaller of the two.
    if (NP != td.NL) {
        log_file::sError[0] = "PV_to_TEMLayers.ERROR:";
        log_file::sError[1] = "NP=" + std::to_string(NP) + " /= NL=" + std::to_string(td.NL);
        log_file::logerr(2);
        stop_program(1);
    }
    const int32_t status = pv_to_working_layers(run, NP, FPR);
    // Its one failure, no sounding loaded, is reported where it happens; the
    // working layers set here stand either way.
    (void)td.unload_tem_layers(run.cf);
    return status;
}

void dv_to_working_response(run_state& run, int32_t NDR, std::span<const float> FDR) {
    data& iv = run.inv_data;
    tem_data::data& td = run.tem_data;
    // FDR is the weighted calculated minus observed value, so adding FDOBS recovers the weighted
    // calculated one.
    for (int32_t k = 1; k <= NDR; ++k) iv.FDCALC[ix(k)] = FDR[ix(k)] + iv.FDOBS[ix(k)];
    // Only the window rows become voltages, undoing weight, inverse hyperbolic sine and scale in
    // reverse order; the constraint rows stay in FDCALC.
    for (int32_t i = 1; i <= td.NTW; ++i) {
        const std::size_t w = ix(i);
        // A window the forward model could not compute has no model value.
        td.FVMOD[w] = run.tem_dvds.BNOTCOMPUTED[w] ? kMissing : 1.0E-12f * std::sinh(iv.FDCALC[w] / iv.FWD[w]);
    }
}

void dv_to_temdata(run_state& run, int32_t NDR, std::span<const float> FDR) {
    dv_to_working_response(run, NDR, FDR);
    // Its failures (no sounding loaded, a window count out of range) are
    // reported where they happen; the working response set here stands.
    (void)run.tem_data.unload_tem_sounding(run.cf);
}

}  // namespace engine::inv_data
