// The number texts of Quola's writers against gfortran's for the same edit
// descriptors. The table (tests/data/modelling/quola_formats.txt) was made
// with quola_formats.f90 beside it: gfortran -o qf quola_formats.f90 && ./qf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/fortran_format.h"

namespace {

TEST(QuolaFormats, NumberTextsMatchGfortran) {
    std::ifstream in(std::string(TEM_TEST_DATA_DIR) + "/modelling/quola_formats.txt");
    ASSERT_TRUE(in);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        const std::string expected = line.substr(bar + 1, line.rfind('|') - bar - 1);
        std::istringstream head(line.substr(0, bar));
        std::string fmt, number;
        head >> fmt >> number;
        std::optional<std::string> got;
        if (fmt.find('I') != std::string::npos)
            got = fortran_format::write(fmt, {std::strtoll(number.c_str(), nullptr, 10)});
        else
            got = fortran_format::write(fmt, {std::strtof(number.c_str(), nullptr)});
        ASSERT_TRUE(got.has_value()) << line;
        EXPECT_EQ(*got, expected) << fmt << " of " << number;
        ++n;
    }
    EXPECT_GT(n, 0);
}

}  // namespace
