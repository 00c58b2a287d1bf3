// Grid group ("Grid" records): two reference points and a computed point,
// each two coordinate pairs and a name, an XY offset with its name, and the
// azimuth of the grid's X axis. A field may hold a pair as "x:y".
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace grid_mdata {

using mdd_data::Grid_MD;

void grid_md_initialize(Grid_MD& hGrid, bool bResetError);
// An unrecognised keyword gives status 3 without a message.
void grid_md_read(MD_READER_ARGS, Grid_MD& hGrid, int32_t& iErr);

}  // namespace grid_mdata
