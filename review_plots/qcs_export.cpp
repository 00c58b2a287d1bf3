// Exports of one pseudosection: the plot as a Windows metafile or a PNG
// image of the 24 x 17.8 cm page, and its data as a CSV table with a
// companion .mde file of plot-control records.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/common_tables.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/kit.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/qcs_store.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace qcs_plot {

namespace {

using store::trn;
using store::value;

// Name without folder (either separator) and, when asked, without the
// extension of the name itself.
std::string file_name(const std::string& sPath, bool bStem) {
    // index_fname counts from 1, hence the 1 taken off for a string offset.
    const auto beg = static_cast<std::size_t>(file_util::index_fname(sPath) - 1);
    std::size_t end = str_util::len_trim(sPath);
    // Never below beg, since end - beg is unsigned and would wrap to a huge length.
    if (bStem) end = std::max(beg, static_cast<std::size_t>(file_util::index_fext(sPath)));
    return str_util::cut(std::string_view(sPath).substr(beg, end - beg), 64);
}

// Written through a temporary file; a failure is reported, status 2.
int32_t write_text(const std::string& sPath, const std::string& sContent, const log_file::report_to& say) {
    std::string why;
    if (file_rewrite::rewrite_file(sPath, sContent, why) == 0) return 0;
    say({{"ERROR: could not write file", sPath, why}});
    return 2;
}

// Fields joined by commas; a field that fills its width takes no comma.
std::string join(const std::vector<std::string>& f, std::size_t width) {
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // Cut first, so a field can at most equal the width, which is the case that takes no
        // comma. The callers stay below it: numbers are written 14 wide against 16, and window
        // labels reach at most 4 + 16 = 20 against 32.
        const std::string t = str_util::cut(str_util::trim(f[i]), width);
        s += t;
        if (i + 1 < f.size() && t.size() < width) s += ',';
    }
    return s;
}

// Takes milliseconds and picks the unit by size: 0.25 becomes _250.0usec, 12.5 stays _12.5msec and
// 2500 becomes _2.5sec. Exactly 1 is still msec, exactly 1000 already sec.
std::string window_time(float t) {
    float v = t;
    const char* unit = "msec";
    if (t < 1.0f) v = t * 1000.0f, unit = "usec";
    else if (t >= 1000.0f) v = t * 0.001f, unit = "sec";
    return str_util::cut("_" + std::string(str_util::trim(str_util::str_write_r4(v, "(F12.1)"))) + unit, 16);
}

// Shared by both image exports: selects the device, sets its options, opens the hard copy, draws
// the section with the same routine as the window, and closes the copy. The options come before
// the opening call so that they are in force for this file.
void plot_file(review_plots::review_store& rs, int32_t iDriver, int32_t NXP, int32_t NYP, int32_t iUnitsPerInch,
               const std::string& sPltFile, int32_t iSection, int32_t iPlotType, const std::string& sPlotType,
               float fXPmin, float fXPmax, float fYPmin, float fYPmax, int32_t& iError,
               const log_file::report_to& say) {
    iError = 0;
    const std::string sPltName = file_name(sPltFile, true);
    kit::IGrHardCopySelect(1, iDriver);
    if (iDriver == kit::hardcopy_device_png) kit::IGrHardCopyOptions(26, 3);
    kit::IGrHardCopyOptions(5, 1);
    log_file::inqwinterror("TS_Plot_Profile_WMF 928");
    // Width and height are in device units, and the resolution set below must agree with them for
    // the page to come out at 24 by 17.8 cm.
    kit::IGrHardCopyOptions(kit::HardcopyWidth, NXP);
    kit::IGrHardCopyOptions(kit::HardcopyHeight, NYP);
    kit::IGrHardCopyOptions(3, 0);
    kit::IGrHardCopyOptions(4, 0);
    kit::IGrHardCopyOptions(6, 0);
    kit::IGrHardCopyOptions(kit::HardcopyResolution, iUnitsPerInch);
    log_file::inqwinterror("TS_Plot_Profile_WMF 945");
    kit::IGrHardCopy(sPltFile, sPltName);
    log_file::inqwinterror("TS_Plot_Profile_WMF 949");
    qcs_section_plot(rs, iSection, iPlotType, sPlotType, fXPmin, fXPmax, fYPmin, fYPmax, iError, say);
    // Reached even when the drawing returned an error, so an opened hard copy is not left as the
    // current drawing target.
    kit::IGrHardCopy("S", sPltName);
    // The file is written at "S": its failure is the kit's error there.
    const int32_t nerr = log_file::NWErr;
    log_file::inqwinterror("TS_Plot_Profile_WMF 956");
    // A rise in the error count across the close means the file failed. A status already set by
    // the drawing is kept, so 1 still tells of a bad section or type.
    if (log_file::NWErr != nerr && iError == 0) iError = 2;
}

}  // namespace

// 24 * 120 = 2880 and 17.8 * 120 = 2136 units; 120 per centimetre is 304.8 per inch, rounded to
// 305.
void qcs_section_plot_wmf(review_plots::review_store& rs, const std::string& sPltFile, int32_t iSection,
                          int32_t iPlotType, const std::string& sPlotType, float fXPmin, float fXPmax, float fYPmin,
                          float fYPmax, int32_t& iError, const log_file::report_to& say) {
    // 120 units per centimetre.
    plot_file(rs, kit::hardcopy_device_wmf, 2880, 2136, 305, sPltFile, iSection, iPlotType, sPlotType, fXPmin, fXPmax,
              fYPmin, fYPmax, iError, say);
}

// 24 / 2.54 * 400 = 3779.5 and 17.8 / 2.54 * 400 = 2803.1, rounded to 3780 and 2803 pixels.
void qcs_section_plot_png(review_plots::review_store& rs, const std::string& sPltFile, int32_t iSection,
                          int32_t iPlotType, const std::string& sPlotType, float fXPmin, float fXPmax, float fYPmin,
                          float fYPmax, int32_t& iError, const log_file::report_to& say) {
    // 24 x 17.8 cm at 400 dots per inch.
    plot_file(rs, kit::hardcopy_device_png, 3780, 2803, 400, sPltFile, iSection, iPlotType, sPlotType, fXPmin, fXPmax,
              fYPmin, fYPmax, iError, say);
}

// Builds the whole table in memory and writes it in one go. iSection is used as an index without a
// check, so the caller must pass a section that exists and has a valid transient range.
void qcs_section_write_csv(review_plots::review_store& rs, const std::string& sCsvFile, int32_t iSection,
                           int32_t iPlotType, const std::string& sPlotType, int32_t& iError,
                           const log_file::report_to& say) {
    const auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    const std::string sCsvName = file_name(sCsvFile, false);
    // The control file goes first; if it fails, its status is returned and the CSV is not touched.
    qcs_section_write_mde(rs, file_util::sibling_name(sCsvFile, ".mde"), iSection, iPlotType, sPlotType, iError, say);
    if (iError != 0) return;
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    // The first transient fixes the number of window columns and, through its window centres,
    // their labels.
    const int32_t NTW = std::clamp(trn(tmd, h.iTrnBeg).NTW, 0, tmd_data::MXTW);
    say({{"", "Exporting TEM profile-plot data to", sCsvFile}, log_file::channel::log});
    std::vector<std::string> sLabel{"Station", "East", "North", "Elevation"};
    const tmd_data::Trn& first = trn(tmd, h.iTrnBeg);
    for (int32_t w = 1; w <= NTW; ++w) {
        // Two digits with a leading zero: window 7 becomes TW07 and window 12 becomes TW12.
        char d[3] = {static_cast<char>('0' + (w / 10) % 10), static_cast<char>('0' + w % 10), 0};
        sLabel.push_back("TW" + std::string(d) + window_time(first.fTWCen[static_cast<std::size_t>(w - 1)]));
    }
    std::string text = join(sLabel, 32) + "\n";
    // Every transient of the section gets a row, whatever part of it the plot window shows. Values
    // are written as held, with no test for missing or skipped ones.
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        const tmd_data::Trn& t = trn(tmd, i);
        std::vector<std::string> sFld{str_util::str_write_r8(t.dRxStn, "(F14.3)"),
                                      str_util::str_write_r8(t.dRxXYZ[0], "(F14.1)"),
                                      str_util::str_write_r8(t.dRxXYZ[1], "(F14.1)"),
                                      str_util::str_write_r8(t.dRxXYZ[2], "(F14.1)")};
        // Rows never run past the header: under 20 window columns a transient with 25 windows
        // writes 20 values, and one with 18 writes a shorter row.
        for (int32_t w = 0; w < std::min(t.NTW, NTW); ++w)
            sFld.push_back(str_util::str_write_r4(value(t, iPlotType, static_cast<std::size_t>(w)), "(ES14.5)"));
        text += join(sFld, 16) + "\n";
    }
    iError = write_text(sCsvFile, text, say);
    if (iError != 0) return;
    say({{std::string(str_util::trim(sCsvName)) + " data export is complete."}, log_file::channel::log});
}

// Collects the records as lines and writes them together at the end. Like the CSV export it relies
// on a valid iSection, and it can be called on its own.
void qcs_section_write_mde(review_plots::review_store& rs, const std::string& sMdeFile, int32_t iSection,
                           int32_t /*iPlotType*/, const std::string& /*sPlotType*/, int32_t& iError,
                           const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    const std::string sMdeName = file_name(sMdeFile, false);
    say({{"", "Exporting TEM profile-plot annotation and plot-control to", sMdeFile}, log_file::channel::log});
    const Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    const int32_t NTW = std::clamp(trn(tmd, h.iTrnBeg).NTW, 0, tmd_data::MXTW);
    // Windows are shared out seven to a panel, with at most six panels, so the records reach
    // window 42 at most.
    constexpr int32_t iTWInc = 7, MPanel = 6;
    std::vector<int32_t> iTWBeg, iTWEnd;
    // Begin and end are added in pairs and the last panel is cut at NTW: 20 windows give 1-7, 8-14
    // and 15-20. With no windows both lists stay empty and no panel records are written.
    for (int32_t b = 1; b <= NTW && static_cast<int32_t>(iTWBeg.size()) < MPanel; b += iTWInc) {
        iTWBeg.push_back(b);
        iTWEnd.push_back(std::min(b + iTWInc - 1, NTW));
    }
    const tmd_data::TemSurvey& s = tmd.hTemSurvey;
    const int32_t ia = s.iTemArray;
    const std::string code(ia >= 1 && ia <= 6 ? common_tables::CTemArray[static_cast<std::size_t>(ia - 1)] : "");
    auto trim = [](const std::string& x) { return std::string(str_util::trim(x)); };
    // A missing azimuth has no bearing either way.
    const float az = s.fLineAzimuth;
    // The left end looks the opposite way along the line: 90 gives 630, which leaves 270. The
    // added 720 keeps the sum positive for a negative azimuth, because fmod would otherwise return
    // a negative bearing: -30 gives 510, which leaves 150.
    const float left = tmd_data::is_set(az) ? std::fmod(az + 720.0f - 180.0f, 360.0f) : az;
    std::vector<std::string> L{" ",
                               "$TBTitle1=" + trim(s.sJobName) + " Line " + trim(s.sLineName),
                               "$TBTitle2=" + trim(s.sJobFor),
                               "$TBTitle3=" + trim(code) + " TEM Profile Plot",
                               " "};
    for (int g = 1; g <= 6; ++g) L.push_back("$TBGloss" + std::to_string(g) + "=  ");
    L.push_back(" ");
    L.push_back("$BrgLeft=" + trim(str_util::cut(str_util::str_write_brg(left), 16)));
    L.push_back("$BrgRight=" + trim(str_util::cut(str_util::str_write_brg(az), 16)));
    L.push_back(" ");
    // Left and right are the section's first and last transients, the same order in which the plot
    // runs along x.
    L.push_back("$Stn.Left=" + trim(str_util::str_write_r8(trn(tmd, h.iTrnBeg).dRxStn, "(F14.3)")));
    L.push_back("$Stn.Right=" + trim(str_util::str_write_r8(trn(tmd, h.iTrnEnd).dRxStn, "(F14.3)")));
    L.push_back(" ");
    L.push_back("$XCol=1");
    // Column 5 is the first window column of the CSV, after Station, East, North and Elevation;
    // column 1 is the station. A change to the leading CSV columns must be matched here.
    L.push_back("$YCol=5");
    L.push_back(" ");
    for (std::size_t p = 0; p < iTWBeg.size(); ++p)
        L.push_back("$Panel" + std::to_string(p + 1) + ".TWBeg=" + std::to_string(iTWBeg[p]));
    L.push_back(" ");
    for (std::size_t p = 0; p < iTWEnd.size(); ++p)
        L.push_back("$Panel" + std::to_string(p + 1) + ".TWEnd=" + std::to_string(iTWEnd[p]));
    L.push_back(" ");
    L.push_back("$Auto=No");
    std::string text;
    for (const auto& l : L) text += l + "\n";
    // The note of completion below is sent only after the write has succeeded.
    iError = write_text(sMdeFile, text, say);
    if (iError != 0) return;
    say({{trim(sMdeName) + " plot-control export is complete."}, log_file::channel::log});
}

}  // namespace qcs_plot
