// Unit group ("Unit" records): the units lengths, times, voltages, fields,
// phases, dB/dt, resistivity and IP are written in, each an index into an
// enm_data key table. The transmitter, receiver and channel readers take
// their length unit from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "metadata/mdd_data.h"

namespace unit_mdata {

using mdd_data::Unit_MD;

// Defaults, priorities 0; error counters 0 only when bResetError (always in
// Pantero, whose initialiser has no switch).
void unit_md_initialize(Unit_MD& hUnit, bool bResetError);

// Applies one Unit keyword (LENGTH, TIME, V, E, B, PHASE, PHASESIGN, DBDT,
// RES, IP): every one an enumeration of field 1; PHASE takes a sign
// convention from field 2 ("IP..." or EM). iErr: the matcher's status, 3
// for an unrecognised keyword.
void unit_md_read(int32_t iRecord, std::string_view sRecord, std::string_view sName,
                  std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,
                  int32_t iPriority, const log_file::report_to& say, Unit_MD& hUnit, int32_t& iErr);

}  // namespace unit_mdata
