// Pantero run as its own process on the headless kit: the bundled example's
// model from Braxenol loaded in automatic mode, and runs that end early.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
        const fs::path& records = {}) {
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path old = fs::current_path();
    fs::current_path(cwd);
    unsetenv("TEM_KIT_SCRIPT");
    if (!records.empty()) setenv("TEM_KIT_RECORD", records.c_str(), 1);
    kit::IOsCommand(argv, kit::cmd_wait);
    unsetenv("TEM_KIT_RECORD");
    fs::current_path(old);
    return kit::last_command_status();
}

class PanteroRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pantero_run.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(PanteroRun, ExampleModelInAutomaticMode) {
    fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", dir_ / "line10_inloop.ivx");
    ASSERT_EQ(run("braxenol", {(dir_ / "line10_inloop.ivx").string()}, dir_), 0);
    ASSERT_TRUE(fs::exists(dir_ / "line10_inloop.m1d"));
    const fs::path rec = dir_ / "records.txt";
    const int status = run("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=png"}, dir_, rec);
    EXPECT_EQ(status, 0);
    const std::string log = read(dir_ / "pantero.log");
    EXPECT_NE(log.find("Have found correct column labels, now reading numerical data."), std::string::npos);
    EXPECT_NE(log.find(" stations with a total of "), std::string::npos);
    EXPECT_NE(log.find(" CNTVAR=Resistivity"), std::string::npos);
    EXPECT_NE(log.find("Hardcopy plot output is complete."), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "line10_inloopR.png"));
    // Unattended: no dialog, no question, and the settings file is not written.
    const std::string records = read(rec);
    EXPECT_EQ(records.find("dialog\t"), std::string::npos);
    EXPECT_EQ(records.find("modeless\t"), std::string::npos);
    // The settings-file selector counts as cancelled.
    std::istringstream lines(records);
    for (std::string l; std::getline(lines, l);) EXPECT_EQ(l.substr(l.size() - 7), "default") << l;
    EXPECT_FALSE(fs::exists(dir_ / "line10_inloop.mde"));
    // The gloss of an in-loop line: its loops lie at its soundings, 5000 to
    // 5200 E, not at the fixed-loop centre (0, 0) its control file carries.
    ASSERT_EQ(run("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=surfer"}, dir_), 0);
    const std::string bas = read(dir_ / "line10_inloopR.bas");
    EXPECT_NE(bas.find("\"Centered on 5000 to 5200E, 10000N\""), std::string::npos) << bas;
}

TEST_F(PanteroRun, InteractiveRunClosedAtThePlotLimits) {
    fs::copy_file(fs::path(TEM_SOURCE_DIR) / "tests" / "data" / "sections" / "line10_fixedloop.m1d",
                  dir_ / "l.m1d");
    const fs::path rec = dir_ / "records.txt";
    // Nobody answers the plot-limits dialog: its close ends the run before
    // anything is written.
    EXPECT_EQ(run("pantero", {"l.m1d"}, dir_, rec), 1);
    EXPECT_NE(read(rec).find("modeless\t101\tPlot limits and scale"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "l.mde"));
    EXPECT_FALSE(fs::exists(dir_ / "l_m1d.csv"));
}

TEST_F(PanteroRun, EndsWithoutAModel) {
    std::ofstream(dir_ / "x.txt") << "1 2 3 4 5\n";
    EXPECT_EQ(run("pantero", {"x.txt", "BAUTO"}, dir_), 1);
    EXPECT_NE(read(dir_ / "pantero.err").find("ERROR: Did not recognize file-name extension in"), std::string::npos);
    // No file at all: the selector is cancelled in a headless run.
    EXPECT_EQ(run("pantero", {}, dir_), 1);
}

}  // namespace
