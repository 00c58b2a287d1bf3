// Receiver group ("Rx" records): stations, plot positions, per-channel point
// coordinates, centre, orientation, sizes, coil areas, sensor kind, antenna,
// setup and the delays of the receiver chain.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "metadata/mdd_data.h"

namespace rx_mdata {

using mdd_data::Rx_MD;
using mdd_data::Unit_MD;

// Highest point index of the running program: 4, Pantero 2.
int32_t MRxXYZ();

// Defaults, priorities 0; error counters 0 only when bResetError (always in Pantero).
void rx_md_initialize(Rx_MD& hRx, bool bResetError);

// Applies one Rx keyword. Lengths in metres through the record's length unit;
// coordinates, stations and positions as written. fArea0 follows the area
// keyword applied last. iErr: status of the last conversion, 1 for a point
// index out of range, 3 for an unrecognised keyword.
void rx_md_read(int32_t iRecord, std::string_view sRecord, std::string_view sName,
                std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,
                int32_t iPriority, const log_file::report_to& say, Rx_MD& hRx, const Unit_MD& hUnit, int32_t& iErr);

// The areas (m^2) a receiver coil can have, one range for every way an area
// is given (records of any file, dialogs): an area outside it is not taken,
// and the reader's warning says which area stays in use.
inline constexpr float kAreaMin = 1.0E-6f, kAreaMax = 9.9E9f;
inline bool area_in_range(float a) { return a >= kAreaMin && a <= kAreaMax; }

// The area (m^2) of the receiver coil along axis k (0 x, 1 y, 2 z), one rule
// for every program that shows or uses it: the axis's own area when one was
// taken, else the area last taken by any area keyword, else 10000 m^2.
// "$Rx.Area = 100" so gives 100 for all three.
float coil_area(const Rx_MD& hRx, int32_t k);

// Sensor kind code of a sensor text (1 dipole, 2 dB/dt, 3 B, 4 antenna,
// 5 transmitter reference), 0 when the text is an antenna serial number.
// The receiver and channel readers test in the same order.
int32_t sensor_kind(std::string_view sText);

}  // namespace rx_mdata
