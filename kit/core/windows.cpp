/*
 * Opens, sizes, selects and closes the windows held in kit_state, and keeps their texts, status
 * bars and log lines. Text goes into a window's display list, and the front end hears of it
 * through window_changed; the list is turned into pixels here only when a PNG is asked for.
 * Opening or selecting a window also makes it the drawing target, so the current window and the
 * drawable selection move together.
 */
#include "kit/core/windows.h"

#include <cctype>
#include <cstdint>

#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/menus.h"
#include "kit/core/state.h"
#include "kit/render/png.h"
#include "kit/render/raster.h"

namespace kit {

namespace {

using detail::st;

// Pixel size of the fixed font of window texts (WindowOutCentre).
constexpr double window_font_height = 16;
constexpr double window_font_width = 7;

// The size is settled first because centring needs it. Each negative coordinate centres its own
// axis, but default_place needs both negative. On a 1920x1080 screen a 1440x810 window lands at
// 240,135; one 2000 wide would start at x = -40.
void place(window_info& w, int x, int y, int width, int height, int def_w, int def_h) {
    const int sw = WInfoScreen(ScreenWidth), sh = WInfoScreen(ScreenHeight);
    w.width = width > 0 ? width : def_w;
    w.height = height > 0 ? height : def_h;
    w.x = x >= 0 ? x : (sw - w.width) / 2;
    w.y = y >= 0 ? y : (sh - w.height) / 2;
    w.default_place = x < 0 && y < 0;
}

// At least 1x1 pixel, since WindowOutCentre divides by these sizes.
void size_drawable(detail::window_rec& w) {
    w.draw.width = w.info.width > 0 ? w.info.width : 1;
    w.draw.height = w.info.height > 0 ? w.info.height : 1;
}

void target_window(int handle) {
    auto& s = st();
    s.current_window = handle;
    s.drawable_type = drawable_window;
    s.drawable_id = handle;
}

}  // namespace

// A front end that reports no size counts as a 1920x1080 screen, so default sizes and centring
// still work without a display.
int32_t WInfoScreen(int item) {
    auto& fe = current_front_end();
    if (item == ScreenWidth) return fe.screen_width() > 0 ? fe.screen_width() : 1920;
    if (item == ScreenHeight) return fe.screen_height() > 0 ? fe.screen_height() : 1080;
    return 0;
}

void WindowOpen(int flags, int x, int y, int width, int height, int menu, std::string_view title) {
    auto& w = detail::main_window();
    const int sw = WInfoScreen(ScreenWidth), sh = WInfoScreen(ScreenHeight);
    w.info.open = true;
    w.info.flags = flags;
    place(w.info, x, y, width, height, sw * 3 / 4, sh * 3 / 4);
    w.info.title = std::string(title);
    w.info.state = 1;
    size_drawable(w);
    target_window(0);
    auto& s = st();
    // Cleared first so that opening with menu 0 does not keep the number of an earlier menu.
    s.menu_id = 0;
    if (menu != 0) {
        // A missing menu resource leaves the window without a menu bar.
        if (find_menu({}, menu)) WMenu(menu);
        else s.menu_id = menu;
    }
    w.info.menu = menu;
    current_front_end().window_changed(0);
}

void WindowTitle(std::string_view title) {
    detail::main_window().info.title = std::string(title);
    current_front_end().window_changed(0);
}

void WindowOutCentre(std::string_view text, int y) {
    auto& s = st();
    auto* w = detail::window(s.current_window);
    if (!w) w = &detail::main_window();
    render::text_item t;
    // Turns y, counted down from the top, into a fraction counted up from the bottom: 0 gives 1.0
    // and 2500 about 0.75.
    t.at = {0.5, 1.0 - y / 9999.0};
    t.text = std::string(text);
    t.family = 102;
    // Pixels become fractions of the present size: 16 in a height of 800 is 0.02. A later resize
    // does not work them out again for texts already in the list.
    t.cell_height = window_font_height / w->draw.height;
    t.cell_width = window_font_width / w->draw.width;
    t.align = 1;
    t.p.colour = 0;
    w->draw.list.add(t);
    current_front_end().window_changed(w->info.handle);
}

void WindowClear() {
    auto& s = st();
    auto* w = detail::window(s.current_window);
    if (!w) w = &detail::main_window();
    // Only the drawing goes; the lines in log_lines stay.
    w->draw.list.clear();
    current_front_end().window_changed(w->info.handle);
}

void WindowClose() {
    auto& w = detail::main_window();
    // The record and its drawing stay, so the front end can still take a picture in window_closed,
    // as the headless one does.
    w.info.open = false;
    current_front_end().window_closed(0);
}

void WindowBell(std::string_view how) {
    // "ON" switches the bell on and makes no sound itself, so that "ON"
    // followed by " " rings once; every other call rings once.
    std::string h;
    // Spaces and case do not count, so " on " is also "ON". The cast is needed because toupper is
    // undefined for negative char values.
    for (char c : how)
        if (c != ' ') h += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (h == "ON") return;
    current_front_end().bell();
    current_front_end().note("bell", std::string(how));
}

int32_t WInfoWindow(int item) {
    auto& s = st();
    auto* w = detail::window(s.current_window);
    if (!w) w = &detail::main_window();
    // Positions are read from the main window even while a child is current; size and state come
    // from the current one.
    const auto& m = detail::main_window().info;
    switch (item) {
        case WindowWidth: return w->info.width;
        case WindowHeight: return w->info.height;
        case WindowHandle: return s.current_window;
        case WindowXPos: return m.x;
        case WindowYPos: return m.y;
        case WindowClientX: return m.x;
        case WindowClientY: return m.y;
        case WindowState: return w->info.state;
        default: return 0;
    }
}

void WindowOpenChild(int32_t& handle, int flags, int x, int y, int width, int height,
                     std::string_view title, int menu) {
    auto& s = st();
    const int sw = WInfoScreen(ScreenWidth), sh = WInfoScreen(ScreenHeight);
    // Handles count up from 1 and are not reused after a close, so an old handle cannot name a
    // newer window until reset_state() starts the count again.
    handle = s.next_child++;
    auto& w = s.windows[handle];
    w.info.open = true;
    w.info.handle = handle;
    w.info.flags = flags;
    place(w.info, x, y, width, height, sw / 2, sh / 2);
    w.info.title = std::string(title);
    w.info.menu = menu;
    size_drawable(w);
    target_window(handle);
    current_front_end().window_changed(handle);
}

void WindowOpenChild2(int32_t& handle, int width, int height, std::string_view title) {
    WindowOpenChild(handle, 0, -1, -1, width, height, title, 0);
    // The lookup cannot fail, as the record was just made. The title doubles as the first status
    // part.
    auto* w = detail::window(handle);
    w->info.status = {std::string(title)};
}

void WindowCloseChild(int32_t handle) {
    auto& s = st();
    if (handle == 0 || !detail::window(handle)) {
        set_error(err_window);
        return;
    }
    s.windows.erase(handle);
    current_front_end().window_closed(handle);
    // Closing the current window makes the main one current. If the closed window was only the
    // drawing target, drawing goes back to the current window: with 3 current and 2 drawn to,
    // closing 2 selects 3.
    if (s.current_window == handle) target_window(0);
    else if (s.drawable_type == drawable_window && s.drawable_id == handle) target_window(s.current_window);
}

void WindowSelect(int32_t handle) {
    if (!detail::window(handle)) {
        set_error(err_window);
        return;
    }
    target_window(handle);
}

void WindowRaise(int32_t handle) {
    // No stacking order is kept here, so a valid handle changes nothing.
    if (!detail::window(handle)) set_error(err_window);
}

namespace {

detail::window_rec& log_window() {
    auto* w = detail::window(st().current_window);
    return w ? *w : detail::main_window();
}

// A log that runs for days still ends: the oldest lines go past this many.
constexpr size_t log_lines_kept = 200000;

}  // namespace

void log_area_add(std::string_view line) {
    auto& w = log_window();
    // Dropping a tenth at once spares moving the whole vector for each new line: at 200000 lines
    // the oldest 20000 go, and the new one makes 180001. The epoch tells a reader that line
    // indexes have shifted.
    if (w.log_lines.size() >= log_lines_kept) {
        w.log_lines.erase(w.log_lines.begin(), w.log_lines.begin() + log_lines_kept / 10);
        ++w.log_epoch;
    }
    w.log_lines.emplace_back(line);
}

void log_area_drawn() {
    auto& w = log_window();
    // Must come after the lines are drawn: a later change of the list's version takes the log off
    // show.
    w.log_version = w.draw.list.version;
    current_front_end().window_changed(w.info.handle);
}

const std::vector<std::string>* log_area_on_show(int handle) {
    const auto* w = detail::window(handle);
    // A log never marked as drawn still has UINT64_MAX here, which keeps it from matching. The
    // pointer returned is to the window's own vector and ends with the window.
    if (!w || w->log_lines.empty() || w->log_version != w->draw.list.version) return nullptr;
    return &w->log_lines;
}

void WindowOutStatusBar(int part, std::string_view text) {
    auto& s = st();
    auto* w = detail::window(s.current_window);
    // A missing current window is an error here, with no fallback to the main window.
    if (!w || part < 1 || part > 64) {
        set_error(err_argument);
        return;
    }
    // The bar grows as needed and does not shrink: writing part 3 of a one-part bar leaves part 2
    // empty.
    if (w->info.status.size() < static_cast<size_t>(part)) w->info.status.resize(part);
    w->info.status[part - 1] = std::string(text);
    current_front_end().window_changed(w->info.handle);
}

void status_bar_parts(const std::vector<int>& widths) {
    auto& w = detail::main_window();
    // Only the number of widths is used. Fewer parts than before cut off the last texts, and an
    // empty list still leaves one part.
    w.info.status.resize(widths.empty() ? 1 : widths.size());
}

const window_info* find_window(int handle) {
    auto* w = detail::window(handle);
    return w ? &w->info : nullptr;
}

int current_window() { return st().current_window; }

void window_resized(int handle, int width, int height) {
    auto* w = detail::window(handle);
    // Sizes below 1 are ignored, so the last usable size stays.
    if (!w || width < 1 || height < 1) return;
    w->info.width = width;
    w->info.height = height;
    size_drawable(*w);
}

void set_window_state(int handle, int state) {
    // An unknown handle or a state outside 0 to 3 is ignored without setting an error.
    if (auto* w = detail::window(handle); w && state >= 0 && state <= 3) w->info.state = state;
}

bool save_window_png(int handle, const std::string& path) { return save_drawable_png(drawable_window, handle, path); }

std::vector<uint8_t> window_png(int handle) {
    auto* w = detail::window(handle);
    if (!w) {
        set_error(err_window);
        return {};
    }
    // Drawn at the window's present size, whatever size it had when the items were added.
    auto bytes = render::encode_png(render::rasterise(w->draw.list, w->draw.width, w->draw.height));
    if (bytes.empty()) set_error(err_image);
    return bytes;
}

bool save_drawable_png(int type, int id, const std::string& path) {
    auto& s = st();
    const detail::drawable* d = nullptr;
    if (type == drawable_window) {
        if (auto* w = detail::window(id)) d = &w->draw;
    } else if (type == drawable_bitmap) {
        if (auto it = s.bitmaps.find(id); it != s.bitmaps.end()) d = &it->second.draw;
    } else if (type == drawable_dialog_field && s.current) {
        if (auto it = s.field_drawables.find({s.current->id, id}); it != s.field_drawables.end()) d = &it->second;
    }
    if (!d) {
        set_error(err_window);
        return false;
    }
    auto img = render::rasterise(d->list, d->width, d->height);
    if (!render::write_png(path, img)) {
        set_error(err_image);
        return false;
    }
    return true;
}

}  // namespace kit
