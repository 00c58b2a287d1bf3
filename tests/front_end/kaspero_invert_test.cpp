// What Kaspero's window says after &Invert: what the engine did and wrote,
// or why it gave nothing (a stand-in engine found along PATH).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/stop_program.h"
#include "front_end/kaspero.h"
#include "kit/headless/script.h"
#include "review_test_support.h"

namespace {

namespace fs = std::filesystem;

class KasperoInvert : public review_test::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir.file("bin") + ":" + path_).c_str(), 1);
        fs::create_directory(dir.file("bin"));
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        ReviewTest::TearDown();
    }
    // The engine: a shell script of these lines.
    void engine(const std::string& lines) {
        const std::string f = dir.file("bin/braxenol");
        std::ofstream(f, std::ios::trunc) << "#!/bin/sh\nbase=\"${1%.ivx}\"\n" << lines;
        fs::permissions(f, fs::perms::owner_all);
    }
    // Kaspero on the fixture: &Invert, then Exit; the status bar's text.
    std::string invert(int32_t status) {
        kit::script::reset();
        kit::script::set_arguments({sIvx});
        kit::script::idle();
        kit::script::menu(40003);
        kit::script::idle();
        kit::script::menu(40005);
        EXPECT_STOPS(front_end::kaspero(), status);
        const auto* w = kit::find_window(0);
        return w && !w->status.empty() ? w->status[0] : std::string();
    }
    std::string path_;
};

TEST_F(KasperoInvert, TheStatusBarSaysWhatTheEngineDidAndWrote) {
    // Results written anew (the models those of the fixture).
    const std::string write = "cp \"$1\" \"$base.t\" && mv \"$base.t\" \"$1\"\n"
                              "cp \"$base.m1d\" \"$base.t\" && mv \"$base.t\" \"$base.m1d\"\n"
                              "echo obs > \"$base.obs\"\n";
    engine(write + "echo png > \"$base.png\"\n");
    EXPECT_EQ(invert(0), "Braxenol inverted two.ivx: 2 of 2 soundings with models; it wrote two.ivx, .m1d, .obs and .png.");
    engine(write + "echo 'WARNING: Inversion failed at station 700' > \"$base.err\"\n");
    EXPECT_EQ(invert(0), "Braxenol inverted two.ivx: 2 of 2 soundings with models; it wrote two.ivx, .m1d and .obs. "
                         "Its warnings are in two.err.");
    // Why not: the engine's own words.
    engine("echo ' BRAXENOL.ERROR: two.ivx was changed while it was being inverted.' > \"$base.err\"\nexit 1\n");
    const std::string said = invert(1);
    EXPECT_NE(said.find("The inversion of two.ivx failed: "), std::string::npos) << said;
    EXPECT_NE(said.find("ended with exit status 1 (BRAXENOL.ERROR: two.ivx was changed while it was being inverted.)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("No results of this run are shown."), std::string::npos) << said;
}

}  // namespace
