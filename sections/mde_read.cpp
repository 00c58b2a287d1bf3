// Reading Pantero's settings records of a .mde file. Each opened model
// starts from the defaults; the records of the model's .mde file (from the
// one reader of such files) then set the plot window, scales, colour scales,
// texts and export choices. Records of other programs are left alone;
// metadata records that set no setting go on to the metadata dispatch.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "data_files/mde_file.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "sections/mde_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/unattended.h"
#include "sections/store.h"

namespace sections::mde_file {

namespace {

void restore_defaults(sections::store& S, float& fLineAzimuth) {
    auto& plt_limits = S.plt_limits;
    S.run_options.IEXPORT = 4;
    S.run_options.SEXPORTUNKNOWN.clear();
    plt_limits.ILENGTHUNIT = 1;
    S.run_options.BAUTO = false;
    plt_limits.FSTNLEFT = plt_limits.FSTNRIGHT = plt_limits.FSTNINC = mod_data::kMissing;
    plt_limits.FELVMIN = plt_limits.FELVMAX = plt_limits.FELVINC = mod_data::kMissing;
    plt_limits.FXSCALE = 10000.0f;
    plt_limits.FYSCALE = plt_limits.FXSCALE;
    plt_limits.BYSCALESET = false;
    plt_limits.FYSIZE = 0.0f;
    S.cnt_data.BDRAWTOPO = true;
    S.cnt_data.SCNTVAR = "Resistivity";
    S.cnt_data.BCNTRES = true;
    S.cnt_data.FCRMIN = 0.0f;
    S.cnt_data.FCRMAX = 3.0f;
    S.cnt_data.FCRINC = 0.1f;
    S.cnt_data.ICRDEC = 0;
    S.cnt_data.BCRREV = true;
    plt_limits.FRSCUTOFF = 0.01f;
    S.cnt_data.FCPMIN = 0.0f;
    S.cnt_data.FCPMAX = 30.0f;
    S.cnt_data.FCPINC = 2.5f;
    S.cnt_data.ICPDEC = 0;
    S.cnt_data.BCPREV = false;
    plt_limits.FPSCUTOFF = 0.01f;
    plt_text::reset(S);
    fLineAzimuth = mod_data::kMissing;
    S.mod_data.ISTNDEC = 0;
    plt_limits.IXPOSTTYPE = 1;
}

// Un-indexed records fill the next line; an indexed one moves the count to
// its index. Indexes past the array, or a full array, are ignored.
template <std::size_t M>
void indexed_text(std::array<std::string, M>& lines, int32_t& count, int32_t n, std::string_view value,
                  std::size_t width) {
    const auto m = static_cast<int32_t>(M);
    if (n >= 1) {
        if (n > m) return;
        count = n;
    } else {
        if (count >= m) return;
        ++count;
    }
    plt_text::set(lines[static_cast<std::size_t>(count - 1)], value, width);
}

bool contains(std::string_view key, std::string_view word) { return key.find(word) != std::string_view::npos; }

// One record taken apart: what the key table's rows read their value from
// and store it with. Positions are 1-based, as the getters take them.
struct settings_record {
    sections::store& S;
    int32_t irecord;
    std::string_view SRECORD;
    float& fLineAzimuth;
    const log_file::report_to& say;
    std::string keyAsWritten{};  // left-adjusted, in the file's letter case: what the dispatch gets
    std::string key{};           // upper case and aliased: what the rows test
    std::string SVALUE{};        // quotes and tabs blanked, left-adjusted, 256 characters
    std::size_t nValue = 0;      // the length of that value, uncut, without blanks at its ends
    int32_t ikey = 1;            // just before the key
    int32_t ieq = 0;             // the first "="
    bool bOurs = true;           // no prefix, or one naming Pantero

    [[nodiscard]] int32_t ivalue() const { return ieq + 1; }
    // A getter's status is not looked at: a value that does not read leaves
    // the field as it was, after the getter's message.
    void real(float& f) const {
        int32_t ist = 0;
        mde_get_real(SRECORD, ivalue(), f, ist, say);
    }
    void integer(int32_t& i) const {
        int32_t ist = 0;
        mde_get_integer(SRECORD, ivalue(), i, ist, say);
    }
    void logical(bool& b) const { mde_get_logical(SRECORD, ivalue(), b); }
    // A text longer than Pantero keeps is named; bWritten: the settings
    // block writes it back, so the file's whole text would be lost.
    void text(std::string& field, std::size_t width, bool bWritten = false) const {
        said_if_cut(width, bWritten);
        plt_text::set(field, SVALUE, width);
    }
    template <std::size_t M>
    void indexed(std::array<std::string, M>& lines, int32_t& count, std::size_t width) const {
        said_if_cut(width, true);
        int32_t n = 0;
        mde_get_keyword_index(SRECORD, ikey, ieq, n, say);
        indexed_text(lines, count, n, SVALUE, width);
    }
    void said_if_cut(std::size_t width, bool bWritten) const {
        if (nValue <= width) return;
        say({{"WARNING: " + keyAsWritten + " on line " + std::to_string(irecord) + " holds " + std::to_string(nValue) +
                  " characters; Pantero keeps its first " + std::to_string(width) + ".",
              bWritten ? "The file as it is now is kept beside it before Pantero writes its settings into it."
                       : "The file keeps the whole text."}});
        if (bWritten) S.mde_file.BTEXTCUT = true;
    }
    // The records Pantero does not take for itself belong to the metadata
    // dispatch (source priority 2): the survey's GPS zone and datum reach the
    // SEG-Y text header this way. The dispatch reports what it refuses
    // itself; a record of a group it has no reader for (Pantero's own
    // settings keys) is no fault.
    void pass_on() const {
        int32_t st = 0;
        mdp_data::mdp_read_value(irecord, SRECORD, keyAsWritten, SVALUE, 2, st, say);
    }
};

// Reading: the record's prefix, key and value by the record syntax. Status 1
// drops the record (no "=", a ":" after it, no room for a key).
int32_t read_record(settings_record& r) {
    const std::string_view rec = r.SRECORD;
    const std::size_t eq = rec.find('=');
    if (eq == std::string_view::npos) return 1;
    const std::size_t colon = rec.find(':');
    std::size_t keystart = 1;
    if (colon != std::string_view::npos) {
        if (colon > eq) return 1;
        r.bOurs = contains(str_util::str_upcase(rec.substr(0, colon + 1)), "PANTERO");
        keystart = colon + 1;
    }
    if (keystart >= eq) return 1;
    // A tab around "=" parts as a blank does.
    std::string key(rec.substr(keystart, eq - keystart));
    std::replace(key.begin(), key.end(), '\t', ' ');
    r.keyAsWritten = str_util::cut(str_util::trim(key), 32);
    r.ikey = static_cast<int32_t>(keystart);
    r.ieq = static_cast<int32_t>(eq) + 1;
    return 0;
}

// Checking: the key the rows test (a blank one drops the record), and the
// value they store.
int32_t check_record(settings_record& r) {
    r.key = str_util::str_upcase(r.keyAsWritten);
    int32_t ia = 0;
    mde_alias_list(r.S, r.key, ia);
    if (ia != 0) return 1;
    std::string v(r.SRECORD.substr(static_cast<std::size_t>(r.ieq)));
    std::replace(v.begin(), v.end(), '"', ' ');
    std::replace(v.begin(), v.end(), '\t', ' ');
    r.nValue = str_util::trim(v).size();
    r.SVALUE = str_util::cut(str_util::trim(v), 256);
    return 0;
}

// Storing: the first row whose word the key holds (or, for a whole-key row,
// is) takes the record; the order is the rule, so DrawTopo meets TOPO and
// RSCUTOFF its own row, not SCUTOFF's.
struct key_row {
    std::string_view word;
    void (*store)(const settings_record&);
    bool bWhole = false;
};

void include_record(const settings_record& r) {
    r.say({{"WARNING: MDE file INCLUDE functionality not implemented in Pantero",
            "Will skip parameters in record " + str_util::str_write_i4(r.irecord), str_util::cut(r.SRECORD, 128)}});
}

void contour_variable(const settings_record& r) {
    auto& cnt_data = r.S.cnt_data;
    cnt_data.BCNTRES = !contains(str_util::str_upcase(r.SVALUE.substr(0, 8)), "IP");
    cnt_data.SCNTVAR = cnt_data.BCNTRES ? "Resistivity" : "IP";
}

void station_increment(const settings_record& r) {
    float f = r.S.plt_limits.FSTNINC;
    int32_t ist = 0;
    mde_get_real(r.SRECORD, r.ivalue(), f, ist, r.say);
    if (ist == 0) r.S.plt_limits.FSTNINC = std::max(0.01f, std::min(100000.0f, std::fabs(f)));
}

using R = const settings_record&;
using plt_text::LBRG, plt_text::LJOB, plt_text::LJOBSHORT, plt_text::LLINENAME, plt_text::LLNTITLE,
    plt_text::LTBGLOSS, plt_text::LTBLABEL, plt_text::LTBTEXT, plt_text::LTBTITLE;

// Job texts go to the title block and on to the dispatch.
template <std::string plt_text::data::*field, std::size_t width>
void job_text(R r) {
    r.text(r.S.plt_text.*field, width);
    r.pass_on();
}

const key_row kKeyRows[] = {
    {"INCLUDE", include_record},
    {"AUTO", [](R r) {
         r.logical(r.S.run_options.BAUTO);
         if (r.S.run_options.BAUTO) go_unattended(r.S);
     }},
    {"JOB.BY", job_text<&plt_text::data::SJOBBY, LJOB>},
    {"JOB.FOR", job_text<&plt_text::data::SJOBFOR, LJOB>},
    {"JOB.NUMBER", job_text<&plt_text::data::SJOBNUMBER, LJOBSHORT>},
    {"JOB.NAME", job_text<&plt_text::data::SJOBNAME, LJOB>},
    {"JOB.DATE", job_text<&plt_text::data::SJOBDATE, LJOBSHORT>},
    {"SURVEY.ARRAY", [](R) {}},
    {"PLOTEXPORT", [](R r) {
         // Its reader starts at the "=" itself.
         int32_t ist = 0;
         mde_get_iexport(r.S, r.SRECORD, r.ieq, ist, r.say);
     }},
    {"LINE.AZIMUTH", [](R r) {
         int32_t ist = 0;
         mde_get_azm(r.SRECORD, r.ivalue(), r.fLineAzimuth, ist, r.say);
         r.pass_on();
     }},
    {"BRGLEFT", [](R r) { r.text(r.S.plt_text.SBRGLEFT, LBRG, true); }},
    {"BRGRIGHT", [](R r) { r.text(r.S.plt_text.SBRGRIGHT, LBRG, true); }},
    {"LNTITLE", [](R r) { r.indexed(r.S.plt_text.SLNTITLE, r.S.plt_text.NLNTITLE, LLNTITLE); }},
    {"TBTITLE", [](R r) { r.indexed(r.S.plt_text.STBTITLE, r.S.plt_text.NTBTITLE, LTBTITLE); }},
    {"TBLABEL", [](R r) { r.indexed(r.S.plt_text.STBLABEL, r.S.plt_text.NTBLABEL, LTBLABEL); }},
    {"TBTEXT", [](R r) { r.indexed(r.S.plt_text.STBTEXT, r.S.plt_text.NTBTEXT, LTBTEXT); }},
    {"TBREF", [](R r) { r.text(r.S.plt_text.STBTEXT[5], LTBTEXT); }},
    {"TBGLOSS", [](R r) { r.indexed(r.S.plt_text.STBGLOSS, r.S.plt_text.NTBGLOSS, LTBGLOSS); }},
    {"XSCALE", [](R r) { r.real(r.S.plt_limits.FXSCALE); }},
    {"YSCALE", [](R r) {
         r.S.plt_limits.BYSCALESET = true;
         r.real(r.S.plt_limits.FYSCALE);
     }},
    {"YSIZE", [](R r) { r.real(r.S.plt_limits.FYSIZE); }},
    {"LINE.STN.LEFT", [](R r) { r.real(r.S.plt_limits.FSTNLEFT); }},
    {"LINE.STN.RIGHT", [](R r) { r.real(r.S.plt_limits.FSTNRIGHT); }},
    {"LINE.STN.INC", station_increment},
    {"LINE.STN.DEC", [](R r) { r.integer(r.S.mod_data.ISTNDEC); }},
    {"XPOSTTYPE", [](R r) { r.integer(r.S.plt_limits.IXPOSTTYPE); }},
    {"ELVMIN", [](R r) { r.real(r.S.plt_limits.FELVMIN); }},
    {"YMIN", [](R r) { r.real(r.S.plt_limits.FELVMIN); }},
    {"ELVMAX", [](R r) { r.real(r.S.plt_limits.FELVMAX); }},
    {"ELVINC", [](R r) { r.real(r.S.plt_limits.FELVINC); }},
    {"CNTVAR", contour_variable},
    {"CRMIN", [](R r) { r.real(r.S.cnt_data.FCRMIN); }},
    {"CRMAX", [](R r) { r.real(r.S.cnt_data.FCRMAX); }},
    {"CRINC", [](R r) { r.real(r.S.cnt_data.FCRINC); }},
    {"CRDEC", [](R r) { r.integer(r.S.cnt_data.ICRDEC); }},
    {"CRREV", [](R r) { r.logical(r.S.cnt_data.BCRREV); }},
    {"SCUTOFF", [](R r) { r.logical(r.S.plt_limits.BSCUTOFF); }, true},
    {"RSCUTOFF", [](R r) { r.real(r.S.plt_limits.FRSCUTOFF); }},
    {"CPMIN", [](R r) { r.real(r.S.cnt_data.FCPMIN); }},
    {"CPMAX", [](R r) { r.real(r.S.cnt_data.FCPMAX); }},
    {"CPINC", [](R r) { r.real(r.S.cnt_data.FCPINC); }},
    {"CPDEC", [](R r) { r.integer(r.S.cnt_data.ICPDEC); }},
    {"CPREV", [](R r) { r.logical(r.S.cnt_data.BCPREV); }},
    {"PSCUTOFF", [](R r) { r.real(r.S.plt_limits.FPSCUTOFF); }},
    {"TOPO", [](R r) { r.logical(r.S.cnt_data.BDRAWTOPO); }},
    {"GRIDSPLIT", [](R r) { r.integer(r.S.grd_data.IGRIDSPLIT); }},
    {"LINE.NAME", [](R r) { r.text(r.S.plt_text.SLINENAME, LLINENAME); }},
    {"LOGGSGRD", [](R r) { r.logical(r.S.gs_cfg.BLOGGSGRD); }},
    {"GSCLRBAR", [](R r) { r.logical(r.S.gs_cfg.BGSCLRBAR); }},
    {"SURFERVERSION", [](R r) {
         // Only version 8 scripts are written, whatever version is asked for.
         float f = 0.0f;
         r.real(f);
         r.S.surfer_cfg.ISURFERVERSION = 8;
     }},
    {"PAGEUNITS", [](R r) {
         int32_t ist = 0;
         mde_get_list(r.SRECORD, r.ivalue(), 2, surfer_cfg::SPAGEUNIT, r.S.surfer_cfg.IPAGEUNIT, ist, 4);
     }},
};

const key_row* row_of(std::string_view key) {
    for (const key_row& row : kKeyRows)
        if (row.bWhole ? str_util::trim_right(key) == row.word : contains(key, row.word)) return &row;
    return nullptr;
}

}  // namespace

void mde_initialize(sections::store& S) {
    auto& CALIAS = S.mde_file.CALIAS;
    CALIAS.clear();
    static const std::pair<std::string_view, std::vector<std::string_view>> rows[] = {
        {"JOB.BY", {"COMPANY"}},
        {"JOB.FOR", {"CLIENT", "JOBFOR", "SURVEY.CLIENT"}},
        {"JOB.NUMBER", {"JOBNUMB", "JOBNUMBER", "SURVEY.JOB"}},
        {"JOB.NAME", {"PROJECT"}},
        {"JOB.DATE", {"JOBDATE"}},
        {"SURVEY.ARRAY", {"ARRAY", "ARRAYTYPE"}},
        {"LINE.AZIMUTH", {"BRGLINE", "LINEBRG"}},
        {"LINE.NAME", {"JOBLINE", "LINE", "SLINE", "SURVEY.SLINE"}},
        {"LINE.STN.LEFT", {"STN.LEFT", "STNFIRST", "STNLEFT"}},
        {"LINE.STN.RIGHT", {"STN.RIGHT", "STNLAST", "STNRIGHT"}},
        {"LINE.STN.INC", {"LBLDELT", "LINE.STNINC", "STN.INC", "STNINC"}},
        {"LINE.STN.DEC", {"LINE.STNDEC", "STNDEC"}},
    };
    for (const auto& [newkey, olds] : rows)
        for (const auto old : olds) CALIAS.emplace(std::string(old), std::string(newkey));
}

void mde_alias_list(sections::store& S, std::string& CKEYWORD, int32_t& status) {
    status = 0;
    const std::string_view k = str_util::trim_right(CKEYWORD);
    if (k.empty()) {
        status = 1;
        return;
    }
    if (const auto it = S.mde_file.CALIAS.find(k); it != S.mde_file.CALIAS.end()) CKEYWORD = it->second;
}

void mde_parse(sections::store& S, int32_t irecord, std::string_view SRECORD, float& fLineAzimuth, int32_t& status,
               const log_file::report_to& say) {
    settings_record r{S, irecord, SRECORD, fLineAzimuth, say};
    status = read_record(r);
    // Another program's record is none of Pantero's business: no message.
    if (status != 0 || !r.bOurs) return;
    status = check_record(r);
    if (status != 0) return;
    if (const key_row* row = row_of(r.key)) return row->store(r);
    r.pass_on();
}

namespace {

// The file to read: the one given, found case-blind, or one the user
// chooses (false after Cancel, SMDEFILE then blank).
bool choose_file(std::string& SMDEFILE) {
    std::string found = SMDEFILE;
    if (file_util::resolve_case(found)) {
        SMDEFILE = found;
        return true;
    }
    SMDEFILE.clear();
    // A typed name of a file that does not exist is refused by the selector.
    kit::WSelectFile2("Kelto-format *.mde files|*.mde|", kit::sel_prompt | kit::sel_must_exist, SMDEFILE,
                      "Open *.mde file");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(SMDEFILE)) {
        SMDEFILE.clear();
        return false;
    }
    return true;
}

// Applies the records of SMDEFILE in file order; status 1 when the file
// could not be read at all.
int32_t apply_file(sections::store& S, const std::string& SMDEFILE, float& fLineAzimuth,
                   const log_file::report_to& say) {
    const std::string name = short_name(SMDEFILE);
    const ::mde_file::lines file = ::mde_file::read_lines(SMDEFILE, ::mde_file::layout{});
    if (file.status == 1 || file.status == 3) {
        say(file.status == 1 ? log_file::message{{"ERROR in opening", SMDEFILE}}
                             : log_file::message{text_encoding::refusal(file.kind, name)});
        return 1;
    }
    log_file::logtext(" ");
    log_file::logtext("Scanning for survey cfg & plot control parameters in");
    log_file::logtext(SMDEFILE);
    int32_t nRecords = 0;
    for (const ::mde_file::line& l : file.text) {
        if (l.what != ::mde_file::kind::record) continue;
        // A record dropped for its syntax changes nothing: no message is due.
        int32_t ist = 0;
        mde_parse(S, l.record, l.text, fLineAzimuth, ist, say);
        if (ist == 0) ++nRecords;
    }
    if (file.status == 2) say({{"ERROR while reading " + name + " near line " + str_util::str_write_i4(file.failed_line)}});
    if (nRecords > 0) {
        log_file::logtext("Plot limits, scale and annotation read from " + name);
    } else {
        say({{"WARNING: " + name + " holds no settings record (a line \"$key = value\"):",
              "the plot takes the default settings."}});
    }
    return 0;
}

// The bearing texts at the ends of the line: from the line azimuth when
// no record gave them, otherwise as given without their blanks.
void complete_bearings(sections::store& S, float fLineAzimuth) {
    auto& plt_text = S.plt_text;
    if (str_util::is_blank(plt_text.SBRGLEFT) && mod_data::is_set(fLineAzimuth))
        plt_text.SBRGLEFT = str_util::cut(str_util::str_write_brg(fLineAzimuth + 180.0f), plt_text::LBRG);
    else
        plt_text.SBRGLEFT = str_util::str_squish(plt_text.SBRGLEFT);
    if (str_util::is_blank(plt_text.SBRGRIGHT) && mod_data::is_set(fLineAzimuth))
        plt_text.SBRGRIGHT = str_util::cut(str_util::str_write_brg(fLineAzimuth), plt_text::LBRG);
    else
        plt_text.SBRGRIGHT = str_util::str_squish(plt_text.SBRGRIGHT);
}

}  // namespace

int32_t mde_read(sections::store& S, std::string& SMDEFILE, const log_file::report_to& say) {
    float fLineAzimuth = mod_data::kMissing;
    restore_defaults(S, fLineAzimuth);
    S.mde_file.BTEXTCUT = false;
    // Each model's metadata start clean, so no line's survey records reach
    // the next line's exports.
    int32_t ist = 0;
    mdp_data::mdp_initialize_md(ist, false);
    const int32_t status = choose_file(SMDEFILE) ? apply_file(S, SMDEFILE, fLineAzimuth, say) : 1;
    complete_bearings(S, fLineAzimuth);
    return status;
}

}  // namespace sections::mde_file
