/*
 * Defines the column tables by which data, difference and model files are laid out, and puts
 * finished text on disk under file locks. The tables are built once and handed out by reference;
 * write_data_block fills its cells in exactly their column order. A result goes out either at once
 * through save, or is queued by save in a file_set that commit later replaces as a group. After a
 * successful replacement written_whole drops the record of what reading the file had lost, so a
 * caller that needs a backup has to make it beforehand.
 */
#include "inversion_files/files_shared.h"

#include "common/clock_util.h"
#include "common/file_lock.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "common/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace ivx_data::files {

void log_note(const log_file::report_to& say, std::vector<std::string> lines) {
    say({std::move(lines), log_file::channel::log});
}

// The index counts from 1. Limiting the start to the length keeps substr from throwing, and an
// index of 0 wraps round to a huge value and so gives an empty name. At most 64 characters are
// returned.
std::string name_part(const std::string& sFile) {
    const auto i = static_cast<std::size_t>(file_util::index_fname(sFile));
    return sFile.substr(std::min(i - 1, sFile.size())).substr(0, 64);
}

// Only survey type 1 has a single transmitter, so only there are soundings of another Tx.Stn left
// out, with 0.001 allowed for rounding. The data block, the check for an empty file and the backup
// decision all use this test and must agree on it.
bool written(const control_file& cf, const trn_rec& r) { return cf.iSurveyType != 1 || std::fabs(r.DTXSTN - cf.TxStn) <= 0.001; }

namespace {

using column_spec::column;
using column_spec::omit;
using column_spec::value_type;

constexpr std::string_view kTime = "(1P,G14.4E1)";

// Why a file an engine is inverting is not replaced.
constexpr std::string_view kInUse =
    "An inversion is working on it (another run holds its lock): it is left as it is.";

// A fixed position counts from 1; 0 means the column has no place in the fixed layout, and it is
// then optional too. Stations and coordinates are 8-byte reals so that large map coordinates keep
// their decimals.
column station(std::string_view label, std::string_view name, double fallback, int32_t fixed) {
    return {.label = label, .name = name, .required = fixed != 0, .type = value_type::real8,
            .fallback = fallback, .fixed = fixed, .edit = "(F14.3)"};
}

// The order here is a contract: readers index the columns by the c... constants and
// write_data_block pushes its cells in the same order. A column added or moved has to change in
// all three places. Columns without a fixed position can be found only through a label line;
// without one the three weights fall back to 0, 0 and 1.
column_spec::kind data_kind() {
    column_spec::kind k;
    k.file_labels_in_messages = true;
    k.max_fields = 18;
    k.columns = {
        station("Station", "STATION", dMissing, 1),
        station("East", "EAST", 0.0, 2),
        station("North", "NORTH", 0.0, 3),
        station("Elevation", "ELEVATION", 0.0, 4),
        station("RxStn", "RXSTN", dMissing, 0),
        station("TxStn", "TXSTN", dMissing, 0),
        {.label = "TWcenter", .name = "TWCENTER", .required = true, .fixed = 5, .edit = kTime},
        {.label = "TWwidth", .name = "TWWIDTH", .required = true, .fixed = 6, .edit = kTime},
        {.label = "TEMobs", .name = "TEMOBS", .aliases = {"UVOBS"}, .required = true, .fixed = 7,
         .edit = "(ES14.5)"},
        {.label = "TEMerr", .name = "TEMERR", .aliases = {"UVERR"}, .fixed = 8, .edit = "(F8.2)"},
        {.label = "TEMwgtX", .name = "TEMWGTX", .aliases = {"UVWGTX"}, .type = value_type::int4, .fallback = 0},
        {.label = "TEMwgtY", .name = "TEMWGTY", .aliases = {"UVWGTY"}, .type = value_type::int4, .fallback = 0},
        {.label = "TEMwgtZ", .name = "TEMWGTZ", .aliases = {"UVWGTZ"}, .type = value_type::int4, .fallback = 1},
        // Model values are written only when set, apparent resistivities
        // only when above 0.
        {.label = "TEMcalc", .name = "TEMCALC", .aliases = {"UVCALC"}, .fixed = 12, .edit = "(ES14.5)",
         .omitted = omit::unset},
        {.label = "AResObs", .name = "ARESOBS", .edit = kTime, .omitted = omit::not_positive},
        {.label = "AResCalc", .name = "ARESCALC", .edit = kTime, .omitted = omit::not_positive},
    };
    return k;
}

// The inserted column moves AResObs and AResCalc one place on, so the c... constants beyond
// cTEMcalc do not index this table.
column_spec::kind obs_kind() {
    column_spec::kind k = data_kind();
    const auto at = k.columns.begin() + static_cast<std::ptrdiff_t>(cTEMcalc) + 1;
    k.columns.insert(at, {.label = "TEM%diff", .name = "TEM%DIFF", .edit = "(ES14.5)", .omitted = omit::unset});
    return k;
}

column_spec::kind m1d_kind() {
    column_spec::kind k;
    k.match = column_spec::match_order::by_table;
    k.max_fields = 16;
    const auto layer = [](std::string_view label, std::string_view name, std::string_view edit) {
        return column{.label = label, .name = name, .edit = edit};
    };
    k.columns = {
        station("Station", "STATION", dMissing, 1),
        station("RxStn", "RXSTN", dMissing, 2),
        station("TxStn", "TXSTN", dMissing, 3),
        station("East", "EAST", dMissing, 4),
        station("North", "NORTH", dMissing, 5),
        layer("Zinv", "ZINV", "(F14.3)"),
        layer("ResInv", "RESINV", "(ES12.4E1)"),
        layer("Res0", "RES0", "(ES12.4E1)"),
        layer("Rerr0", "RERR0", "(F8.2)"),
        layer("dzW", "DZW", "(F8.2)"),
        layer("Rerr", "RERR", "(F8.2)"),
        layer("Rsns", "RSNS", "(F8.2)"),
        // 1 for a layer the data see, 0 below the deepest of them; files
        // written before the column was carry every layer as seen.
        {.label = "Seen", .name = "SEEN", .type = value_type::int4, .fallback = 1},
    };
    // The file is read in its written layout until a label line says otherwise.
    for (std::size_t v = 0; v < k.columns.size(); ++v) {
        // This replaces the positions and the required flags that station() set: RxStn, TxStn and
        // the coordinates become optional here although they have a fixed place.
        k.columns[v].fixed = static_cast<int32_t>(v + 1);
        k.columns[v].required = v == mStation || v == mZinv || v == mResInv;
    }
    return k;
}

}  // namespace

const column_spec::kind& data_columns() {
    static const column_spec::kind k = data_kind();
    return k;
}

const column_spec::kind& obs_columns() {
    static const column_spec::kind k = obs_kind();
    return k;
}

const column_spec::kind& m1d_columns() {
    static const column_spec::kind k = m1d_kind();
    return k;
}

// Starts from a copy of the full table to keep its matching rule and field limit, then takes only
// the columns asked for, in the caller's order. Fixed positions follow that new order: with nFixed
// 3 the first three get 1, 2 and 3, and later ones get 0 and need a label. The entries of cols are
// not range-checked.
column_spec::kind m1d_columns(std::span<const m1d_col> cols, std::size_t nFixed, std::size_t nRequired) {
    column_spec::kind k = m1d_columns();
    k.columns.clear();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        column c = m1d_columns().columns[cols[i]];
        c.fixed = i < nFixed ? static_cast<int32_t>(i + 1) : 0;
        c.required = i < nRequired;
        k.columns.push_back(c);
    }
    return k;
}

// Writes one line per time window and repeats the station fields on each, which is how the reader
// recognises the windows of one sounding. A sounding without windows leaves no line.
void write_data_block(std::ostream& out, const control_file& cf, bool bDiff) {
    const column_spec::kind& k = bDiff ? obs_columns() : data_columns();
    out << column_spec::label_line(k) << '\n';
    if (bDiff) out << origin_line(" ") << '\n';
    std::vector<column_spec::cell> cells;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        if (!written(cf, r)) continue;
        for (int32_t kw = 1; kw <= std::min(r.NTW, MXTW); ++kw) {
            const auto w = static_cast<std::size_t>(kw - 1);
            cells = {r.DSRX, r.DXRX, r.DYRX, r.DZRX, r.DRXSTN, r.DTXSTN, r.FTWC[w], r.FTWW[w], r.FNVOBS[w],
                     r.FNVERR[w], r.INVWGT[w][0], r.INVWGT[w][1], r.INVWGT[w][2], r.FNVMOD[w]};
            if (bDiff) {
                // A difference needs both values; a missing one would swamp it.
                const float fObs = r.FNVOBS[w];
                const float fCalc = r.FNVMOD[w];
                column_spec::cell diff;
                // The difference is a percentage of the larger magnitude: observed 10 and
                // calculated 8 give 20, and values of opposite sign can reach 200 in size. The
                // small addend keeps two zeros from dividing by zero.
                if (is_set(fObs) && is_set(fCalc))
                    diff = 100.0f * (fObs - fCalc) / (std::max(std::fabs(fObs), std::fabs(fCalc)) + 1.0E-8f);
                // Pushed even when it holds no value, or the apparent resistivities would slip
                // under the wrong labels.
                cells.push_back(diff);
            }
            cells.push_back(r.FAROBS[w]);
            cells.push_back(r.FARMOD[w]);
            out << column_spec::row(k, cells) << '\n';
        }
    }
}

std::string origin_line(std::string_view sGap) {
    // One reading of the clock serves both parts, so date and time cannot disagree around
    // midnight.
    const auto t = clock_util::now();
    return "\"From " + str_util::str_upcase(prg::current().sPrgName) + " v" + prg::current().sVersn +
           std::string(sGap) + "Date:" + clock_util::ddmmyyyy(t) + std::string(sGap) +
           "Time:" + clock_util::hhmmss(t) + "\"";
}

// With a set nothing reaches the disk yet: 0 means queued, and failures show only in commit.
// Without one the file is replaced here, and 2 is returned after a report when the lock or the
// rewrite fails.
int32_t save(const std::string& sFile, const std::string& sContent, std::string_view sRoutine,
             const log_file::report_to& say, file_set* set,
             std::string_view sAfterRoutine, std::string_view sBeforePath) {
    // A file rewritten keeps the encoding it has (one a user saved as UTF-16).
    if (set) {
        // Both lists grow together, since commit finds the routine of a failed file by the file's
        // index.
        set->sRoutine.emplace_back(sRoutine);
        set->files.push_back({sFile, text_encoding::encoded_like(sFile, sContent)});
        return 0;
    }
    // No engine starts on the old file while the new one is put in place.
    const file_lock::while_replacing lock(sFile);
    // The lock's reason is set beforehand because the rewrite is not even called when the lock was
    // not taken.
    std::string sWhy(kInUse);
    if (lock.taken() && file_rewrite::rewrite_file(sFile, text_encoding::encoded_like(sFile, sContent), sWhy) == 0)
        return 0;
    say({{std::string(sRoutine) + std::string(sAfterRoutine), std::string(sBeforePath) + sFile, sWhy}});
    return 2;
}

void written_whole(control_file& cf, const std::string& sFile) {
    // Its original, where that held more, is kept (ivx_write).
    std::error_code ec;
    // Compares the files themselves, not the spelling of their paths. Another target, or a
    // comparison that fails, leaves the losses in place, so a later write over the file that was
    // read still keeps its original.
    if (cf.sReadFile.empty() || !std::filesystem::equivalent(sFile, cf.sReadFile, ec)) return;
    cf.sReadLosses.clear();
    cf.sReadFile.clear();
}

// Only looks and reports; it holds no lock itself, so save and commit still take their own.
bool in_use(const std::string& sFile, std::string_view sRoutine, const log_file::report_to& say) {
    if (!file_lock::held_elsewhere(sFile)) return false;
    say({{std::string(sRoutine) + ".ERROR", "Could not write file " + sFile, std::string(kInUse)}});
    return true;
}

int32_t commit(control_file& cf, file_set& set, const log_file::report_to& say, std::string_view sAfterRoutine,
               std::string_view sBeforePath) {
    int32_t iFailed = -1;
    std::string sWhy;
    // The locks stay in this vector until the function returns, so those taken first still hold
    // while the last file is replaced. Taking them all before any rewrite means one busy file
    // stops the whole group.
    std::vector<std::unique_ptr<file_lock::while_replacing>> locks;
    for (std::size_t i = 0; i < set.files.size() && iFailed < 0; ++i) {
        locks.push_back(std::make_unique<file_lock::while_replacing>(set.files[i].sPath));
        if (!locks.back()->taken()) {
            iFailed = static_cast<int32_t>(i);
            sWhy = kInUse;
        }
    }
    // An empty set counts as success. The records are cleared only after the whole group has been
    // replaced.
    if (iFailed < 0 && (set.files.empty() || file_rewrite::rewrite_files(set.files, iFailed, sWhy) == 0)) {
        for (const auto& f : set.files) written_whole(cf, f.sPath);
        return 0;
    }
    // iFailed may still be -1 if the rewrite named no file; the first one is then reported.
    const auto i = static_cast<std::size_t>(std::max(iFailed, 0));
    set.sFailed = i < set.files.size() ? set.files[i].sPath : std::string();
    say({{(i < set.sRoutine.size() ? set.sRoutine[i] : std::string("Write")) + std::string(sAfterRoutine),
          std::string(sBeforePath) + set.sFailed, sWhy, "None of the result files was replaced."}});
    return 2;
}

}  // namespace ivx_data::files
