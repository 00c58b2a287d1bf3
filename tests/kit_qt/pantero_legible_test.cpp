// Pantero's section and its |gradient| window read at 1280 x 800: every
// text on screen at least the size of the dialogs' text, the picture
// filling its window in the window's own shape, and the gradient plot with
// its title, axis titles and colour scale. With KIT_QT_SHOTS naming a
// folder, each window's picture is saved there.
#include <gtest/gtest.h>

#include <QtGui/QFontInfo>
#include <QtWidgets/QMenuBar>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/core/state.h"
#include "kit/render/text_fit.h"
#include "review_plots/cft_data.h"
#include "sections/grd_plot.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/reset_all.h"
#include "sections/scrn_plot.h"
#include "x_display.h"
#include "sections/store.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;

class QtPanteroLegible : public ::testing::Test {
protected:
    // The program's state, as the program builds it.
    sections::store S;
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::pantero);
        log_file::reset();
        EXPECT_EQ(sections::reset_all(S), 0);
        std::string tmpl = (fs::temp_directory_path() / "qt_pantero_legible.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        old_ = fs::current_path();
        fs::current_path(dir_);
        kit::set_resource_owner("pantero");
        kit::WInitialise("");
        kit::WindowOpen(7, 0, 0, 1280, 800, 0, "Pantero");
    }
    void TearDown() override {
        if (!kit::qt::running()) return;
        end_test();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        prg::set(prg::id::test);
    }
    // A line of stations `step` m apart over `depth` m of ground with a
    // conductor dipping under a resistive cover, at the paper scale 1:5000.
    void make_section(int stations, float step, float depth) {
        using namespace mod_data;
        auto& mod_data = S.mod_data;
        mod_data.NM = mod_data.NPM = mod_data.NPSTN = stations;
        int32_t p = 0;
        const float dz = depth / 40.0f;
        for (int k = 0; k < stations; ++k) {
            const auto c = static_cast<std::size_t>(k);
            mod_data.FSM[c] = mod_data.FSPSTN[c] = mod_data.FHM[c] = mod_data.FHPM[c] = mod_data.FXPSTN[c] = mod_data.FXM[c] = step * static_cast<float>(k);
            mod_data.FYM[c] = 0.0f;
            mod_data.FZM[c] = 250.0f;
            mod_data.SSPSTN[c] = std::to_string(static_cast<int>(step) * k);
            mod_data.IJBEG[c] = p + 1;
            for (int q = 0; q < 40; ++q, ++p) {
                const float z = 250.0f - dz * static_cast<float>(q);
                mod_data.FZPM[static_cast<std::size_t>(p)] = z;
                mod_data.FCNTA[static_cast<std::size_t>(p)] = z < 150.0f - 0.2f * mod_data.FHM[c] * depth / (step * stations) ? 10.0f : 100.0f;
            }
            mod_data.IJEND[c] = p;
            mod_data.NYP[c] = 40;
        }
        mod_data.NPXL = p;
        auto& plt_limits = S.plt_limits;
        plt_limits.FHLEFT = -0.5f * step, plt_limits.FHRIGHT = step * (static_cast<float>(stations) - 0.5f), plt_limits.FHINC = step;
        plt_limits.FELVMIN = 250.0f - depth, plt_limits.FELVMAX = 250.0f, plt_limits.FELVINC = 50.0f;
        plt_limits.FXSCALE = 5000.0f, plt_limits.FYSCALE = 5000.0f, plt_limits.FYSIZE = 14.0f, plt_limits.IPOSTSTEP = 1;
        S.cnt_data.BCNTRES = true;
        S.cnt_data.IMODTYPE = 1;
        S.cnt_data.FCNTMIN = 1.0f, S.cnt_data.FCNTMAX = 2.0f;
        S.cnt_data.FCLRMIN = 0.5f, S.cnt_data.FCLRMAX = 2.5f, S.cnt_data.FCLRINC = 0.1f;
        S.cnt_data.SCNTVAR = "Resistivity";
        S.cnt_data.SCNTUNIT = "ohm-m";
        cft_data::cft_initialize(S.cft_data, "no such table.clr", log_file::shown);  // the built-in table
        int32_t st = 0;
        scrn_plot::plt_initialize_section(S, st);
        ASSERT_EQ(st, 0);
    }
    // The right column's texts as a bundled line's page has them: the gloss
    // lines, the title block's title and its cells (the scale and the file).
    void title_block(const std::vector<std::string>& gloss, const std::string& title, const std::string& scale,
                     const std::string& file) {
        auto& pt = S.plt_text;
        for (std::size_t k = 0; k < gloss.size(); ++k) pt.STBGLOSS[k] = gloss[k];
        pt.NTBGLOSS = static_cast<int32_t>(gloss.size());
        pt.STBTITLE = {"", title, "", "1D Smooth-Model Inversion", "In-Loop TEM dB/dt Data"};
        pt.NTBTITLE = 5;
        pt.STBLABEL = {"AUTHOR", "DRAWN", "DATE", "SCALE", "REPORT", "REF:"};
        pt.STBTEXT = {"Kelto", "Kelto", "19/12/2026", scale, "Job", file, "", ""};
    }
    // The page laid out for the main window and drawn there, on show.
    bool draw_page() {
        int32_t st = 0;
        scrn_plot::plt_initialize_section(S, st);
        if (st == 0) scrn_plot::plt_model_section(S, st);
        EXPECT_EQ(st, 0);
        return st == 0 && settle([] { return kit::qt::canvas_of(0) && kit::qt::canvas_of(0)->isVisible(); });
    }
    QMainWindow* child() {
        return S.grd_plot.IWINGRD >= 0 ? kit::qt::window_widget(S.grd_plot.IWINGRD) : nullptr;
    }

    // The dialogs' text: their font (8 points, sans-serif) in pixels on this screen.
    static int dialog_text_pixels() {
        QFont f;
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
        f.setPointSize(8);
        return QFontInfo(f).pixelSize();
    }

    struct seen {
        std::vector<std::string> texts;
    };
    // Every text of window `handle` as drawn there, at least the dialogs'
    // size; the texts, for the caller to look for.
    static seen expect_legible(int handle, const std::string& where) {
        seen out;
        auto* canvas = kit::qt::canvas_of(handle);
        EXPECT_NE(canvas, nullptr) << where;
        if (!canvas) return out;
        const auto* d = kit::detail::window(handle);
        EXPECT_NE(d, nullptr) << where;
        if (!d) return out;
        const int w = canvas->width(), h = canvas->height();
        const int least = dialog_text_pixels();
        const kit::render::display_list drawn = kit::render::fit_texts(d->draw.list, w, h);
        for (const auto& it : drawn.items) {
            const auto* t = std::get_if<kit::render::text_item>(&it);
            if (!t || t->text.empty()) continue;
            out.texts.push_back(t->text);
            const auto s = kit::render::shape_of(*t, w, h);
            EXPECT_GE(s.font.pixelSize(), least) << where << ": \"" << t->text << "\" at " << w << " x " << h;
            // Letters not squeezed: their width at least 0.8 of the font's own.
            EXPECT_GE(s.sx, 0.8) << where << ": \"" << t->text << "\" squeezed";
        }
        shoot(handle, where);
        return out;
    }
    static void shoot(int handle, const std::string& name) {
        const char* dir = std::getenv("KIT_QT_SHOTS");
        if (!dir || !*dir) return;
        kit::qt::window_widget(handle)->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    static bool has(const seen& s, const std::string& text) {
        return std::find(s.texts.begin(), s.texts.end(), text) != s.texts.end();
    }

    fs::path dir_, old_;
};

// The section and its gradient at the screen's 1280 x 800, for a long line
// (a page much wider than the window) and a short deep one (a tall page).
TEST_F(QtPanteroLegible, SectionAndGradientAt1280) {
    struct Case {
        const char* name;
        int stations;
        float step, depth;
    };
    for (const Case& c : {Case{"long", 21, 100.0f, 300.0f}, Case{"deep", 5, 50.0f, 550.0f}}) {
        SCOPED_TRACE(c.name);
        make_section(c.stations, c.step, c.depth);
        const std::string name = c.name;
        session({{[&] { return program_waits() && child() && child()->isVisible(); },
                  [&] {
                      const seen main = expect_legible(0, "pantero_section_" + name);
                      EXPECT_FALSE(main.texts.empty());
                      const seen grad = expect_legible(S.grd_plot.IWINGRD, "pantero_gradient_" + name);
                      EXPECT_TRUE(has(grad, "|Gradient| of log10(Resistivity)")) << "the plot's title";
                      EXPECT_TRUE(has(grad, "Station")) << "the horizontal axis's title";
                      EXPECT_TRUE(has(grad, "Elevation (m)")) << "the vertical axis's title";
                      EXPECT_TRUE(has(grad, "|Gradient|")) << "the colour scale's title";
                      // The grid is log10 of the resistivity: its gradient is in decades per metre.
                      EXPECT_TRUE(has(grad, "log10(ohm-m)/m")) << "the colour scale's unit, per metre";
                      choose_from_menu_bar(child(), "Exit Plot", "");
                  }}},
                20000);
        int32_t status = 0;
        grd_plot::grd_plot_review(S, "ex.m1d", status);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace

namespace {

// A short line (two stations a few metres apart: a section narrower than
// its title) on screen, the page in the window's shape at 1280 x 800 and at
// 1920 x 1080: the line title, the gloss beside it and every other text
// stand clear of each other as drawn.
TEST_F(QtPanteroLegible, ShortLineTextsClearOfEachOther) {
    for (const QSize size : {QSize(850, 680), QSize(1147, 918)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        kit::WindowOpen(7, 0, 0, size.width(), size.height(), 0, "Pantero");
        S.plt_text.SLNTITLE = {"Synthetic example, four-layer earth", "Line 10"};
        S.plt_text.NLNTITLE = 2;
        S.plt_text.NTBGLOSS = 9;
        const char* gloss[] = {"Transmitter Data:", "Length = 100 by 100 m", "Centered on 0E, 0N",
                               "Ramp Time = 20 usec", "Repetition Rate = 25 hertz", "Receiver Data:",
                               "Effective Area = 0.10E+3 m^2", "", "Inversion Control Parameters:"};
        for (int k = 0; k < 9; ++k) S.plt_text.STBGLOSS[static_cast<std::size_t>(k)] = gloss[k];
        make_section(2, 4.0f, 300.0f);
        S.plt_limits.FXSCALE = 10000.0f;
        int32_t st = 0;
        scrn_plot::plt_initialize_section(S, st);
        ASSERT_EQ(st, 0);
        scrn_plot::plt_model_section(S, st);
        ASSERT_EQ(st, 0);
        // Lines logged meanwhile (a pick's progress), the page drawn again
        // over the log: the log's ends show beside the page.
        if (size.width() == 850) {
            ASSERT_EQ(log_file::log_initialize("pantero"), 0);  // the log drawn in the window
        }
        log_file::logtext("Scanning the gradient for its maxima");
        log_file::logtext("46 maxima found");
        scrn_plot::plt_page_layout(S);
        scrn_plot::plt_model_section(S, st);
        ASSERT_EQ(st, 0);
        ASSERT_TRUE(settle([] { return kit::qt::canvas_of(0) && kit::qt::canvas_of(0)->isVisible(); }));
        auto* canvas = kit::qt::canvas_of(0);
        const int w = canvas->width(), h = canvas->height();
        const auto drawn = kit::render::fit_texts(kit::detail::window(0)->draw.list, w, h);
        std::vector<std::pair<std::string, kit::render::text_box>> boxes;
        for (const auto& it : drawn.items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it); t && !t->text.empty())
                boxes.emplace_back(t->text, kit::render::ink_box(*t, w, h));
        bool title = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            title = title || boxes[i].first.rfind("Synthetic example", 0) == 0;
            for (std::size_t j = 0; j < i; ++j) {
                const auto &a = boxes[i].second, &b = boxes[j].second;
                const bool again = boxes[i].first == boxes[j].first && a.x1 == b.x1 && a.y1 == b.y1;  // drawn anew
                EXPECT_FALSE(!again &&a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                    << "\"" << boxes[i].first << "\" over \"" << boxes[j].first << "\"";
            }
        }
        EXPECT_TRUE(title) << "the line title is drawn";
        shoot(0, "pantero_short_line_" + std::to_string(size.width()));
    }
}

}  // namespace

namespace {

// The right column of the bundled line's page at 1280 x 800 and at
// 1920 x 1080: the title block's texts inside the block (its title kept
// whole, its file name's first letter not under the frame), and the gloss
// clear of the colour bar, its labels and titles.
TEST_F(QtPanteroLegible, RightColumnTextsStayInTheirFrames) {
    for (const QSize size : {QSize(850, 680), QSize(1147, 918)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        kit::WindowOpen(7, 0, 0, size.width(), size.height(), 0, "Pantero");
        auto& pt = S.plt_text;
        const std::vector<std::string> gloss = {"Transmitter Data:", "Length = 100 by 100 m", "Centered on 5000 to 5200E, 10000N",
                                                "Ramp Time = 20 usec", "Repetition Rate = 25 hertz", "Receiver Data:",
                                                "Effective Area = 0.10E+3 m^2", "", "Inversion Control Parameters:", "dpW=1, dzW=3"};
        title_block(gloss, "Synthetic example, four-layer earth Line 10", "1:2000", "line10_inloop.m1d");
        pt.SJOBNAME = "Synthetic example, four-layer earth";
        pt.SLINENAME = "10";
        make_section(3, 100.0f, 450.0f);
        S.plt_limits.FXSCALE = S.plt_limits.FYSCALE = 2000.0f;
        ASSERT_TRUE(draw_page());
        auto* canvas = kit::qt::canvas_of(0);
        const int w = canvas->width(), h = canvas->height();
        // Page centimetres to the canvas's pixels, as the page is laid out.
        const float ax1 = kit::InfoGraphics(kit::GraphicsAreaMinX), ax2 = kit::InfoGraphics(kit::GraphicsAreaMaxX);
        const float ux1 = kit::InfoGraphics(kit::GraphicsUnitMinX), ux2 = kit::InfoGraphics(kit::GraphicsUnitMaxX);
        const auto px = [&](float x) { return (ax1 + (x - ux1) / (ux2 - ux1) * (ax2 - ax1)) * static_cast<float>(w); };
        const float W = ux2;  // the page as drawn
        const auto drawn = kit::render::fit_texts(kit::detail::window(0)->draw.list, w, h);
        std::vector<std::pair<std::string, kit::render::text_box>> texts;
        for (const auto& it : drawn.items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it); t && !t->text.empty())
                texts.emplace_back(t->text, kit::render::ink_box(*t, w, h));
        const auto find = [&](const std::string& s) -> const kit::render::text_box* {
            for (const auto& [t, b] : texts)
                if (t == s) return &b;
            return nullptr;
        };
        // Inside the block (or its cell), clear of the frame's lines.
        const auto inside = [&](const std::string& s, float lo, float hi) {
            const kit::render::text_box* b = find(s);
            ASSERT_NE(b, nullptr) << "\"" << s << "\" is drawn whole";
            EXPECT_GE(b->x1, px(lo) + 1.0) << s;
            EXPECT_LE(b->x2, px(hi) - 1.0) << s;
        };
        inside("Synthetic example, four-layer earth Line 10", W - 10.0f, W);
        inside("1D Smooth-Model Inversion", W - 10.0f, W);
        inside("In-Loop TEM dB/dt Data", W - 10.0f, W);
        inside("line10_inloop.m1d", W - 10.0f, W - 4.0f);
        inside("19/12/2026", W - 6.0f, W - 4.0f);
        // The colour bar: its frame, its labels and its titles.
        kit::render::text_box bar{1e9, 1e9, -1e9, -1e9};
        const auto take = [&](const kit::render::text_box& b) {
            bar = {std::min(bar.x1, b.x1), std::min(bar.y1, b.y1), std::max(bar.x2, b.x2), std::max(bar.y2, b.y2)};
        };
        for (const auto& [t, b] : texts)
            for (const char* s : {"1000", "100", "10", "1", "Resistivity", "ohm-m"})
                if (t == s && b.x1 > px(W - 4.5f)) take(b);  // not the axes' numbers
        for (const auto& it : drawn.items)
            if (const auto* r = std::get_if<kit::render::rect_item>(&it); r && r->f.pattern == 0) {
                const double x1 = r->r.x1 * w, x2 = r->r.x2 * w, y1 = (1 - r->r.y2) * h, y2 = (1 - r->r.y1) * h;
                if (std::fabs((x2 - x1) - (px(W - 1.5f) - px(W - 2.5f))) < 1.0 && x1 > px(W - 3.0f)) take({x1, y1, x2, y2});
            }
        ASSERT_LT(bar.x1, bar.x2) << "the colour bar is drawn";
        for (const std::string& g : gloss) {
            if (g.empty()) continue;
            const kit::render::text_box* b = find(g);
            ASSERT_NE(b, nullptr) << "\"" << g << "\" is drawn whole";
            EXPECT_FALSE(b->x1 < bar.x2 && bar.x1 < b->x2 && b->y1 < bar.y2 && bar.y1 < b->y2)
                << "\"" << g << "\" meets the colour bar";
        }
        shoot(0, "pantero_right_column_" + std::to_string(size.width()));
    }
}

}  // namespace

namespace {

// A 600-station line 10 m apart at 1:10000 across (its page on paper 74 cm
// wide, some 12 pixels to the centimetre in the window), at 1280 x 800 and
// at 1920 x 1080: every text as large as the dialogs' and clear of every
// other, the title block's texts inside the block and the others outside
// it, and nothing drawn over the colour bar.
TEST_F(QtPanteroLegible, LongLineRightColumnLegibleAndClear) {
    for (const QSize size : {QSize(850, 680), QSize(1147, 918)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        kit::WindowOpen(7, 0, 0, size.width(), size.height(), 0, "Pantero");
        title_block({"Transmitter Data:", "Length = 100 by 100 m", "Ramp Time = 20 usec", "Receiver Data:",
                     "Effective Area = 0.10E+3 m^2"},
                    "Synthetic example", "1:10000", "line600.m1d");
        S.plt_text.SLINENAME = "10";
        // The window at the size Pantero opens on that screen, and the page
        // laid out for it as it stands there.
        kit::qt::window_widget(0)->showNormal();
        kit::qt::window_widget(0)->resize(size);
        ASSERT_TRUE(settle([&] {
            const auto* c = kit::qt::canvas_of(0);
            return c && c->isVisible() && c->width() <= size.width() && c->height() <= size.height() &&
                   c->width() == kit::WInfoWindow(1) && c->height() == kit::WInfoWindow(2);
        }));
        make_section(600, 10.0f, 390.0f);
        S.plt_limits.FXSCALE = 10000.0f, S.plt_limits.FYSCALE = 1000.0f;
        ASSERT_TRUE(draw_page());
        expect_legible(0, "pantero_long_line_" + std::to_string(size.width()));
        auto* canvas = kit::qt::canvas_of(0);
        const int w = canvas->width(), h = canvas->height();
        const auto drawn = kit::render::fit_texts(kit::detail::window(0)->draw.list, w, h);
        // Page centimetres across to the canvas's pixels.
        const float ax1 = kit::InfoGraphics(kit::GraphicsAreaMinX), ax2 = kit::InfoGraphics(kit::GraphicsAreaMaxX);
        const float ux1 = kit::InfoGraphics(kit::GraphicsUnitMinX), W = kit::InfoGraphics(kit::GraphicsUnitMaxX);
        const auto px = [&](float x) { return (ax1 + (x - ux1) / (W - ux1) * (ax2 - ax1)) * static_cast<float>(w); };
        // The title block's frame (10 cm wide, the widest outline in the
        // right margin) and the colour bar's (1 cm wide, right of W - 3 cm).
        kit::render::text_box block{}, bar{};
        for (const auto& it : drawn.items)
            if (const auto* r = std::get_if<kit::render::rect_item>(&it); r && r->f.pattern == 0) {
                const kit::render::text_box b{r->r.x1 * w, (1 - r->r.y2) * h, r->r.x2 * w, (1 - r->r.y1) * h};
                if (std::fabs((b.x2 - b.x1) - (px(W) - px(W - 10.0f))) < 1.0 && b.y2 - b.y1 > block.y2 - block.y1) block = b;
                if (std::fabs((b.x2 - b.x1) - (px(W - 1.5f) - px(W - 2.5f))) < 1.0 && b.x1 > px(W - 3.0f)) bar = b;
            }
        ASSERT_LT(block.x1, block.x2) << "the title block is drawn";
        ASSERT_LT(bar.y1, bar.y2) << "the colour bar is drawn";
        const auto meets = [](const kit::render::text_box& a, const kit::render::text_box& b) {
            return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
        };
        std::vector<std::pair<std::string, kit::render::text_box>> texts;
        for (const auto& it : drawn.items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it); t && !t->text.empty())
                texts.emplace_back(t->text, kit::render::ink_box(*t, w, h));
        const std::vector<std::string> in_block = {"Synthetic example", "1D Smooth-Model Inversion", "In-Loop TEM dB/dt Data",
                                                   "AUTHOR", "DRAWN", "DATE", "SCALE", "REPORT", "Kelto", "19/12/2026",
                                                   "1:10000", "Job", "line600.m1d"};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& [s, b] = texts[i];
            EXPECT_FALSE(meets(b, bar)) << "\"" << s << "\" over the colour bar";
            const bool inside = b.x1 >= block.x1 && b.x2 <= block.x2 && b.y1 >= block.y1 && b.y2 <= block.y2;
            if (std::find(in_block.begin(), in_block.end(), s) != in_block.end()) EXPECT_TRUE(inside) << "\"" << s << "\"";
            else EXPECT_FALSE(meets(b, block)) << "\"" << s << "\" meets the title block";
            for (std::size_t j = 0; j < i; ++j) {
                const auto& [s2, b2] = texts[j];
                const bool again = s == s2 && b.x1 == b2.x1 && b.y1 == b2.y1;  // drawn anew
                EXPECT_FALSE(!again && meets(b, b2)) << "\"" << s << "\" over \"" << s2 << "\"";
            }
        }
        // The colour bar's labels (its decades from 0.5 to 2.5) are all there.
        for (const char* label : {"10", "100"}) {
            bool found = false;
            for (const auto& [s, b] : texts) found = found || (s == label && b.x1 >= bar.x2);
            EXPECT_TRUE(found) << "colour bar label " << label;
        }
    }
}

}  // namespace
