// Slicing the store at a depth or an elevation, the two slice dialogs, the
// station location map and the slice and volume CSV writers.
#pragma once

#include <cstdint>
#include <string_view>

#include "slicing/zmap_data.h"

namespace slicing {

// Dialog 102: iError 0 accepted, 1 no station column or Cancel (the frame
// close counts as Cancel).
void zmap_slice_dialog(zmap_data::store& Z, int32_t& iError);
// Dialog 103: iError 0 accepted, 1 no station column or Cancel (the nine
// settings restored), 2 the dialog window closed (edits kept).
void zmap_3d_dialog(zmap_data::store& Z, int32_t& iError);
// Interpolates every column (log10 resistivity and IP, linear in depth) at
// the current slice; iError 1 when the store has no station column.
void zmap_slice(zmap_data::store& Z, int32_t& iError);
void swap_r4(float& a, float& b);

// Plan map of the columns that received a slice value; iError always 0.
void zmap_plot(zmap_data::store& Z, int32_t& iError);

// The current slice, and the volume of NZSlice levels, as CSV tables.
// iError 1 when the file cannot be written (reported, an old file kept).
void zmap_write_2d_csv(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError);
void zmap_write_3d_csv(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError);

// The number of slices of a volume for the current settings, the step
// doubled until there are at most 256 (the volume dialog's count).
int32_t volume_count(const zmap_data::store& Z);

}  // namespace slicing
