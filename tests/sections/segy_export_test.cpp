// The SEG-Y export read back by segyio, plus the byte layout and the
// code-page 037 conversion checked against Python's cp037 codec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/mdp_data.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/sgy_file.h"
#include "section_fixture.h"

namespace {

namespace fs = std::filesystem;
using section_test::SectionTest;

class SegyExport : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        segy_file::reset();
        // Four columns at stations 100..130, three pixels each at elevations
        // 50, 45, 40; column c holds 10^c, 10^(c+0.5), 10^(c+1) top down.
        using namespace mod_data;
        NM = NPM = 4;
        NPXL = 12;
        ISTNOFFSET = IXOFFSET = IYOFFSET = 0;
        auto sz = [](auto& v, std::size_t n) { v.assign(n, {}); };
        for (auto* v : {&FSM, &FXM, &FYM, &FZM, &FHM, &FSPM, &FHPM, &FXPM, &FYPM}) sz(*v, 4);
        for (auto* v : {&IJBEG, &IJEND, &NYP}) sz(*v, 4);
        for (auto* v : {&FZPM, &FRPM, &FPPM, &FRSM, &FPSM, &FCNTA}) sz(*v, 12);
        for (int c = 0; c < 4; ++c) {
            const float s = 100.0f + 10.0f * static_cast<float>(c);
            FSM[c] = FHM[c] = FSPM[c] = FHPM[c] = s;
            FXM[c] = 1000.0f + 2.0f * s;
            FYM[c] = 5000.0f + s;
            FZM[c] = 50.0f;
            IJBEG[c] = 3 * c + 1;
            IJEND[c] = 3 * c + 3;
            NYP[c] = 3;
            for (int p = 0; p < 3; ++p) {
                FZPM[static_cast<std::size_t>(3 * c + p)] = 50.0f - 5.0f * static_cast<float>(p);
                FCNTA[static_cast<std::size_t>(3 * c + p)] =
                    std::pow(10.0f, static_cast<float>(c + 1) + 0.5f * static_cast<float>(p));
            }
        }
        grd_data::NYG = 4;
        grd_data::DYG = 2.5f;
        plt_limits::FSTNLEFT = 100.0f;
        plt_limits::FSTNRIGHT = 130.0f;
        plt_limits::FSTNINC = 10.0f;
        plt_limits::ILENGTHUNIT = 1;
        plt_text::SJOBFOR = "Acme Mining";
        plt_text::SLINENAME = "L12";
        plt_text::SJOBNUMBER = "77";
        segy_file::IVINTERP = 1;
    }
    void TearDown() override {
        segy_file::reset();
        SectionTest::TearDown();
    }
};

TEST_F(SegyExport, SegyioReadsHeadersAndEveryTrace) {
    const auto gpsBefore = mdp_data::MdGps;
    mdp_data::MdGps.lUTMZone = 1;
    mdp_data::MdGps.iUTMZone = -13;
    mdp_data::MdGps.sDatum = "WGS84";
    int32_t status = -1;
    segy_file::segy_write(path("line1.segy"), status);
    mdp_data::MdGps = gpsBefore;
    ASSERT_EQ(status, 0);
    // 4 traces of 5 samples: 3600 + 4 x (240 + 20) bytes.
    const std::string bytes = read("line1.segy");
    ASSERT_EQ(bytes.size(), 3600u + 4u * 260u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 195);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 64);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 241);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 64);

    const std::string py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = py + " " + std::string(TEM_SOURCE_DIR) + "/tests/sections/segy_dump.py '" +
                            path("line1.segy") + "' > segy_out.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    if (WEXITSTATUS(rc) == 3) GTEST_SKIP() << "segyio's Python module is not installed";
    const std::string out = read("segy_out.txt");
    ASSERT_EQ(WEXITSTATUS(rc), 0) << out;

    std::vector<std::string> text, segyio_text, traces;
    std::string bin;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("TEXT|", 0) == 0) text.push_back(l.substr(5));
        if (l.rfind("SEGYIO_TEXT|", 0) == 0) segyio_text.push_back(l.substr(12));
        if (l.rfind("TRACE ", 0) == 0) traces.push_back(l.substr(6));
        if (l.rfind("BIN ", 0) == 0) bin = l.substr(4);
    }
    ASSERT_EQ(text.size(), 40u);
    // segyio's own EBCDIC decoding agrees with the cp037 codec's.
    EXPECT_EQ(segyio_text, text);
    auto pad = [](std::string s) {
        s.resize(80, ' ');
        return s;
    };
    EXPECT_EQ(text[0], pad("C 1 Client: Acme Mining"));
    EXPECT_EQ(text[2], pad("C 3 Line: L12"));
    EXPECT_EQ(text[4], pad("C 5 Country: USA"));
    EXPECT_EQ(text[13], pad("C 14Station Interval: 10"));
    EXPECT_EQ(text[30], pad("C 31Record Length (samples): 5"));
    EXPECT_EQ(text[31], pad("C 32Sample Rate (m):2.50"));
    EXPECT_EQ(text[32], pad("C 33Sample per trace: 5"));
    EXPECT_EQ(text[34], pad("C 35Bytes per sample: 4"));
    EXPECT_EQ(text[39], pad("C 40End EBCDIC"));
    EXPECT_EQ(text[15], pad("C 16UTM Zone: 13S"));
    EXPECT_EQ(text[16], pad("C 17Datum: WGS84"));
    EXPECT_EQ(text[20], pad("C 21"));
    EXPECT_EQ(bin, "samples=5 interval=2500 format=5 rev=256 units=1 job=77 line=12");

    ASSERT_EQ(traces.size(), 4u);
    for (int t = 0; t < 4; ++t) {
        const int s = 100 + 10 * t;
        std::ostringstream want;
        want << t + 1 << ' ' << t + 1 << ' ' << s << ' ' << 1000 + 2 * s << ' ' << 5000 + s << ' '
             << 1000 + 2 * s << ' ' << 5000 + s << " 50 5|";
        // Linear between columns: a trace at a column is that column's
        // log10 profile, sampled every 2.5 below its top pixel.
        for (int i = 0; i < 5; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.4f", i ? " " : "", (t + 1) + 0.25 * i);
            want << buf;
        }
        EXPECT_EQ(traces[static_cast<std::size_t>(t)], want.str());
    }
}

TEST_F(SegyExport, TooFewColumnsOrFailedWriteLeaveNoFile) {
    int32_t status = -1;
    mod_data::NPM = 1;
    segy_file::segy_write(path("few.segy"), status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(path("few.segy")));
    EXPECT_TRUE(box_holds("Too few model columns for SEG-Y traces."));

    mod_data::NPM = 4;
    segy_file::segy_write(path("no_such_folder/x.segy"), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(box_holds("ERROR while writing"));
}

TEST_F(SegyExport, MissingAndNonPositiveValuesBecomeTheMissingSample) {
    mod_data::FCNTA[3] = 0.0f;  // top pixel of column 2
    int32_t status = -1;
    segy_file::segy_write(path("m.segy"), status);
    ASSERT_EQ(status, 0);
    int32_t st = 0;
    segy_file::segy_grid_trace(110.0f, st);
    EXPECT_EQ(segy_file::FTRACEDATA[0], mod_data::kMissing);
    EXPECT_FLOAT_EQ(segy_file::FTRACEDATA[4], 3.0f);
}

TEST(SegyEbcdic, MatchesCodePage037BothWays) {
    // Bytes of Python's cp037 codec for a few characters, and a round trip.
    struct Case { int ascii, ebcdic; } cases[] = {
        {'C', 195}, {' ', 64}, {'1', 241}, {'.', 75}, {'[', 186}, {'~', 161}, {'a', 129}, {4, 55}};
    for (const auto& c : cases) {
        EXPECT_EQ(segy_file::ichr_to_iebcdic(c.ascii), c.ebcdic) << c.ascii;
        EXPECT_EQ(segy_file::iebcdic_to_ichr(c.ebcdic), c.ascii) << c.ebcdic;
    }
    EXPECT_EQ(segy_file::ichr_to_iebcdic(-1), -1);
    EXPECT_EQ(segy_file::iebcdic_to_ichr(256), -1);
    std::string s = "Station Interval: 12.5 [x]";
    const std::string orig = s;
    segy_file::str_to_ebcdic(s);
    segy_file::ebcdic_to_str(s);
    EXPECT_EQ(s, orig);
}

}  // namespace
