// Digital-filter transforms by lagged convolution: the one driver of every
// filter transform in the suite (the engine's sine, cosine and Hankel
// routines, Quola's Hankel and sine routines, Mirso's fixed filters).
//
// For the weights W_j at abscissae e^(step j - shift), j = first..last, an
// output at x is
//   T(x) = (1/x) sum_j W_j v_j,  v_j the kernel at lambda_j = e^(step j - shift)/x,
// and the outputs step along the grid, x_k = x_0 e^(step k): output k meets
// at weight j the kernel value that the first output met at weight j - k,
// so one set of kernel values serves every output, each lagged by its
// place. What differs between the suite's transforms is held in traits,
// fixed at compile time, so that each rounds as it always has:
//
//   precision     R, the abscissae's and weights' type; V, the values' and
//                 sums' (real or complex).
//   kernel shape  samples on the grid (values 1..ny: weight j meets value
//                 j - i + 1 in the output whose value 1 meets weight i,
//                 meets(i) the weights that meet one), or a kernel called
//                 for any weight (its value at lag j - i, which the caller
//                 may cache). value(j, i) and term(w, value) give a term.
//   below         how samples continue below the first one: not at all,
//                 by a quadratic summed anew for each output, or by a cubic
//                 whose weight sums run along the outputs, one update per
//                 step (lagged state: pass(i) after output i).
//   order         the terms' sequence and when a sum ends: ascending, ended
//                 where settled(t, s) says a term no longer counts, or from
//                 the centre out, telling ran_out(upward) where a run meets
//                 the end of the weights before its terms fade.
//   twin          a half-step set of weights (half_weight(j)) that gives a
//                 second output per step from the same values.
//   outputs       on the grid from the index nearest a request, or at
//                 abscissae the caller lists; finish(s, x) divides a sum by
//                 its scale.
//   blocks        the sums of real samples continued by a quadratic formed
//                 a block of outputs at a time (filter_lagged_quadratic.h).
//
// The three families the suite uses follow the driver:
// transform_quadratic (the engine's), transform_spline (Quola's) and
// called_kernel (Mirso's fixed filters).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "numerics/filter_lagged_quadratic.h"

namespace filter_lagged {

// ---- where the outputs lie ---------------------------------------------------------

// Nearest integer, halves away from zero; none for a value that is not
// finite or beyond +-limit.
template <class R>
std::optional<int32_t> rounded_index(R v, R limit) {
    if (!std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
    return static_cast<int32_t>(std::lround(v));
}

// The same within +-2^30, else the fallback.
template <class R>
int32_t nearest_index(R v, int32_t fallback) {
    return rounded_index(v, R(1073741824)).value_or(fallback);
}

// The grid index whose output lies nearest (in ln x) the request xs, for
// samples whose first lies at x1: that grid point is e^(step i - shift)/x1.
template <class R>
std::optional<int32_t> grid_index(R xs, R x1, R step, R shift, R limit) {
    return rounded_index((std::log(xs * x1) + shift) / step, limit);
}

// Outputs on the grid: x the next one, xh its twin's, each the one before
// times ratio.
template <class R>
struct on_grid {
    R x, ratio, xh = R(0);
    R next() {
        const R a = x;
        x = x * ratio;
        return a;
    }
    R next_half() {
        const R a = xh;
        xh = xh * ratio;
        return a;
    }
};

// Outputs at the abscissae the caller lists: at(k) for output k (no twin).
template <class R, class At>
struct listed {
    At at;
    int32_t k = 0;
    R next() { return at(k++); }
};
template <class R, class At>
listed<R, At> at_abscissae(At at) {
    return {at};
}

// ---- which weights meet the kernel's values ----------------------------------------

// Weights first..last; none when first > last.
struct reach {
    int64_t first, last;
    bool empty() const { return first > last; }
};

// Samples 1..ny on the grid of weights first..last, for the output whose
// sample 1 meets weight i.
inline reach sampled_reach(int64_t first, int64_t last, int64_t i, int32_t ny) {
    return {std::max(first, i), std::min(last, i + ny - 1)};
}

// ---- the orders of the terms ---------------------------------------------------------

// Ascending through the reach, each term added as it comes; from the 51st
// weight on, settled(t, s) ends the sum (a twin's sum ends with its own).
struct ascending {
    template <class Tr, class V>
    static void add(const Tr& tr, int64_t i, reach r, V& s, V& sh) {
        V a = s, b = sh;  // in registers while the terms come
        for (int64_t j = r.first; j <= r.last; ++j) {
            const auto& v = tr.value(j, i);
            const V t = tr.term(tr.weight(j), v);
            a = a + t;
            if constexpr (Tr::twin) b = b + tr.term(tr.half_weight(j), v);
            if (j > 50 && tr.settled(t, a)) break;
        }
        s = a;
        sh = b;
    }
};

// From the centre out: weights 0 down to -50 unchecked; a sum then smaller
// than the smallest normal 4-byte real ends there (a kernel that vanishes
// there is taken to vanish); else on down to the reach's first weight, then
// from 1 up to its last, each run ended by the first term below 1E-9 of
// the sum. A run that meets the end of the weights first tells
// ran_out(upward).
struct centre_out {
    static constexpr int64_t centre = 0, unchecked = 50;
    static constexpr float smallest = 1.17549435E-38f, settled = 1.0E-9f;

    template <class Tr, class V>
    static void add(const Tr& tr, int64_t i, reach r, V& s, V&) {
        auto term = [&](int64_t j) { return tr.term(tr.weight(j), tr.value(j, i)); };
        V a = s;  // in a register while the terms come
        for (int64_t j = centre; j >= centre - unchecked; --j) a += term(j);
        if (std::abs(a) < smallest) {
            s = a;
            return;
        }
        // The run down, then the run up.
        struct run {
            int64_t from, to, by;
            bool upward;
        };
        for (const run& u : {run{centre - unchecked - 1, r.first, -1, false}, run{centre + 1, r.last, 1, true}}) {
            bool faded = false;
            int64_t j = u.from;
            for (int64_t n = (u.to - u.from) * u.by + 1; n > 0; --n, j += u.by) {
                const V t = term(j);
                a += t;
                if (std::abs(t / a) < settled) {
                    faded = true;
                    break;
                }
            }
            if (!faded) tr.ran_out(u.upward);
        }
        s = a;
    }
};

// ---- the driver --------------------------------------------------------------------------

// What every family of transforms declares of itself.
template <class Real, class Value, class Order, bool Twin = false, bool Blocks = false>
struct family {
    using R = Real;
    using V = Value;
    using order = Order;
    static constexpr bool twin = Twin;
    static constexpr bool blocks = Blocks;
};

// The sum of the output whose value 1 meets weight i (s, and sh for a
// twin): nothing where no weight meets a value, else the part below the
// first sample, then the terms in the order's sequence.
template <class Tr>
void sum(const Tr& tr, int64_t i, typename Tr::V& s, typename Tr::V& sh) {
    const reach r = tr.meets(i);
    if (r.empty()) return;
    tr.below(i, s, sh);
    Tr::order::add(tr, i, r, s, sh);
}

// Outputs k = 0..nx-1 (xa[k], fx[k]), the first with value 1 at weight i0,
// each further step one weight on (two outputs per step with a twin).
template <class Tr, class Outputs>
void transform(Tr& tr, int64_t i0, Outputs out, int32_t nx, std::span<typename Tr::R> xa,
               std::span<typename Tr::V> fx) {
    using V = typename Tr::V;
    constexpr int32_t per_step = Tr::twin ? 2 : 1;
    if constexpr (Tr::blocks) tr.block_sums(i0, nx, fx.data());
    int64_t i = i0;
    for (int32_t k = 0; k < nx; k += per_step, ++i) {
        const auto kk = static_cast<std::size_t>(k);
        V s{}, sh{};
        if constexpr (Tr::blocks) {
            s = fx[kk];
        } else {
            sum(tr, i, s, sh);
        }
        const auto x = out.next();
        fx[kk] = tr.finish(s, x);
        xa[kk] = x;
        if constexpr (Tr::twin) {
            if (k + 1 >= nx) break;
            const auto xh = out.next_half();
            fx[kk + 1] = tr.finish(sh, xh);
            xa[kk + 1] = xh;
        }
        tr.pass(i);
    }
}

// ---- the engine's transforms: samples continued by a quadratic ---------------------------

// Samples y[0..ny], y[k] at x1 q^(k-1) for k >= 1, y[0] at 0, on the weights
// of tab; below the first sample the quadratic through y[0], y[1], y[2]
// (filter_lagged_quadratic.h), summed for each output on its own; beyond
// the last, nothing. The terms are the samples times the weights,
// ascending, none left out.
template <typename Real, typename Sample, bool Blocks>
struct quadratic_samples : family<Real, Sample, ascending, false, Blocks> {
    using R = Real;
    using V = Sample;

    const filter_table<Real>& tab;
    const quadratic<Sample>& qd;
    const Sample* y;
    int32_t ny;

    reach meets(int64_t i) const { return sampled_reach(tab.first, tab.last, i, ny); }
    void below(int64_t i, V& s, V&) const {
        if (i > tab.first) s = quadratic_sum(tab, qd, i);
    }
    R weight(int64_t j) const { return tab.w[j - tab.first]; }
    const V& value(int64_t j, int64_t i) const { return y[j - i + 1]; }
    static V term(R w, const V& v) { return v * w; }
    static bool settled(const V&, const V&) { return false; }
    static V finish(const V& s, R x) { return s / x; }
    static void pass(int64_t) {}

    // Four vectors of outputs at a time, or one for few outputs; a short last
    // stretch takes the block that ends with it, whose sums it already holds
    // are the same again.
    void block_sums(int64_t i0, int32_t nx, V* sums) const {
        auto one = [this](int64_t i) {
            V s{}, sh{};
            sum(*this, i, s, sh);
            return s;
        };
        if (nx >= block<Real, 4>::size)
            blockwise<block<Real, 4>>(tab, qd, i0, ny, y, nx, sums, one);
        else
            blockwise<block<Real, 1>>(tab, qd, i0, ny, y, nx, sums, one);
    }
};

// Writes nx outputs: abscissae xa[j] and transforms fx[j] of the samples
// y[0..ny] on tab's step. Nothing is written for nx <= 0, fewer than three
// samples or spans too short. Blocks false forms every sum on its own: the
// same bits, slower.
template <typename Real, typename Sample, bool Blocks = std::is_same_v<Sample, Real>>
void transform_quadratic(const filter_table<Real>& tab, Real x1, int32_t ny, std::span<const Sample> y, Real xs,
                         int32_t nx, std::span<Real> xa, std::span<Sample> fx) {
    if (nx <= 0 || ny < 2 || y.size() < static_cast<size_t>(ny) + 1 || xa.size() < static_cast<size_t>(nx) ||
        fx.size() < static_cast<size_t>(nx))
        return;

    // Quadratic through y[0] at w = 0, y[1] at w = 1 and y[2] at w = q, w = x/x1.
    const Sample d1 = y[1] - y[0];
    const Sample d2 = y[2] - y[0];
    const quadratic<Sample> qd{y[0], -tab.kq * (d2 - tab.q2 * d1), -tab.kq * (tab.q * d1 - d2)};

    const std::optional<int32_t> i0 = grid_index(xs, x1, tab.step, tab.shift, Real(1.0e8));
    if (!i0) {
        // No grid index to be had: no weight meets the samples.
        on_grid<Real> out{xs, tab.q};
        for (int32_t j = 0; j < nx; ++j) {
            xa[static_cast<size_t>(j)] = out.next();
            fx[static_cast<size_t>(j)] = Sample(0);
        }
        return;
    }
    quadratic_samples<Real, Sample, Blocks && std::is_same_v<Sample, Real>> tr{{}, tab, qd, y.data(), ny};
    transform(tr, *i0, on_grid<Real>{std::exp(tab.step * static_cast<Real>(*i0) - tab.shift) / x1, tab.q}, nx, xa,
              fx);
}

// ---- Quola's transforms: samples continued by their spline's first cubic -----------------

// The filter set F fixes what differs between Quola's instances, the order
// of the products included:
//   R                     the precision of abscissae, weights and sums;
//   first, last, step, shift, ratio (e^step), factor[m] (e^(-step m), m = 0..3);
//   weight(j), tail()     the weights and the sums of their geometric
//                         continuation below `first`, one per power 0..3 of
//                         the abscissa, seen from first - 1;
//   twin                  whether a half-step set gives a second output per
//                         step, with half_weight(j), half_tail() and half
//                         (step/2);
//   head(c, t, lm)        the product of a cubic coefficient, a tail sum and
//                         a power of the tail's abscissa;
//   term(w, f, yp)        the product of a weight, a sample and its
//                         abscissa's power;
//   settled(t, s)         whether a term t no longer counts against the sum s.
//
// Samples: ya[0] = 0 and ya[k] = ya[1] e^(step (k-1)), k = 1..ny, values
// fy[0..ny] with the spline's second derivatives fypp[0..ny], each value
// times ya^kpow. Below ya[1] the spline's first cubic stands for the kernel
// and meets the weights' continuation below the first sample through the
// tail sums, which take in one weight per output as the outputs step on;
// beyond ya[ny] nothing is added. Powered false: kpow is 0, and each
// sample's power of its abscissa the exact 1 the compiler then leaves out.
template <class F, class V_, bool Powered>
struct spline_samples : family<typename F::R, V_, ascending, F::twin> {
    using R = typename F::R;
    using V = V_;
    static constexpr bool twin = F::twin;

    struct sample {
        const V& f;
        R yp;
    };

    const F& fs;
    int32_t ny;
    const R* ya;
    const V* fy;
    int32_t kpow;
    R y1;
    std::array<V, 4> c;  // the cubic of the first interval [0, y1] in powers of lambda
    std::array<R, 4> ply{}, plyh{};

    spline_samples(const F& f, int32_t n, std::span<const R> a, std::span<const V> y, std::span<const V> ypp,
                   int32_t p, int64_t i0)
        : fs(f), ny(n), ya(a.data()), fy(y.data()), kpow(p), y1(a[1]),
          c{y[0], (y[1] - y[0]) / y1 - (R(2) * ypp[0] + ypp[1]) * y1 / R(6), ypp[0] * R(0.5),
            (ypp[1] - ypp[0]) / (R(6) * y1)} {
        // The tail sums seen from the weight below the first output's first sample.
        ply = fs.tail();
        if constexpr (twin) plyh = fs.half_tail();
        for (int64_t j = F::first; j <= std::min<int64_t>(i0 - 1, F::last); ++j) take_in(j);
    }

    // Weight j drops below the first sample: it joins the tail sums.
    void take_in(int64_t j) {
        const R w = fs.weight(static_cast<int32_t>(j));
        for (std::size_t m = 0; m < 4; ++m) ply[m] = w + F::factor[m] * ply[m];
        if constexpr (twin) {
            const R wh = fs.half_weight(static_cast<int32_t>(j));
            for (std::size_t m = 0; m < 4; ++m) plyh[m] = wh + F::factor[m] * plyh[m];
        }
    }

    reach meets(int64_t i) const { return sampled_reach(F::first, F::last, i, ny); }
    void below(int64_t i, V& s, V& sh) const {
        if (i < F::first) return;
        const R lam0 = F::factor[1] * y1;  // the abscissa of weight i - 1
        R lm = 1;
        for (int32_t m = 0; m < kpow; ++m) lm *= lam0;
        for (int32_t m = kpow; m <= 3; ++m, lm *= lam0) {
            const V& cm = c[static_cast<std::size_t>(m - kpow)];
            s = s + F::head(cm, ply[static_cast<std::size_t>(m)], lm);
            if constexpr (twin) sh = sh + F::head(cm, plyh[static_cast<std::size_t>(m)], lm);
        }
    }
    R weight(int64_t j) const { return fs.weight(static_cast<int32_t>(j)); }
    R half_weight(int64_t j) const { return fs.half_weight(static_cast<int32_t>(j)); }
    sample value(int64_t j, int64_t i) const {
        const auto n = static_cast<std::size_t>(j - i + 1);
        if constexpr (Powered) return {fy[n], kpow == 0 ? R(1) : std::pow(ya[n], static_cast<R>(kpow))};
        return {fy[n], R(1)};
    }
    static V term(R w, const sample& v) { return F::term(w, v.f, v.yp); }
    static bool settled(const V& t, const V& s) { return F::settled(t, s); }
    static V finish(const V& s, R x) { return s / x; }
    void pass(int64_t i) {
        if (i >= F::first && i <= F::last) take_in(i);
    }
};

// Outputs xa[0..nx-1], fx: the grid point nearest xbeg in ln x (past the
// last weight where there is none), then steps of e^step (of e^(step/2)
// with a twin, whose outputs fall halfway). Nothing is written for
// nx <= 0, no sample beyond the first or spans too short.
template <class F, class V, class R = typename F::R>
void transform_spline(const F& fs, int32_t ny, std::span<const R> ya, std::span<const V> fy,
                      std::span<const V> fypp, int32_t kpow, R xbeg, int32_t nx, std::span<R> xa,
                      std::span<V> fx) {
    const auto n = static_cast<size_t>(ny) + 1;
    if (nx <= 0 || ny < 1 || ya.size() < n || fy.size() < n || fypp.size() < n ||
        xa.size() < static_cast<size_t>(nx) || fx.size() < static_cast<size_t>(nx))
        return;
    const R y1 = ya[1];
    const int32_t i = grid_index<R>(xbeg, y1, F::step, F::shift, R(1073741824)).value_or(F::last + 1);
    const R x = std::exp(F::step * static_cast<R>(i) - F::shift) / y1;
    R xh{};
    if constexpr (F::twin) xh = std::exp(F::step * static_cast<R>(i) - F::shift + F::half) / y1;
    const on_grid<R> out{x, F::ratio, xh};
    if (kpow == 0) {
        spline_samples<F, V, false> tr(fs, ny, ya, fy, fypp, kpow, i);
        transform(tr, i, out, nx, xa, fx);
    } else {
        spline_samples<F, V, true> tr(fs, ny, ya, fy, fypp, kpow, i);
        transform(tr, i, out, nx, xa, fx);
    }
}

// ---- Mirso's fixed filters: a kernel called for any weight -------------------------------

// Every weight first..last meets a value, nothing continues below, the
// terms go from the centre out. The module adds weight(j), value(j, i)
// (the kernel at lag j - i, from its cache), term(w, v), finish(s, x) and
// ran_out(upward).
template <class R, class V>
struct called_kernel : family<R, V, centre_out> {
    int32_t first, last;

    reach meets(int64_t) const { return {first, last}; }
    static void below(int64_t, V&, V&) {}
    static void pass(int64_t) {}
};

}  // namespace filter_lagged
