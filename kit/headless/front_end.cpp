// The headless front end: input from the script queue, answers recorded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kit/core/boxes.h"
#include "kit/core/dialogs.h"
#include "kit/core/front_end.h"
#include "kit/core/menus.h"
#include "kit/core/os.h"
#include "kit/core/state.h"
#include "kit/core/windows.h"
#include "kit/headless/queue.h"

namespace kit::headless {

namespace {

// Answers of a button set, in button order.
std::vector<int> answers_of(int buttons) {
    switch (buttons) {
        case box_ok: return {answer_ok};
        case box_ok_cancel: return {answer_ok, answer_cancel};
        case box_retry_cancel: return {answer_ok, answer_cancel};
        case box_yes_no: return {answer_ok, answer_no};
        case box_yes_no_cancel: return {answer_ok, answer_no, answer_cancel};
        default: return {answer_ok, answer_cancel};
    }
}

// What a headless run could not answer, and script lines that matched
// nothing, go to standard error as well as into the record: a run without a
// screen has no other way to show them.
void say(const std::string& text) {
    std::string program;
    IOsArgument(0, program);
    const size_t slash = program.find_last_of('/');
    if (slash != std::string::npos) program.erase(0, slash + 1);
    std::fprintf(stderr, "%s: %s\n", program.empty() ? "kit" : program.c_str(), text.c_str());
}

// Box texts separate their lines by carriage returns.
std::string indented(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t cr = text.find_first_of("\r\n", start);
        out += "\n    " + text.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        if (cr == std::string::npos) break;
        start = cr + 1 + (text.compare(cr, 2, "\r\n") == 0 ? 1 : 0);
    }
    return out;
}

// A dialog as a user would read it: its caption and its texts.
std::string dialog_words(const kit::dialog& d) {
    std::string out = "dialog " + std::to_string(d.id) + " \"" + d.caption + "\"";
    for (const auto& c : d.controls)
        if ((c.kind == control_kind::static_text || c.kind == control_kind::centred_text) && !c.text.empty())
            out += indented(c.text);
    return out;
}

const char* answer_word(int answer, int buttons) {
    if (answer == answer_ok)
        return buttons == box_yes_no || buttons == box_yes_no_cancel ? "Yes" : buttons == box_retry_cancel ? "Retry" : "OK";
    return answer == answer_no ? "No" : "Cancel";
}

// What a file selector looks for: its files, the name it proposes, and
// the program's command line (a name given there that is not found is the
// usual reason a selector opens).
std::string looking_for(const file_request& r) {
    // "Description|*.a;*.b|..." reads as "*.a;*.b (Description), ...".
    std::vector<std::string> parts;
    for (size_t start = 0; start < r.filter.size();) {
        const size_t bar = r.filter.find('|', start);
        parts.push_back(r.filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        start = bar == std::string::npos ? r.filter.size() : bar + 1;
    }
    std::string files;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        files += (files.empty() ? "" : ", ") + parts[i + 1] + (parts[i].empty() ? "" : " (" + parts[i] + ")");
    if (files.empty()) files = r.filter.empty() ? "any file" : r.filter;
    std::string out = "\n    looking for " + files;
    if (!r.name.empty()) out += "\n    proposed: " + r.name;
    if (const int n = WInfoSystem(SystemArgCount); n > 0) {
        out += "\n    command line:";
        for (int i = 1; i <= n; ++i) {
            std::string a;
            IOsArgument(i, a);
            out += " \"" + a + "\"";
            // NAME=VALUE is a setting the program takes (Pantero's
            // CNTVAR=RES), not a file it looked for.
            const auto eq = a.find('=');
            const bool setting = eq != std::string::npos && eq > 0 && a.find('/') > eq;
            std::error_code ec;
            if (std::filesystem::is_directory(a, ec)) out += " (a folder, not a file)";
            else if (!setting && !file_exists(a)) out += " (not found)";
        }
    } else {
        out += "\n    no file was named on the command line";
    }
    return out;
}

// The record of a dialog answered, with its fields as shown.
script::record dialog_record(const kit::dialog& d) {
    script::record rec;
    rec.kind = "dialog";
    rec.id = d.id;
    rec.owner = d.owner;
    rec.title = d.caption;
    rec.values = dialog_values(d);
    return rec;
}

// The dialog a scripted answer is for, when it is open without holding the
// program (shown modeless or semi-modeless): `dialog *` takes the current one.
kit::dialog* open_modeless(int id) {
    kit::dialog* d = id == 0 ? current_dialog() : loaded_dialog(id);
    if (d && d->shown && !d->hidden && d->show_type != show_modal) return d;
    return nullptr;
}

// A push-button or field-change message for a dialog that is not loaded
// answers a question still to come: it waits at the head of the queue.
bool waits_for_its_dialog(const item& it) {
    return it.what == item::kind::message && (it.type == msg_button || it.type == msg_field_changed) &&
           message_enabled(it.type) && it.msg.WIN != 0 && loaded_dialog(it.msg.WIN) == nullptr;
}

// The head of the queue when it is a dismiss line.
item* dismissing() {
    auto& items = q().items;
    return !items.empty() && items.front().what == item::kind::dismiss ? &items.front() : nullptr;
}

// The modeless dialogs on show.
std::vector<kit::dialog*> modeless_on_show() {
    std::vector<kit::dialog*> out;
    for (const auto& d : detail::st().loaded)
        if (d && d->shown && !d->hidden && d->show_type != show_modal) out.push_back(d.get());
    return out;
}

// A modeless dialog on show that the dismiss line has not yet turned down.
kit::dialog* modeless_to_dismiss(const item& it) {
    for (kit::dialog* d : modeless_on_show())
        if (std::find(it.dismissed.begin(), it.dismissed.end(), d->id) == it.dismissed.end()) return d;
    return nullptr;
}

// Takes the head of the queue. A dismiss line that comes to the head
// leaves alone the modeless dialogs on show then (the window a command
// was given in): it turns down what the command shows.
void pop_head() {
    auto& items = q().items;
    items.pop_front();
    if (!items.empty() && items.front().what == item::kind::dismiss)
        for (kit::dialog* d : modeless_on_show()) items.front().dismissed.push_back(d->id);
}

// The answer a dismiss line gives a box: its Cancel (No where it has
// none, OK where OK is all it has), or its close by Escape or the frame.
int dismissed_box_answer(int how, int buttons) {
    if (buttons == box_ok) return answer_ok;
    if (how == script::dismiss_cancel && buttons == box_yes_no) return answer_no;
    return answer_cancel;
}

// Questions a run without answers may be asked again and again with no
// input between before it is ended: a program that shows the same refusal
// for ever would otherwise never end (as many close requests in a row end
// one that goes on waiting).
constexpr int max_repeats = 1000;

// What tells one question from another: its kind and everything it shows.
std::string question_of(const char* kind, const std::string& title, const std::string& text,
                        const std::vector<std::pair<int, std::string>>& values = {}) {
    std::string key = std::string(kind) + '\x1f' + title + '\x1f' + text;
    for (const auto& [id, v] : values) key += '\x1f' + std::to_string(id) + '=' + v;
    return key;
}

class headless final : public front_end {
    // How often `question` has taken its default since the script last gave
    // input (every answer, message or line the program takes counts). Past
    // max_repeats the run is ended with status 3.
    int asked_again(const std::string& question) {
        auto& qq = q();
        if (qq.taken() != qq.asked_at) {
            qq.asked.clear();
            qq.asked_at = qq.taken();
        }
        const int n = ++qq.asked[question];
        if (n > max_repeats) {
            say("the same question took its default " + std::to_string(max_repeats) +
                " times with no input between; run ended");
            std::exit(3);
        }
        return n;
    }

    // A script line that matched nothing: an error naming the line; the run
    // then ends with a status that says so.
    void script_error(const item& it, const std::string& kind, const std::string& why, int id = 0) {
        script::record r;
        r.kind = kind;
        r.id = id;
        r.text = it.source.empty() ? describe(it) + ": " + why : it.source + ": " + why;
        add_record(r);
        say("kit script error: " + r.text);
        q().ended_early = true;
    }

    void apply_fields(kit::dialog& shown, const item& it) {
        for (const auto& f : it.fields) {
            kit::dialog* d = f.dialog == 0 ? &shown : loaded_dialog(f.dialog);
            std::string why;
            if (!d) why = "dialog " + std::to_string(f.dialog) + " is not loaded";
            else if (user_set(*d, f.id, f.column, f.row, f.text, &why)) continue;
            script_error(it, "refused", why, f.id);
        }
    }

public:
    void initialise() override {
        if (const char* rec = std::getenv("TEM_KIT_RECORD"); rec && *rec)
            q().record_file = std::make_unique<std::ofstream>(rec, std::ios::app);
        if (const char* path = std::getenv("TEM_KIT_SCRIPT"); path && *path) {
            // A line that cannot be read is an error: the run goes on
            // without it and ends with a status that says so.
            for (const auto& problem : script::load_file(path)) {
                say(std::string("kit script error: ") + path + " " + problem);
                q().ended_early = true;
            }
        }
    }

    bool take_message(int32_t& type, kit::message& msg) override {
        auto& items = q().items;
        while (!items.empty()) {
            auto& head = items.front();
            switch (head.what) {
                case item::kind::message:
                    if (waits_for_its_dialog(head)) return false;
                    if (head.type == msg_menu && menu_has_command(head.msg.VALUE1) &&
                        !menu_command_enabled(head.msg.VALUE1)) {
                        item it = std::move(head);
                        pop_head();
                        script_error(it, "skipped", "menu command " + std::to_string(it.msg.VALUE1) + " is greyed",
                                     it.msg.VALUE1);
                        break;
                    }
                    type = head.type;
                    msg = head.msg;
                    pop_head();
                    // The window has its new size by the time the program hears of it.
                    if (type == msg_resize) window_resized(msg.WIN, msg.VALUE1, msg.VALUE2);
                    return true;
                case item::kind::state:
                    set_window_state(head.win, head.answer);
                    pop_head();
                    break;
                case item::kind::set: {
                    item it = std::move(head);
                    pop_head();
                    kit::dialog* d = loaded_dialog(it.dialog_id);
                    if (!d) {
                        script_error(it, "skipped", "dialog " + std::to_string(it.dialog_id) + " is not loaded",
                                     it.dialog_id);
                        break;
                    }
                    apply_fields(*d, it);
                    break;
                }
                case item::kind::dialog: {
                    // The answer of a dialog shown without holding the
                    // program: its fields as typed, then its exit button
                    // pressed (or its frame closed).
                    kit::dialog* d = open_modeless(head.dialog_id);
                    if (!d) return false;
                    item it = std::move(head);
                    pop_head();
                    script::record rec = dialog_record(*d);
                    apply_fields(*d, it);
                    type = msg_button;
                    msg = kit::message{};
                    msg.VALUE1 = it.exit == script::exit_default ? dialog_default_exit(*d) : it.exit;
                    if (it.exit == script::exit_close) type = msg_close;
                    else msg.VALUE2 = d->id;
                    msg.WIN = d->id;
                    rec.answer = msg.VALUE1;
                    rec.scripted = true;
                    if (type == msg_close) rec.text = "closed";
                    add_record(std::move(rec));
                    return true;
                }
                case item::kind::call: {
                    item it = std::move(head);
                    pop_head();
                    if (it.run) it.run();
                    break;
                }
                case item::kind::screenshot: {
                    item it = std::move(head);
                    pop_head();
                    bool ok = save_window_png(it.win, it.path);
                    script::record r;
                    r.kind = "screenshot";
                    r.id = it.win;
                    r.text = it.path;
                    r.answer = ok ? 1 : 0;
                    r.scripted = true;
                    add_record(std::move(r));
                    break;
                }
                case item::kind::dismiss: {
                    // A modeless dialog on show is turned down as a user
                    // would, once the program waits for input: its Cancel
                    // button, or its frame closed.
                    kit::dialog* d = dismiss_armed_ ? modeless_to_dismiss(head) : nullptr;
                    dismiss_armed_ = false;
                    if (!d) return false;
                    head.dismissed.push_back(d->id);
                    script::record rec = dialog_record(*d);
                    msg = kit::message{};
                    msg.WIN = d->id;
                    if (head.answer == script::dismiss_cancel && d->tmpl && d->tmpl->cancel_button) {
                        type = msg_button;
                        msg.VALUE1 = d->tmpl->cancel_button;
                        msg.VALUE2 = d->id;
                        rec.text = "cancelled";
                    } else {
                        type = msg_close;
                        rec.text = "closed";
                    }
                    rec.answer = msg.VALUE1;
                    rec.scripted = true;
                    add_record(std::move(rec));
                    return true;
                }
                default:
                    return false;  // an answer: the program has not asked yet
            }
        }
        return false;
    }

    wait_result wait_input(std::optional<std::chrono::steady_clock::time_point>) override {
        auto& items = q().items;
        while (!items.empty()) {
            const auto& head = items.front();
            // The program waits: what stood behind an idle mark is for it now.
            if (head.what == item::kind::idle) {
                pop_head();
                continue;
            }
            // A dismiss line ends where nothing is left on show to turn down.
            if (head.what == item::kind::dismiss) {
                if (modeless_to_dismiss(head)) {
                    dismiss_armed_ = true;
                    return wait_result::input;
                }
                pop_head();
                continue;
            }
            if ((head.what == item::kind::message && !waits_for_its_dialog(head)) || head.what == item::kind::set ||
                head.what == item::kind::screenshot || head.what == item::kind::state || head.what == item::kind::call ||
                (head.what == item::kind::dialog && open_modeless(head.dialog_id)))
                return wait_result::input;
            // The program waits for input while the script answers a box,
            // selector or dialog that is not there: an error, and the line
            // is dropped.
            item it = std::move(items.front());
            pop_head();
            if (it.what == item::kind::message)
                script_error(it, "skipped", "dialog " + std::to_string(it.msg.WIN) + " is not open", it.msg.WIN);
            else
                script_error(it, "skipped", "no open box, selector or dialog took it while the program waited");
        }
        return wait_result::exhausted;
    }

    int message_box(const box_request& r) override {
        const auto answers = answers_of(r.buttons);
        const int def = answers[std::clamp(r.default_button, 1, static_cast<int>(answers.size())) - 1];
        script::record rec;
        rec.kind = "box";
        rec.title = r.title;
        rec.text = r.text;
        rec.flags = r.buttons;
        rec.id = r.icon;
        rec.answer = def;
        auto& items = q().items;
        if (const item* it = dismissing()) {
            asked_again(question_of("box", r.title, r.text + '\x1f' + std::to_string(r.buttons)));
            rec.answer = dismissed_box_answer(it->answer, r.buttons);
            rec.scripted = true;
        } else if (!items.empty() && items.front().what == item::kind::box) {
            const item it = std::move(items.front());
            pop_head();
            int a = it.answer;
            // Closed by its frame: Cancel, also in a box without a Cancel button.
            const bool closed = a == box_closed;
            if (closed) a = r.buttons == box_ok ? answer_ok : answer_cancel;
            if (closed || std::find(answers.begin(), answers.end(), a) != answers.end()) {
                rec.answer = a;
                rec.scripted = true;
            } else {
                script_error(it, "refused", "box answer " + std::to_string(a) + " is not one of its buttons");
            }
        }
        if (!rec.scripted) {
            asked_again(question_of("box", r.title, r.text + '\x1f' + std::to_string(r.buttons)));
            say("no answer to the box \"" + r.title + "\"; it took " + answer_word(rec.answer, r.buttons) + ":" +
                indented(r.text));
        }
        int answer = rec.answer;
        add_record(std::move(rec));
        return answer;
    }

    std::optional<std::vector<std::string>> select_file(const file_request& r) override {
        script::record rec;
        rec.kind = "file";
        rec.title = r.title;
        rec.text = r.filter;
        rec.flags = r.flags;
        rec.answer = answer_cancel;
        std::optional<std::vector<std::string>> out;
        auto& items = q().items;
        if (dismissing()) {
            asked_again(question_of("file", r.title, r.filter + '\x1f' + r.name));
            rec.scripted = true;
        } else if (!items.empty() && (items.front().what == item::kind::file || items.front().what == item::kind::file_cancel)) {
            rec.scripted = true;
            if (items.front().what == item::kind::file) {
                out = items.front().paths;
                rec.answer = answer_ok;
                for (const auto& p : *out) rec.values.emplace_back(0, p);
            }
            pop_head();
        }
        if (!rec.scripted) {
            asked_again(question_of("file", r.title, r.filter + '\x1f' + r.name));
            say("no answer to the file selector \"" + r.title + "\"; it was cancelled:" + looking_for(r));
        }
        add_record(std::move(rec));
        return out;
    }

    int show_modal(kit::dialog& d) override {
        script::record rec = dialog_record(d);
        int exit = dialog_default_exit(d);
        auto& items = q().items;
        if (const item* it = dismissing()) {
            asked_again(question_of("dialog", d.owner + ' ' + std::to_string(d.id), d.caption, rec.values));
            exit = it->answer == script::dismiss_cancel && d.tmpl && d.tmpl->cancel_button ? d.tmpl->cancel_button
                                                                                            : dialog_close_exit(d);
            rec.text = it->answer == script::dismiss_cancel ? "cancelled" : "closed";
            rec.scripted = true;
        } else if (!items.empty() && items.front().what == item::kind::dialog &&
            (items.front().dialog_id == 0 || items.front().dialog_id == d.id)) {
            item it = std::move(items.front());
            pop_head();
            apply_fields(d, it);
            if (it.exit == script::exit_close) exit = dialog_close_exit(d);
            else if (it.exit != script::exit_default) exit = it.exit;
            rec.scripted = true;
        }
        if (!rec.scripted) {
            // Back with the fields it was answered with by default (a refused
            // entry shown again): the same answer would bring it back for
            // ever, so it is closed, and the run has ended early.
            if (asked_again(question_of("dialog", d.owner + ' ' + std::to_string(d.id), d.caption, rec.values)) > 1) {
                exit = dialog_close_exit(d);
                rec.text = "closed";
                q().ended_early = true;
                say("no answer to " + dialog_words(d) + "\n    it came back as it was answered; it was closed (button " +
                    std::to_string(exit) + ")");
            } else {
                say("no answer to " + dialog_words(d) + "\n    it took its button " + std::to_string(exit));
            }
        }
        rec.answer = exit;
        add_record(std::move(rec));
        return exit;
    }

    void show_modeless(kit::dialog& d) override {
        ++shown_modeless_;
        script::record rec;
        rec.kind = d.hidden ? "hidden" : "modeless";
        rec.id = d.id;
        rec.owner = d.owner;
        rec.title = d.caption;
        rec.flags = d.show_type;
        if (!d.hidden) rec.values = dialog_values(d);
        add_record(std::move(rec));
    }

    void input_ran_out(int timer_id) override {
        if (timer_id == 0) {
            say("no more input: the program is asked to close");
            q().ended_early = true;
            return;
        }
        // A question shown without holding the program, left to its timer
        // (said once, though a countdown runs the timer again and again).
        if (kit::dialog* d = open_modeless(0); d && told_modeless_ != shown_modeless_) {
            told_modeless_ = shown_modeless_;
            say("no answer to " + dialog_words(*d) + "\n    its time ran out (timer " + std::to_string(timer_id) + ")");
        }
    }

    int exit_status(int status) override { return status == 0 && q().ended_early ? 2 : status; }

    void window_closed(int handle) override {
        if (handle != 0) return;
        if (const char* shot = std::getenv("TEM_KIT_SCREENSHOT"); shot && *shot) save_window_png(0, shot);
    }

    void note(const std::string& kind, const std::string& text, int id = 0) override {
        // A scripted choice the program cannot take is said where a user would see it.
        if (kind == "refused") say("the file selector refused the scripted answer: " + text);
        script::record r;
        r.kind = kind;
        r.text = text;
        r.id = id;
        add_record(std::move(r));
    }

private:
    // Modeless dialogs shown, and the one whose running out of time was said.
    int shown_modeless_ = 0, told_modeless_ = 0;
    // A dismiss line turns down a modeless dialog only when the program
    // waits for input (not while a computation polls).
    bool dismiss_armed_ = false;
};

}  // namespace

}  // namespace kit::headless

namespace kit {
std::unique_ptr<front_end> make_headless_front_end() { return std::make_unique<headless::headless>(); }
}  // namespace kit
