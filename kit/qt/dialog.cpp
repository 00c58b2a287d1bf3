// Dialogs of the Qt front end, built from their templates: dialog units
// become pixels through the template font's metrics, each control kind
// becomes its widget, and what the user enters goes into the loaded dialog
// at once (as a user would type it: kit::user_set), so that the program's
// get-operations read it.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QShowEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "kit/core/codes.h"
#include "kit/qt/front_end_qt.h"
#include "kit/qt/resource_layout.h"

namespace kit::qt {

namespace {

// What a title bar takes beside its title: the icon, the frame's buttons
// (close, and for some window managers shade, minimise, maximise) and margins.
constexpr int title_bar_extra = 110;

// The length is passed on, so a text with a zero byte inside is converted whole instead of ending
// there.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A label shows its access letter's "&" as nothing ("&&" as "&").
QString label_text(const std::string& s) {
    // A lone "&" is dropped, also at the end of the text, and a pair is read as one sign: "&Save
    // && e&xit" gives "Save & exit". Only the label kinds go through here. Buttons, check boxes
    // and group boxes get their text raw, because Qt handles the "&" in those itself.
    QString out;
    const QString in = qs(s);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == QChar('&')) {
            if (i + 1 < in.size() && in[i + 1] == QChar('&')) {
                out += QChar('&');
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// A text field asks for room for the text it shows (a line edit's own hint
// is a fixed seventeen characters, too wide for a number and too narrow for
// a file name), up to fifty characters: a longer text scrolls in its field
// rather than widening the dialog past the screen.
class field_edit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override {
        const QSize base = QLineEdit::sizeHint();
        const QFontMetrics fm(font());
        const int x = fm.horizontalAdvance(QChar('x'));
        // What the base hint holds beyond its seventeen characters is margin and frame. Taking
        // them off leaves the part that has to be added to the measured text, whatever the style.
        const int frame = base.width() - 17 * x;
        const int text = std::clamp(fm.horizontalAdvance(text_shown()), 4 * fm.horizontalAdvance(QChar('0')), 50 * x);
        return {std::max(minimumSizeHint().width(), frame + text + 2), base.height()};
    }

private:
    QString text_shown() const { return echoMode() == QLineEdit::Normal ? text() : QString(text().size(), QChar('*')); }
};

// A grid asks for room for its columns, each as wide as its header and its
// widest cell (at least the template's width), and for a dozen rows: a
// dialog with room then shows them without scrolling sideways, and its
// rows scroll past that. Width the grid gets beyond that goes to every
// column in proportion, not all to the last one.
class grid_table final : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    // The template's column widths in pixels.
    void set_template_widths(std::vector<int> w) {
        // The widths are a lower bound for each column. A column past the end of the list has no
        // bound but its header and cells.
        template_ = std::move(w);
        fit_columns();
    }
    // After the program changed what the cells hold.
    void contents_changed() {
        // The cache has to go before the geometry update, since the size hints are worked out from
        // it and would otherwise answer with the old widths.
        natural_.clear();
        updateGeometry();
        fit_columns();
    }
    QSize minimumSizeHint() const override {
        QSize base = QTableWidget::minimumSizeHint();
        // The width may reach four fifths of the available screen and the height half of that: on
        // a screen with 1080 rows available, 864 and then 432 pixels. Past these caps the grid
        // scrolls.
        const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize most = sc ? sc->availableGeometry().size() * 4 / 5 : QSize(1500, 860);
        int w = 2 * frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0);
        for (int n : natural()) w += n;
        w += verticalScrollBar()->sizeHint().width();
        const int shown = std::min(rowCount(), 12);
        int h = 2 * frameWidth() + horizontalHeader()->sizeHint().height();
        for (int r = 0; r < shown; ++r) h += rowHeight(r);
        if (shown < rowCount() || shown == 0) h += horizontalScrollBar()->sizeHint().height() / 2;
        return QSize(std::min(std::max(base.width(), w), most.width()),
                     std::min(std::max(base.height(), h), most.height() / 2));
    }
    // Hint and minimum are the same, so a layout that respects minimum sizes does not squeeze the
    // grid below its columns and its first twelve rows.
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTableWidget::resizeEvent(e);
        fit_columns();
    }

private:
    const std::vector<int>& natural() const {
        // The cache is recomputed only when it is empty or the number of columns differs. A
        // changed cell text or row count goes unnoticed here, which is why contents_changed must
        // be called after such a change.
        if (static_cast<int>(natural_.size()) != columnCount()) {
            natural_.assign(static_cast<size_t>(columnCount()), 0);
            for (int j = 0; j < columnCount(); ++j) {
                int n = std::max(horizontalHeader()->sectionSizeHint(j), sizeHintForColumn(j));
                for (int r = 0; r < rowCount(); ++r)
                    if (QWidget* cw = cellWidget(r, j)) n = std::max(n, cw->sizeHint().width());
                if (static_cast<size_t>(j) < template_.size()) n = std::max(n, template_[static_cast<size_t>(j)]);
                natural_[static_cast<size_t>(j)] = n + 6;
            }
        }
        return natural_;
    }
    void fit_columns() {
        const auto& n = natural();
        long total = 0;
        for (int v : n) total += v;
        if (total <= 0) return;
        const int room = viewport()->width();
        // Columns are stretched, not shrunk: with less room than the total the scale stays 1 and
        // the grid scrolls sideways.
        const double scale = room > total ? static_cast<double>(room) / static_cast<double>(total) : 1.0;
        int used = 0;
        for (int j = 0; j < columnCount(); ++j) {
            int w = static_cast<int>(std::floor(n[static_cast<size_t>(j)] * scale));
            // Rounding down leaves a few pixels over, and the last column takes them. Natural
            // widths 60 and 41 in a room of 200 scale to 118 and 81, one short, so the last
            // becomes 200 - 118 = 82.
            if (j + 1 == columnCount() && scale > 1.0) w = std::max(w, room - used);
            used += w;
            if (columnWidth(j) != w) setColumnWidth(j, w);
        }
    }

    std::vector<int> template_;
    mutable std::vector<int> natural_;
};

int to_int(double v, int fallback) {
    // Converting a double outside int's range is undefined in C++, so the value is clamped first:
    // 1e12 becomes INT_MAX. Infinity and NaN give the fallback, which lets the caller choose what
    // an open limit means.
    if (!std::isfinite(v)) return fallback;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void set_items(QComboBox* box, const std::vector<std::string>& items) {
    // An unchanged list is left alone. Refilling resets the current index and fires its change
    // signal, so callers set the index after this call and run it while updating_ is raised.
    bool same = box->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i) == qs(items[i]);
    if (same) return;
    box->clear();
    for (const auto& it : items) box->addItem(qs(it));
}

}  // namespace

dialog_view::dialog_view(front& fe, dialog& d, QWidget* parent) : QDialog(parent), fe_(fe), d_(d) {
    // Screen, caption and font are set before the controls are built, so that the children inherit
    // the font and are measured with it. The controls get their values in the refresh that
    // follows, where their signals are ignored.
    if (auto* sc = fe.screen()) setScreen(sc);
    setObjectName(QString::number(d.id));
    setWindowTitle(qs(d.caption));
    if (d.tmpl) setFont(fe.dialog_font(*d.tmpl));
    build(this, d, true);
    refresh();
}

void dialog_view::build(QWidget* host, dialog& d, bool top) {
    const dialog_template* t = d.tmpl;
    if (!t) return;
    double ax = 1.5, ay = 1.625;
    fe_.dialog_unit_pixels(*t, ax, ay);
    const unit_plan plan = dialog_plan(*t);
    auto* layout = new resource_layout(ax, ay, plan.width, plan.height);
    std::vector<QWidget*> frames;
    QButtonGroup* group = nullptr;
    for (size_t i = 0; i < d.controls.size(); ++i) {
        const control& c = d.controls[i];
        // A control is matched to its template entry by position and number together. Without a
        // match it still gets a widget and a binding, but no place in the layout.
        const control_template* ct = i < t->controls.size() && t->controls[i].id == c.id ? &t->controls[i] : nullptr;
        if (c.kind == control_kind::radio) {
            // A run of neighbouring radio buttons forms one group. A new group begins at a group
            // start or after any other kind of control: radio, radio, text, radio makes two groups
            // even without a start mark.
            if (c.group_start || !group) {
                group = new QButtonGroup(this);
                group->setExclusive(true);
            }
        } else {
            group = nullptr;
        }
        QWidget* w = make(host, d, c, ct, i);
        if (!w) continue;
        if (c.kind == control_kind::radio) {
            group->addButton(static_cast<QRadioButton*>(w));
            // make has just appended the binding of this radio button, so the last one is the
            // right one. Refresh needs the group there to lift its exclusiveness for a moment.
            bindings_.back().group = group;
        }
        if (c.kind == control_kind::group_box) frames.push_back(w);
        if (ct) layout->add(w, plan.boxes[i], c.kind);
    }
    // Siblings created later lie on top. A group box that comes after the controls it surrounds
    // would cover them and take their clicks, so the frames go to the bottom once the controls
    // exist.
    for (QWidget* f : frames) f->lower();
    host->setLayout(layout);
    if (top) {
        // The template's size, or more where the controls need it; the user
        // may enlarge the dialog (its fields take the room).
        resize(layout->sizeHint());
    }
}

QWidget* dialog_view::make(QWidget* host, dialog& d, const control& c, const control_template* ct, size_t index) {
    binding b;
    b.id = c.id;
    b.index = index;
    b.owner = &d;
    b.kind = c.kind;
    // The handlers below keep this position instead of a pointer, because bindings_ may move its
    // elements as it grows. It is the place the binding gets at the end, as long as nothing else
    // is appended in between and no element is removed. The tab case does append its pages'
    // bindings first, but uses no position.
    const size_t k = bindings_.size();
    QWidget* w = nullptr;
    switch (c.kind) {
        case control_kind::static_text:
        case control_kind::centred_text: {
            auto* l = new QLabel(host);
            l->setAlignment(c.kind == control_kind::centred_text ? Qt::AlignHCenter | Qt::AlignVCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
            w = l;
            break;
        }
        case control_kind::group_box:
            w = new QGroupBox(host);
            break;
        case control_kind::edit:
        case control_kind::integer:
        case control_kind::real:
        case control_kind::double_real: {
            auto* e = new field_edit(host);
            // Each keystroke is stored in the dialog at once, but the program is not told yet. The
            // typed mark remembers that a notice is due.
            QObject::connect(e, &QLineEdit::textChanged, this, [this, k](const QString& text) {
                if (updating_) return;
                bindings_[k].typed = true;
                entered(bindings_[k], text.toStdString(), 0, 0, false);
            });
            QObject::connect(e, &QLineEdit::editingFinished, this, [this, k] {
                // Qt reports the end of editing on Return and on loss of focus, also when nothing
                // was typed. Clearing the mark gives one notice per edit, so Return followed by
                // leaving the field does not send two.
                if (!bindings_[k].typed) return;
                bindings_[k].typed = false;
                announce(bindings_[k]);
            });
            w = e;
            break;
        }
        case control_kind::spin: {
            auto* s = new QSpinBox(host);
            // The full int range stands until refresh puts in the control's own limits.
            s->setRange(INT_MIN, INT_MAX);
            QObject::connect(s, &QSpinBox::valueChanged, this, [this, k](int v) {
                if (!updating_) entered(bindings_[k], std::to_string(v));
            });
            w = s;
            break;
        }
        case control_kind::combo: {
            auto* cb = new QComboBox(host);
            cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            QObject::connect(cb, &QComboBox::currentIndexChanged, this, [this, k](int i) {
                // Selections count from 1 in the dialog and from 0 in Qt. The first item is
                // entered as "1", and Qt's -1 for no choice becomes "0". List boxes and combo
                // cells of a grid do the same.
                if (!updating_) entered(bindings_[k], std::to_string(i + 1));
            });
            w = cb;
            break;
        }
        case control_kind::list_box: {
            auto* l = new QListWidget(host);
            l->setSelectionMode(QAbstractItemView::SingleSelection);
            QObject::connect(l, &QListWidget::currentRowChanged, this, [this, k](int r) {
                if (!updating_) entered(bindings_[k], std::to_string(r + 1));
            });
            w = l;
            break;
        }
        case control_kind::check_box: {
            auto* cb = new QCheckBox(host);
            QObject::connect(cb, &QCheckBox::toggled, this, [this, k](bool on) {
                if (!updating_) entered(bindings_[k], on ? "1" : "0");
            });
            w = cb;
            break;
        }
        case control_kind::radio: {
            auto* r = new QRadioButton(host);
            r->setAutoExclusive(false);
            QObject::connect(r, &QRadioButton::toggled, this, [this, k](bool on) {
                // Choosing a button also switches off the one chosen before. Ignoring that signal
                // leaves one entry per choice.
                if (!updating_ && on) entered(bindings_[k], "1");
            });
            w = r;
            break;
        }
        case control_kind::trackbar: {
            // The template's shape decides the direction: taller than wide is a vertical slider.
            // Without a template entry it is horizontal.
            const bool upright = ct && ct->h > ct->w;
            auto* s = new QSlider(upright ? Qt::Vertical : Qt::Horizontal, host);
            s->setTickPosition(QSlider::TicksBelow);
            QObject::connect(s, &QSlider::valueChanged, this, [this, k, s](int v) {
                // While the handle is dragged the values are stored without a notice, and the
                // release sends a single one. A change by key or by a click on the bar is
                // announced at once.
                if (!updating_) entered(bindings_[k], std::to_string(v), 0, 0, !s->isSliderDown());
            });
            QObject::connect(s, &QSlider::sliderReleased, this, [this, k] { announce(bindings_[k]); });
            w = s;
            break;
        }
        case control_kind::grid: {
            auto* t = new grid_table(host);
            t->setSelectionMode(QAbstractItemView::SingleSelection);
            t->setEditTriggers(QAbstractItemView::AllEditTriggers);
            t->horizontalHeader()->setStretchLastSection(false);
            double ax = 1.5, ay = 1.625;
            if (d.tmpl) fe_.dialog_unit_pixels(*d.tmpl, ax, ay);
            t->setColumnCount(static_cast<int>(c.columns.size()));
            std::vector<int> widths;
            // Template widths are dialog units. At 1.5 pixels a unit a column of 40 becomes 60
            // pixels, and a very narrow one still gets 8.
            for (size_t j = 0; j < c.columns.size(); ++j)
                widths.push_back(std::max(8, static_cast<int>(std::lround(c.columns[j].width * ax))));
            t->set_template_widths(std::move(widths));
            // Rows are 12 dialog units high, at 1.625 pixels a unit 19.5 and so 20 pixels, unless
            // the header's own minimum is larger.
            t->verticalHeader()->setDefaultSectionSize(std::max(t->verticalHeader()->minimumSectionSize(),
                                                                static_cast<int>(std::lround(12 * ay))));
            QObject::connect(t, &QTableWidget::itemChanged, this, [this, k](QTableWidgetItem* it) {
                // Qt sends this signal for changes made by the program as well, such as new flags
                // or texts in refresh. Without the check each refresh would come back as user
                // input.
                if (updating_) return;
                const bool check = it->flags() & Qt::ItemIsUserCheckable;
                const std::string text = check ? (it->checkState() == Qt::Checked ? "1" : "0") : it->text().toStdString();
                // Cells are numbered from 1, because column and row 0 stand for an entry into the
                // control itself.
                entered(bindings_[k], text, it->column() + 1, it->row() + 1);
            });
            w = t;
            break;
        }
        case control_kind::tab: {
            auto* tabs = new QTabWidget(host);
            for (int page : c.pages) {
                auto* pw = new QWidget(tabs);
                QString caption;
                // A loaded page is built into its tab by the same routine, with the page's dialog
                // as owner of the bindings. A page that is not loaded shows an empty tab, with the
                // caption of its template if one is found.
                if (dialog* pd = loaded_dialog(page)) {
                    build(pw, *pd, false);
                    caption = qs(pd->caption);
                } else if (const dialog_template* pt = find_dialog({}, page)) {
                    caption = qs(pt->caption);
                }
                tabs->addTab(pw, caption);
            }
            w = tabs;
            break;
        }
        case control_kind::bitmap: {
            auto* cv = new canvas(fe_, -1, d.id, c.id, host);
            // The canvases are also collected here, so that repaint_fields reaches them without a
            // search through the bindings.
            fields_.push_back(cv);
            w = cv;
            break;
        }
        case control_kind::push_button:
        case control_kind::default_button: {
            auto* pb = new QPushButton(host);
            // Qt makes buttons in a dialog automatic defaults, so that Return would press
            // whichever has the focus. With this off, Return goes to the button marked below, and
            // a tab page's own default does not compete with that of the dialog around it.
            pb->setAutoDefault(false);
            const bool def = c.kind == control_kind::default_button || (d.tmpl && d.tmpl->default_button == c.id);
            pb->setDefault(def && &d == &d_);
            const int id = c.id;
            QObject::connect(pb, &QPushButton::clicked, this, [this, id] { pressed(id); });
            w = pb;
            break;
        }
    }
    // A kind with no case above yields no widget and no binding, and build passes over it.
    if (!w) return nullptr;
    w->setObjectName(QString::number(c.id));
    b.widget = w;
    bindings_.push_back(b);
    return w;
}

dialog_view::binding* dialog_view::find(int id, const dialog* owner) {
    // The owner is part of the key, since a tab page and the dialog around it may use the same
    // control number. With duplicates in one dialog the first is returned.
    for (auto& b : bindings_)
        if (b.id == id && b.owner == owner) return &b;
    return nullptr;
}

void dialog_view::refresh() {
    // While this count is above zero the widgets' change handlers do nothing, so values written
    // here are not taken for user input. It is a count and not a flag so that raised sections may
    // nest.
    ++updating_;
    const QString caption = qs(d_.caption);
    if (windowTitle() != caption) setWindowTitle(caption);
    for (auto& b : bindings_) refresh(b);
    // Focus moves only when the program has named another control since the last time. Otherwise
    // each refresh would pull the user out of the field being edited.
    if (isVisible() && d_.focus != focus_) take_focus();
    --updating_;
}

void dialog_view::take_focus() {
    // The number is noted even when no control matches, so a request that cannot be met is not
    // tried again at each refresh. Only controls of the dialog itself are looked up, not those of
    // its tab pages.
    focus_ = d_.focus;
    if (auto* b = find(d_.focus, &d_)) b->widget->setFocus(Qt::OtherFocusReason);
}

void dialog_view::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to the control the program names once the dialog is up.
    QTimer::singleShot(0, this, [this] { take_focus(); });
}

void dialog_view::refresh(binding& b) {
    // The owner is null after forget. The widget then keeps what it last showed.
    if (!b.owner) return;
    // By place: several texts nobody addresses may share a number.
    const control* c = b.index < b.owner->controls.size() && b.owner->controls[b.index].id == b.id
                           ? &b.owner->controls[b.index]
                           : find_control(*b.owner, b.id);
    if (!c) return;
    switch (b.kind) {
        case control_kind::static_text:
        case control_kind::centred_text: {
            auto* l = static_cast<QLabel*>(b.widget);
            const QString t = label_text(c->text);
            if (l->text() != t) l->setText(t);
            break;
        }
        case control_kind::group_box:
            static_cast<QGroupBox*>(b.widget)->setTitle(qs(c->text));
            break;
        case control_kind::edit:
        case control_kind::integer:
        case control_kind::real:
        case control_kind::double_real: {
            auto* e = static_cast<QLineEdit*>(b.widget);
            const QString t = qs(c->text);
            // Setting an equal text again would move the cursor while the user types. Since
            // entries are stored as they are made, an ordinary refresh finds both texts equal and
            // leaves the field alone.
            if (e->text() != t) {
                e->setText(t);
                e->setCursorPosition(0);
                e->updateGeometry();  // the dialog makes room for what the program shows
            }
            break;
        }
        case control_kind::spin: {
            auto* s = static_cast<QSpinBox*>(b.widget);
            // The range comes before the value, because the spin box clamps a value to the range
            // it has at that moment.
            s->setRange(to_int(c->low, INT_MIN), to_int(c->high, INT_MAX));
            char* end = nullptr;
            const long v = std::strtol(c->text.c_str(), &end, 10);
            // A text that does not start with a number leaves the shown value as it is. "12 mm"
            // gives 12, and a number too large for int is clamped to its limit.
            if (end != c->text.c_str()) s->setValue(static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)));
            break;
        }
        case control_kind::combo: {
            auto* cb = static_cast<QComboBox*>(b.widget);
            set_items(cb, c->items);
            cb->setCurrentIndex(c->selected - 1);
            break;
        }
        case control_kind::list_box: {
            auto* l = static_cast<QListWidget*>(b.widget);
            bool same = l->count() == static_cast<int>(c->items.size());
            for (int i = 0; same && i < l->count(); ++i) same = l->item(i)->text() == qs(c->items[i]);
            if (!same) {
                l->clear();
                for (const auto& it : c->items) l->addItem(qs(it));
            }
            // Nothing selected is 0 in the dialog, which becomes row -1 and clears the selection.
            l->setCurrentRow(c->selected - 1);
            break;
        }
        case control_kind::check_box: {
            auto* cb = static_cast<QCheckBox*>(b.widget);
            cb->setText(qs(c->text));
            cb->setChecked(c->selected != 0);
            break;
        }
        case control_kind::radio: {
            auto* r = static_cast<QRadioButton*>(b.widget);
            r->setText(qs(c->text));
            // Exclusive groups cannot show "nothing chosen" otherwise.
            if (b.group) b.group->setExclusive(false);
            r->setChecked(c->selected != 0);
            if (b.group) b.group->setExclusive(true);
            break;
        }
        case control_kind::trackbar: {
            auto* s = static_cast<QSlider*>(b.widget);
            // An open upper limit becomes 100, or the lower limit if that is greater. Limits in
            // the wrong order collapse to one point: 20 to 10 gives the range 20 to 20.
            const int lo = to_int(c->low, 0), hi = to_int(c->high, std::max(lo, 100));
            s->setRange(lo, std::max(lo, hi));
            // Steps below 1 are raised to 1. A tick interval of 0 would make Qt choose the spacing
            // itself.
            s->setTickInterval(std::max(1, c->tick));
            s->setSingleStep(std::max(1, c->step_arrow));
            s->setPageStep(std::max(1, c->step_page));
            s->setValue(c->selected);
            break;
        }
        case control_kind::grid: {
            auto* t = static_cast<grid_table*>(b.widget);
            const int ncol = static_cast<int>(c->columns.size());
            if (t->columnCount() != ncol) t->setColumnCount(ncol);
            if (t->rowCount() != c->rows) t->setRowCount(c->rows);
            QStringList headers;
            for (const auto& col : c->columns) headers << qs(col.header);
            t->setHorizontalHeaderLabels(headers);
            QStringList rows;
            for (int r = 0; r < c->rows; ++r) {
                // The list of labels may be shorter than the grid. A missing or empty label shows
                // the row's number, counted from 1.
                const std::string& l = static_cast<size_t>(r) < c->row_labels.size() ? c->row_labels[r] : std::string();
                rows << (l.empty() ? QString::number(r + 1) : qs(l));
            }
            t->setVerticalHeaderLabels(rows);
            // The combo cells' handlers outlive this call, so they need the binding's position and
            // not its address. Getting it by subtraction requires that b is an element of
            // bindings_ and not a copy.
            const size_t k = static_cast<size_t>(&b - bindings_.data());
            for (int r = 0; r < c->rows; ++r)
                for (int j = 0; j < ncol; ++j) {
                    const cell& x = c->cells[r][j];
                    const grid_column& col = c->columns[j];
                    // Greyed and not editable differ: an enabled cell in a read-only column can be
                    // selected and looks normal, but takes no input. A disabled cell or column is
                    // greyed as well.
                    const bool greyed = x.state == field_disabled || (col.flags & ctl_disabled);
                    const bool editable = x.state == field_enabled && !(col.flags & (ctl_read_only | ctl_disabled));
                    if (col.kind == control_kind::combo) {
                        auto* cb = qobject_cast<QComboBox*>(t->cellWidget(r, j));
                        // A combo cell is made once and then reused, so its handler is connected a
                        // single time. The table owns the widget from setCellWidget on.
                        if (!cb) {
                            cb = new QComboBox;
                            cb->setObjectName(QStringLiteral("%1,%2").arg(j + 1).arg(r + 1));
                            QObject::connect(cb, &QComboBox::currentIndexChanged, this, [this, k, r, j](int i) {
                                if (!updating_) entered(bindings_[k], std::to_string(i + 1), j + 1, r + 1);
                            });
                            t->setCellWidget(r, j, cb);
                        }
                        set_items(cb, c->column_options[j]);
                        cb->setCurrentIndex(x.selected - 1);
                        cb->setEnabled(editable);
                        cb->setVisible(x.state != field_hidden);
                        continue;
                    }
                    QTableWidgetItem* it = t->item(r, j);
                    if (!it) {
                        it = new QTableWidgetItem;
                        t->setItem(r, j, it);
                    }
                    Qt::ItemFlags f = Qt::ItemIsSelectable;
                    if (!greyed) f |= Qt::ItemIsEnabled;
                    if (col.kind == control_kind::check_box) {
                        if (editable) f |= Qt::ItemIsUserCheckable;
                        it->setFlags(f | Qt::ItemIsUserCheckable);
                        // A check cell the user may not change keeps its checkable flag. Taking
                        // away the enabled flag is what stops the clicks.
                        if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEnabled);
                        it->setCheckState(x.selected ? Qt::Checked : Qt::Unchecked);
                    } else {
                        if (editable) f |= Qt::ItemIsEditable;
                        it->setFlags(f);
                        // An item has no hidden state of its own, so a hidden cell is shown as an
                        // empty one. The value stays in the dialog.
                        const QString text = x.state == field_hidden ? QString() : qs(x.text);
                        if (it->text() != text) it->setText(text);
                    }
                }
            // This has to follow the loops, because the column widths are measured from the
            // headers and cells just filled in.
            t->contents_changed();
            break;
        }
        // Nothing to do for the tabs themselves: the controls on loaded pages have bindings of
        // their own, which the same loop refreshes.
        case control_kind::tab:
            break;
        case control_kind::bitmap:
            static_cast<canvas*>(b.widget)->invalidate();
            break;
        case control_kind::push_button:
        case control_kind::default_button:
            static_cast<QPushButton*>(b.widget)->setText(qs(c->text));
            break;
    }
    apply_state(b, *c);
}

void dialog_view::apply_state(binding& b, const control& c) {
    QWidget* w = b.widget;
    const bool hidden = c.state == field_hidden;
    // isHidden tells whether the widget itself was hidden. isVisible would also be false for a
    // control on a tab at the back or in a dialog not yet shown, and would cause needless calls
    // here.
    if (w->isHidden() != hidden) w->setVisible(!hidden);
    const bool read_only = c.state == field_read_only;
    // Line edits and spin boxes have a read-only mode of their own, in which the text can still be
    // selected and copied, so they stay enabled. Of the other kinds, texts and grids stay enabled
    // when read-only, and the rest are greyed.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(read_only);
        e->setEnabled(c.state != field_disabled);
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setReadOnly(read_only);
        s->setEnabled(c.state != field_disabled);
    } else {
        w->setEnabled(c.state == field_enabled || (read_only && (b.kind == control_kind::static_text ||
                                                                 b.kind == control_kind::centred_text ||
                                                                 b.kind == control_kind::grid)));
    }
}

void dialog_view::entered(binding& b, const std::string& text, int column, int row, bool now) {
    if (!b.owner) return;
    // The value is stored before anyone is told, so a program that answers the notice reads the
    // new one. The `now` argument is false for fields that send their notice later, when typing or
    // dragging ends.
    if (!user_set(*b.owner, b.id, column, row, text)) {
        // Refused (a field that takes no input): show the dialog's value again.
        ++updating_;
        refresh(b);
        --updating_;
        return;
    }
    if (now) announce(b);
}

void dialog_view::announce(binding& b) {
    // A modal dialog's program is not listening: its changes are read at the end.
    if (modal_ || !b.owner || !isVisible()) return;
    message m;
    // The message names the dialog that owns the control. For a control on a tab page that is the
    // page and not the dialog around it.
    m.VALUE1 = b.id;
    m.VALUE2 = b.owner->id;
    m.WIN = b.owner->id;
    fe_.push(msg_field_changed, m);
}

void dialog_view::pressed(int id) {
    if (modal_) {
        // An entry still in an editor (a grid cell) is taken first.
        if (auto* f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
        // run_modal returns this number, not Qt's result code, so the id has to be stored before
        // done ends the event loop.
        exit_ = id;
        QDialog::done(QDialog::Accepted);
        return;
    }
    message m;
    m.VALUE1 = id;
    // Without a modal loop a button closes nothing by itself. The program gets the message and
    // decides. For a button on a tab page too, the message names the outer dialog.
    m.VALUE2 = d_.id;
    m.WIN = d_.id;
    fe_.push(msg_button, m);
}

void dialog_view::reject() {
    if (modal_) {
        exit_ = dialog_close_exit(d_);
        QDialog::reject();
        return;
    }
    // Escape in a dialog the program runs in its own loop: a close request.
    message m;
    m.WIN = d_.id;
    fe_.push(msg_close, m);
}

void dialog_view::closeEvent(QCloseEvent* e) {
    if (modal_) {
        // Qt's handler calls reject, which sets the exit number, so the frame's close button and
        // Escape end a modal dialog the same way.
        QDialog::closeEvent(e);
        return;
    }
    // Ignoring the event keeps the dialog on screen until the program acts on the close message.
    e->ignore();
    message m;
    m.WIN = d_.id;
    fe_.push(msg_close, m);
}

// A tool window the program puts over its main window (at the window's
// edge: a review's buttons beside the plot they step through) never covers
// the plot. It goes beside the window where the screen has room; where it
// has room only once the window moves over, the window moves; where it has
// none (a maximised window, a narrow screen), the window's plot leaves room
// at its side and the tool window stands there.
void dialog_view::place_tool(QPoint at) {
    window_view* main = fe_.view(0);
    if (!main || !main->isVisible() || main->isMinimized()) {
        // With no main window in sight there is nothing to cover, so the place the program asked
        // for is used as it is.
        move(at);
        return;
    }
    QScreen* sc = main->screen() ? main->screen() : fe_.screen();
    const QRect screen = sc ? sc->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Before it is first shown a window has no frame yet: it will get one
    // like the main window's.
    QMargins deco(frameGeometry().left() - geometry().left(), geometry().top() - frameGeometry().top(),
                  frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    if (deco.isNull() || !isVisible())
        deco = QMargins(main->geometry().left() - main->frameGeometry().left(),
                        main->geometry().top() - main->frameGeometry().top(),
                        main->frameGeometry().right() - main->geometry().right(),
                        main->frameGeometry().bottom() - main->geometry().bottom());
    const QSize size = this->size().grownBy(deco);
    const int gap = 4;
    QRect plot = main->frameGeometry();
    // The side follows the program's wish: the middle of the tool window at or right of the plot's
    // centre means right. Asked for at x 700 with a width of 200 its middle is 800, so a centre of
    // 760 puts it on the right.
    const bool dock_right = at.x() + size.width() / 2 >= plot.center().x();
    const auto fit_y = [&](int y) {
        // This keeps the lower edge on the screen. With rows 0 to 1079 and a height of 300 the
        // lowest place is 780. A window taller than the screen starts at the top, so its title bar
        // stays in reach.
        return std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    };
    // A tool window that is docked already goes straight to the placing at the end. Running
    // through the steps below again would move or widen the main window once more.
    if (main->room() > 0 && docked_) {
        // Shown again: where it stood.
    } else {
        if (!QRect(at, size).intersects(plot)) {
            move(at);
            return;
        }
        const int right_room = screen.right() - plot.right(), left_room = plot.left() - screen.left();
        if (right_room >= size.width() + gap || left_room >= size.width() + gap) {
            // With room on both sides the wished side wins, otherwise the side that fits. If the
            // plot ends at 1599 on a screen ending at 1919, 320 pixels are free, enough for 300
            // plus the gap of 4, and the tool window starts at 1604.
            const bool right = right_room >= size.width() + gap && (dock_right || left_room < size.width() + gap);
            move(right ? plot.right() + 1 + gap : plot.left() - gap - size.width(), fit_y(at.y()));
            return;
        }
        if (!main->isMaximized() && !main->isFullScreen() && screen.width() >= plot.width() + size.width() + gap) {
            // The window moves over to make the room.
            const int x = dock_right ? screen.right() + 1 - size.width() - gap - plot.width() : screen.left() + size.width() + gap;
            main->move(x, main->y());
            // The plot's rectangle is moved by hand, since the window system may carry out the
            // move later. On a 1920 screen a window of 1500 and a tool of 300 on the right give x
            // = 116, and the tool window then runs from 1620 to the screen's edge.
            plot.moveLeft(x);
            move(dock_right ? plot.right() + 1 + gap : plot.left() - gap - size.width(), fit_y(at.y()));
            return;
        }
        if (!main->isMaximized() && !main->isFullScreen() && plot.width() < screen.width()) {
            // The window takes the screen's width, so that its plot keeps
            // about the size it had beside the room it leaves.
            const int outer = main->frameGeometry().width() - main->width();
            main->resize(std::min(screen.width(), plot.width() + size.width() + gap) - outer, main->height());
            main->move(dock_right ? screen.right() + 1 - main->frameGeometry().width() : screen.left(), main->y());
        }
        // From here on the plot gives up a strip as wide as the tool window and the gap. docked_
        // records that this tool window is the one placed in it.
        main->leave_room(size.width() + gap, dock_right);
        docked_ = true;
    }
    // Docked: in the room the plot left, from the top of the plot down.
    QWidget* room = main->findChild<QWidget*>(QStringLiteral("tool room"));
    const QRect r = room ? QRect(room->mapToGlobal(QPoint(0, 0)), room->size()) : main->geometry();
    // move places the frame and not the contents. Subtracting the title bar's height lets the
    // contents start level with the top of the room, unless the program asked for a lower place.
    move(r.left() + (r.width() - size.width()) / 2, fit_y(std::max(at.y(), r.top() - deco.top())));
}

void dialog_view::follow_main_window() {
    // The pair -1, -1 means that the program named no place and the dialog was centred, so it does
    // not follow. The others are placed anew from the program's coordinates, not from where they
    // stand now.
    if (modal_ || !isVisible() || (d_.x == -1 && d_.y == -1)) return;
    place_tool(QPoint(d_.x, d_.y));
}

static void place_centred(QDialog& w) {
    QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1920, 1080);
    w.move(g.x() + (g.width() - w.width()) / 2, g.y() + (g.height() - w.height()) / 2);
}

void dialog_view::settle_size() {
    QLayout* l = layout();
    if (!l) return;
    // The layout is brought up to date first, so that its minimum counts the texts refresh has
    // just set. The size only grows from here, and a dialog the user has enlarged keeps its size.
    l->activate();
    QSize want = size().expandedTo(l->minimumSize());
    // Wide enough for its title in its own title bar (the window manager's
    // bold desktop font, beside the frame's buttons), within the screen.
    QFont title_font = QApplication::font();
    title_font.setBold(true);
    const int title = QFontMetrics(title_font).horizontalAdvance(windowTitle()) + title_bar_extra;
    const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    const int most = sc ? sc->availableGeometry().width() * 9 / 10 : 1600;
    // The screen limit holds back the title's wish, not the width the controls need. A title of
    // 200 pixels asks for 310, so a dialog 250 wide is widened to 310.
    want.setWidth(std::max(want.width(), std::min(title, most)));
    resize(want);
}

int dialog_view::run_modal() {
    // Set before the dialog appears, because button, close and change handlers read it to choose
    // between ending the loop and sending a message. The exit number starts as that of a close,
    // which is returned if the loop ends in some other way.
    modal_ = true;
    exit_ = dialog_close_exit(d_);
    focus_ = -1;
    refresh();
    settle_size();
    placed_ = QPoint(d_.x, d_.y);
    if (d_.x == -1 && d_.y == -1) place_centred(*this);
    else move(d_.x, d_.y);
    setModal(true);
    exec();
    modal_ = false;
    return exit_;
}

void dialog_view::show_modeless() {
    modal_ = false;
    setModal(false);
    // Values first, then the size, then the place: centring and docking both work from the final
    // size.
    refresh();
    settle_size();
    // Shown again (after WDialogHide, or at a new place): where the program says.
    if (placed_ != QPoint(d_.x, d_.y) || !isVisible()) {
        // The place last asked for is remembered. A visible dialog shown again with the same
        // coordinates is not moved, so it stays where the user dragged it.
        placed_ = QPoint(d_.x, d_.y);
        if (d_.x == -1 && d_.y == -1) place_centred(*this);
        else place_tool(QPoint(d_.x, d_.y));
    }
    if (!isVisible()) {
        // No control counts as focused after a new showing, so the one the program names gets the
        // focus again.
        focus_ = -1;
        show();
    }
    raise();
}

void dialog_view::forget(const dialog* gone) {
    for (auto& b : bindings_)
        if (b.owner == gone) {
            // The entries are detached and not erased, since the handlers refer to bindings by
            // position and erasing one would shift the rest. A null owner makes entered, announce
            // and refresh return at once, so the dialog that is gone is not touched.
            b.owner = nullptr;
            b.widget->setEnabled(false);
        }
}

bool dialog_view::uses(const dialog* d) const {
    // Bindings include those of tab pages, so this is also true for a dialog shown only as a page.
    // After forget it is false.
    for (const auto& b : bindings_)
        if (b.owner == d) return true;
    return false;
}

void dialog_view::repaint_fields() {
    for (canvas* c : fields_) c->invalidate();
}

}  // namespace kit::qt
