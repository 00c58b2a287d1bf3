// Files another process is working on: the engine holds an advisory lock
// (flock) on the control file it inverts for the whole run, and every
// rewrite of such a file first makes sure no other process holds one; a
// run also notes the file as it read it, to see whether it was changed
// under it before it writes its results over it.
//
// The locks are advisory: they keep our programs from each other, not an
// editor that ignores them (which the marks then catch).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <string>

namespace file_lock {

// A file as it stands: whether it is there, which file it is (a file put in
// its place by a rename is another inode) and when and how it was last
// written. Symbolic links are followed.
struct mark {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    off_t size = 0;
};
mark mark_of(const std::string& sPath);
// The same file, written neither in place nor replaced since a.
bool unchanged(const mark& a, const mark& b);

// Takes the lock on the file sPath names (through links) for the rest of
// this process: true when this process holds it now (also when it already
// did) or when the file cannot be opened (its reader then says why); false
// when another process holds it. The file as it was when the lock was
// taken is given in at.
bool hold(const std::string& sPath, mark* at = nullptr);

// True when a process other than this one holds the lock on the file
// sPath names; false when none does, this process does, or there is no
// such file.
bool held_elsewhere(const std::string& sPath);

// The lock on an existing file taken for as long as the object lives
// (while a rewrite puts a new file in its place), so that no engine starts
// on the old file in between. A file this process holds stays held;
// taken() is false when another process holds the lock.
class while_replacing {
public:
    explicit while_replacing(const std::string& sPath);
    ~while_replacing();
    while_replacing(const while_replacing&) = delete;
    while_replacing& operator=(const while_replacing&) = delete;
    [[nodiscard]] bool taken() const { return taken_; }

private:
    int fd_ = -1;
    bool taken_ = true;
};

}  // namespace file_lock
