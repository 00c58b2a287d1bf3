// The USF writer: global "//" lines, then per Hz sounding its "/" keyword
// lines and a table of time, width, normalised voltage and error.
#include "review_app/usf_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"
#include "numerics/survey_geometry.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/txw_file.h"

namespace review_app::usf_file {
namespace {

std::string r4(float v, std::string_view f) { return str_util::str_write_r4(v, f); }
std::string r8(double v, std::string_view f) { return str_util::str_write_r8(v, f); }

// A data field as its descriptor writes it, leading blanks kept.
std::string field(std::string_view f, float v) {
    // A value the descriptor cannot write becomes "*", the mark that the header's DUMMY line
    // declares.
    auto s = fortran_format::write(f, {v});
    return s ? *s : std::string("*");
}

void err(std::initializer_list<std::string> lines) {
    std::vector<std::string> v(lines);
    log_file::logerr(static_cast<int32_t>(v.size()), v);
}

}  // namespace

// Checks the survey and the transients, fills in station positions if needed, then builds the
// whole text in memory and writes it in one step at the end. A return before that step leaves the
// file on disk alone. The store can change, though: positions read from a station file stay in the
// transients even if the write then fails.
void usf_write(review_plots::review_store& rs, const std::string& sFile, int32_t& iStatus) {
    auto& tmd = rs.tmd_data;
    iStatus = 0;
    if (tmd.NTrn < 1) {
        err({"USF_Write.ERROR: No valid data present, NTrn<1"});
        iStatus = 1;
        return;
    }
    static constexpr std::array<std::string_view, 6> CTemArray{"FXL", "MVL", "INL", "COL", "LOT", "CNT"};
    // Indexed by iTemArray - 1 like the table above, but with four entries, so the range check
    // below must come before its use.
    static constexpr std::array<std::string_view, 4> CUSFArray{"SEGMENTED LOOP TEM", "FIXED LOOP TEM",
                                                               "CENTRAL LOOP TEM", "COINCIDENT LOOP TEM"};
    const tmd_data::TemSurvey s = tmd.hTemSurvey;
    if (s.iTemArray > 4 || s.iTemArray < 1) {
        // The clamp only keeps the message's index inside the six codes; a value of 9 is reported
        // as CNT.
        const auto k = static_cast<std::size_t>(std::clamp(s.iTemArray, 1, 6) - 1);
        err({"USF_Write.Warning: TEM " + std::string(CTemArray[k]) + " data storage not implemented for USF files.",
             "USF (Universal Sounding Format) files only store dBz/dt TEM \"soundings\"."});
        iStatus = 1;
        return;
    }
    // A transient becomes a sounding if it is not skipped and its component is 6, the vertical
    // one. The count below and the writing loop share this test, so the SOUNDINGS line agrees with
    // the blocks that follow.
    auto qualifies = [](const tmd_data::Trn& t) { return !t.bSkipTrn && t.iRxCmp == 6; };
    int32_t NZTrn = 0;
    for (int32_t i = 0; i < tmd.NTrn; ++i) NZTrn += qualifies(tmd.hTrn[static_cast<std::size_t>(i)]) ? 1 : 0;
    if (NZTrn < 1) {
        err({"USF_Write.Warning: No dBz/dt transients available to save as TEM sounding data.",
             "USF (Universal Sounding Format) files only store z-component TEM data."});
        iStatus = 1;
        return;
    }
    if (rs.stn_file.NStn < 1) {
        // The station file has the output's folder and stem: data/L10.usf looks for data/L10.stn.
        const std::filesystem::path p(sFile);
        std::string sStnFile = (p.parent_path() / p.stem()).string() + ".stn";
        if (!p.has_parent_path()) sStnFile = p.stem().string() + ".stn";
        if (review_plots::stn_file::stn_read(rs.stn_file, rs.cft_data, sStnFile, s.dLineNumber, s.fRxHPR,
                                             mdp_data::MdLine.lAzimuth, false, log_file::shown) != 0) {
            iStatus = 1;
            return;
        }
        // Places all transients, not just those that qualify, because the result stays in the
        // store.
        for (int32_t i = 0; i < tmd.NTrn; ++i) {
            auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
            review_plots::stn_file::qcode q{};
            int32_t e = 0;
            review_plots::stn_file::stn_get_dxyzfhpr(rs.stn_file, t.dRxStn, s.dLineNumber, t.dRxXYZ, t.fRxHPR, q, e);
        }
    }
    // Turns the line azimuth, clockwise from north, into an angle counterclockwise from east.
    // Azimuth 90 gives 0, so the line direction is the x axis; azimuth 0 gives 90 degrees.
    const float fTheta = survey_geometry::radians(90.0f - s.fLineAzimuth);
    const float c = std::cos(fTheta), sn = std::sin(fTheta);
    const std::string sName = std::filesystem::path(sFile).filename().string();
    log_file::logtext(" ");
    log_file::logtext("Writing data to " + sName);
    log_file::logtext("Writing header block.");

    // Metres per output length unit. Loop sizes are divided by it: 30.48 m becomes 100 ft.
    const float fLengthUnit = s.iLengthUnit == 2 ? 0.3048f : 1.0f;
    const auto now = clock_util::now();
    std::string o = "! TEM data reviewed with VELTRIS v" + prg::current().sVersn + " on " + clock_util::ddmmyyyy(now) + "\n";
    // Adds a job line only when its value is not blank. Trailing blanks are cut and leading ones
    // kept.
    auto job = [&](std::string_view key, const std::string& v) {
        if (!str_util::trim(v).empty()) o += std::string(key) + std::string(str_util::trim_right(v)) + "\n";
    };
    job("! Job.Name:  ", s.sJobName);
    job("! Job.Area:  ", s.sJobArea);
    job("! Job.For:   ", s.sJobFor);
    job("! Job.By:    ", s.sJobBy);
    job("! Job.Number:", s.sJobNumber);
    job("! Job.Date:  ", s.sJobDate);
    o += " \n//USF: Universal Sounding Format\n";
    o += "//SOUNDINGS: " + std::to_string(NZTrn) + "\n";
    o += "//PROFILE: " + std::string(str_util::trim_right(s.sLineName)) + "\n";
    o += "//AZIMUTH: " + r4(s.fLineAzimuth, "(F12.1)") + "\n";
    // A zero angle counts as UP.
    o += s.fRxHPR[2] >= 0.0f ? "//Z_DIRECTION: UP\n" : "//Z_DIRECTION: DOWN\n";
    o += std::string("//LENGTH_UNITS:  ") + (s.iLengthUnit == 2 ? "ft" : "m") + "\n";
    o += "//VOLTAGE_UNITS: V/AM2\n//DUMMY: *\n//INSTRUMENT: \"Kelto TEM\"\n";
    // Only the segmented loop array lists its transmitter corners in the header.
    if (s.iTemArray == 1) {
        int32_t NTxXYV = 0, e = 0;
        // Holds x and y in turn, so eight values make room for four corners. They are offsets from
        // the loop centre, which is added when each corner is written.
        std::array<float, 8> fTxXYV{};
        tmd_data::tmd_get_ftxxyv(s.fTxLength, s.fTxHPR[0], s.iLengthUnit, NTxXYV, fTxXYV, e);
        o += "//ARRAY: SEGMENTED LOOP TEM\n";
        o += "//NO_TX_CORNERS: " + std::to_string(NTxXYV) + "\n";
        for (int32_t k = 0; k < NTxXYV; ++k) {
            const auto kk = static_cast<std::size_t>(2 * k);
            std::string z = r8(s.dTxXYZC[2], "(F14.1)");
            // Pads the elevation with blanks to a fixed 16 characters.
            z.resize(16, ' ');
            o += "//TX_CORNER: " + std::to_string(k + 1) + " " + r8(s.dTxXYZC[0] + fTxXYV[kk], "(F14.1)") + " " +
                 r8(s.dTxXYZC[1] + fTxXYV[kk + 1], "(F14.1)") + " " + z + "\n";
        }
    }
    o += "//END\n \n";

    // The DATE of each sounding is the day of writing, not the day of the survey.
    const auto today = clock_util::now();
    char sDate[16];
    std::snprintf(sDate, sizeof sDate, "%04d%02d%02d", today.year, today.month, today.day);
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
        if (!qualifies(t)) continue;
        o += "/ARRAY: " + std::string(CUSFArray[static_cast<std::size_t>(s.iTemArray - 1)]) + "\n";
        o += "/SOUNDING_NAME: " + r8(t.dRxStn, "(F12.3)") + "\n";
        o += "/DATE:    " + std::string(sDate) + "\n/SWEEPS: 1\n";
        o += "/LOOP_SIZE: " + r4(s.fTxLength[0] / fLengthUnit, "(F12.3)") + "," +
             r4(s.fTxLength[1] / fLengthUnit, "(F12.3)") + "\n";
        o += "/LOOP_TURNS:" + std::to_string(s.NTxTurn) + "\n";
        // One known coordinate is enough for the line, and all three are then written.
        if (tmd_data::is_set(t.dRxXYZ[0]) || tmd_data::is_set(t.dRxXYZ[1]) || tmd_data::is_set(t.dRxXYZ[2]))
            o += "/LOCATION: " + r8(t.dRxXYZ[0], "(F14.3)") + "," + r8(t.dRxXYZ[1], "(F14.3)") + "," +
                 r8(t.dRxXYZ[2], "(F14.3)") + "\n";
        if (s.iTemArray == 2) {
            // The receiver's offset from the loop centre, rotated into the line's direction: first
            // the distance along the line, then the distance across it, positive to the left. With
            // azimuth 0, a receiver 3 east and 100 north of the centre gives 100 and -3.
            const float de = static_cast<float>(t.dRxXYZ[0]) - static_cast<float>(s.dTxXYZC[0]);
            const float dn = static_cast<float>(t.dRxXYZ[1]) - static_cast<float>(s.dTxXYZC[1]);
            o += "/COIL_LOCATION: " + r4(c * de + sn * dn, "(F14.3)") + "," + r4(-sn * de + c * dn, "(F14.3)") + "\n";
        }
        o += "/FREQUENCY: " + r4(t.fTxFreq, "(F12.3)") + "\n";
        o += "/CURRENT: " + r4(t.fTxAmp, "(F12.3)") + "\n";
        // Microseconds to seconds.
        o += "/RAMP_TIME: " + r4(t.fTxRamp * 1.0E-6f, "(ES12.4)") + "\n";
        o += "/COIL_SIZE: " + r4(t.fRxArea, "(1P,G12.4E1)") + "\n";
        // Used for both the POINTS count and the table rows, which have to agree. Skipped windows
        // and missing values are left out of both.
        auto written = [&](std::size_t j) { return !t.bSkip[j] && t.fuVmag[j] >= missing_value::FSET_ABOVE; };
        int32_t NPts = 0;
        for (int32_t j = 0; j < t.NTW; ++j) NPts += written(static_cast<std::size_t>(j)) ? 1 : 0;
        // This END closes the keyword lines; the one after the rows closes the table.
        o += "/POINTS: " + std::to_string(NPts) + "\n/END\n \n";
        o += " TIME,      WIDTH,     VOLTAGE,    ERROR_BAR\n";
        for (int32_t j = 0; j < t.NTW; ++j) {
            const auto k = static_cast<std::size_t>(j);
            if (!written(k)) continue;
            // Window limits are in milliseconds and the table is in seconds, so 0.0005 combines
            // the halving with the conversion. The ramp is added to the centre time but not to the
            // width: a 100 microsecond ramp and a window from 0.2 to 0.3 msec give 0.0001 +
            // 0.00025 = 0.00035 s and a width of 0.0001 s.
            const float fTWC = t.fTxRamp * 1.0E-6f + 0.0005f * (t.fTWBeg[k] + t.fTWEnd[k]);
            const float fTWW = 0.001f * (t.fTWEnd[k] - t.fTWBeg[k]);
            // Microvolts per ampere become volts per ampere and square metre by dividing by
            // receiver area and transmitter turns. A reading of 50 with area 100 and 2 turns gives
            // 2.5E-7.
            const float fVAm2 = t.fuVmag[k] * 1.0E-6f / (t.fRxArea * static_cast<float>(s.NTxTurn));
            std::string a = field("(ES10.4E1)", fTWC), b = field("(ES10.4E1)", fTWW), v = field("(ES12.5)", fVAm2);
            // Only trailing blanks are cut, so the leading ones keep the columns aligned. The last
            // column is the error in per cent, not in volts.
            std::string l = std::string(str_util::trim_right(a)) + "," + std::string(str_util::trim_right(b)) + "," +
                            std::string(str_util::trim_right(v)) + "," + field("(F8.2)", t.fuVpct[k]);
            o += std::string(str_util::trim_right(l)) + "\n";
        }
        o += "/END\n \n";
    }

    std::string sError;
    // The only write to disk, made once all soundings are in the text. On failure the reason
    // follows the file name, whose line is cut at 128 characters.
    if (file_rewrite::rewrite_file(sFile, o, sError) != 0) {
        err({("ERROR opening file " + std::string(str_util::trim(sFile))).substr(0, 128), sError});
        iStatus = 1;
        return;
    }
    log_file::logtext(std::to_string(NZTrn) + " sounding transients written to " + sName);
}

}  // namespace review_app::usf_file
