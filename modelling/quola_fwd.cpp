// The forward driver and the table-to-window integration of one receiver.
#include "modelling/quola_fwd.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "modelling/m1d_data.h"
#include "modelling/quad_glq.h"
#include "modelling/quad_gpt.h"
#include "modelling/side_by_side.h"
#include "modelling/tem_half.h"
#include "numerics/cspline.h"

namespace quola_fwd {

model_arrays MODEL;

namespace {

constexpr float NATURAL = 1.0e30f;

// Three splines over ln t on the table's equal grid.
struct time_splines {
    int32_t n = 0;
    float l1 = 0, delta = 0;
    std::array<std::vector<float>, 3> y, ypp;

    void set(int32_t nt, float first, float step) {
        n = nt;
        l1 = first;
        delta = step;
        for (size_t c = 0; c < 3; ++c) {
            ypp[c].assign(static_cast<size_t>(nt), 0.0f);
            cspline::csplinedx_set_r4(nt, step, y[c], NATURAL, NATURAL, ypp[c]);
        }
    }
    float quad(size_t c, float a, float b) const { return cspline::fcsplinedx_quad(n, l1, delta, y[c], ypp[c], a, b); }
};

}  // namespace

void temlayers(const tx_record& tx, rx_record& rx, int32_t NR, std::span<const float> FRA, int32_t NT,
               std::span<const float> FTA, std::span<const float> FFVMDR, std::span<const float> FFVMDZ,
               const vmd_layers::layer_model& earth, int32_t& status) {
    status = 0;
    if (std::fabs(rx.FRXZ) < 0.05f) {
        // At the surface: the analytic half-space of the top layer; the tables
        // then hold the layered earth's departure from it.
        tem_half::temhalfz0(tx, rx, earth.FSIG[0], status);
        if (status != 0 || earth.NL <= 1) return;
    } else {
        for (auto& w : rx.UVMOD) w.fill(0.0f);
        for (auto& w : rx.PTMOD) w.fill(0.0f);
    }
    const size_t nt = static_cast<size_t>(NT), nr = static_cast<size_t>(NR);
    const float l1 = std::log(FTA[0]);
    const float delta = std::log(FTA[1] / FTA[0]);
    time_splines uv, pt;
    for (size_t c = 0; c < 3; ++c) {
        uv.y[c].assign(nt, 0.0f);
        pt.y[c].assign(nt, 0.0f);
    }
    for (size_t m = 0; m < nt; ++m) {
        vec3 v;
        vmdquad(tx, rx.FRXX, rx.FRXY, NR, FRA, FFVMDR.subspan(nr * m, nr), FFVMDZ.subspan(nr * m, nr), v);
        // With t as factor, an integral over ln t is one over t.
        for (size_t c = 0; c < 3; ++c) uv.y[c][m] = v[c] * FTA[m];
    }
    uv.set(NT, l1, delta);
    const float ln_last = std::log(FTA[nt - 1]);
    for (size_t i = 0; i < nt; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            // B: the time integral to the last sample, plus the rest of a
            // t^(-5/2) decay beyond it, (2/3) t V(t) at the last sample.
            const float tail = (2.0f / 3.0f) * uv.y[c][nt - 1];
            pt.y[c][i] = (uv.quad(c, std::log(FTA[i]), ln_last) + tail) * FTA[i];
        }
    }
    pt.set(NT, l1, delta);

    const float L = std::max(tx.FTXRAMP, 1.0e-6f);
    for (size_t k = 0; k < static_cast<size_t>(rx.NTW); ++k) {
        const float tb = rx.TWBEG[k], te = rx.TWEND[k];
        const float w = std::max(0.0f, te - tb);
        vec3 s{}, p{};
        for (size_t g = 0; g < 9; ++g) {
            const float ta = tb + quad_glq::FG9X[g] * w;
            const float tz = ta + L;
            const float la = std::log(ta), lz = std::log(tz);
            for (size_t c = 0; c < 3; ++c) {
                s[c] += quad_glq::FG9W[g] * uv.quad(c, la, lz);
                p[c] += quad_glq::FG9W[g] * pt.quad(c, la, lz);
            }
        }
        for (size_t c = 0; c < 3; ++c) {
            rx.UVMOD[k][c] += rx.FRXAREA * s[c] / L;
            rx.PTMOD[k][c] += 1.0e6f * p[c] / L;
        }
    }
}

void quolafwd(int32_t& status) {
    namespace td = modelling::tem_data;
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Calculating TEM layered-earth response");
    model_arrays& m = MODEL;
    loadmodelarrays(m, status);
    if (status != 0) return;

    // The tables of one height live for the run only.
    const size_t nr = static_cast<size_t>(m.NR), nt = static_cast<size_t>(m.NT);
    std::vector<float> fra(nr), fta(nt), ffvmdr(nr * nt), ffvmdz(nr * nt);
    const float unit = td::FLENUNIT[static_cast<size_t>(td::ILENUNIT - 1)];
    // The half-space's mapped rules exist before any receiver is computed.
    if (!quad_gpt::BGPTINIT) quad_gpt::gpt_initialize();
    bool side_by_side_safe = true;
    for (size_t k = 0, prev = 3; k < 4; prev = k++) {
        const float dx = td::HTX.XTXV[k] - td::HTX.XTXV[prev], dy = td::HTX.YTXV[k] - td::HTX.YTXV[prev];
        if (!(std::sqrt(dx * dx + dy * dy) > 1e-6f)) side_by_side_safe = false;
    }
    const int32_t nrx = m1d_data::NRX;
    for (int32_t j = m.NZ; j >= 1; --j) {
        const float z = m.FZA[static_cast<size_t>(j - 1)];
        log_file::logtext("  Layered-earth response for ZRx =" +
                          fortran_format::write("(F10.1)", {z / unit}).value_or("*"));
        vmd_layers::tdvmdlayers(td::HTX.FTXRAMP, z, m.FRMIN, m.FTMIN, m.NR, m.NT, fra, fta, ffvmdr, ffvmdz, m.earth);
        std::vector<size_t> members;
        for (int32_t i = 0; i < nrx; ++i)
            if (m.IZRX[static_cast<size_t>(i)] == j) members.push_back(static_cast<size_t>(i));
        std::vector<int32_t> st(members.size(), 0);
        auto one = [&](size_t k) {
            temlayers(td::HTX, td::HRX[members[k]], m.NR, fra, m.NT, fta, ffvmdr, ffvmdz, m.earth, st[k]);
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
    }
    log_file::logtext("Results calculated for " + std::to_string(nrx) + " Rx locations.");
}

}  // namespace quola_fwd
