// What the data-file reader tests share: a fresh run's metadata records and
// survey settings, no file kept by a reader, an empty sounding table (each
// test allocates its own) and the folder of the fixtures.
#pragma once

#include <string>

#include "../metadata/md_test_support.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "data_files/q_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace readers_test {

inline std::string fixture(const std::string& name) { return std::string(TEM_TEST_DATA_DIR) + "/data_files/" + name; }

class ReadersTest : public md_test::MdTest {
protected:
    tmp_data::first_pass fp;  // what the first pass over the data file found
    ivx_data::control_file cf;  // the control file the test works on
    void SetUp() override {
        MdTest::SetUp();
        int32_t e = 0;
        mdp_data::mdp_initialize(e);
        fp = tmp_data::first_pass{};
        avg_file::reset();
        q_file::reset();
        amr_file::reset();
        cf.hTrn.clear();
        cf.MTrn = 0;
        cf.NTrn = 0;
    }
};

}  // namespace readers_test
