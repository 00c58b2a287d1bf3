// Messages of the 4-byte general-abscissa set-ups, real and complex.
#pragma once

#include <cstdint>

#include "common/log_file.h"

namespace cspline::core {

// "CSpline_Set.ERROR: NX = <nx> < 1", one line.
log_file::message count_message(int32_t nx);
// The two-line order message for the pair (i-1, i).
log_file::message order_message(int32_t i, float xprev, float xi);

}  // namespace cspline::core
