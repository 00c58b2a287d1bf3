// The committed quadrature tables are what tool_quad_tables writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Captures the generator's standard output through a pipe and compares it byte for byte with the
// table source in the tree.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    // A non-zero exit status discards whatever was read, so the comparison fails with this text.
    if (pclose(pipe) != 0) out = "generator failed";
    return out;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(QuadTables, RegeneratedEqualsCommitted) {
    const std::string fresh = run(std::string(TEM_BINARY_DIR) + "/tools/tool_quad_tables");
    const std::string committed = slurp(std::string(TEM_SOURCE_DIR) + "/modelling/quad_tables.cpp");
    // An unreadable file slurps as empty, and so does a failed popen; without this check the two
    // would compare equal.
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(fresh, committed);
}

}  // namespace
