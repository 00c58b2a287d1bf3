// On a display, Qt's application object sets the process locale from the
// environment. Pantero's Surfer export run there under a decimal-comma
// locale writes the same files as under "C": it wrote "100,.00,250,.00" in
// its tables and script, which nothing reads back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/common_test_support.h"
#include "tests/common/decimal_comma.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;

// Pantero's Surfer export of the example's models in folder dir, on the
// display, with the locale given; its exit status.
int surfer_export(const fs::path& dir, const std::string& locale) {
    fs::create_directories(dir);
    const fs::path models = fs::path(TEM_TEST_DATA_DIR) / "programs" / "line10_inloop.m1d";
    fs::copy_file(models, dir / models.filename());
    for (const char* f : {"line10_inloop.mde", "line10_inloop.stn"})
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir / f);
    const std::string cmd = "cd '" + dir.string() + "' && env -u TEM_KIT_SCRIPT -u LANG -u LC_NUMERIC LC_ALL=" + locale +
                            " timeout 120 '" + std::string(TEM_BINARY_DIR) +
                            "/programs/pantero' line10_inloop.m1d CNTVAR=RES PLOT=surfer >output.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QtDecimalComma, PanteroExportsToSurferAsUnderC) {
    std::string why;
    if (!kit_qt_test::start_display(why)) GTEST_SKIP() << why;
    TEM_NEED_DECIMAL_COMMA();
    common_test::ScratchDir scratch;
    ASSERT_EQ(surfer_export(scratch.path() / "c", "C"), 0) << common_test::read_all(scratch.file("c/output.txt"));
    ASSERT_EQ(surfer_export(scratch.path() / "de", decimal_comma::kName), 0)
        << common_test::read_all(scratch.file("de/output.txt"));
    for (const char* ext : {".bas", ".grd", ".csv", ".txt", ".bln", ".lvl"}) {
        const std::string name = std::string("line10_inloopR") + ext;
        const std::string want = common_test::read_all(scratch.file("c/" + name));
        EXPECT_FALSE(want.empty()) << name;
        EXPECT_EQ(common_test::read_all(scratch.file("de/" + name)), want) << name;
    }
}

}  // namespace
