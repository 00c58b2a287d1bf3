// Numbers shared by every part of the kit: message types, key codes, item
// selectors of the inquiry functions, button sets, and the error codes.
// Values the programs quote keep those values; the rest are ours and are
// listed in kit/README.md.
#pragma once

#include <cstdint>

namespace kit {

// ---- message types (WMessage, WMessagePeek) ----
inline constexpr int32_t msg_none = -1;          // nothing waiting (peek only)
inline constexpr int32_t msg_key = 1;            // VALUE1 = key code
inline constexpr int32_t msg_menu = 2;           // VALUE1 = command number
inline constexpr int32_t msg_button = 3;         // VALUE1 = control id, VALUE2 = dialog id
inline constexpr int32_t msg_mouse_down = 4;     // VALUE1 = button, GX, GY, VALUE3, WIN
inline constexpr int32_t msg_mouse_up = 5;       // VALUE1 = button, GX, GY
inline constexpr int32_t msg_mouse_move = 6;     // GX, GY (only while enabled)
inline constexpr int32_t msg_expose = 7;
inline constexpr int32_t msg_resize = 8;         // VALUE1, VALUE2 = new client size
inline constexpr int32_t msg_close = 9;          // WIN = window handle or dialog id
inline constexpr int32_t msg_field_changed = 10; // VALUE1 = control id, VALUE2 = dialog id
inline constexpr int32_t msg_window_moved = 11;  // never acted on
inline constexpr int32_t msg_activated = 12;     // window brought to the front
inline constexpr int32_t msg_timer = 13;         // VALUE1 = timer id

// ---- key codes (VALUE1 of a key message); letters and digits are their characters ----
inline constexpr int32_t key_enter = 13;
inline constexpr int32_t key_escape = 27;
inline constexpr int32_t key_up = 258;
inline constexpr int32_t key_down = 259;
inline constexpr int32_t key_right = 260;
inline constexpr int32_t key_left = 261;
inline constexpr int32_t key_page_up = 262;
inline constexpr int32_t key_page_down = 263;
inline constexpr int32_t key_home = 264;
inline constexpr int32_t key_end = 265;
inline constexpr int32_t key_insert = 266;
inline constexpr int32_t key_delete = 267;
inline constexpr int32_t key_f1 = 301;  // F1..F12 = 301..312

// ---- mouse buttons ----
inline constexpr int32_t mouse_left = 1, mouse_middle = 2, mouse_right = 3,
                         mouse_back = 4, mouse_forward = 5;

// ---- WInfoScreen items ----
inline constexpr int ScreenWidth = 1;
inline constexpr int ScreenHeight = 2;

// ---- WInfoWindow items ----
inline constexpr int WindowWidth = 1;     // client width, pixels
inline constexpr int WindowHeight = 2;    // client height, pixels
inline constexpr int WindowHandle = 4;    // current window
inline constexpr int WindowXPos = 5;      // main window left on the screen
inline constexpr int WindowYPos = 6;      // main window top on the screen
inline constexpr int WindowClientX = 7;   // client area left on the screen
inline constexpr int WindowClientY = 8;   // client area top on the screen
inline constexpr int WindowState = 9;     // 0 minimised, 1 normal, 2 maximised, 3 hidden

// ---- WInfoSystem items ----
inline constexpr int SystemArgCount = 2;  // arguments after the program name

// ---- WInfoDialog items ----
inline constexpr int ExitButton = 1;        // control that closed the last modal dialog
inline constexpr int CurrentDialog = 3;     // id of the current dialog, 0 when none
inline constexpr int ExitButtonCommon = 4;  // answer of the last box/selector: 1 OK/Yes, 0 Cancel, 2 No
inline constexpr int DialogWidth = 8;       // pixels
inline constexpr int DialogHeight = 9;      // pixels

// ---- answers of message boxes and common dialogs ----
inline constexpr int answer_cancel = 0;
inline constexpr int answer_ok = 1;   // OK or Yes
inline constexpr int answer_no = 2;

// ---- message-box button sets and icons ----
inline constexpr int box_ok = 0;
inline constexpr int box_ok_cancel = 1;
inline constexpr int box_retry_cancel = 2;
inline constexpr int box_yes_no = 3;
inline constexpr int box_yes_no_cancel = 4;
inline constexpr int icon_none = 0;
inline constexpr int icon_attention = 2;    // errors and questions that need attention
inline constexpr int icon_question = 3;
inline constexpr int icon_information = 4;
inline constexpr int icon_stop = 5;

// ---- file-selector flag bits ----
inline constexpr int sel_save = 1;          // save mode (else open)
inline constexpr int sel_prompt = 2;        // open: file must exist; save: ask before overwriting
inline constexpr int sel_any_folder = 4;    // the folder need not exist
inline constexpr int sel_change_dir = 8;    // current directory follows the chosen file
inline constexpr int sel_multiple = 16;     // several files may be chosen
inline constexpr int sel_must_exist = 128;  // the chosen file and its folder must exist

// ---- IOsCommand flags ----
inline constexpr int cmd_wait = 2;          // wait until the program ends

// ---- WDialogShow types ----
inline constexpr int show_modal = 1;
inline constexpr int show_modeless = 2;
inline constexpr int show_semimodeless = 3;

// ---- WDialogFieldState / WGridStateCell states ----
inline constexpr int field_disabled = 0;   // greyed
inline constexpr int field_enabled = 1;    // enabled (shows a hidden field again)
inline constexpr int field_read_only = 2;  // shown, accepts no input
inline constexpr int field_hidden = 3;

// ---- WMenuSetState types ----
inline constexpr int menu_state_enabled = 1;  // value 1 enabled, 0 greyed
inline constexpr int menu_state_checked = 2;  // value 1 checked, 0 clear

// ---- WInfoGrReal / InfoGraphics items ----
inline constexpr int GraphicsChWidth = 3;
inline constexpr int GraphicsChHeight = 4;
inline constexpr int GraphicsAreaMinX = 7;
inline constexpr int GraphicsAreaMinY = 8;
inline constexpr int GraphicsAreaMaxX = 9;
inline constexpr int GraphicsAreaMaxY = 10;
inline constexpr int GraphicsUnitMinX = 11;
inline constexpr int GraphicsUnitMinY = 12;
inline constexpr int GraphicsUnitMaxX = 13;
inline constexpr int GraphicsUnitMaxY = 14;

// ---- InfoGrScreen items ----
inline constexpr int GraphicsColour = 35;  // number of the current colour

// ---- WInfoDrawable items and IGrSelect types ----
inline constexpr int DrawableType = 1;
inline constexpr int DrawableID = 2;
inline constexpr int drawable_window = 1;
inline constexpr int drawable_bitmap = 2;
inline constexpr int drawable_dialog_field = 3;

// ---- InfoError items ----
inline constexpr int ErrorCode = 1;    // last kit error; reading clears it
inline constexpr int ErrorIO = 2;      // C library errno of the last failing file operation
inline constexpr int ErrorOS = 3;      // operating-system error number of the last failing call

// ---- kit error codes (InfoError(1)) ----
enum error_code : int32_t {
    err_none = 0,
    err_argument = 1,         // an argument out of its range
    err_no_dialog = 2,        // no dialog loaded / current
    err_no_template = 3,      // no dialog or menu resource with this number
    err_no_control = 4,       // no such control in the current dialog
    err_control_kind = 5,     // the operation does not apply to this kind of control
    err_bad_number = 6,       // field text is not a valid number
    err_out_of_range = 7,     // field value outside its range
    err_no_selection = 8,     // list or radio group with nothing selected
    err_grid_cell = 9,        // grid row or column out of range
    err_colour = 10,          // unknown colour name
    err_area = 11,            // degenerate graphics area or units
    err_window = 12,          // no such window or drawable
    err_os_command = 13,      // the operating system refused a command
    err_copy = 14,            // file copy failed
    err_menu_item = 15,       // no such menu item
    err_image = 16,           // image or hardcopy could not be written
    err_bitmap = 17,          // no such bitmap
};

}  // namespace kit
