// Root finders of the apparent-resistivity search.
#include <algorithm>
#include <cmath>
#include <utility>

#include "tem_physics/ares_math.h"

namespace tem_physics::ares_math {

namespace {

// Finds roots of functions handed in as callbacks, knowing nothing of the transient behind them.
// roots uses value and slope in a damped Newton iteration, while the secant search needs values
// alone and passes its two points to Ridders' method as soon as they differ in sign. Results, call
// counts and status go back through reference arguments, and problems are appended to the caller's
// messages, so nothing is kept between calls.
void report(tem_physics::reports& messages, std::initializer_list<const char*> lines) {
    messages.emplace_back(lines.begin(), lines.end());
}

// |a| with the sign of b, b >= 0 counting as positive.
float sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

}  // namespace

void swapr4(float& a, float& b) { std::swap(a, b); }

// Lowers |f| from step to step: a trial point is accepted only if its residual is smaller, so x,
// f0 and dfdx belong to the same best point throughout. ncall is restarted here, not added to.
void roots(float& x, float xmin, float xmax, const residual_fn& fn, float& dfdx, int32_t& ncall,
           int32_t& istat, tem_physics::reports& messages) {
    istat = 0;
    x = std::max(xmin, std::min(x, xmax));
    float f0;
    fn(x, f0, dfdx);
    ncall = 1;
    if (std::fabs(f0) <= 0.01f) return;
    // Keeps the division below defined when the slope is 0; the step is then 0 and the search
    // stops where it is.
    float lambda = 1E-15f;
    for (int pass = 0; pass <= 16; ++pass) {
        const float d = dfdx;
        const float g = d * f0;
        // Newton's step -f/d, shortened by lambda: d = 2 and f0 = 1 give -2 / 4 = -0.5.
        float step = -g / (d * d + lambda);
        // With x = ln(sigma), a step of 1 changes the conductivity by a factor of 2.7 at most.
        if (std::fabs(step) > 1.0f) step = std::copysign(1.0f, step);
        // Cuts the step at the bounds. If x sits on a bound and the step points outward, it
        // becomes 0 and the search ends there with status 0.
        step = std::max(xmin - x, std::min(step, xmax - x));
        for (;;) {
            // a step that is not a number counts as small: nothing better follows
            if (!(std::fabs(step) >= 0.001f)) return;
            const float xn = std::max(xmin, std::min(x + step, xmax));
            float f1, d1;
            fn(xn, f1, d1);
            ++ncall;
            if (std::fabs(f1) <= 0.01f) {
                x = xn;
                dfdx = d1;
                return;
            }
            // Any decrease will do. A residual that is not a number fails this comparison and
            // leads to a shorter step.
            if (std::fabs(f1) < std::fabs(f0)) {
                x = xn;
                f0 = f1;
                dfdx = d1;
                lambda = 0.5f * lambda;
                break;
            }
            float r = -0.5f * g / (0.5f * f1 * f1 - 0.5f * f0 * f0 - g);
            // Each retry keeps between 1 and 50 percent of the step, and a ratio that is not a
            // number keeps 1 percent. Since a step starts at 1 or less, halving takes it below
            // 0.001 after at most ten trials, so the loop ends.
            r = std::isnan(r) ? 0.01f : std::clamp(r, 0.01f, 0.5f);
            step = r * step;
            // Acts on the next pass only, because the current step is merely shortened. At 0.1 * d
            // * d the next step is 1 / 1.1 of Newton's; each accepted step halves lambda again.
            lambda = std::max(0.1f * d * d, 10.0f * lambda);
        }
    }
    // Reached when every pass still lowered |f| but none brought it to 0.01; x and dfdx keep the
    // last accepted point.
    report(messages, {"WARNING:", "No apparent resistivity solution after 16 iterations",
               "while calculating TEM apparent resistivities."});
    istat = 2;
}

namespace detail {

void root_secant(const function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages, bool limit_step) {
    istat = 0;
    float rts = x1, xl = x2;
    float frts = fn(x1), fxl = fn(x2);
    ncall = 2;
    // Makes rts the point with the smaller residual. Positions and values must be swapped
    // together.
    if (std::fabs(fxl) < std::fabs(frts)) {
        swapr4(rts, xl);
        swapr4(frts, fxl);
    }
    xroot = rts;
    if (std::fabs(xl - rts) < tol || frts == 0.0f) return;
    for (int j = 1; j <= 30; ++j) {
        // Tested on each pass, so the secant steps serve only to find a sign change. Ridders'
        // method then sets the root and status and adds to ncall.
        if (frts * fxl < 0.0f) {
            root_ridder1(fn, rts, xl, frts, fxl, tol, xroot, ncall, istat, messages);
            return;
        }
        // Zero of the line through both points: f(1) = 1 and f(2) = 3 give dx = 1 * 1 / (1 - 3) =
        // -0.5, hence x = 0.5.
        float dx = (xl - rts) * frts / (frts - fxl);
        if (limit_step) dx = sign(std::min(std::fabs(dx), 1.0f), dx);
        xl = rts;
        fxl = frts;
        rts = rts + dx;
        // Leaving the range ends the search on the bound itself, with status 0 and no call of fn
        // there.
        if (rts < xmin) {
            xroot = xmin;
            return;
        }
        if (rts > xmax) {
            xroot = xmax;
            return;
        }
        frts = fn(rts);
        ++ncall;
        if (std::fabs(dx) < tol || frts == 0.0f) {
            xroot = rts;
            return;
        }
    }
    report(messages, {"WARNING: Root_Secant exceeded 30 iterations"});
    istat = 1;
    xroot = rts;
}

}  // namespace detail

void root_secant(const function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages) {
    detail::root_secant(fn, x1, x2, xmin, xmax, tol, xroot, ncall, istat, messages, false);
}

// Keeps a bracket and adds two calls of fn per full pass, one at the midpoint and one at the
// improved point. f1 and f2 must belong to x1 and x2, as they are not evaluated again.
void root_ridder1(const function_fn& fn, float x1, float x2, float f1, float f2, float tol,
                  float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages) {
    istat = 0;
    float xl = x1, xh = x2, fl = f1, fh = f2;
    // Gives xroot a value for the early exits and the first comparison with tol.
    xroot = std::fabs(fl) < std::fabs(fh) ? xl : xh;
    // An end where f is exactly 0 passes as a bracket.
    if ((fl < 0.0f && fh < 0.0f) || (fl > 0.0f && fh > 0.0f)) {
        report(messages, {"Root_Ridder.ERROR: Initial x1 & x2 must bracket root"});
        istat = 1;
        return;
    }
    for (int j = 1; j <= 60; ++j) {
        const float xm = 0.5f * (xl + xh);
        const float fm = fn(xm);
        ++ncall;
        // With ends of opposite sign the product is negative, so the radicand cannot fall below 0.
        const float s = std::sqrt(fm * fm - fl * fh);
        if (std::fabs(s) < 1E-12f) return;
        const float xold = xroot;
        // For f(x) = 2x - 1 on [0, 2]: xm = 1, fm = 1, s = sqrt(1 + 3) = 2, and the root is 1 - 1
        // * 1 / 2 = 0.5.
        xroot = xm + (xm - xl) * ((fl - fh >= 0.0f ? fm : -fm) / s);
        if (std::fabs(xroot - xold) <= tol) return;
        const float fnew = fn(xroot);
        ++ncall;
        if (fnew == 0.0f) return;
        // sign returns fm unchanged if fnew has the same sign, so a difference means the root lies
        // between xm and xroot, the tightest bracket. The next two cases pair xroot with the old
        // end of opposite sign.
        if (sign(fm, fnew) != fm) {
            xl = xm;
            fl = fm;
            xh = xroot;
            fh = fnew;
        } else if (sign(fl, fnew) != fl) {
            xh = xroot;
            fh = fnew;
        } else if (sign(fh, fnew) != fh) {
            xl = xroot;
            fl = fnew;
        } else {
            // Only a residual that is not a number gets here; the search is
            // given up with a status rather than ending the program.
            report(messages, {"ERROR: fRoot_Ridder should never get here!"});
            istat = 1;
            return;
        }
        if (std::fabs(xh - xl) <= tol) return;
    }
    report(messages, {"WARNING: Root_Ridder exceeded maximum # iterations"});
    xroot = std::fabs(fl) < std::fabs(fh) ? xl : xh;
}

}  // namespace tem_physics::ares_math
