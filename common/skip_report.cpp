#include "common/skip_report.h"

#include <string_view>
#include <utility>

#include "common/log_file.h"
#include "common/str_util.h"

namespace skip_report {

namespace {

std::string windows(int32_t n) { return std::to_string(n) + (n == 1 ? " window" : " windows"); }

// The warning about the soundings left with what sLeft says.
void warn(const std::vector<std::string>& names, std::string_view sLeft) {
    if (names.empty()) return;
    const auto n = static_cast<int32_t>(names.size());
    std::string list;
    for (const auto& s : names) list += (list.empty() ? "" : ", ") + s;
    const std::string head = "WARNING: " + std::to_string(n) + (n == 1 ? " sounding has " : " soundings have ") +
                             std::string(sLeft) + " left after Auto Skip:";
    log_file::logtext(head);
    log_file::logtext("  " + str_util::cut(list, 124));
    log_file::sError[0] = head;
    log_file::sError[1] = str_util::cut(list, 128);
    log_file::logerr_file(2);
}

}  // namespace

void tally::add(std::string sName, int32_t nUsed, int32_t nOf, std::string sNote) {
    if (nUsed == 0) sEmpty.push_back(sName);
    if (nUsed == 1) sSingle.push_back(sName);
    soundings.push_back({std::move(sName), nOf - nUsed, nOf, std::move(sNote)});
}

void log(const rules& r, const tally& t) {
    const auto pct = [](float v) { return str_util::str_write_r4(v, "(F12.1)"); };
    log_file::logtext("  Outside windows " + std::to_string(r.iFirst) + " to " + std::to_string(r.iLast) + ": " +
                      windows(t.nRange) + " skipped");
    if (r.bError)
        log_file::logtext("  Error above " + pct(r.fLimit) + " %, from there on: " + windows(t.nError) + " skipped");
    if (r.bNegative) log_file::logtext("  Negative data: " + windows(t.nNegative) + " skipped");
    if (r.bSlope)
        log_file::logtext("  Transient sloping up with error above 1 %, from there on: " + windows(t.nSlope) +
                          " skipped");
    const int32_t nSkipped = t.nRange + t.nError + t.nNegative + t.nSlope;
    log_file::logtext("  In all " + windows(nSkipped) + " of " + std::to_string(t.nWindows) + " skipped, " +
                      std::to_string(t.nWindows - nSkipped) + " used");
    for (const sounding& s : t.soundings)
        log_file::logtext("  " + s.sName + ": " + std::to_string(s.nSkipped) + " of " + windows(s.nWindows) +
                          " skipped" + (s.sNote.empty() ? "" : " (" + s.sNote + ")"));
    warn(t.sEmpty, "no window");
    warn(t.sSingle, "only one window");
}

}  // namespace skip_report
