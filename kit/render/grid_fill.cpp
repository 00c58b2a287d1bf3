/*
 * Turns a grid item into colours at evenly spaced sample points, then into an image for a raster
 * painter. paint_grid limits the grid's bounds to whole pixels, asks sample_grid for one colour
 * per pixel centre and draws the result. sample_grid places columns and rows separately through
 * locate, so each axis is searched once rather than per pixel; its inner loop then looks up a cell
 * colour, or interpolates the corner values and finds their band. Points without a colour stay
 * no_fill and end up transparent.
 */
#include "kit/render/grid_fill.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kit::render {

namespace {

struct place {
    int i = -1;       // cell (bands: between nodes i and i+1; cells: around node i); -1 outside
    double f = 0;     // bands: fraction from node i to node i+1
};

bool blank(float z) { return !std::isfinite(z) || z < -1.0e30f; }

// Edges of node-centred cells: half way between nodes, half a spacing beyond the outer ones.
std::vector<double> cell_edges(const std::vector<double>& s) {
    // Needs at least one position; both callers test for that first. A single node has no spacing
    // to halve, so its cell is one surface unit wide. Nodes 0.2, 0.4, 0.8 give edges 0.1, 0.3,
    // 0.6, 1.0.
    const size_t n = s.size();
    std::vector<double> e(n + 1);
    if (n == 1) {
        e[0] = s[0] - 0.5;
        e[1] = s[0] + 0.5;
        return e;
    }
    for (size_t i = 1; i < n; ++i) e[i] = 0.5 * (s[i - 1] + s[i]);
    e[0] = s[0] - 0.5 * (s[1] - s[0]);
    e[n] = s[n - 1] + 0.5 * (s[n - 1] - s[n - 2]);
    return e;
}

// Where each sample point v = start + (k + 0.5) step falls among monotonic positions.
std::vector<place> locate(const std::vector<double>& pos, bool cells, double start, double step, int n) {
    std::vector<place> out(std::max(n, 0));
    std::vector<double> p = cells ? cell_edges(pos) : pos;
    if (p.size() < 2) return out;
    const double sign = p.back() >= p.front() ? 1 : -1;  // descending positions: search their negatives
    for (auto& v : p) v *= sign;
    for (int k = 0; k < n; ++k) {
        const double v = sign * (start + (k + 0.5) * step);
        if (v < p.front() || v > p.back()) continue;
        // The search finds the first position beyond v, so where positions repeat, the last of
        // them starts the interval. A point exactly on the last position would start an interval
        // past the end; the clamp puts it in the last one, normally with fraction 1.
        auto it = std::upper_bound(p.begin(), p.end(), v);
        int i = static_cast<int>(it - p.begin()) - 1;
        i = std::clamp(i, 0, static_cast<int>(p.size()) - 2);
        const double span = p[i + 1] - p[i];
        out[k] = {i, span > 0 ? (v - p[i]) / span : 0};
    }
    return out;
}

// The band value at (u, v) in a cell with corners a (0, 0), b (1, 0), c (1, 1), e (0, 1).
double cell_value(double a, double b, double c, double e, double u, double v) {
    // The triangles' formulas agree along the diagonals and all give m at the centre, so the value
    // has no jumps. With a 0, b 4, c 8, e 4, m is 4, and (0.5, 0.25) lies in the bottom triangle:
    // 0 + 4 * 0.5 + (8 - 0 - 4) * 0.25 = 3.
    const double m = 0.25 * (a + b + c + e);
    if (v <= u && v <= 1 - u) return a + (b - a) * u + (2 * m - a - b) * v;        // bottom
    if (v >= u && v >= 1 - u) return e + (c - e) * u + (2 * m - c - e) * (1 - v);  // top
    if (u >= v) return b + (c - b) * v + (2 * m - b - c) * (1 - u);                // right
    return a + (e - a) * v + (2 * m - a - e) * u;                                   // left
}

}  // namespace

std::vector<uint32_t> sample_grid(const grid_item& g, double x0, double dx, int cols, double y0, double dy, int rows) {
    std::vector<uint32_t> out(static_cast<size_t>(std::max(cols, 0)) * std::max(rows, 0), grid_item::no_fill);
    const size_t nodes = static_cast<size_t>(g.nx) * g.ny;
    if (g.nx < 1 || g.ny < 1 || g.x.size() != static_cast<size_t>(g.nx) || g.y.size() != static_cast<size_t>(g.ny))
        return out;
    if (g.cells ? g.colours.size() < nodes : (g.z.size() < nodes || g.nx < 2 || g.ny < 2)) return out;
    const auto px = locate(g.x, g.cells, x0, dx, cols);
    const auto py = locate(g.y, g.cells, y0, dy, rows);
    const int gran = std::clamp(g.granularity, 1, 16);
    for (int r = 0; r < rows; ++r) {
        const place& pj = py[r];
        if (pj.i < 0) continue;
        uint32_t* row = out.data() + static_cast<size_t>(r) * cols;
        for (int k = 0; k < cols; ++k) {
            const place& pi = px[k];
            if (pi.i < 0) continue;
            if (g.cells) {
                row[k] = g.colours[static_cast<size_t>(pj.i) * g.nx + pi.i];
                continue;
            }
            const size_t at = static_cast<size_t>(pj.i) * g.nx + pi.i;
            double a = g.z[at], b = g.z[at + 1], c = g.z[at + g.nx + 1], e = g.z[at + g.nx];
            if (blank(g.z[at]) || blank(g.z[at + 1]) || blank(g.z[at + g.nx + 1]) || blank(g.z[at + g.nx])) continue;
            double u = pi.f, v = pj.f;
            if (gran > 1) {  // the sub-cell's corners, bilinear in the cell
                // With gran 4, u = 0.3 falls in sub-cell 1, from 0.25 to 0.5, and becomes 0.3 * 4
                // - 1 = 0.2 within it. u = 1 would give sub-cell 4, hence the min.
                const int s = std::min(static_cast<int>(u * gran), gran - 1), t = std::min(static_cast<int>(v * gran), gran - 1);
                auto bil = [&](double uu, double vv) {
                    return (1 - uu) * (1 - vv) * a + uu * (1 - vv) * b + uu * vv * c + (1 - uu) * vv * e;
                };
                const double u0 = static_cast<double>(s) / gran, u1 = static_cast<double>(s + 1) / gran;
                const double v0 = static_cast<double>(t) / gran, v1 = static_cast<double>(t + 1) / gran;
                // bil reads a, b, c and e by reference, so the four new corners must be complete
                // before the old ones are overwritten.
                const double sa = bil(u0, v0), sb = bil(u1, v0), sc = bil(u1, v1), se = bil(u0, v1);
                a = sa;
                b = sb;
                c = sc;
                e = se;
                u = u * gran - s;
                v = v * gran - t;
            }
            const double z = cell_value(a, b, c, e, u, v);
            // A value on a level belongs to the band above it: with levels 0, 10, 20, z = 10 gives
            // band 1, and z = -5 gives band -1, left unfilled. From the last level up, a point is
            // filled only if colours has an entry for that band too.
            const int band = static_cast<int>(std::upper_bound(g.levels.begin(), g.levels.end(), z) - g.levels.begin()) - 1;
            if (band >= 0 && static_cast<size_t>(band) < g.colours.size()) row[k] = g.colours[band];
        }
    }
    return out;
}

rect grid_bounds(const grid_item& g) {
    if (g.x.empty() || g.y.empty()) return {0, 0, 0, 0};
    auto range = [&](const std::vector<double>& s, double& lo, double& hi) {
        const auto e = g.cells ? cell_edges(s) : s;
        lo = std::min(e.front(), e.back());
        hi = std::max(e.front(), e.back());
    };
    rect r;
    range(g.x, r.x1, r.x2);
    range(g.y, r.y1, r.y2);
    return r;
}

void paint_grid(QPainter& p, const grid_item& g, double w, double h, int row0, int row1) {
    rect b = grid_bounds(g);
    if (g.p.clip) {
        b.x1 = std::max(b.x1, g.p.clip->x1);
        b.y1 = std::max(b.y1, g.p.clip->y1);
        b.x2 = std::min(b.x2, g.p.clip->x2);
        b.y2 = std::min(b.y2, g.p.clip->y2);
    }
    const int c0 = std::clamp(static_cast<int>(std::floor(b.x1 * w)), 0, static_cast<int>(w));
    const int c1 = std::clamp(static_cast<int>(std::ceil(b.x2 * w)), 0, static_cast<int>(w));
    const int r0 = std::clamp(static_cast<int>(std::floor((1 - b.y2) * h)), std::max(row0, 0), static_cast<int>(h));
    const int r1 = std::clamp(static_cast<int>(std::ceil((1 - b.y1) * h)), 0, std::min(row1, static_cast<int>(h)));
    if (c1 <= c0 || r1 <= r0) return;
    const int cols = c1 - c0, rows = r1 - r0;
    // Rows run down the raster while y runs up, hence the negative step: with h = 100 and r0 = 20
    // the first row is sampled at 0.8 - 0.005 = 0.795.
    const auto s = sample_grid(g, c0 / w, 1 / w, cols, 1 - r0 / h, -1 / h, rows);
    QImage img(cols, rows, QImage::Format_ARGB32);
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(r));
        for (int k = 0; k < cols; ++k) {
            const uint32_t c = s[static_cast<size_t>(r) * cols + k];
            line[k] = c == grid_item::no_fill ? qRgba(0, 0, 0, 0) : qRgb(red_of(c), green_of(c), blue_of(c));
        }
    }
    p.drawImage(QPointF(c0, r0), img);
}

}  // namespace kit::render
