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

// What the first pass over a data file found and the settings its reading
// applies; the program that reads the file holds one.
struct first_pass {
    // Line list, in the order the counting pass met the lines.
    int32_t NLineList = 0;  // 0..32
    int32_t iLineList = 0;  // chosen line, 1..NLineList (0 after linelist_initialize)
    std::array<std::string, MLineList> CLineList;  // names offered by the dialog
    std::array<line_record, MLineList> hLineList;

    // Survey settings. A station s of the receiver's numbering becomes
    // dStnBeg + (s - dStnVkrBeg) * dStnInc / dStnVkrInc in the client's.
    int32_t iSurveyArray = 0;
    double dStnVkrBeg = 0.0, dStnVkrInc = 1.0, dStnBeg = 0.0, dStnInc = 1.0;
    std::array<float, 3> fRxArea = {10000.0f, 10000.0f, 10000.0f};  // m^2, along-line X, across-line Y, vertical Z
};

// Settings to their defaults; the line list is left alone.
void tmp_initialize(first_pass& fp);
// Empties the line list; iError is always 0.
void linelist_initialize(first_pass& fp, int32_t& iError);
// Dialog 101. iError 0 after Continue (or another way of closing), 2 after
// Cancel or when no line is listed (said to say).
void tmp_verify(first_pass& fp, int32_t& iError, const log_file::report_to& say);

}  // namespace tmp_data
