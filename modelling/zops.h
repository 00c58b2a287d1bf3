// Complex multiply and divide written out, for the engine's hot kernels:
// the library's operators follow C Annex G (NaN recovery, scaling), which
// costs a call per operation. Inputs here are finite or the results are
// discarded by the callers' exponent guards.
#pragma once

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

}  // namespace modelling::zops
