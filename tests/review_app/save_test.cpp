// The save command: the first version kept beside the data file, the chosen
// writers, the metadata update, and the user's file left as it was when a
// save is cancelled or cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/clock_util.h"
#include "kit/core/codes.h"
#include "kit/headless/script.h"
#include "review_app/review_output.h"
#include "support.h"
#include "review_plots/review_store.h"
#include "tests/common/unwritable_folder.h"

namespace {

using review_test::ReviewTest;

class Save : public ReviewTest {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        ReviewTest::SetUp();
        clock_util::set_fixed({2026, 12, 17, 10, 0, 0});
        std::filesystem::create_directory(dir.file("job"));
        file = dir.file("job/line.avg");
        std::filesystem::copy_file(data("current.avg"), file);
        original = common_test::read_all(file);
        int32_t st = 9;
        st = review_app::avg_file::avg_read(rs, file, log_file::shown);
        ASSERT_EQ(st, 0);
        tmd.hTrn[0].bSkip[0] = !tmd.hTrn[0].bSkip[0];  // an edit
    }
    void TearDown() override {
        std::filesystem::permissions(dir.file("job"), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        clock_util::clear_fixed();
        ReviewTest::TearDown();
    }
    static void choose(bool avg, bool avg0, bool amr, bool usf, int exit = 1009) {
        auto b = [](bool v) { return std::string(v ? "1" : "0"); };
        kit::script::dialog(104, {{1059, b(avg)}, {1103, b(avg0)}, {1061, b(amr)}, {1050, b(usf)}}, exit);
    }
    std::string file, original;
    // The save types the program keeps between saves.
    review_app::output_choice output;
};

TEST_F(Save, FirstSaveKeepsTheOriginalAndLaterSavesDoNot) {
    bool bUpdate = true;
    int32_t st = 9;
    choose(true, true, true, false);
    review_app::tem_write_data(rs, file, output, {}, bUpdate, st);
    ASSERT_EQ(st, 0);
    EXPECT_FALSE(bUpdate);
    EXPECT_EQ(common_test::read_all(dir.file("job/line.$.avg")), original);
    EXPECT_NE(common_test::read_all(file), original);
    EXPECT_TRUE(std::filesystem::exists(dir.file("job/lineo.avg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("job/line.tem")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("job/line.chn")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("job/line.mde")));
    const std::string first = common_test::read_all(file);

    // The dialog opens with the last choices; the backup stays the first version.
    bUpdate = true;
    kit::script::dialog(104, {}, 1009);
    kit::script::box(kit::answer_ok);  // overwrite the .tem
    kit::script::box(kit::answer_ok);  // update the .mde
    review_app::tem_write_data(rs, file, output, {}, bUpdate, st);
    ASSERT_EQ(st, 0);
    EXPECT_TRUE(output.bPutAVG0);
    EXPECT_EQ(common_test::read_all(dir.file("job/line.$.avg")), original);
    EXPECT_EQ(common_test::read_all(file), first);
    EXPECT_FALSE(std::filesystem::exists(dir.file("job/line.$2.avg")));

    // Save As to a new name makes no backup.
    choose(true, false, false, false);
    review_app::tem_write_data(rs, dir.file("job/other.avg"), output, {}, bUpdate, st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("job/other.$.avg")));
    EXPECT_EQ(kit::script::pending(), 0u);
    for (const auto& r : kit::script::records_of("dialog")) EXPECT_TRUE(r.scripted);
}

TEST_F(Save, CancelAndFailuresLeaveTheUsersFileAsItWas) {
    bool bUpdate = true;
    int32_t st = 9;
    choose(true, true, false, false, 1010);
    review_app::tem_write_data(rs, file, output, {}, bUpdate, st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(bUpdate);
    EXPECT_EQ(common_test::read_all(file), original);
    EXPECT_FALSE(std::filesystem::exists(dir.file("job/lineo.avg")));

    // Only the legacy file: the data file is not rewritten, the .mde is.
    std::filesystem::remove(dir.file("job/line.$.avg"));
    choose(false, true, false, false);
    review_app::tem_write_data(rs, file, output, {}, bUpdate, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(common_test::read_all(file), original);
    EXPECT_TRUE(std::filesystem::exists(dir.file("job/lineo.avg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("job/line.mde")));

}

TEST_F(Save, ReadOnlyFolderLeavesTheUsersFileAsItWas) {
    // Reported, nothing changed, the edit still unsaved.
    bool bUpdate = true;
    int32_t st = 9;
    ASSERT_TRUE(review_test::lock_folder(dir.file("job"), true));
    choose(true, false, false, false);
    review_app::tem_write_data(rs, file, output, {}, bUpdate, st);
    review_test::lock_folder(dir.file("job"), false);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(bUpdate);
    EXPECT_EQ(common_test::read_all(file), original);
}

TEST_F(Save, AFullDiskLeavesTheUsersFileAsItWas) {
    std::filesystem::copy_file(file, dir.file("job/line.$.avg"));  // the backup exists already
    const int r = common_test::with_full_disk(600, [&] {
        bool bUpdate = true;
        int32_t st = 9;
        choose(true, false, false, false);
        review_app::tem_write_data(rs, file, output, {}, bUpdate, st);
        return st == 1 && bUpdate ? 0 : 1;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(common_test::read_all(file), original);
    for (const auto& e : std::filesystem::directory_iterator(dir.file("job")))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
