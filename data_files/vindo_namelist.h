// The VINDO namelist block at the head of a 2-D model grid file (.mtm) of an
// outside inversion: survey and source kind, transmitters, receiver dipoles,
// smoothing weights and the version of the program that wrote the file. Read
// by the section and slicing programs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"

namespace vindo_namelist {

// The items of the VINDO group (4-byte reals, integers, logicals, texts).
struct vindo_items {
    std::string PROGRAMVERSION, JOBNAME, JOBAREA, JOBFOR, JOBBY, JOBNUMBER, JOBDATE, LINENAME;
    float LINENUMBER, LINEAZIMUTH;
    std::array<std::string, 4> HEADER;
    std::string LENGTHUNITS;
    float STNBEG, STNEND, STNPERDIPOLE;
    std::string SURVEYTYPE;
    std::array<float, 2> DPLENGTH, DPAZIMUTH;
    std::string TXTYPE;
    std::array<float, 2> TXLENGTH, TXAZIMUTH, TXGRIDE, TXGRIDN;
    float FARFIELDFLOOR, ARERRFLOOR, ARERRCEILING, ZPERRFLOOR, ZPERRCEILING;
    bool USETM, USETE;
    int32_t NSWEEP, NRESITER;
    float RES0, RESMIN, RESMAX, RESSMTH, RESDPW, RESDXW, RESDZW, RMSMOD, RMSDAT, ABIC;
    float ARTMWGT, ARTEWGT, ZPTMWGT, ZPTEWGT;
    bool STATICSHIFT;
    int32_t IREWGTTYPE;
    float AREAREWGT, DMDXSCALE, DMDZSCALE;
    bool FILEAMATRIX;
};
extern vindo_items VINDO;

// The items to their defaults.
void vindo_namelist_initialize();
// Reads the block of SMTMFILE over the defaults. Status 0 read, 1 otherwise
// (reported; a missing file leaves the items as they were).
[[nodiscard]] int32_t vindo_namelist_get(std::string_view SMTMFILE, const log_file::report_to& say);

}  // namespace vindo_namelist
