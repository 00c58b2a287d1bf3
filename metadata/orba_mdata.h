// Multiplexer group ("ORBA" records, dispatched by Pantero only): the
// transmitter and receiver connection texts ("-b1:tx05 +b2:tx06": box and
// channel of the "-" and "+" connection), serial number, versions, battery.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace orba_mdata {

using mdd_data::Orba_MD;

void orba_md_initialize(Orba_MD& hOrba, bool bResetError);
// An unrecognised keyword gives status 3 without a message.
void orba_md_read(MD_READER_ARGS, Orba_MD& hOrba, int32_t& iErr);

}  // namespace orba_mdata
