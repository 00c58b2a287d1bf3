// The automatic mode runs unattended: from the moment it is switched on no
// box, selector or question waits for a user; each takes its default answer.
#pragma once

#include "sections/store_fwd.h"

namespace sections {

// Switches the rest of the run to the kit's default answers (where the
// program runs on an interactive front end, S.run_options.BINTERACTIVE).
void go_unattended(store& S);

}  // namespace sections
