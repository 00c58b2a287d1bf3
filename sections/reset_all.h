// The section program's whole state back to program start, for a second
// run and for tests: one call instead of one per module.
#pragma once

#include <cstdint>
#include "sections/store_fwd.h"

namespace sections {

// The data model, the grids, picks and plots, the exports' state, the
// settings aliases, the station names, the model readers' header items, the
// metadata records and the remembered dialog answers. The log and the
// colour table are left as they are (the program sets them up at its start).
// Its status: 0, or that of the initialiser that failed (the IP sections'
// control defaults), whose module then holds no defaults.
[[nodiscard]] int32_t reset_all(sections::store& S);

}  // namespace sections
