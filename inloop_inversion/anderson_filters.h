// Published digital-filter weights of W. L. Anderson, held once as data:
// - W0, W1: the 283-point related-Hankel filters of orders 0 and 1 (1979),
//   abscissae y_i = Y1 e^(0.2 (i - 130)), i = 1..283, with
//   int_0^inf f(l) J_n(l B) dl ~ (1/B) sum W_i f(y_i / B);
// - WCOS, WSIN: the lagged-convolution cosine (281) and sine (266) filters
//   (1975), abscissae a_i = e^(0.2 i - s), s = SCOS or SSIN, with
//   int_0^inf f(x) cos|sin(w x) dx ~ (1/w) sum W_i f(a_i / w).
// Weight i sits at index i - 1. The values are the printed decimals rounded
// to float; tests/data/inloop_inversion/filters holds the printed text.
#pragma once

#include <array>
#include <cmath>

#include "numerics/filter_store.h"

namespace inloop_inversion::anderson {

inline constexpr double Y1 = 0.7358852661479794;
inline constexpr double SCOS = 30.3025131;
inline constexpr double SSIN = 38.3045578;

extern const std::array<float, 283> W0;
extern const std::array<float, 283> W1;
extern const std::array<float, 281> WCOS;
extern const std::array<float, 266> WSIN;

// The same as named filters: weight m (1-based) at exp(0.2 m - shift).
inline const filter_store::filter<float> w0{"Anderson J0 (283)", 1, 283, 0.2, 26.0 - std::log(Y1), W0};
inline const filter_store::filter<float> w1{"Anderson J1 (283)", 1, 283, 0.2, 26.0 - std::log(Y1), W1};
inline const filter_store::filter<float> wcos{"Anderson cos (281)", 1, 281, 0.2, SCOS, WCOS};
inline const filter_store::filter<float> wsin{"Anderson sin (266)", 1, 266, 0.2, SSIN, WSIN};

}  // namespace inloop_inversion::anderson
