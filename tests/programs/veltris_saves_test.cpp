// Veltris' saves where the work could end up in no file: a save with no file
// type chosen, a survey-information file the update cannot read, and the
// data file written by another run between this run's reading and its save.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "kit/headless/script.h"
#include "kit/kit.h"
#include "kit/render/file_out.h"
#include "review_app/veltris.h"
#include "tests/programs/in_process_run.h"
#include "tests/programs/program_files.h"
#include "tests/programs/veltris_scratch.h"
#include "tests/programs/veltris_scripts.h"
#include "tests/support/review_app/reset_all.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

fs::path program() { return fs::path(TEM_BINARY_DIR) / "programs" / "veltris"; }

bool shown(const std::string& text) {
    for (const auto& r : kit::script::records_of("box"))
        if (r.text.find(text) != std::string::npos) return true;
    return false;
}

class VeltrisSaves : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"})
            fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir_ / f);
    }
    void TearDown() override { kit::render::set_file_writer({}); }
    int run_here(const std::string& script) {
        prg::set(prg::id::veltris);
        log_file::reset();
        review_app::reset_all();
        return program_files::run_in_process([] { review_app::veltris(); }, dir_, {"line10_inloop.avg"}, script);
    }
    fs::path avg() const { return dir_ / "line10_inloop.avg"; }
    fs::path mde() const { return dir_ / "line10_inloop.mde"; }
    veltris_scripts::scratch_folder scratch_{"veltris_saves"};
    const fs::path& dir_ = scratch_.path();
};

// Dialog 104 with every type cleared: the save is refused with a box and
// writes nothing (not the .mde either), so Exit still asks about the data.
TEST_F(VeltrisSaves, ASaveWithNoFileTypeIsRefusedAndTheDataStayUnsaved) {
    const std::string avg0 = read(avg()), mde0 = read(mde());
    const int rc = run_here(veltris_scripts::kConfirmThenAutoSkip + R"(idle
menu 40009
dialog 104 1059=0 1103=0 1061=0 1050=0 exit 1009
box ok
idle
menu 40011
box no
)");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(shown("No file type is chosen: nothing is saved."));
    EXPECT_TRUE(shown("Should line10_inloop.avg data be saved?")) << "Exit did not ask about the data";
    EXPECT_TRUE(read(avg()) == avg0);
    EXPECT_TRUE(read(mde()) == mde0);
    for (const char* f : {"line10_inloopo.avg", "line10_inloop.tem", "line10_inloop.usf"})
        EXPECT_FALSE(fs::exists(dir_ / f)) << f;
}

// Runs f in a child process without root's rights (permission bits then
// hold), its standard error into `err`; f's result, -1 when it could not run.
int as_plain_user(const fs::path& err, const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd >= 0) ::dup2(fd, 2);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(250);
        ::_exit(f() & 0xFF);
    }
    int wstatus = 0;
    if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    return -1;
}

// The survey-information file exists but cannot be read: its update is not
// written, so the run ends with status 1 and names it on standard error; the
// file and the data saved stay as they are.
TEST_F(VeltrisSaves, AnUnreadableSurveyFileIsNamedAsNotWritten) {
    const std::string mde0 = read(mde());
    ::chmod(dir_.c_str(), 0777);
    for (const auto& e : fs::directory_iterator(dir_)) ::chmod(e.path().c_str(), 0666);
    ::chmod(mde().c_str(), 0);
    const std::string script = "dialog 103 exit 1009\nidle\nmenu 40009\n" + veltris_scripts::kAvgOnlyThenExit;
    const fs::path err = dir_ / "stderr.txt";
    const int rc = as_plain_user(err, [&] {
        return program_files::run_scripted({program().string(), "line10_inloop.avg"}, script, dir_, dir_ / "run.kit",
                                           dir_ / "rec.txt");
    });
    ::chmod(mde().c_str(), 0644);
    EXPECT_EQ(rc, 1) << read(dir_ / "rec.txt");
    const std::string said = read(err);
    EXPECT_NE(said.find("veltris: not written: " + mde().string() + " ("), std::string::npos) << said;
    EXPECT_TRUE(read(mde()) == mde0);
    EXPECT_TRUE(fs::exists(dir_ / "line10_inloop.$.avg")) << "the data file was saved";
}

// Run B reads the line; run A (another process) reviews and saves it; then
// B saves: B asks before it replaces A's file, and No keeps A's file and
// B's data unsaved (Exit asks about them).
TEST_F(VeltrisSaves, ASaveAsksBeforeReplacingAFileAnotherRunSavedSinceItWasRead) {
    std::string saved_by_a;
    // B's screenshot is the moment between its reading and its save.
    kit::render::set_file_writer([&](const std::string& path, const std::function<bool(const kit::render::byte_sink&)>&) {
        if (path.find("between") == std::string::npos) return false;
        std::ofstream(dir_ / "a.kit") << "dialog 103 exit 1009\nidle\nmenu 40016\ndialog 101 exit default\nidle\nmenu 40009\n" +
                                             veltris_scripts::kAvgOnlyThenExit;
        const std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY TEM_KIT_SCRIPT=a.kit QT_QPA_PLATFORM=offscreen '" +
                                program().string() + "' line10_inloop.avg >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        saved_by_a = read(avg());
        return true;
    });
    const std::string original = read(avg());
    const int rc = run_here(R"(dialog 103 exit 1009
idle
menu 40016
dialog 101 1002=1 1003=15 exit default
idle
screenshot between.png
menu 40009
dialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009
box no
idle
menu 40011
box no
)");
    EXPECT_EQ(rc, 0);
    ASSERT_NE(saved_by_a, original) << "run A saved nothing";
    EXPECT_TRUE(shown("line10_inloop.avg was changed since it was read.\rDo you want to replace it?"));
    EXPECT_TRUE(read(avg()) == saved_by_a) << "B replaced the file A saved";
    EXPECT_TRUE(shown("Should line10_inloop.avg data be saved?"));
}

// A save to a file this run did not read: the .avg beside a .qdb whose
// repeats were averaged, and the .avg the data of a .q are saved as. One
// that is there already is asked about first: No keeps it and the edits
// stay unsaved (Exit asks about them), Yes replaces it with its first
// version kept beside it.
TEST_F(VeltrisSaves, ASaveAsksBeforeReplacingAnAvgItDidNotRead) {
    const std::string kSave = "menu 40009\ndialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009\n";
    const struct {
        const char* read;
        std::string to_save;  // after the start, the answers that get to Save
        std::string mde;      // the .mde update's question, when there is one
        bool edited;          // the data were changed before the save
    } ways[] = {
        {"line10_inloop.qdb", "dialog 103 exit 1009\nidle\nmenu 40007\nbutton 1053 109\nidle\n", "box yes\n", true},
        // The reading's boxes and dialogs taken as they come; no .mde beside it.
        {"line.q", "file-cancel\ndialog 106 exit 1009\nbox ok\ndialog 106 exit 1009\ndialog 103 exit 1009\nidle\n", "",
         false},
    };
    for (const auto& w : ways) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(w.read) + (yes ? ", Yes" : ", No"));
            veltris_scripts::scratch_folder scratch("veltris_sibling");
            const fs::path d = scratch.path();
            const fs::path examples = fs::path(TEM_SOURCE_DIR) / "examples";
            const std::string avg_name = fs::path(w.read).stem().string() + ".avg";
            if (fs::path(w.read).extension() == ".qdb") {
                fs::copy_file(examples / "line10_inloop.avg", d / w.read);
                for (const char* f : {"line10_inloop.mde", "line10_inloop.stn"}) fs::copy_file(examples / f, d / f);
            } else {
                fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "review_app" / "raw.q", d / w.read);
            }
            // Another survey's file of that name.
            fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "programs" / "line10_inloop.m1d", d / avg_name);
            const std::string other = read(d / avg_name);
            const std::string script = w.to_save + kSave + (yes ? "box yes\n" + w.mde : "box no\n") +
                                       "idle\nmenu 40011\n" + (w.edited && !yes ? "box no\n" : "");
            prg::set(prg::id::veltris);
            log_file::reset();
            review_app::reset_all();
            EXPECT_EQ(program_files::run_in_process([] { review_app::veltris(); }, d, {w.read}, script), 0);
            EXPECT_TRUE(shown(avg_name + " already exists.\rDo you want to replace it?"));
            EXPECT_EQ(read(d / avg_name) == other, !yes);
            EXPECT_EQ(shown("data be saved?"), w.edited && !yes) << "the edits are unsaved after No, saved after Yes";
            if (yes) {
                EXPECT_TRUE(read(d / (fs::path(w.read).stem().string() + ".$.avg")) == other);
            } else {
                const auto log = program_files::lines_of(d / "veltris.log");
                EXPECT_NE(std::find(log.begin(), log.end(), "Nothing is saved: " + (d / avg_name).string() + " already exists."),
                          log.end());
            }
        }
    }
    // A Save As onto a file chosen in its selector (which asked before
    // replacing it) asks nothing more.
    fs::copy_file(avg(), dir_ / "chosen.avg");
    EXPECT_EQ(run_here("dialog 103 exit 1009\nidle\nmenu 40010\nfile " + (dir_ / "chosen.avg").string() +
                       "\ndialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009\nidle\nmenu 40011\n"),
              0);
    EXPECT_FALSE(shown("already exists"));
    EXPECT_TRUE(fs::exists(dir_ / "chosen.$.avg")) << "the save went ahead";
}

}  // namespace
