// A program chooses its front end at start: with a display it opens real
// windows (and waits for its user), offscreen or scripted it runs headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "x_display.h"

extern char** environ;

namespace {

using namespace kit_qt_test;

// Starts the program shell without a control file: it asks for one. The
// exit status when it ends within `ms`, else -1 (it waits for its user and
// is ended here).
int run_shell(const std::vector<std::string>& env, int ms) {
    const std::string exe = std::string(TEM_BINARY_DIR) + "/programs/braxenol";
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    for (const auto& v : env) {
        const std::string name = v.substr(0, v.find('=') + 1);
        std::erase_if(vars, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
        if (v.back() != '=') vars.push_back(v);
    }
    std::vector<char*> cenv, argv{const_cast<char*>(exe.c_str()), nullptr};
    for (auto& v : vars) cenv.push_back(v.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(QtProgram, WithADisplayTheShellWaitsForItsUserElseItRunsHeadless) {
    std::string why;
    if (!start_display(why)) GTEST_SKIP() << why;
    if (!std::filesystem::exists(std::string(TEM_BINARY_DIR) + "/programs/braxenol")) GTEST_SKIP() << "no program";
    const std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY");
    const std::string runtime = std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR");
    // Headless, the file selector cancels at once and the run ends (status 1).
    EXPECT_EQ(run_shell({display, runtime, "QT_QPA_PLATFORM=offscreen"}, 5000), 1);
    EXPECT_EQ(run_shell({"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}, 5000), 1);
    // On the display, Qt's file selector waits for the user.
    EXPECT_EQ(run_shell({display, runtime, "QT_QPA_PLATFORM=", "TEM_KIT_SCRIPT="}, 1000), -1);
}

}  // namespace
