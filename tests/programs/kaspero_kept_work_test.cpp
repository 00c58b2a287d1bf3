// Kaspero keeps the user's work where a command fails or has nothing to
// do: a New on a bad data file leaves the soundings held (one box naming
// the file), the title names the program's version and the file really
// held, the survey dialog refuses what it cannot take by name and asks
// before replacing another control file, and a Save with nothing changed
// leaves both files byte for byte. Also Veltris: a save whose .mde update
// was declined is not asked about again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "front_end/kaspero.h"
#include "kit/kit.h"
#include "tests/programs/in_process_run.h"
#include "tests/programs/program_files.h"
#include "tests/support/front_end/reset_all.h"

namespace fs = std::filesystem;

namespace {

using program_files::num;
using program_files::read;
using program_files::table;

// The bundled field data built and inverted once: the control file, the
// engine's model file beside it, and the data they came from.
class KasperoKeptWork : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "kaspero_kept.XXXXXX").string();
        made_ = mkdtemp(tmpl.data());
        for (const char* ext : {".avg", ".mde", ".stn"})
            fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / (std::string("line10_inloop") + ext),
                          made_ / (std::string("line10_inloop") + ext));
        const int rc = program_files::run_scripted(
            {(fs::path(TEM_BINARY_DIR) / "programs" / "kaspero").string(), (made_ / "line10_inloop.avg").string()},
            "dialog 101 exit 1090\ndialog 108 exit 1090\nmenu 40003\nidle\nmenu 40005\n", made_, made_ / "made.kit",
            made_ / "made_rec.txt");
        ASSERT_EQ(rc, 0);
        ASSERT_FALSE(table(made_ / "line10_inloop.m1d").empty());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(made_, ec);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kaspero_kept_run.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        for (const char* ext : {".avg", ".mde", ".stn", ".ivx", ".m1d"})
            fs::copy_file(made_ / (std::string("line10_inloop") + ext), dir_ / (std::string("line10_inloop") + ext));
    }
    void TearDown() override {
        kit::script::reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Kaspero in this process on the headless kit, so that its window can
    // be looked at afterwards; its exit status.
    int run_here(const std::vector<std::string>& args, const std::string& script) {
        prg::set(prg::id::kaspero);
        log_file::reset();
        front_end::reset_all();
        return program_files::run_in_process([] { front_end::kaspero(); }, dir_, args, script);
    }
    static std::vector<kit::script::record> boxes(const std::string& sTitle) {
        std::vector<kit::script::record> out;
        for (const auto& r : kit::script::records_of("box"))
            if (r.title == sTitle) out.push_back(r);
        return out;
    }
    static std::string title() {
        const kit::window_info* w = kit::find_window(0);
        return w ? w->title : std::string("(no window)");
    }
    static std::string title_of(const std::string& sFile) {
        const auto& p = prg::current();
        return "KASPERO v" + p.sVersn + " updated " + p.sUpdate + (sFile.empty() ? "" : ", data from " + sFile);
    }
    std::string ivx() const { return (dir_ / "line10_inloop.ivx").string(); }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    static fs::path made_;
    fs::path dir_;
};

fs::path KasperoKeptWork::made_;

// Reading a control file clears the log area, which drops a menu command
// given meanwhile; a key press is taken instead.
constexpr const char* kAfterRead = "key x\n";

// A data file none of whose transients can be read (labels without the
// columns needed, window times that are not numbers).
constexpr const char* kUnreadableAvg =
    "$ Survey.Array = INL\n$Rx.VkrStn=100\n$Tx.Freq=25\n$Tx.Amp=1\n"
    "TWin.Index,Centre,TWin.Beg,TWin.End,Mag,dBdt.Err\n 1, 1.0E-2, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
    "$Rx.VkrStn=200\nTWin.Idx,Centre,TWin.Beg,TWin.End,Mag,dBdt.Err\n 1, 1.0E-2, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
    "$Rx.VkrStn=300\nTWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err\n"
    " 1, x, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n 2, y, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
    " 3, z, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n";

// The bundled data with five magnitudes that are not numbers.
std::string with_bad_magnitudes(std::string text) {
    for (const char* v : {"7.92000E+03", "4.83300E+03", "2.49424E+03", "1.34246E+03", "6.27220E+02"}) {
        const auto p = text.find(v);
        if (p != std::string::npos) text.replace(p, std::string(v).size(), "abc");
    }
    return text;
}

// &New on a bad data file, with a control file held: one box names the
// file, shows its first problems, counts the rest and says what follows
// (OK its only button). A build that fails keeps the soundings held, their
// file (a later Save writes them) and the title, and the run still ends
// with status 0; one that goes on leaves out what it could not read.
TEST_F(KasperoKeptWork, NewOnABadDataFileSaysSoInOneBoxAndAFailedOneKeepsTheSoundings) {
    const struct {
        const char* what;
        std::string text;
        const char* first;    // the box begins so
        const char* outcome;  // and ends so
        bool built;
    } cases[] = {
        {"unreadable", kUnreadableAvg, "9 problems reading ",
         "New model build aborted: AVG_Count.WARNING: found no TEM data. Found 1 lines and 0 TEM transients. The soundings of "
         "line10_inloop.ivx "
         "are kept.",
         false},
        {"five bad values", with_bad_magnitudes(read(made_ / "line10_inloop.avg")), "5 problems reading ",
         "The build goes on with what could be read; the log says what was done with each line.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(at("bad.avg"), std::ios::trunc) << c.text;
        for (const char* ext : {".mde", ".stn"})
            fs::copy_file(at(std::string("line10_inloop") + ext), at(std::string("bad") + ext),
                          fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::remove(at("bad.ivx"), ec);
        fs::remove(at("copy.ivx"), ec);
        const std::string script = std::string(kAfterRead) + "menu 40001\nfile \"" + at("bad.avg") + "\"\n" +
                                   (c.built ? "dialog 101 exit 1090\ndialog 108 exit 1090\n" : "") + "idle\nmenu 40008\nfile \"" +
                                   at("copy.ivx") + "\"\nidle\nmenu 40005\n";
        EXPECT_EQ(run_here({ivx()}, script), 0);
        const auto errors = boxes("ERROR");
        ASSERT_EQ(errors.size(), 1u) << "one box for the file, no box per line and no second box";
        const std::string& text = errors[0].text;
        EXPECT_EQ(text.rfind(c.first + at("bad.avg") + ":", 0), 0u) << text;
        EXPECT_EQ(errors[0].flags, kit::box_ok);
        EXPECT_NE(text.find("all of them in the log and the error file"), std::string::npos) << text;
        ASSERT_GE(text.size(), std::string(c.outcome).size());
        EXPECT_EQ(text.substr(text.size() - std::string(c.outcome).size()), c.outcome) << text;
        if (c.built) {
            EXPECT_EQ(table(at("copy.ivx")), table(at("bad.ivx")));
        } else {
            EXPECT_FALSE(fs::exists(at("bad.ivx")));
            // What was held is what Save writes, with its models.
            EXPECT_EQ(table(at("copy.ivx")), table(ivx()));
            EXPECT_EQ(table(at("copy.m1d")), table(at("line10_inloop.m1d")));
        }
    }
}

// The title says the program with its version and the control file whose
// soundings are held: none after a start on a file that cannot be read,
// the new name after a Save under it, the old one after a failed Open or
// New.
TEST_F(KasperoKeptWork, TheTitleNamesTheProgramAndTheFileHeld) {
    std::ofstream(at("bad.ivx")) << "not a control file\n";
    std::ofstream(at("bad.avg")) << kUnreadableAvg;
    const struct {
        const char* what;
        std::string start;
        std::string script;
        std::string file;  // in the title at the end; blank: none
    } cases[] = {
        {"a start on a bad file", at("bad.ivx"), "idle\nmenu 40005\n", ""},
        {"a start on a good one", ivx(), std::string(kAfterRead) + "menu 40005\n", "line10_inloop.ivx"},
        {"a Save under another name", ivx(),
         std::string(kAfterRead) + "menu 40008\nfile \"" + at("other.ivx") + "\"\nidle\nmenu 40005\n", "other.ivx"},
        {"an Open that fails", ivx(),
         std::string(kAfterRead) + "menu 40002\nfile \"" + at("bad.ivx") + "\"\n" + kAfterRead + "menu 40005\n",
         "line10_inloop.ivx"},
        {"a New that fails", ivx(),
         std::string(kAfterRead) + "menu 40001\nfile \"" + at("bad.avg") + "\"\nidle\nmenu 40005\n", "line10_inloop.ivx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_here({c.start}, c.script);
        EXPECT_EQ(title(), title_of(c.file));
    }
}

// Values typed in the survey dialog that cannot be taken are refused by
// name in one box, the dialog staying with nothing taken or written; a
// value corrected then is taken.
TEST_F(KasperoKeptWork, TheSurveyDialogRefusesWhatItCannotTakeByName) {
    const std::string before = read(ivx());
    const struct {
        const char* fields;
        std::vector<std::string> said;
    } cases[] = {
        {"1026=-5", {"Transmitter Frequency (TxFreq): \"-5\" is out of range, 0.01 to 1024 Hz"}},
        {"1026=2000 1025=fast",
         {"Transmitter Ramp Time (TxRamp): \"fast\" is not a number",
          "Transmitter Frequency (TxFreq): \"2000\" is out of range, 0.01 to 1024 Hz"}},
        {"1024=0 1106=400",
         {"Line Azimuth (LineAzimuth): \"400\" is out of range, -360 to 360 deg",
          "# Turns (NTxTurn): \"0\" is out of range, 1 to 32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        run_here({ivx()}, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090 " + c.fields +
                              "\nbox ok\ndialog 108 exit 1084\nidle\nmenu 40005\n");
        const auto errors = boxes("ERROR");
        ASSERT_EQ(errors.size(), 1u);
        for (const auto& l : c.said) EXPECT_NE(errors[0].text.find(l), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find("Nothing is taken or written"), std::string::npos) << errors[0].text;
        EXPECT_TRUE(read(ivx()) == before);
    }
    run_here({ivx()}, std::string(kAfterRead) +
                          "menu 40006\ndialog 108 exit 1090 1026=-5\nbox ok\ndialog 108 exit 1090 1026=12.5\nidle\nmenu 40005\n");
    EXPECT_NE(read(ivx()).find("\nTxFreq=12.5,"), std::string::npos) << read(ivx()).substr(0, 900);
}

// A frequency out of range in the data is said once with its field (in
// the data file's one box), and so is the limit the survey dialog then
// shows in its place.
TEST_F(KasperoKeptWork, AFrequencyOutOfRangeFromTheDataIsSaid) {
    std::string text = read(at("line10_inloop.avg"));
    for (std::size_t p; (p = text.find("$Tx.Freq=25 hertz")) != std::string::npos;)
        text.replace(p, 17, "$Tx.Freq=-5 hertz");
    std::ofstream(at("line10_inloop.avg"), std::ios::trunc) << text;
    run_here({at("line10_inloop.avg")}, "dialog 101 exit 1090\ndialog 108 exit 1084\nidle\nmenu 40005\n");
    const auto warnings = boxes("WARNING");
    ASSERT_EQ(warnings.size(), 2u);
    // Each of the four records said once: the count and the read of the file
    // meet them both, and only the count tells.
    EXPECT_EQ(warnings[0].text.rfind("4 problems reading " + at("line10_inloop.avg") + ":", 0), 0u) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find("Tx.Freq =  -5.0000E+00"), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[1].text.find("TxFreq=1e-06 is out of range (0.01 to 1024), shown as 0.01"), std::string::npos)
        << warnings[1].text;
}

// A name under "Save As" that names another control file: Yes replaces it,
// No keeps it and stays in the dialog; the file opened is rewritten as ever.
TEST_F(KasperoKeptWork, TheSurveyDialogAsksBeforeReplacingAnotherControlFile) {
    const std::string other = "a control file of another line\n";
    std::ofstream(at("other.ivx")) << other;
    const std::string question = "other.ivx already exists.\rDo you want to replace it?";
    run_here({ivx()}, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090 1043=other\nbox no\n" +
                          "dialog 108 exit 1084\nidle\nmenu 40005\n");
    auto asked = boxes("Save As");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, question);
    EXPECT_EQ(asked[0].flags, kit::box_yes_no);
    EXPECT_EQ(read(at("other.ivx")), other);
    EXPECT_EQ(title(), title_of("line10_inloop.ivx"));

    run_here({ivx()}, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090 1043=other\nbox yes\nidle\nmenu 40005\n");
    EXPECT_EQ(boxes("Save As").size(), 1u);
    EXPECT_EQ(table(at("other.ivx")), table(ivx()));
    EXPECT_EQ(table(at("other.m1d")), table(at("line10_inloop.m1d")));
    EXPECT_EQ(title(), title_of("other.ivx"));

    // The file opened, under its own name: no question.
    run_here({ivx()}, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090\nidle\nmenu 40005\n");
    EXPECT_TRUE(boxes("Save As").empty());
}

// A Save with nothing changed leaves the control file and its model file
// byte for byte, also where the file lacks an apparent resistivity (one
// the read computes for the review); a Save under another name writes
// the values the file held, only the one it lacked filled in.
TEST_F(KasperoKeptWork, ASaveWithNothingChangedLeavesTheFilesAsTheyAre) {
    std::string text = read(ivx());
    const auto row = text.find("\n100,5000,10000,250,100,100,2.0211E-2,");
    ASSERT_NE(row, std::string::npos);
    const auto end = text.find('\n', row + 1);
    // AResObs, the last field but one.
    const auto last = text.rfind(',', end), before = text.rfind(',', last - 1);
    text.erase(before + 1, last - before - 1);
    std::ofstream(ivx(), std::ios::trunc) << text;
    const std::string m1d = read(at("line10_inloop.m1d"));

    run_here({ivx()}, std::string(kAfterRead) + "menu 40008\nfile \"" + ivx() + "\"\nidle\nmenu 40005\n");
    EXPECT_TRUE(read(ivx()) == text);
    EXPECT_TRUE(read(at("line10_inloop.m1d")) == m1d);

    run_here({ivx()}, std::string(kAfterRead) + "menu 40008\nfile \"" + at("other.ivx") + "\"\nidle\nmenu 40005\n");
    const auto held = table(ivx()), saved = table(at("other.ivx"));
    ASSERT_EQ(saved.size(), held.size());
    int filled = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved[i].at("AResCalc"), held[i].at("AResCalc"));
        if (held[i].at("AResObs").empty()) {
            ++filled;
            EXPECT_GT(num(saved[i], "AResObs"), 0.0);
        } else {
            EXPECT_EQ(saved[i].at("AResObs"), held[i].at("AResObs"));
        }
    }
    EXPECT_EQ(filled, 1);
}

// A survey edit that changes what the apparent resistivities are computed
// from (the loop's size) writes them anew; the data stay as they were.
TEST_F(KasperoKeptWork, ASurveyEditComputesTheApparentResistivitiesItMakesStale) {
    const auto before = table(ivx());
    run_here({ivx()}, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090 1015=50 1016=50\nidle\nmenu 40005\n");
    const auto after = table(ivx());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].at("TEMobs"), before[i].at("TEMobs"));
        // A smaller loop gives the same voltage from a more conductive earth.
        EXPECT_LT(num(after[i], "AResObs"), num(before[i], "AResObs"));
    }
}

// Veltris at Exit: Yes saves the data; No to the .mde update that follows
// declines only that, and the next Exit ends without asking again.
TEST(VeltrisSaveQuestion, NoToTheMdeUpdateLeavesNothingToAskAboutAgain) {
    std::string tmpl = (fs::temp_directory_path() / "veltris_question.XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    for (const char* ext : {".avg", ".mde", ".stn"})
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / (std::string("line10_inloop") + ext),
                      dir / (std::string("line10_inloop") + ext));
    const std::string mde = read(dir / "line10_inloop.mde"), avg = read(dir / "line10_inloop.avg");
    const int rc = program_files::run_scripted(
        {(fs::path(TEM_BINARY_DIR) / "programs" / "veltris").string(), "line10_inloop.avg"},
        "dialog 103 exit 1009\nidle\nmenu 40016\ndialog 101 exit default\nidle\nmenu 40011\nbox yes\n"
        "dialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009\nbox no\nidle\nmenu 40011\n",
        dir, dir / "run.kit", dir / "rec.txt");
    EXPECT_EQ(rc, 0);
    int asked = 0;
    for (const auto& line : program_files::lines_of(dir / "rec.txt"))
        asked += line.find("Should line10_inloop.avg data be saved?") != std::string::npos;
    EXPECT_EQ(asked, 1) << read(dir / "rec.txt");
    EXPECT_EQ(read(dir / "line10_inloop.mde"), mde);
    EXPECT_NE(read(dir / "line10_inloop.avg"), avg);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
