// Windows, screen and status bar. The main window has handle 0; it exists
// (as a drawable) before WindowOpen so that drawing never lands nowhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

int32_t WInfoScreen(int item);
// Style flags 1 caption and system menu, 2 minimise box, 4 maximise box,
// 8 status bar, 32 menu bar always; x, y = -1, -1 centres the window; a size
// of 0 takes the default (3/4 of the screen).
void WindowOpen(int flags, int x, int y, int width, int height, int menu,
                std::string_view title);
void WindowTitle(std::string_view title);
// One line centred across the current window at y (0 top .. 9999 bottom).
void WindowOutCentre(std::string_view text, int y);
void WindowClear();
void WindowClose();
void WindowBell(std::string_view how = {});
int32_t WInfoWindow(int item);
void WindowOpenChild(int32_t& handle, int flags, int x, int y, int width, int height,
                     std::string_view title, int menu = 0);
void WindowOpenChild2(int32_t& handle, int width, int height, std::string_view title);
void WindowCloseChild(int32_t handle);
void WindowSelect(int32_t handle);
void WindowRaise(int32_t handle);
void WindowOutStatusBar(int part, std::string_view text);
// Status bar with parts (widths in pixels, the last one -1 for the rest).
void status_bar_parts(const std::vector<int>& widths);

// Headless inspection (tests, scripted runs).
struct window_info {
    bool open = false;
    int handle = 0;
    int flags = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // Placed by the kit (x, y = -1, -1): a front end may move it clear of
    // the window of the program that started this one.
    bool default_place = false;
    int menu = 0;
    std::string title;
    std::vector<std::string> status;
    int state = 1;
};
const window_info* find_window(int handle);
int current_window();

// Front ends report what the user did to a window: a new client size (the
// drawable keeps its display list and is replayed at the new size), or a new
// state (0 minimised, 1 normal, 2 maximised, 3 hidden).
void window_resized(int handle, int width, int height);
void set_window_state(int handle, int state);

// The log area of the current window: the lines a program logs there,
// every one kept, also when the program clears the window to draw a plot
// over its log. The program draws them as well (pictures of the window
// show them); after it has, log_area_drawn() says that the window's drawing
// is its log, until anything else is drawn or the window is cleared. A
// front end with a desktop shows the lines of a log on show as scrolling
// text in the desktop's font instead of their drawing.
void log_area_add(std::string_view line);
void log_area_drawn();
// The window's log lines while its log is on show, else nullptr.
const std::vector<std::string>* log_area_on_show(int handle);

// Writes the client area of a window as PNG (a "screenshot"); false and
// err_image on failure.
bool save_window_png(int handle, const std::string& path);
// The same picture as PNG bytes, to be written later (empty and err_window
// or err_image on failure).
std::vector<uint8_t> window_png(int handle);
// The same for any drawable: type drawable_window, drawable_bitmap, or
// drawable_dialog_field (id = bitmap control of the current dialog).
bool save_drawable_png(int type, int id, const std::string& path);

}  // namespace kit
