/*
 * Recognises how a text file is encoded and converts between its bytes and the UTF-8 or plain text
 * the readers work on. The decision rests on of_bytes, which looks at the leading bytes; of_file,
 * ifstream::open and read_whole feed it and pass the result on as an encoding value. Reading goes
 * through decoded for UTF-16, while encoded turns text back into file bytes with the same mark and
 * byte order. Encodings that readable rejects end as a failed stream or a status, and refusal
 * words the message for them.
 */
#include "common/text_encoding.h"

#include <algorithm>

#include "common/prg.h"

namespace text_encoding {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Does not check cp, so a lone surrogate such as 0xD800 goes out as the three bytes ED A0 80,
// which next_char accepts again. Example: 0xE9 is below 0x800 and gives 0xC0 | 3 and 0x80 | 0x29,
// the bytes C3 A9.
void put_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The bounds test comes first, so next_char can ask about bytes past the end of a cut-off
// character and gets false instead of reading them.
bool continuation(std::string_view s, std::size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// The character that starts at s[i] and its length in bytes. A byte that
// starts no UTF-8 character is the Latin-1 character of its code. The three
// bytes of a lone surrogate (what decoded makes of one) give it back.
uint32_t next_char(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
    const uint32_t c = b(0);
    len = 1;
    if (c < 0x80) return c;
    // C0 and C1 are left out because they could only start an overlong form of a code below 0x80.
    if (c >= 0xC2 && c <= 0xDF && continuation(s, i + 1)) {
        len = 2;
        return ((c & 0x1F) << 6) | (b(1) & 0x3F);
    }
    // After E0 the second byte must be at least A0, since a smaller one would spell a code below
    // 0x800 in three bytes.
    if (c >= 0xE0 && c <= 0xEF && continuation(s, i + 1) && continuation(s, i + 2) && (c != 0xE0 || b(1) >= 0xA0)) {
        len = 3;
        return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
    // The limits on the second byte keep the result between 0x10000 (F0 90) and 0x10FFFF (F4 8F),
    // the range a surrogate pair can hold.
    if (c >= 0xF0 && c <= 0xF4 && continuation(s, i + 1) && continuation(s, i + 2) && continuation(s, i + 3) &&
        (c != 0xF0 || b(1) >= 0x90) && (c != 0xF4 || b(1) <= 0x8F)) {
        len = 4;
        return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
    return c;
}

// Writes the low 16 bits only; a code above 0xFFFF has to be split into two surrogates by the
// caller.
void put_unit(std::string& out, uint32_t u, bool big) {
    const char hi = static_cast<char>((u >> 8) & 0xFF), lo = static_cast<char>(u & 0xFF);
    out += big ? hi : lo;
    out += big ? lo : hi;
}

std::string utf16_to_utf8(std::string_view bytes, bool big) {
    std::string out;
    out.reserve(bytes.size() / 2 + 16);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
        const auto b = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1]));
        return big ? (a << 8) | b : (b << 8) | a;
    };
    std::size_t i = 2;  // after the mark
    for (; i + 1 < bytes.size(); i += 2) {
        const uint32_t u = unit(i);
        // A high surrogate counts as half of a pair only when a whole unit follows and is a low
        // one. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Otherwise the unit is
        // written alone and the next one is examined afresh.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const uint32_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                put_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                i += 2;
                continue;
            }
        }
        put_utf8(out, u);
    }
    if (i < bytes.size()) put_utf8(out, 0xFFFD);
    return out;
}

std::string utf8_to_utf16(std::string_view text, bool big) {
    std::string out;
    // An upper bound: one to three bytes of text become one unit of two bytes, and four become two
    // units, plus two bytes for the mark.
    out.reserve(2 * text.size() + 2);
    put_unit(out, 0xFEFF, big);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        const uint32_t cp = next_char(text, i, len);
        i += len;
        if (cp >= 0x10000) {
            put_unit(out, 0xD800 + ((cp - 0x10000) >> 10), big);
            put_unit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), big);
        } else {
            put_unit(out, cp, big);
        }
    }
    return out;
}

}  // namespace

bool readable(encoding e) {
    return e == encoding::plain || e == encoding::utf8_mark || e == encoding::utf16le || e == encoding::utf16be;
}

encoding of_bytes(std::string_view head) {
    using namespace std::string_view_literals;
    if (head.starts_with(kUtf8Mark)) return encoding::utf8_mark;
    // Tested before UTF-16, because the little-endian UTF-32 mark FF FE 00 00 also begins with FF
    // FE. The sv literals keep the embedded NULs, at which a plain C string would end.
    if (head.starts_with("\xFF\xFE\0\0"sv) || head.starts_with("\0\0\xFE\xFF"sv)) return encoding::utf32;
    if (head.starts_with("\xFF\xFE"sv)) return encoding::utf16le;
    if (head.starts_with("\xFE\xFF"sv)) return encoding::utf16be;
    // read_whole passes the whole file; cutting it to kHead makes its answer the same as that of
    // of_file and ifstream::open.
    head = head.substr(0, kHead);
    std::size_t nEven = 0, nOdd = 0;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (head[i] == '\0') ++(i % 2 == 0 ? nEven : nOdd);
    // A stray NUL in a text is a damaged line the reader names; text saved
    // as UTF-16 or UTF-32 without a mark holds them throughout.
    if (nEven + nOdd == 0 || nEven + nOdd < std::max<std::size_t>(1, head.size() / 8)) return encoding::plain;
    // ASCII letters in UTF-16 have their zero byte on one side only, at odd offsets when
    // little-endian. NULs at both even and odd offsets, as in unmarked UTF-32, give not_text.
    return nEven == 0 || nOdd == 0 ? encoding::utf16_unmarked : encoding::not_text;
}

encoding of_file(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::string head(kHead, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return of_bytes(head);
}

std::string decoded(std::string_view bytes, encoding e) {
    switch (e) {
    // The mark is dropped here, whereas ifstream::open leaves it at the front of the stream.
    case encoding::utf8_mark: return std::string(bytes.substr(bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0));
    case encoding::utf16le: return utf16_to_utf8(bytes, false);
    case encoding::utf16be: return utf16_to_utf8(bytes, true);
    default: return std::string(bytes);
    }
}

std::string encoded(std::string_view sText, encoding e) {
    switch (e) {
    case encoding::utf8_mark:
        return sText.starts_with(kUtf8Mark) ? std::string(sText) : std::string(kUtf8Mark) + std::string(sText);
    case encoding::utf16le: return utf8_to_utf16(sText, false);
    case encoding::utf16be: return utf8_to_utf16(sText, true);
    default: return std::string(sText);
    }
}

// Looks at the file on disk, so call it before that file is truncated or replaced; afterwards the
// old encoding can no longer be found.
std::string encoded_like(const std::string& sPath, std::string_view sText) {
    const encoding e = of_file(sPath);
    return readable(e) ? encoded(sText, e) : std::string(sText);
}

std::string describe(encoding e) {
    switch (e) {
    case encoding::utf16_unmarked: return "UTF-16 text";
    case encoding::utf32: return "UTF-32 text";
    case encoding::not_text: return "no text file";
    default: return "text";
    }
}

std::vector<std::string> refusal(encoding e, std::string_view sName) {
    const std::string who = prg::current().title;
    const std::string name(sName);
    switch (e) {
    case encoding::utf16_unmarked:
        return {"ERROR: " + name + " is UTF-16 (Unicode) text, which " + who + " cannot read:",
                "save it as plain text (ASCII or UTF-8)."};
    case encoding::utf32:
        return {"ERROR: " + name + " is UTF-32 (Unicode) text, which " + who + " cannot read:",
                "save it as plain text (ASCII or UTF-8)."};
    case encoding::not_text:
        return {"ERROR: " + name + " holds NUL bytes: it is no text file that " + who + " can read."};
    default: return {};
    }
}

// The base is built before file_ exists, hence the null buffer first. Setting the real one also
// clears the badbit that a null buffer leaves.
ifstream::ifstream() : std::istream(nullptr) { rdbuf(&file_); }

ifstream::ifstream(const std::string& sPath) : ifstream() { open(sPath); }

void ifstream::close() {
    file_.close();
    text_.str(std::string());
    kind_ = encoding::plain;
    open_ = refused_ = false;
    // Besides restoring the disk buffer, rdbuf clears the error flags, so a stream that hit its
    // end can be opened again.
    rdbuf(&file_);
}

bool ifstream::open(const std::string& sPath) {
    close();
    if (!file_.open(sPath, std::ios::in | std::ios::binary)) {
        setstate(std::ios::failbit);
        return false;
    }
    std::string bytes(kHead, '\0');
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file_.sgetn(bytes.data(), kHead), 0)));
    kind_ = of_bytes(bytes);
    if (!readable(kind_)) {
        file_.close();
        refused_ = true;
        rdbuf(&text_);
        // Must follow rdbuf, which would wipe the failbit.
        setstate(std::ios::failbit);
        return false;
    }
    open_ = true;
    if (kind_ == encoding::utf16le || kind_ == encoding::utf16be) {
        // Such files are rare and small: the whole text is held, which keeps
        // every position a reader takes and goes back to.
        char chunk[1 << 16];
        // The head is already in bytes, so the rest is appended to it and decoded sees the file
        // from its mark on.
        for (std::streamsize n; (n = file_.sgetn(chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
        file_.close();
        text_.str(decoded(bytes, kind_));
        rdbuf(&text_);
        return true;
    }
    // Goes back over the head that was read for the check; a source that cannot seek would lose
    // those bytes, so opening it fails.
    if (file_.pubseekpos(0, std::ios::in) != std::streampos(0)) {
        file_.close();
        open_ = false;
        rdbuf(&file_);
        setstate(std::ios::failbit);
        return false;
    }
    rdbuf(&file_);
    return true;
}

whole_file read_whole(const std::string& sPath) {
    whole_file out;
    std::ifstream in(sPath, std::ios::binary);
    if (!in) {
        out.status = 1;
        return out;
    }
    std::ostringstream s;
    // An empty file inserts nothing, which sets failbit on s and not on in; it comes back with
    // status 0, empty text and kind plain.
    s << in.rdbuf();
    if (in.bad()) {
        out.status = 2;
        return out;
    }
    const std::string bytes = s.str();
    out.kind = of_bytes(bytes);
    if (!readable(out.kind)) {
        out.status = 3;
        return out;
    }
    out.text = decoded(bytes, out.kind);
    return out;
}

}  // namespace text_encoding
