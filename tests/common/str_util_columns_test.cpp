/*
 * Checks how a line of column labels is turned into a two-way map between variables and columns,
 * and how data fields are then fetched through it. KCol gives the column of each variable, JCol
 * the variable of each column; both count from 1 and use 0 for no match. Two helpers run the
 * mapping with fixed limits and hand back everything it filled in. The fixture cases also open log
 * files in a scratch directory and compare the reports written there. The last case runs the whole
 * path: labels, map, split lines, typed values with a status, error report.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/missing_value.h"
#include "common/str_util.h"
#include "tests/common/recording_screen.h"
#include "common_test_support.h"

using SV = std::string_view;
using Ints = std::vector<int32_t>;
using Lines = std::vector<std::string>;

namespace {

// Collects the outputs of one mapping call. NFld and istat start at -1, a value none of the cases
// expects, so an output that was not set shows up. j() takes its length from NFld and so may be
// used only after a mapping call has filled it.
struct Map {
    Ints KCol, JCol;
    std::vector<std::string> sLabel;
    int32_t NFld = -1, istat = -1;
    // Entries past the variables asked for are left out of the comparison; nvar must not exceed
    // the size of KCol.
    Ints k(int32_t nvar) const { return Ints(KCol.begin(), KCol.begin() + nvar); }
    Ints j() const { return Ints(JCol.begin(), JCol.begin() + NFld); }
};

// Lets the variables pick their columns, in the order of cid. With lrequired set, a variable
// without a column is reported and makes istat 1; without it the column just stays 0.
Map by_variable(std::string_view rec, std::vector<SV> cid, bool lexact, bool lrequired = false) {
    Map m;
    // 64 is the limit on columns and 16 the width of a label.
    str_util::str_column_labels(rec, lrequired, lexact, static_cast<int32_t>(cid.size()), cid,
                                m.KCol, 64, m.NFld, m.JCol, m.sLabel, m.istat, log_file::shown, 16);
    return m;
}

// Sorted by the label as found in files.
constexpr std::array<str_util::alias_row, 3> kAmpAliases = {{
    {"AMP", "TX.AMP"}, {"AMPS", "TX.AMP"}, {"FREQ", "TX.FREQ"}}};

// Here the columns pick their variables, after each label has been looked up in the alias rows.
// Variables are never required in this helper, so absent ones go unreported.
Map by_alias(std::string_view rec, std::vector<SV> cid, std::span<const str_util::alias_row> alias,
             bool lexact = true) {
    Map m;
    str_util::str_column_labels_alias_list(rec, false, lexact, static_cast<int32_t>(alias.size()),
                                           alias, static_cast<int32_t>(cid.size()), cid, m.KCol,
                                           64, m.NFld, m.JCol, m.sLabel, m.istat, log_file::shown, 16);
    return m;
}

}  // namespace

TEST(ColumnLabels, VariableByVariable) {
    const std::vector<SV> xyz = {"STATION", "EAST", "NORTH", "ELEV"};
    for (bool exact : {true, false}) {
        // Blanks and the comma both separate labels. STATION stands in column 2, so KCol starts
        // with 2; column 1 holds ELEV, the fourth variable, so JCol starts with 4.
        const Map m = by_variable("Elev Station, East North", xyz, exact);
        EXPECT_EQ(m.k(4), (Ints{2, 3, 4, 1})) << exact;
        EXPECT_EQ(m.j(), (Ints{4, 1, 2, 3})) << exact;
        EXPECT_EQ(m.sLabel[0], "Elev");  // labels keep their case
    }
    // Containment: the label holds the name, not the other way round.
    EXPECT_EQ(by_variable("EASTING", {"EAST"}, false).k(1), Ints{1});
    EXPECT_EQ(by_variable("EAST", {"EASTING"}, false).k(1), Ints{0});
    EXPECT_EQ(by_variable("EASTING", {"EAST"}, true).k(1), Ints{0});
    // A name with a lower-case letter never matches: the work labels hold none.
    EXPECT_EQ(by_variable("East", {"East"}, true).k(1), Ints{0});
    // Variable order decides.
    EXPECT_EQ(by_variable("RERR RERR0", {"RERR0", "RERR"}, false).k(2), (Ints{2, 1}));
    // RERR0 picks first and takes column 1, which leaves column 2 for RERR.
    EXPECT_EQ(by_variable("RERR0 RERR", {"RERR0", "RERR"}, false).k(2), (Ints{1, 2}));
    // RERR picks first and RERR0 contains it, so column 1 is gone; the remaining label RERR does
    // not contain RERR0, which ends with 0.
    EXPECT_EQ(by_variable("RERR0 RERR", {"RERR", "RERR0"}, false).k(2), (Ints{1, 0}));
    // The same label twice: the leftmost goes to the variable.
    const Map twice = by_variable("X X", {"X"}, true);
    EXPECT_EQ(twice.k(1), Ints{1});
    // The second X is still counted as a column, but no variable is left for it, hence the 0.
    EXPECT_EQ(twice.j(), (Ints{1, 0}));
    // An all-blank name in containment mode takes the leftmost free column.
    EXPECT_EQ(by_variable("A B", {"A", ""}, false).k(2), (Ints{1, 2}));
    // A blank line finds nothing.
    const Map blank = by_variable("   ", {"A", "B"}, true);
    EXPECT_EQ(blank.NFld, 0);
    EXPECT_EQ(blank.k(2), (Ints{0, 0}));
}

TEST(ColumnLabels, ColumnByColumnThroughAliases) {
    const std::vector<SV> cid = {"TX.AMP", "TX.FREQ", "BMAG"};
    // "Amps" is matched without regard to case and becomes TX.AMP, "freq" becomes TX.FREQ, and
    // BMAG has no alias row and is matched as it stands.
    const Map m = by_alias("Amps freq BMAG", cid, kAmpAliases);
    EXPECT_EQ(m.k(3), (Ints{1, 2, 3}));
    // The stored label is the text of the file, not the alias that replaced it for matching.
    EXPECT_EQ(m.sLabel[0], "Amps");
    // Two aliases of one variable: the left column takes it.
    const Map both = by_alias("AMP AMPS", cid, kAmpAliases);
    EXPECT_EQ(both.k(1), Ints{1});
    EXPECT_EQ(both.j(), (Ints{1, 0}));
    // A label sorting after every row passes unchanged ("TX.AMP" itself).
    EXPECT_EQ(by_alias("TX.AMP", cid, kAmpAliases).k(1), Ints{1});
    // A row out of order behind a greater row is never consulted for labels
    // sorting before that greater row.
    constexpr std::array<str_util::alias_row, 2> unsorted = {{{"FREQ", "TX.FREQ"}, {"AMP", "TX.AMP"}}};
    // AMP sorts before FREQ, the first row, so the search ends there; the label stays AMP, which
    // equals none of the names.
    EXPECT_EQ(by_alias("AMP", cid, unsorted).k(1), Ints{0});
    // Column order decides: each column goes to the first free variable it matches.
    EXPECT_EQ(by_alias("RERR RERR0", {"RERR", "RERR0"}, {}, false).k(2), (Ints{1, 2}));
    // Column 1, RERR0, contains RERR and takes it. Column 2, RERR, finds that name taken and does
    // not contain RERR0, so the second variable gets 0.
    EXPECT_EQ(by_alias("RERR0 RERR", {"RERR", "RERR0"}, {}, false).k(2), (Ints{1, 0}));
    // A replaced label is cut to the label width.
    constexpr std::array<str_util::alias_row, 1> longname = {{{"L", "ABCDEFGHIJKLMNOPQRS"}}};
    // The alias has 19 letters; its first 16, A to P, equal the variable name, so the match
    // succeeds only because of the cut.
    EXPECT_EQ(by_alias("l", {"ABCDEFGHIJKLMNOP"}, longname).k(1), Ints{1});
}

TEST(ColumnLabels, AcceptedNamesPerVariable) {
    Map m;
    const std::vector<std::vector<SV>> cid = {{"EAST", "X"}, {"NORTH", "Y"}};
    // Each inner list holds the names accepted for one variable. "y" in column 1 is the second
    // name of variable 2, and "x" in column 2 that of variable 1.
    str_util::str_column_labels_aliased("y x", false, true, 2, 2, cid, m.KCol, 64, m.NFld, m.JCol,
                                        m.sLabel, m.istat, log_file::shown, 16);
    EXPECT_EQ(m.k(2), (Ints{2, 1}));
}

// The suite needs a name of its own, since GoogleTest does not let TEST and TEST_F cases share
// one.
class ColumnLabelReports : public common_test::CommonTest {};

TEST_F(ColumnLabelReports, MissingVariablesInBothForms) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("cols"), 0);

    // Only ELEV is absent, which gives the singular heading; the next call misses three names and
    // gives the plural with a comma list.
    Map one = by_variable("EAST NORTH", {"EAST", "NORTH", "ELEV"}, true, true);
    EXPECT_EQ(one.istat, 1);
    Map three = by_variable("X", {"EAST", "NORTH", "ELEV"}, true, true);
    EXPECT_EQ(three.istat, 1);
    // With nothing missing, no lines are added to the report.
    Map none = by_variable("EAST", {"EAST"}, true, true);
    EXPECT_EQ(none.istat, 0);

    prg::set(prg::id::braxenol);  // an earlier form of the same report
    // Four names are missing, yet this form writes one line for each of the first three only;
    // istat is 1 all the same.
    Map older = by_variable("X", {"A", "B", "C", "D"}, true, true);
    EXPECT_EQ(older.istat, 1);

    // The program heading is written once at the top, so the later change of program does not
    // bring a second one.
    EXPECT_EQ(common_test::read_lines(dir.file("cols.err")),
              (Lines{" temtest v1.00a", " ", " ERROR: Could not find column", " ELEV", " ",
                     " ERROR: Could not find columns", " EAST, NORTH, ELEV", " ",
                     "  ERROR: Could not find A column.", "  ERROR: Could not find B column.",
                     "  ERROR: Could not find C column."}));
}

TEST_F(ColumnLabelReports, CsvLabelsLogTheLineAndGiveTheHighestColumn) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("csv"), 0);
    Map m;
    const std::vector<SV> cid = {"EAST", ""};
    // The count of 1 hides the second name in cid. "East" is the third of four labels, and NFld
    // stops at that highest matched column rather than at 4.
    str_util::csv_column_labels("A, B, East ,D", false, true, 1, cid, m.KCol, 64, m.NFld, m.JCol,
                                m.sLabel, m.istat, log_file::shown, 16);
    EXPECT_EQ(m.KCol[0], 3);
    EXPECT_EQ(m.NFld, 3);
    // An empty label between commas matches only an all-blank name.
    str_util::csv_column_labels("A,,B", false, true, 2, cid, m.KCol, 64, m.NFld, m.JCol,
                                m.sLabel, m.istat, log_file::shown, 16);
    EXPECT_EQ(m.k(2), (Ints{0, 2}));
    // A required variable on an empty line still counts as missing, so istat becomes 1 while NFld
    // is 0.
    str_util::csv_column_labels("", true, true, 1, cid, m.KCol, 64, m.NFld, m.JCol, m.sLabel,
                                m.istat, log_file::shown, 16);
    EXPECT_EQ(m.NFld, 0);
    EXPECT_EQ(m.istat, 1);
    // Closing comes before reading, so that the lines logged by the calls are in the file.
    log_file::log_close();
    const Lines log = common_test::read_lines(dir.file("csv.log"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "Parsing column labels on line:");
    EXPECT_EQ(log[2], "A, B, East ,D");
}

TEST(ColumnValues, ReadsTheMappedFields) {
    // The entries are columns listed by variable: variable 1 reads field 2 (7), variable 2 has no
    // column and is missing, variable 4 reads "*", variable 5 reads 12.5 from field 1, and
    // variable 6 meets the unreadable "abc".
    const Ints KCol = {2, 0, 5, 3, 1, 4};
    std::vector<float> r4;
    int32_t NFld = 0;
    str_util::str_column_r4values("12.5 7 * abc 12345678901234567.5", 64, NFld, 6, KCol, r4);
    EXPECT_EQ(NFld, 5);
    // column 5 is read from its first 16 characters
    EXPECT_EQ(r4, (std::vector<float>{7.0f, missing_value::FMISSING, 1234567890123456.0f, missing_value::FMISSING, 12.5f,
                                      missing_value::FMISSING}));
    std::vector<double> r8;
    // The limit of one column drops the second field, so the variable mapped to column 2 gets the
    // missing value.
    str_util::str_column_r8values("1 2", 1, NFld, 2, Ints{1, 2}, r8);
    EXPECT_EQ(NFld, 1);
    EXPECT_EQ(r8, (std::vector<double>{1.0, missing_value::DMISSING}));
}

// A label line with aliased, quoted and missing labels, then data lines with
// missing and unreadable values, read as a reader of the system reads them.
TEST_F(ColumnLabelReports, TabularFileEndToEnd) {
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/common/aliased_table.txt");
    ASSERT_TRUE(in);
    Lines rec;
    for (std::string s; std::getline(in, s);) {
        // getline removes only the newline; a carriage return left behind would stick to the last
        // label or value.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        rec.push_back(s);
    }
    ASSERT_EQ(rec.size(), 5u);

    common_test::ScratchDir dir;
    common_test::RecordingScreen screen;
    // The program is set before the log opens because the heading of the error file carries its
    // name and version.
    prg::set(prg::id::kaspero);
    EXPECT_EQ(log_file::log_initialize("kaspero"), 0);

    // The rows must stay sorted by their first text, or the search would stop before reaching some
    // of them.
    constexpr std::array<str_util::alias_row, 6> alias = {{{"AMP", "TX.AMP"},
                                                           {"AMPS", "TX.AMP"},
                                                           {"EASTING", "EAST"},
                                                           {"LINE NAME", "LINE"},
                                                           {"NORTHING", "NORTH"},
                                                           {"TX AMPS", "TX.AMP"}}};
    const std::vector<SV> cid = {"LINE", "STATION", "EAST", "NORTH", "TX.AMP", "ELEV", "RERR"};
    Map m;
    str_util::str_column_labels_alias_list(rec[0], true, true, 6, alias, 7, cid, m.KCol, 18,
                                           m.NFld, m.JCol, m.sLabel, m.istat, log_file::shown, 16);
    EXPECT_EQ(m.NFld, 6);
    EXPECT_EQ(m.k(7), (Ints{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(m.sLabel[0], "Line Name");
    EXPECT_EQ(m.istat, 1);  // RERR is nowhere

    // status holds the results for station, east, north, amplitude and elevation in that order: 0
    // read, -1 missing, 1 unreadable.
    struct Row { std::string line; int32_t station; double east; float amp; Ints status; };
    const Row want[] = {
        {"L100", 100, 500100.5, 12.5f, {0, 0, 0, 0, 0}},
        {"L 100", 101, 500125.0, missing_value::FMISSING, {0, 0, 0, -1, 0}},
        {"L100", 102, missing_value::DMISSING, missing_value::FMISSING, {0, -1, 0, 1, 0}},
        {"L100", 103, 500100.0, missing_value::FMISSING, {0, 0, 0, -1, 0}},
    };
    // r counts records as the error report does, with the label line as 1; data therefore start at
    // 2, and want is indexed by r - 2.
    for (int32_t r = 2; r <= 5; ++r) {
        const std::string& s = rec[static_cast<std::size_t>(r - 1)];
        std::vector<std::string> fld;
        int32_t n = 0;
        str_util::str_parse_fld(s, 18, n, fld, 16);
        // Goes from a variable number to its field. It may be used only for variables that have a
        // column: RERR, number 7, has KCol 0 and would give index -1.
        auto f = [&](int32_t v) { return fld[static_cast<std::size_t>(m.KCol[v - 1] - 1)]; };
        const Row& w = want[r - 2];
        int32_t station = 0;
        double east = 0, north = 0;
        float amp = 0, elev = 0;
        Ints st(5);
        str_util::fld_to_i4(r, s, f(2), cid[1], 0, station, st[0], log_file::shown);
        str_util::fld_to_r8(r, s, f(3), cid[2], missing_value::DMISSING, east, st[1], log_file::shown);
        str_util::fld_to_r8(r, s, f(4), cid[3], missing_value::DMISSING, north, st[2], log_file::shown);
        str_util::fld_to_r4(r, s, f(5), cid[4], missing_value::FMISSING, amp, st[3], log_file::shown);
        str_util::fld_to_r4(r, s, f(6), cid[5], missing_value::FMISSING, elev, st[4], log_file::shown);
        EXPECT_EQ(f(1), w.line) << r;
        EXPECT_EQ(station, w.station) << r;
        EXPECT_EQ(east, w.east) << r;
        EXPECT_EQ(amp, w.amp) << r;
        EXPECT_EQ(st, w.status) << r;
    }
    // Only the unreadable "12x" of record 4 is reported; the missing values in the other records
    // leave no lines.
    EXPECT_EQ(common_test::read_lines(dir.file("kaspero.err")),
              (Lines{" kaspero v4.00j", " ", " ERROR: Could not find column", " RERR", " ",
                     " ERROR reading real*4 TX.AMP value from 12x", " Record number 4",
                     " L100,102,,6200050,12x,299.5"}));
    const auto& boxes = screen.boxes;
    // One box came from the missing column and one from the bad field. A box holds the report as
    // one text joined by carriage returns, without the leading blanks of the file.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1],
              "ERROR reading real*4 TX.AMP value from 12x\rRecord number 4\rL100,102,,6200050,12x,299.5");
}
