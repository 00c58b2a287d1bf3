/*
 * Checks a cubic spline on an equally spaced grid. splineequaldx fills the coefficients m from y
 * and two end slopes, and fsplineintrpequaldx evaluates y and m at a point, so m has to be built
 * first. A point outside the grid gives the end value and a message in w, which the test itself
 * passes on to the log. The warning counters are global, so the fixture resets them around each
 * test and opens the log before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "../common/recording_screen.h"
#include "common/log_file.h"
#include "numerics/cspline.h"
#include "numerics/spl_intrp.h"

using namespace spl_intrp;
using Lines = std::vector<std::string>;

namespace {

class SplIntrp : public common_test::CommonTest {
protected:
    common_test::ScratchDir dir;
    common_test::RecordingScreen screen;
    void SetUp() override {
        common_test::CommonTest::SetUp();
        spl_intrp::reset();
        EXPECT_EQ(log_file::log_initialize("spl"), 0);
    }
    void TearDown() override {
        spl_intrp::reset();
        common_test::CommonTest::TearDown();
    }
    Lines reported() const {
        Lines all = common_test::read_lines(dir.file("spl.err"));
        if (!all.empty()) all.erase(all.begin());
        return all;
    }
};

TEST_F(SplIntrp, OutOfRangeWarnings) {
    std::vector<float> y{3, 1, 4, 1}, m(4);
    splineequaldx(4, 1.0f, y, 1.0E30f, 1.0E30f, m);

    // first point below: handed back, for the error file and box
    log_file::message w;
    // Four points from 1 in steps of 1 end at 1 + 3 * 1 = 4, so 0.5 lies below the grid and the
    // first value, 3, is returned.
    EXPECT_EQ(fsplineintrpequaldx(4, 1.0f, 1.0f, y, m, 0.5f, w), 3.0f);
    EXPECT_EQ(w.lines, (std::vector<std::string>{"WARNING: X=  0.5000     too small in fSplineIntrpEqualDX.",
                                                 "Valid range is   1.000    <= X <=   4.000    ",
                                                 "Y set equal to YA(1)"}));
    EXPECT_TRUE(screen.boxes.empty());
    log_file::logerr(w);
    ASSERT_EQ(screen.boxes.size(), 1u);
    // The box gets the lines joined by CR and without the trailing blanks that w.lines still
    // holds.
    EXPECT_EQ(screen.boxes[0],
              "WARNING: X=  0.5000     too small in fSplineIntrpEqualDX.\r"
              "Valid range is   1.000    <= X <=   4.000\rY set equal to YA(1)");
    EXPECT_EQ(w.to, log_file::channel::box);
    // second point below: handed back for the error file only
    w = {};
    EXPECT_EQ(fsplineintrpequaldx(4, 1.0f, 1.0f, y, m, -2.0f, w), 3.0f);
    EXPECT_EQ(w.to, log_file::channel::error_file);
    log_file::shown(w);
    EXPECT_EQ(screen.boxes.size(), 1u);
    // first point above: the box again
    EXPECT_EQ(fsplineintrpequaldx(4, 1.0f, 1.0f, y, m, 1.0E5f, w), 1.0f);
    log_file::logerr(w);
    EXPECT_EQ(screen.boxes.size(), 2u);
    // Each side has its own count, and its first warning goes to a box: two below and one above
    // make two boxes.
    EXPECT_EQ(nwarn_below, 2);
    EXPECT_EQ(nwarn_above, 1);
    EXPECT_EQ(reported(), (Lines{" ", " WARNING: X=  0.5000     too small in fSplineIntrpEqualDX.",
                                 " Valid range is   1.000    <= X <=   4.000", " Y set equal to YA(1)", " ",
                                 " WARNING: X=  -2.000     too small in fSplineIntrpEqualDX.",
                                 " Valid range is   1.000    <= X <=   4.000", " Y set equal to YA(1)", " ",
                                 " WARNING: X=  0.1000E+06 too large in fSplineIntrpEqualDX.",
                                 " Valid range is   1.000    <= X <=   4.000", " Y set equal to YA(N)"}));
}

TEST_F(SplIntrp, EndsInsideAndSmallGrids) {
    std::vector<float> y{0.5f, 2.0f, -1.0f, 0.25f, 3.0f}, m(5);
    log_file::message w;
    splineequaldx(5, 0.5f, y, 1.0E30f, 0.3f, m);
    std::vector<float> mc(5);
    cspline::csplinedx_set_r4(5, 0.5f, y, 1.0E30f, 0.3f, mc);
    EXPECT_EQ(m, mc);
    // The grid runs from -1 to -1 + 4 * 0.5 = 1, and both ends count as inside.
    EXPECT_EQ(fsplineintrpequaldx(5, -1.0f, 0.5f, y, m, -1.0f, w), y[0]);
    EXPECT_EQ(fsplineintrpequaldx(5, -1.0f, 0.5f, y, m, 1.0f, w), y[4]);
    for (float t : {-0.9f, -0.5f, 0.13f, 0.99f})
        EXPECT_FLOAT_EQ(fsplineintrpequaldx(5, -1.0f, 0.5f, y, m, t, w), cspline::fcsplinedx_get(5, -1.0f, 0.5f, y, m, t));
    // nothing to interpolate from: 0, and no warning
    EXPECT_EQ(fsplineintrpequaldx(1, -1.0f, 0.5f, y, m, 9.0f, w), 0.0f);
    EXPECT_EQ(fsplineintrpequaldx(5, -1.0f, 0.0f, y, m, 9.0f, w), 0.0f);
    // A NaN is not reported as out of range; it comes back as NaN.
    EXPECT_TRUE(std::isnan(fsplineintrpequaldx(5, -1.0f, 0.5f, y, m, std::numeric_limits<float>::quiet_NaN(), w)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("spl.err")));
}

TEST_F(SplIntrp, SignedNaturalEnd) {
    std::vector<float> y{0, 1, 0, 1}, m(4, 9.0f);
    // A huge positive slope asks for a natural end, where m is 0; the same size with a minus sign
    // is taken as a real slope. The fill of 9 proves that m[0] was written.
    splineequaldx(4, 1.0f, y, 1.0E30f, -1.0E30f, m);
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_NE(m[3], 0.0f);  // a steep imposed slope, not a natural end
    std::vector<float> line{1, 2, 3, 4};
    log_file::message w;
    splineequaldx(4, 1.0f, line, 2.0E20f, 2.0E20f, m);
    EXPECT_EQ(m, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(fsplineintrpequaldx(4, 0.0f, 1.0f, line, m, 2.25f, w), 3.25f);
    std::vector<float> keep{7, 7};
    // A count of 0 leaves m alone, and a count of 1 sets just its first entry to 0.
    splineequaldx(0, 1.0f, line, 0, 0, keep);
    EXPECT_EQ(keep, (std::vector<float>{7, 7}));
    splineequaldx(1, 1.0f, line, 0, 0, keep);
    EXPECT_EQ(keep, (std::vector<float>{0, 7}));
}

}  // namespace
