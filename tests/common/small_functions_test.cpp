/*
 * Checks the logical and integer conversions, where only positive integers count as true, and the
 * odd symmetry and accuracy of fasinh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/small_functions.h"

TEST(SmallFunctions, LogicalsAndIntegers) {
    EXPECT_EQ(iintlog(true), 1);
    EXPECT_EQ(iintlog(false), 0);
    EXPECT_TRUE(blogint(1));
    EXPECT_TRUE(blogint(7));
    EXPECT_FALSE(blogint(0));
    EXPECT_FALSE(blogint(-5));
}

TEST(SmallFunctions, InverseHyperbolicSineAgainstTheLibrary) {
    EXPECT_EQ(fasinh(0.0f), 0.0f);
    EXPECT_NEAR(fasinh(1.0f), 0.8813736f, 1e-7f);
    EXPECT_EQ(fasinh(-1.0f), -fasinh(1.0f));
    // At 1e30f the square overflows a float, so a plain log(x + sqrt(x*x + 1)) would give
    // infinity.
    for (float x : {1e-3f, 0.5f, 3.0f, 1e3f, 1e10f, 1e30f, 3e38f}) {
        EXPECT_EQ(fasinh(-x), -fasinh(x)) << x;
        EXPECT_NEAR(fasinh(x), std::asinh(static_cast<double>(x)),
                    2e-6 * std::max(1.0, std::asinh(static_cast<double>(x))))
            << x;
    }
}
