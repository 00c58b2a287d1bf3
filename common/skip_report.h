// What an auto-skip pass did, for the log: how many windows each rule
// skipped, and the soundings it left without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skip_report {

// The rules as the user set them.
struct rules {
    int32_t iFirst = 1, iLast = 1;  // window range used
    bool bError = false;            // skip from a window whose error exceeds fLimit on
    float fLimit = 0.0f;            // percent
    bool bNegative = false;         // skip values not above 0
    bool bSlope = false;            // skip from a rising window with an error above 1 % on
};

// Windows skipped, each counted once under the first rule that caught it:
// the range, then the rule that ended the sounding early (error or slope),
// then negative data.
struct tally {
    int32_t nRange = 0, nError = 0, nNegative = 0, nSlope = 0;
    int32_t nWindows = 0;             // windows looked at
    std::vector<std::string> sEmpty;  // soundings left without a window, as the caller names them
};

// Writes the counts per rule and the totals to the log; a sounding left
// without a window is a warning, in the log and in the error file.
void log(const rules& r, const tally& t);

}  // namespace skip_report
