// The .avg writer of the review program. The whole file is assembled in
// memory and put in place by the rewrite helper, so a failed write leaves
// the previous file as it was.
#include "review_app/avg_write.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "review_app/avg_file.h"

namespace review_app::avg_file {
namespace {

using tmd_data::is_set;

std::string fmt(std::string_view f, fortran_format::value v) {
    auto s = fortran_format::write(f, {v});
    return s ? *s : std::string();
}

std::string r4(float v, std::string_view f) { return str_util::str_write_r4(v, f); }
std::string r8(double v, std::string_view f) { return str_util::str_write_r8(v, f); }

const char* length_unit_name(int32_t iLengthUnit) { return iLengthUnit == 2 ? "ft" : "m"; }

// One field of a label or data line: a comma after the last non-blank
// character of all but the last field, padded to the column's least width.
void put_field(std::string& sLine, std::string_view sText, std::size_t nMinWidth, bool bLast) {
    std::string s(str_util::trim_right(sText.substr(0, std::min<std::size_t>(sText.size(), 16))));
    if (bLast) {
        sLine += s;
        return;
    }
    s += ',';
    if (s.size() < nMinWidth) s.append(nMinWidth - s.size(), ' ');
    sLine += s;
}

std::string value_or(std::string_view f, float v, std::string_view sMissing) {
    if (!is_set(v)) return std::string(sMissing);
    auto s = fortran_format::write(f, {v});
    return s ? *s : std::string(sMissing);
}

}  // namespace

void srecord_to_jcmp(const std::string& sRecord, int32_t& jAxis, int32_t& jType) {
    static constexpr std::array<std::string_view, 6> names{"Hx", "Hy", "Hz", "Ex", "Ey", "Ez"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (sRecord.find(names[k]) != std::string::npos) {
            jAxis = static_cast<int32_t>(k % 3) + 1;
            jType = k < 3 ? 2 : 1;
            return;
        }
    }
    jAxis = 3;
    jType = 3;
}

void avg_write_tem_line_md(std::string& sOut, int32_t& istatus) {
    istatus = 0;
    tmd_data::hTemSurvey.iTimeUnit = 2;
    std::vector<std::string> sName(128), sValue(128);
    int32_t NName = 0, ierr = 0;
    tmd_data::tmd_survey_append_md(NName, sName, sValue, ierr, 32, 128);
    sOut += " \n";
    for (int32_t i = 0; i < NName; ++i) {
        const auto k = static_cast<std::size_t>(i);
        sOut += "$ ";
        sOut += str_util::trim(sName[k]);
        sOut += " = ";
        sOut += str_util::trim(sValue[k]);
        sOut += '\n';
    }
}

void avg_write_tem_trns_md(const tmd_data::Trn& t, std::string& sOut, int32_t& istatus) {
    istatus = 0;
    const auto& s = tmd_data::hTemSurvey;
    if (std::abs(s.dStnVkrInc) < 1.0E-20) {
        std::array<std::string, 2> lines{"AVG_Write_TEM_Trns_MD.ERROR:",
                                         "ABS(Stn.VkrInc)=" + fmt("(ES12.4)", s.dStnVkrInc) + " < 1.0E-20"};
        log_file::logerr(2, lines);
        istatus = 1;
        return;
    }
    auto rescale = [&](double d) { return s.dStnBeg + (d - s.dStnVkrBeg) * s.dStnInc / s.dStnVkrInc; };
    auto line = [&](std::string_view key, const std::string& value) {
        sOut += key;
        sOut += value;
        sOut += '\n';
    };
    sOut += " \n";
    if (t.dVkrBlk[0] > 0.0 && t.dVkrBlk[1] > 0.0)
        line("$Vkr.Blk=", fmt("(F0.2)", t.dVkrBlk[0]) + "," + fmt("(F0.2)", t.dVkrBlk[1]));
    if (!str_util::trim(t.sVkrDate).empty()) line("$Vkr.Date=", std::string(str_util::trim(t.sVkrDate)));
    if (!str_util::trim(t.sVkrTime).empty()) line("$Vkr.Time=", std::string(str_util::trim(t.sVkrTime)));
    static constexpr std::array<std::string_view, 5> acq{"TimeSeries", "Stack", "Decay", "Transient", "Frequency"};
    // An acquisition index outside the list has no name to write: the record
    // is left out and a reader takes its default.
    if (t.iAcqMethod >= 1 && t.iAcqMethod <= 5)
        line("$Vkr.AcqMethod=", std::string(acq[static_cast<std::size_t>(t.iAcqMethod - 1)]));
    if (is_set(t.dTxVkrStn)) {
        line("$Tx.VkrStn=", r8(t.dTxVkrStn, "(F12.3)"));
        line("$Tx.Stn=", r8(rescale(t.dTxVkrStn), "(F12.3)"));
    }
    if (t.fTxFreq > 0.0f) line("$Tx.Freq=", r4(t.fTxFreq, "(1P,G14.4E1)") + " hertz");
    if (t.NCycle > 0) line("$Tx.NCycle=", fmt("(I0)", t.NCycle));
    if (t.fTxAmp > 0.0f) line("$Tx.Amp=", r4(t.fTxAmp, "(F12.3)") + " amp");
    if (t.fTxRamp >= 0.0f) line("$Tx.Ramp=", r4(t.fTxRamp, "(F12.3)") + " usec");
    if (is_set(t.dRxVkrStn)) {
        line("$Rx.VkrStn=", r8(t.dRxVkrStn, "(F12.3)"));
        line("$Rx.Stn=", r8(rescale(t.dRxVkrStn), "(F12.3)"));
    }
    if (is_set(t.dRxXYZ[0]) && is_set(t.dRxXYZ[1]) && is_set(t.dRxXYZ[2]))
        line("$Rx.Center=", r8(t.dRxXYZ[0], "(F14.3)") + "," + r8(t.dRxXYZ[1], "(F14.3)") + "," +
                                r8(t.dRxXYZ[2], "(F14.3)") + " " + length_unit_name(s.iLengthUnit));
    if (is_set(t.fRxHPR[0]) && is_set(t.fRxHPR[1]) && is_set(t.fRxHPR[2]))
        line("$Rx.HPR=", r4(t.fRxHPR[0], "(F14.1)") + "," + r4(t.fRxHPR[1], "(F14.1)") + "," +
                             r4(t.fRxHPR[2], "(F14.1)"));
    if (t.fRxArea > 0.0f && t.iRxCmp >= 4 && t.iRxCmp <= 6) {
        static constexpr std::array<std::string_view, 3> area{"$Rx.AreaX=", "$Rx.AreaY=", "$Rx.AreaZ="};
        line(area[static_cast<std::size_t>(t.iRxCmp - 4)], r4(t.fRxArea, "(1P,G14.4)"));
    }
    static constexpr std::array<std::string_view, 8> cmp{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off"};
    if (t.iRxCmp >= 1 && t.iRxCmp <= 8) line("$Rx.Cmp=", std::string(cmp[static_cast<std::size_t>(t.iRxCmp - 1)]));
    auto usec = [&](float v) { return r4(v, "(F12.2)") + " usec"; };
    line("$Rx.AntDelay  = ", usec(t.fAntDelay));
    line("$Rx.AliasDelay= ", usec(t.fAliasDelay));
    if (std::abs(t.fADDelay) > 0.0f) line("$Rx.ADDelay= ", usec(t.fADDelay));
    if (std::abs(t.fADRamp) > 0.0f) line("$Rx.ADRamp= ", usec(t.fADRamp));
    if (std::abs(t.fT0Delay) > 0.005f) line("$Rx.T0Delay= ", usec(t.fT0Delay));
    line("$Tx.Delay= ", usec(t.fTxDelay));
}

void avg_write(const std::string& sAvgFile, int32_t& istatus) {
    istatus = 0;
    if (tmd_data::NTrn < 1) {
        std::array<std::string, 1> l{"AVG_Write.ERROR: No valid data present, NTrn<1"};
        log_file::logerr(1, l);
        istatus = 1;
        return;
    }
    const std::string sName = std::filesystem::path(sAvgFile).filename().string();
    log_file::logtext(" ");
    log_file::logtext("Writing data to " + sName);

    bool bARes = false, bB = false;
    for (int32_t i = 0; i < tmd_data::NTrn; ++i) {
        const auto& t = tmd_data::hTrn[static_cast<std::size_t>(i)];
        for (int32_t j = 0; j < t.NTW; ++j) {
            const auto k = static_cast<std::size_t>(j);
            bARes = bARes || t.fARes[k] > 1.0E-20f;
            bB = bB || t.fBmag[k] > 1.0E-20f;
        }
    }
    log_file::logtext("Writing header block.");

    std::string sOut;
    for (const auto& c : sAvgCmt) {
        sOut += str_util::trim(c);
        sOut += '\n';
    }
    const auto now = clock_util::now();
    sOut += "\\ TEM data reviewed with VELTRIS v" + prg::current().sVersn + " on " + clock_util::ddmmyyyy(now) + "\n";
    int32_t ist = 0;
    avg_write_tem_line_md(sOut, ist);
    for (const auto& m : sAvgMde) {
        sOut += str_util::trim(m);
        sOut += '\n';
    }

    std::vector<std::string> labels{"TWin.Index", "TWin.Center", "TWin.Beg", "TWin.End",
                                    "dBdt.Mag",   "dBdt.Err",    "dBdt.%Err", "dBdt.Wgt"};
    if (bARes) {
        labels.emplace_back("ARes.Mag");
        labels.emplace_back("Depth.Image");
    }
    if (bB) labels.emplace_back("B.Mag");
    std::string sLabels;
    for (std::size_t c = 0; c < labels.size(); ++c) {
        sLabels += labels[c];
        if (c + 1 < labels.size()) sLabels += ',';
    }

    for (int32_t i = 0; i < tmd_data::NTrn; ++i) {
        auto& t = tmd_data::hTrn[static_cast<std::size_t>(i)];
        // A transient whose block cannot be written still gets its windows.
        avg_write_tem_trns_md(t, sOut, ist);
        sOut += sLabels;
        sOut += '\n';
        for (int32_t j = 0; j < t.NTW; ++j) {
            const auto k = static_cast<std::size_t>(j);
            std::string sLine;
            const std::size_t nLast = labels.size() - 1;
            std::size_t c = 0;
            auto put = [&](std::string_view text, std::size_t w) {
                put_field(sLine, text, w, c == nLast);
                ++c;
            };
            put(fmt("(I2)", j + 1), 3);
            put(fmt("(ES10.4E1)", t.fTWCen[k]), 11);
            put(fmt("(ES10.4E1)", t.fTWBeg[k]), 11);
            put(fmt("(ES10.4E1)", t.fTWEnd[k]), 11);
            put(value_or("(ES12.5)", t.fuVmag[k], "           *"), 13);
            put(value_or("(ES9.2)", t.fuVerr[k], "        *"), 10);
            put(value_or("(F7.1)", t.fuVpct[k], "      *"), 8);
            put((t.bSkipTrn || t.bSkip[k]) ? " 0.0" : " 1.0", 8);
            if (bARes) {
                if (t.fARes[k] > 1.0E-20f) {
                    t.fDepth[k] = 28.0f * std::sqrt(t.fTWCen[k] * t.fARes[k]);
                    put(value_or("(ES10.3)", t.fARes[k], "           *"), 11);
                    put(value_or("(ES9.3E1)", t.fDepth[k], "          *"), 10);
                } else {
                    put("           *", 11);
                    put("        *", 10);
                }
            }
            if (bB) put(value_or("(ES12.5)", t.fBmag[k], "           *"), 13);
            sOut += sLine;
            sOut += '\n';
        }
    }
    std::string sError;
    if (file_rewrite::rewrite_file(sAvgFile, sOut, sError) != 0) {
        std::array<std::string, 2> l{"ERROR opening file " + std::string(str_util::trim(sAvgFile)).substr(0, 109),
                                     sError};
        log_file::logerr(2, l);
        istatus = 1;
        return;
    }
    log_file::logtext(std::to_string(tmd_data::NTrn) + " transients written to");
    log_file::logtext(sName);
}

}  // namespace review_app::avg_file
