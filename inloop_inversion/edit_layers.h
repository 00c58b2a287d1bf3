// The layer editor of the in-loop program: the start model, the background
// model and its errors of the sounding kTrn in an eight-row grid (dialog
// 111), and the station segment; on Continue the model goes to the layered
// records of every sounding of the segment.
#pragma once

#include <cstdint>
#include <span>

#include "inloop_inversion/pyl_data.h"

namespace inloop_inversion::edit_layers_ns {

inline constexpr int IDD_EDIT_LAYERS = 111;

// The sounding st.kTrn and the segment st.dStnBeg..st.dStnEnd of the run's
// station state. status 0 Continue, 1 Cancel or kTrn out of range, 3 close
// request.
void edit_layers(::ivx_data::control_file& cf, ivx_data::models& md, pyl_data::station& st, int32_t& status);
// Keeps, in order, the entries within lower..upper (not NaN) at the front;
// count their number; the rest of the n entries become fill.
void compress_r4list(int32_t n, int32_t& count, std::span<float> list, float lower, float upper, float fill);

}  // namespace inloop_inversion::edit_layers_ns
