// What the two node-grid readers (.mtm, .ipm) share: the order check and the
// node-to-cell conversion of a node grid into plot columns, and number texts
// of their messages.
#pragma once

#include <cstdint>
#include <string>

#include "common/log_file.h"

namespace sections {

// Turns node columns 1..NM of mod_data into NM - 1 plot columns midway
// between neighbours: elevations become cell centres, values those of the
// node above (bIP: IP values too). A pair of columns of unequal length uses
// the rows both hold. Sets NPM and NPXL.
void nodes_to_cells(bool bIP);

// Hands say a message for each node column whose station does not increase
// and each row whose elevation does not fall within a column; whether any
// was found.
bool node_grid_out_of_order(const log_file::report_to& say);

// A number with two decimals and no leading blanks.
std::string two_decimals(double value);

}  // namespace sections
