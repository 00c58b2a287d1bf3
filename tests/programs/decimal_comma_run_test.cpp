// The survey line (scripts/run-survey-line.sh: Quola, the example generator,
// Veltris, Kaspero with Braxenol, Mirso, Pantero's picture and exports,
// Lumdra) run under a decimal-comma locale writes the same bytes as under
// "C", whichever of LC_ALL, LANG or LC_NUMERIC names the locale: the clock
// and the folder aside. A comma in a number broke every result, and the
// next program could not read them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "tests/common/decimal_comma.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the job into out with the locale variables set as given (the others
// unset); its status. What it printed goes to out.txt beside it.
int run_job(const fs::path& out, const std::string& locale_vars) {
    const std::string cmd = "env -u TEM_KIT_SCRIPT -u TEM_KIT_RECORD -u LC_ALL -u LANG -u LANGUAGE -u LC_NUMERIC " +
                            locale_vars + " TEM_BUILD_DIR='" + std::string(TEM_BINARY_DIR) + "' bash '" +
                            std::string(TEM_SOURCE_DIR) + "/scripts/run-survey-line.sh' --no-build '" + out.string() +
                            "' >'" + out.string() + ".txt' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file of a run by its path below the folder; text with the folder's
// name, clock times, dates and CPU times masked.
std::map<std::string, std::string> files_of(const fs::path& out) {
    static const std::regex clock(R"(\d\d:\d\d:\d\d)"), date(R"(\d\d/\d\d/\d\d(\d\d)?)"),
        cpu(R"(CPU time is +[0-9.]+)");
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (!e.is_regular_file()) continue;
        std::string text = program_files::read(e.path());
        if (text.find('\0') == std::string::npos) {
            for (std::size_t at; (at = text.find(out.string())) != std::string::npos;)
                text.replace(at, out.string().size(), "<folder>");
            text = std::regex_replace(text, clock, "hh:mm:ss");
            text = std::regex_replace(text, date, "dd/mm/yyyy");
            text = std::regex_replace(text, cpu, "CPU time is t");
        }
        files[fs::relative(e.path(), out).string()] = text;
    }
    return files;
}

TEST(DecimalCommaRun, TheSurveyLineWritesWhatItWritesUnderC) {
    TEM_NEED_DECIMAL_COMMA();
    std::string tmpl = (fs::path(TEM_BINARY_DIR) / "decimal_comma_run.XXXXXX").string();
    const fs::path root = mkdtemp(tmpl.data());
    ASSERT_EQ(run_job(root / "c", "LC_ALL=C"), 0) << program_files::read(root / "c.txt");
    const auto want = files_of(root / "c");
    ASSERT_GT(want.count("line10_inloop.m1d"), 0u);
    ASSERT_GT(want.count("line10_inloopR.csv"), 0u);
    bool same = true;
    for (const char* var : {"LC_ALL", "LANG", "LC_NUMERIC"}) {
        SCOPED_TRACE(var);
        const fs::path out = root / var;
        const std::string vars = "LOCPATH='" + std::string(std::getenv("LOCPATH")) + "' " + var + "=" +
                                 decimal_comma::kName;
        ASSERT_EQ(run_job(out, vars), 0) << program_files::read(out.string() + ".txt");
        const auto got = files_of(out);
        for (const auto& [name, text] : want) {
            const auto it = got.find(name);
            ASSERT_NE(it, got.end()) << name << " was not written";
            EXPECT_EQ(it->second, text) << name;
            same = same && it->second == text;
        }
        EXPECT_EQ(got.size(), want.size());
    }
    std::error_code ec;
    if (same) fs::remove_all(root, ec);
}

}  // namespace
