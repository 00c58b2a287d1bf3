// Apparent resistivities of the control file's sounding records, as the
// front end's builder and reader of a control file fill them in. It belongs
// to tem_physics::ares_math (whose ares_dbdt it runs per record) but works on the control
// file's records, so it sits here, above the physics.
#pragma once

#include <cstdint>

#include "tem_physics/ares_math.h"
#include "inversion_files/ivx_data.h"

namespace front_end::ares_math {

// Which values are computed: every one, or only those a record lacks (the
// others, written by whoever made the file, stay as they are).
enum class fill { all, missing };
// Observed and model apparent resistivities of every sounding record of the
// control file (ivx_data), from its survey settings; a "Stn i/N ARes done"
// log line per completed record. istat: that of the last ares_dbdt call.
void get_ares(ivx_data::control_file& cf, int32_t& istat, fill what = fill::all);
// The same in the caller's work state, which holds the last record's
// transient afterwards.
void get_ares(ivx_data::control_file& cf, int32_t& istat, tem_physics::ares_math::work_state& work, fill what = fill::all);

}  // namespace front_end::ares_math
