// Shared set-up of the SEG-Y tests: a small east-west model line of four
// columns, and segyio's reading of a file through segy_dump.py.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "kit/headless/script.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/sgy_file.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace segy_test {

namespace fs = std::filesystem;

// Four columns at stations 100..130 along an east-west line (east 11100 +
// (s - 100), north 5000, elevation 50; held less IXOFFSET = 10000), three
// pixels each at elevations 50, 45, 40; column c holds 10^(c+1),
// 10^(c+1.5), 10^(c+2) top down. Sampling 2.5 over 10: five samples.
class SegyTest : public section_test::SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        using namespace mod_data;
        auto& mod_data = S.mod_data;
        mod_data.NM = mod_data.NPM = 4;
        mod_data.NPXL = 12;
        mod_data.ISTNOFFSET = mod_data.IYOFFSET = 0;
        mod_data.IXOFFSET = 10000;
        auto sz = [](auto& v, std::size_t n) { v.assign(n, {}); };
        for (auto* v : {&mod_data.FSM, &mod_data.FXM, &mod_data.FYM, &mod_data.FZM, &mod_data.FHM, &mod_data.FSPM, &mod_data.FHPM, &mod_data.FXPM, &mod_data.FYPM}) sz(*v, 4);
        for (auto* v : {&mod_data.IJBEG, &mod_data.IJEND, &mod_data.NYP}) sz(*v, 4);
        for (auto* v : {&mod_data.FZPM, &mod_data.FRPM, &mod_data.FPPM, &mod_data.FRSM, &mod_data.FPSM, &mod_data.FCNTA}) sz(*v, 12);
        for (std::size_t c = 0; c < 4; ++c) {
            const float s = 100.0f + 10.0f * static_cast<float>(c);
            mod_data.FSM[c] = mod_data.FSPM[c] = s;
            mod_data.FHM[c] = mod_data.FHPM[c] = s - 100.0f;
            mod_data.FXM[c] = 1000.0f + s;
            mod_data.FYM[c] = 5000.0f;
            mod_data.FZM[c] = 50.0f;
            mod_data.IJBEG[c] = static_cast<int32_t>(3 * c + 1);
            mod_data.IJEND[c] = static_cast<int32_t>(3 * c + 3);
            mod_data.NYP[c] = 3;
            for (std::size_t p = 0; p < 3; ++p) {
                mod_data.FZPM[3 * c + p] = 50.0f - 5.0f * static_cast<float>(p);
                mod_data.FCNTA[3 * c + p] = std::pow(10.0f, static_cast<float>(c + 1) + 0.5f * static_cast<float>(p));
            }
        }
        S.grd_data.NYG = 4;
        S.grd_data.DYG = 2.5f;
        S.plt_limits.FSTNLEFT = 100.0f;
        S.plt_limits.FSTNRIGHT = 130.0f;
        S.plt_limits.FSTNINC = 10.0f;
        S.plt_limits.ILENGTHUNIT = 1;
        S.plt_text.SJOBFOR = "Acme Mining";
        S.plt_text.SLINENAME = "L12";
        S.plt_text.SJOBNUMBER = "77";
        S.cnt_data.IMODTYPE = 1;
    }
    // The parameter dialog answered with Continue and the given entries.
    static void continue_with(const std::vector<kit::script::field>& fields = {}) {
        kit::script::dialog(112, fields, 1053);
    }
    static std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }
    // Runs a helper script of tests/sections; false (test skipped) without segyio.
    bool run_script(const std::string& script, const std::string& args, std::string& out) {
        const std::string cmd = python() + " " + std::string(TEM_SOURCE_DIR) + "/tests/sections/" + script + " " +
                                args + " > script_out.txt 2>&1";
        const int rc = std::system(cmd.c_str());
        out = read("script_out.txt");
        if (WEXITSTATUS(rc) == 3) return false;
        EXPECT_EQ(WEXITSTATUS(rc), 0) << out;
        return true;
    }
    // The 3200 bytes of a file's text header as Python's cp037 codec decodes them.
    void run_script_text(const std::string& file, std::string& text) {
        const std::string cmd = python() + " -c \"import sys; sys.stdout.write(open(sys.argv[1], 'rb').read(3200)"
                                           ".decode('cp037'))\" '" + path(file) + "' > text_out.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        text = read("text_out.txt");
    }
    // segyio's view of a file: text lines, the binary line, trace lines,
    // each trace's geometry fields (CDP, trace in CDP, inline, crossline,
    // CDP east and north, shot point) and what its default open said.
    struct dump {
        std::vector<std::string> text, segyio_text, traces, geometry;
        std::string bin, default_open;
    };
    bool segyio_dump(const std::string& file, dump& d) {
        std::string out;
        if (!run_script("segy_dump.py", "'" + path(file) + "'", out)) return false;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("TEXT|", 0) == 0) d.text.push_back(l.substr(5));
            if (l.rfind("SEGYIO_TEXT|", 0) == 0) d.segyio_text.push_back(l.substr(12));
            if (l.rfind("TRACE ", 0) == 0) d.traces.push_back(l.substr(6));
            if (l.rfind("BIN ", 0) == 0) d.bin = l.substr(4);
            if (l.rfind("GEOM ", 0) == 0) d.geometry.push_back(l.substr(5));
            if (l.rfind("DEFAULT_OPEN ", 0) == 0) d.default_open = l.substr(13);
        }
        return true;
    }
    // A line of the log area as written.
    static bool logged(const std::string& line) {
        for (const auto& l : log_file::sTextBuffer)
            if (l == line) return true;
        return false;
    }
    static std::string pad80(std::string s) {
        s.resize(80, ' ');
        return s;
    }
};

}  // namespace segy_test
