// The engine's plan of the current sounding in the transmitter loop's own
// frame: the loop outline, the receiver, north and east arrows and a title;
// shown for a second or until a key or mouse button is pressed. A check
// picture of the geometry the sounding loader has set up; the run itself
// does not show it. (The front end's plan of a whole survey is the
// top-level qcm_plot.)
#pragma once

#include <array>
#include <cstdint>

namespace engine::qcm_plot {

// ---- module state, recomputed by every call ---------------------------------------

extern std::array<float, 5> FXTXV, FYTXV;  // loop corners in the loop frame (m), the first again
extern float fXMin, fXMax, fYMin, fYMax;   // plot limits (m)
// The state above back to 0.
void reset();

// How long the plan stays up without input, in milliseconds.
inline constexpr int32_t IWAIT = 1000;

// The outline and the limits for a window whose client height is fRatio
// times its width; nothing is drawn.
void map_geometry(float fRatio);

// Draws the plan of the working sounding and waits. Status 0. A close
// request while it waits ends the program.
void plot_map_view(int32_t& status);

}  // namespace engine::qcm_plot
