/*
 * Builds the outline of the section inside the plot window and answers questions about it.
 * section_outline makes the ground line and the stepped foot from the store; the closed polygons,
 * the extremes over a range and the blanking of a grid are then derived from that one outline, so
 * that they agree with each other. An empty ground means there is no section, and an empty foot
 * means nothing is to be blanked below the models. An outline holds copies of the window's edges,
 * so it has to be built again when the plot limits change.
 */
#include "sections/blanking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/store.h"

namespace sections::blanking {

namespace {

// One outline across the window: (left edge, y there), the points strictly
// inside the window in increasing plot position, (right edge, y there); the
// table is taken in increasing position when the line is drawn reversed.
std::vector<vertex> across(sections::store& S, std::vector<float> x, std::vector<float> y, bool reversed) {
    auto& plt_limits = S.plt_limits;
    // The loop below stops at the first point on or past the right edge, so the positions must
    // increase.
    if (reversed) {
        std::reverse(x.begin(), x.end());
        std::reverse(y.begin(), y.end());
    }
    const auto n = static_cast<int32_t>(x.size());
    std::vector<vertex> out{{plt_limits.FHLEFT, pn_intrp::p1intrp0(S, n, x, y, plt_limits.FHLEFT)}};
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A point exactly on an edge is left out, as the interpolated edge vertex already stands
        // there.
        if (x[i] >= plt_limits.FHRIGHT) break;
        if (x[i] > plt_limits.FHLEFT) out.push_back({x[i], y[i]});
    }
    out.push_back({plt_limits.FHRIGHT, pn_intrp::p1intrp0(S, n, x, y, plt_limits.FHRIGHT)});
    return out;
}

// The extreme of a polyline over x1..x2: its vertices inside and its values
// at both ends (a vertical step at an end counts with both its vertices).
template <class Better>
float extreme(const std::vector<vertex>& line, float x1, float x2, float none, Better better) {
    if (line.empty()) return none;
    if (x2 < x1) std::swap(x1, x2);
    // A range beyond the line takes the value at its end: on a line from 0 to 100, the range
    // 120..150 becomes 100..100.
    x1 = std::clamp(x1, line.front().x, line.back().x);
    x2 = std::clamp(x2, line.front().x, line.back().x);
    float best = none;
    bool any = false;
    // The first value replaces `none` unconditionally, so the fallback never competes with values
    // of the line.
    auto take = [&](float v) {
        if (!any || better(v, best)) best = v;
        any = true;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const vertex& v = line[i];
        if (v.x >= x1 && v.x <= x2) take(v.y);
        if (i + 1 < line.size()) {
            const vertex& w = line[i + 1];
            // The strict comparisons leave vertices to the test above and pass over vertical
            // segments, where the division would be by zero.
            for (float x : {x1, x2})
                if (x > v.x && x < w.x) take(v.y + (w.y - v.y) * (x - v.x) / (w.x - v.x));
        }
    }
    return best;
}

}  // namespace

outline section_outline(sections::store& S) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    outline o;
    const bool reversed = plt_limits.FSTNLEFT > plt_limits.FSTNRIGHT;
    // The added 1 keeps the margin above zero at elevation 0. A top of 1000 gives 1000 + 1001 ×
    // 0.00005, about 1000.05.
    o.top = plt_limits.FELVMAX + (std::fabs(plt_limits.FELVMAX) + 1.0f) * 5.0e-5f;
    const auto nm = static_cast<std::size_t>(std::max(mod_data.NM, 0));
    std::vector<float> cx, cy;
    for (std::size_t j = 0; j < static_cast<std::size_t>(std::max(mod_data.NPM, 0)); ++j) {
        if (mod_data.IJEND[j] < 1) continue;
        cx.push_back(mod_data.FHPM[j]);
        // IJEND counts pixels from 1, the vector from 0.
        cy.push_back(mod_data.FZPM[static_cast<std::size_t>(mod_data.IJEND[j] - 1)]);
    }
    // Only `top` is set here; the empty ground is the sign of no section.
    if (nm < 1 || cx.empty()) return o;
    std::vector<vertex> ground = across(S, {mod_data.FHM.begin(), mod_data.FHM.begin() + static_cast<std::ptrdiff_t>(nm)},
                                        {mod_data.FZM.begin(), mod_data.FZM.begin() + static_cast<std::ptrdiff_t>(nm)}, reversed);
    const std::vector<vertex> bottom = across(S, cx, cy, reversed);

    // A ground without a step of a thousandth is drawn flat between the edges.
    float dtop = 0.0f, dbot = 0.0f;
    // The largest step between neighbours decides, not the whole relief.
    for (std::size_t k = 1; k < ground.size(); ++k) dtop = std::max(dtop, std::fabs(ground[k].y - ground[k - 1].y));
    for (const vertex& v : bottom) dbot = std::max(dbot, v.y - plt_limits.FELVMIN);
    if (dtop > 0.001f) {
        o.ground = std::move(ground);
    } else {
        o.ground = {ground.front(), ground.back()};
    }
    if (dbot > 0.001f) {
        auto y = [&](const vertex& v) { return std::max(v.y, plt_limits.FELVMIN); };
        o.foot.push_back({plt_limits.FHLEFT, y(bottom.front())});
        // Columns at 10 and 20 with feet at 50 and 40 give a vertical step at 15 from 50 down to
        // 40.
        for (std::size_t i = 1; i < bottom.size(); ++i) {
            const float x = 0.5f * (bottom[i - 1].x + bottom[i].x);
            o.foot.push_back({x, y(bottom[i - 1])});
            o.foot.push_back({x, y(bottom[i])});
        }
        o.foot.push_back({plt_limits.FHRIGHT, y(bottom.back())});
    }
    return o;
}

// Runs along the ground to the right, then back to the left along `top`.
std::vector<vertex> above_ground(const outline& o) {
    std::vector<vertex> p = o.ground;
    if (p.empty()) return p;
    p.push_back({p.back().x, o.top});
    p.push_back({p.front().x, o.top});
    p.push_back(p.front());
    return p;
}

std::vector<vertex> below_foot(sections::store& S, const outline& o) {
    std::vector<vertex> p = o.foot;
    if (p.empty()) return p;
    p.push_back({p.back().x, S.plt_limits.FELVMIN});
    p.push_back({p.front().x, S.plt_limits.FELVMIN});
    p.push_back(p.front());
    return p;
}

float ground_max(sections::store& S, const outline& o, float x1, float x2) {
    return extreme(o.ground, x1, x2, S.plt_limits.FELVMAX, [](float a, float b) { return a > b; });
}

float foot_min(sections::store& S, const outline& o, float x1, float x2) {
    return extreme(o.foot, x1, x2, S.plt_limits.FELVMIN, [](float a, float b) { return a < b; });
}

void blank_outside(sections::store& S, const outline& o, std::vector<float>& z, int nx, int ny, float x0, float dx, float y0, float dy,
                   float blank) {
    // Without a section (no ground) there is no outline to blank by.
    if (o.ground.empty() || nx < 1 || ny < 1 || z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
        return;
    // A node on the outline stays: the rows are sums of 4-byte steps.
    const float tol = 1.0e-3f * std::fabs(dy);
    for (int i = 0; i < nx; ++i) {
        const float x = x0 + static_cast<float>(i) * dx;
        // With both ends at x, a vertical step yields its higher ground or its lower foot, so a
        // node on the step keeps its value.
        const float top = ground_max(S, o, x, x) + tol, foot = foot_min(S, o, x, x) - tol;
        for (int j = 0; j < ny; ++j) {
            const float y = y0 + static_cast<float>(j) * dy;
            if (y > top || y < foot) z[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)] = blank;
        }
    }
}

}  // namespace sections::blanking
