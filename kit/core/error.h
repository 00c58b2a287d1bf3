// The kit's error state: the code of the last failing call, read and
// cleared by InfoError(1).
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/codes.h"

namespace kit {

// Item ErrorCode: the last kit error (0 none); ErrorIO: errno of the last
// failing file operation; ErrorOS: operating-system error number. Reading an
// item clears it.
int32_t InfoError(int item);
// One-line text for a kit error code.
void WInfoErrorMessage(int32_t code, std::string& text);

// Sets the error state (kit layers and front ends; tests may set it too).
void set_error(int32_t code, int32_t os_error = 0, int32_t io_error = 0);

}  // namespace kit
