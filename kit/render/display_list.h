// What a drawable holds: every drawing call as an item in device-independent
// units, replayed by a renderer onto any device (window raster, PNG, and the
// vector hardcopy writers). Coordinates are fractions 0..1 of the drawable's
// surface, origin at the lower left, y upward; text and marker sizes are
// fractions of the surface's width and height, so a replay at any pixel or
// page size keeps the picture's proportions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit::render {

struct point {
    double x = 0, y = 0;
};

struct rect {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;  // surface fractions
};

// Colour as red + 256 green + 65536 blue (red in the low byte).
using rgb = uint32_t;
inline constexpr rgb rgb_of(int r, int g, int b) {
    return static_cast<rgb>(r & 255) | static_cast<rgb>(g & 255) << 8 | static_cast<rgb>(b & 255) << 16;
}
inline constexpr int red_of(rgb c) { return static_cast<int>(c & 255); }
inline constexpr int green_of(rgb c) { return static_cast<int>(c >> 8 & 255); }
inline constexpr int blue_of(rgb c) { return static_cast<int>(c >> 16 & 255); }

// Pen and mode shared by every stroked or filled item.
struct pen {
    rgb colour = 0;
    int line_type = 0;            // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot
    double line_width = 1;        // in thinnest device lines (1 pixel on a raster)
    bool exclusive_or = false;    // drawing twice restores the surface
    std::optional<rect> clip;     // surface fractions; none = the whole surface
};

// Clears a part of the surface (or all of it) to a colour.
struct clear_item {
    rect area;
    rgb colour = 0xFFFFFF;
};

struct line_item {
    point a, b;
    pen p;
};

struct polyline_item {
    std::vector<point> points;
    pen p;
};

// Fill pattern: 0 hollow (outline only), 1 hatched, 2 cross-hatched,
// 3 reserved (drawn hatched), 4 solid. Density 1 (sparse) .. 4 (dense),
// angle 1 horizontal, 2 45 degrees, 3 vertical, 4 135 degrees.
struct fill {
    int pattern = 0;
    int density = 2;
    int angle = 3;
};

struct rect_item {
    rect r;
    fill f;
    pen p;
};

struct polygon_item {
    std::vector<point> points;
    fill f;
    pen p;
};

// A marker centred at a point; size is the marker's full height as a
// fraction of the surface height (its width follows so the shape is square
// on the device).
struct marker_item {
    point at;
    int type = 1;
    double size = 0.01;
    pen p;
};

// Text: cell width and height are fractions of the surface's width and
// height; the anchor is the point given, aligned horizontally by `align`
// (0 left, 1 centre, 2 right) and vertically by `valign` (0 bottom of the
// character cell, 1 top, 2 centre); angle in degrees anticlockwise.
struct text_item {
    point at;
    std::string text;
    std::string face;       // requested face; an absent face becomes sans-serif
    int family = 102;       // 100 the face named, 101 serif, 102 sans-serif, 103 monospaced
    int style = 0;          // 0 plain, 1 italic, 2 bold, 3 bold italic
    double cell_width = 0.01;
    double cell_height = 0.02;
    int align = 0;
    int valign = 0;
    double angle = 0;
    pen p;
};

// A block of pixels (a saved piece of a window put back), placed in a rect.
struct image_item {
    rect r;
    int width = 0, height = 0;
    std::vector<rgb> pixels;  // row by row from the top
    pen p;
};

// A grid coloured cell by cell (presentation graphics, kit/render/grid_fill.h):
// bands of the node values between levels (filled contours), or one colour
// per node-centred cell. Renderers sample it at their own resolution.
struct grid_item {
    static constexpr uint32_t no_fill = 0xFFFFFFFF;
    int nx = 0, ny = 0;
    std::vector<double> x, y;      // node positions, surface fractions, monotonic
    bool cells = false;            // one colour per cell (colours[i + nx*j]), else bands
    std::vector<float> z;          // bands: values at the nodes, z[i + nx*j]; blank below -1.0E30
    std::vector<double> levels;    // bands: ascending; band k from levels[k] up to levels[k+1]
    std::vector<uint32_t> colours; // band or cell colours (rgb), or no_fill
    int granularity = 1;           // bands: sub-cells per cell and direction
    pen p;                         // the clip
};

using item = std::variant<clear_item, line_item, polyline_item, rect_item, polygon_item,
                          marker_item, text_item, image_item, grid_item>;

struct display_list {
    rgb background = 0xFFFFFF;
    std::vector<item> items;
    // Counts the changes made through clear() and add(): whoever drew the
    // list last can tell whether anything was drawn since.
    uint64_t version = 0;

    void clear() {
        items.clear();
        ++version;
    }
    void add(item it) {
        items.push_back(std::move(it));
        ++version;
    }
};

}  // namespace kit::render
