// The engine set up for a sounding of the exact references
// (windows_reference.h, surveys_reference.h): the windows of a table's rows,
// a linear turn-off ramp timed from its end, and the distances a receiver
// (or a coincident loop's own area) needs; and the window values as the
// comparisons of windows_reference.h take them; and the largest distances
// per receiver, printed as README's "Accuracy" gives them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <span>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/sounding_fixture.h"
#include "tests/tem_physics/windows_reference.h"

namespace reference_sounding {

// Sets the windows of `rows` up after a ramp of the given length at base
// frequency freq, for a receiver at (x, y) of a loop of sides lx, ly (or for
// the loop's own area). The set-up's status and kept window count.
inline fwd_test::setup_result prepare(tem_dvds::sounding& S, const std::vector<windows_reference::row>& rows,
                                      float freq, double ramp, float lx, float ly, float x, float y,
                                      bool own_area = false) {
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
    return fwd_test::set_up(S, s, rmin, rmax);
}

// Component c of the first n three-component window values, and the first n
// single values. A span, not a template on the array's size: gcc -O3 folds
// the copies for two sizes into one and then warns that the smaller array is
// read past its end.
inline std::vector<double> component(std::span<const std::array<float, 3>> v, int c, int n) {
    std::vector<double> out(n);
    for (int w = 0; w < n; ++w) out[w] = v[w][c];
    return out;
}
template <size_t N>
std::vector<double> windows_of(const std::array<float, N>& v, int n) {
    return std::vector<double>(v.begin(), v.begin() + n);
}

inline constexpr const char* kAxes[] = {"x", "y", "z"};

// The largest distance per loop, receiver and component over the cases, and
// the case where it lies; printed at the end of a test.
class Summary {
public:
    void note(const std::string& loop, const std::string& receiver, int c, const windows_reference::distance& d,
              const std::string& where) {
        auto& w = worst_[loop + " " + receiver];
        if (d.window == 0) return;  // a component the geometry makes zero
        if (d.worst >= w.d[c]) {
            w.d[c] = d.worst;
            w.where[c] = where + " window " + std::to_string(d.window);
        }
    }
    void print(const char* title) const {
        std::printf("%s\n", title);
        for (const auto& [at, w] : worst_) {
            std::printf("  %-22s", at.c_str());
            for (int c = 0; c < 3; ++c)
                if (!w.where[c].empty()) std::printf("  %s %.1e (%s)", kAxes[c], w.d[c], w.where[c].c_str());
            std::printf("\n");
        }
    }

private:
    struct worst {
        std::array<double, 3> d{};
        std::array<std::string, 3> where;
    };
    std::map<std::string, worst> worst_;
};

inline std::string receiver_name(const std::array<float, 2>& r) {
    std::ostringstream s;
    s << "(" << r[0] << ", " << r[1] << ")";
    return s.str();
}

}  // namespace reference_sounding
