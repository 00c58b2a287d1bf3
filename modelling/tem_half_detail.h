// What the two area forms of tem_half share: the ramp and window average.
#pragma once

#include <functional>

namespace tem_half::detail {

// Calls add(t, weight) for the samples of the mean over the window
// [c - h, c + h] and the ramp [0, 2a] (Gauss–Legendre rule of
// window_rule_points); false, after the report, when a sample is not after
// the end of the ramp.
bool ramp_window_average(float c, float h, float a, const std::function<void(float, float)>& add);

void report_negative_time();

}  // namespace tem_half::detail
