// Nested Gauss–Patterson rules of 1, 3, 7, ..., 511 points on [-1, 1] and the
// same rules mapped onto [0, inf). A caller selects a rule with gpt_set_wgt
// on a state of its own and reads that state's current rule through
// NGPT/NGPTI and the views FGPX, FGPW, FGPIX, FGPIW, or takes a rule's view
// with rule().
//
// The rule of 2k + 1 points lists the k nodes of the previous rule in that
// rule's order, then its k + 1 new nodes ascending; the value of an
// integrand at node i of one rule is its value at node i of every larger
// rule. Each rule carries its own weights (positive, symmetric, sum 2).
// The finite tables are generated (tools/quad_tables.cpp); the mapped ones
// are computed in 4-byte arithmetic once, when they are first needed.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quad_gpt {

extern const std::array<float, 1> FGPX1, FGPW1;
extern const std::array<float, 3> FGPX3, FGPW3;
extern const std::array<float, 7> FGPX7, FGPW7;
extern const std::array<float, 15> FGPX15, FGPW15;
extern const std::array<float, 31> FGPX31, FGPW31;
extern const std::array<float, 63> FGPX63, FGPW63;
extern const std::array<float, 127> FGPX127, FGPW127;
extern const std::array<float, 255> FGPX255, FGPW255;
extern const std::array<float, 511> FGPX511, FGPW511;

inline constexpr int32_t NLEVEL = 9;
inline constexpr int32_t MAX_POINTS = 511;

// Mapped tables of all nine rules one after the other (1 + 3 + ... + 511
// entries): node t/(1 - t), weight (w*0.5)/((1 - t)*(1 - t)), t = (x + 1)*0.5.
struct mapped_tables {
    std::array<float, 1013> FGPIX_ALL{};
    std::array<float, 1013> FGPIW_ALL{};
};
// The mapped tables, computed on the first call (from any thread) and kept.
const mapped_tables& mapped();

// Computes the mapped tables now if they are not yet.
void gpt_initialize();

// A caller's current rule; none (0, empty) until its first selection.
struct state {
    int32_t NGPT = 0;
    int32_t NGPTI = 0;
    std::span<const float> FGPX;
    std::span<const float> FGPW;
    std::span<const float> FGPIX;
    std::span<const float> FGPIW;

    // Selects the smallest rule with at least n points for 1 <= n <= 255 and
    // the 511-point rule otherwise.
    void gpt_set_wgt(int32_t n);
};

// The rule gpt_set_wgt(n) would select (safe to call from several threads).
struct rule_view {
    int32_t n;
    std::span<const float> x, w, ix, iw;
};
rule_view rule(int32_t n);

}  // namespace quad_gpt
