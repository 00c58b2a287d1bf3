// AMIRA data files: logical records and the count pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "../metadata/md_test_support.h"
#include "data_files/amr_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(TEM_TEST_DATA_DIR) + "/data_files/" + name;
}

class AmrCount : public md_test::MdTest {
protected:
    void SetUp() override {
        MdTest::SetUp();
        int32_t e = 0;
        mdp_data::mdp_initialize(e);
        tmp_data::reset();
    }
};

}  // namespace

TEST_F(AmrCount, LogicalRecords) {
    std::istringstream in("a &\n\nb&\nc\nlast &");
    int32_t iLine = 0, ios = 9;
    std::string rec;
    amr_file::amr_get_line(in, iLine, rec, ios);
    EXPECT_EQ(ios, 0);
    EXPECT_EQ(str_util::trim_right(rec), "abc");  // joined after the last non-blank character
    EXPECT_EQ(iLine, 4);
    amr_file::amr_get_line(in, iLine, rec, ios);
    EXPECT_EQ(ios, 0);  // continued into the end of the file: still used
    EXPECT_EQ(str_util::trim_right(rec), "last");
    amr_file::amr_get_line(in, iLine, rec, ios);
    EXPECT_EQ(ios, -1);
}

TEST_F(AmrCount, CountsPerLineAndComponent) {
    int32_t status = 9;
    amr_file::amr_count(fixture("two_lines.tem"), status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(tmp_data::NLineList, 2);
    EXPECT_EQ(tmp_data::CLineList[0], "100 FXL");
    EXPECT_EQ(tmp_data::CLineList[1], "200 FXL");
    EXPECT_EQ(tmp_data::hLineList[0].nhtrn, (std::array<int32_t, 3>{1, 0, 1}));
    // Z, C (as z), A not counted, and the last record ending in "&" at the end.
    EXPECT_EQ(tmp_data::hLineList[1].nhtrn, (std::array<int32_t, 3>{0, 0, 3}));
    EXPECT_EQ(tmp_data::fRxArea[2], 500.0f);
    EXPECT_EQ(amr_file::state.FTXLENGTH, (std::array<float, 2>{100.0f, 100.0f}));
    EXPECT_EQ(amr_file::state.CURRENT, 10.0f);
    EXPECT_EQ(amr_file::state.CHANNELFILE.substr(amr_file::state.CHANNELFILE.size() - 13), "two_lines.chn");
    EXPECT_EQ(ivx_data::SurveyType, "Fixed-Loop");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AmrCount, MissingLabelsAndForeignData) {
    std::ofstream("nolabel.tem") << "title\nSTATION LINE COMP\n100 1 Z\n";
    int32_t status = 9;
    amr_file::amr_count("nolabel.tem", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(last_box(), "WARNING: Could not find CH1 column.\nIn: STATION LINE COMP");
    std::ofstream("volts.tem") << "title\n/DATATYPE:RESISTIVITY\nSTATION CH1\n100 1\n";
    amr_file::amr_count("volts.tem", status);
    EXPECT_EQ(status, 1);
    const auto b = boxes();
    EXPECT_NE(std::find(b.begin(), b.end(), "AMR_Count.WARNING: found no TEM data\nFound 0 lines and 0 TEM transients."),
              b.end());
    amr_file::amr_count("absent.tem", status);
    EXPECT_EQ(status, 1);
}
