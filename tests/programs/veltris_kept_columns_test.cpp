// An averaged data file another program wrote, with a column and a record
// per transient that the review does not use, opened and saved by Veltris:
// both go back with their transients.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/str_util.h"
#include "tests/programs/program_files.h"
#include "tests/programs/veltris_scratch.h"
#include "tests/programs/veltris_scripts.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

// The transients of an .avg: each block from its "$Vkr.AcqMethod" record on.
std::vector<std::vector<std::string>> blocks_of(const fs::path& f) {
    std::vector<std::vector<std::string>> out;
    for (const auto& l : program_files::lines_of(f)) {
        if (l.rfind("$Vkr.AcqMethod", 0) == 0) out.emplace_back();
        if (!out.empty()) out.back().push_back(l);
    }
    return out;
}

bool data_row(const std::string& l) {
    const auto i = l.find_first_not_of(' ');
    return i != std::string::npos && std::isdigit(static_cast<unsigned char>(l[i])) && l.find('=') == std::string::npos;
}

std::string raw_value(std::size_t block, int window) { return std::to_string(100 * (block + 1) + window) + ".5"; }

class KeptColumns : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.mde", dir_ / "line10_inloop.mde");
        // Each transient gets its stack count and a dBdt.Raw value per window.
        std::string text;
        std::size_t block = 0;
        int window = 0;
        bool started = false;
        for (const auto& l : program_files::lines_of(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.avg")) {
            if (l.rfind("$Vkr.AcqMethod", 0) == 0) {
                if (started) ++block;
                started = true;
                window = 0;
            }
            if (l.rfind("TWin.Index", 0) == 0) {
                text += l + ",dBdt.Raw\n";
            } else if (started && data_row(l)) {
                text += l + "," + raw_value(block, ++window) + "\n";
            } else {
                text += l + "\n";
            }
            // Another program's record, and one of a group the review does not know.
            if (l.rfind("$Rx.Cmp", 0) == 0)
                text += "$ACQ: Stacks = " + std::to_string(64 + block) + "\n$Crew.Shift = " + std::to_string(block) + "\n";
        }
        std::ofstream(avg(), std::ios::binary) << text;
        transients_ = block + 1;
    }
    int run(const std::string& script) {
        return program_files::run_scripted({(fs::path(TEM_BINARY_DIR) / "programs" / "veltris").string(), "line10_inloop.avg"},
                                           script, dir_, dir_ / "run.kit", dir_ / "rec.txt");
    }
    fs::path avg() const { return dir_ / "line10_inloop.avg"; }
    veltris_scripts::scratch_folder scratch_{"kept_columns"};
    const fs::path& dir_ = scratch_.path();
    std::size_t transients_ = 0;
};

// Saved with nothing changed, then saved again: each transient keeps its own
// records and its values of the column; the second save writes the same file.
TEST_F(KeptColumns, ASaveWritesBackTheColumnsAndRecordsOfEachTransient) {
    const std::string save = "dialog 103 exit 1009\nidle\nmenu 40009\n" + veltris_scripts::kAvgOnlyThenExit;
    ASSERT_EQ(run(save), 0) << read(dir_ / "rec.txt");
    const auto blocks = blocks_of(avg());
    ASSERT_EQ(blocks.size(), transients_);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE("transient " + std::to_string(b + 1));
        int stacks = 0, window = 0;
        EXPECT_NE(std::find(blocks[b].begin(), blocks[b].end(), "$Crew.Shift = " + std::to_string(b)), blocks[b].end());
        for (const auto& l : blocks[b]) {
            if (l.rfind("$ACQ:", 0) == 0) {
                EXPECT_EQ(l, "$ACQ: Stacks = " + std::to_string(64 + b));
                ++stacks;
            }
            if (l.rfind("TWin.Index", 0) == 0) {
                EXPECT_TRUE(l.ends_with(",dBdt.Raw")) << l;
            }
            if (!data_row(l)) continue;
            const auto f = program_files::split(l);
            EXPECT_EQ(str_util::trim(f.back()), raw_value(b, ++window)) << l;
        }
        EXPECT_EQ(stacks, 1);
        EXPECT_EQ(window, 20);
    }
    const std::string first = read(avg());
    EXPECT_EQ(first.find("$ACQ: Stacks = 64\n$ACQ:"), std::string::npos) << "records gathered in the header";
    ASSERT_EQ(run(save), 0) << read(dir_ / "rec.txt");
    EXPECT_TRUE(read(avg()) == first) << "a second save changed the file";
}

// Average Repeats: the averaged station keeps no values of the column (the
// log says so) and its block no such column; the others keep theirs.
TEST_F(KeptColumns, AnAverageKeepsNoValuesOfSingleRecordings) {
    ASSERT_EQ(run("dialog 103 exit 1009\n" + veltris_scripts::kAverageSaveExit), 0) << read(dir_ / "rec.txt");
    const auto blocks = blocks_of(avg());
    ASSERT_EQ(blocks.size(), transients_ - 1);
    for (const auto& block : blocks) {
        const bool averaged = std::find(block.begin(), block.end(), "$Rx.VkrStn=200") != block.end();
        const bool column = std::any_of(block.begin(), block.end(), [](const std::string& l) {
            return l.rfind("TWin.Index", 0) == 0 && l.ends_with(",dBdt.Raw");
        });
        EXPECT_EQ(column, !averaged) << block[5];
    }
    EXPECT_NE(read(dir_ / "veltris.log").find("The averaged transients keep no values of the columns dBdt.Raw."),
              std::string::npos);
}

}  // namespace
