// The headless front end: input from the script queue, answers recorded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/core/boxes.h"
#include "kit/core/dialogs.h"
#include "kit/core/front_end.h"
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

void apply_fields(kit::dialog& shown, const std::vector<script::field>& fields) {
    for (const auto& f : fields) {
        kit::dialog* d = f.dialog == 0 ? &shown : loaded_dialog(f.dialog);
        std::string why;
        if (!d) why = "dialog " + std::to_string(f.dialog) + " is not loaded";
        else if (user_set(*d, f.id, f.column, f.row, f.text, &why)) continue;
        script::record r;
        r.kind = "refused";
        r.id = f.id;
        r.text = why;
        add_record(std::move(r));
    }
}

class headless final : public front_end {
public:
    void initialise() override {
        if (const char* rec = std::getenv("TEM_KIT_RECORD"); rec && *rec)
            q().record_file = std::make_unique<std::ofstream>(rec, std::ios::app);
        if (const char* path = std::getenv("TEM_KIT_SCRIPT"); path && *path) {
            for (const auto& problem : script::load_file(path))
                std::fprintf(stderr, "kit script %s: %s\n", path, problem.c_str());
        }
    }

    bool take_message(int32_t& type, kit::message& msg) override {
        auto& items = q().items;
        while (!items.empty()) {
            auto& head = items.front();
            switch (head.what) {
                case item::kind::message:
                    type = head.type;
                    msg = head.msg;
                    items.pop_front();
                    // The window has its new size by the time the program hears of it.
                    if (type == msg_resize) window_resized(msg.WIN, msg.VALUE1, msg.VALUE2);
                    return true;
                case item::kind::state:
                    set_window_state(head.win, head.answer);
                    items.pop_front();
                    break;
                case item::kind::set: {
                    item it = std::move(head);
                    items.pop_front();
                    kit::dialog* d = loaded_dialog(it.dialog_id);
                    if (!d) {
                        note("skipped", describe(it) + ": dialog not loaded", it.dialog_id);
                        break;
                    }
                    apply_fields(*d, it.fields);
                    break;
                }
                case item::kind::screenshot: {
                    item it = std::move(head);
                    items.pop_front();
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
            if (head.what == item::kind::message || head.what == item::kind::set ||
                head.what == item::kind::screenshot || head.what == item::kind::state)
                return wait_result::input;
            // The program waits for input while the script answers a box or
            // dialog that never came: the answer is dropped.
            note("skipped", describe(head) + ": nothing asked for it");
            items.pop_front();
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
        if (!items.empty() && items.front().what == item::kind::box) {
            int a = items.front().answer;
            items.pop_front();
            // Closed by its frame: Cancel, also in a box without a Cancel button.
            const bool closed = a == box_closed;
            if (closed) a = r.buttons == box_ok ? answer_ok : answer_cancel;
            if (closed || std::find(answers.begin(), answers.end(), a) != answers.end()) {
                rec.answer = a;
                rec.scripted = true;
            } else {
                note("refused", "box answer " + std::to_string(a) + " is not one of its buttons");
            }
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
        if (!items.empty() && (items.front().what == item::kind::file || items.front().what == item::kind::file_cancel)) {
            rec.scripted = true;
            if (items.front().what == item::kind::file) {
                out = items.front().paths;
                rec.answer = answer_ok;
                for (const auto& p : *out) rec.values.emplace_back(0, p);
            }
            items.pop_front();
        }
        add_record(std::move(rec));
        return out;
    }

    int show_modal(kit::dialog& d) override {
        script::record rec;
        rec.kind = "dialog";
        rec.id = d.id;
        rec.owner = d.owner;
        rec.title = d.caption;
        rec.values = dialog_values(d);
        int exit = dialog_default_exit(d);
        auto& items = q().items;
        if (!items.empty() && items.front().what == item::kind::dialog &&
            (items.front().dialog_id == 0 || items.front().dialog_id == d.id)) {
            item it = std::move(items.front());
            items.pop_front();
            apply_fields(d, it.fields);
            if (it.exit == script::exit_close) exit = dialog_close_exit(d);
            else if (it.exit != script::exit_default) exit = it.exit;
            rec.scripted = true;
        }
        rec.answer = exit;
        add_record(std::move(rec));
        return exit;
    }

    void show_modeless(kit::dialog& d) override {
        script::record rec;
        rec.kind = d.hidden ? "hidden" : "modeless";
        rec.id = d.id;
        rec.owner = d.owner;
        rec.title = d.caption;
        rec.flags = d.show_type;
        if (!d.hidden) rec.values = dialog_values(d);
        add_record(std::move(rec));
    }

    void window_closed(int handle) override {
        if (handle != 0) return;
        if (const char* shot = std::getenv("TEM_KIT_SCREENSHOT"); shot && *shot) save_window_png(0, shot);
    }

    void note(const std::string& kind, const std::string& text, int id = 0) override {
        script::record r;
        r.kind = kind;
        r.text = text;
        r.id = id;
        add_record(std::move(r));
    }
};

}  // namespace

}  // namespace kit::headless

namespace kit {
std::unique_ptr<front_end> make_headless_front_end() { return std::make_unique<headless::headless>(); }
}  // namespace kit
