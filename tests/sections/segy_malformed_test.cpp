// SEG-Y files from elsewhere that are cut short, lie about their sizes or
// use other sample formats: the import keeps what it can read, refuses the
// rest with its message, and the listing never reads past the end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "segy_fixture.h"

namespace segy_test {
namespace {

using namespace segy_file;

// A file laid out byte by byte: text header, binary header, traces.
struct sgy_bytes {
    std::string b;
    explicit sgy_bytes(int16_t format = 5, uint16_t revision = 0, int16_t extended = 0, bool ascii = false) {
        b.assign(3200, ascii ? ' ' : '\x40');
        if (ascii) b.replace(0, 12, "C 1 ASCII hd");
        b.append(400, '\0');
        put(3225, format, 2);
        put(3501, revision, 2);
        put(3505, extended, 2);
    }
    void put(std::size_t byte1, int64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[byte1 - 1 + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
    }
    // A trace at east x, north y (scalar 1) declaring ns samples, with
    // `bytes` bytes of samples actually present.
    sgy_bytes& trace(int32_t x, int32_t y, int16_t ns, std::size_t bytes) {
        const std::size_t at = b.size();
        b.append(240, '\0');
        put(at + 71, 1, 2);
        put(at + 73, x, 4);
        put(at + 81, x, 4);
        put(at + 77, y, 4);
        put(at + 85, y, 4);
        put(at + 115, ns, 2);
        b.append(bytes, '\0');
        return *this;
    }
};

class SegyMalformed : public SegyTest {};

TEST_F(SegyMalformed, ImportKeepsWhatItCanReadAndNeverCrashes) {
    const std::string none = "No trace location data recovered from";
    struct Case {
        const char* what;
        std::function<std::string()> file;
        int32_t status, traces;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", [] { return std::string(); }, 0, 0, none.c_str()},
        {"ends inside the binary header", [] { return sgy_bytes().b.substr(0, 3599); }, 0, 0, none.c_str()},
        {"headers and no trace", [] { return sgy_bytes().b; }, 0, 0, none.c_str()},
        {"unknown sample format", [] { return sgy_bytes(0).trace(1, 2, 4, 16).b; }, 0, 0,
         "Unsupported data sample format code 0"},
        {"two-byte samples", [] { return sgy_bytes(3).trace(1, 2, 4, 8).trace(3, 4, 4, 8).b; }, 0, 2, nullptr},
        {"one-byte samples", [] { return sgy_bytes(8).trace(1, 2, 3, 3).b; }, 0, 1, nullptr},
        {"IBM floats", [] { return sgy_bytes(1).trace(1, 2, 2, 8).b; }, 0, 1, nullptr},
        {"more samples than the buffer", [] { return sgy_bytes().trace(1, 2, 3000, 12000).trace(3, 4, 3000, 12000).b; },
         0, 2, nullptr},
        {"a negative count ends the read", [] { return sgy_bytes().trace(1, 2, 1, 4).trace(3, 4, -1, 0).trace(5, 6, 1, 4).b; },
         0, 1, nullptr},
        {"a count past the end", [] { return sgy_bytes().trace(1, 2, 30000, 40).b; }, 0, 0, none.c_str()},
        {"trace header cut short", [] { return sgy_bytes().trace(1, 2, 1, 4).b + std::string(100, '\0'); }, 0, 1, nullptr},
        {"extended text headers skipped",
         [] {
             sgy_bytes f(5, 0x0100, 1);
             f.b.append(3200, '\x40');
             return f.trace(1, 2, 1, 4).b;
         },
         0, 1, nullptr},
        {"extended headers past the end", [] { return sgy_bytes(5, 0x0100, 30000).trace(1, 2, 1, 4).b; }, 0, 0,
         none.c_str()},
        {"ASCII text header", [] { return sgy_bytes(5, 0, 0, true).trace(1, 2, 1, 4).b; }, 0, 1, nullptr},
        {"no such file", nullptr, 1, 0, "SEGY_Read.ERROR=2 while opening"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::script::clear_records();
        const std::string p = c.file ? write("in.sgy", c.file()) : path("absent.sgy");
        int32_t st = -1;
        segy_read_tracexy(S, p, st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(S.segy_file.NSGY, c.traces);
        EXPECT_EQ(S.segy_file.FXSGY.size(), static_cast<std::size_t>(c.traces));
        if (c.message) EXPECT_TRUE(box_holds(c.message));
        else EXPECT_TRUE(boxes().empty());
        if (c.traces > 0) {
            // The last trace read keeps its own position.
            EXPECT_FLOAT_EQ(S.segy_file.FXSGY.back(), static_cast<float>(2 * c.traces - 1) - 10000.0f);
            EXPECT_FLOAT_EQ(S.segy_file.FYSGY.back(), static_cast<float>(2 * c.traces));
        }
        // The listing reads the same file without reading past its end.
        segy_read0(S, p, st);
        EXPECT_EQ(st, c.status == 1 ? 1 : (c.traces > 0 ? 0 : st));
        EXPECT_TRUE(fs::exists("segytest.log"));
    }
    // An ASCII header is taken as it is; a zero scalar counts as 1.
    sgy_bytes f(5, 0, 0, true);
    f.trace(11150, 5002, 1, 4);
    f.put(3601 + 70, 0, 2);
    int32_t st = -1;
    segy_read_tracexy(S, write("a.sgy", f.b), st);
    ASSERT_EQ(S.segy_file.NSGY, 1);
    EXPECT_EQ(S.segy_file.SSEGYH[0].substr(0, 12), "C 1 ASCII hd");
    EXPECT_FLOAT_EQ(S.segy_file.FXSGY[0], 1150);
    EXPECT_FLOAT_EQ(S.segy_file.FYSGY[0], 5002);
}

TEST_F(SegyMalformed, ListingOfAnOddFirstTrace) {
    // No samples for a negative count; IBM floats decoded; a cut-short first
    // trace is reported and the listing keeps its headers.
    sgy_bytes neg;
    neg.trace(1, 2, -3, 0);
    int32_t st = -1;
    segy_read0(S, write("neg.sgy", neg.b), st);
    EXPECT_EQ(st, 0);
    std::string log = read("segytest.log");
    EXPECT_EQ(log.substr(log.size() - 12), "\n I,  Trace\n");

    sgy_bytes ibm(1);
    ibm.trace(1, 2, 1, 0);
    ibm.b += std::string("\xC1\x18\x00\x00", 4);  // -1.5 as an IBM float
    segy_read0(S, write("ibm.sgy", ibm.b), st);
    EXPECT_EQ(st, 0);
    log = read("segytest.log");
    EXPECT_EQ(log.substr(log.size() - 20), "     1,      -1.500\n");

    sgy_bytes cut;
    cut.trace(1, 2, 5, 8);
    segy_read0(S, write("cut.sgy", cut.b), st);
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(box_holds("File ends inside its headers or first trace:"));
    EXPECT_NE(read("segytest.log").find(" Offset    Block, I,  iTH"), std::string::npos);
}

}  // namespace
}  // namespace segy_test
