// Survey geometry shared by every program: the receiver placed in the
// transmitter loop's frame, loop outlines placed on the map, and bearings
// from coordinates.
//
// Conventions. Maps are (east, north); a bearing is measured in degrees
// clockwise from north. A loop's frame has its x axis along the bearing a of
// the loop's x side and its y axis a quarter turn anticlockwise of it, so a
// bearing of 90 leaves x east and y north. Rotations take the sine and cosine
// of their angle, worked out once by the caller in the precision its
// routine keeps (4-byte reals where the records are 4-byte, 8-byte for map
// coordinates).
//
// Degree factors. One exact conversion (DEG_TO_RAD, the 4-byte pi/180, which
// is also the value 0.017453292 that several routines are given); where a
// routine is given the shorter 0.01745329, one unit in the last place below
// it, DEG_TO_RAD_SHORT keeps that routine's results as they are.
#pragma once

#include <cmath>
#include <numbers>

namespace survey_geometry {

inline constexpr double DEG_TO_RAD_R8 = std::numbers::pi / 180.0;
inline constexpr float DEG_TO_RAD = 0.017453292f;
inline constexpr float DEG_TO_RAD_SHORT = 0.01745329f;
inline constexpr float RAD_TO_DEG = 57.29578f;
static_assert(DEG_TO_RAD == static_cast<float>(DEG_TO_RAD_R8), "the 4-byte pi/180");
static_assert(RAD_TO_DEG == static_cast<float>(180.0 / std::numbers::pi), "the 4-byte 180/pi");
static_assert(DEG_TO_RAD_SHORT < DEG_TO_RAD, "the short factor sits one unit below");
// Other digits some routines are given, kept so their results stay as they
// are: pi/180 to six figures (four units in the last place above DEG_TO_RAD),
// and the 4-byte factors' digits taken as 8-byte reals.
inline constexpr float DEG_TO_RAD_SIX = 0.0174533f;
inline constexpr double DEG_TO_RAD_DIGITS_R8 = 0.017453292;
inline constexpr double RAD_TO_DEG_DIGITS_R8 = 57.29578;

// Degrees to radians and back. In 4-byte reals by DEG_TO_RAD and RAD_TO_DEG,
// or by the factor a routine is given; in 8-byte reals as degrees * pi / 180
// and radians * 180 / pi, in that order (pi / 180 taken first rounds
// otherwise).
inline constexpr float radians(float deg) { return deg * DEG_TO_RAD; }
inline constexpr float degrees(float rad) { return RAD_TO_DEG * rad; }
inline constexpr double radians(double deg) { return deg * std::numbers::pi / 180.0; }
inline constexpr double degrees(double rad) { return rad * 180.0 / std::numbers::pi; }
template <typename T>
constexpr T radians(T deg, T factor) {
    return deg * factor;
}
template <typename T>
constexpr T degrees(T rad, T factor) {
    return factor * rad;
}

// Sine and cosine of one angle.
template <typename T>
struct turn {
    T s, c;
};

// The turn of an angle in degrees, converted with `factor`.
template <typename T>
turn<T> turn_deg(T deg, T factor) {
    const T a = radians(deg, factor);
    return {std::sin(a), std::cos(a)};
}

// An offset (dx east, dy north) in the frame whose x axis bears a (t the
// turn of a): x = dx sin a + dy cos a, y = -dx cos a + dy sin a.
template <typename T>
void map_to_loop(T dx, T dy, turn<T> t, T& x, T& y) {
    x = dx * t.s + dy * t.c;
    y = -dx * t.c + dy * t.s;
}

// The inverse: the map point of (x, y) in the frame at origin (e0, n0) whose
// x axis bears a: east e0 + x sin a - y cos a, north n0 + x cos a + y sin a.
template <typename T>
void loop_to_map(T e0, T n0, T x, T y, turn<T> t, T& e, T& n) {
    e = e0 + x * t.s - y * t.c;
    n = n0 + x * t.c + y * t.s;
}

// An offset u along a line and v to its left in a frame turned by theta
// from the line (t the turn of theta): x = u cos theta + v sin theta,
// y = -u sin theta + v cos theta.
template <typename T>
void line_to_loop(T u, T v, turn<T> t, T& x, T& y) {
    x = u * t.c + v * t.s;
    y = -u * t.s + v * t.c;
}

// Bearing in degrees, clockwise from north and between -180 and 180, of the
// step (dE east, dN north), by the 4-byte factor 57.29578.
inline float bearing_deg(float dE, float dN) { return degrees(std::atan2(dE, dN)); }

}  // namespace survey_geometry
