// The legacy .avg layout: a short header of survey values and one line of
// twelve fields per window.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "review_app/avg_write0.h"
#include "review_plots/tmd_data.h"

namespace review_app::avg_file {
namespace {

std::string r4(float v, std::string_view f) { return str_util::str_write_r4(v, f); }
std::string r8(double v, std::string_view f) { return str_util::str_write_r8(v, f); }

// Field assembly: at least the field's least width and one blank after its
// last non-blank character; the last field ends at its last non-blank.
void put(std::string& sLine, std::string_view sText, std::size_t nMin, bool bLast) {
    const std::string_view s = str_util::trim_right(sText.substr(0, std::min<std::size_t>(sText.size(), 16)));
    if (bLast) {
        sLine += s;
        return;
    }
    const std::size_t w = std::max(nMin, s.size() + 1);
    sLine += s;
    sLine.append(w - s.size(), ' ');
}

}  // namespace

std::string avg_write_twc0(float fTWC) {
    if (fTWC < -9.9E31f) return "*";
    const float a = std::abs(fTWC);
    if (a < 0.001f) return r4(fTWC, "(F0.3)");
    if (a < 9.999f) return r4(fTWC, "(F6.3)");
    if (a < 99.99f) return r4(fTWC, "(F6.2)");
    if (a < 999.9f) return r4(fTWC, "(F6.1)");
    return std::to_string(static_cast<long long>(std::lround(static_cast<double>(fTWC))));
}

void avg_write0(const std::string& sFile, int32_t& iStatus) {
    iStatus = 0;
    if (tmd_data::NTrn < 1) {
        std::array<std::string, 1> l{"AVG_Write0.ERROR: No valid data present, NTrn<1"};
        log_file::logerr(1, l);
        iStatus = 1;
        return;
    }
    const auto& s = tmd_data::hTemSurvey;
    const auto& t1 = tmd_data::hTrn[0];
    const float fLengthUnit = s.iLengthUnit == 2 ? 0.3048f : 1.0f;
    const std::string sName = std::filesystem::path(sFile).filename().string();
    log_file::logtext(" ");
    log_file::logtext("Writing data to " + sName);

    static constexpr std::array<std::string_view, 6> sTxLoop{"Fixed Loop", "Moving Loop",     "In Loop",
                                                            "Coincident Loop", "LOTEM", "Continuous NTEM"};
    static constexpr std::array<std::string_view, 9> sChnCmp{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off", "   "};
    const std::size_t iArr = static_cast<std::size_t>(std::clamp(s.iTemArray, 1, 6) - 1);

    std::string sOut = "\\ SARPEN format from VELTRIS v" + prg::current().sVersn + " on " +
                       clock_util::ddmmyyyy(clock_util::now()) + "\n";
    sOut += "$ TEM: Array=" + std::string(sTxLoop[iArr]) + "\n";
    sOut += "$ TEM: TxRamp=" + r4(t1.fTxRamp, "(F12.3)") + "\n";
    sOut += "$ TEM: TxDX=" + r4(s.fTxLength[0] / fLengthUnit, "(F12.2)") + "\n";
    sOut += "$ TEM: TxDY=" + r4(s.fTxLength[1] / fLengthUnit, "(F12.2)") + "\n";
    sOut += "$ TEM: TxArea=" + r4(s.fTxArea, "(F12.1)") + "\n";
    sOut += "$ TEM: RxArea=" + r4(t1.fRxArea, "(F12.1)") + "\n";
    sOut += "skp     Tx   Station  Freq Cmp Amps Win Time   Magnitude  RampAppRes    Depth    %Mag\n";
    sOut += "\\-++-------++-------++----++-++----++-++-----++---------++---------++---------++-----+\n";
    log_file::logtext("Writing header block");

    for (int32_t i = 0; i < tmd_data::NTrn; ++i) {
        auto& t = tmd_data::hTrn[static_cast<std::size_t>(i)];
        const std::size_t iCmp = static_cast<std::size_t>(std::clamp(t.iRxCmp, 1, 9) - 1);
        for (int32_t j = 0; j < t.NTW; ++j) {
            const auto k = static_cast<std::size_t>(j);
            std::string sLine;
            put(sLine, (t.bSkipTrn || t.bSkip[k]) ? " 1" : " 2", 3, false);
            put(sLine, r8(t.dTxVkrStn, "(F14.2)"), 9, false);
            put(sLine, r8(t.dRxVkrStn, "(F14.2)"), 9, false);
            put(sLine, r4(t.fTxFreq, "(1P,G11.4E1)"), 6, false);
            put(sLine, " " + std::string(sChnCmp[iCmp].substr(0, 2)), 3, false);
            put(sLine, r4(t.fTxAmp, "(1P,G11.4E1)"), 5, false);
            put(sLine, fortran_format::write("(I3)", {j + 1}).value_or("***"), 3, false);
            put(sLine, avg_write_twc0(t.fTWCen[k]), 7, false);
            put(sLine, tmd_data::is_set(t.fuVmag[k]) ? r4(t.fuVmag[k], "(ES12.4E1)") : "    *", 11, false);
            if (t.fARes[k] > 1.0E-20f) {
                t.fDepth[k] = 28.0f * std::sqrt(t.fTWCen[k] * t.fARes[k]);
                put(sLine, r4(t.fARes[k], "(ES10.3E1)"), 11, false);
                put(sLine, r4(t.fDepth[k], "(ES9.3E1)"), 11, false);
            } else {
                put(sLine, "   *", 11, false);
                put(sLine, "   *", 11, false);
            }
            std::string sPct = "   *";
            if (tmd_data::is_set(t.fuVpct[k])) sPct = fortran_format::write("(F6.1)", {t.fuVpct[k]}).value_or("      *");
            put(sLine, sPct, 6, true);
            sOut += sLine;
            sOut += '\n';
        }
    }

    std::string sError;
    if (file_rewrite::rewrite_file(sFile, sOut, sError) != 0) {
        std::array<std::string, 2> l{("ERROR opening file " + std::string(str_util::trim(sFile))).substr(0, 128),
                                     sError};
        log_file::logerr(2, l);
        iStatus = 1;
        return;
    }
    log_file::logtext(std::to_string(tmd_data::NTrn) + " transients written to " + sName);
}

}  // namespace review_app::avg_file
