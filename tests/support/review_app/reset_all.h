// The review program's whole state back to program start, for the tests:
// one call instead of one per module.
#pragma once

namespace review_app {

// The transient store and survey, the metadata records, the remembered
// dialog answers, the readers' and writers' kept lines, the station store,
// the loop, the review plots and the dialogs' settings. The log is left as
// it is (the program and its tests set it up themselves).
void reset_all();

}  // namespace review_app
