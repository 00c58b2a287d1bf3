// Complex multiply and divide written out, for the engine's hot kernels:
// the library's operators follow C Annex G (NaN recovery, scaling), which
// costs a call per operation. Inputs here are finite or the results are
// discarded by the callers' exponent guards.
#pragma once

#include <cmath>
#include <complex>

namespace modelling::zops {

template <class R>
inline std::complex<R> mul(std::complex<R> a, std::complex<R> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

template <class R>
inline std::complex<R> div(std::complex<R> a, std::complex<R> b) {
    const R d = b.real() * b.real() + b.imag() * b.imag();
    return {(a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d};
}

template <class R>
inline std::complex<R> inv(std::complex<R> b) {
    const R d = b.real() * b.real() + b.imag() * b.imag();
    return {b.real() / d, -b.imag() / d};
}

// Principal square root (real part >= 0); the kernels' arguments are far
// from overflow, so |z| needs no scaling.
template <class R>
inline std::complex<R> sqrt(std::complex<R> z) {
    const R a = z.real(), b = z.imag();
    const R m = std::sqrt(a * a + b * b);
    if (m == R(0)) return {R(0), b};
    const R t = std::sqrt((std::fabs(a) + m) / R(2));
    if (a >= R(0)) return {t, b / (R(2) * t)};
    return {std::fabs(b) / (R(2) * t), std::copysign(t, b)};
}

template <class R>
inline std::complex<R> exp(std::complex<R> z) {
    const R e = std::exp(z.real());
    return {e * std::cos(z.imag()), e * std::sin(z.imag())};
}

}  // namespace modelling::zops
