// The Braxenol program shell run as its own process on the headless kit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

// Runs the program as a child process in a temporary folder of its own for each test. Answers
// reach the child through TEM_KIT_SCRIPT in the inherited environment, so the variable is cleared
// before and after each test to keep one test's script out of the next.
class BraxenolShell : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, hence the writable string.
        std::string tmpl = (fs::temp_directory_path() / "braxenol.XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        unsetenv("TEM_KIT_SCRIPT");
    }
    void TearDown() override {
        unsetenv("TEM_KIT_SCRIPT");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/braxenol"};
        argv.insert(argv.end(), args.begin(), args.end());
        kit::IOsCommand(argv, kit::cmd_wait);
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
        return kit::last_command_status();
    }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path root_;
};

}  // namespace

TEST_F(BraxenolShell, LogAndPictureLieBesideTheControlFile) {
    // A shell would split this name at the blank and semicolon and expand $HOME.
    const fs::path folder = root_ / "run 2; $HOME";
    fs::create_directories(folder);
    std::ofstream(folder / "line1.ivx") << "&KASPERO\n/\n";

    EXPECT_EQ(run({(folder / "line1").string()}), 0);  // ".ivx" added
    const std::string log = read(folder / "line1.log");
    EXPECT_EQ(log.substr(0, log.find('\n')), "braxenol v4.00j updated 17/December/2026");
    EXPECT_NE(log.find("Control file: " + (folder / "line1.ivx").string() + "\n"), std::string::npos);
    // Byte 0 of a PNG is 0x89 and the letters follow; an empty read makes substr throw, which also
    // fails the test.
    EXPECT_EQ(read(folder / "line1.png").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(folder / "line1.err"));
}

TEST_F(BraxenolShell, SelectorAnswersOrTheRunEndsWithoutAFile) {
    std::ofstream(root_ / "picked.ivx") << "&KASPERO\n/\n";
    const fs::path script = root_ / "answers.txt";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the run.
    std::ofstream(script) << "file \"" << (root_ / "picked.ivx").string() << "\"\n";
    setenv("TEM_KIT_SCRIPT", script.c_str(), 1);
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(fs::exists(root_ / "picked.log"));

    // Reopening truncates the script, leaving the cancel as its only answer; the variable still
    // holds this path.
    std::ofstream(script) << "file-cancel\n";
    EXPECT_EQ(run({(root_ / "absent").string()}), 1);
    EXPECT_FALSE(fs::exists(root_ / "absent.log"));
}
