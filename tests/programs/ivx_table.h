// The data rows of a control file as whole-program tests read them: one map
// from column label to field text per line after the "Station," label line.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ivx_table {

inline std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!s.empty() && s.back() == ',') out.emplace_back();
    return out;
}

using row = std::map<std::string, std::string>;

inline std::vector<row> table(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    size_t i = 0;
    while (i < lines.size() && lines[i].rfind("Station,", 0) != 0) ++i;
    std::vector<row> rows;
    if (i == lines.size()) return rows;
    const auto labels = split(lines[i]);
    for (++i; i < lines.size(); ++i) {
        if (lines[i].empty() || !std::isdigit(static_cast<unsigned char>(lines[i][0]))) continue;
        const auto f = split(lines[i]);
        row r;
        for (size_t k = 0; k < labels.size() && k < f.size(); ++k) r[labels[k]] = f[k];
        rows.push_back(r);
    }
    return rows;
}

inline double num(const row& r, const std::string& label) { return std::stod(r.at(label)); }

}  // namespace ivx_table
