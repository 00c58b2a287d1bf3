// Sampling of a grid item (filled contours, per-cell colours) at a
// renderer's resolution. A band grid's value inside a cell is linear on each
// of the four triangles between the cell's sides and its centre, whose value
// is the mean of the four corners; a cell with a blank corner is not filled.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/render/display_list.h"

class QPainter;

namespace kit::render {

// The colours at the surface points (x0 + (k + 0.5) dx, y0 + (r + 0.5) dy),
// k < cols, r < rows: out[r * cols + k] is an rgb colour or grid_item::no_fill.
std::vector<uint32_t> sample_grid(const grid_item& g, double x0, double dx, int cols, double y0, double dy, int rows);

// The grid's extent in surface fractions (cells reach half a spacing beyond
// the outer nodes of a per-cell grid).
rect grid_bounds(const grid_item& g);

// Paints the grid onto a w x h pixel raster, one sample per pixel centre,
// in the surface's pixel rows row0 .. row1 - 1 only (a strip of the raster
// the painter holds, the painter translated to it).
void paint_grid(QPainter& p, const grid_item& g, double w, double h, int row0 = 0, int row1 = 1 << 30);

}  // namespace kit::render
