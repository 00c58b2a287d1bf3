// In-loop forward model of a layered earth for the station in pyl_data:
// equal-area circular loop, a kernel table of the normalised centre-loop
// field F(x), x = a/skin depth of layer 1, built by adaptive Hankel
// transforms of the TE impedance recursion; a lagged cosine transform of F
// to the step-off dB/dt and B on a log-time grid, averaged over the linear
// turn-off ramp; a 9-point Gauss-Legendre average over each window; a check
// of each window by a second transform (the sine transform of Im F), which
// marks the windows the transforms cannot resolve as not computed.
//
// Everything is 4-byte (complex as std::complex<float>) except where a step
// is stated in 8-byte reals. The module state below is the pyl_fwd1d part of
// the program's run_state (with the station of its pyl_data part); it
// persists between runs but every run sets it afresh; fhzloop, zf3zh and
// recur are valid only within a run. A run_state is not shared between
// threads.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "common/limits.h"
#include "common/physical_constants.h"

namespace inloop_inversion {
struct run_state;
}

namespace inloop_inversion::pyl_fwd1d {

using zfloat = std::complex<float>;
// The transforms' kernels read the model of the run they are handed.
using zkernel = zfloat (*)(run_state& run, float lambda);
using rkernel = float (*)(run_state& run, float p);

inline constexpr int32_t MKERN = tem_limits::MXKERN_INL;
inline constexpr int32_t MTCS = tem_limits::MXTCS_INL;
inline constexpr int32_t MSAVE = tem_limits::MXFHTSAVE_INL;
inline constexpr float kMu0 = physical_constants::FMU0;

// Kernel values kept by zhanks for a related transform with the same argument.
struct fht_save_store {
    std::array<zfloat, MSAVE> value{};
    std::array<float, MSAVE> y{};
    int32_t n = 0;
};

// Lag cache of one lagged transform: kernel values by absolute abscissa
// index m (1..N + MTCS) of the current build.
struct lag_cache {
    int32_t L = -1;          // lags since the build started
    double b = 0.0;          // ln of the abscissa of index 0 at the first lag
    uint32_t generation = 0; // entries of older builds do not count
    std::array<float, 281 + MTCS + 1> value{};
    std::array<uint32_t, 281 + MTCS + 1> stamp{};
};

// pyldvds's work: the derivatives of each kernel evaluation of the Hankel
// transform under way, in the order zhanks made them (its saved list's),
// one per parameter (ln sigma_j, then ln h_j), and the derivative table a
// time transform of it reads.
struct kernel_derivatives {
    int32_t n = 0;
    std::array<std::array<zfloat, 2 * tem_limits::MXLAYER_INL>, MSAVE> d{};
};
struct kernel_table {
    std::vector<float> y, y2;
};

// The splines of a step-off time table: over x = ln t, of t times the value
// (dB/dt or B). Power laws in t are then smooth on the table's 0.2 steps in
// ln t (a spline in t itself left about 1e-3 between them), and the mean over
// an interval is the plain integral of the spline, int y dt = int t y d(ln t).
struct log_splines {
    std::array<double, MTCS> x{}, zv{}, zv2{}, zb{}, zb2{};
};

// The runs that marked a window not computed, counted where a warning per
// run would repeat itself hundreds of times in a line: the program says so
// once, with the count.
struct noise_tally {
    int32_t runs = 0;
    std::set<int32_t> soundings;  // kTrn of those runs, each once
};

struct module_state {
    // Forward-model run (pylfwd).
    float fRadius = 0.0f, fHz0 = 0.0f, fThkMax = 0.0f, fKrScale = 0.0f, fTau = 0.0f;
    float fEps = 1.0E-10f, fXMin = 1.0E-4f, fXMax = 1000.0f;
    int32_t NKern = 0;
    std::array<float, MKERN> fXKern{}, fFKern{}, fF2Kern{};
    // The same table as F - 1, formed without the rounding of 1 + (F - 1):
    // at low frequency the late-time response lives in digits that the
    // float F no longer holds.
    std::array<float, MKERN> fDKern{}, fD2Kern{};
    float fDLast = 0.0f;  // F - 1 of the last direct evaluation
    // Im F of the same table, for the check of the time transform.
    std::array<float, MKERN> fIKern{}, fI2Kern{};
    float fILast = 0.0f;
    // Layer whose half-space the direct evaluation under way takes in
    // closed form (0: none; reference_layer in pylfwd.cpp).
    int32_t iRefLayer = 0;
    bool bKernReady = false;
    zfloat zIwMu{};
    std::array<zfloat, tem_limits::MXLAYER_INL> zK2{};
    float fWLow = 0.0f, fWHigh = 0.0f;
    // Adaptive Hankel transform.
    int32_t iLookup = 1;    // where the next search of the saved abscissae starts (1-based)
    double dY0 = 0.0;       // starting abscissa Y1/B of the last new transform
    // Time tables (fftlags).
    int32_t NTCS = 0;
    std::array<float, MTCS> fTcs{}, fVcs{}, fBcs{};
    log_splines cs;
    // Reference values of the last run's time transform: c, T0 and TM.
    float fC = 0.0f, fT0 = 0.0f, fTM = 0.0f;
    // The check of the last run's window values (pylfwd): the sine
    // transform of Im F less the half-space of conductivity fSigCheck (0:
    // none), whose step-off response the table holds added in closed form.
    float fSigCheck = 0.0f;
    int32_t NTCK = 0;
    std::array<float, MTCS> fTck{}, fVck{};
    log_splines ck;
    // Time tables of the sine-transform variant (fcinl_1d_tem).
    int32_t NTV = 0;
    std::array<float, 128> fTv{}, fVv{}, fBv{};
    log_splines sv;
    // The adaptive transform's saved kernel values, the lagged transforms'
    // caches, pyldvds's work.
    fht_save_store fht_save;
    lag_cache cache_cos, cache_sin;
    kernel_derivatives kd;
    const kernel_table* dv_table = nullptr;
    noise_tally noise;
};

// int_0^inf fun(l) J_iOrder(l B) dl by Anderson's adaptive related-transform
// filtering (order 0 when iOrder is 0, else order 1). tol: relative tail
// truncation; nf: new kernel evaluations; bNew false reuses the kernel
// values saved since the last call with bNew true (same B).
void zhanks(run_state& run, zfloat& z, int32_t iOrder, float B, zkernel fun, float tol, int32_t& nf, bool bNew);

// Lagged-convolution filter sums sum W_k fun(lambda_k e^-u) (cosine, sine);
// first nonzero starts a new lag sequence, later calls step u down by 0.2.
float flagft0(run_state& run, float u, rkernel fun, float tol, int32_t& nterms, int32_t first);
float flagft1(run_state& run, float u, rkernel fun, float tol, int32_t& nterms, int32_t first);

// Step-off dB/dt (ib 0) or B (ib 1) tables on T0..TM rebuilt when first is
// nonzero; returns the value at T1, or the average over T1..T2 when the
// interval is at least 100 float spacings of T1. ik 0 cosine, else sine.
float fftlags(run_state& run, int32_t ib, int32_t ik, rkernel fun, float tol, float tau, float c, float T0, float TM,
              float T1, float T2, int32_t first);

// B(1..n) from the dB/dt spline (T, V, V2): integrated from both ends,
// anchored at B1 and Bn, blended with a cosine weight. The abscissa is the
// spline's own: the time tables pass ln t and t dB/dt.
void dbdt2b_splinequad(int32_t n, const float* T, const float* V, const float* V2, float B1, float Bn, float* B);
void dbdt2b_splinequad(int32_t n, const double* T, const double* V, const double* V2, double B1, double Bn, double* B);

// One forward run for the model and sounding in pyl_data: Vcalc, Bcalc and
// bVcalcNoisy (a run that marks a window is counted in its noise tally).
// ier: the kernel-table spline status (0); 1, with nothing computed, for a
// layer count outside 1..48, a window count outside 1..64, a non-positive
// conductivity, thickness above the basement, loop area, base frequency or
// first window begin, or a negative ramp.
void pylfwd(run_state& run, int32_t& ier);
float fhzloop(run_state& run, float p);
// F - 1 at p = omega tau, from its own table: the kernel of the time
// transform (the cosine transform of the constant 1 vanishes for t > 0).
float fhzloop_dev(run_state& run, float p);
// Im F at p = omega tau less that of the half-space of conductivity
// fSigCheck: the kernel of the check's sine transform.
float fhzloop_check(run_state& run, float p);
zfloat zf3zh(run_state& run, float lambda);
// The Hankel kernel of the direct evaluation under way: lambda (R - r0m)/2,
// r0m the reflection coefficient of a half-space of layer iRefLayer (R
// itself for 0).
zfloat zf3zh_excess(run_state& run, float lambda);
zfloat reflection_excess(run_state& run, float lambda, int32_t m);
void recur(run_state& run, float lambda, zfloat& Z1, zfloat& Z0);
// Late-time dB/dt at the centre of a circular loop of area A on a half-space.
float fpyl_latetime(float area, float sigma, float t);

// ---- derivatives of the last run ----------------------------------------------
// (pyl_fwd1d_dvds.cpp; the layered inversion's Jacobian)

using dv_table = std::array<std::array<float, tem_limits::MXTW_INL>, tem_limits::MXLAYER_INL>;
// dVcalc(i)/d ln fThk(j) into DTHK[j - 1][i - 1] (j = 1..NLayer - 1) and
// dVcalc(i)/d ln fSig(j) into DSIG[j - 1][i - 1] (j = 1..NLayer), i =
// 1..NTW, at the model and sounding of the last pylfwd, whose kernel and
// time tables they reuse (so it must be the last forward run made). ier 1,
// nothing computed, when there was no such run.
void pyldvds(run_state& run, dv_table& DTHK, dv_table& DSIG, int32_t& ier);

// ---- the same response by a reflection kernel and fixed filters --------------
// (nothing in the program calls these; they read the state of the last pylfwd)

// Twin of fftlags on the fixed-filter sine transform of fhed_1d_hz_w.
float fcinl_1d_tem(run_state& run, int32_t ib, float c, float T0, float TM, float T1, float T2, int32_t first);
// -Im H(omega), H = int lambda R(lambda) J1(lambda a) dlambda (2/a times the
// secondary vertical field at the centre per ampere).
float fhed_1d_hz_w(run_state& run, float omega);
// H(omega) of a half-space of conductivity sigma, closed form (series for
// q = a^2 sigma mu0 omega up to 0.45).
void zcinl_hs_hz_w(zfloat& H, float omega, float sigma, float a);
// Layered-earth kernel lambda R(lambda), R the reflection coefficient.
void zhed_1d_hz_kr(const run_state& run, zfloat& K, float lambda);
zfloat zhed_1d_hz_kr_fn(run_state& run, float lambda);
// Diagnostics: kernel comparisons written to FwKernel.csv and FkKernel.csv
// in the current folder; they end the program when a model is loaded.
void check_cinl_hs_tem(run_state& run);
void check_fwkernel(run_state& run);
void check_fkkernel(run_state& run, float omega);
// Smallest and largest of x(1..n), n >= 1.
void minmaxval(int32_t n, std::span<const float> x, float& xmin, float& xmax);

}  // namespace inloop_inversion::pyl_fwd1d
