// The engine's working set: the one sounding being inverted, in SI units and
// fixed-size arrays, with its layer model. Every engine routine reads and
// writes this part of the run (run.tem_data) instead of the sounding record;
// only the loaders here move values between the two, converting units on
// the way.
//
// Storage is 0-based: working window k is FTWC[k-1], layer i is FRES[i-1],
// component c of window k is ITWCMP[k-1][c-1] (1 x, 2 y, 3 z).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/limits.h"

namespace engine {
struct run_state;
}
namespace ivx_data {
struct control_file;
}

namespace engine::tem_data {

inline constexpr int32_t MXTW = tem_limits::MXTW;        // windows
inline constexpr int32_t MXLAYER = tem_limits::MXLAYER;  // layers
inline constexpr int32_t MXTXWF = tem_limits::MXTXWF;    // waveform points

// The working set as constructed: no sounding, no model.
struct data {
    // ---- current sounding ---------------------------------------------------------
    int32_t KRx = 0;       // record index of the sounding held (1-based; 0 none)
    double DSTN = 0.0;     // station number
    double DTXSTN = 0.0;   // transmitter station (DSTN for in-loop and coincident loops)
    int32_t ISURVEY = 0;   // 1 fixed, 2 moving, 3 in-loop, 4 coincident loop
    int32_t NSEPWARN = 0;  // soundings of the run beyond 20 km separation

    // ---- transmitter --------------------------------------------------------------
    float FTXLX = 0.0f, FTXLY = 0.0f;  // loop sides, m
    float FTXAZIMUTH = 0.0f;           // bearing of the loop's x axis, radians
    float FTXRAMP = 0.0f;              // turn-off ramp, s
    float FTXFREQ = 0.0f;              // base frequency, Hz
    std::array<float, MXTXWF> FTXWFT{};  // waveform times, s

    // ---- receiver in the loop frame (x along the azimuth, y to its left) ------------
    float FRXX = 0.0f, FRXY = 0.0f;  // m
    bool BZONLY = true;              // no kept window weights x or y

    // ---- kept windows 1..NTW, in record order --------------------------------------
    int32_t NTW = 0;
    std::array<float, MXTW> FTWC{}, FTWW{}, FTWB{}, FTWE{};  // s
    std::array<float, MXTW> FVOBS{}, FVMOD{};                // V/(A m2), one transmitter turn
    std::array<float, MXTW> FVERR{};                         // percent, at least ErrorFloor
    std::array<float, MXTW> FAROBS{}, FARMOD{};              // ohm-m
    std::array<std::array<int32_t, 3>, MXTW> ITWCMP{};
    // The record window (1-based) each kept window came from: skipped windows
    // and windows the forward set-up could not use are left out, and the results
    // go back through this list.
    std::array<int32_t, MXTW> JTWREC{};

    // ---- layer model 1..NL, NL the half-space ----------------------------------------
    int32_t NL = 0;                       // 0: no model yet
    std::array<float, MXLAYER> FRES{};     // ohm-m
    std::array<float, MXLAYER> FTHK{};     // m (the half-space carries one too)
    std::array<float, MXLAYER> FZDEPTH{};  // m below the surface, positive downwards
    std::array<float, MXLAYER> FRES0{};    // prior resistivity
    std::array<float, MXLAYER> FRERR0{};   // prior error, percent
    std::array<float, MXLAYER> FDZW{};     // vertical smoothing weight factor
    std::array<float, MXLAYER> FRERR{};    // resistivity error, percent
    std::array<float, MXLAYER> FRSNS{};    // sensitivity

    // Writes the calculated values and apparent resistivities of the kept
    // windows back into record KRx. Status 0 or 1.
    [[nodiscard]] int32_t unload_tem_sounding(ivx_data::control_file& cf) const;
    // Layer model of record JRx into the working arrays (status 1 bad index), and
    // the working model back into record KRx.
    [[nodiscard]] int32_t load_tem_layers(const ivx_data::control_file& cf, int32_t JRx);
    [[nodiscard]] int32_t unload_tem_layers(ivx_data::control_file& cf);
};

// Loads record JRx (1-based) into the run's working set and prepares the
// forward model for it. Status 1 when the sounding cannot be used, else the
// forward set-up's status (0 ready).
[[nodiscard]] int32_t load_tem_sounding(run_state& run, int32_t JRx);
// Smallest and largest distance from the receiver to the loop sides; moves a
// receiver lying on a side 0.2 m outside it.
void rlimits(float FTXLX, float FTXLY, float& FRXX, float& FRXY, float& FRMIN, float& FRMAX);
// Distance from (px, py) to the segment (x1, y1)-(x2, y2).
float frdist(float px, float py, float x1, float y1, float x2, float y2);

// A worker's warning of a receiver far from its loop (recorded by
// load_tem_sounding in a run side by side), given in its turn in the run's
// working set: the run's first such sounding is reported, the later ones
// counted. Status 0.
int32_t replay_separation(data& d, std::string_view payload);

}  // namespace engine::tem_data
