// A locale whose decimal point is a comma (de_DE.UTF-8), made for the tests
// with localedef into a temporary folder that LOCPATH names, so that the
// machine needs no locales of its own. Made once per test process.
#pragma once

#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace decimal_comma {

inline constexpr const char* kName = "de_DE.UTF-8";

struct made_locale {
    bool absent = false;  // no localedef on this machine: the tests skip
    std::string folder;   // for LOCPATH
    std::string failure;  // what went wrong where localedef is there
};

inline const made_locale& locale_folder() {
    static const made_locale made = [] {
        made_locale m;
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
            m.absent = true;
            return m;
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / "decimal_comma.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            m.failure = "no temporary folder";
            return m;
        }
        m.folder = tmpl;
        // The folder goes when the test process ends.
        static std::string made_folder;
        made_folder = m.folder;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made_folder, ec);
        });
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + m.folder + "/" + kName + "' >'" + m.folder +
                                "/localedef.txt' 2>&1";
        const int st = std::system(cmd.c_str());
        // localedef warns with status 1 and still writes the locale.
        if (!std::filesystem::exists(m.folder + "/" + kName + "/LC_NUMERIC"))
            m.failure = "localedef -i de_DE -f UTF-8 did not make the locale (status " +
                        std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : -1) +
                        "; the Debian package 'locales' holds its sources): see " + m.folder + "/localedef.txt";
        return m;
    }();
    return made;
}

// Makes the locale (once) and names it to this process's C library through
// LOCPATH, which the programs started from here inherit: "" when it is ready,
// else why not (skip tells that localedef is absent).
inline std::string prepare(bool& skip) {
    skip = false;
    const made_locale& m = locale_folder();
    if (m.absent) {
        skip = true;
        return "localedef is not installed: no decimal-comma locale can be made for this test";
    }
    if (!m.failure.empty()) return m.failure;
    setenv("LOCPATH", m.folder.c_str(), 1);
    const locale_t l = newlocale(LC_ALL_MASK, kName, static_cast<locale_t>(nullptr));
    if (!l) return "the locale made in " + m.folder + " cannot be used";
    const std::string point = nl_langinfo_l(RADIXCHAR, l);
    freelocale(l);
    if (point != ",") return "the locale made in " + m.folder + " has the decimal point \"" + point + "\"";
    return {};
}

}  // namespace decimal_comma

// In a test body: the locale is ready, or the test skips (no localedef) or
// fails (saying why).
#define TEM_NEED_DECIMAL_COMMA()                                          \
    do {                                                                  \
        bool tem_skip_ = false;                                           \
        const std::string tem_why_ = ::decimal_comma::prepare(tem_skip_); \
        if (tem_skip_) GTEST_SKIP() << tem_why_;                          \
        if (!tem_why_.empty()) FAIL() << tem_why_;                        \
    } while (0)
