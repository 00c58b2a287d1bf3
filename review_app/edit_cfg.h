// Dialog 103: the user checks and edits the survey record of the data just
// read; on Continue the values go back into the survey record, every
// transient's receiver area and the metadata records.
#pragma once

#include <cstdint>

#include "review_plots/review_store.h"

namespace review_app {

// Status 0 after Continue, 2 after Cancel (nothing changed), 3 when the
// main window asks to close. iZPositive: Z positive "up" (1) or "down" (2),
// which the dialog shows and the program keeps from one opening to the
// next.
void edit_cfg(review_plots::review_store& rs, int32_t& iZPositive, int32_t& istatus);

}  // namespace review_app
