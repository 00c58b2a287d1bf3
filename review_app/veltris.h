// Veltris, the data review program: start-up, the input file, the menu loop
// and the two review windows.
#pragma once

#include <cstdint>
#include <string>

#include "review_plots/review_store.h"

namespace review_app {

// The input file named by sCmdLine, the whole argument as one path (sFileExt
// added when it has no extension, the current folder when it has no folder);
// the open-file selector when that file does not exist. A cancelled selector
// ends the program with status 1.
void get_file(const std::string& sCmdLine, std::string& sFileName, const std::string& sFileExt);

// The pseudosection and decay-curve reviews in turn, starting where the
// last one was left (iViewLast 1 sections, 2 decays, 0 the first review;
// iTrnLast its transient). ireview 4: the user asked to save, 5: the user
// left the review. istatus 1 with no data.
void tem_review_data(review_plots::review_store& rs, int32_t& iViewLast, int32_t& iTrnLast, int32_t& ireview,
                     int32_t& istatus);

// The whole program, on a store of its own.
[[noreturn]] void veltris();
// The same on the store given (a test's, to look at after the run ended).
[[noreturn]] void veltris(review_plots::review_store& rs);

}  // namespace review_app
