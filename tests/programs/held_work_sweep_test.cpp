// The unsaved work each program can hold, walked against every command and
// window close that would drop it: the work is kept or the user is asked,
// and then Cancel keeps it, No drops it and Yes saves it. And every dialog
// the programs' menus and review windows open, turned down by Cancel or by
// Escape (which the kit gives the frame's close too): every file in the
// folder is as it was, and where the command would have written the window
// or the log says that nothing was. The commands are those of the menus
// and tool windows the programs register, so that one added later is
// walked too. Each program runs in this process on the headless kit, on a
// small copy of the bundled example.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "front_end/kaspero.h"
#include "inloop_inversion/mirso.h"
#include "kit/kit.h"
#include "modelling/quola_app.h"
#include "review_app/veltris.h"
#include "sections/pantero.h"
#include "slicing/lumdra.h"
#include "tests/programs/program_files.h"
#include "tests/support/front_end/reset_all.h"
#include "tests/support/review_app/reset_all.h"

namespace fs = std::filesystem;

namespace {

// Rows that fail on today's code, each with why: a fault being mended on
// another branch, or one this sweep found. A row named here is skipped;
// once its mend is merged the row comes out of the list and runs again.
const std::map<std::string, std::string, std::less<>> kFailingToday = {
};

// ---- the runs ----------------------------------------------------------

using program_files::clockless;
using program_files::lines_of;
using program_files::read;

fs::path example(const char* name) { return fs::path(TEM_SOURCE_DIR) / "examples" / name; }
fs::path test_data(const char* name) { return fs::path(TEM_TEST_DATA_DIR) / name; }

// The lines of a text file that `keep` keeps, as `edit` makes them.
void keep_lines(const fs::path& from, const fs::path& to, const std::function<bool(const std::string&)>& keep,
                const std::function<std::string(std::string)>& edit = nullptr) {
    std::ofstream out(to, std::ios::binary);
    for (auto line : lines_of(from))
        if (keep(line)) out << (edit ? edit(line) : line) << '\n';
}

// What a folder holds, file by file; the programs' logs aside.
using contents = std::map<std::string, std::string>;
contents files_in(const fs::path& dir) {
    contents out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext == ".log" || ext == ".err") continue;
        out[name] = read(e.path());
    }
    return out;
}
std::string differences(const contents& before, const contents& after) {
    std::string out;
    for (const auto& [name, text] : after)
        if (!before.count(name)) out += " new " + name + ";";
        else if (before.at(name) != text) out += " changed " + name + ";";
    for (const auto& [name, text] : before)
        if (!after.count(name)) out += " removed " + name + ";";
    return out;
}

// A script of a run: lines in the kit's script language and, between
// them, what the test does when the run gets there.
class script {
public:
    script() = default;
    script(std::string lines) { *this << std::move(lines); }
    script& operator<<(std::string lines) {
        parts_.push_back({std::move(lines), nullptr});
        return *this;
    }
    script& operator<<(const script& s) {
        parts_.insert(parts_.end(), s.parts_.begin(), s.parts_.end());
        return *this;
    }
    script& then(std::function<void()> f) {
        parts_.push_back({{}, std::move(f)});
        return *this;
    }
    void load() const {
        for (const auto& [lines, f] : parts_) {
            if (f) kit::script::call(f);
            else EXPECT_EQ(kit::script::load_text(lines), std::vector<std::string>{}) << lines;
        }
    }
    std::string text() const {
        std::string out;
        for (const auto& [lines, f] : parts_) out += f ? "(the test looks)\n" : lines;
        return out;
    }

private:
    std::vector<std::pair<std::string, std::function<void()>>> parts_;
};

// A program as the sweep runs it: its entry, the small fixture it works
// on, and how it is started on it.
struct program {
    const char* name;
    prg::id id;
    void (*entry)();
    void (*fixture)(const fs::path& dir);
    std::vector<std::string> args;
    std::string start;  // the answers that load the example
};

void veltris_files(const fs::path& d) {
    for (const char* base : {"line10_inloop", "other"})
        for (const char* ext : {".avg", ".mde", ".stn"})
            fs::copy_file(example((std::string("line10_inloop") + ext).c_str()), d / (std::string(base) + ext));
}
void kaspero_files(const fs::path& d) {
    for (const char* base : {"held", "other"}) {
        fs::copy_file(example("line10_inloop.ivx"), d / (std::string(base) + ".ivx"));
        fs::copy_file(test_data("programs/line10_inloop.m1d"), d / (std::string(base) + ".m1d"));
    }
    for (const char* ext : {".avg", ".mde", ".stn"})
        fs::copy_file(example((std::string("line10_inloop") + ext).c_str()), d / (std::string("line10_inloop") + ext));
}
void quola_files(const fs::path& d) {
    fs::copy_file(example("line10_inloop_model.in"), d / "model.in");
    fs::copy_file(example("line10_inloop_model.in"), d / "other.in");
}
// One sounding of the example's line and its first ten windows: a pass of
// the layered inversion takes a moment.
void mirso_files(const fs::path& d) {
    const auto station100 = [](const std::string& l) {
        return l.empty() || !std::isdigit(static_cast<unsigned char>(l[0])) || l.rfind("100,", 0) == 0;
    };
    int windows = 0;
    keep_lines(
        example("line10_inloop.ivx"), d / "one.ivx",
        [&](const std::string& l) { return station100(l) && (l.rfind("100,", 0) != 0 || ++windows <= 10); },
        [](std::string l) {
            for (const auto& [from, to] : {std::pair{"NumStn=3", "NumStn=1"}, std::pair{"NumTW=20", "NumTW=10"}})
                if (const auto p = l.find(from); p != std::string::npos) l.replace(p, std::string(from).size(), to);
            return l;
        });
    keep_lines(test_data("programs/line10_inloop.m1d"), d / "one.m1d", station100);
    std::ofstream(d / "bad.ivx") << "not a control file\n";
}
void pantero_files(const fs::path& d) {
    for (const char* base : {"line10_inloop", "other"}) {
        fs::copy_file(test_data("programs/line10_inloop.m1d"), d / (std::string(base) + ".m1d"));
        fs::copy_file(example("line10_inloop.mde"), d / (std::string(base) + ".mde"));
    }
}
void lumdra_files(const fs::path& d) { fs::copy_file(test_data("programs/line10_inloop.m1d"), d / "line10_inloop.m1d"); }

const program kVeltris{"veltris",     prg::id::veltris, [] {
                           review_app::reset_all();
                           review_app::veltris();
                       },
                       veltris_files, {"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\n"};
const program kKaspero{"kaspero", prg::id::kaspero, [] {
                           front_end::reset_all();
                           front_end::kaspero();
                       },
                       kaspero_files, {"held.ivx"},
                       // Reading a control file clears the log area, which
                       // drops a command given meanwhile; a key is taken.
                       "key x\n"};
const program kQuola{"quola", prg::id::quola, [] { quola_app::quola(); }, quola_files, {},
                     "menu 40005\nfile model.in\nidle\n"};
const program kMirso{"mirso", prg::id::mirso, [] { inloop_inversion::mirso(); }, mirso_files, {"one.ivx"},
                     "button 1090 111\nidle\n"};
const program kPantero{"pantero", prg::id::pantero, [] { sections::pantero(false); }, pantero_files,
                       {"line10_inloop.m1d"}, "dialog 101 exit 1053\ndialog 102 exit 1053\nbox no\nidle\n"};
const program kLumdra{"lumdra", prg::id::lumdra, [] { slicing::lumdra(); }, lumdra_files, {"line10_inloop"}, "idle\n"};

// A stand-in for the engine Kaspero starts, found along PATH: it writes the
// control file and its models back as its results, so that an inversion
// gives back what was on disk.
class fake_engine {
public:
    fake_engine() {
        std::string tmpl = (fs::temp_directory_path() / "held_engine.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        {
            std::ofstream e(dir_ / "braxenol");
            e << "#!/bin/sh\n"
                 "f=\"$1\"; m=\"${f%.ivx}.m1d\"\n"
                 "cp \"$f\" \"$f.new\" && mv \"$f.new\" \"$f\" && cp \"$m\" \"$m.new\" && mv \"$m.new\" \"$m\"\n";
        }
        fs::permissions(dir_ / "braxenol", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        const char* path = std::getenv("PATH");
        path_ = path ? path : "";
        setenv("PATH", (dir_.string() + ":" + path_).c_str(), 1);
    }
    ~fake_engine() {
        setenv("PATH", path_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fake_engine(const fake_engine&) = delete;
    fake_engine& operator=(const fake_engine&) = delete;

private:
    fs::path dir_;
    std::string path_;
};

// One run of a program in a folder of its own.
class run_of {
public:
    explicit run_of(const program& p) : p_(p) {
        std::string tmpl = (fs::temp_directory_path() / (std::string("held_") + p.name + ".XXXXXX")).string();
        dir_ = mkdtemp(tmpl.data());
        p.fixture(dir_);
        original_ = files_in(dir_);
    }
    ~run_of() {
        kit::script::reset();
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    run_of(const run_of&) = delete;
    run_of& operator=(const run_of&) = delete;

    // The exit status the run ended with (-1: it returned).
    int go(const script& s) {
        prg::set(p_.id);
        log_file::reset();
        kit::script::reset();
        const fs::path here = fs::current_path();
        fs::current_path(dir_);
        kit::script::set_arguments(p_.args);
        s.load();
        int status = -1;
        try {
            std::optional<fake_engine> engine;
            if (p_.id == prg::id::kaspero) engine.emplace();
            p_.entry();
        } catch (const run_ended& e) {
            status = e.status;
        }
        fs::current_path(here);
        return status;
    }
    const fs::path& dir() const { return dir_; }
    // What the folder held when the run got to a point (keep_files()).
    void keep_files() { kept_ = files_in(dir_); }
    const contents& kept() const { return kept_; }
    // What the window's status bar and the log say when the run gets to a
    // point (look()), beside what they said at keep_files().
    void look() {
        looked_ = true;
        after_ = files_in(dir_);
        said_.clear();
        // The boxes shown since keep_said(), and what the window and the log say.
        const auto& all = kit::script::records();
        for (std::size_t i = records_kept_; i < all.size(); ++i)
            if (all[i].kind == "box") said_ += all[i].text + "\n";
        if (const kit::window_info* w = kit::find_window(0))
            for (std::size_t i = 0; i < w->status.size(); ++i)
                if (i >= status_.size() || w->status[i] != status_[i]) said_ += w->status[i] + "\n";
        const auto lines = log();
        for (std::size_t i = log_kept_; i < lines.size(); ++i) said_ += lines[i] + "\n";
        for (const auto& t : drawn_texts())
            if (!drawn_.count(t)) said_ += t + "\n";
    }
    void keep_said() {
        records_kept_ = kit::script::records().size();
        const kit::window_info* w = kit::find_window(0);
        status_ = w ? w->status : std::vector<std::string>{};
        log_kept_ = log().size();
        const auto texts = drawn_texts();
        drawn_ = {texts.begin(), texts.end()};
    }
    const contents& after() const { return after_; }
    const std::string& said() const { return said_; }
    bool looked() const { return looked_; }
    std::size_t records_kept() const { return records_kept_; }
    // A file as the fixture made it.
    const std::string& original(const std::string& name) const { return original_.at(name); }
    fs::path at(const std::string& name) const { return dir_ / name; }
    // The lines of the program's log.
    std::vector<std::string> log() const { return lines_of(dir_ / (std::string(p_.name) + ".log")); }

private:
    const program& p_;
    fs::path dir_;
    contents kept_, original_, after_;
    std::vector<std::string> status_;
    // The texts drawn in the main window (a line under a plot's title)
    // and those of the tool windows on show (a review's line of what it did).
    static std::vector<std::string> drawn_texts() {
        std::vector<std::string> out;
        if (kit::find_window(0))
            for (const auto& it : kit::window_display_list(0).items)
                if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(t->text);
        for (const auto& r : kit::script::records_of("modeless"))
            if (const kit::dialog* d = kit::loaded_dialog(r.id))
                for (const auto& c : d->controls)
                    if (c.kind == kit::control_kind::static_text && !c.text.empty()) out.push_back(c.text);
        return out;
    }
    std::set<std::string> drawn_;
    std::size_t log_kept_ = 0, records_kept_ = 0;
    std::string said_;
    bool looked_ = false;
};

// The save questions of a run: its Yes/No/Cancel boxes, in order.
std::vector<kit::script::record> questions() {
    std::vector<kit::script::record> out;
    for (const auto& r : kit::script::records_of("box"))
        if (r.flags == kit::box_yes_no_cancel) out.push_back(r);
    return out;
}
std::string told(const std::vector<kit::script::record>& rs) {
    std::string out;
    for (const auto& r : rs) out += "\n    \"" + r.text + "\" answered " + std::to_string(r.answer);
    return out.empty() ? " none" : out;
}
std::string unmatched() {
    std::string out;
    for (const auto& r : kit::script::records())
        if (r.kind == "skipped" || r.kind == "refused") out += "\n    " + r.text;
    return out;
}

// Rows are named "program / work / command [/ answer]"; a test's name is
// its row's name in letters and digits.
std::string test_name(const std::string& row) {
    std::string out;
    bool up = true;
    for (const char c : row) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            up = false;
        } else {
            up = true;
            if (c == '/' && !out.empty() && out.back() != '_') out += '_';
        }
    }
    return out;
}
const std::string* failing_today(const std::string& row) {
    const auto it = kFailingToday.find(row);
    return it == kFailingToday.end() ? nullptr : &it->second;
}

// ---- the work held ---------------------------------------------------------

// A kind of unsaved work: how the user makes it (after the start), and
// whether the files hold it.
struct work {
    const program* p;
    const char* name;
    std::function<script(run_of&)> make;
    std::function<bool(const run_of&)> in_files;
    // A close of the program with the work held asks about it (the line a
    // program has loaded is no unsaved work: it is kept, nothing asked).
    bool asked_at_close = true;
};

// The windows' errors of a control file, which carry the skip marks.
std::vector<std::string> errors_in(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& r : program_files::table(file)) out.push_back(r.count("TEMerr") ? r.at("TEMerr") : "");
    return out;
}
// The skip marks of a control file are not those it had.
bool skips_changed(const run_of& r, const std::string& name) {
    const fs::path original = r.dir() / ("original_" + name);
    std::ofstream(original, std::ios::binary) << r.original(name);
    const bool changed = errors_in(r.at(name)) != errors_in(original);
    fs::remove(original);
    return changed;
}
bool holds(const fs::path& file, const std::string& text) { return read(file).find(text) != std::string::npos; }

// A box over the whole data panel of the sounding shown skips its windows.
const std::string kSkipBox = "mouse 1 1.0 1.0\nrelease 1 11.4 17.4\n";

const work kVeltrisSkips{&kVeltris, "edits of Auto Skip",
                         [](run_of&) { return script("menu 40016\ndialog 101 1002=1 1003=15 exit default\nidle\n"); },
                         [](const run_of& r) { return read(r.at("line10_inloop.avg")) != r.original("line10_inloop.avg"); }};
// The line as it was read: no unsaved work.
const work kVeltrisLine{&kVeltris, "the line loaded", [](run_of&) { return script(); },
                        [](const run_of&) { return false; }, false};
const work kVeltrisFlip{&kVeltris, "the transients flipped in the review",
                        [](run_of&) { return script("menu 40008\nidle\nmenu 40024\nidle\nmenu 40011\nidle\n"); },
                        kVeltrisSkips.in_files};
const work kKasperoReview{&kKaspero, "skip edits in the review",
                          [](run_of&) { return script("menu 40004\nidle\n" + kSkipBox); },
                          [](const run_of& r) { return skips_changed(r, "held.ivx"); }};
// The review's edits, their write refused (the control file is read-only
// then; the user makes it writable again): they are held in the menu loop.
const work kKasperoHeld{&kKaspero, "skip edits held after a refused save",
                        [](run_of&) {
                            script s;
                            s.then([] { fs::permissions("held.ivx", fs::perms::owner_read | fs::perms::group_read); });
                            s << "menu 40004\nidle\n" << kSkipBox << "button 1068 102\nbox ok\nidle\n";
                            s.then([] { fs::permissions("held.ivx", fs::perms::owner_read | fs::perms::owner_write); });
                            return s;
                        },
                        kKasperoReview.in_files};
const work kKasperoSurvey{&kKaspero, "a survey configuration edited in its dialog",
                          [](run_of&) { return script("menu 40006\nset 108 1037=5\n"); },
                          [](const run_of& r) { return holds(r.at("held.ivx"), "ErrorFloor=5"); }};
const work kQuolaModel{&kQuola, "an edited model",
                       [](run_of&) { return script("menu 40004\ndialog 109 exit 1041 107:1039[1,2]=20\nidle\n"); },
                       [](const run_of& r) { return read(r.at("model.in")) != r.original("model.in"); }};
const work kMirsoStation{&kMirso, "a station inverted again in the review",
                         [](run_of& r) {
                             script s;
                             s.then([&r] { r.keep_files(); });
                             s << "menu 40004\nbutton 1069 102\nidle\n";
                             return s;
                         },
                         [](const run_of& r) {
                             return clockless(read(r.at("oneL.m1d"))) != clockless(r.kept().at("oneL.m1d"));
                         }};
const work kMirsoSkips{&kMirso, "skip edits in the review",
                       [](run_of&) { return script("menu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\n"); },
                       [](const run_of& r) { return skips_changed(r, "one.ivx"); }};
const work kMirsoLine{&kMirso, "the line loaded", [](run_of&) { return script(); },
                      [](const run_of&) { return false; }, false};
const work kPanteroSettings{&kPantero, "edited settings",
                            [](run_of&) {
                                return script("menu 40019\nset 101 1015=5000\nchanged 1015 101\nbutton 1053 101\nidle\n");
                            },
                            [](const run_of& r) { return holds(r.at("line10_inloop.mde"), "5000"); }};
// No work: the settings as the .mde gives them, which what the program
// draws or exports does not change.
const work kPanteroNone{&kPantero, "the settings as read",
                        [](run_of&) { return script(); },
                        [](const run_of& r) { return read(r.at("line10_inloop.mde")) != r.original("line10_inloop.mde"); },
                        false};
// Pick Contacts finds the picks; Exit Plot is a command of its window.
const work kPanteroPicks{&kPantero, "contact picks",
                         [](run_of&) { return script("menu 40013\nidle\nmessage 2 40007 0 0 0 0 0 1\nidle\n"); },
                         [](const run_of& r) { return fs::exists(r.at("line10_inloopContacts.csv")); }};

// The work, and then something put in the folder (a file a command reads,
// a folder in the way of one it writes) so that the command shows an
// "ERROR" box.
work then_put(const work& w, std::function<void()> put) {
    work out = w;
    out.make = [make = w.make, put](run_of& r) {
        script s = make(r);
        s.then(put);
        return s;
    };
    return out;
}
std::function<void()> in_the_way(const char* name) {
    return [name] { fs::create_directory(name); };
}
const work kVeltrisSkipsBadLoop = then_put(kVeltrisSkips, [] {
    std::ofstream(std::string("bad.txw"), std::ios::binary) << std::string("T\0X\0W\0\n\0", 8);
});
const work kKasperoHeldBlocked = then_put(kKasperoHeld, in_the_way("blocked.ivx"));
const work kKasperoReviewBlocked = then_put(kKasperoReview, in_the_way("held0001.wmf"));
const work kQuolaModelBlocked = then_put(kQuolaModel, in_the_way("model.avg"));
const work kMirsoStationBlocked = then_put(kMirsoStation, in_the_way("one0001.png"));
const work kPanteroSettingsBlocked = then_put(kPanteroSettings, in_the_way("line10_inloop.segy"));

// ---- table 1: each work against each command that would drop it -----------

// What a command must do with the work: ask (Cancel keeps it, No drops it,
// Yes saves it), keep it without a question, or save it.
enum class expect { asks, keeps, saves };

struct held_row {
    const work* w;
    const char* command;
    std::string give;
    expect how = expect::asks;
    // What the command goes on to ask after No and after Yes.
    std::string no = {}, yes = {};
    // A close of the program asks again after No and after Yes: the
    // command made work of its own (a new model).
    bool again_no = false, again_yes = false;
    // The status the run ends with once the question is answered, where the
    // command ends it.
    std::optional<int> status = {};
};

// Veltris's save after Yes: the types it offers (the .avg), and No to the
// .mde update.
const std::string kVeltrisSave = "dialog 104 exit 1009\nbox no\n";
// Kaspero's New on the example's data, its dialogs taken as they are.
const std::string kKasperoNew = "file line10_inloop.avg\ndialog 101 exit 1090\ndialog 108 exit 1090\n";
const std::string kPanteroOpen = "file other.m1d\ndialog 101 exit 1053\ndialog 102 exit 1053\nbox no\n";

// The status after a close that cut a command short, and after Cancel in an
// "ERROR" box.
constexpr int kClosed = 0, kCancelled = 1;

const held_row kHeldRows[] = {
    // Veltris: the close box and Exit ask; Yes saves and stays, as Exit's does.
    {&kVeltrisSkips, "Exit", "menu 40011\n", expect::asks, "", kVeltrisSave},
    {&kVeltrisSkips, "the close box", "close\n", expect::asks, "", kVeltrisSave},
    {&kVeltrisSkips, "Open", "menu 40005\n", expect::asks, "file other.avg\ndialog 103 exit 1009\n", kVeltrisSave},
    {&kVeltrisSkips, "the close box in the review", "menu 40008\nidle\nclose\n", expect::asks, "", kVeltrisSave},
    {&kVeltrisSkips, "Save with no file type chosen and the .mde updated",
     "menu 40009\ndialog 104 1059=0 1103=0 1061=0 1050=0 exit 1009\nbox yes\n", expect::keeps},
    {&kVeltrisFlip, "Exit", "menu 40011\n", expect::asks, "", kVeltrisSave},
    // The station map of Read Stn File waits for a key; the close box there
    // is the program's, asked about once the map is gone.
    {&kVeltrisSkips, "the close box in the station map of Read Stn File", "menu 40018\nidle\nclose\n", expect::asks, "",
     kVeltrisSave},
    // A close while a command computes (the filter logs as it goes).
    {&kVeltrisSkips, "the close box while a command computes", "menu 40006\nclose\n", expect::asks, "", kVeltrisSave, false,
     false, kClosed},
    // Kaspero's review: every way out of it with skip edits.
    {&kKasperoReview, "the review's tool window closed by its frame", "close 102\n"},
    {&kKasperoReview, "Escape", "key escape\n"},
    {&kKasperoReview, "the close box", "close\n"},
    {&kKasperoReview, "Exit Review", "button 1068 102\n", expect::saves},
    // Kaspero's menu loop with skip edits held.
    {&kKasperoHeld, "Exit", "menu 40005\n"},
    {&kKasperoHeld, "the close box", "close\n"},
    {&kKasperoHeld, "Open", "menu 40002\n", expect::asks, "file other.ivx\n", "file other.ivx\n"},
    {&kKasperoHeld, "New", "menu 40001\n", expect::asks, kKasperoNew, kKasperoNew},
    {&kKasperoHeld, "Invert", "menu 40003\n"},
    {&kKasperoHeld, "the close box in the survey dialog", "menu 40006\nclose\n"},
    {&kKasperoHeld, "the close box in the review", "menu 40004\nidle\nclose\n"},
    {&kKasperoHeld, "Cancel Changes in the review, which rereads the file", "menu 40004\nidle\nbutton 1084 102\n",
     expect::keeps},
    {&kKasperoSurvey, "the close box", "close\n"},
    // Quola: File > New and Open ask before the editor or the selector.
    {&kQuolaModel, "Exit", "menu 40003\n"},
    {&kQuolaModel, "the close box", "close\n"},
    {&kQuolaModel, "File, New", "menu 40001\nmenu 40006\n", expect::asks, "dialog 109 exit 1041\n",
     "dialog 109 exit 1041\n", true, true},
    {&kQuolaModel, "File, Open", "menu 40001\nmenu 40005\n", expect::asks, "file other.in\n", "file other.in\n"},
    {&kQuolaModel, "the close box in the File menu", "menu 40001\nclose\n"},
    {&kQuolaModel, "the close box while the model runs", "menu 40009\nclose\n", expect::asks, "", "", false, false, kClosed},
    // Mirso's review: a station inverted again and skip edits.
    {&kMirsoStation, "Exit Review", "button 1075 102\n"},
    {&kMirsoStation, "Escape", "key escape\n"},
    {&kMirsoStation, "the close box", "close\n"},
    {&kMirsoStation, "the review's tool window closed by its frame", "close 102\n"},
    {&kMirsoSkips, "Exit Review", "button 1075 102\n", expect::saves},
    {&kMirsoSkips, "the close box", "close\n"},
    {&kMirsoSkips, "the review's tool window closed by its frame", "close 102\n"},
    {&kMirsoSkips, "Escape", "key escape\n"},
    // A close while a command computes, and Cancel in an "ERROR" box, in
    // every program that holds work then: asked about as its close box asks.
    // Cancel to the question goes on with the command (the box's Cancel
    // counts as OK). A close the answer confirmed ends well; a Cancel at an
    // error does not.
    {&kMirsoStation, "the close box while the station is inverted again", "button 1069 102\nclose\n", expect::asks, "", "",
     false, false, kClosed},
    {&kMirsoSkips, "the close box while a station is inverted", "button 1069 102\nclose\n", expect::asks, "", "", false,
     false, kClosed},
    // (Its refused save makes the status 1 unless Yes writes the edits.)
    {&kKasperoHeld, "the close box while Auto Skip computes", "menu 40007\nclose\n"},
    {&kVeltrisSkipsBadLoop, "Cancel in the ERROR box of a loop file it cannot read",
     "menu 40020\nbutton 1107 103\nfile bad.txw\nbox cancel\n", expect::asks, "", kVeltrisSave, false, false, kCancelled},
    {&kKasperoHeldBlocked, "Cancel in the ERROR box of a Save it cannot write", "menu 40008\nfile blocked.ivx\nbox cancel\n",
     expect::asks, "", "", false, false, kCancelled},
    {&kKasperoReviewBlocked, "Cancel in the ERROR box of a WMF plot it cannot write", "button 1074 102\nbox cancel\n",
     expect::asks, "", "", false, false, kCancelled},
    {&kQuolaModelBlocked, "Cancel in the ERROR box of data it cannot write", "menu 40009\ndialog 101 exit 1041\nbox cancel\n",
     expect::asks, "", "", false, false, kCancelled},
    {&kMirsoStationBlocked, "Cancel in the ERROR box of a PNG it cannot write",
     "button 1068 102\ndialog 110 1074=3 exit 1090\nbox cancel\n", expect::asks, "", "", false, false, kCancelled},
    // Pantero polls with each line it logs: the command waits for the menu loop.
    {&kPanteroSettingsBlocked, "Cancel in the ERROR box of a SEG-Y file it cannot write",
     "idle\nmenu 40018\nbutton 1053 112\nbox cancel\n", expect::asks, "", "", false, false, kCancelled},
    // The boxes the reading shows take their defaults, as they may be more or fewer.
    {&kMirsoLine, "Open of a file it cannot read", "menu 40002\nfile bad.ivx\n", expect::keeps},
    // Pantero: settings and picks at Exit, the close box and Open; the
    // pick window's close ends only the review, the program's closes it.
    {&kPanteroSettings, "Exit", "menu 40015\n"},
    {&kPanteroSettings, "the close box", "close\n"},
    {&kPanteroSettings, "Open File", "menu 40002\n", expect::asks, kPanteroOpen, kPanteroOpen},
    {&kPanteroSettings, "the close box while the plot is drawn", "menu 40014\nclose\n", expect::asks, "", "", false, false,
     kClosed},
    {&kPanteroPicks, "Exit", "menu 40015\n"},
    {&kPanteroPicks, "the close box", "close\n"},
    {&kPanteroPicks, "Open File", "menu 40002\n", expect::asks, kPanteroOpen, kPanteroOpen},
    {&kPanteroPicks, "the close box of the pick window", "menu 40013\nidle\nclose 1\n", expect::keeps},
    {&kPanteroPicks, "the close box during the pick review", "menu 40013\nidle\nclose\n"},
    // Nothing the user changed is asked about at the close: not the ticks a
    // small window thins, nor the kind of an export made or turned down.
    {&kPanteroNone, "the window made small, which thins the elevation ticks", "resize 200 150\nidle\n", expect::keeps},
    {&kPanteroNone, "a print turned down", "menu 40011\ndismiss cancel\nidle\n", expect::keeps},
    {&kPanteroNone, "a PNG export", "menu 40004\nidle\n", expect::keeps},
};

struct held_case {
    const held_row* row;
    int answer;  // for a question: answer_cancel, answer_no or answer_ok
    std::string name;
};

std::vector<held_case> held_cases() {
    std::vector<held_case> out;
    for (const auto& r : kHeldRows) {
        const std::string name = std::string(r.w->p->name) + " / " + r.w->name + " / " + r.command;
        if (r.how != expect::asks) {
            out.push_back({&r, -1, name});
            continue;
        }
        out.push_back({&r, kit::answer_cancel, name + " / Cancel"});
        out.push_back({&r, kit::answer_no, name + " / No"});
        out.push_back({&r, kit::answer_ok, name + " / Yes"});
    }
    return out;
}

void PrintTo(const held_case& c, std::ostream* os) { *os << c.name; }

class HeldWork : public ::testing::TestWithParam<held_case> {};

// The script ends with the close box of the program: it asks again where
// the work is still held, and No to that ends the run.
constexpr const char* kCloseProbe = "idle\nclose\nbox no\n";

TEST_P(HeldWork, IsKeptOrAskedAbout) {
    const held_case& c = GetParam();
    if (const std::string* why = failing_today(c.name)) GTEST_SKIP() << *why;
    const held_row& r = *c.row;
    const work& w = *r.w;
    run_of run(*w.p);
    script s;
    s << w.p->start << w.make(run) << r.give;
    // The answers the questions must get, in order.
    std::vector<int> asked;
    bool in_files = false;
    switch (r.how) {
        case expect::asks:
            if (c.answer == kit::answer_cancel) {
                // Still held: the same command asks again.
                s << "box cancel\n" << r.give << "box no\n" << r.no;
                asked = {kit::answer_cancel, kit::answer_no};
                if (r.again_no) asked.push_back(kit::answer_no);
            } else if (c.answer == kit::answer_no) {
                s << "box no\n" << r.no;
                asked = {kit::answer_no};
                if (r.again_no) asked.push_back(kit::answer_no);
            } else {
                s << "box yes\n" << r.yes;
                asked = {kit::answer_ok};
                if (r.again_yes) asked.push_back(kit::answer_no);
                in_files = true;
            }
            break;
        case expect::keeps:
            if (w.asked_at_close) asked = {kit::answer_no};
            break;
        case expect::saves: in_files = true; break;
    }
    s << kCloseProbe;
    const int status = run.go(s);
    const auto q = questions();
    std::vector<int> answers;
    for (const auto& b : q) answers.push_back(b.answer);
    if (r.how != expect::saves) {
        EXPECT_EQ(answers, asked) << "the questions:" << told(q) << "\nthe script:\n" << s.text();
    }
    if (r.how == expect::asks) {
        EXPECT_EQ(unmatched(), "") << "the script went otherwise:\n" << s.text();
    }
    EXPECT_EQ(w.in_files(run), in_files) << (in_files ? "the work is not in the files" : "the work was written");
    if (!w.asked_at_close) {
        // The line is kept: the program goes on and ends at its close.
        EXPECT_EQ(status, 0) << told(q);
    }
    if (r.status) {
        EXPECT_EQ(status, *r.status) << told(q);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, HeldWork, ::testing::ValuesIn(held_cases()),
                         [](const ::testing::TestParamInfo<held_case>& i) { return test_name(i.param.name); });

// ---- the commands of the programs' menus and tool windows ------------------

// Where the commands of a menu or a tool window are given: the menu (or
// the modeless dialog whose buttons they are) as the program registers it,
// the script that gets there after the start, and the window the menu
// belongs to.
struct commands_at {
    const program* p;
    const char* owner;
    int id;
    bool dialog = false;    // the push buttons of a tool window
    std::string prefix = {};
    int win = 0;
    const char* where = "";  // said in the rows' names
    // A start of its own (the menu before a model is read).
    const char* start = nullptr;
};

struct command {
    int id;
    std::string text;
    std::string give;  // the script line that gives it
};

std::string plain(std::string text) {
    std::erase(text, '&');
    return text;
}
void menu_commands(const std::vector<kit::menu_item>& items, const commands_at& at, std::vector<command>& out) {
    for (const auto& i : items) {
        if (!i.items.empty()) {
            menu_commands(i.items, at, out);
            continue;
        }
        if (i.command == 0 || i.separator) continue;
        // A menu given twice (Veltris's Exit in the bar and under File) is one command.
        if (std::any_of(out.begin(), out.end(), [&](const command& c) { return c.id == i.command; })) continue;
        const std::string give = at.win == 0 ? "menu " + std::to_string(i.command) + "\n"
                                             : "message 2 " + std::to_string(i.command) + " 0 0 0 0 0 " +
                                                   std::to_string(at.win) + "\n";
        out.push_back({i.command, plain(i.text), give});
    }
}
std::vector<command> commands_of(const commands_at& at) {
    std::vector<command> out;
    if (!at.dialog) {
        const kit::menu_template* m = kit::find_menu(at.owner, at.id);
        if (m) menu_commands(m->items, at, out);
        return out;
    }
    for (const kit::dialog_template* t : kit::registered_dialogs()) {
        if (t->owner != at.owner || t->id != at.id) continue;
        for (const auto& c : t->controls)
            if (c.kind == kit::control_kind::push_button || c.kind == kit::control_kind::default_button)
                out.push_back({c.id, plain(c.text),
                               "button " + std::to_string(c.id) + " " + std::to_string(at.id) + "\n"});
    }
    return out;
}

// ---- table 2: the work held under every command of its menu ----------------

// Each command of the menu loop the work is held in, whatever it opens
// turned down with Cancel: the work is still held (the close box asks about
// it), or the command saved it. A command added to a menu later is walked
// here too.
const std::pair<const work*, commands_at> kHeldUnder[] = {
    {&kVeltrisSkips, {&kVeltris, "veltris", 30001}},
    {&kVeltrisFlip, {&kVeltris, "veltris", 30001}},
    {&kKasperoHeld, {&kKaspero, "kaspero", 30001}},
    {&kQuolaModel, {&kQuola, "quola", 30002}},
    {&kQuolaModel, {&kQuola, "quola", 30003, false, "menu 40001\n", 0, "File, "}},
    {&kPanteroSettings, {&kPantero, "pantero", 30001}},
    {&kPanteroPicks, {&kPantero, "pantero", 30001}},
};

struct under_case {
    const work* w;
    const commands_at* at;
    command c;
    std::string name;
};
void PrintTo(const under_case& c, std::ostream* os) { *os << c.name; }

std::vector<under_case> under_cases() {
    std::vector<under_case> out;
    for (const auto& [w, at] : kHeldUnder)
        for (const auto& c : commands_of(at))
            out.push_back({w, &at, c, std::string(w->p->name) + " / " + w->name + " / " + at.where + c.text});
    return out;
}

class HeldWorkUnderEveryCommand : public ::testing::TestWithParam<under_case> {};

TEST_P(HeldWorkUnderEveryCommand, IsKeptOrSaved) {
    const under_case& c = GetParam();
    if (const std::string* why = failing_today(c.name)) GTEST_SKIP() << *why;
    run_of run(*c.w->p);
    script s;
    // A close the command's own window takes (a wait for a key, a review
    // it ends) is followed by another.
    s << c.w->p->start << c.w->make(run) << c.at->prefix << c.c.give << "dismiss cancel\n" << kCloseProbe << kCloseProbe;
    run.go(s);
    const auto q = questions();
    const bool asked_at_close = !q.empty() && q.back().answer == kit::answer_no && q.back().scripted;
    EXPECT_TRUE(asked_at_close || c.w->in_files(run))
        << "the work was dropped: no file holds it and the close box asked nothing; the questions:" << told(q)
        << "\nthe script:\n" << s.text();
}

INSTANTIATE_TEST_SUITE_P(Sweep, HeldWorkUnderEveryCommand, ::testing::ValuesIn(under_cases()),
                         [](const ::testing::TestParamInfo<under_case>& i) { return test_name(i.param.name); });

// ---- table 3: every dialog turned down -------------------------------------

const commands_at kDialogsAt[] = {
    {&kVeltris, "veltris", 30001},
    {&kVeltris, "qcs_plot", 30003, false, "menu 40008\nidle\n", 0, "the review, "},
    {&kVeltris, "qcs_plot", 118, true, "menu 40008\nidle\n", 0, "the review's window, "},
    // View Curve and a click on the section: the decay curves of a station.
    {&kVeltris, "qcc_plot_veltris", 115, true, "menu 40008\nidle\nmenu 40025\nmouse 1 12 9\nidle\n", 0,
     "the decay curves' window, "},
    {&kKaspero, "kaspero", 30001},
    {&kKaspero, "qcc_plot", 102, true, "menu 40004\nidle\n", 0, "the review's window, "},
    {&kQuola, "quola", 30001, false, "", 0, "before a model is read, ", ""},
    {&kQuola, "quola", 30002},
    {&kQuola, "quola", 30003, false, "menu 40001\n", 0, "File, "},
    {&kMirso, "mirso", 30001},
    {&kMirso, "mirso", 102, true, "menu 40004\nidle\n", 0, "the review's window, "},
    {&kPantero, "pantero", 30001},
    {&kPantero, "pantero", 30002, false, "menu 40013\nidle\n", 1, "the pick window, "},
    {&kLumdra, "lumdra", 30001},
};

// The commands that write files once their dialogs are answered: turned
// down, they say that nothing was written.
const std::map<std::string, std::set<int>, std::less<>> kWriting = {
    {"veltris", {40009, 40010, 40027, 40028, 40034, 40029}},
    {"kaspero", {40001, 40008, 40006, 40007, 1067, 1074, 1075}},
    {"quola", {40007, 40008, 40009}},
    {"mirso", {1068}},
    {"pantero", {40011, 40018, 40017}},
    {"lumdra", {40002, 40003}},
};

// Cancel presses each dialog's Cancel (No in a Yes/No box); Escape closes
// each by Escape, which the kit gives a frame's close as well.
struct dialog_case {
    const commands_at* at;
    command c;
    int how;  // kit::script::dismiss_cancel or dismiss_close
    std::string name;
};
void PrintTo(const dialog_case& c, std::ostream* os) { *os << c.name; }

std::vector<dialog_case> dialog_cases() {
    std::vector<dialog_case> out;
    for (const auto& at : kDialogsAt)
        for (const auto& c : commands_of(at))
            for (const auto& [how, word] : {std::pair{kit::script::dismiss_cancel, "Cancel"},
                                            std::pair{kit::script::dismiss_close, "Escape"}})
                out.push_back({&at, c, how, std::string(at.p->name) + " / " + at.where + c.text + " / " + word});
    return out;
}

// What a run turned down after its first `from` records: the boxes,
// selectors and dialogs its dismiss line answered, but the windows that
// were open before (a review's tool window the command is a button of).
std::vector<kit::script::record> turned_down(std::size_t from, const std::set<int>& open_before,
                                             std::size_t until = SIZE_MAX) {
    std::vector<kit::script::record> out;
    const auto& all = kit::script::records();
    for (std::size_t i = from; i < std::min(all.size(), until); ++i) {
        const auto& r = all[i];
        if (!r.scripted || (r.kind == "dialog" && open_before.count(r.id))) continue;
        if (r.kind == "box" || r.kind == "file" || (r.kind == "dialog" && (r.text == "cancelled" || r.text == "closed")))
            out.push_back(r);
    }
    return out;
}

// What was turned down, a line each, for a failure's message.
std::string listed(const std::vector<kit::script::record>& down) {
    std::string out;
    for (const auto& r : down) out += "\n    " + r.kind + " " + std::to_string(r.id) + " \"" + r.title + "\"";
    return out;
}

bool says_nothing_written(std::string text) {
    for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* words : {"not written", "no file", "nothing", "not saved", "not printed", "not exported",
                              "was not", "were not", "cancel", "aborted"})
        if (text.find(words) != std::string::npos) return true;
    return false;
}

class DialogTurnedDown : public ::testing::TestWithParam<dialog_case> {};

TEST_P(DialogTurnedDown, LeavesEveryFileAsItWas) {
    const dialog_case& c = GetParam();
    if (const std::string* why = failing_today(c.name)) GTEST_SKIP() << *why;
    run_of run(*c.at->p);
    script s;
    s << (c.at->start ? c.at->start : c.at->p->start) << c.at->prefix;
    std::set<int> open_before;
    s.then([&run, &open_before] {
        run.keep_files();
        run.keep_said();
        for (const auto& r : kit::script::records())
            if (const kit::dialog* d = r.kind == "modeless" ? kit::loaded_dialog(r.id) : nullptr; d && d->shown && !d->hidden)
                open_before.insert(r.id);
    });
    s << c.c.give << (c.how == kit::script::dismiss_cancel ? "dismiss cancel\n" : "dismiss close\n") << "idle\n";
    s.then([&run] { run.look(); });
    // The run then ends as a script that runs dry does; one that the
    // command ended is looked at as it ended.
    run.go(s);
    if (!run.looked()) run.look();
    // Only a command that showed something to turn down is this table's.
    const auto down = turned_down(run.records_kept(), open_before);
    if (down.empty()) return;
    const std::string shown = listed(down);
    EXPECT_EQ(differences(run.kept(), run.after()), "") << "turned down:" << shown;
    if (kWriting.at(c.at->p->name).count(c.c.id)) {
        EXPECT_TRUE(says_nothing_written(run.said()))
            << "the window and the log do not say that nothing was written; they said:\n"
            << run.said() << "turned down:" << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, DialogTurnedDown, ::testing::ValuesIn(dialog_cases()),
                         [](const ::testing::TestParamInfo<dialog_case>& i) { return test_name(i.param.name); });

// ---- table 4: a command turned down leaves no work behind -------------------

// Each command of a program's menu given with nothing unsaved, whatever it
// shows turned down: the data are as they were, so the close box then asks
// nothing.
const commands_at kNothingHeldAt[] = {
    {&kVeltris, "veltris", 30001}, {&kKaspero, "kaspero", 30001}, {&kQuola, "quola", 30002},
    {&kMirso, "mirso", 30001},     {&kPantero, "pantero", 30001}, {&kLumdra, "lumdra", 30001},
};

std::vector<dialog_case> nothing_held_cases() {
    std::vector<dialog_case> out;
    for (const auto& at : kNothingHeldAt)
        for (const auto& c : commands_of(at))
            out.push_back({&at, c, kit::script::dismiss_cancel, std::string(at.p->name) + " / " + c.text});
    return out;
}

class CommandTurnedDown : public ::testing::TestWithParam<dialog_case> {};

TEST_P(CommandTurnedDown, LeavesNothingToAskAbout) {
    const dialog_case& c = GetParam();
    if (const std::string* why = failing_today(c.name)) GTEST_SKIP() << *why;
    run_of run(*c.at->p);
    std::size_t from = 0, until = SIZE_MAX;
    script s;
    s << c.at->p->start;
    s.then([&from] { from = kit::script::records().size(); });
    s << c.c.give << "dismiss cancel\nidle\n";
    s.then([&until] { until = kit::script::records().size(); });
    s << kCloseProbe;
    run.go(s);
    // Only a command that showed something to turn down is this table's.
    const auto down = turned_down(from, {}, until);
    if (down.empty()) return;
    const std::string shown = listed(down);
    EXPECT_EQ(told(questions()), " none") << "turned down:" << shown << "\nthe script:\n" << s.text();
}

INSTANTIATE_TEST_SUITE_P(Sweep, CommandTurnedDown, ::testing::ValuesIn(nothing_held_cases()),
                         [](const ::testing::TestParamInfo<dialog_case>& i) { return test_name(i.param.name); });

// Every dialog a program registers is met by the walk of its menus and
// tool windows, but those that only other input brings up.
struct dialogs_of {
    const program* p;
    std::set<std::string, std::less<>> owners;
    // (owner, id) of dialogs the walk does not reach, and why.
    std::map<std::pair<std::string, int>, std::string> elsewhere;
};
void PrintTo(const dialogs_of& d, std::ostream* os) { *os << d.p->name; }

const dialogs_of kDialogsOf[] = {
    {&kVeltris,
     {"veltris", "tmd_merge", "qcs_plot", "qcc_plot_veltris"},
     {{{"veltris", 106}, "a Q file's data type, asked as the file is read"}}},
    {&kKaspero,
     {"front_end", "qcc_plot"},
     {{{"front_end", 110}, "New on data whose line azimuth needs a word"},
      {{"front_end", 111}, "New on data read at several base frequencies"}}},
    {&kQuola, {"quola"}, {}},
    {&kMirso, {"mirso"}, {}},
    {&kPantero, {"pantero"}, {{{"pantero", 107}, "a model file that holds both resistivity and IP"}}},
    {&kLumdra, {"lumdra"}, {}},
};

class DialogsWalked : public ::testing::TestWithParam<dialogs_of> {};

TEST_P(DialogsWalked, AreEveryDialogTheProgramRegisters) {
    const dialogs_of& d = GetParam();
    std::set<std::pair<std::string, int>> met;
    for (const auto& at : kDialogsAt) {
        if (at.p != d.p) continue;
        for (const auto& c : commands_of(at)) {
            run_of run(*d.p);
            std::size_t from = 0;
            script s;
            s << (at.start ? at.start : d.p->start);
            s.then([&from] { from = kit::script::records().size(); });
            s << at.prefix << c.give << "dismiss cancel\n";
            run.go(s);
            const auto& all = kit::script::records();
            for (std::size_t i = from; i < all.size(); ++i)
                if (all[i].kind == "dialog" || all[i].kind == "modeless") met.insert({all[i].owner, all[i].id});
        }
    }
    for (const kit::dialog_template* t : kit::registered_dialogs()) {
        // A template with no way out is a page or a row of another.
        if (!d.owners.count(t->owner) || (!t->default_button && !t->cancel_button && !t->close_exit)) continue;
        const std::pair<std::string, int> key{t->owner, t->id};
        if (d.elsewhere.count(key)) continue;
        EXPECT_TRUE(met.count(key)) << t->owner << " " << t->id << " \"" << t->caption
                                    << "\" is opened by no command of the menus and tool windows walked";
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, DialogsWalked, ::testing::ValuesIn(kDialogsOf),
                         [](const ::testing::TestParamInfo<dialogs_of>& i) { return std::string(i.param.p->name); });


// ---- the script line the sweep answers with --------------------------------

// `dismiss` turns down whatever comes until the program waits: each box by
// the answer its buttons give, each selector, each modal dialog by its
// Cancel or its close exit, and once each modeless dialog the program
// shows after the line is reached (not one on show before it, the window a
// command was given in). At a wait with nothing left to turn down it is
// used up, and the next line is the program's.
TEST(HeadlessDismiss, TurnsDownWhatComesUntilTheProgramWaits) {
    using K = kit::control_kind;
    static const bool registered = [] {
        kit::register_dialog(kit::dlg("held_work_test", 901, "With Cancel", 100, 40,
                                      {kit::ctl(1, K::default_button, "OK", 5, 20, 40, 14),
                                       kit::ctl(2, K::push_button, "Cancel", 50, 20, 40, 14)},
                                      1, 2));
        auto frame_only = kit::dlg("held_work_test", 902, "Frame only", 100, 40,
                                   {kit::ctl(1, K::default_button, "OK", 5, 20, 40, 14)}, 1, 0);
        frame_only.close_exit = 3;
        kit::register_dialog(frame_only);
        kit::register_dialog(kit::dlg("held_work_test", 903, "On show before", 100, 40,
                                      {kit::ctl(2, K::push_button, "Cancel", 50, 20, 40, 14)}, 0, 2));
        return true;
    }();
    ASSERT_TRUE(registered);
    const struct {
        int buttons, cancel, close;
    } boxes[] = {{kit::box_ok, kit::answer_ok, kit::answer_ok},
                 {kit::box_ok_cancel, kit::answer_cancel, kit::answer_cancel},
                 {kit::box_yes_no, kit::answer_no, kit::answer_cancel},
                 {kit::box_yes_no_cancel, kit::answer_cancel, kit::answer_cancel}};
    for (const int how : {kit::script::dismiss_cancel, kit::script::dismiss_close}) {
        SCOPED_TRACE(how);
        const bool cancel = how == kit::script::dismiss_cancel;
        kit::script::reset();
        kit::script::menu(40001);
        kit::script::dismiss(how);
        kit::script::menu(40002);
        kit::WInitialise("");
        kit::WindowOpen(7, -1, -1, 400, 300, 0, "dismiss");
        // A modeless dialog on show when the line is reached stays.
        kit::WDialogLoad("held_work_test", 903);
        kit::WDialogShow(-1, -1, 0, kit::show_modeless);
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        EXPECT_EQ(msg.VALUE1, 40001);
        for (const auto& b : boxes) {
            kit::WMessageBox(b.buttons, kit::icon_question, 1, "A question?", "");
            EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), cancel ? b.cancel : b.close) << b.buttons;
        }
        std::string name = "proposed.ivx";
        kit::WSelectFile("Files|*.ivx|", kit::sel_prompt, name, "Choose");
        EXPECT_NE(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_ok);
        EXPECT_EQ(name, "proposed.ivx");
        for (const auto& [id, exit] : {std::pair{901, 2}, std::pair{902, 3}}) {
            kit::WDialogLoad("held_work_test", id);
            kit::WDialogShow(-1, -1, 0, kit::show_modal);
            EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), exit) << id;
            kit::WDialogUnload();
        }
        // One the program shows now is turned down once it waits: its
        // Cancel pressed, or its frame closed.
        kit::WDialogLoad("held_work_test", 901);
        kit::WDialogShow(-1, -1, 0, kit::show_modeless);
        kit::WMessage(type, msg);
        EXPECT_EQ(type, cancel ? kit::msg_button : kit::msg_close);
        EXPECT_EQ(msg.VALUE1, cancel ? 2 : 0);
        EXPECT_EQ(msg.WIN, 901);
        kit::WMessage(type, msg);
        EXPECT_EQ(type, kit::msg_menu);
        EXPECT_EQ(msg.VALUE1, 40002);
        EXPECT_EQ(kit::script::pending(), 0u);
    }
    kit::script::reset();
}

}  // namespace
