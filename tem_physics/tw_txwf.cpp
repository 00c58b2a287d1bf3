// Transmitter-waveform convolution and time-window averaging of a sampled
// step response, by exact integrals of cubic splines in ln t. One algorithm
// in two precisions: the layered model's 8-byte form (fixed ln step 0.15) and
// the half-space responses' 4-byte form (ln step given).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "numerics/cspline.h"
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"

namespace {

struct eight_byte {
    using real = double;
    static constexpr const char* tag = "TEM_TWW_TxWF.ERROR";
    static constexpr real min_span = 1.0E-6;
    static void set(int32_t n, real dx, std::span<const real> y, std::span<real> y2) {
        cspline::csplinedx_set_r8(n, dx, y, 1.0E30, 1.0E30, y2);
    }
    static real quad(int32_t n, real x0, real dx, std::span<const real> y, std::span<const real> y2, real a, real b) {
        return cspline::dcsplinedx_quad(n, x0, dx, y, y2, a, b);
    }
};

struct four_byte {
    using real = float;
    static constexpr const char* tag = "TEM_HS_TW_TxWF.ERROR";
    static constexpr real min_span = 1.0E-6f;
    static void set(int32_t n, real dx, std::span<const real> y, std::span<real> y2) {
        cspline::csplinedx_set_r4(n, dx, y, 1.0E30f, 1.0E30f, y2);
    }
    static real quad(int32_t n, real x0, real dx, std::span<const real> y, std::span<const real> y2, real a, real b) {
        return cspline::fcsplinedx_quad(n, x0, dx, y, y2, a, b);
    }
};

void report(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const auto& s : lines) log_file::sError[n++] = s;
    log_file::logerr(n);
}

template <class P>
void convolve_and_average(int32_t NTS, std::span<const typename P::real> ts, std::span<const typename P::real> vs,
                          typename P::real dx, int32_t NTXWF, std::span<const float> FTXWFTS,
                          std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB,
                          std::span<const float> FTWE, std::span<float> out, int32_t& ierr) {
    using T = typename P::real;
    ierr = 0;
    if (NTW < 1) return;
    // The samples must reach the end of the last window (a NaN counts as reaching it).
    if (NTS < 1 || static_cast<float>(ts[NTS - 1]) < FTWE[NTW - 1]) {
        report({P::tag, "Log-spaced TEM transient too short to integration over time windows"});
        std::fill(out.begin(), out.end(), 0.0f);
        ierr = 1;
        return;
    }
    // Work arrays: time times response, time times convolved response, and
    // the second derivatives of the spline at hand. They only grow.
    static std::vector<T> u, w, c;
    if (u.size() < static_cast<size_t>(NTS)) {
        u.resize(NTS);
        w.resize(NTS);
        c.resize(NTS);
    }
    const T x0 = std::log(ts[0]);
    for (int32_t j = 0; j < NTS; ++j) u[j] = ts[j] * vs[j];
    P::set(NTS, dx, std::span<const T>(u.data(), NTS), std::span<T>(c.data(), NTS));
    auto integral = [&](std::span<const T> y, int32_t n, T a, T b) {
        return P::quad(n, x0, dx, y.first(n), std::span<const T>(c.data(), n), std::log(a), std::log(b));
    };

    // Response to the piecewise-linear waveform: one linear ramp per segment.
    const T tau_end = static_cast<T>(FTXWFTS[NTXWF - 1]);
    int32_t G = 0;
    for (int32_t k = 0; k < NTS; ++k) {
        const T t = ts[k];
        if (t + tau_end > ts[NTS - 1]) break;
        T s = 0;
        for (int32_t m = 0; m + 1 < NTXWF; ++m) {
            const T a = t + static_cast<T>(FTXWFTS[m]);
            T b = t + static_cast<T>(FTXWFTS[m + 1]);
            if (b < a + P::min_span) b = a + P::min_span;
            const T dI = static_cast<T>(FTXWFIS[m + 1] - FTXWFIS[m]);
            s += integral(u, NTS, a, b) * dI / (b - a);
        }
        w[k] = t * s;
        G = k + 1;
    }
    if (G == 0 || ts[G - 1] < static_cast<T>(FTWE[NTW - 1])) {
        report({P::tag, "TEM transient too short after integration over Tx waveform",
                "will drop integration over Tx waveform"});
        G = NTS;
        std::copy_n(u.begin(), NTS, w.begin());
    }

    P::set(G, dx, std::span<const T>(w.data(), G), std::span<T>(c.data(), G));
    for (int32_t i = 0; i < NTW; ++i) {
        const T a = FTWB[i];
        T b = FTWE[i];
        if (b < a + P::min_span) b = a + P::min_span;
        out[i] = static_cast<float>(integral(w, G, a, b) / (b - a));
    }
}

}  // namespace

namespace tem_dvds {

void tem_tww_txwf(int32_t NTS, std::span<const double> DTSA, std::span<const double> DTDKR, int32_t NTXWF,
                  std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                  std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FTDTWKR,
                  int32_t& ierr) {
    convolve_and_average<eight_byte>(NTS, DTSA, DTDKR, 0.15, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, FTDTWKR,
                                     ierr);
}

}  // namespace tem_dvds

namespace tem_physics::hs_dbdt {

void tem_hs_tw_txwf(int32_t NTS, std::span<const float> FTSA, std::span<const float> FVSA, float FDX,
                    int32_t NTXWF, std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                    std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FVSTRNS,
                    int32_t& ierr) {
    convolve_and_average<four_byte>(NTS, FTSA, FVSA, FDX, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, FVSTRNS, ierr);
}

}  // namespace tem_physics::hs_dbdt
