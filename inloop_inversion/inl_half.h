// Closed-form step-off response of a homogeneous half-space at the centre of
// a horizontal transmitter loop on its surface (in-loop configuration), per
// ampere of transmitter current, all in 4-byte reals and SI units:
// a loop radius (m; callers pass the radius of the circle of equal area),
// t time after the step turn-off (s), sigma conductivity (S/m).
// B is in T/A; V = -dB/dt in T/(s A), positive for a decaying field.
// Derivatives are logarithmic: DB = sigma dB/dsigma, DV = sigma dV/dsigma.
// Nothing here keeps state; a and sigma must be positive.
//
// Where a routine computes exactly what a shared half-space routine does
// (the circular-loop V, the rectangular loop and its wire segments, the V
// depth sensitivity, the error function fit) that routine serves.
#pragma once

#include <complex>

namespace inloop_inversion::inl_half {

// B at the loop centre; B0 = mu0/(2a) for t below 1E-8.
float fcinl_bhs_step(float a, float t, float sigma);
void cinl_bhs_step(float a, float t, float sigma, float& B, float& DB);

// V at the loop centre; 0 for t < 0, 3/(a^3 sigma) for 0 <= t <= 1E-8.
float fcinl_vhs_step(float a, float t, float sigma);
// V and DV; t > 0 is the caller's.
void cinl_vhs_step(float a, float t, float sigma, float& V, float& DV);

// V and DV at the centre of an Lx by Ly loop from its wire segments.
void rinl_vhs_step(float Lx, float Ly, float t, float sigma, float& V, float& DV);
// One half-side: a wire parallel to x at perpendicular distance y from the
// receiver, from abscissa x to the foot of the perpendicular; c = t/(mu0 sigma) in m^2.
void vz_wirer4(float x, float y, float sigma, float c, float& V, float& DV);

// Cumulative depth sensitivity of V and of B down to depth d, functions of
// u = theta d (theta = sqrt(mu0 sigma/(4t))): -1 at the surface, 0 deep down.
float fvmd_vfrechet(float theta, float d);
float fvmd_bfrechet(float theta, float d);

// The centre field of a circular loop on a half-space in the frequency
// domain, less its direct-current value and over that value, at
// x = a/skin depth (x^2 = omega mu0 sigma a^2/2), in 8-byte reals (the
// forward model takes half-spaces from it): 0 at x = 0, -1 as x grows.
std::complex<double> dcinl_hs_kernel(double x);
// V at the loop centre, exactly, in 8-byte reals (its series below u = 0.5,
// where the closed form cancels); t > 0.
double dcinl_vhs_step(double a, double t, double sigma);

// The rational erfc fit (fractional error below 1.2E-7), exactly 0 from 8 on;
// ferf = 1 - ferfc.
float ferfc(float x);
float ferf(float x);

}  // namespace inloop_inversion::inl_half
