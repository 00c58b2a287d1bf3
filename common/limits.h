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
inline constexpr int32_t MXTW = 128;        // time windows of a sounding
inline constexpr int32_t MXLAYER = 48;      // layers of a model
inline constexpr int32_t MXTXWF = 32;       // points of the transmitter waveform
inline constexpr int32_t MXHEADER = 4;      // free header lines of a control file
inline constexpr int32_t MXNUMSTN = 16384;  // most soundings a control file may ask room for at the start (more grow as they come)
// The engine's minimiser: parameters (a resistivity per layer, a thickness
// per layer but the last, with room to spare) and residual rows (a window
// each, then prior and smoothness rows for the resistivities and the
// thicknesses).
inline constexpr int32_t MXPR = 128;
inline constexpr int32_t MXDR = MXTW + 3 * MXLAYER - 3;
static_assert(MXPR >= 2 * MXLAYER - 1, "every parameter of the largest model fits");
static_assert(MXDR == 269, "the residual vector of 128 windows and 48 layers");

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
inline constexpr int32_t MAmrTxVertices = 32;  // transmitter-loop vertices of an AMIRA header

// ---- survey data store and review plots -------------------------------------
inline constexpr int32_t MTRN_TMD = 4096;   // transients the review program's store starts with (it grows)
inline constexpr int32_t MXTW_TMD = 64;     // time windows of one of its transients
inline constexpr int32_t MCFT = 101;        // points of the colour-fill table (one per whole percent)
static_assert(MXTW_TMD <= MXTW, "a review transient fits a sounding record");

// ---- data review program ------------------------------------------------------
inline constexpr int32_t VELTRIS_QHEADER_HELD = 16;  // header lines of a Q block shown for confirmation
inline constexpr int32_t VELTRIS_QHEADER_SCAN = 64;  // header lines of a Q block before giving up
inline constexpr int32_t VELTRIS_MYTICK = 32;        // y ticks of the repeat-group plot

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
inline constexpr int32_t MXTW_INL = 64;       // windows of a sounding in the in-loop program
inline constexpr int32_t MXLAYER_INL = 48;    // layers of its models
inline constexpr int32_t MXPAR_INL = 16;      // free parameters of its layered inversion
inline constexpr int32_t MXKERN_INL = 200;    // points of the forward model's kernel table
inline constexpr int32_t MXTCS_INL = 200;     // samples of its lagged-transform time tables
inline constexpr int32_t MXFHTSAVE_INL = 283; // saved kernel values of the adaptive Hankel transform
inline constexpr int32_t MXSVD_INL = 20;      // columns of its singular value decomposition
static_assert(MXLAYER_INL <= MXLAYER && MXTW_INL <= MXTW);

// ---- sections: shell, gridding, exports ---------------------------------------
inline constexpr int32_t MXSECTCOL = 4096;       // model columns, plot columns of a section
inline constexpr int32_t MXSECTPOST = 4096;      // station posts of a section
inline constexpr int32_t MXSECTPIXEL = 524288;   // pixels of a section (2**19)
inline constexpr int32_t MXPIXELPERCOL = 128;    // pixels of one column the gridding takes
inline constexpr int32_t MXNODEPERCOL = 128;     // nodes of one .mtm node column
static_assert(MXSECTPIXEL == 1 << 19);

// ---- slicing program ------------------------------------------------------------
inline constexpr int32_t LUMDRA_MFILELIST = 64;    // model files of one reading
inline constexpr int32_t LUMDRA_MZSLICE = 256;     // slices of a volume
inline constexpr int32_t LUMDRA_MFLD = 16;         // fields of a model-file row, labels of its label line
inline constexpr int32_t LUMDRA_MCSVFLD = 64;      // fields of a CSV model row

}  // namespace tem_limits
