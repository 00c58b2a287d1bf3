// The section in Pantero's window, run headless with scripted answers: a
// long line given no vertical scale is drawn at one that fits the window
// (and the log says so), one given a flat scale keeps it with a line in the
// log saying which would fit, and a window resized or updated keeps the
// page's shape, so that its scales read true.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "../common/common_test_support.h"
#include "common/log_file.h"
#include "kit/kit.h"
#include "section_fixture.h"
#include "sections/pantero.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

// 600 soundings 10 m apart, each from 250 m down 400 m in 20 m rows.
std::string long_line_m1d() {
    std::ostringstream out;
    out << "Station,East,North,Zinv,ResInv\n\"made-up models\"\n";
    for (int k = 0; k < 600; ++k)
        for (int r = 0; r < 21; ++r)
            out << 100 + 10 * k << "," << 5000 + 10 * k << ",10000," << 250 - 20 * r << ","
                << (r == 6 || r == 7 ? 10 : 100) << "\n";
    return out.str();
}

class WindowFit : public SectionTest {
protected:
    // The model drawn as a user does: the limits and annotation as they are,
    // the settings file not updated; then the script's own steps, and the
    // close box.
    void run(const std::string& model, const std::function<void()>& more = {}) {
        ASSERT_EQ(log_file::log_initialize("pantero"), 0);
        kit::script::set_arguments({path(model)});
        kit::script::push_button(1053, 101);
        kit::script::dialog(102, {}, 1053);
        kit::script::box(kit::answer_no);  // "Should ... be updated?"
        kit::script::idle();
        if (more) more();
        kit::script::close(0);
        EXPECT_STOPS(sections::pantero(S), 0);
    }
    static std::string logged() { return common_test::read_all(log_file::sLogFile); }
    // The page's shape as drawn in the window: its area's height over its
    // width, in pixels.
    // The page's own shape as drawn, in its centimetres (on a window its
    // section can be drawn smaller than on paper).
    static double page_shape() {
        return (kit::InfoGraphics(kit::GraphicsUnitMaxY) - kit::InfoGraphics(kit::GraphicsUnitMinY)) /
               (kit::InfoGraphics(kit::GraphicsUnitMaxX) - kit::InfoGraphics(kit::GraphicsUnitMinX));
    }
    static double drawn_shape() {
        const double w = kit::WInfoWindow(1), h = kit::WInfoWindow(2);
        return (kit::InfoGraphics(kit::GraphicsAreaMaxY) - kit::InfoGraphics(kit::GraphicsAreaMinY)) * h /
               ((kit::InfoGraphics(kit::GraphicsAreaMaxX) - kit::InfoGraphics(kit::GraphicsAreaMinX)) * w);
    }
};

TEST_F(WindowFit, ALongLineWithoutAVerticalScaleIsDrawnToFitTheWindow) {
    write("long.m1d", long_line_m1d());
    write("long.mde", "$PANTERO: CPrev = no\n");
    run("long.m1d");
    // 6 km at 1:10000 beside 400 m: at 1:10000 a 4 cm strip; in the
    // 1147 x 918 window's shape the section may be 54.6 cm high, so 1:1000
    // (the most that is ten times exaggerated and fits).
    EXPECT_EQ(S.plt_limits.FYSCALE, 1000.0f);
    EXPECT_EQ(S.plt_limits.FXSCALE, 10000.0f);
    EXPECT_NE(logged().find("it is drawn at YScale = 1000, 10 times exaggerated, to fit the window"), std::string::npos)
        << logged();
    // The window's log cuts a line at its width: each line says all it says.
    std::istringstream lines(logged());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), log_file::MLineWidth) << line;
    // The plot-limits dialog showed the scale it drew at.
    bool shown = false;
    for (const auto& r : kit::script::records_of("modeless"))
        if (r.id == 101)
            for (const auto& [id, v] : r.values) shown = shown || (id == 1027 && v == "1.000E+3");
    EXPECT_TRUE(shown);
}

TEST_F(WindowFit, AVerticalScaleTheSettingsGiveIsKeptAndTheLogSaysWhatFits) {
    write("long.m1d", long_line_m1d());
    write("long.mde", "$PANTERO: YScale = 10000\n");
    run("long.m1d");
    EXPECT_EQ(S.plt_limits.FYSCALE, 10000.0f);
    EXPECT_NE(logged().find("The section is 4 cm high beside its 59.95 cm width, a strip in the window: YScale = "
                            "1000 would fit the window."),
              std::string::npos)
        << logged();
}

// A short line's page is tall: the window taken wide and low, and then
// updated, draws it in its own shape, not stretched to the window's.
TEST_F(WindowFit, AResizedWindowKeepsThePageShape) {
    section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
    write("ex.mde", "$PANTERO: CPrev = no\n");
    run("ex.m1d", [] {
        kit::script::resize(1600, 500);
        kit::script::idle();
    });
    const double page = page_shape();
    EXPECT_EQ(kit::WInfoWindow(1), 1600);
    EXPECT_NEAR(drawn_shape(), page, 0.01 * page);
    EXPECT_EQ(logged().find("would fit the window"), std::string::npos) << "a short line fits as it is";

    ASSERT_EQ(sections::reset_all(S), 0);
    kit::script::reset();
    section_test::fs::remove(path("ex.MDE"));
    run("ex.m1d", [] {
        kit::script::resize(600, 900);
        kit::script::menu(40014);  // Update Plot
        kit::script::idle();
    });
    EXPECT_NEAR(drawn_shape(), page_shape(), 0.01 * page_shape());
}

}  // namespace
