// The engine's plan of the current sounding in the transmitter loop's own
// frame: the loop outline, the receiver, north and east arrows and a title;
// shown for a second or until a key or mouse button is pressed. A check
// picture of the geometry the sounding loader has set up; the run itself
// does not show it. (The front end's plan of a whole survey is the
// top-level qcm_plot.)
#pragma once

#include <array>
#include <cstdint>

namespace engine {
struct run_state;
}

namespace engine::qcm_plot {

// The part run.qcm_plot of the run, recomputed by every call.
struct data {
    std::array<float, 5> FXTXV{}, FYTXV{};  // loop corners in the loop frame (m), the first again
    float fXMin = 0.0f, fXMax = 0.0f, fYMin = 0.0f, fYMax = 0.0f;  // plot limits (m)
};

// How long the plan stays up without input, in milliseconds.
inline constexpr int32_t IWAIT = 1000;

// The outline and the limits of the run's working sounding for a window
// whose client height is fRatio times its width; nothing is drawn.
void map_geometry(run_state& run, float fRatio);

// Draws the plan of the run's working sounding and waits. Status 0. A close
// request while it waits ends the program.
void plot_map_view(run_state& run, int32_t& status);

}  // namespace engine::qcm_plot
