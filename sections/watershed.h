// Watershed segmentation of a grid by immersion: pixels sorted and
// quantised into level steps of an eighth of the grid's RMS deviation,
// flooded step by step from the basins already found through a ring-buffer
// queue; where floods of two basins meet lies a divide. Pixel k (1-based) is
// node (i, j) with k = (j-1)·NX + i; arrays hold pixel k at [k-1].
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "sections/store_fwd.h"

namespace watershed {

inline constexpr int32_t IINIT = -2, IMASK = -1, IWSHED = 0, IRINGMARK = -1000;

struct data {
    int32_t NPXL = 0, NLEVEL = 0, NBASIN = 0, NWSHEDMARK = 0, NWSHED = 0, MWSHED = 0, MQUEUE = 0, NQUEUE = 0,
            IQHEAD = 1, IQTAIL = 0;
    float FZGSTEP = 0.0f;
    std::vector<float> FPXLZ;
    std::vector<int32_t> IPXLZ, IPXLSORT, IPXLLABEL, IPXLR, IPXLWRK, IQUEUE;
    std::vector<int32_t> ILEVELLIST, ILEVELBEG, ILEVELEND;
    std::vector<float> FXWSHED, FYWSHED;
};

void watershed_pick(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, std::span<const float> grid,
                    int32_t& status);
void watershed_allocate(sections::store& S, int32_t NX, int32_t NY, std::span<const float> grid, int32_t& status);
void watershed_sort(sections::store& S, int32_t& status);
void watershed_immersion(sections::store& S, int32_t NX, int32_t NY, int32_t& status);
void watershed_pixels(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t& status);
void pixel_neighbours(int32_t k, int32_t NX, int32_t NY, int32_t& NPXLNEIGHBOUR, std::array<int32_t, 8>& IPXLNEIGHBOUR);
void pixel_xy(int32_t k, int32_t NX, int32_t& i, int32_t& j);
// The immersion shown stage by stage in the watershed review windows.
void watershed_immersion0(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, int32_t& status);
// Segments a synthetic grid in the review windows, then ends the program.
void watershed_test1(sections::store& S, int32_t& status);
void queue_initialize(sections::store& S);
void queue_put(sections::store& S, int32_t value);
void queue_get(sections::store& S, int32_t& value);
void queue_show(sections::store& S, std::string& text, std::size_t length = 128);
void queue_test(sections::store& S);

// Nothing prepared, no divides, as at program start.
void reset(sections::store& S);

}  // namespace watershed
