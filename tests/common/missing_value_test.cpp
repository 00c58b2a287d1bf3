#include "common/missing_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace missing_value;

// The threshold exists so a missing value survives a change of precision:
// a 4-byte missing value read into 8 bytes, or an 8-byte one stored in 4,
// must still test as missing, while the largest negative values a survey
// writes stay set.
TEST(MissingValue, MissingInEitherPrecisionStaysMissing) {
    EXPECT_FALSE(is_set(FMISSING));
    EXPECT_FALSE(is_set(DMISSING));
    EXPECT_FALSE(is_set(static_cast<double>(FMISSING)));
    EXPECT_FALSE(is_set(static_cast<float>(DMISSING)));
    EXPECT_FALSE(is_set(FSET_ABOVE));
    EXPECT_FALSE(is_set(DSET_ABOVE));
    EXPECT_FALSE(is_set(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(is_set(-std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(is_set(-9.8E31f));
    EXPECT_TRUE(is_set(-9.8E31));
    EXPECT_TRUE(is_set(0.0f));
}

}  // namespace
