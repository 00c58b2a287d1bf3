// Metadata records of the averaged data file: the survey block and the
// block ahead of every transient.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/held_digits.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::avg_file {

namespace {

// The record's format with every digit the value holds: a base frequency
// of 256.41 Hz stays 256.41.
std::string r4(float v, std::string_view f) { return held_digits::compact(v, f); }
std::string r8(double v, std::string_view f) { return std::string(str_util::trim(str_util::str_write_r8(v, f))); }
bool set8(double v) { return missing_value::is_set(v); }
bool set4(float v) { return missing_value::is_set(v); }

// Indexed by the acquisition code less one; a code outside 1..5 is written as Transient.
constexpr std::array<const char*, 5> kAcq{"TimeSeries", "Stack", "Decay", "Transient", "Frequency"};
// Component codes 1..8 in order; unlike the legacy layout there is no blank entry, and a code
// outside the range leaves its record out.
constexpr std::array<const char*, 8> kCmp{"Ex", "Ey", "Ez", "Hx", "Hy", "Hz", "Ref", "Off"};

}  // namespace

void avg_write_tem_line_md(review_plots::review_store& rs, std::string& out, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    // Set before the survey records are collected, and it remains in the store after the save.
    tmd.hTemSurvey.iTimeUnit = 2;
    std::vector<std::string> names(128), values(128);
    int32_t n = 0, ierr = 0;
    tmd_data::tmd_survey_append_md(rs.tmd_data, n, names, values, ierr, log_file::shown, 32, 128);
    out += " \n";
    // The clamp keeps the loop inside the two 128-entry lists whatever count comes back.
    for (int32_t i = 0; i < std::clamp(n, 0, 128); ++i)
        out += "$ " + std::string(str_util::trim(names[static_cast<std::size_t>(i)])) + " = " +
               std::string(str_util::trim(values[static_cast<std::size_t>(i)])) + "\n";
}

// Appends the records in a fixed order, leaving out those whose value is missing or not
// meaningful, so a reader finds no placeholder numbers. The increment is checked before anything
// is appended, because the station rescaling divides by it.
void avg_write_tem_trns_md(review_plots::review_store& rs, const tmd_data::Trn& t, std::string& out, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    // Written as a negated comparison so that a NaN increment is refused along with zero.
    if (!(std::fabs(sv.dStnVkrInc) >= 1.0E-20)) {
        log_file::sError[0] = "AVG_Write_TEM_Trns_MD.ERROR:";
        log_file::sError[1] = "ABS(Stn.VkrInc)=" + fortran_format::write("(ES12.4)", {sv.dStnVkrInc}).value_or("*") +
                              " < 1.0E-20";
        log_file::logerr(2);
        istatus = 1;
        return;
    }
    // Maps a receiver-numbered station linearly to the survey's own numbering. With VKR beginning
    // 1 and increment 1, and rescaled beginning 100 and increment 50, station 3 gives 100 + 2 * 50
    // / 1 = 200.
    auto stn = [&](double s) { return sv.dStnBeg + (s - sv.dStnVkrBeg) * sv.dStnInc / sv.dStnVkrInc; };
    auto line = [&](std::string_view rec, const std::string& value) { out += std::string(rec) + value + "\n"; };
    out += " \n";
    if (t.dVkrBlk[0] > 0.0 && t.dVkrBlk[1] > 0.0)
        line("$Vkr.Blk=", fortran_format::write("(F0.2,A,F0.2)", {t.dVkrBlk[0], ",", t.dVkrBlk[1]}).value_or("*"));
    if (!str_util::is_blank(t.sVkrDate)) line("$Vkr.Date=", std::string(str_util::trim(t.sVkrDate)));
    if (!str_util::is_blank(t.sVkrTime)) line("$Vkr.Time=", std::string(str_util::trim(t.sVkrTime)));
    line("$Vkr.AcqMethod=", t.iAcqMethod >= 1 && t.iAcqMethod <= 5 ? kAcq[static_cast<std::size_t>(t.iAcqMethod - 1)]
                                                                   : kAcq[3]);
    // The station goes out in both numberings or in neither.
    if (set8(t.dTxVkrStn)) {
        line("$Tx.VkrStn=", r8(t.dTxVkrStn, "(F12.3)"));
        line("$Tx.Stn=", r8(stn(t.dTxVkrStn), "(F12.3)"));
    }
    if (t.fTxFreq > 0.0f) line("$Tx.Freq=", r4(t.fTxFreq, "(1P,G14.4E1)") + " hertz");
    if (t.NCycle > 0) line("$Tx.NCycle=", std::to_string(t.NCycle));
    if (t.fTxAmp > 0.0f) line("$Tx.Amp=", r4(t.fTxAmp, "(F12.3)") + " amp");
    // A ramp of zero is a value and is written; only a negative one is left out, whereas
    // frequency, cycles and current must be above zero.
    if (t.fTxRamp >= 0.0f) line("$Tx.Ramp=", r4(t.fTxRamp, "(F12.3)") + " usec");
    if (set8(t.dRxVkrStn)) {
        line("$Rx.VkrStn=", r8(t.dRxVkrStn, "(F12.3)"));
        line("$Rx.Stn=", r8(stn(t.dRxVkrStn), "(F12.3)"));
    }
    // A position is written only when all three coordinates are set, and the angles below follow
    // the same rule.
    if (set8(t.dRxXYZ[0]) && set8(t.dRxXYZ[1]) && set8(t.dRxXYZ[2]))
        line("$Rx.Center=", r8(t.dRxXYZ[0], "(F14.3)") + "," + r8(t.dRxXYZ[1], "(F14.3)") + "," +
                                r8(t.dRxXYZ[2], "(F14.3)") + " " + (sv.iLengthUnit == 2 ? "ft" : "m"));
    if (set4(t.fRxHPR[0]) && set4(t.fRxHPR[1]) && set4(t.fRxHPR[2]))
        line("$Rx.HPR=", r4(t.fRxHPR[0], "(F14.1)") + "," + r4(t.fRxHPR[1], "(F14.1)") + "," +
                             r4(t.fRxHPR[2], "(F14.1)"));
    // Only the magnetic components, codes 4 to 6, carry a coil area, and the code picks the axis:
    // 5 (Hy) gives index 1, the AreaY record.
    if (t.fRxArea > 0.0f && t.iRxCmp >= 4 && t.iRxCmp <= 6) {
        static constexpr std::array<const char*, 3> rec{"$Rx.AreaX=", "$Rx.AreaY=", "$Rx.AreaZ="};
        line(rec[static_cast<std::size_t>(t.iRxCmp - 4)], r4(t.fRxArea, "(1P,G14.4)"));
    }
    if (t.iRxCmp >= 1 && t.iRxCmp <= 8) line("$Rx.Cmp=", kCmp[static_cast<std::size_t>(t.iRxCmp - 1)]);
    // The antenna, alias and transmitter delays are written even when zero; the A/D delay and ramp
    // only when nonzero, with either sign.
    line("$Rx.AntDelay  = ", r4(t.fAntDelay, "(F12.2)") + " usec");
    line("$Rx.AliasDelay= ", r4(t.fAliasDelay, "(F12.2)") + " usec");
    if (std::fabs(t.fADDelay) > 0.0f) line("$Rx.ADDelay= ", r4(t.fADDelay, "(F12.2)") + " usec");
    if (std::fabs(t.fADRamp) > 0.0f) line("$Rx.ADRamp= ", r4(t.fADRamp, "(F12.2)") + " usec");
    // The limit is half of the last decimal in the two-decimal format: 0.004 is left out, 0.01 is
    // written.
    if (std::fabs(t.fT0Delay) > 0.005f) line("$Rx.T0Delay= ", r4(t.fT0Delay, "(F12.2)") + " usec");
    line("$Tx.Delay= ", r4(t.fTxDelay, "(F12.2)") + " usec");
}

// The search follows the order of the table, not of the text, and is case-sensitive: a record
// holding Ex and then Hz gives axis 3, type 2, since the H names are tried first. Both outputs are
// set on every path, so the caller need not preset them.
void srecord_to_jcmp(std::string_view sRecord, int32_t& jaxis, int32_t& jtype) {
    struct row {
        const char* text;
        int32_t axis, type;
    };
    for (const row& r : {row{"Hx", 1, 2}, row{"Hy", 2, 2}, row{"Hz", 3, 2}, row{"Ex", 1, 1}, row{"Ey", 2, 1},
                         row{"Ez", 3, 1}}) {
        if (sRecord.find(r.text) != std::string_view::npos) {
            jaxis = r.axis;
            jtype = r.type;
            return;
        }
    }
    // No component name found: the axis defaults to 3, and type 3 tells the caller that nothing
    // matched.
    jaxis = 3;
    jtype = 3;
}

}  // namespace review_app::avg_file
