// A layered-model row that does not stand under its labels, as another
// program writes it with a decimal comma ("1,1865E+2": one field more than
// the labels), through the two programs that draw and slice .m1d files: the
// row is left out and named, so each draws or slices what a file without
// that row gives. Both used to read it shifted without a word (Pantero drew
// 1 ohm-m there, Lumdra sliced between the shifted values).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/programs/program_files.h"

namespace fs = std::filesystem;
using program_files::read;

namespace {

class M1dRows : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "m1d_rows.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        lines_ = program_files::lines_of(fs::path(TEM_TEST_DATA_DIR) / "programs" / "line10_inloop.m1d");
        // Line 21: station 200 at elevation 212.375, resistivity 1.1865E+2.
        ASSERT_EQ(lines_.at(20).rfind("200,200,200,5100,10000,212.375,1.1865E+2,", 0), 0u) << lines_.at(20);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The fixture in folder `sub` as `name`, line 21 replaced (or dropped
    // when `row` is empty).
    fs::path model(const std::string& sub, const std::string& row) {
        fs::create_directories(dir_ / sub);
        std::string text;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (i != 20 || !row.empty()) text += (i == 20 ? row : lines_[i]) + "\n";
        const fs::path p = dir_ / sub / "line10_inloop.m1d";
        std::ofstream(p) << text;
        return p;
    }
    fs::path dir_;
    std::vector<std::string> lines_;
};

const std::vector<std::string> kSpoilt = {
    "200,200,200,5100,10000,212.375,1,1865E+2,9.7014E+1,500,1,20.27,80.31",  // a decimal comma: one more
    "200,200,200,5100,10000,212.375,1.1865E+2,9.7014E+1,500,1,20.27",        // the last field lost: one fewer
};

TEST_F(M1dRows, PanteroLeavesTheRowOutAndNamesIt) {
    model("without", "");
    ASSERT_EQ(program_files::run_in("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=surfer"}, dir_ / "without"), 0);
    const std::string want = read(dir_ / "without" / "line10_inloopR.csv");
    ASSERT_FALSE(want.empty());
    for (std::size_t k = 0; k < kSpoilt.size(); ++k) {
        SCOPED_TRACE(kSpoilt[k]);
        const std::string sub = "spoilt" + std::to_string(k);
        model(sub, kSpoilt[k]);
        EXPECT_EQ(program_files::run_in("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=surfer"}, dir_ / sub), 0);
        EXPECT_EQ(read(dir_ / sub / "line10_inloopR.csv"), want);
        const std::string err = read(dir_ / sub / "pantero.err");
        EXPECT_NE(err.find("the row on line 21 has " + std::string(k == 0 ? "13" : "11") +
                           " fields where its labels give 12; it is left out:"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(kSpoilt[k]), std::string::npos);
    }
}

TEST_F(M1dRows, LumdraLeavesTheRowOutAndNamesIt) {
    const std::string script = "idle\nmenu 40002\ndialog 102 exit 1079 1003=40\nfile slice.csv\nidle\nmenu 40011\n";
    const auto slice = [&](const std::string& sub) {
        const fs::path d = dir_ / sub;
        EXPECT_EQ(program_files::run_scripted({std::string(TEM_BINARY_DIR) + "/programs/lumdra", "line10_inloop.m1d"},
                                              script, d, d / "run.kit", d / "rec.txt"),
                  0);
        return read(d / "slice.csv");
    };
    model("without", "");
    const std::string want = slice("without");
    ASSERT_GT(program_files::lines_of(dir_ / "without" / "slice.csv").size(), 1u);
    for (std::size_t k = 0; k < kSpoilt.size(); ++k) {
        SCOPED_TRACE(kSpoilt[k]);
        const std::string sub = "spoilt" + std::to_string(k);
        model(sub, kSpoilt[k]);
        EXPECT_EQ(slice(sub), want);
        const std::string log = read(dir_ / sub / "lumdra.log");
        EXPECT_NE(log.find("Left out of line10_inloop.m1d: line 21 (station 200.00) has " +
                           std::string(k == 0 ? "13" : "11") + " fields where its labels give 12"),
                  std::string::npos)
            << log;
    }
}

}  // namespace
