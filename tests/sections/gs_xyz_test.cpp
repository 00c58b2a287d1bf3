// The Geosoft XYZ tables of a small section with known values: exact texts
// worked out by hand, the tick rules at both exaggerations, and a failed write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/missing_value.h"
#include "sections/grd_data.h"
#include "sections/gs_plot.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

// Two stations 1249.6 and 1260 (offset 10000) at plot positions 0 and 100,
// eastings 1234.56 and 1334.56 (offset 500000), northings 200 and 300
// (offset 7000000); window 0..100 by -450..100, ticks every 100.
class GeosoftXyz : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        using namespace mod_data;
        auto& mod_data = S.mod_data;
        auto& plt_limits = S.plt_limits;
        mod_data.NM = mod_data.NPM = mod_data.NPSTN = 2;
        mod_data.ISTNOFFSET = 10000, mod_data.IXOFFSET = 500000, mod_data.IYOFFSET = 7000000;
        mod_data.FSM[0] = mod_data.FSPM[0] = mod_data.FSPSTN[0] = 1249.6f;
        mod_data.FSM[1] = mod_data.FSPM[1] = mod_data.FSPSTN[1] = 1260.0f;
        mod_data.FHM[0] = mod_data.FHPM[0] = mod_data.FXPSTN[0] = 0.0f;
        mod_data.FHM[1] = mod_data.FHPM[1] = 100.0f;
        mod_data.FXPSTN[1] = 101.0f;  // outside the window: no post
        mod_data.FXM[0] = 1234.56f, mod_data.FXM[1] = 1334.56f;
        mod_data.FYM[0] = 200.0f, mod_data.FYM[1] = 300.0f;
        mod_data.SSPSTN[0] = "L 100   ", mod_data.SSPSTN[1] = "L 110";
        mod_data.NPXL = 4;
        mod_data.IJBEG[0] = 1, mod_data.IJEND[0] = 2, mod_data.IJBEG[1] = 3, mod_data.IJEND[1] = 4;
        mod_data.FZPM[0] = 50.0f, mod_data.FZPM[1] = -200.0f, mod_data.FZPM[2] = 150.0f, mod_data.FZPM[3] = 0.0f;
        mod_data.FCNTA[0] = 123.4f, mod_data.FCNTA[1] = missing_value::FMISSING, mod_data.FCNTA[2] = 5.0f, mod_data.FCNTA[3] = 0.01f;
        plt_limits.FHLEFT = 0.0f, plt_limits.FHRIGHT = 100.0f, plt_limits.FELVMIN = -450.0f, plt_limits.FELVMAX = 100.0f, plt_limits.FELVINC = 100.0f;
        plt_limits.FXSCALE = plt_limits.FYSCALE = 1000.0f;
    }
};

TEST_F(GeosoftXyz, DataTableHoldsEveryPixelInsideTheWindow) {
    int32_t st = -1;
    gs_plot::gs_write_data_xyz(S, path(""), "L100R", st);
    EXPECT_EQ(st, 0);
    // The second column's top pixel (150) lies above the window and is left out.
    EXPECT_EQ(read("L100Rd.xyz"),
              "Line 11250\r\n"
              "0.000,50.000,11249.600,1.2340E+02,501234.56,7000200.00\r\n"
              "0.000,-200.000,11249.600,-1.0000E+32,501234.56,7000200.00\r\n"
              "Line 11260\r\n"
              "100.000,0.000,11260.000,1.0000E-02,501334.56,7000300.00\r\n");

    // A column whose top pixel lies below the window is dropped whole.
    S.mod_data.FZPM[0] = -500.0f;
    gs_plot::gs_write_data_xyz(S, path(""), "L100R", st);
    EXPECT_EQ(read("L100Rd.xyz"), "Line 11260\r\n100.000,0.000,11260.000,1.0000E-02,501334.56,7000300.00\r\n");
}

TEST_F(GeosoftXyz, StationTableTicksAndPosts) {
    int32_t st = -1;
    gs_plot::gs_write_stn_xyz(S, path(""), "L100R", st);
    EXPECT_EQ(st, 0);
    std::string want = "Line 1\r\n";
    for (const char* t : {"-400", "-300", "-200", "-100", "0", "100"})
        want += std::string("0.00,") + t + ".00," + t + ",501234.56,7000200.00\r\n";
    want += "Line 2\r\n";
    for (const char* t : {"-400", "-300", "-200", "-100", "0", "100"})
        want += std::string("100.00,") + t + ".00," + t + ",501334.56,7000300.00\r\n";
    want += "Line 3\r\n0.00,100.00,L 100,501234.56,7000200.00\r\n";
    EXPECT_EQ(read("L100Rs.xyz"), want);

    // Exaggeration 2: the driver has doubled the limits; the labels stay true elevations.
    S.plt_limits.FXSCALE = 2000.0f, S.plt_limits.FELVMIN = -900.0f, S.plt_limits.FELVMAX = 200.0f;
    gs_plot::gs_write_stn_xyz(S, path(""), "L100R", st);
    const std::string got = read("L100Rs.xyz");
    EXPECT_EQ(got.substr(0, got.find("Line 2")),
              "Line 1\r\n0.00,-800.00,-400,501234.56,7000200.00\r\n0.00,-600.00,-300,501234.56,7000200.00\r\n"
              "0.00,-400.00,-200,501234.56,7000200.00\r\n0.00,-200.00,-100,501234.56,7000200.00\r\n"
              "0.00,0.00,0,501234.56,7000200.00\r\n0.00,200.00,100,501234.56,7000200.00\r\n");

    // No tick increment: the edge blocks are empty, the posts stay.
    S.plt_limits.FELVINC = 0.0f;
    gs_plot::gs_write_stn_xyz(S, path(""), "L100R", st);
    EXPECT_EQ(read("L100Rs.xyz"), "Line 1\r\nLine 2\r\nLine 3\r\n0.00,200.00,L 100,501234.56,7000200.00\r\n");
}

TEST_F(GeosoftXyz, FailedWriteIsReportedAndLeavesNoFile) {
    int32_t st = 0;
    gs_plot::gs_write_data_xyz(S, path("none/"), "L100R", st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR in opening"));
    gs_plot::gs_write_stn_xyz(S, path("none/"), "L100R", st);
    EXPECT_EQ(st, 2);
    EXPECT_FALSE(std::filesystem::exists(path("none")));
}

}  // namespace

namespace {

// Window 0..1000 by -500..., station increment 50: margin 2.5.
class GeosoftClip : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        S.mod_data.NM = 4;
        S.plt_limits.FHLEFT = 0.0f, S.plt_limits.FHRIGHT = 1000.0f, S.plt_limits.FELVMIN = -500.0f;
        S.plt_limits.FELVMAX = 200.0f, S.plt_limits.FSTNINC = 50.0f;
    }
    std::string clip(const float (&h)[4], const float (&z)[4]) {
        for (std::size_t i = 0; i < 4; ++i) S.mod_data.FHM[i] = h[i], S.mod_data.FZM[i] = z[i];
        int32_t st = -1;
        gs_plot::gs_write_clip(S, path(""), "L100R", st);
        EXPECT_EQ(st, 0);
        return read("L100R.ply");
    }
};

TEST_F(GeosoftClip, OutlinesTheGroundInsideTheWindow) {
    // Flat ground: five vertices.
    EXPECT_EQ(clip({0, 300, 600, 900}, {100, 100, 100, 100}),
              " -2.50,-502.50\r\n 1002.50,-502.50\r\n 1002.50,102.50\r\n -2.50,102.50\r\n -2.50,-502.50\r\n");
    // Even steps (ascending positions visited from the largest): only the
    // first and last listed stations; the station outside adds nothing.
    EXPECT_EQ(clip({0, 300, 600, 1200}, {100, 110, 120, 500}),
              " -2.50,-502.50\r\n 1002.50,-502.50\r\n 1002.50,122.50\r\n 600.00,122.50\r\n 0.00,102.50\r\n"
              " -2.50,102.50\r\n -2.50,-502.50\r\n");
    // No station inside: the window itself.
    EXPECT_EQ(clip({-40, -30, -20, -10}, {1, 2, 3, 4}),
              " -2.50,-502.50\r\n 1002.50,-502.50\r\n 1002.50,200.00\r\n -2.50,200.00\r\n -2.50,-502.50\r\n");
}

}  // namespace

namespace {

TEST_F(GeosoftXyz, GxControlFileBesideTheModel) {
    S.grd_data.REFXYZ = {1234.5f, 200.25f, 480.0f};
    S.grd_data.AZIMUTH = 44.5f, S.grd_data.DIP = 90.0f;
    int32_t st = -1;
    gs_plot::gs_pantero_cfg(S, path("L100.m1d"), "R", st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("L100.con"),
              " \r\n[PANTERO]\r\n  CON_FILE=L100R.con\r\n  GRD_FILE=L100R.gxf\r\n  GRD_ORIENTATION=SECTION\r\n"
              "  GRD_REFTYPE=1\r\n  GRD_REFX=501234.5\r\n  GRD_REFY=7000200.25\r\n  GRD_REFZ=480\r\n"
              "  GRD_AZIMUTH=45\r\n  GRD_DIP=90\r\n");
    gs_plot::gs_pantero_cfg(S, path("none/L100.m1d"), "R", st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR while opening"));
    EXPECT_FALSE(std::filesystem::exists(path("none")));
}

}  // namespace
