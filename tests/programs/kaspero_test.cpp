// Kaspero run as its own process on the headless kit over the bundled field
// data (examples/line10_inloop.avg with its .mde and .stn): a new control
// file whose soundings are the generator's, the engine run on it, auto skip
// written and kept, a failing engine reported with the files left alone,
// and Cancel or close at every dialog leaving the inputs as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInputs{"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"};

using program_files::num;
using program_files::read;
using program_files::row;
using program_files::table;

fs::path program() { return fs::path(TEM_BINARY_DIR) / "programs" / "kaspero"; }

class Kaspero : public ::testing::Test {
protected:
    // A scratch folder (its name holds a blank and a quote, which must reach
    // the engine as one argument) with a copy of the field data.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kaspero_run.XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        dir_ = root_ / "line 10's data";
        fs::create_directories(dir_);
        for (const auto& f : kInputs) fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir_ / f);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs exe (Kaspero by default) in the scratch folder; the script is
    // fed through TEM_KIT_SCRIPT and the kit's records go to rec.txt.
    int run(const std::vector<std::string>& args, const std::string& script, const fs::path& exe = program()) {
        std::vector<std::string> argv = {exe.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return program_files::run_scripted(argv, script, root_, root_ / "run.kit", root_ / "rec.txt");
    }
    std::string records() const { return read(root_ / "rec.txt"); }
    fs::path avg() const { return dir_ / "line10_inloop.avg"; }
    fs::path ivx() const { return dir_ / "line10_inloop.ivx"; }

    // A copy of Kaspero with a stand-in engine beside it that notes its
    // arguments and the TEM_KIT_ variables it was given, then ends with
    // status 7 without touching any file.
    fs::path with_fake_engine() {
        return with_engine("{ echo \"$#\"; printf '%s\\n' \"$1\"; env | grep '^TEM_KIT_' ; } > '" +
                           (root_ / "engine.txt").string() + "'\nexit 7\n");
    }
    // A copy of Kaspero with a stand-in engine beside it: a shell script of
    // the given lines.
    fs::path with_engine(const std::string& lines) {
        const fs::path bin = root_ / "bin";
        fs::create_directories(bin);
        if (!fs::exists(bin / "kaspero")) fs::copy_file(program(), bin / "kaspero");
        const fs::path engine = bin / "braxenol";
        std::ofstream(engine, std::ios::trunc) << "#!/bin/sh\n" << lines;
        fs::permissions(engine, fs::perms::owner_all);
        return bin / "kaspero";
    }

    fs::path root_, dir_;
};

constexpr const char* kBuild = "dialog 101 exit 1090\ndialog 108 exit 1090\n";
// Reading a control file clears the log area, which takes the messages
// waiting and drops a menu command given meanwhile; a key press stops that.
constexpr const char* kAfterRead = "key x\n";

TEST_F(Kaspero, NewOnFieldDataWritesTheGeneratorsSoundings) {
    const int rc = run({avg().string()}, kBuild);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;  // 2: the script ran dry in the menu loop
    ASSERT_TRUE(fs::exists(ivx()));
    const auto got = table(ivx());
    const auto want = table(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx");
    // The second station was measured twice in the field data: its repeats
    // are averaged into one sounding.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        for (const char* c : {"Station", "East", "North", "Elevation", "RxStn", "TxStn"})
            EXPECT_DOUBLE_EQ(num(got[i], c), num(want[i], c)) << c;
        // centres and widths as the control file writes them, four digits
        EXPECT_NEAR(num(got[i], "TWcenter"), num(want[i], "TWcenter"), 6e-4 * num(want[i], "TWcenter"));
        EXPECT_NEAR(num(got[i], "TWwidth"), num(want[i], "TWwidth"), 6e-4 * num(want[i], "TWwidth"));
        EXPECT_NEAR(num(got[i], "TEMobs"), num(want[i], "TEMobs"), 1e-5 * std::abs(num(want[i], "TEMobs")));
        // the error in the field data has three digits; a skipped window stays skipped
        EXPECT_NEAR(num(got[i], "TEMerr"), num(want[i], "TEMerr"), 0.02);
        EXPECT_GT(num(got[i], "AResObs"), 0.0);
    }
    const std::string text = read(ivx());
    EXPECT_NE(text.find("SurveyType='In-Loop'"), std::string::npos);
    EXPECT_NE(text.find("Header(4)='Data from line10_inloop.avg'"), std::string::npos);
    for (const auto& f : kInputs) EXPECT_EQ(read(dir_ / f), read(fs::path(TEM_SOURCE_DIR) / "examples" / f)) << f;
}

// Field data whose magnitude is "*" in a window that is not skipped: the
// window of the single reading at station 100 does not reach the control
// file as a zero with full weight; at station 200 the other reading of the
// window gives its value.
TEST_F(Kaspero, NewLeavesOutMagnitudesGivenAsStars) {
    std::string text = read(avg());
    for (const char* value : {"6.27220E+02", "6.43347E+02"}) {  // window 5 of 100 and of 200's first reading
        const auto at = text.find(value);
        ASSERT_NE(at, std::string::npos) << value;
        text.replace(at, std::string(value).size(), std::string(std::string(value).size() - 1, ' ') + "*");
    }
    std::ofstream(avg(), std::ios::trunc) << text;
    const int rc = run({avg().string()}, kBuild);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    const auto got = table(ivx());
    auto want = table(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx");
    const auto window5 = [](const row& r) { return std::abs(num(r, "TWcenter") - 0.040849) < 1e-5; };
    const auto gone = std::find_if(want.begin(), want.end(), [&](const row& r) {
        return num(r, "Station") == 100.0 && window5(r);
    });
    ASSERT_NE(gone, want.end());
    want.erase(gone);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(num(got[i], "Station"), num(want[i], "Station"));
        EXPECT_NEAR(num(got[i], "TWcenter"), num(want[i], "TWcenter"), 6e-4 * num(want[i], "TWcenter"));
        EXPECT_NEAR(num(got[i], "TEMobs"), num(want[i], "TEMobs"), 1e-5 * std::abs(num(want[i], "TEMobs")));
        EXPECT_NEAR(num(got[i], "TEMerr"), num(want[i], "TEMerr"), 0.02);
    }
}

TEST_F(Kaspero, NewFromTheMenuAsksForTheFile) {
    const int rc = run({}, "file-cancel\n");  // no file at start: the program ends
    EXPECT_NE(rc, 0);
    const int rc2 = run({avg().string()}, std::string("dialog 101 exit 1084\nmenu 40001\nfile \"") + avg().string() +
                                              "\"\n" + kBuild);
    EXPECT_TRUE(rc2 == 0 || rc2 == 2) << rc2;
    EXPECT_EQ(table(ivx()).size(), 60u);  // three soundings of twenty windows
    EXPECT_NE(records().find("New model build aborted."), std::string::npos);
}

TEST_F(Kaspero, InvertRunsTheEngineAndReadsItsResults) {
    const int rc = run({avg().string()}, std::string(kBuild) + "menu 40003\n");
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    ASSERT_TRUE(fs::exists(dir_ / "line10_inloop.m1d"));
    const auto rows = table(ivx());
    ASSERT_EQ(rows.size(), 60u);
    int calc = 0;
    for (const auto& r : rows) calc += r.at("TEMcalc").empty() ? 0 : 1;
    EXPECT_GT(calc, 50);
    EXPECT_EQ(records().find("OS command"), std::string::npos);
}

TEST_F(Kaspero, FailingEngineIsReportedAndTheFilesStay) {
    const fs::path exe = with_fake_engine();
    ASSERT_TRUE(fs::exists(exe));
    run({avg().string()}, kBuild, exe);
    const std::string before = read(ivx());
    ASSERT_FALSE(before.empty());
    run({ivx().string()}, std::string(kAfterRead) + "menu 40003\n", exe);
    EXPECT_EQ(read(ivx()), before);
    EXPECT_FALSE(fs::exists(dir_ / "line10_inloop.m1d"));
    const std::string rec = records();
    EXPECT_NE(rec.find("OS command \"braxenol " + ivx().string() + "\""), std::string::npos) << rec;
    EXPECT_NE(rec.find("ended with exit status = 7"), std::string::npos) << rec;
    // One argument, the path as it is, and none of the scripted-run variables.
    const std::string seen = read(root_ / "engine.txt");
    EXPECT_EQ(seen, "1\n" + ivx().string() + "\n");
}

TEST_F(Kaspero, MissingEngineGivesTheOperatingSystemError) {
    const fs::path exe = with_fake_engine();
    fs::remove(exe.parent_path() / "braxenol");
    // An engine in the current folder must not be taken either.
    fs::copy_file(exe.parent_path() / "kaspero", root_ / "braxenol");
    run({avg().string()}, kBuild, exe);
    const std::string before = read(ivx());
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", ("/nonexistent::.:" + exe.parent_path().string() + "/none").c_str(), 1);
    run({ivx().string()}, std::string(kAfterRead) + "menu 40003\n", exe);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(read(ivx()), before);
    EXPECT_NE(records().find("generated an operating-system error = 2"), std::string::npos) << records();
}

TEST_F(Kaspero, AutoSkipIsWrittenAndKeptByARead) {
    run({avg().string()}, std::string(kBuild) + "menu 40007\ndialog 104 exit 1090 1085=3 1087=0 1088=0 1089=0\n");
    auto rows = table(ivx());
    ASSERT_EQ(rows.size(), 60u);
    for (const auto& r : rows) {
        const double err = num(r, "TEMerr");
        const bool early = num(r, "TWcenter") < 0.015;  // windows 1 and 2
        EXPECT_EQ(err >= 1000.0, early) << r.at("Station") << " " << r.at("TWcenter");
    }
    // Open and save under another name: the flags come through the read.
    const fs::path copy = dir_ / "copy.ivx";
    run({ivx().string()}, std::string(kAfterRead) + "menu 40008\nfile \"" + copy.string() + "\"\n");
    const auto again = table(copy);
    ASSERT_EQ(again.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(again[i].at("TEMerr"), rows[i].at("TEMerr")) << i;
}

// The small loop read at 25 and 250 Hz: never one sounding of interleaved
// windows; by default a control file per frequency, named after it, each
// with its own frequency, ramp and windows; or the one frequency chosen.
TEST_F(Kaspero, TwoBaseFrequenciesGiveAControlFileEach) {
    for (const char* ext : {".avg", ".mde", ".stn"})
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / (std::string("loop20_line5") + ext),
                      dir_ / (std::string("loop20_line5") + ext));
    const fs::path data = dir_ / "loop20_line5.avg";
    const fs::path f25 = dir_ / "loop20_line5_25Hz.ivx", f250 = dir_ / "loop20_line5_250Hz.ivx";
    int rc = run({data.string()}, "dialog 101 exit 1090\ndialog 111 exit 1090\ndialog 108 exit 1090\n"
                                  "dialog 108 exit 1090\n");
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    struct set {
        fs::path file;
        const char* freq;
        double first, last;  // window centres, ms
    };
    for (const set& f : {set{f25, "TxFreq=25,TxRamp=3\n", 0.05, 8.0}, set{f250, "TxFreq=250,TxRamp=3\n", 0.005, 0.8}}) {
        SCOPED_TRACE(f.file.filename().string());
        const std::string text = read(f.file);
        EXPECT_NE(text.find(f.freq), std::string::npos);
        EXPECT_NE(text.find("XTxLength=20,YTxLength=20"), std::string::npos);
        const auto rows = table(f.file);
        ASSERT_EQ(rows.size(), 5u * 16u);
        for (const auto& r : rows) {
            EXPECT_GE(num(r, "TWcenter"), 0.999 * f.first);
            EXPECT_LE(num(r, "TWcenter"), 1.001 * f.last);
        }
    }
    const std::string log = read(root_ / "kaspero.log");
    for (const char* line : {"  25 Hz, ramp 3 us: 5 soundings -> loop20_line5_25Hz.ivx",
                             "  250 Hz, ramp 3 us: 5 soundings -> loop20_line5_250Hz.ivx"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(dir_ / "loop20_line5.ivx"));

    // Only 250 Hz (the third entry: after "each" and 25 Hz).
    fs::remove(f25);
    fs::remove(f250);
    rc = run({data.string()}, "dialog 101 exit 1090\ndialog 111 exit 1090 1002=3\ndialog 108 exit 1090\n");
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    EXPECT_FALSE(fs::exists(f25));
    EXPECT_EQ(table(f250).size(), 5u * 16u);
    // Cancel: nothing is built, and the run says so with its status.
    fs::remove(f250);
    rc = run({data.string()}, "dialog 101 exit 1090\ndialog 111 exit 1084\nmenu 40005\n");
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(fs::exists(f25) || fs::exists(f250));
}

// A fixed-loop AMIRA file around loop 1: the control file's transmitter is
// the soundings' loop, so its rows are written.
TEST_F(Kaspero, FixedLoopFileWritesItsSoundings) {
    for (const char* ext : {".tem", ".chn"})
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "tests" / "data" / "front_end" / (std::string("fixed_loop") + ext),
                      dir_ / (std::string("fixed_loop") + ext));
    const int rc = run({(dir_ / "fixed_loop.tem").string()}, kBuild);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    const std::string text = read(dir_ / "fixed_loop.ivx");
    EXPECT_NE(text.find("TxStn=1,"), std::string::npos) << text.substr(0, 800);
    const auto rows = table(dir_ / "fixed_loop.ivx");
    ASSERT_EQ(rows.size(), 3u * 20u);
    for (const auto& r : rows) EXPECT_EQ(num(r, "TxStn"), 1.0);
}

// A build that would write no sounding (in-loop data declared a fixed loop
// in the survey dialog: no sounding belongs to the namelist's loop) is an
// error, writes nothing and ends the run with status 1.
TEST_F(Kaspero, ABuildWithoutSoundingsIsAnError) {
    const int rc = run({avg().string()},
                       "dialog 101 exit 1090\nset 108 1008=1\nchanged 1008 108\ndialog 108 exit 1090\nmenu 40005\n");
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(fs::exists(ivx()));
    const std::string rec = records();
    EXPECT_NE(rec.find("ERROR: No sounding to write to line10_inloop.ivx"), std::string::npos) << rec;
    EXPECT_NE(rec.find("New model build aborted."), std::string::npos);
}

// &New beside a control file that holds results keeps that file as
// line10_inloop.$.ivx, and a second &New keeps the first new one too.
TEST_F(Kaspero, NewKeepsTheControlFileThatWasThere) {
    std::ofstream(ivx()) << "results of an earlier inversion\n";
    run({avg().string()}, kBuild);
    EXPECT_EQ(read(dir_ / "line10_inloop.$.ivx"), "results of an earlier inversion\n");
    const std::string first = read(ivx());
    EXPECT_EQ(table(ivx()).size(), 60u);
    run({avg().string()}, kBuild);
    EXPECT_EQ(read(dir_ / "line10_inloop.$.ivx"), "results of an earlier inversion\n");
    EXPECT_TRUE(fs::exists(dir_ / "line10_inloop.$2.ivx"));
    EXPECT_NE(read(root_ / "kaspero.log").find("The line10_inloop.ivx that was there is kept as line10_inloop.$"),
              std::string::npos);
}

// Values come back with the digits the data gave them: a 1.11 us ramp is
// written 1.11, not the 1.1 the survey dialog once showed.
TEST_F(Kaspero, RampKeepsItsDigits) {
    std::string text = read(avg());
    for (std::size_t at; (at = text.find("$Tx.Ramp=20 usec")) != std::string::npos;)
        text.replace(at, 16, "$Tx.Ramp=1.11 usec");
    std::ofstream(avg(), std::ios::trunc) << text;
    run({avg().string()}, kBuild);
    EXPECT_NE(read(ivx()).find("TxRamp=1.11\n"), std::string::npos) << read(ivx()).substr(0, 700);
}

// The transmitter's base frequency and the coil's area keep the digits the
// data give them: 16.6667 Hz and a 12.5 m coil's 156.25 m^2 (every value of
// the run depends on them), not the 16.67 and 156.2 of four digits.
TEST_F(Kaspero, FrequencyAndCoilAreaKeepTheirDigits) {
    const auto edit = [](const fs::path& p, const std::vector<std::pair<std::string, std::string>>& swaps) {
        std::string text = read(p);
        for (const auto& [from, to] : swaps)
            for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
        std::ofstream(p, std::ios::trunc) << text;
    };
    edit(avg(), {{"$Tx.Freq=25 hertz", "$Tx.Freq=16.6667 hertz"}, {"$Rx.AreaZ=100", "$Rx.AreaZ=156.25"}});
    edit(dir_ / "line10_inloop.mde", {{"$Tx.Freq = 25", "$Tx.Freq = 16.6667"}, {"$Rx.Area = 100", "$Rx.Area = 156.25"}});
    run({avg().string()}, kBuild);
    const std::string text = read(ivx());
    EXPECT_NE(text.find("TxFreq=16.6667,"), std::string::npos) << text.substr(0, 900);
    EXPECT_NE(text.find("RxArea=156.25\n"), std::string::npos) << text.substr(0, 900);
}

// A station listed twice in the station file, at two places: the place
// listed first is used, and a warning names the station, both lines and
// which one is used.
TEST_F(Kaspero, AStationListedTwiceIsNamedWithThePlaceUsed) {
    const std::string stn = read(dir_ / "line10_inloop.stn");
    const std::string again = "200.0, 5150.0, 10050.0, 260.0\n";
    const auto second = stn.find("200.0,");
    const struct {
        std::string text;
        const char* said;
        double east, north;
    } cases[] = {
        {stn + again,
         "WARNING: Station 200.00 is listed twice in line10_inloop.stn, on lines 3 and 5: "
         "line 3's point (5100.00 E, 10000.00 N) is used, line 5's point (5150.00 E, 10050.00 N) is dropped.",
         5100.0, 10000.0},
        {stn.substr(0, second) + again + stn.substr(second),
         "WARNING: Station 200.00 is listed twice in line10_inloop.stn, on lines 3 and 4: "
         "line 3's point (5150.00 E, 10050.00 N) is used, line 4's point (5100.00 E, 10000.00 N) is dropped.",
         5150.0, 10050.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::ofstream(dir_ / "line10_inloop.stn", std::ios::trunc) << c.text;
        std::error_code ec;
        fs::remove(ivx(), ec);
        fs::remove(root_ / "rec.txt", ec);
        run({avg().string()}, kBuild);
        EXPECT_NE(records().find(c.said), std::string::npos) << records();
        int seen = 0;
        for (const auto& r : table(ivx())) {
            if (num(r, "Station") != 200.0) continue;
            ++seen;
            EXPECT_EQ(num(r, "East"), c.east);
            EXPECT_EQ(num(r, "North"), c.north);
        }
        EXPECT_GT(seen, 0);
    }
}

// The windows of the control file are the windows measured, whatever the
// centre column of the data holds: the engine rebuilds each window's begin
// and end from its centre and width, taking the centre as their geometric
// mean, and gets the data's begin and end back also where the data's
// centres are the arithmetic ones (as many instruments write them).
TEST_F(Kaspero, WindowsAreTheMeasuredOnesWhateverTheCentreColumnHolds) {
    std::vector<std::pair<double, double>> ends;  // of the first reading's windows
    std::string text;
    bool data = false;
    for (const std::string& line : program_files::lines_of(avg())) {
        auto f = program_files::split(line);
        if (line.rfind("TWin.Index", 0) == 0) {
            data = true;
        } else if (line.empty() || line[0] == '$' || line[0] == '\\' || !std::isdigit(static_cast<unsigned char>(line[1]))) {
            data = false;
        } else if (data && f.size() > 3) {
            const double beg = std::stod(f[2]), end = std::stod(f[3]);
            if (ends.size() < 20) ends.emplace_back(beg, end);
            char centre[32];
            std::snprintf(centre, sizeof centre, "%.5E", 0.5 * (beg + end));
            f[1] = centre;
            std::string joined;
            for (std::size_t k = 0; k < f.size(); ++k) joined += (k ? "," : "") + f[k];
            text += joined + "\n";
            continue;
        }
        text += line + "\n";
    }
    ASSERT_EQ(ends.size(), 20u);
    std::ofstream(avg(), std::ios::trunc) << text;
    run({avg().string()}, kBuild);
    const auto rows = table(ivx());
    ASSERT_EQ(rows.size(), 60u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const double c = num(rows[i], "TWcenter"), w = num(rows[i], "TWwidth");
        const double b = std::sqrt(c * c + 0.25 * w * w) - 0.5 * w;
        const auto& [beg, end] = ends[i % 20];
        // Within the control file's digits (four or five significant ones);
        // arithmetic centres taken as geometric moved them by 0.8 %.
        EXPECT_NEAR(b, beg, 1.5e-3 * beg);
        EXPECT_NEAR(b + w, end, 1.5e-3 * end);
    }
}

// A station file longer than 2,048 points is read whole: a sounding at
// station 2,500, past a bend of the line, is placed where the file puts it.
TEST_F(Kaspero, LongStationFilesPlaceEverySounding) {
    std::string text = read(avg());
    for (std::size_t at; (at = text.find("VkrStn=300.000")) != std::string::npos;)
        text.replace(at, 14, "VkrStn=2500.000");
    std::ofstream(avg(), std::ios::trunc) << text;
    {
        std::ofstream stn(dir_ / "line10_inloop.stn", std::ios::trunc);
        stn << "Station,Easting,Northing,Elevation\n";
        for (int i = 1; i <= 3000; ++i)
            stn << i << "," << (i <= 2100 ? 5000 : 5000 + 10 * (i - 2100)) << ","
                << (i <= 2100 ? 10000 + 10 * i : 31000) << ",250\n";
    }
    const int rc = run({avg().string()}, std::string(kBuild) + "menu 40005\n");
    EXPECT_EQ(rc, 0);
    bool seen = false;
    for (const auto& r : table(ivx())) {
        if (num(r, "Station") != 2500.0) continue;
        seen = true;
        EXPECT_EQ(num(r, "East"), 9000.0);
        EXPECT_EQ(num(r, "North"), 31000.0);
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(records().find("More than"), std::string::npos);
}

// An inversion that gives no results of its own is said on standard error
// with the engine's status or what is wrong with its results, the run ends
// with status 1, and nothing an earlier run left beside the control file is
// read back as this run's: an engine that fails, one that cannot be found,
// one that ends with 0 but writes nothing, one that leaves models that
// cannot be read.
TEST_F(Kaspero, AFailedInversionEndsTheRunWithStatusOneAndShowsNoOlderResults) {
    const struct {
        const char* what;
        const char* engine;  // empty: none to be found
        const char* said;
        bool fresh;  // its results are this run's (and are read, to no avail)
    } cases[] = {
        {"fails", "echo 'BRAXENOL.ERROR' > \"${1%.ivx}.err\"\nexit 3\n", "braxenol ended with exit status 3", false},
        {"is missing", "", "braxenol could not be run: No such file or directory", false},
        {"writes nothing", "exit 0\n", "the engine ended with status 0 but wrote no new line10_inloop.ivx", false},
        {"writes no models", "touch \"$1\"\necho junk > \"${1%.ivx}.m1d\"\nexit 0\n",
         "no model could be read back from line10_inloop.m1d", true},
    };
    ASSERT_EQ(run({avg().string()}, std::string(kBuild) + "menu 40003\nidle\nmenu 40005\n"), 0);
    const std::string m1d = read(dir_ / "line10_inloop.m1d");
    ASSERT_FALSE(m1d.empty());
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path exe = with_engine(c.engine);
        if (std::string(c.engine).empty()) {
            fs::remove(exe.parent_path() / "braxenol");
            setenv("PATH", "/nonexistent", 1);
        }
        // The earlier run's models are read with the control file, once.
        ::testing::internal::CaptureStderr();
        const int rc = run({ivx().string()}, std::string(kAfterRead) + "menu 40003\nidle\nmenu 40005\n", exe);
        const std::string err = ::testing::internal::GetCapturedStderr();
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(rc, 1);
        EXPECT_NE(err.find("kaspero: The inversion of " + ivx().string() + " failed: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("No results of this run are shown."), std::string::npos) << err;
        if (std::string(c.what) == "fails") {
            EXPECT_NE(err.find("The engine's messages are in " + (dir_ / "line10_inloop.err").string()), std::string::npos)
                << err;
        }
        const std::string log = read(root_ / "kaspero.log");
        const auto ran = log.find("Running ");
        ASSERT_NE(ran, std::string::npos) << log;
        if (!c.fresh) {
            EXPECT_EQ(log.find("Reading layered-model parameters from", ran), std::string::npos) << log.substr(ran);
        }
        std::error_code ec;
        fs::remove(dir_ / "line10_inloop.err", ec);
        std::ofstream(dir_ / "line10_inloop.m1d", std::ios::trunc) << m1d;
    }
}

// An engine ended by a signal is reported with the signal's number.
TEST_F(Kaspero, EngineEndedByASignalIsReportedWithItsNumber) {
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(program(), bin / "kaspero");
    std::ofstream(bin / "braxenol") << "#!/bin/sh\nkill -TERM $$\n";
    fs::permissions(bin / "braxenol", fs::perms::owner_all);
    run({avg().string()}, kBuild, bin / "kaspero");
    run({ivx().string()}, std::string(kAfterRead) + "menu 40003\n", bin / "kaspero");
    EXPECT_NE(records().find("ended by signal = 15"), std::string::npos) << records();
}

TEST_F(Kaspero, CancelOrCloseAtAnyDialogLeavesTheInputs) {
    const std::vector<std::string> scripts{
        "dialog 101 exit 1084\n",                       // Cancel in the line dialog
        "dialog 101 exit close\n",                      // its frame
        "dialog 101 exit 1090\ndialog 108 exit 1084\n",  // Cancel in the survey dialog
        "dialog 101 exit 1090\ndialog 108 exit close\n",
        "dialog 101 exit 1090\nclose\n",  // the main window closed while the survey dialog is up
        "dialog 101 exit 1084\nmenu 40007\n",  // Auto Skip after a failed build
    };
    std::vector<std::string> original;
    for (const auto& f : kInputs) original.push_back(read(dir_ / f));
    for (const auto& s : scripts) {
        SCOPED_TRACE(s);
        run({avg().string()}, s);
        for (size_t i = 0; i < kInputs.size(); ++i) EXPECT_EQ(read(dir_ / kInputs[i]), original[i]) << kInputs[i];
        EXPECT_FALSE(fs::exists(ivx()));
        std::error_code ec;
        fs::remove(ivx(), ec);
    }
}


// The field data built and inverted: the control file and its model file
// (three models) as the engine leaves them.
class KasperoResults : public Kaspero {
protected:
    void SetUp() override {
        Kaspero::SetUp();
        ASSERT_EQ(run({avg().string()}, std::string(kBuild) + "menu 40003\nidle\nmenu 40005\n"), 0);
        ivx0_ = read(ivx());
        m1d0_ = read(m1d());
        ASSERT_GE(table(m1d()).size(), 3u * 3u);  // a surface row and the layers of each
    }
    fs::path m1d() const { return dir_ / "line10_inloop.m1d"; }
    // Runs Kaspero with fresh records.
    int again(const std::vector<std::string>& args, const std::string& script) {
        std::error_code ec;
        fs::remove(root_ / "rec.txt", ec);
        return run(args, script);
    }
    std::string log() const { return read(root_ / "kaspero.log"); }
    std::string ivx0_, m1d0_;
};

// A control file that cannot be read: Open leaves the soundings held before
// (a later Save writes them, with their models); with none held before,
// Save is greyed and neither file is replaced by an empty one.
TEST_F(KasperoResults, AFailedOpenKeepsWhatWasHeldAndNothingHeldIsNeverSaved) {
    const fs::path bad = dir_ / "bad.ivx", copy = dir_ / "copy.ivx";
    std::ofstream(bad) << "not a control file\n";

    again({bad.string()}, "menu 40008\nfile \"" + ivx().string() + "\"\nmenu 40005\n");
    EXPECT_TRUE(read(ivx()) == ivx0_);
    EXPECT_TRUE(read(m1d()) == m1d0_);
    EXPECT_NE(records().find("skipped"), std::string::npos) << records();
    // One box names the file and says what is held.
    EXPECT_NE(records().find("1 problem reading " + bad.string() + ":"), std::string::npos) << records();
    EXPECT_NE(records().find("No soundings are loaded."), std::string::npos) << records();

    again({ivx().string()}, std::string(kAfterRead) + "menu 40002\nfile \"" + bad.string() + "\"\n" + kAfterRead +
                                "menu 40008\nfile \"" + copy.string() + "\"\nmenu 40005\n");
    EXPECT_NE(log().find("Could not open bad.ivx: the soundings of line10_inloop.ivx are kept."), std::string::npos)
        << log();
    EXPECT_NE(records().find("The soundings held before are kept."), std::string::npos) << records();
    ASSERT_EQ(table(copy).size(), table(ivx()).size());
    EXPECT_EQ(table(copy), table(ivx()));
    EXPECT_EQ(table(dir_ / "copy.m1d"), table(m1d()));
}

// Save writes the model file beside the control file it is given: one that
// holds other models than the soundings' (those of an earlier inversion
// after a new build, another line's under another name) is kept as
// base.$.m1d first; the one the soundings' models came from is rewritten.
TEST_F(KasperoResults, SaveKeepsAModelFileThatHoldsOtherModels) {
    // A new build from the data holds no models: the engine's are kept.
    again({avg().string()}, std::string(kBuild) + "idle\nmenu 40008\nfile \"" + ivx().string() + "\"\nmenu 40005\n");
    EXPECT_TRUE(read(dir_ / "line10_inloop.$.m1d") == m1d0_);
    EXPECT_EQ(table(m1d()).size(), 3u);  // the surface rows of soundings without models
    EXPECT_NE(log().find("The line10_inloop.m1d that was there is kept as line10_inloop.$.m1d"), std::string::npos);

    // Back to the inverted files; the models read, saved under another
    // name whose model file holds something else, then under their own.
    std::ofstream(ivx(), std::ios::trunc) << ivx0_;
    std::ofstream(m1d(), std::ios::trunc) << m1d0_;
    std::ofstream(dir_ / "other.m1d") << "models of another line\n";
    const fs::path other = dir_ / "other.ivx";
    again({ivx().string()}, std::string(kAfterRead) + "menu 40008\nfile \"" + other.string() + "\"\nmenu 40005\n");
    EXPECT_EQ(read(dir_ / "other.$.m1d"), "models of another line\n");
    EXPECT_EQ(table(dir_ / "other.m1d"), table(m1d()));
    fs::remove(dir_ / "line10_inloop.$.m1d");
    again({ivx().string()}, std::string(kAfterRead) + "menu 40008\nfile \"" + ivx().string() + "\"\nmenu 40005\n");
    EXPECT_FALSE(fs::exists(dir_ / "line10_inloop.$.m1d"));
    EXPECT_EQ(table(m1d()), program_files::table(dir_ / "other.m1d"));
}

// Soundings edited but not written (Auto Skip on a control file that may
// not be replaced): Open and New ask first, as Exit does. Cancel stays with
// the edits; No goes on.
TEST_F(KasperoResults, OpenAndNewOverUnsavedEditsAsk) {
    const fs::path other = dir_ / "other.ivx";
    fs::copy_file(ivx(), other);
    fs::permissions(ivx(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string edit = std::string(kAfterRead) + "menu 40007\ndialog 104 exit 1090 1085=3\nbox ok\nidle\n";
    const std::string question = "Should line10_inloop.ivx be saved?";
    again({ivx().string()}, edit + "menu 40002\nbox cancel\nidle\nmenu 40001\nbox cancel\nidle\nmenu 40002\nbox no\n"
                                   "file \"" + other.string() + "\"\n" + kAfterRead + "menu 40005\n");
    std::vector<std::string> asked;
    for (const auto& line : program_files::lines_of(root_ / "rec.txt"))
        if (line.rfind("box\t", 0) == 0 && line.find(question) != std::string::npos) asked.push_back(line);
    ASSERT_EQ(asked.size(), 3u) << records();
    for (const auto& [i, answer] : {std::pair{0, "\t0\t"}, std::pair{1, "\t0\t"}, std::pair{2, "\t2\t"}})
        EXPECT_NE(asked[static_cast<std::size_t>(i)].find(answer), std::string::npos) << asked[static_cast<std::size_t>(i)];
    EXPECT_NE(log().find("Read other.ivx: 3 soundings"), std::string::npos) << log();
    EXPECT_TRUE(read(ivx()) == ivx0_);
    fs::permissions(ivx(), fs::perms::owner_all);
}

// Braxenol started on its own (no script, headless), its output in
// engine.out; the process id.
pid_t start_engine(const fs::path& ivx, const fs::path& out) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TEM_KIT_", 0) != 0 && std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = (fs::path(TEM_BINARY_DIR) / "programs" / "braxenol").string(), arg = ivx.string();
    char* argv[] = {exe.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// While Braxenol inverts a control file: Kaspero's New does not replace it
// (the engine holds its lock), and when the file is changed all the same
// (by a program that does not ask for the lock), the engine says so and
// writes none of its results over it.
TEST_F(KasperoResults, NewLeavesAFileAnEngineInvertsAndTheEngineLeavesAChangedOne) {
    const fs::path log = dir_ / "line10_inloop.log";
    fs::remove(log);
    const pid_t engine = start_engine(ivx(), root_ / "engine.out");
    ASSERT_GT(engine, 0);
    // The engine writes its log once it holds the lock and reads the file.
    int status = 0;
    bool running = true;
    for (int i = 0; i < 20000 && !fs::exists(log); ++i) {
        if (::waitpid(engine, &status, WNOHANG) == engine) {
            running = false;
            break;
        }
        ::usleep(100);
    }
    ASSERT_TRUE(running) << read(root_ / "engine.out");
    ::kill(engine, SIGSTOP);

    const int rc = again({avg().string()}, std::string(kBuild) + "menu 40005\n");
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(read(ivx()) == ivx0_);
    EXPECT_FALSE(fs::exists(dir_ / "line10_inloop.$.ivx"));
    EXPECT_NE(records().find("is being inverted by another run"), std::string::npos) << records();

    // Another program writes the file meanwhile.
    const std::string changed = ivx0_ + "\n";
    std::ofstream(dir_ / "new.tmp") << changed;
    fs::rename(dir_ / "new.tmp", ivx());
    ::kill(engine, SIGCONT);
    ASSERT_EQ(::waitpid(engine, &status, 0), engine);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(read(ivx()) == changed);
    EXPECT_TRUE(read(m1d()) == m1d0_);
    EXPECT_NE(read(dir_ / "line10_inloop.err").find("was changed while it was being inverted"), std::string::npos)
        << read(dir_ / "line10_inloop.err");
}

// A fixed-loop line whose coil is given as 1 m^2 or as 1000 m^2 (every value
// 1000 times smaller in the second): the same data, so the same errors. The
// reading repeated at station 100 with errors of 2 and 4 % (same values)
// has the inverse-variance mean of the squared errors, (2^2/2^2 + 4^2/4^2) /
// (1/2^2 + 1/4^2) = 6.4, an error of 2.53 %; station 300's single reading
// keeps its 2 %. The loop is given only in the .mde and the
// receivers' places only in the .stn.
TEST_F(Kaspero, ErrorsDoNotDependOnTheCoilArea) {
    const auto line = [](double area) {
        std::string text = "$ Survey.Array = FXL\n$ Unit.Length = m\n$ Unit.Time = msec\n$ Unit.dBdt = uV/A\n";
        const double r = std::pow(800.0, 1.0 / 19.0);
        const struct {
            int station;
            double percent;
        } readings[] = {{100, 2.0}, {100, 4.0}, {300, 2.0}};
        for (const auto& g : readings) {
            char head[400];
            std::snprintf(head, sizeof head,
                          "\n$Tx.VkrStn=1.000\n$Tx.Freq=25 hertz\n$Tx.Amp=1 amp\n$Tx.Ramp=20 usec\n$Rx.VkrStn=%d.000\n"
                          "$Rx.AreaZ=%g\n$Rx.Cmp=Hz\nTWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.%%Err,dBdt.Wgt\n",
                          g.station, area);
            text += head;
            for (int k = 0; k < 20; ++k) {
                const double t = 0.01 * std::pow(r, k);
                char row[200];
                std::snprintf(row, sizeof row, "%d, %.5E, %.5E, %.5E, %.5E, %.1f, 1.0\n", k + 1, t, t / std::sqrt(r),
                              t * std::sqrt(r), 100.0 * std::pow(t / 0.01, -1.5), g.percent);
                text += row;
            }
        }
        return text;
    };
    std::ofstream(dir_ / "fxl.mde") << "$Survey.Array = FXL\n$Line.Name = \"7\"\n$Tx.Center = 5100,10150\n"
                                       "$Tx.Length = 200,100 m\n$Tx.Freq = 25\n";
    std::ofstream(dir_ / "fxl.stn") << "Station, Easting, Northing, Elevation\n100, 5100, 10100, 250\n"
                                       "300, 5300, 10100, 240\n";
    std::vector<std::vector<row>> built;
    for (const double area : {1.0, 1000.0}) {
        SCOPED_TRACE(area);
        std::ofstream(dir_ / "fxl.avg", std::ios::trunc) << line(area);
        std::error_code ec;
        fs::remove(dir_ / "fxl.ivx", ec);
        fs::remove(dir_ / "fxl.$.ivx", ec);
        run({(dir_ / "fxl.avg").string()}, std::string(kBuild) + "menu 40005\n");
        const std::string text = read(dir_ / "fxl.ivx");
        EXPECT_NE(text.find("SurveyType='Fixed-Loop'"), std::string::npos) << text.substr(0, 900);
        EXPECT_NE(text.find("XTxLength=200,YTxLength=100"), std::string::npos) << text.substr(0, 900);
        EXPECT_NE(text.find("XTxCenter=5100,YTxCenter=10150"), std::string::npos) << text.substr(0, 900);
        built.push_back(table(dir_ / "fxl.ivx"));
        ASSERT_EQ(built.back().size(), 40u);
        for (const auto& r : built.back()) {
            const bool repeated = num(r, "Station") == 100.0;
            EXPECT_NEAR(num(r, "TEMerr"), repeated ? std::sqrt(6.4) : 2.0, 0.006)
                << r.at("Station") << " " << r.at("TWcenter");
            EXPECT_EQ(num(r, "East"), repeated ? 5100.0 : 5300.0);
            EXPECT_EQ(num(r, "North"), 10100.0);
        }
    }
    ASSERT_EQ(built.size(), 2u);
    for (std::size_t i = 0; i < built[0].size(); ++i) {
        EXPECT_EQ(built[0][i].at("TEMerr"), built[1][i].at("TEMerr")) << i;
        EXPECT_NEAR(num(built[0][i], "TEMobs"), 1000.0 * num(built[1][i], "TEMobs"), 1e-5 * num(built[0][i], "TEMobs"))
            << i;
    }
}
}  // namespace
