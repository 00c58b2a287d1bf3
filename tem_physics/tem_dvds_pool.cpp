// The workers that share the wavenumbers of one table, and the windows of
// one loop integral, between cores. They are started once, at the first
// call that needs them, and sleep between calls. Which thread takes which
// index does not matter to the result: every index is computed whole by one
// thread, with its own work arrays, in the order a single thread would take,
// and written to its own place.
//
// Each sounding has its own workers, numbered from 1 (the caller's thread is
// 0), and each worker its own tables of the sounding, so that two soundings
// can be computed at once.
//
// A call ends when its last index is done, not when every worker has woken:
// on a loaded machine a worker may wake late, and the caller and the workers
// that are awake take the indices meanwhile. A worker that wakes after its
// call has ended finds no index of that call left and sleeps again.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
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

}  // namespace

namespace core {

struct pool {
    // One call: its function and index count, the tables of every thread
    // (the caller's first), and its number, which the high half of every
    // ticket carries (the low half is the next index), so that a thread still
    // holding an ended call takes nothing from the next.
    struct call {
        const std::function<void(int32_t, thread_tables&)>* job = nullptr;
        const std::unique_ptr<thread_tables>* tables = nullptr;
        int32_t count = 0;
        uint32_t number = 0;
    };
    // A process forked from one whose workers run has none of them: its
    // child starts a pool of its own at its first parallel call (the parent's,
    // with its locks and threads, is left untouched and never used).
    const pid_t owner = ::getpid();
    std::mutex m;
    std::condition_variable start, done;
    std::vector<std::thread> workers;
    call current;
    std::atomic<uint64_t> ticket{0};
    std::atomic<int32_t> finished{0};
    bool stop = false;

    // Takes indices of call c on thread `me` until none is left or another
    // call has begun.
    void drain(const call& c, int32_t me) {
        uint64_t t = ticket.load(std::memory_order_acquire);
        for (;;) {
            if (static_cast<uint32_t>(t >> 32) != c.number) return;
            const auto i = static_cast<int32_t>(t & 0xffffffffu);
            if (i >= c.count) return;
            if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
            (*c.job)(i, *c.tables[me]);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == c.count) {
                std::lock_guard lock(m);
                done.notify_one();
            }
            t = ticket.load(std::memory_order_acquire);
        }
    }
    void work(int32_t me) {
        uint32_t seen = 0;
        std::unique_lock lock(m);
        for (;;) {
            start.wait(lock, [&] { return stop || current.number != seen; });
            if (stop) return;
            const call c = current;
            seen = c.number;
            lock.unlock();
            drain(c, me);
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
        for (int32_t i = 1; i <= helpers; ++i) workers.emplace_back([this, i] { work(i); });
    }
    ~pool() { resize(0); }
};

void pool_stop::operator()(pool* p) const {
    // a forked child's copy of its parent's pool is never touched
    if (p && p->owner == ::getpid()) delete p;
}

}  // namespace core

void sounding::set_threads(int32_t n) { nthreads = std::clamp(n, 1, 64); }

int32_t sounding::threads() const { return nthreads == 0 ? wanted_threads() : nthreads; }

core::thread_tables& sounding::tables() { return *thread_tables_[0]; }

void sounding::parallel_for(int32_t count, const std::function<void(int32_t, core::thread_tables&)>& fn) {
    const int32_t n = threads();
    const int32_t helpers = std::min(n, count) - 1;
    if (helpers <= 0) {
        for (int32_t i = 0; i < count; ++i) fn(i, tables());
        return;
    }
    if (pool_ && pool_->owner != ::getpid()) pool_.reset();
    if (!pool_) pool_.reset(new core::pool);
    auto& p = *pool_;
    p.resize(std::max<int32_t>(n - 1, 0));
    while (static_cast<int32_t>(thread_tables_.size()) < n)
        thread_tables_.push_back(std::make_unique<core::thread_tables>());
    core::pool::call c;
    {
        std::lock_guard lock(p.m);
        c = {&fn, thread_tables_.data(), count, p.current.number + 1};
        p.current = c;
        p.finished.store(0, std::memory_order_relaxed);
        p.ticket.store(static_cast<uint64_t>(c.number) << 32, std::memory_order_release);
    }
    p.start.notify_all();
    p.drain(c, 0);
    std::unique_lock lock(p.m);
    p.done.wait(lock, [&] { return p.finished.load(std::memory_order_acquire) == count; });
}

}  // namespace tem_dvds
