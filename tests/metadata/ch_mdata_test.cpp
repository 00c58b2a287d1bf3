// Channel group: the per-channel frame, the keyword families, gain codes and
// status words.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "common/missing_value.h"
#include "md_test_support.h"
#include "kit/kit.h"
#include "metadata/ch_mdata.h"

using mdd_data::Ch_MD;

namespace {

// The base SetUp runs first because it selects the program and clears the script and log state
// before the channel record is initialized.
class Chn : public md_test::MdTest {
protected:
    Ch_MD h;
    mdd_data::Unit_MD u;
    void SetUp() override {
        MdTest::SetUp();
        ch_mdata::ch_md_initialize(h, true);
    }
    // Returns the code the reader leaves. The records h and u carry over from call to call, so the
    // order of the calls and their priorities matter within a test.
    int32_t ch(std::string_view k, std::string_view v, int32_t p = 1) {
        return md_test::call(ch_mdata::ch_md_read, k, v, p, h, u);
    }
};

// Builds a field list without a leading comma: repeat(3, "5") gives "5,5,5".
std::string repeat(int n, const std::string& v) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + v;
    return s;
}

}  // namespace

TEST_F(Chn, GainCodesExactInSinglePrecision) {
    // Products of 2^d per stage, A = 1/8, an attenuation character divides.
    struct Case { const char* code; float gain; std::array<int32_t, 3> ign; int32_t attn, ierr; };
    // A stage digit d is stored as d + 1 and "A" as 8, while 0 marks a stage not given. "2A" is 4
    // * 1/8 = 0.5; "3-1" is 8 / 2 = 4 with attenuator 2; "AA-6" is 1/64 / 64 = 2^-12. Only three
    // stages count, so "1234" equals "123". The two failing codes give gain 1 and no stages.
    const Case cases[] = {
        {"3", 8.0f, {4, 0, 0}, 0, 0},       {"33", 64.0f, {4, 4, 0}, 0, 0},
        {"123", 64.0f, {2, 3, 4}, 0, 0},    {"3-1", 4.0f, {4, 0, 0}, 2, 0},
        {"2A", 0.5f, {3, 8, 0}, 0, 0},      {"-A", 8.0f, {0, 0, 0}, 8, 0},
        {"0-0", 1.0f, {1, 0, 0}, 0, 0},     {"666", 262144.0f, {7, 7, 7}, 0, 0},
        {"AA-6", 2.44140625E-04f, {8, 8, 0}, 7, 0}, {"1234", 64.0f, {2, 3, 4}, 0, 0},
        {"3- 1", 8.0f, {4, 0, 0}, 0, 0},    {"9", 1.0f, {0, 0, 0}, 0, 0},
        {"aa-6", 2.44140625E-04f, {8, 8, 0}, 7, 0}, {"000o", 1.0f, {1, 1, 1}, 0, 0},
        {"", 1.0f, {0, 0, 0}, 0, 1},        {"3*", 1.0f, {0, 0, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        float g = 0;
        // 9 occurs in no expected result, so an output the function forgets to write fails the
        // test.
        std::array<int32_t, 3> ign{9, 9, 9};
        int32_t attn = 9, ierr = 9;
        ch_mdata::str_to_fchngain(c.code, g, ign, attn, ierr);
        // Comparing the bits demands the exact float, with no tolerance for rounding.
        EXPECT_EQ(std::bit_cast<uint32_t>(g), std::bit_cast<uint32_t>(c.gain)) << c.code;
        EXPECT_EQ(ign, c.ign) << c.code;
        EXPECT_EQ(attn, c.attn) << c.code;
        EXPECT_EQ(ierr, c.ierr) << c.code;
    }
    EXPECT_EQ(2.44140625E-04f, std::ldexp(1.0f, -12));
}

TEST_F(Chn, StatusWordBitFields) {
    struct Case { const char* word; std::array<int32_t, 7> f; int32_t ierr; };
    // From the lowest bit up the fields are 2, 3, 1, 2, 3, 1 and 3 bits wide. 0x1A2B is 0001 1010
    // 0010 1011, which gives 3, 2, 1, 0, 2, 1, 1. The top bit belongs to no field, so "8000" is
    // all zero, and a fifth character is ignored. A bad word leaves the 9s in place.
    const Case cases[] = {
        {"0000", {0, 0, 0, 0, 0, 0, 0}, 0}, {"FFFF", {3, 7, 1, 3, 7, 1, 7}, 0},
        {"1A2B", {3, 2, 1, 0, 2, 1, 1}, 0}, {"8000", {0, 0, 0, 0, 0, 0, 0}, 0},
        {"1a2b5", {3, 2, 1, 0, 2, 1, 1}, 0}, {"G123", {9, 9, 9, 9, 9, 9, 9}, 1},
        {"    ", {9, 9, 9, 9, 9, 9, 9}, 1},
    };
    for (const auto& c : cases) {
        std::array<int32_t, 7> f{9, 9, 9, 9, 9, 9, 9};
        int32_t ierr = 9;
        ch_mdata::str_to_ichnstatus(c.word, f[0], f[1], f[2], f[3], f[4], f[5], f[6], ierr);
        EXPECT_EQ(f, c.f) << c.word;
        // Only failure or success is compared, not the particular error code.
        EXPECT_EQ(ierr != 0, c.ierr != 0) << c.word;
    }
    // Bit extraction with shifts, independently: 0x1A2B.
    const unsigned w = 0x1A2B;
    EXPECT_EQ((w & 3u), 3u);
    EXPECT_EQ(((w >> 12) & 7u), 1u);
}

TEST_F(Chn, FrameCountsCopiesAndWarns) {
    // Twenty fields are more than the 16 channels, so the count stops at 16.
    ch("Ch.Stn", repeat(20, "5"));
    EXPECT_EQ(h.NUMON, 16);
    ch_mdata::ch_md_initialize(h, true);
    // The number of fields sets the channel count, and the last value, 30, is copied on to channel
    // 16.
    ch("Ch.Azimuth", "10, 20, 30");
    EXPECT_EQ(h.NUMON, 3);
    EXPECT_EQ(h.FAZM[15], 30.0f);
    ch("Ch.Stn", "1.0E10");
    EXPECT_EQ(h.DSTN[0], 9.9E9);
    EXPECT_EQ(last_box(), "Ch_MD_Read.WARNING:\nCh.Stn[1] =   1.0000E+10 <  -9.9000E+09 or >   "
                          "9.9000E+09\nCh.Stn[1] will be set =   9.9000E+09");
    // The same excess at a higher priority shows no second box.
    ch("Ch.Stn", "1.0E10", 2);
    EXPECT_EQ(boxes().size(), 1u);
    // The upper limit in the text is 9.9E9 held as a float, whose nearest value is 9900000256.
    ch("Ch.LabLength", "-5");
    EXPECT_EQ(h.FLABLENGTH[0], 0.01f);
    EXPECT_EQ(last_box(), "Ch_MD_Read.WARNING:\nCh.LabLength[1] = -5.0 < 0.0  or > 9900000256.0\n"
                          "Ch.LabLength[1] will be set =   1.0000E-02");
    // Zero is accepted as it is, unlike the negative length above.
    ch("Ch.LabArea", "0");
    EXPECT_EQ(h.FLABAREA[0], 0.0f);
    ch("Ch.NumOn", "17");
    EXPECT_EQ(h.NUMON, 16);
    ch("Ch.NumOn", "0", 2);
    EXPECT_EQ(h.NUMON, 1);
    EXPECT_EQ(ch("Ch.NumOn", "", 2), -1);  // nothing given
    EXPECT_EQ(h.NUMON, 1);
    // The second latitude is limited to -90 first, and the limited value is what reaches the
    // remaining channels.
    ch("Ch.Lat", "45, -95");
    EXPECT_EQ(h.DLAT[0], 45.0);
    EXPECT_EQ(h.DLAT[1], -90.0);
    EXPECT_EQ(h.DLAT[15], -90.0);
    // Lower priority changes nothing, not even the channels beyond its fields.
    ch("Ch.Lat", "10", 0);
    EXPECT_EQ(h.DLAT[15], -90.0);
    // An unknown keyword returns 3 and is counted each time, repeats included.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ch("Ch.Colour", "red"), 3);
    EXPECT_EQ(h.NErrUnknown, 4);
}

TEST_F(Chn, ComponentsNumberingAndSensors) {
    h.NUMON = 8;
    ch("Ch.Cmp", "hz, HZEZ, XY");
    EXPECT_EQ(h.NUMON, 3);
    EXPECT_EQ(h.ICMP[0], 6);
    EXPECT_EQ(h.SCMP[0], "Hz");
    EXPECT_EQ(h.ICMP[1], 3);  // EZ comes before HZ
    // XY gets code 9 and an empty name with no dialog, while the "*" below brings a warning.
    EXPECT_EQ(h.ICMP[2], 9);
    EXPECT_EQ(h.SCMP[2], "");
    EXPECT_EQ(h.ICMP[15], 9);
    EXPECT_TRUE(kit::script::records_of("dialog").empty());
    ch("Ch.Cmp", "Ex, *", 2);
    EXPECT_EQ(last_box(), "Ch_MD_Read.WARNING:\nDid not recognize value for Ch.Cmp[2] = *");

    // There is room for two number types, so the third field is dropped.
    ch("Ch.NumberType", "n-spacing, antenna #, stn number");
    EXPECT_EQ(h.INUMBERTYPE, (std::array<int32_t, 2>{3, 4}));

    // A plain integer counts as an antenna: 1234 gives sensor code 4 and becomes the serial
    // number, which also raises lAntSN to this call's priority. The last field, coil, fills the
    // channels up to 16.
    ch("Ch.Sensor", "dBdt, B-field, Dipole, Ant, 1234, TxRef, coil", 2);
    EXPECT_EQ((std::array<int32_t, 8>{h.ISENSOR[0], h.ISENSOR[1], h.ISENSOR[2], h.ISENSOR[3],
                                      h.ISENSOR[4], h.ISENSOR[5], h.ISENSOR[6], h.ISENSOR[15]}),
              (std::array<int32_t, 8>{2, 3, 1, 4, 4, 5, 2, 2}));
    EXPECT_EQ(h.IANTSN[4], 1234);
    EXPECT_EQ(h.lAntSN, 2);
    EXPECT_EQ(h.SSENSOR[15], "coil");
    EXPECT_EQ(h.IANTSN[15], 0);
    ch("Ch.Sensor", "dB/dt", 2);
    EXPECT_EQ(h.ISENSOR[0], 3);
    // A lower source's serial number does not overwrite a higher ANTSN.
    ch("Ch.AntSN", "77", 3);
    ch("Ch.Sensor", "1234", 3);
    ch_mdata::ch_md_initialize(h, true);
    ch("Ch.AntSN", "77", 2);
    ch("Ch.Sensor", "55", 2);
    // At equal priority the later source wins.
    EXPECT_EQ(h.IANTSN[0], 55);
    // "1-2" is not a plain integer, so the serial number from before stays.
    ch("Ch.Sensor", "1-2", 2);
    EXPECT_EQ(h.IANTSN[0], 55);
    ch("Ch.Coil", "-3", 2);
    EXPECT_EQ(h.IANTSN[0], 0);
}

TEST_F(Chn, PointsLengthsAndScaling) {
    // A transmitter point takes three values and drops the 7. Unlike the per-channel lists, it
    // leaves the channel count at 0.
    ch("Ch.Tx1", "100, 200, 5, 7");
    EXPECT_EQ(h.DTXXYZ[0], (mdd_data::xyz{100, 200, 5}));
    EXPECT_EQ(h.NUMON, 0);
    ch("Ch.Tx2", "300");
    EXPECT_EQ(h.DTXXYZ[1][0], 300.0);
    EXPECT_EQ(h.DTXXYZ[1][1], missing_value::DMISSING);
    // Receiver points take three values per channel, so the fourth is the first coordinate of
    // channel 2.
    ch("Ch.Rx1", "1, 2, 3, 4");
    EXPECT_EQ(h.DRXXYZ[0][0], (mdd_data::xyz{1, 2, 3}));
    EXPECT_EQ(h.DRXXYZ[0][1][0], 4.0);
    // 16 channels of 3 coordinates make 48 values; the 48th lands in the last coordinate of
    // channel 16.
    ch("Ch.Rx2", repeat(60, "7"));  // beyond 48 values: ignored
    EXPECT_EQ(h.DRXXYZ[1][15][2], 7.0);

    // With this unit, lengths are multiplied by 0.3048, so 100 is stored as 30.48.
    u.iLength = 2;
    ch("Ch.Length", "100");
    EXPECT_FLOAT_EQ(h.FLENGTH[15], 30.48f);
    // The lower limit of 0.01 applies before the unit conversion, hence the product in the
    // expected value.
    ch("Ch.Length", "-5", 2);
    EXPECT_FLOAT_EQ(h.FLENGTH[0], 0.01f * 0.3048f);
    ch("Ch.Length", "0", 3);
    EXPECT_EQ(h.FLENGTH[0], 0.0f);
    // Set back because later calls in this test use the same unit record.
    u.iLength = 1;

    ch("Ch.PreAmp", "0");
    EXPECT_EQ(h.FPREAMP[0], 1.0f);
    ch("Ch.PreAmp", "0.001", 2);
    EXPECT_EQ(h.FPREAMP[0], 0.01f);
    ch("Ch.Factor", "0");
    EXPECT_EQ(h.FFACTOR[0], 1.0E-32f);
    // A value that is too large falls back to 1 here, not to the nearest limit.
    ch("Ch.AntScale", "2E10");
    EXPECT_EQ(h.FANTSCALE[0], 1.0f);
    EXPECT_NE(last_box().find("Ch.AntScale[1] will be set =   1.0000E+00 uT/V"), std::string::npos);
    ch("Ch.Unit", "mV, uV");
    EXPECT_EQ(h.SUNIT[0], "mV");
    EXPECT_EQ(h.SUNIT[15], "uV");
}

TEST_F(Chn, GainsFiltersStatusHardware) {
    ch("Ch.GainFactor", "5", 2);
    ch("Ch.Gain", "3", 1);
    EXPECT_EQ(h.SGAIN[0], "3");
    EXPECT_EQ(h.FGAIN[0], 5.0f);  // the factor outranks the code
    EXPECT_EQ(h.FGAIN[15], 5.0f);
    // At the factor's own priority the codes take over: "3" gives 8, and "AA-6", about 0.000244,
    // is raised to 0.01. Gain and stages are copied to channel 16, but the code text is not.
    ch("Ch.Gain", "3, AA-6", 2);
    EXPECT_EQ(h.FGAIN[0], 8.0f);
    EXPECT_EQ(h.FGAIN[1], 0.01f);
    EXPECT_EQ(h.FGAIN[15], 0.01f);
    EXPECT_EQ(h.IGN[15], (std::array<int32_t, 3>{8, 8, 0}));
    EXPECT_EQ(h.SGAIN[15], "000o");
    EXPECT_EQ(h.lGainFactor, 2);

    // Empties the recorded boxes, so the count below covers only the ExtGain calls.
    kit::script::clear_records();
    // Zero brings a warning but is kept, which is why ch_set_fchnscale has to cope with a zero
    // gain.
    ch("Ch.ExtGain", "0.0");
    EXPECT_EQ(h.FEXTGAIN[0], 0.0f);
    EXPECT_EQ(last_box(), "Ch_MD_Read.WARNING:\nCh.ExtGain[1] =   0.0000E+00 <= 0.01 or >   1.0000E+04");
    ch("Ch.ExtGain", "0.01", 2);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(h.NErrExtGain, 1);

    struct Case { const char* key; const char* value; float Ch_MD::*unused; };
    ch("Ch.CRes", "0");
    EXPECT_EQ(h.FCRES[0], 0.0f);
    ch("Ch.CRes", "-5", 2);
    EXPECT_EQ(h.FCRES[0], 1.0E-6f);
    EXPECT_EQ(h.FCRES[1], 1000.0f);  // no copy
    ch("Ch.SP", "25000");
    EXPECT_EQ(h.FSP[0], 20000.0f);
    ch("Ch.CCap", "2");
    EXPECT_EQ(h.FCCAP[0], 1.0f);
    ch("Ch.VkrSlot", "-3");
    EXPECT_EQ(h.IVKRSLOT[0], 1);
    ch("Ch.VkrSlot", "17", 2);
    EXPECT_EQ(h.IVKRSLOT[0], 16);
    ch("Ch.VkrBox", "-2");
    EXPECT_EQ(h.IVKRBOX[0], 0);
    ch("Ch.Skip", "Y, n, true");
    EXPECT_EQ(h.BSKIP[0], true);
    EXPECT_EQ(h.BSKIP[1], false);
    EXPECT_EQ(h.BSKIP[2], true);
    EXPECT_EQ(h.BSKIP[3], false);  // no copy

    ch("Ch.Status", "1A2B");
    EXPECT_EQ(h.ICARD[15], 3);
    EXPECT_EQ(h.IRES[15], 2);
    EXPECT_EQ(h.SSTATUS[15], "1A2B");
    // The error names field 2, and channel 2 keeps the bits it got from the earlier status word.
    ch("Ch.Status", "1A2B, G1", 2);
    EXPECT_EQ(last_box(), "Ch_MD_READ.Error while reading Ch.Status[2]");
    EXPECT_EQ(h.ICARD[1], 3);  // unchanged

    // The text is cut to eight characters.
    ch("Ch.Notch", "60HZ-NOTCH");
    EXPECT_EQ(h.SNOTCH[15], "60HZ-NOT");
    ch("Ch.ADCardSN", "A1");
    EXPECT_EQ(h.SADCARDSN[1], "");

    // Scales: a code with the attenuator of the status word gains an "A".
    ch_mdata::ch_md_initialize(h, true);
    h.NUMON = 2;
    // Code "3" alone is 8; the attenuator flag appends "A", so the gain becomes 8 * 1/8 = 1. The
    // flag is then cleared, as the code now carries it, and the scale equals the plain factor.
    h.SGAIN[0] = "3";
    h.IATTN[0] = 1;
    h.FEXTGAIN[1] = 0.0f;
    std::array<float, 16> scale{};
    int32_t ierr = 9;
    ch_mdata::ch_set_fchnscale(h, scale, ierr);
    EXPECT_EQ(h.SGAIN[0], "3A");
    EXPECT_EQ(h.FGAIN[0], 1.0f);
    EXPECT_EQ(h.IATTN[0], 0);
    EXPECT_EQ(scale[0], h.FFACTOR[0]);
    EXPECT_EQ(scale[1], missing_value::FMISSING);  // no division by a zero gain
    // Channel 3 lies beyond NUMON = 2 and gets the neutral scale 1.
    EXPECT_EQ(scale[2], 1.0f);
}

// SetUp initialized the record for another program, so it is initialized again after the switch.
// Three keywords now return 3, as an unknown one does, Ch.LabID fills the lab name, and Ant has
// code 2 instead of 4.
TEST_F(Chn, PanteroEdition) {
    prg::set(prg::id::pantero);
    ch_mdata::ch_md_initialize(h, true);
    EXPECT_EQ(ch("Ch.CCap", "1"), 3);
    EXPECT_EQ(ch("Ch.Unit", "mV"), 3);
    EXPECT_EQ(ch("Ch.LabName", "x"), 3);
    ch("Ch.LabID", "Lab 7");
    EXPECT_EQ(h.SLABNAME[0], "Lab 7");
    ch("Ch.Sensor", "Ex, Ant");
    EXPECT_EQ(h.ISENSOR[0], 1);
    EXPECT_EQ(h.ISENSOR[1], 2);
}
