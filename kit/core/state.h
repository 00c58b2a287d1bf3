// The kit's process-wide state (one instance, one thread). Internal to kit/.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/dialogs.h"
#include "kit/core/hardcopy.h"
#include "kit/core/messages.h"
#include "kit/core/pg_state.h"
#include "kit/core/windows.h"
#include "kit/render/display_list.h"

namespace kit::detail {

// Where drawing goes: a surface with its display list and its own graphics
// area, units, clip and current point.
struct drawable {
    render::display_list list;
    int width = 1, height = 1;  // pixels
    render::rect area{0, 0, 1, 1};
    double ux1 = 0, uy1 = 0, ux2 = 1, uy2 = 1;
    std::optional<render::rect> clip;
    double cx = 0, cy = 0;  // current point, graphics units
    // The plot-area clip of IPgClipRectangle("P"): while it is the clip, text is not clipped.
    std::optional<render::rect> plot_clip;
};

struct window_rec {
    window_info info;
    drawable draw;
    // The log area: every line logged to the window, and the version of the
    // drawing that showed them last (it is on show while nothing else was
    // drawn since).
    std::vector<std::string> log_lines;
    uint64_t log_version = UINT64_MAX;
    uint64_t log_epoch = 0;  // counts the times the oldest lines were dropped
};

struct bitmap_rec {
    int width = 0, height = 0;
    std::vector<render::rgb> pixels;
    bool filled = false;
    drawable draw;  // a bitmap is also a drawing target
};

struct graphics_globals {
    int colour_model = 24;
    render::rgb colour = 0;  // black
    int line_type = 0;
    double line_width = 1;
    render::fill fill{0, 2, 3};
    bool exclusive_or = false;
    int font_family = 102;
    int font_type = 0;
    std::string font_face;
    double char_width = 0.01;   // fractions of the graphics area
    double char_height = 0.02;
    int align = 0;
    double angle = 0;
    int valign = 0;
    int cursor = 0;
};

struct kit_state {
    // error state
    int32_t err = 0, err_io = 0, err_os = 0;
    // arguments (overrides for tests)
    std::optional<std::vector<std::string>> args;
    std::optional<std::string> program_path;
    int last_status = -1;
    int last_signal = 0;
    std::vector<int> unwaited;  // children started without waiting
    bool initialised = false;
    // messages
    std::deque<std::pair<int32_t, message>> posted;
    std::map<int, bool> enabled;
    std::map<int, std::chrono::steady_clock::time_point> timers;
    int closes_unanswered = 0;  // close requests made up for an empty script
    // windows
    std::map<int, window_rec> windows;
    int current_window = 0;
    int next_child = 1;
    // drawing target
    int drawable_type = 1;
    int drawable_id = 0;
    int drawable_dialog = 0;  // dialog of a selected bitmap field
    std::map<int, bitmap_rec> bitmaps;
    int next_bitmap = 1;
    std::map<std::pair<int, int>, drawable> field_drawables;  // (dialog id, control id)
    graphics_globals gr;
    // presentation graphics and hardcopy (kit/core/pgraphics.cpp, hardcopy.cpp)
    pg_state pg;
    hardcopy_settings hardcopy;
    std::optional<drawable> hardcopy_page;  // open hardcopy: all drawing goes to it
    hardcopy_summary last_hardcopy;         // the texts and rectangles of the last one finished
    // dialogs
    std::vector<std::unique_ptr<dialog>> loaded;
    dialog* current = nullptr;
    int exit_button = 0;
    int common_answer = 0;
    // menu bar
    int menu_id = 0;
    std::string menu_owner;
    std::map<int, bool> menu_greyed;
    std::map<int, bool> menu_checked;
};

kit_state& st();
void reset_state();

window_rec& main_window();
window_rec* window(int handle);
drawable& current_drawable();  // never fails: an open hardcopy, else the selection, else the main window

}  // namespace kit::detail
