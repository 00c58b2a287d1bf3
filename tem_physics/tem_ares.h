// The engine's apparent resistivity: ares_math's algorithm in SI units (window
// times and ramp in seconds, observations in V/(A m^2)), with the engine's
// half-space components.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tem_physics/ares_math.h"

namespace tem_ares {

using tem_physics::ares_math::root_ridder1;
using tem_physics::ares_math::roots;
using tem_physics::ares_math::swapr4;
using tem_physics::ares_math::work_state;
// The secant search with each step limited to 1 before it is applied.
void root_secant(const tem_physics::ares_math::function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages);

// The apparent resistivities of windows 1..NTW (0 for a window without a
// usable value). Returns the status of the input check (1 after an error,
// every value 0) or else that of the last window's root searches (their
// first failure); `messages` gets the messages for the caller to report.
[[nodiscard]] int32_t ares_dbdt(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
                                float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                                std::span<const std::array<int32_t, 3>> ITWCMP, std::span<const float> FVAOBS,
                                std::span<float> FAROBS, tem_physics::reports& messages,
                                work_state* work = nullptr);
void ares_check_input(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
                      float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                      int32_t& istat, tem_physics::reports& messages);
void fwdstep(const work_state& w, float x, float& f, float& dfdx);
void fwdramp(const work_state& w, float x, float& f, float& dfdx);

}  // namespace tem_ares
