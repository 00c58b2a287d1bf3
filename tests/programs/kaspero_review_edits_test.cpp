// Kaspero run as its own process on the headless kit: skip edits made in the
// review (a drag over every window of station 100) are never dropped
// without a question. The review's close boxes ask as every review of the
// suite asks, and &Invert over edits a refused save holds saves them first
// or asks, instead of inverting the file on disk in their place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::num;
using program_files::read;
using program_files::table;

constexpr const char* kQuestion = "Save skip-flag edits to line10_inloop.ivx?";
// Reading a control file clears the log area, which drops a menu command
// given meanwhile; a key press is taken instead. Then the review, and a drag
// over the whole data panel of its first sounding, station 100.
constexpr const char* kEdit = "key x\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\n";

class KasperoReviewEdits : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kaspero_review.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        example_ = read(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(ivx(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Kaspero (or the copy exe) on a fresh copy of the example; its status.
    int run(const std::string& script, const fs::path& exe = fs::path(TEM_BINARY_DIR) / "programs" / "kaspero") {
        std::error_code ec;
        fs::permissions(ivx(), fs::perms::owner_all, fs::perm_options::add, ec);
        std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << example_;
        for (const char* f : {"rec.txt", "kaspero.log"}) fs::remove(dir_ / f, ec);
        return program_files::run_scripted({exe.string(), ivx().string()}, script, dir_, dir_ / "run.kit",
                                           dir_ / "rec.txt");
    }
    // The questions asked, with their answers (1 Yes, 2 No, 0 Cancel).
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const auto& line : program_files::lines_of(dir_ / "rec.txt")) {
            std::vector<std::string> f;
            for (std::size_t at = 0;;) {
                const std::size_t tab = line.find('\t', at);
                f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
                if (tab == std::string::npos) break;
                at = tab + 1;
            }
            if (f.size() >= 5 && f[0] == "box" && f[2] != "ERROR") out.push_back(f[3] + " " + f[4]);
        }
        return out;
    }
    // How many of station 100's windows the control file holds skipped.
    int skipped_at_100() const {
        int n = 0;
        for (const auto& r : table(ivx())) n += r.at("Station") == "100" && num(r, "TEMerr") >= 1000.0;
        return n;
    }
    fs::path ivx() const { return dir_ / "line10_inloop.ivx"; }

    fs::path dir_;
    std::string example_;
};

// The review's own close box and the program's, after skip edits: the
// question Yes/No/Cancel. Yes writes them (and the dialog's close leaves the
// program open), No drops them with the file as it was, Cancel stays in the
// review with them.
TEST_F(KasperoReviewEdits, TheReviewsCloseBoxesAskBeforeTheEditsAreDropped) {
    const std::string yes = std::string(kQuestion) + " 1", no = std::string(kQuestion) + " 2",
                      cancel = std::string(kQuestion) + " 0";
    const struct {
        const char* what;
        const char* leave;  // after the edit
        std::vector<std::string> asked;
        bool written;
    } cases[] = {
        {"the review's close box, Yes", "close 102\nbox yes\nidle\nmenu 40005\n", {yes}, true},
        {"the review's close box, No", "close 102\nbox no\nidle\nmenu 40005\n", {no}, false},
        {"the review's close box, Cancel", "close 102\nbox cancel\nbutton 1068 102\nidle\nmenu 40005\n", {cancel}, true},
        {"the program's close box, Yes", "close\nbox yes\n", {yes}, true},
        {"the program's close box, Cancel", "close\nbox cancel\nkey x\nidle\nmenu 40005\n", {cancel}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(std::string(kEdit) + c.leave), 0);
        EXPECT_EQ(questions(), c.asked) << read(dir_ / "rec.txt");
        if (c.written) {
            EXPECT_EQ(skipped_at_100(), 20);
            EXPECT_NE(read(dir_ / "kaspero.log").find("Skip edits written to line10_inloop.ivx."), std::string::npos);
        } else {
            EXPECT_TRUE(read(ivx()) == example_);
        }
    }
}

// Skip edits whose save was refused (the control file read-only) are held;
// a later review whose own edits are discarded (Cancel Changes, Escape)
// goes back to them, not to the file, and Exit still asks about them.
TEST_F(KasperoReviewEdits, DiscardingAReviewKeepsTheEditsHeldBeforeIt) {
    for (const char* discard : {"button 1084 102\n", "key escape\n"}) {
        SCOPED_TRACE(discard);
        std::error_code ec;
        fs::permissions(ivx(), fs::perms::owner_all, fs::perm_options::add, ec);
        std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << example_;
        fs::permissions(ivx(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::remove(dir_ / "rec.txt", ec);
        program_files::run_scripted({(fs::path(TEM_BINARY_DIR) / "programs" / "kaspero").string(), ivx().string()},
                                    std::string(kEdit) + "button 1068 102\nbox ok\nidle\nmenu 40004\nidle\n" + discard +
                                        "idle\nmenu 40005\nbox cancel\nidle\nmenu 40005\nbox no\n",
                                    dir_, dir_ / "run.kit", dir_ / "rec.txt");
        EXPECT_EQ(questions(), (std::vector<std::string>{std::string(kQuestion) + " 0", std::string(kQuestion) + " 2"}))
            << read(dir_ / "rec.txt");
        EXPECT_TRUE(read(ivx()) == example_);
    }
}

// Skip edits whose save was refused (the control file read-only) are held;
// the close box over the survey dialog asks about them, and when Yes cannot
// write them either the program stays with them held: Exit asks again.
TEST_F(KasperoReviewEdits, TheCloseBoxOverTheSurveyDialogKeepsEditsItCouldNotWrite) {
    std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << example_;
    fs::permissions(ivx(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    program_files::run_scripted({(fs::path(TEM_BINARY_DIR) / "programs" / "kaspero").string(), ivx().string()},
                                std::string(kEdit) + "button 1068 102\nbox ok\nidle\nmenu 40006\nclose\nbox yes\n" +
                                    "box ok\nidle\nmenu 40005\nbox no\n",
                                dir_, dir_ / "run.kit", dir_ / "rec.txt");
    EXPECT_EQ(questions(), (std::vector<std::string>{std::string(kQuestion) + " 1", std::string(kQuestion) + " 2"}))
        << read(dir_ / "rec.txt");
    EXPECT_TRUE(read(ivx()) == example_);
}

// Skip edits whose save was refused (the control file read-only) are held.
// &Invert asks about them: No inverts the file as it is on disk (here an
// engine that fails, and makes the file writable again), Yes saves them and
// then inverts, so that the engine's results hold the skips.
TEST_F(KasperoReviewEdits, InvertOverHeldEditsSavesThemFirstOrAsks) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(fs::path(TEM_BINARY_DIR) / "programs" / "kaspero", bin / "kaspero");
    std::ofstream(bin / "braxenol") << "#!/bin/sh\nif [ -f '" << (dir_ / "ran").string() << "' ]; then exec '"
                                    << (fs::path(TEM_BINARY_DIR) / "programs" / "braxenol").string()
                                    << "' \"$1\"; fi\ntouch '" << (dir_ / "ran").string()
                                    << "'\nchmod u+w \"$1\"\nexit 1\n";
    fs::permissions(bin / "braxenol", fs::perms::owner_all);
    std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << example_;
    fs::permissions(ivx(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string script = std::string(kEdit) +
                               "button 1068 102\nbox ok\n"           // Exit Review: the save refused, the edits held
                               "idle\nmenu 40003\nbox no\nbox ok\n"  // the engine ends with status 1
                               "idle\nmenu 40003\nbox yes\nidle\nmenu 40005\n";
    program_files::run_scripted({(bin / "kaspero").string(), ivx().string()}, script, dir_, dir_ / "run.kit",
                                dir_ / "rec.txt");
    EXPECT_EQ(questions(), (std::vector<std::string>{std::string(kQuestion) + " 2", std::string(kQuestion) + " 1"}))
        << read(dir_ / "rec.txt");
    EXPECT_EQ(skipped_at_100(), 20);
    // The engine's results: its rewrite of the control file, and the models.
    const std::string now = read(ivx());
    EXPECT_EQ(now.rfind("\"//From BRAXENOL", 0), 0u) << now.substr(0, 200);
    EXPECT_NE(now.substr(0, now.find('\n')), example_.substr(0, example_.find('\n')));
    EXPECT_TRUE(fs::exists(dir_ / "line10_inloop.m1d"));
}

}  // namespace
