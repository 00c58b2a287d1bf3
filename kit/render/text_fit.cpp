#include "kit/render/text_fit.h"

#include "kit/render/angle.h"
#include "kit/render/raster.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace kit::render {

namespace {

// The cosine and sine of a text's turn, exact for the quarter turns (a
// text turned to read upwards has no horizontal extent along its reading
// direction, not one of 1e-16 of it).
std::pair<double, double> turn(double degrees) {
    const double q = degrees / 90;
    if (q == std::round(q)) {
        static const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const auto i = static_cast<size_t>(((static_cast<long long>(q) % 4) + 4) % 4);
        return {cs[i][0], cs[i][1]};
    }
    const double rad = radians(degrees);
    return {std::cos(rad), std::sin(rad)};
}

QRectF box_of(const text_shape& s, double k) {
    const auto [c, sn] = turn(s.angle);
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (double u : {s.ink.left() * s.sx * k, s.ink.right() * s.sx * k})
        for (double v : {s.ink.top(), s.ink.bottom()}) {
            const double x = s.anchor.x() + u * c + v * sn, y = s.anchor.y() - u * sn + v * c;
            x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        }
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// Pixels kept between a text and an edge, a frame line or another text
// (antialiasing reaches into the first).
constexpr double edge_gap = 3;
constexpr double text_gap = 1;
// Along its reading direction a text keeps about a space's width from the
// next one (a fraction of its ink's height): two numbers two pixels apart
// on one line read as one ("-0.010.01").
constexpr double word_gap = 0.4;

class fitter {
public:
    fitter(const display_list& list, int width, int height) : w_(width), h_(height) {
        // Frames (outlined rectangles: plot borders, panels) a text may sit in.
        for (const auto& it : list.items)
            if (const auto* r = std::get_if<rect_item>(&it); r && r->f.pattern != 4) frames_.push_back(px(r->r));
        // A page drawn in a window of another shape has its border inside
        // the surface: a frame that holds the other frames and nearly every
        // text (a log's last lines may show beside the page) is that border,
        // not a plot (its centred titles mark no point). A plot's frame has
        // its axis numbers and titles outside.
        std::vector<QPointF> anchors;
        for (const auto& it : list.items)
            if (const auto* t = std::get_if<text_item>(&it); t && !t->text.empty() && !t->p.exclusive_or)
                anchors.emplace_back(t->at.x * w_, (1 - t->at.y) * h_);
        for (const QRectF& f : frames_) {
            bool holds_frame = false;
            for (const QRectF& g : frames_) holds_frame = holds_frame || (g != f && f.contains(g));
            const auto held = std::count_if(anchors.begin(), anchors.end(), [&](const QPointF& a) { return f.contains(a); });
            const bool holds_texts = static_cast<double>(held) >= 0.9 * static_cast<double>(anchors.size());
            page_.push_back(holds_frame && holds_texts && !anchors.empty());
        }
    }

    // The text as it is drawn: moved, narrowed, shortened, or (false) left out.
    bool fit(text_item& t) {
        if (t.text.empty()) return true;
        const key k = key_of(t);
        if (auto it = done_.find(k); it != done_.end()) {
            if (it->second) t = *it->second;
            return it->second.has_value();
        }
        text_shape s = shape_of(t, w_, h_);
        if (t.p.exclusive_or || is_mark(t, s)) return true;  // stays put and stands in no one's way

        // Along its reading direction: back inside its frame, then inside the page.
        const double back = back_into_frame(t, s);
        if (back > 0) move(t, s, -back * turn(s.angle).first, back * turn(s.angle).second);
        const double k0 = narrowing(t, s);
        QRectF box = box_of(s, k0);
        // Off the page across its reading direction (a title above the top
        // edge): moved back onto it.
        const QPointF in = onto_page(box);
        if (!in.isNull()) {
            move(t, s, in.x(), in.y());
            box = box_of(s, k0);
        }

        if (collides(box, s)) {
            if (!move_clear(t, s, k0, box) && !shorten(t, s, k0, box)) {
                done_[k] = std::nullopt;
                return false;
            }
        }
        t.cell_width *= k0;
        boxes_.push_back(box.adjusted(-text_gap, -text_gap, text_gap, text_gap));
        done_[k] = t;
        return true;
    }

    // A cleared part of the surface takes the texts it covered with it.
    void clear(const rect& r) {
        const QRectF c = px(r);
        boxes_.erase(std::remove_if(boxes_.begin(), boxes_.end(), [&](const QRectF& b) { return c.intersects(b); }),
                     boxes_.end());
        done_.clear();
    }

private:
    using key = std::tuple<std::string, double, double, double, double, double, int, int, int, int, std::string>;
    static key key_of(const text_item& t) {
        return {t.text, t.at.x, t.at.y, t.angle, t.cell_width, t.cell_height, t.align, t.valign, t.family, t.style, t.face};
    }

    QRectF px(const rect& r) const { return QRectF(QPointF(r.x1 * w_, (1 - r.y2) * h_), QPointF(r.x2 * w_, (1 - r.y1) * h_)); }

    // The frame a point stands inside, the innermost; none when only the page's border holds it.
    std::optional<QRectF> plot_frame(const QPointF& p) const {
        std::optional<QRectF> best;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const QRectF& f = frames_[i];
            if (f.width() * f.height() > 0.9 * w_ * h_ || page_[i]) continue;
            if (!(p.x() > f.left() && p.x() < f.right() && p.y() > f.top() && p.y() < f.bottom())) continue;
            if (!best || f.width() * f.height() < best->width() * best->height()) best = f;
        }
        return best;
    }

    // A letter or sign centred on a point of a plot marks that point.
    bool is_mark(const text_item& t, const text_shape& s) const {
        return t.align == 1 && t.valign == 2 && plot_frame(s.anchor).has_value();
    }

    void move(text_item& t, text_shape& s, double dx, double dy) const {
        s.anchor += QPointF(dx, dy);
        t.at.x += dx / w_;
        t.at.y -= dy / h_;
    }

    // How far a left-aligned horizontal text that starts inside a frame and
    // reads past its far side moves back (no further than the frame's near side).
    double back_into_frame(const text_item& t, const text_shape& s) const {
        if (t.angle != 0 || t.align != 0) return 0;
        const QRectF ink = box_of(s, 1);
        const double gap = std::max(edge_gap, 0.3 * ink.height());
        double back = 0;
        for (const QRectF& f : frames_) {
            const double right = std::floor(f.right() - 0.5);  // the frame line's pixel column
            const bool inside = s.anchor.x() > f.left() && s.anchor.x() < right - gap && ink.top() < f.bottom() &&
                                ink.bottom() > f.top();
            if (!inside || ink.right() <= right - gap) continue;
            const double room = std::max(0.0, ink.left() - (f.left() + gap));
            back = std::max(back, std::min(ink.right() - (right - gap), room));
        }
        return back;
    }

    // The factor (at most 1) by which the glyph cell is narrowed so that the
    // ink ends inside the page and before the far side of a frame it starts
    // in. The text keeps its anchor and height.
    double narrowing(const text_item& t, const text_shape& s) const {
        const QRectF& ink = s.ink;
        if (ink.isEmpty()) return 1;
        const auto [c, sn] = turn(s.angle);
        const QPointF o = s.anchor;
        double k = 1;
        // A corner (u, v) of the ink is at o + k*u*(c, -sn) + v*(sn, c) on the
        // surface (y downward): linear in k, so each bound gives a largest k.
        auto bound = [&](double a, double b, double lo, double hi) {
            if (b > 1e-9 && a + k * b > hi) k = std::min(k, (hi - a) / b);
            if (b < -1e-9 && a + k * b < lo) k = std::min(k, (lo - a) / b);
        };
        for (double u : {ink.left() * s.sx, ink.right() * s.sx})
            for (double v : {ink.top(), ink.bottom()}) {
                bound(o.x() + v * sn, u * c, edge_gap, w_ - 1 - edge_gap);
                bound(o.y() + v * c, -u * sn, edge_gap, h_ - 1 - edge_gap);
            }
        if (t.angle == 0 && t.align == 0) {
            const double top = o.y() + ink.top(), bottom = o.y() + ink.bottom();
            const double gap = std::max(edge_gap, 0.3 * (ink.bottom() - ink.top()));
            for (const QRectF& f : frames_) {
                const double right = std::floor(f.right() - 0.5);
                const bool inside = o.x() > f.left() && o.x() < right - gap && top < f.bottom() && bottom > f.top();
                if (inside) bound(o.x(), ink.right() * s.sx, 0, right - gap);
            }
        }
        return std::clamp(k, 0.05, 1.0);
    }

    // The shift that brings a box inside the page, keeping the edge gap
    // (none where it is already inside or too large to fit).
    QPointF onto_page(const QRectF& b) const {
        auto axis = [](double lo, double hi, double size) {
            if (hi - lo > size - 2 * edge_gap) return 0.0;
            if (lo < edge_gap) return edge_gap - lo;
            if (hi > size - 1 - edge_gap) return size - 1 - edge_gap - hi;
            return 0.0;
        };
        return {axis(b.left(), b.right(), w_), axis(b.top(), b.bottom(), h_)};
    }

    bool collides(const QRectF& b, const text_shape& s) const {
        const auto [c, sn] = turn(s.angle);
        const double along = std::max(text_gap, word_gap * s.ink.height());
        const double gx = std::fabs(c) >= std::fabs(sn) ? along : text_gap;
        const double gy = std::fabs(c) >= std::fabs(sn) ? text_gap : along;
        const QRectF p = b.adjusted(-gx, -gy, gx, gy);
        return std::any_of(boxes_.begin(), boxes_.end(), [&](const QRectF& o) { return o.intersects(p); });
    }
    bool on_page(const QRectF& b) const { return b.left() >= 0 && b.top() >= 0 && b.right() <= w_ && b.bottom() <= h_; }

    // Across its reading direction, the nearest place clear of every earlier
    // text (downwards first), within a few text heights.
    bool move_clear(text_item& t, text_shape& s, double k, QRectF& box) const {
        const auto [c, sn] = turn(s.angle);
        const QPointF across(sn, c);
        const double reach = 2.5 * std::max(1.0, s.ink.height());
        for (double d = 1; d <= reach; d += 1)
            for (double sign : {1.0, -1.0}) {
                const QPointF step = across * (sign * d);
                const QRectF b = box.translated(step);
                if (!on_page(b) || collides(b, s)) continue;
                move(t, s, step.x(), step.y());
                box = box_of(s, k);
                return true;
            }
        return false;
    }

    // The text cut at its end (and marked "...") until it clears the others.
    bool shorten(text_item& t, text_shape& s, double k, QRectF& box) const {
        std::vector<size_t> cuts;  // character boundaries of the text
        for (size_t i = 1; i < t.text.size(); ++i)
            if ((static_cast<unsigned char>(t.text[i]) & 0xC0) != 0x80) cuts.push_back(i);
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
            text_item cut = t;
            cut.text = t.text.substr(0, *it) + "...";
            text_shape cs = shape_of(cut, w_, h_);
            const QRectF b = box_of(cs, k);
            if (!on_page(b) || collides(b, cs)) continue;
            t = cut;
            s = cs;
            box = b;
            return true;
        }
        return false;
    }

    double w_, h_;
    std::vector<QRectF> frames_;
    std::vector<bool> page_;  // per frame: the page's border
    std::vector<QRectF> boxes_;
    std::map<key, std::optional<text_item>> done_;
};

}  // namespace

text_shape shape_of(const text_item& t, int width, int height) {
    ensure_gui();
    text_shape s;
    QStringList fam;
    switch (t.family) {
        case 101: fam << "DejaVu Serif" << "serif"; break;
        case 103: fam << "DejaVu Sans Mono" << "monospace"; break;
        case 100:
            if (!t.face.empty()) fam << QString::fromStdString(t.face);
            fam << "DejaVu Sans" << "sans-serif";
            break;
        default: fam << "DejaVu Sans" << "sans-serif"; break;
    }
    s.font.setFamilies(fam);
    s.font.setStyleHint(t.family == 101 ? QFont::Serif : t.family == 103 ? QFont::Monospace : QFont::SansSerif);
    s.font.setItalic(t.style & 1);
    s.font.setBold(t.style & 2);
    const double want_h = std::max(1.0, t.cell_height * height);
    s.font.setPixelSize(100);
    const QFontMetricsF m100(s.font);
    s.font.setPixelSize(std::max(1, static_cast<int>(std::lround(want_h * 100 / m100.height()))));
    const QFontMetricsF m(s.font);
    const QString text = QString::fromUtf8(t.text.data(), static_cast<int>(t.text.size()));
    s.sx = 1;
    const double want_w = t.cell_width * width;
    if (want_w > 0 && m.averageCharWidth() > 0) s.sx = std::clamp(want_w / m.averageCharWidth(), 0.05, 20.0);
    const double tw = m.horizontalAdvance(text);
    s.offset = QPointF(t.align == 1 ? -tw / 2 : t.align == 2 ? -tw : 0,
                       t.valign == 1 ? m.ascent() : t.valign == 2 ? (m.ascent() - m.descent()) / 2 : -m.descent());
    s.ink = m.tightBoundingRect(text).translated(s.offset);
    s.anchor = QPointF(t.at.x * width, (1 - t.at.y) * height);
    s.angle = t.angle;
    return s;
}

text_box ink_box(const text_item& t, int width, int height) {
    const QRectF b = box_of(shape_of(t, width, height), 1);
    return {b.left(), b.top(), b.right(), b.bottom()};
}

display_list fit_texts(const display_list& list, int width, int height) {
    display_list out;
    out.background = list.background;
    out.items.reserve(list.items.size());
    fitter f(list, std::max(1, width), std::max(1, height));
    for (const auto& it : list.items) {
        if (const auto* c = std::get_if<clear_item>(&it)) {
            f.clear(c->area);
        } else if (const auto* t = std::get_if<text_item>(&it)) {
            text_item fitted = *t;
            if (!f.fit(fitted)) continue;
            out.items.emplace_back(std::move(fitted));
            continue;
        }
        out.items.push_back(it);
    }
    return out;
}

}  // namespace kit::render
