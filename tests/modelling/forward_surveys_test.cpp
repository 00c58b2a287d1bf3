// Quola on survey geometries against the exact window values of
// tools/forward_reference_surveys.py: a 200 m x 50 m and a 400 m loop with
// receivers at the centre, inside, 1 m from the wire and up to 800 m out,
// over seven layers, a 1 ohm-m half-space, a thin conductor under a
// resistive cover and a resistor over a conductor; a step and ramps of 5 us
// and 0.3 ms, windows from 2 us to 50 ms; the mean over each loop; and a
// model whose response falls many decades, whose windows are computed or
// reported as not computed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tem_physics/report_capture.h"
#include "tests/modelling/forward_cases.h"
#include "tests/tem_physics/surveys_reference.h"

namespace {

namespace sr = surveys_reference;
namespace wr = windows_reference;
namespace md = m1d_data;

int32_t run(quola_cases::engine_run& q, const sr::survey_case& c, const wr::earth& e, const sr::loop& l, double ramp,
            const std::vector<std::array<float, 2>>& receivers) {
    quola_cases::set_case(q, e, l.lx, l.ly, ramp, receivers, sr::reference().at(c.model, c.loop, ramp).at("exact"));
    return q.run();
}

bool decades(const sr::survey_case& c) { return c.model == "decades"; }

// Every receiver of every case, component by component: the vertical field
// within 1e-3, the horizontal ones within the 1e-2 they are held to near the
// loop (in the last windows, where they are a few hundredths of the vertical
// one, the 4-byte tables leave some parts in a thousand of them).
TEST(QuolaSurveys, SurfaceReceiversMeetTheExactReference) {
    sr::each_case([](const sr::survey_case& c, const wr::earth& e, const sr::loop& l, double ramp,
                     const wr::forms& forms) {
        if (decades(c)) return;
        quola_cases::engine_run q;
        ASSERT_EQ(run(q, c, e, l, ramp, l.receivers), 0);
        const int n = static_cast<int>(forms.at("exact").size());
        for (size_t i = 0; i < l.receivers.size(); ++i) {
            for (int comp = 0; comp < 3; ++comp) {
                const auto d = wr::compare(forms, "exact", int(i), comp, quola_cases::quola_values(q, i, comp, n));
                const double bound = comp < 2 ? 1e-2 : 1e-3;
                EXPECT_LE(d.worst, bound) << c.model << " " << c.loop << " ramp " << ramp << " receiver "
                                          << l.receivers[i][0] << "," << l.receivers[i][1] << " component " << comp
                                          << " window " << d.window;
            }
        }
    });
}

// A coincident loop measures the mean of the vertical field over its area.
// Quola's receivers over the loop average to the reference's mean within
// 5e-4, on a rule that follows the band under the wire where the field
// stands early after the turn-off (down to 0.2 m from the wire).
TEST(QuolaSurveys, ReceiversOverTheLoopAverageToItsMean) {
    const std::vector<double> from_wire = {0.2, 0.7, 2.5, 8.0, 25.0, 80.0};
    sr::each_case([&](const sr::survey_case& c, const wr::earth& e, const sr::loop& l, double ramp,
                      const wr::forms& forms) {
        if (decades(c)) return;
        const int n = static_cast<int>(forms.at("exact").size());
        quola_cases::engine_run q;
        const auto mean = quola_cases::loop_mean(
            q, quola_cases::graded_axis(0.5 * l.lx, from_wire, 5), quola_cases::graded_axis(0.5 * l.ly, from_wire, 5),
            l.lx, l.ly, n, [&](const std::vector<std::array<float, 2>>& rx) { return run(q, c, e, l, ramp, rx); });
        ASSERT_EQ(mean.size(), static_cast<size_t>(n));
        const auto d = wr::compare_single(forms, "mean", 0, mean);
        EXPECT_LE(d.worst, 5e-4) << c.model << " " << c.loop << " ramp " << ramp << " window " << d.window;
    });
}

// A 0.1 m skin of 64 ohm-m over 9,900 m of 98,700 ohm-m over 0.28 ohm-m
// under the 100 m loop: the response falls from 2e-6 to 1e-16 T/s per A over
// the windows, far below the skin's own half-space, from which the tables
// hold the departure. A window is the reference's value within 1e-3 or the
// missing value, reported in the log; here every window is missing (the
// sum was 2 % off at 2 us and wrong in sign from 2 ms).
class QuolaSurveysLog : public tem_test::ReportTest {};

TEST_F(QuolaSurveysLog, ManyDecadesAreComputedOrReportedAsNotComputed) {
    sr::each_case([this](const sr::survey_case& c, const wr::earth& e, const sr::loop& l, double ramp,
                         const wr::forms& forms) {
        if (!decades(c)) return;
        quola_cases::engine_run q;
        ASSERT_EQ(run(q, c, e, l, ramp, l.receivers), 0);
        const auto& rows = forms.at("exact");
        int lost = 0;
        for (size_t w = 0; w < rows.size(); ++w) {
            const float v = q.td.HRX[0].UVMOD[w][2];
            if (v <= md::MISSING) {
                ++lost;
                continue;
            }
            const double want = rows[w].v[2];
            EXPECT_NEAR(v * 1e-6, want, 1e-3 * std::fabs(want)) << "ramp " << ramp << " window " << w + 1;
        }
        EXPECT_EQ(lost, static_cast<int>(rows.size())) << "ramp " << ramp;
        const std::string line = "  Rx 1: " + std::to_string(lost) +
                                 " windows not computed: the layered earth departs from its top layer by more "
                                 "than 100 times the response there.";
        const auto log = log_lines();
        EXPECT_FALSE(log.empty());
        EXPECT_EQ(log.empty() ? std::string() : log[log.size() - 2], line) << ramp;
    });
}

}  // namespace
