// Station-numbering group ("Stn" records): the receiver's numbering (Vkr)
// and the survey's, side by side. A receiver station s is survey station
// Beg + (s - VkrBeg) * Inc / VkrInc once the readers have filled unset values.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace stn_mdata {

using mdd_data::Stn_MD;

void stn_md_initialize(Stn_MD& hStn, bool bResetError);
void stn_md_read(MD_READER_ARGS, Stn_MD& hStn, int32_t& iErr);

}  // namespace stn_mdata
