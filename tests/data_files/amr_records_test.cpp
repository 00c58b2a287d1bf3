// AMIRA header records and values, station fields and channel-time files.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "../metadata/md_test_support.h"
#include "data_files/amr_file.h"
#include "kit/kit.h"

using amr_file::state;

namespace {

// Feeds header text to the keyword reader, either a whole record or one keyword with its value,
// and looks at the shared state and the returned status. The state is reset before each test, but
// within a test values pile up from call to call.
class AmrRecords : public md_test::MdTest {
protected:
    void SetUp() override {
        MdTest::SetUp();
        amr_file::amr_initialize();
    }
    // Returns the reader's status. It starts at 9, so a reader that never set it would not pass
    // for a 0.
    static int32_t record(std::string text) {
        int32_t e = 9;
        amr_file::amr_read_keyword_record(5, text, e, log_file::shown);
        return e;
    }
    static int32_t value(std::string_view k, std::string_view v) {
        int32_t e = 9;
        amr_file::amr_read_keyword_value(5, k, v, e, log_file::shown);
        return e;
    }
};

}  // namespace

// A record is a row of KEY:value items parted by blanks, and each value is stored under the
// keyword's main name: BASEFREQ ends up in TXFREQ and F in FREQUENCY.
TEST_F(AmrRecords, TheWrittenKeywordLine) {
    EXPECT_EQ(record("DATATYPE:TEM INSTRUMENT:KELTO UNITS:(uV/A) CHANNELFILE:C:\\d\\x.chn INITDELAY:0.07 "
                     "BASEFREQ:8 CONFIG:INOUT F:U LV1X:500 LV1Y:200"),
              0);
    EXPECT_EQ(state.DATATYPE, "TEM");
    EXPECT_EQ(state.INSTRUMENT, "KELTO");
    EXPECT_EQ(state.TEMUNIT, "(uV/A)");
    EXPECT_EQ(state.ITEMUNIT, 1);
    EXPECT_EQ(state.CHANNELFILE, "C:\\d\\x.chn");  // later colons stay in the value
    EXPECT_FLOAT_EQ(state.INITDELAY, 0.07f);
    EXPECT_EQ(state.TXFREQ, 8.0f);
    EXPECT_EQ(state.ITEMCFG, 2);
    EXPECT_EQ(state.FREQUENCY, "U");
    // Vertex numbers in keywords count from 1, so LV1X is index 0 here.
    EXPECT_EQ(state.DTXVX[0], 500.0);
    EXPECT_EQ(state.DTXVY[0], 200.0);
    EXPECT_EQ(state.NTXV, 1);

    EXPECT_EQ(record("TXAREA:50"), 0);
    EXPECT_EQ(state.TXAREA, 50.0f);
    EXPECT_EQ(record("TXAREA = 2500"), 0);  // a blank after the sign: an empty value and a lone item
    // The 2500 is cut off from its keyword, and the area becomes 1 instead of staying at 50.
    EXPECT_EQ(state.TXAREA, 1.0f);
    EXPECT_EQ(record("JOBAREA:\"North block\" DATATYPE:X"), 2);  // the reader stops
    // The quotes keep the blank inside the value. Items are taken in order, so JOBAREA is already
    // stored when the bad DATATYPE stops the reader.
    EXPECT_EQ(state.JOBAREA, "North block");
    EXPECT_EQ(last_box(), "AMIRA TEM Input ERROR:\nDataType=X /= TEM");
    EXPECT_EQ(value("DataType", "voltage"), 0);
}

// Times are kept in ms whatever unit the keyword names: 200 us is stored as 0.2 and 0.001 S as 1.
TEST_F(AmrRecords, ValuesVerticesAndTimeLists) {
    EXPECT_EQ(value("TIMES(ms)", "0.1,0.2,0.4"), 0);
    EXPECT_EQ(state.NTWC, 3);
    EXPECT_FLOAT_EQ(state.FTWC[2], 0.4f);
    EXPECT_EQ(value("TIMESSTART(us)", "100,200"), 0);
    EXPECT_FLOAT_EQ(state.FTWB[1], 0.2f);
    EXPECT_EQ(state.NTWC, 2);  // later lists lower the count
    EXPECT_EQ(value("TIMESEND(S)", "0.001"), 0);
    EXPECT_FLOAT_EQ(state.FTWE[0], 1.0f);
    // The list is refused as a whole: 0.1 is in range, but -0.2 is not, so not even the first
    // width is stored.
    EXPECT_EQ(value("TIMESWIDTH", "0.1,-0.2"), 1);
    EXPECT_NE(last_box().find("TWF(2)= -0.2000     <    0.000     or >   0.1000E+08"), std::string::npos);
    EXPECT_EQ(state.FTWW[0], 0.0f);  // no array changed

    EXPECT_EQ(value("LV33X", "5"), 1);
    EXPECT_EQ(last_box(), "AMR_Read_Keyword_Value.WARNING: invalid index\nLV33X:5\nIndex=33 < 1 or > maximum=32");
    // Q is no axis, so the status is 1, but the vertex number has been counted by then and NTXV is
    // 5.
    EXPECT_EQ(value("LV5Q", "5"), 1);
    EXPECT_EQ(state.NTXV, 5);
    // An empty value returns -1 before the vertex number counts, so NTXV does not rise to 6.
    EXPECT_EQ(value("LV6X", ""), -1);
    EXPECT_EQ(state.NTXV, 5);
    EXPECT_EQ(value("RXAREAY", "50"), 0);
    EXPECT_EQ(state.FRXAREA[1], 50.0f);
    EXPECT_EQ(state.RXAREA, 50.0f);
    // "*" stands for a missing value and gives the same -1 as an empty one.
    EXPECT_EQ(value("RXAREAY", "*"), -1);
    EXPECT_EQ(state.FRXAREA[1], 50.0f);  // no value: the area stays
    EXPECT_EQ(state.RXAREA, 50.0f);
    // The plain keyword is every coil's area; an axis's own after it is that axis's.
    EXPECT_EQ(value("RXAREA", "100"), 0);
    EXPECT_EQ(state.FRXAREA, (std::array<float, 3>{100.0f, 100.0f, 100.0f}));
    EXPECT_EQ(value("RXAREAZ", "400"), 0);
    EXPECT_EQ(state.FRXAREA, (std::array<float, 3>{100.0f, 100.0f, 400.0f}));
    // The status is 0 even though the area is refused, so a caller cannot tell from it whether a
    // value was stored.
    EXPECT_EQ(value("RXAREA", "1e12"), 0);  // out of range: not taken
    EXPECT_EQ(state.FRXAREA, (std::array<float, 3>{100.0f, 100.0f, 400.0f}));
    // A small coil is taken; an area out of range is not, and the box says so.
    EXPECT_EQ(value("RXAREAY", "1e-3"), 0);
    EXPECT_EQ(state.FRXAREA[1], 1.0E-3f);
    EXPECT_EQ(value("RXAREAY", "1e-9"), 0);
    EXPECT_EQ(state.FRXAREA[1], 1.0E-3f);
    EXPECT_NE(last_box().find("RXAREAY is not taken: the area stays"), std::string::npos) << last_box();
    // Kept as written, not brought into 0 to 360.
    EXPECT_EQ(value("AZIMUTH", "400"), 0);
    EXPECT_EQ(state.AZIMUTH, 400.0f);
    EXPECT_EQ(value("AREA", "5"), 0);  // no such keyword: nothing
    // Stn is an alias in mixed case, and the N after the number does not stop it from being read.
    EXPECT_EQ(value("Stn", "1200N"), 0);
    EXPECT_EQ(state.DSTATION, 1200.0);
}

TEST_F(AmrRecords, StationFields) {
    struct Case { const char* text; double v; const char* suffix; int32_t st; };
    // W and S turn the number negative and come back as a capital suffix; a letter in front, as in
    // L7, is skipped. Without digits the status is 1 and the value 0. A plus sign inside the
    // number starts an exponent: "10+00" is 10 * 10^0 = 10 and "12+50" is 12 * 10^50.
    const Case cases[] = {{"1200N", 1200, "N", 0}, {"50W", -50, "W", 0}, {"-25", -25, "", 0},
                          {"30s", -30, "S", 0},    {"L7", 7, "", 0},     {"NORTH", 0, "", 1},
                          {"10+00", 10, "", 0},    {"12+50", 1.2e51, "", 0}};
    for (const auto& c : cases) {
        double v = 9;
        std::string sfx;
        int32_t st = 9;
        amr_file::amr_read_stn_fld(3, c.text, v, sfx, 2, st, log_file::shown);
        EXPECT_EQ(st, c.st) << c.text;
        EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        EXPECT_EQ(sfx, c.suffix) << c.text;
    }
}

TEST_F(AmrRecords, ChannelTimeFile) {
    std::ofstream out("line.chn");
    out << "Channel times of line 100\r\nNUMTIMES:3\r\nDELAY WIDTHS\r\n0.1 0.02\r\n0.2 *\r\n0.4 0\r\n0.8 0.2\r\n";
    // Closed before the read, since text still in the stream's buffer would not be in the file
    // yet.
    out.close();
    std::string name = "line.chn";
    int32_t e = 9;
    amr_file::amr_read_chn(name, e, log_file::shown);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(state.NUMTIMES, 3);
    // Four rows, three times: the row with "*" as its width is left out, so 0.4 follows 0.1 at
    // index 1.
    EXPECT_EQ(state.NTWC, 3);
    EXPECT_FLOAT_EQ(state.FTWC[1], 0.4f);
    // A window is its centre less and plus half the width: 0.1 - 0.01 and 0.1 + 0.01.
    EXPECT_FLOAT_EQ(state.FTWB[0], 0.09f);
    EXPECT_FLOAT_EQ(state.FTWE[0], 0.11f);
    EXPECT_EQ(state.FTWB[1], state.FTWC[1]);  // width 0

    std::ofstream("nothing.chn") << "title\nDELAY\n*\n";
    name = "nothing.chn";
    amr_file::amr_read_chn(name, e, log_file::shown);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(last_box(), "AMIRA Chn file input WARNING:\nNo valid channel times read from nothing.chn");
    // The cancel is scripted ahead of the call with an absent file, which then ends with 2, where
    // a file without usable times gave 1.
    kit::script::file_cancel();
    name = "absent.chn";
    amr_file::amr_read_chn(name, e, log_file::shown);
    EXPECT_EQ(e, 2);
}
