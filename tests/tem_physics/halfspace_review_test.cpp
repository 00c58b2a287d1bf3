// Where the apparent-resistivity search gives up on a window: an observation
// below the response of a 1E6 ohm-m half-space is not solved. The threshold
// is taken from independent oracles, per array type, in both the front end
// (flagged components only) and the engine (all three components).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "tem_physics/ares_math.h"
#include "tem_physics/tem_ares.h"
#include "tests/tem_physics/hs_oracle.h"
#include "tests/tem_physics/report_capture.h"

namespace {

class SmallestResponse : public tem_test::ReportTest {};

using Flags = std::array<int32_t, 3>;

}  // namespace

TEST_F(SmallestResponse, ObservationsJustAboveAndBelowTheThreshold) {
    // The earliest window centre accepted (1E-4 ms), no ramp, no width.
    const double sigma = 1.0E-6, t = 1.0E-7;
    const float L = 100.0f, A = L * L;
    const double R = std::sqrt(double(A) / std::numbers::pi);

    // A fixed-loop receiver where the horizontal component matters: the
    // vertical one alone is well below the three-component magnitude.
    const float rx = 450.0f, ry = 0.0f;
    const auto o = oracle::rect_loop(rx, ry, L, L, sigma, t);
    const double vz = std::fabs(o.vz), all = std::sqrt(o.vx * o.vx + o.vy * o.vy + o.vz * o.vz);
    ASSERT_LT(vz, 0.8 * all);

    struct Case {
        const char* what;
        int32_t type;
        float x;
        Flags flags;
        double obs;     // T/s per ampere (coincident loop: per m^2 of loop)
        bool front, engine;  // solved?
    };
    const double inl = oracle::circle_centre(R, sigma, t), col = oracle::coincident(R, sigma, t) / A;
    const Case cases[] = {
        {"fixed loop, z alone, above |vz|", 1, rx, {0, 0, 1}, 1.01 * vz, true, false},
        {"fixed loop, z alone, below |vz|", 1, rx, {0, 0, 1}, 0.99 * vz, false, false},
        {"fixed loop, z alone, above all three", 1, rx, {0, 0, 1}, 1.01 * all, true, true},
        {"moving loop, x and z, below all three", 2, rx, {1, 0, 1}, 0.99 * all, false, false},
        {"in-loop, above", 3, 0.0f, {0, 0, 1}, 1.01 * inl, true, true},
        {"in-loop, below", 3, 0.0f, {0, 0, 1}, 0.99 * inl, false, false},
        {"coincident loop per m^2, above", 4, 0.0f, {0, 0, 1}, 1.01 * col, true, true},
        {"coincident loop per m^2, below", 4, 0.0f, {0, 0, 1}, 0.99 * col, false, false},
    };
    tem_physics::reports msgs;
    for (const auto& c : cases) {
        const std::vector<Flags> flags = {c.flags};
        std::vector<float> out(1, -1.0f);
        const std::vector<float> tc_ms = {1.0E-4f}, tw_ms = {0.0f}, nv = {static_cast<float>(1e9 * c.obs)};
        EXPECT_EQ(tem_physics::ares_math::ares_dbdt(c.type, L, L, 0.0f, 5.0f, c.x, ry, 1, tc_ms, tw_ms, flags, nv, out, msgs), 0);
        EXPECT_EQ(out[0] > 0.0f, c.front) << "front end: " << c.what << " -> " << out[0];
        const std::vector<float> tc_s = {1.0E-7f}, tw_s = {0.0f}, si = {static_cast<float>(c.obs)};
        EXPECT_EQ(tem_ares::ares_dbdt(c.type, L, L, 0.0f, 5.0f, c.x, ry, 1, tc_s, tw_s, flags, si, out, msgs), 0);
        EXPECT_EQ(out[0] > 0.0f, c.engine) << "engine: " << c.what << " -> " << out[0];
    }
}
