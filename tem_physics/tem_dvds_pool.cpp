// The workers that share the wavenumbers of one table between cores. They
// are started once, at the first table that needs them, and sleep between
// tables. Which worker takes which wavenumber does not matter to the result:
// every wavenumber is computed whole by one thread, with its own work arrays,
// in the order a single thread would take, and written to its own row.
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
    std::mutex m;
    std::condition_variable start, done;
    std::vector<std::thread> workers;
    const std::function<void(int32_t)>* job = nullptr;
    std::atomic<int32_t> next{0};
    int32_t count = 0;
    int32_t busy = 0;
    uint64_t round = 0;
    bool stop = false;

    // Takes indices until none is left.
    void drain() {
        for (int32_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) (*job)(i);
    }
    void work() {
        on_worker_thread = true;
        uint64_t seen = 0;
        std::unique_lock lock(m);
        for (;;) {
            start.wait(lock, [&] { return stop || round != seen; });
            if (stop) return;
            seen = round;
            lock.unlock();
            drain();
            lock.lock();
            if (--busy == 0) done.notify_one();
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

pool& the_pool() {
    static pool p;
    return p;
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
    {
        std::lock_guard lock(p.m);
        p.job = &fn;
        p.count = count;
        p.next.store(0, std::memory_order_relaxed);
        p.busy = static_cast<int32_t>(p.workers.size());
        ++p.round;
    }
    p.start.notify_all();
    p.drain();
    std::unique_lock lock(p.m);
    p.done.wait(lock, [&] { return p.busy == 0; });
    p.job = nullptr;
}

}  // namespace core

}  // namespace tem_dvds
