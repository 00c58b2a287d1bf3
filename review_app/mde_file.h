// The survey information file (.mde) beside a data file, as the review
// program reads it (before the data, at the lower priority) and rewrites it
// after a save: its own survey records first, then the comments and the
// records of other programs that are not replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "review_plots/review_store.h"

namespace review_app::mde_file {

// Reads sMdeFile (chosen in a selector when it does not exist). Status 1
// when the selector was cancelled, 3 when the file's text is refused; the
// station-numbering defaults follow in every case. The records it does not
// take are noted in tmd (tmd_data::tmd_survey_untaken).
[[nodiscard]] int32_t mde_read(std::string& sMdeFile, tmd_data::data& tmd);
// The same, for a reading whose records no writer follows.
[[nodiscard]] inline int32_t mde_read(std::string& sMdeFile) {
    tmd_data::data untracked;
    return mde_read(sMdeFile, untracked);
}

// Applies the "$" record `line` through `apply`, which hands its problems
// to the report_to it is given; they go on to `report`, and the record's
// key is noted in tmd when one of them leaves the record out.
void apply_noting(tmd_data::data& tmd, std::string_view line, const log_file::report_to& report,
                  const std::function<void(const log_file::report_to&)>& apply);
// Rewrites (or creates) sMdeFile. Status 1 when the user declined or the
// file could not be written; the old file then stays as it was.
void mde_update(review_plots::review_store& rs, const std::string& sMdeFile, int32_t& istatus);

// The lines of the updated file from the old content (empty when there is
// none) and the new name/value pairs, one line each (no line ends). With
// pCut, the names of the old records it replaces by their text cut (a text
// longer than the review keeps). The old records of the keys in sAsTheyWere
// (as tmd_data::md_key gives them) stay as they were, where they were.
std::string mde_updated_text(std::string_view sOld, const std::vector<std::string>& sMdName,
                             const std::vector<std::string>& sMdValue, std::vector<std::string>* pCut = nullptr,
                             const std::vector<std::string>& sAsTheyWere = {});

}  // namespace review_app::mde_file
