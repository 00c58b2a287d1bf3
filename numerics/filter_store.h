// The digital-filter weight tables of every transform in the suite, each held
// once, with its name, its abscissa rule and its weights. Two programs that
// use the same table use the same object: the engine's 4-byte sine, cosine
// and Hankel filters are the window m = -100..119 of the 0.2-step sets that
// Quola uses whole, and both use the one 8-byte sine table.
//
// Published tables (Anderson's) are held here as printed, beside the
// generated ones.
//
// A filter approximates T(t) = integral of f(x) k(x t) dx by
//   (1/t) * sum over m of W(m) * f(x(m)/t),  x(m) = exp(step*m - shift),
// k one of J0, J1, sqrt(2/pi) sin, sqrt(2/pi) cos. The weights are written by
// tool_filter_tables (tools/filter_tables.cpp, which explains their design)
// into filter_tables.cpp; regenerate rather than edit.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace filter_store {

// One filter: W(m), m = first..last, is w[m - first].
template <typename T>
struct filter {
    std::string_view name;
    int32_t first, last;
    double step, shift;
    std::span<const T> w;

    T weight(int32_t m) const { return w[static_cast<std::size_t>(m - first)]; }
    double abscissa(int32_t m) const { return std::exp(step * m - shift); }
};

// ---- the tables (filter_tables.cpp) -------------------------------------------

// 8-byte sine: sqrt(2/pi) sin, step 0.15, shift 0.03721558149596.
inline constexpr int32_t DWSIN_FIRST = -250;
inline constexpr int32_t DWSIN_LAST = 109;
extern const std::array<double, DWSIN_LAST - DWSIN_FIRST + 1> DWSIN;
// Its half-step twin: the same weights' range at exp(0.15 m - shift + 0.075),
// whose outputs from the same samples fall halfway (in ln t) between DWSIN's.
extern const std::array<double, DWSIN_LAST - DWSIN_FIRST + 1> DWSINS;

// Kernel codes of the 0.2-step sets (Quola's KORD).
enum kernel_code : std::size_t { J0 = 0, J1 = 1, SIN = 2, COS = 3 };

// 4-byte sets per kernel code, step 0.2: FWFHT at x(m) = exp(0.2 m), its
// half-step twin FWFHTS at exp(0.2 m + 0.1). Below the first weight each
// continues geometrically (ratio e^0.2 for J0 and cos, e^0.4 for J1 and sin);
// FWPLY (FWPLYS for the twin) holds that continuation's sum per power
// 0..3 of the abscissa, seen from index first - 1.
inline constexpr int32_t FWFHT_FIRST = -150;
inline constexpr int32_t FWFHT_LAST = 119;
inline constexpr std::size_t FWFHT_SIZE = FWFHT_LAST - FWFHT_FIRST + 1;
static_assert(FWFHT_SIZE == 270, "270 weights per kernel");
extern const std::array<std::array<float, FWFHT_SIZE>, 4> FWFHT;
extern const std::array<std::array<float, FWFHT_SIZE>, 4> FWFHTS;
extern const std::array<std::array<float, 4>, 4> FWPLY;
extern const std::array<std::array<float, 4>, 4> FWPLYS;

// Quola's 4-byte sine (its FWSIN): step 0.2, shift 0.025161229, and the tail
// constants of its 4-byte and 8-byte sine routines (the latter continuing
// DWSIN).
inline constexpr int32_t FWSIN240_FIRST = -150;
inline constexpr int32_t FWSIN240_LAST = 89;
extern const std::array<float, FWSIN240_LAST - FWSIN240_FIRST + 1> FWSIN240;
extern const std::array<float, 4> FWSIN_TAIL;
extern const std::array<double, 4> DWSIN_TAIL;

// The engine's 4-byte set: weights m = -100..119 of the FWFHT set.
inline constexpr int32_t ENGINE_FIRST = -100;
inline constexpr int32_t ENGINE_LAST = 119;
inline constexpr std::size_t ENGINE_SIZE = ENGINE_LAST - ENGINE_FIRST + 1;
static_assert(ENGINE_SIZE == 220 && ENGINE_FIRST >= FWFHT_FIRST && ENGINE_LAST == FWFHT_LAST,
              "the engine's window lies inside the shared set");
template <kernel_code code>
inline constexpr std::span<const float, ENGINE_SIZE> engine_window{
    FWFHT[code].data() + (ENGINE_FIRST - FWFHT_FIRST), ENGINE_SIZE};

// Mirso's 4-byte sine (its FWSIN): step 0.2, shift 0.00827968027.
inline constexpr int32_t FWSIN180_FIRST = -100;
inline constexpr int32_t FWSIN180_LAST = 79;
extern const std::array<float, FWSIN180_LAST - FWSIN180_FIRST + 1> FWSIN180;

// The engine's 8-byte Hankel sets on half its grid's step: J0 and J1, step
// 0.1, no shift, over the abscissae of its 4-byte set (weights -200..238).
// Where a kernel falls off like a Gaussian in the wavenumber (a step
// response at early times) and the distance is large, the 0.2-step set
// leaves a part in a thousand of the field; these leave a part in 1E7.
inline constexpr int32_t DWJF_FIRST = -200;
inline constexpr int32_t DWJF_LAST = 238;
extern const std::array<double, DWJF_LAST - DWJF_FIRST + 1> DWJ0F;
extern const std::array<double, DWJF_LAST - DWJF_FIRST + 1> DWJ1F;
// Their half-step twins, weights at exp(0.1 m + 0.05): from the same
// samples, outputs halfway (in ln r) between theirs.
extern const std::array<double, DWJF_LAST - DWJF_FIRST + 1> DWJ0FS;
extern const std::array<double, DWJF_LAST - DWJF_FIRST + 1> DWJ1FS;

// Published weights of W. L. Anderson (filter_published.cpp), weight i
// (1-based) at index i - 1, the values as printed rounded to float:
// - W0, W1: the 283-point related-Hankel filters of orders 0 and 1 (1979),
//   abscissae y_i = Y1 e^(0.2 (i - 130)), with
//   int_0^inf f(l) J_n(l B) dl ~ (1/B) sum W_i f(y_i / B);
// - WCOS, WSIN: the lagged-convolution cosine (281) and sine (266) filters
//   (1975), abscissae a_i = e^(0.2 i - s), s = SCOS or SSIN, with
//   int_0^inf f(x) cos|sin(w x) dx ~ (1/w) sum W_i f(a_i / w).
namespace anderson {
inline constexpr double Y1 = 0.7358852661479794;
inline constexpr double SCOS = 30.3025131;
inline constexpr double SSIN = 38.3045578;
extern const std::array<float, 283> W0;
extern const std::array<float, 283> W1;
extern const std::array<float, 281> WCOS;
extern const std::array<float, 266> WSIN;
}  // namespace anderson

// ---- the named filters -----------------------------------------------------------

inline constexpr filter<double> dwsin{"DWSIN", DWSIN_FIRST, DWSIN_LAST, 0.15, 0.03721558149596, DWSIN};
inline constexpr filter<double> dwsins{"DWSINS", DWSIN_FIRST, DWSIN_LAST, 0.15, 0.03721558149596 - 0.075, DWSINS};

inline constexpr std::array<filter<float>, 4> fwfht{{
    {"FWFHT J0", FWFHT_FIRST, FWFHT_LAST, 0.2, 0.0, FWFHT[J0]},
    {"FWFHT J1", FWFHT_FIRST, FWFHT_LAST, 0.2, 0.0, FWFHT[J1]},
    {"FWFHT sin", FWFHT_FIRST, FWFHT_LAST, 0.2, 0.0, FWFHT[SIN]},
    {"FWFHT cos", FWFHT_FIRST, FWFHT_LAST, 0.2, 0.0, FWFHT[COS]},
}};
inline constexpr std::array<filter<float>, 4> fwfhts{{
    {"FWFHTS J0", FWFHT_FIRST, FWFHT_LAST, 0.2, -0.1, FWFHTS[J0]},
    {"FWFHTS J1", FWFHT_FIRST, FWFHT_LAST, 0.2, -0.1, FWFHTS[J1]},
    {"FWFHTS sin", FWFHT_FIRST, FWFHT_LAST, 0.2, -0.1, FWFHTS[SIN]},
    {"FWFHTS cos", FWFHT_FIRST, FWFHT_LAST, 0.2, -0.1, FWFHTS[COS]},
}};
inline constexpr filter<float> quola_fwsin{"FWSIN (Quola)", FWSIN240_FIRST, FWSIN240_LAST, 0.2, 0.025161229,
                                           FWSIN240};

inline constexpr filter<float> inloop_fwsin{"FWSIN (in-loop)", FWSIN180_FIRST, FWSIN180_LAST, 0.2, 0.00827968027,
                                            FWSIN180};

// Anderson's: the Hankel shift is 0.2 * 130 - ln(Y1).
inline constexpr filter<float> anderson_w0{"Anderson J0 (283)", 1, 283, 0.2, 26.306681060791014, anderson::W0};
inline constexpr filter<float> anderson_w1{"Anderson J1 (283)", 1, 283, 0.2, 26.306681060791014, anderson::W1};
inline constexpr filter<float> anderson_wcos{"Anderson cos (281)", 1, 281, 0.2, anderson::SCOS, anderson::WCOS};
inline constexpr filter<float> anderson_wsin{"Anderson sin (266)", 1, 266, 0.2, anderson::SSIN, anderson::WSIN};

inline constexpr filter<float> engine_fwsin{"FWSIN", ENGINE_FIRST, ENGINE_LAST, 0.2, 0.0, engine_window<SIN>};
inline constexpr filter<float> engine_fwcos{"FWCOS", ENGINE_FIRST, ENGINE_LAST, 0.2, 0.0, engine_window<COS>};
inline constexpr filter<float> engine_fwj0{"FWJ0", ENGINE_FIRST, ENGINE_LAST, 0.2, 0.0, engine_window<J0>};
inline constexpr filter<float> engine_fwj1{"FWJ1", ENGINE_FIRST, ENGINE_LAST, 0.2, 0.0, engine_window<J1>};
inline constexpr filter<double> engine_dwj0f{"DWJ0F", DWJF_FIRST, DWJF_LAST, 0.1, 0.0, DWJ0F};
inline constexpr filter<double> engine_dwj1f{"DWJ1F", DWJF_FIRST, DWJF_LAST, 0.1, 0.0, DWJ1F};
inline constexpr filter<double> engine_dwj0fs{"DWJ0FS", DWJF_FIRST, DWJF_LAST, 0.1, -0.05, DWJ0FS};
inline constexpr filter<double> engine_dwj1fs{"DWJ1FS", DWJF_FIRST, DWJF_LAST, 0.1, -0.05, DWJ1FS};

}  // namespace filter_store
