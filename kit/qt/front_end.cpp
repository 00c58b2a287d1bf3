// The Qt front end: the inbox of messages, waiting, boxes, file selectors,
// and the bookkeeping of window and dialog views.
#include <sys/wait.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QFile>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kit/core/codes.h"
#include "kit/core/error.h"
#include "kit/core/os.h"
#include "kit/core/state.h"
#include "kit/core/windows.h"
#include "kit/qt/front_end_qt.h"

namespace kit::qt {

namespace {

using clock = std::chrono::steady_clock;

front* the_front = nullptr;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int ms_until(clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
}

// Box texts separate their lines with carriage returns.
QString box_text(const std::string& s) {
    QString t = qs(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}

// "Description|*.a;*.b|..." as Qt's "Description (*.a *.b)" filters. Name
// matching is case-blind: each pattern is offered in both cases as well.
QStringList name_filters(const std::string& filter) {
    QStringList parts = qs(filter).split(QChar('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList pats;
        for (QString p : parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty()) continue;
            for (const QString& v : {p, p.toLower(), p.toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        if (pats.isEmpty()) continue;
        QString desc = parts[i].trimmed();
        if (desc.isEmpty()) desc = pats.join(QChar(' '));
        out << desc + QStringLiteral(" (") + pats.join(QChar(' ')) + QChar(')');
    }
    return out;
}

// A message box that tells a close by its frame or Escape from a button.
class box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool closed = false;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            closed = true;
            done(-1);
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        closed = true;
        QMessageBox::closeEvent(e);
    }
};

QCursor cursor_for(int shape) {
    switch (shape) {
        case 2:
        case 2003:
        case 2004: return QCursor(Qt::CrossCursor);
        case 8: return QCursor(Qt::SizeAllCursor);
        case 2008: return QCursor(Qt::ClosedHandCursor);
        case 2002: {
            // A magnifier: a lens with a handle, hot spot in the lens.
            QPixmap pm(24, 24);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 4));
            p.drawEllipse(QPointF(9, 9), 6, 6);
            p.drawLine(QPointF(14, 14), QPointF(21, 21));
            p.setPen(QPen(Qt::black, 2));
            p.drawEllipse(QPointF(9, 9), 6, 6);
            p.drawLine(QPointF(14, 14), QPointF(21, 21));
            return QCursor(pm, 9, 9);
        }
        default: return QCursor(Qt::ArrowCursor);
    }
}

}  // namespace

front* running() { return the_front; }

front::front() { the_front = this; }

front::~front() {
    // Gone with the process (or replaced by another front end): the widgets
    // stay with the application object, which Qt keeps to the end.
    if (the_front == this) the_front = nullptr;
}

QScreen* front::screen() const {
    if (screen_ && QGuiApplication::screens().contains(screen_)) return screen_;
    return QGuiApplication::primaryScreen();
}

int front::screen_width() {
    auto* s = screen();
    return s ? s->geometry().width() : 1920;
}

int front::screen_height() {
    auto* s = screen();
    return s ? s->geometry().height() : 1080;
}

void front::push(int32_t type, const message& msg) {
    if (type == msg_mouse_move && !message_enabled(msg_mouse_move)) return;
    if (type == msg_field_changed && !message_enabled(msg_field_changed)) return;
    if (!inbox_.empty() && (type == msg_mouse_move || type == msg_resize)) {
        // Only the latest position or size matters.
        auto& last = inbox_.back();
        if (last.first == type && last.second.WIN == msg.WIN) {
            last.second = msg;
            return;
        }
    }
    inbox_.emplace_back(type, msg);
    if (waiting_) waiting_->quit();
}

bool front::take_message(int32_t& type, message& msg) {
    // A program that only peeks (a long computation) still gets its input
    // and its windows painted, without paying for Qt on every peek.
    if (inbox_.empty() && clock::now() - last_events_ > std::chrono::milliseconds(20)) {
        flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        last_events_ = clock::now();
    }
    if (inbox_.empty()) return false;
    type = inbox_.front().first;
    msg = inbox_.front().second;
    inbox_.pop_front();
    return true;
}

front_end::wait_result front::wait_input(std::optional<clock::time_point> deadline) {
    flush();
    if (!inbox_.empty()) return wait_result::input;
    if (deadline && *deadline <= clock::now()) return wait_result::timeout;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (deadline) timer.start(ms_until(*deadline));
    QEventLoop* outer = waiting_;
    waiting_ = &loop;
    loop.exec();
    waiting_ = outer;
    last_events_ = clock::now();
    return inbox_.empty() ? wait_result::timeout : wait_result::input;
}

void front::serve(const std::function<bool()>& done, clock::time_point deadline) {
    for (;;) {
        flush();
        if (done && done()) return;
        if (clock::now() >= deadline) return;
        QEventLoop loop;
        QTimer::singleShot(std::min(ms_until(deadline), 20), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void front::serve_until(clock::time_point deadline) { serve({}, deadline); }

int front::wait_process(int pid) {
    // The program's windows stay painted; what the user does to them while
    // the started program runs is dropped, except what changes their size.
    const size_t kept = inbox_.size();
    int status = 0;
    bool ended = false, failed = false;
    serve(
        [&] {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) ended = true;
            else if (r < 0 && errno != EINTR) failed = true;
            return ended || failed;
        },
        clock::time_point::max());
    std::deque<std::pair<int32_t, message>> rest;
    for (size_t i = 0; i < inbox_.size(); ++i)
        if (i < kept || inbox_[i].first == msg_resize || inbox_[i].first == msg_expose) rest.push_back(inbox_[i]);
    inbox_ = std::move(rest);
    return failed ? -1 : status;
}

int front::message_box(const box_request& r) {
    flush();
    box b(main_widget());
    if (auto* sc = screen()) b.setScreen(sc);
    b.setWindowTitle(qs(r.title));
    b.setText(box_text(r.text));
    switch (r.icon) {
        case icon_attention: b.setIcon(QMessageBox::Warning); break;
        case icon_question: b.setIcon(QMessageBox::Question); break;
        case icon_information: b.setIcon(QMessageBox::Information); break;
        case icon_stop: b.setIcon(QMessageBox::Critical); break;
        default: b.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QMessageBox::StandardButton, int>> set;
    switch (r.buttons) {
        case box_ok: set = {{QMessageBox::Ok, answer_ok}}; break;
        case box_retry_cancel: set = {{QMessageBox::Retry, answer_ok}, {QMessageBox::Cancel, answer_cancel}}; break;
        case box_yes_no: set = {{QMessageBox::Yes, answer_ok}, {QMessageBox::No, answer_no}}; break;
        case box_yes_no_cancel:
            set = {{QMessageBox::Yes, answer_ok}, {QMessageBox::No, answer_no}, {QMessageBox::Cancel, answer_cancel}};
            break;
        default: set = {{QMessageBox::Ok, answer_ok}, {QMessageBox::Cancel, answer_cancel}}; break;
    }
    std::vector<QAbstractButton*> buttons;
    for (const auto& [which, answer] : set) buttons.push_back(b.addButton(which));
    const int def = std::clamp(r.default_button, 1, static_cast<int>(set.size())) - 1;
    b.setDefaultButton(static_cast<QPushButton*>(buttons[def]));
    // Escape and the frame close the box with Cancel (an OK-only box: OK).
    b.setEscapeButton(buttons.back());
    b.exec();
    auto* clicked = b.clickedButton();
    if (b.closed || !clicked) return r.buttons == box_ok ? answer_ok : answer_cancel;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return set[i].second;
    return answer_cancel;
}

bool front::printer_setup(double& paper_width, double& paper_height) {
    flush();
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The dialog starts from the kit's paper.
        if (paper_width > 0 && paper_height > 0) {
            const QSizeF portrait(std::min(paper_width, paper_height), std::max(paper_width, paper_height));
            printer_->setPageSize(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
            printer_->setPageOrientation(paper_width > paper_height ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
    }
    QPrintDialog dialog(printer_.get(), main_widget());
    if (auto* sc = screen()) dialog.setScreen(sc);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QRectF paper = printer_->pageLayout().fullRect(QPageLayout::Point);
    paper_width = paper.width();
    paper_height = paper.height();
    printer_chosen_ = true;
    return true;
}

void front::note(const std::string& kind, const std::string& text, int) {
    // The kit writes a printer hardcopy as a PDF page of the paper's size;
    // the printer chosen in the print dialog receives it: a file chosen
    // there gets a copy, a printer gets it through the print system (lp).
    if (kind != "print" || !printer_chosen_ || !printer_) return;
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        const QString target = printer_->outputFileName();
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(qs(text)).absoluteFilePath()) return;
        QFile::remove(target);
        if (!QFile::copy(qs(text), target)) set_error(err_image);
        return;
    }
    std::vector<std::string> argv{"lp"};
    if (!printer_->printerName().isEmpty()) {
        argv.push_back("-d");
        argv.push_back(printer_->printerName().toStdString());
    }
    if (printer_->copyCount() > 1) {
        argv.push_back("-n");
        argv.push_back(std::to_string(printer_->copyCount()));
    }
    argv.push_back(text);
    IOsCommand(argv, cmd_wait);
}

std::optional<std::vector<std::string>> front::select_file(const file_request& r) {
    flush();
    QFileDialog fd(main_widget(), qs(r.title));
    fd.setOption(QFileDialog::DontUseNativeDialog, true);
    const bool save = r.flags & sel_save;
    fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        fd.setFileMode(QFileDialog::AnyFile);
        fd.setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & sel_prompt));
    } else if (r.flags & sel_multiple) {
        fd.setFileMode(QFileDialog::ExistingFiles);
    } else {
        fd.setFileMode((r.flags & (sel_prompt | sel_must_exist)) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    QStringList filters = name_filters(r.filter);
    filters << QStringLiteral("All files (*)");
    fd.setNameFilters(filters);
    // Opens in the proposed name's folder, else in the current folder.
    std::string proposed = r.name;
    while (!proposed.empty() && (proposed.back() == ' ' || proposed.back() == '\0')) proposed.pop_back();
    QFileInfo info(qs(proposed));
    QDir folder = proposed.empty() ? QDir::current() : info.absoluteDir();
    fd.setDirectory(folder.exists() ? folder : QDir::current());
    if (!proposed.empty() && !info.fileName().isEmpty()) fd.selectFile(info.fileName());
    // Qt's own size shows the name column cut and the others off the edge:
    // room for names, sizes, types and dates, within the screen.
    if (auto* sc = screen()) {
        fd.setScreen(sc);
        const QRect room = sc->availableGeometry();
        const QFontMetrics fm(fd.font());
        const QSize want(std::max(fd.sizeHint().width(), fm.horizontalAdvance(QChar('x')) * 110),
                         std::max(fd.sizeHint().height(), fm.height() * 30));
        fd.resize(want.boundedTo(room.size() * 9 / 10));
        // Qt's columns keep their own narrow widths ("pla...ent",
        // "19 Dec...:04:00"): the size, type and date columns take the width
        // of their longest usual entries, the names all the rest.
        if (auto* tree = fd.findChild<QTreeView*>(QStringLiteral("treeView")); tree && tree->header()->count() >= 4) {
            const QFontMetrics tm(tree->font());
            const int pad = 3 * tm.horizontalAdvance(QChar('x'));
            QHeaderView* h = tree->header();
            h->setStretchLastSection(false);
            h->setSectionResizeMode(0, QHeaderView::Stretch);
            const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 30), QTime(23, 59, 59)), QLocale::ShortFormat);
            const QString widest[] = {QStringLiteral("1023.99 KiB"), QStringLiteral("plain text document"), date};
            for (int c = 1; c <= 3; ++c) {
                h->setSectionResizeMode(c, QHeaderView::Interactive);
                h->resizeSection(c, std::max(h->sectionSizeHint(c), tm.horizontalAdvance(widest[c - 1]) + pad));
            }
        }
    }
    if (fd.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> out;
    for (const QString& f : fd.selectedFiles()) out.push_back(f.toStdString());
    if (out.empty()) return std::nullopt;
    return out;
}

int front::show_modal(dialog& d) {
    flush();
    auto* v = view_of(d);
    if (!v) v = make_view(d);
    return v->run_modal();
}

void front::show_modeless(dialog& d) {
    auto* v = view_of(d);
    if (d.hidden) {
        if (v) v->hide();
        return;
    }
    if (!v) v = make_view(d);
    v->show_modeless();
}

void front::dialog_changed(dialog& d) {
    // Shown the next time events are processed (a program may put many values).
    dirty_dialogs_.insert(&d);
    schedule_flush();
}

void front::dialog_gone(dialog& d) {
    dirty_dialogs_.erase(&d);
    for (auto& [model, v] : dialogs_)
        if (model != &d) v->forget(&d);
    auto it = dialogs_.find(&d);
    if (it == dialogs_.end()) return;
    dialog_view* v = it->second;
    dialogs_.erase(it);
    v->hide();
    delete v;
    // The plot takes back the room a docked tool window had, once none is left.
    bool docked = false;
    for (auto& [model, other] : dialogs_) docked = docked || other->docked();
    if (auto* main = view(0); main && !docked && main->room() > 0) main->leave_room(0, true);
}

void front::window_changed(int handle) {
    const auto* info = find_window(handle);
    if (info && info->open && !windows_.count(handle)) {
        // A window opens at once: the program asks for its client size next.
        open_view(handle);
        return;
    }
    if (auto* v = view(handle); v && info && info->open && !v->isVisible()) {
        // The main window opened again after WindowClose.
        v->sync();
        v->place();
        return;
    }
    dirty_.insert(handle);
    schedule_flush();
}

void front::schedule_flush() {
    if (sync_posted_) return;
    sync_posted_ = true;
    QTimer::singleShot(0, qApp, [this] { flush(); });
}

void front::window_closed(int handle) {
    auto it = windows_.find(handle);
    if (it == windows_.end()) return;
    window_view* v = it->second;
    if (handle == 0) {
        v->hide();
        return;
    }
    windows_.erase(it);
    dirty_.erase(handle);
    v->hide();
    delete v;
}

void front::flush() {
    sync_posted_ = false;
    if (!dirty_dialogs_.empty()) {
        auto changed = std::move(dirty_dialogs_);
        dirty_dialogs_.clear();
        for (auto& [model, v] : dialogs_) {
            // A page of a tab control may be on show inside another dialog.
            bool stale = changed.count(model) > 0;
            for (const dialog* c : changed) stale = stale || v->uses(c);
            if (stale) v->refresh();
        }
    }
    if (dirty_.empty()) return;
    auto dirty = std::move(dirty_);
    dirty_.clear();
    for (int h : dirty) {
        const auto* info = find_window(h);
        auto it = windows_.find(h);
        if (it == windows_.end()) {
            if (info && info->open) open_view(h);
            continue;
        }
        if (info && !info->open && h == 0) continue;
        it->second->sync();
    }
    // Drawing into a dialog's bitmap field reaches us as a change of the current window.
    for (auto& [model, v] : dialogs_) v->repaint_fields();
}

window_view* front::open_view(int handle) {
    QWidget* parent = nullptr;
    const auto* info = find_window(handle);
    // Style 256 keeps a child above the main window.
    if (handle != 0 && info && (info->flags & 256)) parent = main_widget();
    auto* v = new window_view(*this, handle, parent);
    windows_[handle] = v;
    if (handle == 0 && info && info->default_place) clear_of_opener(handle);
    if (handle != 0 && info && info->default_place) clear_of_main(handle);
    v->sync();
    v->place();
    return v;
}

// A program started by another (the engine run from the front end) opens
// its window at the kit's default place beside the window that started it,
// where the screen has room, else at the screen's edge on the roomier side,
// over as little of the other as it can: not exactly over it.
void front::clear_of_opener(int handle) {
    const char* v = std::getenv(std::string(opener_variable.substr(0, opener_variable.size() - 1)).c_str());
    auto* w = detail::window(handle);
    auto* sc = screen();
    if (!v || !w || !sc) return;
    int ox = 0, oy = 0, ow = 0, oh = 0;
    if (std::sscanf(v, "%d %d %d %d", &ox, &oy, &ow, &oh) != 4 || ow <= 0 || oh <= 0) return;
    const QRect opener(ox, oy, ow, oh), screen = sc->availableGeometry();
    QRect mine(w->info.x, w->info.y, w->info.width, w->info.height);
    if (!mine.intersects(opener)) return;
    const int right = screen.right() - opener.right(), left = opener.left() - screen.left();
    if (right >= mine.width()) mine.moveLeft(opener.right() + 1);
    else if (left >= mine.width()) mine.moveRight(opener.left() - 1);
    else if (right >= left) mine.moveRight(screen.right());
    else mine.moveLeft(screen.left());
    w->info.x = std::max(screen.left(), mine.x());
}

// A second window a program opens at the kit's place (a plot computed from
// the one in its main window) stands beside the main window, not over it:
// beside it where the screen has room; else the main window moves to the
// screen's edge and the other takes the rest of the width, keeping its
// shape (smaller, where the screen is narrow, but no smaller than three
// quarters of its size: its texts keep their size and would no longer fit).
// Where even that leaves too little (a narrow screen, a maximised main
// window) it keeps its size at the screen's far edge, over as little of the
// main window as it can.
void front::clear_of_main(int handle) {
    window_view* main = view(0);
    auto* w = detail::window(handle);
    if (!main || !w || !main->isVisible() || main->isMinimized()) return;
    QScreen* sc = main->screen() ? main->screen() : screen();
    if (!sc) return;
    const QRect screen = sc->availableGeometry();
    QRect plot = main->frameGeometry();
    // Before it is shown a window has no frame yet: it will get one like the main window's.
    const int outer_w = plot.width() - main->width(), outer_h = plot.height() - main->height();
    QRect mine(w->info.x, w->info.y, w->info.width + outer_w, w->info.height + outer_h);
    if (!mine.intersects(plot)) return;
    const int gap = 4;
    const int right = screen.right() - plot.right(), left = plot.left() - screen.left();
    if (right >= mine.width() + gap) {
        mine.moveLeft(plot.right() + 1 + gap);
    } else if (left >= mine.width() + gap) {
        mine.moveRight(plot.left() - 1 - gap);
    } else {
        const bool movable = !main->isMaximized() && !main->isFullScreen();
        const int room = screen.width() - plot.width() - gap;
        if (movable && room >= mine.width() * 3 / 4) {
            if (plot.left() != screen.left()) main->move(screen.left(), main->y());
            plot.moveLeft(screen.left());
            if (room < mine.width()) {
                const int width = room - outer_w;
                const int height = static_cast<int>(std::lround(static_cast<double>(w->info.height) * width /
                                                                std::max(1, w->info.width)));
                w->info.width = width;
                w->info.height = height;
                mine.setSize(QSize(room, height + outer_h));
            }
            mine.moveLeft(plot.right() + 1 + gap);
        } else {
            if (movable && plot.left() != screen.left() && right >= left) {
                main->move(screen.left(), main->y());
                plot.moveLeft(screen.left());
            }
            if (plot.left() - screen.left() <= screen.right() - plot.right()) mine.moveRight(screen.right());
            else mine.moveLeft(screen.left());
        }
    }
    w->info.x = std::max(screen.left(), mine.x());
    w->info.y = std::clamp(mine.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - mine.height()));
}

window_view* front::view(int handle) {
    auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second;
}

dialog_view* front::view_of(const dialog& d) {
    auto it = dialogs_.find(&d);
    return it == dialogs_.end() ? nullptr : it->second;
}

dialog_view* front::make_view(dialog& d) {
    auto* v = new dialog_view(*this, d, main_widget());
    dialogs_[&d] = v;
    return v;
}

QWidget* front::main_widget() {
    auto it = windows_.find(0);
    if (it == windows_.end() || !it->second->isVisible()) return nullptr;
    return it->second;
}

void front::main_window_changed() {
    for (auto& [model, v] : dialogs_) v->follow_main_window();
}

void front::forget_all() {
    for (auto& [model, v] : dialogs_) {
        v->hide();
        delete v;
    }
    dialogs_.clear();
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        it->second->hide();
        delete it->second;
    }
    windows_.clear();
    dirty_.clear();
    dirty_dialogs_.clear();
    inbox_.clear();
}

void front::bell() { QApplication::beep(); }

void front::cursor(int shape) {
    cursor_ = shape;
    const QCursor c = cursor_for(shape);
    for (auto& [h, v] : windows_) v->client()->setCursor(c);
}

void front::cursor_to(int handle, render::point at) {
    auto* v = view(handle);
    if (!v) return;
    auto* c = v->client();
    QPoint p(static_cast<int>(at.x * c->width()), static_cast<int>((1 - at.y) * c->height()));
    QCursor::setPos(c->mapToGlobal(p));
}

void front::rubber_band(int handle, const std::optional<render::rect>& band, const render::pen& pen,
                        const render::fill& fill) {
    if (auto* v = view(handle)) v->client()->set_band(band, pen, fill);
}

QFont front::dialog_font(const dialog_template& t) {
    QFont f;
    QStringList families;
    if (!t.font.empty()) families << qs(t.font);
    families << QStringLiteral("DejaVu Sans") << QStringLiteral("sans-serif");
    f.setFamilies(families);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(t.font_size > 0 ? t.font_size : 8);
    return f;
}

void front::dialog_unit_pixels(const dialog_template& t, double& across, double& down) {
    // The dialog's base units: the font's average width of the letters
    // (rounded as the templates' home system does) and its height.
    static std::map<std::pair<std::string, int>, std::pair<double, double>> known;
    auto key = std::make_pair(t.font, t.font_size);
    auto it = known.find(key);
    if (it == known.end()) {
        QFontMetrics m(dialog_font(t));
        const int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const int cx = std::max(1, (letters / 26 + 1) / 2);
        const int cy = std::max(1, m.height());
        it = known.emplace(key, std::make_pair(cx / 4.0, cy / 8.0)).first;
    }
    across = it->second.first;
    down = it->second.second;
}

bool front::dialog_size(dialog& d, int& width, int& height) {
    // Asked before the dialog is shown (to place it): its view is made now
    // and laid out with the values the program has put.
    flush();
    dialog_view* v = view_of(d);
    if (!v) v = make_view(d);
    v->settle_size();
    width = v->width();
    height = v->height();
    return true;
}

// ---- inspection ----

QMainWindow* window_widget(int handle) { return the_front ? the_front->view(handle) : nullptr; }

canvas* canvas_of(int handle) {
    auto* v = the_front ? the_front->view(handle) : nullptr;
    return v ? v->client() : nullptr;
}

QDialog* dialog_widget(int dialog_id) {
    if (!the_front) return nullptr;
    auto* d = loaded_dialog(dialog_id);
    return d ? the_front->view_of(*d) : nullptr;
}

}  // namespace kit::qt
