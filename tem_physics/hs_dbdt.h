// Closed-form step-off responses of a homogeneous half-space.
//
// Conventions shared by every routine here:
// - SI units: metres, seconds after the end of the turn-off, S/m. mu0 is the
//   4-byte 1.2566371E-6 (the coincident-loop forms use 1.256637E-6).
// - A response is dB/dt in T/s per ampere for a step turn-off; the
//   coincident-loop routines return the loop voltage in V/A instead. Callers
//   multiply by 1E9 for nV/(A m^2) and divide coincident voltages by the area.
// - Every routine returning a response v also returns dv = sigma * dv/dsigma,
//   the derivative with respect to ln(sigma).
// - Below loop level the routines take the diffusion scale d = t/(mu0 sigma)
//   in m^2, or theta = sqrt(mu0 sigma / (4 t)) = 0.5/sqrt(d) in 1/m.
// - Loop frame: a rectangle Lx by Ly centred at the origin, the receiver at
//   (x, y) in the loop's axes; the current runs +x along y = -Ly/2, +y along
//   x = +Lx/2, -x along y = +Ly/2 and -y along x = -Lx/2, so the vertical
//   response is positive at the loop centre.
// - Preconditions (t > 0, sigma > 0, sides and radius > 0) are the callers'.
//
// The engine adds routines of its own under tem_physics::hs_dbdt
// (tem_physics/hs_dbdt_engine.h); those that share a name with routines here
// (fxl_hs_step, vx_loop, vy_loop) are different routines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace hs_dbdt {

// ---- special functions ---------------------------------------------------

float ferf(float x);
double d8erf(double x);
float fbessi0(float x);
float fbessi1(float x);
// Scaled forms e^-|x| I0(x), e^-|x| I1(x); meant for |x| >= 3.75 only.
float fexpbessi0(float x);
float fexpbessi1(float x);
// Euler transformation of an alternating series, fed one term per call with
// n = 1, 2, ...; the first call re-initialises sum, nterm and FWRK. FWRK
// must hold at least n entries (FWRK[0] is the first).
void seriesr4euler(float& sum, float term, int32_t n, int32_t& nterm, std::span<float> FWRK);

// ---- wire segments and the horizontal electric dipole -----------------------

// Current element at (x, y) relative to the receiver: y component per unit
// current and unit length.
void vy_xhd(float x, float y, float t, float d, float& vy, float& dvy);
float fvy_xhd(float x, float y, float t, float d);
// Wire on the line at offset yw, from along-coordinate xa to xb.
void vy_wire(float xa, float xb, float yw, float t, float d, float& vy, float& dvy);
void vy_wire0(float xa, float xb, float yw, float t, float d, float& vy, float& dvy);
// Vertical response of the half segment from the foot of the perpendicular
// (offset h) to along-coordinate s; odd in s and in h.
void vz_wirer4(float s, float h, float sigma, float d, float& vz, float& dvz);
void vz_wirer8(float s, float h, float sigma, float d, float& vz, float& dvz);
float fvz_wirer4(float s, float h, float sigma, float d);
float fvz_wirer8(float s, float h, float sigma, float d);

// ---- loops as areas of vertical magnetic dipoles ------------------------------

// Nine-point Gauss-Legendre rule on [0, 1] (Abramowitz and Stegun 25.4).
inline constexpr std::array<float, 9> FWX9 = {
    0.015919880246186955f, 0.081984446336682102f, 0.19331428364970480f,
    0.33787328829809554f,  0.5f,                  0.66212671170190446f,
    0.80668571635029520f,  0.91801555366331790f,  0.98408011975381304f};
inline constexpr std::array<float, 9> FWW9 = {
    0.040637194180787205f, 0.090324080347428702f, 0.13030534820146773f,
    0.15617353852000142f,  0.16511967750062989f,  0.15617353852000142f,
    0.13030534820146773f,  0.090324080347428702f, 0.040637194180787205f};

void vxy_vmdloop(float x, float y, float Lx, float Ly, float t, float sigma,
                 float& vx, float& dvx, float& vy, float& dvy);
void vz_vmdloop(float x, float y, float Lx, float Ly, float t, float sigma, float& vz, float& dvz);
void vr_vmdhalf(float r, float theta, float& kr, float& dkr);
void vz_vmdhalf(float r, float theta, float& kz, float& dkz);
float fvz_vmdloop(float x, float y, float Lx, float Ly, float t, float sigma);
float fvz_vmdhalf(float r, float theta);
// Centre of a circular loop of radius R (T/s per A).
float fvz_inl_hs_step(float R, float t, float sigma);
// Coincident circular loop of radius R (V/A).
float fvz_col_hs_step(float R, float t, float sigma);

// ---- loops -------------------------------------------------------------------

// Magnitude of the components whose flag (x, y, z) is non-zero.
void fxl_hs_step(float x, float y, float Lx, float Ly, float t, const std::array<int32_t, 3>& icmp,
                 float sigma, float& V, float& dV);
void vx_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vx, float& dvx);
void vy_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vy, float& dvy);
void vz_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vz, float& dvz);
// Vertical response at the centre of a rectangular loop.
void inl_hs_step(float Lx, float Ly, float t, float sigma, float& vz, float& dvz);
// Voltage per ampere in a loop coinciding with a circular loop of radius R.
void col_hs_step(float R, float t, float sigma, float& V, float& dV);

namespace detail {
// The rational erfc fit for a >= 0 (0 from 8 on), 4-byte.
float erfc_fit(float a);
// Romberg integration of vy_xhd along a wire, 8 levels at most. A level is
// accepted when the value (and with `both` the derivative) changed by at
// most 1E-5 relative, the denominators holding floor * spacing, or when the
// step falls below 10 spacings of xa; on_level, when set, sees each level
// (J, step, the two relative changes, new points).
void romberg_wire(float xa, float xb, float yw, float t, float d, bool both, float floor,
                  const std::function<void(int, float, float, float, int)>& on_level, float& vy, float& dvy);
// A wire integrator of the form of vy_wire.
using wire_fn = void (*)(float xa, float xb, float yw, float t, float d, float& v, float& dv);
// One horizontal component (comp 0 x, 1 y) of a rectangular loop: the two
// sides across it integrated by `wire`, or the dipole-area integral once the
// receiver lies beyond reach*Lx or reach*Ly from the centre.
void horizontal_loop(int comp, float reach, wire_fn wire, float x, float y, float Lx, float Ly, float t,
                     float sigma, float& v, float& dv);
// vz_loop from the loop's sides at any position (vz_loop takes the
// dipole-area integral beyond Lx or Ly from the centre).
void vz_loop_wires(float x, float y, float Lx, float Ly, float t, float sigma, float& vz, float& dvz);
}  // namespace detail

}  // namespace hs_dbdt
