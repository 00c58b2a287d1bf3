// Shared set-up of the section tests: the Pantero profile, a clean kit,
// log and data model, a folder of its own as the current folder, and files
// written into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/kit.h"
#include "sections/mde_file.h"
#include "sections/plt_data.h"

namespace section_test {

namespace fs = std::filesystem;

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        prg::set(prg::id::pantero);
        kit::script::reset();
        log_file::reset();
        stop_program_hook::install(stop_program_hook::throw_stopped);
        sections::reset();
        clock_util::set_fixed({2026, 12, 17, 12, 0, 0});
        old_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "sections_test.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        clock_util::clear_fixed();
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
    // Texts of the "ERROR" boxes shown so far (lines joined by CR).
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
    // A menu command as selected in window win.
    static void menu_in(int command, int win) {
        kit::message m;
        m.VALUE1 = command;
        m.WIN = win;
        kit::script::message(kit::msg_menu, m);
    }
    static std::string data(const std::string& name) {
        return (fs::path(TEM_TEST_DATA_DIR) / "sections" / name).string();
    }
    fs::path dir_, old_;
};

}  // namespace section_test
