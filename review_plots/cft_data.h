// The colour-fill table: points tying a percentage (0..100) to a red, green
// and blue intensity (0..255), and the colour of any percentage by linear
// interpolation between them. Every program that colours values by their
// place in a range loads it once at start-up from "cftable.clr"; a missing or
// empty file leaves the built-in blue-cyan-green-yellow-red table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/limits.h"
#include "common/log_file.h"

namespace cft_data {

inline constexpr int32_t MCFT = tem_limits::MCFT;

// The table. Each program holds its own (Veltris's in its review store,
// Pantero's in its store) and hands it to the routines below.
struct data {
    // Points in use, 1..MCFT once initialised, 0 before.
    int32_t NCFT = 0;
    // fCFT[c][k]: column c (0 percent, 1 red, 2 green, 3 blue) of point k + 1;
    // points 1..NCFT in strictly increasing percent.
    std::array<std::array<float, MCFT>, 4> fCFT{};
};

// Loads the built-in table, then reads sClrFile over it; the notes for the
// log of both and a bad line's message go to say.
void cft_initialize(data& S, std::string_view sClrFile, const log_file::report_to& say);
// Replaces the table with the file's points. iError 0 replaced; 1 file not
// found or no valid point (table unchanged, the latter filed as an error);
// another non-zero value: the file could not be opened. Its notes for the
// log, the first unreadable line's message and the error go to say.
void cft_read(data& S, std::string_view sClrFile, int32_t& iError, const log_file::report_to& say);
// The colour of percentage fXX; outside the table the nearest end colour.
void cft_get(const data& S, float fXX, int32_t& iRed, int32_t& iGreen, int32_t& iBlue);

}  // namespace cft_data
