// The kit's core asks a front end for everything a user supplies: messages,
// answers of boxes and selectors, and the closing of modal dialogs. The
// headless front end answers from a script; the Qt front end from a user.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/messages.h"
#include "kit/render/display_list.h"

namespace kit {

struct dialog;
struct dialog_template;

struct box_request {
    int buttons = 1;
    int icon = 0;
    int default_button = 1;
    std::string text;   // lines separated by carriage returns
    std::string title;
};

struct file_request {
    std::string filter;
    int flags = 0;
    std::string name;   // proposed name
    std::string title;
};

class front_end {
public:
    virtual ~front_end() = default;

    // Screen size in pixels (never 0).
    virtual int screen_width() { return 1920; }
    virtual int screen_height() { return 1080; }
    // Called by WInitialise (a headless run loads its script here).
    virtual void initialise() {}

    enum class wait_result { input, timeout, exhausted };

    // The next input message, if one is waiting (never blocks).
    virtual bool take_message(int32_t& type, message& msg) = 0;
    // Waits until input is waiting or `deadline` passes; `exhausted` when no
    // input will ever come (a headless script that has run dry).
    virtual wait_result wait_input(std::optional<std::chrono::steady_clock::time_point> deadline) = 0;
    // Keeps windows painted until `deadline`; input stays queued (headless: returns at once).
    virtual void serve_until(std::chrono::steady_clock::time_point /*deadline*/) {}
    // A modal box: the answer code (answer_ok, answer_cancel, answer_no).
    virtual int message_box(const box_request& r) = 0;
    // The printer set-up (WHardcopyOptions): true when confirmed; the paper
    // size in points may be changed. The default asks an OK/Cancel box titled
    // "Print" (kit/core/hardcopy.cpp); the interactive front end shows the
    // system's print dialog.
    virtual bool printer_setup(double& paper_width, double& paper_height);
    // A file selector: the chosen path(s), none for Cancel.
    virtual std::optional<std::vector<std::string>> select_file(const file_request& r) = 0;
    // A modal dialog: fields may change; returns the exit control id.
    virtual int show_modal(dialog& d) = 0;
    // A modeless dialog appears or is hidden (dialog::hidden), changes, or goes.
    virtual void show_modeless(dialog&) {}
    virtual void dialog_changed(dialog&) {}
    virtual void dialog_gone(dialog&) {}
    // Something in a window changed (repaint when convenient).
    virtual void window_changed(int /*handle*/) {}
    virtual void window_closed(int /*handle*/) {}
    virtual void bell() {}
    virtual void cursor(int /*shape*/) {}
    // WCursorXYG: the pointer goes to a point of window `handle` (surface fractions).
    virtual void cursor_to(int /*handle*/, render::point /*at*/) {}
    // The rubber band of WGrInput on window `handle`: its rectangle in surface
    // fractions while the mouse moves, none once it has ended.
    virtual void rubber_band(int /*handle*/, const std::optional<render::rect>& /*band*/,
                             const render::pen& /*pen*/, const render::fill& /*fill*/) {}
    // Pixels per dialog unit across and down for a template's font (the
    // headless font cell is 6 x 13 pixels: 6/4 and 13/8).
    virtual void dialog_unit_pixels(const dialog_template& /*t*/, double& across, double& down) {
        across = 6.0 / 4;
        down = 13.0 / 8;
    }
    // A dialog's size in pixels as this front end shows it (a dialog laid
    // out for its font may need more than its units); false: the units'
    // pixels (dialog_unit_pixels) are its size.
    virtual bool dialog_size(dialog& /*d*/, int& /*width*/, int& /*height*/) { return false; }
    // Waits until the started program `pid` ends; its waitpid status, or -1
    // when it cannot be waited for. An interactive front end keeps its
    // windows painted meanwhile and drops what the user does to them.
    virtual int wait_process(int pid);
    // Something worth recording for tests (kind as in kit::script::record).
    virtual void note(const std::string& /*kind*/, const std::string& /*text*/, int /*id*/ = 0) {}
    // The program waits and no input will ever come (a headless script that
    // has run dry): time runs on to timer `timer_id`, or (0) the kit makes
    // up a close request. A headless run reports what went unanswered.
    virtual void input_ran_out(int /*timer_id*/) {}
    // The status a run that ends with `status` exits with (kit::exit_status).
    virtual int exit_status(int status) { return status; }
};

// The front end in use; the headless one unless another was installed.
front_end& current_front_end();
std::unique_ptr<front_end> make_headless_front_end();
void install_front_end(std::unique_ptr<front_end> fe);

}  // namespace kit
