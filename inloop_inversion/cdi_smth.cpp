/*
 * Turns each sounding's apparent resistivities into a smooth layered conductivity model. The line
 * routine loads a sounding into pyl_data, scores an existing layered model if there is one, then
 * starts the station inversion. That one has cdi_initialize pick the usable windows, lay out the
 * layers and fill the kernel, and lets lmdif1 adjust x, the log conductivities relative to a
 * reference. The state in run.cdi_smth carries all this between the steps, so cdi_initialize must
 * have succeeded before the functions that read it are used.
 */
#include "inloop_inversion/cdi_smth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/physical_constants.h"
#include "common/small_functions.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/minpackr4.h"
#include "inloop_inversion/pyl_ares.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"

namespace inloop_inversion::cdi_smth {

namespace shared = ::ivx_data;

namespace {

constexpr float fMu0 = physical_constants::FMU0;

// Share of the total weight lying above depth z, for a sensitivity that falls linearly to zero at
// D: the upper half of D already holds 0.75 of it.
float F(float z, float D) {
    if (z >= D) return 1.0f;
    const float r = z / D;
    return r * (2.0f - r);
}

// The layer arrays and the kernel are filled for NL layers, so any other n ends the program.
void check_n(const state& cs, int32_t n, const char* sRoutine) {
    if (n == cs.NL) return;
    log_file::sError[0] = sRoutine;
    log_file::sError[1] = "NP=" + str_util::str_write_i4(n) + " /= NL=" + str_util::str_write_i4(cs.NL);
    log_file::logerr(2);
    stop_program(1);
}

// x is the offset from the reference log conductivity. The clamp keeps conductivities between
// about 1.0e-6 and 992, so the logarithms and reciprocals taken later stay finite.
void layer_sigmas(state& cs, int32_t n, std::span<const float> x) {
    for (int32_t j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        cs.fSigLayer[q] = std::exp(std::clamp(x[q] + cs.fLnSigRef[q], -13.8f, 6.9f));
    }
}

// Data residuals of the current layer conductivities.
void data_residuals(state& cs, std::span<float> r) {
    for (int32_t i = 1; i <= cs.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i - 1);
        float s = 0.0f;
        // The weights of one window add up to 1, so s is a weighted mean of the layer
        // conductivities and a uniform model returns its own value.
        for (int32_t j = 1; j <= cs.NL; ++j) s += cs.K(j, i) * cs.fSigLayer[static_cast<std::size_t>(j - 1)];
        cs.fSigACalc[w] = s;
        cs.fLnSigACalc[w] = std::log(s);
        r[w] = (cs.fLnSigACalc[w] - cs.fLnSigAObs[w]) / cs.fLnErr[w];
    }
}

std::string station_text(double d) {
    return str_util::str_write_r8(d, "(F12.2)");
}

}  // namespace

// Zero when n layers growing by the factor r from h1 add up to D: h1 = 1, r = 2 and n = 3 need D =
// 7. Near r = 1 the closed form tends to 0/0, so the series is summed term by term.
float fhfwd(float r, int32_t n, float h1, float D) {
    if (r > 1.001f) return (1.0f - std::pow(r, static_cast<float>(n))) / (1.0f - r) - D / h1;
    float s = 0.0f, p = 1.0f;
    for (int32_t k = 0; k < n; ++k, p *= r) s += p;
    return s - D / h1;
}

// Derivative of fhfwd by r, the sum of k r^(k-1) for k below n: r = 2 and n = 3 give 1 + 4 = 5 by
// either form.
float fhjac(float r, int32_t n) {
    if (r > 1.001f) {
        const float fn = static_cast<float>(n);
        return (1.0f - fn * std::pow(r, fn - 1.0f) + (fn - 1.0f) * std::pow(r, fn)) / ((1.0f - r) * (1.0f - r));
    }
    float s = 0.0f, p = 1.0f;
    for (int32_t k = 1; k < n; ++k, p *= r) s += static_cast<float>(k) * p;
    return s;
}

// Finds the growth factor r by damped Newton steps, then lays out NL layers from h1 down to about
// D. The caller's NL and h1 may change: NL is clamped, and h1 becomes D / 2 when D is less than
// twice h1.
void cdi_thk(int32_t mLayers, int32_t& NL, float& h1, float D, std::span<float> depths, std::span<float> thk) {
    NL = std::clamp(NL, 2, mLayers);
    if (D / h1 < 2.0f) h1 = D * 0.5f;
    float r = std::pow(D / h1, 1.0f / static_cast<float>(NL + 1));
    float f = fhfwd(r, NL, h1, D);
    float lambda = 0.1f;
    bool done = false;
    for (int32_t it = 0; it < 10 && !done; ++it) {
        const float J = fhjac(r, NL);
        for (;;) {
            float rt = r - f / ((1.0f + lambda) * J);
            // The negated tests here and below also catch NaN: a trial factor becomes 1.01, a
            // misfit is rejected.
            if (!(rt >= 1.01f)) rt = 1.01f;
            const float ft = fhfwd(rt, NL, h1, D);
            if (!(std::fabs(ft) <= std::fabs(f))) {
                // A worse trial is repeated with heavier damping. From 0.1 the retries use 1 and
                // 10; then the search ends with the last accepted r.
                lambda *= 10.0f;
                if (lambda > 10.0f) {
                    done = true;
                    break;
                }
                continue;
            }
            lambda /= 2.0f;
            r = rt;
            f = ft;
            if (std::fabs(f) < 0.01f) done = true;
            break;
        }
    }
    float z = 0.0f, h = h1;
    for (int32_t k = 0; k < NL; ++k) {
        const auto q = static_cast<std::size_t>(k);
        if (k > 0) h *= r;
        thk[q] = h;
        z += h;
        depths[q] = z;
    }
}

void cdi_initialize(run_state& run, float fDamp, float fSmooth, int32_t& status) {
    const auto& st = run.pyl_data;
    auto& cs = run.cdi_smth;
    auto& iWin = cs.iWin;
    status = 0;
    cs.fWDamp = fDamp;
    int32_t n = 0;
    double sum = 0.0;
    for (int32_t k = 0; k < st.NTW; ++k) {
        const auto q = static_cast<std::size_t>(k);
        const float ra = st.fARes[q];
        // Unusable windows are left out and the rest packed: cs arrays run over w, pyl_data arrays
        // over iWin[w], and mixing the two misplaces data.
        if (!(ra > 0.0f) || !std::isfinite(ra)) continue;
        const auto w = static_cast<std::size_t>(n);
        iWin[w] = k;
        cs.fSigAObs[w] = 1.0f / ra;
        // Diffusion depth from the time in milliseconds: 0.001 s and 100 ohm-m give 280 m.
        cs.fZDiff[w] = 28.0f * std::sqrt(1000.0f * st.TWCenter[q] * ra);
        cs.fLnSigAObs[w] = std::log(cs.fSigAObs[w]);
        cs.fLnErr[w] = std::log(st.fVerr[q] / 100.0f + 1.0f);
        cs.fLnSigACalc[w] = missing_value::FMISSING;
        sum += cs.fLnSigAObs[w];
        ++n;
    }
    cs.NTW = n;
    if (n < 2) {
        status = 1;
        return;
    }
    const auto mean = static_cast<float>(sum / n);
    float h1 = std::min(std::sqrt(st.fTxArea) / 4.0f, cs.fZDiff[0]);
    const float D = cs.fZDiff[static_cast<std::size_t>(n - 1)];
    const float fNL = std::log(D / h1) / std::log(1.2f);
    // With D / h1 = 100 the logarithm is 25.3, hence 24 layers before the cap at MLAYER. The inner
    // clamp comes first because lround gives no dependable result beyond its range.
    cs.NL = std::isfinite(fNL) ? std::clamp(static_cast<int32_t>(std::lround(std::clamp(fNL, -1000.0f, 1000.0f))) - 1, 2, MLAYER) : 2;
    std::array<float, MLAYER> thk{};
    cdi_thk(MLAYER, cs.NL, h1, D, cs.fZLayer, thk);
    for (int32_t j = 0; j < cs.NL; ++j) {
        const auto q = static_cast<std::size_t>(j);
        cs.fLnSigRef[q] = mean;
        cs.fSigLayer[q] = std::exp(mean);
        cs.fWSmooth[q] = fSmooth;
    }
    // The buffer grows and is not shrunk here, so smaller soundings reuse it; the loop below sets
    // each entry they use.
    if (cs.kernel_rows < cs.NL || cs.kernel_cols < cs.NTW) {
        cs.kernel_rows = std::max(cs.kernel_rows, cs.NL);
        cs.kernel_cols = std::max(cs.kernel_cols, cs.NTW);
        cs.fKernel.assign(static_cast<std::size_t>(cs.kernel_rows * cs.kernel_cols), 0.0f);
    }
    for (int32_t i = 1; i <= cs.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i - 1);
        const float t = st.TWCenter[static_cast<std::size_t>(iWin[w])];
        const float Di = 1.0f / std::sqrt(fMu0 * cs.fSigAObs[w] / t);
        float Fprev = 0.0f;
        for (int32_t j = 1; j < cs.NL; ++j) {
            const float Fj = F(std::min(cs.fZLayer[static_cast<std::size_t>(j - 1)], Di), Di);
            cs.K(j, i) = Fj - Fprev;
            Fprev = Fj;
        }
        // The last layer takes the remainder, which makes the weights sum to 1: with layer bottoms
        // at 0.25 and 0.5 of Di, three layers get 0.4375, 0.3125 and 0.25.
        cs.K(cs.NL, i) = 1.0f - F(cs.fZLayer[static_cast<std::size_t>(cs.NL - 2)], Di);
    }
}

// Fills NTW + n - 1 residuals: the data first, then the weighted steps between neighbouring
// layers. As the reference is the same for all layers, a step in x is a step in log conductivity.
void cdi_mpfwddr(state& cs, int32_t /*m*/, int32_t n, std::span<const float> x, std::span<float> fvec, int32_t& /*flag*/) {
    check_n(cs, n, "CDI_FwdMP.ERROR");
    layer_sigmas(cs, n, x);
    data_residuals(cs, fvec);
    for (int32_t j = 0; j < n - 1; ++j) {
        const auto q = static_cast<std::size_t>(j);
        fvec[static_cast<std::size_t>(cs.NTW) + q] = (x[q + 1] - x[q]) * cs.fWSmooth[q];
    }
}

void cdi_fwdfs(state& cs, int32_t n, std::span<const float> x, float& objective) {
    check_n(cs, n, "CDI_FwdFS.ERROR");
    layer_sigmas(cs, n, x);
    std::array<float, MTW> r{};
    data_residuals(cs, r);
    double s = 0.0;
    for (int32_t i = 0; i < cs.NTW; ++i) s += static_cast<double>(r[static_cast<std::size_t>(i)]) * r[static_cast<std::size_t>(i)];
    // Damping draws x towards 0, which is the reference model.
    for (int32_t j = 0; j < n; ++j) s += cs.fWDamp * static_cast<double>(x[static_cast<std::size_t>(j)]) * x[static_cast<std::size_t>(j)];
    for (int32_t j = 0; j < n - 1; ++j) {
        const auto q = static_cast<std::size_t>(j);
        const double d = x[q + 1] - x[q];
        s += cs.fWSmooth[q] * d * d;
    }
    objective = static_cast<float>(s);
}

// Reads out the model for x and overwrites cs.fSigLayer on the way. The ares values follow the
// packed window order, so after a skipped window their index differs from that of pyl_data.
void cdi_get_model(state& cs, int32_t n, std::span<const float> x, std::span<float> depths, std::span<float> res,
                   int32_t count, std::span<float> ares) {
    check_n(cs, n, "CDI_Get_RL.ERROR");
    layer_sigmas(cs, n, x);
    for (int32_t j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        depths[q] = cs.fZLayer[q];
        res[q] = 1.0f / cs.fSigLayer[q];
    }
    for (int32_t i = 1; i <= std::min(count, cs.NTW); ++i) {
        float s = 0.0f;
        for (int32_t j = 1; j <= n; ++j) s += cs.K(j, i) * cs.fSigLayer[static_cast<std::size_t>(j - 1)];
        ares[static_cast<std::size_t>(i - 1)] = 1.0f / s;
    }
}

// Applies the same depth weighting to the layered model held in pyl_data; x plays no part.
void cdi_fwd1dfs(run_state& run, int32_t /*n*/, std::span<const float> /*x*/, float& objective) {
    auto& st = run.pyl_data;
    auto& cs = run.cdi_smth;
    const auto& iWin = cs.iWin;
    double obj = 0.0;
    for (int32_t i = 0; i < cs.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        const auto q = static_cast<std::size_t>(iWin[w]);
        const float Di = 1.0f / std::sqrt(fMu0 * cs.fSigAObs[w] / st.TWCenter[q]);
        float z = 0.0f, Fp = 0.0f, s = 0.0f;
        for (int32_t k = 0; k < st.NLayer - 1; ++k) {
            z = std::min(z + st.fThk[static_cast<std::size_t>(k)], Di);
            const float Fk = F(z, Di);
            s += (Fk - Fp) * st.fSig[static_cast<std::size_t>(k)];
            Fp = Fk;
            if (z >= Di) break;
        }
        // After a break Fp is 1, so this term is 0; otherwise the bottom layer takes the remaining
        // weight.
        s += (1.0f - Fp) * st.fSig[static_cast<std::size_t>(std::max(st.NLayer - 1, 0))];
        st.fAResCalc[q] = 1.0f / s;
        cs.fLnSigACalc[w] = std::log(s);
        const double r = (cs.fLnSigACalc[w] - cs.fLnSigAObs[w]) / cs.fLnErr[w];
        obj += r * r;
    }
    objective = static_cast<float>(obj);
}

// Gives 1 when a equals b, 0.1 when a exceeds b by s and 10 when it falls short by s, so a steep
// gradient is smoothed less. A zero or non-finite s gives 1.
float fgrdfilter(float a, float b, float s) {
    if (!(s > 0.0f) || !std::isfinite(s)) return 1.0f;
    const float w = std::pow(10.0f, (4.0f / std::numbers::pi_v<float>) * std::atan((b - a) / s));
    return std::clamp(w, 0.01f, 100.0f);
}

float ferfc(float x) { return inl_half::ferfc(x); }
float ferf(float x) { return inl_half::ferf(x); }

void cdi_to_hm1d(const run_state& run, ivx_data::hm1d& rec, int32_t& status) {
    const auto& st = run.pyl_data;
    const auto& cs = run.cdi_smth;
    status = 0;
    const auto report = [&](const std::string& s) {
        log_file::sError[0] = "CDI_to_hM1D.ERROR:";
        log_file::sError[1] = s;
        log_file::logerr(2);
        status = 1;
    };
    // Both counts are checked before rec is written, so a failed call leaves it as it was.
    if (cs.NL < 1 || cs.NL > MLAYER) return report("NL=" + str_util::str_write_i4(cs.NL) + " must be between 1 & " + str_util::str_write_i4(MLAYER));
    if (st.NTW < 1 || st.NTW > MTW) return report("NTW=" + str_util::str_write_i4(st.NTW) + " must be between 1 & " + str_util::str_write_i4(MTW));
    const float f = pyl_data::length_factor(run.cf);
    rec.NLayer = cs.NL;
    float z0 = 0.0f;
    for (int32_t j = 0; j < cs.NL; ++j) {
        const auto q = static_cast<std::size_t>(j);
        rec.fRes[q] = 1.0f / cs.fSigLayer[q];
        rec.fThk[q] = (cs.fZLayer[q] - z0) / f;
        rec.fRerr[q] = 0.0f;
        z0 = cs.fZLayer[q];
    }
    rec.fCalc.fill(ivx_data::fMissing);
    rec.NTW = st.NTW;
    for (int32_t i = 0; i < st.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        rec.fTime[w] = st.TWCenter[w] * 1000.0f;
        rec.fCalc[w] = pyl_data::to_file_unit(run.cf, st.Vcalc[w]);
    }
}

void inv_stn_to_cdi(run_state& run, int32_t& status) {
    auto& cs = run.cdi_smth;
    status = 0;
    cdi_initialize(run, 0.05f, 1.0f, status);
    if (status != 0) return;
    const int32_t n = cs.NL;
    const int32_t m = cs.NL + cs.NTW - 1;
    std::array<float, MLAYER> x{};
    std::array<float, MLAYER + MTW> fvec{};
    std::array<int32_t, MLAYER> ipvt{};
    const minpackr4::fcn_t fcn = [&cs](int32_t mm, int32_t nn, std::span<const float> xx, std::span<float> f,
                                       int32_t& flag) { cdi_mpfwddr(cs, mm, nn, xx, f, flag); };
    const auto sx = std::span(x).first(static_cast<std::size_t>(n));
    const auto sf = std::span(fvec).first(static_cast<std::size_t>(m));
    constexpr int32_t npass = 1;
    for (int32_t p = 1; p <= npass; ++p) {
        int32_t info = 0;
        minpackr4::lmdif1(fcn, m, n, sx, sf, 0.2f, 0.01f, 32 * (n + 1), info, ipvt);
        double mean = 0.0;
        for (int32_t j = 0; j < n - 1; ++j) mean += std::fabs(x[static_cast<std::size_t>(j + 1)] - x[static_cast<std::size_t>(j)]);
        mean /= (n - 1);
        double var = 0.0;
        for (int32_t j = 0; j < n - 1; ++j) {
            const double a = std::fabs(x[static_cast<std::size_t>(j + 1)] - x[static_cast<std::size_t>(j)]) - mean;
            var += a * a;
        }
        // With two layers there is a single step, so the spread is 0 and fgrdfilter returns 1.
        const auto spread = static_cast<float>(std::sqrt(var / (n - 1)) / p);
        for (int32_t j = 0; j < n - 1; ++j)
            cs.fWSmooth[static_cast<std::size_t>(j)] =
                fgrdfilter(std::fabs(x[static_cast<std::size_t>(j + 1)] - x[static_cast<std::size_t>(j)]), static_cast<float>(mean), spread);
    }
    int32_t flag = 0;
    // The solver's last call may have been a rejected trial or a perturbed x; this one sets
    // fSigLayer to the solution, which cdi_to_hm1d reads.
    cdi_mpfwddr(cs, m, n, sx, sf, flag);
}

void inv_line_to_cdi(run_state& run, int32_t& status) {
    auto& st = run.pyl_data;
    status = 0;
    for (int32_t i = 1; i <= run.cf.NTrn; ++i) {
        auto& rec = run.cf.hTrn[static_cast<std::size_t>(i - 1)];
        log_file::logtext_reset();
        log_file::logtext("Sounding " + std::to_string(i) + " of " + std::to_string(run.cf.NTrn));
        log_file::logtext("Inverting data from station " + station_text(rec.DSRX) + " to CDI");
        pyl_data::pyl_from_htrn(run.cf, st, i, rec, status);
        if (status != 0) continue;
        int32_t ist = 0;
        pyl_ares::ares_dbdt(run, ist);
        int32_t j = 1;
        for (int32_t k = 0; k < st.NTW; ++k) {
            const float t = 1000.0f * st.TWCenter[static_cast<std::size_t>(k)];
            // The tolerance is 1000 float spacings at t, about 0.00012 ms at 1 ms, to absorb
            // rounding between seconds and milliseconds.
            const float tol = 1000.0f * (std::nextafter(t, 1.0E38f) - t);
            // Both time lists must run in the same order: the search resumes after the last match,
            // and a window without a match leaves j where it was.
            for (int32_t q = j; q <= std::min(rec.NTW, MTW); ++q) {
                if (std::fabs(rec.FTWC[static_cast<std::size_t>(q - 1)] - t) < tol) {
                    const float ra = st.fARes[static_cast<std::size_t>(k)];
                    rec.FAROBS[static_cast<std::size_t>(q - 1)] = ra;
                    // Each match overwrites this, so the depth of the last matched window stays.
                    run.md.fDiffDepth[static_cast<std::size_t>(i - 1)] = 28.0f * std::sqrt(ra * t);
                    j = q + 1;
                    break;
                }
            }
        }
        auto& s1 = run.md.hS1D[static_cast<std::size_t>(i - 1)];
        if (run.md.NS1D > 0 && s1.NLayer > 0) {
            pyl_data::pyl_from_hm1d(run.cf, st, s1, ist);
            if (ist == 0) {
                pyl_fwd1d::pylfwd(run, ist);
                double s = 0.0;
                for (int32_t k = 0; k < st.NTW; ++k) {
                    const auto q = static_cast<std::size_t>(k);
                    const double a = fasinh(1.0E9f * st.Vcalc[q]), b = fasinh(1.0E9f * st.Vobs[q]);
                    const double e = std::log(1.0 + st.fVerr[q] / 100.0);
                    s += ((a - b) / e) * ((a - b) / e);
                }
                s1.fMisfit = static_cast<float>(std::sqrt(s / st.NTW));
            }
        }
        inv_stn_to_cdi(run, status);
        if (status == 0) {
            // NCDI is the highest index inverted, not a count: entries below it may belong to
            // soundings that failed.
            run.md.NCDI = std::max(run.md.NCDI, i);
            cdi_to_hm1d(run, run.md.hCDI[static_cast<std::size_t>(i - 1)], ist);
        } else {
            log_file::logtext("Station " + station_text(rec.DSRX) + " has too few apparent resistivities for a smooth model.");
        }
    }
}

}  // namespace inloop_inversion::cdi_smth
