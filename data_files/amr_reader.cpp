// AMIRA data files: the count over the records of the one reader.
#include <algorithm>
#include <cmath>

#include "common/file_util.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "data_files/amr_file.h"
#include "data_files/amr_pass.h"
#include "metadata/enm_data.h"
#include "metadata/tmp_data.h"

namespace amr_file {

namespace {

using detail::lines_of;
using detail::kept;
// Labels count from 1, so lookups subtract 1: LINE reads kcol[1] and COMPONENT kcol[9].
enum label { LINE = 2, COMPONENT = 10 };

}  // namespace

// Tallies the file's rows per survey line and component in fp, then hands the header's settings to
// cf. Returns 1 if the file cannot be opened, the column labels are not found or no transient is
// counted, else 0. When only the transients are lacking, cf is still filled.
int32_t amr_count(ivx_data::control_file& cf, tmp_data::first_pass& fp, const std::string& SAMRFILE, const log_file::report_to& say) {
    int32_t status = 0;
    int32_t ierr = 0;
    tmp_data::linelist_initialize(fp, ierr);
    const std::string name = detail::file_name(SAMRFILE);
    if (!detail::open_data(SAMRFILE, "Counting data in", true, say)) return 1;
    // Must come before amr_from_md, which writes mostly just the values that are present and
    // leaves the rest of the state as it finds it.
    amr_initialize();
    state.CHANNELFILE = file_util::sibling_name(SAMRFILE, ".chn");
    amr_from_md();
    // The read starts from here again, so both meet the same header.
    kept.start = state;

    const detail::header h = detail::read_header(name, say);
    if (h.status == 1) return 1;
    const bool stopped = h.status == 2;
    const std::vector<int32_t>& kcol = h.kcol;
    int32_t count = 0, entry = 0;
    bool full_reported = false;
    std::string prevName = "!@&#%^$*()", prevArray = "$%*&";
    if (!stopped) log_file::logtext("Counting numerical data.");
    detail::walk_data(h, 2, [&](int32_t iLine, const std::string&, const std::vector<std::string>& f, int32_t nf) {
        // Gives the row's text under a label, or null if the file lacks that column or the row is
        // too short. With kcol[1] = 4, LINE is f[3], provided the row has at least 4 fields.
        auto field = [&](int l) -> const std::string* {
            const int32_t col = kcol[static_cast<std::size_t>(l - 1)];
            return col >= 1 && col <= nf ? &f[static_cast<std::size_t>(col - 1)] : nullptr;
        };
        // Without a line field the row belongs to the line already in state, from the metadata,
        // the header or an earlier row.
        if (const std::string* lf = field(LINE)) {
            state.LINE = str_util::cut(*lf, 16);
            double d = 0;
            std::string sfx;
            int32_t st = 0;
            amr_read_stn_fld(iLine, *lf, d, sfx, 1, st, say);
            if (st == 0) state.DLINE = d;
        }
        // This cf is the field's text and hides the control file of the same name within the
        // block.
        if (const std::string* cf = field(COMPONENT)) {
            state.COMPONENT = str_util::cut(str_util::str_upcase(*cf), 2);
            int32_t st = 0;
            amr_keyword_cmp_enumeration(st);
        }
        // A, U, V and unnamed components are not counted; I and C count as z.
        if (state.IRXCMP < 1 || state.IRXCMP > 5) return true;
        const int32_t cmp = state.IRXCMP > 3 ? 3 : state.IRXCMP;
        const std::string sLine = str_util::cut(state.LINE, 16);
        const int32_t array = std::clamp(state.ITEMCFG, 1, 6);
        const std::string sArray(enm_data::CTemArray[static_cast<std::size_t>(array - 1)]);
        if (sLine != prevName || sArray != prevArray) {
            prevName = sLine;
            prevArray = sArray;
            // The key ignores case and holds 16 characters in all: a name of 12 leaves room for a
            // blank and 3 characters of the array.
            const std::string key =
                str_util::cut(std::string(str_util::trim_right(str_util::str_squish(str_util::str_upcase(sLine)))) + " " + sArray, 16);
            int32_t pos = 0, st = 0;
            list_util::list_append_sn(key, fp.NLineList, fp.CLineList, pos, st, 16);
            if (st == 2) {
                if (!full_reported)
                    say(lines_of({"WARNING: More than 32 survey lines in " + name + "; further lines are ignored."}));
                full_reported = true;
                // Entry 0 makes the rows that follow skip the tally until the line or array
                // changes.
                entry = 0;
            } else {
                entry = pos;
                auto& e = fp.hLineList[static_cast<std::size_t>(pos - 1)];
                e.sLineName = sLine;
                e.iSurveyArray = array;
            }
        }
        if (entry == 0) return true;
        // One accepted row is one transient; component code 5, taken as 3 above, lands in
        // nhtrn[2].
        ++count;
        auto& e = fp.hLineList[static_cast<std::size_t>(entry - 1)];
        ++e.NStation;
        ++e.nhtrn[static_cast<std::size_t>(cmp - 1)];
        return true;
    }, say);

    const std::string found = "Found " + std::to_string(fp.NLineList) + " lines and " +
                              std::to_string(count) + " TEM transients.";
    if (fp.NLineList > 0 && count > 0) {
        log_file::logtext(found);
    } else {
        say(lines_of({"AMR_Count.WARNING: found no TEM data", found}));
        status = 1;
    }
    // Taken after the walk, so it holds the areas as the whole pass left them.
    fp.fRxArea = state.FRXAREA;
    detail::finish_loop(cf, say);
    return status;
}

}  // namespace amr_file
