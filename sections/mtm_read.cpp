// The node grid of a .mtm file into the section data model, and the data
// coverage of its .mtd file as the station posts.
#include <cmath>
#include <fstream>
#include <limits>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/section_grid.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::mtm_file {

namespace {

// The grid's lines after its header: 10 fields, a node needing 9 (the
// resistivity the 9th); a node without its sensitivity counts as fully
// sensitive, and the grid holds no IP.
constexpr node_format kMtmNodes{3, false, 10, 9, false, {8, 9, -1, -1}, {mod_data::kMissing, 100.0f, 0.0f, 0.0f}};

}  // namespace

// The header is passed over up to the column labels, then the node lines are read, the columns put
// in order, the nodes checked and the grid turned into cells. A finding of the checks does not
// stop the conversion; it only sets status 1 at the end.
void mtm_read(sections::store& S, std::string_view sPath, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    const std::string SMTMFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMTMFILE);
    text_encoding::ifstream in;
    // Two failures end here with status 2: a text encoding that is refused, which gets its own
    // message, and a file that does not open.
    if (!begin_node_file(S, SMTMFILE, "Reading numerical data from", in)) {
        say(in.refused() ? log_file::message{text_encoding::refusal(in.kind(), name)}
                         : log_file::message{{"ERROR in opening " + SMTMFILE}});
        status = 2;
        return;
    }
    std::string raw;
    int32_t iLine = 0;
    bool bHeaderEnd = false;
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        // The column labels are known by a slash among the first 8 characters, so a slash from the
        // ninth on, as in a path within a header value, does not end the header. The label line is
        // consumed and counted, and the nodes start on the next one.
        if (raw.substr(0, std::min<std::size_t>(raw.size(), 8)).find('/') != std::string::npos) {
            bHeaderEnd = true;
            break;
        }
    }
    if (!bHeaderEnd) {
        say({{"ERROR: unexpectedly reached end of " + name, "without finding column labels."}});
        status = 1;
        return;
    }
    int32_t NSkipped = 0;
    bool bError = read_node_lines(S, in, iLine, kMtmNodes, -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::infinity(), NSkipped, say);
    // A failed read empties the model, unlike failed checks further down, because a part of a grid
    // is of no use to the section.
    if (bError) {
        clear_model(S);
        status = 1;
        return;
    }
    order_columns(S);
    // Checks: each finding is reported, the grid is still converted.
    bError = invalid_nodes(S, 
        [&](std::size_t c, std::size_t p) {
            // Zero, negative and tiny resistivities are reported as well as those above 9.9E9; an
            // empty string says that the node has no finding. The station in the message gets its
            // offset back in double precision.
            const float r = mod_data.FRPM[p];
            if (!(r < 1.0e-9f || r > 9.9e9f)) return std::string();
            return str_util::cut("ERROR: Inversion model resistivity near (" +
                                     two_decimals(static_cast<double>(mod_data.FSM[c]) + mod_data.ISTNOFFSET) + ", " +
                                     two_decimals(mod_data.FZPM[p]) + ") = " + two_decimals(r) + " is invalid.",
                                 128);
        },
        say);
    // Both checks run whatever the first one found, and this one can only set the error, so an
    // earlier finding is kept.
    if (node_grid_out_of_order(S, say)) bError = true;
    // Taken before the conversion, since the log wants the nodes of the first column and not its
    // cells; 0 when there is no column.
    const int32_t nyp1 = mod_data.NM >= 1 ? mod_data.NYP[0] : 0;
    nodes_to_cells(S, false);
    if (bError) {
        status = 1;
        return;
    }
    log_node_array(S, nyp1, name);
}

// Each data line gives one station, its first number. A line that does not read is reported and
// passed over without changing the status.
void mtd_stns(sections::store& S, std::string_view sPath, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    std::string SMTDFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMTDFILE);
    // Cleared before the file is opened, so a data file that cannot be read leaves no posts of an
    // earlier one.
    mod_data.NPSTN = 0;
    text_encoding::ifstream in;
    if (!begin_data_file(SMTDFILE, "ERROR: could not find", "ERROR while opening", in, say)) {
        status = 1;
        return;
    }
    double dPrev = static_cast<double>(kMissing);
    std::string raw;
    int32_t iLine = 0;
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 256));
        // Leading blanks still count in this length, as the line is trimmed on the left only
        // afterwards.
        if (str_util::len_trim(rec) < 4) continue;
        rec = std::string(str_util::trim(rec));
        // A backslash, slash, exclamation mark or double quote within the first three characters
        // marks a line without data.
        if (rec.substr(0, 3).find_first_of("\\/!\"") != std::string::npos) continue;
        double s = 0.0;
        if (!str_util::read_item_r8(rec, s)) {
            say({{"ERROR while reading data from line " + str_util::str_write_i4(iLine), rec}});
            continue;
        }
        // Lines of one station follow one another, so only a change of number makes a post. The
        // tolerance grows with the size of the number.
        if (std::fabs(s - dPrev) > 10000.0 * real_util::spacing(dPrev)) {
            dPrev = s;
            room_for_posts(S, static_cast<std::size_t>(mod_data.NPSTN) + 1);
            // The offset comes off in double precision before the value is narrowed: with offset
            // 1230000, station 1234567.3 is kept as 4567.3 in steps of about 0.0005, where a
            // 4-byte real of the full number has steps of 0.125.
            mod_data.FSPSTN[static_cast<std::size_t>(mod_data.NPSTN)] = static_cast<float>(s - mod_data.ISTNOFFSET);
            ++mod_data.NPSTN;
        }
    }
    // The loop catches only repeats in a row: stations 100, 200, 100 make three posts, and these
    // two calls leave 100 and 200.
    sort_util::sort_inplace_r4(mod_data.NPSTN, mod_data.FSPSTN);
    sort_util::drop_duplicates_r4(mod_data.NPSTN, mod_data.FSPSTN);
    log_file::logtext(str_util::str_write_i4(mod_data.NPSTN) + " station numbers read from " + name);
}

}  // namespace sections::mtm_file
