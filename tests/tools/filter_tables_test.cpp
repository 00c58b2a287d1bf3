// The committed filter tables are what tool_filter_tables writes, and every
// table transforms functions with closed-form transforms to the accuracy its
// transforms need. The tables are judged here by plain filter sums at exact
// abscissae in 8-byte arithmetic, apart from the routines that use them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "inloop_inversion/anderson_filters.h"
#include "inloop_inversion/fht_filter.h"
#include "modelling/fht_data.h"
#include "modelling/fht_sin_tables.h"
#include "numerics/filter_store.h"
#include "tem_physics/fht_math.h"
#include "tem_physics/fht_sin.h"

namespace {

const double PI = 3.141592653589793;
const double ROOT_2_OVER_PI = std::sqrt(2 / PI);

namespace qd = modelling::fht_data;
namespace qs = modelling::fht_sin;

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FilterTables, RegeneratedEqualsCommitted) {
    std::filesystem::path out = std::filesystem::path(TEM_BINARY_DIR) / "filter_tables_regenerated";
    std::filesystem::remove_all(out);
    std::string command = std::string(TEM_BINARY_DIR) + "/tools/tool_filter_tables " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* rel : {"numerics/filter_tables.cpp"}) {
        std::string committed = slurp(std::filesystem::path(TEM_SOURCE_DIR) / rel);
        ASSERT_FALSE(committed.empty()) << rel;
        EXPECT_TRUE(slurp(out / rel) == committed) << rel << " differs from a fresh run of the generator";
    }
    std::filesystem::remove_all(out);
}

using fn = std::function<double(double)>;

// A table: weight j (j = first..) stands at exp(step*j - shift).
struct weights {
    std::vector<double> w;
    int first;
    double step, shift;
};

template <typename T, size_t N>
weights table(const std::array<T, N>& a, int first, double step, double shift) {
    return {std::vector<double>(a.begin(), a.end()), first, step, shift};
}

template <typename T, size_t N>
weights table(std::span<const T, N> a, int first, double step, double shift) {
    return {std::vector<double>(a.begin(), a.end()), first, step, shift};
}

template <typename T>
weights table(const filter_store::filter<T>& f) {
    return {std::vector<double>(f.w.begin(), f.w.end()), f.first, f.step, f.shift};
}

// (1/x) * sum of W(j) f(a(j)/x), the exact transform's filter estimate.
double filter_sum(const weights& t, const fn& f, double x) {
    double s = 0;
    for (size_t j = 0; j < t.w.size(); ++j) s += t.w[j] * f(std::exp(t.step * (t.first + int(j)) - t.shift) / x);
    return s / x;
}

struct pair_case {
    const char* name;
    weights table;
    fn f, transform;
    double lo, hi;
    double tolerance;  // relative
};

void check(const pair_case& c) {
    double worst = 0, at = 0;
    for (double x = c.lo; x <= c.hi * 1.0000001; x *= 1.0513) {
        double want = c.transform(x);
        double err = std::fabs(filter_sum(c.table, c.f, x) - want) / std::fabs(want);
        if (err > worst) worst = err, at = x;
    }
    EXPECT_LT(worst, c.tolerance) << c.name << " worst at " << at;
}

fn e_minus = [](double x) { return std::exp(-x); };
fn j0_exp = [](double r) { return 1 / std::sqrt(1 + r * r); };
fn j1_exp = [](double r) { return (1 - 1 / std::sqrt(1 + r * r)) / r; };
fn sin_exp = [](double t) { return ROOT_2_OVER_PI * t / (1 + t * t); };
fn cos_exp = [](double t) { return ROOT_2_OVER_PI / (1 + t * t); };

// The engine's tables over the abscissae its transforms produce: the 4-byte
// tables to about their rounding, the 8-byte sine table far below the 2E-8
// its users need.
TEST(FilterTables, EngineTablesOnTransformPairs) {
    weights dwsin = table(tem_physics::fht_sin::DWSIN, -250, 0.15, 0.03721558149596);
    weights fwsin = table(tem_physics::fht_math::FWSIN, -100, 0.2, 0), fwcos = table(tem_physics::fht_math::FWCOS, -100, 0.2, 0);
    weights fwj0 = table(tem_physics::fht_math::FWJ0, -100, 0.2, 0), fwj1 = table(tem_physics::fht_math::FWJ1, -100, 0.2, 0);
    weights fwj0s = table(tem_physics::fht_math::FWJ0S, -100, 0.2, -0.1), fwj1s = table(tem_physics::fht_math::FWJ1S, -100, 0.2, -0.1);
    const pair_case cases[] = {
        {"DWSIN w/(1+w^2)", dwsin, [](double w) { return w / (1 + w * w); },
         [](double t) { return std::sqrt(PI / 2) * std::exp(-t); }, 0.1, 4, 1e-12},
        {"DWSIN e^-w", dwsin, e_minus, sin_exp, 0.01, 100, 1e-12},
        // its half-step twin, on outputs halfway between DWSIN's
        {"DWSINS w/(1+w^2)", table(filter_store::dwsins), [](double w) { return w / (1 + w * w); },
         [](double t) { return std::sqrt(PI / 2) * std::exp(-t); }, 0.1, 4, 1e-12},
        {"DWSINS e^-w", table(filter_store::dwsins), e_minus, sin_exp, 0.01, 100, 1e-12},
        {"FWSIN w/(1+w^2)", fwsin, [](double w) { return w / (1 + w * w); },
         [](double t) { return std::sqrt(PI / 2) * std::exp(-t); }, 0.1, 1.5, 1e-7},
        {"FWCOS 1/(1+w^2)", fwcos, [](double w) { return 1 / (1 + w * w); },
         [](double t) { return std::sqrt(PI / 2) * std::exp(-t); }, 0.1, 1.5, 1e-7},
        // The low end of the table stops at exp(-20): 2E-9/r of a kernel's
        // value at 0 is left out, 2E-8 relative at r = 0.1.
        {"FWJ0 e^-k", fwj0, e_minus, j0_exp, 0.1, 25, 3e-8},
        {"FWJ0 e^-k, far", fwj0, e_minus, j0_exp, 0.01, 1e4, 1e-6},
        {"FWJ1 e^-k", fwj1, e_minus, j1_exp, 0.1, 25, 3e-8},
        {"FWJ1 e^-k, far", fwj1, e_minus, j1_exp, 0.01, 1e4, 1e-6},
        {"FWJ0 k e^-k", fwj0, [](double k) { return k * std::exp(-k); },
         [](double r) { return std::pow(1 + r * r, -1.5); }, 0.1, 5, 1e-7},
        {"FWJ0S e^-k", fwj0s, e_minus, j0_exp, 0.1, 25, 3e-8},
        {"FWJ1S e^-k", fwj1s, e_minus, j1_exp, 0.1, 25, 3e-8},
        {"FWJ1S e^-k, far", fwj1s, e_minus, j1_exp, 0.01, 1e4, 1e-6},
        // the fine 8-byte sets: the same pairs, and Gaussians, whose
        // transforms where they have fallen to 1/4000 of their peak the
        // 0.2-step sets miss by a per cent
        {"DWJ0F e^-k", table(filter_store::engine_dwj0f), e_minus, j0_exp, 0.1, 25, 3e-8},
        {"DWJ1F e^-k, far", table(filter_store::engine_dwj1f), e_minus, j1_exp, 0.01, 1e4, 1e-6},
        {"DWJ0F k e^-k^2", table(filter_store::engine_dwj0f), [](double k) { return k * std::exp(-k * k); },
         [](double r) { return 0.5 * std::exp(-r * r / 4); }, 0.1, 6, 1e-7},
        {"DWJ1F k^2 e^-k^2", table(filter_store::engine_dwj1f), [](double k) { return k * k * std::exp(-k * k); },
         [](double r) { return r / 4 * std::exp(-r * r / 4); }, 0.1, 6, 1e-7},
        // and their half-step twins
        {"DWJ0FS e^-k", table(filter_store::engine_dwj0fs), e_minus, j0_exp, 0.1, 25, 3e-8},
        {"DWJ1FS e^-k, far", table(filter_store::engine_dwj1fs), e_minus, j1_exp, 0.01, 1e4, 1e-6},
        {"DWJ0FS k e^-k^2", table(filter_store::engine_dwj0fs), [](double k) { return k * std::exp(-k * k); },
         [](double r) { return 0.5 * std::exp(-r * r / 4); }, 0.1, 6, 1e-7},
        {"DWJ1FS k^2 e^-k^2", table(filter_store::engine_dwj1fs), [](double k) { return k * k * std::exp(-k * k); },
         [](double r) { return r / 4 * std::exp(-r * r / 4); }, 0.1, 6, 1e-7},
    };
    for (const pair_case& c : cases) check(c);
}

// Quola's tables against the transform pairs of its filters, over the outputs
// its routines are held to: e^-k with the Hankel, sine and cosine sets at
// 0.1..4.94 (2E-6 through the routines), k e^-k with J0 (5E-6), the 4-byte
// sine filter on e^-w at 0.0488..119 (6E-6) and the 8-byte one at
// 0.0506..17.6 (1E-8). The tables alone do far better.
TEST(FilterTables, QuolaTablesOnTransformPairs) {
    const fn transforms[] = {j0_exp, j1_exp, sin_exp, cos_exp};
    std::vector<pair_case> cases;
    for (int code = 0; code < 4; ++code) {
        weights a = table(qd::FWFHT[code], qd::JFIRST, 0.2, 0);
        weights b = table(qd::FWFHTS[code], qd::JFIRST, 0.2, -0.1);
        cases.push_back({"FWFHT e^-k", a, e_minus, transforms[code], 0.1, 4.94, 3e-7});
        cases.push_back({"FWFHTS e^-k", b, e_minus, transforms[code], 0.1, 4.94, 3e-7});
    }
    fn k_e = [](double k) { return k * std::exp(-k); };
    fn j0_k_e = [](double r) { return std::pow(1 + r * r, -1.5); };
    cases.push_back({"FWFHT k e^-k", table(qd::FWFHT[0], qd::JFIRST, 0.2, 0), k_e, j0_k_e, 0.1, 4.94, 3e-7});
    cases.push_back(
        {"FWFHTS k e^-k", table(qd::FWFHTS[0], qd::JFIRST, 0.2, -0.1), k_e, j0_k_e, 0.1, 4.94, 3e-7});
    cases.push_back({"Quola FWSIN e^-w", table(qs::FWSIN, qs::FWSIN_FIRST, 0.2, 0.025161229), e_minus,
                     sin_exp, 0.0487576, 119, 3e-7});
    cases.push_back({"DWSIN e^-w", table(tem_physics::fht_sin::DWSIN, -250, 0.15, 0.03721558149596), e_minus, sin_exp, 0.0506433,
                     17.5851, 1e-12});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        check(cases[i]);
    }
}

// Below its first index a Quola table continues geometrically with the ratio
// of its kernel's leading power (e^0.2 for J0 and cosine, e^0.4 for J1 and
// sine, e^0.3 for DWSIN), and its tail constants sum that continuation:
// W(first) / (q - r^m).
TEST(FilterTables, QuolaLowEndsAndTailConstants) {
    struct low_end {
        const char* name;
        std::span<const float> w;
        double q;
        std::span<const float> tail;
    };
    const double q1 = std::exp(0.2), q2 = std::exp(0.4), r = std::exp(-0.2);
    const low_end sets[] = {
        {"FWFHT 0", qd::FWFHT[0], q1, qd::FWPLY[0]},  {"FWFHTS 0", qd::FWFHTS[0], q1, qd::FWPLYS[0]},
        {"FWFHT 1", qd::FWFHT[1], q2, qd::FWPLY[1]},  {"FWFHTS 1", qd::FWFHTS[1], q2, qd::FWPLYS[1]},
        {"FWFHT 2", qd::FWFHT[2], q2, qd::FWPLY[2]},  {"FWFHTS 2", qd::FWFHTS[2], q2, qd::FWPLYS[2]},
        {"FWFHT 3", qd::FWFHT[3], q1, qd::FWPLY[3]},  {"FWFHTS 3", qd::FWFHTS[3], q1, qd::FWPLYS[3]},
        {"FWSIN", qs::FWSIN, q2, qs::FWSIN_TAIL},
    };
    for (const low_end& s : sets) {
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(double(s.w[i + 1]) / s.w[i], s.q, 1e-6 * s.q) << s.name << " " << i;
        for (int m = 0; m < 4; ++m) {
            double want = s.w[0] / (s.q - std::pow(r, m));
            EXPECT_NEAR(s.tail[m], want, 2e-7 * want) << s.name << " m " << m;
        }
    }
    const std::array<double, 360>& dw = tem_physics::fht_sin::DWSIN;
    const double q = std::exp(0.3), r8 = 1 / 1.16183424272828;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(dw[i + 1] / dw[i], q, 1e-12) << "DWSIN " << i;
    for (int m = 0; m < 4; ++m) {
        double want = dw[0] / (q - std::pow(r8, m));
        EXPECT_NEAR(qs::DWSIN_TAIL[m], want, 1e-14 * want) << "DWSIN m " << m;
    }
}

// The store holds each table once: the engine's filters are windows of the
// sets Quola uses (the same weights, not copies), and every filter carries
// the abscissa rule its users were written for.
TEST(FilterTables, StoreHoldsEachTableOnceWithItsRule) {
    namespace fs = filter_store;
    const fs::filter<float>* engine[] = {&fs::engine_fwj0, &fs::engine_fwj1, &fs::engine_fwsin, &fs::engine_fwcos};
    for (std::size_t code = 0; code < 4; ++code) {
        const auto& e = *engine[code];
        EXPECT_EQ(e.w.data(), &fs::FWFHT[code][50]) << e.name;
        EXPECT_EQ(e.w.size(), 220u) << e.name;
        EXPECT_EQ(e.weight(119), fs::fwfht[code].weight(119)) << e.name;
        EXPECT_DOUBLE_EQ(e.abscissa(-100), std::exp(-20.0)) << e.name;
        EXPECT_DOUBLE_EQ(fs::fwfhts[code].abscissa(0), std::exp(0.1)) << fs::fwfhts[code].name;
    }
    EXPECT_EQ(tem_physics::fht_math::FWJ1.data(), fs::engine_fwj1.w.data());
    EXPECT_EQ(tem_physics::fht_sin::DWSIN.data(), fs::dwsin.w.data());
    EXPECT_EQ(qd::FWFHT[2].data(), fs::fwfht[2].w.data());
    EXPECT_EQ(qs::FWSIN.data(), fs::quola_fwsin.w.data());
    EXPECT_DOUBLE_EQ(fs::dwsin.abscissa(0), std::exp(-0.03721558149596));
    EXPECT_DOUBLE_EQ(fs::quola_fwsin.abscissa(-150), std::exp(-30.025161229));
    EXPECT_EQ(inloop_inversion::fht_filter::FWSIN.data(), fs::inloop_fwsin.w.data());
    EXPECT_EQ(inloop_inversion::anderson::W1.data(), fs::anderson_w1.w.data());
    // Anderson's Hankel abscissae: y_130 = Y1, one step e^0.2.
    EXPECT_NEAR(fs::anderson_w0.abscissa(130), fs::anderson::Y1, 1e-14);
    EXPECT_NEAR(fs::anderson_wsin.abscissa(1), std::exp(0.2 - fs::anderson::SSIN), 1e-30);
    // The rule as the transforms pair-check it above, read from the objects.
    check({"store DWSIN e^-w", table(fs::dwsin), e_minus, sin_exp, 0.01, 100, 1e-12});
    check({"store FWJ0 e^-k", table(fs::engine_fwj0), e_minus, j0_exp, 0.1, 25, 3e-8});
}

// The sum of a table is its transform of a constant at 1: the integral of the
// kernel, 1 for J0 and J1, sqrt(2/pi) for the sine, 0 for the cosine.
TEST(FilterTables, QuolaSums) {
    const double want[] = {1, 1, ROOT_2_OVER_PI, 0};
    for (int code = 0; code < 4; ++code) {
        for (const auto* set : {&qd::FWFHT, &qd::FWFHTS}) {
            double sum = 0;
            for (float w : (*set)[code]) sum += w;
            EXPECT_NEAR(sum, want[code], 1e-8) << "code " << code;
        }
    }
    double sum = 0;
    for (float w : qs::FWSIN) sum += w;
    EXPECT_NEAR(sum, ROOT_2_OVER_PI, 1e-8);
}

}  // namespace
