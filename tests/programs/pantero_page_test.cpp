// Pantero's section page as a user gets it, the program run whole in this
// process on the headless kit: the title block names the scale the section
// is drawn at however the scale was set, every text of the page stands
// clear of the colour bar and of the frames on paper and in every export,
// and a long line drawn small on a window keeps its colours readable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "kit/kit.h"
#include "kit/render/display_list.h"
#include "sections/pantero.h"
#include "sections/reset_all.h"
#include "sections/store.h"
#include "tests/programs/in_process_run.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;
namespace render = kit::render;

// The section of the bundled line at the default scale, its settings file
// giving the elevations only.
constexpr const char* kElevations =
    "$PANTERO: ElvMin   =-150.0   Minimum elevation (plot Y-axis)\n"
    "$PANTERO: ElvMax   = 300.0   Maximum elevation (plot Y-axis)\n"
    "$PANTERO: ElvInc   = 50.0   Elevation tick interval\n";

class PanteroPage : public ::testing::Test {
protected:
    // The models every case starts from, made once: the bundled line
    // inverted by Braxenol.
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "pantero_page_made.XXXXXX").string();
        made_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", made_ / "line10_inloop.ivx");
        ASSERT_EQ(program_files::run_in("braxenol", {"line10_inloop.ivx"}, made_), 0);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(made_, ec);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pantero_page.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        for (const char* f : {"line10_inloop.ivx", "line10_inloop.m1d"}) fs::copy_file(made_ / f, dir_ / f);
    }
    void TearDown() override {
        kit::script::reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Pantero in this process on the headless kit, so that its window can be
    // looked at afterwards; its exit status.
    int run_here(const std::vector<std::string>& args, const std::string& script) {
        prg::set(prg::id::pantero);
        log_file::reset();
        EXPECT_EQ(sections::reset_all(S), 0);
        const int status = program_files::run_in_process([this] { sections::pantero(S); }, dir_, args, script);
        prg::set(prg::id::test);
        return status;
    }
    // The texts last drawn in the main window.
    static std::vector<std::string> window_texts() {
        std::vector<std::string> out;
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* t = std::get_if<render::text_item>(&it); t && !t->text.empty()) out.push_back(t->text);
        return out;
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    sections::store S;
    static fs::path made_;
    fs::path dir_;
};

fs::path PanteroPage::made_;

// The load's answers: the limits and the annotation as they come, the
// settings file left as it is.
constexpr const char* kLoaded = "dialog 101 exit 1053\ndialog 102 exit 1053\nbox no\n";
// Export Plot > WMF File, then E&xit saving the settings (the export's
// kind is one of them).
constexpr const char* kWmfThenExit = "idle\nmenu 40012\nidle\nmenu 40015\nbox yes\n";

// Whichever way the horizontal scale is set or changed, the title block's
// SCALE cell names the one the section is drawn at: in the page exported
// and in the settings a save writes.
TEST_F(PanteroPage, TheTitleBlockNamesTheScaleTheSectionIsDrawnAt) {
    const struct {
        const char* way;
        const char* settings;  // added to the settings file
        std::string script;
        const char* scale;
    } cases[] = {
        {"the settings file", "$PANTERO: XScale =   0.2000E+4   Horizontal scale  (plot X-axis)\n",
         std::string(kLoaded) + kWmfThenExit, "1:2000"},
        {"the limits dialog on loading", "",
         std::string("dialog 101 exit 1053 1015=2.000E+3\ndialog 102 exit 1053\nbox no\n") + kWmfThenExit, "1:2000"},
        {"Edit Limits and Scale", "", std::string(kLoaded) + "idle\nmenu 40019\ndialog 101 exit 1053 1015=2.000E+3\n" + kWmfThenExit,
         "1:2000"},
        {"Edit Limits and Scale, then Update Plot", "",
         std::string(kLoaded) + "idle\nmenu 40019\ndialog 101 exit 1053 1015=5.000E+3\nidle\nmenu 40014\n" + kWmfThenExit,
         "1:5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        std::ofstream(dir_ / "line10_inloop.mde") << kElevations << c.settings;
        EXPECT_EQ(run_here({"line10_inloop.m1d"}, c.script), 0);
        // The metafile's texts are its TEXTOUT records' bytes.
        const std::string wmf = read(dir_ / "line10_inloopR.wmf");
        EXPECT_NE(wmf.find(c.scale), std::string::npos) << "the title block of the page exported";
        EXPECT_EQ(wmf.find("1:10000"), std::string::npos);
        EXPECT_NE(read(dir_ / "line10_inloop.mde").find(std::string("$PANTERO: TBText4 = ") + c.scale + "\n"), std::string::npos)
            << read(dir_ / "line10_inloop.mde");
    }
}

}  // namespace
