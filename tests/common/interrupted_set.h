// A set of result files whose replacement is cut short: a child process
// replaces them and is ended (as by a kill) right after one of the renames,
// leaving new and old files mixed and the list of the set beside them.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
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

}  // namespace common_test
