// Where a dialog's controls stand. Two steps, both free of any toolkit:
//
// 1. dialog_plan: each control's box in dialog units. A template that gives
//    geometry keeps it; one that gives none is laid out in rows (a label
//    column, the fields after their labels, units and ctl_beside controls
//    after the field they follow, exit buttons in a row at the bottom right).
// 2. elastic_layout: the units become pixels through two monotone maps, one
//    across and one down. Each map starts as the font's pixels per unit and
//    is stretched just where a control needs more room than its units give
//    (a front end's size hint: a longer label, a wider spin box, a larger
//    font). Across, a control first takes the free room after it on its row
//    (up to the next control, keeping a gap); down, its own rows stretch.
//    Because both maps keep the order of every coordinate, controls that do
//    not overlap in units do not overlap in pixels, a label keeps its place
//    before its field, and columns that line up in units stay lined up.
//    A host larger than the minimum is shared out over the spans of the
//    controls that grow (fields across, lists and grids down).
#pragma once

#include <vector>

#include "kit/core/dialogs.h"

namespace kit {

struct unit_box {
    double x = 0, y = 0, w = 0, h = 0;
};

struct unit_plan {
    std::vector<unit_box> boxes;  // one per control of the template, in order
    double width = 0, height = 0;  // the extent the boxes sit in
};

// Whether a template places its controls itself (any control with a size).
bool has_geometry(const dialog_template& t);
// The boxes of a template's controls. A drop-down list's box is its closed
// field (templates give its height with the list open).
unit_plan dialog_plan(const dialog_template& t);

struct layout_entry {
    unit_box at;
    double need_w = 0, need_h = 0;     // pixels the control needs
    bool grow_x = false, grow_y = false;  // fills its span and shares a larger host's room
    bool centre_x = false;             // a control that does not grow: centred in its span (else at its left)
    bool bottom_row = false;           // an exit button: a taller host's room goes above it
    bool frame = false;                // a group box: holds the controls inside it
};

struct pixel_box {
    int x = 0, y = 0, w = 0, h = 0;
};

class elastic_layout {
public:
    // across, down: pixels per dialog unit; extent: the plan's width and height.
    elastic_layout(std::vector<layout_entry> entries, double extent_w, double extent_h, double across, double down);

    int min_width() const;
    int min_height() const;
    // The controls' boxes in a host of width x height pixels (a smaller host
    // is taken as the minimum).
    std::vector<pixel_box> place(int width, int height) const;

    // One direction: breakpoints in units, their least pixel positions, and
    // the weight each interval gets of a larger host's room.
    class axis {
    public:
        // Unit b lies at least `pixels` after unit a.
        void need(double a, double b, double pixels);
        // The interval from a to b takes a share of a larger host's room.
        void grow(double a, double b);
        // Where the room goes when no interval grows (none: after everything).
        void insert_room_at(double t) { room_at_ = t; }
        void solve(double per_unit, double extent);
        double least() const { return pos_.empty() ? 0 : pos_.back(); }
        // Pixel position of unit coordinate t with `extra` pixels shared out.
        double at(double t, double extra) const;

    private:
        struct span {
            double a, b, pixels;
        };
        std::vector<span> needs_, grows_;
        std::vector<double> t_, pos_, weight_;
        double total_weight_ = 0;
        double room_at_ = -1;
    };

private:
    std::vector<layout_entry> entries_;
    // Across, a control may reach past its units up to the next control on
    // its row (or the dialog's edge, or the frame it sits in), keeping a gap.
    std::vector<double> reach_, gap_;
    double across_, down_;
    axis x_, y_;
};

}  // namespace kit
