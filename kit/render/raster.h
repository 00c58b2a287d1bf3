// Raster renderer: replays a display list onto pixels with Qt's QPainter
// (the same code paints the interactive windows). A QGuiApplication on the
// offscreen platform is created on first use when the program has none.
#pragma once

#include <vector>

#include "kit/render/display_list.h"

namespace kit::render {

struct image {
    int width = 0, height = 0;
    std::vector<rgb> pixels;  // row by row from the top
    rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

image rasterise(const display_list& list, int width, int height);
// The pixel rows y0 .. y0 + rows - 1 of the same raster, row by row into
// out (rows x width colours): a page too large to hold whole is painted a
// strip at a time, each strip replaying the whole list.
void rasterise_rows(const display_list& list, int width, int height, int y0, int rows, std::vector<rgb>& out);

// Makes sure a Qt GUI application object exists (offscreen when created here).
void ensure_gui();

// Qt's raster engine hands the rows of large fills to the threads of its
// global thread pool and waits for them. A thread that cannot be started
// (an address-space limit, no threads left) never does its share, and the
// painting waits for ever. So before a page is painted to a file the pool's
// threads are started and kept for the rest of the process (they never
// expire, and no painting has to start one). False, with the system's
// error number in os_error, when they cannot all be started: nothing may
// be painted then. Decided once per process.
bool painting_threads_ready(int& os_error);

}  // namespace kit::render
