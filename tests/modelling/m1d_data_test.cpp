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
    // Starts at a value other than 0, so the check below passes only if initmodel itself writes
    // the status.
    int32_t st = -1;
    md::model m;
    md::initmodel(m, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(m.NTIMES, 30);
    EXPECT_EQ(m.WTIME[0], 0.0305f);
    EXPECT_EQ(m.WTIME[29], 48.38f);
    // With NTIMES at 30 the times fill slots 0 to 29, so slot 30 is the first unused one.
    EXPECT_EQ(m.WTIME[30], missing_value::FMISSING);
    EXPECT_EQ(m.WWIDTH[63], 1.0e-7f);
    // Unlike WTIME, the window limits are missing from slot 0 on, even for the 30 windows in use.
    EXPECT_EQ(m.TWBEG[0], missing_value::FMISSING);
    EXPECT_EQ(m.TWEND[63], missing_value::FMISSING);
    EXPECT_EQ(m.NLAYER, 1);
    EXPECT_EQ(m.LAYERRES[0], 100.0f);
    EXPECT_EQ(m.LAYERMUR[31], 1.0f);
    EXPECT_EQ(m.LAYERTHK[0], 100.0f);
    EXPECT_EQ(m.TXDX, 100.0f);
    EXPECT_EQ(m.TXDY, 100.0f);
    EXPECT_EQ(m.TXCX, 0.0f);
    EXPECT_EQ(m.XAZM, 90.0f);
    EXPECT_EQ(m.NRX, 1);
    EXPECT_EQ(m.SRX[0], 0.0f);
    EXPECT_EQ(m.ZRX[0], 0.0f);
    EXPECT_EQ(m.RXAREA, 10000.0f);
    EXPECT_EQ(m.TXRAMP, 50.0f);
    EXPECT_EQ(m.TXFREQ, 1.0f);
    EXPECT_EQ(m.TXID, 1.0f);
    EXPECT_EQ(m.LENGTHUNITS, "m ");
    EXPECT_EQ(m.PROJECT, "Quola Modeling");
    EXPECT_EQ(m.LINE, "1");
    EXPECT_EQ(m.HEADER[3], "");
}

TEST(M1dData, LengthUnitText) {
    struct row {
        std::string in, out;
        int32_t unit;
    };
    // The text keeps its length: leading blanks go, a first letter f in either case gives "ft" and
    // anything else "m", then it is cut or padded with blanks. So "F" has room only for "f", while
    // "feet" becomes "ft" and two blanks.
    const row rows[] = {{" ft", "ft ", 2}, {" f", "ft", 2}, {"F", "f", 2}, {"m", "m", 1}, {"M", "m", 1}, {"meters", "m     ", 1},
                        {"  ", "m ", 1},  {"x", "m", 1},  {"Ft", "ft", 2}, {"feet", "ft  ", 2}};
    for (const row& r : rows) {
        std::string t = r.in;
        EXPECT_EQ(md::check_lunit(t), r.unit) << "'" << r.in << "'";
        EXPECT_EQ(t, r.out) << "'" << r.in << "'";
    }
}

TEST(M1dData, FlagConversions) {
    EXPECT_EQ(md::intlog(true), 1);
    EXPECT_EQ(md::intlog(false), 0);
    EXPECT_FALSE(md::logint(0));
    // A negative flag is false, unlike in a plain C++ conversion to bool.
    EXPECT_FALSE(md::logint(-5));
    EXPECT_TRUE(md::logint(1));
}

}  // namespace
