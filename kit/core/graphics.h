// The graphics state and primitives. Every primitive is converted from
// graphics units to surface fractions and appended to the display list of
// the current drawable (a window, a bitmap, or a dialog's bitmap field).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/render/display_list.h"

namespace kit {

// Resets the graphics state of the current drawable: "P" (back to the screen
// after a hardcopy), "HP" (before a hardcopy); any text resets it the same way.
void IGrInit(std::string_view options = "P");

// Drawing target: type drawable_window (id = window handle), drawable_bitmap
// (id = bitmap handle), drawable_dialog_field (id = bitmap control of the
// current dialog).
void IGrSelect(int type, int id);
int32_t WInfoDrawable(int item);

// Graphics area in fractions 0..1 of the drawable, origin lower left.
void IGrArea(float x1, float y1, float x2, float y2);
// User units over the graphics area, origin lower left, y up; reversed
// limits are allowed, equal limits are an error.
void IGrUnits(float x1, float y1, float x2, float y2);
void IGrAreaClear();
void IGrBorder();
void IGrUnitsToPixels(float gx, float gy, int32_t& px, int32_t& py);
// Inverse of IGrUnitsToPixels (for front ends turning mouse positions into GX, GY).
void pixels_to_units(int window, int32_t px, int32_t py, float& gx, float& gy);

float WInfoGrReal(int item);
float InfoGraphics(int item);
int32_t InfoGrScreen(int item);

// Colours: named (case-blind) or by number; under colour model 24 (the
// default) a number is red + 256 green + 65536 blue.
void IGrColourModel(int model);
void IGrColour(std::string_view name);
void IGrColourN(int32_t colour);
// Unknown names give err_colour; the colour is left unchanged.
bool colour_by_name(std::string_view name, render::rgb& out);

// Hue in degrees (0 blue, 120 red, 240 green), lightness and saturation in percent.
int32_t hls_to_rgb(int hue, int lightness, int saturation);
int32_t rgb_pack(int red, int green, int blue);
void cmy_split(int32_t colour, int& cyan, int& magenta, int& yellow);

void IGrLineType(int type);
void IGrLineWidth(float width);
// Style 0 hollow, 1 hatched, 2 cross-hatched, 4 solid; density 1..4; angle 1..4.
void IGrFillPattern(int style, int density = -1, int angle = -1);
// "N" normal, "E" exclusive-or.
void IGrPlotMode1(std::string_view mode);

void IGrMoveTo(float x, float y);
void IGrLineTo(float x, float y);
void IGrJoin(float x1, float y1, float x2, float y2);
void IGrPolyLine(const float* x, const float* y, int n);
void IGrPolygon(const float* x, const float* y, int n);
void IGrRectangle(float x1, float y1, float x2, float y2);
void IGrMarker(float x, float y, int type);
void IGrArrow(float x, float y, float length, float angle, int type);
void IGrArrowJoin(float x1, float y1, float x2, float y2, int type = 2);
// Draws one character at a point (as a one-letter text).
void IGrCharOut(float x, float y, std::string_view ch);

// Clipping of later drawing, in graphics units of the current area, or to the
// whole graphics area; clip_off() draws on the whole surface again.
void clip_to_units(float x1, float y1, float x2, float y2);
void clip_to_area();
void clip_off();

// Text. Family 100 takes the face named (an absent face maps to sans-serif
// without an error), 101 serif, 102 sans-serif, 103 monospaced; type 0 plain,
// 1 italic, 2 bold, 3 bold italic; width and height of the character cell as
// fractions of the graphics area's width and height.
void WGrTextFont(int family, int type, float width, float height,
                 std::string_view face = {}, int flag = 0);
// Alignment 0 left, 1 centre, 2 right; angle in degrees anticlockwise;
// vertical anchor 0 bottom of the cell, 1 top, 2 centre.
void WGrTextOrientation(int align, float angle, int reserved = 0, int vertical = 0);
void WGrTextString(float x, float y, std::string_view text);
// Centres a text within its own length ("C"), or right ("R") / left ("L").
void IJustifyString(std::string& text, std::string_view how);

// Cursor shape and position (recorded by the headless front end).
void WCursorShape(int shape);
void WCursorXYG(float x, float y);

// Rubber-band input (mode 3): from (x, y) the band follows the mouse until a
// message ends it; returns the end point and the type of that message
// (msg_mouse_up = normal completion).
void WGrInput(int mode, float x, float y, float& x2, float& y2, int32_t& ended_by);

// Bitmaps: a saved piece of the current graphics area, put back later.
void WBitmapCreate(int width, int height, int32_t& handle);
void WBitmapGet(int32_t handle, int mode);
void WBitmapPut(int32_t handle, int mode);
void bitmap_destroy(int32_t handle);

// The display list of a drawable (window handle) for renderers and tests.
const render::display_list& window_display_list(int window);

}  // namespace kit
