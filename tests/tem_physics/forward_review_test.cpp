// Cross-checks of the loop integrals of the layered correction that the
// reference table does not reach: the half-side shortcuts of receivers on a
// loop axis or at the centre against the full-side sums just off the axis,
// for the in-loop and the fixed-loop routines; and the two source models (the
// loop area of vertical dipoles, the sides as lines of horizontal electric
// dipoles) against each other around the switch between them, on and off the
// axes. Each pair takes different transforms, signs and components, so a
// swapped or mis-signed term shows as a gross mismatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using vec3 = std::array<float, 3>;
constexpr float kL = 100.0f;
const std::vector<float> kRes{100.0f, 10.0f, 100.0f}, kThk{30.0f, 40.0f};

class LoopIntegrals : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
    void prepare(float x, float y) {
        float rmin, rmax;
        fwd_test::distance_range(kL, kL, x, y, rmin, rmax);
        ASSERT_EQ(fwd_test::set_up(S, fwd_test::reference_sounding(), rmin, rmax).ierr, 0);
    }
    // Fixed-loop response, and the in-loop one in its z slot's twin.
    void responses(float x, float y, std::array<vec3, 128>& fxl, std::array<float, 128>& inl) {
        int32_t st = 1;
        st = S.fxl_fwd_vxyz(kL, kL, x, y, 3, kRes, kThk, 8, fxl);
        ASSERT_EQ(st, 0);
        st = S.inl_fwd_vz(kL, kL, x, y, 3, kRes, kThk, 8, inl);
        ASSERT_EQ(st, 0);
    }
};

float largest(const vec3& v) { return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])}); }

}  // namespace

TEST_F(LoopIntegrals, AxisShortcutsMeetTheFullSidesAcrossTheMillimetreLine) {
    struct crossing {
        float x0, y0, x1, y1;  // on the axis (or centre) / just off it
        float tol;             // the 9-point rule's error over a full side, relative
    };
    const crossing cases[] = {
        {0.0009f, 30.0f, 0.0011f, 30.0f, 1e-4f},      // y axis
        {30.0f, -0.0009f, 30.0f, -0.0011f, 1e-4f},    // x axis
        {0.0009f, 0.0009f, 0.0011f, 0.0011f, 1e-4f},  // centre
        {-0.0009f, 60.0f, -0.0011f, 60.0f, 2e-3f},    // y axis, 10 m outside a side
    };
    for (const auto& c : cases) {
        prepare(c.x1, c.y1);
        std::array<vec3, 128> on, off;
        std::array<float, 128> zon, zoff;
        responses(c.x0, c.y0, on, zon);
        responses(c.x1, c.y1, off, zoff);
        for (int w = 0; w < 8; ++w) {
            const float tol = c.tol * largest(off[w]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(on[w][k], off[w][k], tol) << c.x0 << "," << c.y0 << " window " << w + 1 << " c" << k + 1;
            EXPECT_NEAR(zon[w], zoff[w], tol) << "in-loop " << c.x0 << "," << c.y0 << " window " << w + 1;
            // the in-loop routine's correction is the fixed-loop one's z
            EXPECT_NEAR(zon[w], on[w][2], 1e-5f * largest(on[w])) << c.x0 << "," << c.y0 << " window " << w + 1;
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(LoopIntegrals, DipoleAreaAndDipoleLinesAgreeAroundTheSwitch) {
    const float kRoutes = 1e-3f;
    // around the switch, and 200-400 m out, where the two routes once parted
    // by a few per cent
    const std::array<float, 2> receivers[] = {{75.1f, 20.0f}, {20.0f, 75.1f}, {80.0f, 0.0f}, {0.0f, 90.0f},
                                              {120.0f, 60.0f}, {250.0f, 0.0f}, {300.0f, 100.0f}, {50.0f, 400.0f}};
    for (const auto& p : receivers) {
        prepare(p[0], p[1]);
        std::array<vec3, 128> total;
        std::array<float, 128> z;
        responses(p[0], p[1], total, z);  // the kernel of the model
        std::array<vec3, 8> vmd, hed;
        int32_t st = 1;
        S.vmd_loop_vxyz(kL, kL, p[0], p[1], 8, vmd, st);
        ASSERT_EQ(st, 0);
        S.hed_loop_vxyz(kL, kL, p[0], p[1], 8, hed, st);
        ASSERT_EQ(st, 0);
        for (int w = 0; w < 8; ++w)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(vmd[w][k], hed[w][k], kRoutes * largest(hed[w]))
                    << p[0] << "," << p[1] << " window " << w + 1 << " component " << k + 1;
    }
    EXPECT_TRUE(reports().empty());
}
