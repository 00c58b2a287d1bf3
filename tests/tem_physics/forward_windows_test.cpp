// The forward model against the window means of tools/forward_reference_windows.py:
// two layered earths, five receivers about a 100 m square loop (centre,
// inside, near a side on an axis, outside on an axis, far outside), three
// turn-off ramps and 30 windows from 1 us to 10 ms, each 1 % wide, through
// both the in-loop and the fixed-loop routines. The reference's "design" form
// carries the height factor and the low-pass of the correction kernel as the
// model is built to apply them; its "halfspace" form is the top layer alone;
// its "begin" and "end" forms are the design response at the instants a
// window begins and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using vec3 = std::array<float, 3>;
namespace hs = tem_physics::hs_dbdt;

constexpr int kWindows = 30;

struct table {
    float loop = 0.0f;
    float freq = 0.0f;
    std::map<std::string, std::pair<std::vector<float>, std::vector<float>>> models;
    std::vector<std::array<float, 2>> receivers;
    std::vector<double> ramps;
    // rows[model][ramp][form]: per window, per receiver, vx vy vz
    struct row {
        double tb, te;
        std::vector<double> v;
    };
    using rows_of_forms = std::map<std::string, std::vector<row>>;
    std::map<std::string, std::map<double, rows_of_forms>> rows;
};

table read_table() {
    table t;
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/tem_physics/forward_windows_reference.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        std::string key;
        ss >> key;
        if (key == "loop") {
            ss >> t.loop;
        } else if (key == "frequency") {
            ss >> t.freq;
        } else if (key == "model") {
            std::string name, tok;
            ss >> name;
            auto& m = t.models[name];
            bool thk = false;
            while (ss >> tok) {
                if (tok == "|") thk = true;
                else (thk ? m.second : m.first).push_back(std::stof(tok));
            }
        } else if (key == "receivers") {
            std::string tok;
            while (ss >> tok) {
                const auto c = tok.find(',');
                t.receivers.push_back({std::stof(tok.substr(0, c)), std::stof(tok.substr(c + 1))});
            }
        } else if (key == "value") {
            std::string model, form;
            double ramp;
            table::row r;
            ss >> model >> ramp >> r.tb >> r.te >> form;
            for (double v; ss >> v;) r.v.push_back(v);
            if (std::find(t.ramps.begin(), t.ramps.end(), ramp) == t.ramps.end()) t.ramps.push_back(ramp);
            t.rows[model][ramp][form].push_back(std::move(r));
        }
    }
    return t;
}

const table& reference() {
    static const table t = read_table();
    return t;
}

class ForwardWindows : public tem_test::ReportTest {
protected:
    // Sets the sounding of one ramp up for the receiver.
    void prepare(double ramp, float x, float y) {
        const auto& t = reference();
        fwd_test::sounding s;
        const auto& rows = t.rows.at("three").at(ramp).at("exact");
        for (const auto& r : rows) {
            s.tb.push_back(static_cast<float>(r.tb));
            s.te.push_back(static_cast<float>(r.te));
        }
        s.freq = t.freq;
        s.wft = {0.0f, static_cast<float>(ramp)};
        s.wfi = {1.0f, 0.0f};
        s.t0 = static_cast<float>(ramp);
        float rmin, rmax;
        fwd_test::wire_range(t.loop, t.loop, x, y, rmin, rmax);
        const auto r = fwd_test::set_up(s, rmin, rmax);
        ASSERT_EQ(r.ierr, 0);
        ASSERT_EQ(r.kept, kWindows);
    }
};

// Relative distances of the computed values from the reference, over the
// windows that count: a component below 1e-3 of the largest component of its
// window, or next to a sign change, is left out (a relative error means
// nothing there). A sign change is one between neighbouring windows or one
// within the window: there the mean is the difference of larger parts of
// either sign, and an error small against those parts is large against it
// (the x component in the first window of the 1 us ramp over the five-layer
// earth at (30, 20) runs from -4.0e-4 to +3.0e-4 T/s/A within the window, its
// mean is 1.6e-5: the model's 6e-8 from it is 4e-3 of the mean, 4e-4 of the
// mean of its magnitude). The responses fall by ten orders over the windows,
// so the scale is taken window by window.
struct distance {
    double worst = 0.0;
    int window = 0;
};
distance compare(const table::rows_of_forms& forms, const char* form, int receiver, int component,
                 const std::vector<double>& got) {
    const auto& rows = forms.at(form);
    // The instants a window begins and ends are those of the design response.
    const bool design = std::string(form) == "design";
    const auto& begin = forms.at("begin");
    const auto& end = forms.at("end");
    distance d;
    for (int w = 0; w < kWindows; ++w) {
        const double* v = &rows[w].v[receiver * 3];
        const double scale = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
        const double want = v[component];
        if (std::fabs(want) < 1e-3 * scale) continue;
        const int at = receiver * 3 + component;
        const bool flips = (w > 0 && want * rows[w - 1].v[at] <= 0.0) ||
                           (w + 1 < kWindows && want * rows[w + 1].v[at] <= 0.0) ||
                           (design && (want * begin[w].v[at] <= 0.0 || want * end[w].v[at] <= 0.0));
        if (flips) continue;
        const double rel = std::fabs(got[w] - want) / std::fabs(want);
        if (rel > d.worst) d = {rel, w + 1};
    }
    return d;
}

constexpr const char* kComponent[] = {"x", "y", "z"};

TEST_F(ForwardWindows, LayeredResponsesMeetTheDesignedReference) {
    const auto& t = reference();
    ASSERT_EQ(t.models.size(), 2u);
    ASSERT_EQ(t.ramps.size(), 3u);
    for (const auto& [name, model] : t.models) {
        const auto& [res, thk] = model;
        const auto n = static_cast<int32_t>(res.size());
        for (const double ramp : t.ramps) {
            const auto& forms = t.rows.at(name).at(ramp);
            for (size_t ir = 0; ir < t.receivers.size(); ++ir) {
                const auto [x, y] = t.receivers[ir];
                prepare(ramp, x, y);
                std::array<vec3, 128> fxl;
                std::array<float, 128> inl;
                int32_t st = 1;
                tem_dvds::fxl_fwd_vxyz(t.loop, t.loop, x, y, n, res, thk, kWindows, fxl, st);
                ASSERT_EQ(st, 0);
                tem_dvds::inl_fwd_vz(t.loop, t.loop, x, y, n, res, thk, kWindows, inl, st);
                ASSERT_EQ(st, 0);
                for (int c = 0; c < 3; ++c) {
                    std::vector<double> got(kWindows);
                    for (int w = 0; w < kWindows; ++w) got[w] = fxl[w][c];
                    const auto d = compare(forms, "design", int(ir), c, got);
                    EXPECT_LE(d.worst, 1e-3)
                        << name << " ramp " << ramp << " receiver " << x << "," << y << " fixed-loop " << kComponent[c] << " window " << d.window;
                }
                std::vector<double> got(inl.begin(), inl.begin() + kWindows);
                const auto d = compare(forms, "design", int(ir), 2, got);
                EXPECT_LE(d.worst, 1e-3)
                    << name << " ramp " << ramp << " receiver " << x << "," << y << " in-loop z window " << d.window;
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

// The closed-form half-space part alone, at the top layer's conductivity.
TEST_F(ForwardWindows, HalfSpacePartMeetsTheReference) {
    const auto& t = reference();
    for (const auto& [name, model] : t.models) {
        const float sigma = 1.0f / model.first[0];
        for (const double ramp : t.ramps) {
            const auto& forms = t.rows.at(name).at(ramp);
            for (size_t ir = 0; ir < t.receivers.size(); ++ir) {
                const auto [x, y] = t.receivers[ir];
                prepare(ramp, x, y);
                std::array<vec3, kWindows> v3;
                std::array<float, kWindows> vz;
                int32_t st = 1;
                hs::tem_hs(x, y, t.loop, t.loop, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows,
                           tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, v3, st);
                ASSERT_EQ(st, 0);
                hs::tem_hs_vz(x, y, t.loop, t.loop, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS, kWindows,
                              tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, vz, st);
                ASSERT_EQ(st, 0);
                for (int c = 0; c < 3; ++c) {
                    std::vector<double> got(kWindows);
                    for (int w = 0; w < kWindows; ++w) got[w] = v3[w][c];
                    const auto d = compare(forms, "halfspace", int(ir), c, got);
                    EXPECT_LE(d.worst, 1e-3) << name << " ramp " << ramp << " receiver " << x << "," << y << " "
                                             << kComponent[c] << " window " << d.window;
                }
                std::vector<double> got(vz.begin(), vz.end());
                const auto d = compare(forms, "halfspace", int(ir), 2, got);
                EXPECT_LE(d.worst, 1e-3) << name << " ramp " << ramp << " receiver " << x << "," << y
                                         << " vertical routine, window " << d.window;
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace

namespace {

// The last window of the half-space part reads as it would with a later
// window added (the sample grid runs on past the end of its splines), and a
// receiver on a loop axis near the wire reads as one a centimetre beside it.
TEST_F(ForwardWindows, HalfSpacePartHasNoEndOrAxisEffect) {
    const auto& t = reference();
    for (const double ramp : t.ramps) {
        prepare(ramp, 45.0f, 0.0f);
        for (const float sigma : {0.01f, 1.0f / 30.0f}) {
            std::array<float, kWindows> all{}, fewer{}, beside{};
            int32_t st = 1;
            hs::tem_hs_vz(45.0f, 0.0f, t.loop, t.loop, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS,
                          kWindows, tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, all, st);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(45.0f, 0.0f, t.loop, t.loop, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS,
                          kWindows - 1, tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, fewer, st);
            ASSERT_EQ(st, 0);
            hs::tem_hs_vz(45.0f, 0.01f, t.loop, t.loop, tem_dvds::NTXWF, tem_dvds::FTXWFTS, tem_dvds::FTXWFIS,
                          kWindows, tem_dvds::FTWB, tem_dvds::FTWE, sigma, 0, beside, st);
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
