// The review program's station store: every station point of a station
// file with its plan position, elevation, orientation, depth and
// multiplexer wiring, grouped into survey lines with per-line statistics
// from a robust line fit; positions interpolated along and across lines;
// the reader of ".stn" files and the station plan map.
//
// Station, line, easting and northing are held relative to whole origins
// (multiples of 10000) so that 4-byte reals keep projected coordinates.
// Arrays are indexed from 1: element i at [i - 1].
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "review_plots/cft_data.h"

namespace review_plots::stn_file {

// The statistics of one survey line. Lengths are in the station file's
// length unit, positions relative to the store's origins, stations in the
// file's station numbering.
struct LineStat {
    float fStnS0 = missing_value::FMISSING;  // station at the fitted line's reference point
    float fStnX0 = missing_value::FMISSING, fStnY0 = missing_value::FMISSING;  // that point, east and north
    float fStnUazm = 90.0f;            // the line's azimuth, degrees east of north
    float fUmin = 0.0f, fUmax = 0.0f;  // the stations' extent along the line from that point
    float fVdev = 0.0f;                // mean distance of the stations across the line
    float fVnsr = 0.0f;                // across-line noise-to-signal ratio, percent
    // The line's ranges: station, east, north, elevation, depth.
    float fSSmin = 0, fSSmax = 0, fSXmin = 0, fSXmax = 0, fSYmin = 0, fSYmax = 0;
    float fSZmin = 0, fSZmax = 0, fSDmin = 0, fSDmax = 0;
    float fDSmed = 1.0f;                     // median station interval, station units
    float fdUdSmed = 1.0f, fdUdSdev = 0.0f;  // median length per station unit and its mean deviation
    int32_t iLineType = 1;  // 1 straight, 2 scattered across, 3 irregular intervals
};

// The module's data: the station store with its line table and ranges, and
// the count of each wiring report shown. It is the stn_file part of the
// review store (review_plots/review_store.h); the routines below are handed
// it, and an empty store of program start is one constructed anew.
// Arrays are indexed from 0 (point i at [i - 1]). Station, line, east and
// north are held off their origins (whole multiples of 10000, in the same
// units), lengths in the file's length unit.
struct data {
    int32_t NStn = 0, MStn = 0, NStnLine = 0, MStnLine = 0;
    int32_t iStnS0 = 0, iStnL0 = 0, iStnX0 = 0, iStnY0 = 0;  // origins of station, line, east, north
    std::vector<float> fStnS, fStnL;                         // station and line numbers off their origins
    std::vector<float> fStnX, fStnY;                         // east and north off their origins
    std::vector<float> fStnZ;                                // elevation
    std::vector<float> fStnH, fStnP, fStnR;                  // heading, pitch, roll; degrees
    std::vector<float> fStnD;                                // depth below the surface, 0 or negative
    std::vector<int32_t> iMuxBox, iMuxChn;                   // multiplexer box and electrode, 0..32
    std::vector<double> dStnLine;                            // line numbers, whole
    std::vector<int32_t> iStnBeg, iStnEnd;                   // each line's first and last point, 1-based
    std::vector<LineStat> hLineStat;
    // Whole-file ranges (relative station, line, easting, northing;
    // elevation; depth as read).
    float fSSmin = 1.0E32f, fSLmin = 1.0E32f, fSXmin = 1.0E32f, fSYmin = 1.0E32f, fSZmin = 1.0E32f, fSDmin = 1.0E32f;
    float fSSmax = missing_value::FSET_ABOVE, fSLmax = missing_value::FSET_ABOVE, fSXmax = missing_value::FSET_ABOVE,
          fSYmax = missing_value::FSET_ABOVE, fSZmax = missing_value::FSET_ABOVE, fSDmax = missing_value::FSET_ABOVE;
    int32_t lStnAzm = 0;  // 2 when the file maps a HEADING column
    // Reports of the wiring lookups, each shown for its first three
    // occurrences in the run.
    std::array<int32_t, 7> nMuxReports{};
};

// ---- store ----
void stn_initialize(data& S, int32_t& iError);

// ---- line order, statistics, headings ----
void stn_sort(data& S, int32_t& iError);
void stn_line_stats(data& S, int32_t& iError, const log_file::report_to& say);
void stn_inc_stats(int32_t NSD, const float* fSD, const float* fXD, const float* fYD, float& fDSmed, float& fdUdSmed,
                   float& fdUdSdev);
void stn_line_match(const data& S, double dLineK, int32_t& iLineK);
void stn_line_wgt(const data& S, double dLineK, int32_t& iLine1, int32_t& iLine2, float& fWgtL1, float& fWgtL2,
                  int32_t& iQLine, int32_t& iError);
void stn_get_trend(const data& S, double dLineNumber, double& dTrendS0, double& dTrendX0, double& dTrendY0,
                   float& fTrendAzm, float& fTrendUmin, float& fTrendUmax);
void stn_get_stats(const data& S, double dLineNumber, int32_t& iStnDist, float& fStnVdev, float& fStnVnsr,
                   float& fStnDSmed, float& fStnDRDSmed, float& fStnDRDSdev);
void stn_get_range(const data& S, double dLineNumber, double& dStnSmin, double& dStnSmax, double& dStnXmin,
                   double& dStnXmax, double& dStnYmin, double& dStnYmax, double& dStnZmin, double& dStnZmax,
                   double& dStnDmin, double& dStnDmax);
void stn_heading_update(data& S, int32_t& iError);

// ---- interpolation and wiring ----
using xyz = std::array<double, 3>;
using hpr = std::array<float, 3>;
using qcode = std::array<int32_t, 2>;  // line code, station code
void stn_get_dxyz(const data& S, double dStnSK, double dLineK, xyz& dXYZ, qcode& iQIntrp, int32_t& iError);
void stn_get_fhpr(const data& S, double dStnSK, double dLineK, hpr& fHPR, qcode& iQIntrp, int32_t& iError);
void stn_get_dxyzfhpr(const data& S, double dStnSK, double dLineK, xyz& dXYZ, hpr& fHPR, qcode& iQIntrp,
                      int32_t& iError);
void stn_get_dxyzfd(const data& S, double dStnSK, double dLineK, xyz& dXYZ, float& fDepth, qcode& iQIntrp,
                    int32_t& iError);
// Each wiring lookup hands its first three messages of a kind to say.
void stn_get_orbaxyz(data& S, int32_t iMuxBoxK, int32_t iMuxChnK, double& dStn, double& dLine, xyz& dXYZ, float& fDepth,
                     int32_t& iError, const log_file::report_to& say);
void stn_get_orbamux(data& S, double dStnK, double dLineK, xyz& dXYZK, float& fDepthK, int32_t& iMuxBoxK,
                     int32_t& iMuxChnK, int32_t& iError, const log_file::report_to& say);
void stn_get_xyoffset(const data& S, int32_t& iSoffset, int32_t& iLoffset, int32_t& iXoffset, int32_t& iYoffset,
                      int32_t& iError);

// ---- reading ----
// Reads a station file (asking for one unless bAuto), sorts the points,
// builds the line table, drops repeated and coincident points, computes the
// line statistics and (interactive) shows the plan map in the colours
// given. iError 0 done, 1 nothing read, else the plan map's kit error.
// Every message goes to say: notes for the log, and problems for the box
// (for the error file only in an automatic read, but for its first
// out-of-range value; later such values for the error file in any read).
[[nodiscard]] int32_t stn_read(data& S, const cft_data::data& colours, std::string& sStnFile, double dLineNumber,
                               const std::array<float, 3>& fLineHPR, int32_t lLineAzm, bool bAuto,
                               const log_file::report_to& say);

// ---- plan map ----
// The annotation's lines go to say as notes for the log file.
void stn_plot_map(const data& S, const cft_data::data& colours, std::string_view sFileName, double dLineNumber,
                  int32_t& iError, const log_file::report_to& say);
void stn_plot_map_color_bar(const cft_data::data& colours, std::string_view sCSTitle, float fXCS0, float fYCS0,
                            float fXCSWidth, float fYCSHeight, float fChrXS, float fChrYS, float fCFmin, float fCFmax,
                            float fCFinc, int32_t& iError);
void stn_plot_annotation(const data& S, double dLineNumber, int32_t& iError, const log_file::report_to& say);
void stn_cf_increment(int32_t MCFinc, float& fCFmin, float& fCFmax, float& fCFinc, int32_t& NCFinc);

}  // namespace review_plots::stn_file
