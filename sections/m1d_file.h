// Pantero's reader of layered-model tables (.m1d written by the inversion
// engine, .mod of the same layout) into the section data model, and the
// readers of the namelist headers beside them (.ivx of this system, .mvx of
// an outside CSAMT inversion program) that describe the survey in the title
// block. Nested in sections: the control-file module has its own .m1d reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "data_files/ivx_header.h"
#include "sections/store_fwd.h"

namespace sections::m1d_file {

// The MORVEX group of the .mvx last read.
struct morvex {
    std::string JOBNAME, JOBAREA, JOBFOR, JOBBY, JOBNUMBER, JOBDATE, LINENAME;
    float LINENUMBER = 0, LINEAZIMUTH = 0;
    std::array<std::string, 4> HEADER;
    std::string SURVEYTYPE, TXTYPE, LENGTHUNITS;
    std::array<float, 2> TXLENGTH{}, TXAZIMUTH{}, TXGRIDE{}, TXGRIDN{}, RXLENGTH{}, RXAZIMUTH{};
    float DEPTHMAX = 0, ERRFLOOR = 0, ARERRFLOOR = 0, ARERRCEILING = 0, ZPERRFLOOR = 0, ZPERRCEILING = 0;
    int32_t NITERATION = 0;
    float DPWEIGHT = 0, DXWEIGHT = 0, DZWEIGHT = 0;
};

// The m1d_file part of Pantero's store (S.m1d_file).
struct data {
    morvex M;
};

// Status 0 when at least two soundings were read, 1 otherwise (no file,
// fewer than two soundings). Every problem met (unreadable values, rows
// left out, the failure) goes to say as it arises.
void m1d_read(sections::store& S, std::string_view SMODFILE, int32_t& status, const log_file::report_to& say);

// Title-block lines 4 and 5 and gloss lines 1..10 from the KASPERO group of
// the .ivx of the same name; sets the length unit.
void get_ivx_nmlst(sections::store& S, std::string_view SMODFILE);
// The group's defaults and its line name: data_files/ivx_header.h.
using ivx_header::initial_ivx_nmlst;
using ivx_header::ivx_line_name;
// The same from the MORVEX group of the .mvx; the coordinates (absolute) of
// the first and the last sounding give the transmitter's distance.
void get_mvx_nmlst(sections::store& S, std::string_view SMODFILE, float fx1, float fy1, float fx2, float fy2);

}  // namespace sections::m1d_file
