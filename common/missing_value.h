// The suite's missing value, held here once for every program: written where
// a value is not there (and as "*" in texts), and told from a set value by a
// threshold a little above it, so that a 4-byte copy of an 8-byte missing
// value, or the reverse, still counts as missing.
#pragma once

namespace missing_value {

// The missing value in 4-byte and 8-byte reals. As 8-byte numbers the two
// differ (-1.0E32f is -1.0000000331813535E32), so each keeps its own type.
inline constexpr float FMISSING = -1.0E32f;
inline constexpr double DMISSING = -1.0E32;

// A value is set when it is above the threshold; at or below it, missing.
// The 4-byte threshold is -9.8999999222963244E31 as an 8-byte number, so a
// test keeps the threshold of the precision it compares in.
inline constexpr float FSET_ABOVE = -9.9E31f;
inline constexpr double DSET_ABOVE = -9.9E31;

// Set: above the threshold of the value's own precision (NaN is not set).
constexpr bool is_set(float v) { return v > FSET_ABOVE; }
constexpr bool is_set(double v) { return v > DSET_ABOVE; }

}  // namespace missing_value
