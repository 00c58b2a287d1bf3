// The model grid (.mtm) and data file (.mtd) of an outside 2-D smooth-model
// inversion: the node grid into cell-centred plot columns of the section
// data model, the stations of the data file into the station posts, and the
// VINDO namelist block at the head of the grid file into the title block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sections::mtm_file {

// Status 0 read; 2 the file could not be opened; 1 any other failure (a
// grid that fails its checks stays converted in the model).
void mtm_read(std::string_view SMTMFILE, int32_t& status);
// Run after mtm_read (its station offset applies). Status 0 or 1.
void mtd_stns(std::string_view SMTDFILE, int32_t& status);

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

void vindo_namelist_initialize();
// Status 0 read, 1 otherwise (reported; a missing file leaves the items).
void vindo_namelist_get(std::string_view SMTMFILE, int32_t& status);
// Title lines 4, 5 and gloss lines 1..11 from the block; sets the length
// unit. Coordinates (absolute) of the first and last model columns.
void get_mtm_nmlst(std::string_view SMTMFILE, float fx1, float fy1, float fx2, float fy2);

}  // namespace sections::mtm_file
