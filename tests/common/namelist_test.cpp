/*
 * Checks the reading of a named group of name=value items from text, and the quoting that lets any
 * text come through such a read. The group struct holds a variable of each kind and hands out
 * pointers to them; read puts the text in a stream and lets read_group fill the variables
 * directly. The outcome carries a status, the kind of fault and the line it arose on, so the tests
 * compare both the variables and the place of a failure.
 */
#include "common/missing_value.h"
#include "common/namelist.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace {

using namelist::fault;

// A small group with one item of each kind.
struct group {
    int32_t n = 0;
    float x = 0.0f;
    double d = 0.0;
    std::string s;
    std::string shortText;
    bool b = false;
    std::array<float, 4> a{};
    std::array<std::string, 3> h{};
    int32_t nA = 0;

    // The items point into this object, so it must stay where it is and outlive the read. Short is
    // cut to 3 characters, and nA receives the number of values given for A.
    std::vector<namelist::item> items() {
        return {
            {"N", &n},
            {"X", &x},
            {"D", &d},
            {"S", &s},
            {"Short", &shortText, 1, 3},
            {"B", &b},
            {"A", a.data(), 4, 0, true, &nA},
            {"H", h.data(), 3},
        };
    }
};

namelist::outcome read(const std::string& text, group& g, namelist::syntax opts = {}) {
    std::istringstream in(text);
    return namelist::read_group(in, "Grp", g.items(), opts);
}

TEST(Namelist, ReadsTheNotation) {
    group g;
    // Names match in either case, blanks and commas both separate values, and subscripts count
    // from 1: h(2) fills h[1].
    const auto r = read(
        "\"a comment line before the group\"\n"
        "&grp\n"
        "n=42, X = 1.5E1 ,d=-2.25D0\n"
        "s='It''s', SHORT=\"abcdef\" ! a comment\n"
        "b=.true.\n"
        "a=1 2,3\n"
        "h(2)=\"say \"\"hi\"\"\"\n"
        "/ ignored after the slash\n",
        g);
    ASSERT_EQ(r.status, 0) << r.sLine;
    EXPECT_EQ(g.n, 42);
    EXPECT_EQ(g.x, 15.0f);
    EXPECT_EQ(g.d, -2.25);
    EXPECT_EQ(g.s, "It's");
    EXPECT_EQ(g.shortText, "abc");  // cut to its declared length
    EXPECT_TRUE(g.b);
    EXPECT_EQ(g.a[0], 1.0f);
    EXPECT_EQ(g.a[1], 2.0f);
    EXPECT_EQ(g.a[2], 3.0f);
    EXPECT_EQ(g.a[3], 0.0f);  // a shorter list leaves the rest
    EXPECT_EQ(g.nA, 3);
    EXPECT_EQ(g.h[1], "say \"hi\"");
}

TEST(Namelist, LeavesTheStreamAtTheLineAfterTheGroup) {
    group g;
    // The rest of the closing line is consumed with its line end; the next line is left untouched,
    // carriage return included.
    std::istringstream in("&GRP n=1 /\r\nnext line\r\n");
    ASSERT_EQ(namelist::read_group(in, "GRP", g.items()).status, 0);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "next line\r");
}

TEST(Namelist, OtherClosesAndOptionalNotations) {
    struct Case {
        const char* text;
        int32_t n;
        float a0, a1, a2;
        bool b;
    };
    // An empty value leaves the variable as it was but uses up its place: 2*,4 skips two and puts
    // 4 in a[2]. Where b is given twice, the later value stands.
    const Case cases[] = {
        {"&GRP n=5 &END", 5, 0, 0, 0, false},
        {"$GRP\n n=6\n$end", 6, 0, 0, 0, false},
        {"&GRP a=3*2.5 /", 0, 2.5f, 2.5f, 2.5f, false},
        {"&GRP a=7,,9 /", 0, 7.0f, 0.0f, 9.0f, false},
        {"&GRP a=2*,4 /", 0, 0.0f, 0.0f, 4.0f, false},
        {"&GRP a(2)=8 b=T /", 0, 0.0f, 8.0f, 0.0f, true},
        {"&GRP a=* /", 0, missing_value::FMISSING, 0.0f, 0.0f, false},
        {"&GRP b=.F. b=t /", 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        group g;
        const auto r = read(c.text, g);
        ASSERT_EQ(r.status, 0) << c.text << ": " << r.sLine;
        EXPECT_EQ(g.n, c.n) << c.text;
        EXPECT_EQ(g.a[0], c.a0) << c.text;
        EXPECT_EQ(g.a[1], c.a1) << c.text;
        EXPECT_EQ(g.a[2], c.a2) << c.text;
        EXPECT_EQ(g.b, c.b) << c.text;
    }
    group g;
    ASSERT_EQ(read("&GRP s=bare h=2*'x' /", g).status, 0);
    EXPECT_EQ(g.s, "bare");
    EXPECT_EQ(g.h[0], "x");
    EXPECT_EQ(g.h[1], "x");
}

TEST(Namelist, FailuresNameTheLineAndKeepEarlierItems) {
    namelist::syntax strict;
    strict.bRepeat = false;
    strict.bNull = false;
    strict.bBareText = false;
    struct Case {
        const char* text;
        bool strictSyntax;
        fault kind;
        int32_t line;
    };
    // Lines count from 1 at the start of the text. A quoted text left open is a fault on its own
    // line and does not run on into the next; 5*1 fails because A has four places. The last three
    // texts use notations that the test above reads without fault, so only the strict syntax makes
    // them fail.
    const Case cases[] = {
        {"&GRP\nn=1\nq=2\n/", false, fault::unknown_name, 3},
        {"&GRP\nx 2\n/", false, fault::unknown_name, 2},
        {"&GRP\nn=1.5\n/", false, fault::bad_value, 2},
        {"&GRP\nx='text'\n/", false, fault::bad_value, 2},
        {"&GRP\ns='open\n/", false, fault::bad_value, 2},
        {"&GRP\nb=maybe\n/", false, fault::bad_value, 2},
        {"&GRP\nn=1\na=1,2,3,4,5\n/", false, fault::too_many, 3},
        {"&GRP\na=5*1\n/", false, fault::too_many, 2},
        {"&GRP\na(5)=1\n/", false, fault::bad_subscript, 2},
        {"&GRP\nn(2)=1\n/", false, fault::bad_subscript, 2},
        {"&GRP\nn=1\n", false, fault::end_of_file, 2},
        {"no group here\n", false, fault::no_group, 1},
        {"&GRP\nn=1\na=3*2\n/", true, fault::bad_value, 3},
        {"&GRP\nn=1\na=1,,2\n/", true, fault::bad_value, 3},
        {"&GRP\nn=1\ns=bare\n/", true, fault::bad_value, 3},
    };
    for (const auto& c : cases) {
        group g;
        const auto r = read(c.text, g, c.strictSyntax ? strict : namelist::syntax{});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.iLine, c.line) << c.text;
    }
    group g;
    const auto r = read("&GRP\nn=3\nq=2\nx=9\n/", g);
    EXPECT_EQ(r.sLine, "q=2");
    EXPECT_EQ(g.n, 3);    // assigned before the failure
    EXPECT_EQ(g.x, 0.0f);  // never reached
}

TEST(Namelist, QuotedValuesSurviveAnyText) {
    // Holds characters that could end a text or start another item. Only the mark used as the
    // quote is doubled; the line break and the tab come back as one blank each, and n staying 0
    // shows that n=99 was not read as an item.
    const std::string nasty = "O'Brien \"the\" / Line=1, n=99 ! &END\n\tend";
    EXPECT_EQ(namelist::quote("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(namelist::quote("it's", '\''), "'it''s'");
    EXPECT_EQ(namelist::quote("x\ny\r", '"'), "\"x y \"");
    for (const char q : {'"', '\''}) {
        group g;
        const auto r = read("&GRP s=" + namelist::quote(nasty, q) + " /\n", g);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(g.s, "O'Brien \"the\" / Line=1, n=99 ! &END  end");
        EXPECT_EQ(g.n, 0);
    }
}

}  // namespace
