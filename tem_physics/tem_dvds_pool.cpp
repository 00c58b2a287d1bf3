// The workers that share the wavenumbers of one table, and the windows of
// one loop integral, between cores. They are started once, at the first
// call that needs them, and sleep between calls. Which thread takes which
// index does not matter to the result: every index is computed whole by one
// thread, with its own work arrays, in the order a single thread would take,
// and written to its own place.
//
// A call ends when its last index is done, not when every worker has woken:
// on a loaded machine a worker may wake late, and the caller and the workers
// that are awake take the indices meanwhile. A worker that wakes after its
// call has ended finds no index of that call left and sleeps again.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

namespace {

int32_t wanted_threads() {
    const unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int32_t>(std::clamp(hw, 1u, 8u));
}

thread_local bool on_worker_thread = false;

struct pool {
    // One call: its function and index count, and its number, which the
    // high half of every ticket carries (the low half is the next index), so
    // that a thread still holding an ended call takes nothing from the next.
    struct call {
        const std::function<void(int32_t)>* job = nullptr;
        int32_t count = 0;
        uint32_t number = 0;
    };
    std::mutex m;
    std::condition_variable start, done;
    std::vector<std::thread> workers;
    call current;
    std::atomic<uint64_t> ticket{0};
    std::atomic<int32_t> finished{0};
    bool stop = false;

    // Takes indices of call c until none is left or another call has begun.
    void drain(const call& c) {
        uint64_t t = ticket.load(std::memory_order_acquire);
        for (;;) {
            if (static_cast<uint32_t>(t >> 32) != c.number) return;
            const auto i = static_cast<int32_t>(t & 0xffffffffu);
            if (i >= c.count) return;
            if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                continue;
            (*c.job)(i);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == c.count) {
                std::lock_guard lock(m);
                done.notify_one();
            }
            t = ticket.load(std::memory_order_acquire);
        }
    }
    void work() {
        on_worker_thread = true;
        uint32_t seen = 0;
        std::unique_lock lock(m);
        for (;;) {
            start.wait(lock, [&] { return stop || current.number != seen; });
            if (stop) return;
            const call c = current;
            seen = c.number;
            lock.unlock();
            drain(c);
            lock.lock();
        }
    }
    void resize(int32_t helpers) {
        if (static_cast<int32_t>(workers.size()) == helpers) return;
        {
            std::lock_guard lock(m);
            stop = true;
        }
        start.notify_all();
        for (auto& t : workers) t.join();
        workers.clear();
        stop = false;
        for (int32_t i = 0; i < helpers; ++i) workers.emplace_back([this] { work(); });
    }
    ~pool() { resize(0); }
};

int32_t nthreads = 0;  // 0 until chosen

// A process forked from one whose workers run has none of them: its child
// starts a pool of its own at its first parallel call (the parent's, with
// its locks and threads, is left untouched and never used).
pool*& pool_in_use() {
    static pool* p = nullptr;
    return p;
}

pool& the_pool() {
    static const bool forks_start_afresh = [] {
        ::pthread_atfork(nullptr, nullptr, [] { pool_in_use() = nullptr; });
        return true;
    }();
    (void)forks_start_afresh;
    auto*& p = pool_in_use();
    if (!p) p = new pool;
    return *p;
}

}  // namespace

void set_threads(int32_t n) { nthreads = std::clamp(n, 1, 64); }

int32_t threads() {
    if (nthreads == 0) nthreads = wanted_threads();
    return nthreads;
}

namespace core {

bool on_worker() { return on_worker_thread; }

void parallel_for(int32_t count, const std::function<void(int32_t)>& fn) {
    const int32_t helpers = std::min(threads(), count) - 1;
    if (helpers <= 0) {
        for (int32_t i = 0; i < count; ++i) fn(i);
        return;
    }
    auto& p = the_pool();
    p.resize(std::max<int32_t>(threads() - 1, 0));
    pool::call c;
    {
        std::lock_guard lock(p.m);
        c = {&fn, count, p.current.number + 1};
        p.current = c;
        p.finished.store(0, std::memory_order_relaxed);
        p.ticket.store(static_cast<uint64_t>(c.number) << 32, std::memory_order_release);
    }
    p.start.notify_all();
    p.drain(c);
    std::unique_lock lock(p.m);
    p.done.wait(lock, [&] { return p.finished.load(std::memory_order_acquire) == count; });
}

}  // namespace core

}  // namespace tem_dvds
