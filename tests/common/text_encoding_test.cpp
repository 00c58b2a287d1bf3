// What a file's first bytes say of its encoding, UTF-16 read as UTF-8 and
// written back byte for byte, and the stream the readers open: positions
// kept across a UTF-16 file, a refused file failing like one not opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/prg.h"
#include "common/record_reader.h"
#include "common/text_encoding.h"

namespace {

using text_encoding::encoding;

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(TextEncoding, FirstBytesTellTheEncoding) {
    using namespace std::string_literals;
    const struct {
        std::string head;
        encoding want;
    } cases[] = {
        {"$Tx.Freq = 25\n", encoding::plain},
        {"", encoding::plain},
        {"\xEF\xBB\xBF$Tx.Freq = 25\n", encoding::utf8_mark},
        {"\xFF\xFE$\0T\0"s, encoding::utf16le},
        {"\xFE\xFF\0$\0T"s, encoding::utf16be},
        {"\xFF\xFE\0\0$\0\0\0"s, encoding::utf32},
        {"\0\0\xFE\xFF\0\0\0$"s, encoding::utf32},
        {"$\0T\0x\0\n\0"s, encoding::utf16_unmarked},
        {"\0$\0T\0x\0\n"s, encoding::utf16_unmarked},
        {"\n\0$\0"s, encoding::utf16_unmarked},  // an empty first line: the NULs come after it
        {"$\0\0\0T\0\0\0"s, encoding::not_text},
        // One stray NUL in a long line of text is a damaged line, not UTF-16.
        {std::string(100, 'a') + "\0"s + std::string(100, 'b'), encoding::plain},
        {"M\xFCller, Gr\xF6\xDF" "e\n", encoding::plain},  // Latin-1 bytes are text as they are
    };
    for (const auto& c : cases) EXPECT_EQ(text_encoding::of_bytes(c.head), c.want) << c.head.size();
}

// Characters of every length through UTF-16 and back; a lone surrogate and
// Latin-1 bytes (which are no UTF-8) on the way out.
TEST(TextEncoding, Utf16ReadsAsUtf8AndWritesBackWhole) {
    // "Aé€😀" and a line end: 1, 2, 3 and 4 bytes of UTF-8.
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n";
    const std::string le = bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, '\r', 0, '\n', 0});
    std::string be = "\xFE\xFF";
    for (std::size_t i = 2; i < le.size(); i += 2) be += std::string{le[i + 1], le[i]};
    EXPECT_EQ(text_encoding::decoded(le, encoding::utf16le), utf8);
    EXPECT_EQ(text_encoding::decoded(be, encoding::utf16be), utf8);
    EXPECT_EQ(text_encoding::encoded(utf8, encoding::utf16le), le);
    EXPECT_EQ(text_encoding::encoded(utf8, encoding::utf16be), be);

    // A lone high surrogate keeps its code, so the file's bytes come back.
    const std::string lone = bytes({0xFF, 0xFE, 'x', 0, 0x3D, 0xD8, 'y', 0});
    EXPECT_EQ(text_encoding::encoded(text_encoding::decoded(lone, encoding::utf16le), encoding::utf16le), lone);
    // A last odd byte is a character that cannot be read, not nothing.
    EXPECT_EQ(text_encoding::decoded(bytes({0xFF, 0xFE, 'x', 0, 'y'}), encoding::utf16le), "x\xEF\xBF\xBD");
    // Latin-1 bytes written into a UTF-16 file are the Latin-1 characters.
    EXPECT_EQ(text_encoding::encoded("M\xFCller", encoding::utf16le),
              bytes({0xFF, 0xFE, 'M', 0, 0xFC, 0, 'l', 0, 'l', 0, 'e', 0, 'r', 0}));
    // The UTF-8 mark is dropped and put back once.
    EXPECT_EQ(text_encoding::decoded("\xEF\xBB\xBFx\n", encoding::utf8_mark), "x\n");
    EXPECT_EQ(text_encoding::encoded("x\n", encoding::utf8_mark), "\xEF\xBB\xBFx\n");
    EXPECT_EQ(text_encoding::encoded("x\n", encoding::plain), "x\n");
}

class TextFiles : public ::testing::Test {
protected:
    void SetUp() override { prg::set(prg::id::kaspero); }
    void TearDown() override {
        std::remove(path_.c_str());
        prg::set(prg::id::test);
    }
    const std::string& write(const std::string& content) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
        return path_;
    }
    // A file of each test's own: ctest runs them side by side.
    std::string path_ = testing::TempDir() + "text_encoding_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mde";
};

// The readers go back to where a namelist ended (tellg, seekg): in a UTF-16
// file as in a plain one.
TEST_F(TextFiles, StreamKeepsPositionsInUtf16Text) {
    const std::string text = "&KASPERO\r\nLineName='5'\r\n/\r\nStation,East\r\n100,5000\r\n";
    for (const std::string& content : {text, text_encoding::encoded(text, encoding::utf16le),
                                       text_encoding::encoded(text, encoding::utf16be)}) {
        text_encoding::ifstream in(write(content));
        ASSERT_TRUE(in.is_open());
        std::string rec;
        ASSERT_TRUE(record_reader::read_record(in, rec));
        EXPECT_EQ(rec, "&KASPERO");
        const auto at = in.tellg();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(record_reader::read_record(in, rec));
        EXPECT_EQ(rec, "Station,East");
        in.clear();
        in.seekg(at);
        ASSERT_TRUE(record_reader::read_record(in, rec));
        EXPECT_EQ(rec, "LineName='5'");
    }
}

TEST_F(TextFiles, RefusedFileFailsAndIsNamed) {
    using namespace std::string_literals;
    text_encoding::ifstream in(write("$\0T\0x\0\r\0\n\0"s));
    EXPECT_FALSE(in);
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.refused());
    EXPECT_EQ(text_encoding::refusal(in.kind(), "l.mde"),
              (std::vector<std::string>{"ERROR: l.mde is UTF-16 (Unicode) text, which Kaspero cannot read:",
                                        "save it as plain text (ASCII or UTF-8)."}));
    // Opened again on a readable file, the same stream reads it.
    EXPECT_TRUE(in.open(write("x\n")));
    EXPECT_FALSE(in.refused());
    std::string rec;
    EXPECT_TRUE(record_reader::read_record(in, rec));
    EXPECT_EQ(rec, "x");
    // No file at all is no refusal.
    std::remove(path_.c_str());
    text_encoding::ifstream none(path_);
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.refused());
}

// A rewrite takes the encoding of the file it replaces.
TEST_F(TextFiles, TextIsEncodedLikeTheFileItReplaces) {
    const std::string text = "$ Job.Name = M\xC3\xBCller\n";
    EXPECT_EQ(text_encoding::encoded_like(write(text_encoding::encoded("x\n", encoding::utf16be)), text),
              text_encoding::encoded(text, encoding::utf16be));
    EXPECT_EQ(text_encoding::encoded_like(write("\xEF\xBB\xBFx\n"), text), "\xEF\xBB\xBF" + text);
    EXPECT_EQ(text_encoding::encoded_like(write("x\n"), text), text);
    std::remove(path_.c_str());
    EXPECT_EQ(text_encoding::encoded_like(path_, text), text);
    const text_encoding::whole_file w = text_encoding::read_whole(write(text_encoding::encoded(text, encoding::utf16le)));
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.kind, encoding::utf16le);
    EXPECT_EQ(w.text, text);
}

}  // namespace
