/*
 * Writes the computed TEM results of a model as text files for other programs: .avg, .ivx, the
 * .tem/.chn/.TX group, CSV tables and a TecPlot .dat. Each writer builds its whole text in memory
 * from the model and the receiver records, then hands it to put_file, which writes it at once or
 * queues it when the shared output object carries a set. puttemdata is the entry point: it settles
 * the file name, asks for the formats, runs the chosen writers in queueing mode and then replaces
 * all the files together. Only after that does it delete outdated files and log the "saved" lines,
 * so a failed run leaves the log without them.
 */
#include "modelling/quola_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/namelist.h"
#include "common/prg.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "inversion_files/ivx_keys.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_text.h"
#include "modelling/tem_data.h"
#include "numerics/survey_geometry.h"

namespace quola_output {

using m1d_data::intlog;
using m1d_data::logint;
using m1d_data::MXHDR;
using m1d_data::MXRX;
using m1d_data::MXTW;

namespace {

// Values at or below this threshold stand for "no data"; the writers test against it before they
// print a component.
constexpr float fMissingBelow = missing_value::FSET_ABOVE;

using quola_text::base_name;
using quola_text::file_name_part;
using quola_text::fmt;
using quola_text::report;
using quola_text::trimmed;

// The output-format question.
const bool dlg101 = kit::register_dialog(kit::dlg(
    "quola", 101, "Choose output file formats", 124, 142,
    {kit::ctl(1001, kit::control_kind::check_box, "AVG *.AVG", 10, 8, 102, 14),
     kit::ctl(1002, kit::control_kind::check_box, "KASPERO  *.IVX", 10, 28, 102, 14),
     kit::ctl(1003, kit::control_kind::check_box, "AMIRA *.TEM, *.CHN, *.TX", 10, 48, 102, 14),
     kit::ctl(1004, kit::control_kind::check_box, "TecPlot *.DAT File", 10, 68, 102, 14),
     kit::ctl(1005, kit::control_kind::check_box, "Surfer/Grapher  *.CSV Files", 10, 88, 102, 14),
     kit::ctl(1041, kit::control_kind::default_button, "Continue", 10, 116, 40, 14),
     kit::ctl(1042, kit::control_kind::push_button, "Cancel", 66, 116, 40, 14)},
    1041, 1042));

// Formats one value with a Fortran edit descriptor and trims the result, so the width in the
// descriptor limits the digits but does not line up columns; callers that need alignment pad again
// with pad_to.
std::string r4(float v, std::string_view f) { return trimmed(str_util::str_write_r4(v, f)); }
// A value exactly at the threshold counts as missing, and so does a NaN, because the comparison is
// then false.
bool present(float v) { return v > fMissingBelow; }

// A writer's "saved" line: logged at once, or once the set being gathered
// is in place, so a set that fails does not read as saved in the log.
void log_saved(output& o, const std::string& sLine) {
    // The queued lines are logged by puttemdata after the whole set has been written; if it
    // returns early they are dropped with the output object.
    if (o.set)
        o.saved.push_back(sLine);
    else
        log_file::logtext(sLine);
}

// Puts the file in place (or adds it to the set being gathered); 0, or the
// rewrite's status after the report.
int32_t put_file(output& o, const std::string& sPath, const std::string& sContent) {
    // With a set, 0 means only that the text was queued. Disk errors then appear later, in
    // puttemdata, and not in the writer that made the text.
    if (o.set) {
        o.set->push_back({trimmed(sPath), sContent});
        return 0;
    }
    // Without a set the file is replaced right here and an error is reported to the user, so
    // callers only pass the status on.
    std::string sError;
    const int32_t ierr = file_rewrite::rewrite_file(trimmed(sPath), sContent, sError);
    if (ierr != 0) report({"Error writing file " + trimmed(sPath), sError});
    return ierr;
}

// The counts the writers index by; a model outside them is no data.
bool counts_valid(const m1d_data::model& md) {
    // At least one receiver is required, while zero time windows is accepted. The writers index
    // the receiver arrays up to NRX without further checks, so they call this before their first
    // loop.
    return md.NRX >= 1 && md.NRX <= MXRX && md.NTIMES >= 0 && md.NTIMES <= MXTW;
}
// Each receiver has its own window count, which may differ from the model's NTIMES; the clamp
// keeps loops over it inside the MXTW limit.
int32_t windows_of(const modelling::tem_data::rx_record& r) { return std::clamp(r.NTW, 0, MXTW); }

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The smallest int64 is returned as a
// marker for NaN, infinity and magnitudes above 9.0e18, which keeps the cast within the 64-bit
// range (about 9.22e18). Callers that print the number compare against that marker.
int64_t nint(float v) {
    const double d = std::round(static_cast<double>(v));
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Integers of fixed columns: rounded, all digits when they do not fit.
std::string nint_text(float v, std::string_view f) {
    const int64_t n = nint(v);
    return n == std::numeric_limits<int64_t>::min() ? fmt(f, "*") : fmt(f, n);
}

// Pads on the right but never cuts: text longer than w comes back whole and pushes later columns
// along. Where an exact width matters the caller also takes a substr.
std::string pad_to(std::string s, std::size_t w) {
    if (s.size() < w) s.resize(w, ' ');
    return s;
}

std::string today() { return clock_util::ddmmyyyy(clock_util::now()); }

}  // namespace

// ---------------------------------------------------------------- .avg

void writeavg(output& o, const std::string& sAvgFile, int32_t& status) {
    // Output is a header of $ keywords followed by one block for each component and receiver, each
    // with its own keywords, a label line and a row per window that has data.
    const m1d_data::model& md = o.md;
    status = 0;
    struct column {
        const char* label;
        std::size_t width;
    };
    // Labels bring their own comma and the width includes it, so the same widths serve the label
    // line and the data rows. The last column has no comma because it ends the line. The order
    // must match the array f filled for each row.
    static constexpr column cols[11] = {{"TWin.Index,", 11}, {"TWin.Center,", 12}, {"TWin.Beg,", 11},
                                        {"TWin.End,", 11},   {"dBdt.Mag,", 13},    {"dBdt.Err,", 10},
                                        {"dBdt.%Err,", 10},  {"dBdt.Wgt,", 8},     {"B.Mag,", 13},
                                        {"B.MagQ,", 13},     {"B.Err", 10}};
    const std::string sName = file_name_part(sAvgFile);
    log_file::logtext(" ");
    log_file::logtext("Writing data to");
    log_file::logtext(trimmed(sAvgFile));
    if (!counts_valid(md)) {
        report({"No valid data present"});
        status = 1;
        return;
    }
    // The B columns of the rows are read from PTMOD and FBMAG of these same records, so this pass
    // over the receivers comes before any row is formatted.
    for (int i = 0; i < md.NRX; ++i) {
        int32_t s = 0;
        modelling::tem_data::tmd_dbdt_to_b(o.td.HRX[static_cast<std::size_t>(i)], s);
    }
    const std::string unit = trimmed(md.LENGTHUNITS);
    std::string out;
    // Trims before adding the newline. Text that must keep its blanks, such as the separator line
    // and the padded label line, is appended to out directly instead.
    auto line = [&](const std::string& s) { out += trimmed(s) + "\n"; };
    log_file::logtext(" Writing header lines.");
    line("\\ QUOLA v" + trimmed(prg::current().sVersn) + " processed " + sName + " on " + today());
    line("$Survey.Type=TEM");
    line("$Survey.Array=FXL");
    line("$Stn.VkrBeg=0");
    line("$Stn.VkrInc=1");
    line("$Stn.Beg=0");
    line("$Stn.Inc=1");
    line("$Tx.Stn=" + r4(md.TXID, "(F10.2)"));
    line("$Tx.Type=Loop");
    line("$Tx.Turns=1");
    line("$Tx.Amp=1 amp");
    line("$Tx.Center=" + r4(md.TXCX, "(F10.2)") + "," + r4(md.TXCY, "(F10.2)") + " " + unit);
    line("$Tx.Length=" + r4(md.TXDX, "(F10.2)") + "," + r4(md.TXDY, "(F10.2)") + " " + unit);
    line("$Tx.Freq=" + r4(md.TXFREQ, "(1p,G12.4E1)"));
    // One formatted string serves both the ramp and the delay keyword, so the two cannot differ by
    // rounding.
    const std::string ramp = r4(md.TXRAMP, "(F10.2)");
    line("$Tx.Ramp=" + ramp + " usec");
    line("$Tx.Delay=" + ramp + " usec");
    line("$Rx.AntDelay=0 usec");
    line("$Rx.AliasDelay=0 usec");
    line("$Rx.T0Delay=0 usec");
    const std::string area = r4(md.RXAREA, "(ES10.4E1)");
    line("$Rx.Area=" + area + "," + area + "," + area + " m^2");
    line("$Rx.HPR=" + r4(md.XAZM, "(F8.1)") + ",0,0");
    // Receiver positions carry no unit of their own: they are in the model's.
    line("$Unit.Length=" + unit);
    line("$Unit.dBdt=uV/A");
    line("$Unit.B=pT/A");

    log_file::logtext(" Writing numerical data.");
    // The label line is the same for all blocks, so it is built once.
    std::string labels;
    for (const column& c : cols) labels += pad_to(c.label, c.width);
    static const char* const cmp[3] = {"Hx", "Hy", "Hz"};
    // Component is the outer loop: all receivers are written for Hx, then all for Hy, then all for
    // Hz.
    for (int j = 0; j < 3; ++j) {
        // The y axis lies 90 degrees before the x azimuth. fmod keeps the sign, so XAZM 120 gives
        // 30 but XAZM 30 gives -60, not 300. The vertical component has azimuth 0 and is marked by
        // its inclination of -90.
        const float azm = j == 0 ? md.XAZM : (j == 1 ? std::fmod(md.XAZM - 90.0f, 360.0f) : 0.0f);
        const float incl = j == 2 ? -90.0f : 0.0f;
        for (int i = 0; i < md.NRX; ++i) {
            const auto ri = static_cast<std::size_t>(i);
            const auto& rx = o.td.HRX[ri];
            const std::string stn = r4(md.SRX[ri], "(F14.1)");
            out += " \n";
            line("$Rx.VkrStn=" + stn);
            line("$Rx.Stn=" + stn);
            line("$Rx.Center=" + r4(md.XRX[ri], "(F14.1)") + "," + r4(md.YRX[ri], "(F14.1)") + "," +
                 r4(md.ZRX[ri], "(F14.1)"));
            line(std::string("$Rx.Cmp=") + cmp[j]);
            line("$Rx.Azimuth=" + r4(azm, "(F14.1)"));
            line("$Rx.Incl=" + r4(incl, "(F14.1)"));
            out += labels + "\n";
            for (int w = 0; w < windows_of(rx); ++w) {
                const auto wi = static_cast<std::size_t>(w);
                const float uv = rx.UVMOD[wi][static_cast<std::size_t>(j)];
                // A missing window gives no row, but the index column is still w + 1, so the rows
                // for windows 1 and 3 show that 2 is absent.
                if (!present(uv)) continue;
                const auto& pt = rx.PTMOD[wi];
                // Error of B: one part in 10000 of the total field combined with a floor of 0.1,
                // by root of the sum of squares. A zero field gives 0.1; a total of 1000 gives
                // sqrt(0.01 + 0.01), about 0.141. It uses all three components, so the same window
                // has the same error in the Hx, Hy and Hz blocks.
                const float berr = std::sqrt(1.0e-8f * (pt[0] * pt[0] + pt[1] * pt[1] + pt[2] * pt[2]) + 0.01f);
                // Window times are scaled by 1000 for this format. The dB/dt error is 0.001 of the
                // magnitude, which is the same 0.1 percent written as text in the next column: -50
                // gets 0.05. Changing one means changing the other.
                const std::string f[11] = {fmt("(I2)", w + 1),
                                           r4(1000.0f * rx.TWC[wi], "(ES10.4E1)"),
                                           r4(1000.0f * rx.TWBEG[wi], "(ES10.4E1)"),
                                           r4(1000.0f * rx.TWEND[wi], "(ES10.4E1)"),
                                           r4(uv, "(ES12.5)"),
                                           r4(0.001f * std::fabs(uv), "(ES9.2)"),
                                           "0.1",
                                           "1.0",
                                           r4(pt[static_cast<std::size_t>(j)], "(ES12.5)"),
                                           r4(rx.FBMAG[wi][static_cast<std::size_t>(j)], "(ES12.5)"),
                                           r4(berr, "(ES9.2)")};
                std::string row;
                // The comma goes directly after the number and the padding after the comma, so the
                // file can be read by commas as well as by eye. The eleventh field is added
                // separately, without either.
                for (int c = 0; c < 10; ++c) row += pad_to(trimmed(f[c]) + ",", cols[c].width);
                row += trimmed(f[10]);
                out += row + "\n";
            }
        }
    }
    status = put_file(o, sAvgFile, out);
    if (status != 0) return;
    log_saved(o, "Data for " + std::to_string(md.NRX) + " Rx locations saved.");
}

// ---------------------------------------------------------------- .ivx

namespace {

// True when the text is one decimal number as a whole.
bool is_number(std::string_view s) {
    // Accepts an optional sign, digits with an optional point and an optional exponent after e or
    // d, the latter as Fortran writes it. "200", ".5", "5." and "1D3" pass; "L200", "12a" and an
    // empty text do not.
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // Counts digits on both sides of the point together, which lets ".5" through and stops a lone
    // sign or point.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t e = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++e;
        // An exponent letter needs at least one digit after it, so "1e" and "1e+" are refused.
        if (e == 0) return false;
    }
    return i == n;
}


}  // namespace

void ivx_namelist_write(const m1d_data::model& md, std::string& out, int32_t& status) {
    // Appends to out and leaves what is already there: a quoted origin line, the group opened by
    // &KASPERO, and the slash that closes it. writeivx puts its data table right after that slash.
    status = 0;
    // The keys are named and quoted as the control file's one table
    // describes them; the values keep Quola's own layout and formats.
    namespace keys = ivx_data::keys;
    using cf = ivx_data::control_file;
    const clock_util::local_time t = clock_util::now();
    auto line = [&](const std::string& s) { out += s + "\n"; };
    // Joins several keys on one line; the comma goes in only once s holds text, so a, b, c becomes
    // "a,b,c" with none at the ends.
    auto items = [&](std::initializer_list<std::string> l) {
        std::string s;
        for (const std::string& i : l) s += (s.empty() ? "" : ",") + i;
        line(s);
    };
    line("\"//From QUOLA v" + trimmed(prg::current().sVersn) + "  Date:" + clock_util::ddmmyyyy(t) +
         "  Time:" + clock_util::hhmmss(t) + "\"");
    line("&KASPERO");
    for (int i = 0; i < MXHDR; ++i) {
        const std::string& h = md.HEADER[static_cast<std::size_t>(i)];
        // Blank header lines are skipped but the others keep their own number, so with only the
        // first and third filled the items are numbered 1 and 3.
        if (!str_util::is_blank(h)) line(keys::text_item(&cf::Header, i + 1, trimmed(h)));
    }
    if (!str_util::is_blank(md.PROJECT)) line(keys::text_item(&cf::JobName, trimmed(md.PROJECT)));
    const std::string sLine = trimmed(md.LINE);
    line(keys::text_item(&cf::LineName, sLine));
    // The line number is a number in the control file: a name that is not
    // one is left out rather than written where it could end the group.
    const std::string sNum(str_util::trim(sLine));
    line(keys::item(&cf::LineNumber, is_number(sNum) ? sNum : std::string()));
    // Rounded to whole degrees and used for both the line and the transmitter azimuth: 44.6 is
    // written as 45 in both places.
    const std::string azm = std::to_string(nint(md.XAZM));
    line(keys::item(&cf::LineAzimuth, azm));
    items({keys::text_item(&cf::SurveyType, "FXL"), keys::text_item(&cf::TemUnits, "uV/A"),
           keys::text_item(&cf::LengthUnits, trimmed(md.LENGTHUNITS))});
    items({keys::item(&cf::XTxLength, r4(md.TXDX, "(F12.3)")), keys::item(&cf::YTxLength, r4(md.TXDY, "(F12.3)")),
           keys::item(&cf::TxAzimuth, azm), keys::item(&cf::NTxTurn, "1")});
    items({keys::item(&cf::TxFreq, r4(md.TXFREQ, "(1P,G11.4E1)")), keys::item(&cf::TxRamp, r4(md.TXRAMP, "(1P,G11.4E1)"))});
    items({keys::item(&cf::XTxCenter, r4(md.TXCX, "(F12.1)")), keys::item(&cf::YTxCenter, r4(md.TXCY, "(F12.1)"))});
    items({keys::item(&cf::XRxOffset, "0"), keys::item(&cf::YRxOffset, "0"),
           keys::item(&cf::RxArea, r4(md.RXAREA, "(1P,G11.4E1)"))});
    items({keys::item(&cf::dpWeight, "1"), keys::item(&cf::dxWeight, "1"), keys::item(&cf::dzWeight, "1"),
           keys::item(&cf::dzzWeight, "1"), keys::item(&cf::NIteration, "16")});
    items({keys::item(&cf::ErrorFloor, "1"), keys::item(&cf::DataCutoff, "100")});
    items({keys::item(&cf::NumStn, std::to_string(md.NRX)), keys::item(&cf::NumTW, std::to_string(md.NTIMES))});
    line("/");
}

void writeivx(output& o, const std::string& sObsFile, int32_t& status) {
    // The file is the control group from ivx_namelist_write followed by a comma-separated table
    // with one row for each receiver and window.
    const m1d_data::model& md = o.md;
    status = 0;
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Saving results in");
    log_file::logtext(trimmed(sObsFile));
    if (!counts_valid(md)) {
        report({"No valid data present"});
        status = 1;
        return;
    }
    std::string out;
    ivx_namelist_write(md, out, status);
    // Sixteen column names; the row built below must supply its fields in the same order and
    // number. The text "1,1,1,1" there fills TEMerr and the three weights.
    out += " Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,"
           "dBx/dt,dBy/dt,dBz/dt\n";
    const std::string tx = r4(o.td.HTX.FTXSTN, "(F12.3)");
    for (int i = 0; i < md.NRX; ++i) {
        const auto ri = static_cast<std::size_t>(i);
        const auto& rx = o.td.HRX[ri];
        const std::string stn = r4(rx.FRXSTN, "(F12.3)");
        const std::string pos =
            r4(md.XRX[ri], "(F12.3)") + "," + r4(md.YRX[ri], "(F12.3)") + "," + r4(md.ZRX[ri], "(F12.3)");
        for (int w = 0; w < windows_of(rx); ++w) {
            const auto wi = static_cast<std::size_t>(w);
            const auto& v = rx.UVMOD[wi];
            // The total is printed only when all three components are present, since a
            // missing-value marker would otherwise enter the squares. Components 3, 4 and 12 give
            // 13; with one of them missing the field is a star, but the row is still written.
            const bool all = present(v[0]) && present(v[1]) && present(v[2]);
            const float mag = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            out += " " + stn + "," + pos + "," + stn + "," + tx + "," + r4(1000.0f * rx.TWC[wi], "(ES10.3E1)") + "," +
                   r4(1000.0f * rx.TWW[wi], "(ES10.3E1)") + "," + (all ? r4(mag, "(ES12.4)") : "*") + ",1,1,1,1," +
                   r4(v[0], "(ES12.4)") + "," + r4(v[1], "(ES12.4)") + "," + r4(v[2], "(ES12.4)") + "\n";
        }
    }
    status = put_file(o, sObsFile, out);
    if (status != 0) return;
    log_saved(o, "Results for " + std::to_string(md.NRX) + " Rx locations saved.");
}

// ---------------------------------------------------------------- AMIRA

namespace {

std::string directory_part(const std::string& sPath) {
    // Keeps the first i characters of the path. An index of zero or less gives an empty directory,
    // so the name stays relative; tx_path appends its file name directly to the result.
    const auto i = static_cast<std::size_t>(std::max(0, file_util::index_filedir(sPath)));
    return sPath.substr(0, std::min(i, sPath.size()));
}

std::string tx_path(const m1d_data::model& md, const std::string& sAmrFile) {
    // The name comes from the rounded transmitter number, not from the model: 12 gives "12.TX" in
    // the directory of the .tem file, and a number nint cannot hold gives "0.TX". Models in one
    // directory with the same transmitter number therefore share this file.
    const int64_t id = nint(md.TXID);
    return directory_part(sAmrFile) + (id == std::numeric_limits<int64_t>::min() ? std::string("0") : std::to_string(id)) +
           ".TX";
}

std::string compact_g(float v) { return r4(v, "(1P,G12.4E1)"); }

}  // namespace

void writechn(output& o, const std::string& sChnFile, int32_t& status) {
    // Lists the delay and width of each window. writeamr calls it before it writes the .tem file,
    // whose header names this one as its channel file.
    const m1d_data::model& md = o.md;
    status = 0;
    log_file::logtext("Writing Rx times to " + file_name_part(sChnFile));
    std::string out = "Kelto VKR delay times w.r.t. end of Tx ramp.\n";
    out += "NUMTIMES:" + std::to_string(md.NTIMES) + "\n";
    out += "DELAY          WIDTH\n";
    for (int j = 0; j < std::clamp(md.NTIMES, 0, MXTW); ++j) {
        const auto k = static_cast<std::size_t>(j);
        // The delay is the arithmetic middle of the window: one from 1.0 to 1.5 gives 1.25 and
        // width 0.5. Padding to 15 puts the width under its heading.
        out += pad_to(compact_g(0.5f * (md.TWBEG[k] + md.TWEND[k])), 15) + compact_g(md.TWEND[k] - md.TWBEG[k]) + "\n";
    }
    status = put_file(o, sChnFile, out);
}

void writetx(output& o, const std::string& sAmrFile, int32_t& status) {
    // Writes the four corners of the loop as east, north and a zero elevation, turned from the
    // line's axes to the map.
    const m1d_data::model& md = o.md;
    status = 0;
    const float s = std::sin(survey_geometry::radians(md.XAZM));
    const float c = std::cos(survey_geometry::radians(md.XAZM));
    const std::string path = tx_path(md, sAmrFile);
    log_file::logtext("Writing Tx coordinates to " + file_name_part(path));
    // ILENUNIT counts from 1, hence the minus one; the clamp keeps the index on the first two
    // entries. Dividing by the factor turns the stored coordinates into the chosen length unit.
    const float f = modelling::tem_data::FLENUNIT[static_cast<std::size_t>(
        std::clamp(o.td.ILENUNIT, 1, 2) - 1)];
    std::string out;
    for (std::size_t q = 0; q < 4; ++q) {
        // Rotation by the x azimuth, measured clockwise from north, with y 90 degrees to the left
        // of x. A corner at (50, 20) goes to east -20, north 50 for azimuth 0, and to east 50,
        // north 20 for azimuth 90. This agrees with the y azimuth in writeavg.
        const float e = (s * o.td.HTX.XTXV[q] - c * o.td.HTX.YTXV[q]) / f;
        const float n = (c * o.td.HTX.XTXV[q] + s * o.td.HTX.YTXV[q]) / f;
        out += fortran_format::write("(3F10.1)", {e, n, 0.0f}).value_or("") + "\n";
    }
    status = put_file(o, path, out);
}

void writeamr(output& o, const std::string& sAmrFile, int32_t& status) {
    // Produces three files: the channel list, the transmitter corners and the .tem profile. The
    // first two are made first, so they also come first in a gathered set.
    const m1d_data::model& md = o.md;
    status = 0;
    const std::string sChnFile = base_name(sAmrFile) + ".chn";
    log_file::logtext(" ");
    log_file::logtext("Writing data to AMIRA-TEM-format");
    log_file::logtext(trimmed(sAmrFile));
    if (!counts_valid(md)) {
        report({"ERROR: No valid data present"});
        status = 1;
        return;
    }
    // Sets the number of decimals in the frequency column; it is built into rowfmt below, where 2
    // gives F7.2.
    const int32_t n = real_util::nreqdec(md.TXFREQ);
    int32_t s2 = 0;
    writechn(o, sChnFile, s2);
    writetx(o, sAmrFile, s2);

    log_file::logtext("Writing profile data to " + file_name_part(sAmrFile));
    log_file::logtext("  Writing header lines.");
    const int nt = std::clamp(md.NTIMES, 0, MXTW);
    std::string out;
    out += "TEM data calculated with QUOLA v" + trimmed(prg::current().sVersn) + " on " + today() + "\n";
    // The ramp is held in microseconds, as the .avg header states, and is divided by 1000 for this
    // header: 100 becomes 0.1000.
    out += "UNITS:(nV/Am2) CHANNELFILE:" + file_name_part(sChnFile) + " INITDELAY:" +
           std::string(str_util::trim(fmt("(F7.4)", md.TXRAMP / 1000.0f))) + " CONFIG:FIXEDLOOP F:U\n";
    std::string head = "    LOOP      LINE      STN      EAST    NORTH      RL  LSide   CUR    RMP G  FREQ  C NCH  VPRI";
    // Seven blanks and a name of four characters make 11, the width of one A11 data column in
    // rowfmt.
    for (int j = 1; j <= nt; ++j) head += "       " + pad_to("CH" + std::to_string(j), 4).substr(0, 4);
    out += head + "\n";
    // One comment line of comma-separated values, one for each window; value maps a window index
    // to the time wanted. With no windows only the label is written.
    auto times = [&](const std::string& label, auto value) {
        std::string s = label;
        for (int j = 0; j < nt; ++j) s += (j ? "," : "") + compact_g(value(static_cast<std::size_t>(j)));
        out += s + "\n";
    };
    times("/TIMES(ms)=", [&](std::size_t k) { return 0.5f * (md.TWBEG[k] + md.TWEND[k]); });
    times("/TIMESWIDTH(ms)=", [&](std::size_t k) { return md.TWEND[k] - md.TWBEG[k]; });
    times("/TIMESSTART(ms)=", [&](std::size_t k) { return md.TWBEG[k]; });
    times("/TIMESEND(ms)=", [&](std::size_t k) { return md.TWEND[k]; });
    // The fixed columns of rowfmt add up to 99 characters, so padding the label to 98 sets the
    // centres roughly above the channel columns, which are 11 wide like them.
    std::string centres = pad_to("/ Time-Window Geometric Centers=", 98);
    for (int j = 0; j < nt; ++j) centres += fmt("(1P,G11.4E1)", md.WTIME[static_cast<std::size_t>(j)]);
    out += trimmed(centres) + "\n";

    log_file::logtext("  Writing numerical data.");
    // The values pushed into vals must follow these descriptors in order and type. The end of the
    // format has room for 64 channel texts.
    const std::string rowfmt = "(I8,1X,A10,4I9,I6,F6.2,F7.4,A2,F7." + std::to_string(n) + ",1X,A1,I4,1P,G10.4E1,64A11)";
    const std::string sLine = trimmed(md.LINE);
    // The loop may be a rectangle but the column holds one side, so it gets the side of the square
    // with the same area: 100 by 400 gives 200.
    const float lside = std::sqrt(md.TXDX * md.TXDY);
    static const char* const letters[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < md.NRX; ++i) {
            const auto ri = static_cast<std::size_t>(i);
            const auto& rx = o.td.HRX[ri];
            const int nw = windows_of(rx);
            std::vector<std::string> ch;
            for (int j = 0; j < nw; ++j) {
                const float v = rx.UVMOD[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
                // Converts uV/A to nV/(A m2) by the factor 1000 and the receiver area: 2.5 with an
                // area of 100 becomes 25. A missing value becomes a star, so later channels stay
                // in their columns.
                const std::string t =
                    present(v) ? pad_to(fmt("(ES10.3)", 1000.0f * v / rx.FRXAREA), 16) : std::string("     *      ");
                // The padding above and this cut together give each text exactly 11 characters,
                // whichever branch made it.
                ch.push_back(t.substr(0, 11));
            }
            std::vector<fortran_format::value> vals;
            const std::string i8 = nint_text(md.TXID, "(I8)");
            // Integer columns through the formatter; a value beyond 64 bits is a star.
            auto int_or_star = [](float v) -> fortran_format::value {
                const int64_t m = nint(v);
                return m == std::numeric_limits<int64_t>::min() ? fortran_format::value(int64_t{0}) : fortran_format::value(m);
            };
            vals.push_back(int_or_star(md.TXID));
            vals.push_back(std::string_view(sLine));
            vals.push_back(int_or_star(md.SRX[ri]));
            vals.push_back(int_or_star(md.XRX[ri]));
            vals.push_back(int_or_star(md.YRX[ri]));
            vals.push_back(int_or_star(md.ZRX[ri]));
            vals.push_back(int_or_star(lside));
            // Fixed entries of the row: a current of 1 here, matching data given per ampere, and
            // further down a 0 in the VPRI column.
            vals.push_back(1.0f);
            vals.push_back(md.TXRAMP / 1000.0f);
            vals.push_back(" A");
            vals.push_back(md.TXFREQ);
            vals.push_back(letters[k]);
            vals.push_back(nw);
            vals.push_back(0.0f);
            // The views point into ch, which is complete by now and outlives the write call;
            // adding to ch after this could leave them dangling.
            for (const std::string& c : ch) vals.push_back(std::string_view(c));
            out += trimmed(fortran_format::write(rowfmt, std::span<const fortran_format::value>(vals)).value_or("")) + "\n";
        }
    }
    status = put_file(o, sAmrFile, out);
    if (status != 0) return;
    log_saved(o, "Results for " + std::to_string(md.NRX) + " Rx locations saved.");
}

// ---------------------------------------------------------------- CSV

void writesrf(output& o, std::string& sCsvFile, int32_t& status) {
    // Makes up to four files from the base name: a table with a row for each receiver (T.csv), and
    // one for each component with a row for each window. sCsvFile is changed on the way and ends
    // as the path of the last file handled.
    const m1d_data::model& md = o.md;
    status = 0;
    if (!counts_valid(md)) {
        report({"ERROR: No valid data present."});
        status = 1;
        return;
    }
    const std::string base = base_name(sCsvFile);
    log_file::logtext(" ");
    log_file::logtext("Writing data to Surfer/Grapher-format *.csv files.");
    // The tables use the model's window count, not each receiver's own, so all rows of a file have
    // the same number of fields.
    const int nt = std::clamp(md.NTIMES, 0, MXTW);
    // Ends with the closing quote and comma; the caller supplies the opening quote and the
    // component name.
    auto time_text = [](float t) { return str_util::str_squish(fmt("(1P,G10.4E1)", t) + "\","); };
    auto value_text = [](float v, std::string_view f) { return trimmed(fmt(f, v)) + ","; };

    auto finish = [&](const std::string& sPath, const std::string& out, int count) {
        // Called once for each file with its number of real values. An error is kept in status and
        // a later success does not clear it, and the remaining files are still attempted.
        sCsvFile = sPath;
        if (count < 1) {
            // A file without any value is not kept (an older one goes with
            // the rest of the run's files).
            if (o.set)
                o.removed.push_back(sPath);
            else
                std::remove(sPath.c_str());
            return;
        }
        const int32_t ierr = put_file(o, sPath, out);
        if (ierr != 0) status = ierr;
    };

    {  // T file
        std::string out = "\"SRx\",\"XRx\",\"YRx\",\"ZRx\",";
        for (int j = 0; j < nt; ++j) {
            const std::string t = time_text(md.WTIME[static_cast<std::size_t>(j)]);
            // Three columns for each window, in the order x, y, z; the row loop below nests window
            // over component to match.
            out += "\"uVx" + t + "\"uVy" + t + "\"uVz" + t;
        }
        // One row per receiver, each with every field of the header: no
        // extent rows, which a reader would take for receivers.
        out += "\n";
        int count = 0;
        for (int i = 0; i < md.NRX; ++i) {
            const auto ri = static_cast<std::size_t>(i);
            std::string row = str_util::str_squish(fmt("(F10.1)", md.SRX[ri]) + "," + fmt("(F10.1)", md.XRX[ri]) + "," +
                                                   fmt("(F10.1)", md.YRX[ri]) + "," + fmt("(F10.1)", md.ZRX[ri]) + ",");
            for (int j = 0; j < nt; ++j)
                for (int c = 0; c < 3; ++c) {
                    const float v = o.td.HRX[ri].UVMOD[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
                    if (present(v)) {
                        row += value_text(v, "(ES11.4)");
                        ++count;
                    } else {
                        // An empty field keeps the following values under their headings. It does
                        // not raise count, so a file made only of empty fields is dropped by
                        // finish.
                        row += ",";
                    }
                }
            out += row + "\n";
        }
        finish(base + "T.csv", out, count);
    }
    static const char* const suffix[3] = {"Vx.csv", "Vy.csv", "Vz.csv"};
    static const char* const units[3] = {"\"Time = msec, dBx/dt = uV/amp\"", "\"Time = msec, dBy/dt = uV/amp\"",
                                         "\"Time = msec, dBz/dt = uV/amp\""};
    // These tables are turned round compared with T.csv: receivers run across and windows run
    // down. Each component has its own count, so one without values loses only its own file.
    for (int c = 0; c < 3; ++c) {
        std::string out = "\"Time\",";
        for (int i = 0; i < md.NRX; ++i) {
            // Headings use the station rounded to a whole number, so stations less than one apart
            // may get the same heading.
            const int64_t s = nint(o.td.HRX[static_cast<std::size_t>(i)].FRXSTN);
            const std::string num = s == std::numeric_limits<int64_t>::min()
                                        ? std::string("*")
                                        : str_util::str_squish(fmt(c == 1 ? "(I0)" : "(I8)", s));
            out += "\"S" + num + "\",";
        }
        out += "\n";
        // The units form a second heading line with a single quoted field; data starts on the
        // third line.
        out += std::string(units[c]) + "\n";
        int count = 0;
        for (int j = 0; j < nt; ++j) {
            const auto wj = static_cast<std::size_t>(j);
            std::string row = str_util::str_squish(fmt("(1P,G10.4E1)", md.WTIME[wj]) + ",");
            for (int i = 0; i < md.NRX; ++i) {
                const float v = o.td.HRX[static_cast<std::size_t>(i)].UVMOD[wj][static_cast<std::size_t>(c)];
                if (v <= fMissingBelow) {
                    row += ",";
                } else {
                    row += value_text(v, "(ES12.4)");
                    ++count;
                }
            }
            out += row + "\n";
        }
        finish(base + suffix[c], out, count);
    }
    log_file::logtext("Finished writing data to Surfer/Grapher data files.");
}

// ---------------------------------------------------------------- TecPlot

void writetecplotdat(output& o, const std::string& sDatFile, int32_t& status) {
    // Writes one zone for each time window, with one point for each receiver in the order given by
    // VARIABLES.
    const m1d_data::model& md = o.md;
    status = 0;
    if (!counts_valid(md)) {
        report({"ERROR: No valid data present."});
        status = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Writing data to TecPlot-format " + file_name_part(sDatFile));
    std::string out = "TITLE=\"TEM vector data, dB/dt in uV/amp\"\n";
    out += "VARIABLES = \"Station\" \"GridEast\" \"GridNorth\" \"Elevation\" \"dBx/dt\" \"dBy/dt\" \"dBz/dt\"\n";
    for (int j = 0; j < std::clamp(md.NTIMES, 0, MXTW); ++j) {
        const auto wj = static_cast<std::size_t>(j);
        out += "TITLE=\"Window " + std::to_string(j + 1) + ", Time =" + fmt("(ES11.4)", md.WTIME[wj]) + " msec.\"\n";
        // The zone announces NRX points, so exactly that many lines must follow. That is why a
        // receiver without data still gets a line.
        out += "ZONE I=" + std::to_string(md.NRX) + " F=POINT\n";
        for (int i = 0; i < md.NRX; ++i) {
            const auto ri = static_cast<std::size_t>(i);
            // A missing component is written as 0, never as another point's value.
            float uva[3];
            for (int c = 0; c < 3; ++c) {
                const float v = o.td.HRX[ri].UVMOD[wj][static_cast<std::size_t>(c)];
                uva[c] = present(v) ? v : 0.0f;
            }
            out += fortran_format::write("(4F10.1,3ES11.3)",
                                         {o.td.HRX[ri].FRXSTN, md.XRX[ri], md.YRX[ri], md.ZRX[ri], uva[0], uva[1],
                                          uva[2]})
                       .value_or("") +
                   "\n";
        }
    }
    status = put_file(o, sDatFile, out);
    if (status != 0) return;
    log_file::logtext("Finished writing data to TecPlot data file.");
}

// ---------------------------------------------------------------- dispatch

void selectoutputformats(bool& bAmr, bool& bAvg, bool& bDat, bool& bIvx, bool& bCsv, int32_t& icancel) {
    // The flags are both input and output: they preset the check boxes and are changed only when
    // the user leaves with Continue. Cancel sets icancel to 1 and leaves them as they were.
    icancel = 0;
    log_file::inqwinterror("SelectOutputFormats 524");
    kit::WDialogLoad("quola", 101);
    log_file::inqwinterror("SelectOutputFormats 528");
    // choice and ids are matched by position, and the order differs from that of the dialog, so an
    // entry must be added or moved in both arrays together.
    bool* const choice[5] = {&bAmr, &bAvg, &bDat, &bIvx, &bCsv};
    static constexpr int ids[5] = {1003, 1001, 1004, 1002, 1005};
    for (int k = 0; k < 5; ++k) kit::WDialogPutCheckBox(ids[k], intlog(*choice[k]));
    log_file::inqwinterror("SelectOutputFormats 536");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    log_file::inqwinterror("SelectOutputFormats 540");
    // The exit code is the id of the button: 1041 is Continue and 1042 is Cancel, as registered at
    // the top.
    const int32_t exit = kit::WInfoDialog(1);
    if (exit == 1041) {
        for (int k = 0; k < 5; ++k) {
            int32_t state = 0;
            kit::WDialogGetCheckBox(ids[k], state);
            // A box whose state could not be read keeps its earlier value. The states are read
            // before the dialog is unloaded below.
            if (kit::InfoError(1) == 0) *choice[k] = logint(state);
        }
    } else if (exit == 1042) {
        icancel = 1;
    }
    kit::WDialogUnload();
    log_file::inqwinterror("SelectOutputFormats 569");
}

namespace {

// The files of a set as the window's line names them; a long list names the
// model's base once, the files after the first by what follows it (".chn",
// "T.csv").
std::string written_names(const std::vector<file_rewrite::file_text>& set, const std::string& sBase) {
    // Reached when the run had only outdated CSV files to delete, so there is a result to tell but
    // no name to list.
    if (set.empty()) return "no file held a value";
    std::vector<std::string> names;
    std::size_t n = 0;
    for (const file_rewrite::file_text& f : set) {
        names.push_back(file_name_part(f.sPath));
        // The extra 2 stands for the comma and blank between names.
        n += names.back().size() + 2;
    }
    std::string sNames = names[0];
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Shortens only when the names together pass 70 characters. With base "m1", "m1.chn"
        // becomes ".chn", while "12.TX" does not start with the base and stays whole. The first
        // name is never cut, so the base can still be read from it.
        const bool bShort = n > 70 && !sBase.empty() && names[i].starts_with(sBase);
        sNames += ", " + (bShort ? names[i].substr(sBase.size()) : names[i]);
    }
    return sNames;
}

}  // namespace

void puttemdata(const m1d_data::model& md, modelling::tem_data::data& td, format_choices& c,
                const std::string& sModFile, int32_t& status, std::string& sOutcome) {
    // Runs the whole output step: name, formats, gathering, writing, deletion, log. sOutcome gets
    // one sentence for the user on each way out. status is 1 when the user cancels or the model's
    // counts are refused, and 2 when writing the set fails.
    status = 0;
    sOutcome.clear();
    log_file::logtext_reset();
    // A model never named asks where its outputs go rather than writing
    // files named by their extensions alone.
    std::string sName = sModFile;
    if (str_util::is_blank(sName)) {
        kit::WSelectFile("QUOLA model files|*.in;*.mod|", 15, sName, "Save QUOLA model and data files");
        if (kit::WInfoDialog(4) != 1) {
            sOutcome = "No data files written: no file name was chosen.";
            status = 1;
            return;
        }
    }
    // All output names come from this base with a new ending, except the .TX file, which takes
    // only its directory from it.
    const std::string base = base_name(sName);
    int32_t icancel = 0;
    // The flags belong to the caller, so the dialog opens with the earlier choices and the new
    // ones remain for the next run.
    selectoutputformats(c.bwrite_amr, c.bwrite_avg, c.bwrite_dat, c.bwrite_ivx, c.bwrite_csv, icancel);
    if (icancel != 0) {
        sOutcome = "No data files written: the choice of output formats was cancelled.";
        status = 1;
        return;
    }
    // The files of one run are one result: they are written together, or
    // none of them replaces what an earlier run left.
    std::vector<file_rewrite::file_text> set;
    // Passing the set switches put_file and log_saved to queueing; from here to rewrite_files the
    // writers change nothing on disk.
    output o{md, td, &set};
    // False when the run stops at a file (then none is written).
    const bool bGathered = [&] {
        // Since put_file returns 0 while queueing, a writer can fail here only on its check of the
        // counts.
        if (c.bwrite_avg) {
            writeavg(o, base + ".avg", status);
            if (status != 0) return false;
        }
        if (c.bwrite_amr) writeamr(o, base + ".tem", status);
        if (c.bwrite_ivx) {
            writeivx(o, base + ".ivx", status);
            if (status != 0) return false;
        }
        if (c.bwrite_csv) {
            // writesrf changes the path it is given, so it gets a copy of its own.
            std::string s = base + ".csv";
            writesrf(o, s, status);
        }
        if (c.bwrite_dat) writetecplotdat(o, base + ".dat", status);
        return true;
    }();
    if (!bGathered) {
        sOutcome = "No data files written: the data could not be written (see the error box).";
        return;
    }
    // removed is tested as well: a CSV run without a single value queues no file but has old ones
    // to delete, and must not be taken for a run without a chosen format.
    if (set.empty() && o.removed.empty()) {
        sOutcome = "No data files written: no output format was chosen.";
        return;
    }
    if (!set.empty()) {
        int32_t iFailed = -1;
        std::string sError;
        if (file_rewrite::rewrite_files(set, iFailed, sError) != 0) {
            // iFailed starts at -1, and a negative index falls back to the first file; the size
            // check below keeps the lookup inside the set.
            const auto i = static_cast<std::size_t>(std::max(iFailed, 0));
            const std::string sFailed = i < set.size() ? set[i].sPath : base;
            report({"Error writing file " + sFailed, sError, "None of the output files of this run was written."});
            sOutcome = "No data files written: " + file_name_part(sFailed) + " could not be written.";
            status = 2;
            return;
        }
    }
    // An older file of a kind this run has no value for goes once the new
    // files are in place.
    for (const std::string& sPath : o.removed) std::remove(sPath.c_str());
    // Now that the files are in place, the lines held back by log_saved go to the log in the order
    // the writers ran.
    for (const std::string& sLine : o.saved) log_file::logtext(sLine);
    log_file::logtext(" ");
    log_file::logtext("Data output complete.");
    sOutcome = "Data output complete: " + written_names(set, file_name_part(base)) + ".";
}

}  // namespace quola_output
