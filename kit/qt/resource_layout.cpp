/*
 * Places a dialog's widgets by feeding their measured sizes to the kit's elastic solver and giving
 * each widget the box that comes back. add() turns a control's kind into growth and alignment
 * flags, and solved() measures the widgets and builds the solver when it is first asked for. The
 * size queries and setGeometry() share that cached solution until invalidate() drops it. Boxes are
 * matched to widgets by index, so the solver must get the entries in the order of entries_.
 */
#include "kit/qt/resource_layout.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <cmath>

namespace kit::qt {

resource_layout::resource_layout(double across, double down, double extent_w, double extent_h)
    : across_(across), down_(down), extent_w_(extent_w), extent_h_(extent_h) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

resource_layout::~resource_layout() {
    // The layout owns its items, and QLayout does not delete them. A deleted QWidgetItem leaves
    // its widget alone; that belongs to its parent widget.
    for (auto& e : entries_) delete e.item;
}

void resource_layout::add(QWidget* w, const unit_box& at, control_kind kind) {
    addChildWidget(w);
    layout_entry b;
    b.at = at;
    switch (kind) {
        case control_kind::edit:
        case control_kind::integer:
        case control_kind::real:
        case control_kind::double_real:
        case control_kind::combo:
        case control_kind::trackbar:
            b.grow_x = true;
            break;
        case control_kind::list_box:
        case control_kind::grid:
        case control_kind::tab:
        case control_kind::bitmap:
            b.grow_x = b.grow_y = true;
            break;
        case control_kind::group_box:
            b.frame = true;
            break;
        case control_kind::centred_text:
            b.centre_x = true;
            break;
        case control_kind::push_button:
        case control_kind::default_button:
            b.centre_x = true;
            b.bottom_row = true;
            break;
        default:
            break;
    }
    entries_.push_back({new QWidgetItem(w), b});
    invalidate();
}

// A scroll area's ordinary hint would reserve room for contents that can scroll. An invalid hint
// falls back to the minimum hint, then to 0 by 0, so the solver gets no negative need.
QSize resource_layout::need(const QWidget* w) {
    QSize s = qobject_cast<const QAbstractScrollArea*>(w) ? w->minimumSizeHint() : w->sizeHint();
    if (!s.isValid()) s = w->minimumSizeHint();
    return s.isValid() ? s : QSize(0, 0);
}

void resource_layout::addItem(QLayoutItem* item) {
    // Only widgets placed through add() belong here.
    entries_.push_back({item, layout_entry{}});
    invalidate();
}

QLayoutItem* resource_layout::itemAt(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(index)].item
                                                                    : nullptr;
}

QLayoutItem* resource_layout::takeAt(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
    // The item passes to the caller, who must delete it. Later entries move down by one index.
    QLayoutItem* it = entries_[static_cast<size_t>(index)].item;
    entries_.erase(entries_.begin() + index);
    invalidate();
    return it;
}

int resource_layout::count() const { return static_cast<int>(entries_.size()); }

void resource_layout::invalidate() {
    solved_.reset();
    QLayout::invalidate();
}

const elastic_layout& resource_layout::solved() const {
    if (!solved_) {
        std::vector<layout_entry> es;
        es.reserve(entries_.size());
        for (const auto& e : entries_) {
            layout_entry b = e.base;
            QWidget* w = e.item->widget();
            // A hidden control keeps its units' room but needs no more.
            if (w && !w->isHidden()) {
                const QSize s = need(w);
                b.need_w = s.width();
                b.need_h = s.height();
            }
            es.push_back(b);
        }
        solved_.emplace(std::move(es), extent_w_, extent_h_, across_, down_);
    }
    return *solved_;
}

QSize resource_layout::minimumSize() const { return {solved().min_width(), solved().min_height()}; }

QSize resource_layout::sizeHint() const {
    // With 200 units at 1.75 pixels the plan is 350 wide; if the widgets need 380, the hint is
    // 380.
    const QSize units(static_cast<int>(std::lround(extent_w_ * across_)), static_cast<int>(std::lround(extent_h_ * down_)));
    return units.expandedTo(minimumSize());
}

void resource_layout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    // Boxes are relative to the layout's own corner, so the rectangle's origin is added to each.
    const auto boxes = solved().place(r.width(), r.height());
    for (size_t i = 0; i < entries_.size() && i < boxes.size(); ++i) {
        const pixel_box& b = boxes[i];
        entries_[i].item->setGeometry(QRect(r.x() + b.x, r.y() + b.y, b.w, b.h));
    }
}

}  // namespace kit::qt
