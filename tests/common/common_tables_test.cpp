#include <gtest/gtest.h>

#include "common/common_tables.h"

// The length factor is the international foot; the float is the nearest one.
TEST(CommonTables, LengthUnits) {
    EXPECT_EQ(common_tables::DLENGTHUNIT[1], 0.3048);
    EXPECT_EQ(common_tables::FLENGTHUNIT[1], static_cast<float>(0.3048));
    EXPECT_EQ(common_tables::FLENGTHUNIT[0], 1.0f);
    EXPECT_EQ(common_tables::SLENGTHUNIT[1], "ft");
    for (auto t : common_tables::CChnCmp) EXPECT_LE(t.size(), 3u);
    for (auto t : common_tables::CChNumberType) EXPECT_LE(t.size(), 12u);
    EXPECT_EQ(common_tables::CTemArray[2], "INL");
}
