// The review program's whole state back to program start, for the tests:
// one call instead of one per module.
#pragma once

namespace review_app {

// The metadata records and the shared utilities' state. The log is left as
// it is (the program and its tests set it up themselves); the store
// (review_plots::fresh_store()) and what the program keeps from one command
// to the next (review_session) each run builds anew.
void reset_all();

}  // namespace review_app
