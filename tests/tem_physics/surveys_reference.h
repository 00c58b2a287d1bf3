// The window values of tools/forward_reference_surveys.py: a 200 m x 50 m
// and a 400 m loop with receivers inside, 1 m from the wire and up to 800 m
// out, over a seven-layer earth, a 1 ohm-m half-space, a thin conductor
// under a resistive cover and a resistor over a conductor; and a model whose
// response falls many decades under a 100 m loop. Steps and ramps of 5 us
// and 0.3 ms, windows from 2 us to 50 ms. The forms and the distances are
// those of windows_reference.h.
#pragma once

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tem_physics/windows_reference.h"

namespace surveys_reference {

using windows_reference::compare;
using windows_reference::compare_single;
using windows_reference::distance;
using windows_reference::earth;
using windows_reference::forms;
using windows_reference::row;

struct loop {
    float lx = 0.0f, ly = 0.0f;  // sides along x and y, centred at the origin
    std::vector<std::array<float, 2>> receivers;
};

// A model under a loop, through one set of windows after each of the ramps.
struct survey_case {
    std::string model, loop, windows;
    std::vector<double> ramps;
};

struct table {
    float freq = 0.0f;
    std::map<std::string, earth> earths;
    std::map<std::string, loop> loops;
    std::vector<survey_case> cases;
    std::map<std::string, std::map<std::string, std::map<double, forms>>> rows;
    const forms& at(const std::string& model, const std::string& loop_name, double ramp) const {
        return rows.at(model).at(loop_name).at(ramp);
    }
};

inline table read_table() {
    table t;
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/tem_physics/forward_surveys_reference.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        std::string key;
        ss >> key;
        if (key == "frequency") {
            ss >> t.freq;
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
            std::string name, word, tok;
            loop l;
            ss >> name >> l.lx >> l.ly >> word;
            while (ss >> tok) {
                const auto c = tok.find(',');
                l.receivers.push_back({std::stof(tok.substr(0, c)), std::stof(tok.substr(c + 1))});
            }
            t.loops[name] = l;
        } else if (key == "case") {
            survey_case c;
            std::string word;
            ss >> c.model >> c.loop >> c.windows >> word;
            for (double r; ss >> r;) c.ramps.push_back(r);
            t.cases.push_back(c);
        } else if (key == "value") {
            std::string model, loop_name, form;
            double ramp;
            row r;
            ss >> model >> loop_name >> ramp >> r.tb >> r.te >> form;
            for (double v; ss >> v;) r.v.push_back(v);
            t.rows[model][loop_name][ramp][form].push_back(std::move(r));
        }
    }
    return t;
}

inline const table& reference() {
    static const table t = read_table();
    return t;
}

// f(case, earth, loop, ramp, forms) for every case and ramp of the reference.
template <class F>
void each_case(F f) {
    const auto& t = reference();
    for (const auto& c : t.cases)
        for (const double ramp : c.ramps)
            f(c, t.earths.at(c.model), t.loops.at(c.loop), ramp, t.at(c.model, c.loop, ramp));
}

}  // namespace surveys_reference
