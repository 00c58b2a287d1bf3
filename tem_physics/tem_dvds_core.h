// Internal to the tem_dvds sources: reports, the textbook complex arithmetic
// of the TE recursion, and the checks every entry routine makes first.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/fortran_format.h"

namespace tem_dvds::core {

using zdouble = std::complex<double>;

// One report through the error file and box: lines 1..n of the message buffer.
void report(std::initializer_list<std::string> lines);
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

// The layered correction R - r0 of the TE recursion at wavenumber k (its
// unrounded form, ztekernel's value), and the same with its derivatives d(j)
// with respect to ln sigma_j.
zdouble te_correction(double k, int32_t N, const zdouble* zg2, const double* thk);
void te_correction_dvds(double k, int32_t N, const zdouble* zg2, const double* thk, zdouble& value, zdouble* d);

// The window count a caller passes must lie within the windows the set-up
// kept and within the caller's array: otherwise the tag and the count line
// are reported and false returned.
bool window_count_ok(const char* tag, int32_t ntw, std::size_t capacity);
// Model checks of the step-response routines (tag "TEM_Fwd_Layers.ERROR" or
// "TEM_dVdS_Layers.ERROR"): a set-up in force, the layer count, resistivities
// and thicknesses. Stores NL, DSIG and DTHK as far as the model passes.
bool accept_model(const char* tag, int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK);

}  // namespace tem_dvds::core
