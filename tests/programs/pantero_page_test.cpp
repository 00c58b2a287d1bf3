// Pantero's section page as a user gets it, the program run whole in this
// process on the headless kit: the title block names the scale the section
// is drawn at however the scale was set, every text of the page stands
// clear of the colour bar and of the frames on paper and in every export,
// and a long line drawn small on a window keeps its colours readable.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "kit/render/display_list.h"
#include "kit/render/raster.h"
#include "kit/render/text_fit.h"
#include "sections/pantero.h"
#include "sections/reset_all.h"
#include "sections/scrn_plot.h"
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
        // The small-loop survey as the README takes it to a section: its
        // 250 Hz control file built by Kaspero and inverted.
        for (const char* ext : {".avg", ".mde", ".stn"})
            fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / (std::string("loop20_line5") + ext),
                          made_ / (std::string("loop20_line5") + ext));
        const int built = program_files::run_scripted(
            {std::string(TEM_BINARY_DIR) + "/programs/kaspero", "loop20_line5.avg"},
            "dialog 101 exit 1090\ndialog 111 exit 1090 1002=1\ndialog 108 exit 1090\ndialog 108 exit 1090\nidle\nmenu 40005\n",
            made_, made_ / "kaspero.script", made_ / "kaspero.record");
        ASSERT_EQ(built, 0);
        ASSERT_EQ(program_files::run_in("braxenol", {"loop20_line5_250Hz.ivx"}, made_), 0);
        // A line of 600 stations 20 m apart: a 10 ohm-m conductor under
        // part of it, in a 100 ohm-m earth.
        std::ofstream m(made_ / "line600.m1d");
        m << "Station,East,North,Zinv,ResInv\n\"a long line\"\n";
        for (int k = 0; k < 600; ++k)
            for (int q = 0; q < 25; ++q) {
                const double d = 400.0 * q / 24.0, top = 80.0 + 0.1 * k;
                const double r = k >= 180 && k <= 420 ? 100.0 / (1.0 + 9.0 * std::exp(-std::pow((d - top - 40.0) / 30.0, 2))) : 100.0;
                m << 20 * k << "," << 630000 + 20 * k << ",5200000," << 250.0 - d << "," << r << "\n";
            }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(made_, ec);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pantero_page.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        for (const char* f : {"line10_inloop.ivx", "line10_inloop.m1d", "loop20_line5_250Hz.ivx", "loop20_line5_250Hz.m1d",
                              "line600.m1d"})
            fs::copy_file(made_ / f, dir_ / f);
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
// Export Plot > WMF File, then E&xit, saving the settings changed since
// the load.
constexpr const char* kWmfThenExit = "idle\nmenu 40012\nidle\nmenu 40015\nbox yes\n";
// The same after a load that wrote the settings into the file: nothing is
// asked at E&xit.
constexpr const char* kSavedThenWmf = "box yes\nidle\nmenu 40012\nidle\nmenu 40015\n";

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
         std::string("dialog 101 exit 1053\ndialog 102 exit 1053\n") + kSavedThenWmf, "1:2000"},
        {"the limits dialog on loading", "",
         std::string("dialog 101 exit 1053 1015=2.000E+3\ndialog 102 exit 1053\n") + kSavedThenWmf, "1:2000"},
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

// The lines a section is drawn of, with the settings beside each: the
// README's main job (1:2000, and narrow at the default 1:10000), its
// small-loop survey (1:500) and a long line at 1:10000 whose gloss holds
// map coordinates in the millions.
struct example_line {
    const char* name;
    const char* model;
    std::string settings_file, settings;
};
std::vector<example_line> example_lines() {
    const fs::path examples = fs::path(TEM_SOURCE_DIR) / "examples";
    return {
        {"the survey line", "line10_inloop.m1d", "line10_inloop.mde",
         read(examples / "line10_inloop.mde") + "$PANTERO: XScale =   0.2000E+4   Horizontal scale  (plot X-axis)\n"
             "$PANTERO: YScale =   0.2000E+4   Vertical scale    (plot Y-axis)\n" + kElevations},
        {"the survey line at 1:10000", "line10_inloop.m1d", "line10_inloop.mde",
         read(examples / "line10_inloop.mde") + "$PANTERO: YScale =   0.2000E+4   Vertical scale    (plot Y-axis)\n" +
             kElevations},
        {"the small-loop survey", "loop20_line5_250Hz.m1d", "loop20_line5_250Hz.mde",
         read(examples / "loop20_line5.mde") + "$PANTERO: XScale = 500\n$PANTERO: YScale = 500\n$PANTERO: ElvMin = -60\n$PANTERO: ElvMax = 20\n$PANTERO: ElvInc = 10\n"},
        {"a long line", "line600.m1d", "line600.mde",
         "$ Job.Name = \"Long line\"\n$ Line.Name = \"600\"\n$PANTERO: YScale = 2000\n"
         "$PANTERO: TBGloss1 = Transmitter Data:\n$PANTERO: TBGloss2 = Length = 100 by 100 m\n"
         "$PANTERO: TBGloss3 = Centered on 630000 to 641980E, 5200000N\n$PANTERO: TBGloss4 = Ramp Time = 20 usec\n"
         "$PANTERO: TBGloss5 = Inversion Control Parameters: dpW=1, dzW=3, 24 layers to 400 m\n"},
    };
}

// A box in pixels, y downwards.
struct box {
    double x1, y1, x2, y2;
    bool meets(const box& b) const { return x1 < b.x2 && b.x1 < x2 && y1 < b.y2 && b.y1 < y2; }
};

// Every text of the page each export draws (the PNG picture, the metafile,
// the printer's PDF) and of the window Pantero opens on a 1280 x 800 and a
// 1920 x 1080 screen stands clear of the colour bar and of the other texts,
// and crosses no frame: not the page's, the section's, the title block's
// lines or its cells', nor the bar's. Texts are measured in the page's face
// (the one the picture and the metafile name; the PDF's Helvetica is
// narrower) at 150 pixels an inch on paper, at the window's pixels on a
// window, with a pixel to spare.
TEST_F(PanteroPage, EveryTextOfThePageClearsTheColourBarAndTheFrames) {
    const struct {
        const char* plot;
        int driver;
        const char* script;
        int width = 0, height = 0;  // a window's
    } surfaces[] = {{"png", kit::hardcopy_device_png, ""},
                    {"wmf", kit::hardcopy_device_wmf, ""},
                    {"printer", kit::hardcopy_device_printer, "box ok\n"},  // "Print the plot?"
                    {"window", 0, "", 850, 680},
                    {"window", 0, "", 1147, 918}};
    for (const auto& line : example_lines())
        for (const auto& e : surfaces) {
            SCOPED_TRACE(std::string(line.name) + ", " + e.plot + (e.width ? " " + std::to_string(e.width) : ""));
            std::ofstream(dir_ / line.settings_file) << line.settings;
            std::vector<render::text_item> texts;
            std::vector<render::rect_item> rects;
            int w = 0, h = 0;
            double cm = 0;
            if (e.width == 0) {
                ASSERT_EQ(run_here({line.model, "CNTVAR=RES", std::string("PLOT=") + e.plot}, e.script), 0);
                const kit::hardcopy_summary& page = kit::last_hardcopy();
                ASSERT_EQ(page.driver, e.driver);
                // The page (its frame the whole surface) as the picture draws
                // it, 150 pixels an inch; the printer's is scaled to its paper.
                cm = 150.0 / 2.54;
                const double k = cm * S.plt_limits.FXPLOT / page.width;
                w = static_cast<int>(std::lround(page.width * k)), h = static_cast<int>(std::lround(page.height * k));
                texts = page.texts, rects = page.rects;
            } else {
                ASSERT_EQ(run_here({line.model}, std::string(kLoaded) + "resize " + std::to_string(e.width) +
                                                                   " " + std::to_string(e.height) + "\nidle\nmenu 40015\n"),
                          0);
                // The window drawn again as the program left it.
                int32_t st = 0;
                scrn_plot::plt_set_windows(S, st);
                scrn_plot::plt_model_section(S, st);
                w = e.width, h = e.height, cm = S.scrn_plot.fPixPerCm;
                for (const auto& it : kit::window_display_list(0).items) {
                    if (const auto* t = std::get_if<render::text_item>(&it)) texts.push_back(*t);
                    if (const auto* r = std::get_if<render::rect_item>(&it)) rects.push_back(*r);
                }
            }
            const auto px = [&](const render::rect& r) { return box{r.x1 * w, (1 - r.y2) * h, r.x2 * w, (1 - r.y1) * h}; };
            std::vector<box> frames;
            for (const auto& r : rects)
                if (r.f.pattern == 0) frames.push_back(px(r.r));
            // The colour bar: its frame, 1 cm wide and 4 cm high.
            const box* bar = nullptr;
            for (const box& f : frames)
                if (std::fabs(f.x2 - f.x1 - cm) < 2 && std::fabs(f.y2 - f.y1 - 4 * cm) < 2) bar = &f;
            ASSERT_NE(bar, nullptr) << "the colour bar is drawn";
            std::vector<std::pair<std::string, box>> drawn;
            for (const auto& t : texts) {
                if (str_util::trim(t.text).empty()) continue;
                const kit::render::text_box ink = kit::render::ink_box(t, w, h);
                const box b{ink.x1 - 1, ink.y1 - 1, ink.x2 + 1, ink.y2 + 1};
                EXPECT_FALSE(b.meets(*bar)) << "\"" << t.text << "\" over the colour bar";
                // A frame's line is crossed by a text that spans it.
                for (const box& f : frames) {
                    const bool across = b.y1 < f.y2 && f.y1 < b.y2, down = b.x1 < f.x2 && f.x1 < b.x2;
                    const bool crossed = (across && ((b.x1 < f.x1 && f.x1 < b.x2) || (b.x1 < f.x2 && f.x2 < b.x2))) ||
                                         (down && ((b.y1 < f.y1 && f.y1 < b.y2) || (b.y1 < f.y2 && f.y2 < b.y2)));
                    EXPECT_FALSE(crossed) << "\"" << t.text << "\" at " << b.x1 / cm << "," << b.y1 / cm << " to " << b.x2 / cm << "," << b.y2 / cm << " on the frame from " << f.x1 / cm << "," << f.y1 / cm << " to "
                                          << f.x2 / cm << "," << f.y2 / cm << " cm";
                }
                for (const auto& [other, o] : drawn)
                    EXPECT_FALSE(b.meets(o)) << "\"" << t.text << "\" over \"" << other << "\"";
                drawn.emplace_back(t.text, b);
            }
            EXPECT_GT(drawn.size(), 20u);
        }
}

// A line of 600 stations on the window Pantero opens on a 1280 x 800
// screen (850 x 680 pixels), at the default horizontal scale 1:10000: the
// section is drawn small there, its cells under a pixel. Its colours read
// (the model's marks, the contour lines and the station labels thinned
// where they crowd): the conductor under the middle of the line shows in
// its colour, not as a black band, and the scale bar has a round length.
TEST_F(PanteroPage, ALongLineDrawnSmallOnAWindowKeepsItsColoursReadable) {
    std::ofstream(dir_ / "line600.mde") << "$ Job.Name = \"Long line\"\n$ Line.Name = \"600\"\n";
    const fs::path shot = dir_ / "window.png";
    ASSERT_EQ(run_here({"line600.m1d"}, std::string(kLoaded) + "resize 850 680\nidle\nscreenshot " + shot.string() +
                                            "\nidle\nmenu 40015\n"),
              0);
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(shot.string())));
    const int w = img.width(), h = img.height();
    // Page centimetres to the picture's pixels, as the page was laid out.
    const float ax1 = kit::InfoGraphics(kit::GraphicsAreaMinX), ax2 = kit::InfoGraphics(kit::GraphicsAreaMaxX);
    const float ay1 = kit::InfoGraphics(kit::GraphicsAreaMinY), ay2 = kit::InfoGraphics(kit::GraphicsAreaMaxY);
    const float W = kit::InfoGraphics(kit::GraphicsUnitMaxX), H = kit::InfoGraphics(kit::GraphicsUnitMaxY);
    const auto px = [&](double x) { return static_cast<int>((ax1 + x / W * (ax2 - ax1)) * w); };
    const auto py = [&](double y) { return static_cast<int>((1.0 - (ay1 + y / H * (ay2 - ay1))) * h); };
    // The section window, and in it the conductor: stations 4500 to 7500,
    // elevations 85 to 120 (plot units to page centimetres along the
    // section's limits).
    const auto& L = S.plt_limits;
    const double sx1 = scrn_plot::kMarginLeft, sx2 = sx1 + S.scrn_plot.fSectionW;
    const double sy1 = scrn_plot::kMarginBottom, sy2 = sy1 + S.scrn_plot.fSectionH;
    const auto xs = [&](double hpos) { return px(sx1 + (hpos - L.FHLEFT) / (L.FHRIGHT - L.FHLEFT) * (sx2 - sx1)); };
    const auto ys = [&](double e) { return py(sy1 + (e - L.FELVMIN) / (L.FELVMAX - L.FELVMIN) * (sy2 - sy1)); };
    struct count {
        int all = 0, dark = 0, conductor = 0;
    };
    const auto look = [&](int x1, int x2, int y1, int y2) {
        count c;
        for (int y = std::max(0, y1); y < std::min(h, y2); ++y)
            for (int x = std::max(0, x1); x < std::min(w, x2); ++x) {
                const QColor p = img.pixelColor(x, y);
                ++c.all;
                c.dark += p.lightness() < 60 ? 1 : 0;
                // 10 to 30 ohm-m: the yellows and yellow-greens of the colour scale.
                c.conductor += p.red() > 120 && p.green() > 180 && p.blue() < 80 ? 1 : 0;
            }
        return c;
    };
    const count section = look(px(sx1) + 3, px(sx2) - 3, py(sy2) + 3, py(sy1) - 3);
    const count band = look(xs(4500), xs(7500), ys(120), ys(85));
    ASSERT_GT(section.all, 1000);
    ASSERT_GT(band.all, 100);
    EXPECT_LT(section.dark, section.all / 10) << "marks and lines cover the section";
    EXPECT_LT(band.dark, band.all / 4) << "marks and lines cover the conductor";
    EXPECT_GT(band.conductor, 3 * band.all / 5) << "the conductor's colour shows";
    // The scale bars, on the window (the page drawn again as the program
    // left it) and on paper: 1, 2 or 5 times a power of ten.
    const auto round = [](const std::string& t) {
        if (t.size() < 3 || t.substr(t.size() - 2) != " m") return true;  // not a length
        const std::string v = t.substr(0, t.size() - 2);
        if (v.find_first_not_of("0123456789.") != std::string::npos) return true;
        const double d = std::stod(v), m = d / std::pow(10.0, std::floor(std::log10(d) + 1e-9));
        return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
    };
    int32_t st = 0;
    scrn_plot::plt_set_windows(S, st);
    scrn_plot::plt_model_section(S, st);
    int bars = 0;
    for (const auto& t : window_texts()) {
        bars += t.size() > 2 && t.substr(t.size() - 2) == " m" ? 1 : 0;
        EXPECT_TRUE(round(t)) << "the window's scale bar reads \"" << t << "\"";
    }
    EXPECT_EQ(bars, 1);
    ASSERT_EQ(run_here({"line600.m1d", "CNTVAR=RES", "PLOT=png"}, ""), 0);
    for (const auto& t : kit::last_hardcopy().texts) EXPECT_TRUE(round(t.text)) << "the page's scale bar reads \"" << t.text << "\"";
}

// Elevation ticks 50 m apart crowd on a small window, which then draws
// them 100 m apart: the interval the settings file gave stays the setting, shown by
// the limits dialog, and nothing is asked at E&xit.
TEST_F(PanteroPage, TicksAWindowThinsLeaveTheElevationIntervalAsSet) {
    std::ofstream(dir_ / "line10_inloop.mde") << kElevations;
    ASSERT_EQ(run_here({"line10_inloop.m1d"}, std::string(kLoaded) + "resize 420 320\nidle\nmenu 40019\n"
                                                  "dialog 101 exit 1054\nidle\nmenu 40015\n"),
              0);
    const auto dialogs = kit::script::records_of("dialog");
    ASSERT_FALSE(dialogs.empty());
    std::string shown;
    for (const auto& [id, text] : dialogs.back().values)
        if (id == 1023) shown = text;
    EXPECT_EQ(std::string(str_util::trim(shown)), "50.0");
    for (const auto& b : kit::script::records_of("box")) EXPECT_NE(b.flags, kit::box_yes_no_cancel) << b.text;
    // The window, drawn again as the program left it, labels its ticks 100 m
    // apart: none of -150, -50, 50, 150 and 250.
    int32_t st = 0;
    scrn_plot::plt_set_windows(S, st);
    scrn_plot::plt_model_section(S, st);
    const std::vector<std::string> texts = window_texts();
    EXPECT_TRUE(has(texts, "-100") && has(texts, "0"));
    for (const char* odd : {"-150", "-50", "50", "150", "250"}) EXPECT_FALSE(has(texts, odd)) << odd;
}

// The gloss of the Surfer script and of the Geosoft map's control file
// stands clear of the colour scale those programs draw (2 cm and 1.7 cm
// left of the page's right edge) and of the section's right axis (at most
// 10.5 cm left of that edge). Each line is measured in the suite's sans
// face, wider than the faces those programs draw in.
TEST_F(PanteroPage, TheExportScriptsGlossClearsTheColourScale) {
    render::ensure_gui();
    const auto width_cm = [](const std::string& text, double em_cm) {
        QFont f;
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
        f.setPixelSize(1000);
        return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(text)) / 1000.0 * em_cm;
    };
    // A quoted text: what stands between the first two double quotes.
    const auto quoted = [](const std::string& l) {
        const auto a = l.find('"'), b = l.find('"', a + 1);
        return a == std::string::npos || b == std::string::npos ? std::string() : l.substr(a + 1, b - a - 1);
    };
    for (const auto& line : example_lines()) {
        SCOPED_TRACE(line.name);
        std::ofstream(dir_ / line.settings_file) << line.settings;
        const std::string stem = std::string(line.model).substr(0, std::string(line.model).size() - 4) + "R";
        // Surfer: the gloss block's place and size, and its lines.
        ASSERT_EQ(run_here({line.model, "CNTVAR=RES", "PLOT=surfer"}, ""), 0);
        {
            std::istringstream bas(read(dir_ / (stem + ".bas")));
            double from = -1, points = -1;
            std::vector<std::string> gloss;
            bool in_gloss = false, after = false;
            for (std::string l; std::getline(bas, l);) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                if (l == " sTbGloss$ = _") {
                    in_gloss = true;
                    continue;
                }
                if (in_gloss) {
                    gloss.push_back(quoted(l));
                    in_gloss = l.size() > 2 && l.substr(l.size() - 2) == " _";
                }
                if (l == "' TB gloss") after = true;
                if (after && l.rfind(" xc#= fXPgMax# - ", 0) == 0) from = std::stod(l.substr(17));
                if (after && l.rfind("   .Font.Size = ", 0) == 0) {
                    points = std::stod(l.substr(16));
                    after = false;
                }
            }
            ASSERT_GT(from, 0);
            ASSERT_GT(points, 0);
            EXPECT_LE(from, 10.5);
            for (const std::string& g : gloss)
                EXPECT_GE(from - width_cm(g, points * 0.03528), 2.0 + 0.1) << "Surfer's gloss \"" << g << "\" at " << points << " points";
        }
        // Geosoft: each gloss line's text command and its size. Its set goes
        // to a folder of its own, its grid having the Surfer grid's name.
        fs::remove_all(dir_ / "geosoft");
        ASSERT_EQ(run_here({line.model, "CNTVAR=RES", "PLOT=geosoft"}, ""), 0);
        {
            std::istringstream con(read(dir_ / "geosoft" / (stem + ".con")));
            bool in_gloss = false;
            double from = 0;
            std::string text;
            int lines = 0;
            for (std::string l; std::getline(con, l);) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                if (l.rfind("cmnt ", 0) == 0) in_gloss = l == "cmnt \"Post gloss text\"";
                if (!in_gloss) continue;
                if (l.rfind("text ", 0) == 0) {
                    from = -std::stod(l.substr(7, 8));
                    text = quoted(l);
                } else if (l.rfind("     1,", 0) == 0) {
                    const double size = std::stod(l.substr(7));
                    EXPECT_LE(from, 10.5);
                    EXPECT_GE(from - width_cm(text, size), 1.7 + 0.1) << "Geosoft's gloss \"" << text << "\" at " << size << " cm";
                    ++lines;
                }
            }
            EXPECT_GT(lines, 2);
        }
    }
}

}  // namespace
