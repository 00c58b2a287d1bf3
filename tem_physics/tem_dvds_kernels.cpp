// TE reflection recursion of a layered earth, the correction to the top
// layer's half-space, and their derivatives with respect to ln sigma of
// every layer; closed forms of the half-space coefficient in time.
//
// A layer whose two-way decay Re(2 h u) exceeds 72 hides everything below
// it. The recursion therefore walks down first, stops at the first such
// layer and climbs back from there with a zero reflection below it: the same
// values as a climb from the bottom, without the square roots and
// exponentials of the hidden layers.
#include <algorithm>
#include <cmath>
#include <memory>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace {

using core::div;
using core::dpair;
using core::kLanes;
using core::lane;
using core::mul;
using core::psqrt;
using core::recursion_terms;
using core::set_lane;
using core::zdouble;
using core::zpair;

constexpr double kCut = 72.0;

using core::dvds_terms;
using core::layer_terms;

// ZG2 of layer j of both frequencies.
zpair zg2_pair(const zdouble* zg2, int32_t n, int32_t j) {
    const zdouble* g1 = zg2 + (n > 1 ? MLAYER : 0);
    return {dpair{zg2[j].real(), g1[j].real()}, dpair{zg2[j].imag(), g1[j].imag()}};
}

// Marks the lanes whose layer j hides the ones below it (Re 2hu > 72); false
// when no lane goes deeper.
bool check_cut(const zpair& a, int32_t j, std::array<int32_t, 2>& last, std::array<bool, 2>& cut) {
    for (int32_t l = 0; l < 2; ++l) {
        if (!cut[l] && a.re[l] > kCut) {
            last[l] = j;
            cut[l] = true;
        }
    }
    return !(cut[0] && cut[1]);
}

// e^-a of the lanes not skipped (a lane's layers beyond its deepest); the
// pair is put together in registers, not lane by lane in memory, where
// reading it back whole would stall on the two halves just written.
zpair layer_factor(const zpair& a, int32_t n, const std::array<bool, 2>& skip) {
    const zdouble e0 = skip[0] ? zdouble() : core::cexp(-lane(a, 0));
    const zdouble e1 = n == 1 ? e0 : skip[1] ? zdouble() : core::cexp(-lane(a, 1));
    return {dpair{e0.real(), e1.real()}, dpair{e0.imag(), e1.imag()}};
}

void form_terms(double k2, int32_t N, int32_t n, const zdouble* zg2, const double* thk, layer_terms& t) {
    t.last = {N - 1, N - 1};
    t.cut = {false, false};
    // The square roots first, in a loop of their own, so that those of
    // successive layers overlap; then the exponentials.
    for (int32_t j = 0; j < N; ++j) {
        const zpair g = zg2_pair(zg2, n, j);
        t.u[j] = psqrt(zpair{g.re + k2, g.im});
        if (j == N - 1) break;
        t.E[j] = (2.0 * thk[j]) * t.u[j];  // 2hu, until it becomes e^-2hu
        if (!check_cut(t.E[j], j, t.last, t.cut)) break;
    }
    const int32_t deepest = std::max(t.last[0], t.last[1]);
    for (int32_t j = 0; j < deepest; ++j) t.E[j] = layer_factor(t.E[j], n, {j >= t.last[0], j >= t.last[1]});
    for (int32_t j = 0; j < deepest; ++j) t.r[j] = div(t.u[j] - t.u[j + 1], t.u[j] + t.u[j + 1]);
}

// Step s of the climbs takes layer last - 1 - s of each lane: the same
// layer of both (the common case), or each its own, a lane past its top
// keeping its value.
struct climb_step {
    std::array<int32_t, 2> j;
    bool done0, done1, same;
    climb_step(const std::array<int32_t, 2>& last, int32_t s)
        : j{last[0] - 1 - s, last[1] - 1 - s}, done0(j[0] < 0), done1(j[1] < 0), same(j[0] == j[1] && !done0) {}
    bool done() const { return done0 && done1; }
    // Lane l of entry j(l) + offset of a table.
    zpair at(const std::array<zpair, MLAYER>& a, int32_t offset = 0) const {
        if (same) return a[j[0] + offset];
        zpair v{};
        if (!done0) set_lane(v, 0, lane(a[j[0] + offset], 0));
        if (!done1) set_lane(v, 1, lane(a[j[1] + offset], 1));
        return v;
    }
    // Stores lane l at entry j(l) of a table, lanes past their top left alone.
    void put(std::array<zpair, MLAYER>& a, const zpair& v) const {
        if (same) {
            a[j[0]] = v;
            return;
        }
        if (!done0) set_lane(a[j[0]], 0, lane(v, 0));
        if (!done1) set_lane(a[j[1]], 1, lane(v, 1));
    }
    // A lane past its top keeps its old value.
    zpair keep(const zpair& fresh, const zpair& old) const {
        if (same) return fresh;
        zpair v = fresh;
        if (done0) set_lane(v, 0, lane(old, 0));
        if (done1) set_lane(v, 1, lane(old, 1));
        return v;
    }
};

// Pairs of frequencies whose climbs run side by side, their chains of
// dependent divisions overlapping.
constexpr int32_t kPairs = kLanes / 2;
// The derivatives' terms take twice the room: half as many pairs.
constexpr int32_t kDvdsLanes = kLanes / 2;
constexpr int32_t kDvdsPairs = kDvdsLanes / 2;

// r0 - r_m, the top half-space's coefficient less that of layer m's
// half-space (0-based), without the cancellation of the difference:
// 2k (u_m - u_1) / ((k + u_1)(k + u_m)), u_m - u_1 = (zg_m - zg_1)/(u_m + u_1).
zdouble reference_shift(double k, zdouble zg1, zdouble zgm) {
    const zdouble u1 = psqrt(zdouble(k * k + zg1.real(), zg1.imag()));
    const zdouble um = psqrt(zdouble(k * k + zgm.real(), zgm.imag()));
    return div((2.0 * k) * (zgm - zg1), mul(um + u1, mul(k + u1, k + um)));
}

// The correction R - r_ref of n <= kLanes frequencies, frequency f's ZG2 at
// zg2 + f * MLAYER (ref 0-based: 0 the top layer's half-space).
void climb(double k, int32_t N, int32_t n, const zdouble* zg2, const double* thk, zdouble* value, int32_t ref,
           std::array<layer_terms, kPairs>& t) {
    const int32_t np = (n + 1) / 2;
    std::array<zpair, kPairs> R{};
    int32_t steps = 0;
    for (int32_t p = 0; p < np; ++p) {
        form_terms(k * k, N, std::min(2, n - 2 * p), zg2 + 2 * p * MLAYER, thk, t[p]);
        steps = std::max({steps, t[p].last[0], t[p].last[1]});
    }
    for (int32_t s = 0; s < steps; ++s) {
        for (int32_t p = 0; p < np; ++p) {
            const climb_step st(t[p].last, s);
            if (st.done()) continue;
            const zpair r = st.at(t[p].r);
            R[p] = st.keep(div(mul(st.at(t[p].E), r + R[p]), 1.0 + mul(r, R[p])), R[p]);
        }
    }
    for (int32_t f = 0; f < n; ++f) {
        const int32_t p = f / 2, l = f % 2;
        const zdouble u1 = lane(t[p].u[0], l), Rl = lane(R[p], l);
        const zdouble kp = k + u1;
        const zdouble r0 = div(k - u1, kp);
        const zdouble q0 = div((4.0 * k) * u1, mul(kp, kp));
        value[f] = div(mul(q0, Rl), 1.0 + mul(r0, Rl));
        if (ref > 0) value[f] += reference_shift(k, zg2[f * MLAYER], zg2[f * MLAYER + ref]);
    }
}

void form_dvds_terms(double k2, int32_t N, int32_t n, const zdouble* zg2, const double* thk, dvds_terms& t) {
    t.last = {N - 1, N - 1};
    t.cut = {false, false};
    for (int32_t j = 0; j < N; ++j) {
        const zpair g = zg2_pair(zg2, n, j);
        t.ZU[j] = psqrt(zpair{g.re + k2, g.im});
        t.ZDUDS[j] = div(0.5 * g, t.ZU[j]);
        if (j == N - 1) break;
        t.Z2UH[j] = (2.0 * thk[j]) * t.ZU[j];
        if (!check_cut(t.Z2UH[j], j, t.last, t.cut)) break;
    }
    const int32_t deepest = std::max(t.last[0], t.last[1]);
    for (int32_t j = 0; j < deepest; ++j) {
        t.E[j] = layer_factor(t.Z2UH[j], n, {j >= t.last[0], j >= t.last[1]});
        const zpair s = t.ZU[j] + t.ZU[j + 1];
        t.r[j] = div(t.ZU[j] - t.ZU[j + 1], s);
        t.q[j] = div(mul(4.0 * t.ZU[j], t.ZU[j + 1]), mul(s, s));
    }
    for (int32_t l = 0; l < 2; ++l) {
        set_lane(t.ZGM[t.last[l]], l, 0.0);
        set_lane(t.ZDG[t.last[l]], l, 0.0);
        // stands for the hidden layers in the sweep; multiplied by ZDG = 0
        if (t.cut[l]) set_lane(t.ZGM[t.last[l] + 1], l, 0.0);
    }
}

// Value and derivatives of the recursion for n <= kDvdsLanes frequencies
// (frequency f's ZG2 at zg2 + f * MLAYER, its derivatives at d + f * MLAYER):
// `full` gives the coefficient R of the layered earth, otherwise its
// correction R - r_ref to the half-space of layer ref (0-based).
void recursion_dvds(bool full, double k, int32_t N, int32_t n, const zdouble* zg2, const double* thk, zdouble* value,
                    zdouble* d, std::array<dvds_terms, kDvdsPairs>& t, int32_t ref = 0) {
    const int32_t np = (n + 1) / 2;
    int32_t steps = 0;
    for (int32_t p = 0; p < np; ++p) {
        form_dvds_terms(k * k, N, std::min(2, n - 2 * p), zg2 + 2 * p * MLAYER, thk, t[p]);
        steps = std::max({steps, t[p].last[0], t[p].last[1]});
    }
    for (int32_t s = 0; s < steps; ++s) {
        for (int32_t p = 0; p < np; ++p) {
            dvds_terms& tp = t[p];
            const climb_step st(tp.last, s);
            if (st.done()) continue;
            const zpair r = st.at(tp.r), E = st.at(tp.E), below = st.at(tp.ZGM, 1);
            const zpair D = 1.0 + mul(r, below);
            st.put(tp.ZGM, div(mul(E, r + below), D));
            st.put(tp.ZDG, div(mul(E, st.at(tp.q)), mul(D, D)));
        }
    }
    for (int32_t p = 0; p < np; ++p) {
        const dvds_terms& tp = t[p];
        const zpair* ZU = tp.ZU.data();
        const zpair* ZGM = tp.ZGM.data();
        const zpair* ZDG = tp.ZDG.data();
        const int32_t lanes = std::min(2, n - 2 * p);
        // P = dF/dGamma_j on entry to layer j; T P = dR/du_j.
        zpair P;
        std::array<zdouble, 2> kp;
        for (int32_t l = 0; l < 2; ++l) {
            const zdouble u1 = lane(ZU[0], l), G1 = lane(ZGM[0], l);
            kp[l] = k + u1;
            const zdouble r0 = div(k - u1, kp[l]);
            const zdouble q0 = div((4.0 * k) * u1, mul(kp[l], kp[l]));
            const zdouble D0 = 1.0 + mul(r0, G1);
            if (l < lanes) value[2 * p + l] = full ? div(r0 + G1, D0) : div(mul(q0, G1), D0);
            set_lane(P, l, div(q0, mul(D0, D0)));
        }
        // Each lane's sweep ends at its cut layer, or above the bottom layer.
        const std::array<int32_t, 2> sweep_end{tp.cut[0] ? tp.last[0] : N - 2, tp.cut[1] ? tp.last[1] : N - 2};
        std::array<zdouble, 2> P_end{lane(P, 0), lane(P, 1)};
        for (int32_t j = 0; j <= std::max(sweep_end[0], sweep_end[1]); ++j) {
            const zpair T =
                div(0.5 * ((mul(ZGM[j], ZGM[j]) - 1.0) + mul(ZDG[j], 1.0 - mul(ZGM[j + 1], ZGM[j + 1]))), ZU[j]) -
                (thk[j] * 2.0) * ZGM[j];
            const zpair dj = mul(tp.ZDUDS[j], mul(P, T));
            P = mul(ZDG[j], P);
            for (int32_t l = 0; l < lanes; ++l) {
                if (j > sweep_end[l]) continue;
                d[(2 * p + l) * MLAYER + j] = lane(dj, l);
                P_end[l] = lane(P, l);
            }
        }
        for (int32_t l = 0; l < lanes; ++l) {
            const zdouble* zg = zg2 + (2 * p + l) * MLAYER;
            zdouble* dl = d + (2 * p + l) * MLAYER;
            if (tp.cut[l]) {
                for (int32_t j = tp.last[l] + 1; j < N; ++j) dl[j] = 0.0;
            } else {
                const zdouble un = lane(ZU[N - 1], l);
                dl[N - 1] = -div(mul(0.25 * zg[N - 1], P_end[l]), mul(un, un));
            }
            // F = R - r0: remove d r0 / d ln sigma_1 from the top layer's entry.
            const zdouble u1 = lane(ZU[0], l);
            if (!full && ref == 0) dl[0] += div(k * zg[0], mul(u1, mul(kp[l], kp[l])));
            if (!full && ref > 0) {
                // F = R - r_ref: the value moves by r0 - r_ref, and d r_ref / d ln sigma_ref
                // leaves the reference layer's entry.
                value[2 * p + l] += reference_shift(k, zg[0], zg[ref]);
                const zdouble um = psqrt(zdouble(k * k + zg[ref].real(), zg[ref].imag()));
                dl[ref] += div(k * zg[ref], mul(um, mul(k + um, k + um)));
            }
        }
    }
}

}  // namespace

namespace core {

void te_corrections(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                    int32_t ref, recursion_terms* terms) {
    const auto own = terms ? nullptr : std::make_unique<recursion_terms>();
    auto& t = (terms ? terms : own.get())->climb;
    for (int32_t f = 0; f < count; f += kLanes)
        climb(k, N, std::min(kLanes, count - f), zg2 + f * MLAYER, thk, value + f, ref, t);
}

zdouble te_correction(double k, int32_t N, const zdouble* zg2, const double* thk) {
    zdouble z;
    te_corrections(k, N, 1, zg2, thk, &z);
    return z;
}

void te_corrections_dvds(double k, int32_t N, int32_t count, const zdouble* zg2, const double* thk, zdouble* value,
                         zdouble* d, int32_t ref, recursion_terms* terms) {
    if (N < 2) {
        for (int32_t f = 0; f < count; ++f) {
            value[f] = 0.0;
            for (int32_t j = 0; j < N; ++j) d[f * MLAYER + j] = 0.0;
        }
        return;
    }
    const auto own = terms ? nullptr : std::make_unique<recursion_terms>();
    auto& t = (terms ? terms : own.get())->dvds;
    for (int32_t f = 0; f < count; f += kDvdsLanes)
        recursion_dvds(false, k, N, std::min(kDvdsLanes, count - f), zg2 + f * MLAYER, thk, value + f, d + f * MLAYER,
                       t, ref);
}

}  // namespace core

std::complex<float> ztekernel(double k, int32_t N, std::span<const std::complex<double>> ZG2,
                              std::span<const double> DTHK) {
    const zdouble z = core::te_correction(k, N, ZG2.data(), DTHK.data());
    return {static_cast<float>(z.real()), static_cast<float>(z.imag())};
}

void tekernel_dvds(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                   std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS) {
    core::te_corrections_dvds(k, N, 1, ZG2.data(), DTHK.data(), &Z, ZDFMDS.data());
}

void tekernel_dvds1(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                    std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS) {
    tekernel_dvds(k, N, ZG2, DTHK, Z, ZDFMDS);
}

void tekernel_dvdshs(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                     std::complex<double>& R, std::span<std::complex<double>> ZDFMDS) {
    if (k < 1.0E-32 && ZG2[0].imag() < 1.0E-32) {
        R = zdouble(-1.0, -0.0);
        for (int32_t j = 0; j < N; ++j) ZDFMDS[j] = 0.0;
        return;
    }
    const auto t = std::make_unique<core::recursion_terms>();
    recursion_dvds(true, k, N, 1, ZG2.data(), DTHK.data(), &R, ZDFMDS.data(), t->dvds);
}

namespace {

constexpr double kSqrtPi = 1.77245385090552;

// x = k^2 t / (mu sigma), with 1.25663706144E-6 a b standing for mu sigma.
double diffusion_x(double t, double k, double a, double b) { return k * k * t / (1.25663706144E-6 * a * b); }

}  // namespace

double dfte_kr_t(double t, double k, double a, double b) {
    if (!(t > 0.0) || !(a * b > 0.0)) return 0.0;
    const double x = diffusion_x(t, k, a, b);
    const double s = std::sqrt(x);
    double v;
    if (x > 0.025) {
        v = (2.0 / t) * (x * std::erfc(s) - (s / kSqrtPi) * std::exp(-x));
    } else {
        v = -(2.0 * s / (t * kSqrtPi)) *
            (1.0 -
             s * (kSqrtPi - s * (1.0 - x * (1.0 / 6.0 -
                                            x * (1.0 / 30.0 - x * (1.0 / 168.0 - x * (1.0 / 1080.0 - x / 7920.0)))))));
    }
    return 1.25 * v;
}

double dfte_dlnsig1_kr_t(double t, double k, double a, double b) {
    if (!(t > 0.0) || !(a * b > 0.0)) return 0.0;
    const double x = diffusion_x(t, k, a, b);
    const double s = std::sqrt(x);
    double v;
    if (x > 0.03) {
        v = -(2.0 / t) * (x * std::erfc(s) - 0.5 * (s / kSqrtPi) * std::exp(-x));
    } else {
        v = (s / (t * kSqrtPi)) *
            (1.0 - s * (3.54490770181104 -
                        s * (3.0 - x * (5.0 / 6.0 - x * (7.0 / 30.0 - x * (3.0 / 56.0 - x * (11.0 / 1080.0 -
                                                                                             x * 13.0 / 7920.0)))))));
    }
    return 1.25 * v;
}

}  // namespace tem_dvds
