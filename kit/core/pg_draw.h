// Helpers shared by the presentation-graphics code (plots, axes, filled
// contours). Internal to kit/.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/state.h"
#include "kit/render/display_list.h"

namespace kit::detail {

// The plot area in surface fractions of a drawable.
render::rect plot_surface(const drawable& d);
// Whether an axis is drawn logarithmic (asked for, with positive limits).
bool pg_xlog();
bool pg_ylog();
// Plot units to surface fractions (logarithmic axes honoured; a value that
// is not positive on a logarithmic axis lies far beyond the low end).
render::point pg_to_surface(const drawable& d, double px, double py);
// Whether a point can be drawn: finite, and positive on a logarithmic axis.
bool pg_drawable_point(double px, double py);
// A colour number (as IGrColourN takes it) as RGB; an invalid number sets
// the kit error and gives the current colour.
render::rgb colour_number(int32_t colour);

// Option letters: upper case without blanks ("9c " gives "9C").
std::string option_letters(std::string_view s);
// A text without the blanks (and NULs) around it.
std::string trimmed(std::string_view s);

}  // namespace kit::detail
