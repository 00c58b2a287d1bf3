#include "common/skip_report.h"

#include "common/log_file.h"
#include "common/str_util.h"

namespace skip_report {

namespace {

std::string windows(int32_t n) { return std::to_string(n) + (n == 1 ? " window" : " windows"); }

}  // namespace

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
    if (t.sEmpty.empty()) return;
    const auto n = static_cast<int32_t>(t.sEmpty.size());
    std::string list;
    for (const auto& s : t.sEmpty) list += (list.empty() ? "" : ", ") + s;
    const std::string head = "WARNING: " + std::to_string(n) + (n == 1 ? " sounding has" : " soundings have") +
                             " no window left after Auto Skip:";
    log_file::logtext(head);
    log_file::logtext("  " + str_util::cut(list, 124));
    log_file::sError[0] = head;
    log_file::sError[1] = str_util::cut(list, 128);
    log_file::logerr_file(2);
}

}  // namespace skip_report
