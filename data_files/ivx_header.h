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

#include "common/namelist.h"

namespace ivx_header {

struct kaspero {
    std::string PROGRAMVERSION, JOBNAME, JOBAREA, JOBFOR, JOBBY, JOBNUMBER, JOBDATE, LINENAME, PROJECT, LINE, CLIENT;
    float LINENUMBER = 0, LINEAZIMUTH = 0;
    std::array<std::string, 4> HEADER;
    std::string SURVEYTYPE, LENGTHUNITS, TEMUNITS;
    float STNSCALE = 0;
    double TXSTN = 0;
    int32_t NTXTURN = 0;
    float XTXLENGTH = 0, YTXLENGTH = 0;
    double XTXCENTER = 0, YTXCENTER = 0;
    float TXAZIMUTH = 0, TXRAMP = 0, TXFREQ = 0, REPRATE = 0;
    int32_t NTXWF = 0;
    float TXWFT0 = 0;
    std::array<float, 32> TXWFT{}, TXWFI{};
    float RXAREA = 0, XRXOFFSET = 0, YRXOFFSET = 0, ERRORFLOOR = 0, DATACUTOFF = 0;
    float DPWEIGHT = 0, DXWEIGHT = 0, DZWEIGHT = 0, DZZWEIGHT = 0;
    int32_t NITERATION = 0, NUMSTN = 0, NUMTW = 0, NUMLAYER = 0;
    std::array<float, 128> RES0LAYER{}, RES0ERROR{}, THK0LAYER{}, THK0ERROR{};
};
// The group's items, K's members.
std::vector<namelist::item> kaspero_items(kaspero& K);
// The group with the defaults those programs give what a file leaves out.
kaspero initial_ivx_nmlst();
// The line name of the group in the .ivx of the same name as SMODFILE
// (LineName, else Line), blank when there is none; read without a message,
// for the programs that only want to label the model's line.
std::string ivx_line_name(std::string_view SMODFILE);

}  // namespace ivx_header
