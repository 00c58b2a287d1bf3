// The namelist headers beside a layered-model table: the KASPERO group of
// this system's control file (a TEM loop survey) and the MORVEX group of an
// outside CSAMT/AMT inversion. Only the values that describe the survey in
// the title block are used; the others are read so that the group reads.
#include <array>
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/str_util.h"
#include "data_files/ivx_header.h"
#include "sections/header_namelist.h"
#include "sections/m1d_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::m1d_file {

namespace {

using plt_text::fill_if_unset;
using plt_text::LTBGLOSS;
using plt_text::LTBTITLE;

using ivx_header::kaspero_items;

std::string T(std::string_view s) { return std::string(str_util::trim(s)); }

// Whether the models are layered earths written as steps (each layer a pair
// of rows at its top and bottom with the layer's value, the next layer
// starting a hair below) rather than the smooth many-layer models of the
// engine: the title says which inversion the section shows.
bool stepped_layers(sections::store& S) {
    using namespace mod_data;
    // One column that breaks the pattern settles the answer as smooth.
    auto& mod_data = S.mod_data;
    bool any = false;
    // The lower bound of 0 keeps a negative count from wrapping to a huge unsigned one.
    for (std::size_t c = 0; c < static_cast<std::size_t>(std::max(mod_data.NPM, 0)); ++c) {
        const int32_t b = mod_data.IJBEG[c] - 1, e = mod_data.IJEND[c] - 1;
        // An empty column says nothing either way and is skipped; with only such columns the
        // answer is false.
        if (e < b) continue;
        // An odd number of rows cannot be made of top and bottom pairs.
        if ((e - b + 1) % 2 != 0) return false;
        for (int32_t q = b; q < e; q += 2) {
            const auto p = static_cast<std::size_t>(q);
            // The comparison is exact: both rows must hold the same value, not merely a close one.
            if (mod_data.FRPM[p] != mod_data.FRPM[p + 1]) return false;
            // The next layer must start within 0.01 of this one's bottom: 10 followed by 10.005
            // passes, 10 followed by 10.5 does not. The index test exempts the last pair, and the
            // negated form rejects a NaN.
            if (q + 2 <= e && !(std::fabs(mod_data.FZPM[p + 1] - mod_data.FZPM[p + 2]) <= 0.01f)) return false;
        }
        any = true;
    }
    return any;
}

// Where the loops of a line that moves its loop with the sounding lie: the
// soundings' map positions, less the receiver's offset from its loop
// (none in and coincident with the loop); a span "from to" where they
// differ. The group's loop centre is a fixed loop's, 0 in such a file.
std::string loop_centres(sections::store& S, float fxOffset, float fyOffset) {
    // Both offsets are those of the receiver from its loop, so they are subtracted. With no
    // soundings the result would be a centre of 0, which is why the caller tests NM first.
    const auto& m = S.mod_data;
    double e1 = 0, e2 = 0, n1 = 0, n2 = 0;
    for (int32_t i = 0; i < m.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // Worked in double, since a float cannot hold a large map offset together with tenths:
        // 120.5 stored, an offset of 500000 and a receiver 20 east of its loop give 500100.5.
        const double e = static_cast<double>(m.FXM[c]) + m.IXOFFSET - fxOffset;
        const double n = static_cast<double>(m.FYM[c]) + m.IYOFFSET - fyOffset;
        // The first sounding sets all four extremes, so no starting value has to lie outside the
        // coordinates.
        if (i == 0 || e < e1) e1 = e;
        if (i == 0 || e > e2) e2 = e;
        if (i == 0 || n < n1) n1 = n;
        if (i == 0 || n > n2) n2 = n;
    }
    const auto span = [](double lo, double hi) {
        // The ends are compared as printed, so positions that differ by less than the one decimal
        // shown appear as one number, not as a span between equal ones.
        const std::string a = T(str_util::str_write_r8(lo, "(F10.1)")), b = T(str_util::str_write_r8(hi, "(F10.1)"));
        return a == b ? a : a + " to " + b;
    };
    return "Centered on " + span(e1, e2) + "E, " + span(n1, n2) + "N";
}

std::string inversion_title(sections::store& S) { return stepped_layers(S) ? "1D Layered-Model Inversion" : "1D Smooth-Model Inversion"; }
// Reads the unit in the store at the time of the call, so a reader must set ILENGTHUNIT from its
// header before building lines with it.
std::string unit_name(sections::store& S) { return S.plt_limits.ILENGTHUNIT == 2 ? "ft" : "m"; }

// ---- MORVEX

std::vector<namelist::item> morvex_items(sections::store& S) {
    using I = namelist::item;
    // The items point into the store, so reading the group writes straight to S.m1d_file.M, and
    // the store must outlive the list. The first number is the count of elements, as in the 4
    // HEADER texts or the 2 values of TXLENGTH, and must not exceed the field's size; texts have a
    // width after it.
    return {I{"JOBNAME", &S.m1d_file.M.JOBNAME, 1, 128},       I{"JOBAREA", &S.m1d_file.M.JOBAREA, 1, 128},
            I{"JOBFOR", &S.m1d_file.M.JOBFOR, 1, 128},         I{"JOBBY", &S.m1d_file.M.JOBBY, 1, 128},
            I{"JOBNUMBER", &S.m1d_file.M.JOBNUMBER, 1, 16},    I{"JOBDATE", &S.m1d_file.M.JOBDATE, 1, 16},
            I{"LINENAME", &S.m1d_file.M.LINENAME, 1, 16},      I{"LINENUMBER", &S.m1d_file.M.LINENUMBER},
            I{"LINEAZIMUTH", &S.m1d_file.M.LINEAZIMUTH},       I{"HEADER", S.m1d_file.M.HEADER.data(), 4, 80},
            I{"SURVEYTYPE", &S.m1d_file.M.SURVEYTYPE, 1, 6},   I{"TXTYPE", &S.m1d_file.M.TXTYPE, 1, 7},
            I{"LENGTHUNITS", &S.m1d_file.M.LENGTHUNITS, 1, 3}, I{"TXLENGTH", S.m1d_file.M.TXLENGTH.data(), 2},
            I{"TXAZIMUTH", S.m1d_file.M.TXAZIMUTH.data(), 2},  I{"TXGRIDE", S.m1d_file.M.TXGRIDE.data(), 2},
            I{"TXGRIDN", S.m1d_file.M.TXGRIDN.data(), 2},      I{"RXLENGTH", S.m1d_file.M.RXLENGTH.data(), 2},
            I{"RXAZIMUTH", S.m1d_file.M.RXAZIMUTH.data(), 2},  I{"DEPTHMAX", &S.m1d_file.M.DEPTHMAX},
            I{"ERRFLOOR", &S.m1d_file.M.ERRFLOOR},             I{"ARERRFLOOR", &S.m1d_file.M.ARERRFLOOR},
            I{"ARERRCEILING", &S.m1d_file.M.ARERRCEILING},     I{"ZPERRFLOOR", &S.m1d_file.M.ZPERRFLOOR},
            I{"ZPERRCEILING", &S.m1d_file.M.ZPERRCEILING},     I{"NITERATION", &S.m1d_file.M.NITERATION},
            I{"DPWEIGHT", &S.m1d_file.M.DPWEIGHT},             I{"DXWEIGHT", &S.m1d_file.M.DXWEIGHT},
            I{"DZWEIGHT", &S.m1d_file.M.DZWEIGHT}};
}

void initial_mvx(sections::store& S) {
    // The whole group is replaced first, so that nothing from the previously read .mvx shows
    // through where the new one is silent.
    S.m1d_file.M = morvex{};
    S.m1d_file.M.SURVEYTYPE = "Scalar";
    S.m1d_file.M.TXTYPE = "Bipole";
    S.m1d_file.M.LENGTHUNITS = "m";
    S.m1d_file.M.TXLENGTH = {1500, 1500};
    S.m1d_file.M.TXAZIMUTH = {90, 0};
    S.m1d_file.M.TXGRIDE = {0, 0};
    S.m1d_file.M.TXGRIDN = {0, 0};
    S.m1d_file.M.RXLENGTH = {50, 50};
    // Marked missing and not 0, because 0 is itself a valid bearing.
    S.m1d_file.M.RXAZIMUTH = {mod_data::kMissing, mod_data::kMissing};
    S.m1d_file.M.DPWEIGHT = 1;
    S.m1d_file.M.DXWEIGHT = 1;
    S.m1d_file.M.DZWEIGHT = 2;
}

}  // namespace

// Works even without an .ivx: the lines are then filled from the defaults and the loaded model.
void get_ivx_nmlst(sections::store& S, std::string_view SMODFILE) {
    const std::string sHeader = file_util::sibling_name(SMODFILE, ".ivx");
    ivx_header::kaspero K = initial_ivx_nmlst();
    // A negative rate marks REPRATE as not given, which the test further down relies on.
    K.REPRATE = -1;
    // The unit in force is the default, so a header that names none does not change it.
    K.LENGTHUNITS = unit_name(S);
    const std::string sUnitsBefore = K.LENGTHUNITS;
    const header_read r = read_header_group(sHeader, "KASPERO", kaspero_items(K), short_name(SMODFILE));

    const std::string st = str_util::str_upcase(str_util::trim(K.SURVEYTYPE));
    // A blank survey type gives a space here, which falls through to the last kind.
    const char c = st.empty() ? ' ' : st[0];
    const int32_t ISURVEYTYPE = c == 'F' ? 1 : c == 'M' ? 2 : c == 'I' ? 3 : 4;
    static constexpr std::string_view names[] = {"Fixed-Loop", "Moving-Loop", "In-Loop", "Coincident-Loop"};
    const std::string sSurvey(names[ISURVEYTYPE - 1]);
    // Set before the loop's size is written below, so that its unit is the header's.
    if (r != header_read::no_file) S.plt_limits.ILENGTHUNIT = checklunit(K.LENGTHUNITS);

    const std::string sXLen = str_util::str_write_r4(K.XTXLENGTH, "(F10.1)");
    const std::string sYLen = str_util::str_write_r4(K.YTXLENGTH, "(F10.1)");
    const std::string sXC = str_util::str_write_r8(K.XTXCENTER, "(F10.1)");
    const std::string sYC = str_util::str_write_r8(K.YTXCENTER, "(F10.1)");
    const std::string sRamp = str_util::str_write_r4(K.TXRAMP, "(F8.2)");
    // A positive REPRATE takes precedence over TXFREQ, so the rate line shows it when both are
    // present.
    if (K.REPRATE > 0) K.TXFREQ = K.REPRATE;
    const std::string sRate = str_util::str_write_r4(K.TXFREQ, "(F10.3)");
    const std::string sDpw = str_util::str_write_r4(K.DPWEIGHT, "(F5.2)");
    const std::string sDzw = str_util::str_write_r4(K.DZWEIGHT, "(F5.2)");
    const std::string sArea = T(fortran_format::write("(G8.2E1)", {K.RXAREA}).value_or("*"));

    fill_if_unset(S.plt_text.STBTITLE[3], inversion_title(S), LTBTITLE);
    fill_if_unset(S.plt_text.STBTITLE[4], sSurvey + " TEM dB/dt Data", LTBTITLE);
    fill_if_unset(S.plt_text.STBGLOSS[0], "Transmitter Data:", LTBGLOSS);
    // The loop's sides with their unit, as the other lines of the gloss give theirs.
    fill_if_unset(S.plt_text.STBGLOSS[1], "Length = " + T(sXLen) + " by " + T(sYLen) + " " + unit_name(S),
                  LTBGLOSS);
    const std::string sRampLine = "Ramp Time = " + T(sRamp) + " usec";
    const std::string sRateLine = "Repetition Rate = " + T(sRate) + " hertz";
    // A fixed loop gets no centre line: ramp and rate move up one place and a blank takes the
    // fifth, so that the receiver lines start at the same index for every survey type.
    if (ISURVEYTYPE == 1) {
        fill_if_unset(S.plt_text.STBGLOSS[2], sRampLine, LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[3], sRateLine, LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[4], " ", LTBGLOSS);
    } else {
        // Only a moving loop has its receiver offset taken into account; in-loop and coincident
        // receivers use 0.
        const float dx = ISURVEYTYPE == 2 ? K.XRXOFFSET : 0.0f, dy = ISURVEYTYPE == 2 ? K.YRXOFFSET : 0.0f;
        // The soundings give the centres where there are any; the header's own centre serves only
        // for a model without columns.
        fill_if_unset(S.plt_text.STBGLOSS[2],
                      S.mod_data.NM >= 1 ? loop_centres(S, dx, dy) : "Centered on " + T(sXC) + "E, " + T(sYC) + "N",
                      LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[3], sRampLine, LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[4], sRateLine, LTBGLOSS);
    }
    fill_if_unset(S.plt_text.STBGLOSS[5], "Receiver Data:", LTBGLOSS);
    fill_if_unset(S.plt_text.STBGLOSS[6], "Effective Area = " + sArea + " m^2", LTBGLOSS);
    fill_if_unset(S.plt_text.STBGLOSS[7], " ", LTBGLOSS);
    fill_if_unset(S.plt_text.STBGLOSS[8], "Inversion Control Parameters:", LTBGLOSS);
    fill_if_unset(S.plt_text.STBGLOSS[9], "dpW=" + T(sDpw) + ", dzW=" + T(sDzw), LTBGLOSS);
}

// The two points must be in the same absolute coordinates as the header's transmitter positions,
// since they are combined in one distance.
void get_mvx_nmlst(sections::store& S, std::string_view SMODFILE, float fx1, float fy1, float fx2, float fy2) {
    const std::string sHeader = file_util::sibling_name(SMODFILE, ".mvx");
    initial_mvx(S);
    const header_read r = read_header_group(sHeader, "MORVEX", morvex_items(S), short_name(SMODFILE));
    // Comes before the return for a missing header, so without an .mvx the unit is the one the
    // default text "m" stands for.
    S.plt_limits.ILENGTHUNIT = checklunit(S.m1d_file.M.LENGTHUNITS);
    // Without a header there is nothing to describe: the lines stay for the
    // other sources of the title block.
    if (r == header_read::no_file) return;

    const std::string st = str_util::str_upcase(S.m1d_file.M.SURVEYTYPE);
    // Scalar is 1, vector 2 and any other text 3, found by four letters anywhere in the name, in
    // either case.
    const int32_t ISURVEYTYPE = st.find("SCAL") != std::string::npos ? 1 : st.find("VECT") != std::string::npos ? 2 : 3;
    // Only type 3 has two transmitters, while types 2 and 3 both have two receiver components: a
    // vector survey shows one transmitter and two receivers.
    const int32_t NTX = ISURVEYTYPE <= 2 ? 1 : 2;
    const int32_t NRX = ISURVEYTYPE == 1 ? 1 : 2;
    const std::string tt = str_util::str_upcase(S.m1d_file.M.TXTYPE);
    // A type that names neither a bipole nor a loop is treated as a natural source, and the title
    // then says AMT, not CSAMT.
    const int32_t ITXTYPE = tt.find("BIPOLE") != std::string::npos ? 1 : tt.find("LOOP") != std::string::npos ? 2 : 3;
    // The second element stays empty unless the matching count is 2, so the lines below may use it
    // only under the same condition.
    std::array<std::string, 2> STXLEN, STXCX, STXCY, STXBRG, STXDIS, SRXLEN, SRXBRG;
    for (std::size_t i = 0; i < static_cast<std::size_t>(NTX); ++i) {
        STXLEN[i] = str_util::str_write_r4(S.m1d_file.M.TXLENGTH[i], "(F10.1)");
        STXCX[i] = str_util::str_write_r4(S.m1d_file.M.TXGRIDE[i], "(F10.1)");
        STXCY[i] = str_util::str_write_r4(S.m1d_file.M.TXGRIDN[i], "(F10.1)");
        STXBRG[i] = bearing_text(S.m1d_file.M.TXAZIMUTH[i]);
        // The transmitter's distance is taken to the line given by the first and the last
        // sounding.
        STXDIS[i] = distance_text(dist2line(S.m1d_file.M.TXGRIDE[i], S.m1d_file.M.TXGRIDN[i], fx1, fy1, fx2, fy2));
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(NRX); ++i) {
        SRXLEN[i] = str_util::str_write_r4(S.m1d_file.M.RXLENGTH[i], "(F10.1)");
        SRXBRG[i] = bearing_text(S.m1d_file.M.RXAZIMUTH[i]);
    }
    // Taken after the header's unit has gone into the store.
    const std::string U = unit_name(S);
    fill_if_unset(S.plt_text.STBTITLE[3], inversion_title(S), LTBTITLE);
    fill_if_unset(S.plt_text.STBTITLE[4], T(S.m1d_file.M.SURVEYTYPE) + (ITXTYPE == 3 ? " AMT Data" : " CSAMT Data"), LTBTITLE);
    // Without a transmitter its four detail lines are filled with blanks, which keeps the receiver
    // lines in their usual place.
    if (ITXTYPE == 3) {
        for (std::size_t n = 0; n < 4; ++n) fill_if_unset(S.plt_text.STBGLOSS[n], " ", LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[4], "Natural Source Data", LTBGLOSS);
    } else {
        fill_if_unset(S.plt_text.STBGLOSS[0], ITXTYPE == 1 ? "Bipole Transmitter Data:" : "Loop Transmitter Data:", LTBGLOSS);
        // A bipole has a length and a loop a size; the rest of the line is built alike for both.
        const std::string W = ITXTYPE == 1 ? "Length = " : "Size = ";
        if (NTX == 1) {
            fill_if_unset(S.plt_text.STBGLOSS[1], W + T(STXLEN[0]) + " " + U, LTBGLOSS);
            fill_if_unset(S.plt_text.STBGLOSS[2], "Orient. = " + STXBRG[0], LTBGLOSS);
            fill_if_unset(S.plt_text.STBGLOSS[3], "Center at " + T(STXCX[0]) + "E," + T(STXCY[0]) + "N", LTBGLOSS);
            fill_if_unset(S.plt_text.STBGLOSS[4], "Distance = " + T(STXDIS[0]) + " " + U, LTBGLOSS);
        } else {
            fill_if_unset(S.plt_text.STBGLOSS[1], W + T(STXLEN[0]) + " & " + T(STXLEN[1]) + " " + U, LTBGLOSS);
            fill_if_unset(S.plt_text.STBGLOSS[2], "Orient. = " + STXBRG[0] + " & " + STXBRG[1], LTBGLOSS);
            fill_if_unset(S.plt_text.STBGLOSS[3],
                          "Center at " + T(STXCX[0]) + "E," + T(STXCY[0]) + "N" + " & " + T(STXCX[1]) + "E," +
                              T(STXCY[1]) + "N",
                          LTBGLOSS);
            fill_if_unset(S.plt_text.STBGLOSS[4], "Distance = " + T(STXDIS[0]) + " & " + T(STXDIS[1]) + " " + U, LTBGLOSS);
        }
    }
    fill_if_unset(S.plt_text.STBGLOSS[5], "Receiver Data:", LTBGLOSS);
    // The same condition that gave NRX its value of 1, so the second receiver texts are used only
    // where they were filled.
    if (ISURVEYTYPE == 1) {
        fill_if_unset(S.plt_text.STBGLOSS[6], "Length = " + T(SRXLEN[0]) + " " + U, LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[7], "Orient. = " + SRXBRG[0], LTBGLOSS);
    } else {
        fill_if_unset(S.plt_text.STBGLOSS[6], "Length = " + T(SRXLEN[0]) + " & " + T(SRXLEN[1]) + " " + U, LTBGLOSS);
        fill_if_unset(S.plt_text.STBGLOSS[7], "Orient. = " + SRXBRG[0] + " & " + SRXBRG[1], LTBGLOSS);
    }
    fill_if_unset(S.plt_text.STBGLOSS[8], "Inversion control parameters:", LTBGLOSS);
    // This inversion has a third weight, dxW, which the .ivx line does not show.
    fill_if_unset(S.plt_text.STBGLOSS[9],
                  "dpW=" + T(str_util::str_write_r4(S.m1d_file.M.DPWEIGHT, "(F5.2)")) + ", dxW=" +
                      T(str_util::str_write_r4(S.m1d_file.M.DXWEIGHT, "(F5.2)")) + ", dzW=" +
                      T(str_util::str_write_r4(S.m1d_file.M.DZWEIGHT, "(F5.2)")),
                  LTBGLOSS);
}

}  // namespace sections::m1d_file
