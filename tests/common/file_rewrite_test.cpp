#include "common/file_rewrite.h"

#include "tests/common/common_test_support.h"
#include "tests/common/unwritable_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using common_test::read_all;

// Files in the folder other than the ones named: temporary files left behind.
int strays(const fs::path& dir, std::initializer_list<std::string> keep) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        bool kept = false;
        for (const auto& k : keep) kept = kept || e.path().filename() == k;
        if (!kept) ++n;
    }
    return n;
}

TEST(FileRewrite, CreatesAndReplacesKeepingThePermissions) {
    common_test::ScratchDir dir;
    const std::string f = dir.file("a.txt");
    std::string why;
    ASSERT_EQ(file_rewrite::rewrite_file(f, "one\n", why), 0) << why;
    EXPECT_EQ(read_all(f), "one\n");
    ::chmod(f.c_str(), 0640);
    ASSERT_EQ(file_rewrite::rewrite_file(f, "two\n", why), 0) << why;
    EXPECT_EQ(read_all(f), "two\n");
    struct stat st {};
    ::stat(f.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(strays(dir.path(), {"a.txt"}), 0);
}

TEST(FileRewrite, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    common_test::ScratchDir dir;
    const std::string target = dir.file("elsewhere.txt");
    common_test::touch(target);
    fs::create_symlink(target, dir.file("link.txt"));
    std::string why;
    ASSERT_EQ(file_rewrite::rewrite_file(dir.file("link.txt"), "new\n", why), 0);
    EXPECT_EQ(read_all(target), "x\n");
    EXPECT_FALSE(fs::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(read_all(dir.file("link.txt")), "new\n");
}

TEST(FileRewrite, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    common_test::ScratchDir dir;
    std::string why;
    // No such folder.
    EXPECT_EQ(file_rewrite::rewrite_file(dir.file("none/a.txt"), "x", why), 2);
    EXPECT_NE(why.find(dir.file("none")), std::string::npos) << why;
    EXPECT_EQ(file_rewrite::last_failure(), file_rewrite::failure::opening);
    // The rename fails: a folder stands where the file should go.
    fs::create_directory(dir.file("sub"));
    common_test::touch(dir.file("sub/keep"));
    EXPECT_EQ(file_rewrite::rewrite_file(dir.file("sub"), "x", why), 2);
    EXPECT_EQ(file_rewrite::last_failure(), file_rewrite::failure::replacing);
    EXPECT_TRUE(fs::is_directory(dir.file("sub")));
    EXPECT_EQ(strays(dir.path(), {"sub"}), 0);
    // A folder the program may not write to.
    fs::create_directory(dir.file("ro"));
    const std::string old = dir.file("ro/a.txt");
    common_test::touch(old);
    const int r = common_test::with_unwritable_folder(dir.file("ro"), [&] {
        std::string w;
        return file_rewrite::rewrite_file(old, "new\n", w) == 2 && !w.empty() ? 0 : 1;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_all(old), "x\n");
    EXPECT_EQ(strays(dir.file("ro"), {"a.txt"}), 0);
}

// A file written a piece at a time is the pieces in order; when the disk is
// full the producer is told to stop, and the old file stays as it was.
TEST(FileRewrite, StreamedPiecesAndAFullDisk) {
    common_test::ScratchDir dir;
    const std::string f = dir.file("big.bin");
    std::string why;
    const auto pieces = [](int n, int& given) {
        return [n, &given](const file_rewrite::piece_sink& put) {
            for (given = 0; given < n; ++given)
                if (!put(std::string(1000, static_cast<char>('a' + given % 26)))) return;
        };
    };
    int given = 0;
    ASSERT_EQ(file_rewrite::rewrite_file_streamed(f, pieces(5, given), why), 0) << why;
    std::string want;
    for (int i = 0; i < 5; ++i) want += std::string(1000, static_cast<char>('a' + i));
    EXPECT_EQ(read_all(f), want);

    const int r = common_test::with_full_disk(2500, [&] {
        int n = 0;
        std::string w;
        const int st = file_rewrite::rewrite_file_streamed(f, pieces(1000, n), w);
        const bool wrote = file_rewrite::last_failure() == file_rewrite::failure::writing;
        return st == 2 && n < 10 && !w.empty() && wrote ? 0 : 1;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_all(f), want);
    EXPECT_EQ(strays(dir.path(), {"big.bin"}), 0);
    ASSERT_EQ(file_rewrite::rewrite_file(f, "short\n", why), 0);
    EXPECT_EQ(file_rewrite::last_failure(), file_rewrite::failure::none);
}

}  // namespace
