// The section grid: a regular grid over the plot window filled from the
// model pixel columns, with its mask, gradient and statistics. Cell (i, j)
// (1-based, column i, row j from the bottom) lies at x = XG0 + (i-1)·DXG,
// y = YG0 + (j-1)·DYG and is stored at FZG[(j-1)·NXG + (i-1)].
// IGRIDSPLIT (grid columns per station) is declared with the settings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sections/plt_data.h"

namespace grd_data {

inline constexpr float kBlank = -1.0e32f;
// A cell counts as blank at or below this (NaN too, where tested with !>).
inline constexpr float kBlankBelow = -9.9e31f;
inline bool is_blank(float v) { return !(v > kBlankBelow); }

inline constexpr int32_t MXGRIDCOL = 4096, MXGRIDROW = 512;

extern int32_t NXG, NYG;
extern float DXG, XG0, DYG, YG0;
extern std::vector<float> FZG, FDZG;
extern float FZGMIN, FZGMAX, FZGMEAN, FZGRMS, FZGMAD;
extern std::array<float, 3> REFXYZ;  // east, north, elevation of the grid's top-left corner
extern float AZIMUTH, DIP;

inline std::size_t at(int32_t i, int32_t j) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NXG) + static_cast<std::size_t>(i - 1);
}

// The column weights of the blend of the parabolas through (x1, x2, x3) and
// (x2, x3, x4) at x (the section grid across its columns, the SEG-Y traces).
std::array<float, 4> blend_weights(float x, float x1, float x2, float x3, float x4);
void grd_grid_data(int32_t& status);
void grd_allocate(int32_t& status);
void grd_refxyz0(int32_t& status);
void grd_mask(int32_t& status);
void grd_gradient(float dx, float dy, int32_t nx, int32_t ny, std::span<const float> v, std::span<float> g,
                  int32_t& status);
void grd_statistics(int32_t nx, int32_t ny, std::span<const float> v, float& vmin, float& vmax, float& vmean,
                    float& vrms, float& vmad, int32_t& status);

// The grid as at program start: none.
void reset();

}  // namespace grd_data
