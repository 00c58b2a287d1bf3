// The layered-earth forward model of the engine: per-sounding set-up, the
// layered TE kernel and its derivatives, and the integration of sampled step
// responses over the transmitter waveform and the time windows.
#pragma once

#include <cstdint>
#include <span>

namespace tem_dvds {

// Convolves a step response sampled at DTSA (ascending, ln step 0.15) with
// the reversed piecewise-linear waveform (FTXWFTS: times before the end of
// the turn-off, ascending from 0; FTXWFIS: current as a fraction of the
// peak) and averages the result over each window [FTWB, FTWE] (s after the
// end of the turn-off), all by exact integrals of cubic splines in ln t.
// FTDTWKR receives NTW window values. A transient ending before the last
// window: reported, every entry of FTDTWKR 0, ierr 1. A waveform too long
// for the samples: reported, window averages of the plain step response.
void tem_tww_txwf(int32_t NTS, std::span<const double> DTSA, std::span<const double> DTDKR, int32_t NTXWF,
                  std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                  std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FTDTWKR,
                  int32_t& ierr);

}  // namespace tem_dvds
