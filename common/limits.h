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
inline constexpr int32_t MXTW_INL = 64;       // windows of a sounding in the in-loop program
inline constexpr int32_t MXLAYER_INL = 48;    // layers of its models
inline constexpr int32_t MXPAR_INL = 16;      // free parameters of its layered inversion
inline constexpr int32_t MXKERN_INL = 200;    // points of the forward model's kernel table
inline constexpr int32_t MXTCS_INL = 200;     // samples of its lagged-transform time tables
inline constexpr int32_t MXFHTSAVE_INL = 283; // saved kernel values of the adaptive Hankel transform
inline constexpr int32_t MXSVD_INL = 20;      // columns of its singular value decomposition
static_assert(MXLAYER_INL <= MXLAYER && MXTW_INL <= MXTW);

// ---- sections: shell, gridding, exports ---------------------------------------

// ---- slicing program ------------------------------------------------------------

}  // namespace tem_limits
