// Small text helpers of str_util: blank-padded texts, case, blanks, quotes.
#include "common/str_util.h"

#include <algorithm>

namespace str_util {

// Only the space character counts as blank, so a trailing tab stays and a text holding just a tab
// is not blank.
std::size_t len_trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

std::string_view trim_right(std::string_view s) { return s.substr(0, len_trim(s)); }

// The result is a view into the caller's text and must not outlive it. An all-blank text gives an
// empty view.
std::string_view trim(std::string_view s) {
    s = trim_right(s);
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

bool is_blank(std::string_view s) { return len_trim(s) == 0; }

// Cuts before trimming, so a cut just after a blank leaves none at the end: "ab cd" at width 3
// gives "ab".
std::string cut(std::string_view s, std::size_t width) {
    return std::string(trim_right(s.substr(0, std::min(width, s.size()))));
}

// The shorter text is compared as if filled with blanks, so "AB" equals "AB  ". Bytes compare as
// unsigned, which sorts those from 128 up after ASCII.
int compare_padded(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

bool equal_trimmed(std::string_view a, std::string_view b) {
    return trim_right(a) == trim_right(b);
}

// Changes ASCII letters only; other bytes pass unchanged, whatever the locale.
std::string str_upcase(std::string_view Str_Input) {
    std::string out(Str_Input);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string str_downcase(std::string_view Str_Input) {
    std::string out(Str_Input);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string str_squish(std::string_view Str_Input) {
    std::string out;
    for (char c : trim_right(Str_Input))
        if (c != ' ' && c != '\t') out.push_back(c);
    return out;
}

// Quotes and tabs inside the text leave a blank behind; only the outer ones vanish in the trim.
void str_strip_quotes(std::string& sString) {
    for (char& c : sString)
        if (c == '\t' || c == '"') c = ' ';
    sString = std::string(trim(sString));
}

void str_trim_null_bytes(std::string& sString) {
    for (std::size_t i = 0; i < sString.size(); ++i) {
        const auto b = static_cast<unsigned char>(sString[i]);
        // Bytes from 128 up end the text just as a zero byte does.
        if (b == 0 || b >= 128) {
            sString.resize(i);
            return;
        }
    }
}

// Pairs characters by position and ignores the excess of the longer list. If sMapFrom repeats a
// character, its first place counts. Each character is mapped once, so "ab" to "ba" swaps the two.
std::string str_map(std::string_view sMapFrom, std::string_view sMapTo, std::string_view sStrIn) {
    const std::size_t n = std::min(sMapFrom.size(), sMapTo.size());
    const std::string_view from = sMapFrom.substr(0, n);
    std::string out(sStrIn);
    // Trailing blanks stay as they are, even when a blank is in sMapFrom.
    const std::size_t last = len_trim(sStrIn);
    for (std::size_t i = 0; i < last; ++i) {
        const std::size_t c = from.find(sStrIn[i]);
        if (c != std::string_view::npos) out[i] = sMapTo[c];
    }
    return out;
}

}  // namespace str_util
