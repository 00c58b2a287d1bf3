// Receiver-system, GPS and multiplexer groups.
#include <gtest/gtest.h>

#include <string>

#include "common/missing_value.h"
#include "md_test_support.h"
#include "kit/kit.h"
#include "metadata/gps_mdata.h"
#include "metadata/orba_mdata.h"
#include "metadata/vkr_mdata.h"

namespace {

// Exercises three readers, for the receiver system, GPS and the multiplexer, through wrappers that
// pass a keyword, value and priority to the matching structure. Much of it is table-driven: a case
// initialises its structure, sends one record and compares the stored value and often the exact
// warning. Initialising restarts the warning counters, and clearing the script records removes
// older boxes, so last_box shows the current case. Program switches are followed by another
// initialise, because start values and accepted keywords differ.
class System : public md_test::MdTest {
protected:
    mdd_data::Vkr_MD v;
    mdd_data::Gps_MD g;
    mdd_data::Orba_MD o;
    int32_t vkr(std::string_view k, std::string_view val, int32_t p = 1) {
        return md_test::call(vkr_mdata::vkr_md_read, k, val, p, v);
    }
    int32_t gps(std::string_view k, std::string_view val, int32_t p = 1) {
        return md_test::call(gps_mdata::gps_md_read, k, val, p, g);
    }
    int32_t orba(std::string_view k, std::string_view val, int32_t p = 1) {
        return md_test::call(orba_mdata::orba_md_read, k, val, p, o);
    }
};

}  // namespace

TEST_F(System, ReceiverSupplyValuesAndCards) {
    struct Case { const char* key; const char* value; float mdd_data::Vkr_MD::*f; float stored; const char* line2; const char* line3; };
    // Values outside a range move to the nearest limit, so 150 amp becomes 100 and -150 degrees
    // becomes -100. A battery voltage of 0 is stored but warned about, since its range excludes 0,
    // while a calibration voltage of 0 passes quietly. Null texts mean that no box may appear.
    const Case cases[] = {
        {"VKR.Amp", "150", &mdd_data::Vkr_MD::fAmp, 100, "VKR.Amp =   1.5000E+02 < 0 or >   1.0000E+02 amp",
         "VKR.Amp will be set = 100.00"},
        {"VKR.Amp", "50", &mdd_data::Vkr_MD::fAmp, 50, nullptr, nullptr},
        {"VKR.Bat", "0", &mdd_data::Vkr_MD::fBat, 0, "VKR.Bat =   0.0000E+00 <= 0 or >   2.0000E+01 volts",
         "VKR.Bat will be set = 0.00"},
        {"VKR.CalVolts", "0", &mdd_data::Vkr_MD::fCalVolt, 0, nullptr, nullptr},
        {"VKR.Temp", "-150", &mdd_data::Vkr_MD::fTemp, -100,
         "VKR.Temp =  -1.5000E+02 <  -1.0000E+02 or >   1.0000E+02 deg C", "VKR.Temp will be set = -100.00"},
        {"VKR.Humid", "101", &mdd_data::Vkr_MD::fHumid, 100,
         "VKR.Humid =   1.0100E+02 <   0.0000E+00 or >   1.0000E+02 %", "VKR.Humid will be set = 100.0"},
    };
    for (const auto& c : cases) {
        vkr_mdata::vkr_md_initialize(v, true);
        kit::script::clear_records();
        vkr(c.key, c.value);
        EXPECT_EQ(v.*c.f, c.stored) << c.key;
        if (c.line2) EXPECT_EQ(last_box(), std::string("Vkr_MD_Read.WARNING:\n") + c.line2 + "\n" + c.line3);
        else EXPECT_TRUE(boxes().empty()) << c.key;
    }
    vkr_mdata::vkr_md_initialize(v, true);
    EXPECT_EQ(v.iType, 3);
    // Marks a setup that has not been given; the empty VKR.Setup record below leaves it in place.
    EXPECT_EQ(v.iSetup, -2147483647);
    EXPECT_EQ(v.fTemp, 20.0f);
    std::string twenty;
    for (int i = 1; i <= 20; ++i) twenty += "SN" + std::to_string(i) + (i < 20 ? "," : "");
    vkr("VKR.ADCardSN", twenty, 2);
    // Twenty serial numbers are sent and 16 are kept, so the count follows what is stored.
    EXPECT_EQ(v.NCard, 16);
    EXPECT_EQ(v.sADCardSN[15], "SN16");
    vkr("VKR.ADCardSND", "5", 1);  // shares the serial numbers' priority
    EXPECT_EQ(v.iADCardSN[0], 0);
    vkr("VKR.NumCard", "17", 2);
    EXPECT_EQ(v.NCard, 16);
    kit::script::clear_records();
    // Each channel is limited on its own: 17 becomes 16 and -2 becomes 0. Both warn on one
    // counter, so only the first opens a box.
    vkr("VKR.Ch", "3, 17, -2");
    EXPECT_EQ(v.iChn[0], 3);
    EXPECT_EQ(v.iChn[1], 16);
    EXPECT_EQ(v.iChn[2], 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(count_of(error_file(), "VKR.Ch["), 4);  // two warnings of two lines naming the element
    vkr("VKR.Number", "-5");
    EXPECT_EQ(v.iBox[0], 0);
    vkr("VKR.Blk", "-1");
    // One value fills both elements, here with 0 because negative values are refused.
    EXPECT_EQ(v.dBlk, (std::array<double, 2>{0, 0}));
    // The upper limit is 1E32, and fixed notation prints all the digits of the nearest double.
    EXPECT_NE(last_box().find("VKR.Blk[1] = -1.00 <= 0 or > 100000000000000005366162204393472.00"),
              std::string::npos);
    vkr("VKR.Blk", "4");
    EXPECT_EQ(v.dBlk, (std::array<double, 2>{4, 4}));
    // Unbounded values in fixed notation: the line is cut, never overrun.
    vkr("VKR.Blk", "1E300, 2");
    // Too large a value is set to 0 here, not to the upper limit.
    EXPECT_EQ(v.dBlk[0], 0.0);
    vkr("VKR.Type", "VKR32-24");
    EXPECT_EQ(v.iType, 4);
    vkr("VKR.Type", "vkr32ii");
    EXPECT_EQ(v.iType, 3);
    EXPECT_EQ(vkr("VKR.Type", ""), -1);
    // An empty type is counted as an error as well as returning -1, and the setup below behaves
    // the same way.
    EXPECT_EQ(v.NErrType, 1);
    EXPECT_EQ(vkr("VKR.Setup", ""), -1);
    EXPECT_EQ(v.NErrSetup, 1);
    EXPECT_EQ(v.iSetup, -2147483647);
    vkr("VKR.Time", "12:30:45");
    EXPECT_EQ(v.sTime, "12:30:45");
    // 12 + 0.5 + 0.0125 = 12.5125 hours.
    EXPECT_DOUBLE_EQ(v.dHour, 12.0 + 30.0 / 60 + 45.0 / 3600);  // h + m/60 + s/3600
    vkr("VKR.Time", "12:3x:00");
    EXPECT_NE(last_box().find("ERROR reading hh:mm:ss Gps.Time"), std::string::npos);

    prg::set(prg::id::veltris);
    vkr_mdata::vkr_md_initialize(v, true);
    vkr("VKR.Type", "other");
    // For this program an unrecognised type text gives 6.
    EXPECT_EQ(v.iType, 6);
    prg::set(prg::id::pantero);
    vkr_mdata::vkr_md_initialize(v, true);
    EXPECT_EQ(v.dBlk[0], missing_value::DMISSING);
    EXPECT_EQ(v.dHour, missing_value::DMISSING);
}

TEST_F(System, GpsRangesAndForms) {
    struct Case { const char* key; const char* value; const char* line2; const char* line3; };
    // Unlike the receiver values, a GPS value out of range is set to 0 and not to the nearest
    // limit, so a longitude of 200 does not become 180.
    const Case cases[] = {
        {"GPS.Lon", "200", "GPS.Lon =     200.0000 < -180 or > 180 deg", "GPS.Lon will be set =  0.00"},
        {"GPS.Lat", "90.5", "GPS.Lat =      90.5000 < -90 or > 90 deg", "GPS.Lat will be set =  0.00"},
        {"GPS.Alt", "2000000", "GPS.Alt =    2.00000E+06 < -1.0E6 or > 1.0E6 m",
         "GPS.Alt will be set =      0.0"},
        {"GPS.Alt", "-2000000", "GPS.Alt =   -2.00000E+06 < -1.0E6 or > 1.0E6 m",
         "GPS.Alt will be set =      0.0"},
        {"GPS.PDOP", "1000.5", "GPS.PDOP =     1000.5     < 0 or > 1000", "GPS.PDOP will be set =      0.0"},
        {"GPS.UTMZone", "61", "GPS.UTMZone = abs|61| < 1 or > 60", "GPS.UTMZone will be set = 0"},
        {"GPS.Week", "-1", "GPS.Week = -1 < 0 or > 2147483647", "GPS.Week will be set = 0"},
        {"GPS.Status", "-2147483647", "GPS.Status = -2147483647 < -2147483646 or > 2147483647",
         "GPS.Status will be set = 0"},
        {"GPS.NumSat", "65", "GPS.NumSat = 65 < 0 or > 64", "GPS.NumSat will be set = 0"},
        {"GPS.UTMXYZ", "1.0E10, 4100000, 0",
         "GPS.UTMXYZ[1] =   1.0000E+10 <  -9.9000E+09 or >   9.9000E+09",
         "GPS.UTMXYZ[1] will be set =      0.0"},
        {"GPS.LocalTimeOffset", "13", "GPS.LocalTimeOffset = 13:00:00 < -12 or > 12 hour",
         "GPS.LocalTimeOffset will be set =      0.0 hours"},
    };
    for (const auto& c : cases) {
        gps_mdata::gps_md_initialize(g, true);
        kit::script::clear_records();
        gps(c.key, c.value);
        // A search for the prefix at position 0 only: the coordinate warnings spell the reader's
        // name in capitals, the others do not.
        const std::string head = std::string(c.key).rfind("GPS.UTMXYZ", 0) == 0
                                     ? "GPS_MD_Read.WARNING: at record 7\n"
                                     : "Gps_MD_Read.WARNING: at record 7\n";
        EXPECT_EQ(last_box(), head + c.line2 + "\n" + c.line3) << c.key;
    }
    EXPECT_EQ(g.dUTMXYZ[0], 0.0);
    gps_mdata::gps_md_initialize(g, true);
    gps("GPS.UTMXYZ", "1.0E10, 4100000, 1200");
    // Only the element out of range is zeroed; its neighbours are still taken from the same
    // record.
    EXPECT_EQ(g.dUTMXYZ, (std::array<double, 3>{0, 4100000, 1200}));
    gps("GPS.UTMXYZ", "500000");  // the same priority again: the others back to 0
    EXPECT_EQ(g.dUTMXYZ, (std::array<double, 3>{500000, 0, 0}));

    // hh:mm:ss to hours, and a plain number is hours as written.
    struct Offset { const char* value; double hours; };
    // The sign covers the minutes too, so -5:30 is -(5 + 30/60) = -5.5. A comma works like the
    // colon. 12:30 is 12.5 hours, beyond the limit of 12, and gives 0.
    const Offset offsets[] = {{"-7", -7.0}, {"5:30", 5.5}, {"-5:30", -5.5}, {"-10", -10.0},
                              {"5.5", 5.5}, {"12:30", 0.0}, {"-5, 30", -5.5}};
    for (const auto& t : offsets) {
        gps_mdata::gps_md_initialize(g, true);
        gps("GPS.LocalTimeOffset", t.value);
        EXPECT_DOUBLE_EQ(g.dTimeOffset, t.hours) << t.value;
    }
    EXPECT_EQ(g.iLeapSec, 16);
    EXPECT_EQ(gps("GPS.LeapSecond", ""), -1);
    // An empty record leaves the initial 16 seconds.
    EXPECT_EQ(g.iLeapSec, 16);
    gps("GPS.Datum", "wgs84");
    EXPECT_EQ(g.sDatum, "wgs84");
    EXPECT_EQ(gps("GPS.Speed", "5"), 3);

    prg::set(prg::id::pantero);
    gps_mdata::gps_md_initialize(g, true);
    EXPECT_EQ(gps("GPS.Proj", "UTM"), 3);
    gps("GPS.UTMZone", "0");
    // Zone 0 raises no warning for Pantero.
    EXPECT_EQ(g.NErrUTMZone, 0);
    gps("GPS.Datum", "nad83");
    EXPECT_EQ(g.iDatum, 2);
}

TEST_F(System, MultiplexerConnections) {
    struct Case { const char* text; int32_t b1, c1, b2, c2; };
    // The first pair of numbers comes from the "-b" part and the second from the "+b" part.
    // Without a "+b" part its box is 0 and its channel repeats the first one. At most two channel
    // digits are read, so tx123 gives 12.
    const Case cases[] = {{"-B1:TX05 +B2:TX06", 1, 5, 2, 6}, {"-b1:tx123", 1, 12, 0, 12},
                          {"-b12:tx7 +b3:tx10", 12, 7, 3, 10}, {"-b1:tx05", 1, 5, 0, 5}};
    for (const auto& c : cases) {
        orba_mdata::orba_md_initialize(o, true);
        orba("ORBA.MXTX", c.text);
        EXPECT_EQ(o.IMUXTXBOX, (std::array<int32_t, 2>{c.b1, c.b2})) << c.text;
        EXPECT_EQ(o.IMUXTXCHN, (std::array<int32_t, 2>{c.c1, c.c2})) << c.text;
        EXPECT_EQ(o.sMuxTx, c.text);
    }
    // "-b1:tx05" alone: the missing "+b" reads "b1" as its box and shows why.
    EXPECT_NE(last_box().find("ERROR reading integer +b box value from b1"), std::string::npos);
    std::string twenty;
    for (int i = 1; i <= 20; ++i) twenty += "-b1:rx" + std::to_string(i % 10) + (i < 20 ? "," : "");
    orba("ORBA.MXRX", twenty);
    // The list is cut at 16 connections.
    EXPECT_EQ(o.NMuxRx, 16);
    orba("ORBA.MXRX", "-b2:rx01, -b3:rx02");
    EXPECT_EQ(o.NMuxRx, 2);
    EXPECT_EQ(o.IMUXRXBOX[1][0], 3);
    // The shorter list rewrites just the first two entries and the sixth is left from the longer
    // one, so NMuxRx has to be used to tell which entries are current.
    EXPECT_EQ(o.SMUXRX[5], "-b1:rx6");
    struct Bat { const char* value; float v; int32_t errs; };
    // The limit of 20 is itself allowed. 25 is lowered to 20 with a warning, and 0 stays 0 but is
    // still counted as an error.
    const Bat bats[] = {{"12.6", 12.6f, 0}, {"20", 20, 0}, {"25", 20, 1}, {"0", 0, 1}};
    for (const auto& b : bats) {
        orba_mdata::orba_md_initialize(o, true);
        orba("ORBA.MXBAT", b.value);
        EXPECT_EQ(o.fMuxBat, b.v) << b.value;
        EXPECT_EQ(o.NErrMuxBat, b.errs) << b.value;
    }
    EXPECT_NE(last_box().find("Orba_MD_Read.WARNING:\nORBA.MXBAT =   0.0000E+00 <= 0 or >   "
                              "2.0000E+01 volts\nORBA.MXBAT will be set = 0.00"),
              std::string::npos);
    orba("ORBA.MXSN", "123456789");
    // The serial number is stored as text and cut to eight characters.
    EXPECT_EQ(o.sMuxSN, "12345678");
    const std::size_t shown = boxes().size();
    EXPECT_EQ(orba("ORBA.XYZ", "1"), 3);
    // An unknown multiplexer keyword returns 3 without opening a box.
    EXPECT_EQ(boxes().size(), shown);
}
