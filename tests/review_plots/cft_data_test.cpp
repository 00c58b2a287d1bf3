// The colour-fill table: the built-in table, reading cftable.clr and the
// colour of a percentage.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/common_test_support.h"
#include "kit/kit.h"
#include "review_plots/cft_data.h"

namespace {

using common_test::read_lines;

// Fixture for the colour table. Tests write a table into the scratch folder, load it into S and
// ask for colours by percentage. The log is opened in set-up because several tests read messages
// back from cfttest.log or cfttest.err.
class ColourFill : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        int32_t ierr = 0;
        ierr = log_file::log_initialize("cfttest");
        ASSERT_EQ(ierr, 0);
    }
    void TearDown() override { CommonTest::TearDown(); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.file(name)) << text; }
    std::array<int32_t, 3> colour(float pct) const {
        // Starts at -1, which no valid colour holds, so an output that cft_get left unset would
        // show.
        std::array<int32_t, 3> c{-1, -1, -1};
        cft_data::cft_get(S, pct, c[0], c[1], c[2]);
        return c;
    }
    const cft_data::data& table() const { return S; }
    common_test::ScratchDir dir;
    // The table of the test, as a program starts with it.
    cft_data::data S;
};

using RGB = std::array<int32_t, 3>;

TEST_F(ColourFill, BuiltInTableInterpolatesAndHoldsItsEnds) {
    // A missing table is not an error: the five built-in points are used, a line goes to the log
    // and no box opens.
    cft_data::cft_initialize(S, "no-such-table.clr", log_file::shown);
    EXPECT_EQ(table().NCFT, 5);
    struct Case {
        float pct;
        RGB rgb;
    };
    // Colours run linearly between points 25 % apart. At 10 % green is 255 x 10 / 25 = 102; at
    // 12.5 % it is 127.5, which is rounded to 128 and not cut off. Below 0 and above 100 the end
    // colours hold.
    for (const Case& c : {Case{0, {0, 0, 255}}, Case{10, {0, 102, 255}}, Case{50, {0, 255, 0}},
                          Case{60, {102, 255, 0}}, Case{90, {255, 102, 0}}, Case{100, {255, 0, 0}},
                          Case{-10, {0, 0, 255}}, Case{150, {255, 0, 0}}, Case{12.5f, {0, 128, 255}}})
        EXPECT_EQ(colour(c.pct), c.rgb) << c.pct;
    const auto log = read_lines(dir.file("cfttest.log"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 2], "");
    EXPECT_EQ(log.back(), "Initializing color fill tables");
    EXPECT_TRUE(kit::script::records_of("box").empty());
}

TEST_F(ColourFill, FileSkipsCommentsClampsSortsAndDropsRepeatedPercents) {
    std::filesystem::copy_file(std::string(TEM_TEST_DATA_DIR) + "/review/cft/cftable.clr", dir.file("cftable.clr"));
    cft_data::cft_initialize(S, "cftable.clr", log_file::shown);
    // Points in file order: 100 (clamped colours), 0, 37.5, 25 (twice more),
    // 120 -> 100; sorted, one point per percent survives.
    ASSERT_EQ(table().NCFT, 4);
    // Row 0 of fCFT holds the percentages, in rising order whatever the order in the file.
    EXPECT_EQ(table().fCFT[0][0], 0.0f);
    EXPECT_EQ(table().fCFT[0][1], 25.0f);
    EXPECT_EQ(table().fCFT[0][2], 37.5f);
    EXPECT_EQ(table().fCFT[0][3], 100.0f);
    const RGB top = colour(100);
    // Two lines end up at 100 %, one of them through clamping. Which of them survives the sort is
    // left open, so either colour passes; the same holds for 25 % below.
    EXPECT_TRUE(top == RGB({255, 0, 0}) || top == RGB({1, 2, 3})) << top[0];
    EXPECT_EQ(colour(37.5f), RGB({128, 128, 64}));
    EXPECT_EQ(colour(-3), RGB({0, 0, 255}));
    // 25 % holds one of the three lines that gave it.
    const RGB q = colour(25);
    EXPECT_TRUE(q == RGB({10, 20, 30}) || q == RGB({99, 99, 99})) << q[0];

    // The first bad line (line 6, three numbers) opens the box; the later one is silent.
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("CFT_Read.ERROR while reading cftable.clr"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("reading (percent_range,red,green,blue) values from line 6"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("25, 0, 255"), std::string::npos);
    const auto log = read_lines(dir.file("cfttest.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Reading color-fill RGB values from");
    EXPECT_EQ(log.back(), "cftable.clr");
}

TEST_F(ColourFill, FileWithoutPointsKeepsTheBuiltInTable) {
    write("comments.clr", "ColorMap\n! nothing\n\n  \n0/0/0/255\n");
    cft_data::cft_initialize(S, "comments.clr", log_file::shown);
    EXPECT_EQ(table().NCFT, 5);
    EXPECT_EQ(colour(60), RGB({102, 255, 0}));
    const auto err = read_lines(dir.file("cfttest.err"));
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(str_util::trim(err[err.size() - 2]), "CFT_Read.ERROR: Did not find any valid color-fill values in");
    EXPECT_EQ(str_util::trim(err.back()), "comments.clr");
    EXPECT_TRUE(kit::script::records_of("box").empty());

    // cft_read returns 1 both for a file without usable points and for one that doesn't exist, and
    // in either case it leaves the table in S as it was.
    int32_t ierr = 0;
    cft_data::cft_read(S, "comments.clr", ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    cft_data::cft_read(S, "absent.clr", ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(table().NCFT, 5);
}

TEST_F(ColourFill, OnePointColoursEverything) {
    write("one.clr", "40 10 20 30\n");
    cft_data::cft_initialize(S, "one.clr", log_file::shown);
    ASSERT_EQ(table().NCFT, 1);
    // With a single point there is no interval to interpolate in, so percentages on both sides of
    // 40 must give that point's colour.
    for (const float p : {-5.0f, 0.0f, 40.0f, 77.0f, 1000.0f}) EXPECT_EQ(colour(p), RGB({10, 20, 30})) << p;
}

TEST_F(ColourFill, TakesTheFirst101PointsAndJudgesLinesOnTheirFirst128Characters) {
    std::string text;
    // Percents 149, 148, ... 0 (clamped to 100 for the first 49): the first
    // 101 lines in file order are 149..49, clamped to 100 (once) and 99..49.
    for (int i = 149; i >= 0; --i) text += std::to_string(i) + ", " + std::to_string(i) + ", 0, 0\n";
    write("many.clr", text);
    cft_data::cft_initialize(S, "many.clr", log_file::shown);
    // The 50 lines from 149 to 100 collapse into one point at 100, and 99 to 49 add 51 more. Had
    // the remaining lines been read too, the colour at 10 % would be 10, 0, 0 instead of that of
    // the lowest point kept.
    EXPECT_EQ(table().NCFT, 52);
    EXPECT_EQ(table().fCFT[0][0], 49.0f);
    EXPECT_EQ(colour(10), RGB({49, 0, 0}));

    // A comment mark past column 128 is cut off with the rest of the line.
    write("long.clr", "10 1 2 3" + std::string(125, ' ') + "! note\n20 4 5 6 " + std::string(130, ' ') + "7\n");
    cft_data::cft_initialize(S, "long.clr", log_file::shown);
    ASSERT_EQ(table().NCFT, 2);
    EXPECT_EQ(colour(10), RGB({1, 2, 3}));
    EXPECT_EQ(colour(20), RGB({4, 5, 6}));
}

TEST_F(ColourFill, FoundInTheProgramFolderOrAlongPath) {
    std::filesystem::create_directories(dir.file("bin"));
    write("bin/cftable.clr", "0 1 1 1\n100 3 3 3\n");
    // Copied into a string before setenv, since the pointer from getenv may not stay valid once
    // the variable is changed. PATH is put back before the first ASSERT, which could otherwise
    // leave the test with the altered value.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ("relative:" + dir.file("bin")).c_str(), 1);
    // The folder in the name doesn't exist here, so the bare file name has to be looked up along
    // PATH, past an entry that lacks it. The log then names the file actually found.
    cft_data::cft_initialize(S, "C:\\tables\\cftable.clr", log_file::shown);
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(table().NCFT, 2);
    EXPECT_EQ(colour(50), RGB({2, 2, 2}));
    const auto log = read_lines(dir.file("cfttest.log"));
    EXPECT_EQ(log.back(), dir.file("bin/cftable.clr"));
}

}  // namespace
