// The engine set up for a sounding of the exact references
// (windows_reference.h, surveys_reference.h): the windows of a table's rows,
// a linear turn-off ramp timed from its end, and the distances a receiver
// (or a coincident loop's own area) needs; and the window values as the
// comparisons of windows_reference.h take them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/sounding_fixture.h"
#include "tests/tem_physics/windows_reference.h"

namespace reference_sounding {

// Sets the windows of `rows` up after a ramp of the given length at base
// frequency freq, for a receiver at (x, y) of a loop of sides lx, ly (or for
// the loop's own area). The set-up's status and kept window count.
inline fwd_test::setup_result prepare(const std::vector<windows_reference::row>& rows, float freq, double ramp,
                                      float lx, float ly, float x, float y, bool own_area = false) {
    fwd_test::sounding s;
    for (const auto& r : rows) {
        s.tb.push_back(static_cast<float>(r.tb));
        s.te.push_back(static_cast<float>(r.te));
    }
    s.freq = freq;
    windows_reference::ramp_waveform(ramp, s.wft, s.wfi);
    s.t0 = static_cast<float>(ramp);
    float rmin, rmax;
    if (own_area)
        tem_dvds::col_range(lx, ly, rmin, rmax);
    else
        tem_dvds::loop_range(lx, ly, x, y, rmin, rmax);
    return fwd_test::set_up(s, rmin, rmax);
}

// Component c of the first n three-component window values, and the first n
// single values.
template <size_t N>
std::vector<double> component(const std::array<std::array<float, 3>, N>& v, int c, int n) {
    std::vector<double> out(n);
    for (int w = 0; w < n; ++w) out[w] = v[w][c];
    return out;
}
template <size_t N>
std::vector<double> windows_of(const std::array<float, N>& v, int n) {
    return std::vector<double>(v.begin(), v.begin() + n);
}

}  // namespace reference_sounding
