/*
 * Holds the dialog templates, the dialogs loaded from them and the calls a program uses to fill
 * and read their controls. WDialogLoad copies a registered template into a dialog kept in the
 * shared state and makes it current; the WDialog and WGrid calls then find a control of the
 * current dialog by id, check its kind, and change or read it. A change is passed to the front end
 * while the dialog is on screen. Typed numbers stay text until a Get call parses them and checks
 * their bounds. Failures are reported through set_error. The helpers at the end take a dialog
 * directly and do not need a current one.
 */
#include "kit/core/dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/resource_table.h"
#include "kit/core/state.h"
#include "kit/render/numbers.h"

namespace kit {

namespace {

using detail::st;

// The table is built on first use, so register_dialog also works when it is called while another
// source file's globals are being initialised. WDialogLoad and columns_of look their templates up
// here.
detail::resource_table<dialog_template>& table() {
    static detail::resource_table<dialog_template> t;
    return t;
}

// Empty until set_real_formatter fills it; format_real tests for that before calling it.
real_formatter& formatter() {
    static real_formatter f;
    return f;
}

// Blanks and tabs go from both ends, but NULs only from the tail, where a fixed-length buffer may
// leave them. The number parsers rely on this, so "  12 " reads as 12.
std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\0')) --b;
    return std::string(s.substr(a, b - a));
}

// Leading blanks are kept because they may be deliberate indentation; only the padding of a
// fixed-length string is dropped. Tabs at the end stay, unlike in trim.
std::string rtrim(std::string_view s) {
    size_t b = s.size();
    while (b > 0 && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
    return std::string(s.substr(0, b));
}

// Kinds whose content is the control's text as far as the program is concerned. This is wider than
// is_text_field: labels, group boxes, buttons, check boxes and radio buttons can have their text
// set by WDialogPutString although nobody types into them.
bool is_text_kind(control_kind k) {
    switch (k) {
        case control_kind::static_text:
        case control_kind::centred_text:
        case control_kind::group_box:
        case control_kind::edit:
        case control_kind::integer:
        case control_kind::spin:
        case control_kind::real:
        case control_kind::double_real:
        case control_kind::push_button:
        case control_kind::default_button:
        case control_kind::check_box:
        case control_kind::radio:
            return true;
        default:
            return false;
    }
}

bool is_list_kind(control_kind k) { return k == control_kind::combo || k == control_kind::list_box; }

// A field has one state but may carry several flags, so the strongest wins: hidden before disabled
// before read-only. A control flagged both ctl_hidden and ctl_read_only starts as field_hidden.
int state_of(unsigned flags) {
    if (flags & ctl_hidden) return field_hidden;
    if (flags & ctl_disabled) return field_disabled;
    if (flags & ctl_read_only) return field_read_only;
    return field_enabled;
}

// Columns given in the control itself win. Otherwise each control of the template named by
// column_template becomes one column, its text serving as the header. If neither look-up finds
// that template the grid has no columns, and every cell access then fails with err_grid_cell.
std::vector<grid_column> columns_of(const dialog_template& owner_tmpl, const control_template& c) {
    if (!c.columns.empty() || c.column_template == 0) return c.columns;
    const dialog_template* t = table().find(owner_tmpl.owner, c.column_template);
    // Second try with an empty owner, made only when the dialog's own owner has no such template.
    if (!t) t = table().find({}, c.column_template);
    std::vector<grid_column> out;
    if (!t) return out;
    for (const auto& ctl : t->controls) {
        grid_column g;
        g.header = ctl.text;
        g.kind = ctl.kind;
        g.width = ctl.w;
        g.flags = ctl.flags;
        out.push_back(g);
    }
    return out;
}

// Restores the grid's shape after rows or columns are set: cells is rows by columns and
// column_options has one list per column. grid_cell and the option calls index without further
// checks on the strength of this. The row count must not be negative, since it is cast to size_t.
void size_cells(control& c) {
    c.cells.resize(static_cast<size_t>(c.rows));
    for (auto& row : c.cells) {
        size_t old = row.size();
        row.resize(c.columns.size());
        // Only cells that are new take their state from the column flags. Cells already there keep
        // their state, text and selection, so growing from 3 to 5 rows initialises just the last
        // two.
        for (size_t j = old; j < row.size(); ++j) row[j].state = state_of(c.columns[j].flags);
    }
    c.column_options.resize(c.columns.size());
    // Labels are added but never dropped here, so a row that is removed and later restored shows
    // its old label again.
    if (c.row_labels.size() < static_cast<size_t>(c.rows)) c.row_labels.resize(c.rows);
}

// Builds a fresh dialog with the template's initial values. The controls are copies, so later
// changes touch this instance and not the template.
std::unique_ptr<dialog> instantiate(const dialog_template& t) {
    auto d = std::make_unique<dialog>();
    // A pointer, not a copy: the template has to outlive the dialog, because the size and
    // exit-button functions read it later.
    d->tmpl = &t;
    d->owner = t.owner;
    d->id = t.id;
    d->caption = t.caption;
    bool prev_radio = false;
    for (const auto& ct : t.controls) {
        control c;
        c.id = ct.id;
        c.kind = ct.kind;
        c.text = ct.text;
        c.state = state_of(ct.flags);
        c.low = ct.low;
        c.high = ct.high;
        c.items = ct.items;
        c.pages = ct.pages;
        if (ct.kind == control_kind::trackbar) {
            // A trackbar starts at its low end. An infinite bound is skipped because converting it
            // to int is undefined.
            if (std::isfinite(ct.low)) c.selected = static_cast<int>(ct.low);
        }
        if (ct.kind == control_kind::radio) {
            // A group starts at a radio button that follows some other kind of control, or at one
            // flagged ctl_group. Four radio buttons in a row with the flag on the third form two
            // groups of two.
            c.group_start = !prev_radio || (ct.flags & ctl_group);
            prev_radio = true;
        } else {
            prev_radio = false;
        }
        if (ct.kind == control_kind::grid) {
            c.columns = columns_of(t, ct);
            // A negative count would turn into a huge size in size_cells.
            c.rows = std::max(0, ct.rows);
            c.row_labels = ct.row_labels;
            size_cells(c);
        }
        d->controls.push_back(std::move(c));
    }
    return d;
}

dialog* need_dialog() {
    auto* d = st().current;
    if (!d) set_error(err_no_dialog);
    return d;
}

control* need_control(int id) {
    auto* d = need_dialog();
    if (!d) return nullptr;
    auto* c = find_control(*d, id);
    if (!c) set_error(err_no_control);
    return c;
}

// Reports one of three errors: no current dialog, no such control, or a control of the wrong kind.
// A non-null result also proves that there is a current dialog, which is why callers use
// st().current afterwards without testing it.
control* need_kind(int id, bool (*ok)(control_kind)) {
    auto* c = need_control(id);
    if (c && !ok(c->kind)) {
        set_error(err_control_kind);
        return nullptr;
    }
    return c;
}

bool is_grid(control_kind k) { return k == control_kind::grid; }
bool is_check(control_kind k) { return k == control_kind::check_box; }
bool is_radio(control_kind k) { return k == control_kind::radio; }
bool is_trackbar(control_kind k) { return k == control_kind::trackbar; }
bool is_list(control_kind k) { return is_list_kind(k); }
bool is_text(control_kind k) { return is_text_kind(k); }
bool is_text_or_trackbar(control_kind k) { return is_text_kind(k) || k == control_kind::trackbar; }

// A dialog that has not been shown, or that WDialogHide has hidden, is changed in memory only.
void changed(dialog& d) {
    if (d.shown && !d.hidden) current_front_end().dialog_changed(d);
}

// Parsing typed text. Fortran's D exponent is accepted.
bool parse_double(std::string_view text, double& v) {
    std::string t = trim(text);
    if (t.empty()) return false;
    // The reader is given E exponents only, so "1.5D3" is passed on as "1.5E3" and yields 1500.
    for (auto& ch : t)
        if (ch == 'D' || ch == 'd') ch = 'E';
    double x = 0;
    // Infinities and NaN are refused along with malformed text, and v keeps its old value in each
    // of these cases.
    if (!render::read_double(t, x) || !std::isfinite(x)) return false;
    v = x;
    return true;
}

bool parse_integer(std::string_view text, long long& v) {
    std::string t = trim(text);
    if (t.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    char* end = nullptr;
    long long x = std::strtoll(t.c_str(), &end, 10);
    // The whole text must be used up: "12.5" stops at the point and is rejected, not read as 12.
    if (end != t.c_str() + t.size() || errno == ERANGE) return false;
    v = x;
    return true;
}

// Both bounds are inclusive. The negated comparisons also mean that a NaN bound rejects nothing.
bool in_range(double v, double lo, double hi) { return !(v < lo) && !(v > hi); }

// Reads a real from text; on failure sets the error and returns false.
bool read_real(const std::string& text, double lo, double hi, bool single, double& out) {
    double v = 0;
    if (!parse_double(text, v)) {
        set_error(err_bad_number);
        return false;
    }
    // Must come before the narrowing to float below and in the callers: 1e39 is a valid double but
    // lies beyond the largest float.
    if (single && std::fabs(v) > FLT_MAX) {
        set_error(err_out_of_range);
        return false;
    }
    // A 4-byte field holds the 4-byte value and its bounds as 4-byte values:
    // typed "0.1" against a low bound of 0.1 is on the bound, not below it.
    auto as_float = [](double b) {
        // Narrowing a finite double beyond FLT_MAX to float is undefined, so such a bound becomes
        // an infinity of the same sign. A high bound of 1e300 therefore sets no limit on a
        // single-precision field.
        return std::isfinite(b) && std::fabs(b) > FLT_MAX ? std::copysign(HUGE_VAL, b)
                                                          : static_cast<double>(static_cast<float>(b));
    };
    if (single ? !in_range(as_float(v), as_float(lo), as_float(hi)) : !in_range(v, lo, hi)) {
        set_error(err_out_of_range);
        return false;
    }
    out = v;
    return true;
}

bool read_integer(const std::string& text, double lo, double hi, int32_t& out) {
    long long v = 0;
    if (!parse_integer(text, v)) {
        set_error(err_bad_number);
        return false;
    }
    // The 32-bit limits are tested on the 64-bit value, before the cast that would lose bits. The
    // conversion to double for the bounds is exact, since a double holds each 32-bit integer.
    // "3000000000" ends here with err_out_of_range.
    if (v < INT32_MIN || v > INT32_MAX || !in_range(static_cast<double>(v), lo, hi)) {
        set_error(err_out_of_range);
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

// The radio group (indices into d.controls) that holds control index i.
std::pair<size_t, size_t> radio_group(const dialog& d, size_t i) {
    // The result is half-open, from a up to but not including b. With a label at index 0 and one
    // group of radio buttons at 1 to 3, index 2 walks back to 1 and forward to 4, giving {1, 4}.
    size_t a = i;
    while (a > 0 && !d.controls[a].group_start && d.controls[a - 1].kind == control_kind::radio) --a;
    size_t b = i + 1;
    while (b < d.controls.size() && d.controls[b].kind == control_kind::radio && !d.controls[b].group_start) ++b;
    return {a, b};
}

// Plain pointer arithmetic, so c must point into this dialog's own controls vector.
size_t index_of(const dialog& d, const control* c) { return static_cast<size_t>(c - d.controls.data()); }

// Columns and rows count from 1 for the caller, but storage counts from 0 and goes by row first:
// column 2, row 3 is cells[2][1]. The pointer is good only until size_cells next resizes the grid.
cell* grid_cell(control* g, int column, int row) {
    if (column < 1 || row < 1 || static_cast<size_t>(column) > g->columns.size() || row > g->rows) {
        set_error(err_grid_cell);
        return nullptr;
    }
    return &g->cells[row - 1][column - 1];
}

cell* need_cell(int id, int column, int row) {
    auto* g = need_kind(id, is_grid);
    return g ? grid_cell(g, column, row) : nullptr;
}

// Selections count from 1 and 0 stands for none. A number outside the list clears the selection
// without setting an error.
void select_list(control& c, int count_items, int selected) {
    c.selected = (selected >= 1 && selected <= count_items) ? selected : 0;
}

}  // namespace

// Kinds the user types into. user_set relies on this narrower set to refuse labels and buttons,
// which is_text_kind would let through.
bool is_text_field(control_kind k) {
    switch (k) {
        case control_kind::edit:
        case control_kind::integer:
        case control_kind::spin:
        case control_kind::real:
        case control_kind::double_real:
            return true;
        default:
            return false;
    }
}

bool takes_label(control_kind k) {
    return is_text_field(k) || k == control_kind::combo || k == control_kind::trackbar;
}

// ---- templates ----

control_template ctl(int id, control_kind kind, std::string text, unsigned flags) {
    control_template c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.flags = flags;
    return c;
}

control_template ctl(int id, control_kind kind, std::string text, int x, int y, int w, int h, unsigned flags) {
    return ctl(id, kind, std::move(text), flags).at(x, y, w, h);
}

control_template grid_ctl(int id, std::vector<grid_column> columns, int rows, unsigned flags) {
    auto c = ctl(id, control_kind::grid, {}, flags);
    c.columns = std::move(columns);
    c.rows = rows;
    return c;
}

grid_column col(std::string header, control_kind kind, int width, unsigned flags, int length) {
    grid_column g;
    g.header = std::move(header);
    g.kind = kind;
    g.width = width;
    g.flags = flags;
    g.length = length;
    return g;
}

dialog_template dlg(std::string owner, int id, std::string caption, int width, int height,
                    std::vector<control_template> controls, int default_button, int cancel_button,
                    std::string font, int font_size) {
    dialog_template t;
    t.owner = std::move(owner);
    t.id = id;
    t.caption = std::move(caption);
    t.width = width;
    t.height = height;
    t.controls = std::move(controls);
    t.default_button = default_button;
    t.cancel_button = cancel_button;
    t.font = std::move(font);
    t.font_size = font_size;
    return t;
}

bool register_dialog(dialog_template t) {
    table().put(std::move(t));
    return true;
}

const dialog_template* find_dialog(std::string_view owner, int id) { return table().find(owner, id); }

std::vector<const dialog_template*> registered_dialogs() { return table().all(); }

void set_real_formatter(real_formatter f) { formatter() = std::move(f); }

// The installed formatter is used only when the caller also names a format; its result is trimmed
// because formatted output may be padded. Otherwise digits sets the precision, with the Put calls
// passing 7 for a float and 15 for a double.
std::string format_real(double value, std::string_view format, int digits) {
    if (formatter() && !format.empty()) return trim(formatter()(value, format));
    return render::general_text(value, digits);
}

// ---- instances ----

void WDialogLoad(int id) { WDialogLoad({}, id); }

// Loading a dialog that is already loaded starts it afresh from the template, losing what was
// entered. A given owner and id therefore occur at most once in the loaded list.
void WDialogLoad(std::string_view owner, int id) {
    const dialog_template* t = table().find(owner, id);
    if (!t) {
        set_error(err_no_template);
        return;
    }
    auto& s = st();
    for (auto it = s.loaded.begin(); it != s.loaded.end(); ++it) {
        if ((*it)->owner == t->owner && (*it)->id == t->id) {
            // The front end is told while the dialog still exists, since it receives a reference
            // to it. The loop ends right after the erase, which invalidates the iterator.
            current_front_end().dialog_gone(**it);
            s.loaded.erase(it);
            break;
        }
    }
    s.loaded.push_back(instantiate(*t));
    // Also replaces a current pointer that referred to the instance just erased. The list holds
    // unique_ptrs, so this address stays valid when the list grows or moves its elements.
    s.current = s.loaded.back().get();
    for (const auto& c : s.current->controls)
        if (c.kind == control_kind::bitmap) {
            // Finds an entry every time, because the instance's controls were copied from this
            // same template.
            auto ct = std::find_if(t->controls.begin(), t->controls.end(),
                                          [&](const control_template& x) { return x.id == c.id; });
            double across = 0, down = 0;
            current_front_end().dialog_unit_pixels(*t, across, down);
            detail::drawable dr;
            // The field's size is turned from dialog units into whole pixels, at least 1 each way.
            // A width of 41 units at 1.5 pixels per unit gives 61.5, cut to 61.
            dr.width = std::max(1, static_cast<int>(ct->w * across));
            dr.height = std::max(1, static_cast<int>(ct->h * down));
            s.field_drawables[{t->id, c.id}] = dr;
        }
}

void WDialogSelect(int id) { WDialogSelect({}, id); }

// With an owner, both owner and id must match. Without one, the most recently loaded dialog with
// that id wins, unless one belonging to resource_owner() turns up, which is then kept. If A, B and
// C each loaded the id in that order and the resource owner is B, then B's is chosen. On failure
// the current dialog stays as it was.
void WDialogSelect(std::string_view owner, int id) {
    auto& s = st();
    dialog* found = nullptr;
    for (auto& d : s.loaded) {
        if (d->id != id) continue;
        if (!owner.empty() && d->owner != owner) continue;
        if (owner.empty() && found && found->owner == resource_owner()) continue;
        found = d.get();
    }
    if (!found) {
        set_error(err_no_dialog);
        return;
    }
    s.current = found;
}

dialog* current_dialog() { return st().current; }

// Prefers the current dialog and then the newest one with this id, whoever owns it. Unlike
// WDialogSelect it changes nothing and sets no error, so the caller must test for null.
dialog* loaded_dialog(int id) {
    auto& s = st();
    if (s.current && s.current->id == id) return s.current;
    for (auto it = s.loaded.rbegin(); it != s.loaded.rend(); ++it)
        if ((*it)->id == id) return it->get();
    return nullptr;
}

control* find_control(dialog& d, int id) {
    for (auto& c : d.controls)
        if (c.id == id) return &c;
    return nullptr;
}

// The front end's own figure is used when it has one. Otherwise the template's width is scaled, so
// 200 units at 1.75 pixels per unit give 350. A dialog without a template has width 0.
int dialog_width_pixels(dialog& d) {
    if (!d.tmpl) return 0;
    int w = 0, h = 0;
    if (current_front_end().dialog_size(d, w, h)) return w;
    double across = 0, down = 0;
    current_front_end().dialog_unit_pixels(*d.tmpl, across, down);
    return static_cast<int>(std::lround(d.tmpl->width * across));
}

int dialog_height_pixels(dialog& d) {
    if (!d.tmpl) return 0;
    int w = 0, h = 0;
    if (current_front_end().dialog_size(d, w, h)) return h;
    double across = 0, down = 0;
    current_front_end().dialog_unit_pixels(*d.tmpl, across, down);
    return static_cast<int>(std::lround(d.tmpl->height * down));
}

// A button named by the template comes first, then the first control of the default-button kind,
// then whatever closing the dialog would yield. An id of 0 counts as not given at each step.
int dialog_default_exit(const dialog& d) {
    if (!d.tmpl) return 0;
    if (d.tmpl->default_button) return d.tmpl->default_button;
    for (const auto& c : d.controls)
        if (c.kind == control_kind::default_button) return c.id;
    return dialog_close_exit(d);
}

// Falls from the explicit close exit to the cancel button and then to the default button. The
// result is 0 if the template names none of them.
int dialog_close_exit(const dialog& d) {
    if (!d.tmpl) return 0;
    if (d.tmpl->close_exit) return d.tmpl->close_exit;
    if (d.tmpl->cancel_button) return d.tmpl->cancel_button;
    return d.tmpl->default_button;
}

void WDialogShow(int x, int y, int focus, int type) {
    auto* d = need_dialog();
    if (!d) return;
    auto& s = st();
    d->x = x;
    d->y = y;
    d->focus = focus;
    d->show_type = type;
    // Showing undoes an earlier WDialogHide; otherwise changed() would go on withholding updates.
    d->hidden = false;
    if (type == show_modal) {
        // Set before the call so that changes made while the modal dialog is up reach the front
        // end through changed(), and cleared once it returns. The dialog must still be loaded at
        // that point, as d is used again.
        d->shown = true;
        int exit = current_front_end().show_modal(*d);
        d->shown = false;
        s.exit_button = exit;
        // The program may have been handed another current dialog meanwhile.
        s.current = d;
        return;
    }
    if (type != show_modeless && type != show_semimodeless) {
        set_error(err_argument);
        return;
    }
    d->shown = true;
    current_front_end().show_modeless(*d);
}

// The dialog stays loaded with its values and stays marked as shown; the hidden flag alone stops
// updates. The front end gets the same call as for showing and has to look at that flag.
void WDialogHide() {
    auto* d = need_dialog();
    if (!d) return;
    d->hidden = true;
    current_front_end().show_modeless(*d);
}

// Order matters: the front end, the field drawables and the drawing target let go of the dialog
// first, because erasing it from the list destroys it.
void WDialogUnload() {
    auto* d = need_dialog();
    if (!d) return;
    auto& s = st();
    current_front_end().dialog_gone(*d);
    for (auto it = s.field_drawables.begin(); it != s.field_drawables.end();)
        it = it->first.first == d->id ? s.field_drawables.erase(it) : std::next(it);
    // If drawing was directed at a field of this dialog, it goes back to the current window, as
    // the field's drawable has just been removed.
    if (s.drawable_type == drawable_dialog_field && s.drawable_dialog == d->id) {
        s.drawable_type = drawable_window;
        s.drawable_id = s.current_window;
    }
    s.loaded.erase(std::remove_if(s.loaded.begin(), s.loaded.end(),
                                  [&](const std::unique_ptr<dialog>& p) { return p.get() == d; }),
                   s.loaded.end());
    // The most recently loaded of the remaining dialogs takes over. With 1, 2 and 3 loaded in that
    // order, unloading 3 makes 2 current.
    s.current = s.loaded.empty() ? nullptr : s.loaded.back().get();
}

void WDialogTitle(std::string_view title) {
    if (auto* d = need_dialog()) {
        d->caption = rtrim(title);
        changed(*d);
    }
}

// With no current dialog, the id and both sizes come back as 0, as does an unknown item, and no
// error is set here.
int32_t WInfoDialog(int item) {
    auto& s = st();
    switch (item) {
        case ExitButton: return s.exit_button;
        case CurrentDialog: return s.current ? s.current->id : 0;
        case ExitButtonCommon: return s.common_answer;
        case DialogWidth: return s.current ? dialog_width_pixels(*s.current) : 0;
        case DialogHeight: return s.current ? dialog_height_pixels(*s.current) : 0;
        default: return 0;
    }
}

void WDialogSetField(int id) {
    if (!need_control(id)) return;
    st().current->focus = id;
    changed(*st().current);
}

void WDialogFieldState(int id, int state) {
    auto* c = need_control(id);
    if (!c) return;
    // The test takes field_disabled and field_hidden as the two ends of the state constants. The
    // state limits what user_set accepts; the program's own Put calls ignore it.
    if (state < field_disabled || state > field_hidden) {
        set_error(err_argument);
        return;
    }
    c->state = state;
    changed(*st().current);
}

// What is cleared depends on the kind. A grid loses its texts and selections but keeps its cell
// states and column options, while a list loses its entries as well as the selection. Check boxes,
// radio buttons, trackbars and other kinds are refused with err_control_kind.
void WDialogClearField(int id) {
    auto* c = need_control(id);
    if (!c) return;
    if (c->kind == control_kind::grid) {
        for (auto& row : c->cells)
            for (auto& x : row) {
                x.text.clear();
                x.selected = 0;
            }
    } else if (is_list_kind(c->kind)) {
        c->items.clear();
        c->selected = 0;
    } else if (is_text_kind(c->kind)) {
        c->text.clear();
    } else {
        set_error(err_control_kind);
        return;
    }
    changed(*st().current);
}

// ---- text and numbers ----

void WDialogPutString(int id, std::string_view text) {
    if (auto* c = need_kind(id, is_text)) {
        c->text = rtrim(text);
        changed(*st().current);
    }
}

// For a list this is the text of the selected entry. With nothing selected it is an empty string
// and no error, whereas WDialogGetMenu reports err_no_selection.
void WDialogGetString(int id, std::string& text) {
    auto* c = need_control(id);
    if (!c) return;
    if (is_text_kind(c->kind)) text = c->text;
    else if (is_list_kind(c->kind))
        text = c->selected > 0 && static_cast<size_t>(c->selected) <= c->items.size() ? c->items[c->selected - 1] : "";
    else set_error(err_control_kind);
}

// Text fields take the number without looking at their bounds; those are checked when
// WDialogGetInteger reads the text back. A trackbar is handed to WDialogPutTrackbar.
void WDialogPutInteger(int id, int32_t value) {
    auto* c = need_kind(id, is_text_or_trackbar);
    if (!c) return;
    if (c->kind == control_kind::trackbar) WDialogPutTrackbar(id, value);
    else c->text = std::to_string(value);
    changed(*st().current);
}

// A trackbar already holds an integer. For text, the parse and the range check happen now, and on
// failure value keeps what the caller had in it.
void WDialogGetInteger(int id, int32_t& value) {
    auto* c = need_kind(id, is_text_or_trackbar);
    if (!c) return;
    if (c->kind == control_kind::trackbar) {
        value = c->selected;
        return;
    }
    read_integer(c->text, c->low, c->high, value);
}

// For a text field the new bounds only take effect at the next read, so text that is already there
// is neither checked nor altered. A trackbar keeps its tick spacing.
void WDialogRangeInteger(int id, int32_t low, int32_t high) {
    auto* c = need_kind(id, is_text_or_trackbar);
    if (!c) return;
    if (c->kind == control_kind::trackbar) {
        WDialogRangeTrackbar(id, low, high, c->tick);
        return;
    }
    c->low = low;
    c->high = high;
}

void WDialogPutReal(int id, float value, std::string_view format) {
    if (auto* c = need_kind(id, is_text)) {
        c->text = format_real(value, format, 7);
        changed(*st().current);
    }
}

void WDialogGetReal(int id, float& value) {
    auto* c = need_kind(id, is_text);
    if (!c) return;
    double v = 0;
    // The text is checked as a 4-byte value, and the caller's variable changes only if that
    // succeeds.
    if (read_real(c->text, c->low, c->high, true, v)) value = static_cast<float>(v);
}

void WDialogRangeReal(int id, float low, float high) {
    if (auto* c = need_kind(id, is_text)) {
        c->low = low;
        c->high = high;
    }
}

void WDialogPutDouble(int id, double value, std::string_view format) {
    if (auto* c = need_kind(id, is_text)) {
        c->text = format_real(value, format, 15);
        changed(*st().current);
    }
}

void WDialogGetDouble(int id, double& value) {
    auto* c = need_kind(id, is_text);
    if (!c) return;
    double v = 0;
    // Bounds are compared at full double precision here, without the narrowing used for
    // WDialogGetReal.
    if (read_real(c->text, c->low, c->high, false, v)) value = v;
}

void WDialogRangeDouble(int id, double low, double high) {
    if (auto* c = need_kind(id, is_text)) {
        c->low = low;
        c->high = high;
    }
}

// ---- lists ----

void WDialogPutMenu(int id, const std::vector<std::string>& items, int count, int selected) {
    auto* c = need_kind(id, is_list);
    if (!c) return;
    // A bad count is reported but does not stop the call: a count of 5 with 3 items sets
    // err_argument and still lists the 3.
    if (count < 0 || static_cast<size_t>(count) > items.size()) {
        set_error(err_argument);
        count = std::clamp(count, 0, static_cast<int>(items.size()));
    }
    c->items.clear();
    for (int i = 0; i < count; ++i) c->items.push_back(rtrim(items[i]));
    select_list(*c, count, selected);
    changed(*st().current);
}

// Writes the selection even when it is 0, and sets an error in that case, so the caller's variable
// does not keep an old choice.
void WDialogGetMenu(int id, int32_t& selected) {
    auto* c = need_kind(id, is_list);
    if (!c) return;
    selected = c->selected;
    if (selected == 0) set_error(err_no_selection);
}

void WDialogPutMenu1(int id, const std::vector<std::string>& items, int count, int selected) {
    WDialogPutMenu(id, items, count, selected);
}

void WDialogGetMenu1(int id, int32_t& selected) { WDialogGetMenu(id, selected); }

void WDialogPutOption(int id, int selected) {
    if (auto* c = need_kind(id, is_list)) {
        select_list(*c, static_cast<int>(c->items.size()), selected);
        changed(*st().current);
    }
}

// ---- check boxes and radio buttons ----

void WDialogPutCheckBox(int id, int state) {
    if (auto* c = need_kind(id, is_check)) {
        c->selected = state > 0 ? 1 : 0;
        changed(*st().current);
    }
}

void WDialogGetCheckBox(int id, int32_t& state) {
    if (auto* c = need_kind(id, is_check)) state = c->selected;
}

// The whole group is cleared before this button is set, which keeps at most one selected. Other
// groups in the dialog are untouched.
void WDialogPutRadioButton(int id) {
    auto* c = need_kind(id, is_radio);
    if (!c) return;
    auto& d = *st().current;
    auto [a, b] = radio_group(d, index_of(d, c));
    for (size_t i = a; i < b; ++i) d.controls[i].selected = 0;
    c->selected = 1;
    changed(d);
}

// The index counts from 1 at the group's first button, whichever member's id is passed. In a group
// of three with the second selected, asking through any of them gives 2. With none selected the
// index is 0 and err_no_selection is set.
void WDialogGetRadioButton(int first, int32_t& index) {
    auto* c = need_kind(first, is_radio);
    if (!c) return;
    auto& d = *st().current;
    auto [a, b] = radio_group(d, index_of(d, c));
    for (size_t i = a; i < b; ++i)
        if (d.controls[i].selected) {
            index = static_cast<int32_t>(i - a + 1);
            return;
        }
    index = 0;
    set_error(err_no_selection);
}

// ---- trackbars ----

void WDialogRangeTrackbar(int id, int low, int high, int tick) {
    auto* c = need_kind(id, is_trackbar);
    if (!c) return;
    if (high < low) {
        set_error(err_argument);
        return;
    }
    c->low = low;
    c->high = high;
    c->tick = tick > 0 ? tick : 1;
    // Keeps the current value inside the new range: 80 becomes 50 when the range is set to 0 to
    // 50. std::clamp needs low not above high, which the test above ensures.
    c->selected = std::clamp(c->selected, low, high);
    changed(*st().current);
}

void WDialogTrackbarStep(int id, int arrow_step, int page_step) {
    if (auto* c = need_kind(id, is_trackbar)) {
        c->step_arrow = arrow_step > 0 ? arrow_step : 1;
        c->step_page = page_step > 0 ? page_step : 1;
    }
}

void WDialogPutTrackbar(int id, int value) {
    auto* c = need_kind(id, is_trackbar);
    if (!c) return;
    // An infinite bound cannot be converted to int, so the value itself stands in for it.
    int lo = std::isfinite(c->low) ? static_cast<int>(c->low) : value;
    int hi = std::isfinite(c->high) ? static_cast<int>(c->high) : value;
    // The inner max keeps the arguments of std::clamp in order. With a low bound of 10, no high
    // bound and a value of 5, lo is 10 and hi is 5; the upper limit becomes 10 and so does the
    // result.
    c->selected = std::clamp(value, lo, std::max(lo, hi));
    changed(*st().current);
}

void WDialogGetTrackbar(int id, int32_t& value) {
    if (auto* c = need_kind(id, is_trackbar)) value = c->selected;
}

// ---- grids ----

void WGridRows(int id, int rows) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    if (rows < 0) {
        set_error(err_argument);
        return;
    }
    g->rows = rows;
    // Rows that remain keep their contents and rows cut off lose theirs. Going from 5 to 2 and
    // back to 5 leaves rows 3 to 5 empty, though with their old labels.
    size_cells(*g);
    changed(*st().current);
}

// A grid without rows and a failed look-up both give 0; only the error tells them apart.
int grid_rows(int id) {
    auto* g = need_kind(id, is_grid);
    return g ? g->rows : 0;
}

// Fills one column from row 1 downwards, using no more texts than there are. Asking for more rows
// than the grid has stops with err_grid_cell after the existing ones are written.
void WGridPutString(int id, int column, const std::vector<std::string>& texts, int n) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    n = std::min(n, static_cast<int>(texts.size()));
    for (int r = 1; r <= n; ++r) {
        auto* x = grid_cell(g, column, r);
        if (!x) return;
        x->text = rtrim(texts[r - 1]);
    }
    changed(*st().current);
}

void WGridGetString(int id, int column, std::vector<std::string>& texts, int n) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    // The caller's vector is grown to n when needed but never shrunk, so elements past n stay as
    // they were. The max keeps a negative n from turning into a huge size in the comparison.
    if (texts.size() < static_cast<size_t>(std::max(n, 0))) texts.resize(n);
    for (int r = 1; r <= n; ++r) {
        auto* x = grid_cell(g, column, r);
        if (!x) return;
        texts[r - 1] = x->text;
    }
}

// The options belong to the whole column, while each row has its own selection, counted from 1.
// The column must be of the combo kind.
void WGridPutMenu(int id, int column, const std::vector<std::string>& options, int count,
                  const std::vector<int32_t>& selected, int n) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    if (column < 1 || static_cast<size_t>(column) > g->columns.size()) {
        set_error(err_grid_cell);
        return;
    }
    if (g->columns[column - 1].kind != control_kind::combo) {
        set_error(err_control_kind);
        return;
    }
    count = std::clamp(count, 0, static_cast<int>(options.size()));
    auto& opts = g->column_options[column - 1];
    opts.clear();
    for (int i = 0; i < count; ++i) opts.push_back(rtrim(options[i]));
    n = std::min(n, static_cast<int>(selected.size()));
    for (int r = 1; r <= n; ++r) {
        auto* x = grid_cell(g, column, r);
        if (!x) return;
        int sel = selected[r - 1];
        x->selected = (sel >= 1 && sel <= count) ? sel : 0;
        // A combo cell stores both the index and the chosen entry's text. WGridGetCellString and
        // dialog_values read the text, so the two have to be set together.
        x->text = x->selected ? opts[x->selected - 1] : "";
    }
    changed(*st().current);
}

void WGridGetMenu(int id, int column, std::vector<int32_t>& selected, int n) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    if (selected.size() < static_cast<size_t>(std::max(n, 0))) selected.resize(n);
    for (int r = 1; r <= n; ++r) {
        auto* x = grid_cell(g, column, r);
        if (!x) return;
        selected[r - 1] = x->selected;
    }
}

void WGridPutCellReal(int id, int column, int row, float value, std::string_view format) {
    if (auto* x = need_cell(id, column, row)) {
        x->text = format_real(value, format, 7);
        changed(*st().current);
    }
}

void WGridGetCellReal(int id, int column, int row, float& value) {
    auto* x = need_cell(id, column, row);
    double v = 0;
    // No bounds are applied to a cell, hence the infinite limits; the text must still be a number
    // that fits a float.
    if (x && read_real(x->text, -HUGE_VAL, HUGE_VAL, true, v)) value = static_cast<float>(v);
}

void WGridPutCellDouble(int id, int column, int row, double value, std::string_view format) {
    if (auto* x = need_cell(id, column, row)) {
        x->text = format_real(value, format, 15);
        changed(*st().current);
    }
}

void WGridGetCellDouble(int id, int column, int row, double& value) {
    auto* x = need_cell(id, column, row);
    double v = 0;
    if (x && read_real(x->text, -HUGE_VAL, HUGE_VAL, false, v)) value = v;
}

void WGridPutCellInteger(int id, int column, int row, int32_t value) {
    if (auto* x = need_cell(id, column, row)) {
        x->text = std::to_string(value);
        changed(*st().current);
    }
}

void WGridGetCellInteger(int id, int column, int row, int32_t& value) {
    // With infinite bounds, the only range left is that of a 32-bit integer.
    if (auto* x = need_cell(id, column, row)) read_integer(x->text, -HUGE_VAL, HUGE_VAL, value);
}

void WGridPutCellString(int id, int column, int row, std::string_view text) {
    if (auto* x = need_cell(id, column, row)) {
        x->text = rtrim(text);
        changed(*st().current);
    }
}

void WGridGetCellString(int id, int column, int row, std::string& text) {
    if (auto* x = need_cell(id, column, row)) text = x->text;
}

void WGridPutCellCheckBox(int id, int column, int row, int state) {
    if (auto* x = need_cell(id, column, row)) {
        x->selected = state > 0 ? 1 : 0;
        changed(*st().current);
    }
}

void WGridGetCellCheckBox(int id, int column, int row, int32_t& state) {
    if (auto* x = need_cell(id, column, row)) state = x->selected;
}

// Picks from the options WGridPutMenu gave the column and copies the entry's text into the cell. A
// number outside them clears both selection and text without an error.
void WGridPutCellOption(int id, int column, int row, int selected) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    if (auto* x = grid_cell(g, column, row)) {
        const auto& opts = g->column_options[column - 1];
        x->selected = (selected >= 1 && static_cast<size_t>(selected) <= opts.size()) ? selected : 0;
        x->text = x->selected ? opts[x->selected - 1] : "";
        changed(*st().current);
    }
}

void WGridGetCellOption(int id, int column, int row, int32_t& selected) {
    if (auto* x = need_cell(id, column, row)) selected = x->selected;
}

void WGridClearCell(int id, int column, int row) {
    if (auto* x = need_cell(id, column, row)) {
        x->text.clear();
        x->selected = 0;
        changed(*st().current);
    }
}

// Overrides the state the cell took from its column's flags. Like a control's state, it does not
// restrict the program's own Put calls.
void WGridStateCell(int id, int column, int row, int state) {
    auto* x = need_cell(id, column, row);
    if (!x) return;
    if (state < field_disabled || state > field_hidden) {
        set_error(err_argument);
        return;
    }
    x->state = state;
    changed(*st().current);
}

// Item 1 asks whether the cell is filled in. A check box always is, because unticked is an answer
// too; a combo needs a selection; other cells need text that is more than blanks, tabs and
// trailing NULs. Any other item gives 0.
int32_t WInfoGridCell(int id, int column, int row, int item) {
    auto* g = need_kind(id, is_grid);
    if (!g) return 0;
    auto* x = grid_cell(g, column, row);
    if (!x || item != 1) return 0;
    auto k = g->columns[column - 1].kind;
    if (k == control_kind::check_box) return 1;
    if (k == control_kind::combo) return x->selected > 0 ? 1 : 0;
    return trim(x->text).empty() ? 0 : 1;
}

void grid_column_header(int id, int column, std::string_view text) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    if (column < 1 || static_cast<size_t>(column) > g->columns.size()) {
        set_error(err_grid_cell);
        return;
    }
    // Changes this instance only; loading the dialog again brings back the template's header.
    g->columns[column - 1].header = std::string(text);
    changed(*st().current);
}

void grid_row_label(int id, int row, std::string_view text) {
    auto* g = need_kind(id, is_grid);
    if (!g) return;
    if (row < 1 || row > g->rows) {
        set_error(err_grid_cell);
        return;
    }
    // The index is in range because size_cells keeps at least as many labels as rows.
    g->row_labels[row - 1] = std::string(text);
    changed(*st().current);
}

// ---- front-end helpers ----

std::vector<std::pair<int, std::string>> dialog_values(const dialog& d) {
    // Pairs come in control order, and a grid gives one pair per cell under the same id. A cell in
    // column 2, row 3 holding 5.0 appears as "[2,3]5.0". Empty cells are left out, but a check box
    // cell always appears as 0 or 1. Tabs and bitmaps carry no value.
    std::vector<std::pair<int, std::string>> out;
    for (const auto& c : d.controls) {
        switch (c.kind) {
            case control_kind::combo:
            case control_kind::list_box:
            case control_kind::check_box:
            case control_kind::radio:
            case control_kind::trackbar:
                out.emplace_back(c.id, std::to_string(c.selected));
                break;
            case control_kind::grid:
                for (int r = 0; r < c.rows; ++r)
                    for (size_t j = 0; j < c.columns.size(); ++j) {
                        const auto& x = c.cells[r][j];
                        std::string v = c.columns[j].kind == control_kind::check_box
                                            ? std::to_string(x.selected)
                                            : x.text;
                        if (v.empty()) continue;
                        out.emplace_back(c.id, "[" + std::to_string(j + 1) + "," + std::to_string(r + 1) + "]" + v);
                    }
                break;
            case control_kind::tab:
            case control_kind::bitmap:
                break;
            default:
                out.emplace_back(c.id, c.text);
                break;
        }
    }
    return out;
}

// Applies input as the user would, so states and flags are obeyed here, unlike in the Put calls.
// Column and row matter only for a grid. On refusal nothing has changed, and why, if given, names
// the control and the reason. It neither calls set_error nor notifies the front end.
bool user_set(dialog& d, int id, int column, int row, std::string_view text, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = "control " + std::to_string(id) + ": " + w;
        return false;
    };
    auto* c = find_control(d, id);
    if (!c) return fail("not in dialog " + std::to_string(d.id));
    // Anything but enabled is refused, read-only fields included.
    if (c->state != field_enabled) return fail("does not accept input");
    long long n = 0;
    if (c->kind == control_kind::grid) {
        if (column < 1 || row < 1 || static_cast<size_t>(column) > c->columns.size() || row > c->rows)
            return fail("no cell [" + std::to_string(column) + "," + std::to_string(row) + "]");
        auto& col = c->columns[column - 1];
        auto& x = c->cells[row - 1][column - 1];
        // The column's flags are tested as well as the cell's state, so a read-only column stays
        // closed even if WGridStateCell has enabled one of its cells.
        if (x.state != field_enabled || (col.flags & (ctl_read_only | ctl_disabled)))
            return fail("cell does not accept input");
        if (col.kind == control_kind::combo) {
            const auto& opts = c->column_options[column - 1];
            // The input is tried as an entry number first and as an entry's text second. With
            // entries "10" and "20", typing 2 picks the second by number, and typing 20 picks it
            // too, by text, because there is no entry number 20. Here 0 is allowed and clears the
            // cell.
            if (parse_integer(text, n) && n >= 0 && static_cast<size_t>(n) <= opts.size()) {
                x.selected = static_cast<int>(n);
            } else {
                auto it = std::find(opts.begin(), opts.end(), trim(text));
                if (it == opts.end()) return fail("no such entry \"" + std::string(text) + "\"");
                x.selected = static_cast<int>(it - opts.begin()) + 1;
            }
            x.text = x.selected ? opts[x.selected - 1] : "";
        } else if (col.kind == control_kind::check_box) {
            if (!parse_integer(text, n)) return fail("check box takes 0 or 1");
            x.selected = n > 0 ? 1 : 0;
        } else {
            // Kept exactly as typed; whether it is a valid number shows when a WGridGetCell call
            // parses it.
            x.text = std::string(text);
        }
        return true;
    }
    switch (c->kind) {
        case control_kind::combo:
        case control_kind::list_box:
            // As for a combo cell, a valid entry number takes precedence over matching text.
            // Numbers start at 1 here, so "0" does not clear the selection but is looked up as an
            // entry's text.
            if (parse_integer(text, n) && n >= 1 && static_cast<size_t>(n) <= c->items.size()) {
                c->selected = static_cast<int>(n);
            } else {
                auto it = std::find(c->items.begin(), c->items.end(), trim(text));
                if (it == c->items.end()) return fail("no such entry \"" + std::string(text) + "\"");
                c->selected = static_cast<int>(it - c->items.begin()) + 1;
            }
            return true;
        case control_kind::check_box:
            if (!parse_integer(text, n)) return fail("check box takes 0 or 1");
            c->selected = n > 0 ? 1 : 0;
            return true;
        case control_kind::radio: {
            // Selects this button and clears the rest of its group, whatever the text says.
            auto [a, b] = radio_group(d, index_of(d, c));
            for (size_t i = a; i < b; ++i) d.controls[i].selected = 0;
            c->selected = 1;
            return true;
        }
        case control_kind::trackbar: {
            if (!parse_integer(text, n)) return fail("trackbar takes an integer");
            double lo = std::isfinite(c->low) ? c->low : static_cast<double>(n);
            double hi = std::isfinite(c->high) ? c->high : static_cast<double>(n);
            // The clamp works in double because a typed 64-bit number may not fit an int. With
            // bounds 0 to 100, entering 5000000000 gives 100.
            c->selected = static_cast<int>(std::clamp(static_cast<double>(n), lo, std::max(lo, hi)));
            return true;
        }
        default:
            if (!is_text_field(c->kind)) return fail("is not an input field");
            // Numeric fields also take any text at this point. "abc" in an integer field is
            // accepted, and err_bad_number appears only when WDialogGetInteger reads it.
            c->text = std::string(text);
            return true;
    }
}

}  // namespace kit
