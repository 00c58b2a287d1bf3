// Helpers shared by the code that draws into display lists (primitives now,
// presentation graphics and hardcopy later). Internal to kit/.
#pragma once

#include "kit/core/state.h"
#include "kit/render/display_list.h"

namespace kit::detail {

// Graphics units of the drawable's area to surface fractions.
render::point to_surface(const drawable& d, double x, double y);
// The current pen (colour, line type and width, plot mode) with the drawable's clip.
render::pen current_pen(const drawable& d);
// Appends an item and tells the front end the window changed.
void add_item(drawable& d, render::item it);

}  // namespace kit::detail
