// What Kaspero learns about a TEM data file before reading it in full: the
// survey lines it holds, and the survey settings the reading pass applies
// (receiver-coil areas, station-number rescaling). Dialog 101 lets the user
// choose the line and confirm the settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/log_file.h"

namespace tmp_data {

inline constexpr int32_t MLineList = 32;

struct line_record {
    std::string sLineName;             // 16 characters
    int32_t iSurveyArray = 0;          // survey-array code when the line was first listed
    int32_t NStation = 0;              // stations counted on the line
    std::array<int32_t, 3> nhtrn{};    // transients per receiver component 1, 2, 3
};

// Line list, in the order the counting pass met the lines.
extern int32_t NLineList;   // 0..32
extern int32_t iLineList;   // chosen line, 1..NLineList (0 after linelist_initialize)
extern std::array<std::string, MLineList> CLineList;  // names offered by the dialog
extern std::array<line_record, MLineList> hLineList;

// Survey settings. A station s of the receiver's numbering becomes
// dStnBeg + (s - dStnVkrBeg) * dStnInc / dStnVkrInc in the client's.
extern int32_t iSurveyArray;
extern double dStnVkrBeg, dStnVkrInc, dStnBeg, dStnInc;
extern std::array<float, 3> fRxArea;  // m^2, along-line X, across-line Y, vertical Z

// Settings to their defaults; the line list is left alone.
void tmp_initialize();
// Empties the line list; iError is always 0.
void linelist_initialize(int32_t& iError);
// Settings to their defaults and an empty line list: a run, or a test, starts
// clean with this one call.
void reset();
// Dialog 101. iError 0 after Continue (or another way of closing), 2 after
// Cancel or when no line is listed (said to say).
void tmp_verify(int32_t& iError, const log_file::report_to& say);

}  // namespace tmp_data
