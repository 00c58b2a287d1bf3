// The engine's working set: the one sounding being inverted, in SI units and
// fixed-size arrays, with its layer model. Every engine routine reads and
// writes these variables instead of the sounding record; only the loaders
// here move values between the two, converting units on the way.
//
// Storage is 0-based: working window k is FTWC[k-1], layer i is FRES[i-1],
// component c of window k is ITWCMP[k-1][c-1] (1 x, 2 y, 3 z).
#pragma once

#include <array>
#include <cstdint>

#include "common/limits.h"

namespace tem_data {

inline constexpr int32_t MXTW = tem_limits::MXTW;        // windows
inline constexpr int32_t MXLAYER = tem_limits::MXLAYER;  // layers
inline constexpr int32_t MXTXWF = tem_limits::MXTXWF;    // waveform points

// ---- current sounding ---------------------------------------------------------
extern int32_t KRx;       // record index of the sounding held (1-based; 0 none)
extern double DSTN;       // station number
extern double DTXSTN;     // transmitter station (DSTN for in-loop and coincident loops)
extern int32_t ISURVEY;   // 1 fixed, 2 moving, 3 in-loop, 4 coincident loop
extern int32_t NSEPWARN;  // soundings of the run beyond 20 km separation

// ---- transmitter --------------------------------------------------------------
extern float FTXLX, FTXLY;  // loop sides, m
extern float FTXAZIMUTH;    // bearing of the loop's x axis, radians
extern float FTXRAMP;       // turn-off ramp, s
extern float FTXFREQ;       // base frequency, Hz
extern std::array<float, MXTXWF> FTXWFT;  // waveform times, s

// ---- receiver in the loop frame (x along the azimuth, y to its left) ------------
extern float FRXX, FRXY;  // m
extern bool BZONLY;       // no kept window weights x or y

// ---- kept windows 1..NTW, in record order --------------------------------------
extern int32_t NTW;
extern std::array<float, MXTW> FTWC, FTWW, FTWB, FTWE;  // s
extern std::array<float, MXTW> FVOBS, FVMOD;            // V/(A m2), one transmitter turn
extern std::array<float, MXTW> FVERR;                   // percent, at least ErrorFloor
extern std::array<float, MXTW> FAROBS, FARMOD;          // ohm-m
extern std::array<std::array<int32_t, 3>, MXTW> ITWCMP;
// The record window (1-based) each kept window came from: skipped windows
// and windows the forward set-up could not use are left out, and the results
// go back through this list.
extern std::array<int32_t, MXTW> JTWREC;

// ---- layer model 1..NL, NL the half-space ----------------------------------------
extern int32_t NL;  // 0: no model yet
extern std::array<float, MXLAYER> FRES;     // ohm-m
extern std::array<float, MXLAYER> FTHK;     // m (the half-space carries one too)
extern std::array<float, MXLAYER> FZDEPTH;  // m below the surface, positive downwards
extern std::array<float, MXLAYER> FRES0;    // prior resistivity
extern std::array<float, MXLAYER> FRERR0;   // prior error, percent
extern std::array<float, MXLAYER> FDZW;     // vertical smoothing weight factor
extern std::array<float, MXLAYER> FRERR;    // resistivity error, percent
extern std::array<float, MXLAYER> FRSNS;    // sensitivity

// Loads record JRx (1-based) into the working set and prepares the forward
// model for it. Status 1 when the sounding cannot be used, else the forward
// set-up's status (0 ready).
[[nodiscard]] int32_t load_tem_sounding(int32_t JRx);
// Writes the calculated values and apparent resistivities of the kept windows
// back into record KRx. Status 0 or 1.
[[nodiscard]] int32_t unload_tem_sounding();
// Smallest and largest distance from the receiver to the loop sides; moves a
// receiver lying on a side 0.2 m outside it.
void rlimits(float FTXLX, float FTXLY, float& FRXX, float& FRXY, float& FRMIN, float& FRMAX);
// Distance from (px, py) to the segment (x1, y1)-(x2, y2).
float frdist(float px, float py, float x1, float y1, float x2, float y2);

// Layer model of record JRx into the working arrays (status 1 bad index), and
// the working model back into record KRx.
[[nodiscard]] int32_t load_tem_layers(int32_t JRx);
[[nodiscard]] int32_t unload_tem_layers();

// The whole working set back to its state at program start (tests).
void reset();

}  // namespace tem_data
