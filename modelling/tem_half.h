// Closed-form step-off responses of a homogeneous half-space (conductivity
// sigma) for a transmitter loop and receivers on its surface, and the
// special functions they use.
//
// Wire-segment form (the engine's): each side of the loop is a line of
// horizontal electric dipoles; the wire-element kernels are integrated along
// it with nested Gauss–Patterson rules, turned into the engine frame,
// summed, and averaged over the ramp and the windows (temhalfz0). Dipole-area
// form: the loop's area filled with vertical dipoles, integrated over the
// polygon (temhalfz0_vmd; no caller in the program, an independent check of
// the first). Kernels are per ampere (wire elements per metre of wire,
// dipoles per A m^2): -dB/dt in T/s, B in T; SI units throughout.
//
// The kernels and special functions are pure. The integration routines take
// their rules from quad_glq::rule and quad_gpt::rule (leaving the modules'
// current rules as they were) and read nothing else of module scope, so
// receivers may be computed side by side once the mapped rules exist; the
// window routines write one receiver's UVMOD/PTMOD and report through
// log_file (reports only for a loop side of no length or a time sample
// before the end of the ramp).
#pragma once

#include <array>
#include <complex>
#include <cstdint>

#include "modelling/tem_data.h"

namespace tem_half {

using zfloat = std::complex<float>;
using zdouble = std::complex<double>;
using modelling::tem_data::rx_record;
using modelling::tem_data::tx_record;

// ---- special functions ----
float ferf(float x);     // erf, Chebyshev fit of erfc (fractional error < 1.2e-7)
float fbessi0(float x);  // I0 (Abramowitz and Stegun 9.8.1-9.8.2)
float fbessi1(float x);  // I1 (9.8.3-9.8.4)
float fasinh(float x);
// ber, bei, ker, kei of orders 0 and 1 at x (series below 8, asymptotic
// above); zeros for x <= 0 and for NaN.
void kelvin(double x, std::array<double, 8>& DKELVIN);
// I0 K0 and I1 K1 at w = x(1 + i); for x <= 40 also I0, I1, K0, K1 (the four
// are left as they were above 40, where ZI2K2 receives I2 K2 instead).
void besselik(float x, zfloat& ZI0K0, zfloat& ZI1K1, zdouble& ZI0, zdouble& ZI1, zdouble& ZK0, zdouble& ZK1,
              zfloat* ZI2K2 = nullptr);

// ---- wire-element kernels (horizontal electric dipole along the wire) ----
float fvyhedhalfz0(float r, float t, float sigma);           // across-wire -dB/dt
float fvzhedhalfz0(float y, float r, float t, float sigma);  // vertical -dB/dt, y across offset
float fbyhedhalfz0(float r, float t, float sigma);           // across-wire B
float fbzhedhalfz0(float y, float r, float t, float sigma);  // vertical B

// ---- central loop, late times, frequency domain ----
float fvzinlhalfz0(float a, float t, float sigma);  // -dH/dt at the centre of a circular loop of radius a
float fvzlatetime(float t, float sigma);            // late-time -dBz/dt of a unit dipole
float fbzlatetime(float t, float sigma);            // late-time Bz
zfloat zhrvmdhalfz0(float r, float sigma, float omega);  // radial H of a unit dipole
zfloat zhzvmdhalfz0(float r, float sigma, float omega);  // vertical H less its static value

// ---- vertical-dipole kernels (dipole-area form) ----
float fvrvmdhalfz0(float r, float t, float sigma);
float fvzvmdhalfz0(float r, float t, float sigma);
float fbrvmdhalfz0(float r, float t, float sigma);
float fbzvmdhalfz0(float r, float t, float sigma);

// ---- segment and area integrals at one time ----
// Along a segment from P0 to P1 at across coordinate Q (receiver-centred
// segment frame): (along = 0, across, vertical).
void v_hedhalfz0(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out);
void b_hedhalfz0(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out);
void v_hedhalfz01(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out);
void b_hedhalfz0quad(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out);
// Over the loop polygon (x, y, z of the engine frame).
void v_vmdhalfz0(const tx_record& tx, const rx_record& rx, float t, float sigma, std::array<float, 3>& out);
void b_vmdhalfz0(const tx_record& tx, const rx_record& rx, float t, float sigma, std::array<float, 3>& out);
// Crossings (0, 1 or 2, ascending) of the line at y with a convex polygon.
void polygon_xedge(int32_t n, const std::array<std::array<float, 2>, 4>& FPLYXY, float y, int32_t& NXEDGE,
                   std::array<float, 2>& FXEDGE);

// ---- one receiver over its windows ----
// Mean over the window and the ramp of the step-off response: UVMOD (coil
// voltage, uV/A) and PTMOD (pT/A) of windows 1..NTW. Status 0, or 1 after a
// time sample at or before the end of the ramp was reported (the receiver's
// later windows are then not computed).
void temhalfz0(const tx_record& tx, rx_record& rx, float sigma, int32_t& status);
void temhalfz01(const tx_record& tx, rx_record& rx, float sigma, int32_t& status);  // fixed 9-point rule, UVMOD only
void temhalfz0_vmd(const tx_record& tx, rx_record& rx, float sigma, int32_t& status);

// Gauss–Legendre point count of a window's average: 3 when 20 w <= c, 5 when
// 10 w <= c, else 9 (w the larger of the half-width and the half-ramp, c the
// window centre).
int32_t window_rule_points(float w, float c);

}  // namespace tem_half
