/*
 * Keeps three error numbers in the shared kit state: set_error writes them, InfoError hands each
 * one out once, and WInfoErrorMessage turns a code into text without touching that state. A caller
 * that needs both number and text keeps the value InfoError returned, since a second read gives 0.
 */
#include "kit/core/error.h"

#include "kit/core/state.h"

namespace kit {

int32_t InfoError(int item) {
    auto& s = detail::st();
    int32_t v = 0;
    switch (item) {
        case ErrorCode: v = s.err; s.err = 0; break;
        case ErrorIO: v = s.err_io; s.err_io = 0; break;
        case ErrorOS: v = s.err_os; s.err_os = 0; break;
        // An unknown item clears nothing and returns 0, the same answer as no error.
        default: break;
    }
    return v;
}

void set_error(int32_t code, int32_t os_error, int32_t io_error) {
    auto& s = detail::st();
    s.err = code;
    // Unlike the code, which even 0 overwrites, these two keep their old value when 0 is passed:
    // after set_error(err_copy, 0, 2) and set_error(err_argument), ErrorIO still reads 2.
    if (os_error != 0) s.err_os = os_error;
    if (io_error != 0) s.err_io = io_error;
}

void WInfoErrorMessage(int32_t code, std::string& text) {
    switch (code) {
        case err_none: text = "No error"; break;
        case err_argument: text = "Argument out of range"; break;
        case err_no_dialog: text = "No dialog is loaded"; break;
        case err_no_template: text = "Resource not found"; break;
        case err_no_control: text = "Control not found in the current dialog"; break;
        case err_control_kind: text = "Operation not available for this kind of control"; break;
        case err_bad_number: text = "Field does not hold a valid number"; break;
        case err_out_of_range: text = "Field value outside its accepted range"; break;
        case err_no_selection: text = "Nothing selected"; break;
        case err_grid_cell: text = "Grid row or column out of range"; break;
        case err_colour: text = "Unknown colour name"; break;
        case err_area: text = "Graphics area or units are empty"; break;
        case err_window: text = "No such window or drawing target"; break;
        case err_os_command: text = "Operating system could not run the command"; break;
        case err_copy: text = "File copy failed"; break;
        case err_menu_item: text = "Menu item not found"; break;
        case err_image: text = "Image file could not be written"; break;
        case err_bitmap: text = "No such bitmap"; break;
        // A code without a case above shows its number here.
        default: text = "Unknown error " + std::to_string(code); break;
    }
}

}  // namespace kit
