// Line group ("Line" records): name, direction, spread, number, azimuth and
// layout type of the survey line.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace line_mdata {

using mdd_data::Line_MD;

void line_md_initialize(Line_MD& hLine, bool bResetError);
void line_md_read(MD_READER_ARGS, Line_MD& hLine, int32_t& iErr);

}  // namespace line_mdata
