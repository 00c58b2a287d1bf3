#include "tem_physics/hs_dbdt_engine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/physical_constants.h"
#include "common/real_util.h"
#include "numerics/ccw_quad.h"

namespace tem_physics::hs_dbdt {

namespace {

// Most samples of a step response: 128 e^0.2 apart, 256 on the finer grid.
constexpr int32_t kMaxSamples = 256;

void kernel(float s, float yw, float t, float d, float& v, float& dv) { ::hs_dbdt::vy_xhd(s, yw, t, d, v, dv); }

std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> values) {
    return fortran_format::write(f, values).value_or("");
}

}  // namespace

// ---- wire quadratures ------------------------------------------------------

void vy_wireccq(float xa, float xb, float yw, float t, float d, float& v, float& dv) {
    const auto& U = ccw_quad::FCCU;
    const auto& W = ccw_quad::FCCW;
    const auto& N = ccw_quad::NCCW;
    std::array<float, 65> FVS1{}, FVS2{};
    const float delta = xb - xa;
    int k = 0;  // position in the tables, 0-based
    float S1 = 0.0f, S2 = 0.0f;
    for (int j = 0; j < 3; ++j, ++k) {
        kernel(xa + U[k] * delta, yw, t, d, FVS1[j], FVS2[j]);
        S1 += FVS1[j] * W[k];
        S2 += FVS2[j] * W[k];
    }
    v = delta * S1;
    dv = delta * S2;
    for (int L = 1; L <= 6; ++L) {
        const float pv = v, pdv = dv;
        S1 = S2 = 0.0f;
        for (int j = 0; j < N[L - 1]; ++j, ++k) {
            S1 += FVS1[j] * W[k];
            S2 += FVS2[j] * W[k];
        }
        for (int j = N[L - 1]; j < N[L]; ++j, ++k) {
            kernel(xa + U[k] * delta, yw, t, d, FVS1[j], FVS2[j]);
            S1 += FVS1[j] * W[k];
            S2 += FVS2[j] * W[k];
        }
        v = delta * S1;
        dv = delta * S2;
        const float e1 = 0.1f * std::fabs(v - pv) / (std::fabs(v) + 10.0f * real_util::spacing(v));
        const float e2 = 0.1f * std::fabs(dv - pdv) / (std::fabs(dv) + 10.0f * real_util::spacing(dv));
        if (e1 <= 1E-5f && e2 <= 1E-5f) return;
        if (std::fabs(delta / static_cast<float>(N[L] - 1)) < 10.0f * real_util::spacing(xa)) return;
    }
}

void vy_wiregq(float xa, float xb, float yw, float t, float d, float& v, float& dv) {
    ::hs_dbdt::vy_wire0(xa, xb, yw, t, d, v, dv);
}

void vy_wirerq(float xa, float xb, float yw, float t, float d, float& v, float& dv, int32_t& NWireRQCalls,
               const log_file::report_to& say) {
    // The trace is for the log file alone.
    const auto trace = [&say](std::string s) { say({{std::move(s)}, log_file::channel::log_file}); };
    int32_t nfeval = 0;
    if (NWireRQCalls < 60) {
        ++NWireRQCalls;
        trace("");
        trace("Romberg Quadrature");
        trace("J,fDX,fRelErr1,fRelErr2");
        nfeval = 2;
    }
    const bool tracing = NWireRQCalls < 60;
    std::function<void(int, float, float, float, int)> row;
    if (tracing)
        row = [&](int J, float h, float e1, float e2, int n) {
            nfeval += n;
            trace(fmt("(I0,3(A,ES14.6))", {J, " ,", h, " ,", e1, " ,", e2}));
        };
    ::hs_dbdt::detail::romberg_wire(xa, xb, yw, t, d, true, 10.0f, row, v, dv);
    if (tracing) trace(fmt("(A,1X,I0)", {"NFnEval =", nfeval}));
}

void vz_wire(float sa, float sb, float h, float sigma, float d, float& vz, float& dvz) {
    auto g = [&](float s, float& v, float& dv) {
        v = dv = 0.0f;
        if (std::fabs(s) > 0.01f) ::hs_dbdt::vz_wirer8(s, h, sigma, d, v, dv);
    };
    float va, dva, vb, dvb;
    g(sa, va, dva);
    g(sb, vb, dvb);
    vz = vb - va;
    dvz = dvb - dva;
}

float ferfc(float x) {
    const float c = ::hs_dbdt::detail::erfc_fit(std::fabs(x));
    if (x < 0.0f) return static_cast<float>(2.0 - static_cast<double>(c));
    return c;
}

float fvzvmdhalfz0(float R, float theta, float sigma) {
    const float a = R * theta;
    float b;
    if (a > 60.0f) return 0.0f;
    if (a > 1.0f) {
        const float a2 = a * a;
        b = -(9.0f * ::hs_dbdt::ferf(a) - 1.128379f * a * (9.0f + a2 * (6.0f + 4.0f * a2)) * std::exp(-a2)) /
            (R * R * R * R * R);
    } else {
        const float a2 = a * a;
        b = 1.128379f * (theta * theta * theta * theta * theta) * std::exp(-a2) *
            (1.6f - a2 * (0.6857143f + a2 * (0.15238096f + a2 * 0.02869955f)));
    }
    return b / (6.2831855f * sigma);
}

// ---- loop components ---------------------------------------------------------

namespace {

// vy_wireccq on panels: the dipole kernel along a wire falls off from the
// receiver's foot over a = max(|yw|, sqrt(8 d)), and a wire many times a long
// leaves that peak between the points of one rule (1 m from the wire of a
// 400 m loop at 2 us over 1 ohm-m, the horizontal field was 150 % off). So a
// wire longer than 16 a is split at the foot and at a, 4 a, 16 a, ... from
// it, on either side; a shorter one is one panel, as before.
void vy_wire_panels(float xa, float xb, float yw, float t, float d, float& v, float& dv) {
    const float a = std::max(std::fabs(yw), std::sqrt(8.0f * d));
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    if (!(hi - lo > 16.0f * a)) {
        vy_wireccq(xa, xb, yw, t, d, v, dv);
        return;
    }
    std::array<float, 64> cut{};
    int32_t n = 0;
    cut[n++] = lo;
    auto add = [&](float s) {
        if (s > lo + 0.5f * a && s < hi - 0.5f * a && n < static_cast<int32_t>(cut.size()) - 1) cut[n++] = s;
    };
    add(0.0f);
    for (float s = a; s < std::max(-lo, hi); s *= 4.0f) {
        add(s);
        add(-s);
    }
    cut[n++] = hi;
    std::sort(cut.begin(), cut.begin() + n);
    double sv = 0.0, sdv = 0.0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        float pv, pdv;
        vy_wireccq(cut[i], cut[i + 1], yw, t, d, pv, pdv);
        sv += pv;
        sdv += pdv;
    }
    const double sign = xa <= xb ? 1.0 : -1.0;
    v = static_cast<float>(sign * sv);
    dv = static_cast<float>(sign * sdv);
}

}  // namespace

void vx_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vx, float& dvx) {
    ::hs_dbdt::detail::horizontal_loop(0, 0.75f, vy_wire_panels, x, y, Lx, Ly, t, sigma, vx, dvx);
}

void vy_loop(float x, float y, float Lx, float Ly, float t, float sigma, float& vy, float& dvy) {
    ::hs_dbdt::detail::horizontal_loop(1, 0.75f, vy_wire_panels, x, y, Lx, Ly, t, sigma, vy, dvy);
}

void fxl_hs_step(float x, float y, float Lx, float Ly, float t, float sigma, std::array<bool, 3>& BVCMP,
                 std::array<float, 3>& FVM, std::array<float, 3>& FDVMDS) {
    BVCMP = {false, false, false};
    FVM = {0.0f, 0.0f, 0.0f};
    FDVMDS = {0.0f, 0.0f, 0.0f};
    // The 9 x 9 dipole grid over the area stands for the loop only from some
    // way off its longer side too: 35 m off the long side of a 200 m x 50 m
    // loop (beyond its short side's length) it was 1.4e-2 off in the vertical
    // field and 3.4e-2 in the horizontal one. For a square loop both bounds
    // follow from the first.
    const double gap = loop_gap(x, y, Lx, Ly), longer = std::max(Lx, Ly);
    if ((std::fabs(x) > Lx || std::fabs(y) > Ly) && gap > 0.5 * longer) {
        ::hs_dbdt::vxy_vmdloop(x, y, Lx, Ly, t, sigma, FVM[0], FDVMDS[0], FVM[1], FDVMDS[1]);
        ::hs_dbdt::vz_vmdloop(x, y, Lx, Ly, t, sigma, FVM[2], FDVMDS[2]);
        BVCMP = {std::fabs(x) > 0.001f, std::fabs(y) > 0.001f, true};
        return;
    }
    // The horizontal fields switch to the dipole grid beyond three quarters
    // of a side, and a quarter of the longer side off the loop or once the
    // field has spread over three times the longer side (sqrt(8 t /
    // (mu0 sigma)), the dipole kernel's reach): beside a long side at late
    // times the wires' fields nearly cancel, and their 4-byte sums left the
    // horizontal field 35 m off the long side of a 200 m x 50 m loop 7.4e-4
    // off at 45 ms (2.3e-4 on the grid).
    const double spread = std::sqrt(8.0 * static_cast<double>(t) / (physical_constants::DMU0 * sigma));
    const float reach = gap > 0.25 * longer || spread > 3.0 * longer ? 0.75f : 1.0E30f;
    const bool on_y_axis = std::fabs(x) < 0.001f, on_x_axis = std::fabs(y) < 0.001f;
    if (!on_y_axis) {
        ::hs_dbdt::detail::horizontal_loop(0, reach, vy_wire_panels, x, y, Lx, Ly, t, sigma, FVM[0], FDVMDS[0]);
        BVCMP[0] = true;
    }
    if (!on_x_axis) {
        ::hs_dbdt::detail::horizontal_loop(1, reach, vy_wire_panels, x, y, Lx, Ly, t, sigma, FVM[1], FDVMDS[1]);
        BVCMP[1] = true;
    }
    ::hs_dbdt::detail::vz_loop_wires(x, y, Lx, Ly, t, sigma, FVM[2], FDVMDS[2]);
    BVCMP[2] = true;
}

// ---- responses over time windows ---------------------------------------------

namespace {


// Samples a step response on the routines' own grid (e^0.2 a step, or e^0.1
// when `fine`), from four steps before the first window to e^1.2 (and four or
// eight steps) beyond the last window end plus the waveform:
// `step` gives the flags, values and derivatives at a time, `store` receives
// them for each sample. Returns the sample count, 0 after an error; the
// messages go to `messages`.
template <class Step, class Store>
int32_t sample_step_response(Step step, int32_t NTXWF, std::span<const float> FTXWFTS, int32_t NTW,
                             std::span<const float> FTWB, std::span<const float> FTWE,
                             std::array<float, kMaxSamples>& FTSA, std::array<bool, 3>& BVCMP, Store store,
                             tem_physics::reports& messages, bool fine = false) {
    auto report = [&messages](std::initializer_list<std::string> lines) { messages.emplace_back(lines); };
    const float dln = fine ? 0.1f : 0.2f, q = fine ? 1.1051709f : 1.2214028f;
    constexpr float e04 = 1.4918247f;
    if (NTW < 1 || NTW > kMaxSamples / 2 || NTW > static_cast<int32_t>(std::min(FTWB.size(), FTWE.size())) || NTXWF < 1 ||
        NTXWF > static_cast<int32_t>(FTXWFTS.size())) {
        report({"TEM_HS.ERROR", fmt("(A,I0,A,I0,A)", {"NTW=", NTW, " and NTxWF=", NTXWF,
                                                      " do not fit the window and waveform tables"})});
        return 0;
    }
    const float tsmin = FTWB[0] / e04;
    auto out_of_range = [](float v) { return v < 1.0E-7f || v > 100.0f; };
    if (out_of_range(tsmin)) {
        report({"TEM_HS.ERROR", fmt("(3(A,ES12.4),A)", {"Time window minimum =", tsmin, " < ", 1.0E-7f, " or > ",
                                                         100.0f, " seconds"})});
        return 0;
    }
    const float tw = std::max(FTXWFTS[0], FTXWFTS[NTXWF - 1]);
    float tsmax = (FTWE[NTW - 1] + tw) * e04;
    if (out_of_range(tsmax)) {
        report({"TEM_HS.ERROR", fmt("(3(A,ES12.4),A)", {"Time window maximum =", tsmax, " < ", 1.0E-7f, " or > ",
                                                         100.0f, " seconds"})});
        return 0;
    }
    const float ratio = std::log(tsmax / tsmin) / dln;
    const auto nn = real_util::nint_i4(ratio);
    const int32_t n = nn.value_or(0);
    const std::string range =
        fmt("(A,F0.2,A,ES12.4,A,I0,A)", {"Time window range =", std::log10(tsmax / tsmin), " decades from TSmin=",
                                         tsmin, " => ", n, " log-spaced samples."});
    // Fewer than two samples cannot carry a transient through the windows.
    if (n < 2) {
        report({"TEM_HS.ERROR", range});
        return 0;
    }
    int32_t ns = n;
    const int32_t most = fine ? kMaxSamples : kMaxSamples / 2;  // a count below 3 or above: reported
    if (n < 3 || n > most) {
        ns = std::min(n, most);
        tsmax = tsmin * std::exp(dln * static_cast<float>(ns - 1));
        report({"TEM_HS.WARNING", range, fmt("(A,ES12.4,A)", {"will be truncated at ", tsmax, " seconds"})});
    }
    float t = tsmin;
    for (int32_t i = 0; i < ns; ++i) {
        if (i > 0) t = t * q;
        FTSA[i] = t;
    }
    // The waveform convolution needs a sample at or beyond the last window end
    // that still has the whole waveform after it within the grid. Rounding the
    // count to the nearest integer can leave that sample out (the grid then
    // ends less than a step beyond the last window end plus the waveform), so
    // one more sample is taken where it would.
    const float tw_end = FTXWFTS[NTXWF - 1];
    int32_t covered = 0;
    while (covered < ns && FTSA[covered] + tw_end <= FTSA[ns - 1]) ++covered;
    if ((covered == 0 || FTSA[covered - 1] < FTWE[NTW - 1]) && ns < most) {
        FTSA[ns] = FTSA[ns - 1] * q;
        ++ns;
    }
    // Four samples more (eight on the finer grid): the splines of the integration end with a zero
    // second derivative, which the transient does not have, and their last
    // pieces bend away from it. So that the last window lies clear of those
    // pieces (it otherwise reads a few parts in ten thousand to a few in a
    // thousand off, and moves when a later window is added), the grid runs on.
    for (int32_t extra = 0; extra < (fine ? 8 : 4) && ns < most; ++extra, ++ns) FTSA[ns] = FTSA[ns - 1] * q;
    // Two samples more ahead of the first on the coarse grid, so that it too
    // begins four steps before the first window: there the splines begin with
    // a zero second derivative as well, and 15 m inside the wire of a
    // 200 m x 50 m loop over 1000 ohm-m, where the near side's field bends
    // steeply at 2 us, the response's horizontal field was 5.3e-4 off in the
    // first window (3.9e-4 of it from here; every window within 3.1e-4 now).
    // The times and counts reported are those of the grid asked for.
    const int32_t lead = fine ? 0 : 2;
    if (ns + lead <= most) {
        for (int32_t i = ns - 1; i >= 0; --i) FTSA[i + lead] = FTSA[i];
        for (int32_t i = lead - 1; i >= 0; --i) FTSA[i] = FTSA[i + 1] / q;
        ns += lead;
    }
    std::array<float, 3> FVM, FDVMDS;
    for (int32_t i = 0; i < ns; ++i) {
        step(FTSA[i], BVCMP, FVM, FDVMDS);
        store(i, FVM, FDVMDS);
    }
    return ns;
}

// The step response at a receiver about the loop.
auto at_receiver(float x, float y, float Lx, float Ly, float sigma) {
    return [=](float t, std::array<bool, 3>& BVCMP, std::array<float, 3>& FVM, std::array<float, 3>& FDVMDS) {
        fxl_hs_step(x, y, Lx, Ly, t, sigma, BVCMP, FVM, FDVMDS);
    };
}

// The vertical component of one step response (IDERIV 0) or of its
// derivative (1) through the waveform and the windows into FVMOD.
template <class Step>
void vertical_windows(Step step, int32_t NTXWF, std::span<const float> FTXWFTS, std::span<const float> FTXWFIS,
                      int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE, int32_t IDERIV,
                      std::span<float> FVMOD, int32_t& ierr, tem_physics::reports& messages, bool fine = false) {
    std::fill(FVMOD.begin(), FVMOD.begin() + std::clamp<int32_t>(NTW, 0, static_cast<int32_t>(FVMOD.size())), 0.0f);
    if (IDERIV != 0 && IDERIV != 1) {
        ierr = 1;
        return;
    }
    std::array<float, kMaxSamples> FTSA{}, FVZS0{};
    std::array<bool, 3> BVCMP{};
    const int32_t n = sample_step_response(
        step, NTXWF, FTXWFTS, NTW, FTWB, FTWE, FTSA, BVCMP,
        [&](int32_t i, const std::array<float, 3>& v, const std::array<float, 3>& dv) {
            FVZS0[i] = IDERIV == 0 ? v[2] : dv[2];
        },
        messages, fine);
    if (n == 0) {
        ierr = 1;
        return;
    }
    ierr = 0;
    if (BVCMP[2])
        tem_hs_tw_txwf(n, FTSA, FVZS0, fine ? 0.1f : 0.2f, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, FVMOD, ierr,
                       messages);
}

}  // namespace

double loop_gap(float x, float y, float Lx, float Ly) {
    const double gx = std::max(std::fabs(x) - 0.5 * Lx, 0.0), gy = std::max(std::fabs(y) - 0.5 * Ly, 0.0);
    return std::hypot(gx, gy);
}

bool fine_step_response(float x, float y, float Lx, float Ly) { return loop_gap(x, y, Lx, Ly) > 0.0; }

bool distant_receiver(float x, float y, float Lx, float Ly) {
    return loop_gap(x, y, Lx, Ly) > 1.0 * std::min(Lx, Ly);
}

void tem_hs_vz(float x, float y, float Lx, float Ly, int32_t NTXWF, std::span<const float> FTXWFTS,
               std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB,
               std::span<const float> FTWE, float sigma, int32_t IDERIV, std::span<float> FVMOD, int32_t& ierr,
               tem_physics::reports& messages) {
    vertical_windows(at_receiver(x, y, Lx, Ly, sigma), NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, IDERIV, FVMOD,
                     ierr, messages, fine_step_response(x, y, Lx, Ly));
}

void tem_hs_col(float Lx, float Ly, int32_t NTXWF, std::span<const float> FTXWFTS, std::span<const float> FTXWFIS,
                int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE, float sigma, int32_t IDERIV,
                std::span<float> FVMOD, int32_t& ierr, tem_physics::reports& messages) {
    auto step = [=](float t, std::array<bool, 3>& BVCMP, std::array<float, 3>& FVM, std::array<float, 3>& FDVMDS) {
        BVCMP = {false, false, true};
        FVM = FDVMDS = {0.0f, 0.0f, 0.0f};
        col_area_step(Lx, Ly, t, sigma, FVM[2], FDVMDS[2]);
    };
    vertical_windows(step, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, IDERIV, FVMOD, ierr, messages);
}

void tem_hs(float x, float y, float Lx, float Ly, int32_t NTXWF, std::span<const float> FTXWFTS,
            std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE,
            float sigma, int32_t IDERIV, std::span<std::array<float, 3>> FVMOD, int32_t& ierr,
            tem_physics::reports& messages) {
    const int32_t nclear = std::clamp<int32_t>(NTW, 0, static_cast<int32_t>(FVMOD.size()));
    std::fill(FVMOD.begin(), FVMOD.begin() + nclear, std::array<float, 3>{0.0f, 0.0f, 0.0f});
    if (IDERIV != 0 && IDERIV != 1) {
        ierr = 1;
        return;
    }
    const bool fine = fine_step_response(x, y, Lx, Ly);
    std::array<std::array<float, kMaxSamples>, 3> FVS{};
    std::array<float, kMaxSamples> FTSA{};
    std::array<bool, 3> BVCMP{};
    const int32_t n = sample_step_response(
        at_receiver(x, y, Lx, Ly, sigma), NTXWF, FTXWFTS, NTW, FTWB, FTWE, FTSA, BVCMP,
        [&](int32_t i, const std::array<float, 3>& v, const std::array<float, 3>& dv) {
            for (int k = 0; k < 3; ++k) FVS[k][i] = IDERIV == 0 ? v[k] : dv[k];
        },
        messages, fine);
    if (n == 0) {
        ierr = 1;
        return;
    }
    ierr = 0;
    std::array<float, kMaxSamples> FVTRNS{};
    for (int k = 0; k < 3; ++k) {
        if (!BVCMP[k]) continue;
        tem_hs_tw_txwf(n, FTSA, FVS[k], fine ? 0.1f : 0.2f, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, FVTRNS, ierr,
                       messages);
        for (int32_t m = 0; m < nclear; ++m) FVMOD[m][k] = FVTRNS[m];
    }
}

}  // namespace tem_physics::hs_dbdt
