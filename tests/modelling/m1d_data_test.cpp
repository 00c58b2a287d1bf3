// The model record's defaults and helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "common/missing_value.h"
#include "modelling/m1d_data.h"
#include "modelling/tem_data.h"

namespace {

namespace md = m1d_data;

TEST(M1dData, DefaultModel) {
    int32_t st = -1;
    md::initmodel(st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(md::NTIMES, 30);
    EXPECT_EQ(md::WTIME[0], 0.0305f);
    EXPECT_EQ(md::WTIME[29], 48.38f);
    EXPECT_EQ(md::WTIME[30], missing_value::FMISSING);
    EXPECT_EQ(md::WWIDTH[63], 1.0e-7f);
    EXPECT_EQ(md::TWBEG[0], missing_value::FMISSING);
    EXPECT_EQ(md::TWEND[63], missing_value::FMISSING);
    EXPECT_EQ(md::NLAYER, 1);
    EXPECT_EQ(md::LAYERRES[0], 100.0f);
    EXPECT_EQ(md::LAYERMUR[31], 1.0f);
    EXPECT_EQ(md::LAYERTHK[0], 100.0f);
    EXPECT_EQ(md::TXDX, 100.0f);
    EXPECT_EQ(md::TXDY, 100.0f);
    EXPECT_EQ(md::TXCX, 0.0f);
    EXPECT_EQ(md::XAZM, 90.0f);
    EXPECT_EQ(md::NRX, 1);
    EXPECT_EQ(md::SRX[0], 0.0f);
    EXPECT_EQ(md::ZRX[0], 0.0f);
    EXPECT_EQ(md::RXAREA, 10000.0f);
    EXPECT_EQ(md::TXRAMP, 50.0f);
    EXPECT_EQ(md::TXFREQ, 1.0f);
    EXPECT_EQ(md::TXID, 1.0f);
    EXPECT_EQ(md::LENGTHUNITS, "m ");
    EXPECT_EQ(md::PROJECT, "Quola Modeling");
    EXPECT_EQ(md::LINE, "1");
    EXPECT_EQ(md::HEADER[3], "");
}

TEST(M1dData, LengthUnitText) {
    struct row {
        std::string in, out;
        int32_t unit;
    };
    const row rows[] = {{" ft", "ft ", 2}, {" f", "ft", 2}, {"F", "f", 2}, {"m", "m", 1}, {"M", "m", 1}, {"meters", "m     ", 1},
                        {"  ", "m ", 1},  {"x", "m", 1},  {"Ft", "ft", 2}, {"feet", "ft  ", 2}};
    for (const row& r : rows) {
        std::string t = r.in;
        modelling::tem_data::ILENUNIT = 0;
        md::check_lunit(t);
        EXPECT_EQ(t, r.out) << "'" << r.in << "'";
        EXPECT_EQ(modelling::tem_data::ILENUNIT, r.unit) << "'" << r.in << "'";
    }
}

TEST(M1dData, FlagConversions) {
    EXPECT_EQ(md::intlog(true), 1);
    EXPECT_EQ(md::intlog(false), 0);
    EXPECT_FALSE(md::logint(0));
    EXPECT_FALSE(md::logint(-5));
    EXPECT_TRUE(md::logint(1));
}

}  // namespace
