#include "common/file_rewrite.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_rewrite {
namespace {

std::string reason(int err) { return std::string(std::strerror(err)); }

thread_local failure tLast = failure::none;

// Folder part of a path, "." when the path names a file in the current folder.
std::string folder_of(const std::string& sPath) {
    const auto slash = sPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return sPath.substr(0, slash);
}

std::string name_of(const std::string& sPath) {
    const auto slash = sPath.find_last_of('/');
    return slash == std::string::npos ? sPath : sPath.substr(slash + 1);
}

// Creates a new, unique temporary file beside the target. The mode 0666 lets
// the process umask decide the permissions, as for any file we create.
int open_temporary(const std::string& sPath, std::string& sTemp, int& err) {
    const std::string sStem = folder_of(sPath) + "/." + name_of(sPath) + ".tmp";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        sTemp = sStem + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(++counter);
        const int fd = ::open(sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        err = errno;
        if (err != EEXIST) return -1;
    }
    return -1;
}

bool write_all(int fd, std::string_view sContent, int& err) {
    const char* p = sContent.data();
    std::size_t left = sContent.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool read_only(const std::string& sPath) {
    struct stat st {};
    if (::stat(sPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || ::access(sPath.c_str(), W_OK) != 0;
}

namespace {

// The content produce hands over, in a new temporary file beside sPath; ""
// when it failed.
std::string write_temporary(const std::string& sPath, const std::function<void(const piece_sink&)>& produce,
                            std::string& sError) {
    tLast = failure::opening;
    if (sPath.empty()) {
        sError = "No file name given";
        return {};
    }
    if (read_only(sPath)) {
        sError = "Cannot replace " + sPath + ": the file is read-only";
        return {};
    }
    std::string sTemp;
    int err = 0;
    const int fd = open_temporary(sPath, sTemp, err);
    if (fd < 0) {
        sError = "Cannot create a temporary file in " + folder_of(sPath) + ": " + reason(err);
        return {};
    }
    struct stat old {};
    if (::stat(sPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = true;
    produce([&](std::string_view sPiece) { return ok = ok && write_all(fd, sPiece, err); });
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        tLast = failure::writing;
        ::unlink(sTemp.c_str());
        sError = "Cannot write " + sPath + ": " + reason(err);
        return {};
    }
    tLast = failure::none;
    return sTemp;
}

bool put_in_place(const std::string& sTemp, const std::string& sPath, std::string& sError) {
    if (::rename(sTemp.c_str(), sPath.c_str()) == 0) {
        tLast = failure::none;
        return true;
    }
    tLast = failure::replacing;
    const int err = errno;
    ::unlink(sTemp.c_str());
    sError = "Cannot replace " + sPath + ": " + reason(err);
    return false;
}

// A producer handing over one whole content.
std::function<void(const piece_sink&)> whole(std::string_view sContent) {
    return [sContent](const piece_sink& put) { put(sContent); };
}

}  // namespace

int32_t rewrite_file_streamed(const std::string& sPath, const std::function<void(const piece_sink&)>& produce,
                              std::string& sError) {
    sError.clear();
    const std::string sTemp = write_temporary(sPath, produce, sError);
    if (sTemp.empty()) return 2;
    return put_in_place(sTemp, sPath, sError) ? 0 : 2;
}

int32_t rewrite_file(const std::string& sPath, std::string_view sContent, std::string& sError) {
    return rewrite_file_streamed(sPath, whole(sContent), sError);
}

int32_t rewrite_files(const std::vector<file_text>& files, int32_t& iFailed, std::string& sError) {
    sError.clear();
    iFailed = -1;
    std::vector<std::string> temps;
    for (const file_text& f : files) {
        temps.push_back(write_temporary(f.sPath, whole(f.sContent), sError));
        if (temps.back().empty()) {
            iFailed = static_cast<int32_t>(temps.size()) - 1;
            for (const std::string& t : temps)
                if (!t.empty()) ::unlink(t.c_str());
            return 2;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (put_in_place(temps[i], files[i].sPath, sError)) continue;
        iFailed = static_cast<int32_t>(i);
        for (std::size_t j = i + 1; j < files.size(); ++j) ::unlink(temps[j].c_str());
        return 2;
    }
    return 0;
}

failure last_failure() { return tLast; }

std::string through_links(const std::string& sPath) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(sPath, ec)) return sPath;
    const auto target = std::filesystem::canonical(sPath, ec);
    return ec ? sPath : target.string();
}


std::string backup_name(const std::string& sPath, int n) {
    const auto slash = sPath.find_last_of('/');
    const auto dot = sPath.find_last_of('.');
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string sMark = n > 1 ? ".$" + std::to_string(n) : ".$";
    return has_ext ? sPath.substr(0, dot) + sMark + sPath.substr(dot) : sPath + sMark;
}

namespace {

bool read_file(const std::string& sPath, std::string& sContent) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    sContent = s.str();
    return !in.bad();
}

}  // namespace

int32_t keep_backup(const std::string& sPath, std::string& sBackup, std::string& sError) {
    std::string sContent;
    if (!read_file(sPath, sContent)) {
        sError = "Cannot read " + sPath + ": " + reason(errno);
        return 2;
    }
    for (int n = 1; n <= 99; ++n) {
        sBackup = backup_name(sPath, n);
        std::string sOld;
        std::error_code ec;
        if (std::filesystem::exists(sBackup, ec)) {
            if (read_file(sBackup, sOld) && sOld == sContent) return 0;
            continue;
        }
        return rewrite_file(sBackup, sContent, sError);
    }
    sError = "No free backup name for " + sPath;
    return 2;
}

}  // namespace file_rewrite
