// The headless front end's script: a queue of user actions (messages, answers
// of boxes, selectors and dialogs, field entries) consumed in order, and a
// record of every box, selector and dialog shown. Tests fill the queue
// through this API; a whole-program run reads the file named by
// TEM_KIT_SCRIPT (format in kit/README.md).
//
// An input is taken only when it is at the head of the queue and fits the
// request: a box shown while the head is a message gets its default answer
// (recorded as not scripted) and the message stays; a blocking wait that
// meets an answer nobody asked for drops it (recorded as skipped).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/messages.h"

namespace kit::script {

// One entry of a dialog answer or field entry: control `id` (a grid cell
// when column and row are > 0) of dialog `dialog` (0 = the dialog shown).
struct field {
    int id = 0;
    std::string text;
    int column = 0, row = 0;
    int dialog = 0;
};

// Exit of a scripted modal dialog.
inline constexpr int exit_default = -1;  // its default button
inline constexpr int exit_close = -2;    // Escape or its frame

// ---- filling the queue ----
void message(int32_t type, const kit::message& msg);
void key(int code);
void menu(int command);
void push_button(int id, int dialog = 0);
void field_changed(int id, int dialog = 0);
void mouse_down(int button, float gx, float gy, int value3 = 0, int win = 0);
void mouse_up(int button, float gx, float gy, int win = 0);
void mouse_move(float gx, float gy, int win = 0);
void expose(int win = 0);
void resize(int width, int height, int win = 0);
void close(int win = 0);
void timer(int id = 1);
// Answer of the next message box: answer_ok (OK/Yes), answer_cancel, answer_no.
void box(int answer);
// Answer of the next file selector: one or more paths (relative paths are
// taken from the current folder), or Cancel.
void file(const std::vector<std::string>& paths);
void file(const std::string& path);
void file_cancel();
// Answer of the next modal dialog (dialog_id 0: whichever comes): the
// fields the user changes, then the exit (a control id, exit_default or exit_close).
void dialog(int dialog_id, const std::vector<field>& fields, int exit = exit_default);
// Field entries in loaded (modeless) dialogs, applied when the queue reaches them.
void set(int dialog_id, const std::vector<field>& fields);
// The user minimises (0), restores (1), maximises (2) or hides (3) a window
// when the queue reaches this point.
void window_state(int state, int win = 0);
// The lines after this one wait for the program's next blocking wait for
// input (its menu loop, a review window's loop): the polls of a computation
// see nothing waiting until then, so a command queued behind the computation
// reaches the menu instead of being taken and dropped by a poll.
void idle();
// Saves a window as PNG when the queue reaches this point.
void screenshot(const std::string& path, int win = 0);
// Tests: runs `f` when the queue reaches this point, as a screenshot is
// taken (what the folder holds then, a file the user changes meanwhile).
void call(std::function<void()> f);
// The user turns down whatever the program shows until its next blocking
// wait for input: every box, file selector and modal dialog, and then,
// once each, the modeless dialogs it has shown since this line was reached
// (one on show before, the window a command was given in, stays).
// dismiss_cancel presses Cancel (No in a Yes/No box, OK in an OK-only one;
// a dialog without a Cancel button is closed by its frame); dismiss_close
// closes each by Escape or its frame. At a wait with nothing left to turn
// down the line is used up.
inline constexpr int dismiss_cancel = 1;
inline constexpr int dismiss_close = 2;
void dismiss(int how);

// Parses script text (the TEM_KIT_SCRIPT format) into the queue; returns the
// problems found, one text per bad line (those lines are ignored).
std::vector<std::string> load_text(std::string_view text);
std::vector<std::string> load_file(const std::string& path);

// Items not yet consumed.
size_t pending();

// ---- what happened ----
struct record {
    std::string kind;    // "box", "file", "dialog", "modeless", "skipped", "refused",
                         // "command", "bell", "screenshot", "cursor", "window"
    int id = 0;          // dialog id, window handle, cursor shape
    std::string owner;   // dialog owner
    std::string title;
    std::string text;    // box text, selector filter, command line, note
    int answer = 0;      // box/selector answer, dialog exit id, command status
    bool scripted = false;
    int flags = 0;       // box buttons, selector flags, command flags
    std::vector<std::pair<int, std::string>> values;  // dialog fields as shown
};
const std::vector<record>& records();
// Records of one kind.
std::vector<record> records_of(std::string_view kind);
void clear_records();

// ---- arguments of the running program (tests) ----
void set_arguments(const std::vector<std::string>& args);  // after the program name
void set_program_path(const std::string& path);

// Resets the whole kit: queue, records, windows, dialogs, menu bar and its
// states, timers, graphics and error state, arguments, the resource owner
// (registered templates and the real formatter stay).
void reset();

}  // namespace kit::script
