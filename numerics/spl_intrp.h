// The older equal-spacing cubic spline: no continuation beyond the grid, a
// point outside it is answered with the end sample and a warning.
#pragma once

#include <cstdint>
#include <span>

#include "common/log_file.h"

namespace spl_intrp {

// Warnings so far in the run for points below and above the grid: the first
// of each kind shows the error box, later ones go to the error file only.
extern int32_t nwarn_below;
extern int32_t nwarn_above;
// No warnings so far, as at program start.
void reset();

// Second derivatives y2a of the spline through ya on a grid of step dx. An
// end slope above 1.0E20 (signed: -1.0E30 is imposed) gives a natural end.
// n <= 0 writes nothing; n = 1 gives y2a(1) = 0.
void splineequaldx(int32_t n, float dx, std::span<const float> ya, float yp1, float ypn, std::span<float> y2a);

// Value at x of the spline on x_k = x0 + (k-1)*dx. Outside [x0, xN] the end
// sample, with a warning handed back in warning for the caller: the first
// below and the first above for the box, later ones for the error file
// only (log_file::channel::error_file). A grid of fewer than 2 points or a
// step that is not positive gives 0.
float fsplineintrpequaldx(int32_t n, float x0, float dx, std::span<const float> ya, std::span<const float> y2a,
                          float x, log_file::message& warning);

}  // namespace spl_intrp
