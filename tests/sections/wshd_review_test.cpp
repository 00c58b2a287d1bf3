// The watershed review windows: pixel colours against the HLS model of
// Foley and van Dam (hue shifted by 120 degrees), the loops' commands by
// window, and the step-by-step immersion run headless to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "section_fixture.h"
#include "kit/kit.h"
#include "sections/watershed.h"
#include "sections/wshd_plot.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

// colorsys.hls_to_rgb with the kit's hue (0 blue, 120 red, 240 green), each
// component truncated to 0..255.
int32_t hls_oracle(double h, double L, double S) {
    const double hh = std::fmod(h - 120.0 + 360.0, 360.0) / 360.0, l = L / 100.0, s = S / 100.0;
    auto v = [](double m1, double m2, double hue) {
        hue = hue - std::floor(hue);
        if (hue < 1.0 / 6.0) return m1 + (m2 - m1) * hue * 6.0;
        if (hue < 0.5) return m2;
        if (hue < 2.0 / 3.0) return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
        return m1;
    };
    double r = l, g = l, b = l;
    if (s != 0.0) {
        const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s, m1 = 2.0 * l - m2;
        r = v(m1, m2, hh + 1.0 / 3.0), g = v(m1, m2, hh), b = v(m1, m2, hh - 1.0 / 3.0);
    }
    auto c = [](double x) { return static_cast<int32_t>(std::trunc(255.0 * x + 1e-9)); };
    return c(r) + 256 * c(g) + 65536 * c(b);
}

TEST(WshdColours, LabelsAndValuesFollowTheHlsTable) {
    struct Case { int32_t label; double h, L, S; };
    for (const Case& c : {Case{-2, 0, 100, 0}, Case{-1, 120, 50, 100}, Case{0, 240, 50, 100}, Case{1, 240, 98, 0},
                          Case{49, 240, 2, 0}, Case{50, 240, 0, 0}, Case{80, 240, 0, 0}})
        EXPECT_EQ(wshd_plot::label_colour(c.label), hls_oracle(c.h, c.L, c.S)) << c.label;
    struct VCase { int32_t v; double h, L, S; };
    for (const VCase& c : {VCase{0, 0, 100, 0}, VCase{-3, 0, 100, 0}, VCase{1, 240, 50, 100}, VCase{3, 240, 50, 100},
                           VCase{7, 320, 50, 100}, VCase{8, 240, 8, 0}, VCase{150, 240, 100, 0}})
        EXPECT_EQ(wshd_plot::value_colour(c.v), hls_oracle(c.h, c.L, c.S)) << c.v;
    // Named colours: red, green, white.
    EXPECT_EQ(wshd_plot::label_colour(-1), 255);
    EXPECT_EQ(wshd_plot::label_colour(0), 255 * 256);
    EXPECT_EQ(wshd_plot::label_colour(-2), 0xFFFFFF);
}

class WshdReview : public SectionTest {};

TEST_F(WshdReview, CommandsByWindowAndTheWindowsStayOpen) {
    const std::vector<int32_t> labels = {-2, -1, 0, 1, 2, 3}, values = {0, 1, 2, 3, 8, 9};
    // Zoom In from the distance window (2) does not zoom; Exit from it ends the loop.
    menu_in(40008, 2);
    menu_in(40007, 0);
    menu_in(40007, 2);
    int32_t st = -1;
    wshd_plot::wshd_plot_review(S, 10.0f, 5.0f, 100.0f, -20.0f, 3, 2, labels, values, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.wshd_plot.IWINLABEL, 1);
    EXPECT_EQ(S.wshd_plot.IWINDIST, 2);
    EXPECT_FLOAT_EQ(S.wshd_plot.view.FXVIEWMIN, 100.0f);
    EXPECT_FLOAT_EQ(S.wshd_plot.view.FXVIEWMAX, 120.0f);
    EXPECT_FLOAT_EQ(S.wshd_plot.view.FYVIEWMAX, -15.0f);
    EXPECT_EQ(S.wshd_plot.IPXLCLR1[1], wshd_plot::label_colour(-1));
    EXPECT_EQ(S.wshd_plot.IPXLCLR2[4], wshd_plot::value_colour(8));
    // The update loop: a close request ends it with 3; the windows stay until closed.
    kit::script::close(1);
    wshd_plot::wshd_plot_update(S, 3, 2, labels, values, st);
    EXPECT_EQ(st, 3);
    EXPECT_EQ(S.wshd_plot.IWINLABEL, 1);
    wshd_plot::wshd_plot_close(S);
    EXPECT_EQ(S.wshd_plot.IWINLABEL, -1);
    EXPECT_EQ(S.wshd_plot.IWINDIST, -1);
}

TEST_F(WshdReview, SteppedImmersionRunsToItsEnd) {
    // Without a script every loop is closed at once and the run goes on.
    const std::vector<float> g = {0.0f, 1.0f, 0.0f};
    int32_t st = 0;
    watershed::watershed_allocate(S, 3, 1, g, st);
    watershed::watershed_immersion0(S, 0.0f, 0.0f, 1.0f, 1.0f, 3, 1, st);
    EXPECT_EQ(S.watershed.IPXLLABEL[0], 1);
    EXPECT_EQ(S.watershed.IPXLLABEL[1], 0);
    EXPECT_EQ(S.watershed.IPXLLABEL[2], 2);
    EXPECT_EQ(S.watershed.IPXLWRK[1], 2);  // masked in the second step
    EXPECT_EQ(S.wshd_plot.IWINLABEL, -1);
    // The two cones give the same two basins as the plain immersion.
    const int nx = 21, ny = 9;
    std::vector<float> cones(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) cones[j * nx + i] = std::min(std::hypot(i - 4.0f, j - 4.0f), std::hypot(i - 16.0f, j - 4.0f));
    watershed::watershed_allocate(S, nx, ny, cones, st);
    watershed::watershed_immersion0(S, 0.0f, 0.0f, 1.0f, 1.0f, nx, ny, st);
    EXPECT_EQ(S.watershed.NBASIN, 2);
    EXPECT_NE(S.watershed.IPXLLABEL[4 * nx + 4], S.watershed.IPXLLABEL[4 * nx + 16]);
    // The self-test ends the program.
    EXPECT_ANY_THROW(watershed::watershed_test1(S, st));
    EXPECT_GT(S.watershed.NBASIN, 1);
}

}  // namespace
