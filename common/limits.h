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

// ---- in-loop inversion program ------------------------------------------------

// ---- sections: shell, gridding, exports ---------------------------------------
inline constexpr int32_t MXSECTCOL = 4096;       // model columns, plot columns of a section
inline constexpr int32_t MXSECTPOST = 4096;      // station posts of a section
inline constexpr int32_t MXSECTPIXEL = 524288;   // pixels of a section (2**19)
inline constexpr int32_t MXPIXELPERCOL = 128;    // pixels of one column the gridding takes
inline constexpr int32_t MXNODEPERCOL = 128;     // nodes of one .mtm node column
static_assert(MXSECTPIXEL == 1 << 19);

// ---- slicing program ------------------------------------------------------------

}  // namespace tem_limits
