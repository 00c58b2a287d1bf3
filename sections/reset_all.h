// The section program's whole state back to program start, for a second
// run and for tests: one call instead of one per module.
#pragma once

namespace sections {

// The data model, the grids, picks and plots, the exports' state, the
// settings aliases, the station names, the model readers' header items, the
// metadata records and the remembered dialog answers. The log and the
// colour table are left as they are (the program sets them up at its start).
void reset_all();

}  // namespace sections
