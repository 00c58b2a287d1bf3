/*
 * Reads one named group of "name = value" assignments from a stream into variables the caller
 * describes as items, and quotes texts for writing. read_group drives a scanner that passes over
 * lines until the group's opening line, then turns lines into tokens on demand, with lookahead, so
 * that a value can be told from the next name by what follows it. Values go through split_repeat
 * and store straight into the caller's arrays, so those read before an error stay stored. Reading
 * ends at "/", &END or $END; the scanner keeps the lines read, from which fail reports the one at
 * fault.
 */
#include "common/namelist.h"

#include "common/missing_value.h"
#include "common/record_reader.h"
#include "common/str_util.h"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace namelist {
namespace {

constexpr float fMissing4 = missing_value::FMISSING;
constexpr double dMissing8 = missing_value::DMISSING;

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

enum class tok { word, text, comma, equals, lparen, rparen, close, eof };

struct token {
    tok kind = tok::eof;
    std::string sText;    // word as written, or the text value with doubled quotes undone
    int32_t iLine = 0;    // line the token stands on
    bool bGlued = false;  // no blank between this token and the one before it on its line
    bool bOpen = false;   // a quoted text whose closing quote is missing
};

class scanner {
public:
    scanner(std::istream& in, std::string_view sGroup) : in_(in), sGroup_(upper(sGroup)) {}

    // Skips lines up to the group line; false at the end of the stream.
    bool find_group() {
        std::string sLine;
        while (next_line(sLine)) {
            std::size_t p = 0;
            while (p < sLine.size() && is_blank(sLine[p])) ++p;
            if (p >= sLine.size() || (sLine[p] != '&' && sLine[p] != '$')) continue;
            std::size_t e = p + 1;
            while (e < sLine.size() && !is_blank(sLine[e]) && sLine[e] != ',' && sLine[e] != '/' &&
                   sLine[e] != '!')
                ++e;
            // In " &RUN A=1" p is 1 and e is 5, so "RUN" is compared, without regard to case, and
            // tokenizing goes on from index 5. Values, or the closing "/", may therefore stand on
            // the group line itself.
            if (upper(std::string_view(sLine).substr(p + 1, e - p - 1)) != sGroup_) continue;
            tokenize(sLine, e);
            return true;
        }
        return false;
    }

    // A blank or comment line yields no token, hence the loop; it ends because fill adds an eof
    // token once the stream or the group is finished. The reference holds until next removes that
    // token, as a deque keeps references valid while it grows at the end.
    const token& peek(std::size_t k = 0) {
        while (queue_.size() <= k) fill();
        return queue_[k];
    }

    token next() {
        peek();
        token t = queue_.front();
        queue_.pop_front();
        return t;
    }

    const std::string& line_text(int32_t iLine) const {
        static const std::string sNone;
        // Line numbers are 1-based and count from the first line this scanner read, skipped lines
        // included; 0, from an empty stream, gives an empty text.
        if (iLine < 1 || static_cast<std::size_t>(iLine) > lines_.size()) return sNone;
        return lines_[static_cast<std::size_t>(iLine - 1)];
    }

    int32_t last_line() const { return static_cast<int32_t>(lines_.size()); }
    const std::string& after_close() const { return sAfterClose_; }
    const std::vector<std::string>& comments() const { return comments_; }

private:
    bool next_line(std::string& sLine) {
        if (!record_reader::read_record(in_, sLine)) return false;
        lines_.push_back(sLine);
        return true;
    }

    // Adds the tokens of the next line, or an end-of-file token.
    void fill() {
        // After the close no further record is read, so the stream stays just behind the closing
        // line for whoever reads on.
        if (closed_ || eof_) {
            queue_.push_back(token{tok::eof, {}, last_line(), false, false});
            return;
        }
        std::string sLine;
        if (!next_line(sLine)) {
            eof_ = true;
            queue_.push_back(token{tok::eof, {}, last_line(), false, false});
            return;
        }
        tokenize(sLine, 0);
    }

    void tokenize(const std::string& s, std::size_t p) {
        const int32_t iLine = last_line();
        // Starts true, so the first token of a line never counts as glued: 3* at a line's end does
        // not join a quoted text on the next line.
        bool bGap = true;
        while (p < s.size()) {
            const char c = s[p];
            if (is_blank(c)) {
                bGap = true;
                ++p;
                continue;
            }
            if (c == '!') {
                comments_.push_back(s.substr(p));
                break;
            }
            token t;
            t.iLine = iLine;
            t.bGlued = !bGap;
            bGap = false;
            if (c == ',' || c == '=' || c == '(' || c == ')') {
                t.kind = c == ',' ? tok::comma : c == '=' ? tok::equals : c == '(' ? tok::lparen : tok::rparen;
                t.sText = std::string(1, c);
                ++p;
            } else if (c == '/') {
                t.kind = tok::close;
                queue_.push_back(t);
                closed_ = true;
                sAfterClose_ = s.substr(p + 1);
                return;  // nothing after the closing "/" is read
            } else if (c == '\'' || c == '"') {
                t.kind = tok::text;
                t.bOpen = true;
                ++p;
                while (p < s.size()) {
                    if (s[p] == c) {
                        // A doubled quote stands for one: 'it''s' yields it's, while "it's" needs
                        // no doubling. A text still open at the line's end keeps bOpen, and store
                        // refuses it.
                        if (p + 1 < s.size() && s[p + 1] == c) {
                            t.sText += c;
                            p += 2;
                            continue;
                        }
                        t.bOpen = false;
                        ++p;
                        break;
                    }
                    t.sText += s[p++];
                }
            } else {
                std::size_t e = p;
                // The word also ends at a quote, so 3*'ab' comes out as the word 3* and a glued
                // text ab, which read_group puts together again.
                while (e < s.size() && !is_blank(s[e]) && s[e] != ',' && s[e] != '/' && s[e] != '=' &&
                       s[e] != '(' && s[e] != ')' && s[e] != '\'' && s[e] != '"' && s[e] != '!')
                    ++e;
                t.kind = tok::word;
                t.sText = s.substr(p, e - p);
                p = e;
                const std::string u = upper(t.sText);
                if (u == "&END" || u == "$END") {
                    t.kind = tok::close;
                    queue_.push_back(t);
                    closed_ = true;
                    sAfterClose_ = s.substr(p);
                    return;
                }
            }
            queue_.push_back(t);
        }
    }

    std::istream& in_;
    std::string sGroup_;
    std::deque<token> queue_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    bool eof_ = false;
    std::string sAfterClose_;
    std::vector<std::string> comments_;
};

// Splits "r*v" into its count and the value text; false when the word is no
// repeat form.
bool split_repeat(const std::string& s, int32_t& nRepeat, std::string& sRest) {
    const auto star = s.find('*');
    // A leading star is no repeat, so "*" alone goes on to store, where a real takes it as
    // missing. In "3*0.5" star is 1, giving the count 3 and the rest "0.5"; "2**" gives "*" twice.
    if (star == std::string::npos || star == 0) return false;
    for (std::size_t i = 0; i < star; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    int32_t ierr = 0;
    str_util::str_to_i4(s.substr(0, star), 0, nRepeat, ierr);
    if (ierr != 0 || nRepeat < 1) {
        nRepeat = 0;  // unreadable count: refused by the caller
    }
    sRest = s.substr(star + 1);
    return true;
}

// Converts one value token and stores it at element i (0-based) of the item.
bool store(const item& it, std::size_t i, const token& v, const syntax& opts) {
    const bool bWord = v.kind == tok::word;
    if (v.bOpen) return false;
    return std::visit(
        [&](auto* p) -> bool {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (bWord && !opts.bBareText) return false;
                std::string s = v.sText;
                if (it.NLength > 0 && s.size() > it.NLength) s.resize(it.NLength);
                p[i] = std::move(s);
                return true;
            } else {
                if (!bWord) return false;
                int32_t ierr = 0;
                if constexpr (std::is_same_v<T, int32_t>) {
                    int32_t n = 0;
                    str_util::str_to_i4(v.sText, 0, n, ierr);
                    if (ierr != 0) return false;
                    p[i] = n;
                } else if constexpr (std::is_same_v<T, float>) {
                    float f = fMissing4;
                    str_util::str_to_r4(v.sText, fMissing4, f, ierr);
                    if (ierr > 0) return false;
                    p[i] = f;  // "*" (and "INF") read as missing
                } else if constexpr (std::is_same_v<T, double>) {
                    double d = dMissing8;
                    str_util::str_to_r8(v.sText, dMissing8, d, ierr);
                    if (ierr > 0) return false;
                    p[i] = d;
                } else {
                    // Logical: an optional point, then T or F; the rest of the word is free.
                    std::string u = upper(v.sText);
                    // ".true." becomes "TRUE." and counts as true, as does any word starting with
                    // T; a lone "." leaves nothing and is refused.
                    if (!u.empty() && u[0] == '.') u.erase(0, 1);
                    if (u.empty() || (u[0] != 'T' && u[0] != 'F')) return false;
                    p[i] = u[0] == 'T';
                }
                return true;
            }
        },
        it.pValue);
}

outcome fail(fault kind, int32_t iLine, const scanner& sc, std::string_view sName = {}) {
    outcome r;
    r.status = 1;
    r.kind = kind;
    r.iLine = iLine;
    r.sLine = sc.line_text(iLine);
    r.sName = std::string(sName);
    return r;
}

}  // namespace

outcome read_group(std::istream& in, std::string_view sGroup, const std::vector<item>& items,
                   const syntax& opts) {
    scanner sc(in, sGroup);
    if (!sc.find_group()) return fail(fault::no_group, sc.last_line(), sc);

    for (;;) {
        const token t = sc.next();
        if (t.kind == tok::eof) return fail(fault::end_of_file, t.iLine, sc);
        if (t.kind == tok::close) {
            outcome r;
            r.sAfterEnd = sc.after_close();
            r.sComments = sc.comments();
            return r;
        }
        // Only commas before the first name get here, since a value list takes those that follow
        // it.
        if (t.kind == tok::comma) continue;
        if (t.kind != tok::word) return fail(fault::unknown_name, t.iLine, sc);

        const std::string sName = upper(t.sText);
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const item& it) { return upper(it.sName) == sName; });

        // Optional subscript, then "=".
        bool bSub = false;
        int32_t iSub = 1;
        if (sc.peek().kind == tok::lparen) {
            sc.next();
            const token s = sc.next();
            const token r = sc.next();
            // Starts at 1 so that a subscript that is no word fails without a conversion. A(1,2)
            // fails too, as a comma stands where ")" must.
            int32_t ierr = 1;
            if (s.kind == tok::word) str_util::str_to_i4(s.sText, 0, iSub, ierr);
            if (ierr != 0 || r.kind != tok::rparen) return fail(fault::bad_subscript, s.iLine, sc, t.sText);
            bSub = true;
        }
        if (sc.peek().kind != tok::equals) return fail(fault::unknown_name, t.iLine, sc, t.sText);
        sc.next();
        if (found == items.end()) return fail(fault::unknown_name, t.iLine, sc, t.sText);
        const item& it = *found;
        if (bSub && (!it.bSubscript || iSub < 1 || iSub > it.NSize))
            return fail(fault::bad_subscript, t.iLine, sc, t.sText);

        // The value list runs up to the next "name=" or "name(", or the close.
        std::size_t i = static_cast<std::size_t>(iSub - 1);
        const std::size_t n = static_cast<std::size_t>(std::max<int32_t>(it.NSize, 0));
        bool bOpenSlot = true;  // a separator was seen and no value has filled it yet
        // Keeps the highest element position given a value, not the number of values: A(5)=1 marks
        // 5. The count is never lowered here, so the caller sets where it starts.
        auto mark = [&](std::size_t upto) {
            if (it.pNRead) *it.pNRead = std::max(*it.pNRead, static_cast<int32_t>(upto));
        };
        for (;;) {
            const token& p = sc.peek();
            if (p.kind == tok::eof || p.kind == tok::close) break;
            if (p.kind == tok::word) {
                // The second token may come from the next line: in A = 1 2 followed by a line B =
                // 3, B ends the list because "=" comes after it. A bare text with "(" behind it is
                // taken as a name likewise.
                const tok after = sc.peek(1).kind;
                if (after == tok::equals || after == tok::lparen) break;
            }
            const token v = sc.next();
            if (v.kind == tok::comma) {
                // In 1,,3 the second comma finds the slot still open, so element 2 keeps its old
                // value and 3 goes to element 3. A comma before the next name leaves a slot open
                // that counts for nothing.
                if (bOpenSlot) {  // an empty value between two separators
                    if (!opts.bNull) return fail(fault::bad_value, v.iLine, sc, t.sText);
                    if (i >= n) return fail(fault::too_many, v.iLine, sc, t.sText);
                    ++i;
                }
                bOpenSlot = true;
                continue;
            }
            if (v.kind != tok::word && v.kind != tok::text) return fail(fault::bad_value, v.iLine, sc, t.sText);

            int32_t nRepeat = 1;
            std::string sRest;
            token value = v;
            bool bNullRun = false;
            if (v.kind == tok::word && split_repeat(v.sText, nRepeat, sRest)) {
                if (!opts.bRepeat || nRepeat < 1) return fail(fault::bad_value, v.iLine, sc, t.sText);
                if (!sRest.empty()) {
                    value.sText = sRest;
                } else if (sc.peek().kind == tok::text && sc.peek().bGlued) {
                    // Joined only without a blank between: 2*'ab' stores the text twice, while 2*
                    // 'ab' is, with bNull set, two empty values and then one text.
                    value = sc.next();  // r*'text'
                } else {
                    if (!opts.bNull) return fail(fault::bad_value, v.iLine, sc, t.sText);
                    bNullRun = true;  // r* alone: r empty values
                }
            }
            // Checked for the whole run before its first store, so a run that does not fit writes
            // nothing: i = 2, a count of 3 and n = 4 give 5 > 4.
            if (i + static_cast<std::size_t>(nRepeat) > n) return fail(fault::too_many, v.iLine, sc, t.sText);
            for (int32_t k = 0; k < nRepeat; ++k, ++i) {
                if (!bNullRun && !store(it, i, value, opts)) return fail(fault::bad_value, v.iLine, sc, t.sText);
            }
            if (!bNullRun) mark(i);
            bOpenSlot = false;
        }
    }
}

std::string quote(std::string_view sValue, char cDelim) {
    std::string s;
    s.reserve(sValue.size() + 2);
    s += cDelim;
    for (const char c : sValue) {
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
        // Those become blanks, since a line break would spread the text over two lines and
        // tokenize ends a text with its line.
        const auto u = static_cast<unsigned char>(c);
        // A delimiter inside is doubled, which tokenize undoes: it's between single quotes becomes
        // 'it''s'.
        if (c == cDelim) {
            s += c;
            s += c;
        } else if (u < 0x20 || u == 0x7F) {
            s += ' ';
        } else {
            s += c;
        }
    }
    s += cDelim;
    return s;
}

}  // namespace namelist
