// What the two time transforms of the in-loop forward model (the lagged
// cosine transform and its sine-transform twin) share once their dB/dt table
// is built: the B table from it and the evaluation of either table over an
// interval. Internal to pyl_fwd1d.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace inloop_inversion::pyl_fwd1d {

struct time_table {
    int32_t n;
    const float* t;
    const float* y;
    const float* y2;
};

// Value at T1, or the average over T1..T2 when that is at least 100 float
// spacings of T1; outside T0..TM the end value with a three-line warning
// "<label>.WARNING" ... "will use <what>(T0) value.".
float evaluate_table(const time_table& tab, float T0, float TM, float T1, float T2, const char* label,
                     const char* what);
// Natural splines of the dB/dt table and of the B table integrated from it,
// anchored at half-space values at both ends; a failed spline set-up ends
// the program with "<label>.ERROR".
void build_b_table(int32_t n, const float* T, const float* V, float* V2, float* B, float* B2, const char* label);
// Lines through the error log and box; fatal ends the program.
void table_report(std::initializer_list<std::string> lines, bool fatal);

}  // namespace inloop_inversion::pyl_fwd1d
