// Station-numbering completion and sensor orientation, the rotation checked
// against elementary rotations composed in double precision.
#include <gtest/gtest.h>

#include <cmath>

#include "metadata/mdp_data.h"
#include "numerics/survey_geometry.h"

namespace {

using M = std::array<std::array<double, 3>, 3>;  // [row][column]
M mul(const M& a, const M& b) {
    M c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

// East-north-up axes of a sensor: start with u north, v west, w up; roll
// about u, pitch u up toward w, then heading clockwise about up.
M reference(double h, double p, double r) {
    const double d = survey_geometry::DEG_TO_RAD_R8;
    h *= d, p *= d, r *= d;
    const M start{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // columns u=(0,1,0), v=(-1,0,0), w=(0,0,1)
    const M heading{{{std::cos(h), std::sin(h), 0}, {-std::sin(h), std::cos(h), 0}, {0, 0, 1}}};
    // In the sensor frame (u, v, w) roll turns v toward w about u, pitch turns
    // u toward w about v; composed onto the start frame, then the heading.
    const M rollS{{{1, 0, 0}, {0, std::cos(r), -std::sin(r)}, {0, std::sin(r), std::cos(r)}}};
    const M pitchS{{{std::cos(p), 0, -std::sin(p)}, {0, 1, 0}, {std::sin(p), 0, std::cos(p)}}};
    return mul(heading, mul(start, mul(pitchS, rollS)));
}

}  // namespace

TEST(MdpHelpers, RotationIsOrthonormalAndMatchesElementaryRotations) {
    for (float h : {0.0f, 30.0f, 90.0f, -135.0f})
        for (float p : {0.0f, 30.0f, -60.0f})
            for (float r : {0.0f, 15.0f, 170.0f}) {
                mdp_data::matrix3 m{};
                mdp_data::hpr_2_uvw2xyz(h, p, r, m);
                // MᵀM = I and det = +1
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) {
                        double dot = 0;
                        for (int k = 0; k < 3; ++k) dot += double(m[a][k]) * m[b][k];
                        EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-6);
                    }
                const double det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                                   m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                                   m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
                EXPECT_NEAR(det, 1.0, 1e-6);
                const M ref = reference(h, p, r);
                for (int col = 0; col < 3; ++col)
                    for (int row = 0; row < 3; ++row)
                        EXPECT_NEAR(m[col][row], ref[row][col], 2e-6) << h << " " << p << " " << r;
            }
}

TEST(MdpHelpers, AxisAzimuthAndInclination) {
    mdp_data::reset();
    struct Case { std::array<float, 3> hpr; int32_t cmp; float azm, inc; };
    const Case cases[] = {
        {{0, 0, 0}, 1, 0, 0},       {{0, 0, 0}, 2, -90, 0}, {{0, 0, 0}, 3, 0, -90},
        {{90, 0, 0}, 1, 90, 0},     {{90, 0, 0}, 4, 90, 0}, {{90, 0, 0}, 6, 0, -90},
        {{0, 30, 0}, 1, 0, -30},
    };
    for (const auto& c : cases) {
        float a = 0, i = 0;
        mdp_data::hprcmp_2_azminc(c.hpr, c.cmp, a, i);
        EXPECT_NEAR(a, c.azm, 1e-4) << c.hpr[0] << " " << c.cmp;
        EXPECT_NEAR(i, c.inc, 1e-4) << c.hpr[1] << " " << c.cmp;
    }
}

TEST(MdpHelpers, StationScaleCompletion) {
    mdd_data::Stn_MD s;
    mdd_data::Rx_MD rx;
    s.dStnVkrInc = 2.0;
    int32_t e = 9;
    mdp_data::mdp_stnscale_update(s, 1, rx, e);
    EXPECT_EQ(s.dStnVkrUnit, 1.0);
    EXPECT_EQ(s.dStnVkrBeg, 0.0);
    EXPECT_EQ(s.dStnBeg, 0.0);
    EXPECT_EQ(s.dStnInc, 2.0);
    EXPECT_EQ(s.dStnUnit, 1.0);
    EXPECT_EQ(s.lStnUnit, 1);

    mdd_data::Stn_MD f;
    rx.fLength0 = 50.0f;
    mdp_data::mdp_stnscale_update(f, 2, rx, e);
    EXPECT_EQ(f.dStnVkrUnit, 0.3048);
    EXPECT_NEAR(f.dStnVkrInc, 50.0 / 0.3048, 1e-9);
    EXPECT_EQ(f.dStnInc, f.dStnVkrInc);
    EXPECT_EQ(f.dStnUnit, 0.3048);
}
