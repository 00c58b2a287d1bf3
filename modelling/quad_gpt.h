// Nested Gauss–Patterson rules of 1, 3, 7, ..., 511 points on [-1, 1] and the
// same rules mapped onto [0, inf). A caller selects a rule with gpt_set_wgt
// and reads the current rule through NGPT/NGPTI and the views FGPX, FGPW,
// FGPIX, FGPIW. There is one current rule for the whole program: a routine
// that selects a rule, calls another that selects a different one and then
// reads the views again sees the other rule, so callers that nest keep their
// own copies of the spans.
//
// The rule of 2k + 1 points lists the k nodes of the previous rule in that
// rule's order, then its k + 1 new nodes ascending; the value of an
// integrand at node i of one rule is its value at node i of every larger
// rule. Each rule carries its own weights (positive, symmetric, sum 2).
// The finite tables are generated (tools/quad_tables.cpp); the mapped ones
// are computed in 4-byte arithmetic on the first selection.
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
extern bool BGPTINIT;
extern std::array<float, 1013> FGPIX_ALL;
extern std::array<float, 1013> FGPIW_ALL;

// The current rule; undefined (0, empty) until the first selection.
extern int32_t NGPT;
extern int32_t NGPTI;
extern std::span<const float> FGPX;
extern std::span<const float> FGPW;
extern std::span<const float> FGPIX;
extern std::span<const float> FGPIW;

// Sets BGPTINIT and fills the mapped tables.
void gpt_initialize();

// Selects the smallest rule with at least n points for 1 <= n <= 255 and the
// 511-point rule otherwise; computes the mapped tables first when needed.
void gpt_set_wgt(int32_t n);

// The rule gpt_set_wgt(n) would select, without selecting it. Safe to call
// from several threads once the mapped tables exist (gpt_initialize).
struct rule_view {
    int32_t n;
    std::span<const float> x, w, ix, iw;
};
rule_view rule(int32_t n);

// Forgets the mapped tables and the current rule.
void reset();

}  // namespace quad_gpt
