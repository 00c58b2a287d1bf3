// The filter sum forms the outputs of a block together (vector registers,
// interleaved additions): every output must keep the bits of the sum formed
// on its own, term after term, wherever the block meets the ends of the
// weights or of the outputs. The weights are the filters' grids with weights
// of one size throughout (the real tables fade at their ends, where a lost or
// doubled term would not show).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/filter_lagged.h"
#include "tem_physics/fht_math.h"
#include "tem_physics/fht_sin.h"

namespace {

template <typename Real>
void expect_same_bits(filter_lagged::filter_table<Real> tab) {
    std::vector<Real> w(tab.last - tab.first + 1);
    for (size_t m = 0; m < w.size(); ++m) w[m] = std::sin(Real(1.3) * Real(m)) + Real(0.25);
    tab.w = w.data();
    using bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;
    const int32_t span = tab.last - tab.first;
    int32_t mismatches = 0;
    for (int32_t ny : {2, 3, 40, span + 30}) {
        // Samples with a curved low end, so that the quadratic matters.
        std::vector<Real> y(ny + 1);
        for (int32_t k = 0; k <= ny; ++k) y[k] = Real(1) / (Real(1.5) + std::sin(Real(0.37) * Real(k))) - Real(0.1);
        const Real x1 = Real(0.01);
        // First outputs from below the reach of the samples to beyond the
        // last weight: blocks wholly inside, blocks cut short by the last
        // weight, outputs with no quadratic terms, outputs that meet nothing.
        for (int32_t i0 = tab.first - ny - 20; i0 <= tab.last + 3; i0 += 3) {
            const Real xs = std::exp(tab.step * Real(i0) - tab.shift) / x1;
            for (int32_t nx : {1, 7, 8, 9, 16, 17, 23, 60}) {
                std::vector<Real> xa(nx), fa(nx), xb(nx), fb(nx);
                filter_lagged::transform_quadratic<Real, Real, true>(tab, x1, ny, y, xs, nx, xa, fa);
                filter_lagged::transform_quadratic<Real, Real, false>(tab, x1, ny, y, xs, nx, xb, fb);
                for (int32_t j = 0; j < nx; ++j) {
                    if (std::bit_cast<bits>(fa[j]) == std::bit_cast<bits>(fb[j]) &&
                        std::bit_cast<bits>(xa[j]) == std::bit_cast<bits>(xb[j]))
                        continue;
                    if (++mismatches <= 3)
                        ADD_FAILURE() << "ny " << ny << " i0 " << i0 << " nx " << nx << " output " << j << ": "
                                      << fa[j] << " != " << fb[j];
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FhtBlocks, EightByteSumsKeepTheirBits) {
    expect_same_bits(filter_lagged::filter_table<double>{nullptr, tem_physics::fht_sin::DWSIN_FIRST,
                                                      tem_physics::fht_sin::DWSIN_LAST, tem_physics::fht_sin::DWSIN_STEP, tem_physics::fht_sin::DWSIN_SHIFT,
                                                      0.15f, 1.16183424272828, 1.3498587608337402,
                                                      5.318453788757324});
}

TEST(FhtBlocks, FourByteSumsKeepTheirBits) {
    expect_same_bits(filter_lagged::filter_table<float>{nullptr, tem_physics::fht_math::FW_FIRST, tem_physics::fht_math::FW_LAST,
                                                     tem_physics::fht_math::FW_STEP, 0.0f, tem_physics::fht_math::FW_STEP, 1.2214028f,
                                                     1.4918247f, 3.6979246f});
}

// The 8-byte sine transform takes each output's quadratic part from sums of
// the weights formed once: it may differ from the term-by-term sum by
// rounding only, wherever the output lies and however the samples bend
// below the first one.
TEST(FhtBlocks, QuadraticMomentsOnlyRound) {
    filter_lagged::filter_table<double> plain{tem_physics::fht_sin::DWSIN.data(), tem_physics::fht_sin::DWSIN_FIRST, tem_physics::fht_sin::DWSIN_LAST,
                                           tem_physics::fht_sin::DWSIN_STEP,   tem_physics::fht_sin::DWSIN_SHIFT, 0.15f,
                                           1.16183424272828,      1.3498587608337402,   5.318453788757324};
    const std::vector<double> moments = filter_lagged::quadratic_moments(plain);
    ASSERT_EQ(moments.size(), 3u * (plain.last - plain.first));
    filter_lagged::filter_table<double> tab = plain;
    tab.moments = moments.data();
    double total = 0;  // sum of |W|: bounds every sum's terms with the samples' size
    for (double w : tem_physics::fht_sin::DWSIN) total += std::fabs(w);
    const int32_t ny = 160;
    for (const auto& [y0, y1, y2] : {std::array<double, 3>{0.0, 1e-3, 1.2e-3}, {2.0, -3.0, 5.0}, {-1.0, 1.0, -1.0}}) {
        std::vector<double> y(ny + 1);
        y[0] = y0, y[1] = y1, y[2] = y2;
        for (int32_t k = 3; k <= ny; ++k) y[k] = std::cos(0.3 * k) / (1.0 + 0.01 * k);
        const double kq = plain.kq, q = plain.q, q2 = plain.q2;
        const double size = std::fabs(y0) + std::fabs(kq * ((y2 - y0) - q2 * (y1 - y0))) +
                            std::fabs(kq * (q * (y1 - y0) - (y2 - y0))) + 1.0;
        const double x1 = 1e-3;
        for (int32_t i0 = plain.first - ny - 4; i0 <= plain.last + 2; i0 += 5) {
            const double xs = std::exp(plain.step * i0 - plain.shift) / x1;
            const int32_t nx = 37;
            std::vector<double> xa(nx), fa(nx), xb(nx), fb(nx);
            filter_lagged::transform_quadratic<double, double>(tab, x1, ny, y, xs, nx, xa, fa);
            filter_lagged::transform_quadratic<double, double>(plain, x1, ny, y, xs, nx, xb, fb);
            for (int32_t j = 0; j < nx; ++j) {
                ASSERT_EQ(xa[j], xb[j]);
                EXPECT_LE(std::fabs(fa[j] - fb[j]) * xa[j], 1e-15 * total * size)
                    << "y0 " << y0 << " i0 " << i0 << " output " << j << ": " << fa[j] << " vs " << fb[j];
            }
        }
    }
}

}  // namespace
