// Window values of the layered correction kernel per wavenumber (and of its
// derivatives per layer): the kernel sampled over the frequency grid, turned
// into a step response by the sine filter and passed through the waveform
// and the windows. This is the dominant cost of every forward and Jacobian
// evaluation, so everything that depends only on the model is formed once
// per call, the loops allocate nothing, and the wavenumbers, independent of
// each other, are shared between the cores.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <new>
#include <string>

#include "tem_physics/fht_sin.h"
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace core {

std::string fmt(std::string_view format, std::initializer_list<fortran_format::value> values) {
    return fortran_format::write(format, values).value_or(std::string());
}

}  // namespace core

using core::fmt;

bool sounding::window_count_ok(const char* tag, int32_t ntw, std::size_t capacity) {
    const int32_t limit = std::min<int64_t>(NTW, static_cast<int64_t>(capacity));
    if (ntw >= 1 && ntw <= limit) return true;
    report({tag, fmt("(2(A,I0))", {"Time-window count = ", ntw, " < 1 or > NTW=", limit})});
    return false;
}

bool sounding::accept_model(const char* tag, int32_t NLayer, std::span<const float> FLYRRES,
                            std::span<const float> FLYRTHK) {
    if (NLayer < 1 || NLayer > MLAYER) {
        report({tag, fmt("(2(A,I0))", {"NLayer=", NLayer, " < 1 or > ", MLAYER})});
        return false;
    }
    // The derivative tables have room for the layers of the sounding set-up
    // only; a model of more layers must never reach them.
    if (!BSETUP || NLayer > NLX) {
        report(
            {tag, fmt("(2(A,I0),A)", {"NLayer=", NLayer, " > MLayer=", BSETUP ? NLX : 0, " of the sounding set-up"})});
        return false;
    }
    const auto given = static_cast<int64_t>(std::min(FLYRRES.size(), FLYRTHK.size() + 1));
    if (NLayer > given) {
        report({tag, fmt("(2(A,I0))", {"NLayer=", NLayer, " > layers given=", given})});
        return false;
    }
    NL = NLayer;
    for (int32_t j = 1; j <= NLayer; ++j) {
        const float res = FLYRRES[j - 1];
        if (!(res >= 1.0E-4f && res <= 1.0E6f)) {
            report({tag, fmt("(A,I0,3(A,ES12.4),A)",
                             {"LayerRes(", j, ")=", res, " < ", 1.0E-4f, " or > ", 1.0E6f, " ohm-m"})});
            return false;
        }
        DSIG[j - 1] = 1.0 / static_cast<double>(res);
        if (j == NLayer) break;
        const float thk = FLYRTHK[j - 1];
        if (!(thk >= 0.1f && thk <= 99999.9f)) {
            report(
                {tag, fmt("(A,I0,3(A,ES12.4),A)", {"LayerThk(", j, ")=", thk, " < ", 0.1f, " or > ", 99999.9f, " m"})});
            return false;
        }
        DTHK[j - 1] = thk;
    }
    return true;
}

int32_t sounding::reference_layer(int32_t n, const std::function<double(int32_t)>& sigma,
                                  const std::function<double(int32_t)>& thickness) const {
    // A skin: a layer a tenth of its own diffusion length at the first
    // window, sqrt(2 t / (mu0 sigma)), or less, the skins above it together
    // a tenth of the reference's diffusion length or less. Only a top layer
    // ten times as conductive as the one under the skins has a half-space far
    // above the response: under any other the top layer's stays the reference.
    const double t1 = NTW >= 1 ? static_cast<double>(FTWB[0]) : 0.0;
    if (!(t1 > 0.0) || n < 2 || !(sigma(1) > 0.0)) return 1;
    double depth = 0.0, phase = 0.0;
    for (int32_t j = 1; j <= n; ++j) {
        const double s = sigma(j);
        if (!(s > 0.0)) return 1;
        const double diffusion = std::sqrt(2.0 * t1 / (DMU0 * s));
        if (depth > 0.1 * diffusion) return 1;
        phase += j < n ? thickness(j) / diffusion : 1.0;
        if (phase > 0.1) return j > 1 && sigma(1) > 10.0 * s ? j : 1;
        depth += thickness(j);
    }
    return 1;
}

int32_t sounding::reference_layer() const {
    return reference_layer(
        NL, [this](int32_t j) { return DSIG[j - 1]; }, [this](int32_t j) { return DTHK[j - 1]; });
}

int32_t sounding::reference_layer(int32_t n, std::span<const float> res, std::span<const float> thk) const {
    n = std::min<int32_t>({n, static_cast<int32_t>(res.size()), static_cast<int32_t>(thk.size()) + 1});
    return reference_layer(
        n, [&](int32_t j) { return 1.0 / static_cast<double>(res[j - 1]); },
        [&](int32_t j) { return static_cast<double>(thk[j - 1]); });
}

namespace {

using core::zdouble;

// Where a wavenumber's step response has fallen below e^-kDecayed (see decayed).
constexpr double kDecayed = 60.0;
constexpr double kHalfStep = 1.1051709180756477;      // e^0.1
constexpr double kHalfTimeStep = 1.0778841508846315;  // e^0.075
// -sqrt(2/pi) 1E-7: with it the sine filter's transform of Im Z is -1E-7
// times the time derivative of the kernel's step-off response.
constexpr double kSineScale = -7.97884560802865E-8;

}  // namespace

void sounding::prepare_frequencies(int32_t nlayer) {
    ++evaluation;  // the set-up may have changed since the last model
    for (int32_t iw = 0; iw <= NF; ++iw) {
        const double omega = std::max(DWA[iw], 1.0E-12);
        for (int32_t j = 0; j < nlayer; ++j) terms_->zg2[iw * MLAYER + j] = zdouble(0.0, omega * DMU0 * DSIG[j]);
    }
    terms_->mu_sigma_max = DMU0 * *std::max_element(DSIG.begin(), DSIG.begin() + nlayer);
    terms_->ref = reference_layer() - 1;
}

// At wavenumber k the kernel's step response decays at least like
// exp(-k^2 t/(mu0 sigma_max)): no layer diffuses a field of that wavelength
// more slowly than the best conductor. Where that has fallen below e^-60 by
// the window's beginning, the window value is 0, not the sine filter's noise
// floor (a part in 1E8 of the kernel's peak), which the horizontal fields
// at late times would weigh with k^3 and carry into their per cents.
bool sounding::decayed(double k, int32_t iw) const { return k * k * FTWB[iw - 1] > kDecayed * terms_->mu_sigma_max; }

// Wavenumber of row ik, or of the row halfway (in ln k) above it.
double sounding::wavenumber(int32_t ik, bool half) const {
    const double k = std::max(DKRA[ik], 1.0E-30);
    return half ? k * kHalfStep : k;
}

// Step response of one wavenumber from its frequency samples, through the
// waveform and the windows into w.window. False when the integration failed
// (it has reported why, unless quiet).
bool sounding::to_windows(core::thread_tables& w, const std::array<double, MF + 1>& samples, bool quiet) {
    const std::span<const double> y(samples.data(), NF + 1);
    tem_physics::fht_sin::sin_fht(DW1, NF, y, TSmin, NTS, std::span<double>(w.times.data(), NTS),
                     std::span<double>(w.values.data(), NTS));
    int32_t n = NTS;
    double step = 0.15;
    if (fine_times && NTS >= 2) {
        // The same samples by the half-step twin: the step response on half
        // the step, interleaved.
        tem_physics::fht_sin::sin_fht_half(DW1, NF, y, w.times[0] * kHalfTimeStep, NTS - 1,
                              std::span<double>(w.half_times.data(), NTS - 1),
                              std::span<double>(w.half_values.data(), NTS - 1));
        for (int32_t j = NTS - 1; j >= 0; --j) {
            w.times[2 * j] = w.times[j];
            w.values[2 * j] = w.values[j];
            if (j + 1 < NTS) {
                w.times[2 * j + 1] = w.half_times[j];
                w.values[2 * j + 1] = w.half_values[j];
            }
        }
        n = 2 * NTS - 1;
        step = 0.075;
    }
    const std::span<const double> times(w.times.data(), n);
    if (w.planned != evaluation || !std::equal(times.begin(), times.end(), w.plan.times.begin(), w.plan.times.end())) {
        core::plan_tww(n, times, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, w.plan, step);
        w.planned = evaluation;
    }
    int32_t ierr = 0;
    tem_physics::reports messages;
    core::apply_tww(w.plan, w.values, w.window, ierr, quiet ? nullptr : &messages);
    report_all(messages);
    return ierr == 0;
}

// A row whose every window has decayed (the windows ascend): its values are
// all 0 and need no transform.
bool sounding::row_decayed(double k) const { return NTW >= 1 && decayed(k, 1); }

// Row ik of FTEMKR, or of FTEMKRH.
bool sounding::fwd_row(core::thread_tables& w, int32_t ik, bool half, int32_t nlayer, bool quiet) {
    const double k = wavenumber(ik, half);
    if (row_decayed(k)) {
        for (int32_t iw = 1; iw <= NTW; ++iw) (half ? ftemkrh(ik, iw) : ftemkr(ik, iw)) = 0.0;
        return true;
    }
    core::te_corrections(k, nlayer, NF + 1, terms_->zg2.data(), DTHK.data(), w.zf.data(), terms_->ref, &w.terms);
    // The kernel's samples in 8 bytes: rounded to 4, their noise (a part in
    // 1E7 of the kernel's peak) would outlive its decay at the larger
    // wavenumbers of late windows, where the horizontal fields weigh it with k^3.
    for (int32_t iw = 0; iw <= NF; ++iw) w.dfte[iw] = kSineScale * w.zf[iw].imag();
    if (!to_windows(w, w.dfte, quiet)) return false;
    for (int32_t iw = 1; iw <= NTW; ++iw)
        (half ? ftemkrh(ik, iw) : ftemkr(ik, iw)) = decayed(k, iw) ? 0.0 : w.window[iw - 1];
    return true;
}

// Rows ik of FDFDSKR, every layer (the derivative tables have no halves).
bool sounding::dvds_row(core::thread_tables& w, int32_t ik, bool /*half*/, int32_t nlayer, bool quiet) {
    const double k = wavenumber(ik, false);
    auto out = [&](int32_t iw, int32_t j) -> double& { return fdfdskr(ik, iw, j); };
    if (row_decayed(k)) {
        for (int32_t j = 1; j <= nlayer; ++j)
            for (int32_t iw = 1; iw <= NTW; ++iw) out(iw, j) = 0.0;
        return true;
    }
    for (int32_t f = 0; f <= NF; f += core::kLanes) {
        const int32_t n = std::min(core::kLanes, NF + 1 - f);
        core::te_corrections_dvds(k, nlayer, n, &terms_->zg2[f * MLAYER], DTHK.data(), &w.zf[f], w.zdfmds.data(),
                                  terms_->ref, &w.terms);
        for (int32_t l = 0; l < n; ++l)
            for (int32_t j = 0; j < nlayer; ++j) w.ddfds[j][f + l] = kSineScale * w.zdfmds[l * MLAYER + j].imag();
    }
    for (int32_t j = 1; j <= nlayer; ++j) {
        // A layer hidden at every frequency below a thick one has only
        // zero samples, and so zero window values: the transforms are linear.
        const auto& samples = w.ddfds[j - 1];
        if (ik > 1 && std::all_of(samples.begin(), samples.begin() + NF + 1, [](double v) { return v == 0.0; })) {
            for (int32_t iw = 1; iw <= NTW; ++iw) out(iw, j) = 0.0;
            continue;
        }
        if (!to_windows(w, samples, quiet)) return false;
        for (int32_t iw = 1; iw <= NTW; ++iw) out(iw, j) = decayed(k, iw) ? 0.0 : w.window[iw - 1];
    }
    return true;
}

// Row 1 on the caller's thread, with the reports of the window integration
// (every row has the same sample times, so row 1 meets any fault the others
// would); then rows 2..NKR, and with `halves` the rows halfway above 1..NKR,
// shared between the threads, quietly.
template <class Row>
bool sounding::all_rows(const char* tag, int32_t nlayer, bool halves, Row row) {
    if (NKR < 1) return true;
    if (!(this->*row)(tables(), 1, false, nlayer, false)) return false;
    std::atomic<bool> ok{true};
    parallel_for(halves ? 2 * NKR - 1 : NKR - 1, [&](int32_t i, core::thread_tables& w) {
        // A work array that cannot grow fails the table, not the program
        // (an exception must not leave a worker thread).
        try {
            const bool half = i >= NKR - 1;
            if (!(this->*row)(w, half ? i - (NKR - 1) + 1 : i + 2, half, nlayer, true))
                ok.store(false, std::memory_order_relaxed);
        } catch (const std::bad_alloc&) {
            ok.store(false, std::memory_order_relaxed);
        }
    });
    if (!ok.load()) report({tag, "The kernel table could not be completed"});
    return ok.load();
}

// The halves' table the size of the whole one; false after a report when it
// cannot grow.
bool sounding::halves_table(const char* tag, std::vector<double>& halves, const std::vector<double>& whole) {
    try {
        if (halves.size() != whole.size()) halves.assign(whole.size(), 0.0);
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<double>().swap(halves);
        report({tag, "The kernel table halfway between the wavenumbers could not be allocated"});
        return false;
    }
}

void sounding::kernel_tables(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                             bool halves, int32_t& ierr, bool fine) {
    constexpr const char* tag = "TEM_Fwd_Layers.ERROR";
    ierr = 0;
    fine_times = fine;
    ++derivative_tables;  // a one-layer model clears it
    if (!accept_model(tag, NLayer, FLYRRES, FLYRTHK)) {
        ierr = 1;
        return;
    }
    if (NLayer == 1) {
        std::fill(FTEMKR.begin(), FTEMKR.end(), 0.0);
        std::fill(FDFDSKR.begin(), FDFDSKR.end(), 0.0);
        std::fill(FTEMKRH.begin(), FTEMKRH.end(), 0.0);
        return;
    }
    if (halves && !halves_table(tag, FTEMKRH, FTEMKR)) {
        ierr = 1;
        return;
    }
    prepare_frequencies(NLayer);
    for (int32_t iw = 1; iw <= NTW; ++iw) ftemkr(0, iw) = 0.0;
    if (!all_rows(tag, NLayer, halves, &sounding::fwd_row)) ierr = 1;
}

void sounding::derivative_kernel_tables(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                                        int32_t& ierr) {
    constexpr const char* tag = "TEM_dVdS_Layers.ERROR";
    ierr = 0;
    ++derivative_tables;
    if (!accept_model(tag, NLayer, FLYRRES, FLYRTHK)) {
        ierr = 1;
        return;
    }
    if (NLayer == 1) {
        std::fill(FDFDSKR.begin(), FDFDSKR.end(), 0.0);
        return;
    }
    fine_times = false;
    prepare_frequencies(NLayer);
    for (int32_t j = 1; j <= NLayer; ++j)
        for (int32_t iw = 1; iw <= NTW; ++iw) fdfdskr(0, iw, j) = 0.0;
    if (!all_rows(tag, NLayer, false, &sounding::dvds_row)) ierr = 1;
}

void sounding::tem_fwd_layers(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                              int32_t& ierr) {
    kernel_tables(NLayer, FLYRRES, FLYRTHK, false, ierr);
}

void sounding::tem_dvds_layers(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                               int32_t& ierr) {
    derivative_kernel_tables(NLayer, FLYRRES, FLYRTHK, ierr);
}

}  // namespace tem_dvds
