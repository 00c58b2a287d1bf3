// The files whole-program tests check, as they read them: whole files,
// lines, the data rows of control and result files by column label (one map
// per line after the "Station," label line), the earth the bundled example
// was made from (tools/make_example.cpp), and runs of the programs.
#pragma once

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "kit/kit.h"

namespace program_files {

// The example's true earth: depth range (m) and resistivity.
struct layer {
    double top, bottom, res;
};
inline const std::vector<layer> kTruth{{0, 80, 100}, {80, 200, 10}, {200, 400, 100}, {400, 1e9, 30}};

inline std::string read(const std::filesystem::path& p) { return common_test::read_all(p.string()); }

// The UTF-16 of a UTF-8 text of characters below U+10000, with or without
// the byte-order mark (as editors save "Unicode" text).
inline std::string utf16(const std::string& utf8, bool big, bool mark) {
    std::string out;
    auto unit = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    if (mark) unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const auto b = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(utf8[i + k])) & 0x3F; };
        if (c < 0x80) {
            unit(c);
            i += 1;
        } else if (c < 0xE0) {
            unit(((c & 0x1F) << 6) | b(1));
            i += 2;
        } else {
            unit(((c & 0x0F) << 12) | (b(1) << 6) | b(2));
            i += 3;
        }
    }
    return out;
}

inline std::vector<std::string> lines_of(const std::filesystem::path& p) {
    return common_test::read_lines(p.string());
}

// A text without the lines that date a run: two runs a second apart stamp
// their outputs apart and are otherwise alike.
inline std::string clockless(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find("Date:") == std::string::npos && l.find("Time:") == std::string::npos) out += l + '\n';
    return out;
}

// Comma-separated fields; a trailing comma ends with an empty field.
inline std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!s.empty() && s.back() == ',') out.emplace_back();
    return out;
}

// Rows by column label: the lines after the label line that begins with
// "Station," (comment and header lines skipped).
using row = std::map<std::string, std::string>;
inline std::vector<row> table(const std::filesystem::path& p) {
    const auto lines = lines_of(p);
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

// Runs a program of this build in folder cwd, with no script, and waits;
// its exit status.
inline int run_in(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd) {
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    unsetenv("TEM_KIT_SCRIPT");
    kit::IOsCommand(argv, kit::cmd_wait);
    std::filesystem::current_path(old);
    return kit::last_command_status();
}

// Runs argv (a program of this build with its arguments, or a wrapper
// starting it) in folder cwd with the script fed through TEM_KIT_SCRIPT
// (written to script_file) and the kit's records appended to record_file;
// waits and gives the exit status.
inline int run_scripted(const std::vector<std::string>& argv, const std::string& script,
                        const std::filesystem::path& cwd, const std::filesystem::path& script_file,
                        const std::filesystem::path& record_file) {
    std::ofstream(script_file) << script;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    setenv("TEM_KIT_SCRIPT", script_file.c_str(), 1);
    setenv("TEM_KIT_RECORD", record_file.c_str(), 1);
    kit::IOsCommand(argv, kit::cmd_wait);
    unsetenv("TEM_KIT_SCRIPT");
    unsetenv("TEM_KIT_RECORD");
    std::filesystem::current_path(old);
    return kit::last_command_status();
}

// Runs a program of this build in folder cwd, headless with the script and
// under an address-space limit of mb megabytes (ulimit -v), its standard
// error in stderr.txt; its exit status, -1 when a signal ended it.
inline int run_limited(int mb, const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const std::string& script) {
    std::ofstream(cwd / "limited.kit") << script;
    std::string cmd = "cd '" + cwd.string() + "' && ulimit -v " + std::to_string(mb * 1024) +
                      " && env -u DISPLAY TEM_KIT_SCRIPT=limited.kit QT_QPA_PLATFORM=offscreen '" +
                      std::string(TEM_BINARY_DIR) + "/programs/" + program + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    const int status = std::system((cmd + " >stdout.txt 2>stderr.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The least limit, in steps of 4 MB, under which the program runs the
// script and ends with status 0: what the program itself needs (its
// libraries and their start-up) on this machine. 0 when none up to 1 GB.
inline int base_limit(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, const std::string& script) {
    for (int mb = 32; mb <= 1024; mb += 4)
        if (run_limited(mb, program, args, cwd, script) == 0) return mb;
    return 0;
}

}  // namespace program_files
