// The VINDO namelist block at the head of a .mtm file, read for the title
// block: survey and source kind, transmitters, receiver dipoles, smoothing
// weights and the version of the program that wrote the file.
#include <fstream>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/namelist.h"
#include "common/str_util.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"

namespace sections::mtm_file {

vindo_items VINDO;

namespace {

// Read with the group and dropped: they do not reach the contour settings.
float CRMIN, CRMAX, CRINC, CWMIN, CWMAX, CWINC, CSMIN, CSMAX, CSINC;

std::vector<namelist::item> items() {
    using I = namelist::item;
    auto& V = VINDO;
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
            I{"DMDZSCALE", &V.DMDZSCALE},                 I{"CRMIN", &CRMIN},
            I{"CRMAX", &CRMAX},                           I{"CRINC", &CRINC},
            I{"CWMIN", &CWMIN},                           I{"CWMAX", &CWMAX},
            I{"CWINC", &CWINC},                           I{"CSMIN", &CSMIN},
            I{"CSMAX", &CSMAX},                           I{"CSINC", &CSINC},
            I{"FILEAMATRIX", &V.FILEAMATRIX}};
}

void report(std::string a, std::string b) {
    log_file::sError[0] = str_util::cut(a, 128);
    log_file::sError[1] = str_util::cut(b, 128);
    log_file::logerr(2);
}

std::string T(std::string_view s) { return std::string(str_util::trim(s)); }

}  // namespace

void vindo_namelist_initialize() {
    auto& V = VINDO;
    V = vindo_items{};
    V.LINENUMBER = 0;
    V.LINEAZIMUTH = 90;
    V.LENGTHUNITS = "m";
    V.STNBEG = mod_data::kMissing;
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
    V.RES0 = mod_data::kMissing;
    V.RESMIN = 0.01f;
    V.RESMAX = 100000;
    V.RESSMTH = 0.5f;
    V.RESDPW = 0.1f;
    V.RESDXW = 1;
    V.RESDZW = 1;
    V.RMSMOD = V.RMSDAT = V.ABIC = mod_data::kMissing;
    V.ARTMWGT = V.ARTEWGT = V.ZPTMWGT = V.ZPTEWGT = 1;
    V.STATICSHIFT = false;
    V.IREWGTTYPE = 1;
    V.AREAREWGT = 10;
    V.DMDXSCALE = V.DMDZSCALE = 0.5f;
    V.FILEAMATRIX = false;
}

void vindo_namelist_get(std::string_view sPath, int32_t& status) {
    status = 0;
    std::string SMTMFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMTMFILE);
    if (!file_util::resolve_case(SMTMFILE)) {
        report("ERROR: could not find", SMTMFILE);
        status = 1;
        return;
    }
    std::ifstream in(SMTMFILE, std::ios::binary);
    if (!in) {
        report("ERROR: could not find", SMTMFILE);
        status = 1;
        return;
    }
    vindo_namelist_initialize();
    const namelist::outcome r = namelist::read_group(in, "VINDO", items());
    if (r.status == 0) return;
    status = 1;
    if (r.kind == namelist::fault::no_group || r.kind == namelist::fault::end_of_file)
        report("Unexpected end of file in " + name, "Possible error in namelist block delimiters.");
    else
        report("ERROR reading " + name + " line:", r.sLine);
}

void get_mtm_nmlst(std::string_view SMTMFILE, float fx1, float fy1, float fx2, float fy2) {
    using plt_text::fill_if_unset;
    using plt_text::LTBGLOSS;
    using plt_text::STBGLOSS;
    using plt_text::STBTITLE;
    auto& V = VINDO;
    int32_t ist = 0;
    vindo_namelist_get(SMTMFILE, ist);
    plt_limits::ILENGTHUNIT = checklunit(V.LENGTHUNITS);
    const std::string unit = plt_limits::ILENGTHUNIT == 2 ? " ft" : " m";

    const std::string st = str_util::str_upcase(V.SURVEYTYPE);
    const bool bScalar = st.find("SCAL") != std::string::npos;
    const bool bVector = !bScalar && st.find("VECT") != std::string::npos;
    const int32_t NTX = bScalar || bVector ? 1 : 2;
    const int32_t NDP = bScalar ? 1 : 2;
    const std::string tt = str_util::str_upcase(V.TXTYPE);
    const int32_t ITXTYPE = tt.find("BIPOLE") != std::string::npos ? 1 : tt.find("LOOP") != std::string::npos ? 2 : 3;

    std::array<std::string, 2> STXLEN, STXBRG, STXCX, STXCY, STXDIS, SRXLEN, SRXBRG;
    for (std::size_t i = 0; i < 2; ++i) {
        STXLEN[i] = str_util::str_write_r4(V.TXLENGTH[i], "(F10.1)");
        STXCX[i] = str_util::str_write_r4(V.TXGRIDE[i], "(F10.1)");
        STXCY[i] = str_util::str_write_r4(V.TXGRIDN[i], "(F10.1)");
        STXBRG[i] = bearing_text(V.TXAZIMUTH[i]);
        STXDIS[i] = distance_text(dist2line(V.TXGRIDE[i], V.TXGRIDN[i], fx1, fy1, fx2, fy2));
        SRXLEN[i] = str_util::str_write_r4(V.DPLENGTH[i], "(F10.1)");
        SRXBRG[i] = bearing_text(V.DPAZIMUTH[i]);
    }
    auto two = [](const std::array<std::string, 2>& a, bool both) { return T(a[0]) + (both ? " & " + T(a[1]) : ""); };
    const bool bTx2 = NTX == 2;
    const bool bDp2 = NDP == 2;

    fill_if_unset(STBTITLE[3], "2D Smooth-Model Inversion", plt_text::LTBTITLE);
    fill_if_unset(STBTITLE[4], T(V.SURVEYTYPE) + (ITXTYPE == 3 ? " AMT Data" : " Far-field CSAMT Data"),
                  plt_text::LTBTITLE);
    if (ITXTYPE == 3) {
        for (std::size_t n = 0; n < 4; ++n) fill_if_unset(STBGLOSS[n], " ", LTBGLOSS);
        fill_if_unset(STBGLOSS[4], "Natural Source Data", LTBGLOSS);
    } else {
        fill_if_unset(STBGLOSS[0], ITXTYPE == 1 ? "Bipole Transmitter Data:" : "Loop Transmitter Data:", LTBGLOSS);
        fill_if_unset(STBGLOSS[1], (ITXTYPE == 1 ? "Length = " : "Size = ") + two(STXLEN, bTx2) + unit, LTBGLOSS);
        fill_if_unset(STBGLOSS[2], "Orient. = " + two(STXBRG, bTx2), LTBGLOSS);
        std::string centre = "Center at " + T(STXCX[0]) + "E," + T(STXCY[0]) + "N";
        if (bTx2) centre += " & " + T(STXCX[1]) + "E," + T(STXCY[1]) + "N";
        fill_if_unset(STBGLOSS[3], centre, LTBGLOSS);
        fill_if_unset(STBGLOSS[4], "Distance = " + two(STXDIS, bTx2) + unit, LTBGLOSS);
    }
    fill_if_unset(STBGLOSS[5], "Receiver Data:", LTBGLOSS);
    fill_if_unset(STBGLOSS[6], "Length = " + two(SRXLEN, bDp2) + unit, LTBGLOSS);
    fill_if_unset(STBGLOSS[7], "Orient. = " + two(SRXBRG, bDp2), LTBGLOSS);
    fill_if_unset(STBGLOSS[8], "Inversion control parameters:", LTBGLOSS);
    fill_if_unset(STBGLOSS[9],
                  "ResSmth=" + T(str_util::str_write_r4(V.RESSMTH, "(F5.2)")) + ", dpW=" +
                      T(str_util::str_write_r4(V.RESDPW, "(F5.2)")) + ", dxW=" +
                      T(str_util::str_write_r4(V.RESDXW, "(F5.2)")) + ", dzW=" +
                      T(str_util::str_write_r4(V.RESDZW, "(F5.2)")),
                  LTBGLOSS);
    if (!str_util::is_blank(V.PROGRAMVERSION)) fill_if_unset(STBGLOSS[10], V.PROGRAMVERSION, LTBGLOSS);
}

}  // namespace sections::mtm_file
