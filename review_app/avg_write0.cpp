// The legacy fixed-column averaged-data file (base + "o.avg").
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::avg_file {

namespace {

// Indexed by the survey's array code less one, which avg_file_text0 first clamps to 1..6.
constexpr std::array<const char*, 6> sTxLoop{"Fixed Loop", "Moving Loop", "In Loop", "Coincident Loop", "LOTEM",
                                             "Continuous NTEM"};
// The ninth entry is blank and stands for a component code outside the table, so such a transient
// still fills its column.
constexpr std::array<const char*, 9> sChnCmp{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off", "   "};
constexpr std::array<std::size_t, 12> kMin{3, 9, 9, 6, 3, 5, 3, 7, 11, 11, 11, 6};

std::string c4(float v, std::string_view f) { return str_util::str_write_r4(v, f); }

}  // namespace

// Drops decimals as the time grows, so the text stays about six characters wide: 1.234 keeps three
// decimals, 12.34 two, 250 becomes 250.0 and 1234.6 becomes 1235. Each limit lies just under a
// power of ten, so that rounding does not add a digit to the narrower format. A value below the
// missing threshold gives a star.
void avg_write_twc0(float fTWC, std::string& sTWC) {
    const float a = std::fabs(fTWC);
    if (fTWC < missing_value::FSET_ABOVE)
        sTWC = "*";
    else if (a < 0.001f)
        sTWC = c4(fTWC, "(F0.3)");
    else if (a < 9.999f)
        sTWC = c4(fTWC, "(F6.3)");
    else if (a < 99.99f)
        sTWC = c4(fTWC, "(F6.2)");
    else if (a < 999.9f)
        sTWC = c4(fTWC, "(F6.1)");
    else
        sTWC = std::to_string(static_cast<long long>(std::round(static_cast<double>(fTWC))));
}

// Builds the whole file in memory: the survey header, two column heading lines, then one row per
// window. It needs at least one transient, which avg_write0 checks first, and it changes the store
// by refreshing depths on the way.
std::string avg_file_text0(review_plots::review_store& rs) {
    auto& tmd = rs.tmd_data;
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    // Length unit 2 is feet: a stored side of 30.48 is written as 100.00. Only the two loop sides
    // are divided by this; the areas go out as stored.
    const float unit = sv.iLengthUnit == 2 ? 0.3048f : 1.0f;
    // The header has room for one ramp and one receiver area, so the first transient's values
    // stand for the file.
    const tmd_data::Trn& first = tmd.hTrn[0];
    std::string out = "\\ SARPEN format from VELTRIS v" + prg::current().sVersn + " on " +
                      clock_util::ddmmyyyy(clock_util::now()) + "\n";
    const int32_t arr = std::clamp(sv.iTemArray, 1, 6);
    out += std::string("$ TEM: Array=") + sTxLoop[static_cast<std::size_t>(arr - 1)] + "\n";
    out += "$ TEM: TxRamp=" + c4(first.fTxRamp, "(F12.3)") + "\n";
    out += "$ TEM: TxDX=" + c4(sv.fTxLength[0] / unit, "(F12.2)") + "\n";
    out += "$ TEM: TxDY=" + c4(sv.fTxLength[1] / unit, "(F12.2)") + "\n";
    out += "$ TEM: TxArea=" + c4(sv.fTxArea, "(F12.1)") + "\n";
    out += "$ TEM: RxArea=" + c4(first.fRxArea, "(F12.1)") + "\n";
    out += "skp     Tx   Station  Freq Cmp Amps Win Time   Magnitude  RampAppRes    Depth    %Mag\n";
    out += "\\-++-------++-------++----++-++----++-++-----++---------++---------++---------++-----+\n";
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        const int32_t cmp = t.iRxCmp >= 1 && t.iRxCmp <= 9 ? t.iRxCmp : 9;
        for (int32_t j = 0; j < std::min(t.NTW, tmd_data::MXTW); ++j) {
            std::array<std::string, 12> f;
            // Flag 1 marks a skipped window and 2 a used one; skipping the transient marks all its
            // windows.
            f[0] = t.bSkipTrn || t.bSkip[j] ? " 1" : " 2";
            f[1] = str_util::str_write_r8(t.dTxVkrStn, "(F14.2)");
            f[2] = str_util::str_write_r8(t.dRxVkrStn, "(F14.2)");
            f[3] = c4(t.fTxFreq, "(1P,G11.4E1)");
            // Cut to two characters after a leading blank, so Ref appears as Re and Off as Of.
            f[4] = " " + std::string(sChnCmp[static_cast<std::size_t>(cmp - 1)]).substr(0, 2);
            f[5] = c4(t.fTxAmp, "(1P,G11.4E1)");
            f[6] = fortran_format::write("(I3)", {j + 1}).value_or("***");
            avg_write_twc0(t.fTWCen[j], f[7]);
            f[8] = t.fuVmag[j] > missing_value::FSET_ABOVE ? c4(t.fuVmag[j], "(ES12.4E1)") : "    *";
            if (t.fARes[j] > 1.0E-20f) {
                // With a window centre of 1 ms and a resistivity of 100 the depth is 28 *
                // sqrt(100) = 280. A window without a resistivity shows stars, and its stored
                // depth is left alone.
                t.fDepth[j] = 28.0f * std::sqrt(t.fTWCen[j] * t.fARes[j]);
                f[9] = c4(t.fARes[j], "(ES10.3E1)");
                f[10] = c4(t.fDepth[j], "(ES9.3E1)");
            } else {
                f[9] = f[10] = "   *";
            }
            if (t.fuVpct[j] > missing_value::FSET_ABOVE)
                f[11] = fortran_format::write("(F6.1)", {t.fuVpct[j]}).value_or("      *");
            else
                f[11] = "   *";
            std::string line;
            for (std::size_t k = 0; k < 12; ++k) {
                std::string s(str_util::trim_right(f[k]));
                // Padding leaves at least one blank after the text: nine characters in a column of
                // nine become ten. A long value therefore shifts the rest of the row instead of
                // running into the next field or being cut.
                if (k < 11) s.resize(std::max(kMin[k], s.size() + 1), ' ');
                line += s;
            }
            out += line + "\n";
        }
    }
    return out;
}

void avg_write0(review_plots::review_store& rs, const std::string& sFile, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (tmd.NTrn < 1) {
        log_file::sError[0] = "AVG_Write0.ERROR: No valid data present, NTrn<1";
        log_file::logerr(1);
        istatus = 1;
        return;
    }
    // The position is used as one-based, so 5 means offset 4, and 0 keeps the whole path. The
    // limit to the path's length keeps substr from throwing.
    const auto p = static_cast<std::size_t>(file_util::index_fname(sFile));
    const std::string name = str_util::cut(sFile.substr(std::min(p > 0 ? p - 1 : 0, sFile.size())), 64);
    log_file::logtext(" ");
    log_file::logtext("Writing data to " + std::string(str_util::trim_right(name)));
    log_file::logtext("Writing header block");
    std::string sError;
    // The text is complete before the file is replaced, so the depths in the store are refreshed
    // even when the write fails.
    if (file_rewrite::rewrite_file(sFile, avg_file_text0(rs), sError) != 0) {
        log_file::sError[0] = str_util::cut("ERROR opening file " + std::string(str_util::trim_right(sFile)), 128);
        log_file::sError[1] = str_util::cut(sError, 128);
        log_file::logerr(2);
        istatus = 1;
        return;
    }
    log_file::logtext(std::to_string(tmd.NTrn) + " transients written to " + name);
}

}  // namespace review_app::avg_file
