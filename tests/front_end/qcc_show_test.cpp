// The review picture: its texts, its pixels, and its hardcopies.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "common/fortran_format.h"
#include "review_plots/review_store.h"
#include "tests/front_end/review_test_support.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"

namespace {

using namespace screen::qcc_plot;
using namespace review_plots::qcc_window;

class ReviewPicture : public review_test::ReviewTest {
protected:
    std::string sDate, sTime;

    void SetUp() override {
        ReviewTest::SetUp();
        fortran_format::register_with_kit();
        load();
        qcc_plot_initialize(cf, sDate, sTime);
    }
    // Every text of the last picture drawn on the main window, in order.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& it : kit::window_display_list(0).items) {
            if (std::holds_alternative<kit::render::clear_item>(it)) out.clear();
            if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(t->text);
        }
        return out;
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    std::string log() const { return common_test::read_all(dir.file("kaspero.log")); }
};

TEST_F(ReviewPicture, TextsOfTheFirstSounding) {
    auto& win = review_plots::store().qcc_window;
    ASSERT_EQ(qcc_plot_show(cf, 1, "two.ivx", sDate, sTime), 0);
    const auto t = texts();
    // The residual of the four windows with both values (the fifth has no
    // calculated value), each misfit in units of its error bar.
    double sum = 0;
    const double obs[] = {500, 100, 20, 3}, calc[] = {480, 110, 18, 3.2};
    for (int j = 0; j < 4; ++j) {
        const double q = (std::asinh(obs[j]) - std::asinh(calc[j])) / std::log(1.1);
        sum += q * q;
    }
    char residual[32];
    std::snprintf(residual, sizeof residual, "Residual:%7.2f", std::sqrt(sum / 4));
    for (const std::string& s : std::vector<std::string>{"Review Test", "Line L5", "Rx.Stn 700", "Fixed-Loop TEM Data", "Data from two.ivx",
                                "dzWeight:   3.00", residual, "Smooth-Model TEM Inversion",
                                "Plotted 09:05:04, 07/03/2026", "Kelto", "KASPERO v4.00j",
                                "Black line = calculated dB/dt", "Black + = observed dB/dt",
                                "Blue line = calculated apparent resistivity",
                                "Blue dots = observed apparent resistivity", "Time (msec)", "dB/dt (nV/Am2)",
                                "Model Resistivity (ohm-m)", "Depth (m)", "Elevation (m)", "-10", "1.0E+4"})
        EXPECT_TRUE(has(t, s)) << s;
    for (const std::string& s : t) EXPECT_NE(s.rfind("Tx.Stn", 0), 0u) << s;  // a fixed loop
    // A window without its observed value has no misfit: three windows remain.
    sum -= std::pow((std::asinh(500.0) - std::asinh(480.0)) / std::log(1.1), 2);
    std::snprintf(residual, sizeof residual, "Residual:%7.2f", std::sqrt(sum / 3));
    rec(1).FNVOBS[0] = ivx_data::fMissing;
    ASSERT_EQ(qcc_plot_show(cf, 1, "two.ivx", sDate, sTime), 0);
    EXPECT_TRUE(has(texts(), residual)) << residual;
    // The data panel stays current for the mouse.
    float px = 0, py = 0;
    kit::IPgUnitsFromGrUnits(1.5f, 1.5f, px, py);
    EXPECT_NEAR(px, win.FTMIN, 1.0E-4f * win.FTMIN);
    EXPECT_NEAR(py, win.FPVMIN, 1.0E-4f);
}

TEST_F(ReviewPicture, SecondSoundingAndEmptyOnes) {
    ASSERT_EQ(qcc_plot_show(cf, 2, "two.ivx", sDate, sTime), 0);
    EXPECT_TRUE(has(texts(), "Rx.Stn 1300"));
    // A moving loop names its transmitter station; no calculated values, no residual.
    cf.iSurveyType = 2;
    for (auto& v : rec(2).FNVMOD) v = ivx_data::fMissing;
    ASSERT_EQ(qcc_plot_show(cf, 2, "two.ivx", sDate, sTime), 0);
    const auto t = texts();
    EXPECT_TRUE(has(t, "Tx.Stn 1"));
    EXPECT_TRUE(has(t, "Moving-Loop TEM Data"));
    for (const std::string& s : t) EXPECT_NE(s.rfind("Residual:", 0), 0u) << s;
    // A sounding without windows draws nothing: the picture stays.
    const auto before = kit::window_display_list(0).items.size();
    rec(1).NTW = 0;
    EXPECT_EQ(qcc_plot_show(cf, 1, "two.ivx", sDate, sTime), 0);
    EXPECT_EQ(kit::window_display_list(0).items.size(), before);
}

TEST_F(ReviewPicture, TheWindowShowsTheCurves) {
    ASSERT_EQ(qcc_plot_show(cf, 1, "two.ivx", sDate, sTime), 0);
    const std::string png = dir.file("review.png");
    ASSERT_TRUE(kit::save_window_png(0, png));
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.width(), 800);
    ASSERT_EQ(img.height(), 600);
    // Page units to pixels: 800 / 24 across, 600 / 18 down from the top.
    const auto pixel = [&](float x, float y) {
        return QPoint(static_cast<int>(std::lround(x * 800.0f / 24.0f)),
                      static_cast<int>(std::lround(600.0f - y * 600.0f / 18.0f)));
    };
    // Whether a pixel within two of the point has the colour (r, g, b).
    const auto near = [&](QPoint p, int r, int g, int b) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = img.pixelColor(p.x() + dx, p.y() + dy);
                if (std::abs(c.red() - r) < 60 && std::abs(c.green() - g) < 60 && std::abs(c.blue() - b) < 60)
                    return true;
            }
        return false;
    };
    const auto mid = [&](float t1, float v1, float t2, float v2) {
        return pixel(0.5f * (gx(t1) + gx(t2)), 0.5f * (gy(v1) + gy(v2)));
    };
    // The calculated transient between its first two windows: black.
    EXPECT_TRUE(near(mid(0.1f, 480, 0.3f, 110), 0, 0, 0));
    // The calculated apparent resistivity between windows 3 and 4: blue.
    EXPECT_TRUE(near(pixel(0.5f * (gx(1.0f) + gx(3.0f)), 0.5f * (gr(62) + gr(68))), 0, 0, 255));
    // The skipped window's marker and bar: red.
    EXPECT_TRUE(near(pixel(gx(1.0f), gy(20.0f)), 255, 0, 0));
    // A kept window's marker: black, and no red there.
    EXPECT_TRUE(near(pixel(gx(3.0f), gy(3.0f)), 0, 0, 0));
    EXPECT_FALSE(near(pixel(gx(3.0f), gy(3.0f)), 255, 0, 0));
    // Empty paper in the data panel's upper right corner.
    EXPECT_EQ(img.pixelColor(pixel(FDATA_X2 - 0.7f, FDATA_Y2 - 0.7f)), QColor(255, 255, 255));
}

TEST_F(ReviewPicture, HardcopyFileNames) {
    struct Case {
        int32_t iPlt, iStn;
        const char* file;
        const char* name;
    };
    for (const Case& c : {Case{2, 7, "line3.ivx", "line30007.wmf"}, Case{3, 12, "north.ivx", "north0012.hpg"},
                          Case{2, 12, "north.ivx", "north0012.wmf"}, Case{3, 1, "run.2024.ivx", "run.20240001.hpg"},
                          Case{2, 3, "noext", "noext0003.wmf"}, Case{1, 3, "a.ivx", ""}, Case{4, 3, "a.ivx", ""}})
        EXPECT_EQ(hardcopy_file_name(c.iPlt, c.iStn, c.file), c.name) << c.file;
}

TEST_F(ReviewPicture, PrinterPageFit) {
    struct Case {
        float pw_cm, ph_cm, scale;
        int32_t w, h, x, y;
    };
    constexpr float PT = 72.0f / 2.54f;
    for (const Case& c : {Case{29.7f, 21.0f, 1.0f, 680, 510, 81, 28},  // A4 landscape
                          Case{21.0f, 29.7f, 0.7692f, 523, 392, 28, 225}}) {  // A4 portrait
        const page_fit f = fit_page(c.pw_cm * PT, c.ph_cm * PT);
        EXPECT_NEAR(f.scale, c.scale, 1.0E-4f) << c.pw_cm;
        EXPECT_EQ(f.width, c.w) << c.pw_cm;
        EXPECT_EQ(f.height, c.h) << c.pw_cm;
        EXPECT_EQ(f.xoffset, c.x) << c.pw_cm;
        EXPECT_EQ(f.yoffset, c.y) << c.pw_cm;
    }
}

// Little-endian 16-bit word of a file's bytes.
int word(const std::string& b, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

TEST_F(ReviewPicture, HardcopiesToFiles) {
    ASSERT_EQ(qcc_plot_hardcopy(cf, PLT_WMF, 1, "two.ivx", sDate, sTime, log_file::shown), 0);
    EXPECT_NE(log().find("Saving  18.00 by 24.00 cm plot in file two0001.wmf\nThis may take awhile.\n"),
              std::string::npos);
    // A placeable metafile of 680 x 510 points: its frame at 72 units to the inch.
    const std::string wmf = common_test::read_all(dir.file("two0001.wmf"));
    ASSERT_GT(wmf.size(), 22u);
    EXPECT_EQ(wmf.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
    const int inch = word(wmf, 14);
    ASSERT_GT(inch, 0);
    EXPECT_NEAR((word(wmf, 10) - word(wmf, 6)) * 72.0 / inch, 680.0, 0.5);
    EXPECT_NEAR((word(wmf, 12) - word(wmf, 8)) * 72.0 / inch, 510.0, 0.5);

    ASSERT_EQ(qcc_plot_hardcopy(cf, PLT_HPGL, 2, "two.ivx", sDate, sTime, log_file::shown), 0);
    EXPECT_NE(log().find("Saving 18.00 by 24.00 cm plot in file two0002.hpg\nThis may take awhile.\n"),
              std::string::npos);
    const std::string hpgl = common_test::read_all(dir.file("two0002.hpg"));
    // The plot size in plotter units (1016 to the inch): 24 x 18 cm.
    const auto ps = hpgl.find("PS");
    ASSERT_NE(ps, std::string::npos);
    double w = 0, h = 0;
    ASSERT_EQ(std::sscanf(hpgl.c_str() + ps + 2, "%lf,%lf", &w, &h), 2) << hpgl.substr(ps, 20);
    EXPECT_NEAR(std::max(w, h), 680.0 / 72.0 * 1016.0, 2.0);
    EXPECT_NEAR(std::min(w, h), 510.0 / 72.0 * 1016.0, 2.0);
}

TEST_F(ReviewPicture, PrinterAndUnknownDrivers) {
    kit::script::box(kit::answer_cancel);  // the printer set-up
    EXPECT_EQ(qcc_plot_hardcopy(cf, PLT_PRINTER, 1, "two.ivx", sDate, sTime, log_file::shown), 1);
    EXPECT_NE(log().find("Writing 18.00 by 24.00 cm plot to printer.\n"), std::string::npos);
    EXPECT_EQ(log().find("Using"), std::string::npos);
    EXPECT_FALSE(kit::hardcopy_open());

    kit::set_printer_paper(29.7 * 72 / 2.54, 21.0 * 72 / 2.54);
    kit::script::box(kit::answer_ok);
    EXPECT_EQ(qcc_plot_hardcopy(cf, PLT_PRINTER, 1, "two.ivx", sDate, sTime, log_file::shown), 0);
    EXPECT_NE(log().find("Using    21. by    30. cm paper =     8. by    12. inches.\n"), std::string::npos);
    EXPECT_EQ(log().find("Scaling"), std::string::npos);
    EXPECT_FALSE(kit::hardcopy_open());

    kit::set_printer_paper(21.0 * 72 / 2.54, 29.7 * 72 / 2.54);
    kit::script::box(kit::answer_ok);
    EXPECT_EQ(qcc_plot_hardcopy(cf, PLT_PRINTER, 1, "two.ivx", sDate, sTime, log_file::shown), 0);
    EXPECT_NE(log().find("Scaling plot by 76.92% to fit on paper (with 1.27 cm margins).\n"), std::string::npos);

    EXPECT_EQ(qcc_plot_hardcopy(cf, 5, 1, "two.ivx", sDate, sTime, log_file::shown), 1);
    const std::string err = common_test::read_all(dir.file("kaspero.err"));
    EXPECT_NE(err.find("ERROR: iPlt=5 not implemented in QCC_Plot_Hardcopy"), std::string::npos);
    EXPECT_NE(err.find("ERROR: Selected plot hardcopy driver iPlt=5 not implemented."), std::string::npos);
    EXPECT_FALSE(kit::hardcopy_open());
}

}  // namespace
