// Fixture of the engine tests: the engine's profile, a scratch folder with a
// fresh log, empty control-file settings and records, and a clean working
// set. Reports that went through log_file::logerr are read back from the
// error file, one block of lines per report.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/inv_data.h"
#include "engine/tem_data.h"
#include "inversion_files/ivx_data.h"
#include "tests/common/common_test_support.h"

namespace engine_test {

using Report = std::vector<std::string>;

class EngineTest : public common_test::CommonTest {
protected:
    void SetUp() override {
        common_test::CommonTest::SetUp();
        prg::set(prg::id::braxenol);
        dir_ = std::make_unique<common_test::ScratchDir>();
        int32_t ierr = 0;
        log_file::log_initialize("enginetest", ierr);
        ivx_data::hTrn.clear();
        ivx_data::MTrn = 0;
        ivx_data::NTrn = 0;
        ivx_data::ivx_namelist_initialize();
        tem_data::reset_for_test();
        inv_data::reset_for_test();
    }
    void TearDown() override {
        log_file::log_close();
        dir_.reset();
        common_test::CommonTest::TearDown();
    }

    std::string file(const std::string& name) const { return dir_->file(name); }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string f = file(name);
        std::ofstream(f, std::ios::binary) << text;
        return f;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    // The reports written to the error file so far, lines without their lead blank.
    std::vector<Report> reports() const {
        std::vector<Report> out;
        const auto lines = common_test::read_lines(file("enginetest.err"));
        for (size_t i = 1; i < lines.size(); ++i) {  // line 1 names the program
            if (lines[i] == " ") {
                out.emplace_back();
            } else if (!out.empty()) {
                out.back().push_back(lines[i].substr(1));
            }
        }
        return out;
    }
    std::vector<std::string> log_lines() const { return common_test::read_lines(file("enginetest.log")); }
    bool logged(const std::string& text) const {
        for (const auto& s : log_lines())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::unique_ptr<common_test::ScratchDir> dir_;
};

}  // namespace engine_test
