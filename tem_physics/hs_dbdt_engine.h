// The engine's additions to the half-space responses: its own horizontal loop
// components (wire sums by nested Clenshaw-Curtis quadrature, switching to
// the dipole-area forms beyond three quarters of a side), the other wire
// quadratures, the complementary error function, and the half-space response
// over time windows with the transmitter waveform, as the layered-earth
// forward model needs it.
//
// Conventions are those of hs_dbdt (SI units, responses per ampere for a
// step turn-off, derivatives with respect to ln sigma, the loop frame). The
// routines named like routines of hs_dbdt (fxl_hs_step, vx_loop, vy_loop)
// are different routines; the engine calls these.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/log_file.h"
#include "tem_physics/hs_dbdt.h"
#include "tem_physics/kernel_report.h"

namespace tem_physics::hs_dbdt {

// The nine-point Gauss-Legendre rule on [0, 1] of the wire quadrature.
inline constexpr const std::array<float, 9>& FGQX = ::hs_dbdt::FWX9;
inline constexpr const std::array<float, 9>& FGQW = ::hs_dbdt::FWW9;

// ---- wire quadratures of the dipole kernel ::hs_dbdt::vy_xhd ---------------

void vy_wireccq(float xa, float xb, float yw, float t, float d, float& v, float& dv);
void vy_wiregq(float xa, float xb, float yw, float t, float d, float& v, float& dv);
// NWireRQCalls is the caller's count of calls so far: the first 60 calls
// hand their trace of the quadrature to say (for the log file alone).
void vy_wirerq(float xa, float xb, float yw, float t, float d, float& v, float& dv, int32_t& NWireRQCalls,
               const log_file::report_to& say);
// Vertical response of the wire at offset h from along-coordinate sa to sb.
void vz_wire(float sa, float sb, float h, float sigma, float d, float& vz, float& dvz);

float ferfc(float x);
// dBz/dt at distance R from a unit vertical dipole on the surface (0 for R theta > 60).
float fvzvmdhalfz0(float R, float theta, float sigma);

// ---- loop components ------------------------------------------------------------

void vx_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vx, float& dvx);
void vy_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vy, float& dvy);
// The three components at a receiver about the loop, with flags of those
// computed for that position.
void fxl_hs_step(float x, float y, float Lx, float Ly, float t, float sigma, std::array<bool, 3>& BVCMP,
                 std::array<float, 3>& FVM, std::array<float, 3>& FDVMDS);

// ---- responses over time windows --------------------------------------------------

// Convolves a step response sampled at FTSA (ln step FDX) with the reversed
// waveform (FTXWFTS times before the turn-off end, FTXWFIS currents) and
// averages it over the windows [FTWB, FTWE]. FVSTRNS gets NTW values; on a
// transient too short for the windows every entry of FVSTRNS is 0 and ierr 1.
// The routines from here on add their messages to `messages`, for the
// caller to report.
void tem_hs_tw_txwf(int32_t NTS, std::span<const float> FTSA, std::span<const float> FVSA, float FDX,
                    int32_t NTXWF, std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                    std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FVSTRNS,
                    int32_t& ierr, tem_physics::reports& messages);

// The distance from a receiver at (x, y) to the nearest point of the loop
// (0 inside it).
double loop_gap(float x, float y, float Lx, float Ly);
// A receiver more than the loop's shorter side from the loop. Its fields
// are there, at early times, steep in the time and in the distance, and the
// differences of a half-space part and a layered correction several times
// their size: the forward model takes it on finer grids (see tem_dvds.h),
// which cost its response up to 1.7 times as much. (60 m off the long side
// of a 200 m x 50 m loop, over a resistor on a conductor, the first window
// was 9.5e-4 off on the others' grids.)
bool distant_receiver(float x, float y, float Lx, float Ly);

// A receiver outside the loop: its half-space part takes the step response
// on the finer grid. Its early fields rise from nothing and change sign (35 m
// off the long side of a 200 m x 50 m loop the vertical field after a 5 us
// ramp was 8.7e-4 off in the first window on the e^0.2 grid, 3e-5 on e^0.1).
bool fine_step_response(float x, float y, float Lx, float Ly);

// Window values of vz (IDERIV 0) or of its ln-sigma derivative (IDERIV 1).
// A receiver outside the loop takes the step response on the finer grid.
void tem_hs_vz(float x, float y, float Lx, float Ly, int32_t NTXWF, std::span<const float> FTXWFTS,
               std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB,
               std::span<const float> FTWE, float sigma, int32_t IDERIV, std::span<float> FVMOD, int32_t& ierr,
               tem_physics::reports& messages);
// The same for the three components: FVMOD[m-1][k] is component k (0 x,
// 1 y, 2 z) of window m; components not computed for the position stay 0.
void tem_hs(float x, float y, float Lx, float Ly, int32_t NTXWF, std::span<const float> FTXWFTS,
            std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE,
            float sigma, int32_t IDERIV, std::span<std::array<float, 3>> FVMOD, int32_t& ierr,
            tem_physics::reports& messages);

// ---- coincident and single loops: the loop's own area ------------------------------

// Two points spread evenly over an Lx x Ly rectangle lie a distance rho apart
// with the density p(rho) (0 beyond the diagonal; it integrates to 1).
double pair_density(double Lx, double Ly, double rho);
// A quadrature of A int p(rho) f(rho) drho, A = Lx Ly: the loop's area times
// the mean of f over pairs of its points, that is the mean over the loop of
// the field of the loop's area of dipoles when f is one dipole's field. The
// nine-point rule on panels split at the two sides, where p changes its
// form, from the shorter side (from_zero false) or from 0, with panels
// shrinking towards 0. weight[k] = A p(rho[k]) w_k.
struct loop_pair_rule {
    int32_t n = 0;
    std::array<double, 45> rho{}, weight{};
};
loop_pair_rule loop_pairs(float Lx, float Ly, bool from_zero);
// The vertical step response of the loop on a half-space averaged over its
// own area (a coincident loop's voltage divided by the area), T/s per A, and
// its derivative with respect to ln sigma.
void col_area_step(float Lx, float Ly, float t, float sigma, float& v, float& dv);
// Window values of that mean (IDERIV 0) or of its ln-sigma derivative
// (IDERIV 1), with the waveform, as tem_hs_vz gives them at a receiver.
void tem_hs_col(float Lx, float Ly, int32_t NTXWF, std::span<const float> FTXWFTS, std::span<const float> FTXWFIS,
                int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE, float sigma, int32_t IDERIV,
                std::span<float> FVMOD, int32_t& ierr, tem_physics::reports& messages);

}  // namespace tem_physics::hs_dbdt
