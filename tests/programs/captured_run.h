// A program of this build run headless as its own process with what it
// writes to standard error kept in a file, as a scripted run at a shell
// sees it; also as a user without root's rights, for whom permission bits
// hold (a file it may not read).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace program_files {

// Lets a user without rights reach and write folder dir (a folder below the
// temporary folder) and every file in it.
inline void open_to_everyone(const std::filesystem::path& dir) {
    const auto tmp = std::filesystem::temp_directory_path();
    for (auto p = dir.parent_path(); p.string().rfind(tmp.string(), 0) == 0 && p != tmp; p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    ::chmod(dir.c_str(), 0777);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        ::chmod(e.path().c_str(), e.is_directory() ? 0777 : 0666);
}

// Runs program (a name in build/programs) with args in folder cwd, the script
// through TEM_KIT_SCRIPT, the kit's records appended to cwd/rec.txt and
// standard error written to err; as user nobody when bPlain and this process
// has root's rights (cwd must then be open to everyone). Its exit status, -1
// when it did not end normally.
inline int run_capturing(const std::string& program, const std::vector<std::string>& args, const std::string& script,
                         const std::filesystem::path& cwd, const std::filesystem::path& err, bool bPlain = false) {
    const std::filesystem::path sfile = cwd / "run.kit";
    std::ofstream(sfile) << script;
    if (bPlain) ::chmod(sfile.c_str(), 0644);
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const std::string rec = (cwd / "rec.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(249);
        if (bPlain && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(250);
        if (::chdir(cwd.c_str()) != 0) ::_exit(251);
        ::setenv("TEM_KIT_SCRIPT", sfile.c_str(), 1);
        ::setenv("TEM_KIT_RECORD", rec.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        ::execv(cargv[0], cargv.data());
        ::_exit(252);
    }
    int wstatus = 0;
    const bool ended = pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus);
    return ended ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace program_files
