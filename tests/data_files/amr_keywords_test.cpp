// The AMIRA keyword vocabulary and the transmitter loop from its vertices,
// the polygon against the shoelace formula.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../metadata/md_test_support.h"
#include "common/missing_value.h"
#include "data_files/amr_file.h"
#include "inversion_files/ivx_data.h"

using amr_file::state;

namespace {

// The AMIRA keyword values live in one state object outside the fixture, so it is reset before
// each test; otherwise a test would start with what the last one left there.
class Amr : public md_test::MdTest {
protected:
    ivx_data::control_file cf;  // the control file the test works on
    void SetUp() override {
        MdTest::SetUp();
        amr_file::amr_initialize();
        // With unit 1 the vertices are taken as metres and areas need no conversion; the loop test
        // switches to 2 for feet.
        cf.iLengthUnit = 1;
    }
    // Sets the vertex count and coordinates and nothing else. A centre, area or side length
    // already in the state stays and can be taken as given, so amr_initialize is called before
    // each new loop. The list must fit the state's vertex arrays, as its length is not checked.
    void vertices(const std::vector<std::array<double, 3>>& v) {
        state.NTXV = static_cast<int32_t>(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            state.DTXVX[i] = v[i][0], state.DTXVY[i] = v[i][1], state.DTXVZ[i] = v[i][2];
    }
};

}  // namespace

TEST_F(Amr, AliasesAndEnumerations) {
    // Strictly less, so a repeated alias fails here just as one out of order does.
    for (std::size_t i = 1; i < amr_file::CALIAS.size(); ++i)
        EXPECT_LT(str_util::compare_padded(amr_file::CALIAS[i - 1][0], amr_file::CALIAS[i][0]), 0);
    struct Case { const char* in; const char* out; };
    // Leading blanks and letter case do not matter. A word without an alias, such as AAA, comes
    // back unchanged and with error 0, so the error does not tell a known keyword from an unknown
    // one.
    const Case cases[] = {{"  Easting", "EAST"}, {"lv1x", "LV1X"}, {"loopsideacross", "YTXLENGTH"},
                          {"BFREQ", "TXFREQ"},   {"AAA", "AAA"},   {"z", "ELEVATION"}};
    for (const auto& c : cases) {
        std::string r;
        int32_t e = 9;
        amr_file::amr_keyword_dealias(c.in, r, e);
        EXPECT_EQ(r, c.out);
        EXPECT_EQ(e, 0);
    }
    struct Cfg { const char* text; int32_t code; };
    // Several names share a code, and an empty text gives 2, the code of the moving loop.
    const Cfg cfgs[] = {{"FIXEDLOOP", 1}, {"BOREHOLE", 1}, {"LTX_DHR", 1}, {"slingram", 2},
                        {"INOUT", 2},     {"LTX_ILR", 3},  {"INLOOP", 3}, {"C", 4},
                        {"MOVING", 2},    {"", 2}};
    for (const auto& c : cfgs) {
        state.CONFIG = c.text;
        int32_t e = 9;
        amr_file::amr_keyword_config_enumeration(e);
        EXPECT_EQ(state.ITEMCFG, c.code) << c.text;
    }
    struct Cmp { const char* text; int32_t idx; };
    const Cmp cmps[] = {{"z", 3}, {"XZ", 1}, {"U", 7}, {"H", 0}};
    for (const auto& c : cmps) {
        state.COMPONENT = c.text;
        int32_t e = 9;
        amr_file::amr_keyword_cmp_enumeration(e);
        EXPECT_EQ(state.IRXCMP, c.idx) << c.text;
    }
    state.TEMUNIT = "(uV/A)";
    int32_t e = 9;
    amr_file::amr_keyword_temunit_enumeration(e);
    EXPECT_EQ(state.ITEMUNIT, 1);
    // The loops above left CONFIG empty and IRXCMP at 0, so the values checked next show that the
    // call restores the defaults.
    amr_file::amr_initialize();
    EXPECT_EQ(state.CONFIG, "FIXEDLOOP");
    EXPECT_EQ(state.IRXCMP, 3);
    EXPECT_EQ(state.FRXAREA[1], 10000.0f);
    EXPECT_EQ(state.DIP, 90.0f);
    EXPECT_EQ(state.FTWC[127], missing_value::FMISSING);
    EXPECT_FALSE(state.bTimeList);
}

TEST_F(Amr, PolygonAgainstTheShoelaceFormula) {
    // All three polygons run counter-clockwise, so their signed areas are positive: 10000, 37900
    // and 2900.
    const std::vector<std::vector<std::array<double, 2>>> polys{
        {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
        {{0, 0}, {200, 10}, {260, 120}, {90, 200}, {-30, 80}},
        {{5, 5}, {-40, 60}, {-80, -20}},
    };
    for (const auto& p : polys) {
        const std::size_t n = p.size();
        double A = 0, Cx = 0, Cy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& a = p[i];
            // The remainder joins the last corner back to the first; without that edge the ring
            // would stay open.
            const auto& b = p[(i + 1) % n];
            // Cross product of the edge's two corners. For the square the four are 0, 10000, 10000
            // and 0, which makes A 10000 after halving and Cx 3000000, so the centre is 3000000 /
            // 60000 = 50.
            const double c = a[0] * b[1] - b[0] * a[1];
            A += c;
            Cx += (a[0] + b[0]) * c;
            Cy += (a[1] + b[1]) * c;
        }
        // Has to come before the centre checks, whose divisor 6 * A means the true area and not
        // the doubled sum.
        A *= 0.5;
        std::vector<double> x, y;
        for (const auto& v : p) x.push_back(v[0]), y.push_back(v[1]);
        double xc = 0, yc = 0, area = 0;
        int32_t e = 9;
        amr_file::ply_center(static_cast<int32_t>(n), x.data(), y.data(), xc, yc, area, e);
        EXPECT_EQ(e, 0);
        // The tolerance scales with the area, while the centre is compared to a fixed 1e-9.
        EXPECT_NEAR(area, A, 1e-9 * std::fabs(A));
        EXPECT_NEAR(xc, Cx / (6 * A), 1e-9);
        EXPECT_NEAR(yc, Cy / (6 * A), 1e-9);
    }
}

TEST_F(Amr, LoopFromVertices) {
    vertices({{0, 0, 10}, {100, 0, missing_value::DMISSING}, {100, 100, 20}, {0, 100, missing_value::DMISSING}});
    int32_t e = 9;
    amr_file::amr_txv_to_txcenter(cf, e);
    EXPECT_EQ(e, 0);
    // Elevation is the mean of the corners that have one, (10 + 20) / 2 = 15; the missing ones do
    // not count as zero.
    EXPECT_EQ(state.DTXXYZC, (std::array<double, 3>{50, 50, 15}));
    EXPECT_FLOAT_EQ(state.TXAREA, 10000.0f);
    EXPECT_EQ(state.FTXLENGTH, (std::array<float, 2>{100, 100}));
    EXPECT_EQ(state.DTXVX[1], 100.0);  // counter-clockwise already: order kept

    amr_file::amr_initialize();
    vertices({{0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}});  // clockwise
    state.DTXXYZC[0] = 7.0;  // a given centre east wins
    amr_file::amr_txv_to_txcenter(cf, e);
    EXPECT_EQ(state.DTXXYZC[0], 7.0);
    EXPECT_EQ(state.DTXXYZC[1], 50.0);
    EXPECT_EQ(state.DTXVX[0], 0.0);  // stored reversed
    // This y shows the reversal: the first corner given was (0, 100), whose x is 0 in either
    // order.
    EXPECT_EQ(state.DTXVY[0], 0.0);

    amr_file::amr_initialize();
    vertices({{0, 0, 0}, {200, 0, 0}, {200, 50, 0}, {0, 50, 0}});
    state.TXAREA = 1.0f;  // given: kept
    amr_file::amr_txv_to_txcenter(cf, e);
    // The sides still come from the corners, although the given area of 1 does not match 200 * 50.
    EXPECT_EQ(state.FTXLENGTH, (std::array<float, 2>{200, 50}));
    EXPECT_EQ(state.TXAREA, 1.0f);

    amr_file::amr_initialize();
    cf.iLengthUnit = 2;
    vertices({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}});
    amr_file::amr_txv_to_txcenter(cf, e);
    // A side of 1000 feet is 304.8 m, so the area is 92903.04 m^2.
    EXPECT_NEAR(state.TXAREA, 1.0e6 * 0.3048 * 0.3048, 0.01);
    // amr_initialize is not handed cf, so the unit has to be put back by hand.
    cf.iLengthUnit = 1;

    amr_file::amr_initialize();
    // The second and fourth corners lack a coordinate and are dropped, and (5, 5) moves up to
    // index 1. Two corners enclose no area, hence the error.
    vertices({{0, 0, 0}, {missing_value::DMISSING, 0, 0}, {5, 5, 0}, {missing_value::DMISSING, missing_value::DMISSING, 0}});
    amr_file::amr_txv_to_txcenter(cf, e);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(state.NTXV, 2);
    EXPECT_EQ(state.DTXVX[1], 5.0);

    // Three corners: centre and area, no side lengths.
    amr_file::amr_initialize();
    vertices({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
    amr_file::amr_txv_to_txcenter(cf, e);
    // Half of 100 * 100.
    EXPECT_FLOAT_EQ(state.TXAREA, 5000.0f);
    EXPECT_EQ(state.FTXLENGTH, (std::array<float, 2>{0, 0}));
}
