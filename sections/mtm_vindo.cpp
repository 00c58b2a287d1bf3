// The title block of a .mtm model from the VINDO namelist block at the head
// of the file: survey and source kind, transmitters, receiver dipoles,
// smoothing weights and the version of the program that wrote the file.
#include "common/str_util.h"
#include "data_files/vindo_namelist.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::mtm_file {

namespace {

// Numbers are written in fixed widths with leading blanks; trimming lets them stand inside a
// sentence.
std::string T(std::string_view s) { return std::string(str_util::trim(s)); }

}  // namespace

// The values of the namelist block are first made into texts, two of each for transmitters and
// dipoles, and the survey type then decides how many are shown. The lines go through
// fill_if_unset, so the order here does not matter to a title that is already set. The end
// coordinates serve only the transmitter distance.
void get_mtm_nmlst(sections::store& S, std::string_view SMTMFILE, float fx1, float fy1, float fx2, float fy2) {
    using plt_text::fill_if_unset;
    using plt_text::LTBGLOSS;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    // A reference to the one shared namelist, so the values read by the call below are seen
    // through it; nothing may be taken from it before that call.
    auto& V = vindo_namelist::VINDO;
    // A header that does not read leaves the defaults, which title the section as well.
    (void)vindo_namelist::vindo_namelist_get(SMTMFILE, log_file::shown);
    // Set before any text is made, because the unit goes behind lengths and distances. The numbers
    // themselves are not converted.
    S.plt_limits.ILENGTHUNIT = checklunit(V.LENGTHUNITS);
    const std::string unit = S.plt_limits.ILENGTHUNIT == 2 ? " ft" : " m";

    const std::string st = str_util::str_upcase(V.SURVEYTYPE);
    // Scalar is looked for first and wins if both words occur. Scalar data show one transmitter
    // and one dipole, vector data one transmitter and two dipoles, and any other type, a blank one
    // included, two of both.
    const bool bScalar = st.find("SCAL") != std::string::npos;
    const bool bVector = !bScalar && st.find("VECT") != std::string::npos;
    const int32_t NTX = bScalar || bVector ? 1 : 2;
    const int32_t NDP = bScalar ? 1 : 2;
    const std::string tt = str_util::str_upcase(V.TXTYPE);
    // Anything that names neither a bipole nor a loop, a blank included, counts as type 3, natural
    // source.
    const int32_t ITXTYPE = tt.find("BIPOLE") != std::string::npos ? 1 : tt.find("LOOP") != std::string::npos ? 2 : 3;

    std::array<std::string, 2> STXLEN, STXBRG, STXCX, STXCY, STXDIS, SRXLEN, SRXBRG;
    // Both entries are always formatted, even where only the first will be shown.
    for (std::size_t i = 0; i < 2; ++i) {
        STXLEN[i] = str_util::str_write_r4(V.TXLENGTH[i], "(F10.1)");
        STXCX[i] = str_util::str_write_r4(V.TXGRIDE[i], "(F10.1)");
        STXCY[i] = str_util::str_write_r4(V.TXGRIDN[i], "(F10.1)");
        STXBRG[i] = bearing_text(V.TXAZIMUTH[i]);
        // Measured from the transmitter's centre to the line given by the first and last model
        // columns, which must therefore be absolute coordinates like the transmitter's.
        STXDIS[i] = distance_text(dist2line(V.TXGRIDE[i], V.TXGRIDN[i], fx1, fy1, fx2, fy2));
        SRXLEN[i] = str_util::str_write_r4(V.DPLENGTH[i], "(F10.1)");
        SRXBRG[i] = bearing_text(V.DPAZIMUTH[i]);
    }
    // With lengths 100 and 200 this gives "100.0 & 200.0" when both are wanted, else "100.0"; the
    // caller adds the unit once, after the pair.
    auto two = [](const std::array<std::string, 2>& a, bool both) { return T(a[0]) + (both ? " & " + T(a[1]) : ""); };
    const bool bTx2 = NTX == 2;
    const bool bDp2 = NDP == 2;

    fill_if_unset(plt_text.STBTITLE[3], "2D Smooth-Model Inversion", plt_text::LTBTITLE);
    // A survey type SCALAR gives "SCALAR AMT Data" for a natural source and "SCALAR Far-field
    // CSAMT Data" for a transmitter.
    fill_if_unset(plt_text.STBTITLE[4], T(V.SURVEYTYPE) + (ITXTYPE == 3 ? " AMT Data" : " Far-field CSAMT Data"),
                  plt_text::LTBTITLE);
    if (ITXTYPE == 3) {
        // Without a transmitter its four lines are offered a blank, so that both branches cover
        // the same five lines and the receiver data start at the sixth either way.
        for (std::size_t n = 0; n < 4; ++n) fill_if_unset(plt_text.STBGLOSS[n], " ", LTBGLOSS);
        fill_if_unset(plt_text.STBGLOSS[4], "Natural Source Data", LTBGLOSS);
    } else {
        fill_if_unset(plt_text.STBGLOSS[0], ITXTYPE == 1 ? "Bipole Transmitter Data:" : "Loop Transmitter Data:", LTBGLOSS);
        fill_if_unset(plt_text.STBGLOSS[1], (ITXTYPE == 1 ? "Length = " : "Size = ") + two(STXLEN, bTx2) + unit, LTBGLOSS);
        fill_if_unset(plt_text.STBGLOSS[2], "Orient. = " + two(STXBRG, bTx2), LTBGLOSS);
        std::string centre = "Center at " + T(STXCX[0]) + "E," + T(STXCY[0]) + "N";
        // The second centre appears only for surveys with two transmitters, in step with the
        // lengths and bearings above.
        if (bTx2) centre += " & " + T(STXCX[1]) + "E," + T(STXCY[1]) + "N";
        fill_if_unset(plt_text.STBGLOSS[3], centre, LTBGLOSS);
        fill_if_unset(plt_text.STBGLOSS[4], "Distance = " + two(STXDIS, bTx2) + unit, LTBGLOSS);
    }
    fill_if_unset(plt_text.STBGLOSS[5], "Receiver Data:", LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[6], "Length = " + two(SRXLEN, bDp2) + unit, LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[7], "Orient. = " + two(SRXBRG, bDp2), LTBGLOSS);
    fill_if_unset(plt_text.STBGLOSS[8], "Inversion control parameters:", LTBGLOSS);
    // The four smoothing weights share one gloss line, each trimmed of its padding; a weight of 1
    // reads "1.00".
    fill_if_unset(plt_text.STBGLOSS[9],
                  "ResSmth=" + T(str_util::str_write_r4(V.RESSMTH, "(F5.2)")) + ", dpW=" +
                      T(str_util::str_write_r4(V.RESDPW, "(F5.2)")) + ", dxW=" +
                      T(str_util::str_write_r4(V.RESDXW, "(F5.2)")) + ", dzW=" +
                      T(str_util::str_write_r4(V.RESDZW, "(F5.2)")),
                  LTBGLOSS);
    // A blank version is not offered at all, so the last gloss line then stays as it was.
    if (!str_util::is_blank(V.PROGRAMVERSION)) fill_if_unset(plt_text.STBGLOSS[10], V.PROGRAMVERSION, LTBGLOSS);
}

}  // namespace sections::mtm_file
