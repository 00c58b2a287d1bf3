// The front end's points of a station file: checked, sorted by station,
// repeated and coincident points removed, the line's azimuth and scale.
#include "data_files/stn_file.h"

#include <array>
#include <cmath>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "data_files/text_file.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"

namespace stn_file {

namespace {

std::string file_name(const std::string& path) { return text_file::file_name(path); }

std::string fmt(std::string_view f, double v) {
    // A number that cannot be written shows as "*", so the message around it still goes out.
    return fortran_format::write(f, {v}).value_or("*");
}

// The first problem of a read is shown (its first nbox lines), the later
// ones go to the error file only (their first nfile lines).
void box_or_file(int32_t nerr, const std::vector<std::string>& lines, std::size_t nbox, std::size_t nfile,
                 const log_file::report_to& report) {
    // The caller raises nerr before the call, so the first problem arrives as 1. lines must hold
    // at least nbox and nfile entries, since the ranges are built without a check.
    if (nerr < 2) {
        report({std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(nbox))});
    } else {
        report({std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(nfile)),
                log_file::channel::error_file});
    }
}

}  // namespace

int32_t stn_read(std::string& SSTNFILE, int32_t& NSTN, std::vector<double>& DSS, std::vector<double>& DXS,
                 std::vector<double>& DYS, std::vector<double>& DZS, float& FSTNAZM, float& FSTNSCALE,
                 const log_file::report_to& report) {
    // The results are cleared before anything can fail, so an early return leaves no points and a
    // missing azimuth and scale, not values from an earlier file.
    NSTN = 0;
    FSTNAZM = missing_value::FMISSING;
    FSTNSCALE = missing_value::FMISSING;
    DSS.clear();
    DXS.clear();
    DYS.clear();
    DZS.clear();
    int32_t nerr = 0;
    std::vector<int32_t> line_of;  // the file line of each point read

    std::string name = file_name(SSTNFILE);
    report({{"", "Searching for file " + name}, log_file::channel::log});
    if (!file_util::file_exists(SSTNFILE)) {
        SSTNFILE.clear();
        kit::WSelectFile2("Optional stn file|*.stn|", kit::sel_prompt | kit::sel_must_exist,
                          SSTNFILE, "Select optional station locations file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) return 1;
        // Taken again because the messages from here on must name the file chosen in the selector.
        name = file_name(SSTNFILE);
    }
    layout how;
    how.min_length = 2;
    how.upcase_labels = true;
    const table t = read_table(SSTNFILE, how, report);
    if (t.status == 1) {
        report({{"ERROR while opening " + name, str_util::cut(SSTNFILE, 128)}});
        return 1;
    }
    if (t.status == 3) {
        report({text_encoding::refusal(t.kind, str_util::trim_right(name))});
        return 3;
    }
    report({{"Reading station location data from", SSTNFILE}, log_file::channel::log});

    const std::string fname(str_util::trim_right(name));
    for (const entry& e : t.entries) {
        if (const auto* l = std::get_if<labels>(&e)) {
            if (l->valid) {
                report({{"Have found correct column labels, now reading numerical data."}, log_file::channel::log});
            } else {
                // Only reported: the loop goes on, and rows that follow such a label line are
                // still taken.
                report({{"ERROR: Missing station, easting, northing or elevation data in:", l->text}});
            }
            continue;
        }
        const row& r = std::get<row>(e);
        // out_of_range gives the index of an offending column, and nColumns when the row has none.
        // One bad value drops the whole row, which keeps the four columns the same length.
        if (const std::size_t k = out_of_range(r); k != nColumns) {
            ++nerr;
            box_or_file(nerr, {range_message(r, k, "(G12.5)", fname), "Spurious data will be dropped."},
                        k == cElev ? 2 : 1, 1, report);
            continue;
        }
        DSS.push_back(r.value[cStation]);
        DXS.push_back(r.value[cEast]);
        DYS.push_back(r.value[cNorth]);
        DZS.push_back(r.value[cElev]);
        // Grows in step with the four columns but is not sorted with them: it stays in the order
        // of reading, and the places held in order and src index it.
        line_of.push_back(r.record);
        ++NSTN;
    }
    if (t.status == 2) report({{"ERROR while reading data line " + std::to_string(t.failed_line), "Reading stopped there."}});

    if (NSTN == 0) {
        report({{"ERROR: No valid data recovered from " + fname, "Expecting space or comma separated columns of",
                    "station, easting, northing, elevation."}});
        return 1;
    }

    std::vector<int32_t> order(static_cast<std::size_t>(NSTN));
    // order receives 1-based places in the order of reading, arranged by rising station. Applying
    // it to all four columns keeps each point's values together, and the pass below relies on the
    // sort because it compares a point with the last kept one only.
    sort_util::heapsort_r8(NSTN, DSS, order);
    for (auto* a : {&DSS, &DXS, &DYS, &DZS}) sort_util::reorder_r8(NSTN, order, *a);

    // One pass: a point at (nearly) the place of the last kept one, or at
    // (nearly) its station number, is dropped; of a station listed twice the
    // point listed first is kept, and that is said. src: the 1-based place
    // in the file's order of each point kept.
    std::vector<int32_t> src(order);
    // kept is both the number of points kept and the next free slot. It never passes j, so the
    // columns can be closed up in place without overwriting a point not yet looked at.
    std::size_t kept = 1;
    for (std::size_t j = 1; j < static_cast<std::size_t>(NSTN); ++j) {
        const std::size_t i = kept - 1;
        // Subtracted in double and only then narrowed, so that large coordinates do not swallow a
        // small distance.
        const float dx = static_cast<float>(DXS[j] - DXS[i]);
        const float dy = static_cast<float>(DYS[j] - DYS[i]);
        // Squared distance, so points closer than about 0.03 length units count as one place,
        // whatever their station numbers. This test comes before the station test: a station
        // repeated at the same place is reported as a separation problem, not as listed twice.
        if (dx * dx + dy * dy < 0.001f) {
            ++nerr;
            // nerr also counts the rows refused for their range, so they use up part of the 19
            // problems. Later points are still dropped, but without a message.
            if (nerr < 20) {
                auto f = [](double x) { return fmt("(F11.2)", x); };
                box_or_file(nerr,
                            {"WARNING: Near zero station separation between",
                             "Stn" + f(DSS[j]) + " at" + f(DXS[j]) + " E," + f(DYS[j]) + " N and",
                             "Stn" + f(DSS[i]) + " at" + f(DXS[i]) + " E," + f(DYS[i]) + " N, will drop this data."},
                            3, 3, report);
                report({{"Dropping (stn,x,y,z) data from " + fname + " due to stn-separation error."},
                        log_file::channel::log});
            }
            continue;
        }
        // The tolerance grows with the size of the station number, allowing for rounding. As equal
        // stations are not both kept, the division by the station difference further down does not
        // meet zero.
        if (std::fabs(DSS[j] - DSS[i]) < 100.0 * real_util::spacing(DSS[i])) {
            const auto at = [&](std::size_t k) {
                return "(" + fmt("(F0.2)", DXS[k]) + " E, " + fmt("(F0.2)", DYS[k]) + " N)";
            };
            std::string sUsed = at(i), sDropped = at(j);
            int32_t iUsed = src[i], iDropped = order[j];
            // Heapsort does not keep equal stations in file order, so the places in the file
            // decide. If place 7 is kept and place 3 turns up, the coordinates of place 3
            // overwrite slot i; the station number there may stay, being the same within the
            // tolerance.
            if (iDropped < iUsed) {
                // Listed first: it takes the place of the one kept so far.
                std::swap(iUsed, iDropped);
                std::swap(sUsed, sDropped);
                DXS[i] = DXS[j];
                DYS[i] = DYS[j];
                DZS[i] = DZS[j];
                // Must follow the swap, or a third listing would be compared with the wrong point:
                // after places 7 and 3, place 5 has to lose against 3.
                src[i] = iUsed;
            }
            // The places count from 1, hence the step back by one to index line_of.
            const std::string sLineUsed = std::to_string(line_of[static_cast<std::size_t>(iUsed - 1)]);
            const std::string sLineDropped = std::to_string(line_of[static_cast<std::size_t>(iDropped - 1)]);
            ++nerr;
            box_or_file(nerr,
                        {"WARNING: Station " + fmt("(F0.2)", DSS[i]) + " is listed twice in " + fname + ", on lines " +
                             sLineUsed + " and " + sLineDropped + ":",
                         "line " + sLineUsed + "'s point " + sUsed + " is used,",
                         "line " + sLineDropped + "'s point " + sDropped + " is dropped."},
                        3, 3, report);
            report({{"Station " + fmt("(F0.2)", DSS[i]) + " of " + fname + ": line " + sLineUsed + " used, line " +
                     sLineDropped + " dropped."},
                    log_file::channel::log});
            continue;
        }
        DSS[kept] = DSS[j];
        DXS[kept] = DXS[j];
        DYS[kept] = DYS[j];
        DZS[kept] = DZS[j];
        // Carries the file place along with the point, because slot kept no longer matches
        // order[kept] once a point has been dropped.
        src[kept] = order[j];
        ++kept;
    }
    NSTN = static_cast<int32_t>(kept);
    for (auto* a : {&DSS, &DXS, &DYS, &DZS}) a->resize(kept);

    if (NSTN >= 2) {
        const float dE = static_cast<float>(DXS.back() - DXS.front());
        const float dN = static_cast<float>(DYS.back() - DYS.front());
        // The azimuth runs from the lowest station to the highest and ignores bends between them.
        // When both ends lie within 0.1 of each other, as on a closed loop, there is no direction
        // to give and it stays missing.
        if (std::sqrt(dE * dE + dN * dN) > 0.1f) FSTNAZM = survey_geometry::bearing_deg(dE, dN);
        std::vector<float> del(kept - 1);
        for (std::size_t k = 0; k + 1 < kept; ++k) {
            const float ex = static_cast<float>(DXS[k + 1] - DXS[k]);
            const float ny = static_cast<float>(DYS[k + 1] - DYS[k]);
            // Length per station number: points 50 apart with stations 2 and 4 give 25. The
            // difference is positive because the stations are in rising order.
            del[k] = std::sqrt(ex * ex + ny * ny) / static_cast<float>(DSS[k + 1] - DSS[k]);
        }
        // The median of the NSTN - 1 gaps, the upper middle one for an even count.
        const int32_t k = (NSTN + 1) / 2;
        int32_t st = 0;
        // With 5 points there are 4 gaps and k is 3; with 4 points, 3 gaps and k is 2, the true
        // middle. The k-th smallest is read from del[k - 1] afterwards. A median keeps one odd gap
        // from shifting the scale, and on a failed selection the scale stays missing.
        sort_util::selectk_r4(k, NSTN - 1, del, st);
        if (st == 0) FSTNSCALE = del[static_cast<std::size_t>(k - 1)];
    }
    report({{std::to_string(NSTN) + " points read from " + fname}, log_file::channel::log});
    return 0;
}

}  // namespace stn_file
