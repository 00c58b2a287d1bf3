// The SEG-Y export read back by segyio, plus the byte layout and the
// code-page 037 conversion checked against Python's cp037 codec.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "sections/pantero.h"
#include "sections/scrn_plot.h"
#include "segy_fixture.h"
#include "sections/store.h"

namespace segy_test {
namespace {

using SegyExport = SegyTest;

TEST_F(SegyExport, SegyioReadsHeadersAndEveryTrace) {
    const auto gpsBefore = mdp_data::MdGps;
    mdp_data::MdGps.lUTMZone = 1;
    mdp_data::MdGps.iUTMZone = -13;
    mdp_data::MdGps.sDatum = "WGS84";
    continue_with();
    int32_t status = -1;
    segy_file::segy_write(S, path("line1.segy"), status);
    mdp_data::MdGps = gpsBefore;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(S.segy_file.SSGYNAME, "line1.segy");
    // 4 traces of 5 samples: 3600 + 4 x (240 + 20) bytes.
    const std::string bytes = read("line1.segy");
    ASSERT_EQ(bytes.size(), 3600u + 4u * 260u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 195);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 64);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 241);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 64);

    dump d;
    if (!segyio_dump("line1.segy", d)) GTEST_SKIP() << "segyio's Python module is not installed";
    ASSERT_EQ(d.text.size(), 40u);
    // segyio's own EBCDIC decoding agrees with the cp037 codec's.
    EXPECT_EQ(d.segyio_text, d.text);
    const auto& text = d.text;
    EXPECT_EQ(text[0], pad80("C 1 Client: Acme Mining"));
    EXPECT_EQ(text[2], pad80("C 3 Line: L12"));
    // Nothing made up where nothing was given.
    EXPECT_EQ(text[4], pad80("C 5"));
    EXPECT_EQ(text[13], pad80("C 14Station Interval: 10"));
    EXPECT_EQ(text[30], pad80("C 31Record Length (samples): 5"));
    EXPECT_EQ(text[31], pad80("C 32Sample Rate (m):2.50"));
    EXPECT_EQ(text[32], pad80("C 33Sample per trace: 5"));
    EXPECT_EQ(text[33], pad80("C 34Samples: log10 of Resistivity (ohm-m), by depth below the surface"));
    EXPECT_EQ(text[34], pad80("C 35Bytes per sample: 4"));
    EXPECT_EQ(text[35], pad80("C 36Blank samples (no model there): -1.0E+32"));
    EXPECT_EQ(text[39], pad80("C 40End EBCDIC"));
    EXPECT_EQ(text[15], pad80("C 16UTM Zone: 13S"));
    EXPECT_EQ(text[16], pad80("C 17Datum: WGS84"));
    EXPECT_EQ(text[20], pad80("C 21"));
    EXPECT_EQ(d.bin, "samples=5 interval=2500 format=5 rev=256 units=1 job=77 line=12");

    ASSERT_EQ(d.traces.size(), 4u);
    for (int t = 0; t < 4; ++t) {
        const int s = 100 + 10 * t;
        std::string want = std::to_string(t + 1) + ' ' + std::to_string(t + 1) + ' ' + std::to_string(s) + ' ' +
                           std::to_string(11000 + s) + " 5000 " + std::to_string(11000 + s) + " 5000 50 5|";
        // Linear between columns: a trace at a column is that column's
        // log10 profile, sampled every 2.5 below its top pixel.
        for (int i = 0; i < 5; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.4f", i ? " " : "", (t + 1) + 0.25 * i);
            want += buf;
        }
        EXPECT_EQ(d.traces[static_cast<std::size_t>(t)], want);
        // CDP t + 1 of inline 12 (the line number), crossline t + 1, at the
        // trace's position, its station as the shot point.
        EXPECT_EQ(d.geometry[static_cast<std::size_t>(t)], std::to_string(t + 1) + " 1 12 " + std::to_string(t + 1) +
                                                               ' ' + std::to_string(11000 + s) + " 5000 " +
                                                               std::to_string(s));
    }
    // A reader that infers the geometry finds one line of four traces.
    EXPECT_EQ(d.default_open, "ok ilines=12 xlines=4");
}

// The line's .mde gives the text header its UTM zone and datum: the survey
// records Pantero does not take for itself reach the metadata, and each
// line starts without the last one's. The header is decoded by Python's
// cp037 codec.
TEST_F(SegyExport, TheMdeGivesTheUtmZoneAndDatum) {
    struct row {
        const char* mde;
        std::string zone, datum;
    };
    const row rows[] = {
        {"$ GPS.UTMZone = 13\n$ Gps.Datum = NAD83\n$PANTERO: XScale = 5000\n", "13N", "NAD83"},
        {"$ Job.Name = Another line\n", "", ""},
        // Another program's record is not Pantero's; a southern zone is negative.
        {"$ TEM: Gps.UTMZone = 12\n\t$Gps.UTMZone=-22\n$ Gps.Datum = WGS84\n", "22S", "WGS84"},
    };
    for (const row& r : rows) {
        std::string mde = write("line1.mde", r.mde);
        ASSERT_EQ(sections::mde_file::mde_read(S, mde), 0);
        continue_with();
        int32_t status = -1;
        segy_file::segy_write(S, path("line1.segy"), status);
        ASSERT_EQ(status, 0);
        std::string text;
        run_script_text("line1.segy", text);
        ASSERT_EQ(text.size(), 3200u) << r.mde;
        EXPECT_EQ(text.substr(15 * 80, 80), pad80("C 16UTM Zone: " + r.zone)) << r.mde;
        EXPECT_EQ(text.substr(16 * 80, 80), pad80("C 17Datum: " + r.datum)) << r.mde;
    }
}

TEST_F(SegyExport, FeetAndTheDialogsValuesReachTheFile) {
    // Job, line, range, sampling, unit and log10 choice from the dialog;
    // header lines edited there, while lines 31-40 keep the final values.
    continue_with({{1078, "123456"},
                   {1077, "-7"},
                   {1087, "110"},
                   {1088, "120"},
                   {1006, "5"},
                   {1082, "4"},
                   {1083, "2"},
                   {1086, "2"},
                   {1092, "0"},
                   {1076, "Client: Nobody", 1, 1},
                   {1076, "Line thirty", 1, 30}});
    int32_t status = -1;
    segy_file::segy_write(S, path("ft.segy"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(S.plt_limits.ILENGTHUNIT, 2);
    dump d;
    if (!segyio_dump("ft.segy", d)) GTEST_SKIP() << "segyio's Python module is not installed";
    EXPECT_EQ(d.text[0], pad80("C 1 Client: Nobody"));
    EXPECT_EQ(d.text[29], pad80("C 30Line thirty"));
    EXPECT_EQ(d.text[31], pad80("C 32Sample Rate (ft):2.00"));
    EXPECT_EQ(d.bin, "samples=3 interval=2000 format=5 rev=256 units=2 job=123456 line=-7");
    ASSERT_EQ(d.traces.size(), 3u);
    // Plain values at station 115, halfway between columns 2 and 3, each
    // column linear between its pixels: (100 + 1000) / 2 at the top, then 2
    // and 4 below it (0.4 and 0.8 of the way to the next pixel).
    const double a = 100 + 0.4 * (std::pow(10.0, 2.5) - 100), b = 1000 + 0.4 * (std::pow(10.0, 3.5) - 1000);
    const double c = 100 + 0.8 * (std::pow(10.0, 2.5) - 100), e = 1000 + 0.8 * (std::pow(10.0, 3.5) - 1000);
    const auto bar = d.traces[1].find('|');
    EXPECT_EQ(d.traces[1].substr(0, bar), "2 2 115 11115 5000 11115 5000 50 3");
    double v[3] = {};
    ASSERT_EQ(std::sscanf(d.traces[1].c_str() + bar + 1, "%lf %lf %lf", &v[0], &v[1], &v[2]), 3);
    EXPECT_NEAR(v[0], 550.0, 1e-3);
    EXPECT_NEAR(v[1], (a + b) / 2, 1e-3);
    EXPECT_NEAR(v[2], (c + e) / 2, 1e-3);
}

// Positions and elevations keep their centimetres, read by segyio with the
// trace's scalars; a northing too large for centimetres in the field keeps
// its decimetres.
TEST_F(SegyExport, PositionsKeepTheirCentimetres) {
    struct row {
        float east, north;
        int32_t north_offset;
        float elevation;
        const char* want;  // trace 1: station, east, north, east, north, elevation
    };
    const row rows[] = {
        {1100.37f, 5000.12f, 0, 50.25f, "1 1 100 11100.37 5000.12 11100.37 5000.12 50.25 5"},
        {1100.37f, 0.5f, 25000000, -3.07f, "1 1 100 11100.4 25000000.5 11100.4 25000000.5 -3.07 5"},
    };
    for (const row& r : rows) {
        for (std::size_t c = 0; c < 4; ++c) {
            S.mod_data.FXM[c] = r.east + 10.0f * static_cast<float>(c);
            S.mod_data.FYM[c] = r.north;
            S.mod_data.FZM[c] = r.elevation;
        }
        S.mod_data.IYOFFSET = r.north_offset;
        continue_with();
        int32_t status = -1;
        segy_file::segy_write(S, path("cm.segy"), status);
        ASSERT_EQ(status, 0);
        dump d;
        if (!segyio_dump("cm.segy", d)) GTEST_SKIP() << "segyio's Python module is not installed";
        ASSERT_EQ(d.traces.size(), 4u);
        EXPECT_EQ(d.traces[0].substr(0, d.traces[0].find('|')), r.want);
    }
}

TEST_F(SegyExport, RefusedExportsLeaveNoFile) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        const char* message;
    };
    const Case cases[] = {
        {"one column", [&] { S.mod_data.NPM = 1; }, "Too few model columns for SEG-Y traces."},
        {"one station", [&] { S.mod_data.NM = 1; }, "Too few model columns for SEG-Y traces."},
        // 1.0E6 over 2048 samples doubles the interval to 977 -> 977000 thousandths.
        {"interval too large", [&] { continue_with({{1082, "1000000"}, {1083, "500"}}); },
         "too large for the SEG-Y header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setup();
        int32_t status = -1;
        segy_file::segy_write(S, path("x.segy"), status);
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(fs::exists(path("x.segy")));
        EXPECT_TRUE(box_holds(c.message));
        TearDown();
    }
    continue_with();
    int32_t status = -1;
    segy_file::segy_write(S, path("no_such_folder/x.segy"), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(box_holds("ERROR while writing"));
}

TEST_F(SegyExport, NumbersBeyondTheirFieldsAreWrittenAsZero) {
    S.plt_text.SJOBNUMBER = "99999999999";
    S.plt_text.SLINENAME = "L-5000000000";
    int32_t st = -1;
    segy_file::segy_default_text_header(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.segy_file.ISGYJOB, 0);
    EXPECT_EQ(S.segy_file.ISGYLINE, 0);
}

TEST_F(SegyExport, CancelOrCloseWritesNothing) {
    kit::script::dialog(112, {{1086, "2"}}, 1054);
    int32_t status = -1;
    segy_file::segy_write(S, path("c.segy"), status);
    EXPECT_EQ(status, 2);
    kit::script::dialog(112, {{1092, "0"}}, kit::script::exit_close);
    segy_file::segy_write(S, path("c.segy"), status);
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(fs::exists(path("c.segy")));
    EXPECT_EQ(S.plt_limits.ILENGTHUNIT, 1);
    EXPECT_TRUE(S.segy_file.BSGYLOG10);
}

TEST_F(SegyExport, MissingAndNonPositiveValuesBecomeTheMissingSample) {
    S.mod_data.FCNTA[3] = 0.0f;  // top pixel of column 2
    continue_with();
    int32_t status = -1;
    segy_file::segy_write(S, path("m.segy"), status);
    ASSERT_EQ(status, 0);
    int32_t st = 0;
    segy_file::segy_grid_trace(S, 110.0f, st);
    EXPECT_EQ(S.segy_file.FTRACEDATA[0], mod_data::kMissing);
    EXPECT_FLOAT_EQ(S.segy_file.FTRACEDATA[4], 3.0f);
}

TEST_F(SegyExport, BelowTheOwningColumnsDeepestPixelTheSampleIsBlank) {
    // Column 3 (station 120) ends 6 below its top, the others 10: samples
    // 2.5 apart reach 7.5 and 10 below the top. The section gives each
    // column the line up to the midpoints (115 and 125); so do the traces.
    S.mod_data.FZPM[7] = 47.0f;
    S.mod_data.FZPM[8] = 44.0f;
    continue_with({{1087, "100"}, {1088, "130"}, {1006, "2"}, {1082, "10"}, {1083, "2.5"}});
    int32_t status = -1;
    segy_file::segy_write(S, path("b.segy"), status);
    ASSERT_EQ(status, 0);
    const float B = segy_file::kBlankSample;
    struct Case {
        float station;
        int blanks;  // trailing blank samples of five
    } cases[] = {{110, 0}, {114, 0}, {116, 2}, {120, 2}, {124, 2}, {126, 0}, {130, 0}};
    for (const auto& c : cases) {
        int32_t st = 0;
        segy_file::segy_grid_trace(S, c.station, st);
        for (int i = 0; i < 5; ++i) {
            const bool blank = i >= 5 - c.blanks;
            EXPECT_EQ(S.segy_file.FTRACEDATA[static_cast<std::size_t>(i)] == B, blank) << c.station << " sample " << i;
        }
    }
    // In the file, read by segyio: the blank value of text line 36.
    dump d;
    if (!segyio_dump("b.segy", d)) GTEST_SKIP() << "segyio's Python module is not installed";
    ASSERT_EQ(d.traces.size(), 16u);
    const std::string& t120 = d.traces[10];  // station 120
    EXPECT_NE(t120.find("|3.0000 "), std::string::npos) << t120;
    const std::string blank = " -100000003318135351409612647563264.0000";
    EXPECT_EQ(t120.substr(t120.size() - 2 * blank.size()), blank + blank) << t120;
    EXPECT_EQ(t120.find(blank), t120.size() - 2 * blank.size()) << t120;
}

TEST_F(SegyExport, CappedTracesAndSamplesAreLoggedWithTheirResolution) {
    // 40001 traces at every station: the increment doubles to 2.
    continue_with({{1087, "0"}, {1088, "40000"}, {1006, "1"}});
    int32_t status = -1;
    segy_file::segy_write(S, path("t.segy"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(S.segy_file.NSGYTRACE, 20001);
    EXPECT_TRUE(logged("Traces every 2.00 stations, not every 1.00: that would be 40001 traces, more than the 32776 "
                       "a SEG-Y export holds."));
    // A section 6000 deep sampled every 2.5 would need 2401 samples: the
    // export proposes the tenth above 6000 / 2047 instead, which the
    // dialog's field shows and gives back as it is.
    SetUp();
    S.grd_data.NYG = 2400;
    continue_with();
    segy_file::segy_write(S, path("z.segy"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(S.segy_file.NSGYPTS, 2001);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYDZ, 3.0f);
    EXPECT_TRUE(logged("Samples every 3.00 m, not every 2.50 m: that would be 2401 samples, more than the 2048 a "
                       "trace holds."));
    EXPECT_FALSE(logged("Traces every 2.00 stations, not every 1.00: that would be 40001 traces, more than the 32776 "
                        "a SEG-Y export holds."));
}

TEST_F(SegyExport, DefaultSamplingFromTheTopPixels) {
    // Columns whose top pixels are 5 thick: interval 2.5; 600 over 2.5 gives
    // 241 samples. A one-pixel column does not count in the mean.
    S.grd_data.NYG = 240;
    S.mod_data.IJEND[3] = S.mod_data.IJBEG[3];
    continue_with();
    int32_t status = -1;
    segy_file::segy_write(S, path("d.segy"), status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYDZ, 2.5f);
    EXPECT_EQ(S.segy_file.NSGYPTS, 241);
    EXPECT_EQ(read("d.segy").size(), 3600u + 4u * (240u + 4u * 241u));
}

TEST_F(SegyExport, ParabolaBlendForSectionModels) {
    // A 2-D section model blends four columns; at a column it is that column.
    S.cnt_data.IMODTYPE = 2;
    continue_with();
    int32_t status = -1;
    segy_file::segy_write(S, path("p.segy"), status);
    ASSERT_EQ(status, 0);
    int32_t st = 0;
    segy_file::segy_grid_trace(S, 120.0f, st);
    EXPECT_NEAR(S.segy_file.FTRACEDATA[0], 3.0f, 1e-5f);
    segy_file::segy_grid_trace(S, 115.0f, st);
    EXPECT_NEAR(S.segy_file.FTRACEDATA[0], 2.5f, 1e-5f);
}

TEST(SegyEbcdic, MatchesCodePage037BothWays) {
    // Bytes of Python's cp037 codec for a few characters, and a round trip.
    struct Case {
        int ascii, ebcdic;
    } cases[] = {{'C', 195}, {' ', 64}, {'1', 241}, {'.', 75}, {'[', 186}, {'~', 161}, {'a', 129}, {4, 55}};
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
}  // namespace segy_test

namespace segy_test {
namespace {

// The bundled example's section (a layered-model file of the field line):
// segyio reads every trace with the sample count of the binary header, the
// trace positions interpolated in the station table, and at a model column
// the column's own log10 values.
TEST_F(SegyExport, BundledExampleSection) {
    fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "$PANTERO: Auto = yes\n");
    int32_t st = 0;
    sections::get_plot_data(S, path("ex.m1d"), st);
    ASSERT_EQ(st, 0);
    scrn_plot::plt_initialize_section(S, st);
    ASSERT_EQ(S.cnt_data.IMODTYPE, 1);
    // The proposed sampling, and a fine one whose file (over 1 MiB) goes to
    // the disk in several pieces.
    for (const bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "fine sampling" : "proposed sampling");
        if (fine) {
            continue_with({{1006, "0.5"}, {1083, "0.1"}});
        } else {
            continue_with();
        }
        segy_file::segy_write(S, path("ex.segy"), st);
        ASSERT_EQ(st, 0);
        const int32_t ntr = S.segy_file.NSGYTRACE, npts = S.segy_file.NSGYPTS;
        ASSERT_GT(ntr, 2);
        const std::size_t size = read("ex.segy").size();
        EXPECT_EQ(size, 3600u + static_cast<std::size_t>(ntr) * (240u + 4u * npts));
        if (fine) {
            EXPECT_GT(size, std::size_t{1} << 20);
        }
        dump d;
        if (!segyio_dump("ex.segy", d)) GTEST_SKIP() << "segyio's Python module is not installed";
        EXPECT_EQ(d.bin.substr(0, d.bin.find(' ')), "samples=" + std::to_string(npts));
        ASSERT_EQ(d.traces.size(), static_cast<std::size_t>(ntr));

        using namespace mod_data;
        auto& mod_data = S.mod_data;
        // Linear interpolation in the station table, extended beyond its ends.
        auto at = [&](const std::vector<float>& v, double s) {
            std::size_t j = 1;
            const bool up = mod_data.FSM[static_cast<std::size_t>(mod_data.NM - 1)] > mod_data.FSM[0];
            while (j + 1 < static_cast<std::size_t>(mod_data.NM) && (up ? mod_data.FSM[j] < s : mod_data.FSM[j] > s)) ++j;
            const double t = (s - mod_data.FSM[j - 1]) / (static_cast<double>(mod_data.FSM[j]) - mod_data.FSM[j - 1]);
            return v[j - 1] + t * (static_cast<double>(v[j]) - v[j - 1]);
        };
        int checkedColumn = 0;
        for (int32_t k = 0; k < ntr; ++k) {
            const double s = S.segy_file.FSGYSTNMIN + static_cast<double>(S.segy_file.FSGYSTNINC) * k;
            std::istringstream in(d.traces[static_cast<std::size_t>(k)]);
            long seq, seq2, stn, ns;
            double sx, sy, gx, gy, elev;
            char bar;
            in >> seq >> seq2 >> stn >> sx >> sy >> gx >> gy >> elev >> ns >> bar;
            EXPECT_EQ(seq, k + 1);
            EXPECT_EQ(stn, std::lround(s) + mod_data.ISTNOFFSET);
            EXPECT_NEAR(static_cast<double>(sx), at(mod_data.FXM, s) + mod_data.IXOFFSET, 1.0);
            EXPECT_NEAR(static_cast<double>(sy), at(mod_data.FYM, s) + mod_data.IYOFFSET, 1.0);
            EXPECT_NEAR(static_cast<double>(elev), at(mod_data.FZM, s), 1.0);
            EXPECT_EQ(ns, npts);
            double first = 0;
            in >> first;
            for (std::size_t c = 0; c < static_cast<std::size_t>(mod_data.NPM); ++c) {
                if (std::fabs(mod_data.FSPM[c] - s) > 1e-3) continue;
                const auto top = static_cast<std::size_t>(mod_data.IJBEG[c] - 1);
                EXPECT_NEAR(first, std::log10(mod_data.FCNTA[top]), 1e-4) << "station " << s;
                ++checkedColumn;
            }
        }
        EXPECT_GT(checkedColumn, 0);
    }
}

}  // namespace
}  // namespace segy_test
