/*
 * Keeps one optional override, which now() checks before it asks the system clock; the two
 * formatters work on the time they are given.
 */
#include "common/clock_util.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace clock_util {
namespace {

// A static inside the function is built on first use, so a call made while other globals are still
// being set up also works.
std::optional<local_time>& fixed() {
    static std::optional<local_time> t;
    return t;
}

}  // namespace

local_time now() {
    if (fixed()) return *fixed();
    const std::time_t s = std::time(nullptr);
    std::tm tm{};
    localtime_r(&s, &tm);
    local_time t;
    // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

void set_fixed(const local_time& t) { fixed() = t; }
void clear_fixed() { fixed().reset(); }

std::string ddmmyyyy(const local_time& t) {
    char s[32];
    std::snprintf(s, sizeof s, "%02d/%02d/%04d", static_cast<int>(t.day), static_cast<int>(t.month),
                  static_cast<int>(t.year));
    return s;
}

std::string hhmmss(const local_time& t) {
    char s[32];
    std::snprintf(s, sizeof s, "%02d:%02d:%02d", static_cast<int>(t.hour), static_cast<int>(t.minute),
                  static_cast<int>(t.second));
    return s;
}

}  // namespace clock_util
