// Conductivity-depth imaging: the CDI conductivity, the half-space response
// at it and its layer derivatives.
#include "tem_physics/cdi_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"

namespace {

// (4u^4 + 4u^2 - 1) erfc(u) - (2/sqrt(pi)) u (2u^2 + 1) e^(-u^2), in 8 bytes.
double frechet(double u) {
    return (4 * u * u * u * u + 4 * u * u - 1) * std::erfc(u) -
           2 / std::sqrt(M_PI) * u * (2 * u * u + 1) * std::exp(-u * u);
}

}  // namespace

TEST(CdiMath, FrechetKernelAgainstItsClosedForm) {
    for (float u : {2E-4f, 0.01f, 0.2f, 0.4999f, 0.5f, 1.0f, 2.5f, 5.0f, 7.9f})
        EXPECT_NEAR(cdi_math::fvmd_vfrechet(u), frechet(u), 2E-6 + 2E-6 * std::fabs(frechet(u))) << u;
    EXPECT_NEAR(cdi_math::fvmd_vfrechet(0.5f), -0.53921f, 1E-5f);
    EXPECT_EQ(cdi_math::fvmd_vfrechet(0.5E-4f), -1.0f);
    EXPECT_EQ(cdi_math::fvmd_vfrechet(8.01f), 0.0f);
    EXPECT_EQ(cdi_math::ferfc(1.3f), tem_physics::hs_dbdt::ferfc(1.3f));
}

TEST(CdiMath, SigmaOfAHalfSpaceAndOfTwoLayers) {
    const std::vector<float> one{0.02f}, none{0.0f};
    EXPECT_FLOAT_EQ(cdi_math::fcdi_sigma(1, one, none, 1E-3f), 0.02f);
    // conductive layer under a resistive one: the top layer early, the
    // bottom one late, the fixed point of the depth weighting between
    const std::vector<float> sig{0.01f, 0.2f}, thk{50.0f, 0.0f};
    EXPECT_NEAR(cdi_math::fcdi_sigma(2, sig, thk, 1E-7f), 0.01f, 1E-4f);
    EXPECT_NEAR(cdi_math::fcdi_sigma(2, sig, thk, 1.0f), 0.2f, 2E-3f);
    for (float t : {1E-5f, 1E-4f, 1E-3f}) {
        const float s = cdi_math::fcdi_sigma(2, sig, thk, t);
        const float g = std::sqrt(1.2566371E-6f * s / (0.265f * t));
        const float w1 = -std::exp(-2.0f * (g * 50.0f) * (g * 50.0f));
        const float rhs = (w1 + 1.0f) * sig[0] - w1 * sig[1];
        EXPECT_NEAR(s, rhs, 3E-4f * s) << t;
    }
}

TEST(CdiMath, GridLimits) {
    cdi_math::cdi_model M;
    const std::vector<float> res{100.0f}, thk{0.0f};
    int32_t st = 1;
    cdi_math::cdi_lyr_initialize(M, 1, res, thk, 1000.0f, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(M.NT, 18);  // 8/f over 0.25/f: 32
    EXPECT_FLOAT_EQ(M.TMAX, 8E-3f);
    EXPECT_NEAR(std::log(M.TMAX / M.TMIN), 0.2 * 17, 1E-5);
    for (int i = 0; i < cdi_math::MT; ++i) EXPECT_EQ(M.FSIGCDI0[i], 0.01f);
    // a thin top layer reaches far earlier times, but never more than 128 grid times
    const std::vector<float> res2{100.0f, 10.0f}, thk2{0.2f, 0.0f};
    cdi_math::cdi_lyr_initialize(M, 2, res2, thk2, 0.1f, st);
    EXPECT_EQ(M.NT, 128);
    EXPECT_FLOAT_EQ(M.TMAX, 80.0f);
}

TEST(CdiMath, HalfSpaceResponsesAndTheirDerivatives) {
    cdi_math::cdi_model M;
    const float x = 30.0f, y = 20.0f, L = 100.0f, t = 2E-4f;
    int32_t st;
    std::array<float, 3> fv, fd;
    // one layer: the half-space response, and its derivative unchanged
    const std::vector<float> res{50.0f}, thk{0.0f};
    cdi_math::cdi_lyr_initialize(M, 1, res, thk, 100.0f, st);
    std::array<bool, 3> on;
    std::array<float, 3> v, dv;
    tem_physics::hs_dbdt::fxl_hs_step(x, y, L, L, t, 0.02f, on, v, dv);
    cdi_math::cdi_fxl_vxyz(M, x, y, L, L, t, 0, fv, st);
    cdi_math::cdi_fxl_vxyz(M, x, y, L, L, t, 1, fd, st);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(fv[c], v[c]);
        EXPECT_FLOAT_EQ(fd[c], dv[c]);
    }
    // before the first grid time the first tabulated conductivity serves
    cdi_math::cdi_fxl_vxyz(M, x, y, L, L, M.TMIN * 0.5f, 0, fv, st);
    tem_physics::hs_dbdt::fxl_hs_step(x, y, L, L, M.TMIN * 0.5f, M.FSIGCDI0[0], on, v, dv);
    EXPECT_EQ(fv, v);

    // three layers: each layer's derivative against central differences of
    // the response, the model tabulated afresh for each
    const std::vector<float> res3{100.0f, 10.0f, 300.0f}, thk3{40.0f, 30.0f, 0.0f};
    const float f = 300.0f, eps = 0.02f;
    cdi_math::cdi_lyr_initialize(M, 3, res3, thk3, f, st);
    std::array<std::array<float, 3>, 3> d;
    for (int j = 0; j < 3; ++j) cdi_math::cdi_fxl_vxyz(M, x, y, L, L, t, j + 1, d[j], st);
    float big = 0.0f;
    for (const auto& dj : d)
        for (float u : dj) big = std::max(big, std::fabs(u));
    for (int j = 0; j < 3; ++j) {
        auto at = [&](float factor) {
            auto r = res3;
            r[j] /= factor;
            cdi_math::cdi_lyr_initialize(M, 3, r, thk3, f, st);
            std::array<float, 3> out;
            cdi_math::cdi_fxl_vxyz(M, x, y, L, L, t, 0, out, st);
            return out;
        };
        const auto up = at(std::exp(eps)), down = at(std::exp(-eps));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[j][c], (up[c] - down[c]) / (2 * eps), 2E-3f * big) << j << " " << c;
    }
}
