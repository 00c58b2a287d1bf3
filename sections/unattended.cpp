#include "sections/unattended.h"

#include "kit/core/front_end.h"
#include "sections/store.h"

namespace sections {

void go_unattended(store& S) {
    // The headless front end without a script answers every box with its
    // default button and cancels every selector; a headless run has it already.
    if (!S.run_options.BINTERACTIVE) return;
    kit::install_front_end(kit::make_headless_front_end());
    S.run_options.BINTERACTIVE = false;
}

}  // namespace sections
