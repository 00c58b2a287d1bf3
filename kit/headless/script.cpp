#include "kit/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/core/codes.h"
#include "kit/core/resources.h"
#include "kit/core/state.h"
#include "kit/render/numbers.h"
#include "kit/headless/queue.h"

namespace kit::headless {

queue& q() {
    static queue the;
    return the;
}

void add_record(script::record r) {
    auto& qq = q();
    if (qq.record_file && *qq.record_file) {
        auto clean = [](std::string s) {
            for (auto& c : s)
                if (c == '\r' || c == '\n' || c == '\t') c = ' ';
            return s;
        };
        *qq.record_file << r.kind << '\t' << r.id << '\t' << clean(r.title) << '\t' << clean(r.text) << '\t'
                        << r.answer << '\t' << (r.scripted ? "scripted" : "default") << '\n';
        qq.record_file->flush();
    }
    qq.records.push_back(std::move(r));
}

std::string describe(const item& it) {
    switch (it.what) {
        case item::kind::message: return "message " + std::to_string(it.type);
        case item::kind::box: return "box answer";
        case item::kind::file: return "file answer";
        case item::kind::file_cancel: return "file cancel";
        case item::kind::dialog: return "dialog " + std::to_string(it.dialog_id) + " answer";
        case item::kind::set: return "set of dialog " + std::to_string(it.dialog_id);
        case item::kind::screenshot: return "screenshot " + it.path;
        case item::kind::state: return "window state " + std::to_string(it.answer);
        case item::kind::idle: return "idle";
        case item::kind::dismiss: return "dismiss";
        case item::kind::call: return "call";
    }
    return "item";
}

}  // namespace kit::headless

namespace kit::script {

namespace {

using headless::item;
using headless::q;

void push(item it) {
    q().items.push_back(std::move(it));
    ++q().pushed;
}

void push_message(int32_t type, const kit::message& m) {
    item it;
    it.what = item::kind::message;
    it.type = type;
    it.msg = m;
    push(std::move(it));
}

void push_input(int32_t type, int v1, int v2 = 0, int v3 = 0, float gx = 0, float gy = 0, int win = 0) {
    kit::message m;
    m.VALUE1 = v1;
    m.VALUE2 = v2;
    m.VALUE3 = v3;
    m.GX = gx;
    m.GY = gy;
    m.WIN = win;
    push_message(type, m);
}

// ---- script text ----

// Splits a line at blanks; double quotes group (and are removed); "#"
// outside quotes at the start of a token ends the line.
std::vector<std::string> tokens(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    bool in = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else cur += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
            in = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (in) out.push_back(cur);
            cur.clear();
            in = false;
        } else if (c == '#' && !in) {
            break;
        } else {
            cur += c;
            in = true;
        }
    }
    if (in) out.push_back(cur);
    return out;
}

bool to_int(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || x < INT32_MIN || x > INT32_MAX) return false;
    v = static_cast<int>(x);
    return true;
}

bool to_float(const std::string& s, float& v) {
    return render::read_float(s, v);
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool key_code(const std::string& s, int& code) {
    static const std::pair<const char*, int> names[] = {
        {"escape", key_escape}, {"esc", key_escape}, {"enter", key_enter}, {"up", key_up},
        {"down", key_down}, {"right", key_right}, {"left", key_left}, {"pageup", key_page_up},
        {"pagedown", key_page_down}, {"home", key_home}, {"end", key_end}, {"insert", key_insert},
        {"delete", key_delete}};
    for (const auto& [n, c] : names)
        if (lower(s) == n) {
            code = c;
            return true;
        }
    if (s.size() == 1 && !std::isdigit(static_cast<unsigned char>(s[0]))) {
        code = static_cast<unsigned char>(s[0]);
        return true;
    }
    return to_int(s, code);
}

// "ID=VALUE", "ID[COL,ROW]=VALUE", with an optional "DIALOG:" in front.
bool parse_field(const std::string& tok, field& f) {
    size_t eq = tok.find('=');
    if (eq == std::string::npos) return false;
    std::string key = tok.substr(0, eq);
    f.text = tok.substr(eq + 1);
    size_t colon = key.find(':');
    if (colon != std::string::npos) {
        if (!to_int(key.substr(0, colon), f.dialog)) return false;
        key = key.substr(colon + 1);
    }
    size_t br = key.find('[');
    if (br != std::string::npos) {
        size_t comma = key.find(',', br);
        size_t close = key.find(']', br);
        if (comma == std::string::npos || close == std::string::npos || close != key.size() - 1) return false;
        if (!to_int(key.substr(br + 1, comma - br - 1), f.column) ||
            !to_int(key.substr(comma + 1, close - comma - 1), f.row))
            return false;
        key = key.substr(0, br);
    }
    return to_int(key, f.id);
}

// ---- the commands ----

// One script line: its tokens, the keyword first, with readers of the
// arguments (the 0-based token i; an absent optional one takes its default).
struct line_args {
    const std::vector<std::string>& t;
    size_t size() const { return t.size(); }
    bool integer(size_t i, int& v) const { return i < t.size() && to_int(t[i], v); }
    bool integer_or(size_t i, int def, int& v) const { return i < t.size() ? to_int(t[i], v) : (v = def, true); }
    bool real(size_t i, float& v) const { return i < t.size() && to_float(t[i], v); }
};

// A handler parses the arguments (their count already checked) and queues
// what the line says; it returns the problem of a bad argument, or "".
using handler = std::string (*)(const line_args&);

std::string on_key(const line_args& a) {
    int code = 0;
    if (!key_code(a.t[1], code)) return "key needs one key code or name";
    key(code);
    return {};
}

std::string on_menu(const line_args& a) {
    int c = 0;
    if (!a.integer(1, c)) return "menu needs one command number";
    menu(c);
    return {};
}

template <bool Button>
std::string on_control(const line_args& a) {
    int id = 0, dlg = 0;
    if (!a.integer(1, id) || !a.integer_or(2, 0, dlg))
        return Button ? "button needs a control id [dialog id]" : "changed needs a control id [dialog id]";
    if (Button) push_button(id, dlg);
    else field_changed(id, dlg);
    return {};
}

std::string on_mouse(const line_args& a) {
    int b = 0, v3 = 0, win = 0;
    float x = 0, y = 0;
    if (!a.integer(1, b) || !a.real(2, x) || !a.real(3, y)) return "mouse needs button x y";
    if (!a.integer_or(4, 0, v3) || !a.integer_or(5, 0, win)) return "mouse button x y [value3 [window]]";
    mouse_down(b, x, y, v3, win);
    return {};
}

std::string on_release(const line_args& a) {
    int b = 0, win = 0;
    float x = 0, y = 0;
    if (!a.integer(1, b) || !a.real(2, x) || !a.real(3, y)) return "release needs button x y";
    if (!a.integer_or(4, 0, win)) return "release button x y [window]";
    mouse_up(b, x, y, win);
    return {};
}

std::string on_move(const line_args& a) {
    int win = 0;
    float x = 0, y = 0;
    if (!a.real(1, x) || !a.real(2, y) || !a.integer_or(3, 0, win)) return "move x y [window]";
    mouse_move(x, y, win);
    return {};
}

template <bool Expose>
std::string on_window(const line_args& a) {
    int win = 0;
    if (!a.integer_or(1, 0, win)) return Expose ? "expose takes at most a window" : "close takes at most a window";
    if (Expose) expose(win);
    else close(win);
    return {};
}

std::string on_resize(const line_args& a) {
    int w = 0, h = 0, win = 0;
    if (!a.integer(1, w) || !a.integer(2, h) || !a.integer_or(3, 0, win)) return "resize width height [window]";
    resize(w, h, win);
    return {};
}

std::string on_timer(const line_args& a) {
    int id = 1;
    if (!a.integer_or(1, 1, id)) return "timer [id]";
    timer(id);
    return {};
}

std::string on_message(const line_args& a) {
    int type = 0;
    int v[4] = {0, 0, 0, 0};
    float gx = 0, gy = 0;
    int win = 0;
    if (!a.integer(1, type)) return "message type [v1 v2 v3 v4 gx gy window]";
    for (size_t i = 0; i < 4; ++i)
        if (!a.integer_or(2 + i, 0, v[i])) return "message values must be integers";
    if ((a.size() > 6 && !a.real(6, gx)) || (a.size() > 7 && !a.real(7, gy)) || !a.integer_or(8, 0, win))
        return "message gx gy must be numbers";
    kit::message m;
    m.VALUE1 = v[0];
    m.VALUE2 = v[1];
    m.VALUE3 = v[2];
    m.VALUE4 = v[3];
    m.GX = gx;
    m.GY = gy;
    m.WIN = win;
    message(type, m);
    return {};
}

std::string on_box(const line_args& a) {
    const std::string s = lower(a.t[1]);
    int code = 0;
    if (s == "ok" || s == "yes") box(answer_ok);
    else if (s == "cancel") box(answer_cancel);
    else if (s == "no") box(answer_no);
    else if (s == "close") box(headless::box_closed);
    else if (to_int(s, code)) box(code);
    else return "box answer must be ok, yes, no, cancel, close or a number";
    return {};
}

std::string on_file(const line_args& a) {
    file(std::vector<std::string>(a.t.begin() + 1, a.t.end()));
    return {};
}

std::string on_file_cancel(const line_args&) {
    file_cancel();
    return {};
}

// "dialog ID|* [exit EXIT] FIELD..." answers a modal dialog; "set ID
// FIELD..." enters fields in a loaded one.
template <bool Dialog>
std::string on_dialog(const line_args& a) {
    const auto& t = a.t;
    int id = 0;
    if (!(Dialog && t[1] == "*") && !to_int(t[1], id)) return "bad dialog id " + t[1];
    int exit = exit_default;
    std::vector<field> fields;
    for (size_t i = 2; i < t.size(); ++i) {
        if (Dialog && lower(t[i]) == "exit") {
            if (i + 1 >= t.size()) return "exit needs a control id, default or close";
            const std::string e = lower(t[++i]);
            if (e == "default") exit = exit_default;
            else if (e == "close" || e == "cancel") exit = exit_close;
            else if (!to_int(e, exit)) return "bad exit " + e;
            continue;
        }
        field f;
        if (!parse_field(t[i], f)) return "bad field entry " + t[i];
        fields.push_back(f);
    }
    if (Dialog) dialog(id, fields, exit);
    else set(id, fields);
    return {};
}

std::string on_state(const line_args& a) {
    int st = 0, win = 0;
    if (!a.integer(1, st) || st < 0 || st > 3 || !a.integer_or(2, 0, win)) return "state 0..3 [window]";
    window_state(st, win);
    return {};
}

std::string on_idle(const line_args&) {
    idle();
    return {};
}

std::string on_dismiss(const line_args& a) {
    const std::string how = lower(a.t[1]);
    if (how == "cancel") dismiss(dismiss_cancel);
    else if (how == "close" || how == "escape") dismiss(dismiss_close);
    else return "dismiss needs cancel or close";
    return {};
}

std::string on_screenshot(const line_args& a) {
    int win = 0;
    if (!a.integer_or(2, 0, win)) return "screenshot path [window]";
    screenshot(a.t[1], win);
    return {};
}

constexpr size_t any = static_cast<size_t>(-1);

// A command: its keyword, how many arguments it takes, what a line with too
// few (and, when it says otherwise, too many) is told, and its handler.
struct command {
    std::string_view keyword;
    size_t least, most;
    std::string_view usage;
    handler run;
    std::string_view too_many = {};
};

// The script language (kit/README.md, "Scripting a headless run").
constexpr command commands[] = {
    {"key", 1, 1, "key needs one key code or name", on_key},
    {"menu", 1, 1, "menu needs one command number", on_menu},
    {"button", 1, 2, "button needs a control id [dialog id]", on_control<true>},
    {"changed", 1, 2, "changed needs a control id [dialog id]", on_control<false>},
    {"mouse", 3, 5, "mouse needs button x y", on_mouse, "mouse button x y [value3 [window]]"},
    {"release", 3, 4, "release needs button x y", on_release, "release button x y [window]"},
    {"move", 2, 3, "move x y [window]", on_move},
    {"expose", 0, 1, "expose takes at most a window", on_window<true>},
    {"close", 0, 1, "close takes at most a window", on_window<false>},
    {"resize", 2, 3, "resize width height [window]", on_resize},
    {"timer", 0, 1, "timer [id]", on_timer},
    {"message", 1, 8, "message type [v1 v2 v3 v4 gx gy window]", on_message},
    {"box", 1, 1, "box needs one answer", on_box},
    {"file", 1, any, "file needs a path (file-cancel for Cancel)", on_file},
    {"file-cancel", 0, any, "", on_file_cancel},
    {"dialog", 1, any, "dialog needs a dialog id", on_dialog<true>},
    {"set", 1, any, "set needs a dialog id", on_dialog<false>},
    {"state", 1, 2, "state 0..3 [window]", on_state},
    {"idle", 0, 0, "idle takes no arguments", on_idle},
    {"dismiss", 1, 1, "dismiss needs cancel or close", on_dismiss},
    {"screenshot", 1, 2, "screenshot path [window]", on_screenshot},
};

// Parses one line into the queue; returns a problem text or "".
std::string parse_line(const std::vector<std::string>& t) {
    const std::string keyword = lower(t[0]);
    for (const command& c : commands) {
        if (c.keyword != keyword) continue;
        const size_t nargs = t.size() - 1;
        if (nargs < c.least) return std::string(c.usage);
        if (nargs > c.most) return std::string(c.too_many.empty() ? c.usage : c.too_many);
        return c.run(line_args{t});
    }
    return "unknown command " + t[0];
}

}  // namespace

void message(int32_t type, const kit::message& msg) { push_message(type, msg); }

void key(int code) { push_input(msg_key, code); }
void menu(int command) { push_input(msg_menu, command); }
void push_button(int id, int dialog) { push_input(msg_button, id, dialog, 0, 0, 0, dialog); }
void field_changed(int id, int dialog) { push_input(msg_field_changed, id, dialog, 0, 0, 0, dialog); }
void mouse_down(int button, float gx, float gy, int value3, int win) {
    push_input(msg_mouse_down, button, 0, value3, gx, gy, win);
}
void mouse_up(int button, float gx, float gy, int win) { push_input(msg_mouse_up, button, 0, 0, gx, gy, win); }
void mouse_move(float gx, float gy, int win) { push_input(msg_mouse_move, 0, 0, 0, gx, gy, win); }
void expose(int win) { push_input(msg_expose, 0, 0, 0, 0, 0, win); }
void resize(int width, int height, int win) { push_input(msg_resize, width, height, 0, 0, 0, win); }
void close(int win) { push_input(msg_close, 0, 0, 0, 0, 0, win); }
void timer(int id) { push_input(msg_timer, id); }

void box(int answer) {
    item it;
    it.what = item::kind::box;
    it.answer = answer;
    push(std::move(it));
}

void file(const std::vector<std::string>& paths) {
    item it;
    it.what = item::kind::file;
    it.paths = paths;
    push(std::move(it));
}

void file(const std::string& path) { file(std::vector<std::string>{path}); }

void file_cancel() {
    item it;
    it.what = item::kind::file_cancel;
    push(std::move(it));
}

void dialog(int dialog_id, const std::vector<field>& fields, int exit) {
    item it;
    it.what = item::kind::dialog;
    it.dialog_id = dialog_id;
    it.fields = fields;
    it.exit = exit;
    push(std::move(it));
}

void set(int dialog_id, const std::vector<field>& fields) {
    item it;
    it.what = item::kind::set;
    it.dialog_id = dialog_id;
    it.fields = fields;
    push(std::move(it));
}

void screenshot(const std::string& path, int win) {
    item it;
    it.what = item::kind::screenshot;
    it.path = path;
    it.win = win;
    push(std::move(it));
}

void idle() {
    item it;
    it.what = item::kind::idle;
    push(std::move(it));
}

void call(std::function<void()> f) {
    item it;
    it.what = item::kind::call;
    it.run = std::move(f);
    push(std::move(it));
}

void dismiss(int how) {
    item it;
    it.what = item::kind::dismiss;
    it.answer = how;
    push(std::move(it));
}

void window_state(int state, int win) {
    item it;
    it.what = item::kind::state;
    it.answer = state;
    it.win = win;
    push(std::move(it));
}

std::vector<std::string> load_text(std::string_view text) {
    std::vector<std::string> problems;
    size_t start = 0;
    int line_no = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        ++line_no;
        auto t = tokens(line);
        if (!t.empty()) {
            const size_t before = q().items.size();
            std::string problem = parse_line(t);
            if (!problem.empty()) problems.push_back("line " + std::to_string(line_no) + ": " + problem);
            // Errors about an item name the line it came from.
            std::string_view shown = line;
            while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' ')) shown.remove_suffix(1);
            for (size_t i = before; i < q().items.size(); ++i)
                q().items[i].source = "line " + std::to_string(line_no) + " (" + std::string(shown) + ")";
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return problems;
}

std::vector<std::string> load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {"cannot read the script file"};
    std::stringstream ss;
    ss << in.rdbuf();
    const size_t before = q().items.size();
    auto problems = load_text(ss.str());
    for (size_t i = before; i < q().items.size(); ++i) q().items[i].source = path + " " + q().items[i].source;
    return problems;
}

size_t pending() { return q().items.size(); }

const std::vector<record>& records() { return q().records; }

std::vector<record> records_of(std::string_view kind) {
    std::vector<record> out;
    for (const auto& r : q().records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

void clear_records() { q().records.clear(); }

void set_arguments(const std::vector<std::string>& args) { detail::st().args = args; }

void set_program_path(const std::string& path) { detail::st().program_path = path; }

void reset() {
    q().items.clear();
    q().records.clear();
    q().ended_early = false;
    q().asked.clear();
    q().asked_at = 0;
    q().pushed = 0;
    detail::reset_state();
    set_resource_owner("");
}

}  // namespace kit::script
