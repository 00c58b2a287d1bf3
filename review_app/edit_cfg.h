// Dialog 103: the user checks and edits the survey record of the data just
// read; on Continue the values go back into the survey record, every
// transient's receiver area and the metadata records.
#pragma once

#include <cstdint>

namespace review_app {

// Status 0 after Continue, 2 after Cancel (nothing changed), 3 when the
// main window asks to close.
void edit_cfg(int32_t& istatus);
// Z positive "up" (1) or "down" (2), kept from one opening to the next.
extern int32_t iZPositive;
void reset_edit_cfg();

}  // namespace review_app
