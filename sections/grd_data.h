// The section grid: a regular grid over the plot window filled from the
// model pixel columns, with its mask, gradient and statistics. Cell (i, j)
// (1-based, column i, row j from the bottom) lies at x = XG0 + (i-1)·DXG,
// y = YG0 + (j-1)·DYG and is stored at FZG[(j-1)·NXG + (i-1)].
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/missing_value.h"
#include "sections/plt_data.h"

namespace grd_data {

inline constexpr float kBlank = missing_value::FMISSING;
// A cell counts as blank at or below this (NaN too, where tested with !>).
inline constexpr float kBlankBelow = missing_value::FSET_ABOVE;
inline bool is_blank(float v) { return !(v > kBlankBelow); }

inline constexpr int32_t MXGRIDCOL = 4096, MXGRIDROW = 512;

struct data {
    // Grid columns per model sounding of the section grid (1..64).
    int32_t IGRIDSPLIT = 8;
    int32_t NXG = 0, NYG = 0;
    float DXG = 0.0f, XG0 = 0.0f, DYG = 0.0f, YG0 = 0.0f;
    std::vector<float> FZG, FDZG;
    float FZGMIN = 0.0f, FZGMAX = 0.0f, FZGMEAN = 0.0f, FZGRMS = 0.0f, FZGMAD = 0.0f;
    std::array<float, 3> REFXYZ{};  // east, north, elevation of the grid's top-left corner
    float AZIMUTH = 0.0f, DIP = 90.0f;
};

// Where node (i, j) of grid g, 1-based, is stored in its arrays.
inline std::size_t at(const data& g, int32_t i, int32_t j) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(g.NXG) + static_cast<std::size_t>(i - 1);
}

// The column weights of the blend of the parabolas through (x1, x2, x3) and
// (x2, x3, x4) at x (the section grid across its columns, the SEG-Y traces).
std::array<float, 4> blend_weights(float x, float x1, float x2, float x3, float x4);
void grd_grid_data(sections::store& S, int32_t& status);
void grd_allocate(sections::store& S, int32_t& status);
void grd_refxyz0(sections::store& S, int32_t& status);
void grd_mask(sections::store& S, int32_t& status);
void grd_gradient(float dx, float dy, int32_t nx, int32_t ny, std::span<const float> v, std::span<float> g,
                  int32_t& status);
void grd_statistics(int32_t nx, int32_t ny, std::span<const float> v, float& vmin, float& vmax, float& vmean,
                    float& vrms, float& vmad, int32_t& status);

// The grid as at program start: none.
void reset(sections::store& S);

}  // namespace grd_data

#include "sections/store.h"
