// The review program's station store: reading .stn files with repeats,
// near-coincident points and bad rows, line statistics, headings, the
// bracketing of lines, interpolation, wiring lookups and the plan map.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "../common/common_test_support.h"
#include "common/missing_value.h"
#include "kit/render/display_list.h"
#include "review_plots/cft_data.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"

namespace {

using namespace review_plots::stn_file;

// Each test gets its own store and scratch directory, so station counts, capacities and files
// start afresh.
class Stations : public common_test::CommonTest {
protected:
    // The log is opened before any read because tests search stntest.log and stntest.err
    // afterwards. The colour tables are set up here too, since each read is handed them.
    void SetUp() override {
        CommonTest::SetUp();
        EXPECT_EQ(log_file::log_initialize("stntest"), 0);
        cft_data::cft_initialize(rs.cft_data, "no-table.clr", log_file::shown);
    }
    void TearDown() override { CommonTest::TearDown(); }
    // The line number serves files without a LINE column. The triple is heading, pitch and roll,
    // which later checks find again as 90, 1 and 2. With bAuto false the read may open a file
    // selector or draw the map and wait for a key.
    int32_t read(std::string name, bool bAuto = true, double line = 10.0) {
        return stn_read(rs.stn_file, rs.cft_data, name, line, {90.0f, 1.0f, 2.0f}, 0, bAuto, log_file::shown);
    }
    // Every call writes the same line.stn, so a second write replaces the first file. The
    // temporary stream closes at the end of its statement, so the text is on disk before a read
    // starts.
    std::string write(const std::string& text) {
        const std::string name = dir.file("line.stn");
        std::ofstream(name) << text;
        return name;
    }
    static std::string fixture() { return std::string(TEM_TEST_DATA_DIR) + "/review/stn/two_lines.stn"; }
    common_test::ScratchDir dir;
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

// Joins the texts of all recorded message boxes, so a test can search for a message without
// knowing which box held it.
std::string box_texts() {
    std::string all;
    for (const auto& b : kit::script::records_of("box")) all += b.text + "\n";
    return all;
}

TEST_F(Stations, RepeatsCoincidentPointsAndBadRowsLeaveTheDistinctPoints) {
    ASSERT_EQ(read(fixture()), 0);
    EXPECT_EQ(rs.stn_file.NStn, 20);
    ASSERT_EQ(rs.stn_file.NStnLine, 2);
    EXPECT_EQ(rs.stn_file.dStnLine[0], 10.0);
    EXPECT_EQ(rs.stn_file.dStnLine[1], 20.0);
    EXPECT_EQ(rs.stn_file.iStnBeg[0], 1);
    EXPECT_EQ(rs.stn_file.iStnEnd[0], 10);
    EXPECT_EQ(rs.stn_file.iStnBeg[1], 11);
    EXPECT_EQ(rs.stn_file.iStnEnd[1], 20);
    EXPECT_EQ(rs.stn_file.iStnX0, 510000);
    EXPECT_EQ(rs.stn_file.iStnY0, 7230000);
    EXPECT_EQ(rs.stn_file.iStnS0, 0);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(rs.stn_file.fStnS[static_cast<std::size_t>(i)], 100.0f * (i + 1));
    // Line 20 keeps 500 and 600; the point 510 sitting on 500 went.
    EXPECT_EQ(rs.stn_file.fStnS[14], 500.0f);
    EXPECT_EQ(rs.stn_file.fStnS[15], 600.0f);
    // Entries past the distinct points are empty.
    EXPECT_EQ(rs.stn_file.fStnS[20], missing_value::FMISSING);
    const auto log = common_test::read_lines(dir.file("stntest.log"));
    EXPECT_EQ(log.back(), "20 distinct points read from two_lines.stn");

    const std::string err = common_test::read_all(dir.file("stntest.err"));
    // The message names the file and the row, so a bad elevation can be found in the source. The
    // point is left out and the read still returns 0.
    EXPECT_NE(err.find("ERROR: |Elevation|=| 2.00000E+12| > 1.0E12 on two_lines.stn line 28"), std::string::npos);
    EXPECT_NE(err.find("WARNING: Line 20.0, Near zero station separation between"), std::string::npos);
    EXPECT_NE(err.find("Stn     510.00 at  512170.71 E, 7233970.71 N and"), std::string::npos);
    EXPECT_NE(err.find("Stn     500.00 at  512170.71 E, 7233970.71 N, will drop this data."), std::string::npos);
}

TEST_F(Stations, LineStatisticsAndHeadings) {
    ASSERT_EQ(read(fixture()), 0);
    for (int L = 0; L < 2; ++L) {
        const LineStat& h = rs.stn_file.hLineStat[static_cast<std::size_t>(L)];
        EXPECT_NEAR(h.fStnUazm, 45.0f, 1e-3);
        EXPECT_FLOAT_EQ(h.fDSmed, 100.0f);
        // Neighbouring stations are 25 apart on the ground and 100 apart in number, hence 25/100 =
        // 0.25 of distance per station unit.
        EXPECT_NEAR(h.fdUdSmed, 0.25f, 1e-5);
        EXPECT_NEAR(h.fdUdSdev, 0.0f, 1e-5);
        EXPECT_EQ(h.iLineType, 1);
        EXPECT_NEAR(h.fVdev, 0.0f, 1e-2);
    }
    // No HEADING column: the fitted azimuth, pitch and roll as the caller gave them.
    EXPECT_NEAR(rs.stn_file.fStnH[0], 45.0f, 1e-3);
    EXPECT_EQ(rs.stn_file.fStnP[0], 1.0f);
    EXPECT_EQ(rs.stn_file.fStnR[19], 2.0f);
    EXPECT_EQ(rs.stn_file.hLineStat[0].fSZmin, 100.0f);
    EXPECT_EQ(rs.stn_file.hLineStat[0].fSZmax, 190.0f);

    int32_t dist = 0;
    float vdev, vnsr, dsmed, drdsmed, drdsdev;
    // The line is asked for by its number, 20.0, not by its position in the table.
    stn_get_stats(rs.stn_file, 20.0, dist, vdev, vnsr, dsmed, drdsmed, drdsdev);
    EXPECT_EQ(dist, 1);
    EXPECT_FLOAT_EQ(dsmed, 100.0f);
    double s0, x0, y0;
    float azm, umin, umax;
    stn_get_trend(rs.stn_file, 10.0, s0, x0, y0, azm, umin, umax);
    // The trend's origin is the middle of ten evenly spaced stations, 4.5 intervals from the
    // first. On a 45 degree line that is 4.5 * 25/sqrt(2) = 79.55 east of 512000, and the result
    // is the full easting, not one relative to the 510000 offset.
    EXPECT_NEAR(x0, 512000 + 4.5 * 25 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(umax - umin, 225.0f, 0.05f);
    stn_get_trend(rs.stn_file, 15.0, s0, x0, y0, azm, umin, umax);
    EXPECT_EQ(x0, 0.0);
    double a[10];
    stn_get_range(rs.stn_file, 10.0, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    EXPECT_EQ(a[0], 100.0);
    EXPECT_EQ(a[1], 1000.0);
    EXPECT_NEAR(a[2], 512000.0, 0.01);
}

TEST_F(Stations, ScatteredAndIrregularLinesKeepTheirHeadings) {
    std::string text = "STATION EAST NORTH ELEV\n";
    // The fifth station is moved 30 at right angles to the line, while the others stay exactly on
    // the 45 degree bearing.
    for (int i = 0; i < 10; ++i) {
        const double off = i == 4 ? 30.0 : 0.0;
        text += std::to_string(100 * (i + 1)) + " " + std::to_string(25 * i * 0.70710678 + off * 0.70710678) + " " +
                std::to_string(25 * i * 0.70710678 - off * 0.70710678) + " 5\n";
    }
    ASSERT_EQ(read(write(text)), 0);
    EXPECT_NEAR(rs.stn_file.hLineStat[0].fStnUazm, 45.0f, 1.0f);
    EXPECT_GT(rs.stn_file.hLineStat[0].fVnsr, 10.0f);
    EXPECT_NE(rs.stn_file.hLineStat[0].iLineType, 1);
    // The fit still finds about 45 degrees, but as the line isn't type 1 its stations get the
    // caller's heading of 90. Only a line judged straight passes its fitted azimuth on to them.
    EXPECT_EQ(rs.stn_file.fStnH[0], 90.0f);

    // A file of one station has no line statistics: the type stays 1.
    ASSERT_EQ(read(write("5 100 200 3\n")), 0);
    EXPECT_EQ(rs.stn_file.hLineStat[0].iLineType, 1);
    EXPECT_EQ(rs.stn_file.fStnH[0], 90.0f);
    // A line of a single station among others: type 3, azimuth 90, and its
    // heading the caller's (30 here), while the straight line beside it
    // takes its fitted azimuth.
    {
        std::string name = write("LINE STATION EAST NORTH ELEV\n10 100 0 0 5\n10 200 0 100 5\n10 300 0 200 5\n"
                                 "20 100 500 50 5\n");
        ASSERT_EQ(stn_read(rs.stn_file, rs.cft_data, name, 20.0, {30.0f, 1.0f, 2.0f}, 0, true, log_file::shown), 0);
        ASSERT_EQ(rs.stn_file.NStnLine, 2);
        ASSERT_EQ(rs.stn_file.dStnLine[1], 20.0);
        EXPECT_EQ(rs.stn_file.hLineStat[1].iLineType, 3);
        EXPECT_EQ(rs.stn_file.hLineStat[1].fStnUazm, 90.0f);
        EXPECT_EQ(rs.stn_file.fStnH[3], 30.0f);
        EXPECT_EQ(rs.stn_file.hLineStat[0].iLineType, 1);
        EXPECT_NEAR(rs.stn_file.fStnH[0], 0.0f, 1e-3);
    }

    // Most stations at one plan position (kept apart by their depths): the
    // median distance per station unit is 0, and the along-line origin
    // stays unknown rather than a division by zero.
    ASSERT_EQ(read(write("STATION EAST NORTH ELEV DEPTH\n1 0 0 0 0\n2 0 0 0 1\n3 0 0 0 2\n4 0 0 0 3\n5 10 0 0 4\n")), 0);
    EXPECT_EQ(rs.stn_file.NStn, 5);
    // Four of the five stations share one spot, so the distances per station unit are 0, 0, 0 and
    // 10, with a median of 0.
    EXPECT_EQ(rs.stn_file.hLineStat[0].fdUdSmed, 0.0f);
    EXPECT_EQ(rs.stn_file.hLineStat[0].fStnS0, missing_value::FMISSING);
    // The file gives this depth as 1 and the store holds it as -1.
    EXPECT_EQ(rs.stn_file.fStnD[1], -1.0f);
}

TEST_F(Stations, IntervalStatisticsAndLineBrackets) {
    // The station intervals are 0.0005, 0.9995 and 1, and the first one covers no ground, so it
    // would add a ratio of 0.
    const float s[] = {1, 1.0005f, 2, 3}, x[] = {0, 0, 10, 20}, y[] = {0, 0, 0, 0};
    float dsmed, med, dev;
    stn_inc_stats(4, s, x, y, dsmed, med, dev);
    EXPECT_NEAR(dsmed, 0.9995f, 1e-4);  // the short interval counts here
    // The two remaining ratios are 10/0.9995 = 10.005 and 10/1 = 10. The smaller serves as their
    // median, and the deviation is half the difference between them.
    EXPECT_FLOAT_EQ(med, 10.0f);        // but not among the ratios
    EXPECT_NEAR(dev, 0.5f * (10.0f / 0.9995f - 10.0f), 1e-5);

    ASSERT_EQ(read(fixture()), 0);
    int32_t L = -1;
    stn_line_match(rs.stn_file, 10.0005, L);
    EXPECT_EQ(L, 1);
    stn_line_match(rs.stn_file, 10.002, L);
    EXPECT_EQ(L, 0);
    struct Case {
        double line;
        int32_t l1, l2, q;
        float w1, w2;
    };
    for (const Case& c : {Case{15, 1, 2, 2, 0.5f, 0.5f}, Case{25, 1, 2, 1, -0.5f, 1.5f}, Case{20, 1, 2, 3, 0, 1},
                          Case{10, 1, 2, 3, 1, 0}, Case{5, 1, 2, 1, 1.5f, -0.5f}}) {
        int32_t l1, l2, q, ierr;
        float w1, w2;
        stn_line_wgt(rs.stn_file, c.line, l1, l2, w1, w2, q, ierr);
        EXPECT_EQ(l1, c.l1) << c.line;
        EXPECT_EQ(l2, c.l2) << c.line;
        EXPECT_EQ(q, c.q) << c.line;
        EXPECT_FLOAT_EQ(w1, c.w1) << c.line;
        EXPECT_FLOAT_EQ(w2, c.w2) << c.line;
    }
}

TEST_F(Stations, InterpolationAlongAndAcrossLines) {
    ASSERT_EQ(read(write("LINE STATION EAST NORTH ELEV HEADING\n"
                         "10 100 1000 500 10 350\n10 200 1100 500 20 10\n"
                         "20 100 1000 600 30 0\n20 200 1100 600 40 0\n")),
              0);
    xyz p{};
    hpr a{};
    qcode q{};
    int32_t ierr = 9;
    stn_get_dxyzfhpr(rs.stn_file, 150, 10, p, a, q, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(p[0], 1050.0, 1e-3);
    EXPECT_NEAR(p[1], 500.0, 1e-3);
    EXPECT_NEAR(p[2], 15.0, 1e-4);
    EXPECT_NEAR(a[0], 180.0f, 1e-3);  // headings are plain numbers
    EXPECT_EQ(q, (qcode{3, 2}));
    stn_get_dxyz(rs.stn_file, 250, 10, p, q, ierr);
    EXPECT_NEAR(p[0], 1150.0, 1e-3);
    // Past the last station the easting is carried on, to 1150, but the elevation stays at the
    // last station's 20 instead of rising to 25.
    EXPECT_NEAR(p[2], 20.0, 1e-4);
    EXPECT_EQ(q[1], 1);
    stn_get_dxyz(rs.stn_file, 200, 10, p, q, ierr);
    EXPECT_EQ(q[1], 3);
    stn_get_dxyz(rs.stn_file, 150, 15, p, q, ierr);
    EXPECT_NEAR(p[1], 550.0, 1e-3);
    // Each line is interpolated first, giving 15 and 35 at station 150, and the two are then
    // weighted by a half each, giving 25.
    EXPECT_NEAR(p[2], 25.0, 1e-4);
    EXPECT_EQ(q[0], 2);
    stn_get_dxyz(rs.stn_file, 150, 25, p, q, ierr);
    EXPECT_NEAR(p[1], 650.0, 1e-3);
    EXPECT_EQ(q[0], 1);
    stn_get_dxyz(rs.stn_file, 150, 10.00001, p, q, ierr);
    EXPECT_NEAR(p[1], 500.0, 1e-3);
    // Recognizable values go in beforehand to show that a missing station returns 1 and leaves the
    // caller's position untouched.
    p = {7, 8, 9};
    stn_get_dxyz(rs.stn_file, missing_value::DMISSING, 10, p, q, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(p, (xyz{7, 8, 9}));
    float d = 1;
    stn_get_dxyzfd(rs.stn_file, 150, 10, p, d, q, ierr);
    // The file has no DEPTH column, so the depth is set to 0 and the 1 from before does not
    // survive.
    EXPECT_EQ(d, 0.0f);
    int32_t s0, l0, x0, y0;
    stn_get_xyoffset(rs.stn_file, s0, l0, x0, y0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(x0, 0);
}

TEST_F(Stations, MultiplexerWiring) {
    ASSERT_EQ(read(write("LINE STATION EAST NORTH ELEV MUXBOX ELECTRODE DEPTH\n"
                         "3 100 10 20 5 1 2 4\n3 200 30 40 6 1 3 -4\n")),
              0);
    double s, l;
    xyz p{};
    float d = 0;
    int32_t ierr = 9;
    // Looks up a station by its box and electrode. stn_get_orbamux below goes the other way, from
    // station and line to box and electrode.
    stn_get_orbaxyz(rs.stn_file, 1, 3, s, l, p, d, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(s, 200.0);
    EXPECT_EQ(l, 3.0);
    EXPECT_EQ(p, (xyz{30, 40, 6}));
    EXPECT_EQ(d, -4.0f);
    // No row has box 33, so each of the four calls fails. The fourth still returns 1 but adds no
    // further box.
    for (int k = 0; k < 4; ++k) stn_get_orbaxyz(rs.stn_file, 33, 1, s, l, p, d, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(kit::script::records_of("box").size(), 3u);  // shown three times only
    int32_t box = 0, chn = 0;
    stn_get_orbamux(rs.stn_file, 100.0005, 3, p, d, box, chn, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(box, 1);
    EXPECT_EQ(chn, 2);
    // This station's depth is written as 4 and the other one's as -4, yet both come back as -4:
    // depths point downwards whichever sign the file uses.
    EXPECT_EQ(d, -4.0f);
    stn_get_orbamux(rs.stn_file, 100.002, 3, p, d, box, chn, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    EXPECT_NE(box_texts().find("Stn_Get_OrbaMux.ERROR: Did not find stn-file data for"), std::string::npos);
}

TEST_F(Stations, FilesWithoutUsablePoints) {
    // The file has no elevation column, so its single row is refused and nothing is left. The
    // unusual line number 12.5 shows that the messages carry the caller's line, as 12.500.
    EXPECT_EQ(read(write("STATION EAST NORTH\n1 2 3\n"), true, 12.5), 1);
    const std::string err = common_test::read_all(dir.file("stntest.err"));
    EXPECT_NE(err.find("ERROR: Missing station, easting, northing or elevation data on record 1"), std::string::npos);
    EXPECT_NE(err.find("ERROR: No valid line 12.500 data recovered from line.stn"), std::string::npos);
    EXPECT_NE(err.find("Expecting space or comma separated columns of station,easting,northing,elevation for line 12.500"),
              std::string::npos);
    EXPECT_EQ(rs.stn_file.NStn, 0);
    EXPECT_EQ(read(dir.file("absent.stn")), 1);
    // Interactive: a selector, cancelled.
    EXPECT_EQ(read(dir.file("absent.stn"), false), 1);
    // Two reads of the absent file have failed by now, but one selector was recorded: the
    // automatic read gives up without asking.
    EXPECT_EQ(kit::script::records_of("file").size(), 1u);
}

TEST_F(Stations, CapacityOnlyGrows) {
    std::string big;
    for (int i = 1; i <= 300; ++i) big += std::to_string(i) + " " + std::to_string(10 * i) + " 0 0\n";
    ASSERT_EQ(read(write(big)), 0);
    // The capacity is 64 above the 300 stations read. The smaller file that follows keeps it, and
    // the entries behind its two stations must be emptied, or station 300 of the first file would
    // still show.
    EXPECT_EQ(rs.stn_file.MStn, 364);
    ASSERT_EQ(read(write("1 0 0 0\n2 10 0 0\n")), 0);
    EXPECT_EQ(rs.stn_file.MStn, 364);
    EXPECT_EQ(rs.stn_file.fStnS[299], missing_value::FMISSING);
}

TEST_F(Stations, ColourStepAndBarLabelsOnTheirColours) {
    float lo = 102.3f, hi = 187.9f, inc = 1.0f;
    int32_t n = 0;
    // A step of 1 would need more than the 50 steps allowed, so it is doubled. The limits then
    // move outwards to multiples of 2, 102 and 188, which makes 86/2 = 43 steps.
    stn_cf_increment(50, lo, hi, inc, n);
    EXPECT_FLOAT_EQ(inc, 2.0f);
    EXPECT_FLOAT_EQ(lo, 102.0f);
    EXPECT_FLOAT_EQ(hi, 188.0f);
    EXPECT_EQ(n, 43);

    kit::WindowOpen(7, -1, -1, 800, 600, 0, "test");
    // Without this, text already in the window would be counted among the labels and cells below.
    kit::WindowClear();  // the log area's lines
    kit::IGrUnits(0, 0, 24, 18);
    int32_t ierr = 9;
    stn_plot_map_color_bar(rs.cft_data, "Elevation", 20, 2, 1, 8.6f, 0.01f, 0.02f, lo, hi, inc, ierr);
    std::vector<std::pair<std::string, float>> labels;
    int cells = 0;
    for (const auto& it : kit::window_display_list(0).items) {
        if (const auto* t = std::get_if<kit::render::text_item>(&it); t && !t->text.empty())
            labels.emplace_back(t->text, t->at.y);
        if (std::get_if<kit::render::rect_item>(&it)) ++cells;
    }
    EXPECT_EQ(cells, 44 + 1);  // the cells and the outline
    ASSERT_EQ(labels.size(), 6u);  // five numbers and the title
    const std::vector<std::string> want{"112", "128", "144", "160", "176"};
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(labels[k].first, want[k]);
        // Height of the label's value within the bar, in cells: inside the
        // cell coloured for that value.
        const double v = std::stod(want[k]);
        // The bar draws 44 cells over a range of 43 steps, so a label's height and its cell need
        // not agree by themselves. For 144 the cell is 42/2 = 21 and the height 42/86 * 44 = 21.5,
        // which lies inside cell 21.
        const double cell_of_value = (v - 102.0) / 2.0;
        const double y_frac = (v - 102.0) / 86.0;
        EXPECT_GE(y_frac * 44.0, cell_of_value);
        EXPECT_LT(y_frac * 44.0, cell_of_value + 1.0);
    }
}

TEST_F(Stations, PlanMapDrawsTheStationsInTheirColours) {
    kit::WindowOpen(7, -1, -1, 800, 600, 0, "test");
    const std::string png = dir.file("map.png");
    // Queued before the read, because a read that isn't automatic draws the map and waits for a
    // key before it returns.
    kit::script::screenshot(png, 1);
    kit::script::key('x');
    std::string name = write("100 0 0 100\n200 100 0 150\n300 200 0 200\n");
    ASSERT_EQ(read(name, false), 0);
    EXPECT_EQ(kit::script::pending(), 0u);
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.height(), static_cast<int>(std::lround(0.7 * img.width())));
    // Pure blue, green and red pixels left of the colour bar are the three
    // stations (elevation low, middle, high), west to east along one row.
    auto centre_of = [&](QRgb want) {
        // Averages the positions of all pixels of one colour, ignoring alpha. The right-hand tenth
        // of the image is left out, as the colour bar there shows the same colours. If no pixel
        // matches, the result is -1, -1, which the checks below turn into a failure.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width() * 9 / 10; ++x)
                if ((img.pixel(x, y) & 0xffffff) == (want & 0xffffff)) sx += x, sy += y, ++n;
        return n > 0 ? std::pair<double, double>{sx / n, sy / n} : std::pair<double, double>{-1, -1};
    };
    const auto b = centre_of(qRgb(0, 0, 255)), g = centre_of(qRgb(0, 255, 0)), r = centre_of(qRgb(255, 0, 0));
    ASSERT_GE(b.first, 0);
    ASSERT_GE(g.first, 0);
    ASSERT_GE(r.first, 0);
    EXPECT_LT(b.first, g.first);
    EXPECT_LT(g.first, r.first);
    EXPECT_NEAR(b.second, g.second, 2.0);
    // The stations are 100 apart on one northing, so their marks must be evenly spaced along one
    // row, within two pixels.
    EXPECT_NEAR(g.first - b.first, r.first - g.first, 2.0);
    // The statistics went to the log file as well.
    const std::string log = common_test::read_all(dir.file("stntest.log"));
    EXPECT_NE(log.find("3 points for line 10"), std::string::npos);
    EXPECT_NE(log.find("Straight line trending 90 deg E of N"), std::string::npos);
}

}  // namespace
