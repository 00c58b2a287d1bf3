// Running code where writing fails: against a folder it may not write to,
// or on a disk that is full. Permission bits do not stop a process with root
// rights, so such a process runs the code in a child that has given those
// rights up; a full disk is a file size limit set in a child.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace common_test {

// Makes a folder (or file) one nothing can be created in, renamed in or
// removed from (on), or undoes it (off): without write permission, or (for
// root, whom permissions do not bind) marked immutable. False when that
// cannot be done (a file system without the mark).
inline bool lock_folder(const std::filesystem::path& d, bool on) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(d, std::filesystem::perms::owner_write,
                                     on ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
        return true;
    }
    const int fd = ::open(d.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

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

// Makes this process's writes fail once a file would grow past `bytes`. As
// on a full disk, the write then reports an error (bFull); otherwise the
// system's signal for a file-size limit goes out as it would to any program
// under such a limit, and ends a program that does not ignore it.
inline void limit_file_size(rlim_t bytes, bool bFull) {
    std::signal(SIGXFSZ, bFull ? SIG_IGN : SIG_DFL);
    struct rlimit r {};
    r.rlim_cur = r.rlim_max = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// Runs f in a child whose writes fail once a file would grow past `bytes`,
// as on a full disk. f's result (0..255) is returned; -1 when the child
// could not be run or did not end normally.
inline int with_full_disk(rlim_t bytes, const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        limit_file_size(bytes, true);
        ::_exit(f() & 0xFF);
    }
    int wstatus = 0;
    if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    return -1;
}

}  // namespace common_test
