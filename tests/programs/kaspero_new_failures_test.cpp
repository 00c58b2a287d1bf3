// Kaspero's &New failing in a scripted run that answers every box: the run
// ends with status 1 and standard error says why, whatever stopped the
// build (a survey or station file it cannot read, a data file of no kind it
// reads or with nothing to read, a dialog cancelled).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/programs/captured_run.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;
using program_files::utf16;

TEST(KasperoNewFailures, EachFailureEndingTheRunSaysWhyOnStandardError) {
    const fs::path examples = fs::path(TEM_SOURCE_DIR) / "examples";
    // The build failed: the box asking to retry it.
    const std::string kRetry = "box ok\n";
    const struct {
        const char* what;
        const char* file;     // the file given to Kaspero
        const char* changed;  // the input made so ("": none)
        std::string text;
        std::string script;
        std::string said;  // after "kaspero: New model build aborted: "
    } cases[] = {
        {"a survey file saved as UTF-16 without its mark", "line10_inloop.avg", ".mde",
         utf16(read(examples / "line10_inloop.mde"), false, false), "box ok\nmenu 40005\n",
         "ERROR: line10_inloop.mde is UTF-16 (Unicode) text, which Kaspero cannot read"},
        {"a station file saved as UTF-16 without its mark", "line10_inloop.avg", ".stn",
         utf16(read(examples / "line10_inloop.stn"), false, false), "dialog 101 exit 1090\nbox ok\nidle\nmenu 40005\n",
         "ERROR: line10_inloop.stn is UTF-16 (Unicode) text, which Kaspero cannot read"},
        {"a data file of no kind Kaspero reads", "line10_inloop.txt", ".txt", read(examples / "line10_inloop.avg"),
         "box ok\n" + kRetry + "menu 40005\n", "ERROR: line10_inloop.txt is not a recognizable data file."},
        {"a data file without transients", "line10_inloop.avg", ".avg", "$ Survey.Array = INL\n$Rx.VkrStn=100\n",
         "box ok\nmenu 40005\n", "reading line10_inloop.avg: AVG_Count.WARNING: found no TEM data."},
        {"the line dialog cancelled", "line10_inloop.avg", "", "", "dialog 101 exit 1084\n" + kRetry + "idle\nmenu 40005\n",
         "the choice of the line was cancelled."},
        {"the survey dialog cancelled", "line10_inloop.avg", "", "",
         "dialog 101 exit 1090\ndialog 108 exit 1084\n" + kRetry + "idle\nmenu 40005\n",
         "the survey configuration was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tmpl = (fs::temp_directory_path() / "kaspero_new.XXXXXX").string();
        const fs::path dir = mkdtemp(tmpl.data());
        for (const char* ext : {".avg", ".mde", ".stn"})
            fs::copy_file(examples / (std::string("line10_inloop") + ext), dir / (std::string("line10_inloop") + ext));
        if (*c.changed) std::ofstream(dir / (std::string("line10_inloop") + c.changed), std::ios::binary | std::ios::trunc) << c.text;
        const int rc = program_files::run_capturing("kaspero", {c.file}, c.script, dir, dir / "stderr.txt");
        EXPECT_EQ(rc, 1) << read(dir / "rec.txt");
        const std::string err = read(dir / "stderr.txt");
        EXPECT_NE(err.find("kaspero: New model build aborted: " + c.said), std::string::npos) << err;
        EXPECT_EQ(err.find("no answer"), std::string::npos) << "every box is answered: " << err;
        EXPECT_FALSE(fs::exists(dir / "line10_inloop.ivx"));
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

}  // namespace
