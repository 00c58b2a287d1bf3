/*
 * Finds the constant C that scales diffusion depth, D = sqrt(C t / (mu0 S)), so that depth-kernel
 * averages of a layered model reproduce its apparent conductivity S. The study computes exact
 * responses of six fixed models, turns them into apparent conductivities kept per model in
 * run.cdi_test, then scans C for each kernel and refines the best value with fbrent. Family,
 * kernel number and model data travel through run.cdi_test and run.pyl_data, so the study must
 * fill them before the misfit functions mean anything. The last part reuses the same iteration
 * with C = 4 as a fast dB/dt forward model that yields a residual vector.
 */
#include "inloop_inversion/cdi_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/physical_constants.h"
#include "common/small_functions.h"
#include "common/str_util.h"
#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/m1d_writers.h"
#include "inloop_inversion/pyl_ares.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"
#include "numerics/cspline.h"

namespace inloop_inversion::cdi_test {

using pyl_data::station;

namespace {

constexpr float fMu0 = physical_constants::FMU0;
constexpr int32_t MTW = pyl_data::MTW;
// Layer resistivities in ohm-m, one row per model. Two-layer models still carry a third value,
// which kLayers keeps out of use.
constexpr std::array<std::array<float, 3>, NMODEL> kRes{{{100, 10, 10}, {10, 100, 100}, {1000, 100, 10},
                                                         {10, 100, 1000}, {100, 10, 100}, {10, 100, 10}}};
constexpr std::array<int32_t, NMODEL> kLayers{2, 2, 3, 3, 3, 3};
constexpr float kThk = 50.0f;

// Position k - 1 names kernel k, so the order must match the cases in kernel_kind and G. The list
// lengths also set how many kernels study_run fits.
const std::array<std::string, 3> kBNames{"VMD B(t) Frechet kernel", "exp(-(theta*z)^2) kernel", "Linear z/d Frechet kernel"};
const std::array<std::string, 4> kVNames{"VMD dB/dt Frechet kernel", "2*theta*z*exp(-(theta*z)^2) kernel",
                                         "Linear z/d Frechet kernel", "sin(z/d) Frechet kernel"};


// Cumulative weight of the current kernel; bLimited: the walk stops at D.
struct kernel_eval {
    // Cumulative value at the surface, from which the first layer's weight is measured.
    float G0 = 0.0f;
    bool fr = false;  // Frechet form: last layer weighted -G
    bool limited = false;
};

// The starting value and the last-layer rule belong together: the Frechet form runs from -1 to 0,
// the others from 0 to 1. Layer weights are differences along that run, so in both cases they add
// up to 1.
kernel_eval kernel_kind(family f, int k) {
    if (k == 1) return {-1.0f, true, false};
    if (k == 3 || (f == family::v && k == 4)) return {0.0f, false, true};
    return {0.0f, false, false};
}

// Returns the kernel integrated from the surface to depth z, so the difference between two depths
// is the weight of the layer between them. Cases not caught by k fall through to the linear kernel
// at the end.
float G(family f, int k, float theta, float z) {
    const float D = 1.0f / theta;
    if (f == family::b) {
        if (k == 1) return inl_half::fvmd_bfrechet(theta, z);
        if (k == 2) return 1.0f - inl_half::ferfc(theta * z);
    } else {
        if (k == 1) return inl_half::fvmd_vfrechet(theta, z);
        if (k == 2) {
            const float e = -(theta * z) * (theta * z);
            // Below -60 the exponential is far under float resolution beside 1, so it is taken as
            // zero.
            return 1.0f - (e <= -60.0f ? 0.0f : std::exp(e));
        }
        if (k == 4) return z >= D ? 1.0f : 1.0f - std::cos(std::numbers::pi_v<float> / 2.0f * z / D);
    }
    // Integral of a weight falling linearly to zero at D. At half of D, r = 0.5 gives 0.5 * 1.5 =
    // 0.75, so three quarters of the weight lies in the upper half.
    if (z >= D) return 1.0f;
    const float r = z / D;
    return r * (2.0f - r);
}

// Apparent conductivity the kernel predicts at time t for the current S.
float predict(const station& st, family f, int k, float C, float t, float S) {
    // A larger C or t, or a smaller S, deepens D. S must be positive, because it sits under the
    // root and D is its reciprocal.
    const float theta = std::sqrt(fMu0 * S / (C * t));
    const float D = 1.0f / theta;
    const kernel_eval ke = kernel_kind(f, k);
    float z = 0.0f, Gp = ke.G0, sum = 0.0f;
    for (int32_t j = 0; j < st.NLayer - 1; ++j) {
        z += st.fThk[static_cast<std::size_t>(j)];
        // Depth is clamped at D for kernels that end there. With 50 m layers of 0.01 and 0.1 S/m
        // and D = 80, r = 0.625 gives G = 0.859, and the sum is 0.859 * 0.01 + 0.141 * 0.1 =
        // 0.0227.
        const float zz = ke.limited ? std::min(z, D) : z;
        const float Gj = G(f, k, theta, zz);
        sum += (Gj - Gp) * st.fSig[static_cast<std::size_t>(j)];
        Gp = Gj;
        if (ke.limited && z >= D) return sum;
    }
    // The last layer has no bottom and takes whatever weight is left. With a single layer the loop
    // is skipped and the weight is 1, so a half-space returns its own conductivity for each
    // kernel.
    return sum + ((ke.fr ? 0.0f : 1.0f) - Gp) * st.fSig[static_cast<std::size_t>(st.NLayer - 1)];
}

// The apparent-conductivity iteration at the times t(1..n).
void iterate(const station& st, family f, int k, float C, int32_t n, const float* t, float* S) {
    double sw = 0.0, ss = 0.0;
    for (int32_t j = 0; j < st.NLayer; ++j) {
        // The bottom layer borrows the thickness of the layer above for the starting mean. Layers
        // of 0.01 and 0.1 S/m with equal thickness start at 0.055.
        const float w = st.NLayer == 1 ? st.fThk[0] : st.fThk[static_cast<std::size_t>(j < st.NLayer - 1 ? j : j - 1)];
        sw += w;
        ss += static_cast<double>(st.fSig[static_cast<std::size_t>(j)]) * w;
    }
    const auto S0 = static_cast<float>(ss / sw);
    for (int32_t i = 0; i < n; ++i) S[i] = S0;
    for (int pass = 0; pass < 10; ++pass) {
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const float p = predict(st, f, k, C, t[i], S[i]);
            sum += static_cast<double>(p - S[i]) * (p - S[i]);
            // Moving 40 percent of the way to the prediction damps swings between deep and shallow
            // averages. The stop test below uses the undamped difference, as an absolute RMS in
            // S/m over the n times.
            S[i] = 0.6f * S[i] + 0.4f * p;
        }
        if (std::sqrt(sum / n) < 1.0E-6) break;
    }
}

// Takes a 1-based model number and replaces the layers and window count of the shared station,
// leaving its windows and loop as they were. The model's ntw in run.cdi_test must therefore be set
// first.
void load_model(run_state& run, int m) {
    auto& st = run.pyl_data;
    st.NLayer = kLayers[static_cast<std::size_t>(m - 1)];
    for (int32_t j = 0; j < st.NLayer; ++j) {
        st.fSig[static_cast<std::size_t>(j)] = 1.0f / kRes[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(j)];
        st.fThk[static_cast<std::size_t>(j)] = kThk;
    }
    st.NTW = run.cdi_test.md[static_cast<std::size_t>(m - 1)].ntw;
}

// Half the sum of squared log ratios, so a factor of two too high or too low costs the same, about
// 0.24 per window. A model with no windows adds zero. Family and kernel are read from
// run.cdi_test, and sEst is overwritten.
float model_misfit(run_state& run, float C, int m) {
    auto& s = run.cdi_test;
    load_model(run, m);
    auto& d = s.md[static_cast<std::size_t>(m - 1)];
    iterate(run.pyl_data, s.fam, s.kernel, C, d.ntw, d.t.data(), d.sEst.data());
    double r = 0.0;
    for (int32_t i = 0; i < d.ntw; ++i) {
        const double l = std::log(d.sEst[static_cast<std::size_t>(i)] / d.sigA[static_cast<std::size_t>(i)]);
        r += l * l;
    }
    return static_cast<float>(0.5 * r);
}

void set_survey(station& st) {
    st.fXTxLength = st.fYTxLength = 40.0f;
    st.fTxArea = 1600.0f;
    st.fTxRamp = 1.0E-6f;
    st.fTxFreq = 1.0f;
    st.NTW = 51;
    // Windows touch end to start, ten per decade from 1 microsecond. The last one ends at 1.0E-6 *
    // 10^5.1, about 0.126 s, and centres are geometric means to suit the log spacing.
    for (int k = 0; k < 51; ++k) {
        const auto q = static_cast<std::size_t>(k);
        st.TWBegin[q] = 1.0E-6f * std::pow(10.0f, 0.1f * static_cast<float>(k));
        st.TWEnd[q] = 1.0E-6f * std::pow(10.0f, 0.1f * static_cast<float>(k + 1));
        st.TWCenter[q] = std::sqrt(st.TWBegin[q] * st.TWEnd[q]);
        st.TWWidth[q] = st.TWEnd[q] - st.TWBegin[q];
        st.fVerr[q] = 1.0f;
    }
}

std::string f1(float v) { return std::string(str_util::trim(fortran_format::write("(F12.1)", {v}).value_or("*"))); }
std::string f3(float v) { return std::string(str_util::trim(fortran_format::write("(F12.3)", {v}).value_or("*"))); }

// Runs in two stages: synthetic data for each model first, then one fit of C per kernel against
// those stored data. The second stage never recomputes the exact responses.
void study_run(run_state& run, family fam, int32_t& status) {
    auto& st = run.pyl_data;
    auto& s = run.cdi_test;
    status = 0;
    s.fam = fam;
    s.fits.clear();
    const bool bB = fam == family::b;
    set_survey(st);
    log_file::logtext(" ");
    log_file::logtext(bB ? "Invert for B(t) C" : "Invert for dB/dt C");
    log_file::logtext(bB ? "Model,NTW,ZDmin(sig(1)),ZDmax(ARobs),ZDmax(sig(1))" : "Model,ZDmin(sig(1)),ZDmax(ARobs),ZDmax(sig(1))");
    for (int m = 1; m <= NMODEL; ++m) {
        // The previous model may have shortened NTW, so the windows are restored before the next
        // forward run; ntw is reset too, because load_model copies it into NTW.
        set_survey(st);
        s.md[static_cast<std::size_t>(m - 1)].ntw = 51;
        load_model(run, m);
        pyl_fwd1d::pylfwd(run, status);
        int32_t n = 51;
        for (int32_t i = 0; i < 51; ++i) {
            const auto q = static_cast<std::size_t>(i);
            // Late windows are dropped once the response has decayed too far relative to the first
            // window. That window's own ratio is 1, so n stays at least 1.
            const bool cut = bB ? (st.Vcalc[q] / st.Vcalc[0] < 1.0E-7f || st.Bcalc[q] / st.Bcalc[0] < 1.0E-6f)
                                : st.Vcalc[q] / st.Vcalc[0] < 1.0E-32f;
            if (cut) {
                n = i;
                break;
            }
        }
        if (bB) st.Bobs = st.Bcalc;
        else st.Vobs = st.Vcalc;
        st.NTW = n;
        int32_t ist = 0;
        if (bB) pyl_ares::ares_b(run, ist);
        else pyl_ares::ares_dbdt(run, ist);
        for (int32_t i = 0; i < st.NTW; ++i) {
            const float ra = st.fARes[static_cast<std::size_t>(i)];
            // The negated form also catches NaN. The data are cut at the first unusable window
            // rather than having it skipped, so the kept windows stay contiguous.
            if (!(ra >= 0.1f && ra <= 10000.0f)) {
                st.NTW = i;
                break;
            }
        }
        auto& d = s.md[static_cast<std::size_t>(m - 1)];
        d.ntw = st.NTW;
        std::ostringstream csv;
        csv << (bB ? "TWC,Bobs,ARobs,SDobs," : "TWC,Vobs,ARobs,SDobs") << '\n';
        for (int32_t i = 0; i < d.ntw; ++i) {
            const auto q = static_cast<std::size_t>(i);
            d.t[q] = st.TWCenter[q];
            d.sigA[q] = 1.0f / st.fARes[q];
            // The dB/dt response is stored for both families, because ffcfwd compares against
            // dB/dt whichever study ran last.
            d.vExact[q] = st.Vcalc[q];
            csv << fortran_format::write("(4(ES14.5,','))", {st.TWCenter[q], bB ? st.Bobs[q] : st.Vobs[q], st.fARes[q],
                                                               1.0f / st.fARes[q]})
                       .value_or("")
                << '\n';
        }
        ivx_data::save_file("Model" + str_util::str_write_i4(m) + (bB ? "B.csv" : "V.csv"), csv.str(), "CDI_Test");
        if (d.ntw < 1) continue;
        const float r1 = kRes[static_cast<std::size_t>(m - 1)][0];
        const float tFirst = 1000.0f * d.t[0], tLast = 1000.0f * d.t[static_cast<std::size_t>(d.ntw - 1)];
        std::string line = str_util::str_write_i4(m) + ",";
        if (bB) line += str_util::str_write_i4(d.ntw) + ",";
        // With t in milliseconds, 28 * sqrt(t * rho) is close to sqrt(t * rho / mu0), the depth D
        // for C = 1. For the first centre, 0.00112 ms, and 100 ohm-m this gives about 9.4 m.
        line += f1(28.0f * std::sqrt(tFirst * r1)) + "," +
                f1(28.0f * std::sqrt(tLast * st.fARes[static_cast<std::size_t>(d.ntw - 1)])) + "," +
                f1(28.0f * std::sqrt(tLast * r1));
        log_file::logtext(line);
    }
    log_file::logtext(" ");
    log_file::logtext(bB ? "C,InvRes,BKernel" : "C,InvRes,VKernel");
    const auto& names = bB ? std::vector<std::string>(kBNames.begin(), kBNames.end())
                           : std::vector<std::string>(kVNames.begin(), kVNames.end());
    for (int k = 1; k <= static_cast<int>(names.size()); ++k) {
        s.kernel = k;
        const auto total = [bB, &run](float C) { return bB ? ffcfwdbarn(run, C) : ffcfwdvarn(run, C); };
        float best = 0.0f, fbest = 0.0f;
        int ibest = -1;
        for (int i = 0; i <= 20; ++i) {
            const float C = 0.2f * static_cast<float>(i);
            const float f = total(C);
            // The first finite misfit seeds the search, and a later NaN fails the comparison, so
            // it cannot become the best.
            if (ibest < 0 ? std::isfinite(f) : f < fbest) {
                fbest = f;
                best = C;
                ibest = i;
            }
        }
        // An index of 0 or 20 means the lowest misfit lies at C = 0 or C = 4, and -1 means no
        // finite misfit was found. Either way there is no neighbour on both sides to bracket a
        // minimum, so the study ends here without fitting the remaining kernels.
        kernel_fit fit{names[static_cast<std::size_t>(k - 1)], best, fbest, ibest <= 0 || ibest >= 20};
        if (fit.pegged) {
            s.fits.push_back(fit);
            log_file::sError[0] = "CDI_Invert_for_C.WARNING";
            log_file::sError[1] = "C pegged at " + std::string(str_util::trim(fortran_format::write("(F12.2)", {best}).value_or("*")));
            log_file::logerr(2);
            return;
        }
        float xmin = best;
        // The scan neighbours of the best value form the bracket. The tolerance is relative, so C
        // is located to roughly one percent.
        fit.misfit = fbrent(best - 0.2f, best, best + 0.2f, total, 0.01f, xmin, status);
        fit.C = xmin;
        s.fits.push_back(fit);
        log_file::logtext(f3(fit.C) + "," + f3(fit.misfit) + ", \"" + std::string(str_util::trim_right(fit.name)) + "\"");
    }
}

}  // namespace

// Gives the forward model below access to the iteration with the dB/dt Frechet kernel, without
// needing run.cdi_test or its current kernel choice.
void iterate_vfrechet(const station& st, float C, int32_t n, const float* t, float* S) {
    iterate(st, family::v, 1, C, n, t, S);
}

const std::vector<kernel_fit>& last_fits(const run_state& run) { return run.cdi_test.fits; }

void cdi_invert_for_bc(run_state& run, int32_t& status) { study_run(run, family::b, status); }
void cdi_invert_for_vc(run_state& run, int32_t& status) { study_run(run, family::v, status); }

// Sets the family but not the kernel, which stays as last stored in run.cdi_test. The model's
// times and apparent conductivities must already be there.
float ffcfwdbar(run_state& run, float C, int32_t model) {
    run.cdi_test.fam = family::b;
    return model_misfit(run, C, model);
}
float ffcfwdvar(run_state& run, float C, int32_t model) {
    run.cdi_test.fam = family::v;
    return model_misfit(run, C, model);
}
// One C is judged on the sum over the models, which is the objective that the scan and fbrent
// minimise.
float ffcfwdbarn(run_state& run, float C) {
    float sum = 0.0f;
    for (int m = 1; m <= NMODEL; ++m) sum += ffcfwdbar(run, C, m);
    return sum;
}
float ffcfwdvarn(run_state& run, float C) {
    float sum = 0.0f;
    for (int m = 1; m <= NMODEL; ++m) sum += ffcfwdvar(run, C, m);
    return sum;
}

namespace {

// The approximate dB/dt of the linear kernel on a log-time grid, ramp and
// window averaged through a spline of t V(t) over ln t.
void approximate_v(const station& st, float C, int32_t n, const float* tBeg, const float* tWid, float* out) {
    constexpr float dlt = 0.2f;
    const float T1 = 0.5f * tBeg[0];
    const float tmax = 2.0f * std::max(tBeg[n - 1] + tWid[n - 1] + st.fTxRamp, 5.0f / st.fTxFreq);
    // The grid steps by 0.2 in ln t. For the study survey, T1 = 5.0E-7 and tmax = 10 give
    // ln(2.0E7) / 0.2 = 84.06, so 85 points.
    const int32_t nt = std::min<int32_t>(128, static_cast<int32_t>(std::ceil(std::log(tmax / T1) / dlt)));
    std::array<float, 128> T{}, S{}, Y{}, Y2{};
    for (int32_t k = 0; k < nt; ++k) T[static_cast<std::size_t>(k)] = T1 * std::exp(dlt * static_cast<float>(k));
    iterate(st, family::v, 3, C, nt, T.data(), S.data());
    const float a = std::sqrt(st.fTxArea / std::numbers::pi_v<float>);
    for (int32_t k = 0; k < nt; ++k) {
        const auto q = static_cast<std::size_t>(k);
        // Multiplying by t makes the integral over ln t equal to the integral of V over t, which
        // the ramp average below relies on.
        Y[q] = T[q] * inl_half::fcinl_vhs_step(a, T[q], S[q]);
    }
    cspline::csplinedx_set_r4(nt, dlt, Y, 1.0E30f, 1.0E30f, Y2);
    const float x0 = std::log(T1);
    // Five-point Gauss-Legendre nodes and weights on 0 to 1. The weights add up to 1, so the sum
    // is already the window mean and needs no division by the width.
    const float ab[5] = {0.04691010f, 0.23076530f, 0.5f, 0.76923470f, 0.95308990f};
    const float wt[5] = {0.11846340f, 0.23931440f, 0.28444440f, 0.23931440f, 0.11846340f};
    for (int32_t i = 0; i < n; ++i) {
        float v = 0.0f;
        for (int q = 0; q < 5; ++q) {
            const float tq = tBeg[i] + ab[q] * tWid[i];
            float val = 0.0f;
            // A finite ramp averages the step response from tq to tq + ramp. For a negligible ramp
            // the spline is read at one point, and dividing by tq removes the factor t put in
            // above.
            if (st.fTxRamp > 1.0E-7f)
                val = cspline::fcsplinedx_quad(nt, x0, dlt, Y, Y2, std::log(tq), std::log(tq + st.fTxRamp)) / st.fTxRamp;
            else
                val = cspline::fcsplinedx_get(nt, x0, dlt, Y, Y2, std::log(tq)) / tq;
            v += wt[q] * val;
        }
        out[i] = v;
    }
}

}  // namespace

// Tests C on the dB/dt response itself instead of on apparent conductivity, using the linear
// kernel whatever kernel is stored. It needs vExact and the times left by a study run, and leaves
// its own curve in vApprox.
float ffcfwd(run_state& run, float C, int32_t model) {
    const auto& st = run.pyl_data;
    load_model(run, model);
    auto& d = run.cdi_test.md[static_cast<std::size_t>(model - 1)];
    std::array<float, MTW> b{}, w{};
    for (int32_t i = 0; i < d.ntw; ++i) {
        const auto q = static_cast<std::size_t>(i);
        const float wd = 0.25f * d.t[q];
        // Windows without a width or start time fall back to a quarter of the stored time and to
        // the stored time itself.
        w[q] = st.TWWidth[q] > 0.0f ? st.TWWidth[q] : wd;
        b[q] = st.TWBegin[q] > 0.0f ? st.TWBegin[q] : d.t[q];
    }
    approximate_v(st, C, d.ntw, b.data(), w.data(), d.vApprox.data());
    double r = 0.0;
    for (int32_t i = 0; i < d.ntw; ++i) {
        const double l = std::log(d.vApprox[static_cast<std::size_t>(i)] / d.vExact[static_cast<std::size_t>(i)]);
        r += l * l;
    }
    return static_cast<float>(0.5 * r);
}

float ffcfwdn(run_state& run, float C) {
    float sum = 0.0f;
    for (int m = 1; m <= NMODEL; ++m) sum += ffcfwd(run, C, m);
    return sum;
}

// Brent's minimiser: parabolic steps where they can be trusted, golden-section steps otherwise. bx
// must lie between ax and cx, which may come in either order. x holds the best point, w the second
// best and v the earlier w. After 100 passes status is 1, and the best point so far is still
// returned.
float fbrent(float ax, float bx, float cx, const std::function<float(float)>& f, float tol, float& xmin, int32_t& status) {
    constexpr float CGOLD = 0.3819660f;
    status = 0;
    float a = std::min(ax, cx), b = std::max(ax, cx);
    float x = bx, w = bx, v = bx, e = 0.0f, d = 0.0f;
    float fx = f(x), fw = fx, fv = fx;
    for (int iter = 0; iter < 100; ++iter) {
        const float xm = 0.5f * (a + b);
        // The small absolute term keeps the tolerance above zero when x is 0. With tol = 0.01 and
        // x = 2, tol1 is 0.02, and a centred x stops the search once the half-width is 0.04.
        const float tol1 = tol * std::fabs(x) + 1.0E-10f, tol2 = 2.0f * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5f * (b - a)) {
            xmin = x;
            return fx;
        }
        // e is the step before last. It starts at zero, so the first pass is a golden-section
        // step, when there are not yet three distinct points for a parabola.
        if (std::fabs(e) > tol1) {
            float r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
            q = 2.0f * (q - r);
            if (q > 0.0f) p = -p;
            q = std::fabs(q);
            const float etemp = e;
            e = d;
            // The parabola is refused if its step is not under half the step before last, or would
            // leave the bracket. Comparing products avoids a division, and q = 0 is refused here
            // too, so p / q below is defined.
            if (std::fabs(p) >= std::fabs(0.5f * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = CGOLD * e;
            } else {
                d = p / q;
                const float u = x + d;
                if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
            }
        } else {
            e = x >= xm ? a - x : b - x;
            d = CGOLD * e;
        }
        // Trial points stay at least tol1 from x, since closer values of f would differ mostly by
        // rounding.
        const float u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
        const float fu = f(u);
        if (fu <= fx) {
            // The old best point becomes one end of the bracket, so the new best stays inside it.
            if (u >= x) a = x;
            else b = x;
            v = w, w = x, x = u;
            fv = fw, fw = fx, fx = fu;
        } else {
            if (u < x) a = u;
            else b = u;
            // One float step at w, used so that points equal to within rounding count as the same
            // point.
            const float sp = std::nextafter(std::fabs(w), 1.0E38f) - std::fabs(w);
            if (fu <= fw || std::fabs(w - x) <= sp) {
                v = w, w = u;
                fv = fw, fw = fu;
            } else if (fu <= fv || std::fabs(v - x) <= sp || std::fabs(v - w) <= sp) {
                v = u;
                fv = fu;
            }
        }
    }
    status = 1;
    xmin = x;
    return fx;
}

}  // namespace inloop_inversion::cdi_test

namespace inloop_inversion::cdi_fwd1d {

// Fills fvec with NTW scaled data misfits followed by n damping terms, so it must hold NTW + n
// values. The layers come from x and must be loaded before the iteration reads them. The station
// also keeps the computed curve in VcalcCdi and Dcalc.
void cdi_fwd1ddr(pyl_data::station& st, int32_t /*m*/, int32_t n, std::span<const float> x, std::span<float> fvec,
                 int32_t& /*flag*/) {
    pyl_data::pyl_from_pr(st, n, x.data());
    // The dB/dt Frechet kernel with C = 4 on a grid of at most 128 times.
    constexpr float dlt = 0.2f;
    const float T1 = 0.5f * st.TWBegin[0];
    const float tmax = 2.0f * std::max(st.TWEnd[static_cast<std::size_t>(st.NTW - 1)] + st.fTxRamp, 5.0f / st.fTxFreq);
    // At least two points are kept so that the spline has an interval.
    const int32_t nt = std::clamp<int32_t>(static_cast<int32_t>(std::ceil(std::log(tmax / T1) / dlt)), 2, 128);
    std::array<float, 128> T{}, V{}, V2{};
    T[0] = T1;
    // The factor is exp(0.2), matching the dlt used to count the points.
    for (int32_t k = 1; k < nt; ++k) T[static_cast<std::size_t>(k)] = T[static_cast<std::size_t>(k - 1)] * 1.2214027f;
    // One conductivity per grid time: the dB/dt Frechet kernel with C = 4.
    std::array<float, 128> S{};
    cdi_test::iterate_vfrechet(st, 4.0f, nt, T.data(), S.data());
    for (int32_t k = 0; k < nt; ++k) {
        const auto q = static_cast<std::size_t>(k);
        V[q] = inl_half::fcinl_vhs_step(st.fTxRadius, T[q], S[q]);
    }
    int32_t ist = 0;
    // This spline is over t and V directly, not t * V over ln t as in approximate_v, so values
    // read from it need no division by time.
    cspline::cspline_set_r4(nt, std::span(T).first(static_cast<std::size_t>(nt)), std::span(V).first(static_cast<std::size_t>(nt)),
                            1.0E30f, 1.0E30f, V2, ist);
    const float ab[5] = {0.04691010f, 0.23076530f, 0.5f, 0.76923470f, 0.95308990f};
    const float wt[5] = {0.11846340f, 0.23931440f, 0.28444440f, 0.23931440f, 0.11846340f};
    const auto sT = std::span<const float>(T).first(static_cast<std::size_t>(nt));
    const auto sV = std::span<const float>(V).first(static_cast<std::size_t>(nt));
    const auto sV2 = std::span<const float>(V2).first(static_cast<std::size_t>(nt));
    for (int32_t i = 0; i < st.NTW; ++i) {
        const auto q = static_cast<std::size_t>(i);
        float v = 0.0f;
        for (int k = 0; k < 5; ++k) {
            const float tq = st.TWBegin[q] + ab[k] * st.TWWidth[q];
            v += wt[k] * (st.fTxRamp > 1.0E-7f ? cspline::fcspline_quad(nt, sT, sV, sV2, tq, tq + st.fTxRamp) / st.fTxRamp
                                               : cspline::fcspline_get(nt, sT, sV, sV2, tq, 0));
        }
        st.VcalcCdi[q] = v;
        st.Dcalc[q] = fasinh(1.0E9f * v);
        // Dobs and Derr must be on the same scaled fasinh scale as Dcalc, or the difference has no
        // meaning.
        fvec[q] = (st.Dcalc[q] - st.Dobs[q]) / st.Derr[q];
    }
    // Once squared, each term becomes weight * x^2 and pulls the parameter towards zero. A weight
    // of zero leaves it free, and a negative one would give NaN.
    for (int32_t j = 0; j < n; ++j)
        fvec[static_cast<std::size_t>(st.NTW + j)] = x[static_cast<std::size_t>(j)] * std::sqrt(st.fParWgt[static_cast<std::size_t>(j)]);
}

}  // namespace inloop_inversion::cdi_fwd1d
