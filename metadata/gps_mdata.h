// GPS group ("GPS" records): position, datum and projection names, UTM zone
// and coordinates, GPS week and seconds, local time offset, leap seconds,
// satellites, PDOP, status, TCDAC and the unit's versions.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace gps_mdata {

using mdd_data::Gps_MD;

void gps_md_initialize(Gps_MD& hGps, bool bResetError);
void gps_md_read(MD_READER_ARGS, Gps_MD& hGps, int32_t& iErr);

}  // namespace gps_mdata
