// The model grid (.mtm) and data file (.mtd) of an outside 2-D smooth-model
// inversion: the node grid into cell-centred plot columns of the section
// data model, the stations of the data file into the station posts, and the
// VINDO namelist block at the head of the grid file into the title block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "sections/store_fwd.h"

namespace sections::mtm_file {

// Status 0 read; 2 the file could not be opened; 1 any other failure (a
// grid that fails its checks stays converted in the model). Every problem
// met goes to say as it arises.
void mtm_read(sections::store& S, std::string_view SMTMFILE, int32_t& status, const log_file::report_to& say);
// Run after mtm_read (its station offset applies). Status 0 or 1; the
// problems of the data file go to say.
void mtd_stns(sections::store& S, std::string_view SMTDFILE, int32_t& status, const log_file::report_to& say);

// Title lines 4, 5 and gloss lines 1..11 from the block; sets the length
// unit. Coordinates (absolute) of the first and last model columns.
void get_mtm_nmlst(sections::store& S, std::string_view SMTMFILE, float fx1, float fy1, float fx2, float fy2);

}  // namespace sections::mtm_file
