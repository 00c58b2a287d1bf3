// Mirso run as its own process on the headless kit over the bundled in-loop
// example, with the model file Braxenol writes for it: the layered models
// against the true earth, the fit, the result files, a second run with the
// same seed, and runs that end early or fail to write leaving their inputs
// alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "inloop_inversion/mirso.h"
#include "kit/core/windows.h"
#include "kit/kit.h"
#include "tests/programs/in_process_run.h"
#include "tests/programs/program_files.h"
#include "tests/tem_physics/surveys_reference.h"

namespace fs = std::filesystem;

namespace {

const std::string kName = "line10_inloop";

using program_files::clockless;
using program_files::lines_of;
using program_files::num;
using program_files::read;
using program_files::row;
using program_files::table;

bool str_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The soundings stand at elevation 250.
constexpr double kElevation = 250.0;

// Runs a program in folder dir (Mirso writes its log there). With a
// records file, the kit records every box and dialog there.
int run(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
        const std::string& script = {}, const fs::path& records = {}) {
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path sfile = dir / "script.kit";
    if (!script.empty()) {
        std::ofstream(sfile) << script;
        setenv("TEM_KIT_SCRIPT", sfile.c_str(), 1);
    } else {
        unsetenv("TEM_KIT_SCRIPT");
    }
    if (!records.empty()) setenv("TEM_KIT_RECORD", records.c_str(), 1);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    kit::IOsCommand(argv, kit::cmd_wait);
    fs::current_path(here);
    unsetenv("TEM_KIT_SCRIPT");
    unsetenv("TEM_KIT_RECORD");
    fs::remove(sfile);
    return kit::last_command_status();
}

// Mirso in this process on the headless kit, so that its window can be
// looked at afterwards; its exit status.
int run_here(const fs::path& dir, const std::vector<std::string>& args, const std::string& script) {
    prg::set(prg::id::mirso);
    log_file::reset();
    return program_files::run_in_process([] { inloop_inversion::mirso(); }, dir, args, script);
}

std::string title() {
    const kit::window_info* w = kit::find_window(0);
    return w ? w->title : std::string("(no window)");
}

// Mirso run by a user without the rights root has over files (permission
// bits do not bind root: its run drops to nobody), in folder dir, which
// that user may write to; its exit status.
int run_unprivileged(const fs::path& dir, const std::vector<std::string>& args, const std::string& script) {
    if (::geteuid() != 0) return run("mirso", dir, args, script);
    fs::permissions(dir, fs::perms::all);
    const fs::path sfile = dir / "script.kit";
    std::ofstream(sfile) << script;
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/mirso"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    setenv("TEM_KIT_SCRIPT", sfile.c_str(), 1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::chdir(dir.c_str()) != 0) ::_exit(250);
        ::execv(cargv[0], cargv.data());
        ::_exit(251);
    }
    unsetenv("TEM_KIT_SCRIPT");
    int wstatus = 0;
    const bool ended = pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus);
    fs::remove(sfile);
    return ended ? WEXITSTATUS(wstatus) : -1;
}

// A file this user may not read (for root's runs, one nobody may not).
void make_unreadable(const fs::path& p) {
    fs::permissions(p, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
}

// The texts of the boxes a run recorded (kind, id, title, text, answer, how).
std::vector<std::string> boxes_of(const fs::path& records) {
    std::vector<std::string> out;
    for (const auto& l : lines_of(records)) {
        std::vector<std::string> f;
        std::stringstream in(l);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        if (f.size() >= 4 && f[0] == "box") out.push_back(f[3]);
    }
    return out;
}


// The layer editor taken as it opens.
const std::string kContinue = "button 1090 111\n";
// The layer editor answered with a four-layer start model typed in: 100,
// 10 and 100 ohm-m above a 30 ohm-m half-space, the background the same
// with 200 percent errors (row 5 cleared), and the segment cut to the
// stations 150 to 300.
const std::string kEdit =
    "dialog 111 exit 1090 1114[1,1]=100 1114[1,2]=10 1114[1,3]=100 1114[1,4]=30 1114[2,1]=60 "
    "1114[2,2]=100 1114[2,3]=200 1114[3,1]=100 1114[3,2]=10 1114[3,3]=100 1114[3,4]=30 1114[4,1]=60 "
    "1114[4,2]=100 1114[4,3]=200 1114[5,1]=200 1114[5,2]=200 1114[5,3]=200 1114[5,4]=200 "
    "1114[6,1]=200 1114[6,2]=200 1114[6,3]=200 1114[1,5]= 1114[2,5]= 1114[3,5]= 1114[4,5]= "
    "1114[5,5]= 1114[6,5]= 1125=150 1124=300\n";
// Once the pass is done and Mirso waits in its menu, Exit. The inversion's
// polls drop menu commands, so Exit waits behind an idle mark.
const std::string kExit = "idle\nmenu 40005\n";

class MirsoExample : public ::testing::Test {
protected:
    // Braxenol makes the model file once; three Mirso runs with the default
    // seed share it (two taking the editor as it opens, one editing). Kept in the build folder and made again only when a
    // program or the example is newer.
    static void SetUpTestSuite() {
        dir_ = fs::path(TEM_BINARY_DIR) / "mirso_example_run";
        const std::string lock = (fs::path(TEM_BINARY_DIR) / "mirso_example_run.lock").string();
        const int fd = ::open(lock.c_str(), O_CREAT | O_RDWR, 0644);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        if (!fresh()) {
            std::string tmpl = (fs::path(TEM_BINARY_DIR) / "mirso_example_run.XXXXXX").string();
            const fs::path work = mkdtemp(tmpl.data());
            fs::create_directories(work / "braxenol");
            fs::copy_file(example(), work / "braxenol" / (kName + ".ivx"));
            std::ofstream status(work / "status.txt");
            status << run("braxenol", work / "braxenol", {(work / "braxenol" / (kName + ".ivx")).string()}) << '\n';
            for (const char* sub : {"a", "b", "c"}) {
                fs::create_directories(work / sub);
                fs::copy_file(example(), work / sub / (kName + ".ivx"));
                fs::copy_file(work / "braxenol" / (kName + ".m1d"), work / sub / (kName + ".m1d"));
                status << run("mirso", work / sub, {kName + ".ivx"}, script(sub)) << '\n';
            }
            status.close();
            std::ofstream(work / "scripts.txt") << script("a") << script("c");
            std::error_code ec;
            if (fs::exists(dir_)) fs::remove_all(dir_, ec);
            fs::rename(work, dir_, ec);
            if (ec) fs::remove_all(work, ec);
        }
        if (fd >= 0) ::close(fd);
        std::ifstream in(dir_ / "status.txt");
        in >> braxenol_status_ >> status_a_ >> status_b_ >> status_c_;
    }
    static bool fresh() {
        std::error_code ec;
        const auto made = fs::last_write_time(dir_ / "status.txt", ec);
        if (ec || !fs::exists(dir_ / "c")) return false;
        // Runs made with other scripts do not count.
        if (read(dir_ / "scripts.txt") != script("a") + script("c")) return false;
        for (const auto& p : {fs::path(TEM_BINARY_DIR) / "programs" / "braxenol",
                              fs::path(TEM_BINARY_DIR) / "programs" / "mirso", example()})
            if (fs::last_write_time(p, ec) > made || ec) return false;
        return true;
    }
    static std::string script(const char* sub) { return (sub[0] == 'c' ? kEdit : kContinue) + kExit; }
    static fs::path example() { return fs::path(TEM_SOURCE_DIR) / "examples" / (kName + ".ivx"); }
    static fs::path out(const std::string& suffix, const char* sub = "a") { return dir_ / sub / (kName + suffix); }

    // A scratch folder with the example and the model file.
    fs::path scratch() {
        std::string tmpl = (fs::temp_directory_path() / "mirso_rerun.XXXXXX").string();
        fs::path d = mkdtemp(tmpl.data());
        fs::copy_file(example(), d / (kName + ".ivx"));
        fs::copy_file(dir_ / "braxenol" / (kName + ".m1d"), d / (kName + ".m1d"));
        scratch_.push_back(d);
        return d;
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& d : scratch_) fs::remove_all(d, ec);
    }

    static inline fs::path dir_;
    static inline int braxenol_status_ = -1, status_a_ = -1, status_b_ = -1, status_c_ = -1;
    std::vector<fs::path> scratch_;
};

// Resistivity of a step model at a depth below the sounding's top.
double res_at(const std::vector<row>& rows, double station, double depth) {
    const double z = kElevation - depth;
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        if (num(rows[i], "Station") != station) continue;
        if (num(rows[i], "Zinv") >= z && z >= num(rows[i + 1], "Zinv")) return num(rows[i], "ResInv");
    }
    return -1.0;
}

TEST_F(MirsoExample, RunsTheWholePassAndExitsThroughItsMenu) {
    EXPECT_EQ(braxenol_status_, 0);
    EXPECT_EQ(status_a_, 0);
    const auto log = lines_of(out("", "a").parent_path() / "mirso.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), "MIRSO v1.00a: In-loop TEM 1D inversion program."), log.end());
    int cdi = 0, layered = 0;
    for (const auto& s : log) {
        if (s.rfind("Inverting data from station ", 0) == 0) {
            (s.find(" to CDI") != std::string::npos ? cdi : layered)++;
        }
    }
    EXPECT_EQ(cdi, 3);
    EXPECT_EQ(layered, 3);
    // The error file, where there is one, holds warnings only: trial models
    // whose late-time response the forward model found noisy.
    for (const auto& l : lines_of(out("", "a").parent_path() / "mirso.err")) {
        if (l == " " || l.rfind(" mirso v", 0) == 0) continue;
        EXPECT_EQ(l, " PYLFWD.WARNING: Noise detected in late time transient calculation.");
    }
    for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) EXPECT_TRUE(fs::exists(out(ext))) << ext;
    // The input files stay as they were.
    EXPECT_EQ(read(out(".ivx")), read(example()));
    EXPECT_EQ(read(out(".m1d")), read(dir_ / "braxenol" / (kName + ".m1d")));
    const auto m1d = lines_of(out("L.m1d"));
    ASSERT_GE(m1d.size(), 2u);
    EXPECT_EQ(m1d[0], "Station,East,North,Zinv,ResInv,fRes0,fRerr0,fdzW,fRerr,fRsns");
    EXPECT_EQ(m1d[1].rfind("\"From MIRSO v1.00a  Date:", 0), 0u);
}

TEST_F(MirsoExample, LayeredModelsRecoverTheTrueEarthWhereTheDataSeeIt) {
    const auto rows = table(out("L.m1d"));
    ASSERT_FALSE(rows.empty());
    for (double stn : {100.0, 200.0, 300.0}) {
        SCOPED_TRACE(stn);
        // The resistive cover and the conductor below it.
        EXPECT_NEAR(std::log10(res_at(rows, stn, 40.0)), std::log10(100.0), std::log10(1.25));
        EXPECT_NEAR(std::log10(res_at(rows, stn, 140.0)), std::log10(10.0), std::log10(1.4));
        // The top of the conductor: the first depth below 20 m under 30 ohm-m.
        double top = -1;
        for (double d = 20; d < 400; d += 1)
            if (res_at(rows, stn, d) < 30.0) {
                top = d;
                break;
            }
        EXPECT_NEAR(top, 80.0, 15.0);
    }
    // The resistor under the conductor shows where the data reach it.
    EXPECT_GT(res_at(rows, 300.0, 300.0), 50.0);
}

TEST_F(MirsoExample, ObsMisfitsAreNearTheNoiseLevel) {
    std::map<double, std::pair<int, double>> chi;
    int blank = 0;
    for (const auto& r : table(out("L.obs"))) {
        if (r.at("TEMcalc").empty()) {
            ++blank;
            continue;
        }
        const double d = num(r, "TEM%diff") / num(r, "TEMerr");
        chi[num(r, "Station")].first++;
        chi[num(r, "Station")].second += d * d;
    }
    EXPECT_EQ(blank, 1);  // the one window skipped in the example
    ASSERT_EQ(chi.size(), 3u);
    for (const auto& [stn, c] : chi) {
        SCOPED_TRACE(stn);
        EXPECT_LT(std::sqrt(c.second / c.first), 2.0);
    }
}

TEST_F(MirsoExample, TheSameSeedGivesTheSameFiles) {
    EXPECT_EQ(status_b_, 0);
    for (const char* ext : {"L.m1d", "L.obs", "L.ivx"}) {
        SCOPED_TRACE(ext);
        auto a = lines_of(out(ext, "a"));
        auto b = lines_of(out(ext, "b"));
        ASSERT_EQ(a.size(), b.size());
        // Origin lines carry the clock.
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].find("Date:") == std::string::npos) {
                EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
            }
        }
    }
}

TEST_F(MirsoExample, OneWorkerWritesWhatEveryCoreWrote) {
    // Run a inverts its stations side by side on the CPUs there are; one
    // worker inverts them one after another. The files differ in their
    // clock times only, the log also in the folder it names.
    const auto timeless = [](const fs::path& p) {
        std::string out;
        for (const auto& l : lines_of(p))
            if (l.find("Date:") == std::string::npos) out += l.substr(l.find_last_of('/') + 1) + "\n";
        return out;
    };
    const fs::path d = scratch();
    setenv("TEM_WORKERS", "1", 1);
    EXPECT_EQ(run("mirso", d, {kName + ".ivx"}, script("a")), 0);
    unsetenv("TEM_WORKERS");
    for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) EXPECT_EQ(timeless(d / (kName + ext)), timeless(out(ext))) << ext;
    EXPECT_EQ(timeless(d / "mirso.log"), timeless(out("", "a").parent_path() / "mirso.log"));
}

TEST_F(MirsoExample, TheLayerEditorsModelAndSegmentAreUsed) {
    EXPECT_EQ(status_c_, 0);
    // The background model typed in goes into the control file written.
    bool bRes = false;
    for (const auto& l : lines_of(out("L.ivx", "c"))) {
        if (l.rfind("Res0Layer=", 0) == 0) {
            EXPECT_EQ(l, "Res0Layer=100,10,100,30");
            bRes = true;
        }
    }
    EXPECT_TRUE(bRes);
    // Only the stations of the segment are inverted.
    const auto rows = table(out("L.m1d", "c"));
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) EXPECT_NE(num(r, "Station"), 100.0);
    for (double stn : {200.0, 300.0}) {
        SCOPED_TRACE(stn);
        EXPECT_NEAR(std::log10(res_at(rows, stn, 40.0)), 2.0, std::log10(1.25));
        EXPECT_NEAR(std::log10(res_at(rows, stn, 140.0)), 1.0, std::log10(1.4));
        // The resistor under the conductor (100 ohm-m) shows, at four times
        // the conductor's resistivity or more: the data hold it loosely there
        // (the model's error on it is some 170 %).
        EXPECT_GT(res_at(rows, stn, 300.0), 40.0);
    }
}

// The smooth models are read whatever ends the model file's lines (a CR
// alone read no model at all); a model file that gives none of the control
// file's soundings a model is an error naming it, before any inversion.
TEST_F(MirsoExample, ModelFilesOfAnyLineEndAndOneThatGivesNothing) {
    auto line_ends = [](std::string text, const std::string& end) {
        std::string out;
        for (char c : text) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    auto other_line = [](const std::string& text) {
        std::string out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) l = "9" + l;  // station 9100, ...
            out += l + "\n";
        }
        return out;
    };
    const std::string m1d = read(dir_ / "braxenol" / (kName + ".m1d"));
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"CR alone", line_ends(m1d, "\r"), true},
        {"CR LF", line_ends(m1d, "\r\n"), true},
        {"another line's models", other_line(m1d), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        std::ofstream(d / (kName + ".m1d"), std::ios::binary) << c.text;
        // Cancel in the layer editor, which opens once the models are read.
        EXPECT_EQ(run("mirso", d, {kName}, "button 1084 111\n"), 1);
        const std::string log = read(d / "mirso.log");
        const std::string err = read(d / "mirso.err");
        if (c.read) {
            EXPECT_NE(log.find("3 layered-models read from " + kName + ".m1d"), std::string::npos) << log;
        } else {
            EXPECT_NE(err.find("ERROR: No model of the soundings of " + kName + ".ivx was read from"), std::string::npos)
                << err;
            EXPECT_NE(err.find(kName + ".m1d"), std::string::npos) << err;
        }
        for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) EXPECT_FALSE(fs::exists(d / (kName + ext))) << ext;
    }
}

TEST_F(MirsoExample, EarlyEndsAndFailedWritesLeaveTheInputsAlone) {
    struct early {
        const char* what;
        std::string script;
        bool with_model;
        bool block_obs;
    };
    const std::vector<early> cases{
        {"no model file", kContinue, false, false},
        {"Cancel in the layer editor", "button 1084 111\n", true, false},
        {"close request in the layer editor", "close\n", true, false},
        {"close request during the inversion", kContinue + "close\n", true, false},
        {"the .obs file cannot be written", kContinue, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        if (!c.with_model) fs::remove(d / (kName + ".m1d"));
        if (c.block_obs) fs::create_directory(d / (kName + "L.obs"));
        const std::string ivx = read(d / (kName + ".ivx"));
        const std::string m1d = c.with_model ? read(d / (kName + ".m1d")) : "";
        EXPECT_EQ(run("mirso", d, {kName}, c.script), 1);
        EXPECT_EQ(read(d / (kName + ".ivx")), ivx);
        if (c.with_model) {
            EXPECT_EQ(read(d / (kName + ".m1d")), m1d);
        }
        const auto err = read(d / "mirso.err");
        if (c.block_obs) {
            EXPECT_NE(err.find("Error writing file"), std::string::npos);
            EXPECT_TRUE(fs::is_directory(d / (kName + "L.obs")));
        } else {
            for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) EXPECT_FALSE(fs::exists(d / (kName + ext))) << ext;
        }
        if (!c.with_model) {
            EXPECT_NE(err.find("ERROR: Could not find required input file"), std::string::npos);
        }
        for (const auto& e : fs::directory_iterator(d)) {
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        }
    }
}

// A trial model of the layered inversion whose response falls ten decades
// (a 0.1 m skin of 64 ohm-m over 9,900 m of 98,700 ohm-m over 0.28 ohm-m),
// typed into the layer editor with its parameters held (errors of 0), so
// that it is the model every station's files describe. Its calculated
// windows are that model's response (against the reference's circle of the
// loop's area, within the in-loop model's 2e-3) or marked as not computed
// (the missing value, no difference): never a value that belongs to another earth,
// as the late-time asymptote of the 0.28 ohm-m half-space did, 2682 nV/(A m^2)
// at 2.8 ms for a response of 5e-7. The run says so once in its error file,
// and in its log with the count.
TEST_F(MirsoExample, ATrialModelsUnresolvedWindowsAreMarkedNotReplaced) {
    std::string cells;
    const char* layers[8][6] = {{"64", "0.1", "64", "0.1", "0", "0"},
                                {"98700", "9900", "98700", "9900", "0", "0"},
                                {"0.28", "", "0.28", "", "0", ""}};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c)
            cells += " 1114[" + std::to_string(c + 1) + "," + std::to_string(r + 1) + "]=" +
                     (layers[r][c] ? layers[r][c] : "");
    const fs::path d = scratch();
    ASSERT_EQ(run("mirso", d, {kName + ".ivx"}, "dialog 111 exit 1090" + cells + " 1125=100 1124=300\n" + kExit), 0);

    std::map<long, double> want;  // window centre in ns -> reference, nV/(A m^2)
    for (const auto& w : surveys_reference::reference().at("decades", "square100", 2.0E-5).at("circle"))
        want[std::lround(0.5E9 * (w.tb + w.te))] = 1.0E9 * w.v[0];
    int computed = 0, marked = 0;
    for (const auto& r : table(d / (kName + "L.obs"))) {
        if (r.at("TEMcalc").empty()) continue;  // the window skipped in the example
        const long centre = std::lround(1.0E6 * num(r, "TWcenter"));
        ASSERT_TRUE(want.count(centre)) << centre;
        const bool missing = r.at("TEMcalc") == "*";
        if (missing) {
            ++marked;
            EXPECT_EQ(r.at("TEM%diff"), "*");
        } else {
            ++computed;
            EXPECT_NEAR(num(r, "TEMcalc") / want[centre], 1.0, 2.0E-3)
                << "station " << num(r, "Station") << " at " << centre << " ns";
        }
        // From 1 ms the skin's fields are far below what the transforms resolve.
        if (centre > 1000000) {
            EXPECT_TRUE(missing) << "station " << num(r, "Station") << " at " << centre << " ns";
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_EQ(computed + marked, 3 * 20 - 1);
    int warnings = 0;
    for (const auto& l : lines_of(d / "mirso.err"))
        if (l == " PYLFWD.WARNING: Noise detected in late time transient calculation.") ++warnings;
    EXPECT_EQ(warnings, 1);
    // Every forward run of the three soundings met the skin's late fields.
    const auto log = lines_of(d / "mirso.log");
    const auto w = std::find(log.begin(), log.end(), "PYLFWD.WARNING: Noise detected in late time transient calculation.");
    ASSERT_NE(w, log.end());
    ASSERT_NE(w + 1, log.end());
    EXPECT_EQ(w[1].rfind("Seen in ", 0), 0u) << w[1];
    EXPECT_NE(w[1].find(" for 3 soundings."), std::string::npos) << w[1];
}

// Every pass ends with a line saying what it wrote, or why nothing; each
// sounding of both passes is announced as "Sounding k of N"; the forward
// model's warning of late-time noise, once a line of a run's trial models,
// comes once with its count (the error file had 12 copies for 3 soundings).
TEST_F(MirsoExample, EveryPassSaysWhereItIsAndEndsSayingWhatItWrote) {
    const auto last_line = [](const fs::path& log) {
        auto lines = lines_of(log);
        while (!lines.empty() && str_blank(lines.back())) lines.pop_back();
        return lines.empty() ? std::string() : lines.back();
    };
    const auto log_a = lines_of(out("", "a").parent_path() / "mirso.log");
    std::vector<std::string> progress;
    for (const auto& l : log_a)
        if (l.rfind("Sounding ", 0) == 0) progress.push_back(l);
    EXPECT_EQ(progress, (std::vector<std::string>{"Sounding 1 of 3", "Sounding 2 of 3", "Sounding 3 of 3",
                                                  "Sounding 1 of 3", "Sounding 2 of 3", "Sounding 3 of 3"}));
    EXPECT_EQ(last_line(out("", "a").parent_path() / "mirso.log"),
              "Wrote line10_inloopL.ivx, line10_inloopL.m1d and line10_inloopL.obs.");
    int warnings = 0;
    for (const auto& l : lines_of(out("", "a").parent_path() / "mirso.err"))
        if (l == " PYLFWD.WARNING: Noise detected in late time transient calculation.") ++warnings;
    EXPECT_LE(warnings, 1);
    const auto w = std::find(log_a.begin(), log_a.end(), "PYLFWD.WARNING: Noise detected in late time transient calculation.");
    EXPECT_EQ(w != log_a.end(), warnings == 1);
    if (w != log_a.end()) {
        ASSERT_NE(w + 1, log_a.end());
        EXPECT_EQ(w[1].rfind("Seen in ", 0), 0u) << w[1];
        EXPECT_NE(w[1].find(" forward run"), std::string::npos) << w[1];
    }

    struct end_case {
        const char* what;
        std::string script;
        bool block_obs;
        int status;
        const char* last;
    };
    const end_case cases[] = {
        // A segment beside the line's stations: nothing to invert.
        {"no station in the segment", "dialog 111 exit 1090 1125=1000 1124=2000\n" + kExit, false, 0,
         "No layered model was made: no result file was written."},
        {"the .obs file cannot be written", kContinue + kExit, true, 1,
         "Nothing was written: the result files stay as they were."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        if (c.block_obs) fs::create_directory(d / (kName + "L.obs"));
        EXPECT_EQ(run("mirso", d, {kName}, c.script), c.status);
        const auto log = lines_of(d / "mirso.log");
        EXPECT_NE(std::find(log.begin(), log.end(), c.last), log.end()) << last_line(d / "mirso.log");
        EXPECT_FALSE(fs::exists(d / (kName + "L.m1d")));
    }
}

// The review of station 200 (Next from the first): its layer editor is given
// a model held fixed (errors of 0, so the inversion keeps it: 50 ohm-m over
// 5 ohm-m over 100 ohm-m, unlike any model the pass makes), then "Invert
// Station". Before the review drops that station it asks: Yes writes the
// three result files as a set, No leaves them as the pass wrote them, Cancel
// stays in the review; a close the user answered ends with status 0. A close
// with skip edits asks with a Cancel too.
TEST_F(MirsoExample, TheReviewAsksBeforeDroppingWhatItHolds) {
    const std::string kReinvert =
        "idle\nmenu 40004\nbutton 1059 102\nbutton 1067 102\n"
        "dialog 111 exit 1090 1114[1,1]=50 1114[2,1]=60 1114[3,1]=50 1114[4,1]=60 1114[5,1]=0 1114[6,1]=0 "
        "1114[1,2]=5 1114[2,2]=100 1114[3,2]=5 1114[4,2]=100 1114[5,2]=0 1114[6,2]=0 1114[1,3]=100 1114[2,3]= "
        "1114[3,3]=100 1114[4,3]= 1114[5,3]=0 1114[6,3]=\n"
        "button 1069 102\nidle\n";
    // A box over the whole data panel of the first station skips its windows.
    const std::string kSkip = "idle\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\n";
    // (The records show the box's line break as a blank.)
    const std::string kAgain = "Station 200 was inverted again. Save the layered models to line10_inloopL.ivx, "
                               "line10_inloopL.m1d and line10_inloopL.obs?";
    const std::string kSkipped = "Save skip-flag edits to line10_inloop.ivx?";
    struct review_case {
        const char* what;
        std::string script;
        std::vector<std::string> boxes;
        bool saved;    // the result files hold station 200 inverted again
        bool skipped;  // the control file holds the skip edits
    };
    const review_case cases[] = {
        {"Exit Review, Yes", kReinvert + "button 1075 102\nbox yes\n" + kExit, {kAgain}, true, false},
        {"Exit Review, No", kReinvert + "button 1075 102\nbox no\n" + kExit, {kAgain}, false, false},
        {"Exit Review, Cancel, Exit Review, Yes", kReinvert + "button 1075 102\nbox cancel\nbutton 1075 102\nbox yes\n" + kExit,
         {kAgain, kAgain}, true, false},
        {"Escape, Yes", kReinvert + "key escape\nbox yes\n" + kExit, {kAgain}, true, false},
        {"the close box, Yes", kReinvert + "close\nbox yes\n", {kAgain}, true, false},
        {"the close box, No", kReinvert + "close\nbox no\n", {kAgain}, false, false},
        {"the close box, Cancel, Exit Review, No", kReinvert + "close\nbox cancel\nbutton 1075 102\nbox no\n" + kExit,
         {kAgain, kAgain}, false, false},
        {"the close box after Exit Review, Yes", kReinvert + "button 1075 102\nbox yes\nidle\nclose\n", {kAgain}, true, false},
        {"the close box in the review, nothing changed", "idle\nmenu 40004\nidle\nclose\n", {}, false, false},
        {"skip edits, the close box, No", kSkip + "close\nbox no\n", {kSkipped}, false, false},
        {"skip edits, the close box, Yes", kSkip + "close\nbox yes\n", {kSkipped}, false, true},
        {"skip edits, the close box, Cancel, Exit Review", kSkip + "close\nbox cancel\nbutton 1075 102\n" + kExit,
         {kSkipped}, false, true},
    };
    const auto stn = [](const fs::path& p, double station) {
        std::vector<row> out;
        for (const auto& r : table(p))
            if (num(r, "Station") == station) out.push_back(r);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        EXPECT_EQ(run("mirso", d, {kName}, kContinue + c.script, d / "records.txt"), 0);
        EXPECT_EQ(boxes_of(d / "records.txt"), c.boxes);
        // The three files are the pass's, or all three hold the station
        // inverted again, and the other stations as the pass made them.
        for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) {
            EXPECT_EQ(clockless(read(d / (kName + ext))) == clockless(read(out(ext))), !c.saved) << ext;
        }
        const auto rows = table(d / (kName + "L.m1d"));
        EXPECT_EQ(res_at(rows, 200.0, 40.0) == 50.0, c.saved);
        EXPECT_EQ(stn(d / (kName + "L.m1d"), 100.0), stn(out("L.m1d"), 100.0));
        // The control file read is rewritten only with the skip edits.
        bool all = true;
        for (const auto& r : stn(d / (kName + ".ivx"), 100.0)) all = all && num(r, "TEMerr") >= 1000.0;
        EXPECT_EQ(all, c.skipped);
        if (!c.skipped) {
            EXPECT_EQ(read(d / (kName + ".ivx")), read(example()));
        }
    }
}

// The review's own close box (or Escape, which the window gives the same
// way) ends the review, not Mirso: with skip edits it asks first, Yes writes
// them and No drops them, and either way the files are read again, as
// Escape reads them, and Mirso goes on to its menu.
TEST_F(MirsoExample, TheReviewWindowsCloseBoxEndsTheReviewOnly) {
    const std::string kSkip = "idle\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\n";
    const struct {
        const char* answer;
        bool skipped;  // the control file holds the skip edits
        const char* last;
    } cases[] = {
        {"no", false, "The review's skip-flag edits and models were discarded: line10_inloop.ivx was read again."},
        {"yes", true, "The review's models were discarded: line10_inloop.ivx was read again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const fs::path d = scratch();
        EXPECT_EQ(run("mirso", d, {kName}, kContinue + kSkip + "close 102\nbox " + c.answer + "\n" + kExit,
                      d / "records.txt"),
                  0);
        EXPECT_EQ(boxes_of(d / "records.txt"), std::vector<std::string>{"Save skip-flag edits to line10_inloop.ivx?"});
        EXPECT_EQ(read(d / (kName + ".ivx")) != read(example()), c.skipped);
        const auto log = lines_of(d / "mirso.log");
        EXPECT_NE(std::find(log.begin(), log.end(), c.last), log.end()) << read(d / "mirso.log");
    }
}

// A skip save (a box dragged over the first station's data, then Exit
// Review, or the close box and Yes) rewrites the control file it read with
// the skip marks set and nothing else of the run: the engine's calculated
// values and apparent resistivities and the namelist stay as that file
// held them, not Mirso's own apparent resistivities or its background
// model.
TEST_F(MirsoExample, ASkipSaveChangesTheSkipFlagsOnly) {
    const std::string kSkip = "idle\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\n";
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"Exit Review", kSkip + "button 1075 102\n" + kExit},
        {"the close box, Yes", kSkip + "close\nbox yes\n"},
    };
    // The control file as the engine rewrote it, with its calculated values
    // and apparent resistivities.
    const fs::path engine = dir_ / "braxenol" / (kName + ".ivx");
    const auto before = lines_of(engine);
    ASSERT_FALSE(table(engine).empty());
    ASSERT_FALSE(table(engine).front().at("AResObs").empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        fs::copy_file(engine, d / (kName + ".ivx"), fs::copy_options::overwrite_existing);
        EXPECT_EQ(run("mirso", d, {kName}, kContinue + c.script), 0);
        const auto after = lines_of(d / (kName + ".ivx"));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0].rfind("\"//From MIRSO v1.00a  Date:", 0), 0u) << after[0];
        int skipped = 0;
        for (size_t i = 1; i < before.size(); ++i) {
            if (before[i].rfind("ProgramVersion=", 0) == 0) {
                EXPECT_EQ(after[i], "ProgramVersion=\"MIRSO v1.00a\"");
            } else if (before[i].rfind("100,", 0) == 0) {
                // The first station's rows: the error marked skipped, the rest as it was.
                auto was = program_files::split(before[i]), now = program_files::split(after[i]);
                ASSERT_EQ(now.size(), was.size()) << after[i];
                EXPECT_EQ(now[9], std::to_string(std::stoi(was[9]) + 1000)) << after[i];
                now[9] = was[9];
                EXPECT_EQ(now, was) << "line " << i + 1;
                ++skipped;
            } else {
                EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
            }
        }
        EXPECT_EQ(skipped, 20);
    }
}

// An Open of files Mirso cannot read: one box names the file and what it
// met, with OK only, and says what follows; the line loaded before stays
// with its models, its title and its review (whose skip save goes into that
// line's control file), and the run ends well through Exit.
TEST_F(MirsoExample, AnOpenThatCannotReadKeepsTheLineLoaded) {
    const std::string m1d = read(dir_ / "braxenol" / (kName + ".m1d"));
    std::string other_line;
    {
        std::istringstream in(m1d);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) l = "9" + l;  // station 9100, ...
            other_line += l + "\n";
        }
    }
    const struct {
        const char* what;
        std::string ivx, m1d;  // the files opened; no model file when blank
        const char* boxed;     // the file the box names
        const char* said;      // and what it met there
    } cases[] = {
        {"a namelist it cannot read", "&KASPERO\nJobName=\"x\"\nNumStn=abc\n/\n", "", "other.ivx", "NumStn=abc"},
        {"no namelist", "Station,East,North\n100,0,0\n", "", "other.ivx", "Unexpected end-of-file."},
        {"no model file", read(example()), "", "other.m1d", "ERROR: Could not find required input file"},
        {"another line's models", read(example()), other_line, "other.m1d", "ERROR: No model of the soundings of other.ivx"},
    };
    const std::string kReview = "idle\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\nbutton 1075 102\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        std::ofstream(d / "other.ivx", std::ios::binary) << c.ivx;
        if (!c.m1d.empty()) std::ofstream(d / "other.m1d", std::ios::binary) << c.m1d;
        const std::string results = read(d / (kName + ".ivx"));
        const int status = run_here(d, {kName + ".ivx"},
                                    kContinue + "idle\nmenu 40002\nfile \"" + (d / "other.ivx").string() + "\"\nbox ok\n" +
                                        kReview + kExit);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(title(), "MIRSO v1.00a, data from " + kName + ".ivx");
        const auto boxes = kit::script::records_of("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "ERROR");
        EXPECT_EQ(boxes[0].flags, kit::box_ok);
        EXPECT_EQ(boxes[0].text.rfind("1 problem reading " + (d / c.boxed).string() + ":", 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.said), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("The soundings and models loaded before are kept."), std::string::npos)
            << boxes[0].text;
        // The review was the loaded line's: its skip save went there.
        int skipped = 0;
        for (const auto& r : table(d / (kName + ".ivx")))
            if (num(r, "Station") == 100.0 && num(r, "TEMerr") >= 1000.0) ++skipped;
        EXPECT_EQ(skipped, 20);
        EXPECT_EQ(read(d / "other.ivx"), c.ivx);
        for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) {
            EXPECT_TRUE(fs::exists(d / (kName + ext))) << ext;
            EXPECT_FALSE(fs::exists(d / (std::string("other") + ext))) << ext;
        }
    }
}

// Files Mirso may not read are named with what kept it from them, at the
// start (the run then ends with status 1, nothing written) and in an Open
// (which keeps the line loaded before).
TEST_F(MirsoExample, FilesItMayNotReadAreNamed) {
    const struct {
        const char* what;
        const char* unreadable;
        bool open;  // opened from the menu after a first line
        std::vector<std::string> said;
    } cases[] = {
        {"the model file", "line10_inloop.m1d", false,
         {"M1D_Read.ERROR", "Could not open file", "line10_inloop.m1d", "Permission denied"}},
        {"the control file", "line10_inloop.ivx", false, {"Could not open file", "line10_inloop.ivx", "Permission denied"}},
        {"the model file of an Open", "other.m1d", true,
         {"M1D_Read.ERROR", "Could not open file", "other.m1d", "Permission denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch();
        fs::copy_file(d / (kName + ".ivx"), d / "other.ivx");
        fs::copy_file(d / (kName + ".m1d"), d / "other.m1d");
        make_unreadable(d / c.unreadable);
        const std::string script = c.open ? kContinue + "idle\nmenu 40002\nfile other.ivx\nbox ok\n" + kExit : kContinue;
        EXPECT_EQ(run_unprivileged(d, {kName + ".ivx"}, script), c.open ? 0 : 1);
        const std::string err = read(d / "mirso.err");
        for (const auto& s : c.said) EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
        for (const char* ext : {"L.ivx", "L.m1d", "L.obs"}) {
            EXPECT_EQ(fs::exists(d / (kName + ext)), c.open) << ext;
            EXPECT_FALSE(fs::exists(d / (std::string("other") + ext))) << ext;
        }
    }
}

// The first station of the example alone, with its first ten windows, and
// the third of them a value at or below 0 V whose error carries a skip mark:
// a window marked skipped (1000 or more: a click stores exactly 1000 on an
// error of 0) is left out, and the station is inverted; one that is not
// marked (999.5 %) is a value the inversion cannot take, and the station is
// named and left out.
TEST(MirsoSkipMarks, AWindowMarkedSkippedIsLeftOutOfTheInversion) {
    const struct {
        const char* error;
        bool inverted;
    } cases[] = {{"1000", true}, {"1003", true}, {"999.5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string tmpl = (fs::temp_directory_path() / "mirso_skip.XXXXXX").string();
        const fs::path d = mkdtemp(tmpl.data());
        {
            std::ofstream ivx(d / "one.ivx", std::ios::binary);
            int window = 0;
            for (std::string l : lines_of(fs::path(TEM_SOURCE_DIR) / "examples" / (kName + ".ivx"))) {
                if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) {
                    if (l.rfind("100,", 0) != 0 || ++window > 10) continue;
                    if (window == 3) {
                        auto f = program_files::split(l);
                        f[8] = "-" + f[8];
                        f[9] = c.error;
                        l.clear();
                        for (std::size_t i = 0; i < f.size(); ++i) l += (i ? "," : "") + f[i];
                    }
                }
                if (const auto at = l.find("NumStn=3,NumTW=20"); at != std::string::npos) l.replace(at, 17, "NumStn=1,NumTW=10");
                ivx << l << "\n";
            }
            std::ofstream m1d(d / "one.m1d", std::ios::binary);
            for (const auto& l : lines_of(fs::path(TEM_TEST_DATA_DIR) / "programs" / (kName + ".m1d")))
                if (l.empty() || !std::isdigit(static_cast<unsigned char>(l[0])) || l.rfind("100,", 0) == 0) m1d << l << "\n";
        }
        EXPECT_EQ(run("mirso", d, {"one.ivx"}, kContinue + kExit, d / "records.txt"), 0);
        bool named = false;
        for (const auto& b : boxes_of(d / "records.txt")) named = named || b.find("at or below 0 V") != std::string::npos;
        EXPECT_EQ(named, !c.inverted);
        EXPECT_EQ(fs::exists(d / "oneL.m1d"), c.inverted);
        std::error_code ec;
        fs::remove_all(d, ec);
    }
}

}  // namespace
