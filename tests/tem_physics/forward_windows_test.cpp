// The forward model against the exact window values of
// tools/forward_reference_windows.py: two layered earths, square loops of
// 100 m and 20 m, five receivers about each (centre, inside, near a side on
// an axis, outside on an axis, far outside), five linear turn-off ramps from
// none to 0.1 ms and 30 windows from 1 us to 10 ms, each 1 % wide, through
// both the in-loop and the fixed-loop routines; the half-space part alone;
// and the mean over the loop's area of a coincident or single loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/reference_sounding.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/windows_reference.h"

namespace {

using vec3 = std::array<float, 3>;
namespace hs = tem_physics::hs_dbdt;
namespace wr = windows_reference;
using wr::kWindows;

class ForwardWindows : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
    // Sets the sounding of one ramp up for a receiver of a loop, or for the
    // distances of the loop's own area (the coincident loop).
    void prepare(float side, double ramp, float x, float y, bool own_area = false) {
        const auto& t = wr::reference();
        const auto& rows = t.at("three", side, ramp).at("exact");
        const auto r = reference_sounding::prepare(S, rows, t.freq, ramp, side, side, x, y, own_area);
        ASSERT_EQ(r.ierr, 0);
        ASSERT_EQ(r.kept, kWindows);
    }
};

constexpr const char* kComponent[] = {"x", "y", "z"};

std::vector<double> component(std::span<const vec3> v, int c) {
    return reference_sounding::component(v, c, kWindows);
}
template <size_t N>
std::vector<double> windows_of(const std::array<float, N>& v) {
    return reference_sounding::windows_of(v, kWindows);
}

TEST_F(ForwardWindows, LayeredResponsesMeetTheExactReference) {
    const auto& t = wr::reference();
    ASSERT_EQ(t.earths.size(), 2u);
    ASSERT_EQ(t.loops.size(), 2u);
    ASSERT_EQ(t.ramps.size(), 5u);
    reference_sounding::Summary summary;
    wr::each_case([&](const std::string& name, const wr::earth& model, float side,
                      const std::vector<std::array<float, 2>>& receivers, double ramp, const wr::forms& forms) {
        const auto n = static_cast<int32_t>(model.res.size());
        for (size_t ir = 0; ir < receivers.size(); ++ir) {
            const auto [x, y] = receivers[ir];
            prepare(side, ramp, x, y);
            std::array<vec3, 128> fxl;
            std::array<float, 128> inl;
            int32_t st = 1;
            st = S.fxl_fwd_vxyz(side, side, x, y, n, model.res, model.thk, kWindows, fxl);
            ASSERT_EQ(st, 0);
            st = S.inl_fwd_vz(side, side, x, y, n, model.res, model.thk, kWindows, inl);
            ASSERT_EQ(st, 0);
            constexpr double limit = 5e-4;
            for (int c = 0; c < 3; ++c) {
                const auto d = wr::compare(forms, "exact", int(ir), c, component(fxl, c));
                summary.note(std::to_string(int(side)) + " m", reference_sounding::receiver_name(receivers[ir]), c, d,
                             name + " ramp " + std::to_string(ramp));
                EXPECT_LE(d.worst, limit) << name << " loop " << side << " ramp " << ramp << " receiver " << x << ","
                                          << y << " fixed-loop " << kComponent[c] << " window " << d.window;
            }
            const auto d = wr::compare(forms, "exact", int(ir), 2, windows_of(inl));
            EXPECT_LE(d.worst, limit) << name << " loop " << side << " ramp " << ramp << " receiver " << x << "," << y
                                      << " in-loop z window " << d.window;
        }
    });
    summary.print("largest distance from the exact response (fixed-loop routine)");
    EXPECT_TRUE(reports().empty());
}

// A coincident (or single) loop: the vertical response averaged over the
// loop's own area, whole and its half-space part alone, against the mean of
// the reference (a two-dimensional Fourier transform of the square, another
// route to the same mean).
TEST_F(ForwardWindows, CoincidentLoopIsTheMeanOverTheLoop) {
    wr::each_case([&](const std::string& name, const wr::earth& model, float side,
                      const std::vector<std::array<float, 2>>&, double ramp, const wr::forms& forms) {
        prepare(side, ramp, 0.0f, 0.0f, true);
        std::array<float, 128> v{};
        int32_t st = 1;
        st = S.col_fwd_vz(side, side, static_cast<int32_t>(model.res.size()), model.res, model.thk, kWindows, v);
        ASSERT_EQ(st, 0);
        std::array<float, kWindows> h{};
        tem_physics::reports msgs;
        hs::tem_hs_col(side, side, S.NTXWF, S.FTXWFTS, S.FTXWFIS, kWindows, S.FTWB, S.FTWE, 1.0f / model.res[0], 0, h,
                       st, msgs);
        ASSERT_EQ(st, 0);
        const auto d = wr::compare_single(forms, "mean", 0, windows_of(v));
        const auto dh = wr::compare_single(forms, "mean", 1, windows_of(h));
        EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " window " << d.window;
        EXPECT_LE(dh.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " half-space, window "
                                  << dh.window;
    });
    EXPECT_TRUE(reports().empty());
}

// The closed-form half-space part alone, at the top layer's conductivity.
TEST_F(ForwardWindows, HalfSpacePartMeetsTheReference) {
    reference_sounding::Summary summary;
    wr::each_case([&](const std::string& name, const wr::earth& model, float side,
                      const std::vector<std::array<float, 2>>& receivers, double ramp, const wr::forms& forms) {
        const float sigma = 1.0f / model.res[0];
        for (size_t ir = 0; ir < receivers.size(); ++ir) {
            const auto [x, y] = receivers[ir];
            prepare(side, ramp, x, y);
            std::array<vec3, kWindows> v3;
            std::array<float, kWindows> vz;
            int32_t st = 1;
            tem_physics::reports msgs;
            hs::tem_hs(x, y, side, side, S.NTXWF, S.FTXWFTS, S.FTXWFIS, kWindows, S.FTWB, S.FTWE, sigma, 0, v3, st, msgs);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(x, y, side, side, S.NTXWF, S.FTXWFTS, S.FTXWFIS, kWindows, S.FTWB, S.FTWE, sigma, 0, vz, st, msgs);
            ASSERT_EQ(st, 0);
            for (int c = 0; c < 3; ++c) {
                const auto d = wr::compare(forms, "halfspace", int(ir), c, component(v3, c));
                summary.note(std::to_string(int(side)) + " m", reference_sounding::receiver_name(receivers[ir]), c, d,
                             name + " ramp " + std::to_string(ramp));
                EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " receiver " << x << ","
                                         << y << " " << kComponent[c] << " window " << d.window;
            }
            const auto d = wr::compare(forms, "halfspace", int(ir), 2, windows_of(vz));
            EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " receiver " << x << "," << y
                                     << " vertical routine, window " << d.window;
        }
    });
    summary.print("largest distance of the half-space part");
    EXPECT_TRUE(reports().empty());
}

// The last window of the half-space part reads as it would with a later
// window added (the sample grid runs on past the end of its splines), and a
// receiver on a loop axis near the wire reads as one a centimetre beside it.
TEST_F(ForwardWindows, HalfSpacePartHasNoEndOrAxisEffect) {
    const auto& t = wr::reference();
    constexpr float L = 100.0f;
    for (const double ramp : t.ramps) {
        prepare(L, ramp, 45.0f, 0.0f);
        for (const float sigma : {0.01f, 1.0f / 30.0f}) {
            std::array<float, kWindows> all{}, fewer{}, beside{};
            int32_t st = 1;
            tem_physics::reports msgs;
            hs::tem_hs_vz(45.0f, 0.0f, L, L, S.NTXWF, S.FTXWFTS, S.FTXWFIS, kWindows, S.FTWB, S.FTWE, sigma, 0, all,
                          st, msgs);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(45.0f, 0.0f, L, L, S.NTXWF, S.FTXWFTS, S.FTXWFIS, kWindows - 1, S.FTWB, S.FTWE, sigma, 0,
                          fewer, st, msgs);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(45.0f, 0.01f, L, L, S.NTXWF, S.FTXWFTS, S.FTXWFIS, kWindows, S.FTWB, S.FTWE, sigma, 0, beside,
                          st, msgs);
            ASSERT_EQ(st, 0);
            for (int w = 0; w < kWindows - 1; ++w)
                EXPECT_NEAR(fewer[w], all[w], 5e-5 * std::fabs(all[w])) << ramp << " " << sigma << " window " << w + 1;
            for (int w = 0; w < kWindows; ++w)
                EXPECT_NEAR(beside[w], all[w], 2e-4 * std::fabs(all[w])) << ramp << " " << sigma << " window " << w + 1;
        }
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace
