// Adaptive related-Hankel transform: the Lipschitz pairs, Anderson's test
// integrals, the truncation rule and the reuse of saved kernel values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"

namespace {

namespace fwd = inloop_inversion::pyl_fwd1d;
using fwd::zfloat;
using inloop_inversion::run_state;

int g_calls = 0;
zfloat expk(run_state&, float l) {
    ++g_calls;
    return {std::exp(-l), 0.0f};
}
zfloat zero(run_state&, float) {
    ++g_calls;
    return {0.0f, 0.0f};
}
// Complex kernel: e^(-l) in the real part, l e^(-l^2) in the imaginary part.
zfloat mixed(run_state&, float l) { return {std::exp(-l), l * std::exp(-l * l)}; }
zfloat gauss(run_state&, float l) { return {l * std::exp(-l * l), 0.0f}; }
zfloat gauss2(run_state&, float l) { return {l * l * std::exp(-l * l), 0.0f}; }

class Zhanks : public ::testing::Test {
protected:
    std::unique_ptr<run_state> run_ = std::make_unique<run_state>();
};

TEST_F(Zhanks, LipschitzPairsAcrossBFrom0p1To10) {
    double worst0 = 0.0, worst1 = 0.0;
    for (int k = 0; k <= 40; ++k) {
        const double B = 0.1 * std::pow(100.0, k / 40.0);
        const auto Bf = static_cast<float>(B);
        const double b = Bf;
        const double s = std::sqrt(1.0 + b * b);
        zfloat z;
        int32_t nf = 0;
        fwd::zhanks(*run_, z, 0, Bf, expk, 1.0E-10f, nf, true);
        worst0 = std::max(worst0, std::fabs(z.real() - 1.0 / s) * s);
        fwd::zhanks(*run_, z, 1, Bf, expk, 1.0E-10f, nf, true);
        const double e1 = (s - 1.0) / (b * s);
        worst1 = std::max(worst1, std::fabs(z.real() - e1) / e1);
    }
    EXPECT_LT(worst0, 1.0E-6);
    EXPECT_LT(worst1, 1.0E-6);
}

TEST_F(Zhanks, AndersonsTestIntegrals) {
    // int l e^(-l^2) J0(l B) dl = e^(-B^2/4)/2 and
    // int l^2 e^(-l^2) J1(l B) dl = B e^(-B^2/4)/4 (Anderson 1979, test set).
    // A Gaussian kernel is harder for filters designed on exponentials: the
    // error grows to about 1.5E-5 at B = 4, where the result has fallen to a
    // twentieth of its largest terms.
    for (double B : {0.5, 1.0, 2.0, 4.0}) {
        zfloat z;
        int32_t nf = 0;
        const auto Bf = static_cast<float>(B);
        fwd::zhanks(*run_, z, 0, Bf, gauss, 1.0E-10f, nf, true);
        const double tol = B < 3.0 ? 2.0E-6 : 2.0E-5;
        EXPECT_NEAR(z.real(), std::exp(-B * B / 4.0) / 2.0, tol) << B;
        fwd::zhanks(*run_, z, 1, Bf, gauss2, 1.0E-10f, nf, true);
        EXPECT_NEAR(z.real(), B * std::exp(-B * B / 4.0) / 4.0, tol) << B;
    }
}

TEST_F(Zhanks, ImaginaryPartsAreTransformedTheirOwnWay) {
    zfloat z;
    int32_t nf = 0;
    fwd::zhanks(*run_, z, 0, 1.0f, mixed, 1.0E-10f, nf, true);
    EXPECT_NEAR(z.real(), 1.0 / std::sqrt(2.0), 1.0E-6);
    EXPECT_NEAR(z.imag(), std::exp(-0.25) / 2.0, 2.0E-6);
}

TEST_F(Zhanks, ZeroKernelRunsTheLowerTailToItsEnd) {
    zfloat z{1.0f, 1.0f};
    int32_t nf = 0;
    g_calls = 0;
    fwd::zhanks(*run_, z, 1, 0.7f, zero, 1.0E-10f, nf, true);
    EXPECT_EQ(z, zfloat(0.0f, 0.0f));
    EXPECT_EQ(nf, 150);
    EXPECT_EQ(g_calls, 150);
}

TEST_F(Zhanks, ARelatedTransformReusesTheSavedValues) {
    zfloat z0, z1, z1again;
    int32_t nf = 0;
    g_calls = 0;
    fwd::zhanks(*run_, z1, 1, 2.0f, expk, 1.0E-10f, nf, true);
    const int32_t first = nf;
    EXPECT_EQ(g_calls, first);
    EXPECT_LT(first, 283);
    fwd::zhanks(*run_, z1again, 1, 2.0f, expk, 1.0E-10f, nf, false);
    EXPECT_EQ(nf, 0);
    EXPECT_EQ(z1again, z1);
    // Order 0 of the same kernel only evaluates what order 1 did not reach.
    fwd::zhanks(*run_, z0, 0, 2.0f, expk, 1.0E-10f, nf, false);
    EXPECT_EQ(g_calls, first + nf);
    EXPECT_NEAR(z0.real(), 1.0 / std::sqrt(5.0), 1.0E-6);
}

}  // namespace
