// Receiver group: stations, plot positions, per-channel points, centre,
// orientation, lengths, areas, sensor kinds and the timing keywords.
#include <gtest/gtest.h>

#include <string>

#include "md_test_support.h"
#include "kit/kit.h"
#include "common/missing_value.h"
#include "metadata/rx_mdata.h"

using mdd_data::Rx_MD;
using mdd_data::Unit_MD;
using mdd_data::xyz;

namespace {

// Hands single keyword and value pairs to rx_md_read and checks the stored fields, their
// priorities, the status and the warning texts. The structures r and u live through a whole test,
// so the order of the calls matters wherever rx_md_initialize does not come between them.
// Initialising also restarts the warning counters, which decide whether a warning opens a box or
// goes to the error file alone. Setting u.iLength to 2 makes plain lengths count as feet until it
// is set back to 1.
class Rx : public md_test::MdTest {
protected:
    Rx_MD r;
    Unit_MD u;
    void SetUp() override {
        MdTest::SetUp();
        rx_mdata::rx_md_initialize(r, true);
    }
    int32_t rx(std::string_view key, std::string_view value, int32_t prio = 1) {
        return md_test::call(rx_mdata::rx_md_read, key, value, prio, r, u);
    }
};

}  // namespace

TEST_F(Rx, StationsAndPlotPositions) {
    EXPECT_EQ(rx("Rx.VkrStn", "1.2E10"), 0);
    EXPECT_EQ(r.dVkrStn, 9.9E9);
    EXPECT_EQ(last_box(), "Rx_MD_Read.WARNING:\nRx.VkrStn =   1.2000E+10 <  -9.9000E+09  or >   "
                          "9.9000E+09\nRx.VkrStn will be set =   9.9000E+09");
    rx("Rx.VkrStn", "2E10");
    EXPECT_EQ(boxes().size(), 1u);  // the second goes to the file only
    // An empty value returns -1 and does not claim its priority: the field stays at 1, not 2.
    EXPECT_EQ(rx("Rx.VkrStn", "", 2), -1);
    EXPECT_EQ(r.lVkrStn, 1);

    rx("Rx.PltXYZ", "1, 2");
    // A missing third coordinate is stored as 0.
    EXPECT_EQ(r.dPltXYZ, (xyz{1, 2, 0}));
    rx("Rx.PltUTM", "7, 8, 9", 2);
    // The map position keeps its priority against a lower PLTS record.
    rx("Rx.PltSXYZ", "100, 5000, 6000, 12", 1);
    // The four values are split: 100 and 12 go to the plot position with 0 between them, while
    // 5000 and 6000 are meant for the map position, which priority 2 protects.
    EXPECT_EQ(r.dPltXYZ, (xyz{100, 0, 12}));
    EXPECT_EQ(r.dPltUTM, (xyz{7, 8, 9}));
    rx("Rx.PltSLZXYZ", "100, 7, 12, 5000, 6000, 300", 2);
    EXPECT_EQ(r.dPltXYZ, (xyz{100, 7, 12}));
    EXPECT_EQ(r.dPltUTM, (xyz{5000, 6000, 300}));
    rx("Rx.PltSZXYZ", "1, 2, 3, 4, 5", 2);
    // Five values are one along the plot, its height and three map coordinates, so the middle plot
    // element becomes 0.
    EXPECT_EQ(r.dPltXYZ, (xyz{1, 0, 2}));
    EXPECT_EQ(r.dPltUTM, (xyz{3, 4, 5}));
}

TEST_F(Rx, PointsPerChannel) {
    EXPECT_EQ(rx("Rx.XYZ2", "1, 2, 3, 4"), 0);
    EXPECT_EQ(r.NXYZN, 2);
    // Plain commas fill points three values at a time: four values make two points, the second
    // padded with zeros.
    EXPECT_EQ(r.NXYZNChn[2], 2);
    EXPECT_EQ(r.dXYZN[2][0], (xyz{1, 2, 3}));
    EXPECT_EQ(r.dXYZN[2][1], (xyz{4, 0, 0}));
    EXPECT_EQ(r.dXYZN[2][2], (xyz{0, 0, 0}));
    rx("Rx.XYZ2", "1:2:3, 4:5");
    EXPECT_EQ(r.dXYZN[2][0], (xyz{1, 2, 3}));
    // With colons, a comma ends a point, so 4:5 becomes (4, 5, 0) and does not borrow from a
    // neighbour.
    EXPECT_EQ(r.dXYZN[2][1], (xyz{4, 5, 0}));
    EXPECT_EQ(r.NXYZNChn[2], 2);
    std::string fifty;
    for (int i = 1; i <= 50; ++i) fifty += std::to_string(i) + (i < 50 ? "," : "");
    rx("Rx.XYZ1", fifty);
    // Fifty values would need 17 points, but 16 is the limit; the last one kept holds values 46 to
    // 48.
    EXPECT_EQ(r.NXYZNChn[1], 16);
    EXPECT_EQ(r.dXYZN[1][15], (xyz{46, 47, 48}));

    EXPECT_TRUE(boxes().empty());
    rx("Rx.XYZ0", "1E31");
    // XYZ values are limited without a warning, whereas the same value under UTM0 below is
    // limited, counted and reported.
    EXPECT_EQ(r.dXYZN[0][0][0], 9.9E30);
    EXPECT_TRUE(boxes().empty());
    rx("Rx.UTM0", "1E31");
    EXPECT_EQ(r.dUTMN[0][0][0], 9.9E30);
    EXPECT_EQ(r.NErrUTMN, 1);
    EXPECT_NE(last_box().find("Rx.UTM0[1,1] =   1.0000E+31"), std::string::npos);

    EXPECT_EQ(rx("Rx.XYZ5", "1"), 1);
    EXPECT_EQ(last_box(), "Rx_MD_READ.WARNING: out-of-range index value in\nRx.XYZ5\nIndex=5 <0 or >4");
    EXPECT_EQ(rx("Rx.XYZ", "1"), -1);
    EXPECT_EQ(last_box(), "Rx_MD_READ.WARNING: unable to read Rx.XYZ* index value from\nRx.XYZ");
}

TEST_F(Rx, CentreOrientationLengths) {
    rx("Rx.Center", "1.0E10, 5");
    EXPECT_EQ(r.dUTMC, (xyz{9.9E9, 5, 0}));
    EXPECT_NE(last_box().find("Rx.Center[1] will be set =   9.9000E+09"), std::string::npos);
    rx("Rx.North", "7", 2);
    EXPECT_EQ(rx("Rx.East", "3", 1), 0);  // shares the centre's priority
    // The status is 0 even though the record lost: East at priority 1 is outranked by North at 2,
    // so the limited centre value stays.
    EXPECT_EQ(r.dUTMC[0], 9.9E9);

    rx("Rx.HPR", "45");
    EXPECT_EQ(r.fHPR[0], 45.0f);
    rx("Rx.HPR", "10, , 5");
    EXPECT_EQ(r.fHPR[1], 0.0f);  // a blank pitch stays, never 90
    EXPECT_EQ(r.fHPR[2], 5.0f);
    rx("Rx.HPR", "400");
    EXPECT_EQ(last_box(), "Rx_MD_Read.WARNING:\nRx.HPR =   4.0000E+02 <  -3.6000E+02 or >   "
                          "3.6000E+02\nRx.HPR[1] will be set = 360.0");
    rx("Rx.XAzimuth", "N45E");
    EXPECT_EQ(r.fHPR[0], 45.0f);
    rx("Rx.Incl", "-95");
    EXPECT_EQ(r.fIncl, -90.0f);
    // The limits belong to the range, so -360 is neither changed nor wrapped to 0.
    rx("Rx.Azimuth", "-360");
    EXPECT_EQ(r.fAzm, -360.0f);

    rx("Rx.ASpace", "100F");
    // The F suffix converts this one value, 100 * 0.3048 = 30.48, while u.iLength is still 1. The
    // spacing also fills both lengths and the length in use.
    for (float v : {r.fASpace, r.fLength[0], r.fLength[1], r.fLength0}) EXPECT_FLOAT_EQ(v, 30.48f);
    EXPECT_EQ(r.lLength[0], 1);
    u.iLength = 2;
    rx("Rx.SSpace", "100");
    EXPECT_EQ(r.fSSpace, 100.0f);  // not a length: no unit
    u.iLength = 1;

    rx_mdata::rx_md_initialize(r, true);
    rx("Rx.Length", "50");
    // A single length also serves the second axis and gives it the same priority.
    EXPECT_EQ(r.fLength[1], 50.0f);
    EXPECT_EQ(r.lLength[1], 1);
    rx("Rx.Length", "60, 0.001");
    EXPECT_EQ(r.fLength[0], 60.0f);
    // In the list form an element below 0.01 is dropped, so the 50 from the previous record
    // remains and the length in use is the accepted 60.
    EXPECT_EQ(r.fLength[1], 50.0f);
    EXPECT_EQ(r.fLength0, 60.0f);
    EXPECT_EQ(last_box(), "Rx_MD_Read.WARNING:\nRx.Length[2] =   1.0000E-03 <   1.0000E-02 or >   "
                          "9.9000E+09\nValues will not be used.");
    rx("Rx.Length", "50, 20, 10");
    // With three lengths given, the second becomes the length in use.
    EXPECT_EQ(r.fLength0, 20.0f);
    rx("Rx.LengthY", "0");
    // The single-axis keyword raises a low value to the limit 0.01, where Rx.Length above dropped
    // 0.001.
    EXPECT_EQ(r.fLength[1], 0.01f);
    // LENGTH, LENGTHX and LENGTHY share a counter: this one reaches the file only.
    EXPECT_NE(error_file().find("Rx.LengthY = 0.0 < 0.0  or > 9900000256.0\n"
                                " Rx.LengthY will be set =   1.0000E-02"),
              std::string::npos);
}

TEST_F(Rx, AreasAndTheAreaInUse) {
    struct Case { const char* value; float a1, a2, a3, area0; int warnings; };
    // The areas hold this marker after initialising, so it is what remains when no value is taken.
    constexpr float M = missing_value::FMISSING;
    // An element without a value repeats the one before it, so "200, 300" gives 300 to the third.
    // In "200, m^2, 50" the unit text leaves element 2 blank: it repeats 200, and 50 still lands
    // in element 3. Values past the third are ignored, and the area in use equals the third
    // element.
    const Case cases[] = {
        {"0", M, M, M, M, 1},  // out of range: not taken
        {"-5", M, M, M, M, 1},
        {"200, 300", 200, 300, 300, 300, 0},
        {"200, m^2, 50", 200, 200, 50, 50, 0},
        {"1, 2, 3, 4, 5", 1, 2, 3, 3, 0},
    };
    for (const auto& c : cases) {
        rx_mdata::rx_md_initialize(r, true);
        rx("Rx.Area", c.value);
        EXPECT_EQ(r.fArea, (std::array<float, 3>{c.a1, c.a2, c.a3})) << c.value;
        EXPECT_EQ(r.fArea0, c.area0) << c.value;
        EXPECT_EQ(r.NErrArea, c.warnings) << c.value;
    }
    // A lower source's single area does not overwrite a higher AREAY.
    rx_mdata::rx_md_initialize(r, true);
    rx("Rx.AreaY", "500", 2);
    rx("Rx.Area", "100", 1);
    // Priority is kept per element: 100 fills the first and third, while AREAY keeps its 500.
    EXPECT_EQ(r.fArea, (std::array<float, 3>{100, 500, 100}));
    EXPECT_EQ(r.lArea[1], 2);

    kit::script::clear_records();
    rx("Rx.AreaX", "2.0E10");
    // Too large an area is refused as well, not cut to the upper limit, so the earlier 100 stays.
    EXPECT_EQ(r.fArea[0], 100.0f);
    EXPECT_EQ(r.fArea0, 100.0f);
    rx_mdata::rx_md_initialize(r, true);
    rx("Rx.AreaY", "-1");
    // No area has been taken since the reset, and the message then quotes 1.0E+04 m^2 instead of
    // the missing marker.
    EXPECT_EQ(last_box(), "Rx_MD_Read.WARNING:\nRx.AreaY =  -1.0000E+00 <   1.0000E-06 or >   9.9000E+09\n"
                          "Rx.AreaY is not taken: the area stays   1.0000E+04 m^2");
    rx("Rx.AreaX", "-1");
    // One box is from AreaX before the reset and one from AreaY after it; the last AreaX warning
    // is the second on the restarted counter and reaches the file only.
    EXPECT_EQ(boxes().size(), 2u);  // the four area keywords share one counter
    EXPECT_NE(error_file().find("Rx.AreaX =  -1.0000E+00 <   1.0000E-06 or >   9.9000E+09"),
              std::string::npos);
}

// An area below the range is not taken by any area keyword, the warning
// naming the area that stays; one just inside it (a small coil) is taken.
TEST_F(Rx, AnAreaOutOfRangeIsNotTaken) {
    rx_mdata::rx_md_initialize(r, true);
    rx("Rx.Area", "250", 1);
    rx("Rx.Area", "1e-9, 1e-3");
    // The refused first element keeps 250 from the earlier record, and the accepted second value
    // is repeated into the third.
    EXPECT_EQ(r.fArea, (std::array<float, 3>{250.0f, 1.0E-3f, 1.0E-3f}));
    EXPECT_EQ(last_box().find("will be set"), std::string::npos) << last_box();
    EXPECT_NE(last_box().find("Rx.Area[1] is not taken: the area stays   2.5000E+02 m^2"), std::string::npos) << last_box();
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(rx_mdata::coil_area(r, k), k == 0 ? 250.0f : 1.0E-3f);
}

TEST_F(Rx, SensorKindsAndAntenna) {
    struct Case { const char* text; int32_t kind; };
    // Small spelling differences decide the kind: dBdt is 2 but dB/dt is 3, and Ant-B2 is 3
    // although Antenna is 4.
    const Case cases[] = {{"dBdt", 2}, {"DBDT", 2}, {"dB/dt", 3}, {"B-field", 3}, {"Dipole", 1},
                          {"Antenna", 4}, {"TxRef", 5}, {"coil", 2}, {"Ant-B2", 3}};
    for (const auto& c : cases) {
        rx("Rx.Sensor", c.text);
        EXPECT_EQ(r.iSensor, c.kind) << c.text;
        EXPECT_EQ(r.sSensor, c.text);
        EXPECT_EQ(r.iAntSN, 0);
    }
    // A sensor text made of digits is taken as an antenna serial number and implies kind 4.
    EXPECT_EQ(rx("Rx.Sensor", "1234", 2), 0);
    EXPECT_EQ(r.iSensor, 4);
    EXPECT_EQ(r.iAntSN, 1234);
    EXPECT_EQ(r.lAntSN, 2);
    // A sensor record of the same priority takes the serial number as well.
    rx("Rx.Sensor", "99", 2);
    EXPECT_EQ(r.iAntSN, 99);
    // A lower sensor record names the kind but keeps the serial number a
    // higher record gave.
    rx_mdata::rx_md_initialize(r, true);
    EXPECT_EQ(rx("Rx.AntSN", "555", 2), 0);
    EXPECT_EQ(rx("Rx.Sensor", "77", 1), 0);
    EXPECT_EQ(r.iSensor, 4);
    EXPECT_EQ(r.sSensor, "77");
    EXPECT_EQ(r.iAntSN, 555);
    EXPECT_EQ(r.lAntSN, 2);
    rx("Rx.AntSN", "-7", 2);
    EXPECT_EQ(r.iAntSN, 0);
    EXPECT_EQ(last_box(), "Rx_MD_Read.WARNING:\nRx.AntSN = -7 < 0 or > 2147483647\n"
                          "Rx.AntSN will be set = 0");
    EXPECT_EQ(rx("Rx.AntSN", "5", 1), 0);
    // The corrected 0 was stored with priority 2, so the 5 at priority 1 is ignored, again with
    // status 0.
    EXPECT_EQ(r.iAntSN, 0);

    rx("Rx.AntScale", "1.0E10");
    // An out-of-range scale falls back to 1 uT/V, not to the nearest limit.
    EXPECT_EQ(r.fAntScale, 1.0f);
    EXPECT_NE(last_box().find("Rx.AntScale will be set =   1.0000E+00 uT/V"), std::string::npos);
    rx("Rx.Cmp", "Hx, Hy, Hz, Ex, Ey");
    // The components are joined without separators and the result ends after eight characters,
    // which loses Ey.
    EXPECT_EQ(r.sCmp, "HxHyHzEx");
    rx("Rx.Cmp", "HZ", 2);
    EXPECT_EQ(r.sCmp, "HZ");
}

TEST_F(Rx, TimingSetupAndTail) {
    rx("Rx.SetupLength", "2.0E9");
    EXPECT_EQ(r.fSetupLength, 1.0E9f);
    u.iLength = 2;
    rx("Rx.SetupLength", "100");
    EXPECT_FLOAT_EQ(r.fSetupLength, 30.48f);
    u.iLength = 1;
    kit::script::clear_records();
    rx("Rx.CntRes", "-3");
    EXPECT_EQ(last_box(), "Rx_MD_Read.WARNING:\nRx.CntRes =  -3.0000E+00 <   0.0000E+00  or >   "
                          "1.0000E+32 ohm\nRx.CntRes will be set =   0.0000E+00");
    rx("Rx.ADRamp", "2E4");
    EXPECT_EQ(r.fADRamp, 1.0E4f);
    rx("Rx.T0Delay", "-2E4");
    EXPECT_EQ(r.fT0Delay, -1.0E4f);
    EXPECT_EQ(rx("Rx.RxLoc", "5"), 0);
    EXPECT_EQ(rx("Rx.RyLoc", "5"), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rx("Rx.Colour", "red"), 3);
    EXPECT_EQ(r.NErrUnknown, 4);
}

TEST_F(Rx, PanteroForm) {
    prg::set(prg::id::pantero);
    rx_mdata::rx_md_initialize(r, true);
    EXPECT_EQ(rx("Rx.PltXYZ", "1, 2"), -1);  // no such keyword: a point without an index
    EXPECT_EQ(last_box(), "Rx_MD_READ.WARNING: unable to read Rx.XYZ* index value from\nRx.PltXYZ");
    // The highest point index is 2 for this program, so 3 is refused here although the default
    // form accepts up to 4.
    EXPECT_EQ(rx("Rx.XYZ3", "1"), 1);
    EXPECT_EQ(rx("Rx.XYZ2", "1"), 0);
    EXPECT_EQ(rx("Rx.Depth", "1"), 3);
    EXPECT_EQ(rx("Rx.Incl", "1"), 3);
    rx("Rx.Length", "0.001, 5");
    EXPECT_EQ(r.fLength[0], 0.01f);  // clamped, and the next element read
    EXPECT_EQ(r.fLength[1], 5.0f);
}
