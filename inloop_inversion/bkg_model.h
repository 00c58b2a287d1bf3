// The background layered model of the in-loop program, made from the models
// of a model file: their median layer count, geometric-mean resistivities
// and mean thicknesses, merged to at most eight layers where the
// conductivity steps change direction. The result goes into the namelist's
// NumLayer, Res0Layer, Thk0Layer, Res0Error and Thk0Error (errors 1000 %).
#pragma once

#include <cstdint>
#include <span>

#include "inloop_inversion/ivx_models.h"

namespace inloop_inversion::ivx_data {

// istat 1 (namelist unchanged) without soundings, with a median layer count
// below 1, or a layer without usable values.
void ivx_m1d_avg_to_bkg_model(::ivx_data::control_file& cf, int32_t n, std::span<const hm1d> records, int32_t& istat);
void ivx_bkg_model(::ivx_data::control_file& cf, int32_t NL, std::span<const float> fRes, std::span<const float> fThk, int32_t& istat);

}  // namespace inloop_inversion::ivx_data
