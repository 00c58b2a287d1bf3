// Shared set-up of the slicing tests: the Lumdra profile, a clean kit, log,
// store and reader memory, a folder of its own as the current folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/kit.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

namespace slicing_test {

namespace fs = std::filesystem;

class SlicingTest : public ::testing::Test {
protected:
    void SetUp() override {
        prg::set(prg::id::lumdra);
        kit::script::reset();
        log_file::reset();
        stop_program_hook::install(stop_program_hook::throw_stopped);
        slicing::zmap_data::reset();
        slicing::reset_readers();
        old_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "slicing_test.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        fs::current_path(dir_);
        int32_t ist = 0;
        log_file::log_initialize("lumdra", ist);
    }
    void TearDown() override {
        log_file::log_close();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        stop_program_hook::install({});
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
    // A fixture of tests/data/slicing copied into the test's folder.
    std::string fixture(const std::string& name) {
        fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / name, dir_ / name,
                      fs::copy_options::overwrite_existing);
        return path(name);
    }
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
    // Reads the files as "&Open" does; returns the status.
    static int32_t open(const std::vector<std::string>& files) {
        int32_t ist = 0;
        slicing::zmap_data_read(static_cast<int32_t>(files.size()), files, ist);
        return ist;
    }
    fs::path dir_, old_;
};

// 10^((1-t) log10 r0 + t log10 r1) at depth d between pixels at d0 and d1.
inline double log_linear(double d0, double r0, double d1, double r1, double d) {
    const double t = (d - d0) / (d1 - d0);
    return std::pow(10.0, (1 - t) * std::log10(r0) + t * std::log10(r1));
}

}  // namespace slicing_test
