/*
 * Pins the clock to check zero-padded date and time texts, then releases it.
 */
#include "common/clock_util.h"

#include <gtest/gtest.h>

TEST(ClockUtil, FixedClockAndLocaleFreeTexts) {
    clock_util::set_fixed({2026, 3, 7, 9, 5, 4});
    const auto t = clock_util::now();
    EXPECT_EQ(clock_util::ddmmyyyy(t), "07/03/2026");
    EXPECT_EQ(clock_util::hhmmss(t), "09:05:04");
    // Left set, the pinned time would outlast this test.
    clock_util::clear_fixed();
    EXPECT_GE(clock_util::now().year, 2024);
}
