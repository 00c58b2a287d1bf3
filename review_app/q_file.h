// The review program's reading of raw Q data files: the blocks of header
// lines and fixed-column records the one reader of such files gives, each
// block's data type and component confirmed by the user, read into the
// transient store.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/limits.h"
#include "review_plots/review_store.h"

namespace review_app::q_file {

inline constexpr int32_t MHeader = tem_limits::VELTRIS_QHEADER_HELD;
inline constexpr int32_t MHeaderScan = tem_limits::VELTRIS_QHEADER_SCAN;

// Reads sQFile into the store. Status 0 with transients read, else 1.
[[nodiscard]] int32_t q_read(review_plots::review_store& rs, const std::string& sQFile);
// Counts the transients of sQFile into nLineTrns[0]; the lists are cleared
// and entry 1 takes the line name of the line metadata.
[[nodiscard]] int32_t q_count(review_plots::review_store& rs, const std::string& sQFile, int32_t& NLine,
                              std::span<std::string> sLineList, std::span<std::string> cLineList,
                              std::span<int32_t> nLineTrns);
// Dialog 106: the block's header lines, data type (1 dB/dt, 0 not) and
// component (1..9). Status 1 after Cancel (iDataType then 0).
void q_verifydatatype(int32_t MLines, int32_t NLines, std::span<const std::string> sLines, int32_t& iDataType,
                      int32_t& iRxCmp, int32_t& istatus);

}  // namespace review_app::q_file
