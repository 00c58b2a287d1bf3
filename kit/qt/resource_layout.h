// The Qt layout of a dialog (or a tab page) built from its template: the
// kit's elastic layout (kit/core/dialog_layout.h) fed with the widgets' size
// hints, so that every control gets the room it needs, none overlaps
// another, and the dialog can be enlarged with its fields taking the room.
#pragma once

#include <QtWidgets/QLayout>

#include <optional>
#include <vector>

#include "kit/core/dialog_layout.h"

namespace kit::qt {

class resource_layout final : public QLayout {
public:
    // across, down: pixels per dialog unit; extent: the plan's size in units.
    resource_layout(double across, double down, double extent_w, double extent_h);
    ~resource_layout() override;

    // A control's widget and its box in units; how it grows follows its kind.
    void add(QWidget* w, const unit_box& at, control_kind kind);

    // What a control needs: its size hint (a scrolling list or table, whose
    // contents scroll, its minimum size hint).
    static QSize need(const QWidget* w);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    const elastic_layout& solved() const;

    struct entry {
        QLayoutItem* item;
        layout_entry base;  // units and growth; needs filled in when solved
    };
    double across_, down_, extent_w_, extent_h_;
    std::vector<entry> entries_;
    mutable std::optional<elastic_layout> solved_;
};

}  // namespace kit::qt
