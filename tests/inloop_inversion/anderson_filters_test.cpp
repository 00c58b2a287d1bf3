// The published filter weights held in the library against the printed
// tables they were copied from, their telling rows and their sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "inloop_inversion/anderson_filters.h"

namespace {

namespace af = inloop_inversion::anderson;

std::vector<std::string> printed(const char* name) {
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/inloop_inversion/filters/" + name);
    std::vector<std::string> v;
    for (std::string s; in >> s;) v.push_back(s);
    return v;
}

double sum(std::span<const float> w) {
    double s = 0.0;
    for (float x : w) s += x;
    return s;
}

TEST(AndersonFilters, EveryWeightIsThePrintedValueRoundedToFloat) {
    struct table {
        const char* file;
        std::span<const float> w;
    };
    const table tables[] = {{"anderson1979_j0_283.txt", af::W0},
                            {"anderson1979_j1_283.txt", af::W1},
                            {"anderson1975_cos_281.txt", af::WCOS},
                            {"anderson1975_sin_266.txt", af::WSIN}};
    for (const auto& t : tables) {
        const auto text = printed(t.file);
        ASSERT_EQ(text.size(), t.w.size()) << t.file;
        for (std::size_t i = 0; i < text.size(); ++i) {
            EXPECT_EQ(t.w[i], std::strtof(text[i].c_str(), nullptr)) << t.file << " weight " << i + 1;
        }
    }
}

TEST(AndersonFilters, TellingRows) {
    // The published values; where a row quoted elsewhere differs in its last
    // digit, the printed table holds.
    EXPECT_EQ(af::W0[0], 2.1969101E-11f);
    EXPECT_EQ(af::W0[142], -4.7342635E-01f);
    EXPECT_EQ(af::W0[282], -1.7064873E-13f);
    EXPECT_EQ(af::W1[0], -4.2129715E-16f);
    EXPECT_EQ(af::W1[141], 4.7014634E-01f);
    EXPECT_EQ(af::W1[282], -8.2740936E-11f);
    EXPECT_EQ(af::W1[158], -7.1628361E-03f);
    EXPECT_EQ(af::WCOS[0], 5.1178101E-14f);
    EXPECT_EQ(af::WCOS[160], 1.3766748E+00f);
    EXPECT_EQ(af::WCOS[280], -5.6047478E-14f);
    EXPECT_EQ(af::WSIN[0], -1.1113940E-09f);
    EXPECT_EQ(af::WSIN[201], 1.5449873E+00f);
    EXPECT_EQ(af::WSIN[265], -2.1314731E-14f);
    // The largest weights are where the publications say.
    auto argmax = [](std::span<const float> w) {
        std::size_t k = 0;
        for (std::size_t i = 1; i < w.size(); ++i)
            if (std::fabs(w[i]) > std::fabs(w[k])) k = i;
        return k + 1;
    };
    EXPECT_EQ(argmax(af::W0), 143u);
    EXPECT_EQ(argmax(af::W1), 142u);
    EXPECT_EQ(argmax(af::WCOS), 161u);
    EXPECT_EQ(argmax(af::WSIN), 202u);
}

TEST(AndersonFilters, Sums) {
    EXPECT_NEAR(sum(af::W0), 1.0, 4.0E-8);
    EXPECT_NEAR(sum(af::W1), 1.0, 4.0E-8);
    EXPECT_NEAR(sum(af::WCOS), 0.0, 1.0E-7);
    EXPECT_NEAR(sum(af::WSIN), 1.0, 1.0E-7);  // 1.000000010 in the printed decimals
}

}  // namespace

namespace {

TEST(AndersonFilters, NamedFiltersCarryThePublishedAbscissae) {
    namespace af = inloop_inversion::anderson;
    EXPECT_NEAR(af::w0.abscissa(130), af::Y1, 1.0E-14);
    EXPECT_NEAR(af::w1.abscissa(131) / af::w1.abscissa(130), 1.2214027581601699, 1.0E-14);
    // The printed abscissae of the 1975 tables: 0.8445875E-13 and 0.1766591E+12
    // (cosine), 0.2827488E-16 and 0.2944481E+07 (sine), to their 7 digits.
    EXPECT_NEAR(af::wcos.abscissa(1) / 0.8445875E-13, 1.0, 2.0E-6);
    EXPECT_NEAR(af::wcos.abscissa(281) / 0.1766591E+12, 1.0, 2.0E-6);
    EXPECT_NEAR(af::wsin.abscissa(1) / 0.2827488E-16, 1.0, 2.0E-6);
    EXPECT_NEAR(af::wsin.abscissa(266) / 0.2944481E+07, 1.0, 2.0E-6);
    EXPECT_EQ(af::wcos.weight(161), af::WCOS[160]);
}

}  // namespace
