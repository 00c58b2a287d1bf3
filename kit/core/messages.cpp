/*
 * Merges three sources into one stream of messages: posted messages first, then expired timers,
 * then input from the front end. WMessage and WMessagePeek share one loop, fetch, and differ only
 * in what happens when all three are empty: one waits, the other gives msg_none. The queue, the
 * timers, the enabled types and the count of made-up close requests sit in the shared state.
 */
#include "kit/core/messages.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "kit/core/front_end.h"
#include "kit/core/menus.h"
#include "kit/core/state.h"

namespace kit {

namespace {

using clock = std::chrono::steady_clock;

constexpr int max_closes = 1000;

std::optional<std::pair<int, clock::time_point>> earliest_timer() {
    std::optional<std::pair<int, clock::time_point>> best;
    for (const auto& [id, t] : detail::st().timers)
        if (!best || t < best->second) best = {id, t};
    return best;
}

// Decides whether a message reaches the program, and may rewrite it. A greyed command of the
// current bar is dropped with a note, while a command the bar does not hold passes. A closing
// command becomes msg_close and keeps only its window; the enabled test has by then been made on
// msg_menu.
bool accept(int32_t& type, message& msg) {
    if (!message_enabled(type)) return false;
    if (type == msg_menu && menu_has_command(msg.VALUE1) && !menu_command_enabled(msg.VALUE1)) {
        current_front_end().note("skipped", "menu command " + std::to_string(msg.VALUE1) + " is greyed",
                                 msg.VALUE1);
        return false;
    }
    if (type == msg_menu && menu_command_closes(msg.VALUE1)) {
        const int win = msg.WIN;
        type = msg_close;
        msg = message{};
        msg.WIN = win;
    }
    return true;
}

bool fire_timer(int id, int32_t& type, message& msg) {
    // Erased before the test below: a timer whose message is switched off must still be used up,
    // or fetch would find it expired again on every turn.
    detail::st().timers.erase(id);
    if (!message_enabled(msg_timer)) return false;
    type = msg_timer;
    msg = message{};
    msg.VALUE1 = id;
    return true;
}

bool fetch(bool block, int32_t& type, message& msg) {
    auto& s = detail::st();
    auto& fe = current_front_end();
    for (;;) {
        if (!s.posted.empty()) {
            auto m = s.posted.front();
            s.posted.pop_front();
            type = m.first;
            msg = m.second;
            if (accept(type, msg)) return true;
            continue;
        }
        auto timer = earliest_timer();
        if (timer && timer->second <= clock::now()) {
            if (fire_timer(timer->first, type, msg)) return true;
            continue;
        }
        if (fe.take_message(type, msg)) {
            // Real input ends the streak of made-up close requests, even if accept then drops the
            // message.
            s.closes_unanswered = 0;
            if (accept(type, msg)) return true;
            continue;
        }
        if (!block) {
            type = msg_none;
            msg = message{};
            return false;
        }
        std::optional<clock::time_point> deadline;
        if (timer) deadline = timer->second;
        auto r = fe.wait_input(deadline);
        // Any other result means something may have changed, so all sources are looked at again
        // from the top, posted messages first.
        if (r != front_end::wait_result::exhausted) continue;
        // No input will ever come: time runs on to the next timer, or the
        // run ends with a close request.
        if (timer) {
            fe.input_ran_out(timer->first);
            if (fire_timer(timer->first, type, msg)) return true;
            continue;
        }
        // A program that goes on waiting after many close requests would
        // never end: the run is ended for it.
        if (++s.closes_unanswered > max_closes) {
            std::fprintf(stderr, "kit: the program went on waiting after %d close requests; run ended\n", max_closes);
            std::exit(3);
        }
        if (s.closes_unanswered == 1) fe.input_ran_out(0);
        type = msg_close;
        msg = message{};
        return true;
    }
}

}  // namespace

void WMessage(int32_t& type, message& msg) { fetch(true, type, msg); }

void WMessagePeek(int32_t& type, message& msg) { fetch(false, type, msg); }

bool close_made_up() { return detail::st().closes_unanswered > 0; }

void WMessageEnable(int type, int on) { detail::st().enabled[type] = on != 0; }

bool message_enabled(int type) {
    const auto& e = detail::st().enabled;
    auto it = e.find(type);
    if (it != e.end()) return it->second;
    return type != msg_mouse_move && type != msg_field_changed;
}

// Starting an id that is already running replaces its expiry time. A period of 0 or less expires
// at once and is delivered when fetch next reaches the timers.
void WMessageTimer(int period_ms, int id) {
    if (period_ms < 0) period_ms = 0;
    detail::st().timers[id] = clock::now() + std::chrono::milliseconds(period_ms);
}

void post_message(int32_t type, const message& msg) { detail::st().posted.emplace_back(type, msg); }

void wait_serving(int hundredths) {
    if (hundredths <= 0) return;
    current_front_end().serve_until(clock::now() + std::chrono::milliseconds(10 * hundredths));
}

}  // namespace kit
