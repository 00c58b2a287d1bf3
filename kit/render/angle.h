// Angles of texts, arrows and hatching come in degrees, anticlockwise; the
// renderers turn them by radians worked out as degrees * pi / 180, in that
// order (pi / 180 taken first rounds otherwise).
#pragma once

#include <numbers>

namespace kit::render {

inline double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace kit::render
