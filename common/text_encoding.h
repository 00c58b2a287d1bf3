// The encoding of the suite's text files, decided once where a file is
// opened. The readers take text as bytes (keywords and labels in ASCII, names
// and comments as the user's editor wrote them, which the Qt front end shows
// as UTF-8). Editors that save "Unicode" text write UTF-16 with a byte-order
// mark: such a file is read as the UTF-8 text a user's plain file would hold,
// so its names read and show as the same names saved as UTF-8. A file that
// holds NUL bytes without a mark (UTF-16 or UTF-32 saved without one, or no
// text at all) cannot be read as text and is refused, named, never read as
// an empty file.
//
// A file the suite rewrites keeps its encoding: the new text goes out in the
// encoding of the file it replaces (encoded_like), so lines carried over and
// lines written anew never mix two encodings.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace text_encoding {

enum class encoding : uint8_t {
    plain,           // bytes as they are: ASCII, UTF-8 or Latin-1
    utf8_mark,       // UTF-8 that starts with its byte-order mark
    utf16le,         // UTF-16 with its byte-order mark, little-endian
    utf16be,         // the same, big-endian
    utf16_unmarked,  // NUL bytes at every other place and no mark: refused
    utf32,           // UTF-32 (its mark): refused
    not_text,        // NUL bytes in no pattern of text: refused
};

// Whether the readers can take text of this encoding.
bool readable(encoding e);

// What a file's first bytes (up to kHead of them) say it holds.
inline constexpr std::size_t kHead = 4096;
encoding of_bytes(std::string_view head);
// The same for the file at sPath (plain when it cannot be opened).
encoding of_file(const std::string& sPath);

// The text the readers take from the bytes of a whole file of a readable
// encoding: a plain file as it is (its UTF-8 mark, if any, is the record
// reader's to drop), UTF-16 without its mark as UTF-8. A character of UTF-16
// that is no character (a lone surrogate) keeps its code as three bytes, so
// that writing the text back gives the file's bytes again; a last odd byte
// reads as U+FFFD.
std::string decoded(std::string_view bytes, encoding e);
// The bytes of a file of encoding e that holds sText (with the mark of e).
// Bytes of sText that are not UTF-8 (Latin-1 names read from a plain file)
// go out as the Latin-1 characters they are.
std::string encoded(std::string_view sText, encoding e);
// sText as the file at sPath would hold it: in its encoding when it is one
// with a mark (UTF-8 or UTF-16), as it is otherwise (no file, a plain one).
std::string encoded_like(const std::string& sPath, std::string_view sText);

// What a file of an encoding that is not readable holds, in a few words
// ("UTF-16 text"), for the messages of the writers that leave it unchanged.
std::string describe(encoding e);

// The message that refuses a file of an encoding that is not readable,
// naming it (sName) and the running program, in the box's lines.
std::vector<std::string> refusal(encoding e, std::string_view sName);

// A text file opened for reading, holding the bytes the readers take: a
// plain file is read from the disk as it is, one of UTF-16 as UTF-8 text. A
// file whose text cannot be read is opened but refused: the stream fails at
// once, as for a file that could not be opened, and refused() says why.
class ifstream : public std::istream {
public:
    ifstream();
    explicit ifstream(const std::string& sPath);
    ifstream(const ifstream&) = delete;
    ifstream& operator=(const ifstream&) = delete;
    // False when the file could not be opened or is refused.
    bool open(const std::string& sPath);
    bool is_open() const { return open_; }
    void close();
    // The file was opened, and its text is of an encoding the readers cannot take.
    bool refused() const { return refused_; }
    encoding kind() const { return kind_; }

private:
    std::filebuf file_;
    std::stringbuf text_;
    encoding kind_ = encoding::plain;
    bool open_ = false;
    bool refused_ = false;
};

// A whole file's text, for a writer that carries the lines of the file it
// replaces. status 0 read (text decoded, kind its encoding), 1 the file
// could not be opened, 2 a read failed, 3 refused (kind says why).
struct whole_file {
    int32_t status = 0;
    encoding kind = encoding::plain;
    std::string text;
};
whole_file read_whole(const std::string& sPath);

}  // namespace text_encoding
