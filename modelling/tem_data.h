// Quola's engine view of the survey layout and its results: the transmitter
// record HTX, the receiver records HRX with every receiver's modelled
// responses, and the length-unit table. The model loader (quola_fwd)
// rebuilds the records from the model at every run; the response routines
// write UVMOD and PTMOD; tmd_dbdt_to_b writes FBMAG for the writers.
//
// Engine frame: metres, x along the model's azimuth, y across it, heights
// positive upward; window times in seconds after the end of the ramp.
// Arrays are 0-based (window k of the model is entry k-1); in the 2-D fields
// the window index comes first: UVMOD[k][c], c = 0 x, 1 y, 2 z.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/limits.h"

namespace modelling::tem_data {

inline constexpr int32_t MXTW = tem_limits::QUOLA_MXTW;
inline constexpr int32_t MXRX = tem_limits::QUOLA_MXRX;

inline constexpr std::array<float, 2> FLENUNIT = {1.0f, 0.3048f};           // metres, feet
inline constexpr std::array<std::string_view, 2> SLENUNIT = {"m ", "ft"};  // their codes

struct tx_record {
    float FTXSTN = 0;
    float FTXRAMP = 0;  // seconds
    int32_t NTXV = 0;
    std::array<float, 4> XTXV{};
    std::array<float, 4> YTXV{};
};

using window_values = std::array<std::array<float, 3>, MXTW>;

struct rx_record {
    float FRXSTN = 0;
    float FRXX = 0, FRXY = 0, FRXZ = 0;
    float FRXAREA = 0;
    int32_t NTW = 0;
    std::array<float, MXTW> TWC{}, TWW{}, TWBEG{}, TWEND{};
    window_values UVMOD{};  // uV/A
    window_values PTMOD{};  // pT/A
    window_values FBMAG{};  // pT/A from UVMOD
};

// One run's records: the program keeps the last run's for its writers.
struct data {
    int32_t ILENUNIT = 1;  // 1-based index into FLENUNIT and SLENUNIT
    tx_record HTX;
    std::vector<rx_record> HRX = std::vector<rx_record>(MXRX);  // MXRX records
};

// B by integrating the windowed voltages backwards over the window centres,
// with a t^(-5/2) tail (vertical) or a linear one (horizontal) after the
// last window; windows beyond NTW get the missing value. Status always 0.
void tmd_dbdt_to_b(rx_record& receiver, int32_t& status);

}  // namespace modelling::tem_data
