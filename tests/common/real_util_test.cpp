#include "common/real_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

// The spacing is the gap to the next larger number of the type, floored at
// the smallest normal number; std::nextafter is the independent reference.
template <class T>
static void expect_spacing_matches_nextafter(T x) {
    const T a = std::fabs(x);
    const T gap = std::nextafter(a, std::numeric_limits<T>::infinity()) - a;
    const T want = gap < std::numeric_limits<T>::min() ? std::numeric_limits<T>::min() : gap;
    EXPECT_EQ(real_util::spacing(x), want) << x;
}

TEST(RealUtil, SpacingAgreesWithNextafter) {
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
    EXPECT_EQ(real_util::nint_i4(2.5), 3);
    EXPECT_EQ(real_util::nint_i4(-2.5), -3);
    EXPECT_EQ(real_util::floor_i4(-0.5), -1);
    EXPECT_FALSE(real_util::nint_i4(std::nan("")));
    EXPECT_FALSE(real_util::nint_i4(2147483648.0));
    EXPECT_EQ(real_util::nint_i4(-2147483648.0), INT32_MIN);
    EXPECT_FALSE(real_util::floor_i4(1e300));
}
