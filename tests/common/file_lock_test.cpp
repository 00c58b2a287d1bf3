// The engine's lock on the file it inverts as others see it, and the marks
// that tell a file changed under a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/file_lock.h"
#include "tests/common/common_test_support.h"
#include "tests/common/lock_holder.h"

namespace {

namespace fs = std::filesystem;

TEST(FileLock, AnotherProcesssLockIsSeenAndRefused) {
    common_test::ScratchDir dir;
    const std::string f = dir.file("line.ivx");
    std::ofstream(f) << "control\n";
    EXPECT_FALSE(file_lock::held_elsewhere(f));
    EXPECT_FALSE(file_lock::held_elsewhere(dir.file("none.ivx")));
    {
        const common_test::lock_holder other(f);
        ASSERT_TRUE(other.held());
        EXPECT_TRUE(file_lock::held_elsewhere(f));
        EXPECT_FALSE(file_lock::hold(f));
        EXPECT_FALSE(file_lock::while_replacing(f).taken());
    }
    EXPECT_FALSE(file_lock::held_elsewhere(f));
    // Held by a run (a child, whose lock ends with it): that run may go on
    // writing the file, another may not lock it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        file_lock::mark at;
        int bad = 0;
        if (!file_lock::hold(f, &at) || !at.exists) bad |= 1;
        if (!file_lock::hold(f)) bad |= 2;
        if (file_lock::held_elsewhere(f)) bad |= 4;
        if (!file_lock::while_replacing(f).taken()) bad |= 8;
        if (common_test::lock_holder(f).held()) bad |= 16;
        ::_exit(bad);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileLock, MarksTellAFileWrittenOverOrReplaced) {
    common_test::ScratchDir dir;
    const std::string f = dir.file("line.ivx");
    std::ofstream(f) << "control\n";
    const file_lock::mark m = file_lock::mark_of(f);
    EXPECT_TRUE(file_lock::unchanged(m, file_lock::mark_of(f)));
    EXPECT_FALSE(file_lock::unchanged(m, file_lock::mark_of(dir.file("none"))));
    // Another file renamed into its place, the same size and time.
    std::ofstream(dir.file("new")) << "CONTROL\n";
    fs::last_write_time(dir.file("new"), fs::last_write_time(f));
    fs::rename(dir.file("new"), f);
    EXPECT_FALSE(file_lock::unchanged(m, file_lock::mark_of(f)));
    // Written in place: longer.
    const file_lock::mark m2 = file_lock::mark_of(f);
    std::ofstream(f, std::ios::app) << "more\n";
    EXPECT_FALSE(file_lock::unchanged(m2, file_lock::mark_of(f)));
}

}  // namespace
