/*
 * Serves Gauss–Legendre rules as views into packed tables; the 3-point rule, for example, starts
 * at 3 * 2 / 2 = 3 and covers entries 3 to 5.
 */
#include "modelling/quad_glq.h"

namespace quad_glq {

rule_view rule(int32_t n) {
    // This keeps the views below inside the 120 entries.
    if (n < 1 || n > MAX_POINTS - 1) n = MAX_POINTS;
    const size_t first = static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2;
    return {n, std::span<const float>(GLQ_NODES).subspan(first, static_cast<size_t>(n)),
            std::span<const float>(GLQ_WEIGHTS).subspan(first, static_cast<size_t>(n))};
}

void state::glq_set_wgt(int32_t n) {
    const rule_view r = rule(n);
    NGLQ = r.n;
    FGLX = r.x;
    FGLW = r.w;
}

}  // namespace quad_glq
