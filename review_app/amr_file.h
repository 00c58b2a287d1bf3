// Writing the reviewed transients as AMIRA-format TEM data: one .tem file
// with its .chn time-window file per distinct window set of the store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include "review_plots/review_store.h"

namespace review_app::amr_file {

inline constexpr int32_t MTWCfgList = 8;
// The window sets of the store, in order of first use.
struct twcfg_list {
    int32_t NTWCfgList = 0;
    std::array<int32_t, MTWCfgList> iTWCfgList{};
};

// Writes every window set's .tem/.chn pair. sAmrFile names the output (its
// extension is replaced); with several sets the set's place is added to the
// stem. iError 0 written; 1 no transients, Cancel at a question or in the
// selector, or a file of a pair could not be written (that pair's old files
// stay as they were, earlier pairs stay written).
void amr_write(review_plots::review_store& rs, const std::string& sAmrFile, int32_t& iError);
// Writes one .chn file of NTW windows (begin and end times in ms).
// iError 0 written, 1 not.
void amr_write_chn(const std::string& sChnFile, int32_t NTW, const float* fTWBeg, const float* fTWEnd,
                   int32_t& iError);
// The .chn text of NTW windows.
std::string amr_chn_text(int32_t NTW, const float* fTWBeg, const float* fTWEnd);
// The window sets of the store; iError always 0.
void amr_twcfg_list(review_plots::review_store& rs, twcfg_list& sets, int32_t& iError);

}  // namespace review_app::amr_file
