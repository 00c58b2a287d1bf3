// Shared fixtures of the common tests: a scratch folder to run in, file
// reading, and stop_program turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"

namespace common_test {

// A fresh folder that is the current folder for the life of the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "temtest.XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_, old_;
};

inline std::vector<std::string> read_lines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
}

inline std::string read_all(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x\n";
}

// Further state every test starts from afresh: the kit's script, in the test
// binaries that have the kit (tests/support/kit_state.cpp registers it).
inline std::vector<void (*)()>& further_resets() {
    static std::vector<void (*)()> r;
    return r;
}

// Every test starts from a fresh program state and ends without stopping
// the test process.
class CommonTest : public ::testing::Test {
protected:
    void SetUp() override {
        prg::set(prg::id::test);
        for (auto reset : further_resets()) reset();
        log_file::reset();
        str_util::reset();
    }
    void TearDown() override {
        log_file::reset();
        for (auto reset : further_resets()) reset();
        prg::set(prg::id::test);
    }
};

// True when the log area holds the line as written.
inline bool logged(const std::string& line) {
    for (int32_t i = 0; i < log_file::NTextBuffer; ++i)
        if (log_file::sTextBuffer[static_cast<std::size_t>(i)] == line) return true;
    return false;
}

// The value a recorded dialog (a kit::script::record) showed in control
// `id` ("" when absent).
template <class Record>
std::string shown(const Record& r, int id) {
    for (const auto& [i, v] : r.values)
        if (i == id) return v;
    return {};
}

// Expects stop_program with `status` from the statement.
#define EXPECT_STOPS(statement, code)                                        \
    do {                                                                     \
        try {                                                                \
            statement;                                                       \
            ADD_FAILURE() << "stop_program was not reached";                 \
        } catch (const run_ended& s) {                                       \
            EXPECT_EQ(s.status, code);                                       \
        }                                                                    \
    } while (0)

}  // namespace common_test
