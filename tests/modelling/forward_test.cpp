// The forward engine end to end: a three-layer earth at a receiver at the
// loop centre, one outside the loop and one above it, against an
// independent reference made by direct quadrature (tools/quola_reference.py);
// surface receivers over one layer and over equal layers; the model checks
// and grids of the loader.
#include <gtest/gtest.h>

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

namespace {

namespace md = m1d_data;
namespace td = modelling::tem_data;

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

void base_model() {
    int32_t st = 0;
    md::initmodel(st);
    td::reset();
}

// The reference's earth, loop and ramp; coil area 1 m^2.
void reference_earth() {
    base_model();
    md::NLAYER = 3;
    md::LAYERRES[0] = 50.0f;
    md::LAYERRES[1] = 5.0f;
    md::LAYERRES[2] = 200.0f;
    md::LAYERTHK[0] = 20.0f;
    md::LAYERTHK[1] = 40.0f;
    md::TXRAMP = 20.0f;
    md::RXAREA = 1.0f;
}

void set_windows(const std::vector<std::array<double, 2>>& w) {
    md::NTIMES = static_cast<int32_t>(w.size());
    for (size_t k = 0; k < w.size(); ++k) {
        md::TWBEG[k] = static_cast<float>(w[k][0] * 1e3);
        md::TWEND[k] = static_cast<float>(w[k][1] * 1e3);
    }
}

TEST(QuolaForward, ThreeLayersAgainstDirectQuadrature) {
    const reference ref = read_reference();
    ASSERT_EQ(ref.windows.size(), 8u);
    reference_earth();
    md::NRX = 3;
    const float pos[3][3] = {{0, 0, 0}, {150, 60, 0}, {30, 20, 30}};
    for (size_t i = 0; i < 3; ++i) {
        md::XRX[i] = pos[i][0];
        md::YRX[i] = pos[i][1];
        md::ZRX[i] = pos[i][2];
    }
    set_windows(ref.windows);
    int32_t status = -1;
    quola_fwd::quolafwd(status);
    ASSERT_EQ(status, 0);
    for (size_t w = 0; w < ref.windows.size(); ++w) {
        for (size_t i = 0; i < 3; ++i) {
            double big = 0;
            for (size_t c = 0; c < 3; ++c) big = std::max(big, std::fabs(ref.values[w][3 * i + c]));
            for (size_t c = 0; c < 3; ++c) {
                const double want = ref.values[w][3 * i + c];
                const double got = td::HRX[i].UVMOD[w][c] * 1e-6;
                // Components far below the receiver's largest (a sign change
                // of the vertical field outside the loop) against that one.
                const double scale = std::max(std::fabs(want), 0.05 * big);
                EXPECT_NEAR(got, want, 0.005 * scale) << "window " << w << " receiver " << i << " component " << c;
            }
        }
    }
}

TEST(QuolaForward, InLoopAgreesWithTheInversionEnginesForwardModel) {
    // The same sounding through the engine's in-loop forward model (its own
    // filters, its own loop treatment): centre of the loop, vertical dB/dt.
    const reference ref = read_reference();
    reference_earth();
    set_windows(ref.windows);
    int32_t status = -1;
    quola_fwd::quolafwd(status);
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
    tem_dvds::tem_dvds_allocate(48, rmin, rmax, static_cast<int32_t>(n), tb, te, 25.0f,
                                2, 2.0e-5f, wft, wfi, kept, index, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(kept, static_cast<int32_t>(n));
    const std::vector<float> res{50.0f, 5.0f, 200.0f}, thk{20.0f, 40.0f, 0.0f};
    std::array<float, 128> vz{};
    tem_dvds::inl_fwd_vz(100.0f, 100.0f, 0.0f, 0.0f, 3, res, thk, static_cast<int32_t>(n), vz, status);
    ASSERT_EQ(status, 0);
    for (size_t k = 0; k < n; ++k) {
        const double quola = td::HRX[0].UVMOD[k][2] * 1e-6;
        EXPECT_NEAR(quola, vz[k], 0.005 * std::fabs(vz[k])) << k;
    }
}

}  // namespace

#include <cstdio>
#include <cstdlib>

#include "tests/tem_physics/windows_reference.h"

namespace {

namespace wr = windows_reference;

// The reference's windows, earth and square loop in Quola's model, the
// receivers on the surface (coil area 1 m^2).
void reference_case(const wr::earth& e, float side, double ramp, const std::vector<std::array<float, 2>>& rx) {
    base_model();
    md::NLAYER = static_cast<int32_t>(e.res.size());
    for (size_t k = 0; k < e.res.size(); ++k) md::LAYERRES[k] = e.res[k];
    for (size_t k = 0; k < e.thk.size(); ++k) md::LAYERTHK[k] = e.thk[k];
    md::TXRAMP = static_cast<float>(ramp * 1e6);
    md::TXCX = md::TXCY = 0.0f;
    md::TXDX = md::TXDY = side;
    md::XAZM = 90.0f;
    md::RXAREA = 1.0f;
    md::NRX = static_cast<int32_t>(rx.size());
    for (size_t i = 0; i < rx.size(); ++i) {
        md::XRX[i] = rx[i][0];
        md::YRX[i] = rx[i][1];
        md::ZRX[i] = 0.0f;
    }
    const auto& rows = wr::reference().at("three", side, ramp).at("exact");
    std::vector<std::array<double, 2>> w;
    for (const auto& r : rows) w.push_back({r.tb, r.te});
    set_windows(w);
}

TEST(QuolaForward, SurfaceReceiversMeetTheExactReference) {
    const auto& t = wr::reference();
    double overall = 0.0;
    for (const auto& [name, e] : t.earths) {
        for (const auto& [side, receivers] : t.loops) {
            for (const double ramp : t.ramps) {
                reference_case(e, side, ramp, receivers);
                int32_t status = -1;
                quola_fwd::quolafwd(status);
                ASSERT_EQ(status, 0);
                const auto& forms = t.at(name, side, ramp);
                double worst = 0.0;
                for (size_t i = 0; i < receivers.size(); ++i) {
                    for (int c = 0; c < 3; ++c) {
                        std::vector<double> got(wr::kWindows);
                        for (int k = 0; k < wr::kWindows; ++k) got[k] = td::HRX[i].UVMOD[k][c] * 1e-6;
                        const auto d = wr::compare(forms, "exact", int(i), c, got);
                        worst = std::max(worst, d.worst);
                        EXPECT_LE(d.worst, 1e-3) << name << " loop " << side << " ramp " << ramp << " receiver "
                                                 << receivers[i][0] << "," << receivers[i][1] << " component " << c
                                                 << " window " << d.window;
                    }
                }
                std::printf("DIAG quola %s %g %g %.2e\n", name.c_str(), side, ramp, worst);
                overall = std::max(overall, worst);
            }
        }
    }
    std::printf("DIAG quola overall %.2e\n", overall);
}

}  // namespace

namespace {
TEST(QuolaForward, DiagOne) {
    const char* env = std::getenv("DIAG_CASE");
    if (!env) GTEST_SKIP();
    char model[16];
    float side, x, y;
    double ramp;
    std::sscanf(env, "%15s %f %lf %f %f", model, &side, &ramp, &x, &y);
    const auto& t = wr::reference();
    const auto& e = t.earths.at(model);
    const auto& forms = t.at(model, side, ramp);
    int ir = 0;
    for (size_t i = 0; i < t.loops.at(side).size(); ++i)
        if (t.loops.at(side)[i][0] == x && t.loops.at(side)[i][1] == y) ir = int(i);
    reference_case(e, side, ramp, t.loops.at(side));
    int32_t status;
    quola_fwd::quolafwd(status);
    std::vector<std::array<float, 3>> tot(wr::kWindows);
    for (int k = 0; k < wr::kWindows; ++k) tot[k] = td::HRX[ir].UVMOD[k];
    wr::earth hse{{e.res[0]}, {}};
    reference_case(hse, side, ramp, t.loops.at(side));
    quola_fwd::quolafwd(status);
    for (int w = 0; w < wr::kWindows; ++w) {
        std::printf("%2d %.3e", w + 1, forms.at("exact")[w].tb);
        for (int c = 0; c < 3; ++c) {
            const double ex = forms.at("exact")[w].v[ir * 3 + c], hh = forms.at("halfspace")[w].v[ir * 3 + c];
            const double T = tot[w][c] * 1e-6, H = td::HRX[ir].UVMOD[w][c] * 1e-6;
            std::printf(" | %10.3e tot %8.1e hs %8.1e cor %8.1e", ex, (T - ex) / ex, (H - hh) / hh, ((T - H) - (ex - hh)) / (ex - hh));
        }
        std::printf("\n");
    }
}
}  // namespace
