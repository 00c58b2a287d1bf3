// Shared fixture of the metadata reader tests: a fresh program state in a
// scratch folder, records applied the way the dispatcher hands them over,
// and what reached the "ERROR" box and the error file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"

namespace md_test {

// Value fields as the dispatcher splits them: at "," and ";", left-adjusted.
inline std::vector<std::string> fields(std::string_view value) {
    std::vector<std::string> f;
    int32_t n = 0;
    str_util::str_to_fld(value, ",;", 128, n, f, log_file::shown);
    f.resize(static_cast<std::size_t>(std::max(n, 1)));
    return f;
}

// One record "key = value" split into its parts.
struct rec {
    std::string sRecord, sName, CKeyword;
    std::vector<std::string> sField;
    int32_t NField() const { return static_cast<int32_t>(sField.size()); }
};
inline rec make(std::string_view key, std::string_view value) {
    rec r;
    r.sRecord = "$" + std::string(key) + " = " + std::string(value);
    r.sName = std::string(key);
    const std::string up = str_util::str_upcase(key);
    const auto dot = up.find('.');
    r.CKeyword = dot == std::string::npos ? up : up.substr(dot + 1);
    r.sField = fields(value);
    return r;
}

// Calls a group reader with the argument list every reader shares, the
// group record(s) in between: call(reader, "Tx.Length", "100", 1, MdTx, MdUnit).
template <class F, class... Records>
int32_t call(F reader, std::string_view key, std::string_view value, int32_t prio,
             Records&... records) {
    const rec r = make(key, value);
    int32_t e = 99;
    reader(7, r.sRecord, r.sName, r.CKeyword, r.NField(), std::span<const std::string>(r.sField),
           prio, log_file::shown, records..., e);
    return e;
}

class MdTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "mdtest.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        prg::set(prg::id::kaspero);
        kit::script::reset();
        log_file::reset();
        str_util::reset();
    }
    void TearDown() override {
        log_file::reset();
        kit::script::reset();
        prg::set(prg::id::test);
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    // Texts of the boxes shown so far, lines joined by "\n".
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box")) {
            std::string t = r.text;
            for (char& ch : t)
                if (ch == '\r') ch = '\n';
            out.push_back(t);
        }
        return out;
    }
    static std::string last_box() {
        const auto b = boxes();
        return b.empty() ? std::string() : b.back();
    }
    static std::string error_file() {
        if (log_file::sErrFile.empty()) return {};
        std::ifstream in(log_file::sErrFile, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }

private:
    std::filesystem::path dir_, old_;
};

}  // namespace md_test
