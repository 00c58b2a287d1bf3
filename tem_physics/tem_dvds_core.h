// Internal to the tem_dvds sources: the textbook complex arithmetic of the TE
// recursion (one frequency, or two side by side), the window integration in
// two steps, and the work tables of a sounding's threads.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/fortran_format.h"
#include "numerics/cspline.h"
#include "tem_physics/tem_dvds.h"

namespace tem_dvds::core {

using zdouble = std::complex<double>;

// One line written with a Fortran edit format.
std::string fmt(std::string_view format, std::initializer_list<fortran_format::value> values);

// Complex products and quotients by the textbook formulas, without the
// scaling or the recovery from overflow of the library operators, so that
// every platform forms the recursion the same way.
inline zdouble mul(zdouble a, zdouble b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline zdouble div(zdouble a, zdouble b) {
    const double d = b.real() * b.real() + b.imag() * b.imag();
    return {(a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d};
}
// Principal square root (real part >= 0; on the negative real axis the sign
// of the imaginary part chooses the side), without the library's rescaling.
inline zdouble psqrt(zdouble z) {
    const double a = z.real(), b = z.imag();
    const double m = std::sqrt(a * a + b * b);
    if (a >= 0.0) {
        const double re = std::sqrt(0.5 * (m + a));
        return {re, re > 0.0 ? 0.5 * b / re : 0.0};
    }
    const double im = std::sqrt(0.5 * (m - a));
    return {0.5 * std::fabs(b) / im, std::copysign(im, b)};
}

// e^z as exp(Re z) (cos Im z, sin Im z): the library's complex exponential
// forms the same products for the finite, non-positive real parts the
// recursion takes, behind a classification of its argument that costs as much
// as the real exponential.
inline zdouble cexp(zdouble z) {
    const double e = std::exp(z.real());
#ifdef __GLIBC__
    double s, c;
    ::sincos(z.imag(), &s, &c);  // the library's own pair, the one its complex exponential takes
    return {e * c, e * s};
#else
    return {e * std::cos(z.imag()), e * std::sin(z.imag())};
#endif
}

// The same arithmetic on two frequencies at once: their real parts in one
// vector, their imaginary parts in another. A vector operation rounds each
// element exactly as the scalar operation would, and one vector division or
// square root costs the divider no more than a scalar one.
typedef double dpair __attribute__((vector_size(16)));
struct zpair {
    dpair re, im;
};
inline zdouble lane(const zpair& z, int32_t l) { return {z.re[l], z.im[l]}; }
inline void set_lane(zpair& z, int32_t l, zdouble v) {
    z.re[l] = v.real();
    z.im[l] = v.imag();
}
inline zpair operator+(zpair a, zpair b) { return {a.re + b.re, a.im + b.im}; }
inline zpair operator-(zpair a, zpair b) { return {a.re - b.re, a.im - b.im}; }
inline zpair operator-(zpair a) { return {-a.re, -a.im}; }
inline zpair operator*(double s, zpair a) { return {s * a.re, s * a.im}; }  // s z
inline zpair operator+(double s, zpair a) { return {s + a.re, a.im}; }      // s + z
inline zpair operator-(zpair a, double s) { return {a.re - s, a.im}; }      // z - s
inline zpair operator-(double s, zpair a) { return {s - a.re, -a.im}; }     // s - z
inline zpair mul(zpair a, zpair b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline zpair div(zpair a, zpair b) {
    const dpair d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline dpair vsqrt(dpair x) {
#ifdef __SSE2__
    return _mm_sqrt_pd(x);
#else
    return dpair{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}
// psqrt of both; lane by lane when a real part is negative (or not a number).
inline zpair psqrt(zpair z) {
    const dpair a = z.re, b = z.im;
    if (!(a[0] >= 0.0 && a[1] >= 0.0)) {
        zpair r;
        for (int32_t l = 0; l < 2; ++l) set_lane(r, l, psqrt(lane(z, l)));
        return r;
    }
    const dpair m = vsqrt(a * a + b * b);
    const dpair re = vsqrt(0.5 * (m + a));
    const dpair zero{};
    return {re, re > zero ? 0.5 * b / re : zero};
}

// The terms of the recursions, formed ahead of the climb for two frequencies
// side by side (one in both lanes when n is 1): vertical wavenumbers, layer
// factors e^(-2hu), interface coefficients. Each lane stops at its own
// deepest layer; what a lane holds beyond it is never read.
struct layer_terms {
    std::array<zpair, MLAYER> u, E, r;
    std::array<int32_t, 2> last;  // 0-based deepest layer that matters
    std::array<bool, 2> cut;      // a layer above the bottom hides the ones below it
};
// The same terms with what the derivatives need besides.
struct dvds_terms {
    std::array<zpair, MLAYER> ZU, ZDUDS, Z2UH, E, r, q, ZGM, ZDG;
    std::array<int32_t, 2> last;  // 0-based deepest layer that matters
    std::array<bool, 2> cut;      // a layer above the bottom hides the ones below it
};
inline constexpr int32_t kLanes = 8;  // frequencies the recursions take side by side
// The terms of kLanes frequencies in pairs, and of the derivatives' half as
// many (they take twice the room). Kept from one call to the next by their
// thread: constructing them would clear them.
struct recursion_terms {
    std::array<layer_terms, kLanes / 2> climb;
    std::array<dvds_terms, kLanes / 4> dvds;
};

// The layered correction R - r0 of the TE recursion at wavenumber k (its
// unrounded form, ztekernel's value), and the same with its derivatives d(j)
// with respect to ln sigma_j. With ref > 0 (0-based) the plural forms give
// R - r_ref, the correction to the half-space of layer ref instead. The plural forms take `count` frequencies at
// once, frequency f's ZG2 at zg2 + f * MLAYER and its derivatives at
// d + f * MLAYER; every frequency gets the bits it would get on its own. They
// form their terms in `terms`, or in terms of their own when it is null.
zdouble te_correction(double k, int32_t N, const zdouble* zg2, const double* thk);
void te_corrections(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                    int32_t ref = 0, recursion_terms* terms = nullptr);
void te_corrections_dvds(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                         zdouble* d, int32_t ref = 0, recursion_terms* terms = nullptr);

// tem_tww_txwf in two steps: what the sample times, the waveform and the
// windows decide (limits, logarithms, the spline pieces each integral
// covers, whether the transient is long enough), then the integration of a
// step response sampled at those times, with the bits and the reports of
// the single routine. The forward model plans once per model and applies
// the plan to the step response of every wavenumber and layer. The sample
// times step by 0.15 in ln t (the sine filter's step), or by `step`.
template <class T>
struct tww_plan {
    // The mean of the response over [a, b]: the spline's integral over the
    // span divided by its length, or, for a span too short to tell from an
    // instant (a vertical switch, a window of no width), the value at its
    // middle.
    struct span_integral {
        cspline::dx_quad_plan<T> q;
        T factor{};  // current step of the waveform segment (convolution only)
        T span{};    // b - a
        T at{};      // the instant of a span too short, else 0
        T x_at{};    // its logarithm
    };
    int32_t nts = 0, ntw = 0;
    int32_t G = 0;               // samples of the convolved transient
    int32_t segments = 0;        // waveform segments per convolved sample
    bool too_short = false;      // the samples end before the last window: refused
    bool drop_waveform = false;  // the convolved transient does: plain step response
    T x0{};                      // ln of the first time
    T dx{};                      // the step of the times in ln t
    std::vector<T> times;
    std::vector<span_integral> conv;     // G * segments in use
    std::vector<span_integral> windows;  // ntw in use
    size_t nconv = 0, nwindows = 0;
};
void plan_tww(int32_t NTS, std::span<const double> DTSA, int32_t NTXWF, std::span<const float> FTXWFTS,
              std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE,
              tww_plan<double>& plan, double step = 0.15);
void apply_tww(const tww_plan<double>& plan, std::span<const double> DTDKR, std::span<float> FTDTWKR, int32_t& ierr,
               tem_physics::reports* messages);
// The same window values kept in 8 bytes.
void apply_tww(const tww_plan<double>& plan, std::span<const double> DTDKR, std::span<double> window, int32_t& ierr,
               tem_physics::reports* messages);

// What every wavenumber of one evaluation shares, formed from the model once.
struct model_terms {
    // i omega mu0 sigma_j of every frequency, frequency-major.
    std::array<zdouble, (MF + 1) * MLAYER> zg2;
    // mu0 times the largest conductivity of the model.
    double mu_sigma_max = 0.0;
    // The layer whose half-space the correction is taken to (0-based).
    int32_t ref = 0;
};

// The work tables of one thread of a sounding: those of the kernel tables'
// rows, of the recursions, and the transform results of the window the thread
// transformed last (any kernel), which the per-distance routines read until
// its next transform. The loop routines transform their windows on several
// threads at once, each into its own.
struct thread_tables {
    bool caller = false;  // the caller's thread, whose transforms write FRS

    // Rows of the kernel tables.
    std::array<double, MF + 1> dfte;                       // samples of one wavenumber
    std::array<std::array<double, MF + 1>, MLAYER> ddfds;  // per layer
    std::array<zdouble, MF + 1> zf;                        // corrections of one wavenumber
    std::array<zdouble, kLanes * MLAYER> zdfmds;           // derivatives of kLanes frequencies
    std::array<double, 2 * MTS> times, values;             // on the sine filter's step, or on half of it
    std::array<double, MTS> half_times, half_values;
    std::array<double, MTW> window;
    tww_plan<double> plan;  // the window integration, planned at the first transform of a model
    uint64_t planned = 0;   // the evaluation the plan belongs to
    recursion_terms terms;

    // The per-distance tables hold 2 NRS - 1 entries, at Rmin e^(0.1 (j - 1)):
    // the distance grid and the distances halfway between (in ln r) its points,
    // so that the splines through them follow fields falling like r^-4 to a
    // part in ten thousand; for a distant receiver 4 NRS - 3 entries, e^0.05
    // apart. The quadratics c1 + r (c2 + r c3) stand for distances up to
    // Rmin; they pass through the grid's own first points. From the transform
    // on to the loop's sum they hold 8 bytes: the sides' fields near the
    // centre at late times cancel to a part in ten thousand and more.
    table FHEDVZ{}, FHEDVZ2{}, FHEDV0{}, FHEDV02{}, FHEDV1{}, FHEDV12{}, FVMDVR{}, FVMDVR2{}, FVMDVZ{}, FVMDVZ2{};
    std::array<double, 3> FHEDVZC{}, FHEDV0C{}, FHEDV1C{}, FVMDVRC{}, FVMDVZC{};
    // The samples handed to the filter: one window's kernel, times a power of
    // the wavenumber; and those of the grid and the halves together.
    std::array<double, MKR + 1> FFDKR{};
    std::array<double, 2 * MKR + 1> FFDKRF{};
    // The distances of the per-distance tables: the grid FRS and the points
    // halfway between (or, for the farthest receivers, a quarter of the grid's
    // step apart), and the logarithm of the first; the points per grid step,
    // the step of the tables in ln r, the points the splines take and the
    // points the transforms wrote.
    table FRSF{};
    double FLNRF = 0.0;
    int32_t FSTRIDE = 2, FCOUNT = 0, FNOUT = 0;
    double FSTEPF = 0.1;
};

}  // namespace tem_dvds::core
