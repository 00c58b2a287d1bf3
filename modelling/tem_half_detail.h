// What the two area forms of tem_half share: the ramp and window average.
#pragma once

#include <cstddef>
#include <functional>

#include "modelling/tem_data.h"

namespace tem_half::detail {

// Centre (at least 1e-9 s) and half-width (at least 0) of window w.
struct window_span {
    float c, h;
};
window_span centred_window(const modelling::tem_data::rx_record& rx, size_t w);

// Calls add(t, weight) for the samples of the mean over the window
// [c - h, c + h] and the ramp [0, 2a] (Gauss–Legendre rule of
// window_rule_points); false, after the report, when a sample is not after
// the end of the ramp.
bool ramp_window_average(float c, float h, float a, const std::function<void(float, float)>& add);

void report_negative_time();

}  // namespace tem_half::detail
