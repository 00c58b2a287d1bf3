// Filled contours and per-cell colour fills of a grid, as filled polygons in
// the display list of the current drawable.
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

struct band_style {
    bool filled = false;
    render::fill f;
    render::rgb colour = 0;
};

struct vertex {
    point at;
    double z;
};

// The part of a convex polygon where z >= lo (keep_above) or z <= hi, z linear along the edges.
std::vector<vertex> cut(const std::vector<vertex>& poly, double level, bool keep_above) {
    std::vector<vertex> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const vertex& a = poly[i];
        const vertex& b = poly[(i + 1) % n];
        const bool ina = keep_above ? a.z >= level : a.z <= level;
        const bool inb = keep_above ? b.z >= level : b.z <= level;
        if (ina) out.push_back(a);
        if (ina != inb) {
            const double t = (level - a.z) / (b.z - a.z);
            out.push_back({{a.at.x + t * (b.at.x - a.at.x), a.at.y + t * (b.at.y - a.at.y)}, level});
        }
    }
    return out;
}

class contour_filler {
public:
    contour_filler(const float* levels, int n) : levels_(levels, levels + n), d_(detail::current_drawable()) {
        const auto& styles = st().pg.styles;
        for (int k = 0; k < n; ++k) {
            band_style b;
            if (auto it = styles.find(k + 1); it != styles.end() && it->second.coloured && it->second.a != 0) {
                b.filled = true;
                b.f = {it->second.a, it->second.b >= 1 && it->second.b <= 4 ? it->second.b : 2,
                       it->second.c >= 1 && it->second.c <= 4 ? it->second.c : 3};
                b.colour = it->second.colour1;
            }
            bands_.push_back(b);
        }
        pen_ = detail::current_pen(d_);
        pen_.line_type = 0;
        pen_.exclusive_or = false;
    }

    // Band of a value: -1 below the first level, k for levels[k] <= z < levels[k+1].
    int band(double z) const {
        return static_cast<int>(std::upper_bound(levels_.begin(), levels_.end(), z) - levels_.begin()) - 1;
    }

    // A sub-cell with corners a (x0, y0), b (x1, y0), c (x1, y1), e (x0, y1) in surface fractions.
    void cell(double x0, double x1, double y0, double y1, double za, double zb, double zc, double ze) {
        const int k = band(za);
        if (k == band(zb) && k == band(zc) && k == band(ze)) {
            if (run_open_ && run_band_ == k && run_y0_ == y0 && std::fabs(run_x1_ - x0) < 1e-12) {
                run_x1_ = x1;
                return;
            }
            flush();
            run_open_ = true;
            run_band_ = k;
            run_x0_ = x0;
            run_x1_ = x1;
            run_y0_ = y0;
            run_y1_ = y1;
            return;
        }
        flush();
        const vertex va{{x0, y0}, za}, vb{{x1, y0}, zb}, vc{{x1, y1}, zc}, ve{{x0, y1}, ze};
        const vertex centre{{0.5 * (x0 + x1), 0.5 * (y0 + y1)}, 0.25 * (za + zb + zc + ze)};
        triangle(va, vb, centre);
        triangle(vb, vc, centre);
        triangle(vc, ve, centre);
        triangle(ve, va, centre);
    }

    void flush() {
        if (!run_open_) return;
        run_open_ = false;
        if (run_band_ < 0 || !bands_[run_band_].filled) return;
        emit(run_band_, {{run_x0_, run_y0_}, {run_x1_, run_y0_}, {run_x1_, run_y1_}, {run_x0_, run_y1_}});
    }

private:
    void triangle(const vertex& a, const vertex& b, const vertex& c) {
        const double lo = std::min({a.z, b.z, c.z}), hi = std::max({a.z, b.z, c.z});
        const int k0 = std::max(0, band(lo)), k1 = band(hi);
        for (int k = k0; k <= k1; ++k) {
            if (!bands_[k].filled) continue;
            std::vector<vertex> poly = cut({a, b, c}, levels_[k], true);
            if (k + 1 < static_cast<int>(levels_.size()) && poly.size() >= 3) poly = cut(poly, levels_[k + 1], false);
            if (poly.size() < 3) continue;
            std::vector<point> pts;
            for (const auto& v : poly) pts.push_back(v.at);
            emit(k, std::move(pts));
        }
    }

    void emit(int k, std::vector<point> pts) {
        render::pen pen = pen_;
        pen.colour = bands_[k].colour;
        add_item(d_, render::polygon_item{std::move(pts), bands_[k].f, pen});
    }

    std::vector<double> levels_;
    std::vector<band_style> bands_;
    detail::drawable& d_;
    render::pen pen_;
    bool run_open_ = false;
    int run_band_ = 0;
    double run_x0_ = 0, run_x1_ = 0, run_y0_ = 0, run_y1_ = 0;
};

bool blank(double z) { return !std::isfinite(z) || z < -1.0e30; }

// Surface positions of the grid's columns and rows.
void grid_positions(const float* x, int nx, const float* y, int ny, std::vector<double>& sx, std::vector<double>& sy) {
    const auto& d = detail::current_drawable();
    const auto& p = st().pg;
    // A column or row at a position a logarithmic axis cannot take lies far outside.
    sx.resize(nx);
    sy.resize(ny);
    for (int i = 0; i < nx; ++i) sx[i] = detail::pg_to_surface(d, x[i], p.y1 > 0 ? p.y1 : 1).x;
    for (int j = 0; j < ny; ++j) sy[j] = detail::pg_to_surface(d, p.x1 > 0 ? p.x1 : 1, y[j]).y;
}

}  // namespace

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
    std::vector<double> sx, sy;
    grid_positions(x, nx, y, ny, sx, sy);
    contour_filler filler(levels, n);
    const int g = st().pg.granularity;
    auto at = [&](int i, int j) { return static_cast<double>(z[static_cast<size_t>(j) * nx + i]); };
    for (int j = 0; j + 1 < ny; ++j) {
        for (int t = 0; t < g; ++t) {
            const double v0 = static_cast<double>(t) / g, v1 = static_cast<double>(t + 1) / g;
            const double y0 = sy[j] + v0 * (sy[j + 1] - sy[j]), y1 = sy[j] + v1 * (sy[j + 1] - sy[j]);
            for (int i = 0; i + 1 < nx; ++i) {
                const double za = at(i, j), zb = at(i + 1, j), zc = at(i + 1, j + 1), ze = at(i, j + 1);
                if (blank(za) || blank(zb) || blank(zc) || blank(ze)) {
                    filler.flush();
                    continue;
                }
                // Bilinear values inside the cell for its sub-cells.
                auto value = [&](double u, double v) {
                    return (1 - u) * (1 - v) * za + u * (1 - v) * zb + u * v * zc + (1 - u) * v * ze;
                };
                for (int s = 0; s < g; ++s) {
                    const double u0 = static_cast<double>(s) / g, u1 = static_cast<double>(s + 1) / g;
                    const double x0 = sx[i] + u0 * (sx[i + 1] - sx[i]), x1 = sx[i] + u1 * (sx[i + 1] - sx[i]);
                    filler.cell(x0, x1, y0, y1, value(u0, v0), value(u1, v0), value(u1, v1), value(u0, v1));
                }
            }
            filler.flush();
        }
    }
}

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
        for (auto it = std::upper_bound(lv.begin(), lv.end(), lo); it != lv.end() && *it <= hi; ++it) {
            const double level = *it;
            point ends[2];
            int m = 0;
            const vertex* v[3] = {&a, &b, &c};
            for (int e = 0; e < 3; ++e) {
                const vertex& p = *v[e];
                const vertex& q = *v[(e + 1) % 3];
                if ((p.z >= level) == (q.z >= level)) continue;
                const double t = (level - p.z) / (q.z - p.z);
                if (m < 2) ends[m++] = {p.at.x + t * (q.at.x - p.at.x), p.at.y + t * (q.at.y - p.at.y)};
            }
            if (m == 2) add_item(d, render::line_item{ends[0], ends[1], pen});
        }
    };
    auto at = [&](int i, int j) { return static_cast<double>(z[static_cast<size_t>(j) * nx + i]); };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const double za = at(i, j), zb = at(i + 1, j), zc = at(i + 1, j + 1), ze = at(i, j + 1);
            if (blank(za) || blank(zb) || blank(zc) || blank(ze)) continue;
            const vertex va{{sx[i], sy[j]}, za}, vb{{sx[i + 1], sy[j]}, zb}, vc{{sx[i + 1], sy[j + 1]}, zc},
                ve{{sx[i], sy[j + 1]}, ze};
            const vertex centre{{0.5 * (sx[i] + sx[i + 1]), 0.5 * (sy[j] + sy[j + 1])}, 0.25 * (za + zb + zc + ze)};
            triangle(va, vb, centre);
            triangle(vb, vc, centre);
            triangle(vc, ve, centre);
            triangle(ve, va, centre);
        }
}

void pg_cell_colours(const int32_t* colours, int nx, int ny, const float* x, const float* y) {
    if (!colours || !x || !y || nx < 1 || ny < 1) {
        set_error(err_argument);
        return;
    }
    std::vector<double> sx, sy;
    grid_positions(x, nx, y, ny, sx, sy);
    auto& d = detail::current_drawable();
    const auto r = detail::plot_surface(d);
    // Cell edges half way between the nodes, half a spacing beyond the outer ones.
    auto edges = [](const std::vector<double>& s, double whole) {
        const size_t n = s.size();
        std::vector<double> e(n + 1);
        if (n == 1) {
            e[0] = s[0] - 0.5 * whole;
            e[1] = s[0] + 0.5 * whole;
            return e;
        }
        for (size_t i = 1; i < n; ++i) e[i] = 0.5 * (s[i - 1] + s[i]);
        e[0] = s[0] - 0.5 * (s[1] - s[0]);
        e[n] = s[n - 1] + 0.5 * (s[n - 1] - s[n - 2]);
        return e;
    };
    const auto ex = edges(sx, r.x2 - r.x1), ey = edges(sy, r.y2 - r.y1);
    render::pen pen = detail::current_pen(d);
    pen.line_type = 0;
    pen.exclusive_or = false;
    const render::fill solid{4, 2, 3};
    for (int j = 0; j < ny; ++j) {
        int i = 0;
        while (i < nx) {
            const int32_t c = colours[static_cast<size_t>(j) * nx + i];
            int k = i + 1;
            while (k < nx && colours[static_cast<size_t>(j) * nx + k] == c) ++k;
            if (c >= 0) {
                pen.colour = detail::colour_number(c);
                add_item(d, render::polygon_item{{{ex[i], ey[j]}, {ex[k], ey[j]}, {ex[k], ey[j + 1]}, {ex[i], ey[j + 1]}},
                                                 solid, pen});
            }
            i = k;
        }
    }
}

}  // namespace kit
