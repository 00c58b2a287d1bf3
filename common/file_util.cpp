// File-name positions, sibling files and the support-file search.
#include "common/file_util.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/log_file.h"
#include "common/str_util.h"

namespace file_util {
namespace fs = std::filesystem;

int32_t index_filedir(std::string_view sFileSpec) {
    const std::size_t p = sFileSpec.find_last_of("\\/");
    // The 0-based hit plus one is also the number of characters up to and including the separator,
    // so callers can pass it straight to substr. "a/b.txt" gives 2.
    return p == std::string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

int32_t index_fname(std::string_view sFileSpec) { return index_filedir(sFileSpec) + 1; }

int32_t index_fext(std::string_view sFileSpec) {
    const int32_t name = index_fname(sFileSpec);
    // The dot's 0-based index equals the 1-based position of the character before it. For
    // "a/b.txt" the name starts at 3 and the dot has index 3, so 4 > 3 holds and 3 is returned; in
    // "a/.txt" the test is 3 > 3 and the dot is ignored.
    const std::size_t dot = sFileSpec.find_last_of('.');
    // Only a dot inside the file name counts, and not its first character.
    if (dot != std::string_view::npos && static_cast<int32_t>(dot + 1) > name)
        return static_cast<int32_t>(dot);
    return static_cast<int32_t>(str_util::len_trim(sFileSpec));
}

bool has_extension(std::string_view sFileSpec) {
    // A trailing dot counts as an extension: "line10." gives 6 against a length of 7, so
    // with_extension leaves such a name alone.
    return static_cast<std::size_t>(index_fext(sFileSpec)) < str_util::len_trim(sFileSpec);
}

std::string with_extension(std::string_view sFileSpec, std::string_view sExt) {
    const std::string name(str_util::trim_right(sFileSpec));
    return has_extension(name) ? name : name + std::string(sExt);
}

std::string sibling_name(std::string_view sFileSpec, std::string_view sExt) {
    return std::string(sFileSpec.substr(0, static_cast<std::size_t>(index_fext(sFileSpec)))) +
           std::string(sExt);
}

bool file_exists(std::string_view sName) {
    if (str_util::is_blank(sName)) return false;
    // With an error_code the filesystem calls report failure instead of throwing, so a path that
    // cannot be examined counts as absent.
    std::error_code ec;
    const fs::path p(std::string(str_util::trim_right(sName)));
    return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

bool resolve_case(std::string& sName) {
    if (file_exists(sName)) return true;
    const std::string name(str_util::trim_right(sName));
    if (name.empty()) return false;
    const auto b = static_cast<std::size_t>(index_filedir(name));
    const std::string dir = b > 0 ? name.substr(0, b) : std::string();
    // Only the last component is compared without regard to case; the folder part must already be
    // spelled as it is on disk.
    const std::string want = str_util::str_upcase(name.substr(b));
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return false;
    for (const auto& entry : it) {
        const std::string have = entry.path().filename().string();
        // A folder of that name is no file (file_exists says the same).
        if (str_util::str_upcase(have) == want && !entry.is_directory(ec)) {
            // The folder text is kept as given and only the file name takes its spelling from
            // disk. If several entries differ only in case, the first one the iterator delivers
            // wins.
            sName = dir + have;
            return true;
        }
    }
    return false;
}

void get_exe_dirpath(std::string& sDirPath, int32_t& iError) {
    iError = 0;
    // The running executable, not what argument 0 claims.
    const std::string exe = log_file::current_screen().program_path();
    sDirPath = exe.substr(0, static_cast<std::size_t>(index_filedir(exe)));
}

void find_file(std::string_view sFileName, std::string& sFileSpec, int32_t& iError) {
    iError = 0;
    sFileSpec.clear();
    const std::string name(str_util::trim_right(sFileName));
    if (name.empty()) {
        iError = 1;
        return;
    }
    if (file_exists(name)) {
        sFileSpec = name;
        return;
    }
    std::string dir;
    int32_t ierr = 0;
    get_exe_dirpath(dir, ierr);
    if (!dir.empty() && file_exists(dir + name)) {
        sFileSpec = dir + name;
        return;
    }
    // Only absolute folders: an empty or relative entry would make the
    // current folder (or whatever it names) a place support files come from.
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "";
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        // When no colon is left, the entry is the whole remainder and rest becomes empty, which
        // ends the loop.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (entry.empty() || entry[0] != '/') continue;
        std::string candidate(entry);
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        if (file_exists(candidate)) {
            sFileSpec = candidate;
            return;
        }
    }
    iError = 1;
}

int32_t win_to_montaj_filename(std::string& sDirFile) {
    // The whole name is checked before anything is built, so a refused name stays untouched.
    for (char c : sDirFile) {
        // Where char is signed, bytes above 127 would be negative and fail the b < 32 test; the
        // cast lets accented letters through.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || b < 32 || b == 127) return 1;
    }
    std::string out;
    out.reserve(sDirFile.size() + 8);
    for (char c : str_util::trim_right(sDirFile)) {
        out.push_back(c);
        if (c == '\\') out.push_back('\\');
    }
    sDirFile = out;
    return 0;
}

}  // namespace file_util
