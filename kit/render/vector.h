// Replay of a display list onto a vector device (metafile, HP-GL/2, PDF):
// the list's surface fractions become device units, every item is clipped
// to its clip rectangle and to the surface, markers become strokes and
// filled polygons, so a device only has to stroke, fill and write text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/render/display_list.h"

namespace kit::render {

// Device units: x to the right, y upward, 0..width by 0..height.
struct vpoint {
    double x = 0, y = 0;
};

// The part of the segment a-b inside the rectangle x1..x2 by y1..y2
// (Liang and Barsky's clip): a and b become its ends; false when no part of
// the segment lies inside.
bool clip_segment(vpoint& a, vpoint& b, double x1, double y1, double x2, double y2);

struct vtext {
    vpoint at;                 // anchor
    std::string text;          // Windows-1252 (Latin-1) bytes
    std::string face;          // requested face (family 100)
    int family = 102;          // 100 the face named, 101 serif, 102 sans-serif, 103 monospaced
    int style = 0;             // 0 plain, 1 italic, 2 bold, 3 bold italic
    double cell_width = 0;     // character cell, device units
    double cell_height = 0;
    int align = 0;             // 0 left, 1 centre, 2 right
    int valign = 0;            // 0 bottom of the cell, 1 top, 2 centre
    double angle = 0;          // degrees anticlockwise
    rgb colour = 0;
};

// Type metrics the vector devices share: the character cell is 1.15 times
// the font size high, the baseline 0.212 font sizes above the cell's bottom,
// and a cell 0.445 times as wide as it is high leaves the glyphs at their
// natural width (other cells stretch them, as on the screen).
inline constexpr double cell_per_em = 1.15;
inline constexpr double descent_per_em = 0.212;
inline constexpr double natural_cell_ratio = 0.445;

class vector_device {
public:
    virtual ~vector_device() = default;
    // A stroked line through at least two points (closed outlines repeat the first point).
    virtual void polyline(const std::vector<vpoint>& points, const pen& p) = 0;
    // A filled area (pattern 1..4) without outline.
    virtual void polygon(const std::vector<vpoint>& points, const fill& f, rgb colour) = 0;
    virtual void text(const vtext& t) = 0;
};

// Replays `list` onto a device of width x height units. Images (saved window
// pieces) have no place on paper and are left out; exclusive-or items are
// drawn normally.
void replay_vector(const display_list& list, double width, double height, vector_device& dev);

// A number with at most `decimals` decimals, trailing zeros dropped ("0.5", "12", never "-0").
std::string decimal_text(double v, int decimals);

// Windows-1252 bytes of a UTF-8 text (a text that is not valid UTF-8 is
// taken as Latin-1 already); characters outside the code page become '?'.
std::string to_latin1(std::string_view text);

}  // namespace kit::render
