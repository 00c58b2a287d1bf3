// GXF grids: the base-90 coding and its runs, the writer's file read back by
// GDAL and by our own reader, and the reader on every grid type and sense.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/missing_value.h"
#include "gs_test_support.h"
#include "kit/kit.h"
#include "sections/gxf_file.h"
#include "sections/store.h"
#include "section_fixture.h"

namespace {

using section_test::SectionTest;
using section_test::gdal_grid;
using section_test::gdal_read;
namespace fs = std::filesystem;

// Tests GXF grids from single tokens up to whole files. The coding tests call the compress and
// decompress functions directly; the writer tests put a grid on disk and read it back with
// gxf_get_grid and with GDAL; the reader tests feed it small texts built by token() and
// small_file(). Scale and offset of the coding live in S.gxf_file, so a test can set them
// beforehand or use the scale afterwards as its tolerance. Grids are flat arrays with the column
// index running fastest and the bottom row first.
class GxfFile : public SectionTest {};

// A token holds four base-90 digits, highest first, each stored as character 37 plus the digit, so
// '%' is 0 and '~' is 89. For example 12345 = 1 * 8100 + 47 * 90 + 15 gives the digits 0, 1, 47,
// 15 and the text "%&T4". The largest code is 90^4 - 1 = 65609999. The missing mark uses '!',
// which lies below '%' and so cannot be mistaken for a digit.
TEST_F(GxfFile, BaseNinetyTokens) {
    const std::pair<int32_t, const char*> cases[] = {{0, "%%%%"},     {5, "%%%*"},     {90, "%%&%"},
                                                     {12345, "%&T4"}, {32767, "%)),"}, {65609999, "~~~~"},
                                                     {gxf_file::kMissingCode, "!!!!"}};
    for (const auto& [code, tok] : cases) {
        std::string s;
        gxf_file::gxf_compress_value4(s, code);
        EXPECT_EQ(s, tok) << code;
        EXPECT_EQ(gxf_file::igxf_decompress_value(4, s), code) << tok;
    }
}

TEST_F(GxfFile, RunsOfEqualCodes) {
    // With scale 1 and offset 0 a value is its own code, so the tokens can be worked out by hand.
    S.gxf_file.GXF_TSCALE = 1.0f, S.gxf_file.GXF_TOFFSET = 0.0f;
    auto tokens = [&](std::vector<float> v) {
        int32_t nc = 0;
        std::vector<std::string> t;
        gxf_file::gxf_compress_vector4(S, v, nc, t);
        EXPECT_EQ(nc, static_cast<int32_t>(t.size()));
        return t;
    };
    // A run is written as three tokens: the repeat mark, the count and the value. Three equal
    // codes would gain nothing from it and stay single; four are the shortest run that does.
    EXPECT_EQ(tokens({5, 5, 5}), (std::vector<std::string>{"%%%*", "%%%*", "%%%*"}));
    EXPECT_EQ(tokens({5, 5, 5, 5, 0}), (std::vector<std::string>{"\"\"\"\"", "%%%)", "%%%*", "%%%%"}));
    // Missing values form runs like other codes, with the missing mark in the place of the value.
    EXPECT_EQ(tokens({missing_value::FMISSING, missing_value::FMISSING, missing_value::FMISSING, missing_value::FMISSING}), (std::vector<std::string>{"\"\"\"\"", "%%%)", "!!!!"}));
    // One count goes no higher than 32767. Of 32770 equal values that leaves 3, too few for a
    // second run, so there are 3 + 3 = 6 tokens.
    const auto big = tokens(std::vector<float>(32770, 7.0f));
    ASSERT_EQ(big.size(), 6u);
    EXPECT_EQ(big[1], "%)),");
    EXPECT_EQ(big[3], big[4]);
    EXPECT_EQ(big[4], big[5]);
}

// A 25 x 3 grid: a ramp, a blank run and a clamped log value.
std::vector<float> ramp_grid() {
    std::vector<float> g(25 * 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 25; ++i) g[static_cast<std::size_t>(25 * j + i)] = 0.1f * static_cast<float>(i) + static_cast<float>(j);
    // Six missing points in the middle row, long enough to be coded as a run.
    for (int i = 10; i < 16; ++i) g[static_cast<std::size_t>(25 + i)] = missing_value::FMISSING;
    g[74] = 40.0f;  // above the logarithm's limit of 32
    return g;
}

TEST_F(GxfFile, WriterFileAndOwnReaderRoundTrip) {
    std::vector<float> g = ramp_grid();
    const std::vector<float> orig = g;
    int32_t st = -1;
    // The factor 2 applies to y alone: the spacing 5 becomes 10 and the origin 200 becomes 400,
    // while x keeps 10 and 100.
    gxf_file::gxf_put_grid(S, path("r.gxf"), 1, 2.0f, 10.0f, 5.0f, 100.0f, 200.0f, 25, 3, g, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(g[74], 32.0f);  // clamped in the caller's array too
    const std::string text = read("r.gxf");
    EXPECT_EQ(text.substr(0, 33), "#TITLE\nGXF compressed grid file.\n");
    EXPECT_NE(text.find("#SENSE\n1\n"), std::string::npos);
    EXPECT_NE(text.find("#UNIT_LENGTH\n \"m\",1\n"), std::string::npos);
    EXPECT_NE(text.find("#GTYPE\n 4\n#GRID\n"), std::string::npos);
    EXPECT_NE(text.find("#DUMMY\n-1.0000000E+32\n"), std::string::npos);
    // The first row, 25 tokens without repeats: a line of 80 and one of 20.
    const auto grid = text.find("#GRID\n") + 6;
    // 25 tokens of 4 characters make 100, and a line takes 20 tokens.
    EXPECT_EQ(text.find('\n', grid) - grid, 80u);
    const auto second = text.find('\n', grid) + 1;
    EXPECT_EQ(text.find('\n', second) - second, 20u);

    float dx, dy, x0, y0;
    int32_t nx, ny;
    // The array is wider and higher than the grid, so the reader must step by the caller's row
    // length of 30 and not by the file's 25. It starts at 0 so that the points filled with the
    // missing value can be told from untouched ones.
    std::vector<float> back(30 * 4, 0.0f);
    gxf_file::gxf_get_grid(S, path("r.gxf"), dx, dy, x0, y0, nx, ny, back, 30, 4, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(nx, 25);
    EXPECT_EQ(ny, 3);
    EXPECT_FLOAT_EQ(dx, 10.0f);
    EXPECT_FLOAT_EQ(dy, 10.0f);
    EXPECT_FLOAT_EQ(x0, 100.0f);
    EXPECT_FLOAT_EQ(y0, 400.0f);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 25; ++i) {
            // The two arrays have different row lengths, 25 and 30. Values below FSET_ABOVE count
            // as missing and must come back as exactly FMISSING; the others were rounded to whole
            // codes, so they may be off by up to one step of GXF_TSCALE.
            const float want = g[static_cast<std::size_t>(25 * j + i)], got = back[static_cast<std::size_t>(30 * j + i)];
            if (want < missing_value::FSET_ABOVE)
                EXPECT_EQ(got, missing_value::FMISSING) << i << "," << j;
            else
                EXPECT_NEAR(got, want, S.gxf_file.GXF_TSCALE) << i << "," << j;
        }
    EXPECT_EQ(back[25], missing_value::FMISSING);  // outside the file's grid
    EXPECT_NE(read("pantero.log").find("25by 3 grid input from r.gxf"), std::string::npos);
    (void)orig;
}

TEST_F(GxfFile, WriterEdgeCases) {
    std::vector<float> g;
    int32_t st = -1;
    // Zero points per row is refused with status 1 before a file is created.
    gxf_file::gxf_put_grid(S, path("e.gxf"), 0, 1.0f, 1, 1, 0, 0, 0, 3, g, st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(fs::exists(path("e.gxf")));
    // One value throughout: no coding range, every code 0 at the offset.
    g.assign(6, 2.5f);
    gxf_file::gxf_put_grid(S, path("u.gxf"), 0, 1.0f, 1, 1, 0, 0, 3, 2, g, st);
    EXPECT_EQ(st, 0);
    // Equal values have a range of zero, which cannot serve as a scale, so 1 is used. Reading back
    // gives 0 * 1 + 2.5, hence the exact comparison below.
    EXPECT_EQ(S.gxf_file.GXF_TSCALE, 1.0f);
    float dx, dy, x0, y0;
    int32_t nx, ny;
    std::vector<float> back(6);
    gxf_file::gxf_get_grid(S, path("u.gxf"), dx, dy, x0, y0, nx, ny, back, 3, 2, st);
    EXPECT_EQ(back, g);
    // A folder that cannot be written is reported.
    gxf_file::gxf_put_grid(S, path("none/u.gxf"), 0, 1.0f, 1, 1, 0, 0, 3, 2, g, st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR in opening"));
}

TEST_F(GxfFile, GdalReadsTheWrittenGrid) {
    std::vector<float> g = ramp_grid();
    int32_t st = -1;
    gxf_file::gxf_put_grid(S, path("g.gxf"), 1, 1.0f, 10.0f, 5.0f, 100.0f, 200.0f, 25, 3, g, st);
    ASSERT_EQ(st, 0);
    gdal_grid r;
    const int rc = gdal_read(path("g.gxf"), r);
    // gdal_read returns a raw wait status, so the exit code has to be extracted first. Code 3
    // means the Python module is absent and skips the test; any other non-zero result is a
    // failure.
    if (WEXITSTATUS(rc) == 3) GTEST_SKIP() << "GDAL's Python module is not installed";
    ASSERT_EQ(rc, 0) << read("gdal_out.txt");
    ASSERT_EQ(r.nx, 25);
    ASSERT_EQ(r.ny, 3);
    ASSERT_EQ(r.gt.size(), 6u);
    EXPECT_NEAR(r.gt[1], 10.0, 1e-9);
    // The sign of the row spacing depends on which way GDAL counts the rows, so its size alone is
    // compared.
    EXPECT_NEAR(std::fabs(r.gt[5]), 5.0, 1e-9);
    // Node-registered: GDAL's corners lie half a cell outside the nodes.
    EXPECT_NEAR(r.gt[0], 95.0, 1e-6);
    // The top node is at 200 + 2 * 5 = 210 and half a cell of 2.5 goes on top; on the left, 100 -
    // 5 gives the 95 above.
    EXPECT_NEAR(r.gt[3], 212.5, 1e-6);
    ASSERT_TRUE(r.has_nodata) << read("gdal_out.txt");
    EXPECT_FLOAT_EQ(static_cast<float>(r.nodata), missing_value::FMISSING);
    ASSERT_EQ(r.rows.size(), 3u);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 25; ++i) {
            const float want = g[static_cast<std::size_t>(25 * j + i)];
            // GDAL delivers the top row first and g holds the bottom row first, hence 2 - j.
            const double got = r.rows[static_cast<std::size_t>(2 - j)][static_cast<std::size_t>(i)];
            if (want < missing_value::FSET_ABOVE)
                EXPECT_FLOAT_EQ(static_cast<float>(got), missing_value::FMISSING) << i << "," << j;
            else
                EXPECT_NEAR(got, want, 1.5 * S.gxf_file.GXF_TSCALE) << i << "," << j;
        }
}

// A hand-made file of grid type g (0 plain), sense s, 3 points by 2 rows,
// values = codes (transform 1, 0).
std::string token(int g, int code) {
    // Fills the g digits from the right, dividing by 90 each time: token(4, 50) is "%%%W". Digits
    // that do not fit into g places are lost, so code must be below 90^g.
    std::string t(static_cast<std::size_t>(g), '%');
    for (int k = g - 1; k >= 0; --k, code /= 90) t[static_cast<std::size_t>(k)] = static_cast<char>(37 + code % 90);
    return t;
}

std::string small_file(int g, int sense) {
    // The keys are deliberately in mixed case, and the header lines end in LF while the grid rows
    // below end in CR LF; the reader has to accept both.
    std::string s = "#title\nsmall\n#POINTS\n3\n#ROWS\n2\n#PTSEPARATION\n1\n#RWSEPARATION\n1\n#sense\n" +
                    std::to_string(sense) + "\n#TRANSFORM\n1 0\n#GTYPE\n" + std::to_string(g) + "\n#GRID\n";
    const int v[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (const auto& row : v) {
        // Plain numbers need a blank between them. Base-90 tokens have a fixed width and follow
        // each other directly.
        for (int c : row) s += g == 0 ? std::to_string(c) + " " : token(g, c);
        s += "\r\n";
    }
    return s;
}

TEST_F(GxfFile, ReaderTypesAndSenses) {
    // Where file value (row r, point p) lands, per sense: grid (column, row).
    struct sense_case {
        int sense;
        int nx, ny;
        std::vector<float> grid;  // column index fastest, row 1 first
    };
    // The file rows are 1 2 3 and 4 5 6. Senses 1, -2, 3 and -4 keep them as rows; the other four
    // turn them into columns, so nx and ny change places. With sense 2, for example, the first
    // file row runs down the left column, which makes the bottom grid row 3 6.
    const std::vector<sense_case> cases = {
        {1, 3, 2, {1, 2, 3, 4, 5, 6}}, {-1, 2, 3, {1, 4, 2, 5, 3, 6}}, {2, 2, 3, {3, 6, 2, 5, 1, 4}},
        {-2, 3, 2, {4, 5, 6, 1, 2, 3}}, {3, 3, 2, {6, 5, 4, 3, 2, 1}}, {-3, 2, 3, {6, 3, 5, 2, 4, 1}},
        {4, 2, 3, {4, 1, 5, 2, 6, 3}}, {-4, 3, 2, {3, 2, 1, 6, 5, 4}}};
    for (int g = 0; g <= 4; ++g)
        for (const auto& c : cases) {
            write("s.gxf", small_file(g, c.sense));
            float dx, dy, x0, y0;
            int32_t nx, ny, st;
            // The array and the limits fit the turned grid exactly, so a reader that checked the
            // file's own 3 by 2 against them would refuse the turned senses.
            std::vector<float> back(static_cast<std::size_t>(c.nx * c.ny));
            gxf_file::gxf_get_grid(S, path("s.gxf"), dx, dy, x0, y0, nx, ny, back, c.nx, c.ny, st);
            ASSERT_EQ(st, 0) << g << " " << c.sense;
            EXPECT_EQ(nx, c.nx);
            EXPECT_EQ(ny, c.ny);
            EXPECT_EQ(back, c.grid) << "type " << g << " sense " << c.sense;
        }
}

TEST_F(GxfFile, ReaderRepeatsAcrossLinesAndComments) {
    // 22 points: 19 singles, then a repeat whose count opens the next line.
    std::string s = "#POINTS\n22\n#ROWS\n1\n#GTYPE\n4\n#GRID\n";
    for (int k = 0; k < 19; ++k) s += token(4, k);
    // The repeat mark is the 20th token and fills the line to 80 characters. The reader must
    // remember it across the line end and the comment line, then take 3 as the count and 50 as the
    // value: 19 + 3 = 22 points. With no transform in the header, codes are the values themselves.
    s += "\"\"\"\"\n$ a comment line\n" + token(4, 3) + token(4, 50) + "\n";
    write("b.gxf", s);
    float dx, dy, x0, y0;
    int32_t nx, ny, st;
    std::vector<float> back(22);
    gxf_file::gxf_get_grid(S, path("b.gxf"), dx, dy, x0, y0, nx, ny, back, 22, 1, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(back[18], 18.0f);
    EXPECT_EQ(back[19], 50.0f);
    EXPECT_EQ(back[21], 50.0f);
}

TEST_F(GxfFile, ReaderFailures) {
    float dx, dy, x0, y0;
    int32_t nx, ny, st;
    std::vector<float> back(16);
    struct bad {
        std::string text;
        int32_t status;
        std::string message;
    };
    // One status covers several faults, so the message is compared as well. The first text leaves
    // out #POINTS, which is then reported as 0; the 2 by 2 grid holds two of its four values; the
    // last is too large for the limit of 4 passed below.
    const std::vector<bad> cases = {
        {"#ROWS\n2\n#GRID\n", 1, "ERROR: #POINTS=    0 must be greater than 0."},
        {"#POINTS\n2\n#ROWS\n1\n#SENSE\n9\n#GRID\n", 1, "ERROR: #SENSE=    9 must be between -4 and 4."},
        {"#POINTS\n2\n#ROWS\n1\n", 1, "ERROR: Unexpectedly reached end of GXF file while reading header."},
        {"#POINTS 2", 1, "This might be a Unix-format text file"},
        {"#POINTS\nx\n#GRID\n", 2, "Unexpected read error while reading #POINTS from GXF file header."},
        {"#POINTS\n2\n#ROWS\n2\n#GRID\n1 2\n", 2, "reached end of GXF file while reading grid values."},
        {"#POINTS\n2\n#ROWS\n1\n#GRID\n1 x\n", 1, "ERROR: Unexpected error while reading values from GXF line"},
        // A repeat count of 0, and one past the row's end.
        {"#POINTS\n2\n#ROWS\n1\n#GTYPE\n4\n#GRID\n\"\"\"\"%%%%%%%%\n", 1, "Unexpected error while reading values"},
        {"#POINTS\n2\n#ROWS\n1\n#GTYPE\n4\n#GRID\n\"\"\"\"%%%)%%%%\n", 1, "Unexpected error while reading values"},
        {"#POINTS\n5\n#ROWS\n5\n#GRID\n", 1, "NXG=5 > 4 or NYG=5 > 4"},
    };
    for (const auto& c : cases) {
        // Each case starts afresh, so that a message from the case before cannot satisfy
        // box_holds.
        kit::script::reset();
        write("f.gxf", c.text);
        gxf_file::gxf_get_grid(S, path("f.gxf"), dx, dy, x0, y0, nx, ny, back, 4, 4, st);
        EXPECT_EQ(st, c.status) << c.text;
        EXPECT_TRUE(box_holds(c.message)) << c.text;
    }
    // The size query has its own path to a file that does not exist and must report it too.
    gxf_file::gxf_get_grid_size(S, path("absent.gxf"), dx, dy, x0, y0, nx, ny, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("ERROR: Could not find "));
}

}  // namespace
