// The node mesh of a .ipm file, within the station range of its .ipd data,
// into the section data model: checked, then turned into cell-centred plot
// columns between neighbouring node columns.
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "sections/ipm_file.h"
#include "sections/mod_data.h"
#include "sections/section_grid.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::ipm_file {

namespace {

// Loads a node mesh and leaves it in the store as plot columns with station posts. ipd_extent
// first scans the data file for the lowest and highest station, and ipm_read takes that range to
// limit the nodes it reads. The nodes are ordered and checked before nodes_to_cells converts them;
// a mesh that fails while being read or checked is cleared from the store and leaves status 1.
std::string f10_2(double v) { return fortran_format::write("(F10.2)", {v}).value_or("*"); }

// The mesh's lines: 14 fields, a node needing 11 (resistivity the 11th),
// sensitivities and IP missing where a line stops short.
constexpr node_format kIpmNodes{2, true, 14, 11, true, {10, 11, 12, 13},
                                {mod_data::kMissing, mod_data::kMissing, mod_data::kMissing, mod_data::kMissing}};

}  // namespace

// Without a single readable station the range stays inverted (1e30 down to -1e30) with status 0,
// so status tells only whether the file could be opened.
void ipd_extent(std::string_view sPath, float& fStnMin, float& fStnMax, int32_t& status, const log_file::report_to& say) {
    status = 0;
    std::string SIPDFILE = file_util::sibling_name(str_util::trim_right(sPath), ".IPD");
    text_encoding::ifstream in;
    if (!begin_data_file(SIPDFILE, "ERROR: could not find ", "ERROR=1 while opening", in, say)) {
        status = 1;
        return;
    }
    fStnMin = 1.0e30f;
    fStnMax = -1.0e30f;
    std::string raw;
    while (record_reader::read_record(in, raw)) {
        // Only the first 128 characters of a record are looked at.
        const std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 128));
        if (str_util::len_trim(rec) < 4) continue;
        // A record with one of these marks in its first two characters is passed over as no data
        // line.
        if (rec.substr(0, 2).find_first_of("!\\/\"") != std::string::npos) continue;
        float s = 0.0f;
        // A heading or other line that yields no number leaves the range untouched.
        if (!str_util::read_item_r4(rec, s)) continue;
        fStnMin = std::min(fStnMin, s);
        fStnMax = std::max(fStnMax, s);
    }
}

// Status 2 means the file could not be opened, 1 that its mesh was rejected.
void ipm_read(sections::store& S, std::string_view sPath, float fStnMin, float fStnMax, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    const std::string SIPMFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SIPMFILE);
    text_encoding::ifstream in;
    if (!begin_node_file(S, SIPMFILE, "Reading model section from", in)) {
        say(in.refused() ? log_file::message{text_encoding::refusal(in.kind(), name)}
                         : log_file::message{{"ERROR=2 while opening", SIPMFILE}});
        status = 2;
        return;
    }
    int32_t iLine = 0, NSkipped = 0;
    bool bError = read_node_lines(S, in, iLine, kIpmNodes, fStnMin, fStnMax, NSkipped, say);
    if (NSkipped > 0)
        log_file::logtext("Skipped " + str_util::str_write_i4(NSkipped) + " rows without a station or a resistivity in " + name);
    if (bError) {
        clear_model(S);
        status = 1;
        return;
    }
    order_columns(S);
    bError = invalid_nodes(S, 
        [&](std::size_t c, std::size_t p) {
            // Written as a negated range test so that a NaN, which fails both comparisons, counts
            // as invalid.
            const bool badR = !(mod_data.FRPM[p] >= 1.0e-4f && mod_data.FRPM[p] <= 1.0e6f);
            const bool badP = !(mod_data.FPPM[p] >= -3141.0f && mod_data.FPPM[p] <= 3141.0f);
            if (!badR && !badP) return std::string();
            // Resistivity is named first when both values are bad. The offset is added in double,
            // so a large one does not cost the position its decimals.
            return str_util::cut(std::string(badR ? "ERROR: Model resistivity near (" : "ERROR: Model IP value near (") +
                                     f10_2(static_cast<double>(mod_data.FXM[c]) + mod_data.IXOFFSET) + "," +
                                     f10_2(mod_data.FZPM[p]) + ") =" + f10_2(badR ? mod_data.FRPM[p] : mod_data.FPPM[p]) +
                                     " is invalid.",
                                 128);
        },
        say);
    // Runs even after bad values were found, so one load reports both kinds of error.
    if (node_grid_out_of_order(S, say)) bError = true;
    if (bError) {
        clear_model(S);
        status = 1;
        return;
    }
    // Taken before nodes_to_cells replaces the nodes by cells, because log_node_array is given the
    // node count.
    const int32_t nyp1 = mod_data.NM >= 1 ? mod_data.NYP[0] : 0;
    nodes_to_cells(S, true);
    // A post on every second column from the first: 7 columns give 4 posts, at columns 0, 2, 4 and
    // 6.
    mod_data.NPSTN = mod_data.NM >= 1 ? (mod_data.NM - 1) / 2 + 1 : 0;
    room_for_posts(S, static_cast<std::size_t>(mod_data.NPSTN));
    for (int32_t k = 0; k < mod_data.NPSTN; ++k) mod_data.FSPSTN[static_cast<std::size_t>(k)] = mod_data.FSM[static_cast<std::size_t>(2 * k)];
    log_node_array(S, nyp1, name);
}

}  // namespace sections::ipm_file
