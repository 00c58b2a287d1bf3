/*
 * Loads a mesh given as one node a line into the parallel arrays of S.mod_data, checks it and
 * turns it into plot cells. read_node_lines appends columns and pixels to the emptied model,
 * order_columns sorts them, node_grid_out_of_order reports what sorting cannot cure, and
 * nodes_to_cells then overwrites node values with cell values, so sorting has to come before it.
 * The arrays share one scheme: a column's pixels run from IJBEG to IJEND, both 1-based and
 * inclusive, and stations and positions are floats less an integer offset.
 */
#include "sections/section_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "sections/mod_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections {

std::string two_decimals(double value) {
    return std::string(str_util::trim(fortran_format::write("(F0.2)", {value}).value_or("*")));
}

// The model is cleared before the file is tried, so a failed open does not leave the previous
// model in place.
bool begin_node_file(sections::store& S, const std::string& SFILE, std::string_view sWhat, text_encoding::ifstream& in) {
    mod_data::clear_model(S);
    log_file::logtext(" ");
    log_file::logtext(sWhat);
    log_file::logtext(SFILE);
    return in.open(SFILE);
}

bool begin_data_file(std::string& SFILE, std::string_view sNotFound, std::string_view sNotOpened,
                     text_encoding::ifstream& in, const log_file::report_to& say) {
    log_file::logtext(" ");
    log_file::logtext("Scanning " + std::string(str_util::trim_right(short_name(SFILE))) + " to get data coverage.");
    // resolve_case works on SFILE itself, so the path opened below, and the one the caller gets
    // back, is the one it leaves there.
    if (!file_util::resolve_case(SFILE)) {
        say({{std::string(sNotFound), SFILE}});
        return false;
    }
    if (in.open(SFILE)) return true;
    // A file refused for its kind of text gets a message of its own; the caller's sNotOpened
    // covers the other failures.
    say(in.refused() ? log_file::message{text_encoding::refusal(in.kind(), str_util::trim_right(short_name(SFILE)))}
                     : log_file::message{{std::string(sNotOpened), SFILE}});
    return false;
}

void log_node_array(sections::store& S, int32_t nRows, std::string_view name) {
    log_file::logtext(str_util::str_write_i4(nRows) + " by " + str_util::str_write_i4(S.mod_data.NM) +
                      " array of model values input from " + std::string(name));
}

bool read_node_lines(sections::store& S, std::istream& in, int32_t& iLine, const node_format& f, float fStnMin, float fStnMax,
                     int32_t& NSkipped, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    std::fill(mod_data.FRPM.begin(), mod_data.FRPM.end(), kMissing);
    bool bError = false;
    // The current column starts at the missing value so that the first accepted node opens a
    // column; without one, m below would be -1.
    double dCurrent = static_cast<double>(kMissing), dCurrentX = dCurrent, dCurrentY = dCurrent;
    std::vector<double> v(static_cast<std::size_t>(f.nFields));
    std::string raw;
    while (record_reader::read_record(in, raw)) {
        ++iLine;
        // Only the first 256 characters of a line count. The length test comes before the leading
        // blanks are trimmed, so those add to the length.
        std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 256));
        if (static_cast<std::size_t>(str_util::len_trim(rec)) < f.nShortest) continue;
        rec = std::string(str_util::trim(rec));
        const auto c0 = static_cast<unsigned char>(rec.empty() ? ' ' : rec[0]);
        // Codes 65 to 122 run from A to z and take in the six punctuation marks between Z and a.
        if (c0 == '\\' || c0 == '/' || c0 == '!' || c0 == '"' || (f.bLetterComment && c0 >= 65 && c0 <= 122)) continue;
        // getcolumnr8 may move commas within rec, so the message shows a copy taken before.
        const std::string shown = rec;
        int32_t nval = 0, ist = 0;
        getcolumnr8(rec, kMissing, f.nFields, nval, v, ist);
        if (ist != 0) {
            // A bad line is reported and passed over, and reading goes on, so one run reports the
            // later bad lines too.
            say({{"ERROR while reading data from line " + str_util::str_write_i4(iLine), shown}});
            bError = true;
            continue;
        }
        // v is reused from line to line and getcolumnr8 sets just its first nval entries; the test
        // of nval keeps an earlier line's numbers from passing as this node's.
        const double s = v[0];
        // A node without its station belongs to no column.
        if (nval < f.nNeeded || !(s > missing_value::DSET_ABOVE)) {
            if (f.bCountSkipped) ++NSkipped;
            continue;
        }
        // Both limits are inclusive, and a node outside them is dropped without being counted in
        // NSkipped.
        if (s < static_cast<double>(fStnMin) || s > static_cast<double>(fStnMax)) continue;
        // Room is asked for before any index grows, since the writes below index the arrays
        // directly.
        room_for_pixels(S, static_cast<std::size_t>(mod_data.NPXL) + 1);
        // A station given again at another place is another column.
        if (std::fabs(s - dCurrent) > real_util::spacing(s) || std::fabs(v[1] - dCurrentX) > 0.001 ||
            std::fabs(v[2] - dCurrentY) > 0.001) {
            room_for_columns(S, static_cast<std::size_t>(mod_data.NM) + 1);
            dCurrent = s, dCurrentX = v[1], dCurrentY = v[2];
            // The first column fixes the offsets for the whole model, which keeps the remainders
            // small enough for a float to hold their decimals. Station 123456.5 gives the offset
            // 120000 and is stored as 3456.5.
            if (mod_data.NM == 0) {
                mod_data.ISTNOFFSET = coordinate_offset(v[0]);
                mod_data.IXOFFSET = coordinate_offset(v[1]);
                mod_data.IYOFFSET = coordinate_offset(v[2]);
            }
            ++mod_data.NM;
            const auto m = static_cast<std::size_t>(mod_data.NM - 1);
            mod_data.FSM[m] = static_cast<float>(v[0] - mod_data.ISTNOFFSET);
            mod_data.FXM[m] = static_cast<float>(v[1] - mod_data.IXOFFSET);
            mod_data.FYM[m] = static_cast<float>(v[2] - mod_data.IYOFFSET);
            mod_data.FZM[m] = static_cast<float>(v[3]);
            mod_data.FSPM[m] = mod_data.FSM[m];
            // NPXL is still the count before this node, so NPXL + 1 is its 1-based number. A first
            // column of three nodes gets IJBEG 1 and IJEND 3, and the next one begins at 4.
            mod_data.IJBEG[m] = mod_data.NPXL + 1;
            mod_data.NYP[m] = 0;
        }
        const auto m = static_cast<std::size_t>(mod_data.NM - 1);
        ++mod_data.NYP[m];
        const auto p = static_cast<std::size_t>(mod_data.NPXL);
        ++mod_data.NPXL;
        mod_data.IJEND[m] = mod_data.NPXL;
        // A value the line or the format does not give takes the format's
        // stand-in, never the previous line's.
        const auto value = [&](std::size_t k) {
            const int32_t i = f.iValue[k];
            return i >= 0 && i < nval ? static_cast<float>(v[static_cast<std::size_t>(i)]) : f.fAbsent[k];
        };
        mod_data.FZPM[p] = static_cast<float>(v[3]);
        mod_data.FRPM[p] = value(0);
        mod_data.FRSM[p] = value(1);
        mod_data.FPPM[p] = value(2);
        mod_data.FPSM[p] = value(3);
    }
    return bError;
}

bool invalid_nodes(sections::store& S, const std::function<std::string(std::size_t column, std::size_t pixel)>& bad,
                   const log_file::report_to& say) {
    const auto& mod_data = S.mod_data;
    bool bError = false;
    for (int32_t i = 0; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // k is the 1-based pixel number, so bad is given k - 1. An empty text from bad means the
        // node is valid.
        for (int32_t k = mod_data.IJBEG[c]; k < mod_data.IJBEG[c] + mod_data.NYP[c]; ++k) {
            const std::string why = bad(c, static_cast<std::size_t>(k - 1));
            if (why.empty()) continue;
            say({{why}});
            bError = true;
            break;
        }
    }
    return bError;
}

bool node_grid_out_of_order(sections::store& S, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    const auto report = [&](std::initializer_list<std::string> lines) { say({std::vector<std::string>(lines)}); };
    bool bError = false;
    for (int32_t i = 1; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // Written as a negated "less than" so that a NaN station is reported as well as an equal
        // one.
        if (!(mod_data.FSM[c - 1] < mod_data.FSM[c])) {
            // Columns are in station order (order_columns): what stands out
            // of it is a station given twice.
            const std::string sStation = two_decimals(static_cast<double>(mod_data.FSM[c]) + mod_data.ISTNOFFSET);
            report({"ERROR: model columns out of order near station " + sStation,
                    "Station " + sStation + " is given twice (each node column needs a station of its own)."});
            bError = true;
        }
    }
    for (int32_t i = 0; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // Starts at the column's second pixel: k - 1 and k - 2 are the 0-based places of a node
        // and the one above it. With IJBEG 1 the first pair compared is 1 and 0. Equal elevations
        // are reported too.
        for (int32_t k = mod_data.IJBEG[c] + 1; k < mod_data.IJBEG[c] + mod_data.NYP[c]; ++k) {
            const float zu = mod_data.FZPM[static_cast<std::size_t>(k - 2)];
            if (!(mod_data.FZPM[static_cast<std::size_t>(k - 1)] < zu)) {
                report({"ERROR: model rows out of order near station " +
                            two_decimals(static_cast<double>(mod_data.FSM[c]) + mod_data.ISTNOFFSET) + " elevation " + two_decimals(zu),
                        "Z (elevation) should be increasing upward."});
                bError = true;
            }
        }
    }
    return bError;
}

void order_columns(sections::store& S) {
    auto& m = S.mod_data;
    const auto nm = static_cast<std::size_t>(std::max(m.NM, 0));
    // order[i] is the old place of the column that goes to place i. Sorting places instead of data
    // lets one permutation serve all the arrays.
    std::vector<std::size_t> order(nm);
    for (std::size_t i = 0; i < nm; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m.FSM[a] < m.FSM[b]; });
    if (std::is_sorted(order.begin(), order.end())) return;
    // Only the first nm entries are rearranged; spare capacity behind them stays as it is.
    const auto permuted = [&](auto& v) {
        auto old = v;
        for (std::size_t i = 0; i < nm; ++i) v[i] = old[order[i]];
    };
    for (auto* v : {&m.FSM, &m.FXM, &m.FYM, &m.FZM, &m.FSPM, &m.FXPM, &m.FYPM}) permuted(*v);
    permuted(m.NYP);
    // The pixels in the new column order, each column's run as it was.
    const auto np = static_cast<std::size_t>(std::max(m.NPXL, 0));
    // from[p] is the old 0-based place of the pixel that goes to p. Two columns of 2 and 3 pixels
    // changing places give from = 2, 3, 4, 0, 1, with beg = 1, 4 and end = 3, 5.
    std::vector<std::size_t> from;
    from.reserve(np);
    std::vector<int32_t> beg(nm), end(nm);
    for (std::size_t i = 0; i < nm; ++i) {
        const std::size_t c = order[i];
        beg[i] = static_cast<int32_t>(from.size()) + 1;
        for (int32_t k = m.IJBEG[c]; k <= m.IJEND[c] && k >= 1; ++k) from.push_back(static_cast<std::size_t>(k - 1));
        end[i] = static_cast<int32_t>(from.size());
    }
    // Copied only now because the loop above still reads the old IJBEG and IJEND.
    std::copy(beg.begin(), beg.end(), m.IJBEG.begin());
    std::copy(end.begin(), end.end(), m.IJEND.begin());
    for (auto* v : {&m.FZPM, &m.FRPM, &m.FPPM, &m.FRSM, &m.FPSM}) {
        const std::vector<float> old(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(np));
        for (std::size_t p = 0; p < from.size(); ++p) (*v)[p] = old[from[p]];
    }
    // Offsets as a file that began at this end gives them.
    const auto shift = [&](int32_t& off, std::vector<float>& a, std::vector<float>& b) {
        // a[0] + off is the full coordinate of the new first column; nm is at least 2 here, as
        // fewer columns count as sorted. With off = 20000 and a[0] = -5000 the coordinate is
        // 15000, so the offset becomes 10000 and a[0] becomes 5000.
        const int32_t now = coordinate_offset(static_cast<double>(a[0]) + off);
        if (now == off) return;
        for (std::size_t i = 0; i < nm; ++i) {
            // Added up in double, so that the large offset does not cost the float its decimals.
            a[i] = static_cast<float>(static_cast<double>(a[i]) + off - now);
            b[i] = static_cast<float>(static_cast<double>(b[i]) + off - now);
        }
        off = now;
    };
    shift(m.ISTNOFFSET, m.FSM, m.FSPM);
    shift(m.IXOFFSET, m.FXM, m.FXPM);
    shift(m.IYOFFSET, m.FYM, m.FYPM);
}

// Works in place from the first column to the last. Column c reads the nodes of column c + 1,
// which must still be untouched, so the loop cannot run the other way. The column's own nodes are
// copied first because its pixels are overwritten while they are needed.
void nodes_to_cells(sections::store& S, bool bIP) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    mod_data.NPM = std::max(mod_data.NM - 1, 0);
    mod_data.NPXL = 0;
    std::vector<double> z, z2;
    std::vector<float> r, ip;
    for (int32_t i = 0; i < mod_data.NPM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        mod_data.FSPM[c] = (mod_data.FSM[c] + mod_data.FSM[c + 1]) / 2.0f;
        mod_data.FXPM[c] = (mod_data.FXM[c] + mod_data.FXM[c + 1]) / 2.0f;
        mod_data.FYPM[c] = (mod_data.FYM[c] + mod_data.FYM[c + 1]) / 2.0f;
        const int32_t n = mod_data.NYP[c];
        const int32_t n2 = mod_data.NYP[c + 1];
        const int32_t m = std::min(n, n2);
        const auto p0 = static_cast<std::size_t>(mod_data.IJBEG[c] - 1);
        const auto q0 = static_cast<std::size_t>(mod_data.IJBEG[c + 1] - 1);
        z.assign(mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(p0), mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        z2.assign(mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(q0), mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(q0 + m));
        r.assign(mod_data.FRPM.begin() + static_cast<std::ptrdiff_t>(p0), mod_data.FRPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        ip.assign(mod_data.FPPM.begin() + static_cast<std::ptrdiff_t>(p0), mod_data.FPPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        // The first row has no node above it, so it lies at the mean of the two top nodes and
        // keeps its own value.
        if (m >= 1) mod_data.FZPM[p0] = static_cast<float>((z[0] + z2[0]) / 2.0);
        for (int32_t k = 1; k < m; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            // A cell's centre is the mean of the four nodes around it. Where both columns have
            // nodes at 100, 80 and 40, the rows become 100, 90 and 60, with the values of the
            // first, first and second node.
            mod_data.FZPM[p0 + kk] = static_cast<float>((z[kk - 1] + z[kk] + z2[kk - 1] + z2[kk]) / 4.0);
            mod_data.FRPM[p0 + kk] = r[kk - 1];
            if (bIP) mod_data.FPPM[p0 + kk] = ip[kk - 1];
        }
        mod_data.NYP[c] = m;
        // IJBEG stays, so a column shortened to m rows leaves a gap before the next one. NPXL is
        // then the number of cells and not the last place in use; walk the pixels by IJBEG and
        // IJEND.
        mod_data.IJEND[c] = mod_data.IJBEG[c] + m - 1;
        mod_data.NPXL += m;
    }
}

}  // namespace sections
