// Transmitter loops laid out as wire polygons, read from a ".txw" file: one
// loop per transmitter station, its vertices clockwise around the vertex
// mean, its area and the rectangle of equal area that fits its extents.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/limits.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "review_plots/tmd_data.h"

namespace txw_file {

inline constexpr int32_t MTxXYZ = tem_limits::MTxXYZVeltris;  // vertices kept per loop
inline constexpr int32_t MCID = 5;                            // column identifiers
inline constexpr int32_t MFC = 16;                            // fields read per line

// One loop. Coordinates and depths are in the loop file's length unit (the
// survey's), the area in its square.
struct Txw {
    double dTxStn = missing_value::DMISSING;  // transmitter station, no unit
    float fTxArea = missing_value::FMISSING;  // area enclosed by the wire
    std::array<double, 3> dTxUTMC{missing_value::DMISSING, missing_value::DMISSING,
                                  missing_value::DMISSING};  // vertex mean: east, north, elevation
    int32_t NTxUTMV = 0;
    std::array<std::array<double, 3>, MTxXYZ> dTxUTMV;  // vertices: east, north, elevation
    std::array<float, MTxXYZ> fTxDepth{};               // below the surface, negative
    Txw();
};

// The module's data, the txw_file part of the review store
// (review_plots/review_store.h), handed to the routines below.
struct data {
    std::vector<Txw> hTxw;  // hTxw[j - 1] is loop j
    int32_t NTxw = 0;
    int32_t MTxw = 0;
    int32_t nAreaReports = 0;    // run-wide: loops with fewer than 3 vertices
    int32_t nLengthReports = 0;  // run-wide: the equivalent rectangle's errors
};

// Reads the file (asking for it unless bAuto), sorts the loops, computes
// their centres and areas. iError 0 done (at least one usable loop); 1 not
// found, cancelled, no valid loop or no loop with 3 vertices; above 1 the
// label step's status. Every message goes to say: notes for the log, and
// problems for the box (for the error file only in an automatic read).
void txw_read(data& S, std::string& sTxwFile, bool bAuto, int32_t& iError, const log_file::report_to& say);
void txw_read_labels(int32_t iRecord, std::string_view sRecord, bool bAuto, int32_t mcid, std::vector<int32_t>& KCol,
                     int32_t mfc, std::vector<int32_t>& JCol, std::vector<std::string>& sLabel, int32_t& iError,
                     const log_file::report_to& say);
void txw_allocate(data& S, int32_t& iError);
void txw_sort(data& S, int32_t& iError);
// The first failure of each goes to say for the box, later ones for the
// error file only.
void txw_get_area(data& S, Txw& hTxwJ, int32_t& iError, const log_file::report_to& say);
void txw_get_length(data& S, const Txw& hTxwJ, float fXazm, std::array<float, 2>& fTxLength, int32_t& iError,
                    const log_file::report_to& say);
void txw_get_itxw(const data& S, double dTxStn, int32_t& iTxw, int32_t& iError);

}  // namespace txw_file

namespace tmd_data {

// Loop 1's equivalent rectangle, area, centre and heading into the survey
// record (sizes in metres, area in square metres) and each transient's
// loop centre, when the survey uses a loop file.
void tmd_txutmc_from_htxw(data& tmd, txw_file::data& txw, int32_t& iError, const log_file::report_to& say);
// Corner offsets (east, north) of a rectangular loop from its centre, in
// the survey's length unit: fTxXYV[2 * (k - 1)] east, [2 * (k - 1) + 1] north.
void tmd_get_ftxxyv(const std::array<float, 2>& fTxLength, float fTxAzm, int32_t iLengthUnit, int32_t& NTxXYV,
                    std::array<float, 8>& fTxXYV, int32_t& iError);

}  // namespace tmd_data
