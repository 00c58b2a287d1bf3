// Gauss–Legendre rules of 1 to 15 points on [-1, 1], handed out one at a
// time: a caller selects a rule with glq_set_wgt on a state of its own and
// then reads that state's current rule through NGLQ, FGLX and FGLW (views
// into fixed tables, nothing copied), or takes a rule's view with rule().
//
// The tables are generated (tools/quad_tables.cpp, modelling/quad_tables.cpp):
// the rule of n points occupies entries n(n-1)/2 .. n(n+1)/2 - 1 of
// GLQ_NODES/GLQ_WEIGHTS, nodes ascending, weights summing to 2.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quad_glq {

inline constexpr int32_t MAX_POINTS = 15;
extern const std::array<float, 120> GLQ_NODES;
extern const std::array<float, 120> GLQ_WEIGHTS;

// The 9-point rule mapped to [0, 1]: nodes (1 + x)/2, weights w/2 (sum 1).
// The window and ramp averages of the forward engine use it.
extern const std::array<float, 9> FG9X;
extern const std::array<float, 9> FG9W;

// A caller's current rule; none (0, empty) until its first selection.
struct state {
    int32_t NGLQ = 0;
    std::span<const float> FGLX;
    std::span<const float> FGLW;

    // 1 <= n <= 14 selects the n-point rule; any other n the 15-point rule.
    void glq_set_wgt(int32_t n);
};

// The rule glq_set_wgt(n) would select (safe to call from several threads).
struct rule_view {
    int32_t n;
    std::span<const float> x, w;
};
rule_view rule(int32_t n);

}  // namespace quad_glq
