// Half-space response of the loop as wire segments (tem_half), and the window
// and ramp averaging both area forms share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "common/log_file.h"
#include "common/physical_constants.h"
#include "modelling/quad_glq.h"
#include "modelling/quad_gpt.h"
#include "modelling/tem_half.h"
#include "modelling/tem_half_detail.h"
#include "modelling/side_by_side.h"

namespace tem_half {

int32_t window_rule_points(float w, float c) {
    if (20.0f * w <= c) return 3;
    if (10.0f * w <= c) return 5;
    return 9;
}

namespace detail {

void report_negative_time() {
    log_file::sError[0] = "ERROR: time window width too large => negative time sample.";
    log_file::logerr(1);
}

window_span centred_window(const rx_record& rx, size_t w) {
    const float b = rx.TWBEG[w], e = rx.TWEND[w];
    return {std::max(1e-9f, (b + e) / 2.0f), std::max(0.0f, (e - b) / 2.0f)};
}

bool ramp_window_average(float c, float h, float a, const std::function<void(float, float)>& add) {
    // A ramp longer than half the time from its end to the window spans a
    // response that falls by orders of magnitude over it (a 0.1 ms ramp
    // before a window at 1 us): it is taken in panels whose ends lie at most
    // a factor 2 apart in time, five points each, and the window, over which
    // the ramp's mean changes little then, by the rule its width needs
    // against the ramp's end.
    const float begin = std::max(c - h, 1e-9f);
    if (2.0f * a > 0.5f * begin) {
        const quad_glq::rule_view pr = quad_glq::rule(5);
        const quad_glq::rule_view wr = quad_glq::rule(window_rule_points(h, c + a));
        const float T = 2.0f * a;
        for (float lo = 0.0f; lo < T;) {
            const float hi = std::min(T, 2.0f * (begin + lo) - begin);
            const float mid = 0.5f * (lo + hi), half = 0.5f * (hi - lo);
            for (size_t k = 0; k < pr.x.size(); ++k) {
                const float tau = c + mid + half * pr.x[k];
                for (size_t l = 0; l < wr.x.size(); ++l) {
                    const float t = tau + wr.x[l] * h;
                    if (!(t > 0.0f)) {
                        report_negative_time();
                        return false;
                    }
                    add(t, 0.25f * (half / a) * pr.w[k] * wr.w[l]);
                }
            }
            lo = hi;
        }
        return true;
    }
    const quad_glq::rule_view r = quad_glq::rule(window_rule_points(std::max(h, a), c));
    const std::span<const float> x = r.x, w = r.w;
    for (size_t k = 0; k < x.size(); ++k) {
        const float tau = c + a + x[k] * a;
        // Only a window narrower than a millionth of its time is an instant:
        // the first window of a survey, 2 us to 2.2 us, is 0.1 us wide on
        // either side of its centre, and its centre value lies a few parts in
        // a thousand off its mean when the response falls steeply.
        if (h > 1e-6f * c) {
            for (size_t l = 0; l < x.size(); ++l) {
                const float t = tau + x[l] * h;
                if (!(t > 0.0f)) {
                    report_negative_time();
                    return false;
                }
                add(t, 0.25f * w[k] * w[l]);
            }
        } else {
            add(tau, 0.5f * w[k]);
        }
    }
    return true;
}

}  // namespace detail

namespace {

using kernel_across = float (*)(float, float, float);
using kernel_vertical = float (*)(float, float, float, float);


// The nested Gauss–Patterson integral along one segment. Early after the
// turn-off the field of a receiver near the wire comes from a stretch of it
// about the foot of the receiver, w = max(|Q|, 1/theta) long (under 3 m at
// 2 us over 1 ohm-m): where w is under a twentieth of the segment and the
// foot lies on it, the segment is taken in parts that end at the foot and
// at w, 4 w, 16 w ... from it, each smooth to its rule; the 511 nodes across
// the whole segment lie 1.2 m apart about its middle, and the mean of the
// receivers over a 400 m loop at 2 us, the nearest 0.2 m inside the wire,
// was 4e-2 off.
void segment_integral(float P0, float P1, float Q, float t, float sigma, kernel_across fy, kernel_vertical fz,
                      std::array<float, 3>& out) {
    auto along = [&](float a, float b) {
        return detail::nested_patterson(false, (b + a) / 2.0f, (b - a) / 2.0f, 1e-18f, [&](float x) {
            const float r = std::sqrt(x * x + Q * Q);
            return detail::vec3{0.0f, fy(r, t, sigma), fz(-Q, r, t, sigma)};
        });
    };
    const float reach = std::max(std::fabs(Q), std::sqrt(4.0f * t / (physical_constants::FMU0 * sigma)));
    if (!(P0 < 0.0f && 0.0f < P1 && 20.0f * reach < P1 - P0)) {
        out = along(P0, P1);
        return;
    }
    out = {0.0f, 0.0f, 0.0f};
    auto add = [&](float a, float b) {
        const detail::vec3 v = along(a, b);
        for (size_t c = 0; c < 3; ++c) out[c] += v[c];
    };
    for (const float end : {P0, P1}) {
        const float sign = end < 0.0f ? -1.0f : 1.0f, far = std::fabs(end);
        float from = 0.0f;
        for (float to = reach; from < far; to *= 4.0f) {
            const float stop = std::min(to, far);
            if (sign < 0.0f)
                add(-stop, -from);
            else
                add(from, stop);
            from = stop;
        }
    }
}

// Segment j of the loop (the start corner is the previous one; the last
// corner joins the first) in the receiver-centred segment frame.
struct segment {
    bool ok;
    float cx, cy, P0, P1, Q;
};

segment segment_frame(const tx_record& tx, const rx_record& rx, size_t start, size_t end) {
    const float xs = tx.XTXV[start] - rx.FRXX, ys = tx.YTXV[start] - rx.FRXY;
    const float xe = tx.XTXV[end] - rx.FRXX, ye = tx.YTXV[end] - rx.FRXY;
    const float dx = xe - xs, dy = ye - ys;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 1e-6f)) return {false, 0, 0, 0, 0, 0};
    const float cx = dx / len, cy = dy / len;
    return {true, cx, cy, cx * xs + cy * ys, cx * xe + cy * ye, cx * ys - cy * xs};
}

void warn_zero_segment(int32_t j) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d", static_cast<int>(j));
    log_file::sError[0] = std::string("WARNING: Tx segment") + num + " has 0 length.";
    log_file::logerr(1);
}

// Visits the segments of the loop (corner NTXV to 1, 1 to 2, ...), warning
// about each of no length; stops when visit returns false.
template <class Visit>
bool for_each_segment(const tx_record& tx, const rx_record& rx, Visit visit) {
    size_t start = static_cast<size_t>(tx.NTXV - 1);
    for (int32_t j = 1; j <= tx.NTXV; ++j) {
        const size_t end = static_cast<size_t>(j - 1);
        const segment s = segment_frame(tx, rx, start, end);
        start = end;
        if (!s.ok) {
            warn_zero_segment(j);
            continue;
        }
        if (!visit(s)) return false;
    }
    return true;
}

void add_turned(const segment& s, const std::array<float, 3>& f, float weight, std::array<float, 3>& sum) {
    sum[0] += weight * (s.cx * f[0] - s.cy * f[1]);
    sum[1] += weight * (s.cy * f[0] + s.cx * f[1]);
    sum[2] += weight * f[2];
}

}  // namespace

void v_hedhalfz0(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out) {
    segment_integral(P0, P1, Q, t, sigma, fvyhedhalfz0, fvzhedhalfz0, out);
}

void b_hedhalfz0(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out) {
    segment_integral(P0, P1, Q, t, sigma, fbyhedhalfz0, fbzhedhalfz0, out);
}

void temhalfz0(const tx_record& tx, rx_record& rx, float sigma, int32_t& status) {
    status = 0;
    const float a = tx.FTXRAMP / 2.0f;
    // One window; false after a reported time sample before the ramp's end.
    auto window = [&](size_t w) {
        const detail::window_span win = detail::centred_window(rx, w);
        std::array<float, 3> sv{}, sb{};
        const bool ok = for_each_segment(tx, rx, [&](const segment& s) {
            return detail::ramp_window_average(win.c, win.h, a, [&](float t, float weight) {
                std::array<float, 3> f;
                v_hedhalfz0(s.P0, s.P1, s.Q, t, sigma, f);
                add_turned(s, f, weight, sv);
                b_hedhalfz0(s.P0, s.P1, s.Q, t, sigma, f);
                add_turned(s, f, weight, sb);
            });
        });
        if (!ok) return false;
        for (size_t k = 0; k < 3; ++k) {
            rx.UVMOD[w][k] = rx.FRXAREA * 1.0e6f * sv[k];
            rx.PTMOD[w][k] = 1.0e12f * sb[k];
        }
        return true;
    };
    const size_t ntw = static_cast<size_t>(std::max<int32_t>(rx.NTW, 0));
    // Windows that begin after the ramp and a loop without a side of no
    // length report nothing: then the windows are computed side by side.
    bool quiet = true;
    for (size_t w = 0; w < ntw; ++w) quiet = quiet && rx.TWBEG[w] > 0.0f && rx.TWEND[w] < 1.0e30f;
    for (int32_t j = 1; j <= tx.NTXV && quiet; ++j)
        quiet = segment_frame(tx, rx, static_cast<size_t>(j == 1 ? tx.NTXV - 1 : j - 2), static_cast<size_t>(j - 1)).ok;
    if (quiet) {
        modelling::side_by_side(ntw, 4, [&](size_t w) { window(w); });
        return;
    }
    for (size_t w = 0; w < ntw; ++w) {
        if (!window(w)) {
            status = 1;
            return;
        }
    }
}

void temhalfz01(const tx_record& tx, rx_record& rx, float sigma, int32_t& status) {
    status = 0;
    for (int32_t i = 0; i < rx.NTW; ++i) {
        const size_t w = static_cast<size_t>(i);
        const float b = rx.TWBEG[w];
        const float width = std::max(0.0f, rx.TWEND[w] - b);
        std::array<float, 3> sv{};
        const bool ok = for_each_segment(tx, rx, [&](const segment& s) {
            for (size_t k = 0; k < 9; ++k) {
                const float tau = b + quad_glq::FG9X[k] * tx.FTXRAMP;
                std::array<float, 3> f;
                if (!(width > 1e-7f)) {
                    v_hedhalfz0(s.P0, s.P1, s.Q, tau, sigma, f);
                    add_turned(s, f, quad_glq::FG9W[k], sv);
                    continue;
                }
                for (size_t l = 0; l < 9; ++l) {
                    const float t = tau + quad_glq::FG9X[l] * width;
                    if (!(t > 0.0f)) {
                        detail::report_negative_time();
                        return false;
                    }
                    v_hedhalfz0(s.P0, s.P1, s.Q, t, sigma, f);
                    add_turned(s, f, quad_glq::FG9W[k] * quad_glq::FG9W[l], sv);
                }
            }
            return true;
        });
        if (!ok) {
            status = 1;
            return;
        }
        for (size_t k = 0; k < 3; ++k) rx.UVMOD[w][k] = rx.FRXAREA * 1.0e6f * sv[k];
    }
}

void v_hedhalfz01(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out) {
    const float th2 = physical_constants::FMU0_FD * sigma / (4.0f * t);
    const float th = std::sqrt(th2);
    auto end_term = [&](float x, float limit) {
        const float rho2 = x * x + Q * Q;
        const float alpha = th2 * rho2 / 2.0f;
        if (alpha > limit) return 0.0f;
        return std::exp(-alpha) * fbessi1(alpha) / rho2;
    };
    auto vertical_end = [&](float x) {
        const float rho2 = x * x + Q * Q;
        const float rho = std::sqrt(rho2);
        const float X = th * x, Y = th * Q;
        const float e = std::exp(-th2 * rho2);
        if (std::fabs(X) > 0.3f || std::fabs(Y) > 0.3f) {
            const float q2 = Q * Q / rho2;
            return -((q2 + 2.0f) * (x / rho) * ferf(th * rho) - 1.128379f * X * q2 * e -
                     2.0f * (Y * Y + 1.0f) * std::exp(-Y * Y) * ferf(X)) /
                   (Q * Q * Q);
        }
        const float X2 = X * X, Y2 = Y * Y;
        return -0.9027032f * X * Y * th * th2 * e *
               (1.0f + (16.0f * X2 + 6.0f * Y2) / 21.0f + (60.0f * X2 * X2 + 44.0f * X2 * Y2 + 12.0f * Y2 * Y2) / 189.0f);
    };
    auto line = [](float alpha) {
        if (alpha > 60.0f) return 0.0f;
        if (alpha > 0.5f) return std::exp(-alpha) * (fbessi0(alpha) - (1.0f + 1.0f / alpha) * fbessi1(alpha));
        return std::exp(-alpha) *
               (0.5f -
                alpha * (0.5f - alpha * (0.1875f - alpha * (0.0625f - alpha * (0.01302083f - alpha * (0.002604166f - 0.0003797743f * alpha))))));
    };
    const float e0 = end_term(P0, 32.0f), e1 = end_term(P1, 60.0f);
    float g = 0.0f;
    for (size_t k = 0; k < 9; ++k) {
        const float xk = P0 + (P1 - P0) * quad_glq::FG9X[k];
        g += quad_glq::FG9W[k] * line(th2 * (xk * xk + Q * Q) / 2.0f);
    }
    out[0] = -(Q * 1.0e-7f / t) * (e1 - e0);
    out[1] = (1.0e-7f / t) * (P1 * e1 - P0 * e0 - (P1 - P0) * th2 * g);
    out[2] = (0.1591549f / sigma) * (vertical_end(P1) - vertical_end(P0));
}

void b_hedhalfz0quad(float P0, float P1, float Q, float t, float sigma, std::array<float, 3>& out) {
    // An absolute floor of 1e-12 would accept the first level for every real
    // field (B of a segment is far below 1e-12 T): the floor here only ends
    // integrals of nothing. The result is B itself (the integrand carries mu0).
    out = detail::nested_patterson(true, t, 0.1f, 1e-30f, [&](float tau) {
        detail::vec3 v;
        v_hedhalfz0(P0, P1, Q, tau, sigma, v);
        return v;
    });
}

}  // namespace tem_half
