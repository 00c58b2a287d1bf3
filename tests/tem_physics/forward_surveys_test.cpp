// The forward model against the exact window values of the survey
// geometries (surveys_reference.h): a 200 m x 50 m loop with receivers off
// its long and short sides, a 400 m loop with receivers at the centre, 50 m
// and 1 m inside the wire and 100 m and 600 m outside it, over seven layers,
// a 1 ohm-m half-space, a thin conductor under a resistive cover and a
// resistor over a conductor, after a step and ramps of 5 us and 0.3 ms, 2 us
// to 50 ms, through the fixed-loop and in-loop routines; the coincident-loop
// mean of both loops; and a model whose response falls many decades under a
// 100 m loop (a 0.1 m skin of 64 ohm-m over 98,700 ohm-m over 0.28 ohm-m,
// a part in 500,000 of its top layer's half-space at 1.4 ms). Each
// receiver's largest distance over the earths and ramps is printed, as
// README's "Accuracy" gives it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/reference_sounding.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/surveys_reference.h"

namespace {

using vec3 = std::array<float, 3>;
namespace hs = tem_physics::hs_dbdt;
namespace sr = surveys_reference;
namespace rs = reference_sounding;

constexpr double kLimit = 5e-4;
// The half-space part alone, in 4-byte closed forms: 5.2e-4 at most (the
// horizontal field inside the rectangle at 20 ms over 1000 ohm-m).
constexpr double kHalfSpaceLimit = 1e-3;
constexpr const char* kComponent[] = {"x", "y", "z"};

std::string case_name(const sr::survey_case& c, double ramp) {
    std::ostringstream s;
    s << c.model << " " << c.windows << " ramp " << ramp;
    return s.str();
}

class ForwardSurveys : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
    // The set-up of one case for a receiver, or for the loop's own area.
    void prepare(const sr::loop& l, const windows_reference::forms& forms, double ramp, float x, float y,
                 bool own_area = false) {
        const auto& rows = forms.at("exact");
        const auto r = rs::prepare(S, rows, sr::reference().freq, ramp, l.lx, l.ly, x, y, own_area);
        ASSERT_EQ(r.ierr, 0);
        ASSERT_EQ(r.kept, static_cast<int32_t>(rows.size()));
    }
};

// Every receiver of every case through both routines: the fixed-loop
// routine's three components and the in-loop routine's vertical one; and
// the half-space part alone (the closed form), which tells a fault of the
// correction from one of the half-space part.
TEST_F(ForwardSurveys, EveryReceiverMeetsTheExactReference) {
    rs::Summary layered, half_space;
    sr::each_case([&](const sr::survey_case& c, const windows_reference::earth& e, const sr::loop& l, double ramp,
                      const windows_reference::forms& forms) {
        const auto n = static_cast<int32_t>(e.res.size());
        const int ntw = static_cast<int>(forms.at("exact").size());
        const std::string where = case_name(c, ramp);
        for (size_t ir = 0; ir < l.receivers.size(); ++ir) {
            const auto [x, y] = l.receivers[ir];
            const std::string rx = rs::receiver_name(l.receivers[ir]);
            prepare(l, forms, ramp, x, y);
            std::array<vec3, 128> fxl;
            std::array<float, 128> inl;
            ASSERT_EQ(S.fxl_fwd_vxyz(l.lx, l.ly, x, y, n, e.res, e.thk, ntw, fxl), 0);
            EXPECT_EQ(S.windows_not_computed(), 0) << where << " " << c.loop << " " << rx << " fixed-loop";
            ASSERT_EQ(S.inl_fwd_vz(l.lx, l.ly, x, y, n, e.res, e.thk, ntw, inl), 0);
            EXPECT_EQ(S.windows_not_computed(), 0) << where << " " << c.loop << " " << rx << " in-loop";
            for (int k = 0; k < 3; ++k) {
                const auto d = sr::compare(forms, "exact", int(ir), k, rs::component(fxl, k, ntw));
                layered.note(c.loop, rx, k, d, where);
                EXPECT_LE(d.worst, kLimit)
                    << where << " " << c.loop << " " << rx << " fixed-loop " << kComponent[k] << " window "
                    << d.window;
            }
            const auto d = sr::compare(forms, "exact", int(ir), 2, rs::windows_of(inl, ntw));
            EXPECT_LE(d.worst, kLimit)
                << where << " " << c.loop << " " << rx << " in-loop z window " << d.window;

            std::array<vec3, 128> h;
            int32_t st = 1;
            tem_physics::reports msgs;
            hs::tem_hs(x, y, l.lx, l.ly, S.NTXWF, S.FTXWFTS, S.FTXWFIS, ntw, S.FTWB, S.FTWE, 1.0f / e.res[0], 0, h, st, msgs);
            ASSERT_EQ(st, 0);
            for (int k = 0; k < 3; ++k) {
                const auto dh = sr::compare(forms, "halfspace", int(ir), k, rs::component(h, k, ntw));
                half_space.note(c.loop, rx, k, dh, where);
                EXPECT_LE(dh.worst, kHalfSpaceLimit) << where << " " << c.loop << " " << rx << " half-space "
                                                     << kComponent[k] << " window " << dh.window;
            }
        }
    });
    layered.print("largest distance from the exact response (fixed-loop routine)");
    half_space.print("largest distance of the half-space part");
    EXPECT_TRUE(reports().empty());
}

// The coincident loop: the mean of the vertical response over the loop's
// own area.
TEST_F(ForwardSurveys, CoincidentLoopIsTheMeanOverTheLoop) {
    rs::Summary mean;
    sr::each_case([&](const sr::survey_case& c, const windows_reference::earth& e, const sr::loop& l, double ramp,
                      const windows_reference::forms& forms) {
        const int ntw = static_cast<int>(forms.at("exact").size());
        const std::string where = case_name(c, ramp);
        prepare(l, forms, ramp, 0.0f, 0.0f, true);
        std::array<float, 128> v{};
        ASSERT_EQ(S.col_fwd_vz(l.lx, l.ly, static_cast<int32_t>(e.res.size()), e.res, e.thk, ntw, v), 0);
        EXPECT_EQ(S.windows_not_computed(), 0) << where << " " << c.loop;
        const auto d = sr::compare_single(forms, "mean", 0, rs::windows_of(v, ntw));
        mean.note(c.loop, "mean", 2, d, where);
        EXPECT_LE(d.worst, kLimit) << where << " " << c.loop << " window " << d.window;
    });
    mean.print("largest distance of the loop's mean");
    EXPECT_TRUE(reports().empty());
}

// Windows the engine cannot compute are marked, not presented as the
// response. Under a 2 m cover of 64 ohm-m, no skin at 2 us (its diffusion
// length is 14 m), the many-decade model's response is the top layer's
// half-space less a correction thousands of times the response: from about
// 0.1 ms the result would be the transforms' errors. Under the 0.1 m skin
// nothing is marked; a later response clears the marks of an earlier one.
TEST_F(ForwardSurveys, WindowsItCannotComputeAreMarked) {
    const auto& t = sr::reference();
    const auto& e = t.earths.at("decades");
    const auto& l = t.loops.at("square100");
    const auto& forms = t.at("decades", "square100", 0.0);
    const int ntw = static_cast<int>(forms.at("exact").size());
    prepare(l, forms, 0.0, 0.0f, 0.0f);
    const auto n = static_cast<int32_t>(e.res.size());
    std::vector<float> cover = e.thk;
    cover[0] = 2.0f;
    struct route {
        const char* name;
        std::function<int32_t(const std::vector<float>&)> run;
    };
    const route routes[] = {
        {"in-loop",
         [&](const std::vector<float>& thk) {
             std::array<float, 128> v;
             return S.inl_fwd_vz(l.lx, l.ly, 0.0f, 0.0f, n, e.res, thk, ntw, v);
         }},
        {"fixed-loop",
         [&](const std::vector<float>& thk) {
             std::array<vec3, 128> v;
             return S.fxl_fwd_vxyz(l.lx, l.ly, 0.0f, 0.0f, n, e.res, thk, ntw, v);
         }},
    };
    for (const auto& r : routes) {
        ASSERT_EQ(r.run(cover), 0) << r.name;
        EXPECT_FALSE(S.BNOTCOMPUTED[0]) << r.name;
        for (int w = 15; w <= ntw; ++w) EXPECT_TRUE(S.BNOTCOMPUTED[w - 1]) << r.name << " window " << w;
        EXPECT_FALSE(S.BNOTCOMPUTED[ntw]) << r.name;
        ASSERT_EQ(r.run(e.thk), 0) << r.name;
        EXPECT_EQ(S.windows_not_computed(), 0) << r.name;
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace
