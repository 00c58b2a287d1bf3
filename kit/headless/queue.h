// The headless front end's queue of scripted input and its record.
// Internal to kit/.
#pragma once

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/headless/script.h"

namespace kit::headless {

struct item {
    enum class kind { message, box, file, file_cancel, dialog, set, screenshot, state, idle, dismiss, call } what = kind::message;
    int32_t type = 0;
    kit::message msg;
    int answer = 0;  // box: answer code, or -2 for a close by the frame
    std::vector<std::string> paths;
    int dialog_id = 0;
    std::vector<script::field> fields;
    int exit = script::exit_default;
    std::string path;
    int win = 0;
    std::string source;  // script line, for notes
    // dismiss: how (script::dismiss_cancel or dismiss_close), and the
    // modeless dialogs it has dismissed (each once).
    std::vector<int> dismissed;
    std::function<void()> run;  // call: what the test does at this point
};

inline constexpr int box_closed = -2;

struct queue {
    std::deque<item> items;
    std::vector<script::record> records;
    std::unique_ptr<std::ofstream> record_file;  // TEM_KIT_RECORD
    // The run ended early for want of input, or script lines matched nothing.
    bool ended_early = false;
    // Items ever queued, and the questions that took their default since
    // the script last gave input (when taken() was asked_at), each with how
    // often it came.
    std::size_t pushed = 0;
    std::map<std::string, int> asked;
    std::size_t asked_at = 0;
    std::size_t taken() const { return pushed - items.size(); }
};

queue& q();
// Appends a record (and writes it to the TEM_KIT_RECORD file when one is open).
void add_record(script::record r);
// Describes an item for notes.
std::string describe(const item& it);

}  // namespace kit::headless
