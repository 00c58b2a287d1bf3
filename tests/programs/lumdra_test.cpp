// Lumdra run as its own process on the headless kit with scripted answers:
// the bundled example's model from Braxenol sliced at a depth and as a
// volume, several files chosen in the selector, Escape and close requests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string f; std::getline(in, f, sep);) out.push_back(f);
    return out;
}

int run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
        const std::string& script = {}) {
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path old = fs::current_path();
    fs::current_path(cwd);
    unsetenv("TEM_KIT_SCRIPT");
    if (!script.empty()) {
        std::ofstream(cwd / "run.kit") << script;
        setenv("TEM_KIT_SCRIPT", (cwd / "run.kit").c_str(), 1);
    }
    kit::IOsCommand(argv, kit::cmd_wait);
    unsetenv("TEM_KIT_SCRIPT");
    fs::current_path(old);
    return kit::last_command_status();
}

// The columns of a layered-model file as Lumdra takes them: station, then
// (elevation, resistivity) of each layer row, top first.
struct column {
    double east;
    std::vector<double> z, r;
};
std::map<double, column> columns_of(const fs::path& m1d) {
    std::map<double, column> out;
    const auto lines = split(read(m1d), '\n');
    const auto labels = split(lines.at(0), ',');
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < labels.size(); ++i) at[labels[i]] = i;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        if (lines[l].empty() || lines[l][0] == '"') continue;
        const auto f = split(lines[l], ',');
        column& c = out[std::stod(f.at(at.at("Station")))];
        c.east = std::stod(f.at(at.at("East")));
        c.z.push_back(std::stod(f.at(at.at("Zinv"))));
        c.r.push_back(std::stod(f.at(at.at("ResInv"))));
    }
    return out;
}

// Log-linear interpolation at a depth below the column's first row, the end
// values held beyond the rows.
double slice_at(const column& c, double depth) {
    const double z = c.z.front() - depth;
    if (z >= c.z.front()) return c.r.front();
    for (std::size_t i = 1; i < c.z.size(); ++i) {
        if (z >= c.z[i]) {
            const double t = (c.z[i - 1] - z) / (c.z[i - 1] - c.z[i]);
            return std::pow(10.0, (1 - t) * std::log10(c.r[i - 1]) + t * std::log10(c.r[i]));
        }
    }
    return c.r.back();
}

// Lumdra serves waiting messages with every line it logs, and drops a menu
// command that arrives meanwhile, as a user's click during a reading would
// be: the line after each step that logs waits until Lumdra is back in its
// menu loop.
const std::string kIdle = "idle\n";

class LumdraRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "lumdra_run.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void make_example_model() {
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", dir_ / "line10_inloop.ivx");
        ASSERT_EQ(run("braxenol", {(dir_ / "line10_inloop.ivx").string()}, dir_), 0);
        ASSERT_TRUE(fs::exists(dir_ / "line10_inloop.m1d"));
    }
    fs::path dir_;
};

TEST_F(LumdraRun, ExampleModelSlicedAtADepthAndAsAVolume) {
    make_example_model();
    const std::string d = dir_.string();
    const std::string script = kIdle +
        "menu 40002\n"
        "dialog 102 exit 1079 1003=60\n"
        "file " + d + "/slice.csv\n" + kIdle +
        "menu 40003\n"
        "dialog 103 exit 1079 1007=0 1008=100 1018=25\n"
        "file " + d + "/volume.csv\n" + kIdle +
        "key escape\n"
        "box no\n"
        "key escape\n"
        "box yes\n";
    EXPECT_EQ(run("lumdra", {"line10_inloop"}, dir_, script), 0);
    const auto model = columns_of(dir_ / "line10_inloop.m1d");
    ASSERT_EQ(model.size(), 3u);

    const auto rows = split(read(dir_ / "slice.csv"), '\n');
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "GridEast,GridNorth,Elevation,Depth,Station,Line,Res_Data,log10(Res_Data),IP_Data\r");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto f = split(rows[i], ',');
        ASSERT_EQ(f.size(), 9u) << rows[i];
        for (int k : {0, 1, 2, 3, 4, 6, 7, 8}) EXPECT_NO_THROW((void)std::stod(f[k])) << rows[i];
        const column& c = model.at(std::stod(f[4]));
        EXPECT_DOUBLE_EQ(std::stod(f[3]), 60);
        EXPECT_NEAR(std::stod(f[6]), slice_at(c, 60), 1e-3 * slice_at(c, 60)) << rows[i];
    }

    const auto vol = split(read(dir_ / "volume.csv"), '\n');
    ASSERT_EQ(vol.size(), 1u + 5 * 3);  // depths 0, 25, 50, 75, 100 of three columns
    for (std::size_t i = 1; i < vol.size(); ++i) {
        const auto f = split(vol[i], ',');
        ASSERT_EQ(f.size(), 9u);
        const double depth = std::stod(f[3]);
        EXPECT_DOUBLE_EQ(depth, 25.0 * static_cast<double>((i - 1) / 3));
        const double want = slice_at(model.at(std::stod(f[4])), depth);
        EXPECT_NEAR(std::stod(f[6]), want, 1e-3 * want);
    }
    const std::string log = read(dir_ / "lumdra.log");
    EXPECT_NE(log.find("3 values saved in slice.csv"), std::string::npos);
    EXPECT_NE(log.find("15 values saved in volume.csv"), std::string::npos);
}

TEST_F(LumdraRun, SeveralFilesFromTheSelectorThenClose) {
    for (const char* f : {"layered.m1d", "model.csv"})
        fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / f, dir_ / f);
    const std::string d = dir_.string();
    const std::string script = "file " + d + "/layered.m1d " + d + "/model.csv\n" + kIdle +
                               "menu 40002\n"
                               "dialog 102 exit 1079 1003=0\n"
                               "file " + d + "/both.csv\n" + kIdle + "close\n";
    EXPECT_EQ(run("lumdra", {}, dir_, script), 0);
    const auto rows = split(read(dir_ / "both.csv"), '\n');
    // Three columns of the .m1d and three of the CSV model at their tops; the
    // first input names the proposal.
    EXPECT_EQ(rows.size(), 7u);
    const std::string log = read(dir_ / "lumdra.log");
    EXPECT_NE(log.find("3 lines, 6 stations and 12 points read from 2 input files."), std::string::npos);
}

// A slice or volume bound that is no number is refused with the dialog's
// message naming it, and nothing is sliced or saved (it used to slice at the
// surface, or at the bound before); a negative depth is taken as that depth
// below the surface, and the log says so.
TEST_F(LumdraRun, BoundsThatAreNoNumberAreRefusedByName) {
    fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d", dir_ / "layered.m1d");
    const std::string d = dir_.string();
    const struct {
        const char* typed;
        const char* said;
    } refused[] = {
        {"abc", "is not a number."},
        {"4O", "is not a number."},
        {"40,5", "is not a number."},
        {"NaN", "is not a number."},
        {"1e300", "lies outside -1.0E+9 to 1.0E+9."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        fs::remove(dir_ / "lumdra.err");
        const std::string script = kIdle + "menu 40002\ndialog 102 exit 1079 1003=" + c.typed + "\n" + kIdle +
                                   "menu 40003\ndialog 103 exit 1079 1008=" + c.typed + "\nbutton 1080 103\n" + kIdle +
                                   "menu 40011\n";
        EXPECT_EQ(run("lumdra", {"layered.m1d"}, dir_, script), 0);
        const std::string err = read(dir_ / "lumdra.err");
        EXPECT_NE(err.find("Set up depth or elevation slice: the slice depth \"" + std::string(c.typed) + "\" " + c.said),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("Export data for 3D gridding: the bottom depth \"" + std::string(c.typed) + "\" " + c.said),
                  std::string::npos)
            << err;
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_NE(e.path().extension(), ".csv") << e.path();
    }
    const std::string script = kIdle + "menu 40002\ndialog 102 exit 1079 1003=-5\nfile " + d + "/minus.csv\n" + kIdle +
                               "menu 40011\n";
    EXPECT_EQ(run("lumdra", {"layered.m1d"}, dir_, script), 0);
    const auto rows = split(read(dir_ / "minus.csv"), '\n');
    ASSERT_GT(rows.size(), 1u);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_DOUBLE_EQ(std::stod(split(rows[i], ',').at(3)), 5.0);
    EXPECT_NE(read(dir_ / "lumdra.log").find("The slice depth -5 is taken as 5 (depths are measured down from the surface)."),
              std::string::npos);
}

// More model files than one reading takes: none is read, and the message
// says how many were chosen.
TEST_F(LumdraRun, TooManyFilesAreNamedByTheirCount) {
    std::vector<std::string> args;
    for (int i = 0; i < 65; ++i) {
        const std::string f = "m" + std::to_string(i) + ".m1d";
        fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d", dir_ / f);
        args.push_back(f);
    }
    EXPECT_EQ(run("lumdra", args, dir_), 1);
    EXPECT_NE(read(dir_ / "lumdra.err").find("ERROR: 65 model files were chosen; Lumdra reads at most 64 at once."),
              std::string::npos);
}

// A line longer than the stations of any section: every one of 4,100
// stations is sliced.
TEST_F(LumdraRun, ALongLineIsSlicedWhole) {
    std::ofstream m(dir_ / "long.m1d");
    m << "Station,East,North,RL,ResInv\n";
    for (int i = 0; i < 4100; ++i)
        for (int z : {300, 290, 250}) m << 100 + 10 * i << "," << 1000 + 10 * i << ",5000," << z << ",50\n";
    m.close();
    const std::string script = kIdle + "menu 40002\ndialog 102 exit 1079 1003=20\nfile " + dir_.string() +
                               "/long.csv\n" + kIdle + "menu 40011\n";
    EXPECT_EQ(run("lumdra", {"long.m1d"}, dir_, script), 0);
    EXPECT_EQ(split(read(dir_ / "long.csv"), '\n').size(), 4101u);
    EXPECT_NE(read(dir_ / "lumdra.log").find("1 lines, 4100 stations and 12300 points read from long.m1d"),
              std::string::npos);
}

// A line that does not fit in memory (64 MB in one line, 16 MB more than
// Lumdra needs to start) ends the run with status 1 and a message on
// standard error and in the error file, not with abort().
TEST_F(LumdraRun, ALineBeyondTheMemoryEndsTheRunWithAMessage) {
    fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d", dir_ / "layered.m1d");
    const int base = program_files::base_limit("lumdra", {"layered.m1d"}, dir_, kIdle + "menu 40011\n");
    ASSERT_GT(base, 0);
    {
        std::ofstream huge(dir_ / "huge.m1d");
        huge << "Station,East,North,RL,ResInv\n" << std::string(64 << 20, '1') << "\n";
    }
    EXPECT_EQ(program_files::run_limited(base + 16, "lumdra", {"huge.m1d"}, dir_, kIdle + "menu 40011\n"), 1);
    const std::string err = read(dir_ / "stderr.txt");
    EXPECT_NE(err.find("lumdra: the computer's memory ran out."), std::string::npos) << err;
    EXPECT_NE(read(dir_ / "lumdra.err").find("ERROR: the computer's memory ran out."), std::string::npos);
    fs::remove(dir_ / "huge.m1d");
}

// Open offers the selector every time; Cancel goes back to the menu with
// what was read. It used to read the command line's file again without a
// selector (a user started on a bad file could not choose another), and a
// Cancel at the start ended the program.
TEST_F(LumdraRun, OpenAlwaysOffersTheSelectorAndCancelKeepsWhatWasRead) {
    fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d", dir_ / "layered.m1d");
    std::ofstream(dir_ / "bad.m1d") << "no model here\n";
    const std::string d = dir_.string();
    // Started on a file that gives no model: Open, the good file, a slice;
    // then Open and Cancel, and the same slice again.
    const std::string script = kIdle + "menu 40001\nfile " + d + "/layered.m1d\n" + kIdle +
                               "menu 40002\ndialog 102 exit 1079 1003=10\nfile " + d + "/first.csv\n" + kIdle +
                               "menu 40001\nfile-cancel\n" + kIdle +
                               "menu 40002\ndialog 102 exit 1079 1003=10\nfile " + d + "/second.csv\n" + kIdle +
                               "menu 40011\n";
    std::remove((dir_ / "rec.txt").c_str());
    setenv("TEM_KIT_RECORD", (dir_ / "rec.txt").c_str(), 1);
    EXPECT_EQ(run("lumdra", {"bad.m1d"}, dir_, script), 0);
    unsetenv("TEM_KIT_RECORD");
    ASSERT_TRUE(fs::exists(dir_ / "first.csv"));
    EXPECT_EQ(read(dir_ / "second.csv"), read(dir_ / "first.csv"));
    EXPECT_GT(split(read(dir_ / "first.csv"), '\n').size(), 1u);
    // Two selectors, both titled as the Open's.
    int selectors = 0;
    for (const auto& line : split(read(dir_ / "rec.txt"), '\n'))
        if (line.rfind("file\t", 0) == 0 && line.find("Select inversion model file(s)") != std::string::npos) ++selectors;
    EXPECT_EQ(selectors, 2);
    const std::string log = read(dir_ / "lumdra.log");
    EXPECT_NE(log.find("Counting model values in bad.m1d"), std::string::npos);
    EXPECT_NE(log.find("Reading model values from layered.m1d"), std::string::npos);
}

// Without a file on the command line a Cancel at the start leaves the menu
// waiting, with nothing to slice: a slice then does nothing, Exit ends the
// run as asked.
TEST_F(LumdraRun, CancelledFirstSelectionGoesBackToTheMenu) {
    fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d", dir_ / "layered.m1d");
    const std::string d = dir_.string();
    EXPECT_EQ(run("lumdra", {"MODE=X"}, dir_, "file-cancel\n" + kIdle + "menu 40011\n"), 0);
    EXPECT_FALSE(fs::exists(dir_ / "lumdra.err") && !read(dir_ / "lumdra.err").empty());
    // Then Open again finds the model.
    const std::string script = "file-cancel\n" + kIdle + "menu 40001\nfile " + d + "/layered.m1d\n" + kIdle +
                               "menu 40002\ndialog 102 exit 1079 1003=0\nfile " + d + "/top.csv\n" + kIdle +
                               "menu 40011\n";
    EXPECT_EQ(run("lumdra", {}, dir_, script), 0);
    EXPECT_GT(split(read(dir_ / "top.csv"), '\n').size(), 1u);
}

// The boxes of a run's record file: title and text (lines apart by blanks).
std::vector<std::pair<std::string, std::string>> boxes_of(const fs::path& record) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& line : split(read(record), '\n')) {
        const auto f = split(line, '\t');
        if (f.size() >= 4 && f[0] == "box") out.emplace_back(f[2], f[3]);
    }
    return out;
}

// A file Lumdra cannot take, or takes in part, is one box: titled by what it
// holds, naming the file and its problems, and saying what became of the
// reading; its only button is OK, so no answer ends the run. A reading that
// gives no model leaves the one read before, which the slices go on using
// and naming their outputs after. It used to be the column dialog, an ERROR
// box whose Cancel ended Lumdra, the dialog and such a box again, and "No
// valid data found." naming no file; and a row left out was an ERROR.
TEST_F(LumdraRun, EachFileReadIsOneBoxAndAFailedReadKeepsTheModel) {
    const std::string layered = read(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d");
    std::ofstream(dir_ / "layered.m1d") << layered;
    std::ofstream(dir_ / "bad.m1d") << "garbage file\n";
    std::string holed = layered;
    holed.replace(holed.find("300,1200,5000,295,20,L7"), 23, "300,1200,5000,295,1E12,L7");
    std::ofstream(dir_ / "holed.m1d") << holed;
    const std::string d = dir_.string();
    const std::string slice = "menu 40002\ndialog 102 exit 1079 1003=10\nfile " + d + "/";
    const struct {
        const char* name;
        std::string script;       // after lumdra started on bad.m1d
        std::vector<std::pair<std::string, std::string>> boxes;  // title, how the text ends
        const char* slices;       // the slice written ("" none)
    } cases[] = {
        {"nothing held", kIdle + "menu 40011\n",
         {{"ERROR", "No valid data found in the file: no model is loaded."}}, ""},
        {"a model held", kIdle + "menu 40001\nfile " + d + "/layered.m1d\n" + kIdle + slice + "first.csv\n" + kIdle +
                             "menu 40001\nfile " + d + "/bad.m1d\n" + kIdle + slice + "second.csv\n" + kIdle +
                             "menu 40011\n",
         {{"ERROR", "no model is loaded."}, {"ERROR", "No valid data found in the file: the model read before is kept."}},
         "second.csv"},
        {"a row left out", kIdle + "menu 40001\nfile " + d + "/holed.m1d\n" + kIdle + "menu 40011\n",
         {{"ERROR", "no model is loaded."}, {"WARNING", "The rest of the file is loaded."}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"rec.txt", "first.csv", "second.csv"}) std::remove((dir_ / f).c_str());
        setenv("TEM_KIT_RECORD", (dir_ / "rec.txt").c_str(), 1);
        EXPECT_EQ(run("lumdra", {"bad.m1d"}, dir_, c.script), 0);
        unsetenv("TEM_KIT_RECORD");
        const auto boxes = boxes_of(dir_ / "rec.txt");
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].first, c.boxes[i].first) << boxes[i].second;
            EXPECT_TRUE(boxes[i].second.ends_with(c.boxes[i].second)) << boxes[i].second;
        }
        EXPECT_EQ(boxes[0].second.rfind("2 problems reading bad.m1d:  ERROR: Missing required data-column labels", 0),
                  0u)
            << boxes[0].second;
        if (*c.slices) {
            EXPECT_EQ(read(dir_ / c.slices), read(dir_ / "first.csv"));
            EXPECT_GT(split(read(dir_ / c.slices), '\n').size(), 1u);
        }
    }
    const auto holed_box = boxes_of(dir_ / "rec.txt").back().second;
    EXPECT_EQ(holed_box, "2 problems reading " + d + "/holed.m1d:  WARNING: Invalid model resistivity =  1.000E+12 on "
                         "record 9 300,1200,5000,295,1E12,L7 Data record 9 will be dropped.  WARNING: 1 row of holed.m1d "
                         "left out, the slices drawn without them; the first: line 9 (station 300.00) has no valid "
                         "resistivity.  The rest of the file is loaded.");
}

// A base name on the command line whose folder holds a dot is read with
// ".m1d" added: the dot is the folder's, not an extension.
TEST_F(LumdraRun, ABaseNameInAFolderWithADotIsFound) {
    fs::create_directory(dir_ / "survey.2024");
    fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "slicing" / "layered.m1d", dir_ / "survey.2024" / "line10.m1d");
    for (const char* arg : {"survey.2024/line10", "./survey.2024/line10"}) {
        SCOPED_TRACE(arg);
        fs::remove(dir_ / "slice.csv");
        const std::string script = kIdle + "menu 40002\ndialog 102 exit 1079 1003=0\nfile " + dir_.string() +
                                   "/slice.csv\n" + kIdle + "menu 40011\n";
        EXPECT_EQ(run("lumdra", {arg}, dir_, script), 0);
        EXPECT_GT(split(read(dir_ / "slice.csv"), '\n').size(), 1u);
        EXPECT_NE(read(dir_ / "lumdra.log").find("points read from line10.m1d"), std::string::npos);
    }
}

}  // namespace
