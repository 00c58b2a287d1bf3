// Between the working set and the least-squares minimiser: the parameter
// vector (layer log-conductivities measured from the prior), the observed
// rows, the sparse constraint rows and the bookkeeping the residual and
// Jacobian callbacks share: the part run.inv_data of the run.
//
// Row layout of a sounding with NTW windows and NP layers, NDR = NTW + 3*NP - 3:
//   rows 1..NTW                   data: w(i)*asinh(1e12*V(i))
//   rows NTW+1..NTW+NP            prior, one per layer
//   rows NTW+NP+1..NTW+2*NP-1     first differences of adjacent layers
//   rows NTW+2*NP..NTW+3*NP-3     second differences about layers 2..NP-1
// A constraint entry (row, column, value) of a list adds value*FPR(column)
// to absolute row NTW + row (prior), NTW + NRDP + row (first difference) or
// NTW + NRDP + NOFFZZ + row (second difference). Rows and columns are 1-based
// values; storage is 0-based (entry t of a list is IRDP[t-1]).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "inversion_files/ivx_data.h"

namespace engine {
struct run_state;
}

namespace engine::inv_data {

// Log-conductivities are kept within these bounds (about 1e-4 to 1e6 ohm-m).
inline constexpr float FLNSIGMIN = -13.81f;
inline constexpr float FLNSIGMAX = 9.21f;

// The vectors and bookkeeping as constructed: nothing allocated.
struct data {
    // ---- arrays, sized once per control file by inv_data_allocate ----------------
    std::vector<float> FP0;     // NPMAX: prior log-conductivity per layer
    std::vector<float> FPR0;    // NPMAX: parameters of the last residual evaluation
    std::vector<float> FDCALC;  // NDRMAX: computed rows
    std::vector<float> FDOBS;   // NDRMAX: observed rows (0 on constraint rows)
    std::vector<float> FWD;     // NDRMAX: row weights (1 on constraint rows)
    std::vector<int32_t> IRDP, JRDP;    // NPMAX
    std::vector<float> FRDP;            // NPMAX
    std::vector<int32_t> IRDZ, JRDZ;    // 2*NPMAX-2
    std::vector<float> FRDZ;            // 2*NPMAX-2
    std::vector<int32_t> IRDZZ, JRDZZ;  // 3*NPMAX-6
    std::vector<float> FRDZZ;           // 3*NPMAX-6
    // NTWMAX x NPMAX, by columns: derivative of window w for layer j at
    // FDVDSAV[(j-1)*NTWMAX + (w-1)]; filled and read by the Jacobian callback.
    std::vector<float> FDVDSAV;

    // ---- scalars ---------------------------------------------------------------
    int32_t NPMAX = 0;      // parameters allocated (the control file's layer maximum)
    int32_t NDRMAX = 0;     // rows allocated, 3*NPMAX + NTWMAX - 3
    int32_t NTWMAX = 0;     // windows allocated (the control file's window maximum)
    int32_t NTWDATA = 0;    // data rows of the current sounding
    int32_t NRDP = 0;       // prior rows (= NL), base of the first-difference rows
    int32_t KRDP = 0;       // prior entries
    int32_t KRDZ = 0;       // first-difference entries
    int32_t KRDZZ = 0;      // second-difference entries
    int32_t NOFFZZ = 0;     // NL - 2
    int32_t ITERJAC = 0;    // flag last handed to the Jacobian callback
    bool BJACHALF = false;  // the half-space Jacobian may serve vertical-only soundings

    // Element (w, j) of FDVDSAV, both 1-based.
    float& fdvdsav(int32_t w, int32_t j) {
        return FDVDSAV[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NTWMAX) +
                       static_cast<std::size_t>(w - 1)];
    }

    // Sizes the arrays from the control file's window and layer maxima
    // (ivx_data::MTW, ivx_data::MLayer). Status 1, nothing allocated, when either
    // is below 1.
    [[nodiscard]] int32_t inv_data_allocate(const ivx_data::control_file& cf);
};

// max(-13.81, min(v, 9.21)); NaN gives 9.21.
float fclamp_lnsig(float v);

// Parameter vector, prior and constraint lists from the run's working layer
// model; every prior and smoothness entry carries sqrt(FWMULT). NP = NL.
void pv_from_temlayers(run_state& run, float FWMULT, int32_t& NP, std::span<float> FPR);
// Observed rows and weights from the working sounding; NDR = NTW + 3*NP - 3;
// FDR cleared.
void dv_from_temdata(run_state& run, int32_t NP, int32_t& NDR, std::span<float> FDR);
// Working resistivities from the parameter vector, stored in the record.
// Status 0, or the deepest layer whose log-conductivity was clamped. NP not
// equal to the working layer count is fatal.
[[nodiscard]] int32_t pv_to_temlayers(run_state& run, int32_t NP, std::span<const float> FPR);
// The same for the working layers alone (a trial of the minimiser's, which
// the record does not take); NP must be the working layer count.
[[nodiscard]] int32_t pv_to_working_layers(run_state& run, int32_t NP, std::span<const float> FPR);
// Computed rows and model response from a residual vector, stored in the record.
void dv_to_temdata(run_state& run, int32_t NDR, std::span<const float> FDR);
// The same for the working response alone: the record keeps what it holds.
void dv_to_working_response(run_state& run, int32_t NDR, std::span<const float> FDR);

}  // namespace engine::inv_data
