// Small conversions shared by the programs' dialogs and the inversion code.
#pragma once

#include <cstdint>

// 1 when bValue is true, else 0 (check boxes from logical settings).
int32_t iintlog(bool bValue);
// True when iValue > 0 (check boxes back to logical settings).
bool blogint(int32_t iValue);
// Inverse hyperbolic sine in 4-byte reals, odd in its argument.
float fasinh(float fValue);
