// A sounding for the forward-model tests: the windows, ramp and loop of the
// reference table, the distance range the engine's loader would pass, and the
// reference values of tools/forward_reference.py.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "tem_physics/tem_dvds.h"

namespace fwd_test {

struct sounding {
    std::vector<float> tb, te;  // s from the window time origin
    float freq = 25.0f;
    std::vector<float> wft{0.0f, 1.0E-5f}, wfi{1.0f, 0.0f};  // a 10 us linear turn-off
    float t0 = 1.0E-5f;                                        // windows timed from the end of the ramp
};

// The eight windows of the reference table.
inline sounding reference_sounding() {
    sounding s;
    for (int i = 0; i < 8; ++i) {
        s.tb.push_back(2.0E-5f * std::pow(2.0f, float(i)));
        s.te.push_back(2.6E-5f * std::pow(2.0f, float(i)));
    }
    return s;
}

// The distances the receiver's set-up must cover, as the engine's loader
// passes them: from the loop's nearest point to its farthest corner.
inline void distance_range(float Lx, float Ly, float x, float y, float& rmin, float& rmax) {
    tem_dvds::loop_range(Lx, Ly, x, y, rmin, rmax);
}

struct setup_result {
    int32_t ierr = -1;
    int32_t kept = 0;
    std::array<int32_t, 128> index{};
};

inline setup_result set_up(tem_dvds::sounding& S, const sounding& s, float rmin, float rmax, int32_t mlayer = 48) {
    setup_result r;
    r.ierr = S.tem_dvds_allocate(mlayer, rmin, rmax, static_cast<int32_t>(s.tb.size()), s.tb, s.te, s.freq,
                                 static_cast<int32_t>(s.wft.size()), s.t0, s.wft, s.wfi, r.kept, r.index);
    return r;
}

// Reference values: value(model, receiver, component 0..2, window 0..7).
struct reference {
    std::vector<std::string> models, receivers;
    std::map<std::string, std::array<float, 2>> position;
    std::vector<std::vector<double>> rows;  // per window: model-major, then receiver, then component
    std::vector<std::array<double, 5>> halfspace_te;  // t, k, a, b, value
    double value(const std::string& model, const std::string& receiver, int c, int w) const {
        size_t m = 0, r = 0;
        while (models[m] != model) ++m;
        while (receivers[r] != receiver) ++r;
        return rows[w][(m * receivers.size() + r) * 3 + c];
    }
};

inline reference read_reference() {
    reference ref;
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/tem_physics/forward_reference.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        std::string key, name;
        ss >> key;
        if (key == "model") {
            ss >> name;
            ref.models.push_back(name);
        } else if (key == "receiver") {
            float x, y;
            ss >> name >> x >> y;
            ref.receivers.push_back(name);
            ref.position[name] = {x, y};
        } else if (key == "halfspace_te") {
            std::array<double, 5> row;
            for (double& v : row) ss >> v;
            ref.halfspace_te.push_back(row);
        } else if (key == "window") {
            double tb, te, v;
            ss >> tb >> te;
            ref.rows.emplace_back();
            while (ss >> v) ref.rows.back().push_back(v);
        }
    }
    return ref;
}

}  // namespace fwd_test
