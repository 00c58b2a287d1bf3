// The headless front end with every text the main window's status bar
// showed kept in order, for as long as the object lives (the kit keeps only
// the last one).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/core/front_end.h"

namespace engine_test {

// While it lives, the object holds the installed front end through a wrapper that writes into
// texts_. A test therefore creates it before the code whose status texts it wants to see, and
// reads texts() before it goes out of scope.
class status_watch {
public:
    // The wrapper gets a reference to texts_, not a copy, so what it records later is visible
    // through texts() without asking the front end.
    status_watch() {
        auto fe = std::make_unique<watching>(kit::make_headless_front_end(), texts_);
        kit::install_front_end(std::move(fe));
    }
    // The destructor body runs before members are destroyed, so the wrapper is replaced while the
    // vector it refers to still exists.
    ~status_watch() { kit::install_front_end(nullptr); }
    // A copy would carry its own texts_, which the wrapper doesn't fill, and its destructor would
    // replace the front end a second time, ending the recording of the first object early.
    status_watch(const status_watch&) = delete;
    status_watch& operator=(const status_watch&) = delete;
    // Each text part 1 showed, a new one only when it changed.
    const std::vector<std::string>& texts() const { return texts_; }

private:
    // A decorator: each override passes its arguments to the wrapped front end and returns its
    // result, and only window_changed does work of its own. A new virtual in kit::front_end needs
    // a forwarding override here too.
    class watching : public kit::front_end {
    public:
        watching(std::unique_ptr<kit::front_end> inner, std::vector<std::string>& texts)
            : in_(std::move(inner)), texts_(texts) {}
        int screen_width() override { return in_->screen_width(); }
        int screen_height() override { return in_->screen_height(); }
        void initialise() override { in_->initialise(); }
        bool take_message(int32_t& type, kit::message& msg) override { return in_->take_message(type, msg); }
        wait_result wait_input(std::optional<std::chrono::steady_clock::time_point> d) override {
            return in_->wait_input(d);
        }
        void serve_until(std::chrono::steady_clock::time_point d) override { in_->serve_until(d); }
        int message_box(const kit::box_request& r) override { return in_->message_box(r); }
        bool printer_setup(double& w, double& h) override { return in_->printer_setup(w, h); }
        std::optional<std::vector<std::string>> select_file(const kit::file_request& r) override {
            return in_->select_file(r);
        }
        int show_modal(kit::dialog& d) override { return in_->show_modal(d); }
        void show_modeless(kit::dialog& d) override { in_->show_modeless(d); }
        void dialog_changed(kit::dialog& d) override { in_->dialog_changed(d); }
        void dialog_gone(kit::dialog& d) override { in_->dialog_gone(d); }
        // Records the first status part of window 0 before forwarding the change. A missing window
        // or an empty status list adds nothing, and a text equal to the last one kept is dropped:
        // A, A, B, A is stored as A, B, A. Changes of other windows are forwarded without a
        // record.
        void window_changed(int handle) override {
            if (const auto* w = kit::find_window(0); handle == 0 && w && !w->status.empty() &&
                                                     (texts_.empty() || texts_.back() != w->status[0]))
                texts_.push_back(w->status[0]);
            in_->window_changed(handle);
        }
        void window_closed(int handle) override { in_->window_closed(handle); }
        void bell() override { in_->bell(); }
        void cursor(int shape) override { in_->cursor(shape); }
        void cursor_to(int handle, kit::render::point at) override { in_->cursor_to(handle, at); }
        void rubber_band(int handle, const std::optional<kit::render::rect>& band, const kit::render::pen& pen,
                         const kit::render::fill& fill) override {
            in_->rubber_band(handle, band, pen, fill);
        }
        void dialog_unit_pixels(const kit::dialog_template& t, double& across, double& down) override {
            in_->dialog_unit_pixels(t, across, down);
        }
        bool dialog_size(kit::dialog& d, int& width, int& height) override { return in_->dialog_size(d, width, height); }
        int wait_process(int pid) override { return in_->wait_process(pid); }
        void note(const std::string& kind, const std::string& text, int id) override { in_->note(kind, text, id); }
        void input_ran_out(int timer_id) override { in_->input_ran_out(timer_id); }
        int exit_status(int status) override { return in_->exit_status(status); }

    private:
        std::unique_ptr<kit::front_end> in_;
        // Refers to the vector of the enclosing status_watch, which must outlive this object.
        std::vector<std::string>& texts_;
    };
    std::vector<std::string> texts_;
};

}  // namespace engine_test
