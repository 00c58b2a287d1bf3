#include "common/small_functions.h"

#include <cmath>

int32_t iintlog(bool bValue) { return bValue ? 1 : 0; }

bool blogint(int32_t iValue) { return iValue > 0; }

float fasinh(float fValue) {
    // The logarithm always gets two non-negative terms, so a negative
    // argument loses nothing to cancellation. Beyond 1E18 the square would
    // overflow, while sqrt(x*x + 1) already equals |x| in 4-byte reals.
    const float a = std::fabs(fValue);
    const float r = a > 1.0E18f ? std::log(a) + 0.6931472f : std::log(a + std::sqrt(a * a + 1.0f));
    return fValue < 0.0f ? -r : r;
}
