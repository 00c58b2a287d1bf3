// The resistivity and IP model mesh (.ipm) of an outside 2-D IP inversion,
// read within the station range of its data file (.ipd), and the DASKO
// namelist of its control file (.dsk) that describes it in the title block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "sections/store_fwd.h"

namespace sections::ipm_file {

// Smallest and largest data station of the .ipd beside the .ipm; status 0
// or 1 (its message handed to say).
void ipd_extent(std::string_view SIPMFILE, float& fStnMin, float& fStnMax, int32_t& status,
                const log_file::report_to& say);
// Status 0 read; 1 invalid data (model empty); 2 the file could not be
// opened. Every problem met goes to say as it arises.
void ipm_read(sections::store& S, std::string_view SIPMFILE, float fStnMin, float fStnMax, int32_t& status,
              const log_file::report_to& say);

struct dasko_items {
    std::string PROGRAMVERSION, JOBNAME, JOBAREA, JOBFOR, JOBBY, JOBNUMBER, JOBDATE, LINENAME;
    float LINENUMBER, LINEAZIMUTH;
    std::array<std::string, 4> HEADER;
    std::string ARRAY, LENGTHUNITS, IPUNITS;
    float DIPOLELENGTH, STNPERDIPOLE;
    int32_t NXSPLIT, NZSPLIT;
    float STNBEG, STNEND, ARERRFLOOR, ARERRDEFAULT, ARERRCEILING, IPERRFLOOR, IPERRDEFAULT, IPERRCEILING;
    int32_t IREWGTTYPE;
    float AREAREWGT, DMDXSCALE, DMDZSCALE;
    int32_t NRESITER;
    float RES0, RESSMTH, RESDPW, RESDXW, RESDZW;
    int32_t NIPITER;
    float IP0, IPSMTH, IPDPW, IPDXW, IPDZW;
    float DRMODSTOP, DRRMSSTOP, DPMODSTOP, DPRMSSTOP, RMSPDAT, RMSPMOD, RMSRDAT, RMSRMOD;
    float CRMIN, CRMAX, CRINC, CPMIN, CPMAX, CPINC, CWMIN, CWMAX, CWINC, CSMIN, CSMAX, CSINC;
};
// The control file's items last read: the ipm_file part of Pantero's store
// (S.ipm_file).
struct data {
    dasko_items DASKO{};
};

inline constexpr std::array<std::string_view, 6> SARRAY = {"Dipole-Dipole",   "Pole-Dipole",   "Bipole-Dipole",
                                                           "DHDipole-Dipole", "DHPole-Dipole", "DHBipole-Dipole"};

void dsk_initialize(sections::store& S, int32_t& status);
void dsk_read(sections::store& S, std::string_view SDSKFILE, int32_t& status);
void dsk_check_array(sections::store& S);
// Fills the unset gloss lines 4..11 and title lines 4, 5; sets the contour
// unit (SCNTUNIT) and the length unit.
void get_dsk_nmlst(sections::store& S, std::string_view SMODFILE, bool BCNTRES, std::string& SCNTUNIT);

}  // namespace sections::ipm_file
