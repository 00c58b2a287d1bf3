// Braxenol and the user's files, each case from a copy of the bundled
// example run as its own process: an honest exit status, the results as a
// set (all three or none, the picture after them, no temporary file left),
// a control file given through a link, a read-only control file, one run at
// a time on a control file, and old log files that cannot be removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kName = "line10_inloop";

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class BraxenolFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "braxenol_files.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        example = read(fs::path(TEM_SOURCE_DIR) / "examples" / (kName + ".ivx"));
        write(ivx(), example);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(ivx(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path ivx() const { return dir / (kName + ".ivx"); }
    fs::path sibling(const std::string& ext) const { return dir / (kName + ext); }

    // Runs Braxenol headless on a path, with a script of answers and, when
    // given, a shell prefix (a limit); the exit status.
    int run(const fs::path& file, const std::string& script = "", const std::string& prefix = "") const {
        const fs::path s = dir / "answers.script";
        write(s, script);
        const std::string cmd = prefix + "env TEM_KIT_SCRIPT='" + s.string() + "' QT_QPA_PLATFORM=offscreen '" +
                                std::string(TEM_BINARY_DIR) + "/programs/braxenol' '" + file.string() +
                                "' >/dev/null 2>'" + (dir / "stderr.txt").string() + "'";
        const int status = std::system(("/bin/sh -c \"" + std::regex_replace(cmd, std::regex("\""), "\\\"") + "\"").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Files of the folder other than the ones named.
    std::vector<std::string> others(const std::vector<std::string>& known) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n == "answers.script" || n == "stderr.txt") continue;
            if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
        }
        return out;
    }

    fs::path dir;
    std::string example;
};

TEST_F(BraxenolFiles, ANormalRunWritesTheSetAndThePictureAndNothingElse) {
    EXPECT_EQ(run(ivx()), 0);
    EXPECT_NE(read(ivx()), example);
    EXPECT_TRUE(others({kName + ".ivx", kName + ".m1d", kName + ".obs", kName + ".png", kName + ".log"}).empty());
    EXPECT_NE(read(sibling(".log")).find("Model response stored in file"), std::string::npos);
}

TEST_F(BraxenolFiles, NoSoundingFittedEndsWithStatusOneAndWritesNothing) {
    // Every window skipped: no sounding can be loaded.
    std::string text = std::regex_replace(example, std::regex(",3,0,0,1,"), ",1003,0,0,1,");
    write(ivx(), text);
    EXPECT_EQ(run(ivx()), 1);
    EXPECT_EQ(read(ivx()), text);
    EXPECT_FALSE(fs::exists(sibling(".m1d")));
    EXPECT_FALSE(fs::exists(sibling(".obs")));
    EXPECT_FALSE(fs::exists(sibling(".png")));
    EXPECT_NE(read(sibling(".log")).find("BRAXENOL.ERROR: no sounding of line10_inloop.ivx could be fitted."),
              std::string::npos)
        << read(sibling(".log"));
}

TEST_F(BraxenolFiles, AModelBeyondTheLimitsIsReplacedByAStartingModel) {
    ASSERT_EQ(run(ivx()), 0);
    // The model file with every resistivity far above what the inversion takes.
    std::string m1d = read(sibling(".m1d"));
    std::string out;
    std::istringstream in(m1d);
    int n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        if (n >= 2) {
            std::vector<std::string> f;
            std::stringstream ls(line);
            for (std::string x; std::getline(ls, x, ',');) f.push_back(x);
            f[6] = f[7] = "5.0E8";
            line.clear();
            for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
        }
        out += line + "\n";
    }
    write(sibling(".m1d"), out);
    write(ivx(), example);
    EXPECT_EQ(run(ivx(), "button 1003 101\n"), 0);
    const std::string log = read(sibling(".log"));
    EXPECT_NE(log.find("Model outside the resistivities the inversion accepts replaced by a starting model"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Inversion failed"), std::string::npos) << log;
}

TEST_F(BraxenolFiles, AReadOnlyControlFileKeepsEveryResultFileAsItWas) {
    write(sibling(".m1d"), "old model\n");
    ::chmod(ivx().c_str(), 0444);
    EXPECT_EQ(run(ivx()), 1);
    EXPECT_EQ(read(ivx()), example);
    EXPECT_EQ(read(sibling(".m1d")), "old model\n");
    EXPECT_FALSE(fs::exists(sibling(".obs")));
    EXPECT_FALSE(fs::exists(sibling(".png")));
    EXPECT_TRUE(others({kName + ".ivx", kName + ".m1d", kName + ".log", kName + ".err"}).empty());
    const std::string log = read(sibling(".log"));
    EXPECT_NE(log.find("Results not stored: "), std::string::npos) << log;
    EXPECT_NE(log.find(kName + ".ivx could not be written; no result file was replaced."), std::string::npos) << log;
    EXPECT_NE(read(sibling(".err")).find("the file is read-only"), std::string::npos);
}

TEST_F(BraxenolFiles, AFileSizeLimitLeavesNoHalfFileAndNoTemporaryFile) {
    // 4 kB: the log fits, the control file (about 8 kB) does not.
    EXPECT_EQ(run(ivx(), "", "ulimit -f 8; "), 1);
    EXPECT_EQ(read(ivx()), example);
    EXPECT_FALSE(fs::exists(sibling(".m1d")));
    EXPECT_FALSE(fs::exists(sibling(".obs")));
    EXPECT_FALSE(fs::exists(sibling(".png")));
    EXPECT_TRUE(others({kName + ".ivx", kName + ".log", kName + ".err"}).empty());
}

TEST_F(BraxenolFiles, AControlFileThroughALinkRewritesItsTarget) {
    fs::create_directory(dir / "runs");
    const fs::path link = dir / "runs" / (kName + ".ivx");
    fs::create_symlink(ivx(), link);
    EXPECT_EQ(run(link), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(read(ivx()), example);
    EXPECT_TRUE(fs::exists(dir / "runs" / (kName + ".m1d")));
}

TEST_F(BraxenolFiles, ASecondRunOnTheSameControlFileRefuses) {
    const int fd = ::open(ivx().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(run(ivx(), "", "cd '" + dir.string() + "' && "), 1);
    ::close(fd);
    EXPECT_EQ(read(ivx()), example);
    EXPECT_TRUE(others({kName + ".ivx"}).empty());  // no log or error file either
    EXPECT_NE(read(dir / "stderr.txt").find("is in use by another run."), std::string::npos);
}

TEST_F(BraxenolFiles, AnOldLogThatCannotBeRemovedStopsTheRunBeforeItStarts) {
    // A folder of the log's name, not empty: no log of this run could be kept.
    fs::create_directory(sibling(".log"));
    write(sibling(".log") / "kept.txt", "kept\n");
    EXPECT_EQ(run(ivx()), 1);
    EXPECT_EQ(read(ivx()), example);
    EXPECT_EQ(read(sibling(".log") / "kept.txt"), "kept\n");
    EXPECT_FALSE(fs::exists(sibling(".m1d")));
    EXPECT_FALSE(fs::exists(sibling(".obs")));
    EXPECT_NE(read(dir / "stderr.txt").find("could not be replaced"), std::string::npos);
}

// Values out of their bounds are limited as before, but each is named with
// the value typed and the value used (log, error file, standard error), and
// the control file as the user wrote it is kept beside the rewrite.
TEST_F(BraxenolFiles, OutOfRangeValuesAreLimitedNamedAndTheOriginalKept) {
    const struct {
        const char* typed;
        const char* written;
        const char* said;
    } cases[] = {{"XTxLength=-100", "XTxLength=0.1,", "XTxLength=-100, used as 0.1"},
                 {"TxRamp=-20", "TxRamp=0.1\n", "TxRamp=-20, used as 0.1"},
                 {"RxArea=0", "RxArea=1\n", "RxArea=0, used as 1"},
                 {"ErrorFloor=-1", "ErrorFloor=0.1,", "ErrorFloor=-1, used as 0.1"},
                 {"Niteration=-5", "Niteration=0\n", "Niteration=-5, used as 0"}};
    std::string text = example;
    for (const auto& [key, value] : {std::pair{"XTxLength=100", "XTxLength=-100"}, {"TxRamp=20", "TxRamp=-20"},
                                     {"RxArea=100", "RxArea=0"}, {"ErrorFloor=1", "ErrorFloor=-1"},
                                     {"Niteration=8", "Niteration=-5"}}) {
        ASSERT_NE(text.find(key), std::string::npos) << key;
        text.replace(text.find(key), std::string(key).size(), value);
    }
    write(ivx(), text);
    EXPECT_EQ(run(ivx()), 0);
    const std::string rewritten = read(ivx()), err = read(sibling(".err")), log = read(sibling(".log")),
                      said = read(dir / "stderr.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_NE(rewritten.find(c.written), std::string::npos) << rewritten.substr(0, 900);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(log.find("WARNING: " + std::string(c.said)), std::string::npos);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    EXPECT_NE(err.find("IVX_Read.WARNING: out-of-range values in line10_inloop.ivx are limited:"), std::string::npos);
    EXPECT_EQ(read(dir / (kName + ".$.ivx")), text);
    EXPECT_NE(log.find("The original is kept as " + (dir / (kName + ".$.ivx")).string()), std::string::npos) << log;
}

// Texts longer than the control file keeps (a line name of 19 characters, a
// job name of 140) are named when read, and the file as the user wrote it
// is kept beside the rewrite, which holds what the file keeps of them.
TEST_F(BraxenolFiles, LongTextsAreNamedAndTheOriginalKept) {
    const std::string job(140, 'J');
    std::string text = example;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"LineName=\"10\"", "LineName=\"L10-North-Extension\""},
                                   {"JobName=\"Synthetic example, four-layer earth\"", "JobName=\"" + job + "\""}}) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    write(ivx(), text);
    EXPECT_EQ(run(ivx()), 0);
    const std::string err = read(sibling(".err")), said = read(dir / "stderr.txt");
    for (const char* named : {"LineName holds 19 characters; the file keeps its first 16: \"L10-North-Extens\"",
                              "JobName holds 140 characters; the file keeps its first 128."}) {
        EXPECT_NE(err.find(named), std::string::npos) << err;
        EXPECT_NE(said.find(named), std::string::npos) << said;
    }
    EXPECT_EQ(read(dir / (kName + ".$.ivx")), text);
    const std::string rewritten = read(ivx());
    EXPECT_NE(rewritten.find("\nLineName=\"L10-North-Extens\"\n"), std::string::npos) << rewritten.substr(0, 900);
    EXPECT_NE(rewritten.find("\nJobName=\"" + job.substr(0, 128) + "\"\n"), std::string::npos);
}

// A window row without a time (centre and width 0) is kept as a skipped
// window; the progress plot, whose time axis is logarithmic, leaves it out
// instead of failing to draw at every iteration with a graphics error.
TEST_F(BraxenolFiles, AWindowWithoutATimeIsLeftOutOfThePicture) {
    std::string text = example;
    const std::string first = "100,5000,10000,250,100,100,1.0000E-2,2.5000E-3,";
    ASSERT_NE(text.find(first), std::string::npos);
    text.replace(text.find(first), first.size(), "100,5000,10000,250,100,100,0,0,");
    write(ivx(), text);
    EXPECT_EQ(run(ivx()), 0);
    EXPECT_EQ(read(dir / "stderr.txt").find("Graphics ERROR"), std::string::npos) << read(dir / "stderr.txt");
    EXPECT_EQ(read(sibling(".err")).find("Graphics ERROR"), std::string::npos);
    EXPECT_NE(read(sibling(".log")).find("1 data line with an unusable value, kept as skipped windows"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(sibling(".png")));
}

// The log and error files are named after the whole name of the control
// file: a trailing blank or a second dot in it does not make them another
// control file's, whose log stays as it was.
TEST_F(BraxenolFiles, TheLogIsNamedAfterTheWholeNameOfTheControlFile) {
    const struct {
        const char* control;
        const char* log;
        const char* others_log;
    } cases[] = {{"trail .ivx", "trail .log", "trail.log"}, {"line.v2.ivx", "line.v2.log", "line.log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        write(dir / c.control, example);
        write(dir / c.others_log, "the log of another control file\n");
        EXPECT_EQ(run(dir / c.control), 0);
        EXPECT_NE(read(dir / c.log).find("Model response stored in file"), std::string::npos);
        EXPECT_EQ(read(dir / c.others_log), "the log of another control file\n");
    }
}

TEST_F(BraxenolFiles, AMissingControlFileEndsWithStatusOne) {
    EXPECT_EQ(run(dir / "absent.ivx"), 1);
    EXPECT_TRUE(others({kName + ".ivx"}).empty());
    EXPECT_NE(read(dir / "stderr.txt").find("absent.ivx"), std::string::npos);
}

}  // namespace
