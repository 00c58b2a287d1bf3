// Runs a test in a scratch folder with a fresh log and reads back the
// messages that went through log_file::logerr, one block per report.
#pragma once

#include <string>
#include <vector>

#include "tests/common/common_test_support.h"

namespace tem_test {

using Report = std::vector<std::string>;

class ReportTest : public common_test::CommonTest {
protected:
    void SetUp() override {
        common_test::CommonTest::SetUp();
        dir_ = std::make_unique<common_test::ScratchDir>();
        EXPECT_EQ(log_file::log_initialize("temtest"), 0);
    }
    void TearDown() override {
        log_file::log_close();
        dir_.reset();
        common_test::CommonTest::TearDown();
    }
    // The reports written to the error file so far, lines without their lead blank.
    std::vector<Report> reports() const {
        std::vector<Report> out;
        const auto lines = common_test::read_lines(dir_->file("temtest.err"));
        for (size_t i = 1; i < lines.size(); ++i) {  // line 1 names the program
            if (lines[i] == " ") {
                out.emplace_back();
            } else if (!out.empty()) {
                out.back().push_back(lines[i].substr(1));
            }
        }
        return out;
    }
    std::vector<std::string> log_lines() const { return common_test::read_lines(dir_->file("temtest.log")); }

private:
    std::unique_ptr<common_test::ScratchDir> dir_;
};

}  // namespace tem_test
