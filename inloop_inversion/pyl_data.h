// Working state of the one in-loop sounding being processed: loop, kept
// windows, observed and calculated transient, layer model and the layered
// inversion's parameter and data vectors. SI units throughout (s, m, S/m,
// V/(A m^2)). One instance for the run, the pyl_data part of the program's
// run_state, handed to the forward model, the apparent-resistivity search
// and the inversions, which read and write it directly.
// Arrays are indexed from 0: entry i (1-based) of a window, layer or
// parameter array lies at [i - 1].
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "common/limits.h"
#include "inloop_inversion/ivx_models.h"

namespace inloop_inversion::pyl_data {

inline constexpr int32_t MTW = tem_limits::MXTW_INL;
inline constexpr int32_t MLAYER = tem_limits::MXLAYER_INL;
inline constexpr int32_t MPAR = tem_limits::MXPAR_INL;

using tw_array = std::array<float, MTW>;
using layer_array = std::array<float, MLAYER>;
using par_array = std::array<float, MPAR>;

struct station {
    double dStnBeg = 0.0, dStnEnd = 0.0;  // station segment of the layered inversion
    int32_t kTrn = 0;                     // current sounding (1-based)
    float fXTxLength = 0.0f, fYTxLength = 0.0f;  // loop sides, m
    float fTxRadius = 0.0f;               // radius of the circle of equal area, m
    float fTxArea = 0.0f;                 // loop area, m^2
    float fTxRamp = 0.0f;                 // turn-off ramp, s
    float fTxFreq = 0.0f;                 // base frequency, Hz
    double dStation = 0.0;
    int32_t NTW = 0;                      // kept windows, 0..64
    int32_t NLayer = 0;                   // layers, 1..48, the last the half-space
    int32_t NFwdCall = 0;                 // forward runs since the driver's reset
    float fRMS = 0.0f;

    tw_array TWCenter{}, TWWidth{}, TWBegin{}, TWEnd{};  // s
    tw_array Vobs{}, fVerr{}, Vcalc{}, Bobs{}, Bcalc{};
    // Windows whose Vcalc the last forward run could not resolve (its
    // transforms disagreed beyond the model's accuracy): not computed. The
    // value stays the transform's; files and plots leave it out.
    std::array<bool, MTW> bVcalcNoisy{};
    tw_array fARes{}, fAResCalc{}, VcalcCdi{};

    layer_array fSig{}, fThk{}, fSigErr0{}, fThkErr0{};
    std::array<int32_t, MLAYER> iThkPar{}, iSigPar{};

    par_array fPar0{}, fParWgt{}, fParErr{};
    tw_array Dcalc{}, Dobs{}, Derr{};

    // The soundings (kTrn) whose values at or below 0 V have been said in
    // this run, each once.
    std::set<int32_t> told;
};

// Every operation that can fail returns 0 or 1 through istat.
// Sounding i (1-based) of the control file into the state: loop, kept
// windows (those not marked skipped, an error below 1000), normalised data;
// then the checks.
void pyl_from_htrn(::ivx_data::control_file& cf, station& st, int32_t i, const ::ivx_data::trn_rec& r, int32_t& istat);
// A value at or below 0 V (checked when iCheckObs > 0) goes to the error
// file only, with its station, once per station in a run: the run's box is
// pyl_check_observed_all's.
void pyl_check_data(station& st, int32_t iCheckObs, int32_t& istat);
// Before a run's first pass (when iCheckObs > 0): every sounding's kept
// windows whose observed value is at or below 0 V, which cannot be inverted
// (the sounding is passed over). Each goes to the error file with its
// station, window and time; one box lists the stations and says what OK
// (go on without them) and Cancel (end the run) do. The number of
// soundings found.
int32_t pyl_check_observed_all(::ivx_data::control_file& cf, station& st, int32_t iCheckObs);
// A model record's layers into the state (rejects a layer count outside
// 1..48 and resistivities or non-last thicknesses that are not positive).
void pyl_from_hm1d(const ::ivx_data::control_file& cf, station& st, const ivx_data::hm1d& r, int32_t& istat);
// The state's layers, errors, response and misfit into a model record.
void pyl_to_hm1d(const ::ivx_data::control_file& cf, const station& st, ivx_data::hm1d& r, int32_t& istat);
// Numbers the free parameters (thickness before conductivity, layer by
// layer). istat 1 when there would be more than 16.
void pyl_initialize_p0(station& st, int32_t& NP, par_array& fLogErr, par_array& fLo, par_array& fHi, int32_t& istat);
void pyl_initialize_dobs(station& st, int32_t& ND);
void pyl_from_pr(station& st, int32_t NP, const float* pr);
void trackmod(station& st, int32_t iIter, int32_t iPass, int32_t NP, const float* pr, float fResid);
void pyl_initialize(station& st);
// Calculated value in the control file's data unit (missing stays missing).
float to_file_unit(const ::ivx_data::control_file& cf, float v);
// Length factor of the control file's unit, metres per unit.
float length_factor(const ::ivx_data::control_file& cf);

}  // namespace inloop_inversion::pyl_data
