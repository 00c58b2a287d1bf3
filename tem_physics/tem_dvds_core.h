// Internal to the tem_dvds sources: reports, the textbook complex arithmetic
// of the TE recursion (one frequency, or two side by side), the window
// integration in two steps, and the checks every entry routine makes first.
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

// One report through the error file and box: lines 1..n of the message buffer.
void report(std::initializer_list<std::string> lines);
// The messages of a half-space or window routine, reported in order.
void report(const tem_physics::reports& messages);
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

// The layered correction R - r0 of the TE recursion at wavenumber k (its
// unrounded form, ztekernel's value), and the same with its derivatives d(j)
// with respect to ln sigma_j. With ref > 0 (0-based) the plural forms give
// R - r_ref, the correction to the half-space of layer ref instead. The plural forms take `count` frequencies at
// once, frequency f's ZG2 at zg2 + f * MLAYER and its derivatives at
// d + f * MLAYER; every frequency gets the bits it would get on its own.
zdouble te_correction(double k, int32_t N, const zdouble* zg2, const double* thk);
inline constexpr int32_t kLanes = 8;  // frequencies the recursions take side by side
void te_corrections(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                    int32_t ref = 0);
void te_corrections_dvds(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                         zdouble* d, int32_t ref = 0);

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
    int32_t G = 0;           // samples of the convolved transient
    int32_t segments = 0;    // waveform segments per convolved sample
    bool too_short = false;  // the samples end before the last window: refused
    bool drop_waveform = false;  // the convolved transient does: plain step response
    T x0{};                  // ln of the first time
    T dx{};                  // the step of the times in ln t
    std::vector<T> times;
    std::vector<span_integral> conv;     // G * segments in use
    std::vector<span_integral> windows;  // ntw in use
    size_t nconv = 0, nwindows = 0;
};
void plan_tww(int32_t NTS, std::span<const double> DTSA, int32_t NTXWF, std::span<const float> FTXWFTS,
              std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE,
              tww_plan<double>& plan, double step = 0.15);
// Its messages go to `messages`, none when that is null.
void apply_tww(const tww_plan<double>& plan, std::span<const double> DTDKR, std::span<float> FTDTWKR,
               int32_t& ierr, tem_physics::reports* messages);
// The same window values kept in 8 bytes.
void apply_tww(const tww_plan<double>& plan, std::span<const double> DTDKR, std::span<double> window, int32_t& ierr,
               tem_physics::reports* messages);

// fn(0) .. fn(count - 1) on the threads of set_threads, the caller's among
// them; returns when all are done. Each index runs whole on one thread.
void parallel_for(int32_t count, const std::function<void(int32_t)>& fn);
// True on the threads parallel_for starts, false on the caller's.
bool on_worker();

// tem_fwd_layers, with the table halfway between the wavenumbers besides
// when `halves`, and with `fine` each row's step response on half the sine
// filter's step in ln t (by its half-step twin, from the same frequency
// samples): the early step responses of the wavenumbers that reach a
// distant receiver fall off too steeply in ln t for a spline through points
// e^0.15 apart, a part in a million of the kernel's peak that the sum over
// the wavenumbers at 300 m raises a hundredfold. And tem_dvds_layers.
void kernel_tables(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, bool halves,
                   int32_t& ierr, bool fine = false);
void derivative_kernel_tables(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                              int32_t& ierr);

// The layer (1-based) of the model in use whose half-space every response
// takes in closed form, the kernels only the layering's excess over it: the
// top layer, or the first below skins thin against their wavelength at the
// first window when it is a tenth as conductive as the top layer or less.
// Under such a skin the response falls far below the top
// layer's half-space (a 0.1 m skin of 64 ohm-m over 98,700 ohm-m: a part in
// 500,000 of it at 1.4 ms), and a correction that cancels it leaves the
// transforms' errors as the result.
int32_t reference_layer();
// The same for a model not yet checked (NLayer layers of FLYRRES, FLYRTHK).
int32_t reference_layer(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK);

// Counts the changes of the derivative table FDFDSKR (sounding::derivative_tables).
inline uint64_t& derivative_tables = S.derivative_tables;

// The window count a caller passes must lie within the windows the set-up
// kept and within the caller's array: otherwise the tag and the count line
// are reported and false returned.
bool window_count_ok(const char* tag, int32_t ntw, std::size_t capacity);
// Model checks of the step-response routines (tag "TEM_Fwd_Layers.ERROR" or
// "TEM_dVdS_Layers.ERROR"): a set-up in force, the layer count, resistivities
// and thicknesses. Stores NL, DSIG and DTHK as far as the model passes.
bool accept_model(const char* tag, int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK);

}  // namespace tem_dvds::core
