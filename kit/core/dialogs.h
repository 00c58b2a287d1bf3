// Dialogs from templates. A module declares its templates beside its code
// (register_dialog); WDialogLoad makes an instance with the template's
// initial values, and the put/get operations address its controls by number.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class control_kind {
    static_text,   // label (left)
    centred_text,  // label (centred)
    group_box,
    edit,          // text field
    integer,       // integer field
    spin,          // integer field with arrows
    real,          // 4-byte real field
    double_real,   // 8-byte real field
    combo,         // drop-down list (one selection)
    list_box,
    check_box,
    radio,         // one button of a group
    trackbar,
    grid,
    tab,           // hosts child dialogs, one per page
    bitmap,        // drawing target (IGrSelect(drawable_dialog_field, id))
    push_button,
    default_button,
};

// Control flags.
inline constexpr unsigned ctl_disabled = 1;
inline constexpr unsigned ctl_read_only = 2;
inline constexpr unsigned ctl_hidden = 4;
inline constexpr unsigned ctl_group = 8;      // starts a new radio group
inline constexpr unsigned ctl_sorted = 16;    // list sorted (lists are unsorted by default)
// A template without geometry is laid out in rows: a label and the field it
// names, one row each. This control stays on the row of the control before
// it (a unit after its field, a second field, a button beside a field).
// There a control's width alone (no height) sets how wide it is.
inline constexpr unsigned ctl_beside = 32;

struct grid_column {
    std::string header;
    control_kind kind = control_kind::edit;  // edit, integer, real, double_real, combo, check_box
    int width = 40;                          // dialog units
    int length = 0;                          // longest text accepted (0 = any)
    unsigned flags = 0;                      // ctl_read_only, ctl_disabled
};

struct control_template {
    int id = 0;
    control_kind kind = control_kind::static_text;
    std::string text;                // caption or initial text
    int x = 0, y = 0, w = 0, h = 0;  // dialog units
    unsigned flags = 0;
    double low = -std::numeric_limits<double>::infinity();   // accepted range of
    double high = std::numeric_limits<double>::infinity();   // numeric fields
    std::vector<std::string> items;  // initial list entries
    // Grids: the columns, given here or taken from another template whose
    // controls each make one column (header = control text, width = w).
    std::vector<grid_column> columns;
    int column_template = 0;
    int rows = 0;
    std::vector<std::string> row_labels;  // grids: labels of the first rows (else numbered)
    // Tabs: the child dialogs (pages), each page's caption from its template.
    std::vector<int> pages;

    control_template at(int x_, int y_, int w_, int h_) const {
        auto c = *this;
        c.x = x_, c.y = y_, c.w = w_, c.h = h_;
        return c;
    }
    control_template range(double lo, double hi) const {
        auto c = *this;
        c.low = lo, c.high = hi;
        return c;
    }
    control_template list(std::vector<std::string> entries) const {
        auto c = *this;
        c.items = std::move(entries);
        return c;
    }
    control_template columns_from(int template_id, int rows_ = 0) const {
        auto c = *this;
        c.column_template = template_id, c.rows = rows_;
        return c;
    }
    control_template labelled_rows(std::vector<std::string> labels) const {
        auto c = *this;
        c.row_labels = std::move(labels);
        return c;
    }
    control_template with_pages(std::vector<int> p) const {
        auto c = *this;
        c.pages = std::move(p);
        return c;
    }
};

struct dialog_template {
    std::string owner;   // module that owns the dialog
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::string font = "MS Sans Serif";
    int font_size = 8;
    std::vector<control_template> controls;
    int default_button = 0;  // closes the dialog on Enter and in a headless run
    int cancel_button = 0;   // closes it on Escape or its frame; 0 = none
    // Exit id reported when closed by Escape or the frame: 0 means the
    // cancel button (or, without one, the default button).
    int close_exit = 0;
};

// Short forms for writing templates (brace lists that leave members out
// draw -Wmissing-field-initializers):
//   kit::dlg("log_file", 106, "Select matching label", 175, 101,
//            {kit::ctl(1061, kit::control_kind::static_text, "Match this label", 7, 7, 160, 8),
//             kit::ctl(1092, kit::control_kind::combo).at(7, 40, 160, 60),
//             kit::ctl(1090, kit::control_kind::default_button, "Continue"),
//             kit::ctl(1084, kit::control_kind::push_button, "Cancel")},
//            1090, 1084)
// Fields a user types into: text, integer (with or without arrows) and real.
bool is_text_field(control_kind k);
// Controls a label before them names: the text fields, drop-down lists and trackbars.
bool takes_label(control_kind k);

control_template ctl(int id, control_kind kind, std::string text = {}, unsigned flags = 0);
control_template ctl(int id, control_kind kind, std::string text, int x, int y, int w, int h,
                     unsigned flags = 0);
// A grid with its columns (or, with column_template set later, another template's controls).
control_template grid_ctl(int id, std::vector<grid_column> columns, int rows = 0, unsigned flags = 0);
grid_column col(std::string header, control_kind kind = control_kind::edit, int width = 40,
                unsigned flags = 0, int length = 0);
dialog_template dlg(std::string owner, int id, std::string caption, int width, int height,
                    std::vector<control_template> controls, int default_button = 0,
                    int cancel_button = 0, std::string font = "MS Sans Serif", int font_size = 8);

// Registers (or replaces) a template; returns true so that a module can
// register at static initialisation.
bool register_dialog(dialog_template t);
const dialog_template* find_dialog(std::string_view owner, int id);
// Every registered template, ordered by owner and number.
std::vector<const dialog_template*> registered_dialogs();

// Fortran-style display of real fields: common registers the project's one
// formatter; without it a plain form is used.
using real_formatter = std::function<std::string(double value, std::string_view format)>;
void set_real_formatter(real_formatter f);
// The display text of a real field: the registered formatter's result
// (trimmed), or without one (or without a format) `digits` significant digits.
std::string format_real(double value, std::string_view format, int digits = 15);

void WDialogLoad(int id);
void WDialogLoad(std::string_view owner, int id);
void WDialogSelect(int id);
void WDialogSelect(std::string_view owner, int id);
// x, y = -1, -1: centred on the screen; focus: control to receive focus (0 none);
// type show_modal returns when the dialog closes (it stays loaded),
// show_modeless and show_semimodeless return at once.
void WDialogShow(int x, int y, int focus, int type);
void WDialogHide();
void WDialogUnload();
void WDialogTitle(std::string_view title);
int32_t WInfoDialog(int item);
void WDialogSetField(int id);
// State field_disabled, field_enabled (also shows a hidden field), field_read_only, field_hidden.
void WDialogFieldState(int id, int state);
// Clears a text, a list or a whole grid.
void WDialogClearField(int id);

void WDialogPutString(int id, std::string_view text);
void WDialogGetString(int id, std::string& text);
void WDialogPutInteger(int id, int32_t value);
void WDialogGetInteger(int id, int32_t& value);
void WDialogRangeInteger(int id, int32_t low, int32_t high);
void WDialogPutReal(int id, float value, std::string_view format = {});
void WDialogGetReal(int id, float& value);
void WDialogRangeReal(int id, float low, float high);
void WDialogPutDouble(int id, double value, std::string_view format = {});
void WDialogGetDouble(int id, double& value);
void WDialogRangeDouble(int id, double low, double high);

// Lists: `count` entries of `items`, entry `selected` chosen (1-based; 0 none).
void WDialogPutMenu(int id, const std::vector<std::string>& items, int count, int selected);
void WDialogGetMenu(int id, int32_t& selected);
void WDialogPutMenu1(int id, const std::vector<std::string>& items, int count, int selected);
void WDialogGetMenu1(int id, int32_t& selected);
void WDialogPutOption(int id, int selected);  // selects an entry of a filled list

void WDialogPutCheckBox(int id, int state);
void WDialogGetCheckBox(int id, int32_t& state);
void WDialogPutRadioButton(int id);
// 1-based index of the selected button of the group that starts at `first`.
void WDialogGetRadioButton(int first, int32_t& index);

void WDialogRangeTrackbar(int id, int low, int high, int tick);
void WDialogTrackbarStep(int id, int arrow_step, int page_step);
void WDialogPutTrackbar(int id, int value);
void WDialogGetTrackbar(int id, int32_t& value);

// Grids (columns and rows 1-based).
void WGridRows(int id, int rows);
void WGridPutString(int id, int column, const std::vector<std::string>& texts, int n);
void WGridGetString(int id, int column, std::vector<std::string>& texts, int n);
void WGridPutMenu(int id, int column, const std::vector<std::string>& options, int count,
                  const std::vector<int32_t>& selected, int n);
void WGridGetMenu(int id, int column, std::vector<int32_t>& selected, int n);
void WGridPutCellReal(int id, int column, int row, float value, std::string_view format = {});
void WGridGetCellReal(int id, int column, int row, float& value);
void WGridPutCellDouble(int id, int column, int row, double value, std::string_view format = {});
void WGridGetCellDouble(int id, int column, int row, double& value);
void WGridPutCellInteger(int id, int column, int row, int32_t value);
void WGridGetCellInteger(int id, int column, int row, int32_t& value);
void WGridPutCellString(int id, int column, int row, std::string_view text);
void WGridGetCellString(int id, int column, int row, std::string& text);
void WGridPutCellCheckBox(int id, int column, int row, int state);
void WGridGetCellCheckBox(int id, int column, int row, int32_t& state);
void WGridPutCellOption(int id, int column, int row, int selected);
void WGridGetCellOption(int id, int column, int row, int32_t& selected);
void WGridClearCell(int id, int column, int row);
void WGridStateCell(int id, int column, int row, int state);
// Item 1: 1 when the cell holds a value.
int32_t WInfoGridCell(int id, int column, int row, int item);
int grid_rows(int id);
void grid_column_header(int id, int column, std::string_view text);
void grid_row_label(int id, int row, std::string_view text);

// ---- instances (front ends, tests) ----
struct cell {
    std::string text;
    int selected = 0;  // combo column
    int state = 1;     // field_* state
};

struct control {
    int id = 0;
    control_kind kind = control_kind::static_text;
    std::string text;
    int state = 1;  // field_enabled etc.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    std::vector<std::string> items;  // lists; grid combo options live in columns
    int selected = 0;                // lists (1-based), check box 0/1, radio 0/1, trackbar value
    int step_arrow = 1, step_page = 1, tick = 1;
    bool group_start = false;
    // grids
    std::vector<grid_column> columns;
    std::vector<std::vector<std::string>> column_options;  // combo column entries
    std::vector<std::vector<cell>> cells;                  // [row][column]
    std::vector<std::string> row_labels;
    int rows = 0;
    std::vector<int> pages;
};

struct dialog {
    const dialog_template* tmpl = nullptr;
    std::string owner;
    int id = 0;
    std::string caption;
    std::vector<control> controls;
    bool shown = false;
    bool hidden = false;
    int show_type = 0;
    int x = -1, y = -1;
    int focus = 0;
};

dialog* current_dialog();
dialog* loaded_dialog(int id);
control* find_control(dialog& d, int id);
// Width and height of a dialog in pixels (headless: 6 x 13 pixel font cell).
int dialog_width_pixels(dialog& d);
int dialog_height_pixels(dialog& d);
// Exit id of a dialog closed by its default button (Enter, or a headless run
// with nothing scripted) and by Escape or its frame.
int dialog_default_exit(const dialog& d);
int dialog_close_exit(const dialog& d);
// Text of every value-bearing control (a snapshot for records).
std::vector<std::pair<int, std::string>> dialog_values(const dialog& d);
// Sets a control (or a grid cell) from text as a user would: lists and
// combo cells take a 1-based entry number, check boxes 0/1, radio buttons
// any text (selects the button), other fields the text itself. False when
// the control is missing, disabled, read-only or hidden.
bool user_set(dialog& d, int id, int column, int row, std::string_view text, std::string* why = nullptr);

}  // namespace kit
