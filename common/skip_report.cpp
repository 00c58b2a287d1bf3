/*
 * Reports what the automatic skipping of data windows left of each sounding. add() enters one
 * sounding at a time and notes the names of those with no window or a single one; log() then
 * writes the totals by rule, a line for each sounding and the warnings, all through the caller's
 * report function. The totals by rule are not counted here but read from the tally, so they must
 * be filled in before log() is called.
 */
#include "common/skip_report.h"

#include <string_view>
#include <utility>

#include "common/log_file.h"
#include "common/str_util.h"

namespace skip_report {

namespace {

std::string windows(int32_t n) { return std::to_string(n) + (n == 1 ? " window" : " windows"); }

// The warning about the soundings left with what sLeft says.
void warn(const std::vector<std::string>& names, std::string_view sLeft, const log_file::report_to& report) {
    if (names.empty()) return;
    const auto n = static_cast<int32_t>(names.size());
    std::string list;
    for (const auto& s : names) list += (list.empty() ? "" : ", ") + s;
    const std::string head = "WARNING: " + std::to_string(n) + (n == 1 ? " sounding has " : " soundings have ") +
                             std::string(sLeft) + " left after Auto Skip:";
    report({{head, "  " + str_util::cut(list, 124)}, log_file::channel::log});
    report({{head, str_util::cut(list, 128)}, log_file::channel::error_file});
}

}  // namespace

// Takes the windows used but stores those skipped: 1 used of 20 is kept as 19 of 20, and the name
// also goes to sSingle. The name is moved only in the last step, after the lists have copied it.
void tally::add(std::string sName, int32_t nUsed, int32_t nOf, std::string sNote) {
    if (nUsed == 0) sEmpty.push_back(sName);
    if (nUsed == 1) sSingle.push_back(sName);
    soundings.push_back({std::move(sName), nOf - nUsed, nOf, std::move(sNote)});
}

void log(const rules& r, const tally& t, const log_file::report_to& report) {
    const auto pct = [](float v) { return str_util::str_write_r4(v, "(F12.1)"); };
    // One line a message: the soundings may be more than a message holds.
    const auto note = [&](std::string line) { report({{std::move(line)}, log_file::channel::log}); };
    note("  Outside windows " + std::to_string(r.iFirst) + " to " + std::to_string(r.iLast) + ": " +
         windows(t.nRange) + " skipped");
    if (r.bError) note("  Error above " + pct(r.fLimit) + " %, from there on: " + windows(t.nError) + " skipped");
    if (r.bNegative) note("  Negative data: " + windows(t.nNegative) + " skipped");
    if (r.bSlope)
        note("  Transient sloping up with error above 1 %, from there on: " + windows(t.nSlope) + " skipped");
    // The sum holds only if each window is counted under one rule: 12 + 5 + 0 + 3 = 20 skipped of
    // 200 leaves 180 used.
    const int32_t nSkipped = t.nRange + t.nError + t.nNegative + t.nSlope;
    note("  In all " + windows(nSkipped) + " of " + std::to_string(t.nWindows) + " skipped, " +
         std::to_string(t.nWindows - nSkipped) + " used");
    for (const sounding& s : t.soundings)
        note("  " + s.sName + ": " + std::to_string(s.nSkipped) + " of " + windows(s.nWindows) + " skipped" +
             (s.sNote.empty() ? "" : " (" + s.sNote + ")"));
    warn(t.sEmpty, "no window", report);
    warn(t.sSingle, "only one window", report);
}

}  // namespace skip_report
