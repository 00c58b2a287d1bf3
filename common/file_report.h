// The problems one reading of a file met, reported as one message: a reader
// that hands a message per bad line would otherwise stack a box per line
// (OK and Cancel each, Cancel ending the run), and the user could neither
// see the whole of it nor tell what OK does.
//
// The reader gets collector::to() as its report_to; the program, once the
// read is over, calls report(): every line of every message goes to the log
// and the error file, and one box names the file, shows its first problems,
// counts the rest and says what happens next (its only button is OK).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/log_file.h"
#include "common/text_encoding.h"

namespace file_report {

inline constexpr int32_t NShown = 3;  // messages the box shows in full

class collector {
public:
    explicit collector(std::string sFile);

    // What a reader hands its messages to: its problems are kept, not
    // shown; its notes for the log go to the log as they come.
    [[nodiscard]] log_file::report_to to();
    void add(const log_file::message& m);

    [[nodiscard]] bool empty() const { return kept.empty(); }
    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(kept.size()); }
    [[nodiscard]] const std::vector<log_file::message>& messages() const { return kept; }
    [[nodiscard]] const std::string& file() const { return sFile; }
    // The file the messages are about, when the reading chose it itself (in
    // a file selector) after the collector was made.
    void set_file(std::string sChosen) { sFile = std::move(sChosen); }
    // True when a message is an error (a line holds ".ERROR", "ERROR " or "ERROR:"),
    // not only warnings.
    [[nodiscard]] bool has_errors() const;

    // The box's text: the file, the first NShown messages, how many more
    // there are and where they all are, and sOutcome (what OK leads to,
    // "The data loaded before are kept."). Lines apart by '\r', as the kit's boxes take them.
    [[nodiscard]] std::string box_text(std::string_view sOutcome) const;
    // The outcome line of a survey file's box whose records went on with
    // the rest of sName: what became of the records named, each as its
    // message says. A text longer than its record is cut, a value beyond its
    // bounds brought into range (both taken), and any other record left out:
    // "The texts named are cut and the other records named left out; the
    // rest of NAME is used."
    [[nodiscard]] std::string records_outcome(std::string_view sName) const;
    // Logs and files every message, then shows the box ("ERROR" or
    // "WARNING" as has_errors() says). Nothing when no message was kept.
    void report(std::string_view sOutcome) const;

private:
    std::string sFile;
    std::vector<log_file::message> kept;
};

// True when a problem a reading handed on leaves its record out: its value
// is not taken (neither a text cut nor a value brought into range, which
// are). A note for the log is no problem.
[[nodiscard]] bool leaves_out(const log_file::message& m);

// The system's reason why sPath cannot be opened for reading ("Permission
// denied"), asked again as the reader that could not open it reports: the
// line its message ends with.
[[nodiscard]] std::string open_failure(const std::string& sPath);

// What a reader says of sPath when `in` did not open it: the refusal of its
// text (the file named sName), or the reader's own lines followed by the
// system's reason (open_failure).
[[nodiscard]] log_file::message not_opened(const text_encoding::ifstream& in, const std::string& sPath,
                                           std::string_view sName, std::vector<std::string> lines);

}  // namespace file_report
