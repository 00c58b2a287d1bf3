// Window values of the layered correction kernel per wavenumber (and of its
// derivatives per layer): the kernel sampled over the frequency grid, turned
// into a step response by the sine filter and passed through the waveform
// and the windows. This is the dominant cost of every forward and Jacobian
// evaluation, so everything that depends only on the model is formed once
// per call and the loops allocate nothing.
#include <algorithm>
#include <string>

#include "common/log_file.h"
#include "tem_physics/fht_sin.h"
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace core {

void report(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const auto& s : lines) log_file::sError[n++] = s;
    log_file::logerr(n);
}

std::string fmt(std::string_view format, std::initializer_list<fortran_format::value> values) {
    return fortran_format::write(format, values).value_or(std::string());
}

bool window_count_ok(const char* tag, int32_t ntw, std::size_t capacity) {
    const int32_t limit = std::min<int64_t>(NTW, static_cast<int64_t>(capacity));
    if (ntw >= 1 && ntw <= limit) return true;
    report({tag, fmt("(2(A,I0))", {"Time-window count = ", ntw, " < 1 or > NTW=", limit})});
    return false;
}

bool accept_model(const char* tag, int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK) {
    if (NLayer < 1 || NLayer > MLAYER) {
        report({tag, fmt("(2(A,I0))", {"NLayer=", NLayer, " < 1 or > ", MLAYER})});
        return false;
    }
    // The derivative tables have room for the layers of the sounding set-up
    // only; a model of more layers must never reach them.
    if (!BSETUP || NLayer > NLX) {
        report({tag, fmt("(2(A,I0),A)", {"NLayer=", NLayer, " > MLayer=", BSETUP ? NLX : 0,
                                          " of the sounding set-up"})});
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
            report({tag, fmt("(A,I0,3(A,ES12.4),A)",
                             {"LayerThk(", j, ")=", thk, " < ", 0.1f, " or > ", 99999.9f, " m"})});
            return false;
        }
        DTHK[j - 1] = thk;
    }
    return true;
}

}  // namespace core

namespace {

using core::zdouble;

// Work state of one evaluation, rebuilt from the model at every call.
struct work {
    // i omega mu0 sigma_j of every frequency, frequency-major.
    std::array<zdouble, (MF + 1) * MLAYER> zg2;
    // The low-pass weight of each frequency times -sqrt(2/pi) 1E-7.
    std::array<double, MF + 1> weight;
    std::array<double, MF + 1> dfte;                  // samples of one wavenumber
    std::array<std::array<double, MF + 1>, MLAYER> ddfds;  // per layer
    std::array<zdouble, MLAYER> zdfmds;
    std::array<double, MTS> times, values;
    std::array<float, MTW> window;
};
work w;

void prepare_frequencies(int32_t nlayer) {
    for (int32_t iw = 0; iw <= NF; ++iw) {
        const double omega = std::max(DWA[iw], 1.0E-12);
        for (int32_t j = 0; j < nlayer; ++j) w.zg2[iw * MLAYER + j] = zdouble(0.0, omega * DMU0 * DSIG[j]);
        w.weight[iw] = DWLOWPASS[iw] * -7.97884560802865E-8;
    }
}

// Wavenumber of row ik and its height factor e^(-0.1 k), the kernel's
// stand-in for a source and receiver 0.1 m above the ground.
double wavenumber(int32_t ik, float& h) {
    const double k = static_cast<double>(std::max(FKRA[ik], 1.0E-30f));
    h = static_cast<float>(std::exp(-0.1 * k));
    return k;
}

// Step response of one wavenumber from its frequency samples, through the
// waveform and the windows into w.window. False when the integration failed
// (it has reported why).
bool to_windows(const std::array<double, MF + 1>& samples) {
    fht_sin::sin_fht(DW1, NF, std::span<const double>(samples.data(), NF + 1), TSmin, NTS,
                     std::span<double>(w.times.data(), NTS), std::span<double>(w.values.data(), NTS));
    int32_t ierr = 0;
    tem_tww_txwf(NTS, w.times, w.values, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, w.window, ierr);
    return ierr == 0;
}

}  // namespace

void tem_fwd_layers(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t& ierr) {
    ierr = 0;
    if (!core::accept_model("TEM_Fwd_Layers.ERROR", NLayer, FLYRRES, FLYRTHK)) {
        ierr = 1;
        return;
    }
    if (NLayer == 1) {
        std::fill(FTEMKR.begin(), FTEMKR.end(), 0.0f);
        std::fill(FDFDSKR.begin(), FDFDSKR.end(), 0.0f);
        return;
    }
    prepare_frequencies(NLayer);
    for (int32_t iw = 1; iw <= NTW; ++iw) ftemkr(0, iw) = 0.0f;
    for (int32_t ik = 1; ik <= NKR; ++ik) {
        float h;
        const double k = wavenumber(ik, h);
        for (int32_t iw = 0; iw <= NF; ++iw) {
            const zdouble z = core::te_correction(k, NLayer, &w.zg2[iw * MLAYER], DTHK.data());
            w.dfte[iw] = w.weight[iw] * static_cast<double>(static_cast<float>(z.imag()));
        }
        if (!to_windows(w.dfte)) {
            ierr = 1;
            return;
        }
        for (int32_t iw = 1; iw <= NTW; ++iw) ftemkr(ik, iw) = h * w.window[iw - 1];
    }
}

void tem_dvds_layers(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                     int32_t& ierr) {
    ierr = 0;
    if (!core::accept_model("TEM_dVdS_Layers.ERROR", NLayer, FLYRRES, FLYRTHK)) {
        ierr = 1;
        return;
    }
    if (NLayer == 1) {
        std::fill(FDFDSKR.begin(), FDFDSKR.end(), 0.0f);
        return;
    }
    prepare_frequencies(NLayer);
    for (int32_t j = 1; j <= NLayer; ++j)
        for (int32_t iw = 1; iw <= NTW; ++iw) fdfdskr(0, iw, j) = 0.0f;
    for (int32_t ik = 1; ik <= NKR; ++ik) {
        float h;
        const double k = wavenumber(ik, h);
        for (int32_t iw = 0; iw <= NF; ++iw) {
            zdouble z;
            core::te_correction_dvds(k, NLayer, &w.zg2[iw * MLAYER], DTHK.data(), z, w.zdfmds.data());
            for (int32_t j = 0; j < NLayer; ++j) w.ddfds[j][iw] = w.weight[iw] * w.zdfmds[j].imag();
        }
        for (int32_t j = 1; j <= NLayer; ++j) {
            // A layer hidden at every frequency below a thick one has only
            // zero samples, and so zero window values: the transforms are linear.
            const auto& samples = w.ddfds[j - 1];
            if (ik > 1 && std::all_of(samples.begin(), samples.begin() + NF + 1, [](double v) { return v == 0.0; })) {
                for (int32_t iw = 1; iw <= NTW; ++iw) fdfdskr(ik, iw, j) = 0.0f;
                continue;
            }
            if (!to_windows(samples)) {
                ierr = 1;
                return;
            }
            for (int32_t iw = 1; iw <= NTW; ++iw) fdfdskr(ik, iw, j) = h * w.window[iw - 1];
        }
    }
}

}  // namespace tem_dvds
