/*
 * Builds the single kit_state on first use and finds the window or drawable that a call works on.
 * The other functions reach the state through st(), which sets up window 0 once, so main_window()
 * has a sized surface before anything is opened.
 */
#include "kit/core/state.h"

namespace kit::detail {

namespace {

void init_main(kit_state& s) {
    auto& w = s.windows[0];
    w.info.handle = 0;
    w.info.width = 1440;
    w.info.height = 810;
    // Centred: x = 240, y = 135.
    w.info.x = (1920 - 1440) / 2;
    w.info.y = (1080 - 810) / 2;
    w.draw.width = w.info.width;
    w.draw.height = w.info.height;
}

kit_state& make() {
    static kit_state s;
    return s;
}

}  // namespace

kit_state& st() {
    static bool ready = false;
    auto& s = make();
    if (!ready) {
        ready = true;
        init_main(s);
    }
    return s;
}

void reset_state() {
    auto& s = st();
    // Only this flag outlives the reset; pointers from window() to earlier records dangle
    // afterwards.
    bool init = s.initialised;
    s = kit_state{};
    s.initialised = init;
    init_main(s);
}

window_rec& main_window() { return st().windows[0]; }

window_rec* window(int handle) {
    auto& w = st().windows;
    auto it = w.find(handle);
    return it == w.end() ? nullptr : &it->second;
}

drawable& current_drawable() {
    auto& s = st();
    // An open hardcopy wins over the selection. A selected bitmap or field that is gone gives the
    // main window.
    if (s.hardcopy_page) return *s.hardcopy_page;
    switch (s.drawable_type) {
        case drawable_bitmap: {
            auto it = s.bitmaps.find(s.drawable_id);
            if (it != s.bitmaps.end()) return it->second.draw;
            break;
        }
        case drawable_dialog_field: {
            auto it = s.field_drawables.find({s.drawable_dialog, s.drawable_id});
            if (it != s.field_drawables.end()) return it->second;
            break;
        }
        default:
            if (auto* w = window(s.current_window)) return w->draw;
            break;
    }
    return main_window().draw;
}

}  // namespace kit::detail
