// The number texts of the Surfer and Geosoft exports' files against an outside
// Fortran compiler's for the same edit descriptors
// (tests/data/sections/section_formats.txt, made by tools/section_formats.f90
// through gfortran). One difference is ours on
// purpose: a fixed form without leading blanks keeps the zero before the
// point ("0.50" where gfortran writes ".50"), as every writer of the suite does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/fortran_format.h"

namespace {

TEST(ExportFormats, NumberTextsMatchAnOutsideCompiler) {
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/sections/section_formats.txt");
    ASSERT_TRUE(in);
    int compared = 0, zeros = 0;
    for (std::string line; std::getline(in, line);) {
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        std::string expected = line.substr(bar + 1, line.rfind('|') - bar - 1);
        std::istringstream head(line.substr(0, bar));
        std::string fmt, number;
        head >> fmt >> number;
        const bool integer = fmt.find('I') != std::string::npos;
        const auto got = integer ? fortran_format::write(fmt, {std::strtoll(number.c_str(), nullptr, 10)})
                                 : fortran_format::write(fmt, {std::strtof(number.c_str(), nullptr)});
        ASSERT_TRUE(got.has_value()) << line;
        if (fmt.rfind("(F0.", 0) == 0) {
            const std::size_t p = expected[0] == '-' ? 1 : 0;
            if (expected[p] == '.') {
                expected.insert(p, "0");
                ++zeros;
            }
        }
        EXPECT_EQ(*got, expected) << fmt << " of " << number;
        ++compared;
    }
    EXPECT_GT(compared, 0);
    EXPECT_GT(zeros, 0);
}

}  // namespace
