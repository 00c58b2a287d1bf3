// A line inverted side by side leaves the control, model and observed files,
// the log, the error file and the picture of the same line inverted one
// sounding after another, byte for byte: a line with a sounding that cannot
// be used, and a fixed-loop line whose receivers far from the loop give a
// warning that only the run's first of them may give. Whatever the count,
// the window says which sounding it shows, and how the run ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/log_file.h"
#include "engine/braxenol.h"
#include "engine/inv_data.h"
#include "engine/inv_plot.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "tem_physics/tem_dvds.h"
#include "tests/common/common_test_support.h"
#include "tests/engine/status_watch.h"

namespace {

using common_test::read_all;

std::string example(const std::string& name) {
    return read_all(std::string(TEM_SOURCE_DIR) + "/examples/" + name + ".ivx");
}

// The example's control file with its soundings repeated n times at new
// stations; edit changes the fields of one data row (sounding s, 0-based).
std::string line_of(const std::string& name, int n, const std::function<void(int s, std::vector<std::string>&)>& edit) {
    std::istringstream in(example(name));
    std::ostringstream out;
    std::vector<std::vector<std::string>> rows;
    bool data = false;
    for (std::string s; std::getline(in, s);) {
        if (!data) {
            if (s.rfind("NumStn=", 0) == 0) s = "NumStn=" + std::to_string(3 * n) + ",NumTW=20";
            out << s << '\n';
            data = s.rfind("Station,", 0) == 0;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream ss(s);
        for (std::string v; std::getline(ss, v, ',');) f.push_back(v);
        rows.push_back(f);
    }
    for (int copy = 0; copy < n; ++copy) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::vector<std::string> f = rows[r];
            const int s = copy * 3 + static_cast<int>(r / 20);
            f[0] = std::to_string(std::stoi(f[0]) + 1000 * copy);
            f[4] = f[0];
            if (f[5] != "1") f[5] = f[0];
            edit(s, f);
            for (std::size_t i = 0; i < f.size(); ++i) out << (i ? "," : "") << f[i];
            out << '\n';
        }
    }
    return out.str();
}

class BraxenolSideBySide : public common_test::CommonTest {
protected:
    void SetUp() override {
        common_test::CommonTest::SetUp();
        prg::set(prg::id::braxenol);
        clock_util::set_fixed({2026, 12, 17, 9, 5, 7});
    }
    void TearDown() override {
        clock_util::clear_fixed();
        common_test::CommonTest::TearDown();
    }

    struct outcome {
        int32_t fitted = 0;
        std::vector<std::string> files;  // .ivx, .m1d, .obs, .log, .err
        std::vector<uint8_t> picture;
    };

    // A run of the engine on the control text with the given worker count,
    // in the folder "run" of the current folder, made afresh, on a run state
    // of its own that logs and draws the fits' progress as the program does.
    static outcome invert(const std::string& text, int32_t workers) {
        const std::filesystem::path dir = std::filesystem::current_path() / "run";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        const auto file = [&](const std::string& name) { return (dir / name).string(); };
        engine::run_state run;
        run.tem_dbdt.observer = engine::inv_plot::iteration_plotter(run);
        ivx_data::reset(run.cf);
        log_file::reset();
        kit::script::reset();
        kit::WindowOpen(7, -1, -1, 1000, 800, 0, "braxenol");
        std::string f = file("line.ivx");
        std::ofstream(f) << text;
        EXPECT_EQ(log_file::log_initialize(file("line")), 0);
        outcome o;
        if (ivx_data::ivx_read(run.cf, f, log_file::shown) != 0) return o;
        EXPECT_EQ(run.inv_data.inv_data_allocate(run.cf), 0);
        o.fitted = engine::invert_soundings(run, workers);
        o.picture = kit::window_png(0);
        engine::write_results(run.cf, f, file("line.m1d"), file("line.obs"));
        log_file::log_close();
        for (const char* ext : {".ivx", ".m1d", ".obs", ".log", ".err"}) o.files.push_back(read_all(file("line") + ext));
        return o;
    }
};

TEST_F(BraxenolSideBySide, FilesLogAndPictureAreThoseOfOneSoundingAfterAnother) {
    struct Case {
        const char* name;
        std::string text;
        int32_t fitted;
    };
    const std::vector<Case> cases{
        // Four copies of the in-loop line; every window of the fifth sounding
        // skipped, so that it cannot be used.
        {"in-loop", line_of("line10_inloop", 4, [](int s, std::vector<std::string>& f) {
             if (s == 4) f[9] = "1003";
         }), 11},
        // The fixed loop's line with two receivers 25 km east of the loop.
        {"fixed loop", line_of("line10_fixedloop", 1, [](int s, std::vector<std::string>& f) {
             if (s >= 1) f[1] = std::to_string(std::stoi(f[1]) + 25000);
         }), 1},
    };
    common_test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome one = invert(c.text, 1);
        ASSERT_EQ(one.fitted, c.fitted);
        const outcome all = invert(c.text, 4);
        EXPECT_EQ(all.fitted, one.fitted);
        ASSERT_EQ(all.files.size(), one.files.size());
        for (std::size_t i = 0; i < one.files.size(); ++i) EXPECT_EQ(all.files[i], one.files[i]) << "file " << i;
        EXPECT_FALSE(one.picture.empty());
        EXPECT_TRUE(all.picture == one.picture);
        if (std::string(c.name) == "fixed loop") {
            const std::string& err = all.files[4];
            EXPECT_NE(err.find("Tx-Rx separation"), std::string::npos);
            EXPECT_EQ(err.find("Tx-Rx separation"), err.rfind("Tx-Rx separation"));
        }
    }
}


TEST_F(BraxenolSideBySide, TheStatusBarSaysWhichSoundingIsShown) {
    common_test::ScratchDir dir;
    const std::string text = line_of("line10_inloop", 1, [](int, std::vector<std::string>&) {});
    for (const int32_t workers : {1, 3}) {
        SCOPED_TRACE(workers);
        const engine_test::status_watch watch;
        ASSERT_EQ(invert(text, workers).fitted, 3);
        EXPECT_EQ(watch.texts(), (std::vector<std::string>{"Sounding 1 of 3: station 100",
                                                            "Sounding 2 of 3: station 200",
                                                            "Sounding 3 of 3: station 300"}));
    }
}

// The whole run: the window's last line says what it wrote, or why it wrote
// nothing, and stays (counting down) before the window closes; the
// warnings each sounding gave are counted in the log where it ends.
TEST_F(BraxenolSideBySide, TheWindowEndsWithWhatTheRunWrote) {
    common_test::ScratchDir dir;
    const struct {
        const char* what;
        std::string text;
        int32_t status;
        const char* last;
        std::vector<std::string> logged;  // lines of the log's end
    } cases[] = {
        {"wrote", line_of("line10_inloop", 1, [](int, std::vector<std::string>&) {}), 0,
         "Wrote line.ivx, .m1d, .obs and .png: 3 of 3 soundings fitted.", {}},
        {"nothing to fit", line_of("line10_inloop", 1, [](int, std::vector<std::string>& f) { f[9] = "1003"; }), 1,
         "Nothing written: no sounding of line.ivx could be fitted.", {}},
        // Two receivers 25 km from the loop: the engine's warning and the
        // forward model's error at each of them, one box each and a count.
        {"far from the loop", line_of("line10_fixedloop", 1, [](int s, std::vector<std::string>& f) {
             if (s >= 1) f[1] = std::to_string(std::stoi(f[1]) + 25000);
         }), 0, "Wrote line.ivx, .m1d, .obs and .png: 1 of 3 soundings fitted.",
         {"TEM_dVdS_Allocate.ERROR at 2 of 3 soundings (the first was shown); each is in line.err.",
          "WARNING: 2 of 3 soundings lie more than 20 km from their loop (the first was shown)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path run = std::filesystem::current_path() / c.what;
        std::filesystem::create_directory(run);
        const std::string f = (run / "line.ivx").string();
        std::ofstream(f) << c.text;
        log_file::reset();
        kit::script::reset();
        kit::script::set_arguments({f});
        const engine_test::status_watch watch;
        EXPECT_STOPS(engine::braxenol(), c.status);
        const std::vector<std::string> tail(watch.texts().end() - std::min<std::size_t>(4, watch.texts().size()),
                                            watch.texts().end());
        const std::string last(c.last);
        EXPECT_EQ(tail, (std::vector<std::string>{last + "  (This window closes in 3 s.)",
                                                   last + "  (This window closes in 2 s.)",
                                                   last + "  (This window closes in 1 s.)", last}));
        EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)], last);
        for (const char* once : {"TEM_dVdS_Allocate.ERROR", "Tx-Rx separation"}) {
            int n = 0;
            for (const auto& r : kit::script::records_of("box")) n += r.text.find(once) != std::string::npos;
            EXPECT_LE(n, 1) << once;
        }
        const std::string log = read_all((run / "line.log").string());
        for (const auto& l : c.logged) EXPECT_NE(log.find(l), std::string::npos) << l;
    }
}
}  // namespace
