// Menu resources and the main window's menu bar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct menu_item {
    int command = 0;             // command number (0 for a popup without one)
    std::string text;            // "&" marks the access letter
    std::string help;            // status-bar help text
    std::vector<menu_item> items;  // non-empty: a popup
    bool separator = false;
    // Chosen, the command is a close request of its window (type 9), as the
    // close box gives: an Exit for a program that has no loop of its own to
    // hear its menu commands, only a drain that ends the run on a close request.
    bool closes = false;
    menu_item& closing() {
        closes = true;
        return *this;
    }
};

// Short forms: a command, a popup (with its own command number, or 0), a separator.
menu_item cmd(int command, std::string text, std::string help = {});
menu_item popup(std::string text, std::vector<menu_item> items, int command = 0, std::string help = {});
menu_item separator();

struct menu_template {
    std::string owner;
    int id = 0;
    std::vector<menu_item> items;
};

// Registers (or replaces) a menu resource; returns true so that a module can
// register at static initialisation: `static bool reg = kit::register_menu({...});`.
bool register_menu(menu_template t);
bool register_menu(std::string owner, int id, std::vector<menu_item> items);
const menu_template* find_menu(std::string_view owner, int id);

// Replaces the main window's menu bar; 0 removes it.
void WMenu(int id);
void WMenu(std::string_view owner, int id);
// State type menu_state_enabled (value 1 enabled, 0 greyed) or
// menu_state_checked; a popup's own command greys the whole popup.
void WMenuSetState(int command, int type, int value);

// Inspection: whether a command of the current menu bar can be chosen, and
// its help text.
int current_menu();
bool menu_command_enabled(int command);
bool menu_command_checked(int command);
bool menu_has_command(int command);
// Whether a command of the current menu bar is marked `closing()`.
bool menu_command_closes(int command);
std::string menu_help(int command);

}  // namespace kit
