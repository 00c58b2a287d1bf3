// Quola's model set up for the cases of the exact window references: an
// earth, a rectangular loop centred at the origin, a ramp, surface receivers
// and the reference's windows; and Quola's values as the references hold
// them (T/s per A).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "modelling/m1d_data.h"
#include "modelling/quad_glq.h"
#include "modelling/quola_fwd.h"
#include "modelling/tem_data.h"
#include "tests/tem_physics/windows_reference.h"

namespace quola_cases {

namespace wr = windows_reference;

// One run of Quola's engine: the model and the records it fills.
struct engine_run {
    m1d_data::model md;
    modelling::tem_data::data td;
    // The engine's status.
    int32_t run() {
        int32_t status = -1;
        quola_fwd::quolafwd(md, td, status);
        return status;
    }
};

inline void base_model(engine_run& q) {
    int32_t st = 0;
    q.td = modelling::tem_data::data{};
    m1d_data::initmodel(q.md, st);
}

// Windows as (begin, end) in seconds.
inline void set_windows(engine_run& q, const std::vector<std::array<double, 2>>& w) {
    q.md.NTIMES = static_cast<int32_t>(w.size());
    for (size_t k = 0; k < w.size(); ++k) {
        q.md.TWBEG[k] = static_cast<float>(w[k][0] * 1e3);
        q.md.TWEND[k] = static_cast<float>(w[k][1] * 1e3);
    }
}

// The earth, a loop of sides lx (along x) and ly, the ramp (s) and the
// surface receivers (coil area 1 m^2), with the windows of `rows`.
inline void set_case(engine_run& q, const wr::earth& e, float lx, float ly, double ramp,
                     const std::vector<std::array<float, 2>>& rx, const std::vector<wr::row>& rows) {
    base_model(q);
    q.md.NLAYER = static_cast<int32_t>(e.res.size());
    for (size_t k = 0; k < e.res.size(); ++k) q.md.LAYERRES[k] = e.res[k];
    for (size_t k = 0; k < e.thk.size(); ++k) q.md.LAYERTHK[k] = e.thk[k];
    q.md.TXRAMP = static_cast<float>(ramp * 1e6);
    q.md.TXCX = q.md.TXCY = 0.0f;
    q.md.TXDX = lx;
    q.md.TXDY = ly;
    q.md.XAZM = 90.0f;
    q.md.RXAREA = 1.0f;
    q.md.NRX = static_cast<int32_t>(rx.size());
    for (size_t i = 0; i < rx.size(); ++i) {
        q.md.XRX[i] = rx[i][0];
        q.md.YRX[i] = rx[i][1];
        q.md.ZRX[i] = 0.0f;
    }
    std::vector<std::array<double, 2>> w;
    for (const auto& r : rows) w.push_back({r.tb, r.te});
    set_windows(q, w);
}

// Quola's component c (0 x, 1 y, 2 z) at receiver i in the first n windows.
inline std::vector<double> quola_values(const engine_run& q, size_t i, int c, int n = wr::kWindows) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) v[static_cast<size_t>(k)] = q.td.HRX[i].UVMOD[static_cast<size_t>(k)][c] * 1e-6;
    return v;
}

// Receivers on a g x g Gauss grid over the quarter x, y > 0 of a loop of
// sides lx and ly (g at most 11: Quola takes 128 receivers), and the mean of
// the vertical field they give over the loop (the loop is symmetric) in the
// first n windows.
inline std::vector<std::array<float, 2>> quarter_grid(float lx, float ly, int32_t g) {
    const quad_glq::rule_view r = quad_glq::rule(g);
    std::vector<std::array<float, 2>> grid;
    for (size_t a = 0; a < static_cast<size_t>(g); ++a)
        for (size_t b = 0; b < static_cast<size_t>(g); ++b)
            grid.push_back({0.25f * lx * (1.0f + r.x[a]), 0.25f * ly * (1.0f + r.x[b])});
    return grid;
}
inline std::vector<double> quarter_mean(const engine_run& q, int32_t g, int n = wr::kWindows) {
    const quad_glq::rule_view r = quad_glq::rule(g);
    std::vector<double> mean(static_cast<size_t>(n), 0.0);
    for (size_t a = 0; a < static_cast<size_t>(g); ++a)
        for (size_t b = 0; b < static_cast<size_t>(g); ++b) {
            const auto vz = quola_values(q, a * static_cast<size_t>(g) + b, 2, n);
            for (size_t k = 0; k < mean.size(); ++k) mean[k] += 0.25 * r.w[a] * r.w[b] * vz[k];
        }
    return mean;
}

// A quadrature rule on [0, half] for one axis of a loop's quarter: Gauss
// panels that shrink towards the wire at `half` (ends at half - d for the
// distances d from the wire), n points each. Early after the turn-off the
// field inside the loop is a band under the wire a diffusion length wide
// (under 2 m at 2 us over 1 ohm-m), which a rule over the whole side misses.
struct axis_rule {
    std::vector<double> x, w;
};
inline axis_rule graded_axis(double half, const std::vector<double>& from_wire, int32_t n) {
    std::vector<double> ends{0.0};
    for (const double d : from_wire)
        if (d < half) ends.push_back(half - d);
    ends.push_back(half);
    std::sort(ends.begin(), ends.end());
    const quad_glq::rule_view r = quad_glq::rule(n);
    axis_rule a;
    for (size_t p = 0; p + 1 < ends.size(); ++p) {
        const double mid = 0.5 * (ends[p] + ends[p + 1]), h = 0.5 * (ends[p + 1] - ends[p]);
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            a.x.push_back(mid + h * r.x[k]);
            a.w.push_back(h * r.w[k]);
        }
    }
    return a;
}

// The mean of Quola's vertical field over a loop of sides lx and ly from
// receivers on the product of the two axis rules over the quarter x, y > 0
// (the loop is symmetric), in the first n windows. `run` sets the case up
// in q for the receivers it is given (at most 128 a run) and runs Quola,
// giving its status; a failed run gives an empty mean.
inline std::vector<double> loop_mean(const engine_run& q, const axis_rule& ax, const axis_rule& ay, float lx, float ly,
                                     int n,
                                     const std::function<int32_t(const std::vector<std::array<float, 2>>&)>& run) {
    std::vector<std::array<float, 2>> rx;
    std::vector<double> weight;
    for (size_t a = 0; a < ax.x.size(); ++a)
        for (size_t b = 0; b < ay.x.size(); ++b) {
            rx.push_back({static_cast<float>(ax.x[a]), static_cast<float>(ay.x[b])});
            weight.push_back(ax.w[a] * ay.w[b] / (0.25 * lx * ly));
        }
    std::vector<double> mean(static_cast<size_t>(n), 0.0);
    for (size_t first = 0; first < rx.size(); first += 128) {
        const size_t count = std::min<size_t>(128, rx.size() - first);
        const std::vector<std::array<float, 2>> part(rx.begin() + first, rx.begin() + first + count);
        if (run(part) != 0) return {};
        for (size_t i = 0; i < count; ++i) {
            const auto vz = quola_values(q, i, 2, n);
            for (size_t k = 0; k < mean.size(); ++k) mean[k] += weight[first + i] * vz[k];
        }
    }
    return mean;
}

}  // namespace quola_cases
