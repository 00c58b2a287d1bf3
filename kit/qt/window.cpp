// Windows of the Qt front end: the canvas that shows a display list, and the
// main and child windows around it (menu bar, status bar).
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/core/codes.h"
#include "kit/core/graphics.h"
#include "kit/core/state.h"
#include "kit/core/windows.h"
#include "kit/qt/front_end_qt.h"
#include "kit/render/raster.h"

namespace kit::qt {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QColor qcolour(render::rgb c) { return QColor(render::red_of(c), render::green_of(c), render::blue_of(c)); }

QImage to_qimage(const render::image& im) {
    QImage out(im.width, im.height, QImage::Format_RGB32);
    for (int y = 0; y < im.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < im.width; ++x) {
            // Rows are packed without padding: in an image 4 wide, pixel (1, 2) is at index 9. The
            // cast makes the multiplication run in size_t rather than int.
            const render::rgb c = im.pixels[static_cast<size_t>(y) * im.width + x];
            line[x] = qRgb(render::red_of(c), render::green_of(c), render::blue_of(c));
        }
    }
    return out;
}

int32_t mouse_button(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return mouse_left;
        case Qt::MiddleButton: return mouse_middle;
        case Qt::RightButton: return mouse_right;
        case Qt::BackButton: return mouse_back;
        case Qt::ForwardButton: return mouse_forward;
        // 0 makes canvas::mouse() drop the event, so buttons without a kit code do not reach the
        // program.
        default: return 0;
    }
}

// The kit's key code of a key press; 0 for keys the kit has no code for
// (modifiers alone).
int32_t key_code(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return key_enter;
        case Qt::Key_Escape: return key_escape;
        case Qt::Key_Up: return key_up;
        case Qt::Key_Down: return key_down;
        case Qt::Key_Right: return key_right;
        case Qt::Key_Left: return key_left;
        case Qt::Key_PageUp: return key_page_up;
        case Qt::Key_PageDown: return key_page_down;
        case Qt::Key_Home: return key_home;
        case Qt::Key_End: return key_end;
        case Qt::Key_Insert: return key_insert;
        case Qt::Key_Delete: return key_delete;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        default: break;
    }
    // Qt numbers the function keys in sequence and the kit's codes are taken to be so too: F3
    // gives key_f1 + 2.
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) return key_f1 + (e->key() - Qt::Key_F1);
    const QString t = e->text();
    // Only a single character from 32 to 255 is its own code. Control characters and characters
    // beyond that range, such as the euro sign (U+20AC), give 0, and the key is left to Qt.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 256) return t[0].unicode();
    return 0;
}

}  // namespace

// ---- canvas ----

canvas::canvas(front& fe, int window, int dialog_id, int control, QWidget* parent)
    : QWidget(parent), fe_(fe), window_(window), dialog_(dialog_id), control_(control) {
    // Qt does not clear the background under this attribute, so paintEvent() has to cover the
    // whole widget; it fills with white when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (dialog_ == 0) {
        // Tracking delivers moves with no button held. Only a window's client area sends input to
        // the program, so a dialog's bitmap field goes without these settings.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(1, 1);
    }
}

// Looked up afresh on every call, so no pointer is held across the closing of a window or the
// removal of a field. Callers must handle nullptr and cast only to detail::drawable.
const void* canvas::source() const {
    auto& s = detail::st();
    if (dialog_ != 0) {
        auto it = s.field_drawables.find({dialog_, control_});
        return it == s.field_drawables.end() ? nullptr : &it->second;
    }
    auto* w = detail::window(window_);
    return w ? &w->draw : nullptr;
}

void canvas::invalidate() {
    dirty_ = true;
    // update() only schedules a paint, so many changes made between two rounds of events cost one
    // rasterising.
    update();
}

void canvas::set_band(const std::optional<render::rect>& band, const render::pen& pen, const render::fill& fill) {
    band_ = band;
    band_pen_ = pen;
    band_fill_ = fill;
    // dirty_ stays as it is: a moving band needs only a new copy of the cached picture, not
    // another run of the rasteriser.
    update();
}

QImage canvas::picture() {
    const auto* d = static_cast<const detail::drawable*>(source());
    if (!d) return QImage();
    // The size test also covers the first call, when the cache is empty. The display list is not
    // compared, so whoever changes it must call invalidate().
    if (dirty_ || cache_.size() != size()) {
        cache_ = to_qimage(render::rasterise(d->list, width(), height()));
        dirty_ = false;
    }
    if (!band_) return cache_;
    // The band is drawn by exclusive-or over the picture: it shows the pen's
    // colour on the background and never spoils what lies beneath.
    QImage frame = cache_;
    QPainter p(&frame);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // A red pen (FF0000) on white (FFFFFF) gives 00FFFF, and white xor 00FFFF is red again. The
    // mask keeps only the 24 colour bits.
    const QColor xor_colour = qcolour((band_pen_.colour ^ d->list.background) & 0xFFFFFF);
    // Band coordinates are fractions of the canvas with y counted upwards: y 0.25 on a canvas 400
    // high is pixel row 300. Normalising allows corners given in either order.
    QRectF r(QPointF(band_->x1 * width(), (1 - band_->y1) * height()),
             QPointF(band_->x2 * width(), (1 - band_->y2) * height()));
    r = r.normalized();
    if (band_fill_.pattern != 0) {
        p.fillRect(r, QBrush(xor_colour, band_fill_.pattern == 4 ? Qt::SolidPattern : Qt::Dense6Pattern));
    } else {
        QPen pen(xor_colour);
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
        pen.setStyle(band_pen_.line_type >= 0 && band_pen_.line_type <= 4 ? styles[band_pen_.line_type]
                                                                           : Qt::SolidLine);
        // Width 0 is Qt's cosmetic pen, one pixel wide at any scale. The half-pixel offsets below
        // put the outline on pixel centres: a left edge at 10.7 is drawn at 10.5.
        pen.setWidth(0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(std::floor(r.left()) + 0.5, std::floor(r.top()) + 0.5,
                          std::max(0.0, std::floor(r.width())), std::max(0.0, std::floor(r.height()))));
    }
    p.end();
    return frame;
}

void canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QImage img = picture();
    if (img.isNull()) p.fillRect(rect(), Qt::white);
    else p.drawImage(0, 0, img);
}

void canvas::resizeEvent(QResizeEvent*) {
    dirty_ = true;
    if (dialog_ != 0) return;
    const auto* info = find_window(window_);
    // A size the record already holds is no news, so a repeated layout pass sends no second pair
    // of messages.
    if (!info || (info->width == width() && info->height == height())) return;
    // The record is updated before the messages are queued, so a program that handles the resize
    // finds the new size there.
    window_resized(window_, width(), height());
    // The program hears of a new size only once the window is on show.
    if (!isVisible()) return;
    message m;
    m.VALUE1 = width();
    m.VALUE2 = height();
    m.WIN = window_;
    fe_.push(msg_resize, m);
    message e;
    e.WIN = window_;
    fe_.push(msg_expose, e);
}

void canvas::mouse(int32_t type, QMouseEvent* e) {
    if (dialog_ != 0) return;
    message m;
    // Qt reports no button for a move, so looking one up would give 0 and drop every move.
    if (type != msg_mouse_move) {
        m.VALUE1 = mouse_button(e->button());
        if (m.VALUE1 == 0) return;
    }
    const QPoint at = e->position().toPoint();
    float gx = 0, gy = 0;
    // Converted when the event arrives, so the message keeps the position in the units in force
    // then, even if it is read later.
    pixels_to_units(window_, at.x(), at.y(), gx, gy);
    m.GX = gx;
    m.GY = gy;
    m.VALUE3 = 0;
    m.WIN = window_;
    fe_.push(type, m);
}

void canvas::mousePressEvent(QMouseEvent* e) {
    // Focus goes to the canvas so that key presses follow the click; the canvas handles none
    // itself, and Qt passes them up to window_view::keyPressEvent().
    setFocus(Qt::MouseFocusReason);
    mouse(msg_mouse_down, e);
}

void canvas::mouseReleaseEvent(QMouseEvent* e) { mouse(msg_mouse_up, e); }

void canvas::mouseMoveEvent(QMouseEvent* e) { mouse(msg_mouse_move, e); }

// A wheel step is the extra button of its direction, as X11 reports the wheel:
// up is button 4 (previous), down button 5 (next), each step a press and a
// release at the pointer. Fine-grained wheels add up to whole steps.
void canvas::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (dialog_ != 0) return;
    wheel_ += e->angleDelta().y();
    const QPoint at = e->position().toPoint();
    float gx = 0, gy = 0;
    pixels_to_units(window_, at.x(), at.y(), gx, gy);
    // 120 eighths of a degree is one notch. Three turns of 50 add up to 150: one step is sent and
    // 30 stay for the next event. A turn the other way is first set against that remainder.
    while (std::abs(wheel_) >= 120) {
        message m;
        m.VALUE1 = wheel_ > 0 ? mouse_back : mouse_forward;
        m.GX = gx;
        m.GY = gy;
        m.VALUE3 = 0;
        m.WIN = window_;
        fe_.push(msg_mouse_down, m);
        fe_.push(msg_mouse_up, m);
        wheel_ += wheel_ > 0 ? -120 : 120;
    }
}

// ---- windows ----

window_view::window_view(front& fe, int handle, QWidget* parent)
    : QMainWindow(parent, parent ? Qt::Window : Qt::WindowFlags()), fe_(fe), handle_(handle) {
    if (auto* s = fe.screen()) setScreen(s);
    auto* centre = new QWidget(this);
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    canvas_ = new canvas(fe, handle, 0, 0, centre);
    room_ = new QWidget(centre);
    room_->setObjectName(QStringLiteral("tool room"));
    room_->hide();
    // The canvas has the only stretch factor, so it takes all the width that the fixed-width room
    // beside it leaves.
    row->addWidget(canvas_, 1);
    row->addWidget(room_);
    setCentralWidget(centre);
    setFocusProxy(canvas_);
    canvas_->setCursor(QCursor(Qt::ArrowCursor));
}

void window_view::leave_room(int width, bool right) {
    width = std::max(0, width);
    // The side does not matter when no room is wanted, so width 0 on either side counts as
    // unchanged.
    if (width == room_width_ && (width == 0 || right == room_right_)) return;
    auto* row = static_cast<QHBoxLayout*>(centralWidget()->layout());
    if (right != room_right_) {
        row->removeWidget(room_);
        row->insertWidget(right ? 1 : 0, room_);
        room_right_ = right;
    }
    room_width_ = width;
    // The width is kept at 1 or more, and hiding the widget is what gives the space back: a box
    // layout reserves nothing for a hidden widget.
    room_->setFixedWidth(std::max(1, width));
    room_->setVisible(width > 0);
    // At once: the tool window is placed against the plot's new edge, and
    // the program hears of the plot's new size (a resize) as from the user.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (auto* l = layout()) l->activate();
        row->activate();
    }
}

void window_view::place() {
    const auto* info = find_window(handle_);
    if (!info) return;
    // Size and position are set before show(), so the window opens where the record says. They are
    // also read before it, because moveEvent() writes the position back into the same record.
    resize(std::max(1, info->width), std::max(1, info->height));
    move(info->x, info->y);
    show();
    // Layouts settle when shown: the client area is what the bars leave.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (auto* l = layout()) l->activate();
    }
    // Recorded outright, since resizeEvent() may not have seen a change. A window 600 high whose
    // bars take 46 ends up with a client area of 554.
    window_resized(handle_, std::max(1, canvas_->width()), std::max(1, canvas_->height()));
    canvas_->invalidate();
    canvas_->setFocus(Qt::OtherFocusReason);
}

void window_view::sync() {
    const auto* info = find_window(handle_);
    if (!info) return;
    const QString title = qs(info->title);
    if (windowTitle() != title) setWindowTitle(title);
    const menu_template* m = nullptr;
    if (handle_ == 0) {
        const auto& s = detail::st();
        if (s.menu_id != 0) m = find_menu(s.menu_owner, s.menu_id);
    } else if (info->menu != 0) {
        m = find_menu({}, info->menu);
    }
    // Templates are compared by address: the same one keeps its actions and only their states are
    // refreshed below. The second test clears a bar that still has entries although no template
    // applies.
    if (m != menu_ || (m == nullptr && !menuBar()->actions().isEmpty())) build_menu(m);
    for (auto& [command, list] : actions_)
        for (QAction* a : list) {
            a->setEnabled(menu_command_enabled(command));
            const bool checked = menu_command_checked(command);
            // An item becomes checkable the first time it is checked and stays so, which lets
            // later calls clear the mark. setChecked() does not emit triggered(), so no menu
            // message results.
            if (checked || a->isCheckable()) {
                a->setCheckable(true);
                a->setChecked(checked);
            }
        }
    for (auto& [command, a] : popups_) a->setEnabled(menu_command_enabled(command));

    bool help = false;
    for (auto& [command, list] : actions_)
        for (QAction* a : list) help = help || !a->statusTip().isEmpty();
    // statusBar() creates the bar on its first call, so it is called only when there is something
    // to show; menu help counts, because Qt shows status tips there.
    if ((info->flags & 8) || !info->status.empty() || help) {
        QStatusBar* bar = statusBar();
        const size_t n = info->status.size();
        while (parts_.size() < n) {
            auto* l = new QLabel(bar);
            bar->addWidget(l, 1);
            parts_.push_back(l);
        }
        // Labels are added but not removed: going from three parts to one blanks the second and
        // third. Unchanged text is skipped to spare a needless relayout.
        for (size_t i = 0; i < parts_.size(); ++i) {
            const QString t = i < n ? qs(info->status[i]) : QString();
            if (parts_[i]->text() != t) parts_[i]->setText(t);
        }
    }
    show_log();
    canvas_->invalidate();
}

void window_view::show_log() {
    const std::vector<std::string>* lines = log_area_on_show(handle_);
    if (!lines) {
        // The text and log_shown_ are kept while hidden, so when the log returns only the lines
        // added since need appending.
        if (log_ && !log_->isHidden()) log_->hide();
        return;
    }
    if (!log_) {
        log_ = new QPlainTextEdit(canvas_);
        log_->setObjectName(QStringLiteral("log"));
        log_->setReadOnly(true);
        // Keys still go to the program; the wheel and the scroll bar scroll.
        log_->setFocusPolicy(Qt::NoFocus);
        log_->setLineWrapMode(QPlainTextEdit::NoWrap);
        log_->setFrameShape(QFrame::NoFrame);
        log_->setFont(QApplication::font());
        QPalette pal = log_->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        log_->setPalette(pal);
        // The layout makes the log fill the canvas and follow its size; as the canvas's child it
        // covers the drawing.
        auto* fill = new QVBoxLayout(canvas_);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(log_);
        log_shown_ = 0;
        log_epoch_ = 0;
    }
    const auto* rec = detail::window(handle_);
    const uint64_t epoch = rec ? rec->log_epoch : 0;
    // A new epoch or a shorter list means the text on show is out of date. With 40 lines shown and
    // 12 in the list, the widget is cleared and all 12 are appended again.
    if (epoch != log_epoch_ || lines->size() < log_shown_) {
        log_->clear();
        log_shown_ = 0;
        log_epoch_ = epoch;
    }
    QScrollBar* bar = log_->verticalScrollBar();
    // Must be read before appending, which raises the maximum. A user who has scrolled back keeps
    // the place; one at the end follows the new lines.
    const bool at_end = bar->value() >= bar->maximum();
    if (log_shown_ < lines->size()) {
        QStringList more;
        // With 3 lines shown and 5 in the list, indices 3 and 4 are added. Joining them makes it
        // one append, however many lines have gathered.
        for (size_t i = log_shown_; i < lines->size(); ++i) more << qs((*lines)[i]);
        log_->appendPlainText(more.join(QChar('\n')));
        log_shown_ = lines->size();
    }
    if (at_end) bar->setValue(bar->maximum());
    if (log_->isHidden()) {
        log_->show();
        bar->setValue(bar->maximum());
    }
}

void window_view::build_menu(const menu_template* m) {
    menu_ = m;
    // The maps are emptied together with the bar, so sync() does not go on updating the actions of
    // a menu that has been replaced.
    actions_.clear();
    popups_.clear();
    menuBar()->clear();
    if (m) add_items(menuBar(), m->items);
    menuBar()->setVisible(m != nullptr);
}

void window_view::add_items(QWidget* into, const std::vector<menu_item>& items) {
    // Just one of the two casts succeeds: the first call gets the menu bar, the recursive ones a
    // submenu.
    auto* bar = qobject_cast<QMenuBar*>(into);
    auto* menu = qobject_cast<QMenu*>(into);
    for (const auto& it : items) {
        if (it.separator) {
            if (menu) menu->addSeparator();
            else if (bar) bar->addSeparator();
            continue;
        }
        const QString text = qs(it.text);
        if (!it.items.empty()) {
            QMenu* sub = bar ? bar->addMenu(text) : menu->addMenu(text);
            sub->menuAction()->setStatusTip(qs(it.help));
            // A submenu's command serves only to enable or grey it in sync(); it is not connected,
            // so opening it sends no message.
            if (it.command != 0) popups_[it.command] = sub->menuAction();
            add_items(sub, it.items);
            continue;
        }
        QAction* a = bar ? bar->addAction(text) : menu->addAction(text);
        a->setStatusTip(qs(it.help));
        const int command = it.command;
        // The command is captured by value, so the action does not depend on the template item.
        // With the window as context, the connection ends when the window is destroyed.
        QObject::connect(a, &QAction::triggered, this, [this, command] {
            message msg;
            msg.VALUE1 = command;
            msg.WIN = handle_;
            fe_.push(msg_menu, msg);
        });
        actions_[command].push_back(a);
    }
}

void window_view::closeEvent(QCloseEvent* e) {
    // Closing is the program's decision: it hears of the request.
    e->ignore();
    message m;
    m.WIN = handle_;
    fe_.push(msg_close, m);
}

void window_view::keyPressEvent(QKeyEvent* e) {
    const int32_t code = key_code(e);
    if (code == 0) {
        // The base class gets keys without a kit code, so Qt can deal with them in its usual way.
        QMainWindow::keyPressEvent(e);
        return;
    }
    message m;
    m.VALUE1 = code;
    m.WIN = handle_;
    fe_.push(msg_key, m);
}

void window_view::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // 0 is minimised, 2 maximised, 1 anything else.
    const int state = isMinimized() ? 0 : isMaximized() ? 2 : 1;
    set_window_state(handle_, state);
    // The program is asked to redraw only on coming back from minimised, not on a change between
    // normal and maximised.
    if (shown_state_ == 0 && state != 0) {
        message m;
        m.WIN = handle_;
        fe_.push(msg_expose, m);
    }
    // Maximised or restored: once the window manager has given the window
    // its new size, the tool windows on show keep clear of the plot.
    if (handle_ == 0 && state != 0 && state != shown_state_)
        QTimer::singleShot(150, this, [this] { fe_.main_window_changed(); });
    shown_state_ = state;
}

void window_view::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (auto* w = detail::window(handle_)) {
        // x() and y() include the window frame, as move() does, so place() can use the recorded
        // values unchanged. No message is sent for a move.
        w->info.x = x();
        w->info.y = y();
    }
}

}  // namespace kit::qt
