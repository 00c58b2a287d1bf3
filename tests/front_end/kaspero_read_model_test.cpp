// The front end's loader of a control file and its model file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/str_util.h"
#include "tests/front_end/review_test_support.h"
#include "kit/kit.h"

namespace {

class ReadModel : public review_test::ReviewTest {};

TEST_F(ReadModel, ControlAndModelFile) {
    load();
    EXPECT_EQ(rec(1).NLAYER, 3);
    EXPECT_FLOAT_EQ(rec(2).FRES[2], 500.0f);
    EXPECT_FLOAT_EQ(rec(1).FAROBS[0], 100.0f);  // read, not computed
}

TEST_F(ReadModel, WithoutModelFileOrApparentResistivities) {
    // The control file without its resistivity columns, and no model file.
    std::ifstream in(sIvx);
    std::string text, line;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            line = line.substr(0, line.rfind(','));
            line = line.substr(0, line.rfind(','));
        }
        const auto at = line.find(",AResObs,AResCalc");
        if (at != std::string::npos) line.resize(at);
        text += line + "\n";
    }
    std::filesystem::remove(dir.file("two.m1d"));
    const std::string f = write("bare.ivx", text);
    std::string s = f;
    ASSERT_EQ(kaspero_model::read_model(cf, marks, s), 0);
    ASSERT_EQ(cf.NTrn, 2);
    EXPECT_EQ(rec(1).NLAYER, 0);
    // Computed from the observed transient of a fixed loop.
    for (int j = 0; j < 5; ++j) EXPECT_GT(rec(1).FAROBS[static_cast<std::size_t>(j)], 0.0f) << j;
}

TEST_F(ReadModel, MissingControlFile) {
    kit::script::file_cancel();
    std::string s = dir.file("none.ivx");
    EXPECT_EQ(kaspero_model::read_model(cf, marks, s), 1);
}

}  // namespace
