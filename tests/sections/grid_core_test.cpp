// The section grid against fields it must reproduce: the interpolators
// against the cubic Hermite form they equal, a plane and a dipping layer
// through the gridding, the mask's row rounding, the gradient of a plane and
// the statistics against direct double-precision sums.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "section_fixture.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/pn_intrp.h"
#include "sections/reset_all.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;
namespace pn = sections::pn_intrp;

TEST(PnIntrp2, TwoPointsFollowTheSmoothStepAndTheLine) {
    sections::store S;
    const std::vector<float> x{0.0f, 1.0f}, y{0.0f, 1.0f};
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 2, x, y, 0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 2, x, y, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 2, x, y, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 2, x, y, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(pn::p2intrp1(S, 2, x, y, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(pn::p2intrp1(S, 2, x, y, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(pn::p2intrp1(S, 2, x, y, -1.0f), -1.0f);
    const std::vector<float> one{3.0f}, v{7.0f};
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 1, one, v, -5.0f), 7.0f);
    EXPECT_FLOAT_EQ(pn::p2intrp1(S, 1, one, v, 50.0f), 7.0f);
}

TEST(PnIntrp2, InteriorMatchesCatmullRomOnEqualSpacing) {
    sections::store S;
    // Uniform spacing: the blend of the two parabolas is the Catmull-Rom spline.
    const std::vector<float> x{0, 1, 2, 3, 4}, y{1.0f, 3.0f, 2.0f, 5.0f, 4.0f};
    for (float t : {0.1f, 0.35f, 0.5f, 0.8f}) {
        const double p0 = y[0], p1 = y[1], p2 = y[2], p3 = y[3];
        const double m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2;
        const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t, h01 = -2 * t * t * t + 3 * t * t,
                     h11 = t * t * t - t * t;
        const double ref = h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2;
        EXPECT_NEAR(pn::p2intrp0(S, 5, x, y, 1.0f + t), ref, 1e-5) << t;
        EXPECT_NEAR(pn::p2intrp1(S, 5, x, y, 1.0f + t), ref, 1e-5) << t;
    }
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(pn::p2intrp0(S, 5, x, y, x[k]), y[k]);
    // A descending table is read as its mirror.
    const std::vector<float> xd{4, 3, 2, 1, 0}, yd{4.0f, 5.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 5, xd, yd, 1.3f), pn::p2intrp0(S, 5, x, y, 1.3f));
    EXPECT_FLOAT_EQ(pn::p2intrp0(S, 5, xd, yd, 9.0f), 4.0f);
}

class GridCoreTest : public SectionTest {
protected:
    // A line of nstn soundings spaced h apart from x = 0, flat ground at
    // elevation top, pixels every dz down to top - depth; value(x, y) is the
    // resistivity at each pixel.
    void make_line(int nstn, float h, float top, float dz, int npix, const std::function<double(double, double)>& rho,
                   bool bReverse = false) {
        using namespace mod_data;
        auto& mod_data = S.mod_data;
        mod_data.NM = mod_data.NPM = nstn;
        int32_t p = 0;
        for (int k = 0; k < nstn; ++k) {
            const int s = bReverse ? nstn - 1 - k : k;
            const auto c = static_cast<std::size_t>(k);
            mod_data.FHM[c] = mod_data.FHPM[c] = static_cast<float>(s) * h;
            mod_data.FXM[c] = 1000.0f + mod_data.FHM[c];
            mod_data.FYM[c] = 5000.0f;
            mod_data.FZM[c] = top;
            mod_data.IJBEG[c] = p + 1;
            for (int q = 0; q < npix; ++q, ++p) {
                mod_data.FZPM[static_cast<std::size_t>(p)] = top - (static_cast<float>(q) + 0.5f) * dz;
                mod_data.FCNTA[static_cast<std::size_t>(p)] =
                    static_cast<float>(rho(mod_data.FHPM[c], mod_data.FZPM[static_cast<std::size_t>(p)]));
            }
            mod_data.IJEND[c] = p;
            mod_data.NYP[c] = npix;
        }
        mod_data.NPXL = p;
        S.plt_limits.FHINC = h;
        S.cnt_data.BCNTRES = true;
        S.cnt_data.IMODTYPE = 1;
    }
    void window(float left, float right, float bottom, float top) {
        S.plt_limits.FHLEFT = left, S.plt_limits.FHRIGHT = right;
        S.plt_limits.FELVMIN = bottom, S.plt_limits.FELVMAX = top;
    }
    float cell(int i, int j) { return S.grd_data.FZG[grd_data::at(S.grd_data, i, j)]; }
    float xg(int i) { return S.grd_data.XG0 + static_cast<float>(i - 1) * S.grd_data.DXG; }
    float yg(int j) { return S.grd_data.YG0 + static_cast<float>(j - 1) * S.grd_data.DYG; }
};

TEST_F(GridCoreTest, SizesFollowTheSplitAndTheCaps) {
    // A capped count is logged with the cell sizes it gives and would have given.
    struct Case { int nstn, split; float width, height; int nx, ny; const char* log; };
    const Case cases[] = {
        {40, 8, 390, 100, 320, 82, nullptr},
        {600, 8, 5990, 100, 4096, 68,
         "Section grid capped at 4096 columns, not 4800 (8 a sounding): cells 1.46 m wide, not 1.25 m, and 1.49 m high."},
        {1, 8, 1000, 250, 8, 2, nullptr},
        {2, 50, 1000, 250, 100, 25, nullptr},
        {2, 50, 1000, 10000, 100, 512, "Section grid capped at 512 rows, not 990: cells 19.57 m high, not 10.11 m."}};
    for (const auto& c : cases) {
        EXPECT_EQ(sections::reset_all(S), 0);
        log_file::reset();
        make_line(std::max(c.nstn, 2), 10.0f, 0.0f, 5.0f, 4, [](double, double) { return 100.0; });
        S.mod_data.NM = c.nstn;
        S.grd_data.IGRIDSPLIT = c.split;
        window(0, c.width, -c.height, 0);
        int32_t st = 0;
        grd_data::grd_grid_data(S, st);
        EXPECT_EQ(S.grd_data.NXG, c.nx) << c.nstn;
        if (c.nx > 2) {
            EXPECT_EQ(S.grd_data.NYG, std::max(2, std::min(512, static_cast<int>(std::lround(c.height / S.grd_data.DXG)))));
        }
        bool logged = false;
        for (const auto& l : log_file::sTextBuffer) logged = logged || (c.log && l == c.log);
        if (c.log) {
            EXPECT_TRUE(logged) << c.log;
        } else {
            for (const auto& l : log_file::sTextBuffer) EXPECT_EQ(l.find("capped"), std::string::npos) << l;
        }
    }
    // 1000 by 250 with 101 columns: DXG 10, 25 rows 250/24 apart.
    EXPECT_EQ(sections::reset_all(S), 0);
    make_line(2, 500.0f, 0.0f, 5.0f, 4, [](double, double) { return 100.0; });
    S.mod_data.NM = 2;
    S.grd_data.IGRIDSPLIT = 50;
    window(0, 1000, -250, 0);
    int32_t st = 0;
    grd_data::grd_grid_data(S, st);
    // 2 stations × 50 = 100 columns; 101 needs the split table of the shell, so check the closed form on 100.
    EXPECT_FLOAT_EQ(S.grd_data.DXG, 1000.0f / 99.0f);
    EXPECT_EQ(S.grd_data.NYG, static_cast<int>(std::lround(250.0 / (1000.0 / 99.0))));
    EXPECT_FLOAT_EQ(S.grd_data.DYG, 250.0f / static_cast<float>(S.grd_data.NYG - 1));
}

TEST_F(GridCoreTest, FewerThanTwoColumnsGiveNoGrid) {
    make_line(2, 10.0f, 0.0f, 5.0f, 4, [](double, double) { return 100.0; });
    S.mod_data.NPM = 1;
    window(0, 10, -20, 0);
    int32_t st = 7;
    grd_data::grd_grid_data(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.grd_data.NXG, 0);
    EXPECT_EQ(S.grd_data.NYG, 0);
}

TEST_F(GridCoreTest, PlaneFieldIsReproducedBetweenTheSoundings) {
    // log10 rho linear in x and elevation: linear down the columns and the
    // parabola blend across them are both exact for it.
    auto rho = [](double x, double y) { return std::pow(10.0, 1.0 + 0.002 * x - 0.01 * y); };
    make_line(21, 50.0f, 100.0f, 5.0f, 40, rho);
    S.grd_data.IGRIDSPLIT = 4;
    window(0, 1000, -100, 100);
    int32_t st = 0;
    grd_data::grd_grid_data(S, st);
    ASSERT_EQ(st, 0);
    int checked = 0;
    for (int i = 1; i <= S.grd_data.NXG; ++i) {
        const float x = xg(i);
        if (x < 100.0f || x > 900.0f) continue;  // the end intervals blend with copies
        for (int j = 1; j <= S.grd_data.NYG; ++j) {
            const float y = yg(j);
            if (y > 97.5f || y < -97.5f) continue;  // beyond the top and deepest pixel the ends are held
            ASSERT_FALSE(grd_data::is_blank(cell(i, j))) << i << "," << j;
            EXPECT_NEAR(cell(i, j), std::log10(rho(x, y)), 2e-4) << i << "," << j;
            ++checked;
        }
    }
    EXPECT_GT(checked, 900);
}

TEST_F(GridCoreTest, DippingLayerHoldsItsValueAwayFromItsBoundaries) {
    // A 100 ohm-m host with a 10 ohm-m layer 40 thick whose top dips from
    // elevation -20 at x = 0 to -120 at x = 1000.
    auto top = [](double x) { return -20.0 - 0.1 * x; };
    auto rho = [&](double x, double y) { return (y < top(x) && y > top(x) - 40.0) ? 10.0 : 100.0; };
    const float h = 25.0f, dz = 2.0f;
    make_line(41, h, 0.0f, dz, 100, rho);
    S.grd_data.IGRIDSPLIT = 4;
    window(0, 1000, -200, 0);
    int32_t st = 0;
    grd_data::grd_grid_data(S, st);
    ASSERT_EQ(st, 0);
    int inside = 0, outside = 0;
    for (int i = 1; i <= S.grd_data.NXG; ++i) {
        const double x = xg(i);
        if (x < 2 * h || x > 1000 - 2 * h) continue;
        for (int j = 1; j <= S.grd_data.NYG; ++j) {
            const double y = yg(j);
            if (y > -dz || y < -200 + dz) continue;
            // Every column the blend reaches (two station intervals each way)
            // sees the same side of both boundaries, with a pixel to spare.
            bool in = true, out = true;
            for (double xc = x - 2 * h; xc <= x + 2 * h; xc += h / 4) {
                const double t = top(xc), b = t - 40.0;
                const bool ci = y < t - dz && y > b + dz;
                const bool co = y > t + dz || y < b - dz;
                in = in && ci;
                out = out && co;
            }
            if (in) {
                ++inside;
                EXPECT_NEAR(cell(i, j), 1.0f, 1e-5) << x << "," << y;
            }
            if (out) {
                ++outside;
                EXPECT_NEAR(cell(i, j), 2.0f, 1e-5) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 1000);
}

TEST_F(GridCoreTest, ReversedLineGivesTheSameCellsAndATurnedAzimuth) {
    auto rho = [](double x, double y) { return 10.0 + 0.1 * x + std::fabs(y); };
    make_line(9, 30.0f, 0.0f, 4.0f, 20, rho);
    S.grd_data.IGRIDSPLIT = 5;
    window(0, 240, -80, 0);
    int32_t st = 0;
    grd_data::grd_grid_data(S, st);
    const auto forward = S.grd_data.FZG;
    const float az = S.grd_data.AZIMUTH;
    EXPECT_NEAR(az, 90.0f, 1e-4);
    EXPECT_EQ(sections::reset_all(S), 0);
    make_line(9, 30.0f, 0.0f, 4.0f, 20, rho, true);
    S.grd_data.IGRIDSPLIT = 5;
    window(0, 240, -80, 0);
    grd_data::grd_grid_data(S, st);
    ASSERT_EQ(forward.size(), S.grd_data.FZG.size());
    for (std::size_t k = 0; k < forward.size(); ++k) ASSERT_EQ(forward[k], S.grd_data.FZG[k]) << k;
    // Stored right to left, the stations run west; the azimuth is the grid's +x, east.
    EXPECT_NEAR(S.grd_data.AZIMUTH, 90.0f, 1e-3);
    EXPECT_NEAR(S.grd_data.REFXYZ[0], 1000.0f, 1e-3);
}

TEST_F(GridCoreTest, EdgeColumnsCopyTheEndProfilesAndIpClampsOnlyBlends) {
    auto ip = [](double x, double) { return x < 1.0 ? 0.0005 : 5.0; };
    make_line(3, 100.0f, 0.0f, 10.0f, 5, ip);
    S.cnt_data.BCNTRES = false;
    S.grd_data.IGRIDSPLIT = 40;
    window(-300, 500, -50, 0);
    int32_t st = 0;
    grd_data::grd_grid_data(S, st);
    const int lastcopy = static_cast<int>(std::trunc((0.0f - 100.0f + 300.0f) / S.grd_data.DXG));
    for (int i = 1; i <= lastcopy; ++i) EXPECT_FLOAT_EQ(cell(i, 2), 0.0005f) << i;
    // Blended cells never fall below 0.001.
    for (int i = lastcopy + 1; i <= S.grd_data.NXG; ++i) {
        if (!grd_data::is_blank(cell(i, 2))) {
            EXPECT_GE(cell(i, 2), 0.001f) << i;
        }
    }
    const int firstcopy = static_cast<int>(std::trunc((200.0f + 100.0f + 300.0f) / S.grd_data.DXG)) + 1;
    for (int i = firstcopy; i <= S.grd_data.NXG; ++i) EXPECT_FLOAT_EQ(cell(i, 2), 5.0f) << i;
}

TEST_F(GridCoreTest, MaskRowsRoundAsTheRulesSay) {
    // YG0 0, DYG 10: flat ground at 95 blanks rows 12 up; a deepest pixel
    // at 35 blanks rows 1..3.
    make_line(2, 100.0f, 95.0f, 15.0f, 4, [](double, double) { return 50.0; });
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    mod_data.FZPM[3] = 35.0f;
    mod_data.FZPM[7] = 35.0f;
    S.grd_data.NXG = 11, S.grd_data.NYG = 20;
    S.grd_data.XG0 = 0, S.grd_data.DXG = 10, S.grd_data.YG0 = 0, S.grd_data.DYG = 10;
    S.grd_data.FZG.assign(220, 1.0f);
    int32_t st = 0;
    grd_data::grd_mask(S, st);
    EXPECT_FALSE(mod_data.BTOPOGRAPHY);
    for (int i = 1; i <= 11; ++i) {
        for (int j = 1; j <= 20; ++j) {
            const bool blank = j >= 12 || j <= 3;
            EXPECT_EQ(grd_data::is_blank(cell(i, j)), blank) << i << "," << j;
        }
    }
    // 0.002 between neighbours is topography; the surface follows the stations.
    mod_data.FZM[1] = 95.002f;
    S.grd_data.FZG.assign(220, 1.0f);
    grd_data::grd_mask(S, st);
    EXPECT_TRUE(mod_data.BTOPOGRAPHY);
    mod_data.FZM[1] = 95.0005f;
    grd_data::grd_mask(S, st);
    EXPECT_FALSE(mod_data.BTOPOGRAPHY);
    // A deepest pixel below YG0 blanks nothing below.
    mod_data.FZPM[3] = mod_data.FZPM[7] = -5.0f;
    S.grd_data.FZG.assign(220, 1.0f);
    grd_data::grd_mask(S, st);
    EXPECT_FALSE(grd_data::is_blank(cell(5, 1)));
}

TEST_F(GridCoreTest, MaskKeepsTheNodesJustBeyondTheOutline) {
    // Columns at 0 and 100 on flat ground, the window 0..100 by 0..200 on a
    // grid 10 apart. The pictures blank along the outline itself (the
    // ground, the foot stepping halfway between columns); the grid keeps
    // in each column the first row at or above the ground and the first at
    // or below the foot anywhere over its two neighbouring cells, so that
    // the cells the outline crosses are whole.
    struct Case {
        float ground, foot1, foot2;
        int32_t top[11], bottom[11];  // per grid column: highest and lowest row kept
    } cases[] = {
        // The ground between rows (94): the row above it (100, row 11)
        // stays, though the row below is nearer.
        {94.0f, 35.0f, 35.0f, {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        // On a row (100): that row is the outline's row.
        {100.0f, 40.0f, 40.0f, {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        // The foot steps from 35 to 65 at 50: the columns whose cells reach
        // the step keep the deeper foot.
        {95.0f, 35.0f, 65.0f, {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11}, {4, 4, 4, 4, 4, 4, 4, 7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        make_line(2, 100.0f, c.ground, 15.0f, 4, [](double, double) { return 50.0; });
        S.mod_data.FZPM[3] = c.foot1;
        S.mod_data.FZPM[7] = c.foot2;
        window(0, 100, 0, 200);
        S.grd_data.NXG = 11, S.grd_data.NYG = 21;
        S.grd_data.XG0 = 0, S.grd_data.DXG = 10, S.grd_data.YG0 = 0, S.grd_data.DYG = 10;
        S.grd_data.FZG.assign(11 * 21, 1.0f);
        int32_t st = 0;
        grd_data::grd_mask(S, st);
        for (int i = 1; i <= 11; ++i)
            for (int j = 1; j <= 21; ++j) {
                const bool kept = j >= c.bottom[i - 1] && j <= c.top[i - 1];
                EXPECT_EQ(grd_data::is_blank(cell(i, j)), !kept) << i << "," << j;
            }
    }
}

TEST(GridGradient, PlaneGivesItsSlopeEverywhereAndBlanksSpread) {
    const int nx = 7, ny = 5;
    const float dx = 2.5f, dy = 4.0f, a = 0.3f, b = -0.7f;
    std::vector<float> v(nx * ny), g(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) v[j * nx + i] = a * dx * i + b * dy * j;
    int32_t st = 1;
    grd_data::grd_gradient(dx, dy, nx, ny, v, g, st);
    EXPECT_EQ(st, 0);
    for (float x : g) EXPECT_NEAR(x, std::sqrt(a * a + b * b), 1e-5);
    // A blank cell with four good neighbours keeps a gradient; its neighbours lose theirs.
    v[2 * nx + 3] = grd_data::kBlank;
    grd_data::grd_gradient(dx, dy, nx, ny, v, g, st);
    EXPECT_NEAR(g[2 * nx + 3], std::sqrt(a * a + b * b), 1e-5);
    for (int k : {2 * nx + 2, 2 * nx + 4, 1 * nx + 3, 3 * nx + 3}) EXPECT_TRUE(grd_data::is_blank(g[k])) << k;
    EXPECT_FALSE(grd_data::is_blank(g[0]));
}

TEST(GridStatistics, AgainstDoubleSumsAndTheEmptyCase) {
    std::vector<float> v;
    for (int k = 0; k < 300; ++k) v.push_back(k % 7 == 0 ? grd_data::kBlank : std::sin(0.37f * k) * 3.0f + 1.0f);
    double s = 0, n = 0;
    for (float x : v) {
        if (x > missing_value::FSET_ABOVE) s += x, n += 1;
    }
    const double mean = s / n;
    double s2 = 0, sa = 0, mn = 1e30, mx = -1e30;
    for (float x : v)
        if (x > missing_value::FSET_ABOVE) {
            s2 += (x - mean) * (x - mean), sa += std::fabs(x - mean);
            mn = std::min<double>(mn, x), mx = std::max<double>(mx, x);
        }
    float fmin, fmax, fmean, frms, fmad;
    int32_t st = 1;
    grd_data::grd_statistics(20, 15, v, fmin, fmax, fmean, frms, fmad, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(fmin, static_cast<float>(mn));
    EXPECT_FLOAT_EQ(fmax, static_cast<float>(mx));
    EXPECT_NEAR(fmean, mean, 1e-5);
    EXPECT_NEAR(frms, std::sqrt(s2 / n), 1e-5);
    EXPECT_NEAR(fmad, sa / n, 1e-5);
    std::vector<float> same(12, 2.5f);
    grd_data::grd_statistics(4, 3, same, fmin, fmax, fmean, frms, fmad, st);
    EXPECT_EQ(fmin, 2.5f);
    EXPECT_EQ(fmax, 2.5f);
    EXPECT_EQ(frms, 0.0f);
    EXPECT_EQ(fmad, 0.0f);
    std::vector<float> blank(12, grd_data::kBlank);
    grd_data::grd_statistics(4, 3, blank, fmin, fmax, fmean, frms, fmad, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(fmin, 1.0e32f);
    EXPECT_EQ(fmax, -1.0e32f);
    EXPECT_EQ(fmean, missing_value::FMISSING);
    EXPECT_EQ(frms, missing_value::FMISSING);
    EXPECT_EQ(fmad, missing_value::FMISSING);
}

}  // namespace
