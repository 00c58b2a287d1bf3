// A screen for the tests of the folders below the kit: keeps the text of
// every "ERROR" box the log shows and answers each with the next answer it
// was given (OK once none is left), and gives the program path it is told.
// Installed for the life of the object.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/log_file.h"

namespace common_test {

class RecordingScreen : public log_file::screen {
public:
    RecordingScreen() { log_file::set_screen(this); }
    ~RecordingScreen() override { log_file::set_screen(nullptr); }
    RecordingScreen(const RecordingScreen&) = delete;
    RecordingScreen& operator=(const RecordingScreen&) = delete;

    bool error_box(const std::string& text) override {
        boxes.push_back(text);
        if (cancels.empty()) return false;
        const bool cancel = cancels.front();
        cancels.pop_front();
        return cancel;
    }

    void notice_box(const std::string& title, const std::string& text) override {
        notices.push_back(title + ": " + text);
    }

    std::string program_path() override { return exe.empty() ? log_file::screen::program_path() : exe; }

    std::vector<std::string> boxes;  // texts, lines apart by '\r'
    std::vector<std::string> notices;  // "TITLE: text" of each notice box
    std::deque<bool> cancels;        // true: the next box is answered Cancel
    std::string exe;                 // the running program's path, when not empty
};

}  // namespace common_test
