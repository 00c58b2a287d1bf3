// The forward driver and the table-to-window integration of one receiver.
#include "modelling/quola_fwd.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/physical_constants.h"
#include "modelling/m1d_data.h"
#include "modelling/quad_glq.h"
#include "modelling/quad_gpt.h"
#include "modelling/side_by_side.h"
#include "modelling/tem_half.h"
#include "numerics/cspline.h"

namespace quola_fwd {

namespace {

constexpr double NATURAL = 1.0e30;

// Three splines over ln t on the table's equal grid, in 8 bytes: a ramp or
// a window is a short span of ln t at late times (a microsecond at 10 ms is
// 1e-4 of it), and the integral over it would be a difference of 4-byte
// logarithms with only three or four digits left.
struct time_splines {
    int32_t n = 0;
    double l1 = 0, delta = 0;
    std::array<std::vector<double>, 3> y, ypp;

    void set(int32_t nt, double first, double step) {
        n = nt;
        l1 = first;
        delta = step;
        for (size_t c = 0; c < 3; ++c) {
            ypp[c].assign(static_cast<size_t>(nt), 0.0);
            cspline::csplinedx_set_r8(nt, step, y[c], NATURAL, NATURAL, ypp[c]);
        }
    }
    double quad(size_t c, double a, double b) const {
        return cspline::dcsplinedx_quad(n, l1, delta, y[c], ypp[c], a, b);
    }
    // The mean over [ta, ta + L] of the response the spline carries times t:
    // its integral over the span's logarithms divided by L, or for a span too
    // short to tell from an instant (no ramp) the value at ta.
    double mean(size_t c, double ta, double L) const {
        if (L <= 1.0e-9 * ta) return cspline::dcsplinedx_get(n, l1, delta, y[c], ypp[c], std::log(ta)) / ta;
        return quad(c, std::log(ta), std::log(ta + L)) / L;
    }
};

// Whether the table of a receiver's height takes the finer transform of
// fdvmdlayers. The 0.2-step Hankel filters leave an error that varies with
// the distance on that step; the loop's area averages it where the loop
// spans many steps from the receiver, and the fields are not the far tails
// of kernels much larger than they are. Two views fail that:
// - the loop spans less than one step (its farthest vertex less than e^0.2
//   times as far as its nearest point), as from a receiver far from a small
//   loop;
// - the nearest wire is still in the early time of the top layer at the
//   first window, theta^2 r^2 = mu0 sigma r^2 / (4 t) above 32 (the wire
//   element's own early-time bound): the layered correction is there the
//   tail of kernels far larger, as at the centre of a 400 m loop at 2 us
//   (7e-4 off) and 800 m from it, where it cancels nine tenths of the
//   half-space (3.3e-3 off).
bool needs_fine_tables(const tx_record& tx, const rx_record& rx, float sigma) {
    const size_t nv = static_cast<size_t>(tx.NTXV);
    const float x = rx.FRXX, y = rx.FRXY;
    float nearest = 1.0e30f, farthest = 0.0f;
    for (size_t i = 0, prev = nv - 1; i < nv; prev = i++) {
        nearest = std::min(nearest, fpnt2segmentdist(x, y, tx.XTXV[prev], tx.YTXV[prev], tx.XTXV[i], tx.YTXV[i]));
        farthest = std::max(farthest, std::hypot(tx.XTXV[i] - x, tx.YTXV[i] - y));
    }
    if (!(nearest > 0.0f)) return false;
    if (farthest < GRID_RATIO * nearest) return true;
    float first = 1.0e30f;
    for (size_t k = 0; k < static_cast<size_t>(rx.NTW); ++k) first = std::min(first, rx.TWBEG[k]);
    return first > 0.0f && physical_constants::FMU0 * sigma * nearest * nearest > 128.0f * first;
}

// Whether a surface receiver may take the tables on half the time step (see
// cancelling_windows): outside the loop, where the layered correction can
// cancel most of the half-space, and after a ramp shorter than the time to
// the first window (a longer ramp averages each window over many pieces of
// the spline, as the 5 us ramp did to 5.7e-4 where the step left 1.03e-3).
bool may_cancel_early(const tx_record& tx, const rx_record& rx) {
    float first = 1.0e30f;
    for (size_t k = 0; k < static_cast<size_t>(rx.NTW); ++k) first = std::min(first, rx.TWBEG[k]);
    if (!(tx.FTXRAMP < first)) return false;
    float u1 = 0.0f, u2 = 0.0f;
    int32_t st = 0;
    ypolygonintersect(rx.FRXY, tx.NTXV, tx.XTXV, tx.YTXV, u1, u2, st);
    return st != 0 || rx.FRXX < u1 || rx.FRXX > u2;
}

// At the surface the result is the top layer's half-space plus the layered
// earth's departure from it, which the tables hold to some parts in 1e5.
// Where the departure is more than 100 times the result (around that window
// and against the receiver's largest component), the sum has lost the
// digits that make the response: a conductive skin over a resistive earth,
// whose response falls many decades below the skin's own half-space, was
// 2 % off at 2 us and wrong in sign from 2 ms. Such a value is the missing
// value: not computed, never a value that does not hold for the model.
void mark_cancelled(modelling::tem_data::window_values& v, const std::vector<std::array<float, 3>>& part,
                    size_t ntw) {
    constexpr float LIMIT = 100.0f;
    std::vector<std::array<bool, 3>> lost(ntw, {false, false, false});
    for (size_t k = 0; k < ntw; ++k) {
        const float largest = std::max({std::fabs(v[k][0]), std::fabs(v[k][1]), std::fabs(v[k][2])});
        for (size_t c = 0; c < 3; ++c) {
            float around = 0.0f;
            for (size_t n = k < 2 ? 0 : k - 2; n < std::min(ntw, k + 3); ++n)
                around = std::max(around, std::fabs(v[n][c]));
            const float scale = std::max(around, 1.0e-2f * largest);
            lost[k][c] = !(std::fabs(part[k][c]) <= LIMIT * scale);
        }
    }
    for (size_t k = 0; k < ntw; ++k)
        for (size_t c = 0; c < 3; ++c)
            if (lost[k][c]) v[k][c] = m1d_data::MISSING;
}

}  // namespace

namespace {

// The layered part of every window of one receiver from one set of tables:
// the loop-area integral per time sample, splines over ln t for B, the ramp
// and the windows.
struct window_parts {
    std::vector<std::array<float, 3>> uv, pt;
};
window_parts layered_parts(const tx_record& tx, const rx_record& rx, int32_t NR, std::span<const float> FRA,
                           int32_t NT, std::span<const float> FTA, std::span<const float> FFVMDR,
                           std::span<const float> FFVMDZ) {
    const size_t nt = static_cast<size_t>(NT), nr = static_cast<size_t>(NR);
    const double l1 = std::log(static_cast<double>(FTA[0]));
    const double delta = std::log(static_cast<double>(FTA[1]) / static_cast<double>(FTA[0]));
    time_splines uv, pt;
    for (size_t c = 0; c < 3; ++c) {
        uv.y[c].assign(nt, 0.0);
        pt.y[c].assign(nt, 0.0);
    }
    for (size_t m = 0; m < nt; ++m) {
        vec3 v;
        vmdquad(tx, rx.FRXX, rx.FRXY, NR, FRA, FFVMDR.subspan(nr * m, nr), FFVMDZ.subspan(nr * m, nr), v);
        // With t as factor, an integral over ln t is one over t.
        for (size_t c = 0; c < 3; ++c) uv.y[c][m] = static_cast<double>(v[c]) * FTA[m];
    }
    uv.set(NT, l1, delta);
    const double ln_last = std::log(static_cast<double>(FTA[nt - 1]));
    for (size_t i = 0; i < nt; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            // B: the time integral to the last sample, plus the rest of a
            // t^(-5/2) decay beyond it, (2/3) t V(t) at the last sample.
            const double tail = (2.0 / 3.0) * uv.y[c][nt - 1];
            pt.y[c][i] = (uv.quad(c, std::log(static_cast<double>(FTA[i])), ln_last) + tail) * FTA[i];
        }
    }
    pt.set(NT, l1, delta);

    // The true ramp, as the half-space part takes it.
    const double L = tx.FTXRAMP;
    const size_t ntw = static_cast<size_t>(std::max<int32_t>(rx.NTW, 0));
    window_parts out{std::vector<std::array<float, 3>>(ntw), std::vector<std::array<float, 3>>(ntw)};
    for (size_t k = 0; k < ntw; ++k) {
        const float tb = rx.TWBEG[k], te = rx.TWEND[k];
        const float w = std::max(0.0f, te - tb);
        std::array<double, 3> s{}, p{};
        for (size_t g = 0; g < 9; ++g) {
            const double ta = tb + quad_glq::FG9X[g] * w;
            for (size_t c = 0; c < 3; ++c) {
                s[c] += quad_glq::FG9W[g] * uv.mean(c, ta, L);
                p[c] += quad_glq::FG9W[g] * pt.mean(c, ta, L);
            }
        }
        for (size_t c = 0; c < 3; ++c) {
            out.uv[k][c] = static_cast<float>(rx.FRXAREA * s[c]);
            out.pt[k][c] = static_cast<float>(1.0e6 * p[c]);
        }
    }
    return out;
}

// The windows whose layered part takes the tables on half the time step:
// the early ones, before the layered correction first outweighs the
// half-space, where the vertical field is a small difference, less than half
// of the larger of the two. There the spline through step responses e^0.2
// apart leaves a part of the larger terms that is no longer small in the sum
// (60 m off the long side of a 200 m x 50 m loop, a resistor on a conductor,
// 96 % of the half-space cancelled at 5.6 us after a step: 1.03e-3 off).
// Late over a conductor, where the correction outweighs the half-space, the
// 0.2-step tables stay: the finer ones are there the worse by parts in 1e4.
std::vector<bool> cancelling_windows(const rx_record& rx, const std::vector<std::array<float, 3>>& part) {
    const size_t ntw = part.size();
    float late = 1.0e30f;
    for (size_t k = 0; k < ntw; ++k)
        if (std::fabs(part[k][2]) > std::fabs(rx.UVMOD[k][2])) late = std::min(late, rx.TWBEG[k]);
    std::vector<bool> take(ntw, false);
    for (size_t k = 0; k < ntw; ++k) {
        const float h = rx.UVMOD[k][2], p = part[k][2];
        take[k] = rx.TWBEG[k] < late && std::fabs(h + p) < 0.5f * std::max(std::fabs(h), std::fabs(p));
    }
    return take;
}

}  // namespace

void temlayers(const tx_record& tx, rx_record& rx, int32_t NR, std::span<const float> FRA, int32_t NT,
               std::span<const float> FTA, std::span<const float> FFVMDR, std::span<const float> FFVMDZ,
               const vmd_layers::layer_model& earth, int32_t& status, const time_tables* half) {
    status = 0;
    const bool surface = std::fabs(rx.FRXZ) < 0.05f;
    if (surface) {
        // At the surface: the analytic half-space of the top layer; the tables
        // then hold the layered earth's departure from it.
        tem_half::temhalfz0(tx, rx, earth.FSIG[0], status);
        if (status != 0 || earth.NL <= 1) return;
    } else {
        for (auto& w : rx.UVMOD) w.fill(0.0f);
        for (auto& w : rx.PTMOD) w.fill(0.0f);
    }
    window_parts parts = layered_parts(tx, rx, NR, FRA, NT, FTA, FFVMDR, FFVMDZ);
    const size_t ntw = parts.uv.size();
    if (surface && half != nullptr) {
        // Only those windows take the finer tables; the others keep the
        // filter and grid of every receiver.
        const std::vector<bool> take = cancelling_windows(rx, parts.uv);
        if (std::find(take.begin(), take.end(), true) != take.end()) {
            const window_parts fine =
                layered_parts(tx, rx, NR, FRA, half->NT, half->FTA, half->FFVMDR, half->FFVMDZ);
            for (size_t k = 0; k < ntw; ++k) {
                if (!take[k]) continue;
                parts.uv[k] = fine.uv[k];
                parts.pt[k] = fine.pt[k];
            }
        }
    }
    for (size_t k = 0; k < ntw; ++k) {
        for (size_t c = 0; c < 3; ++c) {
            rx.UVMOD[k][c] += parts.uv[k][c];
            rx.PTMOD[k][c] += parts.pt[k][c];
        }
    }
    if (surface) {
        mark_cancelled(rx.UVMOD, parts.uv, ntw);
        mark_cancelled(rx.PTMOD, parts.pt, ntw);
    }
}

void quolafwd(const m1d_data::model& md, modelling::tem_data::data& td, int32_t& status) {
    model_arrays m;
    quolafwd(md, td, m, status);
}

void quolafwd(const m1d_data::model& md, modelling::tem_data::data& td, model_arrays& m, int32_t& status) {
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Calculating TEM layered-earth response");
    loadmodelarrays(md, td, m, status);
    if (status != 0) return;
    const modelling::flush_subnormals no_subnormals;

    // The tables of one height live for the run only.
    // room for the finer tables' 2 NR - 1 distances
    const size_t nr = static_cast<size_t>(2 * m.NR - 1), nt = static_cast<size_t>(m.NT);
    std::vector<float> fra(nr), fta(nt), ffvmdr(nr * nt), ffvmdz(nr * nt);
    const float unit = modelling::tem_data::FLENUNIT[static_cast<size_t>(td.ILENUNIT - 1)];
    // The half-space's mapped rules exist before any receiver is computed.
    quad_gpt::gpt_initialize();
    bool side_by_side_safe = true;
    for (size_t k = 0, prev = 3; k < 4; prev = k++) {
        const float dx = td.HTX.XTXV[k] - td.HTX.XTXV[prev], dy = td.HTX.YTXV[k] - td.HTX.YTXV[prev];
        if (!(std::sqrt(dx * dx + dy * dy) > 1e-6f)) side_by_side_safe = false;
    }
    const int32_t nrx = md.NRX;
    for (int32_t j = m.NZ; j >= 1; --j) {
        const float z = m.FZA[static_cast<size_t>(j - 1)];
        log_file::logtext("  Layered-earth response for ZRx =" +
                          fortran_format::write("(F10.1)", {z / unit}).value_or("*"));
        std::vector<size_t> members;
        std::vector<bool> early;
        bool fine = false, half = false;
        const bool layered_surface = m.earth.NL > 1 && std::fabs(z) < 0.05f;
        for (int32_t i = 0; i < nrx; ++i) {
            if (m.IZRX[static_cast<size_t>(i)] != j) continue;
            const modelling::tem_data::rx_record& rx = td.HRX[static_cast<size_t>(i)];
            members.push_back(static_cast<size_t>(i));
            fine = fine || needs_fine_tables(td.HTX, rx, m.earth.FSIG[0]);
            early.push_back(layered_surface && may_cancel_early(td.HTX, rx));
            half = half || early.back();
        }
        // (the loop-area integration's spline tables hold MXR distances)
        fine = fine && 2 * m.NR - 1 <= MXR;
        const size_t ndist = static_cast<size_t>(fine ? 2 * m.NR - 1 : m.NR);
        // The tables on half the time step come from the same frequency
        // samples: only the sine transforms are added, and only the
        // receivers that take them pay for their loop-area integrals.
        const int32_t nth = 2 * m.NT - 1;
        std::vector<float> hta(half ? static_cast<size_t>(nth) : 0), hr(half ? ndist * nth : 0),
            hz(half ? ndist * nth : 0);
        const vmd_layers::half_step_tables half_out{hta, hr, hz};
        vmd_layers::tdvmdlayers(z, m.FRMIN, m.FTMIN, m.NR, m.NT, fra, fta, ffvmdr, ffvmdz, m.earth, fine,
                                half ? &half_out : nullptr);
        const time_tables half_in{nth, hta, hr, hz};
        std::vector<int32_t> st(members.size(), 0);
        auto one = [&](size_t k) {
            temlayers(td.HTX, td.HRX[members[k]], static_cast<int32_t>(ndist), fra, m.NT, fta, ffvmdr, ffvmdz,
                      m.earth, st[k], early[k] ? &half_in : nullptr);
        };
        // The receivers of a height are independent; only their reports (a
        // loop side of no length) would go to the kit from several threads.
        if (side_by_side_safe) {
            modelling::side_by_side(members.size(), 1, one);
        } else {
            for (size_t k = 0; k < members.size() && (k == 0 || st[k - 1] == 0); ++k) one(k);
        }
        for (int32_t s : st) {
            if (s == 0) continue;
            status = s;
            log_file::logtext("Model run stopped because of model-parameter errors.");
            return;
        }
        for (const size_t i : members) {
            const modelling::tem_data::rx_record& rx = td.HRX[i];
            int32_t lost = 0;
            for (size_t k = 0; k < static_cast<size_t>(rx.NTW); ++k) {
                const auto& v = rx.UVMOD[k];
                if (v[0] <= m1d_data::MISSING || v[1] <= m1d_data::MISSING || v[2] <= m1d_data::MISSING) ++lost;
            }
            if (lost > 0)
                log_file::logtext("  Rx " + std::to_string(i + 1) + ": " + std::to_string(lost) +
                                  " windows not computed: the layered earth departs from its top layer by more "
                                  "than 100 times the response there.");
        }
    }
    log_file::logtext("Results calculated for " + std::to_string(nrx) + " Rx locations.");
}

}  // namespace quola_fwd
