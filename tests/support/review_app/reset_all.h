// The review program's whole state back to program start, for the tests:
// one call instead of one per module.
#pragma once

namespace review_app {

// The transient store and survey, the metadata records, the station store,
// the loop and the review plots. The log is left as it is (the program and
// its tests set it up themselves); what the program keeps from one command
// to the next (review_session) each run builds anew.
void reset_all();

}  // namespace review_app
