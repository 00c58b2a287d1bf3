// Transmitter-waveform convolution and time-window averaging of a sampled
// step response, by exact integrals of cubic splines in ln t. One algorithm
// for the layered model's 8-byte samples (fixed ln step 0.15) and the
// half-space responses' 4-byte ones (ln step given), worked in 8 bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/cspline.h"
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace {

using tem_dvds::core::tww_plan;

struct eight_byte {
    using real = double;
    static constexpr const char* tag = "TEM_TWW_TxWF.ERROR";
    static void set(int32_t n, real dx, std::span<const real> y, std::span<real> y2) {
        cspline::csplinedx_set_r8(n, dx, y, 1.0E30, 1.0E30, y2);
    }
    static void plan(int32_t n, real x0, real dx, real a, real b, cspline::dx_quad_plan<real>& q) {
        cspline::csplinedx_quad_plan_r8(n, x0, dx, a, b, q);
    }
    static real quad(const cspline::dx_quad_plan<real>& q, std::span<const real> y, std::span<const real> y2) {
        return cspline::dcsplinedx_quad_apply(q, y, y2);
    }
    static real get(int32_t n, real x0, real dx, std::span<const real> y, std::span<const real> y2, real x) {
        return cspline::dcsplinedx_get(n, x0, dx, y, y2, x);
    }
};

// The half-space responses' form: 4-byte samples and results, 8-byte work.
struct widened : eight_byte {
    static constexpr const char* tag = "TEM_HS_TW_TxWF.ERROR";
};

// n values of scratch: on the stack up to the longest grids the forward
// model and the half-space responses sample, else on the heap.
template <class T>
struct scratch {
    static constexpr size_t kStack = 512;
    std::array<T, kStack> local;
    std::vector<T> heap;
    T* get(size_t n) {
        if (n <= kStack) return local.data();
        heap.resize(n);
        return heap.data();
    }
};

// Spans shorter than this part of their begin time are taken as instants:
// the spline's integral over them would be a difference of nearly equal
// logarithms, and their mean is the value at their middle to far more
// digits than any result keeps.
constexpr double kInstant = 1.0E-9;

// The next integral of a plan's list, over [a, b] (times) of the spline of
// n samples on ln t. The entries of the list stay allocated from plan to
// plan, so that planning again for each model allocates nothing.
template <class P>
typename tww_plan<typename P::real>::span_integral& plan_integral(
    std::vector<typename tww_plan<typename P::real>::span_integral>& list, size_t& used, int32_t n,
    typename P::real x0, typename P::real dx, typename P::real a, typename P::real b) {
    using T = typename P::real;
    if (list.size() <= used) list.resize(used + 1);
    auto& s = list[used++];
    s.factor = 0;
    s.span = b - a;
    s.at = 0;
    if (std::fabs(b - a) <= kInstant * std::fabs(a)) {
        s.at = a + T(0.5) * (b - a);
        s.x_at = std::log(s.at);
        s.q.kind = cspline::dx_quad_plan<T>::part::none;
        s.q.n = n;
        return s;
    }
    P::plan(n, x0, dx, std::log(a), std::log(b), s.q);
    return s;
}

// The mean of a spline of time times response over a planned span.
template <class P>
typename P::real span_mean(const typename tww_plan<typename P::real>::span_integral& s, typename P::real x0,
                           typename P::real dx, std::span<const typename P::real> y,
                           std::span<const typename P::real> y2) {
    if (s.at != 0) return P::get(s.q.n, x0, dx, y, y2, s.x_at) / s.at;
    return P::quad(s.q, y, y2) / s.span;
}

template <class P>
void make_plan(int32_t NTS, std::span<const typename P::real> ts, typename P::real dx, int32_t NTXWF,
               std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
               std::span<const float> FTWB, std::span<const float> FTWE, tww_plan<typename P::real>& plan) {
    using T = typename P::real;
    plan.ntw = NTW;
    plan.nts = NTS;
    plan.dx = dx;
    plan.times.assign(ts.begin(), ts.begin() + std::max(NTS, 0));
    plan.nconv = plan.nwindows = 0;
    plan.G = 0;
    plan.too_short = plan.drop_waveform = false;
    if (NTW < 1) return;
    // The samples must reach the end of the last window (a NaN counts as reaching it).
    if (NTS < 1 || static_cast<float>(ts[NTS - 1]) < FTWE[NTW - 1]) {
        plan.too_short = true;
        return;
    }
    plan.x0 = std::log(ts[0]);

    // Response to the piecewise-linear waveform: one linear ramp per segment.
    const T tau_end = static_cast<T>(FTXWFTS[NTXWF - 1]);
    plan.segments = std::max(NTXWF - 1, 0);
    int32_t G = 0;
    for (int32_t k = 0; k < NTS; ++k) {
        const T t = ts[k];
        if (t + tau_end > ts[NTS - 1]) break;
        for (int32_t m = 0; m + 1 < NTXWF; ++m) {
            const T a = t + static_cast<T>(FTXWFTS[m]);
            const T b = t + static_cast<T>(FTXWFTS[m + 1]);
            plan_integral<P>(plan.conv, plan.nconv, NTS, plan.x0, dx, a, b).factor =
                static_cast<T>(FTXWFIS[m + 1] - FTXWFIS[m]);
        }
        G = k + 1;
    }
    if (G == 0 || ts[G - 1] < static_cast<T>(FTWE[NTW - 1])) {
        plan.drop_waveform = true;
        plan.nconv = 0;
        G = NTS;
    }
    plan.G = G;

    for (int32_t i = 0; i < NTW; ++i) {
        const T a = FTWB[i];
        const T b = FTWE[i];
        plan_integral<P>(plan.windows, plan.nwindows, G, plan.x0, dx, a, b);
    }
}

// Messages go to `messages`, none when it is null.
template <class P, class Out>
void apply_plan(const tww_plan<typename P::real>& plan, std::span<const typename P::real> vs, typename P::real dx,
                std::span<Out> out, int32_t& ierr, tem_physics::reports* messages) {
    using T = typename P::real;
    ierr = 0;
    if (plan.ntw < 1) return;
    if (plan.too_short) {
        if (messages) messages->push_back({P::tag, "Log-spaced TEM transient too short to integration over time windows"});
        std::fill(out.begin(), out.end(), Out(0));
        ierr = 1;
        return;
    }
    const int32_t NTS = plan.nts, G = plan.G;
    // Work arrays: time times response, time times convolved response, and
    // the second derivatives of the spline at hand.
    scratch<T> su, sw, sc;
    T* const u = su.get(static_cast<size_t>(NTS));
    T* const w = sw.get(static_cast<size_t>(NTS));
    T* const c = sc.get(static_cast<size_t>(NTS));
    for (int32_t j = 0; j < NTS; ++j) u[j] = plan.times[j] * vs[j];
    if (plan.drop_waveform) {
        if (messages)
            messages->push_back(
                {P::tag, "TEM transient too short after integration over Tx waveform", "will drop integration over Tx waveform"});
        std::copy_n(u, NTS, w);
    } else {
        P::set(NTS, dx, std::span<const T>(u, NTS), std::span<T>(c, NTS));
        const auto* s = plan.conv.data();
        for (int32_t k = 0; k < G; ++k) {
            T sum = 0;
            for (int32_t m = 0; m < plan.segments; ++m, ++s)
                sum += span_mean<P>(*s, plan.x0, dx, std::span<const T>(u, NTS), std::span<const T>(c, NTS)) *
                       s->factor;
            w[k] = plan.times[k] * sum;
        }
    }

    P::set(G, dx, std::span<const T>(w, G), std::span<T>(c, G));
    for (int32_t i = 0; i < plan.ntw; ++i) {
        const auto& s = plan.windows[i];
        out[i] = static_cast<Out>(
            span_mean<P>(s, plan.x0, dx, std::span<const T>(w, G), std::span<const T>(c, G)));
    }
}

template <class P>
void convolve_and_average(int32_t NTS, std::span<const typename P::real> ts, std::span<const typename P::real> vs,
                          typename P::real dx, int32_t NTXWF, std::span<const float> FTXWFTS,
                          std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB,
                          std::span<const float> FTWE, std::span<float> out, int32_t& ierr,
                          tem_physics::reports& messages) {
    tww_plan<typename P::real> plan;
    make_plan<P>(NTS, ts, dx, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, plan);
    apply_plan<P, float>(plan, vs, dx, out, ierr, &messages);
}

}  // namespace

namespace tem_dvds::core {

void plan_tww(int32_t NTS, std::span<const double> DTSA, int32_t NTXWF, std::span<const float> FTXWFTS,
              std::span<const float> FTXWFIS, int32_t NTW, std::span<const float> FTWB, std::span<const float> FTWE,
              tww_plan<double>& plan, double step) {
    make_plan<eight_byte>(NTS, DTSA, step, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, plan);
}

void apply_tww(const tww_plan<double>& plan, std::span<const double> DTDKR, std::span<float> FTDTWKR,
               int32_t& ierr, tem_physics::reports* messages) {
    apply_plan<eight_byte, float>(plan, DTDKR, plan.dx, FTDTWKR, ierr, messages);
}

void apply_tww(const tww_plan<double>& plan, std::span<const double> DTDKR, std::span<double> window, int32_t& ierr,
               tem_physics::reports* messages) {
    apply_plan<eight_byte, double>(plan, DTDKR, plan.dx, window, ierr, messages);
}

}  // namespace tem_dvds::core

namespace tem_dvds {

void tem_tww_txwf(int32_t NTS, std::span<const double> DTSA, std::span<const double> DTDKR, int32_t NTXWF,
                  std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                  std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FTDTWKR,
                  int32_t& ierr, tem_physics::reports& messages) {
    convolve_and_average<eight_byte>(NTS, DTSA, DTDKR, 0.15, NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, FTDTWKR,
                                     ierr, messages);
}

}  // namespace tem_dvds

namespace tem_physics::hs_dbdt {

// The samples are 4-byte, but the logarithms that bound each ramp and window
// are taken in 8 bytes: over a ramp of a microsecond at a late time the two
// logarithms differ in their last 4-byte digits, and the ramp mean would be
// noise of a few parts in a thousand.
void tem_hs_tw_txwf(int32_t NTS, std::span<const float> FTSA, std::span<const float> FVSA, float FDX,
                    int32_t NTXWF, std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                    std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FVSTRNS,
                    int32_t& ierr, tem_physics::reports& messages) {
    const auto n = static_cast<size_t>(std::max(NTS, 0));
    scratch<double> sts, svs;
    double* const ts = sts.get(n);
    double* const vs = svs.get(n);
    std::copy_n(FTSA.begin(), n, ts);
    std::copy_n(FVSA.begin(), n, vs);
    convolve_and_average<widened>(NTS, std::span<const double>(ts, n), std::span<const double>(vs, n),
                                  static_cast<double>(FDX), NTXWF, FTXWFTS, FTXWFIS, NTW, FTWB, FTWE, FVSTRNS, ierr,
                                  messages);
}

}  // namespace tem_physics::hs_dbdt
