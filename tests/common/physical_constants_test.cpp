// The permeability of free space against its definition, 4 pi 1.0E-7 H/m.
#include "common/physical_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(PhysicalConstants, MuZeroIsFourPiTimesTenToTheMinusSeven) {
    EXPECT_DOUBLE_EQ(physical_constants::DMU0, 4.0E-7 * std::numbers::pi);
    EXPECT_EQ(physical_constants::FMU0, 4.0E-7f * std::numbers::pi_v<float>);
    EXPECT_EQ(physical_constants::FMU0_FD, static_cast<float>(4.0E-7 * std::numbers::pi));
    EXPECT_EQ(physical_constants::FMU0_FD, std::nextafter(physical_constants::FMU0, 0.0f));
}
