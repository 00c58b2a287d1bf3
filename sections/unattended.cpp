#include "sections/unattended.h"

#include "kit/core/front_end.h"

namespace sections {

namespace {
bool bInteractiveFrontEnd = false;
}

void note_interactive_front_end(bool bInteractive) { bInteractiveFrontEnd = bInteractive; }

void go_unattended() {
    // The headless front end without a script answers every box with its
    // default button and cancels every selector; a headless run has it already.
    if (!bInteractiveFrontEnd) return;
    kit::install_front_end(kit::make_headless_front_end());
    bInteractiveFrontEnd = false;
}

}  // namespace sections
