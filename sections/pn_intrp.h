// The section program's table interpolation: tables ordered either way
// (distances along a line run toward decreasing stations as often as not).
// Nested in sections: common/ has the shared interpolators for ascending tables.
#pragma once

#include <cstdint>
#include <span>
#include "sections/store_fwd.h"

namespace sections::pn_intrp {

// The brackets the interpolations last found, where their next searches
// start (they steer only the search): the pn_intrp part of Pantero's store
// (S.pn_intrp).
struct data {
    int32_t jlast = 1;
    int32_t jlast2_0 = 0, jlast2_1 = 0;
};

// j with table(j) <= value < table(j+1) for an ascending table (the mirror
// for a descending one); 0 before the first entry, n at or beyond the last;
// 1 for a table of one entry. j is the starting guess on entry.
void hunt_bracket(int32_t n, std::span<const float> table, float value, int32_t& j);
// Linear interpolation with the end intervals extended.
float p1intrp1(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x);
// Linear interpolation held at the end values.
float p1intrp0(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x);

}  // namespace sections::pn_intrp

namespace sections::pn_intrp {

// Blend of the two three-point parabolas around the bracketing interval,
// held at the end values outside the table.
float p2intrp0(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x);
// The same blend, with the first and last intervals extended as straight lines.
float p2intrp1(sections::store& S, int32_t n, std::span<const float> xa, std::span<const float> ya, float x);

}  // namespace sections::pn_intrp
