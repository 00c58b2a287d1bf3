// The DASKO namelist of the .dsk control file beside a .ipm model, read for
// the title block and the unit of the contoured IP.
#include <fstream>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/namelist.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "sections/ipm_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::ipm_file {


namespace {

// Pairs namelist keywords with the addresses of their fields in the store, so read_group writes
// straight into S.ipm_file.DASKO and nothing is copied afterwards. The list must not outlive S.
// The count given with a text item must match its field, as the 4 of HEADER matches its array of
// four strings.
std::vector<namelist::item> items(sections::store& S) {
    using I = namelist::item;
    auto& D = S.ipm_file.DASKO;
    return {I{"PROGRAMVERSION", &D.PROGRAMVERSION, 1, 32}, I{"JOBNAME", &D.JOBNAME, 1, 128},
            I{"JOBAREA", &D.JOBAREA, 1, 128},             I{"JOBFOR", &D.JOBFOR, 1, 128},
            I{"JOBBY", &D.JOBBY, 1, 128},                 I{"JOBNUMBER", &D.JOBNUMBER, 1, 16},
            I{"JOBDATE", &D.JOBDATE, 1, 16},              I{"LINENAME", &D.LINENAME, 1, 16},
            I{"LINENUMBER", &D.LINENUMBER},               I{"LINEAZIMUTH", &D.LINEAZIMUTH},
            I{"HEADER", D.HEADER.data(), 4, 80},          I{"ARRAY", &D.ARRAY, 1, 16},
            I{"LENGTHUNITS", &D.LENGTHUNITS, 1, 3},       I{"IPUNITS", &D.IPUNITS, 1, 4},
            I{"DIPOLELENGTH", &D.DIPOLELENGTH},           I{"STNPERDIPOLE", &D.STNPERDIPOLE},
            I{"NXSPLIT", &D.NXSPLIT},                     I{"NZSPLIT", &D.NZSPLIT},
            I{"STNBEG", &D.STNBEG},                       I{"STNEND", &D.STNEND},
            I{"ARERRFLOOR", &D.ARERRFLOOR},               I{"ARERRDEFAULT", &D.ARERRDEFAULT},
            I{"ARERRCEILING", &D.ARERRCEILING},           I{"IPERRFLOOR", &D.IPERRFLOOR},
            I{"IPERRDEFAULT", &D.IPERRDEFAULT},           I{"IPERRCEILING", &D.IPERRCEILING},
            I{"IREWGTTYPE", &D.IREWGTTYPE},               I{"AREAREWGT", &D.AREAREWGT},
            I{"DMDXSCALE", &D.DMDXSCALE},                 I{"DMDZSCALE", &D.DMDZSCALE},
            I{"NRESITER", &D.NRESITER},                   I{"RES0", &D.RES0},
            I{"RESSMTH", &D.RESSMTH},                     I{"RESDPW", &D.RESDPW},
            I{"RESDXW", &D.RESDXW},                       I{"RESDZW", &D.RESDZW},
            I{"NIPITER", &D.NIPITER},                     I{"IP0", &D.IP0},
            I{"IPSMTH", &D.IPSMTH},                       I{"IPDPW", &D.IPDPW},
            I{"IPDXW", &D.IPDXW},                         I{"IPDZW", &D.IPDZW},
            I{"DRMODSTOP", &D.DRMODSTOP},                 I{"DRRMSSTOP", &D.DRRMSSTOP},
            I{"DPMODSTOP", &D.DPMODSTOP},                 I{"DPRMSSTOP", &D.DPRMSSTOP},
            I{"RMSPDAT", &D.RMSPDAT},                     I{"RMSPMOD", &D.RMSPMOD},
            I{"RMSRDAT", &D.RMSRDAT},                     I{"RMSRMOD", &D.RMSRMOD},
            I{"CRMIN", &D.CRMIN},                         I{"CRMAX", &D.CRMAX},
            I{"CRINC", &D.CRINC},                         I{"CPMIN", &D.CPMIN},
            I{"CPMAX", &D.CPMAX},                         I{"CPINC", &D.CPINC},
            I{"CWMIN", &D.CWMIN},                         I{"CWMAX", &D.CWMAX},
            I{"CWINC", &D.CWINC},                         I{"CSMIN", &D.CSMIN},
            I{"CSMAX", &D.CSMAX},                         I{"CSINC", &D.CSINC}};
}

// Puts a two-line message into the shared sError lines, each cut to 128 characters, and logs it;
// the next report overwrites them.
void report(const std::string& a, const std::string& b) {
    log_file::sError[0] = str_util::cut(a, 128);
    log_file::sError[1] = str_util::cut(b, 128);
    log_file::logerr(2);
}

std::string T(std::string_view s) { return std::string(str_util::trim(s)); }

}  // namespace

// Sets the state a read starts from. A namelist read leaves an item absent from the file
// unassigned, so the value given here is the one that stands afterwards.
void dsk_initialize(sections::store& S, int32_t& status) {
    status = 0;
    auto& D = S.ipm_file.DASKO;
    // Clears the items that get no default below, such as JOBNAME and HEADER, so that no text of a
    // file read earlier survives.
    D = dasko_items{};
    D.LINENUMBER = 0;
    D.LINEAZIMUTH = 90;
    D.ARRAY = "Dipole-Dipole";
    D.LENGTHUNITS = "m";
    D.IPUNITS = "mrad";
    D.DIPOLELENGTH = 1;
    D.STNPERDIPOLE = mod_data::kMissing;
    D.NXSPLIT = D.NZSPLIT = 2;
    D.STNBEG = missing_value::FSET_ABOVE;
    D.STNEND = 1.0e32f;
    D.ARERRFLOOR = 0.1f;
    D.ARERRDEFAULT = 0.1f;
    D.ARERRCEILING = 50;
    D.IPERRFLOOR = 0.5f;
    D.IPERRDEFAULT = 0.5f;
    D.IPERRCEILING = 500;
    D.IREWGTTYPE = 1;
    D.AREAREWGT = 10;
    D.DMDXSCALE = D.DMDZSCALE = 0.5f;
    D.NRESITER = 16;
    D.RES0 = mod_data::kMissing;
    D.RESSMTH = 1;
    D.RESDPW = 0.5f;
    D.RESDXW = 1;
    D.RESDZW = 1;
    D.NIPITER = 16;
    D.IP0 = mod_data::kMissing;
    D.IPSMTH = 0.1f;
    D.IPDPW = 0.5f;
    D.IPDXW = 1;
    D.IPDZW = 1;
    D.DRMODSTOP = 0.1f;
    D.DRRMSSTOP = 0.5f;
    D.DPMODSTOP = 1;
    D.DPRMSSTOP = 0.5f;
    D.RMSPDAT = D.RMSPMOD = D.RMSRDAT = D.RMSRMOD = 0;
    D.CRMIN = 0;
    D.CRMAX = 3;
    D.CRINC = 0.1f;
    D.CPMIN = 0;
    D.CPMAX = 30;
    D.CPINC = 2.5f;
    D.CWMIN = -2;
    D.CWMAX = 2;
    D.CWINC = 0.1f;
    D.CSMIN = -1;
    D.CSMAX = 2;
    D.CSINC = 0.1f;
}

// Loads the defaults, then lets the DASKO group overwrite them. When the file does not open,
// status is 1 and the store holds the plain defaults. When the group fails, status is also 1 and
// the array name has not been through dsk_check_array.
void dsk_read(sections::store& S, std::string_view sPath, int32_t& status) {
    dsk_initialize(S, status);
    std::string SDSKFILE(str_util::trim_right(sPath));
    const std::string name(str_util::trim_right(short_name(SDSKFILE)));
    // The lookup works on a copy so that the messages show the path as it was asked for. Its
    // result needs no test: a file that is not there fails at the open below and is reported
    // there.
    std::string found = SDSKFILE;
    file_util::resolve_case(found);
    text_encoding::ifstream in(found);
    if (!in) {
        if (in.refused()) log_file::logerr(log_file::message{text_encoding::refusal(in.kind(), name)});
        else report("ERROR: Could not open file", SDSKFILE);
        status = 1;
        return;
    }
    log_file::logtext("Reading inversion-control parameter values from");
    log_file::logtext(SDSKFILE);
    const namelist::outcome r = namelist::read_group(in, "DASKO", items(S));
    if (r.status != 0) {
        if (r.kind == namelist::fault::no_group)
            report("ERROR: Did not find &DASKO NAMELIST parameters in", SDSKFILE);
        else
            report("ERROR while reading " + name + " line:", r.sLine);
        status = 1;
        return;
    }
    log_file::logtext("Inversion-control values read from " + name);
    // Runs only after a complete read, and leaves ARRAY as one of the six SARRAY names.
    dsk_check_array(S);
    status = 0;
}

// Replaces the array name in the store by its standard spelling, found by searching the
// upper-cased text for known fragments. For example, "dhpldp" contains PLDP, code 2, and DH adds
// 3, so code 5 gives "DHPole-Dipole". The names in SARRAY map to themselves, so a second call
// changes nothing.
void dsk_check_array(sections::store& S) {
    auto& A = S.ipm_file.DASKO.ARRAY;
    const std::string u = str_util::str_upcase(str_util::trim(A));
    auto any = [&](std::initializer_list<std::string_view> words) {
        for (const auto w : words)
            if (u.find(w) != std::string::npos) return true;
        return false;
    };
    int32_t code = 0;
    // The order matters because the searches match inside longer words: both DIPOLE-DIPOLE and
    // BIPOLE-DIPOLE contain POLE-DIPOLE, so the pole test must come last.
    if (any({"DIPOLE-DIPOLE", "DIPOLEDIPOLE", "DPDP", "D-D"})) code = 1;
    else if (any({"BIPOLE-DIPOLE", "BIPOLEDIPOLE", "BPDP"})) code = 3;
    else if (any({"POLE-DIPOLE", "POLEDIPOLE", "PLDP", "P-D"})) code = 2;
    if (code == 0) {
        report("WARNING: Array = " + T(A) + " not recognized.", "Array will be set to \"Dipole-Dipole\".");
        code = 1;
    }
    // SARRAY lists the DH forms three places after the plain ones, in the same order. Codes
    // therefore stay within 1 to 6 and the index below within 0 to 5.
    if (u.find("DH") != std::string::npos) code += 3;
    A = std::string(SARRAY[static_cast<std::size_t>(code - 1)]);
}

// Reads the .dsk file beside the model and turns its items into title block text. The read status
// is not examined: after a failure, already reported by dsk_read, the lines are built from what
// the store then holds, at least the defaults.
void get_dsk_nmlst(sections::store& S, std::string_view SMODFILE, bool BCNTRES, std::string& SCNTUNIT) {
    using plt_text::fill_if_unset;
    using plt_text::LTBGLOSS;
    using namespace plt_text;
    // Shares its name with the namespace. Before "::" only namespaces and types are looked up, so
    // plt_text::LTBTITLE below still reaches the namespace.
    auto& plt_text = S.plt_text;
    auto& D = S.ipm_file.DASKO;
    int32_t ist = 0;
    dsk_read(S, file_util::sibling_name(str_util::trim_right(SMODFILE), ".dsk"), ist);
    // Must follow the read, which sets LENGTHUNITS, and precede the choice of "ft" or "m" below.
    S.plt_limits.ILENGTHUNIT = checklunit(D.LENGTHUNITS);
    const std::string sDipole = str_util::str_write_r4(D.DIPOLELENGTH, "(F10.1)");
    const std::string sRate = str_util::str_write_r4(0.125f, "(F7.3)");
    const std::string unit = S.plt_limits.ILENGTHUNIT == 2 ? "ft" : "m";
    fill_if_unset(plt_text.STBGLOSS[3], "Survey Parameters:", LTBGLOSS);
    // A dipole length of 50 in metres with the default array gives "50.0 m Dipole-Dipole data".
    // Trimming removes the padding of the ten-column number.
    fill_if_unset(plt_text.STBGLOSS[4], T(sDipole) + " " + unit + " " + T(D.ARRAY) + " data", LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[5], T(sRate) + " hertz repetition rate", LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[6], D.HEADER[3], LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[7], " ", LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[8], "Inversion control parameters:", LTBGLOSS);
    auto w = [](float v) { return T(str_util::str_write_r4(v, "(F5.2)")); };
    fill_if_unset(plt_text.STBTITLE[3], "2D Smooth-Model Inversion", plt_text::LTBTITLE);
    // The contoured quantity decides the unit, the data title and which smoothing weights are
    // shown. With the defaults, the resistivity line reads "ResSmth=1.00, dpW=0.50, dxW=1.00,
    // dzW=1.00".
    if (BCNTRES) {
        SCNTUNIT = "ohm-m";
        fill_if_unset(plt_text.STBTITLE[4], T(D.ARRAY) + " Resistivity Data", plt_text::LTBTITLE);
        fill_if_unset(plt_text.STBGLOSS[9],
                      "ResSmth=" + w(D.RESSMTH) + ", dpW=" + w(D.RESDPW) + ", dxW=" + w(D.RESDXW) + ", dzW=" +
                          w(D.RESDZW),
                      LTBGLOSS);
    } else {
        SCNTUNIT = str_util::cut(D.IPUNITS, 7);
        fill_if_unset(plt_text.STBTITLE[4], T(D.ARRAY) + " IP Data", plt_text::LTBTITLE);
        fill_if_unset(plt_text.STBGLOSS[9],
                      "IPSmth=" + w(D.IPSMTH) + ", dpW=" + w(D.IPDPW) + ", dxW=" + w(D.IPDXW) + ", dzW=" + w(D.IPDZW),
                      LTBGLOSS);
    }
    // Without a program version the line is left as it was, so it stays unset if nothing else
    // filled it.
    if (!str_util::is_blank(D.PROGRAMVERSION)) fill_if_unset(plt_text.STBGLOSS[10], D.PROGRAMVERSION, LTBGLOSS);
}

}  // namespace sections::ipm_file
