// The rewrite rule as the programs meet it: the first version a save keeps
// of a user's file is as private as the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Veltris saving the bundled line's averaged data, as the survey line does,
// when the user keeps the file to themselves (0600): the first version kept
// beside it, line10_inloop.$.avg, is 0600 too (it used to be 0644, readable
// by every user of the machine).
TEST(RewriteRule, TheFirstVersionVeltrisKeepsIsAsPrivateAsTheFile) {
    std::string tmpl = (fs::temp_directory_path() / "rewrite_rule.XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    for (const char* f : {"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"})
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir / f);
    ::chmod((dir / "line10_inloop.avg").c_str(), 0600);
    fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "scripts" / "veltris-review.script", dir / "run.kit");
    setenv("TEM_KIT_SCRIPT", (dir / "run.kit").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    kit::IOsCommand({std::string(TEM_BINARY_DIR) + "/programs/veltris", "line10_inloop.avg"}, kit::cmd_wait);
    fs::current_path(old);
    unsetenv("TEM_KIT_SCRIPT");
    EXPECT_EQ(kit::last_command_status(), 0);
    ASSERT_TRUE(fs::exists(dir / "line10_inloop.$.avg"));
    EXPECT_EQ(mode_of(dir / "line10_inloop.$.avg"), 0600u);
    EXPECT_EQ(mode_of(dir / "line10_inloop.avg"), 0600u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
