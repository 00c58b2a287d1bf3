// Quola's loop-source forward engine: the response of a layered model
// (m1d_data::model) to the rectangular transmitter loop at every receiver and
// window, dB/dt as coil voltage (UVMOD, uV/A) and B (PTMOD, pT/A), in x, y, z
// of the engine frame, stored in the run's receiver records (tem_data::data).
//
// quolafwd is the one entry: it checks and loads the model once
// (loadmodelarrays), builds for every distinct receiver height one pair of
// dipole tables over distance and time (vmd_layers::tdvmdlayers) and fills
// the receivers of that height (temlayers: half-space start at the surface,
// loop-area integral per time sample, splines over ln t for B, the ramp and
// the windows). Everything beneath the driver is handed its inputs. The receivers of one height
// are computed side by side on up to 8 threads (each whole on one thread,
// so the results do not depend on the count); a loop with a side of no
// length, whose warnings go to the kit, is computed on the caller's thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/limits.h"
#include "modelling/m1d_data.h"
#include "modelling/tem_data.h"
#include "modelling/vmd_layers.h"

namespace quola_fwd {

using modelling::tem_data::rx_record;
using modelling::tem_data::tx_record;
using vec3 = std::array<float, 3>;

inline constexpr int32_t MXZ = tem_limits::QUOLA_MXZ;
inline constexpr int32_t MXR = tem_limits::QUOLA_MXR;
inline constexpr int32_t MXT = tem_limits::QUOLA_MXT;
inline constexpr float GRID_RATIO = 1.2214028f;  // e^0.2

// What loadmodelarrays produces besides the run's HTX and HRX.
struct model_arrays {
    vmd_layers::layer_model earth;  // NL, FSIG, FMUR, FTHK, FZLYR
    std::array<float, MXZ> FZRX{};  // receiver heights, m
    int32_t NZ = 0;
    std::array<float, MXZ> FZA{};        // distinct heights, ascending
    std::array<int32_t, MXZ> IZRX{};     // per receiver, the 1-based list height it is computed at
    int32_t NR = 0;
    float FRMIN = 0;
    int32_t NT = 0;
    float FTMIN = 0;
};

// ---- driver ----
// Status 0 when every receiver has been computed; 1 when the model failed
// its checks (reported; nothing computed) or a half-space window failed
// (reported; the run stopped). The records of td are the run's: a failed run
// leaves them partly written.
void quolafwd(const m1d_data::model& md, modelling::tem_data::data& td, int32_t& status);
// The same, keeping the engine arrays the run was computed on.
void quolafwd(const m1d_data::model& md, modelling::tem_data::data& td, model_arrays& m, int32_t& status);

// ---- model arrays and limits ----
void loadmodelarrays(const m1d_data::model& md, modelling::tem_data::data& td, model_arrays& m, int32_t& status);
// Sorted distinct heights (a new one more than 0.1 above the lowest of its
// run, or on the other side of the surface band |z| < 0.05) and, per
// receiver, the 1-based index of the kept height of its run.
void rx_zlist(int32_t NRX, std::span<const float> FZRX, int32_t& NZ, std::span<float> FZA, std::span<int32_t> IZRX,
              int32_t& status);
void rlimits(int32_t NV, std::span<const float> XTXW, std::span<const float> YTXW, int32_t NRX,
             std::span<const float> x, std::span<const float> y, float& smallest, float& largest);
float fpnt2segmentdist(float xp, float yp, float xa, float ya, float xb, float yb);

// ---- loop-area integration (one time sample) ----
// Near-field polynomials and ln r splines of one time sample's tables.
struct dipole_table {
    int32_t NR = 0;
    float r1 = 0, lnr1 = 0, delta = 0;
    std::span<const float> FFVMDR, FFVMDZ;
    std::array<float, 3> FRCOEF{}, FZCOEF{};
    std::array<float, MXR> FFVMDRPP{}, FFVMDZPP{};
};
// The loop's response at receiver (x, y) times 1e6: x, y, z of the engine frame.
void vmdquad(const tx_record& tx, float x, float y, int32_t NR, std::span<const float> FRA,
             std::span<const float> FFVMDR, std::span<const float> FFVMDZ, vec3& out);
// Chord integral from u1 to u2 at v (chord frame P, Q, Z).
void pquad(float u1, float u2, float v, const dipole_table& tab, vec3& out);
// Dipole response at (u, v) from the receiver, chord frame.
void vmd_intrp(float u, float v, const dipole_table& tab, vec3& out);
// Ends u1 <= u2 of the chord v = const through the polygon; status 0 found, 1 none.
void ypolygonintersect(float v, int32_t NV, std::span<const float> u, std::span<const float> vv, float& u1,
                       float& u2, int32_t& status);

// ---- tables to windows (one receiver) ----
// The same tables at NT times on half the time step (vmd_layers'
// half_step_tables), for a receiver whose layered part may cancel most of
// its half-space.
struct time_tables {
    int32_t NT = 0;
    std::span<const float> FTA, FFVMDR, FFVMDZ;
};
// Status as temhalfz0's. With `half`, a surface receiver's early windows
// whose vertical field is a small difference of the half-space and the
// layered part (less than half of the larger) take their layered part from
// those tables.
void temlayers(const tx_record& tx, rx_record& rx, int32_t NR, std::span<const float> FRA, int32_t NT,
               std::span<const float> FTA, std::span<const float> FFVMDR, std::span<const float> FFVMDZ,
               const vmd_layers::layer_model& earth, int32_t& status, const time_tables* half = nullptr);

}  // namespace quola_fwd
