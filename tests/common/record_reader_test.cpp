// Records of files made elsewhere: CR-LF line ends, a byte-order mark, a
// DOS end-of-file mark.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/record_reader.h"

namespace {

std::vector<std::string> records(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string r; record_reader::read_record(in, r);) out.push_back(r);
    return out;
}

}  // namespace

TEST(RecordReader, LineEndsMarksAndEnd) {
    using V = std::vector<std::string>;
    EXPECT_EQ(records("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(records("\xEF\xBB\xBF$Tx.Freq = 5\nx\xEF\xBB\xBF\n"), (V{"$Tx.Freq = 5", "x\xEF\xBB\xBF"}));
    EXPECT_EQ(records("a\n\x1A\nb\n"), (V{"a"}));
    EXPECT_EQ(records("a\nlast"), (V{"a", "last"}));
    EXPECT_EQ(records("\xEF\xBB\xBF"), (V{""}));
}

// A CR alone ends a line as LF and CR LF do, in any mix; a CR LF split by
// nothing is one line end, two CRs are two.
TEST(RecordReader, LoneCarriageReturn) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V want;
    } cases[] = {
        {"a\rb\rc\r", V{"a", "b", "c"}},
        {"a\rb", V{"a", "b"}},
        {"a\r\rb\r", V{"a", "", "b"}},
        {"a\r\nb\rc\nd", V{"a", "b", "c", "d"}},
        {"\xEF\xBB\xBF$Job.Name = x\r$Line.Name = 10\r", V{"$Job.Name = x", "$Line.Name = 10"}},
        {"a\r\x1A\rb\r", V{"a"}},
        {"\r", V{""}},
    };
    for (const auto& c : cases) EXPECT_EQ(records(c.text), c.want) << c.text;
}

// A line far longer than any record the suite writes comes back whole.
TEST(RecordReader, LongLineWhole) {
    const std::string longline(1 << 20, 'x');
    const auto got = records(longline + "\ry\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], longline);
    EXPECT_EQ(got[1], "y");
}
