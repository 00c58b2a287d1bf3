// Published digital-filter weights of W. L. Anderson, held once in the filter
// store (numerics/filter_store.h, filter_store::anderson, where their
// abscissa rules are given); the in-loop inversion's names for them.
#pragma once

#include <array>

#include "numerics/filter_store.h"

namespace inloop_inversion::anderson {

inline constexpr double Y1 = filter_store::anderson::Y1;
inline constexpr double SCOS = filter_store::anderson::SCOS;
inline constexpr double SSIN = filter_store::anderson::SSIN;

using filter_store::anderson::W0;
using filter_store::anderson::W1;
using filter_store::anderson::WCOS;
using filter_store::anderson::WSIN;

// The same as named filters: weight m (1-based) at exp(0.2 m - shift).
inline constexpr const filter_store::filter<float>& w0 = filter_store::anderson_w0;
inline constexpr const filter_store::filter<float>& w1 = filter_store::anderson_w1;
inline constexpr const filter_store::filter<float>& wcos = filter_store::anderson_wcos;
inline constexpr const filter_store::filter<float>& wsin = filter_store::anderson_wsin;

}  // namespace inloop_inversion::anderson
