// Geosoft binary grids against a header reader written from the format's
// public field table: the 2 x 2 example, limits, empty grids, 2-byte codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/missing_value.h"
#include "gs_test_support.h"
#include "tests/common/unwritable_folder.h"
#include "sections/gs_plot.h"
#include "sections/plt_data.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace {

using section_test::le_at;
using section_test::SectionTest;

class GeosoftGrid : public SectionTest {};

// The file must be 528 bytes: a 512-byte header and four 4-byte cells. One of the four cells is
// blank, so the integer at 156 counts 3, and the largest value at 164 is 3 and not the blank
// marker.
TEST_F(GeosoftGrid, FourByteGridOfTheSmallExample) {
    std::vector<float> g = {1.0f, 2.0f, 3.0f, missing_value::FMISSING};
    int32_t st = -1;
    gs_plot::gs_put_grdr4(S, path("a.grd"), 0, 0.0f, 1.0f, 10.0f, 5.0f, 100.0f, 200.0f, 2, 2, g, st);
    ASSERT_EQ(st, 0);
    const std::string b = read("a.grd");
    ASSERT_EQ(b.size(), 528u);
    // The public field table: offset and value of each field.
    const std::pair<std::size_t, int32_t> ints[] = {{0, 4}, {4, 2}, {8, 2}, {12, 2}, {16, 1}, {156, 3}};
    for (const auto& [off, want] : ints) EXPECT_EQ(le_at<int32_t>(b, off), want) << off;
    const std::pair<std::size_t, double> reals[] = {{20, 10.0}, {28, 5.0}, {36, 100.0}, {44, 200.0}, {60, 0.0},
                                                    {68, 1.0}};
    for (const auto& [off, want] : reals) EXPECT_EQ(le_at<double>(b, off), want) << off;
    // Compared as raw bytes because 0.0 == -0.0 holds for doubles, so a numeric check could not
    // see the sign bit. The explicit length 8 keeps the embedded zero bytes in the expected
    // string.
    EXPECT_EQ(b.substr(52, 8), std::string("\0\0\0\0\0\0\0\x80", 8));  // negative zero
    const std::pair<std::size_t, float> stats[] = {{160, 1.0f}, {164, 3.0f}, {168, 2.0f}, {172, 2.0f}};
    for (const auto& [off, want] : stats) EXPECT_EQ(le_at<float>(b, off), want) << off;
    EXPECT_EQ(b.substr(76, 64), std::string(64, '\0'));
    // 184 + 328 = 512, so this covers the header right up to the first cell.
    EXPECT_EQ(b.substr(184, 328), std::string(328, '\0'));
    const float v[] = {1.0f, 2.0f, 3.0f, missing_value::FMISSING};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(le_at<float>(b, 512 + 4 * static_cast<std::size_t>(k)), v[k]);
}

TEST_F(GeosoftGrid, LimitsScaleAndEmptyGrids) {
    int32_t st = -1;
    std::vector<float> g = {1.0f, 40.0f};
    // The third argument is 1 here, and 40 is cut to 32 in the caller's own vector, in the header
    // maximum and in the second cell at 512 + 4 = 516. The scale 2 also turns the y origin 10 into
    // 20.
    gs_plot::gs_put_grdr4(S, path("l.grd"), 1, 0.0f, 2.0f, 1, 1, 0, 10, 2, 1, g, st);
    EXPECT_EQ(g[1], 32.0f);
    EXPECT_EQ(le_at<float>(read("l.grd"), 164), 32.0f);
    EXPECT_EQ(le_at<float>(read("l.grd"), 516), 32.0f);
    EXPECT_EQ(le_at<double>(read("l.grd"), 44), 20.0);  // y origin x scale
    // Refilled because the call before changed the vector in place. With 0 as the third argument
    // the 40 now goes through unchanged.
    g = {1.0f, 40.0f};
    gs_plot::gs_put_grdr4(S, path("n.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 2, 1, g, st);
    EXPECT_EQ(le_at<float>(read("n.grd"), 164), 40.0f);
    // No valid cell.
    g.assign(2, missing_value::FMISSING);
    gs_plot::gs_put_grdr4(S, path("e.grd"), 2, 0.0f, 1.0f, 1, 1, 0, 0, 2, 1, g, st);
    const std::string e = read("e.grd");
    // With nothing to count, the minimum and maximum fields hold fixed marker values and not
    // numbers taken from cells.
    EXPECT_EQ(le_at<int32_t>(e, 156), 0);
    EXPECT_EQ(le_at<float>(e, 160), 1.0e32f);
    EXPECT_EQ(le_at<float>(e, 164), missing_value::FSET_ABOVE);
    EXPECT_EQ(le_at<float>(e, 172), missing_value::FMISSING);
    // nx = 0: nothing; an existing file is replaced, never appended to.
    gs_plot::gs_put_grdr4(S, path("z.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 0, 1, g, st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(std::filesystem::exists(path("z.grd")));
    gs_plot::gs_put_grdr4(S, path("e.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 1, 1, g, st);
    // One cell gives 512 + 4 = 516 bytes. The two-cell e.grd written before took 520, so leftover
    // or appended bytes would show in the size.
    EXPECT_EQ(read("e.grd").size(), 516u);
    gs_plot::gs_put_grdr4(S, path("none/e.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 1, 1, g, st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR in opening"));
}

// A grid that does not fit on the disk is reported as a failed write, not as
// a file that could not be opened, and the grid already there stays whole.
TEST_F(GeosoftGrid, AFullDiskIsAFailedWrite) {
    std::vector<float> small = {1.0f};
    int32_t st = -1;
    gs_plot::gs_put_grdr4(S, path("f.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 1, 1, small, st);
    ASSERT_EQ(st, 0);
    const std::string before = read("f.grd");
    const int r = common_test::with_full_disk(2000, [&] {
        // 100 x 100 cells need 512 + 40000 = 40512 bytes, against 516 for the grid already in
        // place.
        std::vector<float> big(100 * 100, 5.0f);
        int32_t s = -1;
        gs_plot::gs_put_grdr4(S, path("f.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 100, 100, big, s);
        // Status 2 also stands for a file that could not be opened, so the box text has to tell
        // the two failures apart. The checks are folded into one number, 0 when all hold, which is
        // tested after the call.
        return s == 2 && box_holds("ERROR while writing") && !box_holds("ERROR in opening") ? 0 : 1;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read("f.grd"), before);
}

// Codes are (value - base) x multiplier. The base is the middle of 0 and 100, and the multiplier
// is 32767 / 100.1, about 327.34, so 100 becomes 50 x 327.34 = 16367 and 0 becomes -16367. The
// blank gets -32767, well clear of both.
TEST_F(GeosoftGrid, TwoByteCodes) {
    std::vector<float> g = {0.0f, 100.0f, missing_value::FMISSING};
    int32_t st = -1;
    gs_plot::gs_put_grdi2(S, path("i.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 3, 1, g, st);
    ASSERT_EQ(st, 0);
    const std::string b = read("i.grd");
    ASSERT_EQ(b.size(), 512u + 6u);
    EXPECT_EQ(le_at<int32_t>(b, 0), 2);
    EXPECT_EQ(le_at<int32_t>(b, 4), 1);
    // The header holds doubles, but they are narrowed first so that the comparison allows for
    // single-precision rounding.
    EXPECT_FLOAT_EQ(static_cast<float>(le_at<double>(b, 60)), 50.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(le_at<double>(b, 68)), 32767.0f / 100.1f);
    EXPECT_EQ(le_at<int16_t>(b, 512), -16367);
    EXPECT_EQ(le_at<int16_t>(b, 514), 16367);
    EXPECT_EQ(le_at<int16_t>(b, 516), -32767);
    EXPECT_EQ(b.substr(168, 4), std::string("\x01\x80\xFF\xFF", 4));
    // One value throughout: the multiplier falls back to 1.
    g = {7.0f, 7.0f};
    gs_plot::gs_put_grdi2(S, path("u.grd"), 0, 0.0f, 1.0f, 1, 1, 0, 0, 2, 1, g, st);
    EXPECT_EQ(le_at<double>(read("u.grd"), 68), 1.0);
    // A code of 0 at multiplier 1 means the base equals the repeated value 7.
    EXPECT_EQ(le_at<int16_t>(read("u.grd"), 512), 0);
}

}  // namespace

namespace {

TEST_F(GeosoftGrid, MapDescriptionFile) {
    auto& plt_limits = S.plt_limits;
    plt_limits.FXMARGINL = 1.5f, plt_limits.FXMARGINR = 12.5f, plt_limits.FYMARGINB = 2.0f, plt_limits.FYMARGINT = 2.5f;
    plt_limits.FXSECTION = 20.0f, plt_limits.FYSECTION = 8.0f, plt_limits.FXSCALE = 5000.0f, plt_limits.ILENGTHUNIT = 1, plt_limits.FHLEFT = 1200.0f, plt_limits.FELVMIN = -350.0f;
    int32_t st = -1;
    gs_plot::gs_write_mdf(S, dir_.string() + "/", "lineR.mdf", st);
    EXPECT_EQ(st, 0);
    // The sheet size is margins plus section plus 0.1: 1.5 + 20 + 12.5 + 0.1 = 34.10 across and 2
    // + 8 + 2.5 + 0.1 = 12.60 up. The margins follow in the order bottom, right, top, left.
    EXPECT_EQ(read("lineR.mdf"),
              "  34.10  12.60  2.00 12.50  2.50  1.50 / xcm, ycm, yl_margin, xu_margin, yu_margin, xl_margin\r\n"
              "  5.00000E+3 1.00000     1200.00     -350.00    0.00 / scale, ufactor, xmin, ymin, rotation\r\n");
    plt_limits.ILENGTHUNIT = 2;
    gs_plot::gs_write_mdf(S, "", "ft.mdf", st);
    // The offset 14 skips the line end (2) and the 12-character scale field, which leaves the
    // 8-character unit factor. Length unit 2 makes it 3.28084, where unit 1 gave 1.00000.
    EXPECT_EQ(read("ft.mdf").substr(read("ft.mdf").find("\r\n") + 14, 8), " 3.28084");
    gs_plot::gs_write_mdf(S, dir_.string() + "/none/", "x.mdf", st);
    EXPECT_NE(st, 0);
    EXPECT_TRUE(box_holds("ERROR in opening"));
}

}  // namespace
