// Channel merge: an early-time and a late-time recording of one station,
// flagged by the first decimal digit of their station numbers, become one
// transient blended by a half-sine taper over the time windows.
#pragma once

#include <array>
#include <cstdint>

#include "common/log_file.h"
#include "review_plots/tmd_data.h"

namespace review_plots {
struct review_store;
}

namespace tmd_merge {

// The module's data, the tmd_merge part of the review store
// (review_plots/review_store.h): the settings stay from one merge to the
// next.
struct data {
    int32_t iMergeMask1 = 0;       // station digit of early-time transients
    int32_t iMergeMask2 = 1;       // station digit of late-time transients
    int32_t iMergeFltCenter = 14;  // taper centre (window index)
    int32_t iMergeFltWidth = 10;   // taper width in windows
    int32_t NMergeCmp = 0;
    std::array<int32_t, 9> iMergeCmp{};
};

// The "Merge Data" command on the store's transients, with its settings
// and sections; what it merged, as notes for the log, and its messages go
// to say. iError 0 merged (or nothing to merge), 1 empty store, 2
// cancelled, 3 dialog closed, 4 the section table could not follow (the
// run cannot go on).
void mergechn(review_plots::review_store& rs, int32_t& iError, const log_file::report_to& say);
// Dialog 102 over the settings S, offering the components of tmd: iError 0
// Continue, 2 Cancel, 3 closed.
void mergechnedit(data& S, const tmd_data::data& tmd, int32_t& iError);
// Preview of the early-time weight into the dialog's bitmap.
void mergefltplot(const data& S, int32_t NTW, int32_t& iError);
// Early-time weight of window ITW.
float fmergefilter(int32_t ITW, int32_t iMergeFltCenter, int32_t iMergeFltWidth);

}  // namespace tmd_merge
