// The window values of tools/forward_reference_windows.py: square loops of
// 100 m and 20 m centred at the origin, two layered earths, five receivers
// about each loop, five linear turn-off ramps (none among them) and 30
// windows from 1 us to 10 ms, exact; with the half-space of the top layer,
// the exact response at the instants each window begins and ends, the mean
// of the vertical response over the loop's area and the vertical response at
// the centre of the circle of the loop's area. And how far a model's values
// lie from them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace windows_reference {

inline constexpr int kWindows = 30;

struct row {
    double tb, te;
    std::vector<double> v;
};
// rows of one earth, loop and ramp, per form
using forms = std::map<std::string, std::vector<row>>;

struct earth {
    std::vector<float> res, thk;
};

struct table {
    float freq = 0.0f;
    std::vector<double> ramps;
    std::map<std::string, earth> earths;
    std::map<float, std::vector<std::array<float, 2>>> loops;  // side -> receivers
    std::map<std::string, std::map<float, std::map<double, forms>>> rows;
    const forms& at(const std::string& model, float side, double ramp) const {
        return rows.at(model).at(side).at(ramp);
    }
};

inline table read_table() {
    table t;
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/tem_physics/forward_windows_reference.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        std::string key;
        ss >> key;
        if (key == "frequency") {
            ss >> t.freq;
        } else if (key == "ramps") {
            for (double r; ss >> r;) t.ramps.push_back(r);
        } else if (key == "model") {
            std::string name, tok;
            ss >> name;
            auto& m = t.earths[name];
            bool thk = false;
            while (ss >> tok) {
                if (tok == "|")
                    thk = true;
                else
                    (thk ? m.thk : m.res).push_back(std::stof(tok));
            }
        } else if (key == "loop") {
            float side;
            std::string word, tok;
            ss >> side >> word;
            auto& r = t.loops[side];
            while (ss >> tok) {
                const auto c = tok.find(',');
                r.push_back({std::stof(tok.substr(0, c)), std::stof(tok.substr(c + 1))});
            }
        } else if (key == "value") {
            std::string model, form;
            float side;
            double ramp;
            row r;
            ss >> model >> side >> ramp >> r.tb >> r.te >> form;
            for (double v; ss >> v;) r.v.push_back(v);
            t.rows[model][side][ramp][form].push_back(std::move(r));
        }
    }
    return t;
}

inline const table& reference() {
    static const table t = read_table();
    return t;
}

// f(earth's name, earth, loop side, the loop's receivers, ramp, forms) for
// every earth, loop and ramp of the reference.
template <class F>
void each_case(F f) {
    const auto& t = reference();
    for (const auto& [name, e] : t.earths)
        for (const auto& [side, receivers] : t.loops)
            for (const double ramp : t.ramps) f(name, e, side, receivers, ramp, t.at(name, side, ramp));
}

// The largest relative distance of a model's window values from the
// reference and the window where it lies.
struct distance {
    double worst = 0.0;
    int window = 0;
};

// Distance of a receiver's component (got: one value per window) from form
// `form` (exact or halfspace), relative to the component, but to no less than
// a hundredth of the receiver's largest component in that window: the
// horizontal field near the loop's centre at late times is a few thousandths
// of the vertical one, and its own relative error says nothing of the field.
// Near a sign change the value is left out: within two windows of a sign
// change between windows or, for the exact response, with one within the
// window (its begin and end differ in sign). There the value is the
// difference of larger parts of either sign (the half-space part and the
// layered correction, or the window's earlier and later halves), and an error
// small against those parts is large against it. The responses fall by ten
// orders over the windows, so the scale is taken window by window.
inline distance compare(const forms& f, const std::string& form, int receiver, int component,
                        const std::vector<double>& got) {
    const auto& rows = f.at(form);
    const bool exact = form == "exact";
    const auto& begin = f.at("begin");
    const auto& end = f.at("end");
    const int windows = static_cast<int>(rows.size());
    distance d;
    for (int w = 0; w < windows; ++w) {
        const double* v = &rows[w].v[receiver * 3];
        const double scale = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
        const double want = v[component];
        if (want == 0.0) continue;  // a component the geometry makes zero
        const int at = receiver * 3 + component;
        bool flips = exact && (want * begin[w].v[at] <= 0.0 || want * end[w].v[at] <= 0.0);
        for (int n = std::max(w - 2, 0); n < std::min(w + 2, windows - 1); ++n)
            flips = flips || rows[n].v[at] * rows[n + 1].v[at] <= 0.0;
        if (flips) continue;
        const double rel = std::fabs(got[w] - want) / std::max(std::fabs(want), 1e-2 * scale);
        if (rel > d.worst) d = {rel, w + 1};
    }
    return d;
}

// Distance of a single-valued form's entry k (mean: 0 exact, 1 halfspace;
// circle: 0, and 1 halfspace where given) from got, window by window (the
// first `windows` of them, all by default).
inline distance compare_single(const forms& f, const std::string& form, int k, const std::vector<double>& got,
                               int windows = -1) {
    const auto& rows = f.at(form);
    if (windows < 0) windows = static_cast<int>(rows.size());
    distance d;
    for (int w = 0; w < windows; ++w) {
        const double want = rows[w].v[k];
        const double rel = std::fabs(got[w] - want) / std::fabs(want);
        if (rel > d.worst) d = {rel, w + 1};
    }
    return d;
}

// The waveform of a linear turn-off of the given length (none: a step), as
// times and currents from the waveform's start; the windows are timed from
// its end.
inline void ramp_waveform(double ramp, std::vector<float>& wft, std::vector<float>& wfi) {
    wft = {0.0f, static_cast<float>(ramp)};
    wfi = {1.0f, 0.0f};
}

}  // namespace windows_reference
