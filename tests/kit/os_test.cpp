/*
 * Runs the kit's operating system calls against the real system: child processes such as touch and
 * false, files below TEM_BINARY_DIR, environment variables and the current folder. Program
 * arguments can be replaced by scripted ones until the next reset, and the screen and window
 * inquiries are checked against fixed sizes. Failures do not throw here; each test reads them
 * through InfoError after the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

class Os : public ::testing::Test {
protected:
    void SetUp() override { kit::script::reset(); }
};

TEST_F(Os, ChildGetsAPathWithBlanksAndSemicolonAsOneArgument) {
    const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit os test; rm -rf x";
    // Files left by an earlier run would upset the count of directory entries below, which must be
    // exactly 1.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "control file;echo hi.ivx";
    kit::IOsCommand(std::vector<std::string>{"touch", target.string()}, kit::cmd_wait);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(kit::last_command_status(), 0);
    EXPECT_TRUE(fs::exists(target));
    // Exactly one file came to be: nothing was split at the blank or the ";".
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // The command-line form keeps a quoted path together.
    const fs::path second = dir / "second one.ivx";
    kit::IOsCommand("touch \"" + second.string() + "\"", kit::cmd_wait);
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(Os, MissingProgramIsRefusedWithTheSystemError) {
    kit::IOsCommand(std::vector<std::string>{"/nonexistent/braxenol", "x.ivx"}, kit::cmd_wait);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_os_command);
    // 2 is ENOENT, the system's error for a file that does not exist.
    EXPECT_EQ(kit::InfoError(kit::ErrorOS), 2);
    EXPECT_EQ(kit::InfoError(kit::ErrorOS), 0);  // read once, cleared
}

TEST_F(Os, ExitStatusAndNoWait) {
    kit::IOsCommand(std::vector<std::string>{"false"}, kit::cmd_wait);
    // A child that runs but exits with a nonzero status is not a kit error: the status is 1 while
    // ErrorCode stays 0.
    EXPECT_EQ(kit::last_command_status(), 1);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    // Without cmd_wait only the start is checked, since the child may still be running when the
    // call returns.
    kit::IOsCommand(std::vector<std::string>{"true"}, 0);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
}

TEST_F(Os, ArgumentsEnvironmentAndFolder) {
    kit::script::set_arguments({"first file.ivx", "-x"});
    kit::script::set_program_path("/opt/tem/bin/kaspero");
    // The count leaves out the program itself: index 0 is the program path, 1 and 2 are the
    // arguments, and 3 lies past the end and gives an empty string.
    EXPECT_EQ(kit::WInfoSystem(kit::SystemArgCount), 2);
    std::string a;
    kit::IOsArgument(1, a);
    EXPECT_EQ(a, "first file.ivx");
    kit::IOsArgument(3, a);
    EXPECT_EQ(a, "");
    kit::IOsArgument(0, a);
    EXPECT_EQ(a, "/opt/tem/bin/kaspero");

    kit::script::reset();  // back to the real process
    kit::IOsArgument(0, a);
    EXPECT_EQ(a, fs::read_symlink("/proc/self/exe").string());

    std::string v;
    kit::IOsVariable("PATH", v);
    EXPECT_FALSE(v.empty());
    kit::IOsVariable("TEM_KIT_SURELY_UNSET_VARIABLE", v);
    EXPECT_EQ(v, "");
    std::string dir;
    kit::IOsDirName(dir);
    EXPECT_EQ(dir, fs::current_path().string());
    EXPECT_NE(dir.back(), '/');
}

TEST_F(Os, CopyFileAndItsFailure) {
    const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_os_copy";
    fs::create_directories(dir);
    std::ofstream(dir / "a.mde") << "new\n";
    // The target starts longer than the source, 12 bytes against 4, so a size of 4 afterwards
    // shows that the old content was replaced and no tail of it remained.
    std::ofstream(dir / "a.tmp") << "old old old\n";
    kit::IOsCopyFile((dir / "a.mde").string(), (dir / "a.tmp").string());
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(fs::file_size(dir / "a.tmp"), 4u);
    kit::IOsCopyFile((dir / "missing.mde").string(), (dir / "b.tmp").string());
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_copy);
    EXPECT_FALSE(kit::file_exists((dir / "b.tmp").string()));
    EXPECT_TRUE(kit::file_exists((dir / "a.tmp").string()));
}

TEST_F(Os, ScreenAndWindowInquiries) {
    EXPECT_EQ(kit::WInfoScreen(kit::ScreenWidth), 1920);
    EXPECT_EQ(kit::WInfoScreen(kit::ScreenHeight), 1080);
    kit::WindowOpen(7, -1, -1, 1147, 918, 0, "Kaspero");
    EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), 1147);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHeight), 918);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowState), 1);
    // A position of -1 centres the window on the screen: (1920 - 1147) / 2 is 386 in whole pixels.
    EXPECT_EQ(kit::WInfoWindow(kit::WindowXPos), (1920 - 1147) / 2);
    kit::WindowTitle("Kaspero, data from x.ivx");
    EXPECT_EQ(kit::find_window(0)->title, "Kaspero, data from x.ivx");
    int32_t child = 0;
    kit::WindowOpenChild(child, 256, -1, -1, 960, 270, "Hardcopy plot output");
    EXPECT_GT(child, 0);
    // Opening a child also makes it the current window, so the inquiries now answer for the child
    // until it is closed and window 0 is current again.
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHandle), child);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), 960);
    kit::WindowCloseChild(child);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHandle), 0);
    // The handle is no longer valid once its window is closed, so selecting it is an error.
    kit::WindowSelect(child);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_window);
}

}  // namespace
