// The contour-plotting writer: three passes over the store, each grouping
// consecutive transients of one axis and one transmitter set-up into blocks.
#include "review_app/q_write.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "review_app/review_prep.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::q_file {
namespace {

// The quantity one run over the store writes; it selects the block header, the column formats and
// the test for a usable value.
enum class pass { dbdt, b, ares };

// A format that cannot be written yields an empty text, so the caller's line then holds nothing
// but its line break.
std::string fmt(const std::string& f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or("");
}

}  // namespace

// Builds the whole text in memory and hands it to rewrite_file in one call at the end, so nothing
// reaches the disk before all passes are done.
void q_write(review_plots::review_store& rs, const std::string& sQFile, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::logtext(" ");
    log_file::logtext("Writing data to " + std::string(str_util::trim_right(sQFile)));
    if (tmd.NTrn < 1) {
        std::vector<std::string> l{"ERROR: No valid data present"};
        log_file::logerr(1, l);
        istatus = 1;
        return;
    }
    const auto& s = tmd.hTemSurvey;
    const auto& trns = tmd.hTrn;
    const auto N = static_cast<std::size_t>(tmd.NTrn);
    int32_t n = 0;
    // One station format serves the whole file, with the decimals of the most demanding station,
    // at most 3. If 112.5 needs the most, all stations are written as F8.1. Skipped transients
    // count too.
    for (std::size_t i = 0; i < N; ++i) n = std::max(n, real_util::nreqdecr8(trns[i].dRxVkrStn));
    n = std::clamp(n, 0, 3);
    const std::string sStn = "F8." + std::to_string(n);

    auto r8 = [](double v) { return str_util::str_write_r8(v, "(F12.2)"); };
    std::string o;
    o += "$ TREVA: Project = " + std::string(str_util::trim_right(s.sJobName)) + "\n";
    o += "$ TREVA: Client  = " + std::string(str_util::trim_right(s.sJobFor)) + "\n";
    o += "$ TREVA: JobNumb = " + std::string(str_util::trim_right(s.sJobNumber)) + "\n";
    o += "$ TREVA: JobDate = " + std::string(str_util::trim_right(s.sJobDate)) + "\n";
    o += "$ TREVA: JobLine = " + std::string(str_util::trim_right(s.sLineName)) + "\n";
    o += "$ TREVA: BrgLine= " + std::string(str_util::trim_right(str_util::str_write_brg(s.fLineAzimuth))) + "\n";
    o += "$ TREVA: BrgBack= " + std::string(str_util::trim_right(str_util::str_write_brg(s.fLineAzimuth + 180.0f))) +
         "\n";
    o += "$ TREVA: STNLOW = " + r8(s.dStnVkrBeg) + "\n";
    o += "$ TREVA: STNDELT = " + r8(s.dStnVkrInc) + "\n";
    o += "$ TREVA: LBLFRST = " + r8(s.dStnBeg) + "\n";
    o += "$ TREVA: LBLDELT = " + r8(s.dStnInc) + "\n";
    o += "$ TREVA: DATA= TIME\n";
    o += " SARPEN Contour File\n";

    // Folds electric and magnetic components to x, y, z as 1 to 3: Ex (1) and Hx (4) both give 1,
    // Hz (6) gives (6 - 1) % 3 + 1 = 3. The clamp keeps the later index into sAxes valid.
    auto axis = [](const tmd_data::Trn& t) { return (std::clamp(t.iRxCmp, 1, 9) - 1) % 3 + 1; };
    // For array 2 the receiver's distance from the transmitter identifies the set-up, so a pair
    // moving together stays in one block: 150 less 100 and 250 less 200 both give 50. Other arrays
    // are grouped by transmitter station.
    auto key = [&](const tmd_data::Trn& t) {
        return s.iTemArray == 2 ? static_cast<float>(t.dRxStn - t.dTxStn) : static_cast<float>(t.dTxStn);
    };
    // Smaller times get more decimals within the same eight columns: 0.05 is written as 0.05000,
    // 0.5 as 0.5000 and 2 as 2.000. The limits lie just under 0.1 and 1 so that rounding in a
    // float does not move those values to the finer format.
    auto time_text = [&](float c) {
        const char* f = c < 0.09999f ? ",F8.5" : (c < 0.9999f ? ",F8.4" : ",F8.3");
        return std::string(f);
    };
    const std::string sAxes = "xyz";
    // Counts on through all passes, so the plot numbers do not restart with B or resistivity.
    int32_t iBlock = 0;

    auto run = [&](pass p) {
        bool bOpen = false;
        int32_t iAxis0 = 0;
        float fKey0 = 0.0f;
        for (std::size_t i = 0; i < N; ++i) {
            const auto& t = trns[i];
            if (t.bSkipTrn) continue;
            const int32_t iAxis = axis(t);
            const float fKey = key(t);
            // The step between neighbouring floats at the block's key. The test allows 100 such
            // steps: near 1000 a step is about 0.00006, so keys within about 0.006 are taken as
            // equal. At key 0 the step is so tiny that practically any other value opens a block.
            const float gap = std::nextafter(std::abs(fKey0), INFINITY) - std::abs(fKey0);
            // The key is compared with that of the block's first transient, not the previous one,
            // so small shifts cannot add up unnoticed within a block.
            if (!bOpen || iAxis != iAxis0 || std::abs(fKey - fKey0) > 100.0f * gap) {
                ++iBlock;
                // Ends the block before; the last one is ended after the loop.
                if (bOpen) o += " 9999.00\n";
                bOpen = true;
                iAxis0 = iAxis;
                fKey0 = fKey;
                const char a = sAxes[static_cast<std::size_t>(iAxis - 1)];
                // The title names the transmitter of the block's first transient. In an array 2
                // block later transients may have other transmitter stations.
                std::string T(str_util::trim(str_util::str_write_r8(t.dTxStn, "(F12.1)")));
                if (p == pass::dbdt) log_file::logtext(std::string("Writing dB") + a + "/dt, Tx " + T + " data.");
                if (p == pass::b) log_file::logtext(std::string("Writing B") + a + ", Tx " + T + " data.");
                o += " Cl Cn Ce Ns Nd Yl  Plot file" + fmt("(I3)", {iBlock}) + "\n";
                o += p == pass::ares ? "  1  5  0  3  1  1\n" : "  0  1  0  3  1  0\n";
                o += " TEM SURVEY DATA\n";
                if (p == pass::dbdt) o += std::string(" dB") + a + "/dt uV/amp\n";
                if (p == pass::b) o += std::string(" B") + a + " pT/amp\n";
                if (p == pass::ares) o += " Apparent Resistivity ohm-m\n";
                o += "    Tx " + T + "\n";
                if (p == pass::ares) {
                    o += "$ DATA= TLOG\n$ DOTY= 0.5\n$ CONTOUR= YES\n$ PROFILE= NONE\n$ POST   = NO\n";
                    // Shows the columns of the records: 2 for the flag, 8 for the station, 8 for
                    // the time and 12 for the value. Both header branches and the formats below
                    // must keep to these widths.
                    o += "IIxxxxxxxxYYYYYYYYzzzzzzzzzzzz\n";
                    // Resistivity blocks alone begin with this extra record, flag 5 at the block's
                    // first station, ahead of the data.
                    o += fmt("(I2," + sStn + ",F8.3)", {5, t.dRxVkrStn, 7.0}) + "\n";
                } else {
                    o += "$ CONTOUR= NONE\n$ PROFILE= 0d\n$ POST   = NONE\n";
                    o += "IIxxxxxxxxYYYYYYYYzzzzzzzzzzzz\n";
                }
            }
            for (int32_t j = 0; j < t.NTW; ++j) {
                const auto k = static_cast<std::size_t>(j);
                const int32_t iFlag = t.bSkip[k] ? 1 : 2;
                // Missing values lie below FSET_ABOVE and are left out, while windows marked as
                // skipped are still written, with flag 1.
                if (p == pass::dbdt && t.fuVmag[k] >= missing_value::FSET_ABOVE)
                    o += fmt("(I2," + sStn + time_text(t.fTWCen[k]) + ",ES12.4)", {iFlag, t.dRxVkrStn, t.fTWCen[k], t.fuVmag[k]}) + "\n";
                if (p == pass::b && t.fBmag[k] >= missing_value::FSET_ABOVE)
                    o += fmt("(I2," + sStn + time_text(t.fTWCen[k]) + ",ES12.4)", {iFlag, t.dRxVkrStn, t.fTWCen[k], t.fBmag[k]}) + "\n";
                // The lower limits keep out missing resistivities and times for which log10 is
                // undefined. Time is plotted as log10 plus 10, which keeps the column positive:
                // 0.001 becomes 7.000, and the smallest time let in becomes 5.000.
                if (p == pass::ares && t.fARes[k] >= 1.0E-20f && t.fTWCen[k] >= 1.0E-5f)
                    o += fmt("(I2," + sStn + ",F8.3,ES12.4)",
                             {iFlag, t.dRxVkrStn, std::log10(t.fTWCen[k]) + 10.0f, t.fARes[k]}) + "\n";
            }
        }
        o += " 9999.00\n";
    };

    // Tells whether a pass would have something to write, so that B and resistivity do not leave
    // headers without data. Like run, it passes over skipped transients.
    auto any = [&](auto test) {
        for (std::size_t i = 0; i < N; ++i) {
            if (trns[i].bSkipTrn) continue;
            for (int32_t j = 0; j < trns[i].NTW; ++j)
                if (test(trns[i], static_cast<std::size_t>(j))) return true;
        }
        return false;
    };
    run(pass::dbdt);
    if (any([](const tmd_data::Trn& t, std::size_t j) { return t.fBmag[j] > missing_value::FSET_ABOVE; })) run(pass::b);
    if (any([](const tmd_data::Trn& t, std::size_t j) { return t.fARes[j] > 1.0E-20f; })) {
        log_file::logtext("Writing apparent resistivity data.");
        run(pass::ares);
    }

    std::string sError;
    // On failure sError brings back the reason, which is shown with the file name.
    if (file_rewrite::rewrite_file(sQFile, o, sError) != 0) {
        std::vector<std::string> l{"ERROR opening file", sQFile, sError};
        log_file::logerr(3, l);
        istatus = 1;
        return;
    }
    log_file::logtext(std::to_string(tmd.NTrn) + " transients have been written into " +
                      std::string(str_util::trim_right(sQFile)));
}

}  // namespace review_app::q_file
