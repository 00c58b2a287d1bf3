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

// The records Pantero does not take for itself belong to the metadata
// dispatch (source priority 2): the survey's GPS zone and datum reach the
// SEG-Y text header this way.
void pass_on(int32_t irecord, std::string_view SRECORD, std::string_view sKey, std::string_view SVALUE) {
    int32_t st = 0;
    // The dispatch reports what it refuses itself; a record of a group it has
    // no reader for (Pantero's own settings keys) is no fault.
    mdp_data::mdp_read_value(irecord, SRECORD, sKey, SVALUE, 2, st, log_file::shown);
}

}  // namespace

bool utf16_text(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::string head(256, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return true;
    return head.substr(0, head.find('\n')).find('\0') != std::string::npos;
}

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

void mde_parse(sections::store& S, int32_t irecord, std::string_view SRECORD, float& fLineAzimuth, int32_t& status) {
    auto& plt_limits = S.plt_limits;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    status = 0;
    const std::size_t eq = SRECORD.find('=');
    if (eq == std::string_view::npos) {
        status = 1;
        return;
    }
    const std::size_t colon = SRECORD.find(':');
    std::size_t keystart = 1;
    std::string prefix;
    if (colon != std::string_view::npos) {
        if (colon > eq) {
            status = 1;
            return;
        }
        prefix = str_util::str_upcase(SRECORD.substr(0, colon + 1));
        keystart = colon + 1;
    }
    if (keystart >= eq) {
        status = 1;
        return;
    }
    const std::string keyAsWritten = str_util::cut(str_util::trim(SRECORD.substr(keystart, eq - keystart)), 32);
    if (!prefix.empty() && !contains(prefix, "PANTERO")) return;
    std::string key = str_util::str_upcase(keyAsWritten);
    int32_t ia = 0;
    mde_alias_list(S, key, ia);
    if (ia != 0) {
        status = 1;
        return;
    }
    std::string SVALUE(SRECORD.substr(eq + 1));
    std::replace(SVALUE.begin(), SVALUE.end(), '"', ' ');
    std::replace(SVALUE.begin(), SVALUE.end(), '\t', ' ');
    SVALUE = str_util::cut(str_util::trim(SVALUE), 256);

    const auto ivalue = static_cast<int32_t>(eq) + 2;  // just after the "="
    const auto ieq = static_cast<int32_t>(eq) + 1;
    int32_t ist = 0;
    auto index = [&] {
        int32_t n = 0;
        mde_get_keyword_index(SRECORD, static_cast<int32_t>(keystart), ieq, n);
        return n;
    };
    auto real = [&](float& f) { mde_get_real(SRECORD, ivalue, f, ist); };
    auto integer = [&](int32_t& i) { mde_get_integer(SRECORD, ivalue, i, ist); };
    auto logical = [&](bool& b) { mde_get_logical(SRECORD, ivalue, b); };

    if (contains(key, "INCLUDE")) {
        log_file::sError[0] = "WARNING: MDE file INCLUDE functionality not implemented in Pantero";
        log_file::sError[1] = "Will skip parameters in record " + str_util::str_write_i4(irecord);
        log_file::sError[2] = str_util::cut(SRECORD, 128);
        log_file::logerr(3);
        return;
    }
    if (contains(key, "AUTO")) {
        logical(S.run_options.BAUTO);
        if (S.run_options.BAUTO) go_unattended(S);
        return;
    }
    struct text_row {
        std::string_view word;
        std::string* field;
        std::size_t width;
    };
    const text_row jobs[] = {{"JOB.BY", &plt_text.SJOBBY, LJOB},
                             {"JOB.FOR", &plt_text.SJOBFOR, LJOB},
                             {"JOB.NUMBER", &plt_text.SJOBNUMBER, LJOBSHORT},
                             {"JOB.NAME", &plt_text.SJOBNAME, LJOB},
                             {"JOB.DATE", &plt_text.SJOBDATE, LJOBSHORT}};
    for (const auto& r : jobs)
        if (contains(key, r.word)) {
            set(*r.field, SVALUE, r.width);
            pass_on(irecord, SRECORD, keyAsWritten, SVALUE);
            return;
        }
    if (contains(key, "SURVEY.ARRAY")) return;
    if (contains(key, "PLOTEXPORT")) return mde_get_iexport(S, SRECORD, ieq, ist);
    if (contains(key, "LINE.AZIMUTH")) {
        mde_get_azm(SRECORD, ivalue, fLineAzimuth, ist);
        pass_on(irecord, SRECORD, keyAsWritten, SVALUE);
        return;
    }
    if (contains(key, "BRGLEFT")) return set(plt_text.SBRGLEFT, SVALUE, LBRG);
    if (contains(key, "BRGRIGHT")) return set(plt_text.SBRGRIGHT, SVALUE, LBRG);
    if (contains(key, "LNTITLE")) return indexed_text(plt_text.SLNTITLE, plt_text.NLNTITLE, index(), SVALUE, LLNTITLE);
    if (contains(key, "TBTITLE")) return indexed_text(plt_text.STBTITLE, plt_text.NTBTITLE, index(), SVALUE, LTBTITLE);
    if (contains(key, "TBLABEL")) return indexed_text(plt_text.STBLABEL, plt_text.NTBLABEL, index(), SVALUE, LTBLABEL);
    if (contains(key, "TBTEXT")) return indexed_text(plt_text.STBTEXT, plt_text.NTBTEXT, index(), SVALUE, LTBTEXT);
    if (contains(key, "TBREF")) return set(plt_text.STBTEXT[5], SVALUE, LTBTEXT);
    if (contains(key, "TBGLOSS")) return indexed_text(plt_text.STBGLOSS, plt_text.NTBGLOSS, index(), SVALUE, LTBGLOSS);
    if (contains(key, "XSCALE")) return real(plt_limits.FXSCALE);
    if (contains(key, "YSCALE")) {
        plt_limits.BYSCALESET = true;
        return real(plt_limits.FYSCALE);
    }
    if (contains(key, "YSIZE")) return real(plt_limits.FYSIZE);
    if (contains(key, "LINE.STN.LEFT")) return real(plt_limits.FSTNLEFT);
    if (contains(key, "LINE.STN.RIGHT")) return real(plt_limits.FSTNRIGHT);
    if (contains(key, "LINE.STN.INC")) {
        float f = plt_limits.FSTNINC;
        real(f);
        if (ist == 0) plt_limits.FSTNINC = std::max(0.01f, std::min(100000.0f, std::fabs(f)));
        return;
    }
    if (contains(key, "LINE.STN.DEC")) return integer(S.mod_data.ISTNDEC);
    if (contains(key, "XPOSTTYPE")) return integer(plt_limits.IXPOSTTYPE);
    if (contains(key, "ELVMIN") || contains(key, "YMIN")) return real(plt_limits.FELVMIN);
    if (contains(key, "ELVMAX")) return real(plt_limits.FELVMAX);
    if (contains(key, "ELVINC")) return real(plt_limits.FELVINC);
    if (contains(key, "CNTVAR")) {
        const std::string w = str_util::str_upcase(SVALUE.substr(0, 8));
        if (contains(w, "IP")) {
            S.cnt_data.SCNTVAR = "IP";
            S.cnt_data.BCNTRES = false;
        } else {
            S.cnt_data.SCNTVAR = "Resistivity";
            S.cnt_data.BCNTRES = true;
        }
        return;
    }
    if (contains(key, "CRMIN")) return real(S.cnt_data.FCRMIN);
    if (contains(key, "CRMAX")) return real(S.cnt_data.FCRMAX);
    if (contains(key, "CRINC")) return real(S.cnt_data.FCRINC);
    if (contains(key, "CRDEC")) return integer(S.cnt_data.ICRDEC);
    if (contains(key, "CRREV")) return logical(S.cnt_data.BCRREV);
    if (str_util::trim_right(key) == "SCUTOFF") return logical(plt_limits.BSCUTOFF);
    if (contains(key, "RSCUTOFF")) return real(plt_limits.FRSCUTOFF);
    if (contains(key, "CPMIN")) return real(S.cnt_data.FCPMIN);
    if (contains(key, "CPMAX")) return real(S.cnt_data.FCPMAX);
    if (contains(key, "CPINC")) return real(S.cnt_data.FCPINC);
    if (contains(key, "CPDEC")) return integer(S.cnt_data.ICPDEC);
    if (contains(key, "CPREV")) return logical(S.cnt_data.BCPREV);
    if (contains(key, "PSCUTOFF")) return real(plt_limits.FPSCUTOFF);
    if (contains(key, "TOPO")) return logical(S.cnt_data.BDRAWTOPO);
    if (contains(key, "GRIDSPLIT")) return integer(S.grd_data.IGRIDSPLIT);
    if (contains(key, "LINE.NAME")) return set(plt_text.SLINENAME, SVALUE, LLINENAME);
    if (contains(key, "LOGGSGRD")) return logical(S.gs_cfg.BLOGGSGRD);
    if (contains(key, "GSCLRBAR")) return logical(S.gs_cfg.BGSCLRBAR);
    if (contains(key, "SURFERVERSION")) {
        // Only version 8 scripts are written, whatever version is asked for.
        float f = 0.0f;
        real(f);
        S.surfer_cfg.ISURFERVERSION = 8;
        return;
    }
    if (contains(key, "PAGEUNITS")) {
        mde_get_list(SRECORD, ivalue, 2, surfer_cfg::SPAGEUNIT, S.surfer_cfg.IPAGEUNIT, ist, 4);
        return;
    }
    pass_on(irecord, SRECORD, keyAsWritten, SVALUE);
}

int32_t mde_read(sections::store& S, std::string& SMDEFILE) {
    int32_t status = 0;
    float fLineAzimuth = mod_data::kMissing;
    restore_defaults(S, fLineAzimuth);
    // Each model's metadata start clean, so no line's survey records reach
    // the next line's exports.
    int32_t ist = 0;
    mdp_data::mdp_initialize_md(ist, false);

    std::string found = SMDEFILE;
    bool bRead = false;
    if (!file_util::resolve_case(found)) {
        SMDEFILE.clear();
        // A typed name of a file that does not exist is refused by the selector.
        kit::WSelectFile2("Kelto-format *.mde files|*.mde|", kit::sel_prompt | kit::sel_must_exist, SMDEFILE,
                          "Open *.mde file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(SMDEFILE)) {
            SMDEFILE.clear();
            status = 1;
        } else {
            found = SMDEFILE;
            bRead = true;
        }
    } else {
        SMDEFILE = found;
        bRead = true;
    }

    if (bRead && utf16_text(SMDEFILE)) {
        log_file::sError[0] = "ERROR: " + short_name(SMDEFILE) + " is UTF-16 (Unicode) text, which Pantero cannot read:";
        log_file::sError[1] = "save it as plain text (ASCII or UTF-8). The plot takes the default settings.";
        log_file::logerr(2);
        status = 1;
    } else if (bRead) {
        const std::string name = short_name(SMDEFILE);
        const ::mde_file::lines file = ::mde_file::read_lines(SMDEFILE, ::mde_file::layout{});
        if (file.status == 1) {
            log_file::sError[0] = "ERROR in opening";
            log_file::sError[1] = SMDEFILE;
            log_file::logerr(2);
            status = 1;
        } else {
            log_file::logtext(" ");
            log_file::logtext("Scanning for survey cfg & plot control parameters in");
            log_file::logtext(SMDEFILE);
            int32_t nRecords = 0;
            for (const ::mde_file::line& l : file.text) {
                if (l.what != ::mde_file::kind::record) continue;
                // A record dropped for its syntax changes nothing: no message is due.
                mde_parse(S, l.record, l.text, fLineAzimuth, ist);
                if (ist == 0) ++nRecords;
            }
            if (file.status == 2) {
                log_file::sError[0] = "ERROR while reading " + name + " near line " + str_util::str_write_i4(file.failed_line);
                log_file::logerr(1);
            }
            if (nRecords > 0) {
                log_file::logtext("Plot limits, scale and annotation read from " + name);
            } else {
                log_file::sError[0] = "WARNING: " + name + " holds no settings record (a line \"$key = value\"):";
                log_file::sError[1] = "the plot takes the default settings.";
                log_file::logerr(2);
            }
        }
    }

    using namespace plt_text;

    auto& plt_text = S.plt_text;
    if (str_util::is_blank(plt_text.SBRGLEFT) && mod_data::is_set(fLineAzimuth))
        plt_text.SBRGLEFT = str_util::cut(str_util::str_write_brg(fLineAzimuth + 180.0f), plt_text::LBRG);
    else
        plt_text.SBRGLEFT = str_util::str_squish(plt_text.SBRGLEFT);
    if (str_util::is_blank(plt_text.SBRGRIGHT) && mod_data::is_set(fLineAzimuth))
        plt_text.SBRGRIGHT = str_util::cut(str_util::str_write_brg(fLineAzimuth), plt_text::LBRG);
    else
        plt_text.SBRGRIGHT = str_util::str_squish(plt_text.SBRGRIGHT);
    return status;
}

}  // namespace sections::mde_file
