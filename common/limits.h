// Capacities of the suite's records and arrays, held once. Each program's
// module arrays are sized from these; a size that follows from others is
// derived here and checked with static_assert so the two can never drift.
//
// Layout: one block per area of the suite, each owned by the code of that
// area; add a capacity to its own block only, so that work on different
// areas never edits the same lines.
#pragma once

#include <cstdint>

namespace tem_limits {

// ---- control file, sounding records, engine -------------------------------
inline constexpr int32_t MXTW = 128;    // time windows of a sounding
inline constexpr int32_t MXLAYER = 48;  // layers of a model

// ---- metadata records -------------------------------------------------------
inline constexpr int32_t MXChn = 16;        // receiver channels of a metadata record
inline constexpr int32_t MTxXYZ = 8;        // highest transmitter vertex index (Kaspero)
inline constexpr int32_t MTxXYZVeltris = 32;  // highest transmitter vertex index (Veltris)
inline constexpr int32_t MTxXYZPantero = 2;   // highest transmitter vertex index (Pantero)
inline constexpr int32_t MRxXYZ = 4;        // highest receiver point index
inline constexpr int32_t MRxXYZPantero = 2;   // highest receiver point index (Pantero)
inline constexpr int32_t MChTxPoint = 8;    // transmitter points of the channel record
inline constexpr int32_t MChRxPoint = 4;    // receiver points per channel
inline constexpr int32_t MMdField = 128;    // value fields of one metadata record
inline constexpr int32_t MMdSubField = 16;  // sub-fields of a grid record
static_assert(MTxXYZ <= MTxXYZVeltris && MTxXYZPantero <= MTxXYZ);
static_assert(MRxXYZPantero <= MRxXYZ);

// ---- data-file readers -------------------------------------------------------

// ---- survey data store and review plots -------------------------------------

// ---- data review program ------------------------------------------------------

// ---- loop-source forward engine and modelling program -----------------------

// ---- in-loop inversion program ------------------------------------------------

// ---- sections: shell, gridding, exports ---------------------------------------

// ---- slicing program ------------------------------------------------------------

}  // namespace tem_limits
