// Contact picks on synthetic sections with known contacts, the pick file,
// and the watershed of synthetic images with known basins and divides.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "section_fixture.h"
#include "sections/grd_data.h"
#include "sections/grd_pick.h"
#include "sections/watershed.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

// The log area's lines joined, one per line.
std::string logged() {
    std::string all;
    for (const auto& l : log_file::sTextBuffer) all += l + "\n";
    return all;
}

class PickTest : public SectionTest {};

// log10 resistivity stepping smoothly across a contact through (x0, y0) at
// angle theta from the horizontal, on an nx x ny grid; returns |gradient|.
std::vector<float> contact_gradient(int nx, int ny, float dx, float dy, float x0, float y0, float nxn, float nyn) {
    std::vector<float> v(static_cast<std::size_t>(nx * ny)), g(v.size());
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float s = (static_cast<float>(i) * dx - x0) * nxn + (static_cast<float>(j) * dy - y0) * nyn;
            v[static_cast<std::size_t>(j * nx + i)] = 2.0f + std::tanh(s / 25.0f);
        }
    int32_t st = 0;
    grd_data::grd_gradient(dx, dy, nx, ny, v, g, st);
    return g;
}

TEST_F(PickTest, VerticalContactIsPickedWithinACell) {
    const int nx = 60, ny = 20;
    const float dx = 10.0f, dy = 8.0f, x0 = 273.0f;
    const auto g = contact_gradient(nx, ny, dx, dy, x0, 0.0f, 1.0f, 0.0f);
    int32_t st = 1;
    grd_pick::grd_pick_list(S, 100.0f, -50.0f, dx, dy, nx, ny, g, st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(S.grd_pick.NPICK, ny - 2);  // one per inner row
    for (int k = 0; k < S.grd_pick.NPICK; ++k) {
        const auto& r = S.grd_pick.HPICK[static_cast<std::size_t>(k)];
        EXPECT_NEAR(r.FXPICK, 100.0f + x0, dx) << k;
        EXPECT_NEAR(r.FXPICK, 100.0f + x0, 1.0f) << "parabola vertex " << k;
        EXPECT_FLOAT_EQ(r.FDZDX, 0.0f);
        EXPECT_FLOAT_EQ(r.FDZDY, 1.0f);
        EXPECT_EQ(r.JYPICK, k + 2);  // scan order: rows from the bottom
    }
    EXPECT_NE(logged().find("18 ridge and peak picks found."), std::string::npos);
}

TEST_F(PickTest, HorizontalContactAndItsFile) {
    const int nx = 12, ny = 40;
    const float dx = 20.0f, dy = 5.0f, y0 = 101.0f;
    const auto g = contact_gradient(nx, ny, dx, dy, 0.0f, y0, 0.0f, 1.0f);
    int32_t st = 0;
    grd_pick::grd_pick_list(S, 0.0f, 0.0f, dx, dy, nx, ny, g, st);
    ASSERT_EQ(S.grd_pick.NPICK, nx - 2);
    for (int k = 0; k < S.grd_pick.NPICK; ++k) {
        const auto& r = S.grd_pick.HPICK[static_cast<std::size_t>(k)];
        EXPECT_NEAR(r.FYPICK, y0, dy);
        EXPECT_FLOAT_EQ(r.FDZDX, 1.0f);
        EXPECT_FLOAT_EQ(r.FDZDY, 0.0f);
    }
    grd_pick::pick_list_csv(S, path("L100Contacts.csv"), st);
    EXPECT_EQ(st, 0);
    const std::string csv = read("L100Contacts.csv");
    std::istringstream in(csv);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(nx - 2 + 1));
    EXPECT_EQ(lines[0], "XPlt,YPlt,|Gradient|,Contact_dSdX,Contact_dSdZ,Contact_Inclination");
    EXPECT_EQ(lines[1].substr(0, 4), "20,1");  // XPlt 20: column 2 of a grid from 0
    EXPECT_EQ(lines[1].substr(lines[1].rfind(',')), ",0");
    EXPECT_NE(logged().find("Data for 10 contact picks written to L100Contacts.csv"), std::string::npos);
    // A second scan with fewer picks exports only its own.
    std::vector<float> peak = {1, 1, 1, 1, 2, 1, 1, 1, 1};
    grd_pick::grd_pick_list(S, 0.0f, 0.0f, 1.0f, 1.0f, 3, 3, peak, st);
    ASSERT_EQ(S.grd_pick.NPICK, 1);
    grd_pick::pick_list_csv(S, path("L100Contacts.csv"), st);
    const std::string again = read("L100Contacts.csv");
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 2);
}

TEST_F(PickTest, WindowsThatAreNotPicks) {
    int32_t st = 0;
    // A blank cell beside a clear peak, a plateau, a grid too small.
    std::vector<float> peak = {1, 1, grd_data::kBlank, 1, 2, 1, 1, 1, 1};
    grd_pick::grd_pick_list(S, 0, 0, 1, 1, 3, 3, peak, st);
    EXPECT_EQ(S.grd_pick.NPICK, 0);
    std::vector<float> flat(9, 1.0f);
    grd_pick::grd_pick_list(S, 0, 0, 1, 1, 3, 3, flat, st);
    EXPECT_EQ(S.grd_pick.NPICK, 0);
    grd_pick::grd_pick_list(S, 0, 0, 1, 1, 2, 3, flat, st);
    EXPECT_EQ(st, 1);
    // A curvature of rounding size is no ridge.
    const float c = 1000.0f, tiny = 10.0f * grd_pick::spacing(c);
    const grd_pick::Window w{c, c, c, c - tiny, c, c - tiny, c, c, c};
    int32_t lev = 0;
    grd_pick::bsl_get_ilevel(w, lev);
    EXPECT_EQ(lev, 0);
    // No file without picks; a folder that cannot take the file is reported.
    S.grd_pick.NPICK = 0;
    grd_pick::pick_list_csv(S, path("none.csv"), st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(section_test::fs::exists(path("none.csv")));
    grd_pick::grd_pick_list(S, 0, 0, 1, 1, 3, 3, std::vector<float>{1, 1, 1, 1, 2, 1, 1, 1, 1}, st);
    grd_pick::pick_list_csv(S, path("missing/dir/x.csv"), st);
    EXPECT_NE(st, 0);
    EXPECT_TRUE(box_holds("ERROR while writing"));
}

TEST_F(PickTest, VertexSortAndPatchFit) {
    // Vertex of the parabola through (-h, f1), (0, f2), (h, f3) is -B/2A.
    float t = 0, z = 0;
    int32_t e = 0;
    grd_pick::bsl_p2interp(1.0f, 3.0f, 2.0f, 2.0f, t, z, e);
    const double A = 0.5 * (1 - 6 + 2) / 4.0, B = 0.5 * (2 - 1) / 2.0;
    EXPECT_EQ(e, 0);
    EXPECT_NEAR(t, -B / (2 * A), 1e-6);
    EXPECT_NEAR(z, A * t * t + B * t + 3.0, 1e-6);
    // Sort: high to low, equal amplitudes in scan order.
    S.grd_pick.HPICK.assign(4, {});
    S.grd_pick.NPICK = 4;
    const float amp[] = {1.0f, 3.0f, 1.0f, 2.0f};
    for (int k = 0; k < 4; ++k) S.grd_pick.HPICK[k].FZMAX = amp[k], S.grd_pick.HPICK[k].IXPICK = k + 1;
    int32_t st = 0;
    grd_pick::pick_list_sort(S, st);
    const int order[] = {2, 4, 1, 3};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(S.grd_pick.HPICK[k].IXPICK, order[k]);
    // Patch fit: a quadratic with its peak at (0.3, -0.2) grid steps.
    std::vector<float> zz;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) zz.push_back(1.0f - (x - 0.3f) * (x - 0.3f) - 2.0f * (y + 0.2f) * (y + 0.2f));
    const grd_pick::Window w{zz[0], zz[1], zz[2], zz[3], zz[4], zz[5], zz[6], zz[7], zz[8]};
    float xo = 0, yo = 0, vx = 0, vy = 0, zm = 0;
    grd_pick::grd_patch_maxxyz(w, 10.0f, 4.0f, xo, yo, vx, vy, zm, e);
    EXPECT_NEAR(xo, 3.0f, 1e-4);
    EXPECT_NEAR(yo, -0.8f, 1e-4);
    EXPECT_NEAR(zm, 1.0f, 1e-5);
    // The weaker curvature runs along x.
    EXPECT_NEAR(std::fabs(vx), 1.0f, 1e-5);
}

// The self-test's surface z = a + c4 x^2 + c5 y^2 + c6 x y peaks at the
// centre; a contact there runs along the principal axis of the weaker
// curvature: the eigenvector of [[c4, c6/2], [c6/2, c5]] whose eigenvalue
// is the smaller in size, at 0.5 atan2(c6, c4 - c5) from x (or a right
// angle from it), read as a line, so modulo 180 degrees.
TEST_F(PickTest, SelfTestFindsTheWeakerPrincipalAxis) {
    const double c4 = -0.0717478, c5 = -0.2348956, c6 = 0.1929604;
    const double mean = (c4 + c5) / 2, r = std::hypot((c4 - c5) / 2, c6 / 2);
    const double theta = 0.5 * std::atan2(c6, c4 - c5);  // the axis of eigenvalue mean + r
    const double weaker = std::fabs(mean + r) < std::fabs(mean - r) ? theta : theta + std::acos(0.0);
    const double want = std::fmod(weaker * 180.0 / std::acos(-1.0) + 360.0, 180.0);
    int32_t st = 1;
    const double got = std::fmod(static_cast<double>(grd_pick::pv1_test(st)) + 360.0, 180.0);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(got, want, 1e-3);
    EXPECT_NEAR(want, 24.89, 0.01);  // the closed form itself, worked by hand
}

class WatershedTest : public SectionTest {};

TEST_F(WatershedTest, ThreeByOneHasTwoBasinsAndOneDivide) {
    const std::vector<float> g = {0.0f, 1.0f, 0.0f};
    int32_t st = 1;
    watershed::watershed_pick(S, 10.0f, 5.0f, 2.0f, 1.0f, 3, 1, g, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.watershed.IPXLLABEL[0], 1);
    EXPECT_EQ(S.watershed.IPXLLABEL[1], 0);
    EXPECT_EQ(S.watershed.IPXLLABEL[2], 2);
    ASSERT_EQ(S.watershed.NWSHED, 1);
    EXPECT_FLOAT_EQ(S.watershed.FXWSHED[0], 12.0f);
    EXPECT_FLOAT_EQ(S.watershed.FYWSHED[0], 5.0f);
    const std::string log = logged();
    EXPECT_NE(log.find("Segmented watershed into 2 basins."), std::string::npos);
    EXPECT_NE(log.find("Have 1 watershed divide pixels."), std::string::npos);
    EXPECT_NE(log.find("3 pixel amplitudes sorted low to high."), std::string::npos);
}

TEST_F(WatershedTest, TwoConesSplitAtTheirBisector) {
    // Distance to the nearer of two minima: two basins, divided along the
    // perpendicular bisector x = 15 (column 16).
    const int nx = 31, ny = 15;
    std::vector<float> g(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float d1 = std::hypot(i - 7.0f, j - 7.0f), d2 = std::hypot(i - 23.0f, j - 7.0f);
            g[j * nx + i] = std::min(d1, d2);
        }
    g[0] = grd_data::kBlank;  // a blank corner pixel
    int32_t st = 0;
    watershed::watershed_pick(S, 0.0f, 0.0f, 1.0f, 1.0f, nx, ny, g, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.watershed.NBASIN, 2);
    EXPECT_EQ(S.watershed.IPXLLABEL[0], watershed::IINIT);
    const int left = S.watershed.IPXLLABEL[7 * nx + 7], right = S.watershed.IPXLLABEL[7 * nx + 23];
    EXPECT_GE(left, 1);
    EXPECT_GE(right, 1);
    EXPECT_NE(left, right);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (i == 0 && j == 0) continue;
            const int lab = S.watershed.IPXLLABEL[j * nx + i];
            if (i <= 13) {
                EXPECT_EQ(lab, left) << i << "," << j;
            }
            if (i >= 17) {
                EXPECT_EQ(lab, right) << i << "," << j;
            }
            if (lab == 0) {
                EXPECT_NEAR(i, 15, 1) << j;
            }
        }
    ASSERT_GT(S.watershed.NWSHED, 0);
    for (int k = 0; k < S.watershed.NWSHED; ++k) EXPECT_NEAR(S.watershed.FXWSHED[k], 15.0f, 1.0f);
}

TEST_F(WatershedTest, UniformGridsAndTheQueue) {
    int32_t st = 0;
    const std::vector<float> flat(12, 3.0f);
    watershed::watershed_pick(S, 0, 0, 1, 1, 4, 3, flat, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(S.watershed.NBASIN, 0);
    EXPECT_EQ(S.watershed.NLEVEL, 0);
    // One lowest node with values rising away: one basin, no divide.
    std::vector<float> bowl(25);
    for (int k = 0; k < 25; ++k) bowl[k] = std::hypot(k % 5 - 1.0f, k / 5 - 3.0f);
    watershed::watershed_pick(S, 0, 0, 1, 1, 5, 5, bowl, st);
    EXPECT_EQ(S.watershed.NBASIN, 1);
    EXPECT_EQ(S.watershed.NWSHED, 0);
    // Neighbour counts and order.
    std::array<int32_t, 8> nb{};
    int32_t n = 0;
    watershed::pixel_neighbours(1, 5, 5, n, nb);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(nb[0], 2);
    watershed::pixel_neighbours(3, 5, 5, n, nb);
    EXPECT_EQ(n, 5);
    watershed::pixel_neighbours(13, 5, 5, n, nb);
    ASSERT_EQ(n, 8);
    const int32_t want[8] = {8, 7, 9, 12, 14, 18, 17, 19};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(nb[k], want[k]);
    // A ring of 4: values come out in order across the wrap; a fifth is refused.
    S.watershed.IQUEUE.assign(4, 0);
    watershed::queue_initialize(S);
    int32_t v = 0;
    for (int k = 1; k <= 3; ++k) watershed::queue_put(S, k);
    watershed::queue_get(S, v);
    watershed::queue_get(S, v);
    for (int k = 4; k <= 6; ++k) watershed::queue_put(S, k);
    std::string shown;
    watershed::queue_show(S, shown);
    EXPECT_EQ(shown, "3,4,5,6");
    watershed::queue_put(S, 7);
    EXPECT_TRUE(box_holds("Queue_Put.ERROR: Queue array overflow"));
    for (int k = 3; k <= 6; ++k) {
        watershed::queue_get(S, v);
        EXPECT_EQ(v, k);
    }
    watershed::queue_get(S, v);
    EXPECT_EQ(v, 0);
    S.watershed.IQUEUE.clear();
    watershed::queue_test(S);
}

}  // namespace
