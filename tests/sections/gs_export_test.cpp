// The Geosoft export of a small section with known values and of the bundled
// example's section: the MAPPLOT, map description, zone, contour, XYZ and GX
// control files against their exact texts, the binary grid byte by byte, the
// GXF grid through GDAL, and the driver's refusals and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "gs_test_support.h"
#include "kit/kit.h"
#include "review_plots/cft_data.h"
#include "sections/blanking.h"
#include "sections/grd_data.h"
#include "sections/gs_plot.h"
#include "sections/gxf_file.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/scrn_plot.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace {

using section_test::gdal_grid;
using section_test::gdal_read;
using section_test::le_at;
using section_test::SectionTest;
namespace fs = std::filesystem;

// Three stations 100, 150, 200 (offset 10000) at plot positions 0, 50, 100,
// ground 100, 110, 100; two pixels per column; window 0..100 by 0..120;
// scales 1:1000 across and 1:500 up (exaggeration 2). The 3 x 3 grid holds
// log10 values 1 2 3 / 2 2.5 -5 / blank 3 4.
void small_section(sections::store& S) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    mod_data.NM = mod_data.NPM = mod_data.NPSTN = 3;
    mod_data.NPXL = 6;
    mod_data.ISTNOFFSET = 10000, mod_data.IXOFFSET = 480000, mod_data.IYOFFSET = 7350000;
    const float stn[] = {100.0f, 150.0f, 200.0f}, h[] = {0.0f, 50.0f, 100.0f}, z[] = {100.0f, 110.0f, 100.0f};
    const float top[] = {95.0f, 105.0f, 95.0f}, bottom[] = {50.0f, 60.0f, 40.0f};
    const float v[] = {100.0f, 1000.0f, 50.0f, 500.0f, 10.0f, 10000.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        mod_data.FSM[i] = mod_data.FSPM[i] = mod_data.FSPSTN[i] = stn[i];
        mod_data.FHM[i] = mod_data.FHPM[i] = mod_data.FXPSTN[i] = h[i];
        mod_data.FXM[i] = 1000.0f + h[i];
        mod_data.FYM[i] = 2000.0f;
        mod_data.FZM[i] = mod_data.FYPSTN[i] = z[i];
        mod_data.SSPSTN[i] = std::to_string(10100 + 50 * i);
        mod_data.IJBEG[i] = static_cast<int32_t>(2 * i + 1);
        mod_data.IJEND[i] = static_cast<int32_t>(2 * i + 2);
        mod_data.FZPM[2 * i] = top[i], mod_data.FZPM[2 * i + 1] = bottom[i];
        mod_data.FCNTA[2 * i] = v[2 * i], mod_data.FCNTA[2 * i + 1] = v[2 * i + 1];
    }
    mod_data.BTOPOGRAPHY = true;
    plt_limits.FHLEFT = 0.0f, plt_limits.FHRIGHT = 100.0f, plt_limits.FELVMIN = 0.0f, plt_limits.FELVMAX = 120.0f, plt_limits.FELVINC = 20.0f;
    plt_limits.FSTNLEFT = 10100.0f, plt_limits.FSTNRIGHT = 10200.0f, plt_limits.FSTNINC = 50.0f;
    plt_limits.FXSCALE = 1000.0f, plt_limits.FYSCALE = 500.0f;
    plt_limits.FXSECTION = 10.0f, plt_limits.FYSECTION = 24.0f;
    plt_text.SJOBNAME = "Test job", plt_text.SLINENAME = "L1";
    plt_text.SLNTITLE = {"Title one", "Title two"};
    plt_text.SBRGLEFT = "S W", plt_text.SBRGRIGHT = "NE";
    plt_text.STBTITLE = {"Client", "Test job Line L1", " ", "Resistivity", "section"};
    plt_text.STBLABEL = {"AUTHOR", "DRAWN", "DATE", "SCALE", "REPORT", "REF:"};
    plt_text.STBTEXT = {"Kelto", "Kelto", "17/12/2026", "1:1000", "Job 7", "L100.m1d", " ", " "};
    plt_text.STBGLOSS[0] = "First \"gloss\" line", plt_text.STBGLOSS[1] = " ", plt_text.STBGLOSS[2] = "Third";
    plt_text.NTBGLOSS = 3;
    auto& cnt_data = S.cnt_data;
    cnt_data.BCNTRES = true, cnt_data.SCNTVAR = "Resistivity", cnt_data.SCNTUNIT = "ohm-m";
    cnt_data.FCNTMIN = 1.0f, cnt_data.FCNTMAX = 4.0f;
    cnt_data.FCLRMIN = 1.0f, cnt_data.FCLRMAX = 4.0f, cnt_data.FCLRINC = 0.5f, cnt_data.ICLRDEC = 1, cnt_data.BCLRREV = true;
    cnt_data.FCRINC = 0.25f, cnt_data.ICRDEC = 1;
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    grd_data.NXG = 3, grd_data.NYG = 3, grd_data.XG0 = 0.0f, grd_data.DXG = 50.0f, grd_data.YG0 = 0.0f, grd_data.DYG = 60.0f;
    grd_data.FZG = {1.0f, 2.0f, 3.0f, 2.0f, 2.5f, -5.0f, kBlank, 3.0f, 4.0f};
    grd_data.FZGMEAN = 2.5f, grd_data.FZGMAD = 0.6f;
    grd_data.REFXYZ = {1000.0f, 2000.0f, 120.0f};
    grd_data.AZIMUTH = 90.4f, grd_data.DIP = 90.0f;
}

std::string golden(const std::string& name) {
    std::ifstream in(fs::path(TEM_TEST_DATA_DIR) / "sections" / "geosoft" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t a = 0;
    for (std::size_t b; (b = text.find("\r\n", a)) != std::string::npos; a = b + 2) out.push_back(text.substr(a, b - a));
    return out;
}

bool has_line(const std::string& text, const std::string& line) {
    for (const auto& l : lines_of(text))
        if (l == line) return true;
    return false;
}

class GeosoftExport : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        cft_data::cft_initialize(S.cft_data, "no such table.clr", log_file::shown);  // the built-in table
    }
    // A written file against its golden copy (UPDATE_GOLDEN=1 writes it).
    void expect_golden(const std::string& file, const std::string& gold) {
        const std::string got = read(file);
        if (std::getenv("UPDATE_GOLDEN") != nullptr)
            std::ofstream(fs::path(TEM_SOURCE_DIR) / "tests" / "data" / "sections" / "geosoft" / gold,
                          std::ios::binary)
                << got;
        EXPECT_EQ(got, golden(gold)) << file;
    }
    // GDAL's reading of a .gxf against the grid it was written from: size,
    // node-registered extent at the exaggerated elevations, blank, values
    // within one code step.
    void expect_gdal_reads(const std::string& file, const std::vector<float>& want, float aspect) {
        gdal_grid g;
        const int rc = gdal_read(path(file), g);
        if (WEXITSTATUS(rc) == 3) GTEST_SKIP() << "GDAL's Python module is not installed";
        ASSERT_EQ(rc, 0) << read("gdal_out.txt");
        using namespace grd_data;
        auto& grd_data = S.grd_data;
        ASSERT_EQ(g.nx, grd_data.NXG);
        ASSERT_EQ(g.ny, grd_data.NYG);
        ASSERT_EQ(g.gt.size(), 6u);
        const double dy = static_cast<double>(grd_data.DYG * aspect), y0 = static_cast<double>(grd_data.YG0 * aspect);
        EXPECT_NEAR(g.gt[0], grd_data.XG0 - 0.5 * grd_data.DXG, 1e-3);
        EXPECT_NEAR(g.gt[1], grd_data.DXG, 1e-4);
        EXPECT_NEAR(g.gt[3], y0 + (grd_data.NYG - 0.5) * dy, 1e-2);
        EXPECT_NEAR(g.gt[5], -dy, 1e-4);
        ASSERT_TRUE(g.has_nodata);
        EXPECT_FLOAT_EQ(static_cast<float>(g.nodata), missing_value::FMISSING);
        ASSERT_EQ(g.rows.size(), static_cast<std::size_t>(grd_data.NYG));
        // One code step, and the 4-byte real the value is decoded into.
        const double step = 1.5 * static_cast<double>(S.gxf_file.GXF_TSCALE);
        for (int j = 1; j <= grd_data.NYG; ++j)
            for (int i = 1; i <= grd_data.NXG; ++i) {
                const float w = want[grd_data::at(S.grd_data, i, j)];
                const double got = g.rows[static_cast<std::size_t>(grd_data.NYG - j)][static_cast<std::size_t>(i - 1)];
                if (is_blank(w))
                    EXPECT_FLOAT_EQ(static_cast<float>(got), missing_value::FMISSING) << i << "," << j;
                else
                    EXPECT_NEAR(got, w, step + 2.5e-7 * std::fabs(w)) << i << "," << j;
            }
    }
    // The example's section as the program grids it.
    void example_section() {
        fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
        write("ex.mde", "$PANTERO: Auto = yes\n$Line.Name = 10\n");
        int32_t st = 0;
        sections::get_plot_data(S, "ex.m1d", st);
        ASSERT_EQ(st, 0);
        scrn_plot::plt_initialize_section(S, st);
        ASSERT_GE(S.grd_data.NXG, 2);
        ASSERT_GE(S.grd_data.NYG, 2);
    }
};

// The names of the set of model data/L100.m1d, contoured for resistivity.
const char* const kSet[] = {"data/L100Rd.xyz", "data/L100R.mdf",  "data/L100.con",   "data/L100R.con",
                            "data/L100Rs.xyz", "data/L100R.gxf",  "data/L100R.grd",  "data/L100R.zon",
                            "data/L100RCB.zon", "data/_L100R.con"};

TEST_F(GeosoftExport, SmallSectionWritesTheWholeSet) {
    small_section(S);
    fs::create_directory(dir_ / "data");
    int32_t st = -1;
    gs_plot::gs_export(S, "data/L100.m1d", st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(boxes().empty());
    for (const char* f : kSet) EXPECT_TRUE(fs::exists(dir_ / f)) << f;
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "data")) ++n;
    EXPECT_EQ(n, std::size(kSet)) << "no temporary file is left";
    expect_golden("data/L100R.con", "L100R.con");
    expect_golden("data/L100R.mdf", "L100R.mdf");
    expect_golden("data/L100.con", "L100.con");
    expect_golden("data/L100Rd.xyz", "L100Rd.xyz");
    expect_golden("data/L100Rs.xyz", "L100Rs.xyz");
    expect_golden("data/L100R.zon", "L100R.zon");
    expect_golden("data/L100RCB.zon", "L100RCB.zon");
    expect_golden("data/_L100R.con", "_L100R.con");

    // Elevations were exaggerated for the files only, and come back exactly.
    EXPECT_EQ(S.mod_data.FZPM[0], 95.0f);
    EXPECT_EQ(S.mod_data.FZM[1], 110.0f);
    EXPECT_EQ(S.mod_data.FYPSTN[1], 110.0f);
    EXPECT_EQ(S.plt_limits.FELVMAX, 120.0f);
    EXPECT_EQ(S.plt_limits.FYSECTION, 24.0f);
    // The section grid itself is untouched: the grid files got a copy.
    EXPECT_EQ(S.grd_data.FZG[5], -5.0f);
    // So a second export writes the same files.
    const std::string first = read("data/L100R.con") + read("data/L100Rd.xyz") + read("data/L100R.gxf");
    gs_plot::gs_export(S, "data/L100.m1d", st);
    EXPECT_EQ(read("data/L100R.con") + read("data/L100Rd.xyz") + read("data/L100R.gxf"), first);

    // The grids carry 10^v inside (-4, 6), blank outside, at the exaggerated
    // elevations (rows 120 apart from 0). The top row (120) lies above the
    // ground (100 to 110), the bottom row (0) below the models (40 to 60):
    // blank too.
    std::vector<float> want(9, grd_data::kBlank);
    for (std::size_t k = 3; k < 6; ++k)
        if (!grd_data::is_blank(S.grd_data.FZG[k]) && S.grd_data.FZG[k] > -4.0f)
            want[k] = std::pow(10.0f, S.grd_data.FZG[k]);
    const std::string grd = read("data/L100R.grd");
    ASSERT_EQ(grd.size(), 512u + 9u * 4u);
    EXPECT_EQ(le_at<double>(grd, 28), 120.0);  // the row spacing at the exaggerated scale
    for (std::size_t k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(le_at<float>(grd, 512 + 4 * k), want[k]) << k;
    expect_gdal_reads("data/L100R.gxf", want, 2.0f);
    // Our own reader gives the same grid back.
    std::vector<float> back(9);
    float dx = 0, dy = 0, x0 = 0, y0 = 0;
    int32_t nx = 0, ny = 0;
    gxf_file::gxf_get_grid(S, path("data/L100R.gxf"), dx, dy, x0, y0, nx, ny, back, 3, 3, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(dy, 120.0f);
    for (std::size_t k = 0; k < 9; ++k) {
        if (grd_data::is_blank(want[k])) EXPECT_TRUE(grd_data::is_blank(back[k])) << k;
        else EXPECT_NEAR(back[k], want[k], 1.5f * S.gxf_file.GXF_TSCALE) << k;
    }
}

TEST_F(GeosoftExport, LogarithmicGridsAndIpSections) {
    // Grids kept in log10: the values as they stand, transform code 1, and
    // the zone and contour files at regular steps of the colour interval.
    small_section(S);
    S.gs_cfg.BLOGGSGRD = true;
    int32_t st = -1;
    gs_plot::gs_export(S, "L100.m1d", st);
    EXPECT_EQ(st, 0);
    const std::string grd = read("L100R.grd");
    EXPECT_EQ(le_at<float>(grd, 512 + 4 * 5), -5.0f);
    // The largest value the grid holds: 2.5 of the middle row (the 4 of the
    // top row lies above the ground).
    EXPECT_EQ(le_at<float>(grd, 164), 2.5f);
    std::vector<float> inside(9, grd_data::kBlank);  // the middle row, as above
    std::copy(S.grd_data.FZG.begin() + 3, S.grd_data.FZG.begin() + 6, inside.begin() + 3);
    expect_gdal_reads("L100R.gxf", inside, 2.0f);
    const auto zcn = lines_of(read("_L100R.con"));
    ASSERT_EQ(zcn.size(), 9u);
    EXPECT_EQ(zcn[0], "\"L100R.mdf\" / mde file");
    EXPECT_EQ(zcn[7], "0.50,1,,0,,1,, / 1st level: CINT,LINTYPE,catt,LABEL,dense,DIGITS,conlo,conhi");
    // The log zone file starts two steps below the data: 1.0 / 0.5 = k 2, first level 0.0.
    EXPECT_EQ(lines_of(read("L100R.zon"))[1].substr(0, 14), "     0.000    ");
    EXPECT_TRUE(has_line(read("L100R.con"), "     \"L100RCB.zon\",1,1,0.15, 1,,.22,.20,.20,0,sr"));

    // IP: never transformed, transform code 0, the "P" set beside the "R" one;
    // the GX control file is shared and names the letter's files.
    small_section(S);
    S.gs_cfg.BLOGGSGRD = false;
    S.cnt_data.BCNTRES = false, S.cnt_data.SCNTVAR = "IP", S.cnt_data.SCNTUNIT = "mrad";
    gs_plot::gs_export(S, "L100.m1d", st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(fs::exists(dir_ / "L100P.gxf"));
    EXPECT_TRUE(fs::exists(dir_ / "_L100P.con"));
    EXPECT_EQ(le_at<float>(read("L100P.grd"), 512 + 4 * 5), -5.0f);
    EXPECT_TRUE(has_line(read("L100.con"), "  GRD_FILE=L100P.gxf"));
    EXPECT_TRUE(has_line(read("L100P.con"), "     \"mrad\",,1,.25,.22,.22"));
    EXPECT_TRUE(has_line(read("_L100P.con"), "1.0000E+00,1,,0,,-1,, / ZCNT,LINTYPE,catt,LABEL,dense,DIGITS,conlo,conhi"));
}

TEST_F(GeosoftExport, RefusalsWriteNothing) {
    int32_t st = -1;
    gs_plot::gs_export(S, "L100.m1d", st);  // no section
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(boxes().empty());

    small_section(S);
    gs_plot::gs_export(S, "   ", st);  // no model path
    EXPECT_EQ(st, 1);

    // A uniform contour variable cannot be contoured: the error box and no file.
    S.cnt_data.FCNTMAX = S.cnt_data.FCNTMIN + 0.05f;
    gs_plot::gs_export(S, "flat.m1d", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("ERROR: flatR has uniform Resistivity"));
    EXPECT_TRUE(box_holds("which can not be contoured.  Has flatR been inverted?"));

    // A name that would end a quoted string in the control files; the
    // folder is named in none of them and may hold one.
    small_section(S);
    fs::create_directory(dir_ / "a\"b");
    gs_plot::gs_export(S, "a\"b/L\"100.m1d", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("GS_Export.ERROR: file name not allowed in a script"));
    EXPECT_TRUE(fs::is_empty(dir_ / "a\"b"));
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().extension(), ".con") << e.path();
    small_section(S);
    gs_plot::gs_export(S, "a\"b/L100.m1d", st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(has_line(read("a\"b/L100R.con"), "mdff \"L100R.mdf\""));
}

TEST_F(GeosoftExport, FailedWritesAreReportedAndLeaveNoFile) {
    // A folder that does not exist: every writer reports, nothing is left.
    small_section(S);
    int32_t st = 0;
    gs_plot::gs_export(S, "none/L100.m1d", st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("ERROR in opening"));
    EXPECT_TRUE(box_holds("ERROR while opening"));
    EXPECT_GE(boxes().size(), 10u);
    EXPECT_FALSE(fs::exists(dir_ / "none"));

    // One file that cannot be replaced (a folder stands in its place): the
    // failure is the status even though later files are written, and the
    // rest of the set is complete.
    small_section(S);
    log_file::reset();
    kit::script::reset();
    fs::create_directory(dir_ / "L100R.grd");
    gs_plot::gs_export(S, "L100.m1d", st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("L100R.grd"));
    EXPECT_TRUE(fs::is_directory(dir_ / "L100R.grd"));
    EXPECT_TRUE(fs::exists(dir_ / "_L100R.con"));
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(GeosoftExport, MapplotEdgeCases) {
    auto& plt_limits = S.plt_limits;
    auto con = [this]() {
        int32_t st = -1;
        gs_plot::gs_mapplot_con(S, "", "", "L100R", "L100R.mdf", st);
        EXPECT_EQ(st, 0);
        return read("L100R.con");
    };
    small_section(S);
    plt_limits.FELVMIN = -250.4f, plt_limits.FELVMAX = 1234.5f;
    plt_limits.FSTNLEFT = 1000.5f, plt_limits.FSTNRIGHT = 12000.0f;
    plt_limits.FXSECTION = 12.0f;
    std::string c = con();
    EXPECT_TRUE(has_line(c, "dpst 0, 0.90,-0.1,1,0,0,0"));
    EXPECT_TRUE(has_line(c, "dopn \"L100Rs.xyz\",1,10,L3"));
    EXPECT_TRUE(has_line(c, "dpst 0,0.1,1.40,1,90,0,0"));
    EXPECT_EQ(c.find("KLOGO"), std::string::npos);
    EXPECT_TRUE(has_line(c, "rect 0,0.00,-250.40,100.00,1234.50,s2,1"));
    // The bearing is posted squished and stays squished.
    EXPECT_TRUE(has_line(c, "text 1,    1.20,   26.20,1,\"<-SW\",0"));
    EXPECT_EQ(S.plt_text.SBRGLEFT, "SW");

    plt_limits.FXSECTION = 12.01f;
    plt_limits.ILENGTHUNIT = 2;
    // YB + H + YT = 2 + 14.5 + 2.5 = 19.0: reference point 3, base 9.5.
    plt_limits.FYSECTION = 14.5f;
    // Colour scale 0..4 by 0.1: 41 boxes, then 21 at 0.2, 4/21 high.
    S.cnt_data.FCLRMIN = 0.0f, S.cnt_data.FCLRMAX = 4.0f, S.cnt_data.FCLRINC = 0.1f, S.cnt_data.ICLRDEC = 0;
    c = con();
    EXPECT_TRUE(has_line(c, "incl KLOGO.CON"));
    EXPECT_TRUE(has_line(c, "text 4,   14.71,    0.00,0,\"Elevation (ft)\",-90"));
    EXPECT_TRUE(has_line(c, "SCAL 1,    7.51,    1.25,,ft,,,,1"));
    EXPECT_TRUE(has_line(c, "CBAR 3,-1.70,7.00,0.50,0.19,1"));
    EXPECT_TRUE(has_line(c, "     \"L100RCB.zon\",0,1,0.15,-1,,.22,.20,.20,0,sr"));
    // Gloss from the last line up: the third at 9.5 - 2.5, the first 0.8 higher.
    EXPECT_TRUE(has_line(c, "text 3,  -10.00    7.00,-1,\"Third\" "));
    EXPECT_TRUE(has_line(c, "text 3,  -10.00    7.80,-1,\"First 'gloss' line\" "));
    plt_limits.FYSECTION = 15.0f;
    EXPECT_TRUE(has_line(con(), "CBAR 6,-1.70,-2.50,0.50,0.19,1"));

    // Without titles the annotation comment stands alone; without the colour
    // bar the file ends with its comment.
    S.plt_text.SLNTITLE = {" ", " "};
    S.gs_cfg.BGSCLRBAR = false;
    c = con();
    EXPECT_NE(c.find("cmnt \"Post line number annotation\"\r\ncmnt \"Post line bearings\"\r\n"), std::string::npos);
    const std::string last = "cmnt \"Plot color bar\"\r\n";
    EXPECT_EQ(c.substr(c.size() - last.size()), last);
}

TEST_F(GeosoftExport, SafeTextsInControlFiles) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"}, {"a\"b", "a'b"}, {"line\r\nbreak", "line  break"}, {"tab\there", "tab here"},
        {std::string("nul\0x", 5), "nul x"}, {"del\x7f", "del "}, {"it's", "it's"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(gs_plot::gs_safe_text(in), out) << in;
}

TEST_F(GeosoftExport, OasisScript) {
    small_section(S);
    int32_t st = -1;
    fs::create_directory(dir_ / "data");
    gs_plot::gs_write_script(S, "data/", "L100R", st);
    EXPECT_EQ(st, 0);
    expect_golden("data/L100R.gs", "L100R.gs");
    // Backslashes of a folder are doubled inside the script.
    write("x\\L100R.gs", "");
    gs_plot::gs_write_script(S, "x\\", "L100R", st);
    EXPECT_TRUE(has_line(read("x\\L100R.gs"), "SETINI  MAPLOT.MAP=\"x\\\\L100R.map\""));
    gs_plot::gs_write_script(S, "none/", "L100R", st);
    EXPECT_NE(st, 0);
    EXPECT_TRUE(box_holds("ERROR in opening"));
}

TEST_F(GeosoftExport, ExampleSection) {
    example_section();
    const std::vector<float> fzg = S.grd_data.FZG;
    const float aspect = S.plt_limits.FXSCALE / S.plt_limits.FYSCALE;
    const std::size_t shown = boxes().size();
    // Through the shell's export handler, as the "Geosoft Files" command runs it.
    S.run_options.IEXPORT = 5;
    int32_t st = -1;
    sections::export_plot(S, "ex.m1d", st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(boxes().size(), shown);
    EXPECT_NE(read("pantero.log").find("Hardcopy plot output is complete."), std::string::npos);
    for (const char* f : {"exRd.xyz", "exR.mdf", "ex.con", "exR.con", "exRs.xyz", "exR.gxf", "exR.grd", "exR.zon",
                          "exRCB.zon", "_exR.con"})
        EXPECT_TRUE(fs::exists(dir_ / f)) << f;
    expect_golden("exR.con", "exR.con");
    expect_golden("exR.mdf", "exR.mdf");
    expect_golden("ex.con", "ex.con");
    expect_golden("exRs.xyz", "exRs.xyz");
    expect_golden("exR.zon", "exR.zon");
    expect_golden("exRCB.zon", "exRCB.zon");
    expect_golden("_exR.con", "_exR.con");
    // One data line per pixel inside the window, six fields each.
    for (const auto& l : lines_of(read("exRd.xyz"))) {
        if (l.rfind("Line ", 0) == 0) continue;
        EXPECT_EQ(std::count(l.begin(), l.end(), ','), 5) << l;
    }
    // Nodes above the ground and below the models are blank (the program
    // test of the exports checks that against the models themselves).
    std::vector<float> inside = fzg;
    sections::blanking::blank_outside(S, sections::blanking::section_outline(S), inside, S.grd_data.NXG, S.grd_data.NYG,
                                      S.grd_data.XG0, S.grd_data.DXG, S.grd_data.YG0, S.grd_data.DYG, grd_data::kBlank);
    EXPECT_NE(inside, fzg);
    std::vector<float> want(fzg.size(), grd_data::kBlank);
    for (std::size_t k = 0; k < fzg.size(); ++k)
        if (!grd_data::is_blank(inside[k]) && inside[k] > -4.0f && inside[k] < 6.0f) want[k] = std::pow(10.0f, inside[k]);
    const std::string grd = read("exR.grd");
    ASSERT_EQ(grd.size(), 512u + 4u * fzg.size());
    for (std::size_t k = 0; k < fzg.size(); ++k) ASSERT_FLOAT_EQ(le_at<float>(grd, 512 + 4 * k), want[k]) << k;
    expect_gdal_reads("exR.gxf", want, aspect);
}

}  // namespace
