// Column-label matching of str_util and the values of a finished column map.
#include <algorithm>
#include <string>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"

namespace str_util {
namespace {

// Longest text the routines below put on a message line: the list of missing column names and the
// echoed label line are clipped to it.
constexpr std::size_t kLine = log_file::MLineWidth;

// A zero means "free" to the matchers, so this must run before any matching: an entry left from an
// earlier header would block its variable or column. The vectors only grow, so they may be longer
// than nvar and mfld.
void clear_map(int32_t nvar, std::vector<int32_t>& KCol, int32_t mfld,
               std::vector<int32_t>& JCol) {
    KCol.resize(std::max(KCol.size(), static_cast<std::size_t>(std::max(nvar, 0))));
    JCol.resize(std::max(JCol.size(), static_cast<std::size_t>(std::max(mfld, 0))));
    std::fill(KCol.begin(), KCol.end(), 0);
    std::fill(JCol.begin(), JCol.end(), 0);
}

// Only the label is upper-cased, not the name it is compared with: "Depth" becomes "DEPTH" and can
// match only names given in capitals. The caller's sLabel keeps its original case.
std::string work_label(const std::string& label, std::size_t width) {
    return cut(str_upcase(label), width);
}

// Without lexact the label has to contain the name, not the reverse: label "DEPTH_M" matches name
// "DEPTH", but label "DEP" does not. A blank name is contained in every label.
bool label_matches(std::string_view L, std::string_view N, bool lexact) {
    if (lexact) return trim_right(L) == trim_right(N);
    return trim_right(L).find(trim_right(N)) != std::string_view::npos;
}

// Sets both directions together so that KCol and JCol stay inverse to each other. Both numbers
// must be at least 1, and callers make sure that variable and column are still free.
void assign(int32_t v, int32_t c, std::vector<int32_t>& KCol, std::vector<int32_t>& JCol) {
    KCol[static_cast<std::size_t>(v - 1)] = c;
    JCol[static_cast<std::size_t>(c - 1)] = v;
}

// Replaces L by the program name of its alias row; the rows are sorted, so
// the lookup ends at the first row that sorts after L.
void alias_lookup(std::string& L, std::span<const alias_row> CAlias, int32_t NAlias,
                  std::size_t width) {
    // NAlias is held to the rows really present; a negative count means no rows.
    const auto n = std::min(static_cast<std::size_t>(std::max(NAlias, 0)), CAlias.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int c = compare_padded(L, CAlias[i][0]);
        if (c == 0) {
            // The program name is cut to the label width like any other label. It is not looked up
            // again, so aliases do not chain.
            L = cut(CAlias[i][1], width);
            return;
        }
        if (c < 0) return;
    }
}

// Names every variable left without a column when the caller requires all.
void report_missing(bool lrequired, int32_t nvar, const std::vector<int32_t>& KCol,
                    const auto& name_of, int32_t& istat, const log_file::report_to& report) {
    istat = 0;
    if (!lrequired) return;
    const bool older_form = prg::is(prg::id::veltris) || prg::is(prg::id::braxenol) ||
                            prg::is(prg::id::quola) || prg::is(prg::id::mirso) ||
                            prg::is(prg::id::lumdra);
    log_file::message m;
    auto& e = m.lines;
    int32_t missing = 0;
    for (int32_t v = 1; v <= nvar; ++v) {
        if (KCol[static_cast<std::size_t>(v - 1)] != 0) continue;
        const std::string name(trim_right(name_of(v)));
        ++missing;
        if (older_form) {
            // One line per variable, for the first three only; further ones still count for istat.
            if (missing <= 3) e.push_back(" ERROR: Could not find " + name + " column.");
        } else if (missing == 1) {
            e = {"ERROR: Could not find column", cut(name, kLine)};
        } else {
            // The plural is added at the second name only. Missing X, Y and Z give "ERROR: Could
            // not find columns" and "X, Y, Z"; names beyond the line width are cut off.
            if (missing == 2) e[0] += "s";
            e[1] = cut(std::string(trim_right(e[1])) + ", " + name, kLine);
        }
    }
    if (missing == 0) return;
    report(m);
    istat = 1;
}

// Variable by variable: each takes the leftmost free column that matches.
void match_by_variable(bool lexact, int32_t nvar, std::span<const std::string_view> cid,
                       std::vector<int32_t>& KCol, int32_t NFld, std::vector<int32_t>& JCol,
                       const std::vector<std::string>& sLabel, std::size_t width) {
    std::vector<std::string> work;
    for (int32_t c = 1; c <= NFld; ++c)
        work.push_back(work_label(sLabel[static_cast<std::size_t>(c - 1)], width));
    for (int32_t v = 1; v <= nvar; ++v) {
        for (int32_t c = 1; c <= NFld; ++c) {
            // A column serves one variable only, so a name listed twice needs two matching
            // columns.
            if (JCol[static_cast<std::size_t>(c - 1)] == 0 &&
                label_matches(work[static_cast<std::size_t>(c - 1)],
                              cid[static_cast<std::size_t>(v - 1)], lexact)) {
                assign(v, c, KCol, JCol);
                break;
            }
        }
    }
}

// Keeps cid[v - 1] within the names supplied. With a count of 0 or less nothing is matched and
// nothing is reported missing.
int32_t checked_nvar(int32_t nvar, std::size_t names) {
    return std::clamp(nvar, 0, static_cast<int32_t>(names));
}

}  // namespace

// The split comes first because matching needs the labels and their count NFld. On return NFld is
// still the number of fields found, unlike in csv_column_labels.
void str_column_labels(std::string_view sRecord, bool lrequired, bool lexact, int32_t nvar,
                       std::span<const std::string_view> cid, std::vector<int32_t>& KCol,
                       int32_t mfld, int32_t& NFld, std::vector<int32_t>& JCol,
                       std::vector<std::string>& sLabel, int32_t& istat, const log_file::report_to& report,
                       std::size_t width) {
    nvar = checked_nvar(nvar, cid.size());
    str_parse_fld(sRecord, mfld, NFld, sLabel, width);
    clear_map(nvar, KCol, mfld, JCol);
    match_by_variable(lexact, nvar, cid, KCol, NFld, JCol, sLabel, width);
    report_missing(lrequired, nvar, KCol,
                   [&](int32_t v) { return cid[static_cast<std::size_t>(v - 1)]; }, istat, report);
}

void csv_column_labels(std::string_view sRecord, bool lrequired, bool lexact, int32_t nvar,
                       std::span<const std::string_view> cid, std::vector<int32_t>& KCol,
                       int32_t mfld, int32_t& NFld, std::vector<int32_t>& JCol,
                       std::vector<std::string>& sLabel, int32_t& istat, const log_file::report_to& report,
                       std::size_t width) {
    nvar = checked_nvar(nvar, cid.size());
    // Logged before the split, so that a warning from csv_to_fld follows the line it concerns.
    report({{"Parsing column labels on line:", std::string(sRecord.substr(0, std::min(len_trim(sRecord), kLine)))},
            log_file::channel::log});
    csv_to_fld(sRecord, mfld, NFld, sLabel, report, width);
    clear_map(nvar, KCol, mfld, JCol);
    match_by_variable(lexact, nvar, cid, KCol, NFld, JCol, sLabel, width);
    report_missing(lrequired, nvar, KCol,
                   [&](int32_t v) { return cid[static_cast<std::size_t>(v - 1)]; }, istat, report);
    // Matching needed NFld as the field count; only now can it be replaced. With KCol {2, 0, 5} it
    // becomes 5, however many labels follow, and 0 when no variable was matched.
    NFld = 0;
    for (int32_t v = 0; v < nvar; ++v) NFld = std::max(NFld, KCol[static_cast<std::size_t>(v)]);
}

// Works column by column: each label is first translated through CAlias, then goes to the first
// free variable it matches. The lookup sees the upper-cased label, so the file names in CAlias
// must be in capitals too.
void str_column_labels_alias_list(std::string_view sRecord, bool lrequired, bool lexact,
                                  int32_t NAlias, std::span<const alias_row> CAlias,
                                  int32_t nvar, std::span<const std::string_view> cid,
                                  std::vector<int32_t>& KCol, int32_t mfld, int32_t& NFld,
                                  std::vector<int32_t>& JCol, std::vector<std::string>& sLabel,
                                  int32_t& istat, const log_file::report_to& report,
                       std::size_t width) {
    nvar = checked_nvar(nvar, cid.size());
    str_parse_fld(sRecord, mfld, NFld, sLabel, width);
    clear_map(nvar, KCol, mfld, JCol);
    for (int32_t c = 1; c <= NFld; ++c) {
        std::string L = work_label(sLabel[static_cast<std::size_t>(c - 1)], width);
        alias_lookup(L, CAlias, NAlias, width);
        for (int32_t v = 1; v <= nvar; ++v) {
            // A repeated label finds its variable taken; unless another free variable matches, the
            // column keeps JCol 0.
            if (KCol[static_cast<std::size_t>(v - 1)] != 0) continue;
            if (label_matches(L, cid[static_cast<std::size_t>(v - 1)], lexact)) {
                assign(v, c, KCol, JCol);
                break;
            }
        }
    }
    report_missing(lrequired, nvar, KCol,
                   [&](int32_t v) { return cid[static_cast<std::size_t>(v - 1)]; }, istat, report);
}

void str_column_labels_aliased(std::string_view sRecord, bool lrequired, bool lexact,
                               int32_t nvar, int32_t NAlias,
                               const std::vector<std::vector<std::string_view>>& cid,
                               std::vector<int32_t>& KCol, int32_t mfld, int32_t& NFld,
                               std::vector<int32_t>& JCol, std::vector<std::string>& sLabel,
                               int32_t& istat, const log_file::report_to& report,
                       std::size_t width) {
    nvar = checked_nvar(nvar, cid.size());
    str_parse_fld(sRecord, mfld, NFld, sLabel, width);
    clear_map(nvar, KCol, mfld, JCol);
    for (int32_t c = 1; c <= NFld; ++c) {
        const std::string L = work_label(sLabel[static_cast<std::size_t>(c - 1)], width);
        // The break below leaves only the loop over the names; the test of JCol is what stops a
        // column from going to a second variable.
        for (int32_t v = 1; v <= nvar && JCol[static_cast<std::size_t>(c - 1)] == 0; ++v) {
            if (KCol[static_cast<std::size_t>(v - 1)] != 0) continue;
            const auto& names = cid[static_cast<std::size_t>(v - 1)];
            // A variable may list fewer names than NAlias.
            const auto n = std::min(static_cast<std::size_t>(std::max(NAlias, 0)), names.size());
            for (std::size_t a = 0; a < n; ++a) {
                if (label_matches(L, names[a], lexact)) {
                    assign(v, c, KCol, JCol);
                    break;
                }
            }
        }
    }
    report_missing(lrequired, nvar, KCol,
                   [&](int32_t v) -> std::string_view {
                       // A missing variable is reported under its first accepted name.
                       const auto& names = cid[static_cast<std::size_t>(v - 1)];
                       return names.empty() ? std::string_view() : names[0];
                   },
                   istat, report);
}

namespace {

template <class Real, class Read>
void column_values(std::string_view sRecord, int32_t mfld, int32_t& NFld, int32_t nvar,
                   std::span<const int32_t> KCol, std::vector<Real>& val, Read read) {
    std::vector<std::string> sField;
    str_parse_fld(sRecord, mfld, NFld, sField, 16);
    // KCol can be longer than nvar, since clear_map never shrinks it; a shorter one limits the
    // count.
    nvar = std::clamp(nvar, 0, static_cast<int32_t>(KCol.size()));
    val.assign(static_cast<std::size_t>(nvar), static_cast<Real>(missing_value::DMISSING));
    for (int32_t v = 0; v < nvar; ++v) {
        const int32_t c = KCol[static_cast<std::size_t>(v)];
        // Covers both a variable without a column and a record that ends before its column.
        if (c < 1 || c > NFld) continue;
        const std::string& f = sField[static_cast<std::size_t>(c - 1)];
        // A "*" anywhere marks the field as missing. The reader alone would take 12 from a quoted
        // "12 *", because it stops at the first blank.
        if (f.find('*') != std::string::npos) continue;
        Real x{};
        // An unreadable field stays missing, without a status or a message.
        if (read(f, x)) val[static_cast<std::size_t>(v)] = x;
    }
}

}  // namespace

// A number beyond the range of float, such as 1E39, is unreadable here and stays missing, while
// str_column_r8values reads it.
void str_column_r4values(std::string_view sRecord, int32_t mfld, int32_t& NFld, int32_t nvar,
                         std::span<const int32_t> KCol, std::vector<float>& r4val) {
    column_values(sRecord, mfld, NFld, nvar, KCol, r4val, read_item_r4);
}

void str_column_r8values(std::string_view sRecord, int32_t mfld, int32_t& NFld, int32_t nvar,
                         std::span<const int32_t> KCol, std::vector<double>& r8val) {
    column_values(sRecord, mfld, NFld, nvar, KCol, r8val, read_item_r8);
}

}  // namespace str_util
