// The wall clock of the suite: local date and time for the creation headers
// and origin lines that files carry. Tests fix the clock so that golden files
// stay the same from run to run.
#pragma once

#include <cstdint>
#include <string>

namespace clock_util {

struct local_time {
    int32_t year = 1970, month = 1, day = 1;
    int32_t hour = 0, minute = 0, second = 0;
};

// The current local time, or the fixed time while one is set.
local_time now();
// Fixes the clock at t (tests); clear_fixed lets it run again.
void set_fixed(const local_time& t);
void clear_fixed();

// "dd/mm/yyyy" and "hh:mm:ss", independent of the locale.
std::string ddmmyyyy(const local_time& t);
std::string hhmmss(const local_time& t);

}  // namespace clock_util
