// What an auto-skip pass did, for the log: how many windows each rule
// skipped, how many of each sounding, and the soundings it left with one
// window or none (too few to model).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/log_file.h"

namespace skip_report {

// The rules as the user set them.
struct rules {
    int32_t iFirst = 1, iLast = 1;  // window range used
    bool bError = false;            // skip from a window whose error exceeds fLimit on
    float fLimit = 0.0f;            // percent
    bool bNegative = false;         // skip values not above 0
    bool bSlope = false;            // skip from a rising window with an error above 1 % on
};

// A sounding as the pass left it.
struct sounding {
    std::string sName;      // as the caller names it ("Rx.Stn 100")
    int32_t nSkipped = 0;   // windows skipped
    int32_t nWindows = 0;   // windows it has
    std::string sNote;      // how the rules took it, when not as every other
};

// Windows skipped, each counted once under the first rule that caught it:
// the range, then the rule that ended the sounding early (error or slope),
// then negative data.
struct tally {
    int32_t nRange = 0, nError = 0, nNegative = 0, nSlope = 0;
    int32_t nWindows = 0;              // windows looked at
    std::vector<sounding> soundings;   // in the order of the pass
    std::vector<std::string> sEmpty;   // soundings left without a window
    std::vector<std::string> sSingle;  // soundings left with one window
    // Records a sounding once its windows are judged.
    void add(std::string sName, int32_t nUsed, int32_t nOf, std::string sNote = {});
};

// Hands the counts per rule, the totals and each sounding's count of
// skipped windows to `report` as notes for the log; soundings left without
// a window, or with one, are warnings, for the log and the error file.
void log(const rules& r, const tally& t, const log_file::report_to& report);

}  // namespace skip_report
