// The Surfer export of a small section with known values: the binary grid
// byte by byte and through GDAL, the polygon, level, posting and station
// files against their exact texts, and the driver's file set and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "review_plots/cft_data.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/srf_plot.h"
#include "gs_test_support.h"
#include "srf_fixture.h"
#include "sections/store.h"

namespace {

using namespace srf_test;
namespace fs = std::filesystem;

TEST_F(SurferExport, GridBytesOfTheSmallGrid) {
    small_grid(S);
    const std::string ip = srf_plot::srf_grd_bytes(S, false);
    ASSERT_EQ(ip.size(), 80u);
    EXPECT_EQ(ip.substr(0, 4), "DSBB");
    EXPECT_EQ(at<int16_t>(ip, 4), 3);
    EXPECT_EQ(at<int16_t>(ip, 6), 2);
    const double head[] = {100, 120, 200, 205, 1, 6};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(at<double>(ip, 8 + 8 * k), head[k]) << k;
    const float cells[] = {1, 2, 3, 4, 1.70141e38f, 6};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(at<float>(ip, 56 + 4 * k), cells[k]) << k;
    EXPECT_EQ(at<uint32_t>(ip, 56 + 16), 0x7EFFFFEEu);

    const std::string res = srf_plot::srf_grd_bytes(S, true);
    EXPECT_FLOAT_EQ(static_cast<float>(at<double>(res, 40)), 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(at<double>(res, 48)), 1.0e6f);
    const float rcells[] = {10, 100, 1000, 10000, 1.70141e38f, 1.0e6f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(at<float>(res, 56 + 4 * k), rcells[k]) << k;

    // No valid cell: the starting range is kept.
    S.grd_data.FZG.assign(6, grd_data::kBlank);
    const std::string none = srf_plot::srf_grd_bytes(S, false);
    EXPECT_EQ(at<double>(none, 40), static_cast<double>(1.0e38f));
    EXPECT_EQ(at<double>(none, 48), static_cast<double>(-1.0e38f));
}

TEST_F(SurferExport, LargestGridFitsTheSizeFields) {
    S.grd_data.NXG = 4096, S.grd_data.NYG = 512, S.grd_data.XG0 = 0, S.grd_data.DXG = 1, S.grd_data.YG0 = 0,
    S.grd_data.DYG = 1;
    S.grd_data.FZG.assign(4096u * 512u, 1.5f);
    const std::string b = srf_plot::srf_grd_bytes(S, false);
    EXPECT_EQ(b.size(), 56u + 8388608u);
    EXPECT_EQ(at<int16_t>(b, 4), 4096);
    EXPECT_EQ(at<int16_t>(b, 6), 512);
}

TEST_F(SurferExport, GdalReadsTheSurferGrid) {
    for (bool res : {false, true}) {
        small_grid(S);
        ASSERT_EQ(srf_plot::srf_grd_put(S, path("g.grd"), res), 0);
        section_test::gdal_grid g;
        if (const int rc = section_test::gdal_read(path("g.grd"), g); rc != 0) {
            if (WEXITSTATUS(rc) == 3) GTEST_SKIP() << "GDAL's Python module is not installed";
            FAIL() << read("gdal_out.txt");
        }
        EXPECT_EQ(g.driver, "GSBG");
        ASSERT_EQ(g.nx, 3);
        ASSERT_EQ(g.ny, 2);
        // Node-registered extents: GDAL's pixel corners lie half a cell out.
        ASSERT_EQ(g.gt.size(), 6u);
        EXPECT_DOUBLE_EQ(g.gt[0], 95.0);
        EXPECT_DOUBLE_EQ(g.gt[1], 10.0);
        EXPECT_DOUBLE_EQ(g.gt[3], 207.5);
        EXPECT_DOUBLE_EQ(g.gt[5], -5.0);
        EXPECT_FLOAT_EQ(static_cast<float>(g.nodata), 1.70141e38f);
        ASSERT_EQ(g.rows.size(), 2u);
        // GDAL's top row is the grid's highest row.
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i) {
                const float v = S.grd_data.FZG[grd_data::at(S.grd_data, i, j)];
                const double got = g.rows[static_cast<std::size_t>(2 - j)][static_cast<std::size_t>(i - 1)];
                if (grd_data::is_blank(v))
                    EXPECT_FLOAT_EQ(static_cast<float>(got), 1.70141e38f);
                else
                    EXPECT_FLOAT_EQ(static_cast<float>(got), res ? std::pow(10.0f, v) : v) << i << "," << j;
            }
    }
}

TEST_F(SurferExport, BlankingPolygonOfTheStepTopography) {
    small_section(S, true);
    int32_t st = -1;
    srf_plot::srf_write_bln(S, "", "s", st);
    EXPECT_EQ(st, 0);
    const std::vector<std::string> want = {"7,1",
                                           "         0.0,       483.3",
                                           "        20.0,       490.0",
                                           "        60.0,       470.0",
                                           "       100.0,       462.0",
                                           "       100.0, 5.00025E+02",
                                           "         0.0, 5.00025E+02",
                                           "         0.0,       483.3"};
    EXPECT_EQ(lines_of(read("s.bln")), want);

    // Drawn reversed: the same polygon.
    std::swap(S.plt_limits.FSTNLEFT, S.plt_limits.FSTNRIGHT);
    std::reverse(S.mod_data.FHM.begin(), S.mod_data.FHM.begin() + 4);
    std::reverse(S.mod_data.FZM.begin(), S.mod_data.FZM.begin() + 4);
    std::reverse(S.mod_data.FHPM.begin(), S.mod_data.FHPM.begin() + 4);
    std::reverse(S.mod_data.IJEND.begin(), S.mod_data.IJEND.begin() + 4);
    srf_plot::srf_write_bln(S, "", "r", st);
    EXPECT_EQ(lines_of(read("r.bln")), want);
}

TEST_F(SurferExport, BlankingPolygonFlatTopAndShallowBottom) {
    small_section(S, true);
    for (int i = 0; i < 4; ++i) S.mod_data.FZM[static_cast<std::size_t>(i)] = 450.0f;
    // Columns 2 and 3 end above the window's bottom (340, 320).
    S.mod_data.FZPM[5] = 340.0f;
    S.mod_data.FZPM[8] = 320.0f;
    int32_t st = -1;
    srf_plot::srf_write_bln(S, "", "f", st);
    const std::vector<std::string> l = lines_of(read("f.bln"));
    // 5 top vertices and 2 x 4 + 4 bottom vertices (b = 4: two edges, two columns inside).
    ASSERT_EQ(l.size(), 1u + 17u);
    EXPECT_EQ(l[0], "17,1");
    EXPECT_EQ(l[1], "         0.0,       450.0");
    EXPECT_EQ(l[2], "       100.0,       450.0");
    EXPECT_EQ(l[5], "         0.0,       450.0");
    const std::vector<std::string> bottom = {
        "         0.0,       300.0", "        10.0,       300.0", "        10.0,       340.0",
        "        40.0,       340.0", "        40.0,       320.0", "        80.0,       320.0",
        "        80.0,       300.0", "       100.0,       300.0", "       100.0,       300.0",
        "         0.0,       300.0", "         0.0,       300.0", "         0.0,       450.0"};
    EXPECT_EQ(std::vector<std::string>(l.begin() + 6, l.end()), bottom);
    EXPECT_EQ(l.back(), l[1]);
}

TEST_F(SurferExport, LevelFileOfAnIpSection) {
    small_section(S, false);
    S.cnt_data.FCNTMIN = 3.2f, S.cnt_data.FCNTMAX = 17.8f;
    S.cnt_data.FCLRMIN = 0.0f, S.cnt_data.FCLRMAX = 20.0f, S.cnt_data.FCLRINC = 2.0f;
    int32_t st = -1;
    srf_plot::srf_write_lvl(S, "", "p", st);
    EXPECT_EQ(st, 0);
    const std::vector<std::string> l = lines_of(read("p.lvl"));
    ASSERT_EQ(l.size(), 2u + 14u + 1u);
    EXPECT_EQ(l[0], "LVL2");
    EXPECT_EQ(l[1], "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode");
    EXPECT_EQ(l[2], R"(    -4.000 1 "Black" "Solid" 0 "R000 G000 B255" "White" "Solid" 2)");
    EXPECT_EQ(l[3], R"(    -2.000 0 "Black" "Solid" 0 "R000 G000 B255" "White" "Solid" 2)");
    EXPECT_EQ(l[4].substr(0, 12), "     0.000 1");
    EXPECT_EQ(l[15], R"(    22.000 0 "Black" "Solid" 0 "R255 G000 B000" "White" "Solid" 2)");
    EXPECT_EQ(l[16], R"(    40.000 0 "Black" "Solid" 0 "R255 G000 B000" "White" "None" 2)");
    // Every line: nine fields, quoted words and a three-digit colour triple.
    for (std::size_t k = 2; k < l.size(); ++k) {
        std::istringstream s(l[k]);
        std::vector<std::string> f;
        for (std::string w; s >> w;) f.push_back(w);
        ASSERT_EQ(f.size(), 11u) << l[k];  // the colour field holds two blanks
        EXPECT_TRUE(f[5].size() == 5 && f[5][0] == '"' && f[5][1] == 'R') << l[k];
    }
}

TEST_F(SurferExport, LevelFileOfAResistivitySection) {
    small_section(S, true);
    int32_t st = -1;
    srf_plot::srf_write_lvl(S, "", "r", st);
    const std::vector<std::string> l = lines_of(read("r.lvl"));
    // n = int(2.6/0.25 + 0.01) + 7 = 17 levels from -0.25.
    ASSERT_EQ(l.size(), 2u + 17u + 1u);
    EXPECT_EQ(l[2].substr(0, 12), "  5.623E-1 0");
    EXPECT_EQ(l[3].substr(0, 12), "  1.000E+0 1");
    // A negative colour minimum starts one increment lower; a zero colour
    // range colours every level at 50 %.
    S.cnt_data.FCLRMIN = -1.0f;
    srf_plot::srf_write_lvl(S, "", "n", st);
    EXPECT_EQ(lines_of(read("n.lvl"))[2].substr(0, 12), "  3.162E-1 1");
    S.cnt_data.FCLRMIN = S.cnt_data.FCLRMAX = 1.0f;
    srf_plot::srf_write_lvl(S, "", "z", st);
    for (const auto& line : lines_of(read("z.lvl"))) {
        if (line.find("\"R") != std::string::npos) {
            EXPECT_NE(line.find("\"R000 G255 B000\""), std::string::npos);
        }
    }
    // A uniform section still has seven levels and the closing line.
    S.cnt_data.FCNTMAX = S.cnt_data.FCNTMIN;
    srf_plot::srf_write_lvl(S, "", "u", st);
    EXPECT_EQ(lines_of(read("u.lvl")).size(), 2u + 7u + 1u);
}

TEST_F(SurferExport, PostingAndStationTablesOfTheFixture) {
    small_section(S, true);
    int32_t st = -1;
    srf_plot::srf_write_csv(S, "", "fixR", st);
    EXPECT_EQ(st, 0);
    expect_golden("fixR.csv", "fixR.csv");
    srf_plot::srf_write_txt(S, "", "fixR", st);
    EXPECT_EQ(st, 0);
    expect_golden("fixR.txt", "fixR.txt");
    small_section(S, false);
    srf_plot::srf_write_csv(S, "", "fixP", st);
    expect_golden("fixP.csv", "fixP.csv");
    srf_plot::srf_write_lvl(S, "", "fixR", st);
    small_section(S, true);
    srf_plot::srf_write_lvl(S, "", "fixR", st);
    expect_golden("fixR.lvl", "fixR.lvl");
    // A value without a logarithm gets the missing-value text.
    S.mod_data.FCNTA[3] = 0.0f;
    srf_plot::srf_write_csv(S, "", "zero", st);
    EXPECT_NE(read("zero.csv").find(" 20.00,485.00,10110.000,  0.0000E+0,*,481259.50,7364990.25\r\n"),
              std::string::npos)
        << read("zero.csv");
    // With a post step of 3 only posts 1 and 4 are considered, and both lie
    // outside: a table without rows, and a script that posts no stations.
    S.plt_limits.IPOSTSTEP = 3;
    srf_plot::srf_write_txt(S, "", "step", st);
    EXPECT_EQ(lines_of(read("step.txt")).size(), 1u);
    EXPECT_EQ(srf_plot::srf_station_posts(S), 0);
    const std::string bas = srf_plot::srf_bas8_text(S, "step", 0);
    EXPECT_EQ(bas.find("Set StnMapFrame"), std::string::npos);
    EXPECT_EQ(bas.find("StnMapFrame.Selected"), std::string::npos);
    EXPECT_NE(bas.find("PostMapFrame.Selected = True"), std::string::npos);
}

TEST_F(SurferExport, DriverWritesTheSetBesideTheModel) {
    small_section(S, true);
    fs::create_directory(dir_ / "data");
    const std::string model = path("data/line7.m1d");
    // Nothing drawn yet: the posts have no labels until the export makes them.
    for (auto& label : S.mod_data.SSPSTN) label.clear();
    int32_t st = -1;
    srf_plot::srf_export(S, model, st);
    EXPECT_EQ(st, 0);
    for (const char* ext : {".csv", ".txt", ".grd", ".bas", ".bln", ".lvl"})
        EXPECT_TRUE(fs::exists(dir_ / "data" / (std::string("line7R") + ext))) << ext;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "line7R.grd.tmp"));
    // The script finds the other five files under its own folder and stem,
    // wherever the folder is copied to: no path of this machine in it.
    const std::string bas = read("data/line7R.bas");
    EXPECT_NE(bas.find(" sFileStem$= MacroDir & \"\\line7R\"\r\n"), std::string::npos);
    EXPECT_EQ(bas.find(dir_.string()), std::string::npos);
    fs::copy(dir_ / "data", dir_ / "copied");
    fs::remove_all(dir_ / "data");
    for (std::size_t at = 0; (at = bas.find("TRIM$(sFileStem$)+\"", at)) != std::string::npos;) {
        at += 19;
        const std::string ext = bas.substr(at, bas.find('"', at) - at);
        if (ext != ".srf") {
            EXPECT_TRUE(fs::exists(dir_ / "copied" / ("line7R" + ext))) << ext;
        }
    }
    // Every station row carries its label; no other rows.
    const auto stations = lines_of(read("copied/line7R.txt"));
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[1], "20.00,500.00,10110,481259.50,7364990.25");
    EXPECT_EQ(stations[2], "60.00,500.00,10120,481284.50,7364980.25");
    fs::create_directory(dir_ / "data");
    const std::string log = read("pantero.log");
    EXPECT_NE(log.find(" Writing SURFER v8 script file line7R.bas"), std::string::npos) << log;
    EXPECT_NE(log.find("Surfer script and data files have been written to line7R.*\n"
                       "Run line7R.bas through Surfer's GS Scripter to create plot."),
              std::string::npos)
        << log;

    // IP beside it; several dots keep all but the last in the stem.
    small_section(S, false);
    srf_plot::srf_export(S, path("data/a.b.m1d"), st);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "a.bP.grd"));
    EXPECT_TRUE(fs::exists(dir_ / "data" / "a.bP.lvl"));
}

TEST_F(SurferExport, DriverRefusalsAndFailures) {
    int32_t st = -1;
    srf_plot::srf_export(S, path("none.m1d"), st);  // no section
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(fs::exists(dir_ / "noneR.csv"));

    small_section(S, true);
    S.cnt_data.FCNTMAX = S.cnt_data.FCNTMIN + 0.05f;
    srf_plot::srf_export(S, path("flat.m1d"), st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("ERROR: flatR has uniform Resistivity"));
    EXPECT_TRUE(box_holds("which can not be contoured.  Has flatR been inverted?"));
    EXPECT_TRUE(fs::exists(dir_ / "flatR.lvl"));  // written all the same

    // A folder that cannot be written: every writer reports, no success line.
    small_section(S, true);
    log_file::reset();
    kit::script::reset();
    srf_plot::srf_export(S, path("missing/line7.m1d"), st);
    EXPECT_NE(st, 0);
    EXPECT_TRUE(box_holds("ERROR in opening"));
    EXPECT_GE(boxes().size(), 5u);
    const std::string log = read("pantero.log");
    EXPECT_NE(log.find("Surfer export failed; see the error file."), std::string::npos);
    EXPECT_EQ(log.find("have been written"), std::string::npos);
    EXPECT_EQ(log.find("GS Scripter"), std::string::npos);
    EXPECT_TRUE(box_holds("ERROR in opening\r" + path("missing/line7R.bas")));
    // The polygon writer's box has its own leading blank.
    EXPECT_TRUE(box_holds(" ERROR in opening\r" + path("missing/line7R.bln")));
}

}  // namespace
