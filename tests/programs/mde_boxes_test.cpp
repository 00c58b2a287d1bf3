// The bundled field data with a survey information file (.mde) that holds
// bad records, run through Kaspero's New and Veltris's Open as their own
// processes on the headless kit: one box for the file, naming it (the one
// chosen when none lies beside the data), showing its first problems,
// counting the rest, with the one button whose effect it says; the records
// that read are used and every problem is in the error file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

// Six survey records whose values do not read, after the good ones: each
// keeps what the records before it gave.
const char* const kBadRecords =
    "$Tx.Freq = abc\n$Rx.Area = x\n$Tx.Amp = q\n$Line.Azimuth = N95E\n$Stn.Inc = 1:2\n$Tx.Turns = many\n";

struct box_record {
    std::string title, text, buttons;
};

// The boxes of a record file ("box", count, title, text, buttons, how),
// the box's line breaks recorded as blanks.
std::vector<box_record> boxes_of(const std::string& records) {
    std::vector<box_record> out;
    std::istringstream in(records);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("box\t", 0) != 0) continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() >= 5) out.push_back({f[2], f[3], f[4]});
    }
    return out;
}

class BadSurveyFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "mde_boxes.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        for (const char* f : {"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"})
            fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir_ / f);
        std::ofstream(dir_ / "line10_inloop.mde", std::ios::app) << kBadRecords;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int run(const std::string& program, const std::vector<std::string>& args, const std::string& script) {
        std::vector<std::string> argv = {(fs::path(TEM_BINARY_DIR) / "programs" / program).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return program_files::run_scripted(argv, script, dir_, dir_ / "run.kit", dir_ / "rec.txt");
    }
    std::vector<box_record> boxes() const { return boxes_of(read(dir_ / "rec.txt")); }
    // The one box of the survey file: its problems in full, then the count.
    void expect_one_box(const fs::path& mde, const std::string& sOutcome, const std::string& program) const {
        const std::vector<box_record> b = boxes();
        ASSERT_EQ(b.size(), 1u) << read(dir_ / "rec.txt");
        EXPECT_EQ(b[0].title, "ERROR");
        EXPECT_EQ(b[0].buttons, "1") << "OK alone: nothing in the box ends the run";
        const std::string& t = b[0].text;
        EXPECT_EQ(t.rfind("6 problems reading " + mde.string() + ":  ERROR reading real*4 Tx.Freq value from abc "
                          "Record number 10 $Tx.Freq = abc  ERROR reading real*4 Rx.Area[1] value from x",
                          0),
                  0u)
            << t;
        EXPECT_EQ(t.find("Line.Azimuth"), std::string::npos) << "only the first three in full: " << t;
        EXPECT_NE(t.find("  ... and 3 more, all of them in the log and the error file " + (dir_ / program).string() +
                         ".err."),
                  std::string::npos)
            << t;
        EXPECT_TRUE(t.ends_with("  " + sOutcome)) << t;
        const std::string err = read(dir_ / (program + ".err"));
        for (const char* z : {"$Tx.Freq = abc", "$Rx.Area = x", "$Tx.Amp = q", "$Line.Azimuth = N95E",
                              "$Stn.Inc = 1:2", "$Tx.Turns = many"})
            EXPECT_NE(err.find(z), std::string::npos) << z;
    }
    fs::path dir_;
};

constexpr const char* kBuild = "dialog 101 exit 1090\ndialog 108 exit 1090\n";

// Kaspero's New: the control file is built with the records that read (the
// base frequency of 25 Hz the file gave before its bad one).
TEST_F(BadSurveyFile, KasperoNewShowsOneBoxAndBuildsTheControlFile) {
    const int rc = run("kaspero", {(dir_ / "line10_inloop.avg").string()}, std::string("box ok\n") + kBuild);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;  // 2: the script ran dry in the menu loop
    expect_one_box(dir_ / "line10_inloop.mde", "The records named are left out; the rest of line10_inloop.mde is used.",
                   "kaspero");
    const std::string ivx = read(dir_ / "line10_inloop.ivx");
    EXPECT_NE(ivx.find("TxFreq=25"), std::string::npos) << ivx.substr(0, 2000);
}

// Without a survey file beside the data, the one the user chooses is the
// file the box names.
TEST_F(BadSurveyFile, KasperoNamesTheSurveyFileChosenInTheSelector) {
    fs::rename(dir_ / "line10_inloop.mde", dir_ / "chosen.mde");
    const int rc = run("kaspero", {(dir_ / "line10_inloop.avg").string()},
                       "file " + (dir_ / "chosen.mde").string() + "\nbox ok\n" + kBuild);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    expect_one_box(dir_ / "chosen.mde", "The records named are left out; the rest of chosen.mde is used.", "kaspero");
}

// Veltris's Open: the data are loaded and the run ends as usual.
TEST_F(BadSurveyFile, VeltrisOpenShowsOneBoxAndLoadsTheData) {
    const int rc = run("veltris", {(dir_ / "line10_inloop.avg").string()},
                       "box ok\ndialog 103 exit 1009\nidle\nmenu 40011\n");
    EXPECT_EQ(rc, 0);
    expect_one_box(dir_ / "line10_inloop.mde", "The records named are left out; the rest of line10_inloop.mde is used.",
                   "veltris");
    EXPECT_NE(read(dir_ / "veltris.log").find("Project annotation and stn # scaling read from line10_inloop.mde"),
              std::string::npos);
}

// The box's last line says what became of the records it names: a text
// longer than its record is cut and a value beyond its bounds brought into
// range (both still used), a value that does not read left out; in
// Kaspero's New and Veltris's Open alike.
TEST_F(BadSurveyFile, TheOutcomeSaysWhatBecameOfTheRecordsNamed) {
    const std::string base = read(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.mde");
    const std::string sLong = "$Line.Name = \"L10-North-Extension\"\n", sTurns = "$Tx.Turns = -5\n",
                      sBad = "$Tx.Freq = abc\n";
    const struct {
        const char* what;
        std::string added, outcome;
    } cases[] = {
        {"a long text", sLong, "The texts named are cut; the rest of line10_inloop.mde is used."},
        {"a value out of range", sTurns, "The values named are brought into range; the rest of line10_inloop.mde is used."},
        {"a value that does not read", sBad, "The records named are left out; the rest of line10_inloop.mde is used."},
        {"all three", sBad + sTurns + sLong,
         "The texts named are cut, the values named brought into range and the other records named left out; the rest "
         "of line10_inloop.mde is used."},
        {"a text cut and a record left out", sLong + sBad,
         "The texts named are cut and the other records named left out; the rest of line10_inloop.mde is used."},
    };
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::string script;
    } runs[] = {
        {"kaspero", {(dir_ / "line10_inloop.avg").string()}, std::string("box ok\n") + kBuild},
        {"veltris", {(dir_ / "line10_inloop.avg").string()}, "box ok\ndialog 103 exit 1009\nidle\nmenu 40011\n"},
    };
    for (const auto& r : runs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.program) + ", " + c.what);
            std::ofstream(dir_ / "line10_inloop.mde", std::ios::binary | std::ios::trunc) << base << c.added;
            fs::remove(dir_ / "line10_inloop.ivx");
            fs::remove(dir_ / "rec.txt");
            run(r.program, r.args, r.script);
            const std::vector<box_record> b = boxes();
            ASSERT_EQ(b.size(), 1u) << read(dir_ / "rec.txt");
            EXPECT_TRUE(b[0].text.ends_with("  " + c.outcome)) << b[0].text;
        }
    }
}

}  // namespace
