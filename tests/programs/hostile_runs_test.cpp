// Every program run as its own process, headless with the answers of a normal
// run, on inputs and disks as a careless or unlucky user gives them: an empty
// file, bytes that are no text, a file cut in half, a line of ten million
// characters, values that are no numbers, a folder where the file should be,
// no file, a folder whose name has blanks and quotes, a folder nothing can be
// written to, a full disk and a file-size limit. For each case the table says
// the exit status and what standard error must say; every case checks that
// the user's files are as they were (or kept beside a rewritten one), that
// results are replaced as a whole set or not at all, and that no temporary
// file is left behind. Then the model programs on values that cannot be a
// resistivity, and a result set a killed run left half replaced.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/interrupted_set.h"
#include "tests/common/unwritable_folder.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

fs::path example(const std::string& name) { return fs::path(TEM_SOURCE_DIR) / "examples" / name; }
fs::path fixture(const std::string& name) { return fs::path(TEM_TEST_DATA_DIR) / "programs" / name; }
std::string script_of(const std::string& name) { return read(example("scripts/" + name)); }

// The lines of a text and back.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

bool data_line(const std::string& l) {
    const auto i = l.find_first_not_of(' ');
    return i != std::string::npos && (std::isdigit(static_cast<unsigned char>(l[i])) != 0);
}

// Field k (0-based) of a comma-separated line replaced.
std::string with_field(const std::string& line, std::size_t k, const std::string& value) {
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string x; std::getline(in, x, ',');) f.push_back(x);
    if (k < f.size()) f[k] = value;
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
    return s;
}

// ---------------------------------------------------------------- programs

struct program {
    std::string name;
    // Input files and where they come from; the first is the one each case spoils.
    std::vector<std::pair<std::string, fs::path>> inputs;
    std::function<std::vector<std::string>(const fs::path& dir)> args;
    std::string script;
    // What a run writes; bSet: the files are one result, replaced together.
    std::vector<std::string> results;
    bool bSet;
    // An input the run rewrites itself, "" for none, and the cases in which
    // its original must be kept beside it (base.$.ext): the rewrite cannot
    // carry all of it ("*": every rewrite keeps the first version).
    std::string rewritten;
    std::vector<std::string> keeps_original;
    // A file size at which some results fit and others do not (the log fits).
    rlim_t limit;
    // The input with values that are no numbers.
    std::function<std::string(const std::string&)> spoil_values;
    // Answers when earlier results lie in the folder (questions they raise).
    std::string script_with_earlier;
};

// A value of the middle data line made "NaN" and one of the next line
// "Inf" (field k, 0-based).
std::function<std::string(const std::string&)> nan_and_inf(std::size_t k) {
    return [k](const std::string& text) {
        auto lines = lines_of(text);
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (data_line(lines[i])) rows.push_back(i);
        if (rows.size() >= 2) {
            const std::size_t m = rows[rows.size() / 2];
            lines[m] = with_field(lines[m], k, "NaN");
            lines[m + 1] = with_field(lines[m + 1], k, "Inf");
        }
        return joined(lines);
    };
}

// The first sounding of the example alone, for the in-loop inversion: the
// table looks at files, not at the fit, and one sounding inverts quickly.
std::string first_sounding(const fs::path& p) {
    std::vector<std::string> keep;
    for (const auto& l : lines_of(read(p)))
        if (!data_line(l) || l.rfind("100,", 0) == 0) keep.push_back(l);
    return joined(keep);
}

const std::vector<program>& programs() {
    static const std::vector<program> table = [] {
        const std::string avg = "line10_inloop.avg", ivx = "line10_inloop.ivx", m1d = "line10_inloop.m1d";
        const auto path = [](const std::string& n) { return [n](const fs::path& d) { return std::vector<std::string>{(d / n).string()}; }; };
        std::vector<program> t;
        t.push_back({"veltris",
                     {{avg, example(avg)}, {"line10_inloop.mde", example("line10_inloop.mde")},
                      {"line10_inloop.stn", example("line10_inloop.stn")}},
                     path(avg), script_of("veltris-review.script"), {avg, "line10_inloop.mde"}, false, avg, {"*"},
                     3000, nan_and_inf(4), ""});
        t.push_back({"kaspero",
                     {{avg, example(avg)}, {"line10_inloop.mde", example("line10_inloop.mde")},
                      {"line10_inloop.stn", example("line10_inloop.stn")}},
                     path(avg), script_of("kaspero-new-invert.script"),
                     {ivx, m1d, "line10_inloop.obs", "line10_inloop.png"}, false, "", {}, 3000, nan_and_inf(4), ""});
        t.push_back({"braxenol", {{ivx, example(ivx)}}, path(ivx), "", {ivx, m1d, "line10_inloop.obs"}, true, ivx,
                     {"huge_line", "nan_inf"}, 4000, nan_and_inf(8), "dialog 101 exit 1002\n"});
        t.push_back({"quola", {{"line10_inloop_model.in", example("line10_inloop_model.in")}},
                     [](const fs::path&) { return std::vector<std::string>{}; },
                     "menu 40005\nfile line10_inloop_model.in\nmenu 40009\n"
                     "dialog 101 exit 1041 1001=1 1002=1 1003=0 1004=0 1005=1\nidle\nmenu 40003\n",
                     {"line10_inloop_model.avg", "line10_inloop_model.ivx", "line10_inloop_modelT.csv",
                      "line10_inloop_modelVx.csv", "line10_inloop_modelVy.csv", "line10_inloop_modelVz.csv"},
                     true, "", {}, 5000,
                     [](const std::string& text) {
                         std::string s = std::regex_replace(text, std::regex(R"(LayerRES\(2\)=[^,]*)"), "LayerRES(2)=NaN");
                         return std::regex_replace(s, std::regex(R"(TxDX=[^,\n]*)"), "TxDX=Inf");
                     },
                     ""});
        t.push_back({"mirso", {{ivx, {}}, {m1d, {}}}, path(ivx), script_of("mirso-layered.script"),
                     {"line10_inloopL.ivx", "line10_inloopL.m1d", "line10_inloopL.obs"}, true, "", {}, 1000,
                     nan_and_inf(8), ""});
        t.push_back({"pantero",
                     {{m1d, fixture(m1d)}, {"line10_inloop.mde", example("line10_inloop.mde")},
                      {"line10_inloop.stn", example("line10_inloop.stn")}},
                     [m1d](const fs::path& d) {
                         return std::vector<std::string>{(d / m1d).string(), "CNTVAR=RES", "PLOT=png"};
                     },
                     "", {"line10_inloopR.png"}, false, "", {}, 10000, nan_and_inf(6), ""});
        t.push_back({"lumdra", {{m1d, fixture(m1d)}}, path(m1d), script_of("lumdra-slices.script"),
                     {"slice_40m.csv", "slice_140m.csv", "slice_300m.csv"}, false, "", {}, 150, nan_and_inf(6), ""});
        return t;
    }();
    return table;
}

const program& program_named(const std::string& name) {
    for (const auto& p : programs())
        if (p.name == name) return p;
    throw std::runtime_error("no program " + name);
}

// ---------------------------------------------------------------- running

struct run_result {
    int status = -1;  // the exit status; 128 + the signal when one ended it
    std::string err;  // standard error
};

// Runs argv in folder cwd with the script (none when empty), standard error
// through a pipe (a file-size limit does not cut it short) and, when limit
// is given, file sizes limited as on a full disk (bFull) or by a limit that
// signals.
run_result run(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& script_file,
               rlim_t limit, bool bFull) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("TEM_KIT_RECORD");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (script_file.empty())
            ::unsetenv("TEM_KIT_SCRIPT");
        else
            ::setenv("TEM_KIT_SCRIPT", script_file.c_str(), 1);
        if (limit > 0) common_test::limit_file_size(limit, bFull);
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    run_result r;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid)
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

// Every file of a folder with its content, hidden ones included.
std::map<std::string, std::string> snapshot(const fs::path& d) {
    std::map<std::string, std::string> m;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(d, ec))
        m[e.path().filename().string()] = fs::is_directory(e.path()) ? std::string("<folder>") : read(e.path());
    return m;
}

bool log_file(const std::string& n) {
    return n.ends_with(".log") || n.ends_with(".err");
}

// What a program of the suite leaves while it writes: its own temporary
// files, the old files and set lists of a set being replaced, and the
// kit's temporary pictures.
bool scratch(const std::string& n) {
    static const std::regex ours(R"(\..+\.(tmp|old)[0-9]+_[0-9]+|\..+\.set[0-9]+|\..+\.[A-Za-z0-9]{6})");
    return std::regex_match(n, ours);
}

// ---------------------------------------------------------------- cases

enum class spoil { none, empty, binary, truncated, huge_line, values, folder, missing };
enum class disk { fine, read_only, full, size_limit };

struct case_kind {
    const char* name;
    spoil input;
    disk where;
    bool odd_path;
};

const std::vector<case_kind>& cases() {
    static const std::vector<case_kind> c{
        {"empty", spoil::empty, disk::fine, false},
        {"binary", spoil::binary, disk::fine, false},
        {"truncated", spoil::truncated, disk::fine, false},
        {"huge_line", spoil::huge_line, disk::fine, false},
        {"nan_inf", spoil::values, disk::fine, false},
        {"folder_for_file", spoil::folder, disk::fine, false},
        {"missing", spoil::missing, disk::fine, false},
        {"blanks_and_quotes", spoil::none, disk::fine, true},
        {"read_only_folder", spoil::none, disk::read_only, false},
        {"full_disk", spoil::none, disk::full, false},
        {"file_size_limit", spoil::none, disk::size_limit, false},
    };
    return c;
}

const case_kind& case_named(const std::string& name) {
    for (const auto& c : cases())
        if (c.name == name) return c;
    throw std::runtime_error("no case " + name);
}

// What a case must give: the exit status, a text standard error holds (""
// for a run that must say nothing there), and whether the results are
// written.
struct outcome {
    const char* program;
    const char* kase;
    int status;
    const char* says;
    bool writes;
};

// clang-format off
const std::vector<outcome> kOutcomes{
    // program     case                 status  standard error says                                        results
    {"veltris",  "empty",               2, "Data entry from line10_inloop.avg aborted.",                     false},
    {"veltris",  "binary",              2, "Data entry from line10_inloop.avg aborted.",                     false},
    {"veltris",  "truncated",           2, "There are no repeat data to be averaged.",                       true},
    {"veltris",  "huge_line",           2, "There are no repeat data to be averaged.",                       true},
    {"veltris",  "nan_inf",             0, "ERROR reading real*4 dBdt.Mag value from NaN",                   true},
    {"veltris",  "folder_for_file",     1, "(a folder, not a file)",                                         false},
    {"veltris",  "missing",             1, "(not found)",                                                    false},
    {"veltris",  "blanks_and_quotes",   0, "",                                                                true},
    {"veltris",  "read_only_folder",    1, "not written:",                                                   false},
    {"veltris",  "full_disk",           1, "not written:",                                                   false},
    {"veltris",  "file_size_limit",     1, "not written:",                                                   false},

    {"kaspero",  "empty",               1, "AVG_Count.WARNING: found no TEM data",                           false},
    {"kaspero",  "binary",              1, "AVG_Count.WARNING: found no TEM data",                           false},
    {"kaspero",  "truncated",           0, "",                                                                true},
    {"kaspero",  "huge_line",           0, "",                                                                true},
    {"kaspero",  "nan_inf",             0, "ERROR reading real*4 dBdt.Mag value from NaN",                   true},
    {"kaspero",  "folder_for_file",     1, "(a folder, not a file)",                                         false},
    {"kaspero",  "missing",             1, "(not found)",                                                    false},
    {"kaspero",  "blanks_and_quotes",   0, "",                                                                true},
    {"kaspero",  "read_only_folder",    1, "not written:",                                                   false},
    {"kaspero",  "full_disk",           1, "not written:",                                                   false},
    {"kaspero",  "file_size_limit",     1, "not written:",                                                   false},

    {"braxenol", "empty",               1, "Unexpected end-of-file.",                                        false},
    {"braxenol", "binary",              1, "Unexpected end-of-file.",                                        false},
    {"braxenol", "truncated",           0, "",                                                                true},
    {"braxenol", "huge_line",           0, "",                                                                true},
    {"braxenol", "nan_inf",             0, "ERROR reading real*4 TEMobs value from NaN",                     true},
    {"braxenol", "folder_for_file",     1, "(a folder, not a file)",                                         false},
    {"braxenol", "missing",             1, "(not found)",                                                    false},
    {"braxenol", "blanks_and_quotes",   0, "",                                                                true},
    {"braxenol", "read_only_folder",    1, "not written:",                                                   false},
    {"braxenol", "full_disk",           1, "not written:",                                                   false},
    {"braxenol", "file_size_limit",     1, "not written:",                                                   false},

    {"quola",    "empty",               2, "is not a QUOLA model file",                                      false},
    {"quola",    "binary",              2, "is not a QUOLA model file",                                      false},
    {"quola",    "truncated",           2, "Read ERROR on line:",                                            false},
    {"quola",    "huge_line",           2, "Read ERROR on line:",                                            false},
    {"quola",    "nan_inf",             2, "Read ERROR on line:\n    LayerRES(2)=NaN",                       false},
    {"quola",    "folder_for_file",     2, "is a folder, not a file",                                        false},
    {"quola",    "missing",             2, "file does not exist",                                            false},
    {"quola",    "blanks_and_quotes",   0, "",                                                                true},
    {"quola",    "read_only_folder",    1, "not written:",                                                   false},
    {"quola",    "full_disk",           1, "not written:",                                                   false},
    {"quola",    "file_size_limit",     1, "not written:",                                                   false},

    {"mirso",    "empty",               1, "Unexpected end-of-file.",                                        false},
    {"mirso",    "binary",              1, "Unexpected end-of-file.",                                        false},
    {"mirso",    "truncated",           0, "",                                                                true},
    {"mirso",    "huge_line",           1, "ERROR while reading *.ivx file namelist block near line:",       false},
    {"mirso",    "nan_inf",             0, "ERROR reading real*4 TEMobs value from NaN",                     true},
    {"mirso",    "folder_for_file",     1, "(a folder, not a file)",                                         false},
    {"mirso",    "missing",             1, "(not found)",                                                    false},
    {"mirso",    "blanks_and_quotes",   0, "",                                                                true},
    {"mirso",    "read_only_folder",    1, "not written:",                                                   false},
    {"mirso",    "full_disk",           1, "not written:",                                                   false},
    {"mirso",    "file_size_limit",     1, "not written:",                                                   false},

    {"pantero",  "empty",               1, "At least 2 stations are required.",                              false},
    {"pantero",  "binary",              1, "ERROR reading real*8",                                           false},
    // A row cut short, or one far longer than the labels, is no row of the
    // table: left out and named.
    {"pantero",  "truncated",           0, "fields where its labels give 12; it is left out",                true},
    {"pantero",  "huge_line",           0, "has more than 16 fields where its labels give 12",               true},
    {"pantero",  "nan_inf",             0, "cannot be a resistivity",                                        true},
    {"pantero",  "folder_for_file",     1, "(a folder, not a file)",                                         false},
    {"pantero",  "missing",             1, "(not found)",                                                    false},
    {"pantero",  "blanks_and_quotes",   0, "",                                                                true},
    {"pantero",  "read_only_folder",    1, "not written:",                                                   false},
    {"pantero",  "full_disk",           1, "not written:",                                                   false},
    {"pantero",  "file_size_limit",     1, "not written:",                                                   false},

    {"lumdra",   "empty",               2, "ERROR: No valid data found.",                                    false},
    {"lumdra",   "binary",              2, "problems reading",                                               false},
    {"lumdra",   "truncated",           0, "(station 200.00) has 3 fields where its labels give 12",         true},
    {"lumdra",   "huge_line",           0, "has more than 16 fields where its labels give 12",               true},
    {"lumdra",   "nan_inf",             0, "left out",                                                       true},
    // Lumdra's cancelled selector goes back to the menu, whose slice
    // commands are greyed without a model: the script's slices are refused.
    {"lumdra",   "folder_for_file",     2, "(a folder, not a file)",                                         false},
    {"lumdra",   "missing",             2, "(not found)",                                                    false},
    {"lumdra",   "blanks_and_quotes",   0, "",                                                                true},
    {"lumdra",   "read_only_folder",    1, "not written:",                                                   false},
    {"lumdra",   "full_disk",           1, "not written:",                                                   false},
    {"lumdra",   "file_size_limit",     1, "not written:",                                                   false},
};
// clang-format on

// How gtest shows a case (instead of its bytes).
void PrintTo(const outcome& o, std::ostream* os) { *os << o.program << " " << o.kase; }

class HostileRun : public ::testing::TestWithParam<outcome> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "hostile_run.XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        // Qt's note about a missing runtime folder is no message of ours.
        fs::create_directory(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    }
    void TearDown() override {
        if (locked_) common_test::lock_folder(dir_, false);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_, dir_;
    bool locked_ = false;
};

// The input spoilt as the case says.
void spoil_input(const program& p, const case_kind& c, const fs::path& file) {
    const std::string text = read(file);
    switch (c.input) {
    case spoil::none: break;
    case spoil::empty: write(file, ""); break;
    case spoil::binary: {
        std::string bytes(3000, '\0');
        uint32_t x = 12345;
        for (char& b : bytes) b = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
        write(file, bytes);
        break;
    }
    case spoil::truncated: write(file, text.substr(0, text.size() / 2)); break;
    case spoil::huge_line: {
        auto lines = lines_of(text);
        std::string huge;
        huge.reserve(10000000);
        for (int i = 0; i < 5000000; ++i) huge += i ? ",1" : "1";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2), huge);
        write(file, joined(lines));
        break;
    }
    case spoil::values: write(file, p.spoil_values(text)); break;
    case spoil::folder:
        fs::remove(file);
        fs::create_directory(file);
        break;
    case spoil::missing: fs::remove(file); break;
    }
}

TEST_P(HostileRun, Case) {
    const outcome& o = GetParam();
    const program& p = program_named(o.program);
    const case_kind& c = case_named(o.kase);
    dir_ = root_ / (c.odd_path ? "survey 'A' & \"B\" line" : "work");
    fs::create_directory(dir_);
    for (const auto& [name, from] : p.inputs) {
        if (!from.empty()) fs::copy_file(from, dir_ / name);
        else if (name.ends_with(".ivx")) write(dir_ / name, first_sounding(example(name)));
        else write(dir_ / name, first_sounding(fixture(name)));
    }
    const fs::path main = dir_ / p.inputs.front().first;
    spoil_input(p, c, main);
    // Where writing fails, earlier results lie beside the inputs: they must
    // come out whole, not mixed with new ones.
    const bool bEarlier = c.where != disk::fine && p.name != "veltris" && p.name != "kaspero";
    if (bEarlier)
        for (const auto& r : p.results)
            if (r != p.rewritten && !fs::exists(dir_ / r)) write(dir_ / r, "an earlier " + r + "\n");
    const auto before = snapshot(dir_);

    std::string script = p.script;
    if (bEarlier) script = p.script_with_earlier + script;
    const fs::path script_file = script.empty() ? fs::path() : root_ / "answers.kit";
    if (!script.empty()) write(script_file, script);
    std::vector<std::string> argv{std::string(TEM_BINARY_DIR) + "/programs/" + p.name};
    for (const auto& a : p.args(dir_)) argv.push_back(a);
    if (c.where == disk::read_only) {
        ASSERT_TRUE(common_test::lock_folder(dir_, true)) << "the folder cannot be made read-only";
        locked_ = true;
    }
    const rlim_t limit = c.where == disk::full || c.where == disk::size_limit ? p.limit : 0;
    const run_result r = run(argv, dir_, script_file, limit, c.where == disk::full);
    if (locked_) locked_ = !common_test::lock_folder(dir_, false);
    const auto after = snapshot(dir_);

    std::ostringstream trail;
    trail << "standard error:\n" << r.err << "\nfolder after the run:";
    for (const auto& [n, t] : after) trail << " " << n;
    const std::string why = trail.str();

    // The exit status, and what the run says.
    EXPECT_EQ(r.status, o.status) << why;
    if (*o.says) {
        EXPECT_NE(r.err.find(o.says), std::string::npos) << why;
    } else {
        EXPECT_EQ(r.err, "") << why;
    }
    // No temporary file.
    for (const auto& [n, t] : after) EXPECT_FALSE(scratch(n)) << n << "\n" << why;
    // The user's files as they were: the inputs, and earlier results where
    // the run wrote none. An input the run rewrites keeps its original
    // beside it where the case says so.
    const auto& keeps = p.keeps_original;
    const bool bKeep = std::find(keeps.begin(), keeps.end(), "*") != keeps.end() ||
                       std::find(keeps.begin(), keeps.end(), c.name) != keeps.end();
    for (const auto& [n, t] : before) {
        if (log_file(n)) continue;
        ASSERT_TRUE(after.count(n)) << n << " is gone\n" << why;
        if (n == p.rewritten && o.writes && after.at(n) != t) {
            bool kept = false;
            for (const auto& [m, u] : after) kept = kept || (m.find(".$") != std::string::npos && u == t);
            EXPECT_EQ(kept, bKeep) << n << (bKeep ? " rewritten without its original kept" : " kept needlessly")
                                   << "\n" << why;
            continue;
        }
        const bool bResult = std::find(p.results.begin(), p.results.end(), n) != p.results.end();
        if (bResult && o.writes) continue;
        EXPECT_EQ(after.at(n), t) << n << " changed\n" << why;
    }
    // Results: all written or, where the run failed, all as they were.
    int written = 0;
    for (const auto& n : p.results) {
        const bool bNew = after.count(n) && after.at(n) != "<folder>" && (!before.count(n) || before.at(n) != after.at(n));
        written += bNew ? 1 : 0;
    }
    if (o.writes) {
        EXPECT_EQ(written, static_cast<int>(p.results.size())) << why;
    } else if (p.bSet || c.where != disk::fine) {
        EXPECT_EQ(written, 0) << "a mixed result set\n" << why;
    }
}

std::string case_name(const ::testing::TestParamInfo<outcome>& info) {
    return std::string(info.param.program) + "_" + info.param.kase;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, HostileRun, ::testing::ValuesIn(kOutcomes), case_name);

// ---------------------------------------------------------------- models

// The model file with the resistivity of the row-th row (0-based) of
// station 200 replaced.
std::string with_resistivity(const std::string& text, std::size_t row, const std::string& value) {
    auto lines = lines_of(text);
    std::size_t seen = 0;
    for (auto& l : lines) {
        if (l.rfind("200,", 0) != 0) continue;
        if (seen++ == row) l = with_field(l, 6, value);
    }
    return joined(lines);
}

// A run of a model program in a fresh folder holding the model text.
class ModelRun : public HostileRun {
protected:
    run_result model_run(const std::string& prog, const std::string& sub, const std::string& model,
                         const std::string& script = {}) {
        const fs::path d = root_ / sub;
        fs::create_directory(d);
        for (const char* f : {"line10_inloop.mde", "line10_inloop.stn"}) fs::copy_file(example(f), d / f);
        write(d / "line10_inloop.m1d", model);
        fs::path script_file;
        if (!script.empty()) write(script_file = root_ / (sub + ".kit"), script);
        std::vector<std::string> argv{std::string(TEM_BINARY_DIR) + "/programs/" + prog, (d / "line10_inloop.m1d").string()};
        if (prog == "pantero") argv.insert(argv.end(), {"CNTVAR=RES", "PLOT=png"});
        return run(argv, d, script_file, 0, false);
    }
};

// Pixels in which two pictures differ.
int differing_pixels(const fs::path& a, const fs::path& b) {
    QImage x, y;
    if (!x.load(QString::fromStdString(a.string())) || !y.load(QString::fromStdString(b.string())) ||
        x.size() != y.size())
        return -1;
    int n = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) n += x.pixel(i, j) != y.pixel(i, j) ? 1 : 0;
    return n;
}

const std::vector<std::string> kNoResistivity{"-5", "0", "Inf", "-Infinity", "NaN"};

// A value that cannot be a resistivity, at a station's surface or deeper:
// the section shows it as it shows a missing value ("*"), says where it
// is, and the rest of the section is drawn as in the clean model.
TEST_F(ModelRun, PanteroLeavesANodeThatIsNoResistivityBlank) {
    const std::string clean = read(fixture("line10_inloop.m1d"));
    ASSERT_EQ(model_run("pantero", "clean", clean).status, 0);
    const fs::path clean_png = root_ / "clean" / "line10_inloopR.png";
    for (std::size_t row : {0u, 4u}) {
        const std::string sub = "star" + std::to_string(row);
        ASSERT_EQ(model_run("pantero", sub, with_resistivity(clean, row, "*")).status, 0);
        const fs::path star_png = root_ / sub / "line10_inloopR.png";
        // A missing node changes the colours around it, not the section (the
        // surface row repeats the top layer's value: nothing changes there).
        const int changed = differing_pixels(clean_png, star_png);
        if (row != 0) {
            EXPECT_GT(changed, 0);
        }
        EXPECT_GE(changed, 0);
        EXPECT_LT(changed, 974 * 827 / 100);
        for (const auto& v : kNoResistivity) {
            SCOPED_TRACE("row " + std::to_string(row) + " of station 200: " + v);
            const std::string bad = "bad" + std::to_string(row) + v;
            const run_result r = model_run("pantero", bad, with_resistivity(clean, row, v));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find("cannot be a resistivity"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("The first is at station 200, elevation"), std::string::npos) << r.err;
            EXPECT_EQ(differing_pixels(star_png, root_ / bad / "line10_inloopR.png"), 0);
        }
    }
}

// Slices: a row below a station's surface that holds no resistivity is left
// out as a missing node (the slices as without that row); at the surface,
// from which every depth of the station is measured, the whole station is
// left out rather than sliced from the next layer. Either is said.
TEST_F(ModelRun, LumdraLeavesOutRowsAndStationsThatHoldNoResistivity) {
    const std::string slice = "idle\nmenu 40002\ndialog 102 exit 1079 1003=40\nfile slice.csv\nidle\nkey escape\nbox yes\n";
    const std::string clean = read(fixture("line10_inloop.m1d"));
    // The slices with the row taken out of the file.
    auto lines = lines_of(clean);
    std::size_t seen = 0;
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.rfind("200,", 0) == 0 && seen++ == 4;
                }),
                lines.end());
    ASSERT_EQ(model_run("lumdra", "without", joined(lines), slice).status, 0);
    const std::string without = read(root_ / "without" / "slice.csv");
    ASSERT_EQ(model_run("lumdra", "clean", clean, slice).status, 0);
    std::vector<std::string> others;
    for (const auto& l : lines_of(read(root_ / "clean" / "slice.csv")))
        if (l.find(",200,") == std::string::npos) others.push_back(l);
    for (const auto& v : kNoResistivity) {
        for (std::size_t row : {0u, 4u}) {
            SCOPED_TRACE("row " + std::to_string(row) + " of station 200: " + v);
            const std::string sub = "bad" + std::to_string(row) + v;
            const run_result r = model_run("lumdra", sub, with_resistivity(clean, row, v), slice);
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string got = read(root_ / sub / "slice.csv");
            if (row == 0) {
                EXPECT_NE(r.err.find("WARNING: station 200.00 of line10_inloop.m1d is left out of the slices:"),
                          std::string::npos)
                    << r.err;
                EXPECT_EQ(lines_of(got), others);
            } else {
                EXPECT_NE(r.err.find("(station 200.00) has no valid resistivity"), std::string::npos) << r.err;
                EXPECT_EQ(got, without);
            }
        }
    }
}

// A run killed between the renames of its result set leaves new and old
// files mixed, and a killed writer its temporary file. The next program
// that reads the set finishes it first, and says so; the temporary file of
// a result goes when the result is written again.
TEST_F(ModelRun, AResultSetCutShortIsFinishedBeforeItIsRead) {
    const fs::path d = root_ / "cut";
    fs::create_directory(d);
    for (const char* f : {"line10_inloop.mde", "line10_inloop.stn"}) fs::copy_file(example(f), d / f);
    const std::string model = read(fixture("line10_inloop.m1d"));
    // The earlier set: one station only, no section can be drawn of it.
    write(d / "line10_inloop.ivx", "an earlier control file\n");
    write(d / "line10_inloop.m1d", first_sounding(fixture("line10_inloop.m1d")));
    write(d / "line10_inloop.obs", "an earlier obs file\n");
    ASSERT_TRUE(common_test::interrupted_set({{(d / "line10_inloop.ivx").string(), read(example("line10_inloop.ivx"))},
                                              {(d / "line10_inloop.m1d").string(), model},
                                              {(d / "line10_inloop.obs").string(), "a new obs file\n"}},
                                             0));
    // And a picture whose writer was killed.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    write(d / (".line10_inloopR.png.tmp" + std::to_string(ended) + "_4"), "half a picture");

    std::vector<std::string> argv{std::string(TEM_BINARY_DIR) + "/programs/pantero", (d / "line10_inloop.m1d").string(),
                                  "CNTVAR=RES", "PLOT=png"};
    const run_result r = run(argv, d, {}, 0, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Finished replacing line10_inloop.m1d, line10_inloop.obs"), std::string::npos) << r.err;
    EXPECT_EQ(read(d / "line10_inloop.m1d"), model);
    EXPECT_EQ(read(d / "line10_inloop.obs"), "a new obs file\n");
    EXPECT_TRUE(fs::exists(d / "line10_inloopR.png"));
    for (const auto& [n, t] : snapshot(d)) EXPECT_FALSE(scratch(n)) << n;
}

// The number of a killed writer is handed out again (after a reboot or a
// long time): the list of its set, which names the writer by number, start
// and boot, is not taken for that of the process that has the number now.
// Pantero finishes the set before it reads it, and says so.
TEST_F(ModelRun, ASetWhoseWritersNumberIsTakenIsFinishedBeforeItIsRead) {
    const fs::path d = root_ / "reused";
    fs::create_directory(d);
    for (const char* f : {"line10_inloop.mde", "line10_inloop.stn"}) fs::copy_file(example(f), d / f);
    const std::string model = read(fixture("line10_inloop.m1d"));
    write(d / "line10_inloop.ivx", "an earlier control file\n");
    write(d / "line10_inloop.m1d", first_sounding(fixture("line10_inloop.m1d")));
    // A writer is told from a namesake by the clock tick (a hundredth of a
    // second) its process started in: one forked in the tick this process
    // started in would be this process to the tidy, and its set left alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t writer = common_test::paused_set(
        {{(d / "line10_inloop.ivx").string(), read(example("line10_inloop.ivx"))}, {(d / "line10_inloop.m1d").string(), model}},
        0);
    ASSERT_GT(writer, 0);
    ::kill(writer, SIGKILL);
    common_test::reap(writer);
    // This test process runs, and started before the writer.
    common_test::renumber_scratch(d, writer, static_cast<long>(::getpid()));
    std::vector<std::string> argv{std::string(TEM_BINARY_DIR) + "/programs/pantero", (d / "line10_inloop.m1d").string(),
                                  "CNTVAR=RES", "PLOT=png"};
    const run_result r = run(argv, d, {}, 0, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Finished replacing line10_inloop.m1d"), std::string::npos) << r.err;
    EXPECT_EQ(read(d / "line10_inloop.m1d"), model);
    for (const auto& [n, t] : snapshot(d)) EXPECT_FALSE(scratch(n)) << n;
}

}  // namespace
