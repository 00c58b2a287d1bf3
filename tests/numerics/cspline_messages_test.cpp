// Bad input to the 4-byte general-abscissa set-ups is handed back to the
// caller, which reports it (here as the programs do, through logerr).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "../common/recording_screen.h"
#include "common/log_file.h"
#include "common/stop_program.h"
#include "numerics/cspline.h"

using namespace cspline;
using Lines = std::vector<std::string>;

namespace {

class CsplineMessages : public common_test::CommonTest {
protected:
    common_test::ScratchDir dir;
    common_test::RecordingScreen screen;
    void SetUp() override {
        common_test::CommonTest::SetUp();
        EXPECT_EQ(log_file::log_initialize("spline"), 0);
    }
    // Texts of the "ERROR" boxes shown so far.
    Lines boxes() const { return screen.boxes; }
    // The error file after its header: a blank line, then the lines.
    Lines reported() const {
        Lines all = common_test::read_lines(dir.file("spline.err"));
        if (!all.empty()) all.erase(all.begin());
        return all;
    }
};

const std::string order_line2 = "XA(1:NX) must be ordered low to high with no repeats for spline interpolation.";

TEST_F(CsplineMessages, CountBelowOne) {
    std::vector<float> x{1}, y{1}, m{4};
    int32_t st = -1;
    log_file::message why;
    cspline_set_r4(0, x, y, 0, 0, m, st, why);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(m[0], 4.0f);
    log_file::logerr(why);
    std::vector<zfloat> z{{1, 1}}, zm{{4, 4}};
    cspline_set_z4(-3, x, z, {}, {}, zm, st, why);
    EXPECT_EQ(st, 1);
    log_file::logerr(why);
    EXPECT_EQ(zm[0], zfloat(4, 4));
    EXPECT_EQ(reported(), (Lines{" ", " CSpline_Set.ERROR: NX = 0 < 1", " ", " CSpline_Set.ERROR: NX = -3 < 1"}));
    EXPECT_EQ(boxes(), (Lines{"CSpline_Set.ERROR: NX = 0 < 1", "CSpline_Set.ERROR: NX = -3 < 1"}));
}

// Cancel in the box of the caller's report ends the program; the message is
// already in the file.
TEST_F(CsplineMessages, CancelEndsTheProgram) {
    std::vector<float> x{0, 1, 1}, y(3), m(3);
    int32_t st = -1;
    log_file::message why;
    screen.cancels.push_back(true);
    cspline_set_r4(3, x, y, 0, 0, m, st, why);
    EXPECT_TRUE(screen.boxes.empty());
    try {
        log_file::logerr(why);
        ADD_FAILURE() << "the report returned";
    } catch (const run_ended& s) {
        EXPECT_EQ(s.status, 1);
    }
    EXPECT_EQ(reported().size(), 3u);
}

TEST_F(CsplineMessages, FirstPairOutOfOrder) {
    struct order_case {
        std::vector<float> x;
        std::string line1;
    } cases[] = {
        {{0, 1, 2, 2, 4}, "CSpline_Set.ERROR: XA(3)=  2.0000     >= XA(4)=  2.0000    "},
        {{-0.001f, 123456, 123456}, "CSpline_Set.ERROR: XA(2)= 1.23456E+05 >= XA(3)= 1.23456E+05"},
        {{250, -0.001f, 7, 7}, "CSpline_Set.ERROR: XA(1)=  250.00     >= XA(2)=-1.00000E-03"},
        {{0, 1.0f, 1.0f + 99 * std::ldexp(1.0f, -23)},
         "CSpline_Set.ERROR: XA(2)=  1.0000     >= XA(3)=  1.0000    "},
    };
    Lines want;
    for (const auto& c : cases) {
        const int32_t n = int32_t(c.x.size());
        std::vector<float> y(n, 1.0f), m(n, 4.0f);
        int32_t st = -1;
        log_file::message why;
        cspline_set_r4(n, c.x, y, 0, 0, m, st, why);
        EXPECT_EQ(st, 1);
        EXPECT_EQ(m, std::vector<float>(n, 4.0f));
        EXPECT_EQ(why.lines, (Lines{c.line1, order_line2}));
        log_file::logerr(why);
        std::string trimmed = c.line1.substr(0, c.line1.find_last_not_of(' ') + 1);
        want.insert(want.end(), {" ", " " + trimmed, " " + order_line2});
        EXPECT_EQ(boxes().back(), trimmed + "\r" + order_line2);
    }
    EXPECT_EQ(reported(), want);
}

TEST_F(CsplineMessages, ComplexSetUpChecksBeforeTheRealOnes) {
    std::vector<float> x{1, 2, 2};
    std::vector<zfloat> z(3, {1, 2}), zm(3, {4, 4});
    int32_t st = -1;
    log_file::message why;
    cspline_set_z4(3, x, z, {}, {}, zm, st, why);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(zm, std::vector<zfloat>(3, {4, 4}));
    log_file::logerr(why);
    // one report only: the real set-up is not reached
    EXPECT_EQ(reported(),
              (Lines{" ", " CSpline_Set.ERROR: XA(2)=  2.0000     >= XA(3)=  2.0000", " " + order_line2}));
}

// The eight-byte set-up, and the four-byte one on tables its caller builds,
// only say so in their status.
TEST_F(CsplineMessages, EightByteSetUpIsSilent) {
    std::vector<double> x{0, 1, 1}, y{0, 0, 0}, m(3);
    int32_t st = -1;
    cspline_set_r8(3, x, y, 0, 0, m, st);
    EXPECT_EQ(st, 1);
    cspline_set_r8(0, x, y, 0, 0, m, st);
    EXPECT_EQ(st, 1);
    std::vector<float> fx{0, 1, 1}, fy(3), fm(3);
    cspline_set_r4(3, fx, fy, 0, 0, fm, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(screen.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("spline.err")));
}

}  // namespace
