/*
 * Checks the real-number helpers of real_util: the spacing of neighbouring values, integer
 * conversions that may refuse, and the number of decimals a value needs at three places. Spacing
 * is held against std::nextafter and most decimal counts against snprintf, so those expectations
 * are independent of the code under test. Worked values cover the edges, such as the largest
 * numbers, NaN and infinity.
 */
#include "common/real_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

// The spacing is the gap to the next larger number of the type, floored at
// the smallest normal number; std::nextafter is the independent reference.
template <class T>
static void expect_spacing_matches_nextafter(T x) {
    // The magnitude is taken first so the gap is the one away from zero: for -1.0f it is 2^-23,
    // not the 2^-24 found stepping towards zero.
    const T a = std::fabs(x);
    const T gap = std::nextafter(a, std::numeric_limits<T>::infinity()) - a;
    const T want = gap < std::numeric_limits<T>::min() ? std::numeric_limits<T>::min() : gap;
    EXPECT_EQ(real_util::spacing(x), want) << x;
}

TEST(RealUtil, SpacingAgreesWithNextafter) {
    // The last two values sit at the floor: 2^-103 has a gap of 2^-126, which is FLT_MIN itself,
    // and 2^-102 a gap of 2^-125, just above it.
    for (float x : {1.0f, -1.0f, 1.5f, 3.0f, 1.0e-30f, 1.0e30f, 0.0f, -0.0f, FLT_MIN,
                    FLT_MIN * 0.5f, std::ldexp(1.0f, -103), std::ldexp(1.0f, -102)})
        expect_spacing_matches_nextafter(x);
    for (double x : {1.0, -1.0, 1.5, 3.0, 1.0e-300, 1.0e300, 0.0, DBL_MIN, DBL_MIN * 0.5,
                     std::ldexp(1.0, -970), std::ldexp(1.0, -969)})
        expect_spacing_matches_nextafter(x);
    // The largest numbers have no larger neighbour: their gap is that of the binade.
    EXPECT_EQ(real_util::spacing(FLT_MAX), std::ldexp(1.0f, 127 - 23));
    EXPECT_EQ(real_util::spacing(DBL_MAX), std::ldexp(1.0, 1023 - 52));
    EXPECT_TRUE(std::isnan(real_util::spacing(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(real_util::spacing(std::numeric_limits<double>::infinity())));
}

TEST(RealUtil, CheckedConversionsRefuseWhatCannotBeAnInteger) {
    // Halves round away from zero; rounding to even would give 2 and -2 here.
    EXPECT_EQ(real_util::nint_i4(2.5), 3);
    EXPECT_EQ(real_util::nint_i4(-2.5), -3);
    EXPECT_EQ(real_util::floor_i4(-0.5), -1);
    EXPECT_FALSE(real_util::nint_i4(std::nan("")));
    // The range is not symmetric: 2^31 is one past INT32_MAX and is refused, while -2^31 is
    // INT32_MIN and converts.
    EXPECT_FALSE(real_util::nint_i4(2147483648.0));
    EXPECT_EQ(real_util::nint_i4(-2147483648.0), INT32_MIN);
    EXPECT_FALSE(real_util::floor_i4(1e300));
}

TEST(RealUtil, DecimalsNeededOfAFourByteRealAgainstPrintf) {
    // The count follows the zeros at the end of "%15.3f".
    auto by_printf = [](float v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%15.3f", static_cast<double>(v));
        const std::string s = buf;
        // printf widens the field when a number does not fit: 1.0e12f prints as 999999995904.000,
        // 16 characters, and counts as needing all 3 decimals.
        if (s.size() != 15) return 3;
        if (s[14] != '0') return 3;
        if (s[13] != '0') return 2;
        if (s[12] != '0') return 1;
        return 0;
    };
    const float values[] = {100.0f, 0.5f, -1.5f, 12.25f, 0.125f, 2.0004f, 1.0e12f, 0.0f, 7.1f, -0.0625f};
    for (float v : values) EXPECT_EQ(real_util::nreqdec(v), by_printf(v)) << v;
    EXPECT_EQ(real_util::nreqdec(100.0f), 0);
    EXPECT_EQ(real_util::nreqdec(0.5f), 1);
    EXPECT_EQ(real_util::nreqdec(12.25f), 2);
    EXPECT_EQ(real_util::nreqdec(0.125f), 3);
    // Only the rounded text counts: 2.0004 becomes 2.000, so no decimals are needed.
    EXPECT_EQ(real_util::nreqdec(2.0004f), 0);
    EXPECT_EQ(real_util::nreqdec(1.0e12f), 3);
    EXPECT_EQ(real_util::nreqdec(std::numeric_limits<float>::quiet_NaN()), 3);
    EXPECT_EQ(real_util::nreqdec(1.0e20f), 3);
}

TEST(RealUtil, DecimalsNeededOfAnEightByteRealWorkedAndAgainstPrintf) {
    struct row {
        double v;
        int32_t n;
    };
    // Rounding to three places comes before the zeros are counted: 12.0004 gives 12.000 and 0,
    // 12.0006 gives 12.001 and 3.
    for (const row& r : {row{12.0, 0}, row{12.5, 1}, row{12.25, 2}, row{12.125, 3}, row{12.0004, 0},
                         row{12.0006, 3}, row{-3.5, 1}, row{0.0, 0}, row{1.0E20, 3}}) {
        EXPECT_EQ(real_util::nreqdecr8(r.v), r.n) << r.v;
    }
    // Independent: the C library's fixed-point text.
    for (double v : {0.1, 0.05, 7.77, 123.4567, -0.001, 99.999}) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%16.3f", v);
        const std::string s(buf);
        const int32_t expect = s.back() != '0' ? 3 : s[s.size() - 2] != '0' ? 2 : s[s.size() - 3] != '0' ? 1 : 0;
        EXPECT_EQ(real_util::nreqdecr8(v), expect) << v;
    }
}
