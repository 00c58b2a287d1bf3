// The committed survey table is what tools/forward_reference_surveys.py
// computes: two of its cases made again (the 1 ohm-m half-space under the
// rectangle, its receivers off the long and short sides included, and the
// model whose response falls many decades under the 100 m loop) agree with it
// to 1e-6 of each column's largest value within a decade of time; and the
// comparison finds a value moved by a few times that.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct result {
    int status = -1;
    std::string out;
};

result run(const std::string& command) {
    result r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    r.status = pclose(pipe);
    return r;
}

// The first interpreter that has the script's modules; empty if none has.
std::string python_with_modules() {
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        if (run(std::string(py) + " -c 'import numpy, scipy, mpmath'").status == 0) return py;
    }
    return {};
}

const std::string script = std::string(TEM_SOURCE_DIR) + "/tools/forward_reference_surveys.py";
const std::string table = std::string(TEM_TEST_DATA_DIR) + "/tem_physics/forward_surveys_reference.txt";

class ForwardReferenceSurveys : public ::testing::Test {
protected:
    void SetUp() override {
        py = python_with_modules();
        if (py.empty()) GTEST_SKIP() << "no python3 with numpy, scipy and mpmath";
    }
    std::string py;
};

TEST_F(ForwardReferenceSurveys, QuickCasesAgreeWithCommittedTable) {
    const result r = run(py + " " + script + " --quick --jobs 2");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("one under rect: agrees"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("decades under square100: agrees"), std::string::npos) << r.out;
}

TEST_F(ForwardReferenceSurveys, ValueMovedBelowTheToleranceIsFound) {
    std::ifstream in(table);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // the vertical field at the rectangle's centre, 0.3 ms ramp, first window: 3e-6 of the column's largest
    const std::string row = "value one rect 3.0e-04 2.000000e-06 2.200000e-06 exact 0.000000000e+00 0.000000000e+00 ";
    const auto at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    const auto value = at + row.size();
    const double moved = std::stod(text.substr(value, 15)) * (1.0 + 3e-6);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9e", moved);
    text.replace(value, 15, buf);
    const std::string changed = ::testing::TempDir() + "forward_surveys_moved.txt";
    std::ofstream(changed) << text;
    const result r = run(py + " " + script + " --check --cases one:rect --jobs 2 --table " + changed);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("one under rect: DIFFERS"), std::string::npos) << r.out;
}

TEST_F(ForwardReferenceSurveys, UnknownCaseIsNamed) {
    const result r = run(py + " " + script + " --check --cases one:square20");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("unknown cases: one:square20"), std::string::npos) << r.out;
}

}  // namespace
