// Transmitter group ("Tx" records): stations, loop vertices in local and UTM
// coordinates, centre, orientation, size, turns, shunts, current, waveform,
// type and serial number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "metadata/mdd_data.h"

namespace tx_mdata {

using mdd_data::Tx_MD;
using mdd_data::Unit_MD;

// Highest vertex index of the running program: 8, Veltris 32, Pantero 2.
int32_t MTxXYZ();

// Defaults, priorities 0; error counters 0 only when bResetError (always in
// Pantero, whose duty cycle starts at 100).
void tx_md_initialize(Tx_MD& hTx, bool bResetError);

// Applies one Tx keyword. Lengths are converted to metres in the record's
// length unit (hUnit's, overridden by m/M or f/F letters in the fields);
// vertex and centre coordinates are stored as written. Once both sides are
// known, an area that no record stated becomes their product, and a stated
// one more than 1 % away from it is logged as a warning. iErr: the status of
// the last conversion, 1 for a vertex index out of range, 3 for an
// unrecognised keyword.
void tx_md_read(int32_t iRecord, std::string_view sRecord, std::string_view sName,
                std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,
                int32_t iPriority, const log_file::report_to& say, Tx_MD& hTx, const Unit_MD& hUnit, int32_t& iErr);

// True when both sides of the loop were given (a single Tx.Length gives both).
bool tx_md_sides_known(const Tx_MD& hTx);
// True when the area was stated or follows from known sides; otherwise
// fArea holds only the default.
bool tx_md_area_known(const Tx_MD& hTx);

// Centre, side length and azimuth of the loop from its UTM vertices 1..:
// the centre is the mean of the vertices that are set, side and azimuth come
// from the first two of them (side in metres through hUnit's length unit).
// Fewer than two set vertices change nothing. iErr 0.
void tx_md_utmn_to_utmc(Tx_MD& hTx, const Unit_MD& hUnit, int32_t& iErr);
// The same with the run's unit record.
void tx_md_utmn_to_utmc(Tx_MD& hTx, int32_t& iErr);

}  // namespace tx_mdata
