// The forward engine end to end: a three-layer earth at a receiver at the
// loop centre, one outside the loop and one above it, against an
// independent reference made by direct quadrature (tools/quola_reference.py);
// surface receivers about square loops against the exact window values of
// tools/forward_reference_windows.py; the mean over the loop; agreement with
// the inversion engine's forward model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modelling/m1d_data.h"
#include "modelling/quola_fwd.h"
#include "modelling/tem_data.h"
#include "modelling/tem_half.h"
#include "tem_physics/tem_dvds.h"
#include "tests/modelling/forward_cases.h"
#include "tests/tem_physics/windows_reference.h"

namespace {


struct reference {
    std::vector<std::array<double, 2>> windows;
    std::vector<std::vector<double>> values;  // per window: 3 receivers x 3 components
};

reference read_reference() {
    reference ref;
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/modelling/quola_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key != "window") continue;
        std::array<double, 2> w;
        s >> w[0] >> w[1];
        std::vector<double> v(9);
        for (double& x : v) s >> x;
        ref.windows.push_back(w);
        ref.values.push_back(v);
    }
    return ref;
}

using quola_cases::base_model;
using quola_cases::quola_values;
using quola_cases::set_windows;

using quola_cases::engine_run;

// The reference's earth, loop and ramp; coil area 1 m^2.
void reference_earth(engine_run& q) {
    base_model(q);
    q.md.NLAYER = 3;
    q.md.LAYERRES[0] = 50.0f;
    q.md.LAYERRES[1] = 5.0f;
    q.md.LAYERRES[2] = 200.0f;
    q.md.LAYERTHK[0] = 20.0f;
    q.md.LAYERTHK[1] = 40.0f;
    q.md.TXRAMP = 20.0f;
    q.md.RXAREA = 1.0f;
}

TEST(QuolaForward, ThreeLayersAgainstDirectQuadrature) {
    const reference ref = read_reference();
    ASSERT_EQ(ref.windows.size(), 8u);
    engine_run q;
    reference_earth(q);
    q.md.NRX = 3;
    const float pos[3][3] = {{0, 0, 0}, {150, 60, 0}, {30, 20, 30}};
    for (size_t i = 0; i < 3; ++i) {
        q.md.XRX[i] = pos[i][0];
        q.md.YRX[i] = pos[i][1];
        q.md.ZRX[i] = pos[i][2];
    }
    set_windows(q, ref.windows);
    ASSERT_EQ(q.run(), 0);
    for (size_t w = 0; w < ref.windows.size(); ++w) {
        for (size_t i = 0; i < 3; ++i) {
            double big = 0;
            for (size_t c = 0; c < 3; ++c) big = std::max(big, std::fabs(ref.values[w][3 * i + c]));
            for (size_t c = 0; c < 3; ++c) {
                const double want = ref.values[w][3 * i + c];
                const double got = q.td.HRX[i].UVMOD[w][c] * 1e-6;
                // Components far below the receiver's largest (a sign change
                // of the vertical field outside the loop) against that one.
                const double scale = std::max(std::fabs(want), 0.05 * big);
                EXPECT_NEAR(got, want, 0.005 * scale) << "window " << w << " receiver " << i << " component " << c;
            }
        }
    }
}

TEST(QuolaForward, InLoopAgreesWithTheInversionEnginesForwardModel) {
    tem_dvds::sounding S;
    // The same sounding through the engine's in-loop forward model (its own
    // filters, its own loop treatment): centre of the loop, vertical dB/dt.
    const reference ref = read_reference();
    engine_run q;
    reference_earth(q);
    set_windows(q, ref.windows);
    int32_t status = q.run();
    ASSERT_EQ(status, 0);

    const size_t n = ref.windows.size();
    std::vector<float> tb(n), te(n);
    for (size_t k = 0; k < n; ++k) {
        tb[k] = static_cast<float>(ref.windows[k][0]);
        te[k] = static_cast<float>(ref.windows[k][1]);
    }
    const std::vector<float> wft{0.0f, 2.0e-5f}, wfi{1.0f, 0.0f};
    int32_t kept = 0, ierr = 0;
    std::array<int32_t, 128> index{};
    float rmin = 0.0f, rmax = 0.0f;
    tem_dvds::loop_range(100.0f, 100.0f, 0.0f, 0.0f, rmin, rmax);
    ierr =
        S.tem_dvds_allocate(48, rmin, rmax, static_cast<int32_t>(n), tb, te, 25.0f, 2, 2.0e-5f, wft, wfi, kept, index);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(kept, static_cast<int32_t>(n));
    const std::vector<float> res{50.0f, 5.0f, 200.0f}, thk{20.0f, 40.0f, 0.0f};
    std::array<float, 128> vz{};
    status = S.inl_fwd_vz(100.0f, 100.0f, 0.0f, 0.0f, 3, res, thk, static_cast<int32_t>(n), vz);
    ASSERT_EQ(status, 0);
    for (size_t k = 0; k < n; ++k) {
        const double quola = q.td.HRX[0].UVMOD[k][2] * 1e-6;
        EXPECT_NEAR(quola, vz[k], 0.005 * std::fabs(vz[k])) << k;
    }
}

namespace wr = windows_reference;

// The reference's windows, earth and square loop in Quola's model, the
// receivers on the surface (coil area 1 m^2).
void reference_case(engine_run& q, const wr::earth& e, float side, double ramp,
                    const std::vector<std::array<float, 2>>& rx) {
    quola_cases::set_case(q, e, side, side, ramp, rx, wr::reference().at("three", side, ramp).at("exact"));
}

// Quola run on every case of the reference, the loop's receivers at theirs;
// `check` takes the run, then the arguments of wr::each_case.
template <class Check>
void each_quola_case(Check check) {
    wr::each_case([&](const std::string& name, const wr::earth& e, float side,
                      const std::vector<std::array<float, 2>>& receivers, double ramp, const wr::forms& forms) {
        engine_run q;
        reference_case(q, e, side, ramp, receivers);
        ASSERT_EQ(q.run(), 0);
        check(q, name, e, side, receivers, ramp, forms);
    });
}

// The engine set up for the reference's windows and a ramp over the
// distances rmin..rmax, as its programs set it up; its ierr.
int32_t engine_set_up(tem_dvds::sounding& S, const wr::forms& forms, double ramp, float rmin, float rmax) {
    std::vector<float> tb, te;
    for (const auto& r : forms.at("exact")) {
        tb.push_back(static_cast<float>(r.tb));
        te.push_back(static_cast<float>(r.te));
    }
    std::vector<float> wft, wfi;
    wr::ramp_waveform(ramp, wft, wfi);
    int32_t kept = 0, ierr = 0;
    std::array<int32_t, 128> index{};
    ierr = S.tem_dvds_allocate(48, rmin, rmax, wr::kWindows, tb, te, wr::reference().freq, 2, static_cast<float>(ramp),
                               wft, wfi, kept, index);
    return ierr;
}

// Quola's surface receivers against the exact window values, component by
// component. The vertical field is held to 1e-3 (300 m from the 20 m loop
// too, whose table takes the finer transform); the horizontal fields to
// 1e-2: in the last windows, where they fall to a few hundredths of the
// vertical one inside and near the loop, the 4-byte dipole tables leave a few
// parts in a thousand of them (up to 3.8e-3 here, 5.5e-3 when the layers'
// resistivities are changed by a part in a million: rounding, not a bias).
TEST(QuolaForward, SurfaceReceiversMeetTheExactReference) {
    each_quola_case([](const engine_run& q, const std::string& name, const wr::earth&, float side,
                       const std::vector<std::array<float, 2>>& receivers, double ramp, const wr::forms& forms) {
        for (size_t i = 0; i < receivers.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                const auto d = wr::compare(forms, "exact", int(i), c, quola_values(q, i, c));
                const double bound = c < 2 ? 1e-2 : 1e-3;
                EXPECT_LE(d.worst, bound) << name << " loop " << side << " ramp " << ramp << " receiver "
                                          << receivers[i][0] << "," << receivers[i][1] << " component " << c
                                          << " window " << d.window;
            }
        }
    });
}

// A coincident or single loop measures its own flux: the mean of the vertical
// field over the loop. Quola's receivers on a Gauss grid over a quarter of
// the loop (the square is symmetric) average to the reference's mean, and
// the engine's coincident-loop route agrees with that average.
TEST(QuolaForward, LoopAverageIsTheMeanOverTheLoopAndTheEnginesCoincidentLoop) {
    tem_dvds::sounding S;
    const auto& t = wr::reference();
    for (const auto& [name, e] : t.earths) {
        for (const auto& [side, receivers] : t.loops) {
            const double ramp = 1e-6;
            engine_run q;
            reference_case(q, e, side, ramp, quola_cases::quarter_grid(side, side, 8));
            int32_t status = q.run();
            ASSERT_EQ(status, 0);
            const std::vector<double> mean = quola_cases::quarter_mean(q, 8);
            const auto& forms = t.at(name, side, ramp);
            const auto d = wr::compare_single(forms, "mean", 0, mean);
            EXPECT_LE(d.worst, 1e-3) << name << " loop " << side << " window " << d.window;

            // the engine's coincident loop, the same windows and ramp
            float rmin = 0.0f, rmax = 0.0f;
            tem_dvds::col_range(side, side, rmin, rmax);
            ASSERT_EQ(engine_set_up(S, forms, ramp, rmin, rmax), 0);
            std::array<float, 128> v{};
            status = S.col_fwd_vz(side, side, static_cast<int32_t>(e.res.size()), e.res, e.thk, wr::kWindows, v);
            ASSERT_EQ(status, 0);
            for (int k = 0; k < wr::kWindows; ++k) {
                const double rel = std::fabs(v[k] - mean[k]) / std::fabs(v[k]);
                EXPECT_LE(rel, 1e-3) << name << " loop " << side << " window " << k + 1;
            }
        }
    }
}

// The engine and Quola model the same square loop: their vertical fields at
// the reference's receivers agree window by window, each set up as its
// program sets it up.
TEST(QuolaForward, AgreesWithTheInversionEnginesForwardModel) {
    tem_dvds::sounding S;
    each_quola_case([&S](const engine_run& q, const std::string& name, const wr::earth& e, float side,
                       const std::vector<std::array<float, 2>>& receivers, double ramp, const wr::forms& forms) {
        for (size_t i = 0; i < receivers.size(); ++i) {
            const auto [x, y] = receivers[i];
            float rmin = 0.0f, rmax = 0.0f;
            tem_dvds::loop_range(side, side, x, y, rmin, rmax);
            ASSERT_EQ(engine_set_up(S, forms, ramp, rmin, rmax), 0);
            std::array<float, 128> v{};
            int32_t status = -1;
            status = S.inl_fwd_vz(side, side, x, y, static_cast<int32_t>(e.res.size()), e.res, e.thk, wr::kWindows, v);
            ASSERT_EQ(status, 0);
            // the engine's values stand in for the exact ones, with the
            // reference's sign changes left out as there
            auto engine = forms;
            for (int k = 0; k < wr::kWindows; ++k) engine.at("exact")[k].v[i * 3 + 2] = v[k];
            const auto d = wr::compare(engine, "exact", int(i), 2, quola_values(q, i, 2));
            EXPECT_LE(d.worst, 1e-3) << name << " loop " << side << " ramp " << ramp << " receiver " << x << "," << y
                                     << " window " << d.window;
        }
    });
}

}  // namespace
