/*
 * Lays out dialogs in two stages. The first plans a box in dialog units for each control, keeping
 * the template's geometry where it has some and otherwise stacking the controls in rows with
 * aligned columns. The second, elastic_layout, takes unit boxes with the pixels their contents
 * need, and solves the horizontal and vertical axes independently: its constructor collects needs
 * and growing spans and solves each axis once, and place then maps the boxes to pixels for a given
 * host size. Boxes stay in the order of the controls or entries they belong to, so callers can
 * match them by index.
 */
#include "kit/core/dialog_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kit {

namespace {

// Dialog units: a character is about 4 units across and 8 down.
constexpr double margin = 7, gap = 4, row_gap = 4, button_gap = 6;

bool is_button(control_kind k) { return k == control_kind::push_button || k == control_kind::default_button; }

bool names_a_row(control_kind k) {
    return k == control_kind::static_text || k == control_kind::centred_text || k == control_kind::check_box ||
           k == control_kind::radio;
}

// Controls that, last on their row, reach to the right edge of the widest row.
bool fills_row(control_kind k) {
    return k == control_kind::edit || k == control_kind::grid || k == control_kind::list_box ||
           k == control_kind::trackbar || k == control_kind::tab || k == control_kind::bitmap;
}

// Counts characters at 4 units each. "&Save" gives 16, as the mark is skipped; in "A&&B" the first
// ampersand counts and the second is skipped, giving 12.
double text_units(const std::string& s) {
    double n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;  // an access letter's mark
        if ((ch & 0xC0) == 0x80) continue;                                // inside a UTF-8 character
        ++n;
    }
    return 4 * n;
}

// Gives a size in dialog units by kind of control; a positive width or height in the template then
// replaces it.
unit_box natural_size(const dialog_template& t, const control_template& c) {
    unit_box b;
    switch (c.kind) {
        case control_kind::static_text:
        case control_kind::centred_text:
            b.w = std::max(4.0, text_units(c.text) + 2);
            b.h = 8;
            break;
        case control_kind::group_box:
            b.w = text_units(c.text) + 16;
            b.h = 10;
            break;
        case control_kind::edit:
            b.w = 140;
            b.h = 12;
            break;
        case control_kind::integer:
        case control_kind::real:
        case control_kind::double_real:
            b.w = 64;
            b.h = 12;
            break;
        case control_kind::spin:
            b.w = 40;
            b.h = 12;
            break;
        case control_kind::combo: {
            double longest = 40;
            for (const auto& it : c.items) longest = std::max(longest, text_units(it));
            b.w = longest + 20;
            b.h = 12;
            break;
        }
        case control_kind::list_box:
            b.w = 120;
            b.h = 48;
            break;
        case control_kind::check_box:
        case control_kind::radio:
            b.w = text_units(c.text) + 14;
            b.h = 10;
            break;
        case control_kind::trackbar:
            b.w = 100;
            b.h = 16;
            break;
        // Each column counts for at least 8 units and the total stops at 400. The height shows
        // between 2 and 6 rows: a grid of 10 rows gets 6 * 10 + 14 = 74.
        case control_kind::grid: {
            double w = 24;
            if (!c.columns.empty()) {
                for (const auto& col : c.columns) w += std::max(8, col.width);
            } else if (const dialog_template* ct = find_dialog(t.owner, c.column_template)) {
                for (const auto& col : ct->controls) w += std::max(8, col.w);
            } else {
                w += 120;
            }
            b.w = std::min(w, 400.0);
            b.h = std::min(std::max(c.rows, 2), 6) * 10 + 14;
            break;
        }
        // The tab must hold its largest page, so width and height are taken separately over the
        // pages found; a page without a template is passed over.
        case control_kind::tab: {
            double w = 100, h = 60;
            for (int page : c.pages)
                if (const dialog_template* pt = find_dialog(t.owner, page)) {
                    w = std::max(w, static_cast<double>(pt->width));
                    h = std::max(h, static_cast<double>(pt->height));
                }
            b.w = w + 8;
            b.h = h + 16;
            break;
        }
        case control_kind::bitmap:
            b.w = 100;
            b.h = 60;
            break;
        case control_kind::push_button:
        case control_kind::default_button:
            b.w = std::max(50.0, text_units(c.text) + 12);
            b.h = 14;
            break;
    }
    if (c.w > 0) b.w = c.w;
    // A drop-down list keeps its 12 units, because the template's height includes the open list.
    if (c.h > 0 && c.kind != control_kind::combo) b.h = c.h;
    return b;
}

// Keeps the template's positions and fills in just the missing sizes. The plan grows past the
// template's own width and height where a control would stick out.
unit_plan placed_plan(const dialog_template& t) {
    unit_plan p;
    p.width = t.width;
    p.height = t.height;
    for (const auto& c : t.controls) {
        unit_box b{static_cast<double>(c.x), static_cast<double>(c.y), static_cast<double>(c.w),
                   static_cast<double>(c.h)};
        if (b.w <= 0 || b.h <= 0) {
            const unit_box n = natural_size(t, c);
            if (b.w <= 0) b.w = n.w;
            if (b.h <= 0) b.h = n.h;
        }
        // The template's height of a drop-down list includes its open list.
        if (c.kind == control_kind::combo && b.h > 16) b.h = 12;
        p.width = std::max(p.width, b.x + b.w);
        p.height = std::max(p.height, b.y + b.h);
        p.boxes.push_back(b);
    }
    return p;
}

// The items are indices into the template's controls, so the boxes can be written back in template
// order.
struct row {
    std::vector<size_t> items;
    int first_column = 0;  // table rows: the column of items[0]; -1 a free row
};

// Works in passes: group the controls into rows, derive column widths, set x and the right edge,
// then set y. The right edge must be known before the last controls are stretched and the exit
// buttons aligned to it.
unit_plan plain_plan(const dialog_template& t) {
    const auto& cs = t.controls;
    const size_t n = cs.size();
    std::vector<unit_box> size(n);
    for (size_t i = 0; i < n; ++i) size[i] = natural_size(t, cs[i]);

    // The exit buttons go to a row of their own at the bottom.
    auto exit_button = [&](size_t i) {
        const auto& c = cs[i];
        // A button flagged to stand beside another control stays in that control's row, even when
        // it is the default or cancel button.
        if (!is_button(c.kind) || (c.flags & ctl_beside)) return false;
        return c.kind == control_kind::default_button || c.id == t.default_button || c.id == t.cancel_button;
    };

    std::vector<row> rows;
    std::vector<size_t> buttons;
    for (size_t i = 0; i < n; ++i) {
        if (exit_button(i)) {
            buttons.push_back(i);
            continue;
        }
        // With no row yet there is nothing to stand beside, so such a control opens a row itself.
        if ((cs[i].flags & ctl_beside) && !rows.empty()) {
            rows.back().items.push_back(i);
            continue;
        }
        row r;
        r.items.push_back(i);
        // A label and the field it names.
        const bool pair = (cs[i].kind == control_kind::static_text || cs[i].kind == control_kind::centred_text) &&
                          i + 1 < n && takes_label(cs[i + 1].kind) && !(cs[i + 1].flags & ctl_beside) &&
                          !exit_button(i + 1);
        // Advancing i here consumes the field, which would otherwise start a second row of its
        // own.
        if (pair) r.items.push_back(++i);
        rows.push_back(std::move(r));
    }
    // A label with something after it starts in column 0. A row that opens with a field starts in
    // column 1, so that it lines up under the fields of labelled rows. Other rows are free and
    // ignore the columns.
    for (auto& r : rows) {
        const control_kind k = cs[r.items[0]].kind;
        if (names_a_row(k) && r.items.size() > 1) r.first_column = 0;
        else if (takes_label(k)) r.first_column = 1;
        else r.first_column = -1;
    }

    // Column widths from the controls that have others after them on their row.
    std::vector<double> colw;
    for (const auto& r : rows) {
        if (r.first_column < 0) continue;
        // The last control of a row is left out: nothing follows it, so a wide one need not push
        // the next column to the right.
        for (size_t k = 0; k + 1 < r.items.size(); ++k) {
            const size_t c = static_cast<size_t>(r.first_column) + k;
            if (colw.size() <= c) colw.resize(c + 1, 0);
            colw[c] = std::max(colw[c], size[r.items[k]].w);
        }
    }
    // Two more entries than widths, so that a lone field in column 1 finds a start even when no
    // row gave a width; it then sits at the margin.
    std::vector<double> colx(colw.size() + 2, margin);
    // Widths 50 and 80 give starts at 7, 61 and 145. A column without width takes no gap either.
    for (size_t c = 0; c < colw.size(); ++c) colx[c + 1] = colx[c] + (colw[c] > 0 ? colw[c] + gap : 0);
    colx.back() = colx[colx.size() - 2];

    unit_plan p;
    p.boxes.resize(n);
    double right = t.width > 0 ? t.width - margin : 0;
    for (const auto& r : rows) {
        double x = margin;
        for (size_t k = 0; k < r.items.size(); ++k) {
            const size_t i = r.items[k];
            if (r.first_column >= 0) {
                const size_t c = static_cast<size_t>(r.first_column) + k;
                x = std::max(x, c < colx.size() ? colx[c] : colx.back());
            }
            p.boxes[i] = {x, 0, size[i].w, size[i].h};
            x += size[i].w + gap;
        }
        // x already includes the gap after the last control, which is taken off again.
        right = std::max(right, x - gap);
    }
    double buttons_w = 0;
    for (size_t i : buttons) buttons_w += size[i].w + button_gap;
    // The row of exit buttons can also be the widest; right must cover it, or the right-aligned
    // buttons would start left of the margin.
    right = std::max(right, margin + buttons_w - button_gap);

    double y = margin;
    for (const auto& r : rows) {
        const size_t last = r.items.back();
        if (fills_row(cs[last].kind)) p.boxes[last].w = std::max(p.boxes[last].w, right - p.boxes[last].x);
        double h = 0;
        for (size_t i : r.items) h = std::max(h, p.boxes[i].h);
        // Centres each control in its row: a label 8 high beside a field 12 high sits 2 units
        // lower.
        for (size_t i : r.items) p.boxes[i].y = y + (h - p.boxes[i].h) / 2;
        y += h + row_gap;
    }
    if (!buttons.empty()) {
        // A second gap sets the exit buttons apart, 8 units below the last row instead of 4.
        y += row_gap;
        double x = right - (buttons_w - button_gap);
        for (size_t i : buttons) {
            p.boxes[i] = {x, y, size[i].w, size[i].h};
            x += size[i].w + button_gap;
        }
        y += 14 + row_gap;
    }
    p.width = std::max(static_cast<double>(t.width), right + margin);
    // Replaces the gap after the last row by the margin. One row 12 high ends with y at 7 + 12 + 4
    // = 23, so the height is 26.
    p.height = std::max(static_cast<double>(t.height), y - row_gap + margin);
    return p;
}

}  // namespace

// A single control with both sizes set is enough to take the template's positions for the whole
// dialog, including controls whose sizes are missing.
bool has_geometry(const dialog_template& t) {
    return std::any_of(t.controls.begin(), t.controls.end(), [](const control_template& c) { return c.w > 0 && c.h > 0; });
}

unit_plan dialog_plan(const dialog_template& t) { return has_geometry(t) ? placed_plan(t) : plain_plan(t); }

// ---- elastic layout ----

void elastic_layout::axis::need(double a, double b, double pixels) { needs_.push_back({a, b, pixels}); }
// Marks a span that may take extra room. It asks for no pixels, so the 0 is a filler; solve uses
// just the two ends.
void elastic_layout::axis::grow(double a, double b) { grows_.push_back({a, b, 0}); }

// Turns the collected spans into breakpoints with least pixel positions and growth weights, which
// at then reads. Spans added afterwards have no effect until it runs again.
void elastic_layout::axis::solve(double per_unit, double extent) {
    t_ = {0, extent};
    for (const auto* list : {&needs_, &grows_})
        for (const auto& s : *list) {
            t_.push_back(s.a);
            t_.push_back(s.b);
        }
    if (room_at_ >= 0) t_.push_back(room_at_);
    std::sort(t_.begin(), t_.end());
    // Ends that differ by rounding alone become one breakpoint; index searches with the same
    // tolerance so that it finds the one that was kept.
    t_.erase(std::unique(t_.begin(), t_.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }), t_.end());
    auto index = [&](double v) {
        return static_cast<size_t>(std::lower_bound(t_.begin(), t_.end(), v - 1e-9) - t_.begin());
    };
    // Longest paths in a chain: each breakpoint lies at least its units
    // after the one before, and each need's far end at least its pixels
    // after its near end.
    std::vector<std::vector<std::pair<size_t, double>>> ends(t_.size());
    for (const auto& s : needs_) {
        const size_t ia = index(s.a), ib = index(s.b);
        // A span whose ends fall on one breakpoint is dropped, since no distance can be stretched
        // for it.
        if (ib > ia) ends[ib].emplace_back(ia, s.pixels);
    }
    pos_.assign(t_.size(), 0);
    pos_[0] = t_[0] * per_unit;
    // One pass from left to right is enough, because a need points back to an earlier breakpoint.
    // With 2 pixels a unit, breakpoints 0, 10 and 40 and a need of 90 from 10 to 40, the positions
    // become 0, 20 and max(80, 110) = 110.
    for (size_t i = 1; i < t_.size(); ++i) {
        double p = pos_[i - 1] + per_unit * (t_[i] - t_[i - 1]);
        for (const auto& [ia, pixels] : ends[i]) p = std::max(p, pos_[ia] + pixels);
        pos_[i] = p;
    }
    weight_.assign(t_.size(), 0);  // weight_[i]: of the interval from t_[i] to t_[i+1]
    total_weight_ = 0;
    for (size_t i = 0; i + 1 < t_.size(); ++i) {
        // Breakpoints include both ends of each growing span, so an interval is either covered
        // whole or not at all. Overlapping growers count it once.
        const bool grows = std::any_of(grows_.begin(), grows_.end(), [&](const span& s) {
            return s.a <= t_[i] + 1e-9 && s.b >= t_[i + 1] - 1e-9;
        });
        if (grows) weight_[i] = t_[i + 1] - t_[i];
        total_weight_ += weight_[i];
    }
}

// Maps a unit coordinate to pixels when the host has extra pixels beyond the least size. Within an
// interval it interpolates; past the last breakpoint it stays at the last position.
double elastic_layout::axis::at(double t, double extra) const {
    if (t_.empty()) return 0;
    size_t i = static_cast<size_t>(std::upper_bound(t_.begin(), t_.end(), t + 1e-9) - t_.begin());
    i = i == 0 ? 0 : i - 1;
    double base = pos_[i], before = 0;
    for (size_t k = 0; k < i; ++k) before += weight_[k];
    // In the example of solve, 25 lies halfway from 10 to 40 and gives 20 + 45 = 65. If that
    // interval alone grows, 30 extra pixels add 15, giving 80.
    if (i + 1 < t_.size() && t > t_[i]) {
        const double f = (t - t_[i]) / (t_[i + 1] - t_[i]);
        base += f * (pos_[i + 1] - pos_[i]);
        before += f * weight_[i];
    }
    double share = 0;
    // Extra room is shared by the growing weight to the left of t. With no weight at all it goes
    // in at the room point, moving everything from there on and leaving the rest in place.
    if (total_weight_ > 0) share = extra * before / total_weight_;
    else if (room_at_ >= 0 && t >= room_at_ - 1e-9) share = extra;
    return base + share;
}

namespace {

// Boxes that merely touch do not meet: one from 0 to 10 and one from 10 to 20 are on different
// rows.
bool rows_meet(const unit_box& p, const unit_box& q) { return p.y < q.y + q.h - 1e-9 && q.y < p.y + p.h - 1e-9; }
// Edges may coincide, so a control flush with its frame still counts as inside.
bool holds(const unit_box& f, const unit_box& c) {
    return c.x >= f.x - 1e-9 && c.y >= f.y - 1e-9 && c.x + c.w <= f.x + f.w + 1e-9 && c.y + c.h <= f.y + f.h + 1e-9;
}

}  // namespace

// Finds how far each entry may reach to the right, turns that into needs on both axes and solves
// them. Both units-to-pixels factors must suit the units of the entries' boxes.
elastic_layout::elastic_layout(std::vector<layout_entry> entries, double extent_w, double extent_h, double across,
                               double down)
    : entries_(std::move(entries)), across_(across), down_(down) {
    const size_t n = entries_.size();
    const double least_gap = 3;  // pixels between a control and the next on its row
    // The last control of a row reaches to the right edge of the widest row
    // (the dialog's margin stays free), where controls that fill their row end.
    double content_right = 0;
    for (const auto& e : entries_) content_right = std::max(content_right, e.at.x + e.at.w);
    reach_.assign(n, content_right);
    gap_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const layout_entry& e = entries_[i];
        const double b = e.at.x + e.at.w;
        bool bounded = false;
        if (!e.frame) {
            for (size_t j = 0; j < n; ++j) {
                const layout_entry& o = entries_[j];
                if (j == i) continue;
                // The frame it sits in bounds it; so does the next control on its row.
                double edge = -1;
                if (o.frame) {
                    if (holds(o.at, e.at)) edge = o.at.x + o.at.w;
                } else if (o.at.x > e.at.x + 1e-9 && rows_meet(e.at, o.at)) {
                    edge = o.at.x;
                }
                // The nearest edge wins. An edge equal to the content's right side changes
                // nothing, so that entry keeps a gap of 0.
                if (edge >= 0 && edge < reach_[i]) {
                    reach_[i] = edge;
                    bounded = true;
                }
            }
        }
        // The planned distance is kept in pixels: an end at 96 before an edge at 100, at 2 pixels
        // a unit, gives 8. Where boxes overlap the distance is negative and the least gap applies.
        gap_[i] = bounded ? std::max(least_gap, (reach_[i] - b) * across) : 0.0;
        if (e.frame) {
            reach_[i] = b;
            gap_[i] = 0;
        }
        // The need runs to the neighbour's edge and not to the control's own end, so a control may
        // use the free space beside it before it pushes the neighbour away.
        x_.need(e.at.x, reach_[i], e.need_w + gap_[i] + 1);  // a pixel more against rounding
        // Growth covers the control's own span, so the space after it does not widen by itself.
        if (e.grow_x) x_.grow(e.at.x, b);
        // The small floor keeps an entry of zero height from collapsing to one breakpoint, where
        // solve would drop its need.
        y_.need(e.at.y, e.at.y + std::max(e.at.h, 1e-3), e.need_h + 1);
        if (e.grow_y) y_.grow(e.at.y, e.at.y + e.at.h);
    }
    // Without a control that grows down, a taller host's room goes above the
    // row of exit buttons at the bottom (when there is one).
    double lowest_other = 0;
    // Exit buttons count as a bottom row just when they start below everything else; room inserted
    // higher up would tear other rows apart.
    for (const auto& e : entries_)
        if (!e.bottom_row) lowest_other = std::max(lowest_other, e.at.y + e.at.h);
    double room = -1;
    for (const auto& e : entries_)
        if (e.bottom_row && e.at.y >= lowest_other - 1e-9) room = room < 0 ? e.at.y : std::min(room, e.at.y);
    // Must come before solve, which makes the room point a breakpoint.
    if (room >= 0) y_.insert_room_at(room);
    x_.solve(across, extent_w);
    y_.solve(down, extent_h);
}

// The tolerance keeps a least size of 200.0000001 from becoming 201.
int elastic_layout::min_width() const { return static_cast<int>(std::ceil(x_.least() - 1e-6)); }
int elastic_layout::min_height() const { return static_cast<int>(std::ceil(y_.least() - 1e-6)); }

std::vector<pixel_box> elastic_layout::place(int width, int height) const {
    // A host smaller than the least size gets no negative extra: the boxes keep their least layout
    // and may extend past the host.
    const double ex = std::max(0, width - min_width()), ey = std::max(0, height - min_height());
    std::vector<pixel_box> out;
    out.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const layout_entry& e = entries_[i];
        pixel_box b;
        // Across: its span, or what it needs (at least its units' worth),
        // reaching no further than the room before the next control. A
        // growing control wider than its span still takes its share of a
        // larger host's room.
        const double xa = x_.at(e.at.x, ex), xb = x_.at(e.at.x + e.at.w, ex);
        // The difference between the span now and at the least size is the control's share of the
        // extra room.
        const double span = xb - xa, span0 = x_.at(e.at.x + e.at.w, 0) - x_.at(e.at.x, 0);
        const double room = x_.at(reach_[i], ex) - gap_[i] - xa;
        // A growing control that needs 120 pixels, with a span of 100 grown to 150, gets 120 + 50
        // = 170, if the room allows. One that does not grow keeps its need or its units' worth.
        double w = e.grow_x || e.frame ? std::max(span0, e.need_w) + (span - span0)
                                       : std::max(e.need_w, e.at.w * across_);
        w = std::max(0.0, std::min(w, room));
        const double x = e.centre_x && w < span ? xa + (span - w) / 2 : xa;
        b.x = static_cast<int>(std::lround(x));
        // The right edge is limited after x is rounded: with xa at 10.6 and a room of 50 it may
        // not pass 60, so from x = 11 the width is at most 49.
        b.w = std::max(0, std::min(static_cast<int>(std::ceil(w - 1e-6)),
                                   static_cast<int>(std::floor(xa + room + 1e-6)) - b.x));
        // Down: its rows, all of them for a control that grows, else what it
        // needs centred in them.
        const double ya = y_.at(e.at.y, ey), yb = y_.at(e.at.y + e.at.h, ey);
        // Rounds the two edges and takes the height from them, so that boxes sharing an edge meet
        // without a gap or an overlap.
        const int top = static_cast<int>(std::lround(ya)), bottom = static_cast<int>(std::lround(yb));
        if (e.grow_y || e.frame) {
            b.y = top;
            b.h = std::max(0, bottom - top);
        } else {
            // The height is cut to the rows it stands in, so a control that needs more cannot run
            // into the next row.
            b.h = std::min(bottom - top, static_cast<int>(std::ceil(std::max(e.need_h, e.at.h * down_) - 1e-6)));
            b.h = std::max(0, b.h);
            b.y = top + (bottom - top - b.h) / 2;
        }
        out.push_back(b);
    }
    return out;
}

}  // namespace kit
