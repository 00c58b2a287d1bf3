// Singular value decomposition (LINPACK style, single precision) and the
// strided level-1 vector kernels it is built from.
//
// Vectors are the caller's arrays; element k of a strided vector lies at
// position 1 + (k-1)*inc for inc >= 0 and at 1 + (n-k)*|inc| for inc < 0
// (positions count from 1, so position 1 is span index 0). Matrices are
// stored by columns with an explicit leading dimension.
#pragma once

#include <cstdint>
#include <span>

namespace svd_math {

// Exchanges element k of x with element k of y, k = 1..n.
void sswap(int32_t n, std::span<float> x, int32_t incx, std::span<float> y, int32_t incy);

// y(k) := y(k) + sa*x(k); nothing is touched when sa == 0.
void saxpy(int32_t n, float sa, std::span<const float> x, int32_t incx, std::span<float> y,
           int32_t incy);

// x(k) := sa*x(k) for every increment, zero and negative ones included.
void sscal(int32_t n, float sa, std::span<float> x, int32_t incx);

// Plane rotation: on return a holds r, b the reconstruction value w, c and s
// the rotation with c*a + s*b = r and c*b - s*a = 0 for the input a, b.
void srotg(float& a, float& b, float& c, float& s);

// For each k: (x(k), y(k)) := (c*x(k) + s*y(k), c*y(k) - s*x(k)).
void srot(int32_t n, std::span<float> x, int32_t incx, std::span<float> y, int32_t incy, float c,
          float s);

// Sum of x(k)*y(k), k = 1..n in order, in single precision.
float sdot(int32_t n, std::span<const float> x, int32_t incx, std::span<const float> y,
           int32_t incy);

// Euclidean norm in two passes, each element divided by the largest magnitude.
float snrm2(int32_t n, std::span<const float> x, int32_t incx);

// Largest magnitude of the strided elements (a NaN never replaces the running
// maximum; a NaN first element stays the result).
float samax(int32_t n, std::span<const float> x, int32_t incx);

// Reduces the n x p matrix x (leading dimension ldx) to diagonal form.
//   s: min(n+1, p) singular values, descending; e: p reals (superdiagonal);
//   u: ldu x ncu left vectors when the tens digit of job is non-zero
//      (ncu = min(n, p) for a tens digit above 1, else n);
//   v: ldv x p right vectors when the units digit of job is non-zero;
//   work: n reals of scratch.
// info = 0 on success; m > 0 when the trailing part of order m did not converge
// in 30 QR steps; -1 when the sizes are unusable (n or p below 1, a leading
// dimension too small, an array too short), in which case nothing is computed.
void ssvdc(std::span<float> x, int32_t ldx, int32_t n, int32_t p, std::span<float> s,
           std::span<float> e, std::span<float> u, int32_t ldu, std::span<float> v, int32_t ldv,
           std::span<float> work, int32_t job, int32_t& info);

}  // namespace svd_math
