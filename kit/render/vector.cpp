/*
 * Turns display list items into polylines, polygons and texts for a vector device, already scaled
 * and clipped. replay_vector visits the items in list order, and a replayer overload for the
 * item's type scales its fractions to device units. Outlines and lines then go through stroke and
 * fills through area, which clip before they call the device, while a grid is sampled and sent as
 * rectangles. Each item works out its clip afresh from its own pen, so nothing carries over from
 * one item to the next. Two text helpers for numbers and character bytes stand at the end.
 */
#include "kit/render/vector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "kit/render/grid_fill.h"
#include "kit/render/numbers.h"

namespace kit::render {

namespace {

// Edges count as inside. A box may be inverted (x2 < x1 or y2 < y1) when two rectangles do not
// meet; contains is then false for every point, so callers can test a point without checking the
// box first.
struct box {
    double x1, y1, x2, y2;
    bool contains(vpoint p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
};

bool clip_segment(vpoint& a, vpoint& b, const box& c) { return render::clip_segment(a, b, c.x1, c.y1, c.x2, c.y2); }

// Sutherland-Hodgman against the four sides of the box.
std::vector<vpoint> clip_polygon(std::vector<vpoint> poly, const box& c) {
    // Keeps the part of poly on one side of a line. Each edge a-b, including the one from the last
    // corner back to the first, adds a when it is inside and the crossing point when its ends lie
    // on different sides, so a corner that is cut off is replaced by two points on the line.
    auto side = [&](auto inside, auto cross) {
        std::vector<vpoint> out;
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const vpoint a = poly[i], b = poly[(i + 1) % n];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto at_x = [](double x) {
        // The division is by a nonzero difference: a crossing is asked for when one end is inside
        // and the other is not, so the two x differ. The same holds for y in at_y.
        return [x](vpoint a, vpoint b) { return vpoint{x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)}; };
    };
    auto at_y = [](double y) {
        return [y](vpoint a, vpoint b) { return vpoint{a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y}; };
    };
    side([&](vpoint p) { return p.x >= c.x1; }, at_x(c.x1));
    if (poly.size() >= 3) side([&](vpoint p) { return p.x <= c.x2; }, at_x(c.x2));
    if (poly.size() >= 3) side([&](vpoint p) { return p.y >= c.y1; }, at_y(c.y1));
    if (poly.size() >= 3) side([&](vpoint p) { return p.y <= c.y2; }, at_y(c.y2));
    if (poly.size() < 3) poly.clear();
    return poly;
}

// One call operator for each item type, so that std::visit can pick by type. The device is held by
// reference and must outlive the replay.
class replayer {
public:
    replayer(double w, double h, vector_device& dev) : w_(w), h_(h), dev_(dev) {}

    void operator()(const clear_item& c) {
        const box b = to_box(c.area, box{0, 0, w_, h_});
        // A clear is a fill in the clear's own colour over its area, cut to the surface; no pen
        // and so no clip rectangle takes part.
        area({{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}}, fill{4, 2, 3}, c.colour, b);
    }

    void operator()(const line_item& l) { stroke({at(l.a), at(l.b)}, l.p, false); }

    void operator()(const polyline_item& l) {
        std::vector<vpoint> pts;
        for (const auto& p : l.points) pts.push_back(at(p));
        stroke(pts, l.p, false);
    }

    void operator()(const rect_item& r) {
        // The two given corners may come in any order: the four points still go round the
        // rectangle, and to_box is not needed here.
        const vpoint a = at({r.r.x1, r.r.y1}), b = at({r.r.x2, r.r.y2});
        shape({a, {b.x, a.y}, b, {a.x, b.y}}, r.f, r.p);
    }

    void operator()(const polygon_item& g) {
        std::vector<vpoint> pts;
        for (const auto& p : g.points) pts.push_back(at(p));
        shape(pts, g.f, g.p);
    }

    void operator()(const marker_item& m) {
        const box c = clip_of(m.p);
        const vpoint o = at(m.at);
        // The centre decides whether a marker is drawn at all. One whose centre is inside but
        // whose arms reach over the clip's edge is still cut there by stroke or area.
        if (!c.contains(o)) return;
        pen p = m.p;
        p.line_type = 0;
        // Half the size, measured against the height for both directions, so a marker keeps its
        // proportions on an oblong page: size 0.02 on a page 1000 units high gives r = 10.
        const double r = 0.5 * m.size * h_;
        auto pt = [&](double dx, double dy) { return vpoint{o.x + dx, o.y + dy}; };
        auto seg = [&](double x1, double y1, double x2, double y2) { stroke({pt(x1, y1), pt(x2, y2)}, p, false); };
        auto poly = [&](std::vector<vpoint> v, bool filled) {
            if (filled) area(v, fill{4, 2, 3}, p.colour, c);
            else stroke(v, p, true);
        };
        auto circle = [&](double rad) {
            std::vector<vpoint> v;
            for (int i = 0; i < 16; ++i) v.push_back(pt(rad * std::cos(i * M_PI / 8), rad * std::sin(i * M_PI / 8)));
            return v;
        };
        switch (m.type) {
            case 1:
                seg(-r, 0, r, 0);
                seg(0, -r, 0, r);
                break;
            case 2:
                seg(-r, -r, r, r);
                seg(-r, r, r, -r);
                break;
            case 3:
                seg(-r, 0, r, 0);
                seg(0, -r, 0, r);
                seg(-0.7 * r, -0.7 * r, 0.7 * r, 0.7 * r);
                seg(-0.7 * r, 0.7 * r, 0.7 * r, -0.7 * r);
                break;
            case 4:
            case 5: poly({pt(-r, -r), pt(r, -r), pt(r, r), pt(-r, r)}, m.type == 5); break;
            case 6:
            case 7: poly(circle(r), m.type == 7); break;
            case 8:
            case 9: poly({pt(0, r), pt(r, -r), pt(-r, -r)}, m.type == 9); break;
            case 10:
            case 11: poly({pt(0, r), pt(r, 0), pt(0, -r), pt(-r, 0)}, m.type == 11); break;
            case 12:
            case 13: poly({pt(-r, r), pt(r, r), pt(0, -r)}, m.type == 13); break;
            case 15: poly({pt(-0.2 * r, -0.2 * r), pt(0.2 * r, -0.2 * r), pt(0.2 * r, 0.2 * r), pt(-0.2 * r, 0.2 * r)}, true); break;
            case 14:
            default: poly(circle(0.4 * r), true); break;
        }
    }

    void operator()(const text_item& t) {
        if (t.text.empty()) return;
        const vpoint o = at(t.at);
        // A text is written whole or not at all, by its anchor. Its glyphs are not cut, so they
        // may reach past the clip rectangle.
        if (!clip_of(t.p).contains(o)) return;
        vtext v;
        v.at = o;
        v.text = to_latin1(t.text);
        v.face = t.face;
        v.family = t.family;
        v.style = t.style;
        v.cell_width = t.cell_width * w_;
        v.cell_height = t.cell_height * h_;
        v.align = t.align;
        v.valign = t.valign;
        v.angle = t.angle;
        v.colour = t.p.colour;
        dev_.text(v);
    }

    void operator()(const image_item&) {}

    // Sampled at about one device unit (at most four million samples); runs
    // of one colour along a row, and equal runs on following rows, become
    // one rectangle.
    void operator()(const grid_item& g) {
        const box c = clip_of(g.p);
        const box b = to_box(grid_bounds(g), c);
        // An empty box also covers a surface of zero width or height, so the divisions by w_ and
        // h_ below are reached with nonzero values.
        if (b.x2 <= b.x1 || b.y2 <= b.y1) return;
        double step = 1;
        const double area = (b.x2 - b.x1) * (b.y2 - b.y1);
        // An area of 8000 x 2000 units is 16 million, so step becomes 2 and the grid is sampled
        // 4000 x 1000 times.
        if (area > 4e6) step = std::sqrt(area / 4e6);
        const int cols = std::max(1, static_cast<int>(std::ceil((b.x2 - b.x1) / step)));
        const int rows = std::max(1, static_cast<int>(std::ceil((b.y2 - b.y1) / step)));
        // The step is fitted to the rounded-up counts so that the samples fill the box exactly: a
        // width of 10.5 gives 11 columns of about 0.955 units.
        const double sx = (b.x2 - b.x1) / cols, sy = (b.y2 - b.y1) / rows;
        const auto s = sample_grid(g, b.x1 / w_, sx / w_, cols, b.y1 / h_, sy / h_, rows);
        using run = std::tuple<int, int, uint32_t>;  // first and last + 1 sample, colour
        std::map<run, int> open;                     // runs still growing upwards, with their first row
        auto emit = [&](const run& r, int r0, int r1) {
            const double x1 = b.x1 + std::get<0>(r) * sx, x2 = b.x1 + std::get<1>(r) * sx;
            const double y1 = b.y1 + r0 * sy, y2 = b.y1 + r1 * sy;
            dev_.polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, fill{4, 2, 3}, std::get<2>(r));
        };
        // One pass more than there are rows: the last reads no samples and leaves next empty, so
        // every run still open is emitted.
        for (int r = 0; r <= rows; ++r) {
            std::map<run, int> next;
            for (int k = 0; r < rows && k < cols;) {
                const uint32_t colour = s[static_cast<size_t>(r) * cols + k];
                int e = k + 1;
                while (e < cols && s[static_cast<size_t>(r) * cols + e] == colour) ++e;
                // Samples without a fill make no rectangle, so whatever was drawn earlier stays
                // visible there.
                if (colour != grid_item::no_fill) {
                    const run key{k, e, colour};
                    auto it = open.find(key);
                    // A run continues when its first sample, end and colour all match one in the
                    // row before, and it then keeps its first row. A run one sample longer is a
                    // new key and starts a new rectangle.
                    next[key] = it == open.end() ? r : it->second;
                }
                k = e;
            }
            // Runs not found again in this row end below it. One seen in rows 5, 6 and 7 but not
            // in 8 is emitted with r0 = 5 and r = 8, as a single rectangle three rows high. This
            // must come before open is replaced.
            for (const auto& [key, r0] : open)
                if (!next.count(key)) emit(key, r0, r);
            open = std::move(next);
        }
    }

private:
    // The fractions run upward like the device's y, so there is no flip here, unlike on a pixel
    // surface.
    vpoint at(point p) const { return {p.x * w_, p.y * h_}; }

    // Puts the corners in order, scales them and cuts them to within. Where the two do not meet
    // the result is inverted: x from 0.8 to 0.9 on a width of 100, within 0 to 50, gives x1 = 80
    // and x2 = 50. Callers rely on this to recognise an empty clip.
    box to_box(const rect& r, const box& within) const {
        return {std::max(std::min(r.x1, r.x2) * w_, within.x1), std::max(std::min(r.y1, r.y2) * h_, within.y1),
                std::min(std::max(r.x1, r.x2) * w_, within.x2), std::min(std::max(r.y1, r.y2) * h_, within.y2)};
    }

    box clip_of(const pen& p) const {
        const box page{0, 0, w_, h_};
        return p.clip ? to_box(*p.clip, page) : page;
    }

    // A line through the points (closed when asked), cut into the pieces inside the clip.
    void stroke(std::vector<vpoint> pts, const pen& p, bool closed) {
        if (pts.size() < 2) return;
        if (closed) pts.push_back(pts.front());
        const box c = clip_of(p);
        if (c.x2 < c.x1 || c.y2 < c.y1) return;
        std::vector<vpoint> run;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            vpoint a = pts[i], b = pts[i + 1];
            if (!clip_segment(a, b, c)) {
                if (run.size() >= 2) dev_.polyline(run, p);
                run.clear();
                continue;
            }
            // After a segment is cut at its end, the next one starts from the original point,
            // which differs from the run's last point, so the line is broken there. The comparison
            // is exact; on any difference the run so far is sent and a new one begun.
            const bool joins = !run.empty() && run.back().x == a.x && run.back().y == a.y;
            if (!joins) {
                if (run.size() >= 2) dev_.polyline(run, p);
                run = {a};
            }
            run.push_back(b);
        }
        if (run.size() >= 2) dev_.polyline(run, p);
    }

    void area(std::vector<vpoint> pts, const fill& f, rgb colour, const box& c) {
        if (c.x2 < c.x1 || c.y2 < c.y1) return;
        pts = clip_polygon(std::move(pts), c);
        if (!pts.empty()) dev_.polygon(pts, f, colour);
    }

    // Pattern 0 gives the outline alone, 4 the fill alone, and other patterns both, with the
    // outline last so that it lies on top. The outline is made from the unclipped points: stroking
    // the clipped polygon would draw a line along the clip's edge.
    void shape(const std::vector<vpoint>& pts, const fill& f, const pen& p) {
        if (pts.size() < 3) return;
        if (f.pattern != 0) area(pts, f, p.colour, clip_of(p));
        if (f.pattern != 4) stroke(pts, p, true);
    }

    double w_, h_;
    vector_device& dev_;
};

}  // namespace

// Points of the segment are a + t(b - a), and each side of the rectangle narrows the range t0..t1.
// From (0,5) to (10,5) with x limits 2 and 6, the left side gives t0 = 0.2 and the right t1 = 0.6,
// so the ends become (2,5) and (6,5). A segment that touches at one point still counts, with both
// ends equal. On false a and b are left as they were.
bool clip_segment(vpoint& a, vpoint& b, double x1, double y1, double x2, double y2) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x1, x2 - a.x, a.y - y1, y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: there is no crossing to compute, and the segment is either wholly
        // beyond the side or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are measured from the original start, so it is saved before a is overwritten.
    const vpoint a0 = a;
    a = {a0.x + t0 * dx, a0.y + t0 * dy};
    b = {a0.x + t1 * dx, a0.y + t1 * dy};
    return true;
}

void replay_vector(const display_list& list, double width, double height, vector_device& dev) {
    replayer r(width, height, dev);
    for (const auto& it : list.items) std::visit(r, it);
}

std::string decimal_text(double v, int decimals) {
    std::string s = fixed_text(v, std::clamp(decimals, 0, 12));
    // Zeros are stripped only behind a decimal point; without this test "100" would become "1".
    // "2.500" becomes "2.5", and "3.00" becomes "3." and then "3".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // Checked after the stripping, since a small negative value written as "-0.00" has become "-0"
    // by now.
    if (s == "-0") s = "0";
    return s;
}

std::string to_latin1(std::string_view text) {
    // Windows-1252 places of the characters it has beyond Latin-1.
    static const struct {
        char32_t code;
        unsigned char byte;
    } extra[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
                 {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
                 {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
                 {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
                 {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte. The bytes C3 A9 have length 2 and give 3 << 6 | 0x29 = 0xE9,
        // one output byte.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = len > 0 && i + len <= text.size();
        char32_t code = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; valid && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            code = code << 6 | (cc & 0x3F);
        }
        if (!valid) {
            // Not UTF-8: the whole text is taken as Latin-1 bytes.
            return std::string(text);
        }
        i += len;
        // Codes 0x80 to 0x9F are held back because Windows-1252 uses those bytes for other
        // characters. They are not in the table either, so they end as '?', while 0x2026 is found
        // there and becomes 0x85.
        if (code < 0x100 && !(code >= 0x80 && code < 0xA0)) {
            out += static_cast<char>(code);
            continue;
        }
        char b = '?';
        for (const auto& e : extra)
            if (e.code == code) b = static_cast<char>(e.byte);
        out += b;
    }
    return out;
}

}  // namespace kit::render
