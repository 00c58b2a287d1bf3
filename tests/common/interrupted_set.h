// A set of result files whose replacement is cut short: a child process
// replaces them and is ended (as by a kill) right after one of the renames,
// leaving new and old files mixed and the list of the set beside them; or
// it stops there and waits to be killed. And the leftovers of a writer
// given another process's number, as after the number was handed out again.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_rewrite.h"

namespace common_test {

// True when the child ended after the rename of file killed_after (0-based).
inline bool interrupted_set(const std::vector<file_rewrite::file_text>& set, std::size_t killed_after) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        file_rewrite::testing::on_set_rename([killed_after](std::size_t i) {
            if (i == killed_after) ::_exit(9);
        });
        int32_t iFailed = 0;
        std::string why;
        file_rewrite::rewrite_files(set, iFailed, why);
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 9;
}

// A child that replaces the set and stops right after the rename of file
// stopped_after (0-based), waiting to be killed; its process number once it
// stands there (0 when it could not be started).
inline pid_t paused_set(const std::vector<file_rewrite::file_text>& set, std::size_t stopped_after) {
    int fd[2];
    if (::pipe(fd) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fd[0]);
        file_rewrite::testing::on_set_rename([stopped_after, w = fd[1]](std::size_t i) {
            if (i != stopped_after) return;
            const char c = 'x';
            (void)!::write(w, &c, 1);
            for (;;) ::pause();
        });
        int32_t iFailed = 0;
        std::string why;
        file_rewrite::rewrite_files(set, iFailed, why);
        ::_exit(0);
    }
    ::close(fd[1]);
    char c = 0;
    const bool there = pid > 0 && ::read(fd[0], &c, 1) == 1;
    ::close(fd[0]);
    return there ? pid : 0;
}

// Ends a paused writer as a kill does, and leaves it unreaped (a zombie)
// until reap is called.
inline void kill_unreaped(pid_t pid) {
    ::kill(pid, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}
inline void reap(pid_t pid) { ::waitpid(pid, nullptr, 0); }

// Gives the scratch files of process from in folder, and the writer its set
// list names, the number to: what a killed writer's leftovers look like once
// the system has handed its number to another process.
inline void renumber_scratch(const std::filesystem::path& folder, long from, long to) {
    const std::string f = std::to_string(from), t = std::to_string(to);
    const auto swapped = [&](std::string s) {
        for (const std::string tag : {".tmp", ".old", ".set", "written by process "}) {
            for (std::size_t at = 0; (at = s.find(tag + f, at)) != std::string::npos; at += tag.size() + t.size()) {
                const std::size_t end = at + tag.size() + f.size();
                if (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) continue;
                s.replace(at + tag.size(), f.size(), t);
            }
        }
        return s;
    };
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const std::string renamed = swapped(name);
        if (renamed == name) continue;
        if (name.find(".set") != std::string::npos) {
            std::ostringstream text;
            text << std::ifstream(e.path(), std::ios::binary).rdbuf();
            std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << swapped(text.str());
        }
        std::filesystem::rename(e.path(), folder / renamed);
    }
}

}  // namespace common_test
