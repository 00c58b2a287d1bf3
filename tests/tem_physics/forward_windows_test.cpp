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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"
#include "tests/tem_physics/windows_reference.h"

namespace {

using vec3 = std::array<float, 3>;
namespace hs = tem_physics::hs_dbdt;
namespace wr = windows_reference;
using wr::kWindows;

class ForwardWindows : public tem_test::ReportTest {
protected:
    // Sets the sounding of one ramp up for a receiver of a loop, or for the
    // distances of the loop's own area (the coincident loop).
    void prepare(float side, double ramp, float x, float y, bool own_area = false) {
        const auto& t = wr::reference();
        fwd_test::sounding s;
        for (const auto& r : t.at("three", side, ramp).at("exact")) {
            s.tb.push_back(static_cast<float>(r.tb));
            s.te.push_back(static_cast<float>(r.te));
        }
        s.freq = t.freq;
        wr::ramp_waveform(ramp, s.wft, s.wfi);
        s.t0 = static_cast<float>(ramp);
        float rmin, rmax;
        if (own_area) {
            tem_dvds::col_range(side, side, rmin, rmax);
        } else {
            tem_dvds::loop_range(side, side, x, y, rmin, rmax);
        }
        const auto r = fwd_test::set_up(s, rmin, rmax);
        ASSERT_EQ(r.ierr, 0);
        ASSERT_EQ(r.kept, kWindows);
    }
};

constexpr const char* kComponent[] = {"x", "y", "z"};

TEST_F(ForwardWindows, LayeredResponsesMeetTheExactReference) {
    const auto& t = wr::reference();
    ASSERT_EQ(t.earths.size(), 2u);
    ASSERT_EQ(t.loops.size(), 2u);
    ASSERT_EQ(t.ramps.size(), 5u);
    double overall = 0.0;
    for (const auto& [name, model] : t.earths) {
        const auto n = static_cast<int32_t>(model.res.size());
        for (const auto& [side, receivers] : t.loops) {
            for (const double ramp : t.ramps) {
                const auto& forms = t.at(name, side, ramp);
                double worst = 0.0;
                for (size_t ir = 0; ir < receivers.size(); ++ir) {
                    const auto [x, y] = receivers[ir];
                    prepare(side, ramp, x, y);
                    std::array<vec3, 128> fxl;
                    std::array<float, 128> inl;
                    int32_t st = 1;
                    tem_dvds::fxl_fwd_vxyz(side, side, x, y, n, model.res, model.thk, kWindows, fxl, st);
                    ASSERT_EQ(st, 0);
                    tem_dvds::inl_fwd_vz(side, side, x, y, n, model.res, model.thk, kWindows, inl, st);
                    ASSERT_EQ(st, 0);
                    for (int c = 0; c < 3; ++c) {
                        std::vector<double> got(kWindows);
                        for (int w = 0; w < kWindows; ++w) got[w] = fxl[w][c];
                        const auto d = wr::compare(forms, "exact", int(ir), c, got);
                        worst = std::max(worst, d.worst);
                        EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " receiver " << x
                                                 << "," << y << " fixed-loop " << kComponent[c] << " window "
                                                 << d.window;
                    }
                    std::vector<double> got(inl.begin(), inl.begin() + kWindows);
                    const auto d = wr::compare(forms, "exact", int(ir), 2, got);
                    worst = std::max(worst, d.worst);
                    EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " receiver " << x
                                             << "," << y << " in-loop z window " << d.window;
                }
                std::printf("DIAG layered %s %g %g %.2e\n", name.c_str(), side, ramp, worst);
                overall = std::max(overall, worst);
            }
        }
    }
    std::printf("DIAG layered overall %.2e\n", overall);
    EXPECT_TRUE(reports().empty());
}

// A coincident (or single) loop: the vertical response averaged over the
// loop's own area, whole and its half-space part alone, against the mean of
// the reference (a two-dimensional Fourier transform of the square, another
// route to the same mean).
TEST_F(ForwardWindows, CoincidentLoopIsTheMeanOverTheLoop) {
    const auto& t = wr::reference();
    double overall = 0.0, overall_hs = 0.0;
    for (const auto& [name, model] : t.earths) {
        const auto n = static_cast<int32_t>(model.res.size());
        for (const auto& [side, receivers] : t.loops) {
            for (const double ramp : t.ramps) {
                const auto& forms = t.at(name, side, ramp);
                prepare(side, ramp, 0.0f, 0.0f, true);
                std::array<float, 128> v{};
                int32_t st = 1;
                tem_dvds::col_fwd_vz(side, side, n, model.res, model.thk, kWindows, v, st);
                ASSERT_EQ(st, 0);
                std::array<float, kWindows> h{};
                hs::tem_hs_col(side, side, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows,
                               tem_dvds::FTWB, tem_dvds::FTWE, 1.0f / model.res[0], 0, h, st);
                ASSERT_EQ(st, 0);
                const auto d = wr::compare_single(forms, "mean", 0, std::vector<double>(v.begin(), v.begin() + kWindows));
                const auto dh = wr::compare_single(forms, "mean", 1, std::vector<double>(h.begin(), h.end()));
                overall = std::max(overall, d.worst);
                overall_hs = std::max(overall_hs, dh.worst);
                EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " window " << d.window;
                EXPECT_LE(dh.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " half-space, window "
                                          << dh.window;
            }
        }
    }
    std::printf("DIAG coincident overall %.2e halfspace %.2e\n", overall, overall_hs);
    EXPECT_TRUE(reports().empty());
}

// The closed-form half-space part alone, at the top layer's conductivity.
TEST_F(ForwardWindows, HalfSpacePartMeetsTheReference) {
    const auto& t = wr::reference();
    double overall = 0.0;
    for (const auto& [name, model] : t.earths) {
        const float sigma = 1.0f / model.res[0];
        for (const auto& [side, receivers] : t.loops) {
            for (const double ramp : t.ramps) {
                const auto& forms = t.at(name, side, ramp);
                for (size_t ir = 0; ir < receivers.size(); ++ir) {
                    const auto [x, y] = receivers[ir];
                    prepare(side, ramp, x, y);
                    std::array<vec3, kWindows> v3;
                    std::array<float, kWindows> vz;
                    int32_t st = 1;
                    hs::tem_hs(x, y, side, side, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows,
                               tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, v3, st);
                    ASSERT_EQ(st, 0);
                    hs::tem_hs_vz(x, y, side, side, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS,
                                  kWindows, tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, vz, st);
                    ASSERT_EQ(st, 0);
                    for (int c = 0; c < 3; ++c) {
                        std::vector<double> got(kWindows);
                        for (int w = 0; w < kWindows; ++w) got[w] = v3[w][c];
                        const auto d = wr::compare(forms, "halfspace", int(ir), c, got);
                        overall = std::max(overall, d.worst);
                        EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " receiver "
                                                 << x << "," << y << " " << kComponent[c] << " window " << d.window;
                    }
                    std::vector<double> got(vz.begin(), vz.end());
                    const auto d = wr::compare(forms, "halfspace", int(ir), 2, got);
                    overall = std::max(overall, d.worst);
                    EXPECT_LE(d.worst, 5e-4) << name << " loop " << side << " ramp " << ramp << " receiver " << x
                                             << "," << y << " vertical routine, window " << d.window;
                }
            }
        }
    }
    std::printf("DIAG halfspace overall %.2e\n", overall);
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
            hs::tem_hs_vz(45.0f, 0.0f, L, L, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows,
                          tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, all, st);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(45.0f, 0.0f, L, L, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows - 1,
                          tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, fewer, st);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(45.0f, 0.01f, L, L, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows,
                          tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, beside, st);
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

namespace {
TEST_F(ForwardWindows, DiagOne) {
    const char* e = std::getenv("DIAG_CASE");
    if (!e) GTEST_SKIP();
    char model[16];
    float side, x, y;
    double ramp;
    std::sscanf(e, "%15s %f %lf %f %f", model, &side, &ramp, &x, &y);
    const auto& t = wr::reference();
    const auto& m = t.earths.at(model);
    const auto& forms = t.at(model, side, ramp);
    int ir = 0;
    for (size_t i = 0; i < t.loops.at(side).size(); ++i)
        if (t.loops.at(side)[i][0] == x && t.loops.at(side)[i][1] == y) ir = int(i);
    prepare(side, ramp, x, y);
    std::printf("NKR %d NF %d NRS %d NTS %d Rmin %g Rmax %g\n", tem_dvds::NKR, tem_dvds::NF, tem_dvds::NRS, tem_dvds::NTS, tem_dvds::Rmin, tem_dvds::Rmax);
    std::array<vec3, 128> fxl;
    std::array<vec3, kWindows> hsv;
    int32_t st;
    tem_dvds::fxl_fwd_vxyz(side, side, x, y, int32_t(m.res.size()), m.res, m.thk, kWindows, fxl, st);
    hs::tem_hs(x, y, side, side, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows, tem_dvds::FTWB,
               tem_dvds::FTWE, 1.0f / m.res[0], 0, hsv, st);
    if (std::getenv("DIAG_EXTRA")) {
        fwd_test::sounding s;
        for (const auto& r : forms.at("exact")) {
            s.tb.push_back(static_cast<float>(r.tb));
            s.te.push_back(static_cast<float>(r.te));
        }
        s.tb.push_back(0.013f);
        s.te.push_back(0.0131f);
        s.freq = std::getenv("DIAG_FREQ") ? std::atof(std::getenv("DIAG_FREQ")) : t.freq;
        wr::ramp_waveform(ramp, s.wft, s.wfi);
        s.t0 = static_cast<float>(ramp);
        float rmin, rmax;
        tem_dvds::loop_range(side, side, x, y, rmin, rmax);
        fwd_test::set_up(s, rmin, rmax);
        std::array<vec3, 128> f31;
        tem_dvds::fxl_fwd_vxyz(side, side, x, y, int32_t(m.res.size()), m.res, m.thk, 31, f31, st);
        for (int w = 27; w < 30; ++w)
            for (int c = 0; c < 3; ++c) {
                const double ex = forms.at("exact")[w].v[ir * 3 + c];
                std::printf("extra %d %d %9.2e (30 windows %9.2e)\n", w + 1, c, (f31[w][c] - ex) / ex, (fxl[w][c] - ex) / ex);
            }
    }
    if (std::getenv("DIAG_DUMP")) {
        FILE* f = std::fopen(std::getenv("DIAG_DUMP"), "w");
        for (int k = 1; k <= tem_dvds::NKR; ++k)
            std::fprintf(f, "%.9e %.9e %.9e\n", tem_dvds::FKRA[k], tem_dvds::ftemkr(k, 30), tem_dvds::ftemkr(k, 29));
        std::fclose(f);
    }
    std::array<vec3, 128> area{}, sides{};
    tem_dvds::vmd_loop_vxyz(side, side, x, y, kWindows, area, st);
    tem_dvds::hed_loop_vxyz(side, side, x, y, kWindows, sides, st);
    for (int w = 0; w < kWindows; ++w) {
        const double ex = forms.at("exact")[w].v[ir * 3], hh = forms.at("halfspace")[w].v[ir * 3];
        std::printf("x-cor %2d area %9.2e sides %9.2e\n", w + 1, (area[w][0] - (ex - hh)) / (ex - hh), (sides[w][0] - (ex - hh)) / (ex - hh));
    }
    for (int w = 0; w < kWindows; ++w) {
        std::printf("%2d %.3e", w + 1, forms.at("exact")[w].tb);
        for (int c = 0; c < 3; ++c) {
            const double ex = forms.at("exact")[w].v[ir * 3 + c], hh = forms.at("halfspace")[w].v[ir * 3 + c];
            std::printf(" | %10.3e tot %8.1e hs %8.1e cor %8.1e", ex, (fxl[w][c] - ex) / ex, (hsv[w][c] - hh) / hh,
                        ((fxl[w][c] - hsv[w][c]) - (ex - hh)) / (ex - hh));
        }
        std::printf("\n");
    }
}
}  // namespace
