// Running code against a folder it may not write to. Permission bits do not
// stop a process with root rights, so such a process runs the code in a
// child that has given those rights up.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace common_test {

// Takes the write permission from `dir`, a folder below the temporary
// folder, lets everyone reach it, runs f and gives the permission back.
// f's result (0..255) is returned; -1 when the child could not be run.
inline int with_unwritable_folder(const std::filesystem::path& dir, const std::function<int()>& f) {
    const auto tmp = std::filesystem::temp_directory_path();
    const bool bBelowTmp = dir.string().rfind(tmp.string(), 0) == 0;
    for (auto p = dir; bBelowTmp && p.has_parent_path() && p != tmp && p != p.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) ::chmod(p.c_str(), (st.st_mode & 07777) | 0111);
    }
    ::chmod(dir.c_str(), 0555);
    int result = -1;
    if (::geteuid() != 0) {
        result = f();
    } else {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(250);
            ::_exit(f() & 0xFF);
        }
        int wstatus = 0;
        if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) result = WEXITSTATUS(wstatus);
    }
    ::chmod(dir.c_str(), 0755);
    return result;
}

}  // namespace common_test
