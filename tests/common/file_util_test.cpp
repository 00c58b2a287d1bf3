/*
 * Checks how file_util splits and rewrites file names and how it finds files on disk. The name
 * tests run tables of plain strings, while the lookup tests create small files in a scratch folder
 * and compare the returned path and status. Those lookups depend on two process-wide settings,
 * PATH and the current folder, so relative names in the tests count on the scratch folder being
 * current.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_util.h"
#include "tests/common/recording_screen.h"
#include "common_test_support.h"

TEST(FileUtil, PositionsInNames) {
    // Positions count from 1. dir is the last separator of either kind, 0 if there is none, and
    // fname is the character after it. fext is the last character before the extension's dot, or
    // the trimmed length without one: in "/data/line3.ivx" the separator is 6, the name starts at
    // 7 and "line3" ends at 11.
    struct Case { const char* name; int32_t dir, fname, fext; };
    const Case cases[] = {
        {"C:\\data\\line3.ivx", 8, 9, 13},
        {"/data/line3.ivx", 6, 7, 11},
        {"line3", 0, 1, 5},
        {".ivx", 0, 1, 4},            // only dot first: no extension
        {"a.b.c", 0, 1, 3},
        {"C:\\run.2\\line3", 9, 10, 14},  // a dot in a folder name is no extension
        {"/run.2/line3", 7, 8, 12},
        {"/run.2/.hidden", 7, 8, 14},
        {"mixed\\sep/name.txt", 10, 11, 14},
        {"model.ivx  ", 0, 1, 5},
        {"", 0, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_util::index_filedir(c.name), c.dir) << c.name;
        EXPECT_EQ(file_util::index_fname(c.name), c.fname) << c.name;
        EXPECT_EQ(file_util::index_fext(c.name), c.fext) << c.name;
    }
    EXPECT_EQ(file_util::sibling_name("/x/line3.ivx", ".m1d"), "/x/line3.m1d");
    // The dot in "run.2" must not be taken for an extension, or the result would be cut down to
    // "/run.obs".
    EXPECT_EQ(file_util::sibling_name("/run.2/line3", ".obs"), "/run.2/line3.obs");
    // The default extension goes only where the file name has none.
    const struct { const char *in, *out; } ext[] = {
        {"line10", "line10.m1d"},           {"line10.ipm", "line10.ipm"},
        {"./line10", "./line10.m1d"},       {"survey.2024/line10", "survey.2024/line10.m1d"},
        {"../a.b/c.d/line10", "../a.b/c.d/line10.m1d"}, {"run.2\\line3", "run.2\\line3.m1d"},
        {".hidden", ".hidden.m1d"},         {"line10 ", "line10.m1d"},
    };
    for (const auto& c : ext) EXPECT_EQ(file_util::with_extension(c.in, ".m1d"), c.out) << c.in;
}

TEST(FileUtil, MontajNamesDoubleBackslashesAndRejectBreakouts) {
    struct Case { std::string in, out; int32_t status; };
    const Case cases[] = {
        {"C:\\data\\line3.grd", "C:\\\\data\\\\line3.grd", 0},
        {"\\\\server\\share\\a.grd", "\\\\\\\\server\\\\share\\\\a.grd", 0},
        {"/home/a.grd", "/home/a.grd", 0},
        {"a\".grd", "a\".grd", 1},
        {"a\nb.grd", "a\nb.grd", 1},
        {"a\x7f.grd", "a\x7f.grd", 1},
        {std::string(300, 'x') + "\\y", std::string(300, 'x') + "\\\\y", 0},  // no length cut
    };
    for (const auto& c : cases) {
        // The function edits its argument in place, so each case works on a copy.
        std::string s = c.in;
        EXPECT_EQ(file_util::win_to_montaj_filename(s), c.status) << c.in;
        // Also checked for status 1: a name refused for a quote, a newline or a DEL character
        // comes back unchanged, with no backslashes half doubled.
        EXPECT_EQ(s, c.out);
    }
}

// Each test here may overwrite or unset PATH, which the whole process shares, so the fixture puts
// the text back for the tests that follow.
class FindFile : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        const char* p = std::getenv("PATH");
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        // The copy also outlives later setenv calls, which may invalidate the pointer.
        saved_ = p ? p : "";
    }
    void TearDown() override {
        setenv("PATH", saved_.c_str(), 1);
        CommonTest::TearDown();
    }
    std::string saved_;
};

TEST_F(FindFile, NameThenProgramFolderThenAbsolutePathEntries) {
    common_test::ScratchDir dir;
    const auto root = dir.path();
    common_test::touch(root / "p1" / "other.txt");
    common_test::touch(root / "p2" / "cftable.clr");
    common_test::touch(root / "p3" / "cftable.clr");
    // A decoy: if the relative entry "rel" were searched, this copy would be found before the one
    // in p2.
    common_test::touch(root / "rel" / "cftable.clr");
    std::filesystem::create_directories(root / "p1" / "folder.clr");

    std::string spec;
    // Starts at a value the checks never expect, so a status that was not written shows up.
    int32_t ierr = 9;
    // Empty and relative entries are skipped; the first absolute entry holding it wins.
    const std::string path = ":rel:.:" + (root / "p1").string() + ":" + (root / "p2").string() +
                             "/:" + (root / "p3").string();
    setenv("PATH", path.c_str(), 1);
    file_util::find_file("cftable.clr", spec, ierr);
    EXPECT_EQ(ierr, 0);
    // The p2 entry ends in a slash, yet the path has a single separator. p1 exists but lacks the
    // file, and p3 holds it too but comes later.
    EXPECT_EQ(spec, (root / "p2" / "cftable.clr").string());

    // A PATH without ":" is one entry.
    setenv("PATH", (root / "p3").string().c_str(), 1);
    file_util::find_file("cftable.clr", spec, ierr);
    EXPECT_EQ(spec, (root / "p3" / "cftable.clr").string());

    // The name as given comes first (relative to the current folder).
    common_test::touch(root / "cftable.clr");
    // PATH still points to p3, which has the file as well, so the bare name in the result proves
    // the order.
    file_util::find_file("cftable.clr", spec, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(spec, "cftable.clr");

    // A folder of that name is not a file; nothing found gives blank and 1.
    setenv("PATH", (root / "p1").string().c_str(), 1);
    file_util::find_file("folder.clr", spec, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(spec, "");
    unsetenv("PATH");
    file_util::find_file("nowhere.clr", spec, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(spec, "");
    file_util::find_file("   ", spec, ierr);
    EXPECT_EQ(ierr, 1);
}

TEST_F(FindFile, ProgramFolderBeforePath) {
    common_test::ScratchDir dir;
    const auto root = dir.path();
    common_test::touch(root / "bin" / "cftable.clr");
    common_test::touch(root / "p1" / "cftable.clr");
    common_test::RecordingScreen screen;
    // The screen object supplies the program's path. No file "pantero" is created, so only the
    // folder part of the text matters.
    screen.exe = (root / "bin" / "pantero").string();
    setenv("PATH", (root / "p1").string().c_str(), 1);
    std::string spec, exe_dir;
    int32_t ierr = 9;
    file_util::get_exe_dirpath(exe_dir, ierr);
    EXPECT_EQ(exe_dir, (root / "bin").string() + "/");
    file_util::find_file("cftable.clr", spec, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(spec, (root / "bin" / "cftable.clr").string());
}

TEST_F(FindFile, ProgramFolderComesFromTheRunningExecutable) {
    std::string dir;
    int32_t ierr = 9;
    file_util::get_exe_dirpath(dir, ierr);
    EXPECT_EQ(ierr, 0);
    // Has to stop the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // This test binary lies in the program folder, so it is found there.
    const auto self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    common_test::ScratchDir scratch;
    // With PATH unset and nothing in the scratch folder, the program folder is the only place left
    // to find the name.
    unsetenv("PATH");
    std::string spec;
    file_util::find_file(self, spec, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(spec, dir + self);
}

// On success resolve_case rewrites the name to the spelling on disk and returns true; on failure
// it returns false and leaves the name as it was. A bare name is looked up in the current folder
// and gets no folder added.
TEST(FileUtil, SiblingsAreFoundCaseBlind) {
    common_test::ScratchDir dir;
    common_test::touch(dir.path() / "Line3.IVX");
    std::string name = (dir.path() / "line3.ivx").string();
    EXPECT_TRUE(file_util::resolve_case(name));
    EXPECT_EQ(name, (dir.path() / "Line3.IVX").string());
    std::string rel = "LINE3.ivx";
    EXPECT_TRUE(file_util::resolve_case(rel));
    EXPECT_EQ(rel, "Line3.IVX");
    std::string missing = (dir.path() / "line4.ivx").string();
    EXPECT_FALSE(file_util::resolve_case(missing));
    EXPECT_EQ(missing, (dir.path() / "line4.ivx").string());
}
