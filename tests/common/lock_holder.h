// Another process that holds the lock of a file (as an engine inverting it
// does) for as long as the object lives.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace common_test {

class lock_holder {
public:
    // The child tries the lock without blocking and reports one byte. Waiting for that byte here
    // means the lock is already held, or known to be refused, when the constructor returns.
    explicit lock_holder(const std::string& sPath) {
        int ready[2] = {-1, -1};
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(sPath.c_str(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            // Blocks until the destructor writes its byte; the lock goes with the child's exit,
            // which closes the descriptor.
            char c = 0;
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char ok = 'n';
        if (pid_ > 0) (void)!::read(ready[0], &ok, 1);
        held_ = ok == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~lock_holder() {
        // Waiting for the child's end means its lock is gone once the destructor returns.
        if (pid_ > 0) {
            (void)!::write(release_[1], "x", 1);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(release_[0]);
        ::close(release_[1]);
    }
    lock_holder(const lock_holder&) = delete;
    lock_holder& operator=(const lock_holder&) = delete;
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

}  // namespace common_test
