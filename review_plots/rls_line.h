// A robust straight-line fit through the plan positions of one survey
// line's stations: an unweighted damped Gauss-Newton fit of a three-
// parameter line (reference point offset and azimuth), then a Huber and a
// Hampel pass, so that a stray station pulls the line little. Also the
// rotation into a line frame and a plot of the stations with their line.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/log_file.h"

namespace rls_line {

inline constexpr int32_t MP = 3;

// The fit's work data between its steps: the stations' mean position and
// their positions (in the unit of the positions fitted). linefit_get holds
// its own; the steps are handed it.
struct data {
    float fXSavg = 0.0f, fYSavg = 0.0f;  // mean east and north
    std::vector<float> fXS1, fYS1;       // the positions fitted
};

// The fit of NS stations in station order. Out: a point on the line, its
// azimuth (degrees east of north, 0..360), the along-line extent from that
// point, the mean across-line distance and the across-line noise-to-signal
// ratio (percent). iError 1 fewer than two distinct positions, 2 NS <= 0.
// When the robust passes run they trace to "LineFit.csv" in the current folder
// (a failed write of it handed to say for the error file); the damped
// steps' debug reports go to say.
void linefit_get(int32_t NS, std::span<const float> fXS, std::span<const float> fYS, float& fXS0, float& fYS0,
                 float& fUazm, float& fUmin, float& fUmax, float& fVdev, float& fVnsr, int32_t& iError,
                 const log_file::report_to& say);
void linefit_initialize(data& S, int32_t NS, std::span<const float> fXS, std::span<const float> fYS, float& fXS0,
                        float& fYS0, float& fUazm, float& fDUinc, int32_t& iError);
void linefit_iteration(const data& S, int32_t ND, int32_t NP, std::span<float> fPV, std::span<const float> fWd,
                       std::span<float> fDV, float& fRMS_DV, float& fRMS_dPV, const log_file::report_to& say);
void linefit_forward(const data& S, int32_t ND, int32_t NP, std::span<const float> fPV, std::span<float> fDV);
// fAjac column-wise, MD rows.
void linefit_jacobian(const data& S, int32_t ND, int32_t NP, std::span<const float> fPV, std::span<float> fAjac,
                      int32_t MD);
void linefit_error(int32_t ND, std::span<const float> fWd, std::span<const float> fDV, float& fRMS_DV);
// Alpha-trimmed mean with a cosine taper (the values are not moved).
void taperedalphamean(int32_t ND, std::span<const float> fDV, float& fAlphaMean);
float fwgt_huber(float fXS);
float fwgt_hampel(float fXS);
// Packed Cholesky with reciprocal diagonal (numerics/packed_cholesky.h);
// bllt leaves fYv as it is and puts the solution in fXv.
void dllt(int32_t N, int32_t NN2, std::span<float> fAm, int32_t& iError);
void bllt(int32_t N, int32_t NN2, std::span<const float> fLm, std::span<const float> fYv, std::span<float> fXv);

void xy2uv_rotate(int32_t NS, float fXY2UVdeg, float fXS0, float fYS0, std::span<const float> fXS,
                  std::span<const float> fYS, float fUS0, float fVS0, std::span<float> fUS, std::span<float> fVS);
// Stations and fitted line in the current window; waits for a key, a click
// or 15 seconds.
void linefit_plot(int32_t NS, std::span<const float> fXS, std::span<const float> fYS, float fXS0, float fYS0,
                  float fUazm, int32_t& iError);

}  // namespace rls_line
