// Pantero draws the bundled example's section without a display: the PNG
// read back by Qt's decoder at known places of the page (colour bar, the
// band colour inside a layer, the topographic line), the metafile walked
// record by record.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

int run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd) {
    return program_files::run_in(program, args, cwd);
}

// The five-point colour table (blue, cyan, green, yellow, red), linear between points.
QColor table_colour(double p) {
    const double P[5] = {0, 25, 50, 75, 100};
    const int R[5] = {0, 0, 0, 255, 255}, G[5] = {0, 255, 255, 255, 0}, B[5] = {255, 255, 0, 0, 0};
    int k = 1;
    while (k < 4 && p > P[k]) ++k;
    const double t = (p - P[k - 1]) / (P[k] - P[k - 1]);
    auto mix = [&](const int* c) { return static_cast<int>(std::lround(c[k - 1] + t * (c[k] - c[k - 1]))); };
    return QColor(mix(R), mix(G), mix(B));
}

bool near(const QColor& a, const QColor& b, int tol = 2) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

class PanteroSection : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pantero_section.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", dir_ / "line10_inloop.ivx");
        ASSERT_EQ(run("braxenol", {(dir_ / "line10_inloop.ivx").string()}, dir_), 0);
        // Settings beside the model: 1:2000 both ways, elevations -150..300.
        const std::string mde =
            "$PANTERO: XScale =   0.2000E+4   Horizontal scale  (plot X-axis)\n"
            "$PANTERO: YScale =   0.2000E+4   Vertical scale    (plot Y-axis)\n"
            "$PANTERO: ElvMin   =-150.0   Minimum elevation (plot Y-axis)\n"
            "$PANTERO: ElvMax   = 300.0   Maximum elevation (plot Y-axis)\n"
            "$PANTERO: ElvInc   = 50.0   Elevation tick interval\n";
        std::ofstream(dir_ / "line10_inloop.mde") << mde;
        std::ofstream(dir_ / "topo.mde") << mde;
        // The same model with station 200 raised by 40.
        std::istringstream in(read(dir_ / "line10_inloop.m1d"));
        std::ofstream topo(dir_ / "topo.m1d");
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> f;
            std::stringstream ls(l);
            for (std::string x; std::getline(ls, x, ',');) f.push_back(x);
            if (f.size() > 6 && f[0] == "200") {
                f[5] = std::to_string(std::stod(f[5]) + 40.0);
                l.clear();
                for (std::size_t k = 0; k < f.size(); ++k) l += (k ? "," : "") + f[k];
            }
            topo << l << "\n";
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Page of 26.5 x 27 cm (14 cm of margins beside a 12.5 cm window of
    // 250 m at 1:2000; 4.5 cm beside 22.5 cm of 450 m) at 150 pixels per inch.
    static constexpr double kPx = 59.05512, kW = 26.5, kH = 27.0;
    static int px(double xcm) { return static_cast<int>(std::floor(xcm * kPx)); }
    static int py(double ycm) { return static_cast<int>(std::floor((kH - ycm) * kPx)); }
    static double ycm_of(double elevation) { return 2.0 + (elevation + 150.0) * 22.5 / 450.0; }
    // log10 resistivity of the example's station at an elevation, linear between pixels.
    double log_rho(int station, double e) const {
        std::istringstream in(read(dir_ / "line10_inloop.m1d"));
        std::vector<std::pair<double, double>> col;
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> f;
            std::stringstream ls(l);
            for (std::string x; std::getline(ls, x, ',');) f.push_back(x);
            if (f.size() > 6 && f[0] == std::to_string(station)) col.push_back({std::stod(f[5]), std::log10(std::stod(f[6]))});
        }
        for (std::size_t k = 1; k < col.size(); ++k) {
            if (col[k].first <= e && e <= col[k - 1].first) {
                const double t = (e - col[k].first) / (col[k - 1].first - col[k].first);
                return col[k].second + t * (col[k - 1].second - col[k].second);
            }
        }
        return NAN;
    }
    fs::path dir_;
};

TEST_F(PanteroSection, PngHoldsTheColourBarTheLayerColourAndTheTopography) {
    ASSERT_EQ(run("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=png"}, dir_), 0);
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString((dir_ / "line10_inloopR.png").string())));
    EXPECT_EQ(img.width(), static_cast<int>(std::lround(kW * kPx)));
    EXPECT_EQ(img.height(), static_cast<int>(std::lround(kH * kPx)));
    EXPECT_NEAR(img.dotsPerMeterX(), 5906, 1);
    // Colour bar from 10.7 to 14.7 cm at x 24..25 (a page over 19 cm high),
    // log10 colours 0..3 in steps of 0.1, reversed: the lowest box is the
    // top of the table, the highest 2.9 of 3.
    EXPECT_TRUE(near(img.pixelColor(px(24.5), py(10.75)), table_colour(100.0)));
    EXPECT_TRUE(near(img.pixelColor(px(24.5), py(14.65)), table_colour(100.0 - 100.0 * 2.9 / 3.0)));
    // Black frame of the bar.
    EXPECT_EQ(img.pixelColor(px(24.0), py(12.7)).lightness(), 0);

    // Inside a layer: an elevation at which the three soundings lie in one
    // band of 0.1 decades, away from its edges, has that band's colour.
    double e = NAN, band = NAN;
    for (double c = -120; c <= 100 && std::isnan(e); c += 5) {
        const double a = log_rho(100, c), b = log_rho(200, c), d = log_rho(300, c);
        const double k = std::floor(b / 0.1);
        bool same = true;
        for (double v : {a, b, d}) same = same && std::floor(v / 0.1) == k && v - k * 0.1 > 0.02 && (k + 1) * 0.1 - v > 0.02;
        if (same) e = c, band = k * 0.1;
    }
    ASSERT_FALSE(std::isnan(e));
    const QColor want = table_colour(100.0 - 100.0 * band / 3.0);
    int hits = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) hits += near(img.pixelColor(px(8.2) + dx, py(ycm_of(e)) + dy), want) ? 1 : 0;
    EXPECT_GE(hits, 40) << "elevation " << e << " band " << band;

    // Flat ground: no topographic line, the rows above the surface (250) blank.
    EXPECT_EQ(img.pixelColor(px(8.2), py(ycm_of(280))), QColor(Qt::white));

    // Station 200 raised by 40: a black line from (200, 290) toward (300, 250)
    // passes 10 m right of it at 286 (the fill reaches a row above the ground).
    ASSERT_EQ(run("pantero", {"topo.m1d", "CNTVAR=RES", "PLOT=png"}, dir_), 0);
    QImage topo;
    ASSERT_TRUE(topo.load(QString::fromStdString((dir_ / "topoR.png").string())));
    const int x = px(7.75 + 0.5);
    int first = -1;
    for (int y = py(24.4); y < py(20.0); ++y) {
        if (topo.pixelColor(x, y).lightness() < 80) {
            first = y;
            break;
        }
    }
    EXPECT_NEAR(first, py(ycm_of(286.0)), 2);
    EXPECT_EQ(topo.pixelColor(x, py(24.4)), QColor(Qt::white));
}

// Little-endian fields of the metafile.
uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t u32(const std::string& b, std::size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }

TEST_F(PanteroSection, MetafileParsesRecordByRecord) {
    ASSERT_EQ(run("pantero", {"topo.m1d", "CNTVAR=RES", "PLOT=wmf"}, dir_), 0);
    EXPECT_NE(read(dir_ / "pantero.log").find("Saving  27.00 by 26.50 cm plot in file topoR.wmf"), std::string::npos);
    const std::string b = read(dir_ / "topoR.wmf");
    ASSERT_GT(b.size(), 40u);
    // Placeable header: key, frame of the page at 28.34646 units per cm.
    EXPECT_EQ(u32(b, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(b, 10), std::lround(kW * 28.34646));
    EXPECT_EQ(u16(b, 12), std::lround(kH * 28.34646));
    uint16_t sum = 0;
    for (std::size_t k = 0; k < 20; k += 2) sum ^= u16(b, k);
    EXPECT_EQ(u16(b, 20), sum);
    // Metafile header: type, 9 words, version 3.0, size in words.
    const std::size_t h = 22;
    EXPECT_EQ(u16(b, h + 2), 9);
    EXPECT_EQ(u16(b, h + 4), 0x0300);
    EXPECT_EQ(u32(b, h + 6) * 2, b.size() - 22);
    const uint32_t largest = u32(b, h + 12);
    std::map<uint16_t, int> count;
    std::size_t at = h + 18;
    uint32_t biggest = 0;
    bool eof = false;
    while (at + 6 <= b.size()) {
        const uint32_t words = u32(b, at);
        const uint16_t fn = u16(b, at + 4);
        ASSERT_GE(words, 3u) << at;
        ASSERT_LE(at + words * 2, b.size()) << at;
        biggest = std::max(biggest, words);
        ++count[fn];
        at += words * 2;
        if (fn == 0x0000) {
            eof = true;
            break;
        }
    }
    EXPECT_TRUE(eof);
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(biggest, largest);
    // Fills (polygons), lines (polylines), texts and the colour brushes.
    EXPECT_GT(count[0x0324], 10);  // POLYGON
    EXPECT_GT(count[0x0325], 10);  // POLYLINE
    EXPECT_GT(count[0x0521], 10);  // TEXTOUT
    EXPECT_GT(count[0x02FC], 5);   // CREATEBRUSHINDIRECT
}

TEST_F(PanteroSection, ALayeredConductorJustUnderTenOhmMetresIsColoured) {
    // Layered models as the in-loop inversion writes them (a pixel at the
    // top and the bottom of each layer): 100 ohm-m cover, a 9.8 ohm-m
    // conductor from 169 m down to 62 m, 60 ohm-m below. The smallest value,
    // log10 9.8 = 0.991, rounds to a first contour level of 1.0; the
    // conductor lies under it and must still take its colour-bar colour
    // (the box from 0.9 to 1.0), not be left white.
    std::ofstream m(dir_ / "layered.m1d");
    m << "Station,East,North,Zinv,ResInv\n\"layered models\"\n";
    for (int k = 0; k < 3; ++k) {
        const int stn = 100 + 100 * k, east = 5000 + 100 * k;
        for (const char* row : {"250,100", "169.0,100", "169.005,9.8", "62.0,9.8", "62.005,60", "-600,60"})
            m << stn << "," << east << ",10000," << row << "\n";
    }
    m.close();
    fs::copy_file(dir_ / "line10_inloop.mde", dir_ / "layered.mde");
    ASSERT_EQ(run("pantero", {"layered.m1d", "CNTVAR=RES", "PLOT=png"}, dir_), 0);
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString((dir_ / "layeredR.png").string())));
    const QColor want = table_colour(100.0 - 100.0 * 0.9 / 3.0);
    for (double x : {5.0, 8.2, 11.0})
        for (double e : {80.0, 115.0, 150.0})
            EXPECT_TRUE(near(img.pixelColor(px(x), py(ycm_of(e))), want))
                << "x " << x << " cm, elevation " << e << ": " << img.pixelColor(px(x), py(ycm_of(e))).name().toStdString();
}

}  // namespace
