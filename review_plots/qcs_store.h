// The store as the pseudosection routines read it: transient i (1-based) of
// the line and the value a plot type shows of window k (0-based).
#pragma once

#include <cstddef>
#include <cstdint>

#include "review_plots/tmd_data.h"

namespace qcs_plot::store {

inline const tmd_data::Trn& trn(const tmd_data::data& tmd, int32_t i) {
    return tmd.hTrn[static_cast<std::size_t>(i - 1)];
}

inline float value(const tmd_data::Trn& t, int32_t iPlotType, std::size_t k) {
    if (iPlotType == 2) return t.fBmag[k];
    if (iPlotType == 3) return t.fARes[k];
    return t.fuVmag[k];
}

}  // namespace qcs_plot::store
