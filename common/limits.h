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

// ---- data-file readers -------------------------------------------------------

// ---- survey data store and review plots -------------------------------------

// ---- data review program ------------------------------------------------------

// ---- loop-source forward engine and modelling program -----------------------
inline constexpr int32_t QUOLA_MXLAYER = 32;   // layers of a model
inline constexpr int32_t QUOLA_MXRX = 128;     // receivers of a model
inline constexpr int32_t QUOLA_MXTW = 64;      // time windows of a model
inline constexpr int32_t QUOLA_MXHDR = 4;      // header lines of a model
inline constexpr int32_t QUOLA_MXZ = QUOLA_MXRX;  // distinct receiver heights
inline constexpr int32_t QUOLA_MXR = 256;      // distances of a dipole table
inline constexpr int32_t QUOLA_MXT = 128;      // times of a dipole table
inline constexpr int32_t QUOLA_MXF = 256;      // frequencies and wavenumbers of a transform
inline constexpr int32_t QUOLA_MXGPT = 511;    // nodes of the largest quadrature rule
static_assert(QUOLA_MXZ == QUOLA_MXRX, "one height per receiver at most");
static_assert(QUOLA_MXT <= QUOLA_MXF, "a table's times fit a transform's outputs");

// ---- in-loop inversion program ------------------------------------------------

// ---- sections: shell, gridding, exports ---------------------------------------

// ---- slicing program ------------------------------------------------------------

}  // namespace tem_limits
