// Nested Clenshaw–Curtis quadrature of 3, 5, 9, 17, 33 and 65 points over an
// interval and over a rectangle. Every level reuses the integrand values of
// the level before it; the sequence stops when two successive levels agree.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace ccw_quad {

// Rule tables, shared with the wire-segment quadrature of the forward model.
// NCCW[K]: points of the rule of level K (0..6). FCCU and FCCW hold nodes on
// [0, 1] and their weights: position p (1..135) is element p-1. The blocks of
// levels 0..6 follow one another (positions 1-3, 4-6, 7-11, 12-20, 21-37,
// 38-70, 71-135); inside a block the nodes stand in nested order, so the
// first NCCW[K-1] nodes of block K are the nodes of level K-1. Level 0
// (weights 0.25, 0.25, 0.75) is only a starting estimate.
extern const std::array<int32_t, 7> NCCW;
extern const std::array<float, 135> FCCU;
extern const std::array<float, 135> FCCW;

// Integral of f over [a, b]; stops when the relative change between levels,
// 0.1*|I_K - I_{K-1}|/(|I_K| + 1E-20), is at most 1E-5, else returns the
// 65-point value. count is the number of evaluations of f.
void fnx_quad(const std::function<float(float)>& f, float a, float b, float& value, float& error, int32_t& count);

// The same over x in [xa, xb] of f(x, y) at a fixed y.
void fnxy_quadx(const std::function<float(float, float)>& f, float xa, float xb, float y, float& value, float& error,
                int32_t& count);

// Double integral over x in [xa, xb] (inner) and y in [ya, yb] (outer, test
// 1E-4); error is the outer estimate, count the total evaluations of f.
void fnxy_quad(const std::function<float(float, float)>& f, float xa, float xb, float ya, float yb, float& value,
               float& error, int32_t& count);

}  // namespace ccw_quad
