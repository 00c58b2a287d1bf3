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
