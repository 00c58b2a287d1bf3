// The suite's text files as users' editors save them, through every reader:
// UTF-8 with a byte-order mark, UTF-16 with one (little- and big-endian),
// Latin-1 names, CR or CR LF line ends and tabs around "=" read as the plain
// file does; UTF-16 saved without its mark is refused, the message naming the
// file, never read as an empty file or as the defaults. And a file a program
// rewrites keeps its encoding: Kaspero's &New reads the 20 m loop of a
// UTF-16 survey file, and Veltris's update of that file is UTF-16 whole.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../program_fixture.h"
#include "common/missing_value.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "data_files/mde_file.h"
#include "data_files/q_file.h"
#include "data_files/stn_file.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/m1d_file.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_model.h"
#include "review_app/avg_file.h"
#include "review_app/mde_file.h"
#include "review_app/q_file.h"
#include "review_plots/cft_data.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "sections/ipm_file.h"
#include "sections/m1d_file.h"
#include "sections/mde_file.h"
#include "sections/mtm_file.h"
#include "sections/reset_all.h"
#include "sections/stn_file.h"
#include "sections/store.h"
#include "slicing/zmap_data.h"
#include "soundings_table.h"
#include "tests/programs/program_files.h"
#include "tests/support/front_end/reset_all.h"
#include "tests/support/review_app/reset_all.h"

namespace {

using program_files::utf16;

namespace fs = std::filesystem;

// ---- the encodings, made here from the plain text independently of the suite ----

const std::string kNameUtf8 = "M\xC3\xBCller";  // "Müller"
// In Latin-1 the ü is the single byte FC, where UTF-8 has the pair C3 BC. FC followed by an "l" is
// not valid UTF-8, so these bytes cannot be mistaken for the UTF-8 name.
const std::string kNameLatin1 = "M\xFCller";

// After each replacement the search goes on behind the inserted text, so a replacement that
// contains what it replaces is not found again: "\n" to "\r\n" and "=" to "\t=\t" would loop
// without end otherwise. from must not be empty, as an empty string is found at each position.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

// One way of saving a file. bytes turns the plain UTF-8 text of a fixture into what lies on disk;
// the two flags choose what the sweep expects: by default the values of the plain file, with
// latin1 the same values with the name in Latin-1 bytes, with refused no values and a message
// naming the file.
struct encoding {
    const char* what;
    std::function<std::string(const std::string&)> bytes;
    bool refused = false;
    bool latin1 = false;  // the names read are the Latin-1 bytes
};

// The arguments of utf16 after the text are big-endian and with-mark. The transformations work on
// the whole text, so a fixture without the name or without "=" is simply the plain file again in
// those cases. A new encoding needs just an entry here, since the sweep runs the table against
// each reader.
const std::vector<encoding> kEncodings{
    {"UTF-8 with a byte-order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
    {"UTF-16 LE with a byte-order mark", [](const std::string& t) { return utf16(t, false, true); }},
    {"UTF-16 BE with a byte-order mark", [](const std::string& t) { return utf16(t, true, true); }},
    {"Latin-1 names and comments", [](const std::string& t) { return replaced(t, kNameUtf8, kNameLatin1); }, false,
     true},
    {"CR LF line ends", [](const std::string& t) { return replaced(t, "\n", "\r\n"); }},
    {"CR line ends", [](const std::string& t) { return replaced(t, "\n", "\r"); }},
    {"tabs around =", [](const std::string& t) { return replaced(t, "=", "\t=\t"); }},
    {"UTF-16 LE without a mark", [](const std::string& t) { return utf16(t, false, false); }, true},
    {"UTF-16 BE without a mark", [](const std::string& t) { return utf16(t, true, false); }, true},
};

// ---- what each reader read, as text to compare ----

std::string num(double v) {
    // Nine significant digits tell any two different float values apart, so a changed
    // single-precision value shows in the text. Doubles that differ only beyond the ninth digit
    // compare as equal. The longest result, sign and three-digit exponent included, is well below
    // 32 characters.
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// Puts the count first, then station and windows, so a lost sounding, a lost window and a changed
// value each alter the text. One sounding at station 100 with 25 at centre 0.5 and 12 at centre 2
// gives "1 soundings: 100[0.5=25 2=12 ]".
std::string of(const soundings_table::soundings& s) {
    std::string out = std::to_string(s.size()) + " soundings:";
    for (const auto& x : s) {
        out += " " + num(x.station) + "[";
        for (const auto& [c, v] : x.windows) out += num(c) + "=" + num(v) + " ";
        out += "]";
    }
    return out;
}

// The first n values of v, each followed by a space: 20 and 20 with n = 2 give "20 20 ". The size
// of v caps n, so a reader that reports a larger count than it stored yields a shorter text, not a
// read past the end; n of 0 or less gives "".
template <class V>
std::string first(const V& v, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(v.size()); ++i) out += num(v[static_cast<std::size_t>(i)]) + " ";
    return out;
}

// One case of the sweep: a file, its plain text and the call that reads it. The empty string
// stands for failure, so read must return something non-empty after a good read; the values it
// puts in its text are the ones the sweep can see go wrong.
struct reader {
    const char* what;
    prg::id program;
    // Also the name the refusal message has to contain.
    std::string file;
    std::string text;                                      // plain UTF-8; kNameUtf8 where a name is
    // Written as they are in each case, so that only the encoding of the main file varies.
    std::vector<std::pair<std::string, std::string>> beside;  // plain files it also reads
    // What was read ("" when nothing was: the file refused or unreadable).
    std::function<std::string(std::string path, const log_file::report_to& say)> read;
};

// The name stands both in a free line and in a quoted value, so a non-ASCII character passes
// through the part a reader skips and the part it keeps. The same text serves the survey readers
// and, further down, the survey file rewrites.
const std::string kSurvey = "Survey notes of " + kNameUtf8 +
                            "\n$ Job.Name = \"" + kNameUtf8 + "\"\n$ Survey.Array = INL\n$ Tx.Length = 20,20 m\n"
                            "$ Tx.Freq = 25\n$ Line.Name = \"5\"\n";

// These values live at namespace level, not in an object of the reader, which is why run() calls
// mdp_initialize before each read. Lengths 20 and 20 with frequency 25 give the name followed by "
// 20 20 25".
std::string survey_md() {
    return mdp_data::MdJob.sName + " " + first(mdp_data::MdTx.fLength, 2) + num(mdp_data::MdTx.fFreq);
}

// Three data rows make two soundings of unequal length: station 100 has windows 0.1 and 0.2,
// station 200 has 0.1 alone. A line end misread in the data therefore changes the count or the
// windows and not just one number.
const std::string kAvg = "\\ crew " + kNameUtf8 + "\n$ Job.Name = \"" + kNameUtf8 +
                         "\"\n$ Line.Name = L1\n$ Survey.Array = INL\n$ Tx.VkrStn = 1\n$ Tx.Freq = 25\n"
                         "$ Tx.Amp = 1\n$ Rx.Area = 1000\n$ Rx.Cmp = Hz\n$ Stn.VkrBeg = 0\n$ Stn.VkrInc = 1\n"
                         "$ Stn.Beg = 0\n$ Stn.Inc = 1\nTWIN.CENTER DBDT.MAG RX.VKRSTN\n0.1 25 100\n0.2 12 100\n"
                         "0.1 30 200\n";

// Has neither the name nor "=", so the Latin-1 and tab cases read this text unchanged; the line
// ends, the marks and UTF-16 are what test the station readers.
const std::string kStn = "Station, Easting, Northing, Elevation\n100, 5100, 10100, 250\n300, 5300, 10100, 240\n";

// One fixed-width record of 2, 8, 8 and 12 characters. Type 2, station 100, centre 0.1 and value
// 25 give " 2   100.0   0.100       25.00". The widths are minimums, so a larger number would push
// the later columns to the right.
std::string q_rec(int type, double station, double centre, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d%8.1f%8.3f%12.2f\n", type, station, centre, value);
    return buf;
}
const std::string kQ = "Line 10 raw data of " + kNameUtf8 + "\ndBz/dt magnitude uV/A\nIIX STN TIME VALUE\n" +
                       q_rec(2, 100, 0.1, 25) + q_rec(2, 100, 0.2, 12) + q_rec(2, 200, 0.1, 30) + "9999.0\n";

// NumStn=2 and NumTW=2 go with the four data rows, two windows for each of two stations; change
// them together. The text is used again as the companion of the model file and as both target and
// source of the control file's rewrite.
const std::string kIvx = "&KASPERO\nJobName='" + kNameUtf8 +
                         "'\nSurveyType='In-Loop',TEMUnits='nV/Am2',LengthUnits='m'\nXTxLength=20,YTxLength=20\n"
                         "TxFreq=25\nNumStn=2,NumTW=2\n/\n"
                         "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr\n"
                         "100,5000,10000,250,100,100,0.1,0.05,10,3\n100,5000,10000,250,100,100,0.2,0.1,5,3\n"
                         "200,5020,10000,251,200,200,0.1,0.05,12,3\n200,5020,10000,251,200,200,0.2,0.1,6,3\n";

// Stations 100 and 200, their positions and the first Zinv of each (250 and 251) agree with kIvx,
// because one reader loads this model into the soundings of that control file. Each station has
// two rows, 20 apart in Zinv.
const std::string kM1d = "Station,RxStn,TxStn,East,North,Zinv,ResInv\n\"From " + kNameUtf8 +
                         "\"\n100,100,100,5000,10000,250,100\n100,100,100,5000,10000,230,10\n"
                         "200,200,200,5020,10000,251,120\n200,200,200,5020,10000,231,12\n";

std::string text_of(const std::string& path) { return program_files::read(path); }
std::string data_file(const std::string& rel) { return text_of(std::string(TEM_TEST_DATA_DIR) + "/" + rel); }

// The first n lines of a text.
std::string head(const std::string& text, int n) {
    // Each pass finds the next line end after the last one: for "a\nb\nc\n" and n = 2, p goes to
    // 1, then 3, and "a\nb\n" comes back. A text with fewer lines is returned whole. It expects n
    // of at least 1 and a first line that is not empty. The AMIRA fixture uses it to keep nine
    // lines, whose first is then swapped for one with the name.
    std::size_t p = 0;
    for (int i = 0; i < n && p != std::string::npos; ++i) p = text.find('\n', p + 1);
    return p == std::string::npos ? text : text.substr(0, p + 1);
}

// The column count, the column positions and the pixel values, shared by the readers whose result
// ends up in mod_data, so that the .m1d, .mtm and .ipm cases are compared on the same terms.
std::string pantero_section(const sections::store& S) {
    const auto& m = S.mod_data;
    return std::to_string(m.NM) + " columns " + first(m.FSM, m.NM) + "| " + first(m.FRPM, m.NPXL);
}

// Reads one file through the list that zmap_data_read takes. A status other than 0 and a read that
// found no station both count as nothing read. It takes no reporter; for these cases run() gathers
// what was said from the boxes and the log area.
std::string lumdra_store(const std::string& path) {
    slicing::zmap_data::store Z;
    int32_t ist = 0;
    slicing::zmap_data_read(Z, 1, {path}, ist);
    if (ist != 0 || Z.NStn < 1) return "";
    std::string out = std::to_string(Z.NStn) + " stations " + std::to_string(Z.NPM) + " pixels:";
    // rpix counts pixels from 1, hence the loop from 1 up to and including NPM.
    for (int32_t p = 1; p <= Z.NPM; ++p) out += " " + num(Z.rpix(p));
    return out;
}

// The table of the sweep. Each entry builds its stores inside the lambda, so nothing in them
// passes from one encoding to the next, and turns any failing status into "". Fixtures taken from
// the test data folder are read anew at each call. To cover another reader, add an entry whose
// text holds values that would differ if the file were misread.
std::vector<reader> readers() {
    using say_t = const log_file::report_to&;
    return {
        {"Kaspero's survey file", prg::id::kaspero, "l.mde", kSurvey, {},
         [](std::string p, say_t say) -> std::string {
             ivx_data::control_file cf;
             tmp_data::first_pass fp;
             if (mde_file::mde_read(cf, fp, p, say) != 0) return "";
             // Takes values from the shared survey data and from the control file, since the one
             // read fills both.
             return survey_md() + " " + cf.JobName + " " + num(cf.XTxLength) + " " + num(cf.TxFreq);
         }},
        {"Veltris's survey file", prg::id::veltris, "l.mde", kSurvey, {},
         [](std::string p, say_t) -> std::string {
             return review_app::mde_file::mde_read(p) != 0 ? std::string() : survey_md();
         }},
        {"Pantero's survey and settings file", prg::id::pantero, "l.mde",
         kSurvey + "$PANTERO: XScale = 5000\n$PANTERO: BrgLeft = W\n", {},
         [](std::string p, say_t say) -> std::string {
             sections::store S;
             if (sections::mde_file::mde_read(S, p, say) != 0) return "";
             // The scale and the left bearing come from the $PANTERO lines added to kSurvey, so
             // the settings are compared along with the survey lines.
             return survey_md() + " " + num(S.plt_limits.FXSCALE) + " " + S.plt_text.SBRGLEFT;
         }},
        {"Kaspero's .avg", prg::id::kaspero, "l.avg", kAvg, {},
         [](std::string p, say_t say) -> std::string {
             // Two passes over the same file: avg_count fills fp and kept, which avg_read then
             // needs, along with the first entry of the line list. The early returns keep that
             // order, so CLineList[0] is used only after a count that succeeded.
             tmp_data::first_pass fp;
             avg_file::kept_file kept;
             if (avg_file::avg_count(fp, kept, p, say) != 0) return "";
             ivx_data::control_file cf;
             // The records must be there before the second pass fills them. The number is fixed
             // here, whereas the .q case takes it from its first pass.
             if (ivx_data::ivx_allocate_htrn(cf, 8) != 0) return "";
             if (avg_file::avg_read(cf, fp, kept, p, fp.CLineList[0], say) != 0) return "";
             return of(soundings_table::of_sounding_records(cf)) + " " + mdp_data::MdJob.sName;
         }},
        {"Veltris's .avg", prg::id::veltris, "l.avg", kAvg, {},
         [](std::string p, say_t say) -> std::string {
             review_plots::review_store rs = review_plots::fresh_store();
             if (review_app::avg_file::avg_read(rs, p, say) != 0) return "";
             return of(soundings_table::of_review_store(rs.tmd_data, true)) + " " + mdp_data::MdJob.sName;
         }},
        {"Kaspero's .q", prg::id::kaspero, "l.q", kQ, {},
         [](std::string p, say_t say) -> std::string {
             tmp_data::first_pass fp;
             q_file::kept_file kept;
             // kQ says nothing of the receiver area, so it is given here, ahead of the first pass;
             // 1000 is also the Rx.Area of kAvg.
             fp.fRxArea = {1000.0f, 1000.0f, 1000.0f};
             if (q_file::q_count(fp, kept, p, say) != 0) return "";
             ivx_data::control_file cf;
             if (ivx_data::ivx_allocate_htrn(cf, fp.hLineList[0].nhtrn[2]) != 0) return "";
             if (q_file::q_read(cf, fp, kept, p, say) != 0) return "";
             return of(soundings_table::of_sounding_records(cf));
         }},
        {"Veltris's .q", prg::id::veltris, "l.q", kQ, {},
         [](std::string p, say_t) -> std::string {
             // Queued inside the reader because run() resets the script just before it calls read;
             // an answer queued earlier would be lost.
             kit::script::dialog(106, {});  // the block's data type confirmed as found
             review_plots::review_store rs = review_plots::fresh_store();
             if (review_app::q_file::q_read(rs, p) != 0) return "";
             return of(soundings_table::of_review_store(rs.tmd_data, false));
         }},
        {"Kaspero's AMIRA file", prg::id::kaspero, "fixed_loop.tem",
         "Fixed-loop line of " + kNameUtf8 + "\n" + head(data_file("front_end/fixed_loop.tem"), 9).substr(
                                                         data_file("front_end/fixed_loop.tem").find('\n') + 1),
         {{"fixed_loop.chn", data_file("front_end/fixed_loop.chn")}},
         [](std::string p, say_t say) -> std::string {
             // The same sequence as for the .avg file, count, allocate, read, after a reset of
             // what amr_file holds outside cf and fp. The .chn file beside it stays plain.
             amr_file::reset();
             ivx_data::control_file cf;
             tmp_data::first_pass fp;
             if (amr_file::amr_count(cf, fp, p, say) != 0) return "";
             if (ivx_data::ivx_allocate_htrn(cf, 16) != 0) return "";
             if (amr_file::amr_read(cf, fp, p, fp.CLineList[0], say) != 0) return "";
             return of(soundings_table::of_sounding_records(cf));
         }},
        {"Kaspero's .stn", prg::id::kaspero, "l.stn", kStn, {},
         [](std::string p, say_t say) -> std::string {
             int32_t n = 0;
             std::vector<double> s, x, y, z;
             float azm = 0, scale = 0;
             if (stn_file::stn_read(p, n, s, x, y, z, azm, scale, say) != 0) return "";
             // Station and all three coordinates are put in the text, so a column shifted or
             // dropped by the encoding shows.
             return first(s, n) + first(x, n) + first(y, n) + first(z, n);
         }},
        {"Veltris's .stn", prg::id::veltris, "l.stn", kStn, {},
         [](std::string p, say_t say) -> std::string {
             review_plots::stn_file::data S;
             if (review_plots::stn_file::stn_read(S, cft_data::data{}, p, 10.0, {90.0f, 0.0f, 0.0f}, 0, true, say) != 0)
                 return "";
             return std::to_string(S.NStn) + " " + first(S.fStnX, S.NStn) + first(S.fStnZ, S.NStn);
         }},
        {"Pantero's .stn", prg::id::pantero, "l.stn", kStn, {},
         [](std::string p, say_t) -> std::string {
             sections::store S;
             if (sections::stn_file::stn_read(S, p, missing_value::FMISSING) != 0) return "";
             return std::to_string(S.stn_file.NSTN) + " " + first(S.stn_file.FSTNX, S.stn_file.NSTN);
         }},
        {"the control file (.ivx)", prg::id::kaspero, "l.ivx", kIvx, {},
         [](std::string p, say_t say) -> std::string {
             ivx_data::control_file cf;
             if (ivx_data::ivx_read(cf, p, say) != 0) return "";
             return cf.JobName + " " + num(cf.XTxLength) + " " + of(soundings_table::of_sounding_records(cf));
         }},
        {"the model file (.m1d) after its control file", prg::id::kaspero, "l.m1d", kM1d, {{"l.ivx", kIvx}},
         [](std::string p, say_t say) -> std::string {
             ivx_data::control_file cf;
             // l.m1d gives l.ivx, the plain file written beside it. The control file has to be
             // read first, as m1d_read works on the same cf; the || stops before the model when
             // that read fails.
             std::string ivx = fs::path(p).replace_extension(".ivx").string();
             if (ivx_data::ivx_read(cf, ivx, say) != 0 || ivx_data::m1d_read(cf, p, say) != 0) return "";
             std::string out;
             // For each sounding the layer count, then resistivities and thicknesses, so rows
             // assigned to the wrong station show as well as wrong numbers.
             for (int32_t i = 0; i < cf.NTrn; ++i) {
                 const auto& h = cf.hTrn[static_cast<std::size_t>(i)];
                 out += std::to_string(h.NLAYER) + ": " + first(h.FRES, h.NLAYER) + first(h.FTHK, h.NLAYER);
             }
             return out;
         }},
        {"Pantero's .m1d", prg::id::pantero, "l.m1d", kM1d, {},
         [](std::string p, say_t say) -> std::string {
             sections::store S;
             int32_t st = 0;
             sections::m1d_file::m1d_read(S, p, st, say);
             return st != 0 ? std::string() : pantero_section(S);
         }},
        {"Lumdra's .m1d", prg::id::lumdra, "l.m1d", kM1d, {},
         [](std::string p, say_t) -> std::string { return lumdra_store(p); }},
        {"Quola's model (.in)", prg::id::quola, "l.in",
         "&QUOLA\nProject='" + kNameUtf8 + "',Line='5'\nNLayer=2\nLayerRES(1)=100, LayerTHK(1)=20\n"
                                          "LayerRES(2)=10\nTxDX=20, TxDY=20\nNTimes=1, RxArea=100\n"
                                          "WTime(1)=0.1, WWidth(1)=0.02\nNRx=1\nSRx(1)=1, XRx(1)=0, YRx(1)=0, ZRx(1)=0\n/\n",
         {},
         [](std::string p, say_t say) -> std::string {
             m1d_data::model md;
             int32_t st = 0;
             quola_model::read_quola_model(p, md, st, say);
             if (st != 0) return "";
             // Two resistivities but one thickness, as the fixture gives LayerTHK(1) only. The
             // name comes back through PROJECT, which makes the Latin-1 case differ from the plain
             // one.
             return md.PROJECT + " " + std::to_string(md.NLAYER) + " " + first(md.LAYERRES, 2) + first(md.LAYERTHK, 1) +
                    num(md.TXDX) + " " + num(md.WTIME[0]) + " " + std::to_string(md.NRX);
         }},
        {"Pantero's configuration (pantero.cfg)", prg::id::pantero, "pantero.cfg",
         "! settings of " + kNameUtf8 + "\n$PANTERO: PageUnits = cm\n$PANTERO: GSClrBar = no\n", {},
         [](std::string, say_t) -> std::string {
             // The path is not used: cfg_read is given none and has to find the file by itself, so
             // the name pantero.cfg in this entry cannot be changed freely.
             sections::store S;
             int32_t st = 0;
             sections::mde_file::cfg_read(S, st);
             if (st != 0) return "";
             return std::to_string(S.surfer_cfg.IPAGEUNIT) + " " + std::to_string(S.gs_cfg.BGSCLRBAR);
         }},
        {"Pantero's .mtm", prg::id::pantero, "grid3x4.mtm",
         replaced(data_file("sections/grid3x4.mtm"), "Station,East", kNameUtf8 + ": Station,East"),
         {{"grid3x4.mtd", data_file("sections/grid3x4.mtd")}},
         [](std::string p, say_t say) -> std::string {
             sections::store S;
             int32_t st = 0;
             sections::mtm_file::mtm_read(S, p, st, say);
             return st != 0 ? std::string() : pantero_section(S);
         }},
        {"Lumdra's .mtm", prg::id::lumdra, "grid.mtm", replaced(data_file("slicing/grid.mtm"), "slicing test", kNameUtf8),
         {{"grid.mtd", data_file("slicing/grid.mtd")}},
         [](std::string p, say_t) -> std::string { return lumdra_store(p); }},
        {"Pantero's .ipm", prg::id::pantero, "section.ipm", data_file("slicing/section.ipm"),
         {{"section.ipd", data_file("slicing/section.ipd")}},
         [](std::string p, say_t say) -> std::string {
             sections::store S;
             int32_t st = 0;
             sections::ipm_file::ipm_read(S, p, -1.0E30f, 1.0E30f, st, say);
             return st != 0 ? std::string() : pantero_section(S);
         }},
        {"Lumdra's .ipm", prg::id::lumdra, "section.ipm", data_file("slicing/section.ipm"),
         {{"section.ipd", data_file("slicing/section.ipd")}},
         [](std::string p, say_t) -> std::string { return lumdra_store(p); }},
        {"Pantero's .dsk", prg::id::pantero, "mesh.dsk",
         replaced(data_file("sections/mesh3x4.dsk"), "Line 7 survey", "Line 7 of " + kNameUtf8), {},
         [](std::string p, say_t) -> std::string {
             sections::store S;
             int32_t st = 0;
             sections::ipm_file::dsk_read(S, p, st);
             const auto& D = S.ipm_file.DASKO;
             return st != 0 ? std::string() : D.ARRAY + " " + D.HEADER[3] + " " + num(D.DIPOLELENGTH) + " " + num(D.CRMIN);
         }},
        {"Lumdra's CSV model", prg::id::lumdra, "model.csv", "! of " + kNameUtf8 + "\n" + data_file("slicing/model.csv"),
         {},
         [](std::string p, say_t) -> std::string { return lumdra_store(p); }},
        {"the colour table (cftable.clr)", prg::id::veltris, "cftable.clr",
         "ColorMap of " + kNameUtf8 + "\n! percent, red, green, blue\n0, 0, 0, 255\n50, 0, 255, 0\n100, 255, 0, 0\n", {},
         [](std::string p, say_t say) -> std::string {
             cft_data::data S;
             int32_t e = 0;
             cft_data::cft_read(S, p, e, say);
             if (e != 0) return "";
             std::string out;
             // 0, 50 and 100 are rows of the table; 25 lies between two of them, so the look-up
             // between rows is compared too.
             for (float x : {0.0f, 25.0f, 50.0f, 100.0f}) {
                 int32_t r = 0, g = 0, b = 0;
                 cft_data::cft_get(S, x, r, g, b);
                 out += std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + " ";
             }
             return out;
         }},
    };
}

// Runs the readers and writers in this process, in the folder dir_ of the base fixture. Much of
// what they touch is shared by the whole process, so the tests put it back to a known state before
// each single read or rewrite.
class EncodingSweep : public program_test::ProgramTest {
protected:
    void SetUp() override { enter(prg::id::test, "encoding_sweep"); }
    void TearDown() override { leave(); }

    // What one read gave: values is what the reader returned, empty when it refused, and said
    // serves both to check the refusal and to explain a failed comparison.
    struct run_result {
        std::string values;
        std::string said;  // every message, box and line of the log area, one after another
    };
    // One read from a clean start: empty folder, companions, the file in the given bytes, the
    // program's identity, the resets, then the reader. The plain and the encoded runs both come
    // through here, so their results differ by the bytes alone.
    run_result run(const reader& r, const std::string& bytes) {
        // Files left by the case before, such as an l.ivx or a .chn, could otherwise be picked up
        // by this one.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        for (const auto& [name, text] : r.beside) write(name, text);
        const std::string p = write(r.file, bytes);
        prg::set(r.program);
        kit::script::reset();
        log_file::reset();
        front_end::reset_all();
        review_app::reset_all();
        sections::store S;
        (void)sections::reset_all(S);
        // Comes last of the resets, directly before the read, because survey_md() and the .avg
        // cases take their values from mdp_data.
        int32_t e = 0;
        mdp_data::mdp_initialize(e);
        run_result out;
        // Captures out by reference, so the reader may call it only while run() is active. A
        // message of several lines is stored with a line end after each.
        const log_file::report_to say = [&out](const log_file::message& m) {
            for (const auto& l : m.lines) out.said += l + "\n";
        };
        // A reader may end the run instead of returning a status. That counts as nothing read,
        // while what was said up to then is kept and can still satisfy the check for the refusal.
        try {
            out.values = r.read(p, say);
        } catch (const run_ended&) {
            out.values.clear();
        }
        for (const auto& b : boxes()) out.said += b + "\n";
        // Bounded by the smaller of the line count and the buffer limit, so a count beyond the
        // limit does not index past it.
        for (int32_t i = 0; i < std::min<int32_t>(log_file::NTextBuffer, log_file::MTextBuffer); ++i)
            out.said += log_file::sTextBuffer[static_cast<std::size_t>(i)] + "\n";
        return out;
    }
};

// The plain file sets the standard for each reader, so no expected numbers are written down here:
// the test shows that encodings agree with the plain read, not that the plain read is right.
TEST_F(EncodingSweep, EveryReaderReadsEveryEncodingAsThePlainFileOrRefusesItByName) {
    for (const reader& r : readers()) {
        const run_result plain = run(r, r.text);
        // Without this a reader that returns nothing at all would pass: "" would equal "" in the
        // accepted encodings. It stops the test, since the comparisons below mean nothing without
        // a standard.
        ASSERT_FALSE(plain.values.empty()) << r.what << " reads nothing of its plain fixture:\n" << plain.said;
        for (const encoding& e : kEncodings) {
            SCOPED_TRACE(std::string(r.what) + ", " + e.what);
            const run_result got = run(r, e.bytes(r.text));
            if (e.refused) {
                // Both halves are needed: an empty result alone could be a file silently taken as
                // empty, and a message alone could go with defaults used in its place. For the
                // survey file the text looked for is "l.mde is UTF-16 (Unicode) text".
                EXPECT_EQ(got.values, "") << "read as if there were nothing wrong";
                EXPECT_NE(got.said.find(r.file + " is UTF-16 (Unicode) text"), std::string::npos) << got.said;
            } else {
                // For Latin-1 the bytes are expected to come through as they were in the file, not
                // converted to UTF-8, so the name is swapped in the expected text. Where the
                // values hold no name the swap changes nothing.
                EXPECT_EQ(got.values, e.latin1 ? replaced(plain.values, kNameUtf8, kNameLatin1) : plain.values)
                    << got.said;
            }
        }
    }
}

// ---- the writers that rewrite a file the user keeps ----

// The UTF-8 of UTF-16 text without its mark (characters below U+10000).
std::string from_utf16(const std::string& b, bool big) {
    std::string out;
    // Goes two bytes at a time; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        // The casts matter: where char is signed, FC would turn into a negative number and fill
        // the upper bits of u.
        const unsigned hi = static_cast<unsigned char>(b[i + (big ? 0 : 1)]), lo = static_cast<unsigned char>(b[i + (big ? 1 : 0)]);
        const unsigned u = (hi << 8) | lo;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // Two bytes, for example ü, U+00FC: C0 | 3 = C3 and 80 | 3C = BC.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes, for example the euro sign, U+20AC: E0 | 2 = E2, 80 | 2 = 82 and 80 | 2C
            // = AC.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The clock times a rewrite stamps in are no part of what is compared.
std::string without_times(const std::string& s) {
    // "9:05" and "10:15:30" both become "hh:mm", so neither the width of the hour nor the seconds
    // matter. The pattern is not tied to a stamp: any digits of this form in the text are masked.
    return std::regex_replace(s, std::regex("[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?"), "hh:mm");
}

// One rewrite to test: the file that is there before, and the call that replaces it. The status 0
// means written.
struct writer {
    const char* what;
    prg::id program;
    std::string file;
    std::string text;   // the file there before, plain UTF-8
    // Decides what is expected for UTF-16 without its mark: lines that cannot be read cannot be
    // carried over, so true means refusal and an untouched file, false means a new plain file.
    bool carries_lines;  // the rewrite keeps lines of the file it replaces
    // Rewrites path; its status.
    std::function<int32_t(const std::string& path, const log_file::report_to& say)> write;
};

std::vector<writer> writers() {
    using say_t = const log_file::report_to&;
    return {
        {"Veltris's .mde update", prg::id::veltris, "l.mde", kSurvey, true,
         [](const std::string& p, say_t) {
             review_plots::review_store rs = review_plots::fresh_store();
             // Has to be queued before mde_update, which asks while it runs; rewrite() has reset
             // the script just before this call.
             kit::script::box(kit::answer_ok);  // update it
             int32_t st = 0;
             review_app::mde_file::mde_update(rs, p, st);
             return st;
         }},
        {"Pantero's .mde update", prg::id::pantero, "l.mde", kSurvey + "$PANTERO: XScale = 5000\n", true,
         [](const std::string& p, say_t) {
             sections::store S;
             int32_t st = 0;
             sections::mde_file::mde_update(S, p, st, false);
             return st;
         }},
        {"the control file's rewrite", prg::id::kaspero, "l.ivx", kIvx, false,
         [](const std::string& p, say_t say) {
             // The data come from a plain copy under another name, so the file at p, in whatever
             // encoding, matters to the writer alone and a failure cannot come from reading it.
             const std::string src = fs::path(p).replace_filename("source.ivx").string();
             std::ofstream(src, std::ios::binary) << kIvx;
             ivx_data::control_file cf;
             std::string s = src;
             // 9 is a status of the test's own: a source that fails to load must not look like a
             // good rewrite.
             if (ivx_data::ivx_read(cf, s, say) != 0) return 9;
             return ivx_data::ivx_write(cf, p, say);
         }},
        {"Quola's model save", prg::id::quola, "l.in",
         "&QUOLA\nProject='" + kNameUtf8 + "',Line='5'\nHeader(1)='by " + kNameUtf8 + "'\nNLayer=2\n"
                                          "LayerRES(1)=100, LayerTHK(1)=20\nLayerRES(2)=10\nTxDX=20, TxDY=20\n/\n",
         false,
         [](const std::string& p, say_t say) {
             // The source repeats the text of the file being replaced, with the name in the
             // project and in a heading line, so that non-ASCII characters have to be written in
             // the target's encoding.
             const std::string src = fs::path(p).replace_filename("source.in").string();
             std::ofstream(src, std::ios::binary) << "&QUOLA\nProject='" + kNameUtf8 + "',Line='5'\nHeader(1)='by " +
                                                         kNameUtf8 + "'\nNLayer=2\nLayerRES(1)=100, LayerTHK(1)=20\n"
                                                                     "LayerRES(2)=10\nTxDX=20, TxDY=20\n/\n";
             m1d_data::model md;
             int32_t st = 0;
             quola_model::read_quola_model(src, md, st, say);
             if (st != 0) return 9;
             std::string target = p;
             quola_model::putquolamodel(md, target, st);
             return st;
         }},
    };
}

// Each rewrite of a file saved with a byte-order mark writes the whole new
// file in that file's encoding, mark and all; one of UTF-16 without its
// mark is left as it is by a rewrite that would carry its lines (refused,
// named) and replaced by plain text by one that carries none.
TEST_F(EncodingSweep, EveryRewriteKeepsTheEncodingOfTheFileItReplaces) {
    // A pair of opposites: bytes encodes the text before the rewrite, text decodes the file after
    // it. A result without the expected mark is returned with "(no mark) " in front, so the
    // comparison fails and the message says why.
    struct marked {
        const char* what;
        std::function<std::string(const std::string&)> bytes, text;
    };
    const std::vector<marked> kMarked{
        {"UTF-8 with a byte-order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; },
         [](const std::string& b) { return b.starts_with("\xEF\xBB\xBF") ? b.substr(3) : "(no mark) " + b; }},
        {"UTF-16 LE with a byte-order mark", [](const std::string& t) { return utf16(t, false, true); },
         [](const std::string& b) { return b.starts_with("\xFF\xFE") ? from_utf16(b.substr(2), false) : "(no mark) " + b; }},
        {"UTF-16 BE with a byte-order mark", [](const std::string& t) { return utf16(t, true, true); },
         [](const std::string& b) { return b.starts_with("\xFE\xFF") ? from_utf16(b.substr(2), true) : "(no mark) " + b; }},
    };
    for (const writer& w : writers()) {
        // One rewrite from a clean start, the counterpart of run(). It adds to said and does not
        // clear it, so the caller empties it between uses.
        auto rewrite = [&](const std::string& before, std::string& said) {
            for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
            const std::string p = write(w.file, before);
            prg::set(w.program);
            kit::script::reset();
            log_file::reset();
            int32_t e = 0;
            mdp_data::mdp_initialize(e);
            const int32_t st = w.write(p, [&said](const log_file::message& m) {
                for (const auto& l : m.lines) said += l + "\n";
            });
            for (const auto& b : boxes()) said += b + "\n";
            return st;
        };
        std::string said;
        // The rewrite of the plain file is the standard for the others; if it fails there is
        // nothing to compare with and the test stops.
        ASSERT_EQ(rewrite(w.text, said), 0) << w.what << "\n" << said;
        const std::string plain = without_times(read(w.file));
        for (const marked& m : kMarked) {
            SCOPED_TRACE(std::string(w.what) + ", " + m.what);
            said.clear();
            EXPECT_EQ(rewrite(m.bytes(w.text), said), 0) << said;
            // Compares the whole decoded file. A single line written as ASCII into a UTF-16 file
            // would decode to other characters and break the equality.
            EXPECT_EQ(without_times(m.text(read(w.file))), plain);
        }
        SCOPED_TRACE(std::string(w.what) + ", UTF-16 without its mark");
        said.clear();
        const std::string unmarked = utf16(w.text, false, false);
        const int32_t st = rewrite(unmarked, said);
        if (w.carries_lines) {
            EXPECT_NE(st, 0);
            // Compared byte for byte, with no times masked: a refused rewrite may not touch the
            // file at all.
            EXPECT_EQ(read(w.file), unmarked);
            EXPECT_NE(said.find(w.file + " is UTF-16"), std::string::npos) << said;
        } else {
            EXPECT_EQ(st, 0) << said;
            // The old content plays no part here, so the result must be what the rewrite of the
            // plain file gave, without a mark or any UTF-16.
            EXPECT_EQ(without_times(read(w.file)), plain);
        }
    }
}

// ---- the programs themselves ----

fs::path program(const char* name) { return fs::path(TEM_BINARY_DIR) / "programs" / name; }

// Runs the built programs as processes of their own, each test in a temporary folder that TearDown
// removes. What a program did is judged from its exit status, its files and rec.txt.
class EncodingRuns : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a string it may write to.
        std::string tmpl = (fs::temp_directory_path() / "encoding_runs.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        // The form with an error code does not throw, so a file that cannot be removed does not
        // fail the test.
        fs::remove_all(dir_, ec);
    }
    // The tests leave .mde out of the list, because they write that file themselves in the
    // encoding under test.
    void copy_example(const std::string& stem, std::initializer_list<const char*> exts) {
        for (const char* ext : exts)
            fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / (stem + ext), dir_ / (stem + ext),
                          fs::copy_options::overwrite_existing);
    }
    int run(const char* name, const std::vector<std::string>& args, const std::string& script) {
        std::vector<std::string> argv = {program(name).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Removed first, so that what a test then reads in rec.txt was written by this run and not
        // by one before it.
        fs::remove(dir_ / "rec.txt");
        return program_files::run_scripted(argv, script, dir_, dir_ / "run.kit", dir_ / "rec.txt");
    }
    std::string read(const std::string& name) const { return program_files::read(dir_ / name); }
    fs::path dir_;
};

// Kaspero's &New over the small-loop line whose survey file an editor saved
// as "Unicode": both control files have the 20 m loop of that file, not the
// 100 m default. Saved without its byte-order mark it is refused by name and
// nothing is built.
TEST_F(EncodingRuns, KasperoNewTakesTheLoopOfAUtf16SurveyFile) {
    copy_example("loop20_line5", {".avg", ".stn"});
    // CR LF line ends go in before the conversion to UTF-16, so both differences from the plain
    // file are met at once.
    const std::string mde =
        replaced(program_files::read(fs::path(TEM_SOURCE_DIR) / "examples" / "loop20_line5.mde"), "\n", "\r\n");
    const std::string kBoth = "dialog 101 exit 1090\ndialog 111 exit 1090\ndialog 108 exit 1090\ndialog 108 exit 1090\n";
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // Binary mode keeps the stream from altering line-end bytes, which would spoil two-byte
        // text; truncation drops the file of the round before.
        std::ofstream(dir_ / "loop20_line5.mde", std::ios::binary | std::ios::trunc) << utf16(mde, big, true);
        const int rc = run("kaspero", {(dir_ / "loop20_line5.avg").string()}, kBoth);
        // Either status is accepted here; the control files checked below decide whether the build
        // was right.
        EXPECT_TRUE(rc == 0 || rc == 2) << rc;
        for (const char* f : {"loop20_line5_25Hz.ivx", "loop20_line5_250Hz.ivx"}) {
            EXPECT_NE(read(f).find("XTxLength=20,YTxLength=20"), std::string::npos) << f << "\n" << read(f).substr(0, 900);
            EXPECT_NE(read(f).find("JobName=\"Small-loop example, three-layer earth\""), std::string::npos) << f;
            // Removed so that the big-endian round cannot pass on files of the little-endian one,
            // and so that their absence after the refused run proves that it built nothing.
            fs::remove(dir_ / f);
        }
        // Kaspero only reads the survey file, so its bytes must be the same after the run.
        EXPECT_EQ(read("loop20_line5.mde"), utf16(mde, big, true));
    }
    std::ofstream(dir_ / "loop20_line5.mde", std::ios::binary | std::ios::trunc) << utf16(mde, false, false);
    // The loop left neither control file in the folder, so one found after this run would have
    // been built from the refused survey file.
    EXPECT_EQ(run("kaspero", {(dir_ / "loop20_line5.avg").string()}, "menu 40005\n"), 1);
    EXPECT_FALSE(fs::exists(dir_ / "loop20_line5_25Hz.ivx") || fs::exists(dir_ / "loop20_line5_250Hz.ivx"));
    const std::string rec = read("rec.txt");
    EXPECT_NE(rec.find("loop20_line5.mde is UTF-16 (Unicode) text, which Kaspero cannot read"), std::string::npos) << rec;
    EXPECT_NE(rec.find("New model build aborted."), std::string::npos) << rec;
    // The log may not claim the file as a source either.
    EXPECT_EQ(read("kaspero.log").find("read from loop20_line5.mde"), std::string::npos);
}

// Veltris's update of a survey file saved as UTF-16 writes the whole file
// in UTF-16, its own records and the lines it keeps alike; saved without its
// mark, the file is refused at the start and left as it is.
TEST_F(EncodingRuns, VeltrisUpdatesAUtf16SurveyFileInUtf16) {
    copy_example("line10_inloop", {".avg", ".stn"});
    const std::string mde =
        replaced(program_files::read(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.mde"), "\n", "\r\n");
    // The same script serves the marked and the unmarked file, so the different outcomes come from
    // the encoding alone.
    const std::string kSave = "dialog 103 exit 1009\nidle\nmenu 40009\n"
                              "dialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009\nbox yes\nidle\nmenu 40011\n";
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::ofstream(dir_ / "line10_inloop.mde", std::ios::binary | std::ios::trunc) << utf16(mde, big, true);
        EXPECT_EQ(run("veltris", {"line10_inloop.avg"}, kSave), 0) << read("rec.txt");
        const std::string got = read("line10_inloop.mde");
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got.substr(0, 2), big ? "\xFE\xFF" : "\xFF\xFE");
        // UTF-16 has two bytes to a unit, so an odd size would show that one-byte text had got in.
        EXPECT_EQ(got.size() % 2, 0u);
        // No line of ASCII among the UTF-16 ones.
        EXPECT_EQ(got.find("Job.Name"), std::string::npos);
        // Looked up without a mark, which may stand only at the start of the file. The lines
        // searched for end in LF directly after their text, so they are found only if the rewrite
        // ends them so, although the file it read had CR LF.
        for (const std::string& line : {std::string("$ Job.Name = \"Synthetic example, four-layer earth\"\n"),
                                        std::string("$ Tx.Length = 100,100 m\n"),
                                        std::string("Survey information of the synthetic example line 10.\n"),
                                        std::string("$Rx.Area = 100\n")})
            EXPECT_NE(got.find(utf16(line, big, false)), std::string::npos) << line;
    }
    std::ofstream(dir_ / "line10_inloop.mde", std::ios::binary | std::ios::trunc) << utf16(mde, false, false);
    // The exit status is left unchecked; the unchanged bytes and the message in rec.txt are what
    // show the refusal.
    run("veltris", {"line10_inloop.avg"}, kSave);
    EXPECT_EQ(read("line10_inloop.mde"), utf16(mde, false, false));
    EXPECT_NE(read("rec.txt").find("line10_inloop.mde is UTF-16 (Unicode) text, which Veltris cannot read"),
              std::string::npos)
        << read("rec.txt");
}

}  // namespace
