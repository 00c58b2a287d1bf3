/*
 * Fills one global set of inversion settings from a namelist group in a model file. A table pairs
 * each item name with the address of its variable, so the parse stores straight into the global.
 * Defaults go in after the file has opened and before the group is parsed, so an item the file
 * omits keeps its default. Each load replaces the one before it, so values needed from two files
 * must be copied in between.
 */
#include "data_files/vindo_namelist.h"

#include <fstream>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/namelist.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "data_files/text_file.h"

namespace vindo_namelist {

// Until the defaults are first set, the numbers here are plain zeros and the texts empty: NSWEEP
// is 0, not 4.
vindo_items VINDO;

namespace {

constexpr float kMissing = missing_value::FMISSING;

// Items read with the group and dropped: they do not reach the contour
// settings.
struct dropped_items {
    // The zeros only give the members a defined start; they vanish with the local object that
    // holds them.
    float CRMIN = 0, CRMAX = 0, CRINC = 0, CWMIN = 0, CWMAX = 0, CWINC = 0, CSMIN = 0, CSMAX = 0, CSINC = 0;
};

// The entries point into V and D, so both must outlive the parse. The count after a pointer must
// match the array in vindo_items, and for texts a width follows it: HEADER is 4 texts of 80
// characters, DPLENGTH 2 reals. A new item needs a member, an entry here and a default.
std::vector<namelist::item> items(vindo_items& V, dropped_items& D) {
    using I = namelist::item;
    return {I{"PROGRAMVERSION", &V.PROGRAMVERSION, 1, 32}, I{"JOBNAME", &V.JOBNAME, 1, 128},
            I{"JOBAREA", &V.JOBAREA, 1, 128},             I{"JOBFOR", &V.JOBFOR, 1, 128},
            I{"JOBBY", &V.JOBBY, 1, 128},                 I{"JOBNUMBER", &V.JOBNUMBER, 1, 16},
            I{"JOBDATE", &V.JOBDATE, 1, 16},              I{"LINENAME", &V.LINENAME, 1, 16},
            I{"LINENUMBER", &V.LINENUMBER},               I{"LINEAZIMUTH", &V.LINEAZIMUTH},
            I{"HEADER", V.HEADER.data(), 4, 80},          I{"LENGTHUNITS", &V.LENGTHUNITS, 1, 3},
            I{"STNBEG", &V.STNBEG},                       I{"STNEND", &V.STNEND},
            I{"STNPERDIPOLE", &V.STNPERDIPOLE},           I{"SURVEYTYPE", &V.SURVEYTYPE, 1, 6},
            I{"DPLENGTH", V.DPLENGTH.data(), 2},          I{"DPAZIMUTH", V.DPAZIMUTH.data(), 2},
            I{"TXTYPE", &V.TXTYPE, 1, 7},                 I{"TXLENGTH", V.TXLENGTH.data(), 2},
            I{"TXAZIMUTH", V.TXAZIMUTH.data(), 2},        I{"TXGRIDE", V.TXGRIDE.data(), 2},
            I{"TXGRIDN", V.TXGRIDN.data(), 2},            I{"FARFIELDFLOOR", &V.FARFIELDFLOOR},
            I{"ARERRFLOOR", &V.ARERRFLOOR},               I{"ARERRCEILING", &V.ARERRCEILING},
            I{"ZPERRFLOOR", &V.ZPERRFLOOR},               I{"ZPERRCEILING", &V.ZPERRCEILING},
            I{"USETM", &V.USETM},                         I{"USETE", &V.USETE},
            I{"NSWEEP", &V.NSWEEP},                       I{"NRESITER", &V.NRESITER},
            I{"RES0", &V.RES0},                           I{"RESMIN", &V.RESMIN},
            I{"RESMAX", &V.RESMAX},                       I{"RESSMTH", &V.RESSMTH},
            I{"RESDPW", &V.RESDPW},                       I{"RESDXW", &V.RESDXW},
            I{"RESDZW", &V.RESDZW},                       I{"RMSMOD", &V.RMSMOD},
            I{"RMSDAT", &V.RMSDAT},                       I{"ABIC", &V.ABIC},
            I{"ARTMWGT", &V.ARTMWGT},                     I{"ARTEWGT", &V.ARTEWGT},
            I{"ZPTMWGT", &V.ZPTMWGT},                     I{"ZPTEWGT", &V.ZPTEWGT},
            I{"STATICSHIFT", &V.STATICSHIFT},             I{"IREWGTTYPE", &V.IREWGTTYPE},
            I{"AREAREWGT", &V.AREAREWGT},                 I{"DMDXSCALE", &V.DMDXSCALE},
            I{"DMDZSCALE", &V.DMDZSCALE},                 I{"CRMIN", &D.CRMIN},
            I{"CRMAX", &D.CRMAX},                         I{"CRINC", &D.CRINC},
            I{"CWMIN", &D.CWMIN},                         I{"CWMAX", &D.CWMAX},
            I{"CWINC", &D.CWINC},                         I{"CSMIN", &D.CSMIN},
            I{"CSMAX", &D.CSMAX},                         I{"CSINC", &D.CSINC},
            I{"FILEAMATRIX", &V.FILEAMATRIX}};
}

// Limits both lines to 128 characters, as a path or a quoted file line can be longer.
log_file::message report(const std::string& a, const std::string& b) {
    return {{str_util::cut(a, 128), str_util::cut(b, 128)}};
}

}  // namespace

void vindo_namelist_initialize() {
    auto& V = VINDO;
    // Clears every member first, so nothing from an earlier file survives. The job texts,
    // PROGRAMVERSION, LINENAME and HEADER get no value below and stay empty.
    V = vindo_items{};
    V.LINENUMBER = 0;
    V.LINEAZIMUTH = 90;
    V.LENGTHUNITS = "m";
    V.STNBEG = kMissing;
    V.STNEND = 1.0e32f;
    V.STNPERDIPOLE = 50;
    V.SURVEYTYPE = "Tensor";
    V.DPLENGTH = {50, 50};
    V.DPAZIMUTH = {90, 0};
    V.TXTYPE = "Natural";
    V.TXLENGTH = {1500, 1500};
    V.TXAZIMUTH = {90, 0};
    V.TXGRIDE = {0, 0};
    V.TXGRIDN = {0, 0};
    V.FARFIELDFLOOR = 1.0e-6f;
    V.ARERRFLOOR = 5;
    V.ARERRCEILING = 999.9f;
    V.ZPERRFLOOR = 50;
    V.ZPERRCEILING = 999.9f;
    V.USETM = V.USETE = true;
    V.NSWEEP = 4;
    V.NRESITER = 8;
    V.RES0 = kMissing;
    V.RESMIN = 0.01f;
    V.RESMAX = 100000;
    V.RESSMTH = 0.5f;
    V.RESDPW = 0.1f;
    V.RESDXW = 1;
    V.RESDZW = 1;
    // A file without these items leaves the missing marker, which can be told from a real figure
    // of 0.
    V.RMSMOD = V.RMSDAT = V.ABIC = kMissing;
    V.ARTMWGT = V.ARTEWGT = V.ZPTMWGT = V.ZPTEWGT = 1;
    V.STATICSHIFT = false;
    V.IREWGTTYPE = 1;
    V.AREAREWGT = 10;
    V.DMDXSCALE = V.DMDZSCALE = 0.5f;
    V.FILEAMATRIX = false;
}

int32_t vindo_namelist_get(std::string_view sPath, const log_file::report_to& say) {
    std::string SMTMFILE(str_util::trim_right(sPath));
    // Taken before resolve_case, which may rewrite its argument, so this name keeps the caller's
    // spelling.
    const std::string name = text_file::file_name(SMTMFILE);
    if (!file_util::resolve_case(SMTMFILE)) {
        say(report("ERROR: could not find", SMTMFILE));
        return 1;
    }
    text_encoding::ifstream in(SMTMFILE);
    if (!in) {
        // A refused encoding gets its own message; every other failure to open is worded like a
        // missing file.
        say(in.refused() ? log_file::message{text_encoding::refusal(in.kind(), name)}
                         : report("ERROR: could not find", SMTMFILE));
        return 1;
    }
    // From here the previous values are gone, even if the parse below fails.
    vindo_namelist_initialize();
    dropped_items dropped;
    const namelist::outcome r = namelist::read_group(in, "VINDO", items(VINDO, dropped));
    if (r.status == 0) return 0;
    // These two faults concern the group's limits, so the message points at the delimiters; the
    // others quote the line at fault.
    if (r.kind == namelist::fault::no_group || r.kind == namelist::fault::end_of_file)
        say(report("Unexpected end of file in " + name, "Possible error in namelist block delimiters."));
    else
        say(report("ERROR reading " + name + " line:", r.sLine));
    return 1;
}

}  // namespace vindo_namelist
