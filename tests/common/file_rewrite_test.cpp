#include "common/file_rewrite.h"

#include "tests/common/common_test_support.h"
#include "tests/common/interrupted_set.h"
#include "tests/common/unwritable_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

mode_t mode_of(const std::string& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// One rule for a symbolic link, whichever way a file is written: the link
// stays, the file it names gets the content (in its own folder, with its
// own permissions), and nothing is left beside either. The plain rewrite
// used to replace the link by a regular file and leave its target as it was.
TEST(FileRewrite, EveryWayOfWritingKeepsALinkAndRewritesItsTarget) {
    using writer = std::function<int32_t(const std::string&, std::string&)>;
    const std::string content = "new\n";
    const struct {
        const char* how;
        writer write;
    } ways[] = {
        {"whole", [&](const std::string& f, std::string& w) { return file_rewrite::rewrite_file(f, content, w); }},
        {"streamed",
         [&](const std::string& f, std::string& w) {
             return file_rewrite::rewrite_file_streamed(f, [&](const file_rewrite::piece_sink& put) { put(content); }, w);
         }},
        {"made",
         [&](const std::string& f, std::string& w) {
             return file_rewrite::rewrite_file_made(f, [&](const file_rewrite::piece_sink& put) { return put(content); }, w);
         }},
        {"set",
         [&](const std::string& f, std::string& w) {
             int32_t iFailed = 0;
             return file_rewrite::rewrite_files({{f, content}, {f + ".second", "second\n"}}, iFailed, w);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        common_test::ScratchDir dir;
        fs::create_directory(dir.file("real"));
        fs::create_directory(dir.file("work"));
        const std::string target = dir.file("real/line.avg");
        common_test::touch(target);
        ::chmod(target.c_str(), 0600);
        const std::string link = dir.file("work/line.avg");
        fs::create_symlink("../real/line.avg", link);
        std::string why;
        ASSERT_EQ(way.write(link, why), 0) << why;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(read_all(target), content);
        EXPECT_EQ(mode_of(target), 0600u);
        EXPECT_EQ(strays(dir.file("real"), {"line.avg"}), 0);
        EXPECT_EQ(strays(dir.file("work"), {"line.avg", "line.avg.second"}), 0);
        // A link whose file is not there yet makes it where it points.
        const std::string dangling = dir.file("work/new.avg");
        fs::create_symlink("../real/new.avg", dangling);
        ASSERT_EQ(way.write(dangling, why), 0) << why;
        EXPECT_TRUE(fs::is_symlink(dangling));
        EXPECT_EQ(read_all(dir.file("real/new.avg")), content);
    }
}

// The first version kept of a file keeps its permissions (a 0600 file's
// copy used to be 0644, readable by everyone), and a link standing at a
// backup's name is passed over, not written through.
TEST(FileRewrite, ABackupKeepsTheOriginalsPermissions) {
    common_test::ScratchDir dir;
    const std::string f = dir.file("line.ivx");
    common_test::touch(f);
    for (const mode_t m : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(m);
        ::chmod(f.c_str(), m);
        std::ofstream(f, std::ios::app) << m << "\n";
        std::string sBackup, why;
        ASSERT_EQ(file_rewrite::keep_backup(f, sBackup, why), 0) << why;
        EXPECT_EQ(read_all(sBackup), read_all(f));
        EXPECT_EQ(mode_of(sBackup), m);
    }
    const std::string other = dir.file("other.ivx");
    common_test::touch(other);
    fs::create_symlink(dir.file("elsewhere.ivx"), dir.file("other.$.ivx"));
    std::string sBackup, why;
    ASSERT_EQ(file_rewrite::keep_backup(other, sBackup, why), 0) << why;
    EXPECT_EQ(sBackup, dir.file("other.$2.ivx"));
    EXPECT_FALSE(fs::exists(dir.file("elsewhere.ivx")));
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

// The number of a process that has ended.
long ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return static_cast<long>(pid);
}

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What killed runs leave beside a file goes with the next rewrite of it; the
// scratch files of a run still going, of other files and names that only
// look alike stay.
TEST(FileRewrite, ScratchFilesOfEndedRunsGoWithTheNextRewrite) {
    common_test::ScratchDir dir;
    const std::string dead = std::to_string(ended_process()), alive = std::to_string(::getppid());
    const std::vector<std::string> gone{".a.txt.tmp" + dead + "_1", ".a.txt.tmp" + dead + "_7",
                                        ".a.txt.old" + dead + "_2"};
    const std::vector<std::string> kept{".a.txt.tmp" + alive + "_1", ".b.txt.tmp" + dead + "_1", ".a.txt.tmpnotes",
                                        ".a.txt.tmp" + dead, "a.txt.tmp" + dead + "_1"};
    for (const auto& n : gone) put(dir.file(n), "left over");
    for (const auto& n : kept) put(dir.file(n), "not ours to remove");
    std::string why;
    ASSERT_EQ(file_rewrite::rewrite_file(dir.file("a.txt"), "new\n", why), 0) << why;
    for (const auto& n : gone) EXPECT_FALSE(fs::exists(dir.file(n))) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir.file(n))) << n;
}

// A run killed between the renames of a set leaves new and old files mixed;
// the next tidy of that folder (any rewrite there, or a reader asking for
// it) puts the rest of the set in place and says so.
TEST(FileRewrite, ASetCutShortBetweenItsRenamesIsFinishedNextTime) {
    for (std::size_t killed_after : {0u, 1u}) {
        SCOPED_TRACE(killed_after);
        common_test::ScratchDir dir;
        const std::vector<std::string> names{"l.ivx", "l.m1d", "l.obs"};
        for (const auto& n : names) put(dir.file(n), "old " + n);
        std::vector<file_rewrite::file_text> set;
        for (const auto& n : names) set.push_back({dir.file(n), "new " + n});
        ASSERT_TRUE(common_test::interrupted_set(set, killed_after));
        EXPECT_EQ(read_all(dir.file(names.back())), "old l.obs");  // mixed: the run was cut short
        const auto notes = file_rewrite::tidy(dir.file("anything"));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("Finished replacing"), std::string::npos) << notes[0];
        for (const auto& n : names) EXPECT_EQ(read_all(dir.file(n)), "new " + n);
        EXPECT_EQ(strays(dir.path(), {"l.ivx", "l.m1d", "l.obs"}), 0);
    }
}

// Whether a set's writer may still be at work is judged from its list: the
// writer's number, when it started and the boot it ran in. A writer stopped
// in the middle keeps its set; one killed but not yet reaped by its parent
// (a zombie, as the next run meets it when started at once) has ended; and
// a number handed out again since belongs to another process, not to the
// writer. A list made before lists named their writer (without that line)
// is judged by its age against the start of the process of its number.
TEST(FileRewrite, ASetIsFinishedOnceItsWriterHasEndedAndOnlyThen) {
    enum class writer { stopped, zombie, number_reused, unnamed_number_reused, unnamed_number_alive };
    const struct {
        writer w;
        bool finished;
    } cases[] = {{writer::stopped, false},
                 {writer::zombie, true},
                 {writer::number_reused, true},
                 {writer::unnamed_number_reused, true},
                 {writer::unnamed_number_alive, false}};
    const std::vector<std::string> names{"l.ivx", "l.m1d", "l.obs"};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.w));
        common_test::ScratchDir dir;
        for (const auto& n : names) put(dir.file(n), "old " + n);
        std::vector<file_rewrite::file_text> set;
        for (const auto& n : names) set.push_back({dir.file(n), "new " + n});
        const pid_t pid = common_test::paused_set(set, 0);
        ASSERT_GT(pid, 0);
        const std::string list = dir.file(".l.ivx.set" + std::to_string(pid));
        ASSERT_TRUE(fs::exists(list));
        EXPECT_NE(read_all(list).find("written by process " + std::to_string(pid) + " started "), std::string::npos);
        if (c.w == writer::zombie) common_test::kill_unreaped(pid);
        if (c.w != writer::stopped && c.w != writer::zombie) {
            ::kill(pid, SIGKILL);
            common_test::reap(pid);
            // The parent of this test started before the list was made.
            common_test::renumber_scratch(dir.path(), pid, static_cast<long>(::getppid()));
            const std::string moved = dir.file(".l.ivx.set" + std::to_string(::getppid()));
            if (c.w != writer::number_reused) {
                std::string text = read_all(moved);
                text.erase(text.find("written by"), text.find('\n', text.find("written by")) - text.find("written by") + 1);
                put(moved, text);
            }
            if (c.w == writer::unnamed_number_reused) {
                const struct timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
                ASSERT_EQ(::utimensat(AT_FDCWD, moved.c_str(), long_ago, 0), 0);
            }
        }
        const auto notes = file_rewrite::tidy(dir.file("anything"));
        EXPECT_EQ(notes.size(), c.finished ? 1u : 0u);
        EXPECT_EQ(read_all(dir.file("l.obs")), c.finished ? "new l.obs" : "old l.obs");
        EXPECT_EQ(read_all(dir.file("l.ivx")), "new l.ivx");
        if (c.finished) {
            EXPECT_EQ(strays(dir.path(), {"l.ivx", "l.m1d", "l.obs"}), 0);
        }
        if (c.w == writer::stopped) {
            ::kill(pid, SIGKILL);
            common_test::reap(pid);
        }
        if (c.w == writer::zombie) common_test::reap(pid);
    }
}

// A set that cannot be put in place in full replaces none of its files and
// leaves nothing behind: a folder or an immutable file where a file of it
// should go, a full disk for its last file, and a rename that fails half-way
// (the files renamed before it get their old contents back).
TEST(FileRewrite, ASetThatCannotBePutInPlaceReplacesNone) {
    const std::vector<std::string> names{"s.a", "s.b", "s.c"};
    const auto write_set = [&](const common_test::ScratchDir& dir, std::size_t big) {
        std::vector<file_rewrite::file_text> set;
        for (std::size_t i = 0; i < names.size(); ++i)
            set.push_back({dir.file(names[i]), i == big ? std::string(100000, 'n') : "new"});
        int32_t iFailed = -1;
        std::string why;
        const int32_t st = file_rewrite::rewrite_files(set, iFailed, why);
        return st == 2 && !why.empty() ? iFailed : -1;
    };
    for (const char* which : {"a folder in the way", "an immutable file", "a full disk", "a rename failing"}) {
        SCOPED_TRACE(which);
        common_test::ScratchDir dir;
        for (const auto& n : names) put(dir.file(n), "old");
        const std::string w = which;
        int32_t failed = -1;
        if (w == "a folder in the way") {
            fs::remove(dir.file("s.b"));
            common_test::touch(dir.file("s.b/inside"));
            failed = write_set(dir, 9);
            EXPECT_EQ(failed, 1);
        } else if (w == "an immutable file") {
            if (::geteuid() != 0 || !common_test::lock_folder(dir.file("s.c"), true)) continue;
            failed = write_set(dir, 9);
            common_test::lock_folder(dir.file("s.c"), false);
            EXPECT_EQ(failed, 2);
        } else if (w == "a full disk") {
            failed = common_test::with_full_disk(50000, [&] { return write_set(dir, 2); });
            EXPECT_EQ(failed, 2);
        } else {
            file_rewrite::testing::on_set_rename([&](std::size_t i) {
                if (i != 0) return;
                fs::remove(dir.file("s.b"));
                common_test::touch(dir.file("s.b/inside"));
            });
            failed = write_set(dir, 9);
            file_rewrite::testing::on_set_rename({});
            EXPECT_EQ(failed, 1);
        }
        for (const auto& n : names)
            if (fs::is_regular_file(dir.file(n))) {
                EXPECT_EQ(read_all(dir.file(n)), "old") << n;
            }
        EXPECT_EQ(strays(dir.path(), {"s.a", "s.b", "s.c"}), 0);
    }
}

// A path whose last write failed is on the record of unwritten files until
// it is written.
TEST(FileRewrite, UnwrittenFilesAreRecordedUntilWritten) {
    common_test::ScratchDir dir;
    file_rewrite::forget_unwritten();
    std::string why;
    EXPECT_EQ(file_rewrite::rewrite_file(dir.file("none/a.txt"), "x", why), 2);
    ASSERT_EQ(file_rewrite::unwritten().size(), 1u);
    EXPECT_EQ(file_rewrite::unwritten()[0].sPath, dir.file("none/a.txt"));
    EXPECT_EQ(file_rewrite::unwritten()[0].sReason, why);
    fs::create_directory(dir.file("none"));
    EXPECT_EQ(file_rewrite::rewrite_file(dir.file("none/a.txt"), "x", why), 0);
    EXPECT_TRUE(file_rewrite::unwritten().empty());
}

}  // namespace
