// The survey-line job (scripts/run-survey-line.sh) run as a user runs it,
// on the programs of this build: every step's files, the generator's bad
// windows skipped and its repeated readings merged in the reviewed data, the
// conductive layer of the example earth in the section picture and in the
// depth slices, and a failing step stopping the job with the program's
// message.
#include <gtest/gtest.h>

#include "../common/common_test_support.h"
#include "common/str_util.h"
#include "tests/programs/program_files.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) { return common_test::read_all(p.string()); }

// Runs the job with the programs of build folder `build` into `out`; its
// standard output and error go to out.txt beside `out`.
int run_job(const fs::path& build, const fs::path& out) {
    const std::string cmd = "env -u TEM_KIT_SCRIPT -u TEM_KIT_RECORD TEM_BUILD_DIR='" + build.string() + "' bash '" +
                            std::string(TEM_SOURCE_DIR) + "/scripts/run-survey-line.sh' --no-build '" + out.string() +
                            "' >'" + out.string() + ".txt' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SurveyLine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A folder of its own: CTest runs each test as its own process, in parallel.
        std::string tmpl = (fs::path(TEM_BINARY_DIR) / "survey_line_test.XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        out_ = root_ / "survey-line";
        status_ = run_job(TEM_BINARY_DIR, out_);
        text_ = read(out_.string() + ".txt");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(root_, ec);
    }
    static inline fs::path root_;
    static inline fs::path out_;
    static inline int status_ = -1;
    static inline std::string text_;
};

TEST_F(SurveyLine, EveryStepRunsAndWritesItsFiles) {
    ASSERT_EQ(status_, 0) << text_;
    for (const char* s : {"Step 1: Quola", "Step 1b: The example generator", "Step 2: Veltris", "Step 3: Kaspero",
                          "Step 4: Mirso", "Step 5: Pantero", "Step 6: Lumdra", "Survey line finished"})
        EXPECT_NE(text_.find(s), std::string::npos) << s << "\n" << text_;
    for (const char* f : {"line10_inloop_model.avg", "line10_inloop.mde", "line10_inloop.stn", "line10_inloop.ivx",
                          "line10_inloop.m1d", "line10_inloop.obs", "line10_inloopL.m1d", "line10_inloopL.obs",
                          "line10_inloopR.png", "line10_inloopR.bas", "line10_inloopR.grd", "line10_inloopR.lvl",
                          "geosoft/line10_inloopR.gxf", "geosoft/line10_inloopR.grd", "geosoft/line10_inloopR.mdf",
                          "geosoft/line10_inloopR.con", "geosoft/line10_inloopR.zon", "geosoft/line10_inloopRd.xyz",
                          "geosoft/line10_inloop.con", "line10_inloop.segy",
                          "slice_40m.csv", "slice_140m.csv", "slice_300m.csv"}) {
        EXPECT_GT(fs::exists(out_ / f) ? fs::file_size(out_ / f) : 0u, 0u) << f;
        // The files a user opens first are named at the end.
        if (std::string(f).find("slice") == 0 || std::string(f).find("R.png") != std::string::npos) {
            EXPECT_NE(text_.find((out_ / f).string()), std::string::npos) << f;
        }
    }
    // Every program ended through its own menu or its automatic export: none
    // was left waiting for answers its script did not give.
    for (const char* prog : {"quola", "tool_make_example", "veltris", "kaspero", "mirso", "pantero", "lumdra"}) {
        const std::string err = read(out_ / "logs" / (std::string(prog) + ".stderr"));
        EXPECT_EQ(err.find("no more input"), std::string::npos) << prog << ": " << err;
        EXPECT_EQ(err.find("script error"), std::string::npos) << prog << ": " << err;
    }
    // A clean run leaves no error files (Pantero finds its options beside
    // it), and logs/ keeps only what a program printed. Mirso's forward
    // model may warn of noise in its late windows: a warning, not an error.
    for (const char* prog : {"quola", "veltris", "kaspero", "braxenol", "pantero", "lumdra"})
        EXPECT_FALSE(fs::exists(out_ / (std::string(prog) + ".err"))) << read(out_ / (std::string(prog) + ".err"));
    {
        std::istringstream err(fs::exists(out_ / "mirso.err") ? read(out_ / "mirso.err") : std::string());
        for (std::string line; std::getline(err, line);) {
            if (line.find_first_not_of(' ') == std::string::npos || line.find("mirso v") != std::string::npos) continue;
            EXPECT_NE(line.find("WARNING"), std::string::npos) << line;
        }
    }
    for (const auto& e : fs::directory_iterator(out_ / "logs")) EXPECT_GT(fs::file_size(e.path()), 0u) << e.path();
    EXPECT_NE(text_.find((out_ / "<program>.log").string()), std::string::npos) << text_;
    // Veltris saved the reviewed data and kept the first version beside
    // them: what the generator made of Quola's data.
    const fs::path again = root_ / "again.avg";
    const std::string cmd = std::string(TEM_BINARY_DIR) + "/tools/tool_make_example --line '" +
                            (out_ / "line10_inloop_model.avg").string() + "' '" + again.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(read(out_ / "line10_inloop.$.avg"), read(again));
    EXPECT_NE(read(out_ / "line10_inloop.avg"), read(out_ / "line10_inloop.$.avg"));
}

// One transient of an .avg file: values, errors in percent, skip flags.
struct reading {
    std::vector<double> value, pct;
    std::vector<bool> skipped;  // weight 0
};

// The transients of an .avg file by receiver station, in file order, read
// from the text by column label.
std::map<double, std::vector<reading>> readings_of(const fs::path& file) {
    std::map<double, std::vector<reading>> out;
    std::map<std::string, std::size_t> col;
    double stn = 0;
    reading* r = nullptr;
    for (const std::string& line : program_files::lines_of(file)) {
        const auto f = program_files::split(line);
        if (line.rfind("$Rx.VkrStn=", 0) == 0) {
            stn = std::stod(line.substr(11));
        } else if (line.rfind("TWin.Index", 0) == 0) {
            col.clear();
            for (std::size_t k = 0; k < f.size(); ++k) col[std::string(str_util::trim(f[k]))] = k;
            out[stn].emplace_back();
            r = &out[stn].back();
        } else if (r && f.size() >= col.size() && !line.empty() && line[0] != '$' && line[0] != '\\' &&
                   line.find_first_not_of(' ') != std::string::npos) {
            r->value.push_back(std::stod(f[col.at("dBdt.Mag")]));
            r->pct.push_back(std::stod(f[col.at("dBdt.%Err")]));
            r->skipped.push_back(std::stod(f[col.at("dBdt.Wgt")]) == 0.0);
        }
    }
    return out;
}

TEST_F(SurveyLine, TheReviewSkipsTheBadWindowsAndMergesTheRepeats) {
    ASSERT_EQ(status_, 0) << text_;
    // The generator's line (examples/README.md): stations 100 and 300 read
    // twice, 200 three times; the last two windows at 300 in the noise, a
    // sferic in window 14 of the second reading at 200 and a negative
    // window 17 in the second reading at 100.
    const auto field = readings_of(out_ / "line10_inloop.$.avg");
    ASSERT_EQ(field.size(), 3u);
    ASSERT_EQ(field.at(100).size(), 2u);
    ASSERT_EQ(field.at(200).size(), 3u);
    ASSERT_EQ(field.at(300).size(), 2u);
    const auto& f100 = field.at(100);
    const auto& f200 = field.at(200);
    ASSERT_EQ(f100[0].value.size(), 20u);
    EXPECT_LT(f100[1].value[16], 0.0f);
    EXPECT_GT(f200[1].value[13], 3.0f * f200[0].value[13]);
    for (const auto& r : field.at(300)) {
        for (std::size_t w = 18; w < 20; ++w) EXPECT_GT(r.pct[w], 50.0) << w;
    }

    // Veltris' saved file: one sounding per station, the windows of 300 that
    // no reading measured skipped, the others kept.
    const auto saved = readings_of(out_ / "line10_inloop.avg");
    ASSERT_EQ(saved.size(), 3u);
    for (const auto& [stn, rs] : saved) {
        ASSERT_EQ(rs.size(), 1u) << stn;
        ASSERT_EQ(rs[0].value.size(), 20u) << stn;
        for (std::size_t w = 0; w < 20; ++w)
            EXPECT_EQ(rs[0].skipped[w], stn == 300.0 && w >= 18) << "station " << stn << " window " << w + 1;
    }
    // Each kept window is the mean of the readings, leaving out a bad one
    // from its bad window on (auto skip drops the rest of a transient after
    // a negative value or a rise).
    const auto mean_of = [&](double stn, std::size_t w, int left_out) {
        double sum = 0;
        int n = 0;
        const auto& rs = field.at(stn);
        for (int k = 0; k < static_cast<int>(rs.size()); ++k) {
            if (k == left_out) continue;
            sum += rs[static_cast<std::size_t>(k)].value[w];
            ++n;
        }
        return sum / n;
    };
    for (std::size_t w = 0; w < 20; ++w) {
        const double m100 = mean_of(100, w, w >= 16 ? 1 : -1);
        const double m200 = mean_of(200, w, w >= 13 ? 1 : -1);
        EXPECT_NEAR(saved.at(100)[0].value[w], m100, 2e-3 * std::fabs(m100)) << "station 100 window " << w + 1;
        EXPECT_NEAR(saved.at(200)[0].value[w], m200, 2e-3 * std::fabs(m200)) << "station 200 window " << w + 1;
        if (w < 18) {
            const double m300 = mean_of(300, w, -1);
            EXPECT_NEAR(saved.at(300)[0].value[w], m300, 2e-3 * std::fabs(m300)) << "station 300 window " << w + 1;
        }
        // A window only one reading measured keeps that reading's error.
        if (w >= 16) {
            EXPECT_EQ(saved.at(100)[0].pct[w], field.at(100)[0].pct[w]) << "station 100 window " << w + 1;
        }
    }
}

// Hue (degrees) of the most common colour in a box of the picture, leaving
// out the black contour lines, white and grey.
int hue_at(const QImage& img, int x, int y) {
    std::vector<int> hues;
    for (int dx = -6; dx <= 6; ++dx)
        for (int dy = -6; dy <= 6; ++dy) {
            const QColor c = img.pixelColor(x + dx, y + dy);
            if (c.hsvSaturation() > 100 && c.value() > 100) hues.push_back(c.hsvHue());
        }
    if (hues.size() < 50) return -1;
    std::nth_element(hues.begin(), hues.begin() + static_cast<long>(hues.size() / 2), hues.end());
    return hues[hues.size() / 2];
}

TEST_F(SurveyLine, TheSectionShowsTheConductorAtItsDepth) {
    ASSERT_EQ(status_, 0) << text_;
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString((out_ / "line10_inloopR.png").string())));
    // The section settings of the job (examples/scripts/pantero-section.mde):
    // 1:2000 both ways, elevations -150 to 300 from 2 cm above the foot of a
    // 27 cm page at 150 pixels per inch; the ground is at elevation 250.
    constexpr double kPx = 59.05512, kH = 27.0;
    ASSERT_EQ(img.height(), static_cast<int>(std::lround(kH * kPx)));
    const auto y_of_depth = [&](double depth) {
        const double ycm = 2.0 + (250.0 - depth + 150.0) * 22.5 / 450.0;
        return static_cast<int>(std::floor((kH - ycm) * kPx));
    };
    const int x = static_cast<int>(std::floor(8.2 * kPx));  // between stations 100 and 200
    // The colour table runs from red (1 ohm-m) through yellow and green to
    // blue (1000 ohm-m): a lower resistivity has a smaller hue. The 10 ohm-m
    // layer from 80 to 200 m lies under 100 ohm-m cover, above the rest.
    const int cover = hue_at(img, x, y_of_depth(25));
    const int layer = hue_at(img, x, y_of_depth(150));
    const int below = hue_at(img, x, y_of_depth(350));
    ASSERT_GT(layer, 0);
    EXPECT_LT(layer, 90) << "yellow to yellow-green in the conductor";
    EXPECT_GT(cover, layer + 40) << "cover " << cover << ", layer " << layer;
    EXPECT_GT(below, layer + 30) << "below " << below << ", layer " << layer;
}

// The section picture against the files exported beside it: the blanking
// polygon (.bln) and the grid (.grd) of the same section.
struct section_files {
    std::vector<std::pair<double, double>> bln;  // polygon vertices, plot units
    int nx = 0, ny = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::vector<float> grid;  // row by row from the bottom, 1.70141e38 blank
    double pmin = 1e30, pmax = -1e30;  // log10 of the pixels' resistivities
    std::vector<double> levels;        // log10 of the level file's levels
};

section_files read_section_files(const fs::path& stem) {
    section_files f;
    std::istringstream bln(read(stem.string() + ".bln"));
    std::string l;
    std::getline(bln, l);
    while (std::getline(bln, l)) {
        const auto c = l.find(',');
        if (c != std::string::npos) f.bln.emplace_back(std::stod(l.substr(0, c)), std::stod(l.substr(c + 1)));
    }
    const std::string g = read(stem.string() + ".grd");
    if (g.size() >= 56 && g.compare(0, 4, "DSBB") == 0) {
        int16_t n[2];
        double d[6];
        std::memcpy(n, g.data() + 4, 4);
        std::memcpy(d, g.data() + 8, 48);
        f.nx = n[0], f.ny = n[1], f.x0 = d[0], f.x1 = d[1], f.y0 = d[2], f.y1 = d[3];
        f.grid.resize(static_cast<std::size_t>(f.nx) * static_cast<std::size_t>(f.ny));
        if (g.size() == 56 + 4 * f.grid.size()) std::memcpy(f.grid.data(), g.data() + 56, 4 * f.grid.size());
    }
    std::istringstream csv(read(stem.string() + ".csv"));
    std::getline(csv, l);
    while (std::getline(csv, l)) {
        std::vector<std::string> v;
        std::stringstream ls(l);
        for (std::string x; std::getline(ls, x, ',');) v.push_back(x);
        if (v.size() < 5) continue;
        f.pmin = std::min(f.pmin, std::stod(v[4]));
        f.pmax = std::max(f.pmax, std::stod(v[4]));
    }
    std::istringstream lvl(read(stem.string() + ".lvl"));
    std::getline(lvl, l);
    std::getline(lvl, l);
    while (std::getline(lvl, l))
        if (l.find("\"Solid\" 2") != std::string::npos) f.levels.push_back(std::log10(std::stod(l.substr(0, 10))));
    return f;
}

// Even-odd containment in a polygon, and the distance to its nearest edge.
bool inside(const std::vector<std::pair<double, double>>& p, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}
double edge_distance(const std::vector<std::pair<double, double>>& p, double x, double y) {
    double best = 1e30;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const auto [ax, ay] = p[i - 1];
        const auto [bx, by] = p[i];
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

TEST_F(SurveyLine, TheSectionPictureAgreesWithItsBlankingAndDrawsItsContoursWhole) {
    ASSERT_EQ(status_, 0) << text_;
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString((out_ / "line10_inloopR.png").string())));
    const section_files f = read_section_files(out_ / "line10_inloopR");
    ASSERT_GE(f.bln.size(), 5u);
    ASSERT_GT(f.nx, 1);
    ASSERT_GT(f.levels.size(), 3u);
    ASSERT_LT(f.pmin, f.pmax);
    // The page of the job's settings: 1:2000 both ways (0.05 cm a metre),
    // the section window from 1.5 cm right of the page's left edge and 2 cm
    // above its foot, plot positions from the grid's left edge and
    // elevations from -150, at 150 pixels per inch.
    constexpr double kPx = 59.05512, kH = 27.0;
    const auto px = [&](double x) { return (1.5 + (x - f.x0) * 0.05) * kPx; };
    const auto py = [&](double y) { return (kH - 2.0 - (y + 150.0) * 0.05) * kPx; };
    const auto plot_x = [&](double p) { return f.x0 + (p / kPx - 1.5) / 0.05; };
    const auto plot_y = [&](double p) { return (kH - 2.0 - p / kPx) / 0.05 - 150.0; };
    const auto coloured = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return c.hsvSaturation() > 60 && c.value() > 60;
    };
    const auto white = [&](int x, int y) { return img.pixelColor(x, y).lightness() > 250; };

    // Where the blanking polygon lies the picture has no colour (white, or
    // the black of the posts and the ground line); elsewhere in the window
    // it is filled. Points within 3 pixels of the outline are left out.
    int blank = 0, filled = 0;
    const int left = static_cast<int>(std::ceil(px(f.x0))) + 3, right = static_cast<int>(px(f.x1)) - 3;
    const int top = static_cast<int>(std::ceil(py(300.0))) + 3, bottom = static_cast<int>(py(-150.0)) - 3;
    for (int y = top; y <= bottom; y += 3)
        for (int x = left; x <= right; x += 3) {
            const double X = plot_x(x + 0.5), Y = plot_y(y + 0.5);
            if (edge_distance(f.bln, X, Y) * 0.05 * kPx < 3.0) continue;
            if (inside(f.bln, X, Y)) {
                ++blank;
                EXPECT_FALSE(coloured(x, y)) << "colour in the blanking at " << X << ", " << Y;
            } else {
                ++filled;
                EXPECT_FALSE(white(x, y)) << "no colour in the model at " << X << ", " << Y;
            }
        }
    EXPECT_GT(blank, 1000);
    EXPECT_GT(filled, 10000);
    // The ground is at 250: colour stops at it, a pixel above it is white
    // (between the stations' posts).
    const int xm = static_cast<int>(px(150.0));
    EXPECT_TRUE(white(xm, static_cast<int>(py(250.0)) - 2));
    EXPECT_TRUE(coloured(xm, static_cast<int>(py(250.0)) + 2));

    // Contours are whole: a level of the level file between the pixels'
    // extremes that the grid crosses between two rows of a column has its
    // line at every such crossing (the line crosses the column where the
    // grid's values do, linearly), or, where the section is too steep for
    // it everywhere, at none. The 7.94 ohm-m level, whose lower branch once
    // stopped at station 249, is drawn across the section.
    const double dx = (f.x1 - f.x0) / (f.nx - 1), dy = (f.y1 - f.y0) / (f.ny - 1);
    std::map<int, std::pair<int, int>> by_level;  // level (0.01 log10 units): drawn, missing
    for (int i = 0; i < f.nx; ++i)
        for (int j = 0; j + 1 < f.ny; ++j) {
            const float a = f.grid[static_cast<std::size_t>(j * f.nx + i)];
            const float b = f.grid[static_cast<std::size_t>((j + 1) * f.nx + i)];
            if (!(a < 1e30f && b < 1e30f)) continue;
            const double la = std::log10(a), lb = std::log10(b);
            for (double L : f.levels) {
                if (!(L > f.pmin + 1e-3 && L < f.pmax - 1e-3)) continue;
                if ((la < L) == (lb < L)) continue;
                const double X = f.x0 + i * dx, Y = f.y0 + (j + (L - la) / (lb - la)) * dy;
                if (inside(f.bln, X, Y) || edge_distance(f.bln, X, Y) * 0.05 * kPx < 4.0) continue;
                if (X <= f.x0 || X >= f.x1) continue;
                bool dark = false;
                for (int ox = -2; ox <= 2; ++ox)
                    for (int oy = -2; oy <= 2; ++oy)
                        dark = dark ||
                               img.pixelColor(static_cast<int>(px(X)) + ox, static_cast<int>(py(Y)) + oy).value() < 90;
                auto& n = by_level[static_cast<int>(std::lround(L * 100))];
                (dark ? n.first : n.second) += 1;
            }
        }
    int drawn = 0;
    for (const auto& [level, n] : by_level) {
        EXPECT_TRUE(n.first == 0 || n.second == 0)
            << std::pow(10.0, level / 100.0) << " ohm-m: drawn at " << n.first << " crossings, missing at " << n.second;
        if (n.first > 0) ++drawn;
    }
    EXPECT_GE(drawn, 8);
    ASSERT_TRUE(by_level.count(90));
    EXPECT_GT(by_level[90].first, 30);
    EXPECT_EQ(by_level[90].second, 0);
}

// The line's SEG-Y as an interpretation tool opens it: segyio with its
// defaults finds one line of ordered traces, and the text header says what
// the samples are and what stands where there is no model.
TEST_F(SurveyLine, TheSegyOpensWithItsGeometryAndNamesItsSamples) {
    ASSERT_EQ(status_, 0) << text_;
    const fs::path dump = root_ / "segy.txt";
    const std::string cmd = "/usr/bin/python3 '" + std::string(TEM_SOURCE_DIR) + "/tests/sections/segy_dump.py' '" +
                            (out_ / "line10_inloop.segy").string() + "' > '" + dump.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 3) GTEST_SKIP() << "segyio's Python module is not installed";
    ASSERT_EQ(WEXITSTATUS(rc), 0) << read(dump);
    const std::string d = read(dump);
    EXPECT_NE(d.find("DEFAULT_OPEN ok ilines=10 xlines="), std::string::npos) << d;
    EXPECT_NE(d.find("TEXT|C 34Samples: log10 of Resistivity (ohm-m), by depth below the surface"), std::string::npos);
    EXPECT_NE(d.find("TEXT|C 36Blank samples (no model there): -1.0E+32"), std::string::npos);
    EXPECT_EQ(d.find("USA"), std::string::npos);
    // The models end 330 to 390 m below the surface, the traces reach the
    // depth of the whole section (460 m): every trace ends blank.
    std::istringstream in(d);
    int traces = 0, blank_ends = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("TRACE ", 0) != 0) continue;
        ++traces;
        blank_ends += l.size() > 40 && l.find("-100000003318135351409612647563264.0000", l.size() - 40) != std::string::npos;
    }
    EXPECT_GT(traces, 100);
    EXPECT_EQ(blank_ends, traces);
}

// Resistivities of a slice file, by station.
std::vector<double> slice_res(const fs::path& p) {
    std::vector<double> out;
    std::istringstream in(read(p));
    std::string l;
    std::getline(in, l);  // labels
    while (std::getline(in, l)) {
        std::vector<std::string> f;
        std::stringstream ls(l);
        for (std::string s; std::getline(ls, s, ',');) f.push_back(s);
        if (f.size() >= 7) out.push_back(std::stod(f[6]));
    }
    return out;
}

TEST_F(SurveyLine, TheSlicesOfTheLayeredModelsRecoverTheEarthTheDataResolve) {
    ASSERT_EQ(status_, 0) << text_;
    // The earth of examples/line10_inloop_model.in: 100 ohm-m to 80 m,
    // 10 ohm-m to 200 m; the resistor below is seen only in part. The late
    // windows of station 100 were measured by one reading only (the other
    // is skipped there) and keep its 3 % error, so the conductor's base is
    // held less tightly there than under the averaged stations.
    const auto top = slice_res(out_ / "slice_40m.csv");
    const auto mid = slice_res(out_ / "slice_140m.csv");
    ASSERT_EQ(top.size(), 3u);
    ASSERT_EQ(mid.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::log10(top[i]), 2.0, std::log10(1.25)) << i;
        EXPECT_NEAR(std::log10(mid[i]), 1.0, std::log10(1.6)) << i;
        EXPECT_LT(mid[i], top[i] / 5.0) << i;
    }
    EXPECT_EQ(slice_res(out_ / "slice_300m.csv").size(), 3u);
}

// A scratch folder with a build folder of this build's programs but one,
// whose place is left for a stand-in.
fs::path build_but(const std::string& name, const std::string& missing) {
    std::string tmpl = (fs::temp_directory_path() / (name + ".XXXXXX")).string();
    const fs::path root = mkdtemp(tmpl.data());
    fs::create_directories(root / "build" / "programs");
    for (const char* p : {"quola", "veltris", "kaspero", "braxenol", "mirso", "pantero", "lumdra"})
        if (p != missing) fs::create_symlink(fs::path(TEM_BINARY_DIR) / "programs" / p, root / "build" / "programs" / p);
    fs::create_directories(root / "build" / "tools");
    fs::create_symlink(fs::path(TEM_BINARY_DIR) / "tools" / "tool_make_example",
                       root / "build" / "tools" / "tool_make_example");
    return root;
}

TEST(SurveyLineFailure, AFailingStepStopsTheJobWithTheProgramsMessage) {
    // This build's programs, but a Kaspero that cannot read the data.
    const fs::path root = build_but("survey_line_fail", "kaspero");
    const fs::path fake = root / "build" / "programs" / "kaspero";
    std::ofstream(fake) << "#!/bin/sh\necho 'ERROR: cannot read the averaged data' > kaspero.err\n"
                           "echo 'kaspero: the data file is damaged' >&2\nexit 7\n";
    fs::permissions(fake, fs::perms::owner_all);
    EXPECT_EQ(run_job(root / "build", root / "out"), 7);
    const std::string text = read(root.string() + "/out.txt");
    EXPECT_NE(text.find("Step 3 (Kaspero"), std::string::npos) << text;
    EXPECT_NE(text.find("kaspero: the data file is damaged"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: cannot read the averaged data"), std::string::npos) << text;
    EXPECT_EQ(text.find("Step 4"), std::string::npos) << text;
    EXPECT_EQ(text.find("finished"), std::string::npos) << text;
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(SurveyLineFailure, MirsoWarningsAreShownAndItsStatusDecides) {
    // This build's programs, Mirso wrapped so that it adds a warning to its
    // error file and ends with the status given.
    struct Case {
        int status;
        int job;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.status);
        const fs::path root = build_but("survey_line_warn", "mirso");
        const fs::path wrapper = root / "build" / "programs" / "mirso";
        std::ofstream(wrapper) << "#!/bin/sh\n'" << TEM_BINARY_DIR << "/programs/mirso' \"$@\" || exit $?\n"
                               << "printf ' mirso v1.00a\\n \\n PYLFWD.WARNING: Noise detected in late time "
                                  "transient calculation.\\n' >> mirso.err\nexit "
                               << c.status << "\n";
        fs::permissions(wrapper, fs::perms::owner_all);
        EXPECT_EQ(run_job(root / "build", root / "out"), c.job);
        const std::string text = read(root.string() + "/out.txt");
        EXPECT_NE(text.find("PYLFWD.WARNING: Noise detected in late time transient calculation."), std::string::npos)
            << text;
        if (c.job == 0) {
            EXPECT_NE(text.find("mirso succeeded with these warnings"), std::string::npos) << text;
            EXPECT_NE(text.find("Survey line finished"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("Step 4 (Mirso"), std::string::npos) << text;
            EXPECT_NE(text.find("mirso ended with status 3"), std::string::npos) << text;
            EXPECT_EQ(text.find("Step 5"), std::string::npos) << text;
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
}

}  // namespace
