#include "common/file_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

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

namespace {

// What a record's message says became of it. The readers' own words tell:
// a text cut says what the program "keeps" of it, a value out of range what
// it "will be set" to; every other record named is not used.
enum class fate { cut, limited, left_out };

fate fate_of(const log_file::message& m) {
    const auto says = [&m](std::string_view w) {
        return std::any_of(m.lines.begin(), m.lines.end(),
                           [w](const std::string& s) { return s.find(w) != std::string::npos; });
    };
    if (says(" keeps its first ")) return fate::cut;
    if (says(" will be set ")) return fate::limited;
    return fate::left_out;
}

}  // namespace

bool leaves_out(const log_file::message& m) {
    if (m.lines.empty() || m.to == log_file::channel::log || m.to == log_file::channel::log_file) return false;
    return fate_of(m) == fate::left_out;
}

std::string collector::records_outcome(std::string_view sName) const {
    bool met[3] = {false, false, false};
    for (const log_file::message& m : kept) met[static_cast<int>(fate_of(m))] = true;
    if (kept.empty()) met[static_cast<int>(fate::left_out)] = true;
    // Each fate met: what it is said of, and what became of it.
    std::vector<std::pair<std::string_view, std::string_view>> said;
    if (met[0]) said.emplace_back("texts", "cut");
    if (met[1]) said.emplace_back("values", "brought into range");
    if (met[2]) said.emplace_back(said.empty() ? "records" : "other records", "left out");
    std::string t;
    for (std::size_t i = 0; i < said.size(); ++i) {
        t += i == 0 ? "The " : i + 1 == said.size() ? " and the " : ", the ";
        // Only the first says "are"; the others share it.
        t += std::string(said[i].first) + " named " + (i == 0 ? "are " : "") + std::string(said[i].second);
    }
    return t + "; the rest of " + std::string(sName) + " is used.";
}

std::string open_failure(const std::string& sPath) {
    errno = 0;
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int err = errno;
    if (fd >= 0) {
        ::close(fd);
        return "It could not be opened.";
    }
    return err != 0 ? std::string(std::strerror(err)) : std::string("It could not be opened.");
}

log_file::message not_opened(const text_encoding::ifstream& in, const std::string& sPath, std::string_view sName,
                             std::vector<std::string> lines) {
    if (in.refused()) return {text_encoding::refusal(in.kind(), sName)};
    lines.push_back(open_failure(sPath));
    return {std::move(lines)};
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
