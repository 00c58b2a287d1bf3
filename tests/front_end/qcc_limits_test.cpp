// Default ranges of the review plot and the limits dialog.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "review_plots/review_store.h"
#include "tests/front_end/review_test_support.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"

namespace {

using namespace screen::qcc_plot;
using namespace review_plots::qcc_window;
using ivx_data::trn_rec;

// Small soundings with chosen values are put in the control file, and the axis ranges that
// qcc_plot_initialize derives from them are read back from the window state in
// review_plots::store(). A second fixture builds on this one: it loads the two-sounding files,
// opens the review dialog, and runs the limits dialog over it with scripted entries. The value
// axis is kept in plot units, so its limits go through fplot_nv or fpv_2_nv before they are
// compared with data values. The ranges must be initialized before the limits dialog is opened,
// since it shows and edits them.
class ReviewLimits : public review_test::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        fortran_format::register_with_kit();
        ivx_data::ivx_allocate_htrn(cf, 16);
    }
    // A sounding with windows (centre, observed, error, calculated) and layers (thickness, resistivity).
    trn_rec& add(const std::vector<std::array<float, 4>>& windows,
                 const std::vector<std::array<float, 2>>& layers = {}) {
        trn_rec& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn++)];
        r.NTW = static_cast<int32_t>(windows.size());
        for (std::size_t j = 0; j < windows.size(); ++j) {
            r.FTWC[j] = windows[j][0];
            r.FNVOBS[j] = windows[j][1];
            r.FNVERR[j] = windows[j][2];
            r.FNVMOD[j] = windows[j][3];
        }
        r.NLAYER = static_cast<int32_t>(layers.size());
        float top = 0;
        for (std::size_t k = 0; k < layers.size(); ++k) {
            r.FTHK[k] = layers[k][0];
            r.FRES[k] = layers[k][1];
            // Depths are negative and mark the middle of a layer: thicknesses 20 and 40 give -10
            // and -40. The bottom of a layer is therefore its depth less half its thickness, here
            // -60.
            r.FZDEPTH[k] = -(top + 0.5f * layers[k][0]);
            top += layers[k][0];
        }
        return r;
    }
    // May be called again after a record is changed, to work out the ranges anew. A failed ASSERT
    // here ends this helper but not the test that called it.
    void initialize() {
        std::string d, t;
        ASSERT_EQ(qcc_plot_initialize(cf, d, t), 0);
    }
};

// Stands for a value that is not there, such as the calculated value of a window without a model.
constexpr float M = ivx_data::fMissing;

TEST_F(ReviewLimits, RangesOfTheFixture) {
    auto& win = review_plots::store().qcc_window;
    load();
    std::string sDate, sTime;
    EXPECT_EQ(qcc_plot_initialize(cf, sDate, sTime), 0);
    EXPECT_EQ(sDate, "07/03/2026");
    EXPECT_EQ(sTime, "09:05:04");
    EXPECT_FLOAT_EQ(win.FTMIN, 0.1f);
    EXPECT_FLOAT_EQ(win.FTMAX, 1000.0f);
    // -2 is the lowest value; the skipped 20 and the calculated values are inside anyway.
    EXPECT_EQ(win.FPVMIN, fplot_nv(-10.0f));
    EXPECT_EQ(win.FPVMAX, fplot_nv(1.0E4f));
    EXPECT_FLOAT_EQ(win.FZMIN, -70.0f);  // deepest layer 40 thick around -50
    EXPECT_FLOAT_EQ(win.FZMAX, 0.0f);
    EXPECT_FLOAT_EQ(win.FRESMIN, 10.0f);
    EXPECT_FLOAT_EQ(win.FRESMAX, 1000.0f);
}

// The used value 50 and the calculated 40 and 3 leave the axis at 0 to 10000. Had the skipped
// 900000 counted, the top would be higher; had -900 counted, the bottom would lie below 0.
TEST_F(ReviewLimits, SkippedObservationsDoNotWidenTheValueAxis) {
    auto& win = review_plots::store().qcc_window;
    add({{0.1f, 50, 5, 40}, {1, 9.0E5f, 1005, M}, {10, -900, 1005, 3}});
    initialize();
    EXPECT_EQ(win.FPVMIN, 0.0f);
    EXPECT_EQ(win.FPVMAX, fplot_nv(1.0E4f));
    // The calculated value of a skipped window still counts.
    cf.hTrn[0].FNVMOD[1] = 2.0E5f;
    initialize();
    EXPECT_EQ(win.FPVMAX, fplot_nv(1.0E6f));
}

// A missing centre and one of 0 come first in the record. Taking 0 as the earliest time would pull
// FTMIN below the 0.1 of the first usable window.
TEST_F(ReviewLimits, WindowsWithoutUsableCentreDoNotSetTheTimeRange) {
    auto& win = review_plots::store().qcc_window;
    add({{M, 50, 1005, M}, {0.0f, 40, 1005, M}, {0.1f, 30, 5, M}, {1, 20, 5, M}});
    initialize();
    EXPECT_FLOAT_EQ(win.FTMIN, 0.1f);
    EXPECT_FLOAT_EQ(win.FTMAX, 1000.0f);
}

TEST_F(ReviewLimits, ModelRanges) {
    auto& win = review_plots::store().qcc_window;
    // No model anywhere: the fixed depth and resistivity axes.
    add({{0.5f, 3, 5, M}, {2, 800, 5, M}});
    trn_rec& empty = add({});  // no windows: passed over
    // A leftover centre beyond NTW = 0. If it were read, FTMIN would fall far below 0.1.
    empty.FTWC[0] = 1.0E-9f;
    initialize();
    EXPECT_FLOAT_EQ(win.FTMIN, 0.1f);
    EXPECT_FLOAT_EQ(win.FTMAX, 1000.0f);
    EXPECT_FLOAT_EQ(win.FZMIN, -100.0f);
    EXPECT_FLOAT_EQ(win.FZMAX, 0.0f);
    EXPECT_FLOAT_EQ(win.FRESMIN, 1.0f);
    EXPECT_FLOAT_EQ(win.FRESMAX, 1000.0f);

    // Deepest mid-depth -3 with thicknesses of 2: the 10-unit minimum span.
    add({{1, 5, 5, M}}, {{2, 20}, {2, 90}});
    initialize();
    EXPECT_FLOAT_EQ(cf.hTrn[2].FZDEPTH[1], -3.0f);
    EXPECT_FLOAT_EQ(win.FZMIN, -10.0f);
    EXPECT_FLOAT_EQ(win.FRESMIN, 10.0f);
    EXPECT_FLOAT_EQ(win.FRESMAX, 1000.0f);  // 20..90 widened to two decades
}

TEST_F(ReviewLimits, LayersBelowWhatTheDataSeeDoNotSetTheModelRanges) {
    auto& win = review_plots::store().qcc_window;
    // The model's last two layers lie below the deepest one the data see:
    // the ranges are those of the first two alone, as a cut model gave.
    trn_rec& r = add({{1, 5, 5, M}}, {{20, 30}, {40, 50}, {400, 3000}, {800, 0.5f}});
    // Limits the ranges to the first two layers. With all four, the depth axis would have to reach
    // 1260 and the resistivity axis take in 0.5 and 3000.
    r.NLSEEN = 2;
    initialize();
    const float z = win.FZMIN, lo = win.FRESMIN, hi = win.FRESMAX;
    r.NLAYER = 2;
    // Zero sets no limit, so the second run takes both layers that NLAYER leaves.
    r.NLSEEN = 0;
    initialize();
    EXPECT_FLOAT_EQ(z, win.FZMIN);
    EXPECT_FLOAT_EQ(z, -60.0f);  // the second layer, 40 thick around -40
    EXPECT_FLOAT_EQ(lo, win.FRESMIN);
    EXPECT_FLOAT_EQ(hi, win.FRESMAX);
}

// The review dialog is loaded and shown without waiting, as the limits dialog is opened from it
// and must hand back to it. load comes before initialize, so that the ranges are those of the
// two-sounding files.
class LimitsDialog : public ReviewLimits {
protected:
    void SetUp() override {
        ReviewLimits::SetUp();
        load();
        initialize();
        kit::WDialogLoad("qcc_plot", IDD_REVIEW);
        kit::WDialogShow(-1, -1, 0, kit::show_modeless);
    }
    void TearDown() override {
        kit::WDialogUnload();
        ReviewLimits::TearDown();
    }
    // The order of the members matters, as the expected ranges are written as plain lists. They
    // are all floats, so there is no padding to upset a comparison of bytes.
    struct Ranges {
        float dmin, dmax, tmin, tmax, zmin, zmax, rmin, rmax;
    };
    // The value limits are turned back from plot units, so they can be compared with what is typed
    // in the dialog.
    static Ranges now() {
        auto& win = review_plots::store().qcc_window;
        return {fpv_2_nv(win.FPVMIN), fpv_2_nv(win.FPVMAX), win.FTMIN, win.FTMAX, win.FZMIN, win.FZMAX, win.FRESMIN, win.FRESMAX};
    }
};

TEST_F(LimitsDialog, ShowsTheRangesAndLabels) {
    kit::script::dialog(IDD_LIMITS, {}, 1084);
    EXPECT_EQ(qcc_plot_limits(cf), 1);
    const auto shown = kit::script::records_of("dialog");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Set review plot limits");
    // The fields pair up as minimum and maximum: 1045 and 1027 for the value, 1063 and 1062 for
    // time, 1065 and 1064 for depth, 1080 and 1066 for resistivity.
    const std::vector<std::pair<int, std::string>> want{
        {1054, "dBz/dt (nV/Am2)"}, {1056, "Depth (m)"}, {1027, "1.0000E+4"}, {1045, "-10.00"},
        {1062, "1000."},           {1063, "0.1000"},    {1064, "0.0"},      {1065, "-70.0"},
        {1066, "1000."},           {1080, "10.00"}};
    for (const auto& [id, text] : want) {
        // Without this flag a field absent from the dialog would pass unnoticed, as no text would
        // be compared.
        bool found = false;
        for (const auto& [vid, vtext] : shown[0].values)
            if (vid == id) {
                found = true;
                EXPECT_EQ(vtext, text) << id;
            }
        EXPECT_TRUE(found) << id;
    }
    // The review dialog is current again and field changes are back on.
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), IDD_REVIEW);
    EXPECT_TRUE(kit::message_enabled(kit::msg_field_changed));
}

// Spans that are too small keep their minimum and raise the maximum: value and depth to at least 1
// unit (5 to 5.5 becomes 5 to 6), time and resistivity to at least a decade (20 to 100 becomes 20
// to 200).
TEST_F(LimitsDialog, EntriesAreOrderedAndGivenMinimumSpans) {
    struct Case {
        const char* what;
        std::vector<kit::script::field> entries;
        Ranges want;
    };
    // The ranges of the two-sounding files, which stand wherever an entry is not taken.
    const Ranges base = {-10, 1.0E4f, 0.1f, 1000, -70, 0, 10, 1000};
    const std::vector<Case> cases = {
        {"unchanged", {}, base},
        {"minimum above maximum: swapped",
         {{1045, "500"}, {1027, "-20"}, {1063, "100"}, {1062, "1"}, {1065, "5"}, {1064, "-40"},
          {1080, "2000"}, {1066, "3"}},
         {-20, 500, 1, 100, -40, 5, 3, 2000}},
        {"spans too small", {{1045, "5"}, {1027, "5.5"}, {1063, "1"}, {1062, "5"}, {1065, "-5"}, {1064, "-4.5"},
                             {1080, "20"}, {1066, "100"}},
         {5, 6, 1, 10, -5, -4, 20, 200}},
        {"unreadable and non-positive entries keep their ranges",
         {{1045, "abc"}, {1063, "0"}, {1062, "-5"}, {1080, "-1"}, {1066, ""}, {1064, "1e40"}}, base},
    };
    for (const Case& c : cases) {
        // Puts the starting ranges back, as the dialog of the case before has changed them.
        initialize();
        kit::script::dialog(IDD_LIMITS, c.entries, 1090);
        EXPECT_EQ(qcc_plot_limits(cf), 0) << c.what;
        const Ranges r = now();
        // The value limits have been to plot units and back, so they get a relative tolerance:
        // 0.001 for a limit of -10. A wanted limit of 0 would leave none.
        EXPECT_NEAR(r.dmin, c.want.dmin, 1.0E-4f * std::fabs(c.want.dmin)) << c.what;
        EXPECT_NEAR(r.dmax, c.want.dmax, 1.0E-4f * std::fabs(c.want.dmax)) << c.what;
        EXPECT_FLOAT_EQ(r.tmin, c.want.tmin) << c.what;
        EXPECT_FLOAT_EQ(r.tmax, c.want.tmax) << c.what;
        EXPECT_FLOAT_EQ(r.zmin, c.want.zmin) << c.what;
        EXPECT_FLOAT_EQ(r.zmax, c.want.zmax) << c.what;
        EXPECT_FLOAT_EQ(r.rmin, c.want.rmin) << c.what;
        EXPECT_FLOAT_EQ(r.rmax, c.want.rmax) << c.what;
    }
}

TEST_F(LimitsDialog, CancelKeepsEveryRange) {
    const Ranges before = now();
    kit::script::dialog(IDD_LIMITS, {{1063, "5"}, {1062, "1"}, {1045, "7"}}, 1084);
    EXPECT_EQ(qcc_plot_limits(cf), 1);
    const Ranges after = now();
    // Compares bit by bit: a limit that was rewritten after a round trip through its text or plot
    // units could show up here.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
