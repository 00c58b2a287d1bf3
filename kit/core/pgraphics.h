// Presentation graphics: a plot area inside the graphics area with its own
// units (linear or logarithmic per axis), axes with ticks, numbers and
// labels, data sets drawn as lines and markers, filled contours and
// per-cell colour fills. Everything is drawn at once, through the display
// list of the current drawable, in the current colour and character size;
// the settings (positions, styles of data sets) persist until changed.
// kit/README.md lists the codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Plot types of IPgNewPlot1.
inline constexpr int pg_line_graph = 6;   // each data set a line through its points
inline constexpr int pg_scatter = 7;      // markers only
inline constexpr int pg_cell_plot = 8;    // one colour per grid cell

// InfoPgReal / WInfoPgReal items.
inline constexpr int PgAreaMinX = 1;   // plot area, fractions of the graphics area
inline constexpr int PgAreaMinY = 2;
inline constexpr int PgAreaMaxX = 3;
inline constexpr int PgAreaMaxY = 4;
inline constexpr int PgUnitMinX = 5;   // plot units at the left, bottom, right, top
inline constexpr int PgUnitMinY = 6;
inline constexpr int PgUnitMaxX = 7;
inline constexpr int PgUnitMaxY = 8;

// A new plot: `sets` data sets of `values` points each, drawn by successive
// IPgXYPairs calls in set order. The last two arguments are accepted and
// have no effect.
void IPgNewPlot1(int type, int sets, int values, int reserved1 = 0, int reserved2 = 0);

// Plot area as fractions of the graphics area; plot units over it (xmin at
// the left, ymin at the bottom: reversed limits turn the axis round).
// IPgUnits also puts the tick lines back on the borders of the plot area.
void IPgArea(float x1, float y1, float x2, float y2);
void IPgUnits(float xmin, float ymin, float xmax, float ymax);
// "LIN"/"LINEAR" or "LOG" per axis (case-blind). A logarithmic axis whose
// limits are not both positive is an error and is drawn linear.
void IPgScaling(std::string_view x, std::string_view y);
// "P": later drawing (lines, markers, fills; not text) is clipped to the
// plot area; "G": to the graphics area.
void IPgClipRectangle(std::string_view option);
void IPgBorder();
// Axis lines through a point (plot units); the scales stand on them.
void IPgAxesXY(float x, float y);

// Titles. Options: "C" centred (default), "L" left, "R" right; for the
// y labels "9" turns the text 90 degrees to read upwards ("9C", "C9").
void IPgTitle(std::string_view text, std::string_view option = "C");
void IPgXLabel(std::string_view text, std::string_view option = "C");
void IPgYLabelLeft(std::string_view text, std::string_view option = "9C");
void IPgYLabelRight(std::string_view text, std::string_view option = "9C");
// Distances from the axis as fractions of the margin between the plot area
// and the graphics area on that side (the centre line of the text stands there).
void IPgXLabelPos(float distance);
void IPgYLabelPos(float distance);
void IPgXScalePos(float distance);
void IPgYScalePos(float distance);

// Scales. Options: "T" ticks (outward), "I" ticks inward, "N" numbers;
// blank = "TN". Numbers are the kit's own (linear: steps of 1, 2 or 5 times
// a power of ten; logarithmic: the decades, with minor ticks between), or,
// after IPgYUserScale, ticks at the user's positions.
void IPgXScale(std::string_view option = "TN");
void IPgXScaleTop(std::string_view option = "T");
void IPgYScaleLeft(std::string_view option = "TN");
void IPgYScaleRight(std::string_view option = "T");
// Angle of the y-scale numbers and texts: 90 (the default) reads upwards, 0 horizontal.
void IPgYScaleAngle(float angle);
// Where the x ticks stand: the y positions (plot units) of the bottom and top axis lines.
void IPgXTickPos(float y1, float y2);
void IPgXTickPos1(float y1, float y2);
// Where the y ticks stand: the x positions of the left and right axis lines.
void IPgYTickPos(float x1, float x2);
void IPgYTickPos1(float x1, float x2);
// Y ticks at user positions (plot units); a count of -1 returns to the kit's numbering.
void IPgYUserScale(const float* positions, int count);
// Texts at the user positions on the left axis, centred on them (blanks
// around each text are dropped); `length` > 0 cuts each text to that length.
void IPgYTextLeft(const std::vector<std::string>& labels, int count, int length = 0);

// Style of data set `set`: line and scatter graphs take `a` as the marker
// (0 none, else an IGrMarker type), colour1 for the line, colour2 for the
// markers; filled contours take a, b, c as the fill pattern, density and
// angle of IGrFillPattern (0 = not filled) and colour1 as the fill colour.
// Colours are colour numbers as IGrColourN takes them; colour2 < 0 = colour1.
void IPgStyle(int set, int a, int b, int c, int32_t colour1, int32_t colour2 = -1);
void IPgMarker(int set, int marker);
// Draws the next data set of the current plot (the plot's number of values
// from each array) in plot units, with its style and the current line type.
// Points that are not finite, or not positive on a logarithmic axis, break the line.
void IPgXYPairs(const float* x, const float* y);
// A straight segment in plot units, clipped to the plot area.
void IPgJoin2(float x1, float y1, float x2, float y2);

// Plot units of the current plot area <-> graphics units of the current drawable.
void IPgUnitsToGrUnits(float px, float py, float& gx, float& gy);
void IPgUnitsFromGrUnits(float gx, float gy, float& px, float& py);
float InfoPgReal(int item);
float WInfoPgReal(int item);

// Filled contours: a new plot of `sets` data sets (one per level) on an
// nx x ny grid; then the fill of grid values z (column-major, z[i + nx*j]
// at column position x[i] and row position y[j], plot units) between the
// ascending levels: the band from levels[k] up to levels[k+1] (above the
// last level for the last band) takes the style of data set k+1; values
// below the first level, and cells with a blank corner (below -1.0E30 or
// not finite), are not filled. Cells are split in four triangles about
// their centre value; granularity g > 1 subdivides each cell g x g first.
void pg_new_contour_plot(int sets, int nx, int ny);
void IPgConFill2Granul(int granularity);
void pg_filled_contours(const float* z, int nx, int ny, const float* levels, int n, const float* x, const float* y);
// Contour lines of the same grid at the given levels, in the current colour
// and line type (cells split as for the fill, so lines and bands agree);
// cells with a blank corner get none.
void pg_contour_lines(const float* z, int nx, int ny, const float* levels, int n, const float* x, const float* y);
// One colour per grid cell: a new plot (type 8, one data set) on an nx x ny
// grid, then colours (column-major, colour numbers) for the cells around the
// nodes x[i], y[j] (plot units): each cell reaches half way to its neighbours
// and half a spacing beyond the outer nodes.
void pg_new_cell_plot(int nx, int ny);
void pg_cell_colours(const int32_t* colours, int nx, int ny, const float* x, const float* y);

}  // namespace kit
