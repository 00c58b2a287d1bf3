// Transmitter loops from .txw files: polygon centre, clockwise order, area
// and equivalent rectangle against closed forms, sorting, bad rows and
// degenerate loops, and the survey update.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "../common/common_test_support.h"
#include "common/missing_value.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "review_plots/txw_file.h"

namespace {

using namespace txw_file;

// Reads transmitter loops from text and compares the stored polygons, and the survey and
// transients updated from them, with values known from plain geometry. A test writes rows to a
// scratch file or names a data file, and txw_read fills the loop part of the store. Lookups by
// station, the equivalent rectangle and the survey update then work from those loops, so a read
// has to come first. SetUp resets the transient part and opens the log before any of this. Error
// texts are checked through the boxes that the script kit records.
class LoopFile : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
        ierr = log_file::log_initialize("txwtest");
    }
    void TearDown() override { CommonTest::TearDown(); }
    // Each call overwrites the same loops.txw. The unnamed stream closes at the end of its
    // statement, so the text is on disk before the name is returned.
    std::string write(const std::string& text) {
        const std::string name = dir.file("loops.txw");
        std::ofstream(name) << text;
        return name;
    }
    // The name is a copy, so txw_read has a string of its own to work on. The code starts at 9,
    // which no test expects, so a call that leaves it unset cannot look like success.
    int32_t read(std::string name, bool bAuto = false) {
        int32_t ierr = 9;
        txw_read(rs.txw_file, name, bAuto, ierr, log_file::shown);
        return ierr;
    }
    common_test::ScratchDir dir;
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

// Signed shoelace area of the stored order (negative: clockwise).
double signed_area(const Txw& t) {
    double a = 0;
    // p trails j by one vertex and starts at the last, so the closing edge is counted too. With no
    // vertices the loop does not run and p = -1 is never used as an index.
    for (int j = 0, p = t.NTxUTMV - 1; j < t.NTxUTMV; p = j++) {
        const auto& u = t.dTxUTMV[static_cast<std::size_t>(p)];
        const auto& v = t.dTxUTMV[static_cast<std::size_t>(j)];
        // For the 100 m square stored clockwise from the origin the four terms are 0, -10000,
        // -10000 and 0, and half their sum is -10000.
        a += u[0] * v[1] - v[0] * u[1];
    }
    return 0.5 * a;
}

TEST_F(LoopFile, SquareWithoutLabels) {
    // Without a label line the columns are read as station, east and north, and the centre's
    // height comes out as 0.
    ASSERT_EQ(read(write("1,0,0\n1,100,0\n1,100,100\n1,0,100\n")), 0);
    ASSERT_EQ(rs.txw_file.NTxw, 1);
    const Txw& t = rs.txw_file.hTxw[0];
    EXPECT_EQ(t.NTxUTMV, 4);
    EXPECT_EQ(t.dTxUTMC, (std::array<double, 3>{50, 50, 0}));
    EXPECT_FLOAT_EQ(t.fTxArea, 10000.0f);
    // The rows run anticlockwise, so the negative sign shows that the reader turned the order
    // round; fTxArea itself stays positive.
    EXPECT_DOUBLE_EQ(signed_area(t), -10000.0);
    std::array<float, 2> len{};
    int32_t ierr = 9;
    txw_get_length(rs.txw_file, t, 90.0f, len, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(len[0], 100.0f, 1e-3);
    EXPECT_NEAR(len[1], 100.0f, 1e-3);
    // Measured across its corners the square is 141.4 m wide at this azimuth. The equivalent
    // rectangle must keep the loop's area, so both sides remain 100.
    txw_get_length(rs.txw_file, t, 45.0f, len, ierr, log_file::shown);
    EXPECT_NEAR(len[0], 100.0f, 1e-2);
    EXPECT_NEAR(len[1], 100.0f, 1e-2);
    // A 200 x 50 rectangle along east: 200 x 50 at azimuth 90, swapped at 0.
    ASSERT_EQ(read(write("7 0 0\n7 0 50\n7 200 50\n7 200 0\n")), 0);
    txw_get_length(rs.txw_file, rs.txw_file.hTxw[0], 90.0f, len, ierr, log_file::shown);
    EXPECT_NEAR(len[0], 200.0f, 1e-2);
    EXPECT_NEAR(len[1], 50.0f, 1e-2);
    // The first length lies along the azimuth, counted from north: at 0 it is the 50 m side, at 90
    // the 200 m one.
    txw_get_length(rs.txw_file, rs.txw_file.hTxw[0], 0.0f, len, ierr, log_file::shown);
    EXPECT_NEAR(len[0], 50.0f, 1e-2);
    EXPECT_NEAR(len[1], 200.0f, 1e-2);
    // An azimuth of 400 is refused with code 1, yet the length is still filled, with the root of
    // the area: sqrt(200 * 50) = 100.
    txw_get_length(rs.txw_file, rs.txw_file.hTxw[0], 400.0f, len, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    EXPECT_FLOAT_EQ(len[0], 100.0f);
}

TEST_F(LoopFile, SeveralLoopsOneDegenerateReadsTheUsableOnes) {
    std::string name = std::string(TEM_TEST_DATA_DIR) + "/review/txw/loops.txw";
    ASSERT_EQ(read(name), 0);
    // 20, 10, 30, then 10 again (dropped by the sort; its "*" row gone too).
    ASSERT_EQ(rs.txw_file.NTxw, 3);
    EXPECT_EQ(rs.txw_file.hTxw[0].dTxStn, 10.0);
    EXPECT_EQ(rs.txw_file.hTxw[1].dTxStn, 20.0);
    EXPECT_EQ(rs.txw_file.hTxw[2].dTxStn, 30.0);
    EXPECT_EQ(rs.txw_file.hTxw[0].NTxUTMV, 4);
    EXPECT_FLOAT_EQ(rs.txw_file.hTxw[0].fTxArea, 10000.0f);
    EXPECT_FLOAT_EQ(rs.txw_file.hTxw[1].fTxArea, 20000.0f);
    EXPECT_EQ(rs.txw_file.hTxw[1].dTxUTMC, (std::array<double, 3>{1100, 2050, 11}));
    // Both sides are false for a depth of another size, so this fails only where 5 is stored with
    // a plus sign; depths are held as negative numbers.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(std::fabs(rs.txw_file.hTxw[1].fTxDepth[static_cast<std::size_t>(j)]) == 5.0f,
                  rs.txw_file.hTxw[1].fTxDepth[static_cast<std::size_t>(j)] == -5.0f);
    // The degenerate last loop keeps no centre and no area.
    EXPECT_EQ(rs.txw_file.hTxw[2].NTxUTMV, 2);
    EXPECT_EQ(rs.txw_file.hTxw[2].fTxArea, missing_value::FMISSING);
    EXPECT_EQ(rs.txw_file.hTxw[2].dTxUTMC[0], missing_value::DMISSING);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);  // a "*" field drops its row silently
    EXPECT_NE(boxes[0].text.find("Txw_Get_Area.ERROR: Tx loop for Tx.Stn=30"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("has less than 3 wire endpoints => no surface area."), std::string::npos);

    // A second degenerate report in the run goes to the error file only.
    ASSERT_EQ(read(name), 0);
    EXPECT_EQ(kit::script::records_of("box").size(), 1u);

    int32_t i = -1, ierr = 9;
    // The index counts from 1: station 20 is hTxw[1] after the sort and gives 2. A station without
    // a loop gives 0 and no error, while a missing station is an error.
    txw_get_itxw(rs.txw_file, 20.0, i, ierr);
    EXPECT_EQ(i, 2);
    txw_get_itxw(rs.txw_file, 5.0, i, ierr);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ierr, 0);
    txw_get_itxw(rs.txw_file, missing_value::DMISSING, i, ierr);
    EXPECT_EQ(ierr, 1);

    // Only a degenerate loop: the read fails.
    EXPECT_EQ(read(write("4 0 0\n4 1 1\n"), true), 1);
}

TEST_F(LoopFile, BadRowsLabelsAndVertexCap) {
    // The first label line lacks NORTH, so the row under it yields no loop for station 1. The
    // complete label line that follows sets the columns for the rest, here with TX.ID for the
    // station and with capitals.
    std::string text = "Tx.Stn East\n1 2 3\nTX.ID EAST NORTH DEPTH\n";
    // 33 points, one more than a loop holds. The last angle is 32 * 0.19 = 6.08, short of a full
    // turn of 6.28, so the outline does not cross itself.
    for (int j = 0; j < 33; ++j)
        text += "2 " + std::to_string(100 * std::cos(j * 0.19)) + " " + std::to_string(100 * std::sin(j * 0.19)) + " 5\n";
    text += "2e12 1 1 0\n";
    ASSERT_EQ(read(write(text)), 0);
    ASSERT_EQ(rs.txw_file.NTxw, 1);
    EXPECT_EQ(rs.txw_file.hTxw[0].dTxStn, 2.0);
    EXPECT_EQ(rs.txw_file.hTxw[0].NTxUTMV, 32);
    EXPECT_EQ(rs.txw_file.hTxw[0].fTxDepth[0], -5.0f);
    const auto boxes = kit::script::records_of("box");
    // One box for the labels and one for the station: the 33rd vertex is dropped without a box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("Txw_Read.ERROR missing data column label(s) on record 1"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("Missing: NORTH"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("ERROR: |Station|=| 2.00000E+12| > 1.0E12 on loops.txw line 37"), std::string::npos);

    EXPECT_EQ(read(write("! nothing\n"), true), 1);
    // Clears the recorded boxes and any scripted answers, so the selector opened for the absent
    // file has nothing to return and cancels.
    kit::script::reset();
    std::string none = dir.file("none.txw");
    int32_t ierr = 0;
    txw_read(rs.txw_file, none, false, ierr, log_file::shown);  // the selector is cancelled
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(kit::script::records_of("file").size(), 1u);
}

TEST_F(LoopFile, SurveyUpdateAndCorners) {
    auto& tmd = rs.tmd_data;
    // A square at station 10 and a triangle at station 20, whose centre lies at (500 + 600 + 600)
    // / 3 = 566.667 east.
    ASSERT_EQ(read(write("10,0,0\n10,100,0\n10,100,100\n10,0,100\n20,500,0\n20,600,0\n20,600,50\n")), 0);
    auto& s = tmd.hTemSurvey;
    s.bTxwFile = true;
    s.fLineAzimuth = 90.0f;
    // The file's coordinates now count as feet: the survey's length becomes 30.48 m and its area
    // 929.03 m^2, while the loop centre keeps the file's numbers.
    s.iLengthUnit = 2;  // feet
    tmd.NTrn = 3;
    // The stations are in another order than the loops, so a match by position would fail. Station
    // 99 has no loop and must end with a missing centre. The survey itself takes the loop of
    // station 10, not that of the first transient.
    tmd.hTrn[0].dTxStn = 20.0;
    tmd.hTrn[1].dTxStn = 10.0;
    tmd.hTrn[2].dTxStn = 99.0;
    int32_t ierr = 9;
    tmd_data::tmd_txutmc_from_htxw(rs.tmd_data, rs.txw_file, ierr, log_file::shown);
    EXPECT_NEAR(s.fTxLength[0], 100.0f * 0.3048f, 1e-3);
    EXPECT_NEAR(s.fTxArea, 10000.0f * 0.3048f * 0.3048f, 1e-2);
    EXPECT_EQ(s.dTxXYZC, (std::array<double, 3>{50, 50, 0}));
    EXPECT_EQ(s.fTxHPR[0], 90.0f);
    EXPECT_NEAR(tmd.hTrn[0].dTxXYZC[0], 566.667, 1e-3);
    EXPECT_EQ(tmd.hTrn[1].dTxXYZC[0], 50.0);
    EXPECT_EQ(tmd.hTrn[2].dTxXYZC[0], missing_value::DMISSING);

    // A missing azimuth: the error, and the root of the area as both sizes.
    s.fLineAzimuth = missing_value::FMISSING;
    s.iLengthUnit = 1;
    tmd_data::tmd_txutmc_from_htxw(rs.tmd_data, rs.txw_file, ierr, log_file::shown);
    EXPECT_FLOAT_EQ(s.fTxLength[0], 100.0f);
    EXPECT_EQ(s.fTxHPR[0], missing_value::FMISSING);

    int32_t n = 0;
    std::array<float, 8> xy{};
    tmd_data::tmd_get_ftxxyv({100, 50}, 90.0f, 1, n, xy, ierr);
    EXPECT_EQ(n, 4);
    // Corners as x, y pairs around a centre at the origin, anticlockwise from the south-west one.
    // At azimuth 90 the 100 m side lies along east.
    const std::array<float, 8> want{-50, -25, 50, -25, 50, 25, -50, 25};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(xy[k], want[k], 1e-4) << k;
    // Against a rotation matrix at 30 degrees, in feet.
    tmd_data::tmd_get_ftxxyv({100, 50}, 30.0f, 2, n, xy, ierr);
    const double a = survey_geometry::radians(30.0);
    for (std::size_t k = 0; k < 4; ++k) {
        const double x = want[2 * k] / 0.3048, y = want[2 * k + 1] / 0.3048;
        // At azimuth 90 the sine is 1 and the cosine 0, which gives back the unrotated corners. At
        // 30 the first corner, (-164.04, -82.02) ft, goes to about (-10.99, -183.07).
        EXPECT_NEAR(xy[2 * k], x * std::sin(a) - y * std::cos(a), 1e-3);
        EXPECT_NEAR(xy[2 * k + 1], x * std::cos(a) + y * std::sin(a), 1e-3);
    }
}

}  // namespace
