/*
 * Checks how the column labels of a data record are matched to program variables, first
 * automatically and then through a grid dialog that a script answers. A test queues its dialog
 * answers and box buttons before it calls run, since the dialog has ended by the time run returns.
 * It then compares the returned Result with the records the kit kept of the dialogs and boxes
 * shown. Column and variable numbers count from 1, with 0 for unmatched, while the vectors that
 * hold them are indexed from 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/str_util.h"
#include "kit/kit.h"
#include "screen/str_util_dialogs.h"
#include "tests/common/common_test_support.h"

using common_test::shown;
using SV = std::string_view;
using Ints = std::vector<int32_t>;

namespace {

// Lets a label such as "Easting" match the variable EAST. The row count is passed to the call as a
// literal 2 in run, so a row added here needs that number changed too.
constexpr std::array<str_util::alias_row, 2> kAlias = {{{"EASTING", "EAST"}, {"NORTHING", "NORTH"}}};
// Runs parallel to kDesc: entry i of both describes variable i + 1, so a required list of {2, 3}
// means EAST and NORTH.
const std::vector<SV> kCid = {"STATION", "EAST", "NORTH", "ELEV"};
const std::vector<SV> kDesc = {"Station number", "Easting", "Northing", "Elevation"};

// KCol gives the column for each variable and JCol the variable for each column. The two numbers
// start at -1, so a result the call never wrote can't pass for a count or a status.
struct Result {
    Ints KCol, JCol;
    std::vector<std::string> sLabel;
    int32_t NFld = -1, istat = -1;
};

Result run(std::string_view rec, Ints required = {2, 3}, int32_t mfld = 64,
           const std::vector<SV>& cid = kCid, const std::vector<SV>& desc = kDesc) {
    // The vectors go in empty and the tests index them directly afterwards, so they rely on the
    // call to size them.
    Result r;
    str_util::str_column_labels_dialog("/data/line3.xyz", rec, true, 2, kAlias,
                                       static_cast<int32_t>(cid.size()), cid, desc, r.KCol,
                                       static_cast<int32_t>(required.size()), required, mfld,
                                       r.NFld, r.JCol, r.sLabel, r.istat, log_file::shown, 16);
    return r;
}

// Needs v to hold at least n entries; it takes the front part so that a test need not know the
// full length.
Ints first(const Ints& v, std::size_t n) { return Ints(v.begin(), v.begin() + static_cast<long>(n)); }

std::vector<kit::script::record> dialogs() { return kit::script::records_of("dialog"); }

// What a grid row showed in a column ("[column,row]text" values).
std::string cell(const kit::script::record& d, int grid, int column, int row) {
    // The closing bracket is part of the key, so row 1 can't match row 12. For column 3, row 4 the
    // value "[3,4]Elev" gives "Elev"; a cell that was not recorded gives an empty string.
    const std::string key = "[" + std::to_string(column) + "," + std::to_string(row) + "]";
    for (const auto& [id, v] : d.values)
        if (id == grid && v.rfind(key, 0) == 0) return v.substr(key.size());
    return {};
}

}  // namespace

class ColumnDialog : public common_test::CommonTest {};

TEST_F(ColumnDialog, NothingToAskWhenEveryVariableIsMatched) {
    const Result r = run("Station Easting NORTHING Elev");
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{1, 2, 3, 4}));
    EXPECT_EQ(first(r.JCol, 4), (Ints{1, 2, 3, 4}));
    EXPECT_EQ(r.sLabel[4], "");  // no "none" written
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ColumnDialog, UserAssignsTheMissingColumns) {
    // x and y are no known labels: EAST and NORTH are required, ELEV optional.
    kit::script::dialog(107, {{1094, "3", 3, 2}, {1094, "4", 3, 3}}, 1090);
    // Each scripted entry is grid, option, column, row: option 3 (x) goes to row 2 (EAST) and
    // option 4 (y) to row 3 (NORTH).
    const Result r = run("Stn Elev x y");
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 3, 4, 2}));
    // The inverse of KCol: column 2 (Elev) holds variable 4, x holds 2, y holds 3, and Stn holds
    // none.
    EXPECT_EQ(first(r.JCol, 4), (Ints{0, 4, 2, 3}));
    EXPECT_EQ(r.sLabel[4], "none");

    const auto d = dialogs();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].title, "Verify column labels in /data/line3.xyz");
    EXPECT_EQ(shown(d[0], 1093), "Match column labels from /data/line3.xyz to program variables.");
    EXPECT_EQ(cell(d[0], 1094, 1, 1), "Station number");
    EXPECT_EQ(cell(d[0], 1094, 2, 1), "Optional");
    EXPECT_EQ(cell(d[0], 1094, 2, 2), "REQUIRED");
    EXPECT_EQ(cell(d[0], 1094, 2, 4), "Optional");
    EXPECT_EQ(cell(d[0], 1094, 3, 4), "Elev");   // preset to the automatic match
    EXPECT_EQ(cell(d[0], 1094, 3, 1), "none");   // unmatched rows show "none"
}

TEST_F(ColumnDialog, EveryLabelIsOffered) {
    // 20 labels, ELEV the 18th: it keeps its column, and "none" is option 21.
    std::string rec;
    for (int i = 1; i <= 17; ++i) rec += "c" + std::to_string(i) + " ";
    rec += "Elev easting northing";
    kit::script::dialog(107, {}, 1090);
    // One dialog answer is queued, yet the missing STATION brings the dialog up a second time,
    // with nothing scripted for it.
    const Result r = run(rec, {2, 3, 1});
    EXPECT_EQ(r.NFld, 20);
    EXPECT_EQ(r.sLabel[20], "none");
    EXPECT_EQ(r.sLabel[15], "c16");
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 19, 20, 18}));
    // Station was required and left on "none": reported, and the unchanged
    // choices confirmed again end the dialog with status 1.
    EXPECT_EQ(r.istat, 1);
    EXPECT_EQ(dialogs().size(), 2u);
    const auto boxes = kit::script::records_of("box");
    // The second confirmation ends the call without another report, so there is a single box for
    // two dialogs.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ERROR: Missing required data-column labels\rSTATION in\r" + rec);
}

TEST_F(ColumnDialog, MissingRequiredColumnsAreReportedAndAskedAgain) {
    // The answers are queued in the order they are used: first dialog, error box, second dialog.
    // Option 2 is Elev.
    kit::script::dialog(107, {{1094, "2", 3, 4}}, 1090);  // ELEV set, EAST and NORTH on none
    kit::script::box(kit::answer_ok);
    kit::script::dialog(107, {{1094, "3", 3, 2}, {1094, "1", 3, 3}}, 1090);
    const Result r = run("Stn Elev x");
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 3, 1, 2}));

    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ERROR: Missing required data-column labels\rEAST, NORTH in\rStn Elev x");
    const auto d = dialogs();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(cell(d[1], 1094, 3, 4), "Elev");  // the user's choice survives the report
    EXPECT_EQ(cell(d[1], 1094, 2, 2), "REQUIRED");
    // Shown again, it says why.
    EXPECT_EQ(shown(d[1], 1093), "EAST, NORTH still without a column: choose one for each, or Cancel.");
}

TEST_F(ColumnDialog, SameColumnTwiceAndOptionalLeftOnNone) {
    // Three labels make "none" option 4, and the result must turn it into 0, not 4. EAST and NORTH
    // both take option 2 (x).
    kit::script::dialog(107, {{1094, "2", 3, 2}, {1094, "2", 3, 3}, {1094, "4", 3, 4}}, 1090);
    const Result r = run("Stn x y", {2, 3});
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 2, 2, 0}));  // ELEV chose "none"
    EXPECT_EQ(first(r.JCol, 3), (Ints{0, 3, 0}));     // the later row holds the column
}

TEST_F(ColumnDialog, CancelOrCloseLeavesNoVariableOnTheNoneOption) {
    std::string rec;
    for (int i = 1; i <= 16; ++i) rec += "c" + std::to_string(i) + " ";
    rec += "Elev";  // 17 labels: "none" is option 18
    kit::script::dialog(107, {}, 1084);
    Result r = run(rec);
    // Cancel gives status 2 but keeps the automatic match of ELEV to column 17; the unmatched rows
    // come back as 0, not as option 18.
    EXPECT_EQ(r.istat, 2);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 0, 0, 17}));
    EXPECT_EQ(r.JCol[16], 4);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(r.JCol[c], 0) << c;

    // With three labels the options end at 4 ("none"), so "5" names no column and STATION must
    // stay 0. As nothing is required, closing the dialog gives status 0.
    kit::script::dialog(107, {{1094, "5", 3, 1}}, kit::script::exit_close);
    r = run("a b c", {});
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 0, 0, 0}));
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 0);
}

TEST_F(ColumnDialog, NoScriptEndsInsteadOfGoingRound) {
    // With no answers queued, EAST and NORTH stay missing; the second, unchanged pass ends the
    // call with status 1.
    const Result r = run("a b");
    EXPECT_EQ(r.istat, 1);
    EXPECT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 0, 0, 0}));
}

TEST_F(ColumnDialog, LumdraNumberingAndEarlyReturn) {
    // Under this program the dialog, its grid and its buttons have other numbers: 109, 1086, 1079
    // to confirm and 1080 to cancel.
    prg::set(prg::id::lumdra);
    // Required EAST and NORTH found: no question for the optional others.
    Result r = run("Easting Northing", {2, 3});
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 1, 2, 0}));
    EXPECT_TRUE(dialogs().empty());

    kit::script::dialog(109, {{1086, "1", 3, 2}, {1086, "2", 3, 3}}, 1079);
    r = run("x y", {2, 3});
    EXPECT_EQ(r.istat, 0);
    EXPECT_EQ(first(r.KCol, 4), (Ints{0, 1, 2, 0}));
    const auto d = dialogs();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].id, 109);
    EXPECT_EQ(shown(d[0], 1085), "Match column labels from /data/line3.xyz to program variables.");

    kit::script::dialog(109, {}, 1080);
    EXPECT_EQ(run("x y", {2}).istat, 2);
}
