// Shared set-up of the tests that run a program's pieces in the test
// process: the program's profile, a clean kit and log, stop_program turned
// into an exception, a folder of the test's own as the current folder, files
// written into it and the boxes shown.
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
#include "kit/kit.h"

namespace program_test {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
protected:
    // Called first in SetUp; folder names the scratch folder's prefix.
    void enter(prg::id program, const std::string& folder) {
        prg::set(program);
        kit::script::reset();
        // The test binary's own options (--gtest_filter=...) are not the program's.
        kit::script::set_arguments({});
        log_file::reset();
        old_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / (folder + ".XXXXXX")).string();
        dir_ = mkdtemp(tmpl.data());
        fs::current_path(dir_);
    }
    // Called last in TearDown.
    void leave() {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Texts of the boxes shown so far (lines joined by CR).
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box")) out.push_back(r.text);
        return out;
    }
    static bool box_holds(const std::string& text) {
        for (const auto& b : boxes())
            if (b.find(text) != std::string::npos) return true;
        return false;
    }
    fs::path dir_, old_;
};

}  // namespace program_test
