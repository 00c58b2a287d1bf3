#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/column_spec.h"
#include "common/missing_value.h"
#include "common_test_support.h"

using column_spec::cell;
using column_spec::column;
using column_spec::kind;
using column_spec::omit;
using column_spec::value_type;
using Lines = std::vector<std::string>;

namespace {

enum : std::size_t { cStn, cRes, cN, cCalc };

kind small_kind(column_spec::match_order order = column_spec::match_order::by_label) {
    kind k;
    k.match = order;
    k.columns = {
        {.label = "Stn", .name = "STN", .required = true, .type = value_type::real8, .fixed = 1, .edit = "(F14.3)"},
        {.label = "Res", .name = "RES", .aliases = {"OHMM", "RHO"}, .required = true, .fixed = 2,
         .edit = "(ES12.4E1)"},
        {.label = "N", .name = "N", .type = value_type::int4, .fallback = 7},
        {.label = "Calc", .name = "CALC", .edit = "(F8.2)", .omitted = omit::unset},
    };
    return k;
}

struct Row {
    double stn;
    float res;
    int32_t n;
    float calc;
};

std::vector<Row> read_text(const kind& k, const std::string& text) {
    std::istringstream in(text);
    column_spec::reader rd(k);
    std::vector<Row> rows;
    column_spec::read_lines(in, rd, [&](column_spec::reader& r, int32_t) {
        rows.push_back({r.r8(cStn, log_file::shown), r.r4(cRes, log_file::shown), r.i4(cN, log_file::shown),
                        r.r4(cCalc, log_file::shown)});
        return rows.size() < 3;  // the reader stops when asked to
    }, log_file::shown);
    return rows;
}

class ColumnSpec : public common_test::CommonTest {};

}  // namespace

TEST_F(ColumnSpec, WriterFormatsEachColumnWithItsDescriptor) {
    const kind k = small_kind();
    EXPECT_EQ(column_spec::label_line(k), "Stn,Res,N,Calc");
    EXPECT_EQ(column_spec::row(k, {12.5, 250.0f, 3, 1.0f}), "12.5,2.5000E+2,3,1");
    // Unset values are left empty where the column says so, written as "*" elsewhere.
    EXPECT_EQ(column_spec::row(k, {missing_value::DMISSING, missing_value::FMISSING, 3, missing_value::FMISSING}), "*,*,3,");
    // Empty cells and missing trailing cells are empty fields.
    EXPECT_EQ(column_spec::row(k, {1.0, std::nullopt}), "1,,,");
    EXPECT_EQ(k.index_of("Calc"), 3);
    EXPECT_EQ(k.index_of("calc"), -1);
}

TEST_F(ColumnSpec, ReaderMatchesLabelsAliasesAndTheFixedLayout) {
    const kind k = small_kind();
    // Before any label line the fixed layout holds; absent columns give their fallback.
    std::vector<Row> r = read_text(k, "$ comment\n10, 2.5, 9, 9\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].stn, 10.0);
    EXPECT_EQ(r[0].res, 2.5f);
    EXPECT_EQ(r[0].n, 7);
    EXPECT_EQ(r[0].calc, missing_value::FMISSING);

    // Labels in any order and case; an older label as alias.
    r = read_text(k, "calc(mV) rho n stn\n1 2 3 4\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].stn, 4.0);
    EXPECT_EQ(r[0].res, 2.0f);
    EXPECT_EQ(r[0].n, 3);
    EXPECT_EQ(r[0].calc, 1.0f);

    // Written rows read back.
    const std::string text = column_spec::label_line(k) + "\n" + column_spec::row(k, {5.25, 1.5E-3f, 2, missing_value::FMISSING}) +
                             "\n" + column_spec::row(k, {6.0, 3.0E5f, 4, 0.5f}) + "\n";
    r = read_text(k, text);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].stn, 5.25);
    EXPECT_EQ(r[0].res, 1.5E-3f);
    EXPECT_EQ(r[0].calc, missing_value::FMISSING);
    EXPECT_EQ(r[1].n, 4);
    EXPECT_EQ(r[1].calc, 0.5f);

    // Table order: each column takes the leftmost label holding its name.
    r = read_text(small_kind(column_spec::match_order::by_table), "RES,STN,N\n1,2,3\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].stn, 2.0);

    // on_row returning false ends the reading.
    EXPECT_EQ(read_text(k, "1 1\n2 2\n3 3\n4 4\n").size(), 3u);

    // A kind without a fixed layout takes no data line before its labels.
    kind labelled = small_kind();
    for (auto& c : labelled.columns) c.fixed = 0;
    r = read_text(labelled, "1 2\nStn Res\n3 4\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].stn, 3.0);
}

TEST_F(ColumnSpec, LabelLinesWithoutARequiredColumnAreRefusedAndReported) {
    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("cols"), 0);
    kind k = small_kind();
    // Data lines after a refused label line are not taken, until a good one comes.
    std::vector<Row> r = read_text(k, "Stn N\n1 2\nStn Res\n3 4\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].stn, 3.0);
    // An unreadable field is reported under its column's label and gives the fallback.
    r = read_text(k, "Stn Res N\n1 2 x\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].n, 7);
    k.report = column_spec::missing_report::columns;
    EXPECT_TRUE(read_text(k, "N Calc\n1 2\n").empty());
    EXPECT_EQ(common_test::read_lines(dir.file("cols.err")),
              (Lines{" temtest v1.00a", " ", " ERROR: Missing expected column labels in line 1", " Stn N", " ",
                     " ERROR reading integer N value from x", " Record number 2", " 1 2 x", " ",
                     " ERROR: Could not find columns", " STN, RES"}));
}

// The matching a file kind asks for: labels holding a name or being it,
// labels cut to their width before matching, and the file's own labels
// (as written or upper-cased) naming an unreadable field.
TEST_F(ColumnSpec, LabelMatchingAsTheKindSays) {
    struct matching {
        const char* what;
        bool exact;
        std::size_t width;
        const char* line;
        int32_t stn, res;  // the fields found, 0 none
    };
    const matching cases[] = {
        {"a label holding the name", false, 32, "STN_A RES(OHMM)", 1, 2},
        {"... is not the name", true, 32, "STN_A RES(OHMM)", 0, 0},
        {"exact names in any case", true, 32, "res stn", 2, 1},
        {"an alias stays whole", true, 32, "RHO STN", 2, 1},
        {"the first of two takes it", true, 32, "STN RES OHMM", 1, 2},
        {"labels cut to their width", true, 3, "STN_A RESIST", 1, 2},
        {"... or left whole", true, 32, "STN_A RESIST", 0, 0},
    };
    for (const matching& c : cases) {
        SCOPED_TRACE(c.what);
        kind k = small_kind();
        k.exact_labels = c.exact;
        k.label_width = c.width;
        column_spec::reader rd(k);
        const column_spec::status st = rd.take_labels(c.line, 1, log_file::shown);
        EXPECT_EQ(rd.field_of(cStn), c.stn);
        EXPECT_EQ(rd.field_of(cRes), c.res);
        EXPECT_EQ(st.ok(), c.stn != 0 && c.res != 0);
    }

    common_test::ScratchDir dir;
    EXPECT_EQ(log_file::log_initialize("own"), 0);
    kind k = small_kind();
    k.report = column_spec::missing_report::none;
    k.file_labels_in_messages = true;
    k.upcase_file_labels = true;
    column_spec::reader rd(k);
    // Refused without a word: the kind's reader says it in its own.
    const column_spec::status st = rd.take_labels("Stn", 1, log_file::shown);
    EXPECT_EQ(st.code, 1);
    EXPECT_TRUE(st.lines.empty());
    EXPECT_FALSE(rd.ready());
    ASSERT_TRUE(rd.take_labels("Stn_no Res n", 2, log_file::shown).ok());
    rd.take_row("1 2", 3);
    EXPECT_TRUE(rd.in_line(cRes));
    EXPECT_FALSE(rd.in_line(cN));  // a label, but beyond the line's last field
    EXPECT_FALSE(rd.in_line(cCalc));
    rd.take_row("x 2", 4);
    int32_t ierr = 0;
    EXPECT_EQ(rd.r8(cStn, log_file::shown, &ierr), -1.0E32);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(common_test::read_lines(dir.file("own.err")),
              (Lines{" temtest v1.00a", " ", " ERROR reading real*8 STN_NO value from x", " Record number 4", " x 2"}));
    EXPECT_TRUE(common_test::read_lines(dir.file("own.log")).size() <= 1) << "nothing logged of the label lines";
}

// A kind that asks for whole rows takes a data line only when it holds one
// field per label: a decimal comma ("2,5") splits a value and shifts every
// field after it, a lost field moves the rest; such a row is named and left
// out. Rows in the fixed layout, before any label line, are not judged.
TEST_F(ColumnSpec, WholeRowsStandUnderTheirLabels) {
    const struct {
        const char* line;
        int32_t fields;
    } counts[] = {{"1,2,3", 3}, {"1,2,", 3}, {"1,,3", 3}, {"1 2 3", 3}, {"1 , 2 , 3", 3}, {"\"a,b\",2", 2},
                  {"1,2, ", 3}, {"", 0},     {"1", 1},    {"1,2,3,4,5,6", 4}};
    for (const auto& c : counts) EXPECT_EQ(column_spec::field_count(c.line, 4), c.fields) << c.line;
    EXPECT_EQ(column_spec::row_misfit(4, 3, 9), "has 4 fields where its labels give 3");
    EXPECT_EQ(column_spec::row_misfit(1, 3, 9), "has 1 field where its labels give 3");
    EXPECT_EQ(column_spec::row_misfit(3, 3, 9), "");
    EXPECT_EQ(column_spec::row_misfit(9, 12, 9), "");  // beyond the cap both look alike
    EXPECT_EQ(column_spec::row_misfit(9, 3, 9), "has more than 8 fields where its labels give 3");

    kind k = small_kind();
    k.whole_rows = true;
    std::vector<log_file::message> said;
    const log_file::report_to keep = [&](const log_file::message& m) {
        if (m.to == log_file::channel::box) said.push_back(m);
    };
    std::istringstream in("5,1.5\nStn,Res,N\n1,2,5\n2,2,5,0\n3,2\n4,2,\n");
    column_spec::reader rd(k);
    std::vector<double> stations;
    column_spec::read_lines(in, rd, [&](column_spec::reader& r, int32_t) {
        stations.push_back(r.r8(cStn, keep));
        return true;
    }, keep);
    EXPECT_EQ(stations, (std::vector<double>{5, 1, 4}));
    EXPECT_EQ(rd.misfits(), 2);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].lines, (Lines{"WARNING: the row on line 4 has 4 fields where its labels give 3; it is left out:",
                                    "2,2,5,0",
                                    "(a value written with a decimal comma, such as 6,19E+1, splits in two)"}));
    EXPECT_EQ(said[1].lines,
              (Lines{"WARNING: the row on line 5 has 2 fields where its labels give 3; it is left out:", "3,2"}));
}
