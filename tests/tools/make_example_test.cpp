// The bundled example is what tool_make_example writes, and its data are
// the response of the stated earth: a fresh run of the generator gives the
// committed files, every number within the rounding of the forward model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string s; std::getline(in, s);) out.push_back(s);
    return out;
}

// Two lines agree when their comma-separated fields agree: numbers to a
// relative 1E-4 (a forward model built by another compiler may differ in its
// last digits), other fields exactly.
bool same_line(const std::string& a, const std::string& b) {
    std::stringstream sa(a), sb(b);
    std::string fa, fb;
    while (true) {
        const bool ga = static_cast<bool>(std::getline(sa, fa, ','));
        const bool gb = static_cast<bool>(std::getline(sb, fb, ','));
        if (ga != gb) return false;
        if (!ga) return true;
        if (fa == fb) continue;
        char* ea = nullptr;
        char* eb = nullptr;
        const double va = std::strtod(fa.c_str(), &ea), vb = std::strtod(fb.c_str(), &eb);
        if (*ea != '\0' || *eb != '\0' || fa.empty() || fb.empty()) return false;
        if (std::abs(va - vb) > 1e-4 * std::max(std::abs(va), std::abs(vb))) return false;
    }
}

TEST(MakeExample, RegeneratedEqualsCommitted) {
    const fs::path out = fs::path(TEM_BINARY_DIR) / "make_example_regenerated";
    fs::remove_all(out);
    const std::string command = std::string(TEM_BINARY_DIR) + "/tools/tool_make_example " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"line10_inloop.ivx", "line10_fixedloop.ivx", "line10_inloop.avg", "line10_inloop.mde",
                             "line10_inloop.stn", "loop20_line5.avg", "loop20_line5.mde", "loop20_line5.stn"}) {
        const auto fresh = lines_of(out / name);
        const auto committed = lines_of(fs::path(TEM_SOURCE_DIR) / "examples" / name);
        ASSERT_FALSE(committed.empty()) << name;
        ASSERT_EQ(fresh.size(), committed.size()) << name;
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_TRUE(same_line(fresh[i], committed[i])) << name << " line " << i + 1 << ":\n"
                                                           << fresh[i] << "\n"
                                                           << committed[i];
    }
    fs::remove_all(out);
}

// The line's field data come from Quola's in-loop line of three stations;
// any other input is refused with a message and nothing is written.
TEST(MakeExample, LineNeedsQuolasInLoopLine) {
    const fs::path out = fs::path(TEM_BINARY_DIR) / "make_example_line_refused";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string tool = std::string(TEM_BINARY_DIR) + "/tools/tool_make_example --line ";
    for (const fs::path& input : {out / "missing.avg", fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.avg"}) {
        const std::string command = tool + "'" + input.string() + "' '" + (out / "line.avg").string() + "' 2>'" +
                                    (out / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
        EXPECT_FALSE(fs::exists(out / "line.avg")) << input;
        std::ifstream err(out / "err.txt");
        const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("holds no in-loop line of three stations"), std::string::npos) << text;
    }
    fs::remove_all(out);
}

// A command line the tool cannot take writes nothing: asked for help it
// prints its usage (status 0), misused it says what is wrong with the usage
// (status 2), and a folder it cannot make is named (status 1); the folder it
// runs in holds only what the shell caught of its output.
TEST(MakeExample, CommandLinesItCannotTakeWriteNothing) {
    const fs::path dir = fs::path(TEM_BINARY_DIR) / "make_example_arguments";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* said;  // on standard error, or standard output for help
    } cases[] = {
        {{"--help"}, 0, "usage: tool_make_example DIR\n       tool_make_example --line QUOLA_AVG LINE_AVG\n"},
        {{"-h"}, 0, "usage: tool_make_example DIR"},
        {{"--line", "a.avg", "--help"}, 0, "usage: tool_make_example DIR"},
        {{"--bogus"}, 2, "tool_make_example: unknown option --bogus\nusage: tool_make_example DIR"},
        {{"-x", "out"}, 2, "unknown option -x"},
        {{"--line", "a.avg", "-o"}, 2, "unknown option -o"},
        {{}, 2, "no folder given"},
        {{""}, 2, "an empty name"},
        {{"--line"}, 2, "--line needs QUOLA_AVG and LINE_AVG"},
        {{"--line", "a.avg"}, 2, "--line needs QUOLA_AVG and LINE_AVG"},
        {{"out", "more"}, 2, "too many arguments"},
        {{"--line", "a.avg", "b.avg", "c.avg"}, 2, "too many arguments"},
        {{"out", "--line"}, 2, "--line comes first"},
        {{"a_file/out"}, 1, "tool_make_example: cannot make the folder a_file/out:"},
    };
    for (const auto& c : cases) {
        std::string cmd = "cd '" + dir.string() + "' && " + TEM_BINARY_DIR + "/tools/tool_make_example";
        for (const std::string& a : c.args) cmd += " '" + a + "'";
        SCOPED_TRACE(cmd);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "a_file") << "a file, no folder\n";
        const int status = std::system((cmd + " >out.txt 2>err.txt").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::ifstream out(dir / (c.status == 0 ? "out.txt" : "err.txt"));
        const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(dir)) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"a_file", "err.txt", "out.txt"}));
    }
    fs::remove_all(dir);
}

}  // namespace
