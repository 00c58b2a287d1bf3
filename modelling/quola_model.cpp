#include "modelling/quola_model.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <vector>

#include "common/clock_util.h"
#include "common/file_report.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/held_digits.h"
#include "common/log_file.h"
#include "common/namelist.h"
#include "common/prg.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_text.h"

namespace quola_model {

using m1d_data::MXHDR;
using m1d_data::MXLAYER;
using m1d_data::MXRX;
using m1d_data::MXTW;

namespace {

using quola_text::file_name_part;
using quola_text::fmt;
using quola_text::report;
using quola_text::trimmed;

// A value in its format of the model file, widened to every digit it holds:
// a save with nothing changed gives back what the file held (a resistivity
// of 123.4567 ohm-m, a thickness of 80.125 m), not the format's four digits.
std::string held(std::string_view f, float v) { return fmt(held_digits::format_for(v, f), v); }
// General reals: four or five significant digits, more when the value holds them.
std::string gen(float v) { return held("(1P,G10.4E1)", v); }
// Receiver stations and coordinates: one decimal or more.
std::string rxv(float v) { return held("(F10.1)", v); }

// The text after the group as a file writes it: lines end with LF, the last
// one too.
std::string after_group(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r') out += s[i];
        else if (i + 1 >= s.size() || s[i + 1] != '\n') out += '\n';
    }
    if (out.empty() || out.back() != '\n') out += '\n';
    return out;
}

// Before a save replaces the model's file, the file as it first was is kept
// as NAME.$.in (once: a later save leaves that copy alone). Status 0 to go
// on; 2 when it could not be kept (reported, and the file is not replaced).
int32_t keep_first_version(const std::string& sModFile) {
    if (!file_util::file_exists(sModFile) || file_rewrite::read_only(sModFile)) return 0;
    if (file_util::file_exists(file_rewrite::backup_name(sModFile))) return 0;
    std::string sBackup, sError;
    if (file_rewrite::keep_backup(sModFile, sBackup, sError) != 0) {
        report({"ERROR: the first version of " + file_name_part(sModFile) + " could not be kept:", sError,
                "The model was not saved."});
        return 2;
    }
    log_file::logtext("The first version of " + file_name_part(sModFile) + " is kept as " + file_name_part(sBackup));
    return 0;
}

// A save writes the &QUOLA group anew, without the comments the file held
// in it: the file it replaces is kept first, also when a first version was
// kept before (then under the next free name), and the log says so. Status
// as keep_first_version's.
int32_t keep_with_comments(const m1d_data::model& md, const std::string& sModFile) {
    const std::size_t n = md.sGroupComments.size();
    const std::string what = std::to_string(n) + (n == 1 ? " comment line" : " comment lines") + " of the &QUOLA group";
    const std::string are = n == 1 ? " is" : " are";
    if (!file_util::file_exists(sModFile) || file_rewrite::read_only(sModFile)) {
        log_file::logtext("The " + what + " read" + are + " not written into " + file_name_part(sModFile) + ".");
        return 0;
    }
    std::string sBackup, sError;
    if (file_rewrite::keep_backup(sModFile, sBackup, sError) != 0) {
        report({"ERROR: " + file_name_part(sModFile) + " could not be kept before the save, which does not write back",
                "the " + what + ": " + sError, "The model was not saved."});
        return 2;
    }
    log_file::logtext("The " + what + " in " + file_name_part(sModFile) + are +
                      " not written back; the file as it was is kept as " + file_name_part(sBackup));
    return 0;
}

}  // namespace

bool is_save_stamp(std::string_view sLine) { return str_util::trim(sLine).starts_with("From QUOLA v"); }

void putquolamodel(m1d_data::model& md, std::string& sModFile, int32_t& status) {
    status = 0;
    log_file::logtext_reset();
    const clock_util::local_time t = clock_util::now();
    const std::string sDate = clock_util::ddmmyyyy(t);
    const std::string sTime = clock_util::hhmmss(t).substr(0, 5);
    // The stamp takes the first header line when it is blank or an earlier
    // stamp; a line the user wrote there (in the editor, by hand or by
    // another program) is kept.
    if (str_util::is_blank(md.HEADER[0]) || is_save_stamp(md.HEADER[0]))
        md.HEADER[0] = "From QUOLA v" + trimmed(prg::current().sVersn) + "  Date:" + sDate + "  Time:" + sTime;

    sModFile = quola_text::base_name(sModFile) + ".in";
    log_file::logtext(" ");
    log_file::logtext("Saving model parameters in " + file_name_part(sModFile));

    std::string out;
    auto line = [&](const std::string& s) { out += trimmed(s) + "\n"; };
    auto squished = [&](const std::string& s) { out += str_util::str_squish(s) + "\n"; };
    line("&QUOLA");
    line("Project=" + namelist::quote(trimmed(md.PROJECT)) + ",Line=" + namelist::quote(trimmed(md.LINE)));
    for (int i = 0; i < MXHDR; ++i) {
        const std::string& h = md.HEADER[static_cast<std::size_t>(i)];
        if (i == 0 || !str_util::is_blank(h)) line("Header(" + std::to_string(i + 1) + ")=" + namelist::quote(trimmed(h)));
    }
    line("LengthUnits=" + trimmed(md.LENGTHUNITS));
    line("NLayer=" + std::to_string(md.NLAYER));
    const int nl = std::clamp(md.NLAYER, 1, MXLAYER);
    for (int i = 1; i < nl; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string s = fmt("(I2)", i);
        squished("LayerRES(" + s + ")=" + gen(md.LAYERRES[k]) + ", LayerTHK(" + s + ")=" + gen(md.LAYERTHK[k]) +
                 ", LayerMUR(" + s + ")=" + gen(md.LAYERMUR[k]));
    }
    {
        const auto k = static_cast<std::size_t>(nl - 1);
        const std::string s = fmt("(I2)", nl);
        squished(" LayerRES(" + s + ")=" + gen(md.LAYERRES[k]) + ", LayerMUR(" + s + ")=" + gen(md.LAYERMUR[k]));
    }
    // The transmitter's identifier names the AMIRA loop file; it is kept.
    squished(" TxID=" + gen(md.TXID));
    squished(" TxRamp=" + gen(md.TXRAMP) + ", TxFreq=" + gen(md.TXFREQ));
    squished(" TxCX=" + gen(md.TXCX) + ", TxCY=" + gen(md.TXCY));
    squished(" TxDX=" + gen(md.TXDX) + ", TxDY=" + gen(md.TXDY));
    squished(" XAzm=" + held("(F8.1)", md.XAZM));
    squished(" NTimes=" + fmt("(I2)", md.NTIMES) + ", RxArea=" + gen(md.RXAREA));
    for (int i = 1; i <= std::clamp(md.NTIMES, 0, MXTW); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string s = fmt("(I2)", i);
        squished(" WTime(" + s + ")=" + gen(md.WTIME[k]) + ", WWidth(" + s + ")=" + gen(md.WWIDTH[k]) + ", TWBeg(" + s +
                 ")=" + gen(md.TWBEG[k]) + ", TWEnd(" + s + ")=" + gen(md.TWEND[k]));
    }
    squished(" NRx=" + fmt("(I3)", md.NRX));
    for (int i = 1; i <= std::clamp(md.NRX, 0, MXRX); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string s = fmt("(I3)", i);
        squished(" SRx(" + s + ")=" + rxv(md.SRX[k]) + ", XRx(" + s + ")=" + rxv(md.XRX[k]) + ", YRx(" + s + ")=" +
                 rxv(md.YRX[k]) + ", ZRx(" + s + ")=" + rxv(md.ZRX[k]));
    }
    out += "/" + after_group(md.sAfterGroup);

    if (const int32_t ikept = md.sGroupComments.empty() ? keep_first_version(sModFile) : keep_with_comments(md, sModFile);
        ikept != 0) {
        status = ikept;
        return;
    }
    std::string sError;
    // A model file keeps the encoding it has (one a user saved as UTF-16).
    const int32_t ierr = file_rewrite::rewrite_file(sModFile, text_encoding::encoded_like(sModFile, out), sError);
    if (ierr != 0) {
        report({"Error writing file " + trimmed(sModFile), sError});
        status = ierr;
        return;
    }
    md.sGroupComments.clear();
    log_file::logtext("Model output complete.");
}

void getexistingmodel(m1d_data::model& md, std::string& sModFile, int32_t& status, bool bHeld) {
    status = 0;
    std::string sChosen = sModFile;
    kit::WSelectFile("QUOLA model|*.MOD;*.IN|", 10, sChosen, "Select Model-Parameter File");
    if (kit::WInfoDialog(4) == 0) {
        status = 1;
        return;
    }
    file_report::collector problems(trimmed(sChosen));
    read_quola_model(sChosen, md, status, problems.to());
    problems.report(status == 0 ? "The model is loaded."
                                : (bHeld ? "The model read before is kept." : "No model is loaded."));
    if (status == 0) sModFile = sChosen;
}

namespace {

// The model's items of the &QUOLA group.
std::vector<namelist::item> quola_items(m1d_data::model& md, int32_t* pNResListed) {
    return {
        // The texts as the file spells them (names match case-blind): a
        // text cut to its length is named so.
        {"Header", &md.HEADER[0], MXHDR, 128},
        {"Project", &md.PROJECT, 1, 128},
        {"Line", &md.LINE, 1, 16},
        {"LengthUnits", &md.LENGTHUNITS, 1, 2},
        {"TXID", &md.TXID},
        {"TXRAMP", &md.TXRAMP},
        {"TXFREQ", &md.TXFREQ},
        {"TXCX", &md.TXCX},
        {"TXCY", &md.TXCY},
        {"TXDX", &md.TXDX},
        {"TXDY", &md.TXDY},
        {"XAZM", &md.XAZM},
        {"NRX", &md.NRX},
        {"RXAREA", &md.RXAREA},
        {"SRX", md.SRX.data(), MXRX},
        {"XRX", md.XRX.data(), MXRX},
        {"YRX", md.YRX.data(), MXRX},
        {"ZRX", md.ZRX.data(), MXRX},
        {"NTIMES", &md.NTIMES},
        {"WTIME", md.WTIME.data(), MXTW},
        {"WWIDTH", md.WWIDTH.data(), MXTW},
        {"TWBEG", md.TWBEG.data(), MXTW},
        {"TWEND", md.TWEND.data(), MXTW},
        {"NLAYER", &md.NLAYER},
        {"LAYERRES", md.LAYERRES.data(), MXLAYER, 0, true, pNResListed},
        {"LAYERMUR", md.LAYERMUR.data(), MXLAYER},
        {"LAYERTHK", md.LAYERTHK.data(), MXLAYER},
    };
}

// Reads characters of a buffer in place (the text after a bad line).
class text_view : public std::streambuf {
public:
    text_view(char* first, char* last) { setg(first, first, last); }
};

void say(const log_file::report_to& report, std::vector<std::string> lines) {
    report(log_file::message{std::move(lines)});
}

void read_error(const log_file::report_to& report, const std::string& sLine) {
    say(report, {"Read ERROR on line:", str_util::cut(sLine, 128)});
}

// The file's line (1-based) that holds a value, 0 when none shows it as
// read (a value with doubled quotes, a list spread over lines).
int32_t line_holding(const std::string& text, const std::string& value) {
    const std::string part = value.substr(0, 40);
    int32_t n = 1;
    for (std::size_t at = 0; at <= text.size(); ++n) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (std::string_view(text).substr(at, end - at).find(part) != std::string_view::npos) return n;
        at = end + 1;
    }
    return 0;
}

// The texts the user wrote, whose cut would lose words (the length unit is
// known by its first letter: "feet" is read as "fe" and saved as "ft").
bool said_when_cut(const namelist::item& it) {
    return std::holds_alternative<std::string*>(it.pValue) && it.NLength > 0 && it.sName != "LengthUnits";
}

// Each text longer than the model keeps (the lengths of the item table,
// which the editor keeps too) is cut to that, and said: a save would
// otherwise write the shorter one over the file's without a word.
void cut_long_texts(m1d_data::model& md, const std::string& text, const log_file::report_to& report) {
    for (const namelist::item& it : quola_items(md, nullptr)) {
        if (!said_when_cut(it)) continue;
        auto* const* first = std::get_if<std::string*>(&it.pValue);
        for (int32_t k = 0; k < it.NSize; ++k) {
            std::string& v = (*first)[k];
            // Blanks at the end are no text (a save leaves them out).
            v.resize(str_util::trim_right(v).size());
            if (v.size() <= it.NLength) continue;
            const std::string name = it.NSize > 1 ? it.sName + "(" + std::to_string(k + 1) + ")" : it.sName;
            const int32_t iLine = line_holding(text, v);
            say(report, {" WARNING: " + name + (iLine > 0 ? " on line " + std::to_string(iLine) : std::string()) +
                             " holds " + std::to_string(v.size()) + " characters;",
                         " the model keeps its first " + std::to_string(it.NLength) + ", and a save writes those."});
            v.resize(it.NLength);
        }
    }
}

// The reader stops at the first line it cannot take; the user is shown every
// such line. The group is read on from the line after each bad one (into a
// model of no use), as a group of its own: its line is written over the
// text already read, just before that line (the group's own line lies
// before every item, so there is room).
void read_on_after(std::string text, int32_t iBadLine, const log_file::report_to& report) {
    static constexpr std::string_view kGroup = "&QUOLA\n";
    // Where each line starts, as the reader splits them.
    std::vector<std::size_t> starts;
    {
        std::istringstream in(text);
        std::string sRecord;
        for (;;) {
            const auto at = in.tellg();
            if (!record_reader::read_record(in, sRecord)) break;
            starts.push_back(static_cast<std::size_t>(at));
        }
    }
    auto next = static_cast<std::size_t>(iBadLine);  // 0-based: the line after the bad one
    while (next < starts.size() && starts[next] >= kGroup.size()) {
        const std::size_t at = starts[next] - kGroup.size();
        text.replace(at, kGroup.size(), kGroup);
        text_view view(text.data() + at, text.data() + text.size());
        std::istream in(&view);
        m1d_data::model scratch;
        int32_t nListed = 0;
        const namelist::outcome r = namelist::read_group(in, "QUOLA", quola_items(scratch, &nListed));
        if (r.kind == namelist::fault::end_of_file) {
            say(report, {"ERROR: the &QUOLA group is not closed by \"/\":", "the file ends inside it (cut short?)."});
            return;
        }
        // The group's own line is the view's first.
        if (r.status == 0 || r.iLine < 2) return;
        read_error(report, r.sLine);
        next += static_cast<std::size_t>(r.iLine - 1);
    }
}

}  // namespace

void read_quola_model(const std::string& sModFile, m1d_data::model& md, int32_t& status,
                      const log_file::report_to& report) {
    status = 0;
    const std::string sName = file_name_part(sModFile);
    m1d_data::initmodel(md, status);
    kit::WindowClear();
    log_file::logtext(" ");
    log_file::logtext("Reading model parameters from");
    log_file::logtext(trimmed(sModFile));

    // What a run killed while putting its outputs in place left beside the
    // model is finished first: the folder is this run's.
    file_rewrite::tidy(trimmed(sModFile), log_file::shown);
    text_encoding::ifstream file(trimmed(sModFile));
    if (!file.is_open()) {
        if (file.refused()) say(report, text_encoding::refusal(file.kind(), sName));
        else say(report, {"Error opening file " + trimmed(sModFile)});
        status = 1;
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    // How many resistivities the file lists, to tell a layer count that
    // leaves some of them out.
    int32_t NResListed = 0;
    std::istringstream in(text);
    std::vector<namelist::item> items = quola_items(md, &NResListed);
    for (namelist::item& it : items)
        if (said_when_cut(it)) it.NLength = 0;  // read whole: cut_long_texts says what is cut
    const namelist::outcome r = namelist::read_group(in, "QUOLA", items);
    // A file without the group (empty, or no text at all) or one that ends
    // inside it is no model: taking the defaults for what it lacks would
    // compute and save a model the user never wrote.
    if (r.kind == namelist::fault::no_group) {
        say(report, {"ERROR: " + trimmed(sModFile) + " is not a QUOLA model file:", "it holds no &QUOLA group."});
        status = 1;
        return;
    }
    if (r.kind == namelist::fault::end_of_file) {
        say(report, {"ERROR: the &QUOLA group of " + trimmed(sModFile) + " is not closed by \"/\":",
                     "the file ends inside it (cut short?)."});
        status = 1;
        return;
    }
    if (r.status != 0) {
        read_error(report, r.sLine);
        read_on_after(text, r.iLine, report);
        status = 1;
        return;
    }
    // What follows the group is the user's: the next save writes it back.
    md.sAfterGroup = r.sAfterEnd;
    md.sGroupComments = r.sComments;
    if (const auto at = in.tellg(); at >= 0 && static_cast<std::size_t>(at) < text.size())
        md.sAfterGroup += "\n" + text.substr(static_cast<std::size_t>(at));
    cut_long_texts(md, text, report);
    checkmodel(md, status, report);
    if (status == 0 && NResListed > md.NLAYER) {
        say(report, {" WARNING: NLayer =" + fmt("(I4)", md.NLAYER) + ", but" + fmt("(I4)", NResListed) +
                         " layer resistivities are listed in " + sName + ";",
                     " the model has the first" + fmt("(I4)", md.NLAYER) +
                         (md.NLAYER == 1 ? " layer (a half-space)." : " layers.")});
    }
    log_file::logtext("Model parameters read from " + sName);
}

void derive_window_times(m1d_data::model& md, std::size_t k) {
    const float t = md.WTIME[k], w = md.WWIDTH[k];
    const float s = std::sqrt(4.0f * t * t + w * w);
    md.TWBEG[k] = std::max(1.0e-4f, (s - w) / 2.0f);
    md.TWEND[k] = (s + w) / 2.0f;
    md.WWIDTH[k] = md.TWEND[k] - md.TWBEG[k];
    md.WTIME[k] = std::sqrt(md.TWBEG[k] * md.TWEND[k]);
}

void checkmodel(m1d_data::model& md, int32_t& status, const log_file::report_to& report) {
    status = 0;
    auto fail = [&](std::initializer_list<std::string> lines) {
        status = 1;
        report(log_file::message{std::vector<std::string>(lines)});
    };
    // A comparison with a value that is not a number passes.
    auto outside = [](float v, float lo, float hi) { return v < lo || v > hi; };
    auto clamp = [](float& v, float lo, float hi) {
        if (v < lo) v = lo;
        if (v > hi) v = hi;
    };

    (void)m1d_data::check_lunit(md.LENGTHUNITS);
    if (outside(md.TXCX, -1.0e9f, 1.0e9f)) {
        fail({" ERROR: Tx loop center easting must be between -10^9 and 10^9, not" + fmt("(ES12.3)", md.TXCX)});
        clamp(md.TXCX, -1.0e9f, 1.0e9f);
    }
    if (outside(md.TXCY, -1.0e9f, 1.0e9f)) {
        fail({" ERROR: Tx loop center northing must be between -10^9 and 10^9, not" + fmt("(ES12.3)", md.TXCY)});
        clamp(md.TXCY, -1.0e9f, 1.0e9f);
    }
    if (outside(md.TXDX, 1.0f, 1.0e6f)) {
        fail({" ERROR: Tx loop X width must be between 1 and 10^6, not" + fmt("(ES12.3)", md.TXDX)});
        clamp(md.TXDX, 1.0f, 1.0e6f);
    }
    if (outside(md.TXDY, 1.0f, 1.0e6f)) {
        fail({" ERROR: Tx loop Y width must be between 1 and 10^6, not" + fmt("(ES12.3)", md.TXDY)});
        clamp(md.TXDY, 1.0f, 1.0e6f);
    }
    if (outside(md.XAZM, -360.0f, 360.0f)) {
        fail({" ERROR: X azimuth be between -360 and 360, not" + fmt("(ES12.3)", md.XAZM), "XAzm with be set to 90"});
        md.XAZM = 90.0f;
    }
    md.TXRAMP = std::fabs(md.TXRAMP);
    clamp(md.TXRAMP, 1.0e-4f, 1.0e4f);
    md.TXFREQ = std::fabs(md.TXFREQ);
    clamp(md.TXFREQ, 1.0e-4f, 1.0e4f);
    clamp(md.RXAREA, 1.0f, 1.0e8f);
    // The identifier is written as an integer and names the AMIRA loop file.
    clamp(md.TXID, -9.9e9f, 9.9e9f);
    if (md.NRX < 1 || md.NRX > MXRX) {
        fail({" ERROR: NRx must be between 1 and" + fmt("(I4)", MXRX) + " not" + fmt("(I4)", md.NRX)});
        md.NRX = std::clamp(md.NRX, 1, MXRX);
    }
    for (int k = 1; k <= md.NRX; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const std::string sk = fmt("(I3)", k);
        if (outside(md.SRX[i], -9.9e9f, 9.9e9f)) fail({" ERROR: Rx " + sk + " station number is offscale."});
        if (outside(md.XRX[i], -9.9e9f, 9.9e9f))
            fail({" ERROR: Rx " + sk + " easting =" + fmt("(ES14.4)", md.XRX[i]) + " is offscale."});
        if (outside(md.YRX[i], -9.9e9f, 9.9e9f))
            fail({" ERROR: Rx " + sk + " northing =" + fmt("(ES14.4)", md.YRX[i]) + " is offscale."});
        if (outside(md.ZRX[i], -9.9e9f, 9.9e9f)) fail({" ERROR: Rx " + sk + " elevation is offscale."});
    }
    if (md.NTIMES < 1 || md.NTIMES > MXTW) {
        fail({" ERROR: NTimes must be between 1 and" + fmt("(I4)", MXTW) + " not" + fmt("(I4)", md.NTIMES)});
        md.NTIMES = std::clamp(md.NTIMES, 1, MXTW);
    }
    for (int j = 1; j <= md.NTIMES; ++j) {
        const auto i = static_cast<std::size_t>(j - 1);
        float& tb = md.TWBEG[i];
        float& te = md.TWEND[i];
        float& tc = md.WTIME[i];
        float& tw = md.WWIDTH[i];
        if (tb > 1.0e-6f && te >= tb) {
            tc = std::sqrt(tb * te);
            tw = te - tb;
        }
        if (!(tc > 1.0e-4f && tc < 1.0e4f) && !std::isnan(tc))
            fail({" ERROR: Window time" + fmt("(I4)", j) + " must be between 1.0E-4 and 1.0E4 msec,",
                  " not" + fmt("(ES12.4)", tc)});
        if (tw < 0.0f || tw / 2.0f >= tc)
            fail({" ERROR: Window width" + fmt("(I4)", j) + " must be between 0.0 and" + fmt("(1P,G12.4)", 2.0f * tc),
                  " not" + fmt("(1P,G12.4)", tw)});
        tw = std::max(0.0f, std::min(tw, 1.9f * tc));
        if (tb <= 0.0f || te < tb) derive_window_times(md, i);
    }
    // A count outside 1..32 is no model (0 would compute a half-space the
    // file does not describe).
    if (md.NLAYER < 1 || md.NLAYER > MXLAYER) {
        fail({" ERROR: NLayer must be between 1 and" + fmt("(I4)", MXLAYER) + " not" + fmt("(I4)", md.NLAYER)});
        md.NLAYER = std::clamp(md.NLAYER, 1, MXLAYER);
    }
    for (int l = 1; l < md.NLAYER; ++l) {
        float& v = md.LAYERTHK[static_cast<std::size_t>(l - 1)];
        v = std::fabs(v);
        if (v == 0.0f) fail({" ERROR: Layer " + fmt("(I0)", l) + " thickness <= 0"});
    }
    for (int l = 1; l <= md.NLAYER; ++l) {
        const auto i = static_cast<std::size_t>(l - 1);
        if (md.LAYERRES[i] <= 0.0f)
            fail({" ERROR: Layer " + fmt("(I0)", l) + " resistivity =" + fmt("(ES10.3E1)", md.LAYERRES[i]) + " <= 0"});
        if (md.LAYERMUR[i] <= 0.1f)
            fail({" ERROR: Layer " + fmt("(I0)", l) + " relative permeability =" + fmt("(ES10.3E1)", md.LAYERMUR[i]) +
                  " <= 0.1"});
    }
    float zmin = 1.0e32f;
    for (int k = 0; k < md.NRX; ++k) zmin = std::min(zmin, std::fabs(md.ZRX[static_cast<std::size_t>(k)]));
    if (std::fabs(md.LAYERMUR[0] - 1.0f) > 0.01f && zmin < 0.05f) {
        fail({" WARNING: Layer 1 relative permeability must = 1.0, not" + fmt("(ES10.3E1)", md.LAYERMUR[0]),
              "When |ZRx|<0.05, it will be reset to 1.0."});
        md.LAYERMUR[0] = 1.0f;
    }
}

}  // namespace quola_model
