// Euler's transformation of an alternating series (van Wijngaarden's form),
// fed one term per call. The coincident-loop half-space step (4-byte) and
// the engine's equivalent half-space Jacobian (8-byte) both accelerate
// their series with it; R is the precision of every sum, so each keeps the
// bits it always had.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tem_physics::euler_series {

// Adds term n (n = 1, 2, ...) to sum. The first call starts afresh: sum,
// nterm (the differences kept) and the workspace w, of which it then uses
// entries 0..nterm (w must hold at least n).
template <class R>
void add(R& sum, R term, int32_t n, int32_t& nterm, std::span<R> w) {
    if (n == 1) {
        nterm = 1;
        w[0] = term;
        sum = R(0.5) * term;
        return;
    }
    R tmp = w[0];
    w[0] = term;
    const auto m = static_cast<std::size_t>(nterm);
    for (std::size_t j = 1; j < m; ++j) {
        const R saved = w[j];
        w[j] = R(0.5) * (w[j - 1] + tmp);
        tmp = saved;
    }
    w[m] = R(0.5) * (w[m - 1] + tmp);
    // While the highest difference shrinks, the table grows by one and the
    // sum takes half of it; else the table keeps its length and the sum
    // takes it whole.
    if (std::fabs(w[m]) <= std::fabs(w[m - 1])) {
        sum += R(0.5) * w[m];
        ++nterm;
    } else {
        sum += w[m];
    }
}

}  // namespace tem_physics::euler_series
