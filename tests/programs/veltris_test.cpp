// Veltris run as its own process on the headless kit over the bundled field
// data (examples/line10_inloop.avg with its .mde and .stn): open, auto skip,
// average the repeats and save, the first version kept beside the file and
// the saved file read back by the data-file reader; Cancel in the save
// question leaves the file as it was.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/headless/script.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/veltris.h"
#include "tests/support/review_app/reset_all.h"
#include "tests/programs/in_process_run.h"
#include "tests/programs/program_files.h"
#include "tests/programs/veltris_scripts.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInputs{"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"};

using program_files::read;

struct sounding {
    std::vector<float> times;
    std::vector<bool> skipped;
};

// The soundings of an .avg file as the inversion's data-file reader sees
// them, by receiver station.
std::multimap<double, sounding> read_avg(const fs::path& file) {
    int32_t st = 0;
    mdp_data::mdp_initialize(st);
    tmp_data::first_pass fp;
    avg_file::kept_file avg_kept;  // what the count keeps for the read
    ivx_data::control_file cf;
    std::multimap<double, sounding> out;
    st = avg_file::avg_count(fp, avg_kept, file.string(), log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fp.NLineList, 1);
    if (st != 0 || fp.NLineList != 1) return out;
    EXPECT_EQ(ivx_data::ivx_allocate_htrn(cf, 16), 0);
    st = avg_file::avg_read(cf, fp, avg_kept, file.string(), fp.CLineList[0], log_file::shown);
    EXPECT_EQ(st, 0);
    for (int i = 0; i < cf.NTrn; ++i) {
        const auto& r = cf.hTrn[static_cast<std::size_t>(i)];
        sounding s;
        for (int j = 0; j < r.NTW; ++j) {
            s.times.push_back(r.FTWC[static_cast<std::size_t>(j)]);
            // The reader marks a skipped window by 1000 added to its error.
            s.skipped.push_back(r.FNVERR[static_cast<std::size_t>(j)] >= 1000.0f);
        }
        out.emplace(r.DSRX, std::move(s));
    }
    return out;
}

fs::path program() { return fs::path(TEM_BINARY_DIR) / "programs" / "veltris"; }

class Veltris : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "veltris_run.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        for (const auto& f : kInputs) fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir_ / f);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Runs Veltris in the scratch folder with args and the script.
    int run(const std::vector<std::string>& args, const std::string& script) {
        std::vector<std::string> argv = {program().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return program_files::run_scripted(argv, script, dir_, dir_ / "run.kit", dir_ / "rec.txt");
    }
    std::string records() const { return read(dir_ / "rec.txt"); }
    // Runs Veltris in this process on the headless kit (what the program left
    // in its window can then be read); its exit status.
    int run_here(const std::vector<std::string>& args, const std::string& script) {
        prg::set(prg::id::veltris);
        log_file::reset();
        review_app::reset_all();
        return program_files::run_in_process([] { review_app::veltris(); }, dir_, args, script);
    }
    fs::path avg() const { return dir_ / "line10_inloop.avg"; }
    fs::path backup() const { return dir_ / "line10_inloop.$.avg"; }
    fs::path dir_;
};

// Open (the argument without its extension), the survey configuration
// confirmed, auto skip, the repeats averaged, Save with the .avg type and
// the .mde update, then Exit without a question.
TEST_F(Veltris, OpenAutoSkipAverageSaveReReads) {
    const std::string original = read(avg());
    const auto before = read_avg(avg());
    ASSERT_FALSE(before.empty());
    const int rc = run({"line10_inloop"}, R"(dialog 103 exit 1009
idle
menu 40016
dialog 101 1002=1 1003=15 exit default
)" + veltris_scripts::kAverageSaveExit);
    EXPECT_EQ(rc, 0) << records();
    EXPECT_EQ(read(backup()), original);
    EXPECT_NE(read(avg()), original);
    EXPECT_NE(records().find("Select Save File Types"), std::string::npos);
    // No save question at Exit: the save cleared the flag.
    EXPECT_EQ(records().find("data be saved?"), std::string::npos) << records();

    const auto after = read_avg(avg());
    ASSERT_FALSE(after.empty());
    // The repeats at station 200 are one sounding now; the saved file names
    // the receiver stations the program computed.
    std::vector<double> stations;
    for (const auto& [stn, s] : after) stations.push_back(stn);
    EXPECT_EQ(stations, (std::vector<double>{100.0, 200.0, 300.0}));
    std::size_t skipped_before = 0, skipped_after = 0;
    const sounding& first = before.begin()->second;
    for (const auto& [stn, s] : before)
        for (bool b : s.skipped) skipped_before += b;
    for (const auto& [stn, s] : after) {
        // Every transient has the file's windows.
        ASSERT_EQ(s.times.size(), first.times.size()) << "station " << stn;
        for (std::size_t j = 0; j < s.times.size(); ++j)
            EXPECT_NEAR(s.times[j], first.times[j], 1e-3 * first.times[j]);
        for (std::size_t j = 0; j < s.skipped.size(); ++j) {
            skipped_after += s.skipped[j];
            // Auto skip used windows 1 to 15 only.
            if (j >= 15) {
                EXPECT_TRUE(s.skipped[j]) << "station " << stn << " window " << j + 1;
            }
        }
    }
    // Auto skip marked data the file did not skip, and the saved file keeps them.
    EXPECT_GT(skipped_after, skipped_before);

    // Read again by Veltris itself: the saved file opens and ends cleanly.
    EXPECT_EQ(run({"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40011\n"), 0) << records();
}

// Changed data and Exit: Cancel returns to the menu, No ends without a
// save; the file and its folder are as they were.
TEST_F(Veltris, CancelInTheSaveQuestionKeepsTheFile) {
    const std::string original = read(avg());
    // A second name on the command line is not read.
    const int rc = run({"line10_inloop.avg", "extra.avg"}, R"(dialog 103 exit 1009
idle
menu 40016
dialog 101 exit default
idle
menu 40011
box cancel
idle
menu 40011
box no
)");
    EXPECT_EQ(rc, 0) << records();
    EXPECT_EQ(read(avg()), original);
    EXPECT_FALSE(fs::exists(backup()));
    const std::string rec = records();
    const auto first = rec.find("Should line10_inloop.avg data be saved?");
    ASSERT_NE(first, std::string::npos) << rec;
    EXPECT_NE(rec.find("Should line10_inloop.avg data be saved?", first + 1), std::string::npos) << rec;
}

// A cancelled Open selector keeps the data and their changed state: Exit
// asks again.
TEST_F(Veltris, CancelledOpenKeepsTheData) {
    const std::string original = read(avg());
    const int rc = run({"line10_inloop.avg"}, veltris_scripts::kConfirmThenAutoSkip + R"(idle
menu 40005
box no
file-cancel
idle
menu 40011
box no
)");
    EXPECT_EQ(rc, 0) << records();
    EXPECT_EQ(read(avg()), original);
    const std::string rec = records();
    const auto first = rec.find("data be saved?");
    ASSERT_NE(first, std::string::npos) << rec;
    EXPECT_NE(rec.find("data be saved?", first + 1), std::string::npos) << rec;
}

// The dB/dt magnitudes of an .avg file's data lines, in file order.
std::vector<double> magnitudes(const fs::path& f) {
    std::vector<double> out;
    for (const auto& l : program_files::lines_of(f)) {
        const auto v = program_files::split(l);
        if (v.size() >= 5 && !l.empty() && (l[0] == ' ' || std::isdigit(static_cast<unsigned char>(l[0]))) &&
            l.find('=') == std::string::npos && l.find_first_not_of(" ") != std::string::npos)
            out.push_back(std::stod(v[4]));
    }
    return out;
}

// Leaving a review keeps the data's changed state: the signs flipped in the
// pseudosection review are asked about at Exit and saved; a review that
// changes nothing leaves the program's state as it was.
TEST_F(Veltris, LeavingAReviewKeepsItsEditsUnsaved) {
    const std::string original = read(avg());
    const int rc = run({"line10_inloop.avg"}, R"(dialog 103 exit 1009
idle
menu 40008
menu 40024
menu 40011
idle
menu 40011
box yes
)" + veltris_scripts::kAvgOnlyThenExit);
    EXPECT_EQ(rc, 0) << records();
    EXPECT_NE(records().find("Should line10_inloop.avg data be saved?"), std::string::npos) << records();
    const auto before = magnitudes(backup());
    const auto after = magnitudes(avg());
    ASSERT_EQ(before.size(), 80u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_DOUBLE_EQ(after[i], -before[i]) << i;

    fs::remove(dir_ / "rec.txt");
    const std::string saved = read(avg());
    EXPECT_EQ(run({"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40008\nmenu 40011\nidle\nmenu 40011\n"), 0)
        << records();
    EXPECT_EQ(records().find("data be saved?"), std::string::npos) << records();
    EXPECT_EQ(read(avg()), saved);
    EXPECT_NE(saved, original);
}

// The example's first transient (its "$" records, label line and 20
// windows) for station s, and the file's header before it.
struct example_avg {
    std::string header, block;
    explicit example_avg(const fs::path& f) {
        const auto lines = program_files::lines_of(f);
        std::size_t i = 0;
        for (; i < lines.size() && lines[i].rfind("$Vkr", 0) != 0; ++i) header += lines[i] + "\n";
        for (; i < lines.size() && !(lines[i] == " " && !block.empty()); ++i) block += lines[i] + "\n";
    }
    std::string at(int s, const std::string& freq = "25") const {
        std::string b;
        std::istringstream in(block);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("$Tx.VkrStn", 0) == 0 || l.rfind("$Rx.VkrStn", 0) == 0)
                l = l.substr(0, l.find('=') + 1) + std::to_string(s / 10) + "." + std::to_string(s % 10);
            if (l.rfind("$Tx.Freq", 0) == 0) l = "$Tx.Freq=" + freq + " hertz";
            b += l + "\n";
        }
        return b + " \n";
    }
};

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Survey information whose lines end in a CR alone is read record by record
// (its whole text became the job name); a file without a record is named.
TEST_F(Veltris, SurveyInformationOfAnyLineEnd) {
    const std::string mde = read(dir_ / "line10_inloop.mde");
    std::string cr = mde;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    std::ofstream(dir_ / "line10_inloop.mde", std::ios::binary) << cr;
    const std::string save = "dialog 103 exit 1009\nidle\nmenu 40009\n" + veltris_scripts::kAvgOnlyThenExit;
    EXPECT_EQ(run({"line10_inloop.avg"}, save), 0) << records();
    const auto lines = program_files::lines_of(dir_ / "line10_inloop.mde");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$ Job.Name = \"Synthetic example, four-layer earth\""), lines.end())
        << read(dir_ / "line10_inloop.mde");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$Rx.Area = 100"), lines.end());
    EXPECT_FALSE(fs::exists(dir_ / "veltris.err")) << read(dir_ / "veltris.err");

    std::ofstream(dir_ / "line10_inloop.mde", std::ios::binary) << "Notes of the crew, no survey records.\n";
    EXPECT_EQ(run({"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40011\n"), 0) << records();
    EXPECT_NE(read(dir_ / "veltris.err").find("WARNING: no survey information read from line10_inloop.mde:"),
              std::string::npos)
        << read(dir_ / "veltris.err");
}

// A line of 4,100 transients (more than the store once held) is read,
// reviewed and saved whole; a transient of more windows than a transient
// holds is refused with the file, by name, not reviewed in part.
TEST_F(Veltris, ALongLineIsReadWholeAndALongTransientRefused) {
    const example_avg ex(avg());
    std::string text = ex.header;
    for (int i = 0; i < 4100; ++i) text += ex.at(1000 + 100 * i);
    std::ofstream(avg()) << text;
    EXPECT_EQ(run({"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40009\n" + veltris_scripts::kAvgOnlyThenExit), 0)
        << records();
    EXPECT_NE(read(dir_ / "veltris.log").find("4100 data transients have been read from"), std::string::npos);
    EXPECT_EQ(count_of(read(avg()), "$Rx.VkrStn"), 4100);

    std::string block = ex.at(1000);
    block.resize(block.size() - 2);  // the blank line after it
    for (int j = 21; j <= 65; ++j)
        block += std::to_string(j) + ", " + std::to_string(j) + ".0, " + std::to_string(j) + ".0, " + std::to_string(j) +
                 ".5, 1.0E-02, 1.0E-03, 3.0,1.0\n";
    std::ofstream(avg()) << ex.header + block + " \n";
    const std::string before = read(avg());
    fs::remove(dir_ / "rec.txt");
    // The data entry stops at once (no survey configuration to confirm);
    // Exit from the menu.
    EXPECT_EQ(run({"line10_inloop.avg"}, "idle\nmenu 40011\n"), 0) << records();
    EXPECT_EQ(records().find("dialog"), std::string::npos) << records();
    EXPECT_NE(read(dir_ / "veltris.err").find("AVG_Read_Data.ERROR: More than 64 windows in one transient"),
              std::string::npos)
        << read(dir_ / "veltris.err");
    EXPECT_EQ(read(avg()), before);
}

// An early and a late recording of a station at two base frequencies are
// merged into one at the larger frequency, and the log names both.
TEST_F(Veltris, MergeJoinsRecordingsOfTwoBaseFrequencies) {
    const example_avg ex(avg());
    std::ofstream(avg()) << ex.header + ex.at(1000, "25") + ex.at(1001, "6.25") + ex.at(2000, "25");
    const int rc = run({"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40017\ndialog 102 exit 1009\nidle\nmenu 40009\n" +
                                                  veltris_scripts::kAvgOnlyThenExit);
    EXPECT_EQ(rc, 0) << records();
    const std::string log = read(dir_ / "veltris.log");
    EXPECT_NE(log.find("Rx.Stn 100 and 100.1 merged from base frequencies 25 and 6.25 Hz: 25 Hz kept"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Have merged 3 transients to 2 transients."), std::string::npos) << log;
    const std::string saved = read(avg());
    EXPECT_EQ(count_of(saved, "$Rx.VkrStn"), 2);
    EXPECT_EQ(count_of(saved, "$Tx.Freq=25 hertz"), 2) << saved;
    EXPECT_EQ(count_of(saved, "$Tx.Freq=6.25"), 0) << saved;
}

// A fixed loop's receivers outside the loop change sign and rise as the
// earth's response: Auto Skip's default rules leave them whole (they
// skipped every window of both), and the log gives every station's count.
// The receivers' places and the loop are found wherever the survey keeps
// them: all in the .avg, or the receivers in the .stn and the loop in the
// .mde (there the saved file still holds no positions: Read Stn File is how
// the user gives them to the data).
TEST_F(Veltris, AutoSkipLeavesReceiversOutsideAFixedLoopWhole) {
    struct layout {
        const char* base;
        std::vector<const char*> files;
    };
    for (const layout& l : {layout{"fixed_loop_outside", {".avg", ".mde"}},
                            layout{"fixed_loop_stn", {".avg", ".mde", ".stn"}}}) {
        SCOPED_TRACE(l.base);
        const std::string base = l.base;
        for (const char* ext : l.files) {
            fs::remove(dir_ / (base + ext));
            fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "review_app" / (base + ext), dir_ / (base + ext));
        }
        const int rc = run({base + ".avg"}, R"(dialog 103 exit 1009
idle
menu 40016
dialog 101 exit default
idle
menu 40009
)" + veltris_scripts::kAvgOnlyThenExit);
        EXPECT_EQ(rc, 0) << records();
        const std::string log = read(dir_ / "veltris.log");
        for (const char* want : {"  Rx.Stn 100: 0 of 20 windows skipped", "  Rx.Stn 150: 0 of 20 windows skipped",
                                 "  Rx.Stn 230: 0 of 20 windows skipped (outside the loop", "  Rx.Stn 300: 0 of 20 windows skipped (outside the loop"})
            EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
        EXPECT_FALSE(fs::exists(dir_ / "veltris.err")) << read(dir_ / "veltris.err");
        // Every window of the saved file is used (weight 1).
        int windows = 0;
        for (const auto& line : program_files::lines_of(dir_ / (base + ".avg"))) {
            const auto f = program_files::split(line);
            if (f.size() < 8 || line.find('=') != std::string::npos ||
                !std::isdigit(static_cast<unsigned char>(str_util::trim(f[0])[0])))
                continue;
            ++windows;
            EXPECT_EQ(std::stod(f[7]), 1.0) << line;
        }
        EXPECT_EQ(windows, 80);
        if (base == "fixed_loop_stn") {
            EXPECT_EQ(read(dir_ / (base + ".avg")).find("$Rx.Center"), std::string::npos);
        }
    }
}

// The first data row of the .avg block of the given receiver station (its
// n-th block, from 0), split into fields.
std::vector<std::string> first_row(const fs::path& f, const std::string& rx, int n = 0) {
    bool in = false;
    for (const auto& l : program_files::lines_of(f)) {
        if (l.rfind("$Rx.VkrStn=", 0) == 0) in = str_util::trim(l.substr(11)) == rx && n-- == 0;
        if (in && l.rfind(" 1,", 0) == 0) return program_files::split(l);
    }
    return {};
}

// A save keeps the digits the data were given (a base frequency of
// 256.41 Hz, an error of 3.04 %, window times of six digits, a coil's
// 156.25 m^2 and a loop side of 100.125 m that the survey configuration
// shows with fewer), and values the
// review computed (the mean of two readings, its error) all the digits a
// 4-byte value holds: the saved error agrees with the saved magnitude and
// %-error to the seventh digit. Kaspero's "&New" on the saved file writes
// the frequency as it was given.
TEST_F(Veltris, SaveKeepsTheDigitsOfTheDataAndOfItsAverages) {
    std::string text = read(avg());
    const auto swap = [&text](const std::string& from, const std::string& to, bool all) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
            if (!all) break;
        }
    };
    swap("$Tx.Freq=25 hertz", "$Tx.Freq=256.41 hertz", true);
    swap("$Rx.AreaZ=100", "$Rx.AreaZ=156.25", true);
    // Station 100's first window; then the second reading at station 200
    // made to differ from the first.
    swap(" 1, 1.0000E-2, 8.8278E-3, 1.1328E-2, 7.92000E+03, 2.38E+02,    3.0",
         " 1, 1.00001E-2, 8.82781E-3, 1.1328E-2, 7.92000E+03, 2.38E+02,   3.04", false);
    const std::string repeat = " 1, 1.0000E-2, 8.8278E-3, 1.1328E-2, 8.00935E+03, 2.40E+02,    3.0";
    const std::size_t second = text.find(repeat, text.find(repeat) + 1);
    ASSERT_NE(second, std::string::npos);
    text.replace(second, repeat.size(), " 1, 1.0000E-2, 8.8278E-3, 1.1328E-2, 8.00942E+03, 2.40E+02,    3.0");
    std::ofstream(avg(), std::ios::trunc) << text;
    std::string mde = read(dir_ / "line10_inloop.mde");
    mde.replace(mde.find("$Tx.Freq = 25"), 13, "$Tx.Freq = 256.41");
    // Shown in the survey configuration with fewer digits (156.2, 100.13),
    // and left as shown.
    mde.replace(mde.find("$Rx.Area = 100"), 14, "$Rx.Area = 156.25");
    mde.replace(mde.find("$Tx.Length = 100,100 m"), 22, "$Tx.Length = 100.125,100 m");
    std::ofstream(dir_ / "line10_inloop.mde", std::ios::trunc) << mde;

    const int rc = run({"line10_inloop.avg"}, "dialog 103 exit 1009\n" + veltris_scripts::kAverageSaveExit);
    ASSERT_EQ(rc, 0) << records();
    const std::string saved = read(avg());
    EXPECT_NE(saved.find("$Tx.Freq=256.41 hertz\n"), std::string::npos) << saved.substr(0, 1500);
    EXPECT_NE(saved.find("$Rx.AreaZ=156.25\n"), std::string::npos) << saved.substr(0, 1500);
    EXPECT_NE(saved.find("$ Tx.Length = 100.125,100 m\n"), std::string::npos) << saved.substr(0, 1500);
    const auto given = first_row(avg(), "100");
    ASSERT_GE(given.size(), 7U) << saved.substr(0, 1500);
    EXPECT_EQ(str_util::trim(given[1]), "1.00001E-2");
    EXPECT_EQ(str_util::trim(given[2]), "8.82781E-3");
    EXPECT_EQ(str_util::trim(given[6]), "3.04");

    const auto merged = first_row(avg(), "200");
    ASSERT_GE(merged.size(), 7U) << saved;
    EXPECT_TRUE(first_row(avg(), "200", 1).empty()) << "the repeats were not averaged";
    const double mag = std::stod(merged[4]), err = std::stod(merged[5]), pct = std::stod(merged[6]);
    EXPECT_NEAR(mag, (8009.35 + 8009.42) / 2, 1.0E-7 * mag) << merged[4];
    EXPECT_GT(err, 0.0);
    EXPECT_NEAR(pct, 100.0 * err / mag, 1.0E-5 * pct) << merged[5] << " " << merged[6];

    // Kaspero's new control file from the saved data.
    const fs::path kaspero = fs::path(TEM_BINARY_DIR) / "programs" / "kaspero";
    program_files::run_scripted({kaspero.string(), avg().string()}, "dialog 101 exit 1090\ndialog 108 exit 1090\n", dir_,
                                dir_ / "new.kit", dir_ / "new_rec.txt");
    const std::string ivx = read(dir_ / "line10_inloop.ivx");
    EXPECT_NE(ivx.find("TxFreq=256.41,"), std::string::npos) << ivx.substr(0, 900);
    EXPECT_NE(ivx.find("RxArea=156.25\n"), std::string::npos) << ivx.substr(0, 900);
    EXPECT_NE(ivx.find("XTxLength=100.125,"), std::string::npos) << ivx.substr(0, 900);
}

// A data file with a bad line per transient, none of it readable.
constexpr const char* kBadAvg = "\\ a file whose every transient is unreadable\n"
                                "$ Survey.Array = INL\n$Rx.VkrStn=100\n$Tx.Freq=25\n$Tx.Amp=1\n"
                                "TWin.Index,Centre,TWin.Beg,TWin.End,Mag,dBdt.Err\n"
                                " 1, 1.0E-2, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
                                "$Rx.VkrStn=200\nTWin.Idx,Centre,TWin.Beg,TWin.End,Mag,dBdt.Err\n"
                                " 1, 1.0E-2, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
                                "$Rx.VkrStn=300\nTWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err\n"
                                " 1, x, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
                                " 2, y, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n"
                                " 3, z, 8.8E-3, 1.1E-2, 7.9E+03, 2.38E+02\n";

// Open on a file that gives no data: one box names the file, shows its first
// problems, counts the rest and says the data loaded before are kept (its
// one button OK); the data, their unsaved changes and the title stay, so
// Exit asks about line10_inloop.avg and Save writes it, not the bad file.
TEST_F(Veltris, AFailedOpenKeepsTheDataAndTellsEveryProblemInOneBox) {
    std::ofstream(dir_ / "bad.avg") << kBadAvg;
    std::ofstream(dir_ / "bad.mde") << "Survey information\n$Line.Name = \"10\"\n";
    const std::string bad = read(dir_ / "bad.avg");
    const std::string script = veltris_scripts::kConfirmThenAutoSkip + R"(idle
menu 40005
box no
file bad.avg
box ok
idle
menu 40011
box yes
dialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009
box yes
idle
menu 40011
)";
    // In this process, so that the window's title can be read at the end.
    EXPECT_EQ(run_here({"line10_inloop.avg"}, script), 0);
    std::vector<kit::script::record> boxes;
    for (const auto& r : kit::script::records_of("box"))
        if (r.title == "ERROR" || r.title == "WARNING") boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    // Two label lines without the columns, three unreadable window times and
    // the three lines they drop.
    EXPECT_EQ(text.rfind("8 problems reading " + (dir_ / "bad.avg").string() + ":", 0), 0u) << text;
    EXPECT_NE(text.find("Could not find required column TWIN.CENTER"), std::string::npos) << text;
    EXPECT_NE(text.find("... and 5 more, all of them in the log and the error file"), std::string::npos) << text;
    EXPECT_NE(text.find("Data entry from bad.avg aborted. The data from line10_inloop.avg are kept."), std::string::npos)
        << text;
    EXPECT_EQ(boxes[0].flags, kit::box_ok) << "a box whose only button is OK";
    // Every problem is in the error file, and in the log before what follows.
    const std::string err = read(dir_ / "veltris.err");
    EXPECT_NE(err.find("value from z"), std::string::npos) << err;
    const std::string log = read(dir_ / "veltris.log");
    EXPECT_LT(log.find("value from z"), log.find("Data entry from bad.avg aborted. The data from line10_inloop.avg"))
        << log;

    const kit::window_info* w = kit::find_window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->title.find("data from line10_inloop.avg"), std::string::npos) << w->title;
    EXPECT_EQ(w->title.find("bad.avg"), std::string::npos) << w->title;
    bool asked = false;
    for (const auto& r : kit::script::records_of("box")) asked = asked || r.text == "Should line10_inloop.avg data be saved?";
    EXPECT_TRUE(asked);
    EXPECT_EQ(read(dir_ / "bad.avg"), bad);
    EXPECT_TRUE(fs::exists(backup())) << "the save wrote the data loaded first";
    EXPECT_EQ(read_avg(avg()).size(), 3u);
}

// After Merge Repeats the window shows the log again (the preview is gone),
// and its last line says what the command did.
TEST_F(Veltris, MergeRepeatsShowsTheLogEndingWithWhatItDid) {
    EXPECT_EQ(run_here({"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40007\nbutton 1053 109\nidle\nmenu 40011\nbox no\n"),
              0);
    const std::vector<std::string>* shown = kit::log_area_on_show(0);
    ASSERT_NE(shown, nullptr) << "the window is blank";
    ASSERT_FALSE(shown->empty());
    EXPECT_EQ(shown->back(), "Merge Repeats is finished: 3 transients are held; Save writes them.");
    EXPECT_NE(std::find(shown->begin(), shown->end(), "reducing the number of transients from 4 to 3"), shown->end());
}

// A cancelled selector at start-up ends the program before the menu, as a
// run that did nothing.
TEST_F(Veltris, NoFileAtStartEnds) {
    EXPECT_EQ(run({"missing"}, "file-cancel\n"), 1) << records();
    EXPECT_EQ(records().find("dialog"), std::string::npos);
}

}  // namespace
