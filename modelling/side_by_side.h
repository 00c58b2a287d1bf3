// Runs fn(0) .. fn(count - 1) on up to 8 threads, the caller's among them,
// and returns when all are done. Each index runs whole on one thread, so a
// result written per index does not depend on the number of threads.
// per_thread: the fewest indices worth a thread of their own. Work that runs
// on a team already (nested in another call's indices) stays on its thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace modelling {

inline thread_local bool in_side_by_side = false;

template <class Fn>
void side_by_side(size_t count, size_t per_thread, Fn fn) {
    const size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const size_t shares = count / std::max<size_t>(per_thread, 1);
    const size_t helpers = in_side_by_side || shares < 2 ? 0 : std::min(cores, shares) - 1;
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto drain = [&]() {
        in_side_by_side = true;
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) fn(i);
        in_side_by_side = false;
    };
    std::vector<std::thread> team;
    for (size_t k = 0; k < helpers; ++k) team.emplace_back(drain);
    drain();
    for (std::thread& t : team) t.join();
}

}  // namespace modelling
