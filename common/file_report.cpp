#include "common/file_report.h"

#include <algorithm>
#include <utility>

#include "common/file_util.h"

namespace file_report {

collector::collector(std::string sFile_) : sFile(std::move(sFile_)) {}

log_file::report_to collector::to() {
    return [this](const log_file::message& m) { add(m); };
}

void collector::add(const log_file::message& m) {
    if (m.lines.empty()) return;
    // A note of what the reading did is no problem of the file: it goes to
    // the log at once, in its place among the reading's other notes.
    if (m.to == log_file::channel::log || m.to == log_file::channel::log_file) {
        log_file::shown(m);
        return;
    }
    kept.push_back(m);
}

bool collector::has_errors() const {
    return std::any_of(kept.begin(), kept.end(), [](const log_file::message& m) {
        return std::any_of(m.lines.begin(), m.lines.end(), [](const std::string& s) {
            return s.find(".ERROR") != std::string::npos || s.find("ERROR ") != std::string::npos ||
                   s.find("ERROR:") != std::string::npos;
        });
    });
}

std::string collector::box_text(std::string_view sOutcome) const {
    const auto n = static_cast<int32_t>(kept.size());
    std::string t = (n == 1 ? "1 problem" : std::to_string(n) + " problems") + " reading " + sFile + ":";
    const int32_t shown = std::min(n, NShown);
    for (int32_t i = 0; i < shown; ++i) {
        t += '\r';
        for (const std::string& line : kept[static_cast<std::size_t>(i)].lines) t += '\r' + line;
    }
    if (n > shown) {
        const int32_t more = n - shown;
        t += "\r\r... and " + std::to_string(more) + " more" +
             ", all of them in the log and the error file";
        if (!log_file::sErrFile.empty()) t += " " + log_file::sErrFile;
        t += ".";
    }
    if (!sOutcome.empty()) t += "\r\r" + std::string(sOutcome);
    return t;
}

void collector::report(std::string_view sOutcome) const {
    if (kept.empty()) return;
    for (const log_file::message& m : kept) {
        for (const std::string& line : m.lines) log_file::logtext(line);
        log_file::logerr_file(static_cast<int32_t>(m.lines.size()), m.lines);
    }
    log_file::current_screen().notice_box(has_errors() ? "ERROR" : "WARNING", box_text(sOutcome));
}

}  // namespace file_report
