// The station location map and the slice and volume CSV writers.
#include <algorithm>
#include <cmath>

#include "common/column_spec.h"
#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "slicing/slicer.h"
#include "slicing/zmap_data.h"

namespace slicing {

namespace {

using namespace zmap_data;

// Formats a value with one decimal for the messages, 25 as "25.0"; an asterisk stands in when the
// format gives no text.
std::string f01(float v) { return fortran_format::write("(F0.1)", {v}).value_or("*"); }

// The table of a slice or volume file: the resistivity and IP columns carry
// the store's labels, each written whole.
struct slice_table {
    // sRes must stay declared before sLog: members are initialised in declaration order, and sLog
    // is built from sRes.
    std::string sRes, sLog, sIP;
    column_spec::kind k;
    slice_table(const zmap_data::store& Z, bool bVolume)
        : sRes(str_util::trim(Z.sRMLabel)),
          sLog("log10(" + sRes + ")"),
          sIP(str_util::trim(Z.sPMLabel)) {
        using column_spec::column;
        // Elevation and depth get two decimals in a volume file and three in a single slice.
        const std::string_view z = bVolume ? "(F12.2)" : "(F12.3)";
        // Cells are matched to columns by position, so a column added or moved here needs the same
        // change in row().
        k.columns = {column{.label = "GridEast", .name = "GRIDEAST", .edit = "(F12.3)"},
                     column{.label = "GridNorth", .name = "GRIDNORTH", .edit = "(F12.3)"},
                     column{.label = "Elevation", .name = "ELEVATION", .edit = z},
                     column{.label = "Depth", .name = "DEPTH", .edit = z},
                     column{.label = "Station", .name = "STATION", .edit = "(F12.3)"},
                     column{.label = "Line", .name = "LINE", .type = column_spec::value_type::text},
                     column{.label = sRes, .name = "RES", .edit = "(1P,G12.4)"},
                     column{.label = sLog, .name = "LOG10", .edit = "(F10.4)"},
                     column{.label = sIP, .name = "IP", .edit = "(F10.1)"}};
    }
    std::string row(const line_record& l, const stn_record& s) const {
        // The logarithm is taken of positive values only; zero or a negative value gives the
        // missing value instead of an infinity or NaN. A resistivity of 100 gives 2.
        const float flog = s.fRSlice > 0 ? std::log10(s.fRSlice) : kMissing;
        return column_spec::row(k, {s.fXM, s.fYM, s.fZSlice, s.fDSlice, s.fSM,
                                    std::string(str_util::trim(l.sName)), s.fRSlice, flog, s.fPSlice});
    }
};

// Title, log lines, then the rows; the file is written only when a row
// qualified (otherwise the chosen path is left alone and the caller's
// message follows). iError 1 when the write failed.
struct csv_output {
    // The whole file is built in memory and reaches the disk in finish(), so nothing is written
    // while the rows are still being gathered.
    std::string sContent;
    int32_t NRows = 0;
    std::string sFileName;

    // Only the window title and the closing log line use the short name, cut to 32 characters. For
    // "out/line10_d25.csv" it is "line10_d25.csv". finish() is given the path again and writes to
    // that, uncut.
    csv_output(std::string_view sCsvFile, std::string_view sWhat, const slice_table& t) {
        const std::string path(str_util::trim_right(sCsvFile));
        const auto slash = path.find_last_of("/\\");
        sFileName = str_util::cut(slash == std::string::npos ? path : path.substr(slash + 1), 32);
        const auto& p = prg::current();
        kit::WindowTitle(str_util::cut(p.sPrgName + " v" + p.sVersn + ", output file = " + sFileName, 128));
        log_file::logtext_reset();
        log_file::logtext(" ");
        log_file::logtext(sWhat);
        log_file::logtext(path);
        // The heading line is not counted in NRows, so a table with headings alone still counts as
        // empty.
        sContent = column_spec::label_line(t.k) + "\r\n";
    }
    void add(std::string r) {
        sContent += r;
        sContent += "\r\n";
        ++NRows;
    }
    // Call once, after the last add(). With no rows the message is shown and logged but iError is
    // left as it came in; only a failed write sets it to 1.
    void finish(std::string_view sCsvFile, const std::string& sNoValues, int32_t& iError) {
        if (NRows < 1) {
            log_file::sError[0] = sNoValues;
            log_file::logerr(1);
            log_file::logtext(sNoValues);
            return;
        }
        std::string sWhy;
        // A nonzero result means failure, and sWhy then carries the reason shown as the third
        // error line.
        if (file_rewrite::rewrite_file(std::string(str_util::trim_right(sCsvFile)), sContent, sWhy) != 0) {
            log_file::sError[0] = "ERROR: Could not write output data file";
            log_file::sError[1] = str_util::cut(sCsvFile, 128);
            log_file::sError[2] = str_util::cut(sWhy, 128);
            log_file::logerr(3);
            iError = 1;
            return;
        }
        log_file::logtext(std::to_string(NRows) + " values saved in " + std::string(str_util::trim(sFileName)));
    }
};

}  // namespace

// Writes the slice values the stations already hold and computes none, so zmap_slice must have run
// for the wanted depth or elevation first.
void zmap_write_2d_csv(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError) {
    iError = 0;
    const slice_table t(Z, false);
    csv_output out(sCsvFile, "Writing 2D slice data into file:", t);
    for (int32_t l = 1; l <= Z.NLine; ++l) {
        const line_record& ln = Z.line(l);
        // Station numbers count from 1 and iStnEnd is included; a line whose end lies before its
        // beginning gives no rows.
        for (int32_t i = ln.iStnBeg; i <= ln.iStnEnd; ++i) {
            const stn_record& s = Z.stn(i);
            // A station needs a resistivity of at least 1.0E-6 and an IP value that is not
            // negative. The log10 column is therefore taken from a positive value in each row of
            // this file.
            if (s.fRSlice < 1.0E-6f || s.fPSlice < 0.0f) continue;
            out.add(t.row(ln, s));
        }
    }
    const std::string msg = Z.iSliceType <= 1
                                ? "ERROR: Found no valid values for " + f01(Z.fZDSlice) + " depth slice."
                                : "ERROR: Found no valid values for " + f01(Z.fZMSlice) + " elevation slice.";
    out.finish(sCsvFile, msg, iError);
}

// Slices the model again for each layer and gathers all layers in one table. Afterwards the store
// holds the last layer's slice and its depth and elevation, not those from before the call.
void zmap_write_3d_csv(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError) {
    iError = 0;
    const slice_table t(Z, true);
    csv_output out(sCsvFile, "Writing 3D volume data into file:", t);
    for (int32_t k = 1; k <= Z.NZSlice; ++k) {
        // Layers go downwards: depth grows from its minimum while elevation falls from its maximum
        // by the same step. With a minimum depth of 0, a top of 300 and a step of 5, layer 3 lies
        // at depth 10 and elevation 290. Multiplying from the start keeps rounding errors from
        // adding up over the layers.
        Z.fZDSlice = Z.fZDVmin + static_cast<float>(k - 1) * Z.fZDVinc;
        Z.fZMSlice = Z.fZMVmax - static_cast<float>(k - 1) * Z.fZDVinc;
        // The next call replaces the stations' slice values, so a layer's rows must be turned into
        // text before the loop moves on.
        zmap_slice(Z, iError);
        for (int32_t l = 1; l <= Z.NLine; ++l) {
            const line_record& ln = Z.line(l);
            for (int32_t i = ln.iStnBeg; i <= ln.iStnEnd; ++i) {
                const stn_record& s = Z.stn(i);
                // Only a missing resistivity drops the row here; unlike in the 2D writer, the IP
                // value is not tested.
                if (s.fRSlice < missing_value::FSET_ABOVE) continue;
                out.add(t.row(ln, s));
            }
        }
    }
    const std::string msg =
        Z.iSliceType <= 1
            ? "ERROR: Found no valid values for " + f01(Z.fZDVmin) + " to " + f01(Z.fZDVmax) + " depth volume."
            : "ERROR: Found no valid values for " + f01(Z.fZMVmin) + " to " + f01(Z.fZMVmax) + " elevation volume.";
    // A separate status, so that only a failed write replaces what the last layer's slicing left
    // in iError.
    int32_t ist = 0;
    out.finish(sCsvFile, msg, ist);
    if (ist != 0) iError = ist;
}

// Draws the stations that have a value in the current slice, so it belongs after zmap_slice.
// Without stations it returns before drawing, with iError 0.
void zmap_plot(zmap_data::store& Z, int32_t& iError) {
    iError = 0;
    if (Z.NStn < 1) return;
    kit::IGrColourModel(24);
    kit::IGrColour("BLACK");
    const int32_t iBlack = kit::InfoGrScreen(35);
    kit::WGrTextFont(102, 0, 0.0078498f, 0.02352f);
    kit::WGrTextOrientation(0, 0, 0, 0);
    log_file::inqwinterror("ZMAP_Plot 1");
    float XPgMin = Z.fXMmin, XPgMax = Z.fXMmax, YPgMin = Z.fYMmin, YPgMax = Z.fYMmax;
    const int32_t NXP = kit::WInfoWindow(kit::WindowWidth);
    const int32_t NYP = kit::WInfoWindow(kit::WindowHeight);
    // A window this low has no room for a map, and the test also keeps a height of 0 out of the
    // division below.
    if (NYP < 10) return;
    const float fYXWindow = static_cast<float>(NXP) / static_cast<float>(NYP);
    const float fXC = (XPgMax + XPgMin) * 0.5f, fYC = (YPgMax + YPgMin) * 0.5f;
    // Half the span, with a floor so that a single station, or stations in a straight north-south
    // or east-west row, still gives an area with some width. For one station at easting 500000 the
    // sum is 1000000, and the half width becomes 10 instead of 0.
    float fXW = std::max({(XPgMax + XPgMin) * 1.0E-5f, 0.1f, (XPgMax - XPgMin) * 0.5f});
    float fYW = std::max({(YPgMax + YPgMin) * 1.0E-5f, 0.1f, (YPgMax - YPgMin) * 0.5f});
    fXW = 1.1f * std::max(fYW / fYXWindow, fXW);
    fYW = 1.1f * std::max(fYXWindow * fXW, fYW);
    XPgMin = fXC - fXW, XPgMax = fXC + fXW, YPgMin = fYC - fYW, YPgMax = fYC + fYW;

    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 24, 18);
    // The whole window is cleared and framed first; the smaller plot area inside it is set
    // afterwards.
    kit::IGrAreaClear();
    kit::IGrBorder();
    kit::IPgArea(0.0625f, 0.0833333f, 0.979167f, 0.944444f);
    kit::IPgUnits(XPgMin, YPgMin, XPgMax, YPgMax);
    kit::IPgClipRectangle("P");
    kit::IPgScaling("LIN", "LIN");
    kit::IPgBorder();
    log_file::inqwinterror("ZMAP_Plot 2");

    kit::WGrTextFont(102, 0, 0.0091581f, 0.02744f);
    kit::IPgTitle("Station Location Map", "C");
    kit::WGrTextFont(102, 0, 0.0078498f, 0.02352f);
    kit::IPgXLabelPos(0.7f);
    kit::IPgXLabel("Easting", "C");
    kit::WGrTextFont(102, 0, 0.0065415f, 0.0196f);
    kit::IPgXScalePos(0.25f);
    // The easting ticks sit at the lower and upper northing limits, so they need the final page
    // limits set above. The northing ticks below use the easting limits in the same way.
    kit::IPgXTickPos(YPgMin, YPgMax);
    kit::IPgXScale("IN");
    kit::IPgXScaleTop("I");
    kit::WGrTextFont(102, 0, 0.0078498f, 0.02352f);
    kit::IPgYLabelPos(0.75f);
    kit::IPgYLabelLeft("Northing", "9C");
    kit::WGrTextFont(102, 0, 0.0065415f, 0.0196f);
    kit::IPgYTickPos(XPgMin, XPgMax);
    kit::IPgYScaleAngle(0);
    kit::IPgYScalePos(0.5f);
    kit::IPgYScaleLeft("IN");
    kit::IPgYScaleRight("I");
    log_file::inqwinterror("ZMAP_Plot 3");

    std::vector<float> x, y;
    for (int32_t i = 1; i <= Z.NStn; ++i) {
        const stn_record& s = Z.stn(i);
        // The resistivity limit is that of the 2D writer, but IP is not tested, so the map can
        // show a station which that file leaves out.
        if (s.fRSlice < 1.0E-6f) continue;
        x.push_back(s.fXM);
        y.push_back(s.fYM);
    }
    const auto NPS = static_cast<int32_t>(x.size());
    // The axes and titles stay on screen even when no station qualifies; only the markers are left
    // out.
    if (NPS > 0) {
        kit::WGrTextFont(102, 0, 0.0052332f, 0.01568f);
        kit::IPgNewPlot1(kit::pg_scatter, 1, NPS);
        kit::IPgStyle(1, 14, 3, 0, iBlack, iBlack);
        // NPS was announced to the plot above and must match the length of both arrays.
        kit::IPgXYPairs(x.data(), y.data());
    }
    log_file::inqwinterror("ZMAP_Plot 4");
}

}  // namespace slicing
