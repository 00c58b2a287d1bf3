// Pantero's settings written back into the user's .mde, run headless with
// the question answered Yes: a settings file that is a symbolic link, or
// one only its owner may read, is treated as every rewrite of the suite
// treats it (the shared rewrite helper's rule), and its mode is kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "../common/common_test_support.h"
#include "common/file_rewrite.h"
#include "section_fixture.h"
#include "sections/pantero.h"

namespace {

using section_test::SectionTest;
namespace fs = std::filesystem;

const std::string kMde = "\\ Survey information\n$PANTERO: CPrev = no\n";

class SettingsFile : public SectionTest {
protected:
    // The model drawn with the limits and annotation as they are and the
    // settings file updated (Yes), then Exit.
    void run_and_save() {
        fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
        kit::script::set_arguments({path("ex.m1d")});
        kit::script::push_button(1053, 101);
        kit::script::dialog(102, {}, 1053);
        kit::script::box(kit::answer_ok);  // "Should ex.mde be updated?"
        kit::script::idle();
        menu_in(40015, 0);
        EXPECT_STOPS(sections::pantero(S), 0);
    }
};

TEST_F(SettingsFile, ALinkIsTreatedAsEveryRewriteTreatsIt) {
    write("real.mde", kMde);
    fs::create_symlink("real.mde", path("ex.mde"));
    run_and_save();
    // The same link, rewritten by the shared helper with the same contents.
    write("twin_real.mde", kMde);
    fs::create_symlink("twin_real.mde", path("twin.mde"));
    const std::string now = fs::is_symlink(path("ex.mde")) ? read("real.mde") : read("ex.mde");
    std::string err;
    ASSERT_EQ(file_rewrite::rewrite_file(path("twin.mde"), now, err), 0) << err;

    EXPECT_NE(now.find("$PANTERO: "), std::string::npos) << "the settings were written";
    EXPECT_EQ(fs::is_symlink(path("ex.mde")), fs::is_symlink(path("twin.mde")));
    EXPECT_EQ(read("real.mde") == kMde, read("twin_real.mde") == kMde) << "the link's target, as the helper leaves it";
}

TEST_F(SettingsFile, AnOwnerOnlyFileKeepsItsMode) {
    write("ex.mde", kMde);
    ASSERT_EQ(::chmod(path("ex.mde").c_str(), 0600), 0);
    run_and_save();
    struct stat st {};
    ASSERT_EQ(::stat(path("ex.mde").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(read("ex.mde").find("$PANTERO: "), std::string::npos);
}

}  // namespace
