// Every program that reads a line of soundings, fed the same line in the
// orders a user's files come in: ascending, from the other end, shuffled,
// and with a station given again at another place. Each order gives the
// same results (up to the order of rows); the repeat is either drawn where
// it stands or named. A row per program and file kind, with a small
// fixture; the variants are made from it by moving whole soundings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/programs/program_files.h"

namespace fs = std::filesystem;
using program_files::read;

namespace {

const fs::path kData = fs::path(TEM_TEST_DATA_DIR);
const fs::path kExamples = fs::path(TEM_SOURCE_DIR) / "examples";
const std::string kBin = std::string(TEM_BINARY_DIR) + "/programs/";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string l;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(l);
            l.clear();
        } else if (c != '\r') {
            l += c;
        }
    }
    if (!l.empty()) out.push_back(l);
    return out;
}

// Fields of a row split at commas and blanks, each with the separators
// after it, so that a row is put together again as it was.
std::vector<std::pair<std::string, std::string>> fields(const std::string& row) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = row.find_first_not_of(" \t,");
    const std::string lead = row.substr(0, std::min(i, row.size()));
    while (i < row.size()) {
        const std::size_t e = std::min(row.find_first_of(" \t,", i), row.size());
        const std::size_t n = std::min(row.find_first_not_of(" \t,", e), row.size());
        out.push_back({row.substr(i, e - i), row.substr(e, n - e)});
        i = n;
    }
    if (!out.empty()) out.front().first = lead + out.front().first;
    return out;
}

std::optional<double> number(const std::string& s) {
    const std::string t = s.substr(s.find_first_not_of(' ') == std::string::npos ? 0 : s.find_first_not_of(' '));
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == t.c_str() || *end != '\0') return std::nullopt;
    return v;
}

// A file of soundings: the lines before the first one, then the soundings.
struct line_file {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> soundings;
    std::string text() const {
        std::string t;
        for (const auto& l : head) t += l + "\n";
        for (const auto& s : soundings)
            for (const auto& l : s) t += l + "\n";
        return t;
    }
};

// Model tables: a sounding is a run of rows of one station (the first
// field); the rows before the first one whose first field is a number are
// the head.
line_file by_station(const std::string& text) {
    line_file f;
    std::optional<double> current;
    for (const std::string& l : lines(text)) {
        const auto fs_ = fields(l);
        const auto stn = fs_.empty() ? std::nullopt : number(fs_[0].first);
        if (f.soundings.empty() && !stn) {
            f.head.push_back(l);
            continue;
        }
        if (!stn) {
            f.soundings.back().push_back(l);
            continue;
        }
        if (!current || *current != *stn) f.soundings.emplace_back();
        current = stn;
        f.soundings.back().push_back(l);
    }
    return f;
}

// Data files of transients: a sounding is a block from its first record.
line_file by_block(const std::string& text, const std::string& first_record) {
    line_file f;
    for (const std::string& l : lines(text)) {
        if (l.rfind(first_record, 0) == 0) f.soundings.emplace_back();
        (f.soundings.empty() ? f.head : f.soundings.back()).push_back(l);
    }
    return f;
}

// The sounding's rows with field k (the easting) moved by 1000.
std::vector<std::string> moved(const std::vector<std::string>& sounding, std::size_t k) {
    std::vector<std::string> out;
    for (const std::string& l : sounding) {
        auto fs_ = fields(l);
        if (fs_.size() <= k || !number(fs_[k].first)) {
            out.push_back(l);
            continue;
        }
        fs_[k].first = std::to_string(static_cast<long long>(*number(fs_[k].first) + 1000.0));
        std::string r;
        for (const auto& [v, sep] : fs_) r += v + sep;
        out.push_back(r);
    }
    return out;
}

enum class order { ascending, descending, shuffled, repeated_next, repeated_later };
const std::map<order, std::string> kOrderName = {{order::ascending, "ascending"},
                                                 {order::descending, "descending"},
                                                 {order::shuffled, "shuffled"},
                                                 {order::repeated_next, "repeated next to itself"},
                                                 {order::repeated_later, "repeated later"}};

line_file reordered(line_file f, order o, std::size_t east) {
    auto& s = f.soundings;
    switch (o) {
    case order::ascending: break;
    case order::descending: std::reverse(s.begin(), s.end()); break;
    case order::shuffled:  // 200, 100, 300, ...: the second first
        std::swap(s[0], s[1]);
        break;
    case order::repeated_next: s.insert(s.begin() + 2, moved(s[1], east)); break;
    case order::repeated_later: s.push_back(moved(s[1], east)); break;
    }
    return f;
}

// What a repeated station gives.
enum class repeat {
    none,          // the row has no such variant
    drawn,         // another sounding where it stands: an output row at the moved easting
    left_out,      // the results of the line without it, and a message naming it
    refused,       // the file is not taken, with a message naming the station
};

struct sweep_row {
    std::string name;
    std::vector<std::pair<fs::path, std::string>> files;  // copied in: source, name
    std::string reordered;                                 // the file whose soundings move
    std::function<line_file(const std::string&)> split;
    std::size_t east;                                      // field of the easting
    std::function<int(const fs::path&)> run;
    std::vector<std::string> outputs;                      // compared; .grd, .png bytes, others as sorted lines
    repeat rep = repeat::none;
    std::string named = {};                                // the repeat's message, in err
    std::string err = "pantero.err";
    std::string moved_east = {};                           // drawn: the moved easting as the output writes it
    std::string disabled = {};                             // a fault in another program's folder
};

void PrintTo(const sweep_row& r, std::ostream* os) { *os << r.name; }

int pantero(const fs::path& d, const std::string& model, const std::string& plot) {
    return program_files::run_in("pantero", {model, "CNTVAR=RES", "PLOT=" + plot}, d);
}

int pantero_both(const fs::path& d, const std::string& model) {
    const int a = pantero(d, model, "surfer");
    const int b = pantero(d, model, "png");
    return a != 0 ? a : b;
}

int lumdra(const fs::path& d, const std::string& model) {
    const std::string script = "idle\nmenu 40002\ndialog 102 exit 1079 1003=5\nfile " + (d / "slice.csv").string() +
                               "\nidle\nmenu 40003\ndialog 103 exit 1079 1007=0 1008=10 1018=5\nfile " +
                               (d / "volume.csv").string() + "\nidle\nmenu 40011\n";
    return program_files::run_scripted({kBin + "lumdra", model}, script, d, d / "run.kit", d / "rec.txt");
}

const std::vector<std::string> kSurferSet = {"R.csv", "R.txt", "R.grd", "R.bln", "R.lvl", "R.png"};

std::vector<std::string> pantero_outputs(const std::string& stem) {
    std::vector<std::string> out;
    for (const auto& e : kSurferSet) out.push_back(stem + e);
    return out;
}

std::vector<sweep_row> rows() {
    const fs::path m1d = kData / "programs" / "line10_inloop.m1d";
    const fs::path sec = kData / "sections", sli = kData / "slicing";
    std::vector<sweep_row> r;
    r.push_back({"Pantero .m1d", {{m1d, "line.m1d"}}, "line.m1d", by_station, 3,
                 [](const fs::path& d) { return pantero_both(d, "line.m1d"); }, pantero_outputs("line"),
                 repeat::left_out, "at a station given before"});
    r.push_back({"Pantero .mod", {{m1d, "line.mod"}}, "line.mod", by_station, 3,
                 [](const fs::path& d) { return pantero_both(d, "line.mod"); }, pantero_outputs("line"),
                 repeat::left_out, "at a station given before"});
    r.push_back({"Pantero .mtm", {{sec / "grid3x4.mtm", "grid.mtm"}, {sec / "grid3x4.mtd", "grid.mtd"}}, "grid.mtm",
                 by_station, 1, [](const fs::path& d) { return pantero_both(d, "grid.mtm"); }, pantero_outputs("grid"),
                 repeat::refused, "Station 200.00 is given twice"});
    r.push_back({"Pantero .ipm",
                 {{sec / "mesh3x4.ipm", "mesh.ipm"}, {sec / "mesh3x4.IPD", "mesh.IPD"}, {sec / "mesh3x4.dsk", "mesh.dsk"}},
                 "mesh.ipm", by_station, 1, [](const fs::path& d) { return pantero_both(d, "mesh.ipm"); },
                 pantero_outputs("mesh"), repeat::refused, "Station 100.00 is given twice"});
    const std::vector<std::string> slices = {"slice.csv", "volume.csv"};
    r.push_back({"Lumdra .m1d", {{m1d, "line.m1d"}}, "line.m1d", by_station, 3,
                 [](const fs::path& d) { return lumdra(d, "line.m1d"); }, slices, repeat::drawn, "", "", "6100"});
    r.push_back({"Lumdra .mod", {{m1d, "line.mod"}}, "line.mod", by_station, 3,
                 [](const fs::path& d) { return lumdra(d, "line.mod"); }, slices, repeat::drawn, "", "", "6100"});
    r.push_back({"Lumdra .mtm", {{sli / "grid.mtm", "grid.mtm"}, {sli / "grid.mtd", "grid.mtd"}}, "grid.mtm",
                 by_station, 1, [](const fs::path& d) { return lumdra(d, "grid.mtm"); }, slices, repeat::left_out,
                 "at a station given before, left out of the slices", "lumdra.err"});
    r.push_back({"Lumdra .ipm", {{sli / "section.ipm", "section.ipm"}, {sli / "section.ipd", "section.ipd"}},
                 "section.ipm", by_station, 1, [](const fs::path& d) { return lumdra(d, "section.ipm"); }, slices,
                 repeat::left_out, "at a station given before, left out of the slices", "lumdra.err"});
    r.push_back({"Lumdra .csv", {{sli / "model.csv", "model.csv"}}, "model.csv", by_station, 2,
                 [](const fs::path& d) { return lumdra(d, "model.csv"); }, slices, repeat::drawn, "", "", "1150"});
    // The data file's soundings in another order: the same control file
    // (its table is written in station order).
    r.push_back({"Kaspero &New from .avg and .stn",
                 {{kExamples / "line10_inloop.avg", "line10_inloop.avg"},
                  {kExamples / "line10_inloop.mde", "line10_inloop.mde"},
                  {kExamples / "line10_inloop.stn", "line10_inloop.stn"}},
                 "line10_inloop.avg", [](const std::string& t) { return by_block(t, "$Vkr.AcqMethod"); }, 0,
                 [](const fs::path& d) {
                     return program_files::run_scripted(
                         {kBin + "kaspero", "line10_inloop.avg"},
                         "dialog 101 exit 1090\ndialog 108 exit 1090\nidle\nmenu 40005\n", d, d / "run.kit",
                         d / "rec.txt");
                 },
                 {"line10_inloop.ivx"}, repeat::none});
    // The soundings of a control file: the rows of its data table.
    const auto control_table = by_station;
    r.push_back({"Braxenol on a .ivx", {{kExamples / "line10_inloop.ivx", "line10_inloop.ivx"}}, "line10_inloop.ivx",
                 control_table, 1,
                 [](const fs::path& d) { return program_files::run_in("braxenol", {"line10_inloop.ivx"}, d); },
                 {"line10_inloop.m1d", "line10_inloop.obs"}, repeat::none});
    r.push_back({"Mirso on a .ivx and its smooth models", {{kExamples / "line10_inloop.ivx", "line10_inloop.ivx"}},
                 "line10_inloop.ivx", control_table, 1,
                 [](const fs::path& d) {
                     if (const int rc = program_files::run_in("braxenol", {"line10_inloop.ivx"}, d); rc != 0) return rc;
                     return program_files::run_scripted(
                         {kBin + "mirso", "line10_inloop.ivx"},
                         read(kExamples / "scripts" / "mirso-layered.script"), d, d / "run.kit", d / "rec.txt");
                 },
                 {"line10_inloopL.m1d", "line10_inloopL.obs"}, repeat::none});
    return r;
}

// An output as compared: binary grids and pictures byte for byte, text
// as its lines in sorted order, without the lines that date a run.
std::string compared(const fs::path& p) {
    const std::string t = read(p);
    const std::string ext = p.extension().string();
    if (ext == ".grd" || ext == ".png") return t;
    std::vector<std::string> ls;
    for (const auto& l : lines(t))
        if (l.find("Date:") == std::string::npos && l.find("Time:") == std::string::npos) ls.push_back(l);
    std::sort(ls.begin(), ls.end());
    std::string out;
    for (const auto& l : ls) out += l + "\n";
    return out;
}

class LineOrderSweep : public ::testing::TestWithParam<sweep_row> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "line_order.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The row's fixture in a folder of its own with its line in order o;
    // the run's status.
    int run_in_order(const sweep_row& row, order o, const fs::path& d) {
        fs::create_directories(d);
        for (const auto& [src, name] : row.files) fs::copy_file(src, d / name);
        const line_file f = reordered(row.split(read(d / row.reordered)), o, row.east);
        std::ofstream(d / row.reordered, std::ios::binary | std::ios::trunc) << f.text();
        return row.run(d);
    }
    fs::path dir_;
};

TEST_P(LineOrderSweep, SameResultsInEveryOrderAndTheRepeatDrawnOrNamed) {
    const sweep_row& row = GetParam();
    if (!row.disabled.empty()) GTEST_SKIP() << row.disabled;
    for (const auto& [src, name] : row.files) {
        if (name == row.reordered) {
            ASSERT_GE(row.split(read(src)).soundings.size(), 3u) << src;
        }
    }
    const fs::path base = dir_ / "ascending";
    ASSERT_EQ(run_in_order(row, order::ascending, base), 0);
    std::map<std::string, std::string> want;
    for (const auto& o : row.outputs) {
        ASSERT_TRUE(fs::exists(base / o)) << o;
        want[o] = compared(base / o);
        // A line's results hold rows (a grid's header alone would compare equal).
        EXPECT_GT(lines(want[o]).size(), 1u) << o;
    }
    for (order o : {order::descending, order::shuffled, order::repeated_next, order::repeated_later}) {
        const bool bRepeat = o == order::repeated_next || o == order::repeated_later;
        if (bRepeat && row.rep == repeat::none) continue;
        SCOPED_TRACE(kOrderName.at(o));
        const fs::path d = dir_ / std::to_string(static_cast<int>(o));
        const int rc = run_in_order(row, o, d);
        if (bRepeat && row.rep == repeat::refused) {
            EXPECT_NE(rc, 0);
            EXPECT_NE(read(d / row.err).find(row.named), std::string::npos) << read(d / row.err);
            continue;
        }
        EXPECT_EQ(rc, 0);
        if (bRepeat && row.rep == repeat::drawn) {
            // Every output holds the repeat where it stands, and what the
            // line gave before.
            for (const auto& name : row.outputs) {
                const std::string got = compared(d / name);
                EXPECT_NE(got.find(row.moved_east + ","), std::string::npos) << name << "\n" << got;
                for (const auto& l : lines(want[name])) EXPECT_NE(got.find(l + "\n"), std::string::npos) << name << ": " << l;
            }
            continue;
        }
        for (const auto& name : row.outputs) EXPECT_EQ(compared(d / name), want[name]) << name;
        if (bRepeat) {
            EXPECT_NE(read(d / row.err).find(row.named), std::string::npos) << read(d / row.err);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, LineOrderSweep, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<sweep_row>& i) {
                             std::string n;
                             for (char c : i.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c))) n += c;
                             return n;
                         });

}  // namespace
