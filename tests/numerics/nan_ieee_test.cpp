// NaN and finiteness predicates on the IEEE 754 encodings (IEEE 754-2019,
// 3.4): every class of both formats, without raising a floating-point flag.
#include "common/missing_value.h"
#include "numerics/nan_ieee.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Inputs are held as integers so that every encoding, signalling NaNs included, sits in the table
// as an exact bit pattern. The two flags are independent columns because an infinity is neither
// NaN nor finite.
struct single_case { const char* what; uint32_t bits; bool nan, finite; };
struct double_case { const char* what; uint64_t bits; bool nan, finite; };

// An exponent field of all ones (0x7F800000) with a zero fraction is an infinity, and with any
// fraction bit set a NaN. The top fraction bit, 0x00400000, marks a quiet NaN, so 0xFFA00000 with
// that bit clear is signalling. The missing-value row takes its bits from the header constant and
// must count as an ordinary finite number.
const single_case kSingles[] = {
    {"+0", 0x00000000u, false, true},
    {"-0", 0x80000000u, false, true},
    {"smallest subnormal", 0x00000001u, false, true},
    {"largest subnormal, negative", 0x807FFFFFu, false, true},
    {"smallest normal", 0x00800000u, false, true},
    {"largest finite", 0x7F7FFFFFu, false, true},
    {"-1.0E32", std::bit_cast<uint32_t>(missing_value::FMISSING), false, true},
    {"+inf", 0x7F800000u, false, false},
    {"-inf", 0xFF800000u, false, false},
    {"quiet NaN", 0x7FC00000u, true, false},
    {"negative quiet NaN", 0xFFC00000u, true, false},
    {"signalling NaN", 0x7F800001u, true, false},
    {"negative signalling NaN", 0xFFA00000u, true, false},
};

const double_case kDoubles[] = {
    {"+0", 0x0000000000000000ull, false, true},
    {"-0", 0x8000000000000000ull, false, true},
    {"smallest subnormal", 0x0000000000000001ull, false, true},
    {"largest subnormal, negative", 0x800FFFFFFFFFFFFFull, false, true},
    {"largest finite", 0x7FEFFFFFFFFFFFFFull, false, true},
    {"-1.0E32", std::bit_cast<uint64_t>(missing_value::DMISSING), false, true},
    {"+inf", 0x7FF0000000000000ull, false, false},
    {"-inf", 0xFFF0000000000000ull, false, false},
    {"quiet NaN", 0x7FF8000000000000ull, true, false},
    {"negative quiet NaN", 0xFFF8000000000000ull, true, false},
    // Only a low-word fraction bit set: a high-word-only test misses it.
    {"signalling NaN, low word", 0x7FF0000000000001ull, true, false},
    {"signalling NaN, high word", 0x7FF0000100000000ull, true, false},
};

void expect_all_classes() {
    for (const auto& c : kSingles) {
        SCOPED_TRACE(c.what);
        // bit_cast copies the pattern without a numeric conversion, so the predicate gets the
        // class named in the row.
        const float f = std::bit_cast<float>(c.bits);
        EXPECT_EQ(nan_util::sisnan(f), c.nan);
        EXPECT_EQ(nan_util::sisfinite(f), c.finite);
    }
    for (const auto& c : kDoubles) {
        SCOPED_TRACE(c.what);
        const double d = std::bit_cast<double>(c.bits);
        EXPECT_EQ(nan_util::disnan(d), c.nan);
        EXPECT_EQ(nan_util::disfinite(d), c.finite);
    }
}

TEST(NanIeee, EveryClassOfBothFormats) {
    expect_all_classes();
    // Agreement with the library classification on ordinary quiet values.
    for (float f : {0.0f, 1.5f, -3e38f, INFINITY, -INFINITY, NAN}) {
        EXPECT_EQ(nan_util::sisnan(f), std::isnan(f));
        EXPECT_EQ(nan_util::sisfinite(f), std::isfinite(f));
        // Widening to double is exact and keeps the class, so the float's library answer also
        // serves as the expected one here.
        EXPECT_EQ(nan_util::disnan(double{f}), std::isnan(f));
        EXPECT_EQ(nan_util::disfinite(double{f}), std::isfinite(f));
    }
}

TEST(NanIeee, SignallingNaNsRaiseNoFlag) {
    // Exception flags are sticky: one left over from earlier arithmetic would still be set at the
    // final check, so they are cleared first.
    std::feclearexcept(FE_ALL_EXCEPT);
    // The volatile reads keep the patterns unknown at compile time. Otherwise the predicates could
    // be folded to constants, and the flag check would prove nothing about the code at run time.
    volatile uint32_t sbits = 0x7F800001u;
    volatile uint64_t dbits = 0x7FF0000000000001ull;
    const float s = std::bit_cast<float>(static_cast<uint32_t>(sbits));
    const double d = std::bit_cast<double>(static_cast<uint64_t>(dbits));
    EXPECT_TRUE(nan_util::sisnan(s));
    EXPECT_FALSE(nan_util::sisfinite(s));
    EXPECT_TRUE(nan_util::disnan(d));
    EXPECT_FALSE(nan_util::disfinite(d));
    // A floating-point comparison such as x != x raises the invalid flag on a signalling NaN, so a
    // predicate built that way fails here even though its answer is right.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

#if defined(__SSE__)
// Subnormals stay finite numbers even when the processor flushes them.
TEST(NanIeee, AnswersDoNotDependOnFlushToZero) {
    // The control register belongs to the thread and outlives the test, so it is saved here and
    // put back at the end. A failed EXPECT does not leave the function, so the restore is still
    // reached.
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u);  // flush-to-zero and denormals-are-zero
    expect_all_classes();
    _mm_setcsr(saved);
}
#endif

}  // namespace
