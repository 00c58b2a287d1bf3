#include "common/file_rewrite.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"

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

std::string in_folder(const std::string& sFolder, const std::string& sName) {
    return sFolder == "/" ? "/" + sName : sFolder + "/" + sName;
}

std::string pid_text() { return std::to_string(static_cast<long>(::getpid())); }

// ---- the record of results not written

std::mutex& unwritten_mutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& unwritten_map() {
    static std::map<std::string, std::string> m;
    return m;
}

void record(const std::string& sPath, bool ok, const std::string& sWhy) {
    if (sPath.empty()) return;
    const std::lock_guard<std::mutex> lock(unwritten_mutex());
    if (ok)
        unwritten_map().erase(sPath);
    else
        unwritten_map()[sPath] = sWhy;
}

std::function<void(std::size_t)>& set_hook() {
    static std::function<void(std::size_t)> f;
    return f;
}

// ---- scratch files of killed runs

// A scratch file beside a file: its target's name, its kind (tmp, old or
// set) and the process that made it.
struct scratch {
    std::string sTarget;
    std::string_view kind;
    long pid = 0;
};

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".NAME.tmpPID_N", ".NAME.oldPID_N" or ".NAME.setPID"; nothing for any other name.
std::optional<scratch> scratch_of(std::string_view sEntry) {
    if (sEntry.size() < 3 || sEntry[0] != '.') return std::nullopt;
    for (const std::string_view kind : {"tmp", "old", "set"}) {
        const std::string tag = "." + std::string(kind);
        const auto at = sEntry.rfind(tag);
        if (at == std::string_view::npos || at < 2) continue;
        std::string_view rest = sEntry.substr(at + tag.size());
        std::string_view digits = rest;
        if (kind != "set") {
            const auto bar = rest.find('_');
            if (bar == std::string_view::npos || !all_digits(rest.substr(bar + 1))) continue;
            digits = rest.substr(0, bar);
        }
        if (!all_digits(digits) || digits.size() > 9) continue;
        return scratch{std::string(sEntry.substr(1, at - 1)), kind, std::stol(std::string(digits))};
    }
    return std::nullopt;
}

// Who made a set list: its process number, when that process started
// (clock ticks after boot) and the boot it ran in. Numbers are handed out
// again once their process has ended (after a reboot every number is), so
// the number alone does not tell the writer from a later namesake.
struct identity {
    long pid = 0;
    unsigned long long start = 0;
    std::string boot;
};

std::string boot_id() {
    static const std::string id = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string s;
        std::getline(in, s);
        return s;
    }();
    return id;
}

// What /proc says of a process: whether it is there, whether it is ending
// (a zombie, exiting, or a kill waiting to be taken: it will write nothing
// more) and when it started.
struct process_state {
    bool known = false;  // /proc could be read
    bool ending = false;
    unsigned long long start = 0;
};

process_state state_of(long pid) {
    process_state p;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return p;
    // The fields after the name, which may itself hold blanks and ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return p;
    std::istringstream f(line.substr(close + 1));
    std::string state;
    unsigned long long v = 0, flags = 0;
    f >> state;
    for (int field = 4; field <= 22 && f >> v; ++field) {
        if (field == 9) flags = v;
        if (field == 22) {
            p.known = true;
            p.start = v;
        }
    }
    constexpr unsigned long long kExiting = 0x4;  // PF_EXITING
    p.ending = state == "Z" || state == "X" || (flags & kExiting) != 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; !p.ending && std::getline(status, l);) {
        if (l.rfind("SigPnd:", 0) != 0 && l.rfind("ShdPnd:", 0) != 0) continue;
        const unsigned long long pending = std::strtoull(l.c_str() + 7, nullptr, 16);
        p.ending = (pending & (1ull << (SIGKILL - 1))) != 0;
    }
    return p;
}

identity this_process() {
    return {static_cast<long>(::getpid()), state_of(static_cast<long>(::getpid())).start, boot_id()};
}

// Whether the process that made a scratch file may still be at work on it.
// The writer's identity, where recorded, decides; otherwise a file made
// well before the process of that number started is a namesake's. This
// process's own files are its own unless their record says otherwise.
bool running(long pid, const identity* recorded = nullptr, const struct stat* made = nullptr) {
    if (pid <= 0) return true;
    const bool self = pid == static_cast<long>(::getpid());
    if (self && !recorded) return true;
    const process_state now = state_of(pid);
    if (!now.known) {
        if (self) return true;
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
    }
    if (now.ending && !self) return false;
    if (recorded) return recorded->start == now.start && recorded->boot == boot_id();
    if (!made) return true;
    // Seconds since the epoch at which the process started.
    std::ifstream stat("/proc/stat");
    long long boot = 0;
    for (std::string l; std::getline(stat, l);)
        if (l.rfind("btime ", 0) == 0) boot = std::atoll(l.c_str() + 6);
    const long tick = ::sysconf(_SC_CLK_TCK);
    if (boot <= 0 || tick <= 0) return true;
    const long long started = boot + static_cast<long long>(now.start / static_cast<unsigned long long>(tick));
    // Ten minutes' grace for clocks set meanwhile and file systems whose
    // clock is not this machine's: a namesake comes after a reboot or a
    // long time.
    return made->st_mtime >= started - 600;
}

void sync_folder(const std::string& sFolder) {
    const int fd = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Standard error hears of it at once (a run without a screen has no other
// way to say it); the caller of tidy gets it for the log.
void tell(std::vector<std::string>& notes, const std::string& sNote) {
    std::fprintf(stderr, "%s: %s\n", prg::current().sPrgName.c_str(), sNote.c_str());
    notes.push_back(sNote);
}

constexpr std::string_view kSetHead = "file set being put in place";
constexpr std::string_view kSetEnd = "end";
constexpr std::string_view kSetWriter = "written by process ";

std::string writer_line(const identity& w) {
    return std::string(kSetWriter) + std::to_string(w.pid) + " started " + std::to_string(w.start) + " boot " + w.boot;
}

// The writer a set list records; nothing for a list without that line
// (written before lists carried it) or one cut short before it.
std::optional<identity> writer_of(const std::string& sList) {
    std::ifstream in(sList, std::ios::binary);
    std::string head, line;
    if (!std::getline(in, head) || head != kSetHead || !std::getline(in, line) || line.rfind(kSetWriter, 0) != 0)
        return std::nullopt;
    std::istringstream f(line.substr(kSetWriter.size()));
    identity w;
    std::string started, boot;
    if (!(f >> w.pid >> started >> w.start >> boot >> w.boot) || started != "started" || boot != "boot")
        return std::nullopt;
    return w;
}

// A set list a killed run left (sMarker, in sFolder): when it was complete,
// every new file was on the disk before the first rename, so the renames not
// yet done are done now; an incomplete list means no rename had begun, and
// its new files go. Only names in the folder itself are taken, each with a
// temporary file of that run.
void finish_set(const std::string& sFolder, const std::string& sMarker, long pid,
                const std::vector<std::string>& entries, std::vector<std::string>& notes) {
    // The writer's number may belong to another process by now.
    const process_state holder = state_of(pid);
    const std::string sRun = "a run that ended (process " + std::to_string(pid) +
                             (holder.known && !holder.ending ? ", a number another process has now)" : ")");
    std::ifstream in(in_folder(sFolder, sMarker), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l) && lines.size() < 10000;) lines.push_back(l);
    in.close();
    const bool complete = lines.size() >= 2 && lines.front() == kSetHead && lines.back() == kSetEnd;
    std::string sDone, sFailed;
    std::vector<std::string> targets;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto tab = lines[i].find('\t');
        if (tab == std::string::npos) continue;
        const std::string sTemp = lines[i].substr(0, tab), sTarget = lines[i].substr(tab + 1);
        const auto s = scratch_of(sTemp);
        if (sTarget.empty() || sTarget.find('/') != std::string::npos || !s || s->kind != "tmp" || s->pid != pid ||
            s->sTarget != sTarget)
            continue;
        targets.push_back(sTarget);
        const std::string sTempPath = in_folder(sFolder, sTemp);
        struct stat st {};
        if (::lstat(sTempPath.c_str(), &st) != 0) continue;  // renamed before the run ended
        if (!complete) {
            ::unlink(sTempPath.c_str());
        } else if (::rename(sTempPath.c_str(), in_folder(sFolder, sTarget).c_str()) == 0) {
            sDone += (sDone.empty() ? "" : ", ") + sTarget;
        } else {
            sFailed += (sFailed.empty() ? "" : ", ") + sTarget + " (" + reason(errno) + ")";
        }
    }
    sync_folder(sFolder);
    if (!sFailed.empty()) {
        tell(notes, "A" + sRun.substr(1) + " left a set of files half replaced in " +
                        sFolder + "; these could not be put in place: " + sFailed + ". The list is kept as " +
                        sMarker + ".");
        return;
    }
    // The old files the run held beside the set are of no use now.
    for (const std::string& e : entries) {
        const auto s = scratch_of(e);
        if (s && s->kind == "old" && s->pid == pid &&
            std::find(targets.begin(), targets.end(), s->sTarget) != targets.end())
            ::unlink(in_folder(sFolder, e).c_str());
    }
    ::unlink(in_folder(sFolder, sMarker).c_str());
    if (!sDone.empty())
        tell(notes, "Finished replacing " + sDone + " in " + sFolder + ": " + sRun +
                        " had put only part of that set in place.");
}

// Creates a new, unique temporary file beside the target. The mode 0666 lets
// the process umask decide the permissions, as for any file we create.
int open_temporary(const std::string& sPath, std::string& sTemp, int& err) {
    const std::string sStem = in_folder(folder_of(sPath), "." + name_of(sPath) + ".tmp");
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        sTemp = sStem + pid_text() + "_" + std::to_string(++counter);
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

namespace {

// What tidy does, for files of one folder: one listing of the folder serves
// every name of a set.
std::vector<std::string> tidy_names(const std::string& sFolder, const std::vector<std::string>& names) {
    std::vector<std::string> notes;
    std::vector<std::string> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(sFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string e = it->path().filename().string();
        if (!e.empty() && e[0] == '.') entries.push_back(e);
    }
    const auto made = [&](const std::string& e, struct stat& st) {
        return ::lstat(in_folder(sFolder, e).c_str(), &st) == 0 ? &st : nullptr;
    };
    // Sets first: their temporary files are the new contents to put in place.
    for (const std::string& e : entries) {
        const auto s = scratch_of(e);
        if (!s || s->kind != "set") continue;
        const auto writer = writer_of(in_folder(sFolder, e));
        struct stat st {};
        if (running(s->pid, writer && writer->pid == s->pid ? &*writer : nullptr, made(e, st))) continue;
        finish_set(sFolder, e, s->pid, entries, notes);
    }
    // A set that could not be finished keeps its files.
    std::vector<long> kept;
    for (const std::string& e : entries) {
        const auto s = scratch_of(e);
        struct stat st {};
        if (s && s->kind == "set" && ::lstat(in_folder(sFolder, e).c_str(), &st) == 0) kept.push_back(s->pid);
    }
    for (const std::string& e : entries) {
        const auto s = scratch_of(e);
        if (!s || s->kind == "set") continue;
        if (std::find(names.begin(), names.end(), s->sTarget) == names.end()) continue;
        if (std::find(kept.begin(), kept.end(), s->pid) != kept.end()) continue;
        struct stat st {};
        if (!made(e, st) || !S_ISREG(st.st_mode) || running(s->pid, nullptr, &st)) continue;
        ::unlink(in_folder(sFolder, e).c_str());
    }
    return notes;
}

}  // namespace

std::vector<std::string> tidy(const std::string& sPath) {
    const std::string sTarget = through_links(sPath);
    return tidy_names(folder_of(sTarget), {name_of(sTarget)});
}

void tidy(const std::string& sPath, const log_file::report_to& report) {
    for (const std::string& sNote : tidy(sPath)) report({{sNote}, log_file::channel::log_file});
}

bool read_only(const std::string& sPath) {
    struct stat st {};
    if (::stat(sPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || ::access(sPath.c_str(), W_OK) != 0;
}

namespace {

// The content produce hands over, in a new temporary file beside sPath and
// on the disk; "" when it failed.
std::string write_temporary(const std::string& sPath, const std::function<bool(const piece_sink&)>& produce,
                            std::string& sError, std::optional<mode_t> mode = std::nullopt) {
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
    // The permissions go on before any content does: a file only its owner
    // may read is never readable by others, not even while it is written.
    struct stat old {};
    if (mode) {
        ::fchmod(fd, *mode & 07777);
    } else if (::stat(sPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = true;
    const bool made = produce([&](std::string_view sPiece) { return ok = ok && write_all(fd, sPiece, err); });
    if (ok && !made) {
        ::close(fd);
        ::unlink(sTemp.c_str());
        sError = "Cannot write " + sPath + ": its content could not be made";
        return {};
    }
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
std::function<bool(const piece_sink&)> whole(std::string_view sContent) {
    return [sContent](const piece_sink& put) {
        put(sContent);
        return true;
    };
}

bool immutable(const std::string& sPath) {
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return got && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// Before a file of a set is replaced, the old one gets a second name (a hard
// link, sOld), so that it can come back should a later rename of the set
// fail. False, with sError, when the file cannot be replaced at all (a folder,
// an immutable file); where the file system has no hard links the set goes on
// without the second name (sOld ""). bExisted tells whether there was a file.
bool hold_old(const std::string& sPath, std::string& sOld, bool& bExisted, std::string& sError) {
    sOld.clear();
    struct stat st {};
    bExisted = ::lstat(sPath.c_str(), &st) == 0;
    if (!bExisted) return true;
    if (S_ISDIR(st.st_mode)) {
        sError = "Cannot replace " + sPath + ": it is a folder";
        return false;
    }
    static std::atomic<unsigned> counter = 0;
    const std::string sStem = in_folder(folder_of(sPath), "." + name_of(sPath) + ".old") + pid_text() + "_";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string s = sStem + std::to_string(++counter);
        if (::link(sPath.c_str(), s.c_str()) == 0) {
            sOld = s;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM && immutable(sPath)) {
            sError = "Cannot replace " + sPath + ": the file is immutable";
            return false;
        }
        return true;
    }
    return true;
}

// The list of the set beside its first file, on the disk before the first
// rename; "" when the files lie in several folders (no list is kept) or the
// list could not be written (sError).
bool write_set_list(const std::vector<file_text>& files, const std::vector<std::string>& temps, std::string& sList,
                    std::string& sError) {
    sList.clear();
    const std::string sFolder = folder_of(files.front().sPath);
    for (const file_text& f : files)
        if (folder_of(f.sPath) != sFolder) return true;
    std::string s = std::string(kSetHead) + "\n" + writer_line(this_process()) + "\n";
    for (std::size_t i = 0; i < files.size(); ++i) s += name_of(temps[i]) + "\t" + name_of(files[i].sPath) + "\n";
    s += std::string(kSetEnd) + "\n";
    const std::string sPath = in_folder(sFolder, "." + name_of(files.front().sPath) + ".set" + pid_text());
    const int fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = errno;
    bool ok = fd >= 0 && write_all(fd, s, err);
    if (ok && ::fsync(fd) != 0) err = errno, ok = false;
    if (fd >= 0 && ::close(fd) != 0 && ok) err = errno, ok = false;
    if (!ok) {
        if (fd >= 0) ::unlink(sPath.c_str());
        sError = "Cannot write " + files.front().sPath + " and the files of its set: " + reason(err);
        return false;
    }
    sync_folder(sFolder);
    sList = sPath;
    return true;
}

}  // namespace

namespace {

// Every single-file rewrite: through a symbolic link to the file it names,
// which keeps its permissions (or takes `mode`).
int32_t rewrite_one(const std::string& sPath, const std::function<bool(const piece_sink&)>& produce,
                    std::string& sError, std::optional<mode_t> mode) {
    sError.clear();
    const std::string sTarget = sPath.empty() ? sPath : through_links(sPath);
    if (!sTarget.empty()) tidy(sTarget);
    const std::string sTemp = write_temporary(sTarget, produce, sError, mode);
    const bool ok = !sTemp.empty() && put_in_place(sTemp, sTarget, sError);
    record(sPath, ok, sError);
    return ok ? 0 : 2;
}

}  // namespace

int32_t rewrite_file_made(const std::string& sPath, const std::function<bool(const piece_sink&)>& produce,
                          std::string& sError) {
    return rewrite_one(sPath, produce, sError, std::nullopt);
}

int32_t rewrite_file_streamed(const std::string& sPath, const std::function<void(const piece_sink&)>& produce,
                              std::string& sError) {
    return rewrite_file_made(sPath, [&](const piece_sink& put) {
        produce(put);
        return true;
    }, sError);
}

int32_t rewrite_file(const std::string& sPath, std::string_view sContent, std::string& sError) {
    return rewrite_file_streamed(sPath, whole(sContent), sError);
}

int32_t rewrite_files(const std::vector<file_text>& given, int32_t& iFailed, std::string& sError) {
    sError.clear();
    iFailed = -1;
    if (given.empty()) return 0;
    // Each file of the set where its symbolic link, if it is one, points.
    std::vector<file_text> files;
    files.reserve(given.size());
    for (const file_text& f : given) files.push_back({f.sPath.empty() ? f.sPath : through_links(f.sPath), f.sContent});
    {
        std::vector<std::pair<std::string, std::vector<std::string>>> folders;
        for (const file_text& f : files) {
            if (f.sPath.empty()) continue;
            const std::string sFolder = folder_of(f.sPath);
            auto at = std::find_if(folders.begin(), folders.end(), [&](const auto& g) { return g.first == sFolder; });
            if (at == folders.end()) at = folders.insert(folders.end(), {sFolder, {}});
            at->second.push_back(name_of(f.sPath));
        }
        for (const auto& [sFolder, names] : folders) tidy_names(sFolder, names);
    }
    const std::size_t n = files.size();
    std::vector<std::string> temps(n), olds(n);
    std::vector<char> existed(n, 0);
    std::string sList;
    // Nothing of the set is replaced: what was made for it goes.
    const auto fail = [&](std::size_t i) {
        iFailed = static_cast<int32_t>(i);
        for (const std::string& t : temps)
            if (!t.empty()) ::unlink(t.c_str());
        for (const std::string& o : olds)
            if (!o.empty()) ::unlink(o.c_str());
        if (!sList.empty()) ::unlink(sList.c_str());
        for (const file_text& f : given) record(f.sPath, false, sError);
        return 2;
    };
    for (std::size_t i = 0; i < n; ++i) {
        temps[i] = write_temporary(files[i].sPath, whole(files[i].sContent), sError);
        if (temps[i].empty()) return fail(i);
    }
    for (std::size_t i = 0; i < n; ++i) {
        bool bExisted = false;
        if (!hold_old(files[i].sPath, olds[i], bExisted, sError)) {
            tLast = failure::replacing;
            return fail(i);
        }
        existed[i] = bExisted ? 1 : 0;
    }
    if (!write_set_list(files, temps, sList, sError)) {
        tLast = failure::writing;
        return fail(0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (::rename(temps[i].c_str(), files[i].sPath.c_str()) == 0) {
            temps[i].clear();
            if (set_hook()) set_hook()(i);
            continue;
        }
        // The files renamed so far get their old contents back (a file that
        // was not there goes again).
        tLast = failure::replacing;
        sError = "Cannot replace " + files[i].sPath + ": " + reason(errno);
        std::string sStuck;
        for (std::size_t j = 0; j < i; ++j) {
            const char* sPath = files[j].sPath.c_str();
            bool back = false;
            if (!olds[j].empty()) {
                back = ::rename(olds[j].c_str(), sPath) == 0;
                if (back) olds[j].clear();
            } else {
                back = !existed[j] && ::unlink(sPath) == 0;
            }
            if (!back) sStuck += (sStuck.empty() ? "" : ", ") + files[j].sPath;
        }
        if (!sStuck.empty()) {
            // An old file that could not come back keeps its second name.
            sError += "; replaced already: " + sStuck;
            for (std::string& o : olds) o.clear();
        }
        sync_folder(folder_of(files.front().sPath));
        return fail(i);
    }
    for (const file_text& f : files) sync_folder(folder_of(f.sPath));
    for (const std::string& o : olds)
        if (!o.empty()) ::unlink(o.c_str());
    if (!sList.empty()) ::unlink(sList.c_str());
    for (const file_text& f : given) record(f.sPath, true, {});
    tLast = failure::none;
    return 0;
}

std::vector<unwritten_file> unwritten() {
    const std::lock_guard<std::mutex> lock(unwritten_mutex());
    std::vector<unwritten_file> out;
    for (const auto& [sPath, sReason] : unwritten_map()) out.push_back({sPath, sReason});
    return out;
}

void forget_unwritten() {
    const std::lock_guard<std::mutex> lock(unwritten_mutex());
    unwritten_map().clear();
}

void not_written(const std::string& sPath, const std::string& sReason) { record(sPath, false, sReason); }

namespace testing {
void on_set_rename(std::function<void(std::size_t)> f) { set_hook() = std::move(f); }
}  // namespace testing

failure last_failure() { return tLast; }

std::string through_links(const std::string& sPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_symlink(sPath, ec)) return sPath;
    if (const auto target = fs::canonical(sPath, ec); !ec) return target.string();
    // A link whose target is not there (yet): the file it names, link by
    // link, so that a write creates it where the link points. A loop of
    // links names no file; the path itself then fails to open.
    fs::path p = sPath;
    for (int hop = 0; hop < 40 && fs::is_symlink(p, ec); ++hop) {
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) return sPath;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    if (fs::is_symlink(p, ec)) return sPath;
    return p.lexically_normal().string();
}


std::string backup_name(const std::string& sPath, int n) {
    const std::string sMark = n > 1 ? ".$" + std::to_string(n) : ".$";
    if (!file_util::has_extension(sPath)) return sPath + sMark;
    const auto dot = static_cast<std::size_t>(file_util::index_fext(sPath));
    return sPath.substr(0, dot) + sMark + sPath.substr(dot);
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
    struct stat st {};
    if (!read_file(sPath, sContent) || ::stat(sPath.c_str(), &st) != 0) {
        sError = "Cannot read " + sPath + ": " + reason(errno);
        return 2;
    }
    for (int n = 1; n <= 99; ++n) {
        sBackup = backup_name(sPath, n);
        std::string sOld;
        std::error_code ec;
        // Whatever stands at a name, a link leading nowhere too, is not
        // replaced: a backup never goes where a link at its name points.
        if (std::filesystem::symlink_status(sBackup, ec).type() != std::filesystem::file_type::not_found) {
            if (!std::filesystem::is_symlink(sBackup, ec) && read_file(sBackup, sOld) && sOld == sContent) return 0;
            continue;
        }
        // The copy is as private as the original.
        return rewrite_one(sBackup, whole(sContent), sError, st.st_mode);
    }
    sError = "No free backup name for " + sPath;
    return 2;
}

}  // namespace file_rewrite
