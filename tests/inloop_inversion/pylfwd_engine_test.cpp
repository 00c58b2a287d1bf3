// The in-loop forward model against the engine's own in-loop forward model
// (an independent implementation: frequency-domain dipole kernels integrated
// over the real square loop, waveform convolution in ln t) on a 3-layer
// earth, the same windows and the same linear turn-off ramp; and against the
// exact centre response of its equal-area circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "tem_physics/tem_dvds.h"
#include "tests/inloop_inversion/station_fixture.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/surveys_reference.h"
#include "tests/tem_physics/windows_reference.h"

namespace {

namespace fwd = inloop_inversion::pyl_fwd1d;
namespace pd = inloop_inversion::pyl_data;

class PylfwdEngine : public tem_test::ReportTest {
protected:
    inl_test::fresh_run r;
};

TEST_F(PylfwdEngine, ThreeLayersAgreeWithinHalfAPercent) {
    // A square loop small beside the layering (the equal-area circle and the
    // square then give the same centre response to well below 0.1 %), a low
    // base frequency so that earlier cycles of the waveform do not matter.
    const float L = 20.0f, ramp = 1.0E-5f, freq = 25.0f;
    struct model {
        std::vector<float> res, thk;
        double tol;
    };
    // The third, a resistive layer between two conductive ones, shows the
    // largest difference between the two implementations, up to 1 % around
    // 100 us, whichever loop size; an exact kernel in place of the kernel
    // table changes nothing there.
    const model models[] = {{{100.0f, 100.0f, 100.0f}, {30.0f, 40.0f, 0.0f}, 5.0E-3},
                            {{100.0f, 10.0f, 100.0f}, {30.0f, 40.0f, 0.0f}, 5.0E-3},
                            {{20.0f, 300.0f, 5.0f}, {15.0f, 60.0f, 0.0f}, 1.2E-2}};
    for (const auto& m : models) {
        r.renew();
        inl_test::set_station(r.st(), 20, 2.0E-5f, 5.0E-3f, freq, ramp);
        r.st().fXTxLength = r.st().fYTxLength = L;
        r.st().fTxArea = L * L;
        inl_test::set_model(r.st(), {m.res[0], m.res[1], m.res[2]}, {m.thk[0], m.thk[1]});
        int32_t ier = 0;
        fwd::pylfwd(*r, ier);
        ASSERT_EQ(ier, 0);

        // The engine: windows from the end of the ramp, a linear turn-off.
        std::vector<float> tb(20), te(20);
        for (int i = 0; i < 20; ++i) {
            tb[i] = r.st().TWBegin[i];
            te[i] = r.st().TWBegin[i] + r.st().TWWidth[i];
        }
        const std::vector<float> wft{0.0f, ramp}, wfi{1.0f, 0.0f};
        int32_t kept = 0, ierr = -1;
        std::array<int32_t, 128> index{};
        tem_dvds::sounding S;
        float rmin = 0.0f, rmax = 0.0f;
        tem_dvds::loop_range(L, L, 0.0f, 0.0f, rmin, rmax);
        ierr = S.tem_dvds_allocate(48, rmin, rmax, 20, tb, te, freq, 2, ramp, wft, wfi, kept, index);
        ASSERT_EQ(ierr, 0);
        ASSERT_EQ(kept, 20);
        std::array<float, 128> v{};
        int32_t status = -1;
        status = S.inl_fwd_vz(L, L, 0.0f, 0.0f, 3, m.res, m.thk, 20, v);
        ASSERT_EQ(status, 0);
        for (int i = 0; i < 20; ++i) {
            EXPECT_NEAR(r.st().Vcalc[i] / v[i], 1.0, m.tol) << "model " << m.res[1] << " window " << i + 1;
        }
    }
}

namespace wr = windows_reference;
namespace sr = surveys_reference;

// The station of a reference case: the windows of its circle rows, the
// loop's area, the earth; the forward run; its window values.
std::vector<double> run_case(inl_test::fresh_run& r, const wr::forms& forms, float area, const wr::earth& e, double ramp, float freq) {
    r.renew();
    const auto& rows = forms.at("circle");
    const int n = static_cast<int>(rows.size());
    inl_test::set_station(r.st(), n, 1.0E-5f, 1.0E-3f, freq, static_cast<float>(ramp));
    for (int i = 0; i < n; ++i) {
        r.st().TWBegin[i] = static_cast<float>(rows[i].tb);
        r.st().TWWidth[i] = static_cast<float>(rows[i].te - rows[i].tb);
        r.st().TWEnd[i] = static_cast<float>(rows[i].te);
        r.st().TWCenter[i] = static_cast<float>(std::sqrt(rows[i].tb * rows[i].te));
    }
    r.st().fTxArea = area;
    r.st().fXTxLength = r.st().fYTxLength = std::sqrt(area);
    r.st().NLayer = static_cast<int32_t>(e.res.size());
    for (size_t j = 0; j < e.res.size(); ++j) r.st().fSig[j] = 1.0f / e.res[j];
    for (size_t j = 0; j < e.thk.size(); ++j) r.st().fThk[j] = e.thk[j];
    r.st().fThk[e.res.size() - 1] = inl_test::kBasementThk;
    int32_t ier = 0;
    fwd::pylfwd(*r, ier);
    EXPECT_EQ(ier, 0);
    return {r.st().Vcalc.begin(), r.st().Vcalc.begin() + n};
}

int marked(inl_test::fresh_run& r) { return static_cast<int>(std::count(r.st().bVcalcNoisy.begin(), r.st().bVcalcNoisy.end(), true)); }

// The in-loop model replaces the square by the circle of its area: against
// the exact centre response of that circle (tools/forward_reference_windows.py),
// both earths, both loops, every ramp, every window (out to 10 ms, 12 000
// diffusion times of the 20 m loop in the top layer).
TEST_F(PylfwdEngine, CentreOfTheEqualAreaCircleMeetsTheReference) {
    const auto& t = wr::reference();
    for (const auto& [name, e] : t.earths) {
        for (const auto& [side, receivers] : t.loops) {
            for (const double ramp : t.ramps) {
                const auto& forms = t.at(name, side, ramp);
                const auto got = run_case(r, forms, side * side, e, ramp, t.freq);
                const auto d = wr::compare_single(forms, "circle", 0, got);
                EXPECT_LE(d.worst, 2e-3) << name << " loop " << side << " ramp " << ramp << " window " << d.window;
                EXPECT_EQ(marked(r), 0) << name << " loop " << side << " ramp " << ramp;
            }
        }
    }
}

// The survey geometries (tools/forward_reference_surveys.py): the circles of
// a 200 m x 50 m and a 400 m loop over seven layers, 1 ohm-m (at the 400 m
// loop's centre 2 us is 6e-5 of the diffusion time: the early-time level of
// the response), a thin conductor under a resistive cover and a resistor
// over a conductor, steps and ramps, 2 us to 50 ms: every window within 2e-3.
// The earth whose response falls ten decades (a 0.1 m skin of 64 ohm-m over
// 9,900 m of 98,700 ohm-m over 0.28 ohm-m, a trial model of the layered
// inversion) lies beyond what the transforms resolve: its windows are
// within 2e-3 or marked as not computed, and a run that marks windows is
// counted once (the program warns once for all of them).
TEST_F(PylfwdEngine, SurveyGeometriesMeetTheReferenceOrAreMarked) {
    sr::each_case([&](const sr::survey_case& c, const wr::earth& e, const sr::loop& l, double ramp,
                      const wr::forms& forms) {
        SCOPED_TRACE(c.model + " " + c.loop + " " + c.windows + " ramp " + std::to_string(ramp));
        const auto got = run_case(r, forms, l.lx * l.ly, e, ramp, sr::reference().freq);
        const auto& rows = forms.at("circle");
        for (size_t w = 0; w < got.size(); ++w) {
            if (r.st().bVcalcNoisy[w]) continue;
            EXPECT_NEAR(got[w] / rows[w].v[0], 1.0, 2e-3) << "window " << w + 1;
        }
        const auto warnings = r.ms().noise.runs;  // the case's one run
        if (c.model == "decades") {
            // The skin's late fields: all of the bundled line's windows from 1 ms.
            if (c.windows == "line10") {
                for (size_t w = 0; w < got.size(); ++w)
                    if (rows[w].tb > 1.0E-3) {
                        EXPECT_TRUE(r.st().bVcalcNoisy[w]) << "window " << w + 1;
                    }
            }
            EXPECT_EQ(warnings, 1);
        } else {
            EXPECT_EQ(marked(r), 0);
            EXPECT_EQ(warnings, 0);
        }
        EXPECT_TRUE(reports().empty());
    });
}

}  // namespace
