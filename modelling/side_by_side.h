// Runs fn(0) .. fn(count - 1) on up to 8 threads, the caller's among them,
// and returns when all are done. Each index runs whole on one thread, so a
// result written per index does not depend on the number of threads; the
// helpers take the caller's floating-point mode (see flush_subnormals).
// per_thread: the fewest indices worth a thread of their own. Work that runs
// on a team already (nested in another call's indices) stays on its thread.
// A helper the system cannot start leaves its share to the others (the
// caller at least); an exception of any index (memory run out) stops the
// remaining indices and reaches the caller once every helper has finished.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define MODELLING_SSE_MODE 1
#endif

namespace modelling {

// The floating-point control of the calling thread (SSE's MXCSR; nothing
// elsewhere).
inline unsigned float_mode() {
#ifdef MODELLING_SSE_MODE
    return _mm_getcsr();
#else
    return 0;
#endif
}
inline void set_float_mode([[maybe_unused]] unsigned mode) {
#ifdef MODELLING_SSE_MODE
    _mm_setcsr(mode);
#endif
}

// While it lives, results and operands below the smallest normal float
// (1.2E-38) count as zero on the calling thread and on the helpers of its
// side_by_side calls. The far ends of Quola's tables (the highest
// frequencies and wavenumbers, the latest times) run into such values, which
// cost the processor a hundred times an ordinary operation; nothing the
// engine keeps is that small.
class flush_subnormals {
public:
    flush_subnormals() : saved_(float_mode()) {
#ifdef MODELLING_SSE_MODE
        set_float_mode(saved_ | 0x8040u);  // flush to zero, denormals are zero
#endif
    }
    ~flush_subnormals() { set_float_mode(saved_); }
    flush_subnormals(const flush_subnormals&) = delete;
    flush_subnormals& operator=(const flush_subnormals&) = delete;

private:
    unsigned saved_;
};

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
    const unsigned mode = float_mode();
    std::mutex failed_guard;
    std::exception_ptr failed;
    auto drain = [&]() {
        set_float_mode(mode);
        in_side_by_side = true;
        try {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) fn(i);
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            const std::lock_guard<std::mutex> hold(failed_guard);
            if (!failed) failed = std::current_exception();
        }
        in_side_by_side = false;
    };
    std::vector<std::thread> team;
    team.reserve(helpers);
    for (size_t k = 0; k < helpers; ++k) {
        try {
            team.emplace_back(drain);
        } catch (const std::system_error&) {
            break;
        }
    }
    drain();
    for (std::thread& t : team) t.join();
    if (failed) std::rethrow_exception(failed);
}

}  // namespace modelling
