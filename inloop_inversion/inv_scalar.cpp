// Bounded scalar search with backtracking.
#include <algorithm>
#include <cmath>

#include "inloop_inversion/pyl_ares.h"

namespace inloop_inversion::pyl_ares {

// Proposes the next fraction from a polynomial through phi0, with s0 taken as the slope there, and
// the latest trial (alpha1, phi1). The trial before that is kept in ms, so a new search must begin
// with j = 1, which does not read it. Later calls need alpha1 to differ from the stored fraction,
// since the cubic divides by their difference.
void p2_backtrack(module_state& ms, int32_t j, float phi0, float s0, float alpha1, float phi1, float& alpha) {
    if (j <= 1) {
        // Minimum of the parabola: phi0 = 1, s0 = -1, alpha1 = 1 and phi1 = 2 give 1/(2 * 2) =
        // 0.25, inside the limits 0.1 and 0.5.
        alpha = -s0 * alpha1 * alpha1 / (2.0f * (phi1 - phi0 - s0 * alpha1));
        alpha = std::clamp(alpha, 0.1f * alpha1, 0.5f * alpha1);
    } else {
        const float a2 = ms.fAlpha2;
        // R1 and R2 are what the two trials leave above the line phi0 + s0 alpha; A and C are the
        // cubic and quadratic coefficients that reproduce both.
        const float R1 = phi1 - phi0 - s0 * alpha1;
        const float R2 = ms.fPhi2 - phi0 - s0 * a2;
        const float A = (R1 / (alpha1 * alpha1) - R2 / (a2 * a2)) / (alpha1 - a2);
        const float C = (-a2 * R1 / (alpha1 * alpha1) + alpha1 * R2 / (a2 * a2)) / (alpha1 - a2);
        // The spacing shrinks with A, so the test below holds only for A zero or at the very
        // bottom of the float range. The parabola's minimum then avoids dividing by A.
        const float spacing = std::nextafter(std::fabs(A), INFINITY) - std::fabs(A);
        if (std::fabs(A) < 100.0f * spacing) {
            alpha = -s0 / (2.0f * C);
        } else {
            // The fabs keeps the root real when the cubic has no stationary point.
            alpha = (-C + std::sqrt(std::fabs(C * C - 3.0f * A * s0))) / (3.0f * A);
        }
        // The upper bound is the constant 0.8, not a multiple of alpha1; a
        // NaN (a vanishing cubic) takes the lower bound.
        alpha = std::isnan(alpha) ? 0.1f * alpha1 : std::max(std::min(alpha, 0.8f), 0.1f * alpha1);
    }
    ms.fAlpha2 = alpha1;
    ms.fPhi2 = phi1;
}

// Takes one safeguarded step: stx is the end with the lowest value so far, sty the other end, stp
// the trial. It computes the next trial from the old ends, then replaces an end, then limits the
// new trial against the updated ends, so that order matters. info tells which case applied.
void p3_btstep(float& stx, float& fx, float& dx, float& sty, float& fy, float& dy, float& stp, float& fp,
               float& dp, bool& brackt, float stpmin, float stpmax, int32_t& info) {
    info = 0;
    // Requires a trial strictly inside the bracket and downhill from stx; otherwise info stays 0
    // and nothing changes. A zero dx also ends here, which protects the division by |dx| below and
    // keeps the scale s in cubic_gamma above zero.
    if ((brackt && (stp <= std::min(stx, sty) || stp >= std::max(stx, sty))) || dx * (stp - stx) >= 0.0f ||
        stpmax < stpmin) {
        return;
    }
    // Negative when the slopes at stp and stx have opposite signs, which means a minimum lies
    // between them.
    const float sgnd = dp * (dx / std::fabs(dx));
    bool bound = false;
    float stpf = stp;
    auto cubic_gamma = [](float theta, float da, float db, bool floor0) {
        // Dividing by the largest magnitude keeps the squares from overflowing.
        const float s = std::max({std::fabs(theta), std::fabs(da), std::fabs(db)});
        float q = (theta / s) * (theta / s) - (da / s) * (db / s);
        if (floor0) q = std::max(0.0f, q);
        return s * std::sqrt(q);
    };
    if (fp > fx) {
        // A higher value brackets a minimum. With stx = 0, fx = 1, dx = -1, stp = 1, fp = 2 and dp
        // = 5, the cubic gives 0.408 and the parabola 0.25; the cubic is not the nearer to stx, so
        // their midpoint 0.329 is taken.
        info = 1;
        bound = true;
        const float theta = 3.0f * (fx - fp) / (stp - stx) + dx + dp;
        float gamma = cubic_gamma(theta, dx, dp, false);
        if (stp < stx) gamma = -gamma;
        const float p = (gamma - dx) + theta;
        const float q = ((gamma - dx) + gamma) + dp;
        const float stpc = stx + (p / q) * (stp - stx);
        const float stpq = stx + ((dx / ((fx - fp) / (stp - stx) + dx)) / 2.0f) * (stp - stx);
        stpf = std::fabs(stpc - stx) < std::fabs(stpq - stx) ? stpc : stpc + (stpq - stpc) / 2.0f;
        brackt = true;
    } else if (sgnd < 0.0f) {
        // Lower value, opposite slopes: the cubic or secant step, whichever goes farther from stp.
        info = 2;
        const float theta = 3.0f * (fx - fp) / (stp - stx) + dx + dp;
        float gamma = cubic_gamma(theta, dx, dp, false);
        if (stp > stx) gamma = -gamma;
        const float p = (gamma - dp) + theta;
        const float q = ((gamma - dp) + gamma) + dx;
        const float stpc = stp + (p / q) * (stx - stp);
        const float stpq = stp + (dp / (dp - dx)) * (stx - stp);
        stpf = std::fabs(stpc - stp) > std::fabs(stpq - stp) ? stpc : stpq;
        brackt = true;
    } else if (std::fabs(dp) < std::fabs(dx)) {
        // Lower value, same slope sign but flatter. The cubic may have no minimum in this
        // direction, so its root is floored at 0 and a limit stands in for stpc. Inside a bracket
        // the nearer candidate wins, otherwise the farther.
        info = 3;
        bound = true;
        const float theta = 3.0f * (fx - fp) / (stp - stx) + dx + dp;
        float gamma = cubic_gamma(theta, dx, dp, true);
        if (stp > stx) gamma = -gamma;
        const float p = (gamma - dp) + theta;
        const float q = (gamma + (dx - dp)) + gamma;
        const float r = p / q;
        float stpc;
        if (r < 0.0f && std::fabs(gamma) > 1.0E-6f) {
            stpc = stp + r * (stx - stp);
        } else {
            stpc = stp > stx ? stpmax : stpmin;
        }
        const float stpq = stp + (dp / (dp - dx)) * (stx - stp);
        if (brackt) {
            stpf = std::fabs(stp - stpc) < std::fabs(stp - stpq) ? stpc : stpq;
        } else {
            stpf = std::fabs(stp - stpc) > std::fabs(stp - stpq) ? stpc : stpq;
        }
    } else {
        // Lower value and a slope that is not flattening: interpolate towards sty if bracketed,
        // else go to the limit.
        info = 4;
        if (brackt) {
            const float theta = 3.0f * (fp - fy) / (sty - stp) + dy + dp;
            float gamma = cubic_gamma(theta, dy, dp, false);
            if (stp > sty) gamma = -gamma;
            const float p = (gamma - dp) + theta;
            const float q = ((gamma - dp) + gamma) + dy;
            stpf = stp + (p / q) * (sty - stp);
        } else {
            stpf = stp > stx ? stpmax : stpmin;
        }
    }
    // The lower point becomes stx. On a change of slope sign the old stx moves to sty first, so
    // that the minimum stays enclosed.
    if (fp > fx) {
        sty = stp;
        fy = fp;
        dy = dp;
    } else {
        if (sgnd < 0.0f) {
            sty = stx;
            fy = fx;
            dy = dx;
        }
        stx = stp;
        fx = fp;
        dx = dp;
    }
    stpf = std::max(stpmin, std::min(stpmax, stpf));
    stp = stpf;
    // Stops the trial at 0.66 of the way from stx to sty, so that the bracket keeps shrinking.
    if (brackt && bound) {
        const float lim = stx + 0.66f * (sty - stx);
        stp = sty > stx ? std::min(lim, stp) : std::max(lim, stp);
    }
}

// Updates alpha in place; on entry it must be the fraction at which phi and s were computed. The
// bracket lives in ms, and j = 1 resets it with the first trial at fraction 1.
void p3_backtrack(module_state& ms, int32_t j, float phi0, float s0, float phi, float s, float& alpha) {
    if (j < 2) {
        ms.stx = 0.0f;
        ms.fx = phi0;
        ms.dx = s0;
        ms.sty = 1.0f;
        ms.fy = phi;
        ms.dy = s;
        ms.brackt = false;
    }
    if (phi > phi0 && s < 0.0f) {
        ms.sty = alpha;
        ms.fy = phi;
        ms.dy = s;
        // alpha is overwritten here, so the limits on the next line use the copy in ms.sty.
        alpha = -s0 * alpha * alpha / (2.0f * (phi - phi0 - s0 * alpha));
        alpha = std::clamp(alpha, 0.1f * ms.sty, 0.5f * ms.sty);
        return;
    }
    float fp = phi, dp = s;
    int32_t info = 0;
    p3_btstep(ms.stx, ms.fx, ms.dx, ms.sty, ms.fy, ms.dy, alpha, fp, dp, ms.brackt, 0.0f, 1.0f, info);
    // A refused step becomes fraction 0, which puts the caller back at its starting x.
    if (info == 0) alpha = 0.0f;
}

// Minimises r^2/2 over one parameter by damped Gauss-Newton steps, with a line search when a step
// raises the objective. xmin must not exceed xmax. fwd runs at most 1 + 20 * 7 = 141 times, and
// status is 0 on every return.
void inv_scalar(module_state& ms, const fwd_t& fwd, float xmin, float xmax, float& x, int32_t& status) {
    status = 0;
    x = std::clamp(x, xmin, xmax);
    float lambda = 1.0E-4f;
    float r = 0.0f, d = 0.0f;
    fwd(x, r, d);
    float phi = 0.5f * r * r;
    // Equivalent to |r| up to about 0.0141.
    if (std::fabs(phi) <= 1.0E-4f) return;
    float g = r * d;
    float s = -g * g;
    for (int32_t iter = 0; iter < 20; ++iter) {
        const float x0 = x, phi0 = phi, s0 = s;
        // lambda keeps the divisor above zero when d is 0; delta is then 0 and the search ends
        // below. For r = 1 and d = 2, delta is about -0.5.
        float delta = -g / (d * d + lambda);
        if (x0 + delta < xmin) delta = xmin - x0;
        if (x0 + delta > xmax) delta = xmax - x0;
        if (std::fabs(delta) <= 0.01f) return;
        // Capping after the bounds are applied only shortens the step, so x stays in range.
        if (std::fabs(delta) > 1.4f) delta = delta >= 0.0f ? 1.4f : -1.4f;
        x = x0 + delta;
        fwd(x, r, d);
        phi = 0.5f * r * r;
        if (std::fabs(phi) <= 1.0E-4f) return;
        // Too small a change ends the search with x at the new trial, even if phi rose slightly.
        if (std::fabs(phi - phi0) <= 1.0E-4f) return;
        g = r * d;
        s = -g * g;
        if (phi <= phi0 && s <= 0.0f) {
            lambda = 0.5f * lambda;
            continue;
        }
        if (s < 0.0f) {
            float alpha_prev = 1.0f;
            for (int32_t j = 1; j <= 6; ++j) {
                float alpha = 0.0f;
                p2_backtrack(ms, j, phi0, s0, alpha_prev, phi, alpha);
                x = x0 + alpha * delta;
                fwd(x, r, d);
                phi = 0.5f * r * r;
                // Keeping successive fractions at least 0.1 apart also keeps the cubic's divisor
                // in p2_backtrack away from zero.
                if (phi < phi0 || std::fabs(alpha - alpha_prev) < 0.1f) break;
                alpha_prev = alpha;
            }
            // The last trial is kept even if it did not get below phi0, so the gradient is renewed
            // there for the next iteration.
            g = r * d;
            s = -g * g;
            lambda = 4.0f * std::max(1.0E-4f, lambda);
        } else {
            // As s is -g^2, this branch is for a trial with g zero or not a number. alpha starts
            // at 1 because p3_backtrack reads it as the current fraction.
            float alpha = 1.0f, alpha_prev = 1.0f;
            for (int32_t j = 1; j <= 6; ++j) {
                p3_backtrack(ms, j, phi0, s0, phi, s, alpha);
                x = x0 + alpha * delta;
                fwd(x, r, d);
                phi = 0.5f * r * r;
                g = r * d;
                s = -g * g;
                // Unlike the loop above, settled fractions end the whole inversion here.
                if (std::fabs(alpha - alpha_prev) < 0.1f) return;
                alpha_prev = alpha;
            }
        }
    }
}

}  // namespace inloop_inversion::pyl_ares
