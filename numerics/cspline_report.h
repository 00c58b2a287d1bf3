// Messages of the 4-byte general-abscissa set-ups, real and complex.
#pragma once

#include <cstdint>

namespace cspline::core {

// "CSpline_Set.ERROR: NX = <nx> < 1", one line, through the error log.
void report_count(int32_t nx);
// The two-line order message for the pair (i-1, i), through the error log.
void report_order(int32_t i, float xprev, float xi);

}  // namespace cspline::core
