// The number forms of the metadata messages against texts written by an
// independent Fortran compiler (tests/data/metadata/message_forms.f90, run
// through gfortran; the table is committed beside it). Two forms differ on
// purpose: an overflowing fixed field keeps its value instead of asterisks,
// and a fixed form without leading blanks keeps the zero before the point.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "metadata/md_keyword.h"

namespace {

const std::map<std::string, md_keyword::form> kForms = {
    {"(1PE12.4)", md_keyword::form::sci},   {"(1PE12.5)", md_keyword::form::sci5},
    {"(F12.4)", md_keyword::form::f12_4},   {"(F5.2)", md_keyword::form::f5_2},
    {"(F8.1)", md_keyword::form::f8_1},     {"(1P,G14.5)", md_keyword::form::g14_5},
    {"(F0.1)", md_keyword::form::f1},       {"(F0.2)", md_keyword::form::f2},
    {"(I0)", md_keyword::form::i0},
};

}  // namespace

TEST(MessageForms, AgreeWithAnOutsideFortranCompiler) {
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/metadata/message_forms.tsv");
    ASSERT_TRUE(in) << "message_forms.tsv";
    int compared = 0, designed = 0;
    for (std::string line; std::getline(in, line);) {
        const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << line;
        const std::string fmt = line.substr(0, t1);
        const double value = std::stod(line.substr(t1 + 1, t2 - t1 - 1));
        std::string ref = line.substr(t2 + 2);
        ref.pop_back();  // the closing bar
        const std::string ours = md_keyword::write(value, kForms.at(fmt));
        if (ref.find('*') != std::string::npos) {
            // Overflow: ours still holds the value.
            EXPECT_EQ(ours.find('*'), std::string::npos) << fmt << " " << value;
            EXPECT_NEAR(std::stod(ours), value, std::fabs(value) * 1e-3) << fmt << " " << ours;
            ++designed;
            continue;
        }
        if ((fmt == "(F0.1)" || fmt == "(F0.2)") && std::fabs(value) < 1.0) {
            const auto dot = ref.find('.');
            ref.insert(dot, "0");
            ++designed;
        }
        EXPECT_EQ(ours, ref) << fmt << " " << line;
        ++compared;
    }
    EXPECT_GT(compared, 150);
    EXPECT_GT(designed, 0);
}
