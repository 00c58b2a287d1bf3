/*
 * Holds registered menu templates in one table and lets the main window show one of them as its
 * bar. WMenu stores only the owner and id of the chosen template in the shared state, and the
 * queries look the template up again through bar() and search its tree. Greyed and checked marks
 * live apart from the templates, in maps keyed by command number, so they belong to the bar in
 * force and go when WMenu is called.
 */
#include "kit/core/menus.h"

#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/resource_table.h"
#include "kit/core/state.h"

namespace kit {

namespace {

// Built at the first call, so that register_menu can run from another module's static initialiser,
// whatever order the modules are initialised in.
detail::resource_table<menu_template>& table() {
    static detail::resource_table<menu_template> t;
    return t;
}

const menu_template* bar() {
    auto& s = detail::st();
    if (s.menu_id == 0) return nullptr;
    return table().find(s.menu_owner, s.menu_id);
}

// Finds a command in a menu; `greyed_by` collects the popups above it.
const menu_item* find_in(const std::vector<menu_item>& items, int command,
                         std::vector<int>& path) {
    // Depth first, and the first match wins when a number occurs twice. On success `path` keeps
    // the popups from the outermost inwards, with 0 for one without a number; a popup searched in
    // vain is taken off again.
    for (const auto& it : items) {
        if (it.command == command && !it.separator) return &it;
        if (!it.items.empty()) {
            path.push_back(it.command);
            if (auto* f = find_in(it.items, command, path)) return f;
            path.pop_back();
        }
    }
    return nullptr;
}

bool greyed(int command) {
    const auto& g = detail::st().menu_greyed;
    auto it = g.find(command);
    return it != g.end() && it->second;
}

}  // namespace

menu_item cmd(int command, std::string text, std::string help) {
    menu_item m;
    m.command = command;
    m.text = std::move(text);
    m.help = std::move(help);
    return m;
}

menu_item popup(std::string text, std::vector<menu_item> items, int command, std::string help) {
    menu_item m = cmd(command, std::move(text), std::move(help));
    m.items = std::move(items);
    return m;
}

menu_item separator() {
    menu_item m;
    m.separator = true;
    return m;
}

bool register_menu(std::string owner, int id, std::vector<menu_item> items) {
    menu_template t;
    t.owner = std::move(owner);
    t.id = id;
    t.items = std::move(items);
    return register_menu(std::move(t));
}

bool register_menu(menu_template t) {
    table().put(std::move(t));
    return true;
}

const menu_template* find_menu(std::string_view owner, int id) { return table().find(owner, id); }

void WMenu(int id) { WMenu({}, id); }

void WMenu(std::string_view owner, int id) {
    auto& s = detail::st();
    // Marks are dropped even when the same menu is set again or the id is not found, so a program
    // sets its states after WMenu.
    s.menu_greyed.clear();
    s.menu_checked.clear();
    if (id == 0) {
        s.menu_id = 0;
        s.menu_owner.clear();
    } else if (auto* m = table().find(owner, id)) {
        s.menu_id = id;
        s.menu_owner = m->owner;
    } else {
        s.menu_id = 0;
        s.menu_owner.clear();
        set_error(err_no_template);
    }
    detail::main_window().info.menu = s.menu_id;
    current_front_end().window_changed(0);
}

void WMenuSetState(int command, int type, int value) {
    auto& s = detail::st();
    // With a bar in force an unknown command sets err_menu_item and stores nothing. Without a bar
    // the command goes unchecked and its state is stored, but the next WMenu clears it.
    if (const auto* m = bar()) {
        std::vector<int> path;
        if (!find_in(m->items, command, path)) {
            set_error(err_menu_item);
            return;
        }
    }
    if (type == menu_state_enabled) s.menu_greyed[command] = value == 0;
    else if (type == menu_state_checked) s.menu_checked[command] = value != 0;
    else set_error(err_argument);
    current_front_end().window_changed(0);
}

int current_menu() { return detail::st().menu_id; }

bool menu_has_command(int command) {
    const auto* m = bar();
    if (!m) return false;
    std::vector<int> path;
    return find_in(m->items, command, path) != nullptr;
}

bool menu_command_closes(int command) {
    const auto* m = bar();
    if (!m) return false;
    std::vector<int> path;
    const menu_item* it = find_in(m->items, command, path);
    return it && it->closes;
}

// A command is out of reach when it or a numbered popup above it is greyed: with popup 40 greyed,
// command 41 inside it gives false though 41 has no mark of its own. A command that is not in the
// bar and has no mark gives true, so callers that care ask menu_has_command first.
bool menu_command_enabled(int command) {
    if (greyed(command)) return false;
    if (const auto* m = bar()) {
        std::vector<int> path;
        if (find_in(m->items, command, path))
            for (int p : path)
                if (p != 0 && greyed(p)) return false;
    }
    return true;
}

bool menu_command_checked(int command) {
    const auto& c = detail::st().menu_checked;
    auto it = c.find(command);
    return it != c.end() && it->second;
}

std::string menu_help(int command) {
    if (const auto* m = bar()) {
        std::vector<int> path;
        if (const auto* it = find_in(m->items, command, path)) return it->help;
    }
    return {};
}

}  // namespace kit
