// Receiver-system group ("VKR" records): model, versions and serial
// numbers, operator and file, A/D cards (up to 16), supply and environment
// readings, block values, setup, acquisition and gain, date and time.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace vkr_mdata {

using mdd_data::Vkr_MD;

// Pantero starts the block values and the hour at the missing value.
void vkr_md_initialize(Vkr_MD& hVkr, bool bResetError);
void vkr_md_read(MD_READER_ARGS, Vkr_MD& hVkr, int32_t& iErr);

}  // namespace vkr_mdata
