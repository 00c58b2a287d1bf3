// Filled contours and per-cell colour fills of a grid (one grid item of the
// display list each, sampled by the renderers), and contour lines as lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/core/draw.h"
#include "kit/core/error.h"
#include "kit/core/pg_draw.h"
#include "kit/core/pgraphics.h"

namespace kit {

namespace {

using detail::add_item;
using detail::st;
using render::point;

struct vertex {
    point at;
    double z;
};

// Grid values that stand for no data: NaN, infinities and anything below -1e30.
bool blank(double z) { return !std::isfinite(z) || z < -1.0e30; }

// Surface positions of the grid's columns and rows.
void grid_positions(const float* x, int nx, const float* y, int ny, std::vector<double>& sx, std::vector<double>& sy) {
    const auto& d = detail::current_drawable();
    const auto& p = st().pg;
    // A column or row at a position a logarithmic axis cannot take lies far outside.
    sx.resize(nx);
    sy.resize(ny);
    // Only one coordinate of each conversion is kept. The other is the axis start or, where that
    // is not positive, 1, so that a logarithmic axis can take it.
    for (int i = 0; i < nx; ++i) sx[i] = detail::pg_to_surface(d, x[i], p.y1 > 0 ? p.y1 : 1).x;
    for (int j = 0; j < ny; ++j) sy[j] = detail::pg_to_surface(d, p.x1 > 0 ? p.x1 : 1, y[j]).y;
}

// A grid fill, clipped to the plot area (and to the clip in force).
void add_grid(render::grid_item g) {
    auto& d = detail::current_drawable();
    g.p = detail::current_pen(d);
    g.p.exclusive_or = false;
    render::rect c = detail::plot_surface(d);
    if (g.p.clip)
        c = {std::max(c.x1, g.p.clip->x1), std::max(c.y1, g.p.clip->y1), std::min(c.x2, g.p.clip->x2),
             std::min(c.y2, g.p.clip->y2)};
    if (c.x2 <= c.x1 || c.y2 <= c.y1) return;
    g.p.clip = c;
    add_item(d, std::move(g));
}

}  // namespace

// Expects nx values in x, ny in y and nx * ny in z. Levels must be finite and must not fall; equal
// neighbours are accepted. All checks come before the item is built, so a bad call draws nothing.
void pg_filled_contours(const float* z, int nx, int ny, const float* levels, int n, const float* x, const float* y) {
    if (!z || !levels || !x || !y || nx < 2 || ny < 2 || n < 1) {
        set_error(err_argument);
        return;
    }
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(levels[k]) || (k > 0 && levels[k] < levels[k - 1])) {
            set_error(err_argument);
            return;
        }
    render::grid_item g;
    g.nx = nx;
    g.ny = ny;
    grid_positions(x, nx, y, ny, g.x, g.y);
    g.z.assign(z, z + static_cast<size_t>(nx) * ny);
    g.levels.assign(levels, levels + n);
    // Band k takes the style of set k+1: filled (any pattern but 0) in its first colour.
    const auto& styles = st().pg.styles;
    // Exactly one colour is pushed per level, which keeps colours in step with levels. A set
    // without a style, without colours or with pattern 0 leaves its band unfilled.
    for (int k = 0; k < n; ++k) {
        auto it = styles.find(k + 1);
        const bool filled = it != styles.end() && it->second.coloured && it->second.a != 0;
        g.colours.push_back(filled ? it->second.colour1 : render::grid_item::no_fill);
    }
    g.granularity = st().pg.granularity;
    add_grid(std::move(g));
}

// Draws each level as separate line segments, cell by cell. Unlike the filled form it takes levels
// in any order, because it sorts a copy and drops those that are not finite; n = 0 draws nothing.
void pg_contour_lines(const float* z, int nx, int ny, const float* levels, int n, const float* x, const float* y) {
    if (!z || !levels || !x || !y || nx < 2 || ny < 2 || n < 0) {
        set_error(err_argument);
        return;
    }
    std::vector<double> sx, sy;
    grid_positions(x, nx, y, ny, sx, sy);
    auto& d = detail::current_drawable();
    const render::pen pen = detail::current_pen(d);
    std::vector<double> lv;
    for (int k = 0; k < n; ++k)
        if (std::isfinite(levels[k])) lv.push_back(levels[k]);
    std::sort(lv.begin(), lv.end());
    // The level's crossing of a triangle: a vertex counts as above when z >= level.
    auto triangle = [&](const vertex& a, const vertex& b, const vertex& c) {
        const double lo = std::min({a.z, b.z, c.z}), hi = std::max({a.z, b.z, c.z});
        // Starts at the first level above the lowest vertex, since at a level equal to it all
        // three vertices count as above and no edge is crossed. With vertices 1, 2 and 4 and
        // levels 1, 2, 3 and 4, level 1 is skipped and the rest are tried. A flat triangle gets no
        // lines.
        for (auto it = std::upper_bound(lv.begin(), lv.end(), lo); it != lv.end() && *it <= hi; ++it) {
            const double level = *it;
            point ends[2];
            int m = 0;
            const vertex* v[3] = {&a, &b, &c};
            for (int e = 0; e < 3; ++e) {
                const vertex& p = *v[e];
                const vertex& q = *v[(e + 1) % 3];
                // Passing this test means the two values differ, so the division below cannot be
                // by zero. From 1 to 4 at level 2, t is 1/3. A crossed triangle has one vertex
                // apart from the other two, hence two crossed edges.
                if ((p.z >= level) == (q.z >= level)) continue;
                const double t = (level - p.z) / (q.z - p.z);
                if (m < 2) ends[m++] = {p.at.x + t * (q.at.x - p.at.x), p.at.y + t * (q.at.y - p.at.y)};
            }
            if (m == 2) add_item(d, render::line_item{ends[0], ends[1], pen});
        }
    };
    // Values run along x first: column i of row j is at j * nx + i. The index is widened before
    // multiplying so that a large grid does not overflow int.
    auto at = [&](int i, int j) { return static_cast<double>(z[static_cast<size_t>(j) * nx + i]); };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const double za = at(i, j), zb = at(i + 1, j), zc = at(i + 1, j + 1), ze = at(i, j + 1);
            // One blank corner leaves out the whole cell, as the centre value needs all four.
            if (blank(za) || blank(zb) || blank(zc) || blank(ze)) continue;
            const vertex va{{sx[i], sy[j]}, za}, vb{{sx[i + 1], sy[j]}, zb}, vc{{sx[i + 1], sy[j + 1]}, zc},
                ve{{sx[i], sy[j + 1]}, ze};
            // The mean of the corners splits the cell into four triangles, in each of which a
            // level has at most one segment. This settles cells where opposite corners are high:
            // 1, 3, 1, 3 gives a centre of 2.
            const vertex centre{{0.5 * (sx[i] + sx[i + 1]), 0.5 * (sy[j] + sy[j + 1])}, 0.25 * (za + zb + zc + ze)};
            triangle(va, vb, centre);
            triangle(vb, vc, centre);
            triangle(vc, ve, centre);
            triangle(ve, va, centre);
        }
}

// Takes one colour number per grid position, nx * ny in all, with x varying fastest if the numbers
// are laid out as the contour grids are. A negative number leaves its cell unfilled.
void pg_cell_colours(const int32_t* colours, int nx, int ny, const float* x, const float* y) {
    if (!colours || !x || !y || nx < 1 || ny < 1) {
        set_error(err_argument);
        return;
    }
    render::grid_item g;
    g.nx = nx;
    g.ny = ny;
    g.cells = true;
    grid_positions(x, nx, y, ny, g.x, g.y);
    g.colours.resize(static_cast<size_t>(nx) * ny);
    // Negative numbers are handled before the comparison, so -1 matches no colour and the first
    // one is looked up. A run of equal numbers is then converted just once.
    int32_t last = -1;
    render::rgb last_rgb = 0;
    for (size_t k = 0; k < g.colours.size(); ++k) {
        const int32_t c = colours[k];
        if (c < 0) {
            g.colours[k] = render::grid_item::no_fill;
            continue;
        }
        if (c != last) {
            last = c;
            last_rgb = detail::colour_number(c);
        }
        g.colours[k] = last_rgb;
    }
    add_grid(std::move(g));
}

}  // namespace kit
