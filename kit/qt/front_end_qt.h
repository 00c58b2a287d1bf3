// The interactive front end on Qt 6 Widgets: the kit's windows, menus and
// dialogs as real windows. Internal to kit/ (and its tests).
//
// Everything runs on the program's one thread. Qt's events are processed
// only while the program waits (WMessage), peeks (WMessagePeek), shows a
// modal dialog, box or selector, or serves a timed wait; the widgets turn
// what the user does into kit messages in an inbox that the kit's queue
// reads. Changes the program makes (drawing, titles, menu states, dialog
// fields) mark windows and dialogs for an update that is made the next time
// events are processed.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/dialogs.h"
#include "kit/core/front_end.h"
#include "kit/core/menus.h"
#include "kit/render/display_list.h"

class QButtonGroup;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QScreen;

namespace kit::qt {

class front;

// Shows a drawable's display list: a window's client area, or a bitmap
// field of a dialog. Mouse and keys of a window's canvas become messages.
class canvas : public QWidget {
public:
    // A window's client area (dialog_id 0) or bitmap field `control` of a dialog.
    canvas(front& fe, int window, int dialog_id, int control, QWidget* parent);

    void invalidate();
    void set_band(const std::optional<render::rect>& band, const render::pen& pen, const render::fill& fill);
    // What the canvas shows, as painted (tests compare it with a screenshot).
    QImage picture();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void mouse(int32_t type, QMouseEvent* e);
    const void* source() const;  // the drawable (detail::drawable), or nullptr

    front& fe_;
    int window_, dialog_, control_;
    QImage cache_;
    bool dirty_ = true;
    int wheel_ = 0;  // wheel angle not yet a whole step (eighths of a degree)
    std::optional<render::rect> band_;
    render::pen band_pen_;
    render::fill band_fill_;
};

// A kit window (main window handle 0, or a child): menu bar, the canvas as
// client area, status bar.
class window_view : public QMainWindow {
public:
    window_view(front& fe, int handle, QWidget* parent);

    int handle() const { return handle_; }
    canvas* client() { return canvas_; }
    // Title, menu, menu states and status bar from the kit's window record.
    void sync();
    // The window record's size is the window's; the client area is what the
    // menu and status bars leave of it.
    void place();
    // Room the plot leaves at its right (or left) side for a tool window
    // docked there; 0 gives the plot the whole width again.
    void leave_room(int width, bool right);
    int room() const { return room_width_; }
    // The window's log while it is on show: scrolling text in the desktop's
    // font over the drawing area, every line kept.
    void show_log();

protected:
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    void build_menu(const menu_template* m);
    void add_items(QWidget* into, const std::vector<menu_item>& items);

    front& fe_;
    int handle_;
    canvas* canvas_;
    QWidget* room_ = nullptr;  // beside the canvas: where a docked tool window stands
    int room_width_ = 0;
    bool room_right_ = true;
    QPlainTextEdit* log_ = nullptr;
    size_t log_shown_ = 0;
    uint64_t log_epoch_ = 0;
    const menu_template* menu_ = nullptr;
    std::map<int, std::vector<QAction*>> actions_;   // command -> actions
    std::map<int, QAction*> popups_;                 // popup command -> its menu's action
    std::vector<QLabel*> parts_;
    int shown_state_ = 1;
};

// A loaded dialog shown from its template (and, for a tab control, the
// loaded dialogs of its pages).
class dialog_view : public QDialog {
public:
    dialog_view(front& fe, dialog& d, QWidget* parent);

    dialog& model() { return d_; }
    // Widgets from the dialog's current values and field states.
    void refresh();
    // Runs the dialog modally; the exit control id.
    int run_modal();
    void show_modeless();
    bool docked() const { return docked_; }
    // The main window was maximised or restored: a tool window on show
    // takes its place by it again.
    void follow_main_window();
    // A page dialog was unloaded: its widgets take no more input.
    void forget(const dialog* gone);
    bool uses(const dialog* d) const;
    void repaint_fields();
    // The size the laid-out controls need, at once (before it is shown).
    void settle_size();

protected:
    void reject() override;
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void take_focus();

    struct binding {
        int id = 0;
        size_t index = 0;  // of the control in its dialog
        dialog* owner = nullptr;
        control_kind kind = control_kind::static_text;
        QWidget* widget = nullptr;
        QButtonGroup* group = nullptr;  // radio buttons
        bool typed = false;             // text changed since the last field message
    };

    void build(QWidget* host, dialog& d, bool top);
    QWidget* make(QWidget* host, dialog& d, const control& c, const control_template* ct, size_t index);
    void refresh(binding& b);
    void apply_state(binding& b, const control& c);
    void entered(binding& b, const std::string& text, int column = 0, int row = 0, bool announce = true);
    void announce(binding& b);
    void pressed(int id);
    binding* find(int id, const dialog* owner);

    front& fe_;
    dialog& d_;
    std::vector<binding> bindings_;
    std::vector<canvas*> fields_;
    void place_tool(QPoint at);

    bool modal_ = false;
    bool docked_ = false;  // the main window's plot leaves room for it
    int exit_ = 0;
    int updating_ = 0;
    int focus_ = -1;
    QPoint placed_{-2, -2};
};

class front final : public front_end {
public:
    front();
    ~front() override;

    int screen_width() override;
    int screen_height() override;
    bool take_message(int32_t& type, message& msg) override;
    wait_result wait_input(std::optional<std::chrono::steady_clock::time_point> deadline) override;
    void serve_until(std::chrono::steady_clock::time_point deadline) override;
    int message_box(const box_request& r) override;
    bool printer_setup(double& paper_width, double& paper_height) override;
    std::optional<std::vector<std::string>> select_file(const file_request& r) override;
    int show_modal(dialog& d) override;
    void show_modeless(dialog& d) override;
    void dialog_changed(dialog& d) override;
    void dialog_gone(dialog& d) override;
    void window_changed(int handle) override;
    void window_closed(int handle) override;
    void bell() override;
    void cursor(int shape) override;
    void cursor_to(int handle, render::point at) override;
    void rubber_band(int handle, const std::optional<render::rect>& band, const render::pen& pen,
                     const render::fill& fill) override;
    void dialog_unit_pixels(const dialog_template& t, double& across, double& down) override;
    bool dialog_size(dialog& d, int& width, int& height) override;
    int wait_process(int pid) override;
    void note(const std::string& kind, const std::string& text, int id) override;

    // From the widgets: a message for the program (mouse moves and
    // resizes replace one of their kind still waiting at the end).
    void push(int32_t type, const message& msg);
    // Makes the pending updates of windows and dialogs.
    void flush();
    // Runs Qt's events until `done` holds or `deadline` passes.
    void serve(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

    window_view* view(int handle);
    dialog_view* view_of(const dialog& d);
    QWidget* main_widget();
    QFont dialog_font(const dialog_template& t);
    int cursor_shape() const { return cursor_; }
    // The screen the windows open on (the primary screen unless told).
    QScreen* screen() const;
    void use_screen(QScreen* s) { screen_ = s; }
    // Whether the program is waiting for input (in WMessage).
    bool waiting() const { return waiting_ != nullptr; }
    // The main window changed its state: the tool windows follow it.
    void main_window_changed();
    // Closes every view (before the kit's state is reset under them).
    void forget_all();

private:
    window_view* open_view(int handle);
    void clear_of_opener(int handle);
    void clear_of_main(int handle);
    void schedule_flush();
    dialog_view* make_view(dialog& d);

    std::deque<std::pair<int32_t, message>> inbox_;
    QEventLoop* waiting_ = nullptr;
    std::map<int, window_view*> windows_;
    std::map<const dialog*, dialog_view*> dialogs_;
    std::set<int> dirty_;
    std::set<const dialog*> dirty_dialogs_;
    bool sync_posted_ = false;
    std::chrono::steady_clock::time_point last_events_{};
    int cursor_ = 0;
    QScreen* screen_ = nullptr;
    std::unique_ptr<QPrinter> printer_;  // chosen in the print dialog
    bool printer_chosen_ = false;
};

// The front end in use when it is the Qt one, else nullptr.
front* running();
// Whether the environment asks for windows: a display (DISPLAY or
// WAYLAND_DISPLAY), not the offscreen platform, no script driving the run.
bool display_wanted();
// Installs the Qt front end (making the application object if there is
// none); false when no display can be reached.
bool install();

// ---- inspection (tests) ----
QMainWindow* window_widget(int handle);
canvas* canvas_of(int handle);
QDialog* dialog_widget(int dialog_id);

}  // namespace kit::qt
