/*
 * Reads transmitter loop corner points from a text file and turns them into loops with a centre,
 * an area and side lengths. txw_read gathers consecutive lines of one station into a loop, stores
 * them through txw_allocate, sorts them with txw_sort and then has txw_get_area order the points
 * of each loop and compute its area. The order counts: txw_get_itxw relies on the sorted stations,
 * and txw_get_length needs the area and the ordered points. tmd_txutmc_from_htxw carries the
 * results into the survey record and the transients, while tmd_get_ftxxyv goes the other way, from
 * side lengths to the corners of a rectangle.
 */
#include "review_plots/txw_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "kit/kit.h"
#include "metadata/enm_data.h"
#include "numerics/survey_geometry.h"
#include "review_plots/tmd_data.h"

namespace txw_file {

Txw::Txw() {
    // East and north start as missing but elevation as 0, the same value txw_read uses when there
    // is no elevation column.
    for (auto& v : dTxUTMV) v = {missing_value::DMISSING, missing_value::DMISSING, 0.0};
}

namespace {

// txw_read cuts each record to this many characters, so fields beyond it are not seen.
constexpr std::size_t kLineWidth = 128;
// The position in this list is the index into KCol throughout: 0 to 2 are required, 3 and 4 are
// optional.
constexpr std::array<std::string_view, MCID> CID{"TX.ID", "EAST", "NORTH", "ELEVATION", "DEPTH"};
// Old label -> identifier, sorted by the old label.
constexpr std::array<str_util::alias_row, 6> CAlias{{{"ELEV", "ELEVATION"},
                                                     {"LOOP", "TX.ID"},
                                                     {"TX", "TX.ID"},
                                                     {"TX.STN", "TX.ID"},
                                                     {"TX.VKRSTN", "TX.ID"},
                                                     {"TXID", "TX.ID"}}};

// A message for the box, or one for the error file only.
void report(const log_file::message& m, bool to_box, const log_file::report_to& say) {
    say({m.lines, to_box ? log_file::channel::box : log_file::channel::error_file});
}

// Falls back to twelve asterisks, the width of the field, when the value cannot be written.
std::string es12_5(double v) { return fortran_format::write("(ES12.5)", {v}).value_or("************"); }

enum class line_kind { ignored, label, data };

// The first character of the trimmed line decides. "TX.ID EAST NORTH" is a label line and "101
// 5000 6000" a data line, while "12" is ignored as shorter than three characters.
line_kind classify(std::string_view line) {
    const std::string_view t = str_util::trim(line);
    if (t.size() < 3) return line_kind::ignored;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    // Has to come before the letter test, because the backslash lies within its range of 65 to
    // 122.
    if (c == '$' || c == '\\' || c == '/' || c == '!' || c == '"') return line_kind::ignored;
    if (c >= 65 && c <= 122) return line_kind::label;
    return line_kind::data;
}

}  // namespace

// Expects NTxw to be set already. The storage grows when needed and does not shrink for a smaller
// positive count, so MTxw can exceed NTxw; every entry is reset, and nothing of an earlier file
// remains. A count below 1 empties the store and gives iError 1.
void txw_allocate(data& S, int32_t& iError) {
    iError = 0;
    if (S.NTxw < 1) {
        S.hTxw.clear();
        S.MTxw = 0;
        iError = 1;
        return;
    }
    if (S.MTxw < S.NTxw) {
        S.hTxw.assign(static_cast<std::size_t>(S.NTxw), Txw{});
        S.MTxw = S.NTxw;
    }
    std::fill(S.hTxw.begin(), S.hTxw.end(), Txw{});
}

// Fills KCol with the one-based column of each identifier, 0 where it is absent. The code decides
// what txw_read does next: 1 skips the data lines up to the next good label line, any other
// nonzero value ends the read. KCol is overwritten even on failure, so its earlier contents cannot
// be relied on afterwards.
void txw_read_labels(int32_t iRecord, std::string_view sRecord, bool bAuto, int32_t mcid, std::vector<int32_t>& KCol,
                     int32_t mfc, std::vector<int32_t>& JCol, std::vector<std::string>& sLabel, int32_t& iError,
                     const log_file::report_to& say) {
    iError = 0;
    JCol.assign(static_cast<std::size_t>(std::max(mfc, 0)), 0);
    KCol.assign(static_cast<std::size_t>(std::max(mcid, 0)), 0);
    sLabel.assign(static_cast<std::size_t>(std::max(mfc, 0)), std::string());
    if (mcid > MCID) {
        report({{"TXW_Read_Labels.ERROR", "SIZE(CID(:))=" + std::to_string(MCID) + " < MCID=" + std::to_string(mcid)}},
               !bAuto, say);
        iError = 2;
        return;
    }
    int32_t nfld = 0, istat = 0;
    str_util::str_column_labels_alias_list(sRecord, false, false, static_cast<int32_t>(CAlias.size()), CAlias, mcid,
                                           std::span<const std::string_view>(CID.data(), static_cast<std::size_t>(mcid)),
                                           KCol, mfc, nfld, JCol, sLabel, istat, say, 32);
    if (istat != 0) {
        report({{"Txw_Read.ERROR while reading column labels on record " + std::to_string(iRecord),
                 std::string(sRecord)}},
               !bAuto, say);
        iError = istat;
        return;
    }
    std::string missing;
    // Only the first three identifiers are required. Labels that give KCol {1, 2, 0, 3, 0} report
    // "Missing: NORTH"; an absent depth is accepted without a message.
    for (std::size_t i = 0; i < 3 && i < KCol.size(); ++i)
        if (KCol[i] == 0) missing += (missing.empty() ? "" : ", ") + std::string(CID[i]);
    if (!missing.empty()) {
        report({{"Txw_Read.ERROR missing data column label(s) on record " + std::to_string(iRecord),
                 "Missing: " + missing}},
               !bAuto, say);
        iError = 1;
    }
}

// With bAuto the read asks for no file, and its own error reports go to the error file and not to
// the box. Otherwise a file that is not found is asked for, and the chosen name is handed back in
// sTxwFile.
void txw_read(data& S, std::string& sTxwFile, bool bAuto, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    // Cleared first, so that a read which fails before the store is filled leaves no loops
    // counted.
    S.NTxw = 0;
    say({{"", "Searching for file", sTxwFile}, log_file::channel::log});
    if (!file_util::file_exists(sTxwFile)) {
        if (bAuto) {
            say({{"Did not find txw file", sTxwFile, "Txw file import canceled."}, log_file::channel::log});
            iError = 1;
            return;
        }
        std::string chosen;
        kit::WSelectFile2("Select optional txw file or select Cancel|*.txw|", kit::sel_prompt | kit::sel_must_exist,
                          chosen, "Select optional Tx wire endpoints file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
            say({{"Txw file import canceled."}, log_file::channel::log});
            iError = 1;
            return;
        }
        sTxwFile = chosen;
    }
    // index_fname counts from 1, substr from 0.
    const std::string sName = sTxwFile.substr(static_cast<std::size_t>(file_util::index_fname(sTxwFile)) - 1);
    text_encoding::ifstream in(sTxwFile);
    if (!in) {
        if (in.refused()) say({text_encoding::refusal(in.kind(), sName)});
        say({{"Txw file import canceled."}, log_file::channel::log});
        iError = 1;
        return;
    }
    say({{"Counting Tx wire endpoint data in", sTxwFile}, log_file::channel::log});

    // Loops are gathered in file order; the store takes them at the end.
    std::vector<Txw> loops;
    // Without a label line the first three columns are station, east and north. Elevation and
    // depth are read only once a label line has named their columns.
    std::vector<int32_t> KCol{1, 2, 3, 0, 0}, JCol;
    std::vector<std::string> sLabel;
    bool accept = true;
    int32_t nRange = 0;
    double last = missing_value::DMISSING;
    int32_t iRecord = 0;
    std::vector<std::string> fld;
    for (std::string rec; record_reader::read_record(in, rec);) {
        ++iRecord;
        // Cutting comes before classifying and parsing, so both see the same text.
        const std::string line = rec.substr(0, kLineWidth);
        const line_kind kind = classify(line);
        if (kind == line_kind::ignored) continue;
        if (kind == line_kind::label) {
            int32_t istat = 0;
            txw_read_labels(iRecord, str_util::trim(line), bAuto, MCID, KCol, MFC, JCol, sLabel, istat, say);
            if (istat == 0) {
                say({{"Have found correct column labels, now reading numerical data."}, log_file::channel::log});
                accept = true;
            } else if (istat == 1) {
                // Data lines are skipped from here on, since KCol now lacks a required column; a
                // later correct label line switches them on again.
                accept = false;
            } else {
                iError = istat;
                return;
            }
            continue;
        }
        if (!accept) continue;
        int32_t nfld = 0;
        str_util::str_parse_fld(line, MFC, nfld, fld, 32);
        // The fourth value is 0 and not missing, because a file may leave out elevation.
        double v[4] = {missing_value::DMISSING, missing_value::DMISSING, missing_value::DMISSING, 0.0};
        float depth = 0.0f;
        static constexpr const char* names[] = {"Tx.ID", "East", "North", "Elevation"};
        bool ok = true;
        for (std::size_t c = 0; c < 4 && ok; ++c) {
            const int32_t k = KCol[c];
            if (k == 0) continue;
            // Preset to failure, so the line is accepted only if the conversion clears it.
            int32_t ierr = 1;
            // A line with fewer fields than the labels promise hands an empty string to the
            // conversion.
            const std::string f = k <= nfld ? fld[static_cast<std::size_t>(k - 1)] : std::string();
            str_util::fld_to_r8(iRecord, line, f, names[c], missing_value::DMISSING, v[c], ierr, say);
            ok = ierr == 0;
        }
        if (ok && KCol[4] != 0) {
            int32_t ierr = 1;
            const int32_t k = KCol[4];
            const std::string f = k <= nfld ? fld[static_cast<std::size_t>(k - 1)] : std::string();
            str_util::fld_to_r4(iRecord, line, f, "Depth", missing_value::FMISSING, depth, ierr, say);
            ok = ierr == 0;
            // The sign in the file does not matter: 12 and -12 are both stored as -12.
            depth = -std::fabs(depth);
        }
        // A line with an unusable field is dropped alone and reading goes on with the next one.
        if (!ok) continue;
        static constexpr const char* what[] = {"Station", "Easting", "Northing", "Elevation", "Depth"};
        const double checked[5] = {v[0], v[1], v[2], v[3], static_cast<double>(depth)};
        bool in_range = true;
        for (std::size_t c = 0; c < 5 && in_range; ++c) {
            // Written as a test for acceptance, so that a NaN, which fails every comparison, is
            // rejected like a value that is too large.
            if (std::fabs(checked[c]) <= 1.0E12) continue;
            in_range = false;
            ++nRange;
            log_file::message m{{"ERROR: |" + std::string(what[c]) + "|=|" + es12_5(checked[c]) + "| > 1.0E12 on " +
                                 sName + " line " + std::to_string(iRecord)}};
            // Only the first such message tells that the data is dropped.
            if (c >= 3 && nRange == 1) m.lines.push_back("Spurious data will be dropped.");
            // Only the first range error can reach the box; the others go to the error file, so a
            // bad file does not raise one box per line.
            report(m, nRange == 1 && !bAuto, say);
        }
        if (!in_range) continue;
        // Only neighbouring lines are compared. Stations 101, 101, 102, 101 make three loops here,
        // and txw_sort later keeps one of the two for 101. The tolerance of ten spacings absorbs
        // rounding in the last digits.
        if (loops.empty() || std::fabs(v[0] - last) > 10.0 * real_util::spacing(last)) {
            loops.emplace_back();
            loops.back().dTxStn = v[0];
            last = v[0];
        }
        Txw& t = loops.back();
        // Points beyond the fixed capacity of a loop are ignored; the loop keeps its first MTxXYZ
        // points.
        if (t.NTxUTMV >= MTxXYZ) continue;
        t.dTxUTMV[static_cast<std::size_t>(t.NTxUTMV)] = {v[1], v[2], v[3]};
        t.fTxDepth[static_cast<std::size_t>(t.NTxUTMV)] = depth;
        ++t.NTxUTMV;
    }

    if (loops.empty()) {
        report({{"ERROR: No valid Tx loop wire endpoint coordinates recovered from", sTxwFile,
                 "Expecting space or comma separated columns of Tx.ID,easting,northing,[elevation],[depth]"}},
               !bAuto, say);
        iError = 1;
        return;
    }
    // The count has to be set before txw_allocate, which takes its size from it.
    S.NTxw = static_cast<int32_t>(loops.size());
    int32_t ierr = 0;
    txw_allocate(S, ierr);
    std::copy(loops.begin(), loops.end(), S.hTxw.begin());
    // Sorting may lower NTxw, so it precedes the loop over areas.
    txw_sort(S, ierr);
    // One degenerate loop does not make the others unusable: the read fails
    // only when no loop has an area.
    bool usable = false;
    for (int32_t j = 0; j < S.NTxw; ++j) {
        txw_get_area(S, S.hTxw[static_cast<std::size_t>(j)], ierr, say);
        usable = usable || ierr == 0;
    }
    iError = usable ? 0 : 1;
    say({{"Tx wire endpoint coordinates for " + std::to_string(S.NTxw) + " loops read from " + sName},
         log_file::channel::log});
}

// Brings the loops into ascending station order, as the search in txw_get_itxw requires. A store
// already in order returns early, before the pass that removes repeated stations.
void txw_sort(data& S, int32_t& iError) {
    iError = 0;
    if (S.NTxw < 2) return;
    std::vector<double> stn(static_cast<std::size_t>(S.NTxw));
    for (int32_t j = 0; j < S.NTxw; ++j) stn[static_cast<std::size_t>(j)] = S.hTxw[static_cast<std::size_t>(j)].dTxStn;
    std::vector<int32_t> js(static_cast<std::size_t>(S.NTxw));
    // js receives one-based positions in sorted order, hence the j + 1 here and the j - 1 below.
    sort_util::insertsort_r8(S.NTxw, stn, js);
    bool ordered = true;
    for (int32_t j = 0; j < S.NTxw; ++j) ordered = ordered && js[static_cast<std::size_t>(j)] == j + 1;
    if (ordered) return;
    std::vector<Txw> sorted;
    sorted.reserve(static_cast<std::size_t>(S.NTxw));
    for (const int32_t j : js) {
        const Txw& t = S.hTxw[static_cast<std::size_t>(j - 1)];
        // Equal stations are neighbours after sorting, so comparing with the last one kept is
        // enough to drop repeats.
        if (!sorted.empty() &&
            std::fabs(t.dTxStn - sorted.back().dTxStn) < 100.0 * real_util::spacing(sorted.back().dTxStn))
            continue;
        sorted.push_back(t);
    }
    S.NTxw = static_cast<int32_t>(sorted.size());
    std::copy(sorted.begin(), sorted.end(), S.hTxw.begin());
    // Entries past the new count are reset, so that dropped loops do not linger in the storage.
    std::fill(S.hTxw.begin() + S.NTxw, S.hTxw.end(), Txw{});
}

// Sets the centre and area of t and rewrites its points in clockwise order, whatever their order
// in the file. Fewer than three points give iError 1 and leave t unchanged.
void txw_get_area(data& S, Txw& t, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    const int32_t n = std::clamp(t.NTxUTMV, 0, MTxXYZ);
    if (n < 3) {
        // The counter lives in S, so only the first such report goes to the box, across all loops
        // and calls.
        report({{"Txw_Get_Area.ERROR: Tx loop for Tx.Stn=" + str_util::str_write_xyzr8(t.dTxStn),
                 "has less than 3 wire endpoints => no surface area."}},
               ++S.nAreaReports == 1, say);
        iError = 1;
        return;
    }
    std::array<double, 3> c{0, 0, 0};
    for (int32_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < 3; ++k) c[k] += t.dTxUTMV[static_cast<std::size_t>(j)][k];
    // The centre is the mean of the corner points, not the centroid of the surface.
    for (auto& x : c) x /= n;
    t.dTxUTMC = c;

    std::vector<float> angle(static_cast<std::size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        const auto& v = t.dTxUTMV[static_cast<std::size_t>(j)];
        // Adding pi moves the angle from -pi..pi to 0..2 pi. Sorting by it walks round the centre
        // anticlockwise, so edges join neighbouring corners and do not cross the loop.
        angle[static_cast<std::size_t>(j)] = static_cast<float>(std::atan2(v[1] - c[1], v[0] - c[0]) + M_PI);
    }
    std::vector<int32_t> js(static_cast<std::size_t>(n));
    sort_util::insertsort_r4(n, angle, js);
    // Both arrays are permuted from copies with the same index, which keeps each depth with its
    // point and avoids reading entries already overwritten.
    const auto v0 = t.dTxUTMV;
    const auto d0 = t.fTxDepth;
    for (int32_t j = 0; j < n; ++j) {
        t.dTxUTMV[static_cast<std::size_t>(j)] = v0[static_cast<std::size_t>(js[static_cast<std::size_t>(j)] - 1)];
        t.fTxDepth[static_cast<std::size_t>(j)] = d0[static_cast<std::size_t>(js[static_cast<std::size_t>(j)] - 1)];
    }
    double area = 0.0;
    // p starts at the last point, so the closing edge is included. Each edge adds a signed
    // trapezoid: a square with corners at 50 either side of its centre, taken anticlockwise, adds
    // 5000 for the lower and 5000 for the upper edge and 0 for the sides, 10000 in all.
    for (int32_t j = 0, p = n - 1; j < n; p = j++) {
        const auto& a = t.dTxUTMV[static_cast<std::size_t>(p)];
        const auto& b = t.dTxUTMV[static_cast<std::size_t>(j)];
        area += 0.5 * ((a[0] - c[0]) - (b[0] - c[0])) * ((a[1] - c[1]) + (b[1] - c[1]));
    }
    t.fTxArea = static_cast<float>(std::fabs(area));
    // A positive sum means anticlockwise, so the points and their depths are both turned round.
    if (area > 0.0) {
        std::reverse(t.dTxUTMV.begin(), t.dTxUTMV.begin() + n);
        std::reverse(t.fTxDepth.begin(), t.fTxDepth.begin() + n);
    }
}

// Gives the sides of a rectangle along fXazm that has the area of the loop. fTxLength is filled
// even on failure: 1 by 1 without a usable area, otherwise the sides of a square of equal area.
void txw_get_length(data& S, const Txw& t, float fXazm, std::array<float, 2>& fTxLength, int32_t& iError,
                    const log_file::report_to& say) {
    iError = 0;
    fTxLength = {1.0f, 1.0f};
    auto fail = [&](std::string l1, std::string l2) {
        report({{std::move(l1), std::move(l2)}}, ++S.nLengthReports == 1, say);
        iError = 1;
    };
    const std::string head = "Txw_Get_Length.ERROR: Tx loop for Tx.Stn=" + str_util::str_write_xyzr8(t.dTxStn);
    // Negated so that a NaN area fails as well.
    if (!(t.fTxArea >= 0.01f)) return fail(head, "has surface area < 0.01 m^2");
    const float root = std::sqrt(t.fTxArea);
    fTxLength = {root, root};
    const int32_t n = std::clamp(t.NTxUTMV, 0, MTxXYZ);
    if (n < 3) return fail(head, "has less than 3 wire endpoints => no surface area.");
    if (!(fXazm >= -360.1f && fXazm <= 360.1f))
        return fail("Txw_Get_Length.ERROR:",
                    "input X azimuth =" + str_util::str_write_r4(fXazm, "(F0.1)") + " < 360 or > 360 degrees");
    const double a = survey_geometry::radians(static_cast<double>(fXazm), survey_geometry::DEG_TO_RAD_DIGITS_R8);
    // Azimuth runs clockwise from north: X points to (sin a, cos a) in east and north, and Y lies
    // 90 degrees anticlockwise from it. At azimuth 0, X is north and Y is west.
    const double xe = std::sin(a), xn = std::cos(a), ye = -std::cos(a), yn = std::sin(a);
    // The small starting values keep the division below from meeting a zero product.
    double lx = 0.01, ly = 0.01;
    for (int32_t j = 0; j < n; ++j) {
        const auto& p = t.dTxUTMV[static_cast<std::size_t>(j)];
        const auto& q = t.dTxUTMV[static_cast<std::size_t>((j + 1) % n)];
        const double de = q[0] - p[0], dn = q[1] - p[1];
        lx = std::max(lx, std::fabs(de * xe + dn * xn));
        ly = std::max(ly, std::fabs(de * ye + dn * yn));
    }
    // The longest edge along each axis gives the proportions, and the scale restores the area. A
    // right triangle with legs of 200 and 100 along the axes has area 10000, so the scale is 0.707
    // and the sides become 141.4 and 70.7.
    const double scale = std::sqrt(static_cast<double>(t.fTxArea) / (lx * ly));
    fTxLength = {static_cast<float>(lx * scale), static_cast<float>(ly * scale)};
}

// Returns the one-based position of the station. An unknown station gives iTxw 0 with iError still
// 0, so callers have to test iTxw too; iError 1 means no loops or an unusable station number.
void txw_get_itxw(const data& S, double dTxStn, int32_t& iTxw, int32_t& iError) {
    iTxw = 0;
    iError = 0;
    if (S.NTxw < 1 || !(dTxStn >= -1.0E20 && dTxStn <= 1.0E20)) {
        iError = 1;
        return;
    }
    for (int32_t j = 1; j <= S.NTxw; ++j) {
        const double s = S.hTxw[static_cast<std::size_t>(j - 1)].dTxStn;
        if (std::fabs(s - dTxStn) < 100.0 * real_util::spacing(dTxStn)) {
            iTxw = j;
            return;
        }
        // The stations ascend, so a larger one ends the search: looking for 102 among 101 and 103
        // stops at 103.
        if (s > dTxStn) return;
    }
}

}  // namespace txw_file

namespace tmd_data {

// The first loop alone describes the survey record, while each transient gets the centre of the
// loop of its own station. Nothing is changed when the survey uses no loop file.
void tmd_txutmc_from_htxw(data& tmd, txw_file::data& S, int32_t& iError, const log_file::report_to& say) {
    using namespace txw_file;
    iError = 0;
    auto& s = tmd.hTemSurvey;
    if (!s.bTxwFile) return;
    if (S.NTxw < 1) {
        iError = 1;
        return;
    }
    const Txw& first = S.hTxw[0];
    std::array<float, 2> len{};
    txw_get_length(S, first, s.fLineAzimuth, len, iError, say);
    // The loop file's coordinates are in the survey's length unit; the
    // record holds sizes in metres and the area in square metres.
    const float m = enm_data::fLengthUnit[static_cast<std::size_t>(std::clamp(s.iLengthUnit, 1, 2) - 1)];
    s.fTxLength = {len[0] * m, len[1] * m};
    // The area takes the unit factor twice. A value that marks a missing area is passed on
    // unscaled, as scaling would turn it into an apparent number.
    s.fTxArea = first.fTxArea > missing_value::FSET_ABOVE ? first.fTxArea * m * m : first.fTxArea;
    s.dTxXYZC = first.dTxUTMC;
    s.fTxHPR = {s.fLineAzimuth, 0.0f, 0.0f};

    // The last station is remembered, so runs of transients with the same one need a single
    // search. It starts as loop 1, matching iTxw.
    double lastStn = first.dTxStn;
    int32_t iTxw = 1;
    bool found = true;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        if (std::fabs(t.dTxStn - lastStn) > 100.0 * real_util::spacing(lastStn)) {
            lastStn = t.dTxStn;
            txw_get_itxw(S, lastStn, iTxw, iError);
            found = iError == 0;
        }
        // A transient whose station has no loop keeps the centre it had.
        if (found && iTxw >= 1 && iTxw <= S.NTxw) t.dTxXYZC = S.hTxw[static_cast<std::size_t>(iTxw - 1)].dTxUTMC;
    }
}

// Makes four corners around the origin from side lengths in metres, given back in the survey's
// length unit as east, north pairs. With sides 200 and 100, azimuth 90 and a unit factor of 1,
// they are (-100, -50), (100, -50), (100, 50) and (-100, 50).
void tmd_get_ftxxyv(const std::array<float, 2>& fTxLength, float fTxAzm, int32_t iLengthUnit, int32_t& NTxXYV,
                    std::array<float, 8>& fTxXYV, int32_t& iError) {
    iError = 0;
    NTxXYV = 4;
    fTxXYV.fill(0.0f);
    const float m = enm_data::fLengthUnit[static_cast<std::size_t>(std::clamp(iLengthUnit, 1, 2) - 1)];
    const float h1 = fTxLength[0] / 2 / m, h2 = fTxLength[1] / 2 / m;
    const double a = survey_geometry::radians(static_cast<double>(fTxAzm), survey_geometry::DEG_TO_RAD_DIGITS_R8);
    const float sa = static_cast<float>(std::sin(a)), ca = static_cast<float>(std::cos(a));
    const std::array<std::array<float, 2>, 4> corner{{{-h1, -h2}, {h1, -h2}, {h1, h2}, {-h1, h2}}};
    for (std::size_t k = 0; k < 4; ++k) {
        const float x = corner[k][0], y = corner[k][1];
        // Uses the same X and Y directions as txw_get_length, so lengths found there and corners
        // made here agree for one azimuth.
        fTxXYV[2 * k] = x * sa - y * ca;
        fTxXYV[2 * k + 1] = x * ca + y * sa;
    }
}

}  // namespace tmd_data
