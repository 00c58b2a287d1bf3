// The survey information file (.mde) beside a data file, as the review
// program reads it (before the data, at the lower priority) and rewrites it
// after a save: its own survey records first, then the comments and the
// records of other programs that are not replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "review_plots/review_store.h"

namespace review_app::mde_file {

// Reads sMdeFile (chosen in a selector when it does not exist). Status 1
// when the selector was cancelled, 3 when the file's text is refused; the
// station-numbering defaults follow in every case.
[[nodiscard]] int32_t mde_read(std::string& sMdeFile);
// Rewrites (or creates) sMdeFile. Status 1 when the user declined or the
// file could not be written; the old file then stays as it was.
void mde_update(review_plots::review_store& rs, const std::string& sMdeFile, int32_t& istatus);

// The lines of the updated file from the old content (empty when there is
// none) and the new name/value pairs, one line each (no line ends). With
// pCut, the names of the old records it replaces by their text cut (a text
// longer than the review keeps).
std::string mde_updated_text(std::string_view sOld, const std::vector<std::string>& sMdName,
                             const std::vector<std::string>& sMdValue, std::vector<std::string>* pCut = nullptr);

}  // namespace review_app::mde_file
