// Tidying and the loading sequence: duplicate columns and pixels, the
// sensitivity cutoff, orientation and padding, margins, typical intervals,
// and the whole sequence in automatic mode.
#include <cmath>

#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections;
using namespace mod_data;

// Builds models straight in the store's arrays, so each tidying step can be called by itself
// without a file. The member mod_data hides the namespace of the same name inside the tests, hence
// the leading :: on its type.
class Tidy : public SectionTest {
protected:
    ::mod_data::data& mod_data = S.mod_data;
    // Columns of the given distances; each column's pixels at the given elevations.
    void model(const std::vector<float>& h, const std::vector<std::vector<float>>& z) {
        mod_data.NPM = mod_data.NM = static_cast<int32_t>(h.size());
        mod_data.NPXL = 0;
        for (std::size_t j = 0; j < h.size(); ++j) {
            mod_data.FHPM[j] = mod_data.FHM[j] = h[j];
            mod_data.FSPM[j] = mod_data.FSM[j] = static_cast<float>(j) * 10.0f;
            // Pixel ranges are 1-based and inclusive while the arrays are 0-based: a first column
            // of two pixels gets IJBEG 1 and IJEND 2 and lies at indices 0 and 1. An empty column
            // comes out with IJEND one below IJBEG.
            mod_data.IJBEG[j] = mod_data.NPXL + 1;
            for (float e : z[j]) {
                const auto p = static_cast<std::size_t>(mod_data.NPXL++);
                mod_data.FZPM[p] = e;
                // The value carries the pixel's original index, so a test can tell which pixel
                // survived after the arrays have been closed up.
                mod_data.FRPM[p] = mod_data.FCNTA[p] = 100.0f + static_cast<float>(p);
                mod_data.FRSM[p] = mod_data.FPSM[p] = 50.0f;
            }
            mod_data.NYP[j] = static_cast<int32_t>(z[j].size());
            mod_data.IJEND[j] = mod_data.NPXL;
        }
    }
};

TEST_F(Tidy, DuplicateColumnsAndPixels) {
    // Nine pixels go in. Column 2 goes with all three of its pixels, although its last one has no
    // match in column 1: the distance alone decides. Column 3 loses one more, which leaves 2 + 2 +
    // 1 = 5.
    model({0, 0, 5, 0}, {{10, 5}, {10, 5, 1}, {10, 10, 5}, {3}});
    int32_t st = 1;
    drop_duplicate_plot_data(S, st);
    EXPECT_EQ(st, 0);
    // The second column repeats the first; the third's second pixel its upper neighbour.
    EXPECT_EQ(mod_data.NPM, 3);
    EXPECT_EQ(mod_data.NPXL, 5);
    EXPECT_EQ(mod_data.IJBEG[1], 3);
    EXPECT_EQ(mod_data.IJEND[1], 4);
    EXPECT_FLOAT_EQ(mod_data.FZPM[3], 5.0f);
    // 107 is the pixel that began at index 7, the 5 of the third column, so the values moved
    // together with their elevations.
    EXPECT_FLOAT_EQ(mod_data.FRPM[3], 107.0f);
    // The last column is again at distance 0 but stays, because a column is compared with its
    // neighbour and not with every earlier one.
    EXPECT_FLOAT_EQ(mod_data.FHPM[2], 0.0f);
    EXPECT_EQ(mod_data.IJBEG[2], 5);
}

TEST_F(Tidy, EmptyColumnKeepsThePreviousDistance) {
    model({0, 1, 1}, {{10}, {9}, {8}});
    // Empties the middle column by hand; its pixel 9 stays in the arrays but belongs to no column.
    mod_data.IJEND[1] = mod_data.IJBEG[1] - 1;
    mod_data.NYP[1] = 0;
    int32_t st = 0;
    drop_duplicate_plot_data(S, st);
    EXPECT_EQ(mod_data.NPM, 2);
    // The third column survives although it shares distance 1 with the empty one: a column without
    // pixels does not count as the one to compare with. Its pixel 8 closes up behind the 10.
    EXPECT_FLOAT_EQ(mod_data.FZPM[1], 8.0f);
}

TEST_F(Tidy, SensitivityCutoff) {
    model({0, 1, 2}, {{10, 9, 8, 7, 6}, {10, 9}, {10, 9, 8, 7}});
    mod_data.FRSM[3] = 5;  // column 1, 4th pixel
    mod_data.FRSM[4] = 0.001f;
    for (std::size_t p = 7; p < 11; ++p) mod_data.FRSM[p] = 0.001f;
    S.plt_limits.BSCUTOFF = true;
    S.plt_limits.FRSCUTOFF = 1;
    int32_t st = 0;
    trim_model_data(S, st);
    // With a cutoff of 1 the fourth pixel (5) stays and the fifth (0.001) goes.
    EXPECT_EQ(mod_data.IJEND[0], 4);
    EXPECT_EQ(mod_data.IJEND[1], 7);   // two pixels keep both
    EXPECT_EQ(mod_data.IJEND[2], 10);  // the top three stay
    S.plt_limits.BSCUTOFF = false;
    trim_model_data(S, st);
    // Switching the cutoff off brings the full ranges back, so trimming must not lose the original
    // column ends.
    EXPECT_EQ(mod_data.IJEND[0], 5);
    EXPECT_EQ(mod_data.IJEND[2], 11);
}

TEST_F(Tidy, OrientationIsSetOnce) {
    model({100, 200, 300}, {{1}, {1}, {1}});
    mod_data.NPSTN = 3;
    for (std::size_t i = 0; i < 3; ++i) mod_data.FXPSTN[i] = mod_data.FHM[i];
    mod_data.FSM[0] = 100, mod_data.FSM[1] = 200, mod_data.FSM[2] = 300;
    // A left station above the right one asks for a reversed plot. The distances are negated so
    // that they still increase from left to right.
    S.plt_limits.FSTNLEFT = 500;
    S.plt_limits.FSTNRIGHT = 100;
    S.plt_limits.FHINC = 100;
    int32_t st = 0;
    check_plot_data(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(mod_data.FHM[0], -100);
    EXPECT_FLOAT_EQ(mod_data.FHPM[2], -300);
    EXPECT_FLOAT_EQ(mod_data.FXPSTN[1], -200);
    // Stations equal distances here, so the window's ends 500 and 100 become -500 and -100, each
    // then moved outward by 25, a quarter of FHINC.
    EXPECT_FLOAT_EQ(S.plt_limits.FHLEFT, -525);
    EXPECT_FLOAT_EQ(S.plt_limits.FHRIGHT, -75);
    // A second call must leave the signs alone; negating again would turn -100 back into 100.
    check_plot_data(S, st);
    EXPECT_FLOAT_EQ(mod_data.FHM[0], -100);
    mod_data.NPXL = 0;
    check_plot_data(S, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("ERROR: No data are present within plot window\rCheck plot's station and elevation limits."));
}

TEST_F(Tidy, Margins) {
    struct c {
        float h, size, plot, bottom, top, size_after;
    };
    // h is the section height in cm: 1000 m at 1:10000 gives 10. In each case height and margins
    // add up to the plot height, with the top margin 1 cm larger: 10 + 1.75 + 2.75 = 14.5, which
    // exceeds the size of 14. A size of 0 becomes 14 and 2000 is held to 999.
    const c cases[] = {{10, 0, 14.5f, 1.75f, 2.75f, 14}, {5, 0, 14, 4.0f, 5.0f, 14}, {5, 2000, 999, 496.5f, 497.5f, 999}};
    for (const auto& k : cases) {
        float size = k.size, plot = 0, b = 0, t = 0;
        update_ymargins(0, k.h * 100.0f, 10000, 1, size, plot, b, t);
        EXPECT_FLOAT_EQ(plot, k.plot);
        EXPECT_FLOAT_EQ(b, k.bottom);
        EXPECT_FLOAT_EQ(t, k.top);
        EXPECT_FLOAT_EQ(size, k.size_after);
    }
}

class Load : public SectionTest {
protected:
    ::mod_data::data& mod_data = S.mod_data;
    // Writes three rows per column, at elevations 100, 90 and 80 with resistivities 10, 20 and 30.
    // The arguments are station, east and north.
    std::string m1d(const std::vector<std::array<double, 3>>& cols) {
        std::string t = "Station East North Zinv ResInv\n";
        for (const auto& c : cols)
            for (int k = 0; k < 3; ++k)
                t += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                     std::to_string(100 - 10 * k) + " " + std::to_string(10 * (k + 1)) + "\n";
        return write("l.m1d", t);
    }
};

TEST_F(Load, LineGeometryAndTypicalIntervals) {
    // East-running line 100 units per station, one column folding back.
    const std::string f = m1d({{100, 1000, 0}, {110, 1100, 0}, {120, 1090, 20}, {130, 1300, 0}});
    int32_t st = 0;
    get_model_data(S, f, st, log_file::shown, log_file::shown);
    ASSERT_EQ(st, 0);
    EXPECT_FLOAT_EQ(S.plt_limits.FAZIMUTH, 90.0f);
    // Distances start at the first station's number, not at 0, and then grow by the map distance:
    // 100 + 100 = 200.
    EXPECT_FLOAT_EQ(mod_data.FHM[0], 100.0f);
    EXPECT_FLOAT_EQ(mod_data.FHM[1], 200.0f);
    // Back by 10 along the line over a map distance of about 22.4: a quarter of it.
    EXPECT_NEAR(mod_data.FHM[2], 200.0f + 0.25f * std::sqrt(500.0f), 1e-3);
    EXPECT_FLOAT_EQ(S.plt_limits.FSTNDELTA, 10.0f);
    EXPECT_FLOAT_EQ(S.plt_limits.FHDELTA, 100.0f);
    EXPECT_FLOAT_EQ(S.plt_limits.FZDELTA, 100.0f);
}

TEST_F(Load, AzimuthSnapsNearTheAxes) {
    // 3.13 degrees off north-south within 5 of the axis: rounded to 0.2 degrees.
    const double a = survey_geometry::radians(3.13);
    const std::string f = m1d({{0, 0, 0}, {100, 1000 * std::sin(a), 1000 * std::cos(a)}});
    int32_t st = 0;
    get_model_data(S, f, st, log_file::shown, log_file::shown);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(S.plt_limits.FAZIMUTH, 3.2f, 1e-5);
    // Rounding the azimuth leaves the distance alone. Projected on 3.2 degrees it would be about
    // 999.9993, which this comparison would reject.
    EXPECT_FLOAT_EQ(mod_data.FHM[1], 1000.0f);
}

TEST_F(Load, IdenticalCoordinatesFallBackToStations) {
    // Map distances are zero throughout, which would put the three columns at one distance, and
    // equal neighbours count as duplicates. The station numbers take their place.
    const std::string f = m1d({{100, 5, 5}, {120, 5, 5}, {140, 5, 5}});
    int32_t st = 0;
    get_model_data(S, f, st, log_file::shown, log_file::shown);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(mod_data.NPM, 3);
    EXPECT_FLOAT_EQ(mod_data.FHM[2], 140.0f);
    EXPECT_FLOAT_EQ(S.plt_limits.FHDELTA, 20.0f);
}

TEST_F(Load, AutomaticLoadOfTheExample) {
    fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "$PANTERO: Auto = yes\n$PANTERO: XScale = 0\n$PANTERO: ElvMax = -5000\n"
                    "$PANTERO: ElvMin = -6000\n$Job.Name = It's a job\n");
    S.run_options.SMODFILE = path("ex.m1d");
    int32_t st = 0;
    get_plot_data(S, path("ex.m1d"), st);
    // A scale of 0 is limited as in the dialog, to 1:1: 125 m of line would
    // take a page more than 32 m wide, which no picture holds.
    EXPECT_EQ(st, 1);
    // 125 m at 1:1 is 12500 cm, far above the limit.
    EXPECT_TRUE(box_holds("(at most 3276.7 cm a side). The line is 125 m long at XScale (horizontal scale) = 1;"));
    EXPECT_TRUE(S.run_options.BAUTO);
    // No dialog, no question, nothing written.
    EXPECT_TRUE(kit::script::records_of("dialog").empty());
    EXPECT_TRUE(kit::script::records_of("modeless").empty());
    // The settings written above hold no Version line, so finding one would mean the load had
    // rewritten the file.
    EXPECT_EQ(read("ex.mde").find("Version"), std::string::npos);
    // A window below the data is replaced.
    EXPECT_FLOAT_EQ(S.plt_limits.FXSCALE, 1.0f);
    EXPECT_GT(S.plt_limits.FELVMAX, 200.0f);
    // The title is taken from the job name without its apostrophe, and it is set even though the
    // load ends with status 1.
    EXPECT_EQ(S.plt_text.SLNTITLE[0], "Its a job");
    EXPECT_GT(S.plt_limits.FHRIGHT, S.plt_limits.FHLEFT);
}

TEST_F(Load, CsvExportInsideTheWindow) {
    fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "$PANTERO: Auto = yes\n$PANTERO: ElvMin = 0\n$PANTERO: StnLeft = 5000\n$PANTERO: StnRight = 5050\n"
                    "$Line.Name = L10\n");
    int32_t st = 0;
    get_plot_data(S, path("ex.m1d"), st);
    ASSERT_EQ(st, 0);
    csv_export(S, path("ex.m1d"), st);
    EXPECT_EQ(st, 0);
    std::istringstream in(read("ex_m1d.csv"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "East,North,Elevation,XPixel,Station,Line,ResInv,log10(ResInv),IP_Inv");
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string x; std::getline(s, x, ',');) f.push_back(x);
        // Splitting this way yields no field after a final comma, so nine fields also means that
        // the last one is not empty.
        ASSERT_EQ(f.size(), 9u) << line;
        const double e = std::stod(f[0]), z = std::stod(f[2]), stn = std::stod(f[4]), r = std::stod(f[6]);
        EXPECT_GE(stn, 5000);
        EXPECT_GE(z, 0);
        EXPECT_EQ(f[5], "L10");
        EXPECT_NEAR(e, stn, 1e-6);  // the example's eastings are its stations
        EXPECT_NEAR(std::stod(f[7]), std::log10(r), 1e-3);
        EXPECT_EQ(f[8], "0");
    }
    // Without this count an empty table would pass, since the checks above run once per row.
    EXPECT_GT(n, 10);
}

TEST_F(Load, ExportsAndTheOpenCommand) {
    fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "$PANTERO: Auto = yes\n");
    int32_t st = 0;
    get_plot_data(S, path("ex.m1d"), st);
    ASSERT_EQ(st, 0);
    // Compares whole log lines. The buffer still holds the first export's lines during the second,
    // so the two outcomes need different texts.
    auto logged = [](const std::string& text) {
        for (const auto& l : log_file::sTextBuffer)
            if (l == text) return true;
        return false;
    };
    S.run_options.IEXPORT = 6;
    export_plot(S, path("ex.m1d"), st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(fs::exists(path("ex_m1d.csv")));
    EXPECT_TRUE(logged("Hardcopy plot output is complete."));
    S.run_options.IEXPORT = 9;
    export_plot(S, path("ex.m1d"), st);
    EXPECT_NE(st, 0);
    EXPECT_TRUE(box_holds("ERROR: unknown hardcopy plot type in Export_Plot."));
    EXPECT_TRUE(logged("Hardcopy plot output failed."));
    // A cancelled Open keeps the model it was asked over.
    std::string file = path("ex.m1d");
    bool bauto = false;
    const int32_t nm = mod_data.NM, npxl = mod_data.NPXL;
    // The answer has to be queued before the command runs, because file_menu asks for the file
    // while it is executing.
    kit::script::file_cancel();
    file_menu(S, 40002, file, bauto, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(file, path("ex.m1d"));
    EXPECT_EQ(mod_data.NM, nm);
    EXPECT_EQ(mod_data.NPXL, npxl);
}

}  // namespace
}  // namespace section_test
