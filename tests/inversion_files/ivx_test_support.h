// Fixture of the control-file tests: the front end's profile, a fixed clock,
// fresh settings, records and metadata, and a scratch folder to write in.
#pragma once

#include "common/clock_util.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "tests/common/common_test_support.h"

#include <fstream>
#include <string>

namespace ivx_test {

class IvxTest : public common_test::CommonTest {
protected:
    ivx_data::control_file cf;  // the control file the test works on
    common_test::ScratchDir dir;

    void SetUp() override {
        CommonTest::SetUp();
        prg::set(prg::id::kaspero);
        clock_util::set_fixed({2026, 3, 7, 9, 5, 4});
        ivx_data::reset(cf);
        mdp_data::reset();
    }
    void TearDown() override {
        clock_util::clear_fixed();
        CommonTest::TearDown();
    }

    // The error file of the run so far ("" when nothing was reported).
    std::string errors() const { return common_test::read_all(dir.file("kaspero.err")); }
    bool reported(const std::string& text) const { return errors().find(text) != std::string::npos; }

    std::string write(const std::string& name, const std::string& text) const {
        const std::string f = dir.file(name);
        std::ofstream(f, std::ios::binary) << text;
        return f;
    }
};

}  // namespace ivx_test
