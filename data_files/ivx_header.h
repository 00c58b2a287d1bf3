// The KASPERO group at the head of a control file (.ivx), as the section and
// slicing programs read it beside a model file of the same name: the items
// of an older edition too (PROJECT, LINE, CLIENT), with the defaults those
// programs give what a file leaves out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/namelist.h"

namespace ivx_header {

// Lengths and coordinates are in LENGTHUNITS; the values' unit is TEMUNITS.
struct kaspero {
    std::string PROGRAMVERSION, JOBNAME, JOBAREA, JOBFOR, JOBBY, JOBNUMBER, JOBDATE, LINENAME, PROJECT, LINE, CLIENT;
    float LINENUMBER = 0, LINEAZIMUTH = 0;  // line number; azimuth, degrees clockwise from north
    std::array<std::string, 4> HEADER;
    std::string SURVEYTYPE, LENGTHUNITS, TEMUNITS;
    float STNSCALE = 0;  // length per station number
    double TXSTN = 0;    // transmitter station, no unit
    int32_t NTXTURN = 0;
    float XTXLENGTH = 0, YTXLENGTH = 0;   // loop sides along and across the line
    double XTXCENTER = 0, YTXCENTER = 0;  // loop centre east and north
    // Loop azimuth (degrees), turn-off ramp (microseconds), base frequency
    // and repetition rate (Hz).
    float TXAZIMUTH = 0, TXRAMP = 0, TXFREQ = 0, REPRATE = 0;
    int32_t NTXWF = 0;
    float TXWFT0 = 0;  // the window time origin on the waveform's clock, ms
    // Waveform times (ms) and currents (fractions of the peak).
    std::array<float, 32> TXWFT{}, TXWFI{};
    // Receiver area (m^2), offsets along and across the line, error floor and
    // data cut-off (percent).
    float RXAREA = 0, XRXOFFSET = 0, YRXOFFSET = 0, ERRORFLOOR = 0, DATACUTOFF = 0;
    float DPWEIGHT = 0, DXWEIGHT = 0, DZWEIGHT = 0, DZZWEIGHT = 0;  // smoothing weights, no unit
    int32_t NITERATION = 0, NUMSTN = 0, NUMTW = 0, NUMLAYER = 0;
    // The starting model: layer resistivities (ohm-m) and thicknesses, and
    // their prior errors.
    std::array<float, 128> RES0LAYER{}, RES0ERROR{}, THK0LAYER{}, THK0ERROR{};
};
// The group's items, K's members.
std::vector<namelist::item> kaspero_items(kaspero& K);
// The group with the defaults those programs give what a file leaves out.
kaspero initial_ivx_nmlst();
// The line name of the group in the .ivx of the same name as SMODFILE
// (LineName, else Line), blank when there is none, for the programs that
// only want to label the model's line. A control file there that cannot be
// opened or read is named to say (the line then has no name); none there,
// or a group that does not read, is no fault of the model's.
std::string ivx_line_name(std::string_view SMODFILE, const log_file::report_to& say);

}  // namespace ivx_header
