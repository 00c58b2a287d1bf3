// Items of a run (the soundings of a line) done side by side, each in a
// worker process of its own, with everything they show and write put in
// item order, so that a run on many cores leaves the same files, log and
// window as a run on one.
//
// A worker is forked from the program when its item starts: it holds the
// program's state as it stands then and computes with its own copy of every
// module's data, so per-item module state needs no locks and no care. While
// it works it records (instead of doing) what would reach the outside: log
// and error-file lines, the log area, boxes, pictures, a stop. The program
// replays each item's record in item order, then takes its result. An item's
// computation must therefore read no state that an earlier item's result
// changes; it may read everything that was set before the run.
//
// Worker count: TEM_WORKERS, when it holds a whole number of 1 or more;
// otherwise the CPUs the process may run on (its CPU affinity). Threads an
// item starts inside its computation share the CPUs the running items leave.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace side_by_side {

// ---- how many ----------------------------------------------------------------

// CPUs this process may run on (sched_getaffinity), at least 1.
int32_t cpus_allowed();
// Workers for a run of n items: TEM_WORKERS when it holds a whole number of
// 1 or more, else the CPUs allowed; at most n, at least 1.
int32_t workers_for(int32_t n);
// In a worker: the CPUs allowed shared among the items running at this
// moment (at least 1), which grows as the run's last items leave cores
// idle; read it before each piece of work that may use threads. Outside a
// worker: the CPUs allowed.
int32_t threads_for_item();

// ---- the record of a worker ------------------------------------------------------

// True in a worker process.
bool recording();

// Kinds of recorded events. The log module's and the stop are replayed
// here; the programs' own are replayed by what they register (on_replay).
// One list, so that no two modules linked together share a kind.
enum kind : uint8_t {
    log_text = 1,     // log_file::logtext
    log_text_file,    // log_file::logtext_file
    log_text_screen,  // log_file::logtext_screen
    log_reset,        // log_file::logtext_reset
    log_err,          // log_file::logerr
    log_err_file,     // log_file::logerr_file
    log_err_screen,   // log_file::logerr_screen
    stop,             // stop_program
    engine_plot = 32,   // the engine's progress plot of a trial model
    engine_separation,  // the engine's warning of a receiver far from its loop
    inloop_pass,        // the in-loop inversion's model plot after a pass
    first_free_kind,    // and on: tests
};

// Appends one event to the worker's record.
void record(uint8_t k, std::string payload);
// Drops what the worker has recorded so far (work done only for its result).
void forget_record();
// A program's replay of one kind: a non-zero status ends the run there
// with that status (the items after it are abandoned). Returns true, so
// that it can initialise a namespace-scope constant.
using replayer = std::function<int32_t(std::string_view payload)>;
bool on_replay(uint8_t k, replayer r);

// A worker that reaches stop_program: its record ends with the stop, the
// program replays it in its turn, and the worker process ends here.
[[noreturn]] void stop_item(int32_t status);

// Payloads: values of trivially copyable types and texts, one after another.
class packer {
public:
    template <class T>
    packer& put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    packer& text(std::string_view s) {
        put(static_cast<uint64_t>(s.size()));
        bytes.append(s);
        return *this;
    }
    std::string bytes;
};

class unpacker {
public:
    explicit unpacker(std::string_view s) : rest_(s) {}
    template <class T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T v{};
        if (rest_.size() < sizeof v) {
            ok_ = false;
            rest_ = {};
            return v;
        }
        std::memcpy(&v, rest_.data(), sizeof v);
        rest_.remove_prefix(sizeof v);
        return v;
    }
    std::string text() {
        const auto n = get<uint64_t>();
        if (!ok_ || n > rest_.size()) {
            ok_ = false;
            rest_ = {};
            return {};
        }
        std::string s(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return s;
    }
    // False once a read ran past the end.
    bool ok() const { return ok_; }

private:
    std::string_view rest_;
    bool ok_ = true;
};

// ---- a run ---------------------------------------------------------------------------

struct job {
    // In a worker: does item k (1-based) and returns what the program is to
    // take from it.
    std::function<std::string(int32_t k)> run;
    // In the program, in item order, after the item's record was replayed.
    std::function<void(int32_t k, std::string_view result)> take;
    // In the program, every 20 ms or so while it waits for workers (to keep
    // the window answering); may be empty.
    std::function<void()> wait;
};

// Items 1..n, at most `workers` at a time. Status 0 when every item was
// taken; the status of a replayer that ended the run; -1 when a worker
// ended without its result (why then says which item and how). The workers
// of an unfinished run are ended before it returns (or before an exception
// of a replayer or taker leaves it). Where no worker process can be made,
// the item is done in this process once the items before it are taken.
int32_t run(int32_t n, int32_t workers, const job& j, std::string& why);

}  // namespace side_by_side
