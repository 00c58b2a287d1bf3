/*
 * Owns the one front end in use, held in a function-local static and filled on first request.
 */
#include "kit/core/front_end.h"

#include <sys/wait.h>

#include <cerrno>

namespace kit {

namespace {
std::unique_ptr<front_end>& slot() {
    static std::unique_ptr<front_end> fe;
    return fe;
}
}  // namespace

front_end& current_front_end() {
    auto& fe = slot();
    if (!fe) fe = make_headless_front_end();
    return *fe;
}

int front_end::wait_process(int pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : status;
}

// Destroys the previous front end, which invalidates references obtained from current_front_end().
void install_front_end(std::unique_ptr<front_end> fe) { slot() = std::move(fe); }

}  // namespace kit
