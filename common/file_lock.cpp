#include "common/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace file_lock {

namespace {

mark from(const struct stat& st) { return {true, st.st_dev, st.st_ino, st.st_mtim, st.st_size}; }

// The locks this process holds: the file and the descriptor that keeps it.
struct held {
    dev_t dev;
    ino_t ino;
    int fd;
};
std::vector<held>& locks() {
    static std::vector<held> v;
    return v;
}

bool held_here(const mark& m) {
    for (const held& h : locks())
        if (h.dev == m.dev && h.ino == m.ino) return true;
    return false;
}

// A descriptor of the file the path names now, locked; -1 when the file
// cannot be opened, -2 when another process holds its lock. A file renamed
// into place while the lock was taken is the one locked in the end.
int lock_now(const std::string& sPath) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -2;
        }
        struct stat now {}, locked {};
        if (::stat(sPath.c_str(), &now) == 0 && ::fstat(fd, &locked) == 0 && now.st_dev == locked.st_dev &&
            now.st_ino == locked.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

}  // namespace

mark mark_of(const std::string& sPath) {
    struct stat st {};
    if (::stat(sPath.c_str(), &st) != 0) return {};
    return from(st);
}

bool unchanged(const mark& a, const mark& b) {
    if (!a.exists || !b.exists) return a.exists == b.exists;
    return a.dev == b.dev && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
           a.mtime.tv_nsec == b.mtime.tv_nsec && a.size == b.size;
}

bool hold(const std::string& sPath, mark* at) {
    const mark m = mark_of(sPath);
    if (at) *at = m;
    if (m.exists && held_here(m)) return true;
    const int fd = lock_now(sPath);
    if (fd == -2) return false;
    if (fd < 0) return true;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        locks().push_back({st.st_dev, st.st_ino, fd});
        if (at) *at = from(st);
    }
    return true;
}

bool held_elsewhere(const std::string& sPath) {
    const mark m = mark_of(sPath);
    if (!m.exists || held_here(m)) return false;
    const int fd = lock_now(sPath);
    if (fd == -2) return true;
    if (fd >= 0) ::close(fd);
    return false;
}

while_replacing::while_replacing(const std::string& sPath) {
    const mark m = mark_of(sPath);
    if (!m.exists || held_here(m)) return;
    fd_ = lock_now(sPath);
    if (fd_ == -2) taken_ = false;
    if (fd_ < 0) fd_ = -1;
}

while_replacing::~while_replacing() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace file_lock
