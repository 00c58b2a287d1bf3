// Worker processes for the items of a run, and the replay of what they
// recorded, in item order.
#include "common/side_by_side.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>
#include <span>
#include <vector>

#include "common/log_file.h"
#include "common/stop_program.h"

namespace side_by_side {

namespace {

// Bounds TEM_WORKERS and the sysconf fallback; a count taken from the CPU affinity is not cut to
// it.
constexpr int32_t kMostWorkers = 4096;

// Outcome of a worker, the first byte of what it sends.
enum outcome : uint8_t { done = 1, stopped = 2, failed = 3 };

// Becomes true only in a forked worker. The fork gives each worker its own copy of these
// variables, so the program's g_recording stays false.
bool g_recording = false;
std::string g_record;
int g_out = -1;
int32_t g_cpus = 1;  // the CPUs allowed, as the program saw them when the run began

// Items running at this moment, shared by the program and its workers.
std::atomic<int32_t>* running() {
    // The mapping is shared because an ordinary static would be copied by fork and each worker
    // would count alone. run() reaches this before its first fork, so the workers inherit the same
    // page. Null when mmap fails; callers then do without the count.
    static std::atomic<int32_t>* counter = [] {
        void* p = ::mmap(nullptr, sizeof(std::atomic<int32_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                         -1, 0);
        return p == MAP_FAILED ? nullptr : new (p) std::atomic<int32_t>(0);
    }();
    return counter;
}

// A function-local static, so that on_replay() can be called while other files' namespace-scope
// constants are being initialised, whatever their order.
std::map<uint8_t, replayer>& replayers() {
    static std::map<uint8_t, replayer> m;
    return m;
}

// A write to a pipe may take only part of the data or be interrupted by a signal, so it repeats
// until nothing is left.
bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t w = ::write(fd, s.data(), s.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        s.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

// Sends the outcome byte, then the record and the result, each behind an 8-byte length: an empty
// record and the result "ab" make 1 + 8 + 8 + 2 = 19 bytes. The item is uncounted before the
// write, so items still computing can use its CPUs while this one only sends. Leaving by _exit
// skips exit handlers and the flushing of stdio buffers copied from the program.
[[noreturn]] void finish(outcome o, std::string_view result) {
    if (auto* r = running()) r->fetch_sub(1);
    packer p;
    p.put(o).text(g_record).text(result);
    write_all(g_out, p.bytes);
    ::_exit(0);
}

[[noreturn]] void worker_body(int fd, int32_t k, const job& j, pid_t parent) {
    // A worker outlives no program: ended with it, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended between the fork and the prctl call, in which case the death
    // signal would not come; a changed parent shows that.
    if (::getppid() != parent) ::_exit(1);
    g_recording = true;
    g_out = fd;
    g_record.clear();
    try {
        const std::string result = j.run(k);
        finish(done, result);
    } catch (const std::exception& e) {
        finish(failed, e.what());
    } catch (...) {
        finish(failed, "an unexpected exception");
    }
}

// The count comes from the payload, so the loop also stops at the first read past its end.
std::vector<std::string> lines_of(unpacker& u) {
    const auto n = u.get<int32_t>();
    std::vector<std::string> lines;
    for (int32_t i = 0; i < n && u.ok(); ++i) lines.push_back(u.text());
    return lines;
}

// Replays one item's record; the first non-zero status of a replayer.
int32_t replay(std::string_view rec) {
    unpacker u(rec);
    for (;;) {
        const auto k = u.get<uint8_t>();
        const std::string payload = u.text();
        // Running out of data is the normal end of a record, since events follow one another
        // without a count.
        if (!u.ok()) return 0;
        unpacker p(payload);
        switch (k) {
        case log_text:
            log_file::logtext(payload);
            break;
        case log_text_file:
            log_file::logtext_file(payload);
            break;
        case log_text_screen:
            log_file::logtext_screen(payload);
            break;
        case log_reset:
            log_file::logtext_reset();
            break;
        case log_err:
        case log_err_file:
        case log_err_screen: {
            const auto n = p.get<int32_t>();
            const std::vector<std::string> lines = lines_of(p);
            if (k == log_err) log_file::logerr(n, lines);
            else if (k == log_err_file) log_file::logerr_file(n, lines);
            else log_file::logerr_screen(n, lines);
            break;
        }
        case stop:
            stop_program(p.get<int32_t>());
        default:
            // An event whose kind has no registered replayer is passed over without a message.
            if (auto it = replayers().find(k); it != replayers().end() && it->second) {
                if (const int32_t s = it->second(payload); s != 0) return s;
            }
            break;
        }
    }
}

struct worker {
    pid_t pid = -1;
    int fd = -1;
    int32_t item = 0;
    std::string in;
};

struct finished {
    outcome o = done;
    std::string rec, result;
};

// The workers of a run: whatever way the run leaves, none outlives it.
struct crew {
    std::vector<worker> live;
    ~crew() {
        for (auto& w : live) {
            if (w.fd >= 0) ::close(w.fd);
            // A reaped worker has no process left (and kill(-1) would reach every one).
            if (w.pid <= 0) continue;
            ::kill(w.pid, SIGKILL);
            int st = 0;
            while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
            }
        }
        // Killed workers never reach finish(), so their share of the count is cleared here for the
        // next run.
        if (auto* r = running()) r->store(0);
    }
};

std::string how_it_ended(int st) {
    if (WIFSIGNALED(st)) return "was ended by signal " + std::to_string(WTERMSIG(st));
    if (WIFEXITED(st) && WEXITSTATUS(st) != 0) return "ended with status " + std::to_string(WEXITSTATUS(st));
    return "ended without its result";
}

}  // namespace

int32_t cpus_allowed() {
    // The kernel answers EINVAL when its CPU mask is larger than the set given, so the set grows
    // from 1024 to 4096, 16384 and 65536; another error goes straight to sysconf.
    for (int n = 1024; n <= 65536; n *= 4) {
        cpu_set_t* set = CPU_ALLOC(n);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(n);
        CPU_ZERO_S(size, set);
        const int rc = ::sched_getaffinity(0, size, set);
        const int count = rc == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (rc == 0) return std::max(count, 1);
        if (errno != EINVAL) break;
    }
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int32_t>(std::min<long>(n, kMostWorkers)) : 1;
}

int32_t workers_for(int32_t n) {
    int32_t w = 0;
    if (const char* s = std::getenv("TEM_WORKERS"); s && *s) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(s, &end, 10);
        if (errno == 0 && end && *end == '\0' && v >= 1 && v <= kMostWorkers) {
            w = static_cast<int32_t>(v);
        } else {
            // The log stays what a run with any worker count writes.
            std::fprintf(stderr, "TEM_WORKERS=%s is not a whole number from 1 to %d: using the CPUs allowed.\n", s,
                         kMostWorkers);
        }
    }
    if (w == 0) w = cpus_allowed();
    // With 8 CPUs, 3 items get 3 workers. The inner max keeps the upper bound at 1 or more when n
    // is 0, as clamp requires.
    return std::clamp(w, 1, std::max(n, 1));
}

int32_t threads_for_item() {
    if (!g_recording) return cpus_allowed();
    auto* r = running();
    const int32_t busy = r ? std::max(r->load(), 1) : 1;
    // With 16 CPUs and 5 items running, each gets 16 / 5 = 3 threads; the last one running gets
    // all 16.
    return std::max(g_cpus / busy, 1);
}

bool recording() { return g_recording; }

void record(uint8_t k, std::string payload) {
    packer p;
    p.put(k).text(payload);
    g_record += p.bytes;
}

void forget_record() { g_record.clear(); }

bool on_replay(uint8_t k, replayer r) {
    replayers()[k] = std::move(r);
    return true;
}

// The stop becomes the last event of the record, behind everything the item recorded before it,
// and the result is left empty.
void stop_item(int32_t status) {
    record(stop, packer().put(status).bytes);
    finish(stopped, {});
}

int32_t run(int32_t n, int32_t workers, const job& j, std::string& why) {
    why.clear();
    if (n < 1) return 0;
    workers = std::clamp(workers, 1, n);
    g_cpus = cpus_allowed();
    const pid_t self = ::getpid();
    crew c;
    std::map<int32_t, finished> ready;
    // Items below due have been taken, and those from due to next - 1 are either live in a worker
    // or waiting in ready.
    int32_t next = 1;  // the next item to start
    int32_t due = 1;   // the next item to take

    // Starts item k in a worker; false when no worker could be made.
    const auto start = [&](int32_t k) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        // Room for a whole record, so that a worker that is done need not
        // wait for the program to read it (where the system allows).
        ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        auto* r = running();
        // Counted before the fork, so the worker finds itself included from its first look; taken
        // back below when the fork fails.
        if (r) r->fetch_add(1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // Fork copies the read ends of the other workers' pipes too, and O_CLOEXEC acts only
            // on exec. Kept open here, they would hide from those workers that the program has
            // gone.
            for (const auto& w : c.live) ::close(w.fd);
            worker_body(fds[1], k, j, self);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            if (r) r->fetch_sub(1);
            return false;
        }
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        c.live.push_back({pid, fds[0], k, {}});
        return true;
    };

    while (due <= n) {
        while (static_cast<int32_t>(c.live.size()) < workers && next <= n) {
            if (start(next)) {
                ++next;
                continue;
            }
            // No worker to be had: the item is done here, in its turn.
            if (!c.live.empty() || due < next) break;
            // Reached only with no live worker and due equal to next, so the earlier items are all
            // taken and this one can act directly, without a record.
            j.take(next, j.run(next));
            ++next;
            ++due;
        }
        bool took = false;
        // Workers finish in any order: if item 3 is done before item 2, it stays in ready until
        // due reaches 3.
        for (auto it = ready.find(due); it != ready.end(); it = ready.find(due)) {
            const finished f = std::move(it->second);
            ready.erase(it);
            if (const int32_t s = replay(f.rec); s != 0) return s;
            // Replaying the recorded stop should have ended the program, so coming here means the
            // record held none that did.
            if (f.o == stopped) {
                why = "the worker of item " + std::to_string(due) + " stopped without saying how";
                return -1;
            }
            j.take(due, f.result);
            ++due;
            took = true;
        }
        // Goes back to fill free worker places before waiting again.
        if (took || due > n) continue;

        std::vector<pollfd> fds;
        for (const auto& w : c.live) fds.push_back({w.fd, POLLIN, 0});
        // The 20 ms limit lets j.wait run even when no worker sends anything.
        if (!fds.empty() && ::poll(fds.data(), fds.size(), 20) < 0 && errno != EINTR) {
            why = "waiting for the workers failed";
            return -1;
        }
        // fds[i] belongs to c.live[i], so live must not change inside this loop; finished workers
        // are only marked by pid -1 and erased after it.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            worker& w = c.live[i];
            char buf[65536];
            ssize_t got = 0;
            while ((got = ::read(w.fd, buf, sizeof buf)) > 0) w.in.append(buf, static_cast<std::size_t>(got));
            // The pipe is empty for now but still open. A read of 0 instead means the worker
            // closed its end.
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // The worker has closed its end: it is done, one way or another.
            int st = 0;
            while (::waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
            }
            ::close(w.fd);
            w.fd = -1;
            unpacker u(w.in);
            finished f;
            f.o = static_cast<outcome>(u.get<uint8_t>());
            f.rec = u.text();
            f.result = u.text();
            // A result counts only when all three parts were read and the process exited with 0; a
            // worker killed while sending leaves a message cut short.
            const bool whole = u.ok() && WIFEXITED(st) && WEXITSTATUS(st) == 0 && !w.in.empty();
            if (!whole || f.o == failed) {
                why = "the worker of item " + std::to_string(w.item) + " " +
                      (whole ? "failed: " + f.result : how_it_ended(st));
                // Already reaped, so the crew's destructor must not signal this pid, which the
                // system may have given to another process.
                w.pid = -1;
                return -1;
            }
            ready.emplace(w.item, std::move(f));
            w.pid = -1;
        }
        std::erase_if(c.live, [](const worker& w) { return w.pid < 0; });
        if (j.wait) j.wait();
    }
    return 0;
}

}  // namespace side_by_side
