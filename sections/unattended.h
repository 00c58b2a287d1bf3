// The automatic mode runs unattended: from the moment it is switched on no
// box, selector or question waits for a user; each takes its default answer.
#pragma once

namespace sections {

// Called by the program after choosing its front end: true when it is an
// interactive one that would wait for a user.
void note_interactive_front_end(bool bInteractive);
// Switches the rest of the run to the kit's default answers.
void go_unattended();

}  // namespace sections
