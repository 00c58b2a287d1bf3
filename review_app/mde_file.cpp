#include "review_app/mde_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/file_report.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "data_files/mde_file.h"
#include "kit/core/boxes.h"
#include "kit/core/dialogs.h"
#include "kit/core/codes.h"
#include "kit/core/error.h"
#include "metadata/mdp_data.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::mde_file {

namespace {

// Keys the survey records replace; a key without a "." (the legacy form)
// is replaced when it begins with one of them (JOBNUMB, LINENAME), not when
// another word holds one (COMMUNITY, DEADLINE: keys of other programs).
constexpr std::array<std::string_view, 48> cDrop{
    "PROJECT",      "COMPANY",      "CLIENT",      "JOBNAME",     "JOBAREA",     "JOBFOR",
    "JOBBY",        "JOBNUM",       "JOBDATE",     "LINE",        "BRGBACK",     "ARRAY",
    "LBLFRST",      "LBLDELT",      "STNLO",       "STNDELT",     "UNIT",        "TXDX",
    "TXDY",         "TXCX",         "TXCY",        "RX.AZIMUTH",  "RX.PITCH",    "JOB.NAME",
    "JOB.AREA",     "JOB.FOR",      "JOB.BY",      "JOB.NUMBER",  "JOB.DATE",    "SURVEY.TYPE",
    "SURVEY.ARRAY", "LINE.NAME",    "LINE.NUMBER", "LINE.AZIMUTH", "RX.HPR",     "UNIT.LENGTH",
    "UNIT.TIME",    "UNIT.DBDT",    "STN.VKRBEG",  "STN.VKRINC",  "STN.BEG",     "STN.INC",
    "TX.CENTER",    "TX.LENGTH",    "TX.AREA",     "TX.HPR",      "TX.TURNS",    "TX.UTM"};

constexpr std::string_view kLegacyComment1 = "Vkr-to-final stn # scaling";
constexpr std::string_view kLegacyComment2 = "Legacy keywords for treva";

bool is_comment(char c) { return c == '\\' || c == '/' || c == '!' || c == '"'; }

std::string short_name(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return str_util::cut(path.substr(std::min(p > 0 ? p - 1 : 0, path.size())), 64);
}

std::string canonical_key(std::string_view key) { return tmd_data::md_key(key); }

// The text between a "$" record's "$" (among its first `within`
// characters) and its "=", a prefix included; "" for a line that is none.
std::string_view key_text(std::string_view line, std::size_t within = std::string_view::npos) {
    const auto dollar = line.substr(0, within).find('$');
    const auto eq = line.find('=');
    if (dollar == std::string_view::npos || eq == std::string_view::npos || eq < dollar) return {};
    return line.substr(dollar + 1, eq - dollar - 1);
}

// The key of a "$" record as written: its key text after a prefix.
std::string_view record_key(std::string_view line, std::size_t within = std::string_view::npos) {
    std::string_view key = key_text(line, within);
    if (const auto colon = key.find(':'); colon != std::string_view::npos) key = key.substr(colon + 1);
    return key;
}

// The key of a record line, as tmd_data::md_key gives it ("" for none).
std::string line_key(const std::string& line) { return canonical_key(record_key(line, 4)); }

// Whether an old record line survives the rewrite.
bool keep_line(const std::string& line, const std::vector<std::string>& written) {
    const std::size_t L = str_util::len_trim(line);
    // a: just after a "$" in columns 1-4 (0-based index), else the start.
    std::size_t a = 0;
    const std::size_t dollar = line.substr(0, 4).find('$');
    if (dollar != std::string::npos) a = dollar + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
        if (dollar != std::string::npos) return false;  // a record without "="
    } else {
        if (eq < a) return false;
        if (L <= eq + 1) return false;  // nothing after "="
    }
    const std::size_t colon = line.find(':');
    const bool prefixed = colon != std::string::npos && colon > a;
    const std::size_t kbeg = prefixed ? colon + 1 : a;
    const std::size_t kend = eq == std::string::npos ? L : eq;
    // A line without "=" has no key to compare.
    const std::string key = eq != std::string::npos && kbeg < kend
                                ? str_util::str_upcase(str_util::trim(std::string_view(line).substr(kbeg, kend - kbeg)))
                                : "";
    if (prefixed) {
        const std::string prefix = str_util::str_upcase(line.substr(a, colon - a));
        const std::size_t v = prefix.find("VELTRIS");
        if (v != std::string::npos && v >= 1) return false;
        const std::size_t t = prefix.find("TREVA");
        if (!(t != std::string::npos && t >= 1)) return true;  // another program's record
        // The legacy plotting program's records follow the rules of plain ones.
    }
    if (key.find('.') == std::string::npos) {
        for (std::string_view d : cDrop)
            if (key.starts_with(d)) return false;
        return true;
    }
    const std::string ck = canonical_key(key);
    for (const std::string& w : written)
        if (ck == w) return false;
    return true;
}

}  // namespace

void apply_noting(tmd_data::data& tmd, std::string_view line, const log_file::report_to& report,
                  const std::function<void(const log_file::report_to&)>& apply) {
    bool bLeftOut = false;
    apply([&](const log_file::message& m) {
        bLeftOut = bLeftOut || file_report::leaves_out(m);
        report(m);
    });
    if (bLeftOut) tmd_data::tmd_survey_untaken(tmd, record_key(line));
}

int32_t mde_read(std::string& sMdeFile, tmd_data::data& tmd) {
    int32_t istatus = 0;
    bool have = file_util::file_exists(sMdeFile) || file_util::resolve_case(sMdeFile);
    if (!have) {
        sMdeFile.clear();
        kit::WSelectFile("Optional *.mde files|*.mde|", kit::sel_prompt, sMdeFile,
                         "Select optional survey information *.mde file.");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
            istatus = 1;
        } else {
            have = true;
        }
    }
    if (have) {
        log_file::logtext(" ");
        log_file::logtext("Reading data from");
        log_file::logtext(sMdeFile);
        const std::string sName(str_util::trim_right(short_name(sMdeFile)));
        // What the reading meets is told in one box that names the file.
        file_report::collector problems(sMdeFile);
        // Lines whole: a record's text longer than Veltris keeps is named
        // by the group that keeps it, not cut unseen with its line.
        const ::mde_file::lines file =
            ::mde_file::read_lines(sMdeFile, {.width = std::string::npos, .min_length = 3});
        const log_file::report_to to = problems.to();
        for (const ::mde_file::line& l : file.text) {
            ::mde_file::lines one;
            one.text = {l};
            apply_noting(tmd, l.text, to,
                         [&one](const log_file::report_to& say) { ::mde_file::apply_records(one, 1, true, say); });
        }
        if (file.status == 1) problems.add({{"ERROR while opening " + sName}});
        if (file.status == 3) {
            problems.add({text_encoding::refusal(file.kind, sName)});
            istatus = 3;
        }
        if (file.status == 2) {
            problems.add({{"ERROR while reading record # " + std::to_string(file.failed_line),
                           "The records after it are not read."}});
        }
        // A file that gives no record (an empty one, or one of another kind)
        // leaves every setting at its default: say so, by its name.
        const bool any = std::any_of(file.text.begin(), file.text.end(), [](const ::mde_file::line& l) {
            const auto dollar = l.text.find('$');
            return dollar != std::string::npos && l.text.find('=', dollar) != std::string::npos;
        });
        if (file.status == 0 && !any) {
            problems.add({{"WARNING: no survey information read from " + sName + ":",
                           "it holds no \"$\" records; the survey settings keep their defaults."}});
        } else if (file.status != 1 && file.status != 3) {
            log_file::logtext("Project annotation and stn # scaling read from " + sName);
        }
        problems.report(any                ? problems.records_outcome(sName)
                        : file.status == 3 ? std::string("Data input aborted.")
                                           : std::string("Veltris goes on with the default survey settings."));
    }
    mdd_data::Stn_MD& s = mdp_data::MdStn;
    if (!(s.dStnVkrBeg >= missing_value::DSET_ABOVE)) s.dStnVkrBeg = 0.0;
    if (!(s.dStnVkrInc >= missing_value::DSET_ABOVE) || std::fabs(s.dStnVkrInc) <= 1.0E-6) s.dStnVkrInc = 1.0;
    if (!(s.dStnBeg >= missing_value::DSET_ABOVE)) s.dStnBeg = s.dStnVkrBeg;
    if (!(s.dStnInc >= missing_value::DSET_ABOVE) || std::fabs(s.dStnInc) <= 1.0E-6) s.dStnInc = s.dStnVkrInc;
    return istatus;
}

namespace {

// The text of a record's value: after its "=", without blanks and quotes
// around it.
std::string value_text(std::string_view line) {
    const auto eq = line.find('=');
    std::string v(str_util::trim(eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1)));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// The key of a line the update drops because it writes that key anew, when
// the new value is the old one cut (a text longer than the review keeps).
std::optional<std::string> cut_by(const std::string& line, const std::vector<std::string>& sMdName,
                                  const std::vector<std::string>& sMdValue) {
    const std::string_view text = key_text(line, 4);
    if (text.empty()) return std::nullopt;
    const std::string key = canonical_key(text);
    for (std::size_t i = 0; i < sMdName.size() && i < sMdValue.size(); ++i) {
        if (canonical_key(sMdName[i]) != key) continue;
        const std::string was = value_text(line), now = value_text("=" + sMdValue[i]);
        if (!now.empty() && was.size() > now.size() && was.starts_with(now))
            return std::string(str_util::trim(sMdName[i]));
    }
    return std::nullopt;
}

}  // namespace

std::string mde_updated_text(std::string_view sOld, const std::vector<std::string>& sMdName,
                             const std::vector<std::string>& sMdValue, std::vector<std::string>* pCut,
                             const std::vector<std::string>& sAsTheyWere) {
    std::string out;
    std::vector<std::string> written;
    for (std::size_t i = 0; i < sMdName.size() && i < sMdValue.size(); ++i) {
        out += "$ " + std::string(str_util::trim_right(sMdName[i])) + " = " +
               std::string(str_util::trim_right(sMdValue[i])) + "\n";
        written.push_back(canonical_key(sMdName[i]));
    }
    std::istringstream in{std::string(sOld)};
    std::string line;
    while (record_reader::read_record(in, line)) {
        if (str_util::len_trim(line) < 3) continue;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        line = std::string(str_util::trim_right(line));
        if (is_comment(line[0])) {
            if (line.find(kLegacyComment1) != std::string::npos || line.find(kLegacyComment2) != std::string::npos)
                continue;
            out += line + "\n";
            continue;
        }
        const bool bAsItWas = !sAsTheyWere.empty() && std::find(sAsTheyWere.begin(), sAsTheyWere.end(),
                                                                 line_key(line)) != sAsTheyWere.end();
        if (bAsItWas || keep_line(line, written)) {
            out += line + "\n";
        } else if (pCut) {
            if (const auto key = cut_by(line, sMdName, sMdValue)) pCut->push_back(*key);
        }
    }
    return out;
}

void mde_update(review_plots::review_store& rs, const std::string& sMdeFile, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (str_util::is_blank(sMdeFile)) {
        istatus = 1;
        return;
    }
    tmd.hTemSurvey.iTimeUnit = 2;
    std::vector<std::string> names(64), values(64);
    int32_t n = 0, ierr = 0;
    tmd_data::tmd_survey_append_md(rs.tmd_data, n, names, values, ierr, log_file::shown, std::string::npos,
                                   std::string::npos);
    names.resize(static_cast<std::size_t>(std::clamp(n, 0, 64)));
    values.resize(names.size());
    const std::string shortn = short_name(sMdeFile);
    std::string old;
    auto kind = text_encoding::encoding::plain;
    const bool exists = file_util::file_exists(sMdeFile);
    if (exists) {
        kit::WMessageBox(kit::box_yes_no, kit::icon_question, 1,
                         str_util::cut(std::string(str_util::trim_right(shortn)) +
                                           " already exists, do you want to update it?",
                                       80),
                         "File already exists");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
            istatus = 1;
            return;
        }
        log_file::logtext(" ");
        log_file::logtext("Updating keyword records in " + shortn);
        // The file is written back whole in the encoding it has: its lines
        // and the records written anew never mix two.
        errno = 0;
        const text_encoding::whole_file in = text_encoding::read_whole(sMdeFile);
        if (in.status == 1) {
            // Its records cannot be carried over, so it is left as it is:
            // a result the run did not write.
            file_rewrite::not_written(sMdeFile, errno != 0 ? std::strerror(errno) : "it could not be opened");
            log_file::sError[0] = "ERROR while trying to open";
            log_file::sError[1] = sMdeFile;
            log_file::sError[2] = "It is not updated.";
            log_file::logerr(3);
            istatus = 1;
            return;
        }
        if (in.status == 2) {
            file_rewrite::not_written(sMdeFile, "it could not be read");
            log_file::sError[0] = "ERROR while reading " + shortn + " near line:";
            log_file::sError[1] = sMdeFile;
            log_file::sError[2] = "It is not updated.";
            log_file::logerr(3);
            istatus = 1;
            return;
        }
        if (in.status == 3) {
            file_rewrite::not_written(sMdeFile, "its encoding cannot be read");
            log_file::message m{text_encoding::refusal(in.kind, str_util::trim_right(shortn))};
            m.lines.push_back("The keyword records are not written into it: it is left as it is.");
            log_file::logerr(m);
            istatus = 1;
            return;
        }
        old = in.text;
        kind = in.kind;
    } else {
        log_file::logtext(" ");
        log_file::logtext("Writing VELTRIS keyword records into " + shortn);
    }
    std::string sError;
    std::vector<std::string> cut;
    // A record the reading did not take whose key the pairs leave out (its
    // value is still the default put in its place) stays as the file has it.
    std::vector<std::string> as_they_were;
    for (const tmd_data::untaken_record& u : tmd.hUntaken)
        if (u.bTaken && std::none_of(names.begin(), names.end(),
                                     [&u](const std::string& n) { return canonical_key(n) == u.sKey; }))
            as_they_were.push_back(u.sKey);
    const std::string text = mde_updated_text(old, names, values, &cut, as_they_were);
    // Texts of the file longer than Veltris keeps go back cut: the file as
    // it was is kept first (an older copy is never replaced).
    if (!cut.empty() && !file_rewrite::read_only(sMdeFile)) {
        std::string sBackup;
        if (file_rewrite::keep_backup(sMdeFile, sBackup, sError) != 0) {
            file_rewrite::not_written(sMdeFile, "its first version could not be kept");
            log_file::sError[0] = "ERROR: " + shortn + " holds texts longer than Veltris keeps, and could not be";
            log_file::sError[1] = "kept before the update (" + sError + "): it is not updated.";
            log_file::logerr(2);
            istatus = 1;
            return;
        }
        std::string keys;
        for (const std::string& k : cut) keys += (keys.empty() ? "" : ", ") + k;
        log_file::logtext("The " + shortn + " that was there is kept as " + short_name(sBackup) + ": " + keys +
                          " held more characters than Veltris keeps.");
    }
    if (file_rewrite::rewrite_file(sMdeFile, text_encoding::encoded(text, kind), sError) != 0) {
        log_file::sError[0] = "ERROR while writing";
        log_file::sError[1] = sMdeFile;
        log_file::sError[2] = sError;
        log_file::logerr(3);
        istatus = 1;
    }
}

}  // namespace review_app::mde_file
