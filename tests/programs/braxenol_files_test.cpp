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

TEST_F(BraxenolFiles, AMissingControlFileEndsWithStatusOne) {
    EXPECT_EQ(run(dir / "absent.ivx"), 1);
    EXPECT_TRUE(others({kName + ".ivx"}).empty());
    EXPECT_NE(read(dir / "stderr.txt").find("absent.ivx"), std::string::npos);
}

}  // namespace
