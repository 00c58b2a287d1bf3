/*
 * Wraps Linux and POSIX services for the rest of the kit: arguments and program path from /proc,
 * environment, files and child processes. Failures to copy or to start a program go to the kit
 * error instead of being thrown. IOsCommand either waits through the front end and records how the
 * child ended, or puts its pid on a shared list that the next IOsCommand clears of finished
 * children.
 */
#include "kit/core/os.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/state.h"
#include "kit/core/windows.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace kit {

namespace {

// The running program's command line as the system passed it.
std::vector<std::string> process_arguments() {
    auto& s = detail::st();
    // Arguments set in the shared state take the place of the real command line.
    if (s.args) return *s.args;
    std::vector<std::string> out;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    bool first = true;
    // Each argument ends in a NUL, so "prog", "a" and an empty argument give the list "a", "". The
    // program name is dropped, and an unreadable file gives an empty list.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != '\0') continue;
        if (!first) out.push_back(all.substr(start, i - start));
        first = false;
        start = i + 1;
    }
    return out;
}

std::string program_path() {
    auto& s = detail::st();
    if (s.program_path) return *s.program_path;
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Collects children that were started without cmd_wait, without blocking; until then a finished
// one stays a zombie. ECHILD means there is no such child left to wait for, so its entry goes too.
void reap_children() {
    auto& v = detail::st().unwaited;
    for (auto it = v.begin(); it != v.end();) {
        int status = 0;
        pid_t r = waitpid(*it, &status, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD)) it = v.erase(it);
        else ++it;
    }
}

}  // namespace

void WInitialise(std::string_view) {
    auto& s = detail::st();
    if (!s.initialised) {
        // Set before the call, so that a WInitialise reached from within initialise() does not
        // start it a second time.
        s.initialised = true;
        current_front_end().initialise();
    }
}

void IOsArgument(int n, std::string& text) {
    if (n == 0) {
        text = program_path();
        return;
    }
    auto args = process_arguments();
    // Argument 1 is element 0, as the list leaves out the program name.
    text = (n > 0 && static_cast<size_t>(n) <= args.size()) ? args[n - 1] : std::string();
}

int32_t WInfoSystem(int item) {
    if (item == SystemArgCount) return static_cast<int32_t>(process_arguments().size());
    return 0;
}

void IOsVariable(std::string_view name, std::string& value) {
    const char* v = std::getenv(std::string(name).c_str());
    value = v ? v : "";
}

void IOsDirName(std::string& dir) {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    dir = ec ? std::string() : p.string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
}

// True only for a regular file, or a symbolic link that leads to one; a folder gives false.
bool file_exists(std::string_view path) {
    struct stat sb {};
    return ::stat(std::string(path).c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

void IOsCopyFile(std::string_view source, std::string_view target) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(std::string(source)),
                               std::filesystem::path(std::string(target)),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) set_error(err_copy, ec.value(), ec.value());
}

// Quotes may start or end inside a word: a"b c"d gives the one word ab cd, and "" gives an empty
// word. There is no escape for a quote, and an unclosed one runs to the end of the line.
std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    bool in_word = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word) out.push_back(cur);
            cur.clear();
            in_word = false;
        } else {
            cur += c;
            in_word = true;
        }
    }
    if (in_word) out.push_back(cur);
    return out;
}

void IOsCommand(std::string_view command_line, int flags) {
    IOsCommand(split_command_line(command_line), flags);
}

void IOsCommand(const std::vector<std::string>& argv, int flags) {
    auto& s = detail::st();
    reap_children();
    if (argv.empty() || argv[0].empty()) {
        set_error(err_os_command, ENOENT);
        return;
    }
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    // A program started from this one opens its window clear of ours (the
    // engine's progress plot beside the window that started the run).
    std::vector<std::string> env_texts;
    // An inherited opener entry is left out, so the child sees this program's window or, when that
    // is not open, none at all.
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).rfind(opener_variable, 0) != 0) env_texts.emplace_back(*e);
    if (const auto* w = find_window(0); w && w->open)
        env_texts.push_back(std::string(opener_variable) + std::to_string(w->x) + ' ' + std::to_string(w->y) + ' ' +
                            std::to_string(w->width) + ' ' + std::to_string(w->height));
    // The pointers are taken only once env_texts is complete, since a growing vector may move its
    // strings. Both arrays must end in a null pointer.
    std::vector<char*> envp;
    for (auto& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // Gives the error number as its result, not through errno.
    int rc = posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), envp.data());
    if (rc != 0) {
        set_error(err_os_command, rc);
        return;
    }
    if (!(flags & cmd_wait)) {
        s.unwaited.push_back(pid);
        return;
    }
    const int status = current_front_end().wait_process(pid);
    // An exit with 3 records status 3 and signal 0; a child killed by signal 9 records -1 and 9. A
    // negative result from the front end records -1 and 0.
    s.last_status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    s.last_signal = status >= 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int last_command_status() { return detail::st().last_status; }

int last_command_signal() { return detail::st().last_signal; }

int exit_status(int status) { return current_front_end().exit_status(status); }

}  // namespace kit
