// Choosing the front end a program runs with.
#pragma once

namespace kit {

// Call first thing in a program's main (before WInitialise). Installs the
// Qt front end when a display is present (DISPLAY or WAYLAND_DISPLAY set)
// unless QT_QPA_PLATFORM is "offscreen" or a script drives the run
// (TEM_KIT_SCRIPT); otherwise, or when no display can be reached after all,
// the headless front end stays. True when the Qt front end was installed.
bool choose_front_end();

}  // namespace kit
