// The keyword-reader contract seen through the unit and transmitter groups:
// priorities, conversions, range warnings and where they go, the
// unrecognised-keyword tail, vertex indices, lengths in metres, and the loop
// geometry derived from UTM vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "md_test_support.h"
#include "kit/kit.h"
#include "metadata/tx_mdata.h"
#include "metadata/unit_mdata.h"
#include "numerics/survey_geometry.h"

using mdd_data::Tx_MD;
using mdd_data::Unit_MD;

namespace {

// Holds one transmitter group and one unit group for the keyword readers. The transmitter reader
// gets both, because a length without a unit letter is converted according to u.iLength; tests
// therefore set that field before they send a length.
class TxUnit : public md_test::MdTest {
protected:
    Tx_MD t;
    Unit_MD u;
    void SetUp() override {
        MdTest::SetUp();
        // The second argument true clears the warning counters as well as the values. With false
        // the counters survive, which decides whether the next warning still reaches a box.
        tx_mdata::tx_md_initialize(t, true);
        unit_mdata::unit_md_initialize(u, true);
    }
    // Feeds one record to the reader and returns its status. As the tests below show, 0 covers a
    // stored value and also one ignored for its lower priority, -1 a blank field or a missing
    // index, 1 an unreadable value or an index out of range, and 3 an unknown keyword.
    int32_t tx(std::string_view key, std::string_view value, int32_t prio = 1) {
        return md_test::call(tx_mdata::tx_md_read, key, value, prio, t, u);
    }
    int32_t unit(std::string_view key, std::string_view value, int32_t prio = 1) {
        return md_test::call(unit_mdata::unit_md_read, key, value, prio, u);
    }
};

}  // namespace

TEST_F(TxUnit, PrioritiesKeepOrReplace) {
    // freq and l are the state expected after the record, not what the record carries: the fourth
    // step sends 40 at priority 1 and must still find 30 at priority 2.
    struct Step { int32_t prio; const char* value; float freq; int32_t l; };
    const Step steps[] = {
        {1, "10", 10.0f, 1},   // first source
        {1, "20", 20.0f, 1},   // equal priority: the later record wins
        {2, "30", 30.0f, 2},   // higher replaces
        {1, "40", 30.0f, 2},   // lower is ignored silently
        {2, "50", 50.0f, 2},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(tx("Tx.Freq", s.value, s.prio), 0) << s.value;
        EXPECT_EQ(t.fFreq, s.freq) << s.value;
        EXPECT_EQ(t.lFreq, s.l) << s.value;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TxUnit, BlankNumbersLeaveTheValueUnreadableOnesStoreTheDefault) {
    ASSERT_EQ(tx("Tx.Length", "100", 1), 0);
    // An empty field from a data-file header does not shrink the loop to 1 m.
    for (const char* v : {"", "*"}) {
        // The blank comes with priority 2 but lLength stays 1, so it does not lock out a later
        // priority-1 record.
        EXPECT_EQ(tx("Tx.Length", v, 2), -1) << v;
        EXPECT_EQ(t.fLength[0], 100.0f) << v;
        EXPECT_EQ(t.fLength[1], 100.0f) << v;
        EXPECT_EQ(t.lLength[0], 1) << v;
    }
    // For Tx.Freq both "*" and INF mark a missing value and leave lFreq at 0. Tx.Length knows only
    // the first kind, so INF counts there as unreadable and stores the conversion default of 1.
    EXPECT_EQ(tx("Tx.Freq", "*", 2), -1);
    EXPECT_EQ(tx("Tx.Freq", "INF", 2), -1);
    EXPECT_EQ(t.lFreq, 0);
    EXPECT_EQ(tx("Tx.Length", "INF", 2), 1);  // no missing-value marker for lengths
    EXPECT_EQ(t.fLength[0], 1.0f);
    kit::script::clear_records();
    // Unreadable: the conversion reports, the default is kept under the new priority.
    EXPECT_EQ(tx("Tx.Freq", "fast", 2), 1);
    EXPECT_EQ(t.fFreq, 1.0f);
    EXPECT_EQ(t.lFreq, 2);
    EXPECT_NE(last_box().find("ERROR reading real*4 Tx.Freq value from fast"), std::string::npos);
    EXPECT_EQ(tx("Tx.VkrStn", "x1", 1), 1);
    EXPECT_EQ(t.dVkrStn, 1.0);  // the conversion default, not the start value 0
    // NErrFreq counts range warnings only; the failed conversion of "fast" was reported in a box
    // without raising it.
    EXPECT_EQ(t.NErrFreq, 0);
}

TEST_F(TxUnit, WarningLinesOfTheTransmitterKeywords) {
    struct Case { const char* key; const char* value; const char* line2; const char* line3; };
    // line2 and line3 are the second and third lines of the expected box. Most corrections go to
    // the nearer limit, but two do not: Tx.Amp 20000 falls back to 1.0 and Tx.Delay 20000 to 100.
    // Tx.Duty 0.0001 is scaled by 100 before the check, so it prints as 1.0000E-02, the same
    // digits as its limit, and still has to warn.
    const Case cases[] = {
        {"Tx.VkrStn", "2E10", "Tx.VkrStn =   2.0000E+10 <  -9.9000E+09  or >   9.9000E+09",
         "Tx.VkrStn will be set =   9.9000E+09"},
        {"Tx.LengthX", "0.001", "Tx.LengthX =   1.0000E-03 <   1.0000E-02  or >   9.9000E+09 m",
         "Tx.LengthX will be set =   1.0000E-02"},
        {"Tx.Length", "0.001", "Tx.Length[1] =   1.0000E-03 <   1.0000E-02 or >   9.9000E+09 m",
         "Tx.Length[1] will be set =   1.0000E-02"},
        {"Tx.Area", "0", "Tx.Area =   0.0000E+00 <=   1.0000E-06  or >   1.0000E+20 m^2",
         "Tx.Area will be set =   1.0000E-06"},
        {"Tx.Turns", "5000", "Tx.Turns = 5000 < 1  or > 1000", "Tx.Turns will be set = 1000"},
        {"Tx.Amp", "20000", "Tx.Amp =   2.0000E+04 <  -1.0000E+04  or >   1.0000E+04",
         "TxAmp will be set to 1.0"},
        {"Tx.NWaveform", "2", "Tx.NWaveform = 2 < 4 or > 2147483647",
         "Tx.NWaveform will be set = 4"},
        {"Tx.NCycle", "0", "Tx.NCycle = 0 < 1  or > 2147483647", "Tx.NCycle will be set = 1"},
        {"Tx.Delay", "20000", "Tx.Delay =   2.0000E+04 <   0.0000E+00  or >   1.0000E+04 usec",
         "Tx.Delay will be set = 100.00"},
        {"Tx.Duty", "0.0001", "Tx.Duty =   1.0000E-02 <   1.0000E-02  or >   1.0000E+02",
         "Tx.Duty will be set = 0.01"},
        {"Tx.HPR", "400", "Tx.HPR[1] = 400.0 < -360.0 or > 360.0", "Tx.HPR[1] will be set = 360.0"},
        {"Tx.Incl", "-95", "Tx.Incl =  -9.5000E+01 <  -9.0000E+01 or >   9.0000E+01",
         "Tx.Incl will be set = -90.0"},
        {"Tx.Point3", "1E10", "Tx.Point3[1] =   1.0000E+10 <  -9.9000E+09 or >   9.9000E+09",
         "Tx.Point3[1] will be set =   9.9000E+09"},
        {"Tx.Center", "1E10:5", "Tx.Center[1] =   1.0000E+10 <  -9.9000E+09 or >   9.9000E+09",
         "Tx.Center[1] will be set =   9.9000E+09"},
    };
    // Only the first warning of a counter opens a box, so the counters are reset for each case.
    // The records are cleared too, or a box left by the previous case could satisfy the check that
    // one appeared.
    for (const auto& c : cases) {
        tx_mdata::tx_md_initialize(t, true);
        kit::script::clear_records();
        tx(c.key, c.value);
        ASSERT_FALSE(boxes().empty()) << c.key;
        EXPECT_EQ(last_box(), std::string("Tx_MD_Read.WARNING:\n") + c.line2 + "\n" + c.line3)
            << c.key;
    }
}

TEST_F(TxUnit, FirstWarningToTheBoxLaterOnesToTheFile) {
    // Frequency 0 takes NErrFreq from 0 to 1 and opens the box; 50000 takes it to 2 and is limited
    // to 1.0E4 without one. The error file holds both lines, so the first warning goes to both
    // places.
    tx("Tx.Freq", "0");
    tx("Tx.Freq", "50000");
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(t.NErrFreq, 2);
    EXPECT_EQ(t.fFreq, 1.0E4f);
    EXPECT_EQ(count_of(error_file(), "Tx.Freq will be set ="), 2);
    // Without a reset the counter stays: still the file only.
    tx_mdata::tx_md_initialize(t, false);
    // The priority returns to 0 even when the counter is kept: the two are reset independently.
    EXPECT_EQ(t.lFreq, 0);
    tx("Tx.Freq", "0");
    EXPECT_EQ(boxes().size(), 1u);
    // After a reset the next one shows the box again.
    tx_mdata::tx_md_initialize(t, true);
    tx("Tx.Freq", "0");
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(TxUnit, UnrecognisedKeywordsFirstThreeInTheBox) {
    // All five calls return 3 and are counted, but only the first three open a box; the file still
    // gets every one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tx("Tx.Colour", "red"), 3);
    EXPECT_EQ(t.NErrUnknown, 5);
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[0],
              "Tx_MD_Read.WARNING:\nDid not recognize keyword Tx.Colour in record # 7\n"
              "$Tx.Colour = red");
    EXPECT_EQ(count_of(error_file(), "Did not recognize keyword Tx.Colour"), 5);
    // The unit group counts its unknown keywords separately, so this one is its first although the
    // transmitter counter already stands at 5.
    EXPECT_EQ(unit("Unit.Colour", "red"), 3);
    EXPECT_EQ(u.NErrUnknown, 1);
}

TEST_F(TxUnit, UnitKeysAndFactors) {
    // The pointer to member lets one loop check a different index field of Unit_MD for each row.
    struct Case { const char* key; const char* value; int32_t Unit_MD::*field; int32_t index; };
    const Case cases[] = {
        {"Unit.Length", "ft", &Unit_MD::iLength, 2},   {"Unit.Length", "feet", &Unit_MD::iLength, 2},
        {"Unit.Length", "metres", &Unit_MD::iLength, 1}, {"Unit.E", "mV/Am", &Unit_MD::iEfield, 3},
        {"Unit.E", "V/m", &Unit_MD::iEfield, 8},       {"unit.dbdt", "nV/Am2", &Unit_MD::idBdt, 2},
        {"Unit.B", "nT", &Unit_MD::iBfield, 5},        {"Unit.Time", "usec", &Unit_MD::iTime, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unit(c.key, c.value), 0) << c.value;
        EXPECT_EQ(u.*c.field, c.index) << c.value;
    }
    // A blank field keeps the index, counts and returns -1 without a message.
    EXPECT_EQ(unit("Unit.V", ""), -1);
    EXPECT_EQ(u.iVmag, 3);
    EXPECT_EQ(u.NErrVmag, 1);
    EXPECT_EQ(u.lVmag, 1);
    // No key in "ms": the matcher asks; a cancelled answer keeps msec.
    kit::script::dialog(106, {}, 1084);
    EXPECT_EQ(unit("Unit.Time", "ms", 2), 2);
    EXPECT_EQ(u.iTime, 1);
    EXPECT_EQ(u.NErrTime, 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TxUnit, PhaseSignFromTheSecondPhaseFieldPassesItsOwnGate) {
    // One record fills two fields, each with its own priority: "deg" sets iPhase and "IP" sets
    // iPhaseSign.
    EXPECT_EQ(unit("Unit.Phase", "deg, IP", 1), 0);
    EXPECT_EQ(u.iPhase, 2);
    EXPECT_EQ(u.iPhaseSign, 2);
    EXPECT_EQ(u.lPhaseSign, 1);
    unit("Unit.Phase", "mrad", 1);
    EXPECT_EQ(u.iPhaseSign, 2);  // alone, the sign stays
    // A priority-2 PhaseSign is not lowered by a priority-1 Phase record.
    unit("Unit.PhaseSign", "EM", 2);
    // The sign is refused because 1 is lower than the stored 2, so EM stays in place of IP even
    // though the same record may still set the phase unit.
    unit("Unit.Phase", "deg, IP", 1);
    EXPECT_EQ(u.iPhaseSign, 1);
    EXPECT_EQ(u.lPhaseSign, 2);
}

TEST_F(TxUnit, LengthsInMetres) {
    // 0.3048 m per foot exactly.
    struct Case { int32_t unit; const char* key; const char* value; float x, y; };
    // A letter in the record overrides the survey unit: "100m" stays 100 in a feet survey, while
    // "328ft" becomes 328 * 0.3048 = 99.9744 in a metre survey. Where y reads 100 after
    // Tx.LengthX, it is the untouched default. A single Tx.Length fills both sides, and a third
    // field is ignored.
    const Case cases[] = {
        {1, "Tx.LengthX", "328ft", 99.9744f, 100.0f},
        {2, "Tx.LengthX", "100", 30.48f, 100.0f},
        {2, "Tx.LengthX", "100m", 100.0f, 100.0f},
        {1, "Tx.Length", "100, 50ft", 30.48f, 15.24f},  // a feet letter anywhere decides the record
        {1, "Tx.Length", "200", 200.0f, 200.0f},
        {1, "Tx.Length", "100, 50, 20", 100.0f, 50.0f},
    };
    for (const auto& c : cases) {
        tx_mdata::tx_md_initialize(t, true);
        u.iLength = c.unit;
        EXPECT_EQ(tx(c.key, c.value), 0) << c.value;
        EXPECT_FLOAT_EQ(t.fLength[0], c.x) << c.value;
        EXPECT_FLOAT_EQ(t.fLength[1], c.y) << c.value;
    }
    EXPECT_EQ(328.0f * 0.3048f, 99.9744f);
}

TEST_F(TxUnit, SingleLengthCopiesOnlyWhenItWasStored) {
    // A priority-1 square loop does not overwrite a priority-2 LengthY.
    tx("Tx.LengthY", "300", 2);
    // The X side is still free and takes 200. The copy to Y must pass Y's own priority, and 1 does
    // not beat the stored 2.
    tx("Tx.Length", "200", 1);
    EXPECT_EQ(t.fLength[0], 200.0f);
    EXPECT_EQ(t.fLength[1], 300.0f);
    EXPECT_EQ(t.lLength[1], 2);
    // Element 1 refused: element 2 is not touched either.
    tx_mdata::tx_md_initialize(t, true);
    tx("Tx.LengthX", "300", 2);
    tx("Tx.Length", "200", 1);
    EXPECT_EQ(t.fLength[0], 300.0f);
    EXPECT_EQ(t.fLength[1], 100.0f);
    // Priority 0 shows that the 100 is still the start value and was not written by the refused
    // record.
    EXPECT_EQ(t.lLength[1], 0);
}

// The loop's area: as stated, else the product of its sides once both are
// known, else the 10,000 m^2 default; a stated area more than 1 % off the
// sides is kept and said once in the log.
TEST_F(TxUnit, AreaFollowsTheSidesUnlessStated) {
    struct rec {
        const char* key;
        const char* value;
        int32_t prio;
    };
    // Each case replays its records in order from a fresh group. known tells a stated or computed
    // area from the default, which the number alone cannot do: with nothing given the area is
    // 10000 but not known.
    struct area_case {
        const char* what;
        int32_t unit;
        std::vector<rec> records;
        float area;
        bool known;
        const char* warning;  // the log line, or blank
    };
    // With only LengthX = 20 the area stays 10000 and not 20 * 100, because the default of the
    // other side does not count as known. Against sides of 20 x 20 m, a stated 404 is exactly 1 %
    // off and stays silent, while 500 is 25 % off and warns whichever record comes first. In the
    // last case the header repeats both records at priority 2, and still only one line may appear.
    const std::vector<area_case> cases{
        {"nothing given", 1, {}, 10000.0f, false, ""},
        {"both sides", 1, {{"Tx.Length", "20.3,20.3 m", 1}}, 20.3f * 20.3f, true, ""},
        {"one length, a square", 1, {{"Tx.Length", "20", 1}}, 400.0f, true, ""},
        {"sides one by one", 1, {{"Tx.LengthX", "20", 1}, {"Tx.LengthY", "30", 1}}, 600.0f, true, ""},
        {"one side only", 1, {{"Tx.LengthX", "20", 1}}, 10000.0f, false, ""},
        {"sides in feet", 2, {{"Tx.Length", "100,100", 1}}, 30.48f * 30.48f, true, ""},
        {"area alone", 1, {{"Tx.Area", "500", 1}}, 500.0f, true, ""},
        {"area agreeing with the sides", 1, {{"Tx.Length", "20.3,20.3", 1}, {"Tx.Area", "412", 1}}, 412.0f, true, ""},
        {"area 1 % off", 1, {{"Tx.Length", "20,20", 1}, {"Tx.Area", "404", 1}}, 404.0f, true, ""},
        {"area after the sides, 25 % off", 1, {{"Tx.Length", "20,20", 1}, {"Tx.Area", "500", 1}}, 500.0f, true,
         "Tx_MD_Read.WARNING: Tx.Area = 500 m^2 differs by 25 % from the loop's sides 20 x 20 m = 400 m^2"},
        {"sides after the area", 1, {{"Tx.Area", "500", 2}, {"Tx.Length", "20,20", 2}}, 500.0f, true,
         "Tx_MD_Read.WARNING: Tx.Area = 500 m^2 differs by 25 % from the loop's sides 20 x 20 m = 400 m^2"},
        {"survey file, then the data file's header again",
         1,
         {{"Tx.Length", "20,20", 1}, {"Tx.Area", "500", 1}, {"Tx.Length", "20,20", 2}, {"Tx.Area", "500", 2}},
         500.0f,
         true,
         "Tx_MD_Read.WARNING: Tx.Area = 500 m^2 differs by 25 % from the loop's sides 20 x 20 m = 400 m^2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tx_mdata::tx_md_initialize(t, true);
        u.iLength = c.unit;
        // Empties the text buffer so that warnings of an earlier case are not counted in this one.
        log_file::logtext_reset();
        for (const auto& r : c.records) EXPECT_EQ(tx(r.key, r.value, r.prio), 0) << r.key;
        EXPECT_FLOAT_EQ(t.fArea, c.area);
        EXPECT_EQ(tx_mdata::tx_md_area_known(t), c.known);
        std::vector<std::string> warnings;
        for (int32_t i = 0; i < log_file::NTextBuffer; ++i)
            if (log_file::sTextBuffer[static_cast<std::size_t>(i)].find("WARNING") != std::string::npos)
                warnings.push_back(log_file::sTextBuffer[static_cast<std::size_t>(i)]);
        if (std::string(c.warning).empty()) {
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            // ASSERT stops the test here if there is no warning; EXPECT would go on to index an
            // empty vector.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        }
    }
}

TEST_F(TxUnit, SenseFillsForwardDutyScales) {
    tx("Tx.Sense", "0.05");
    for (float s : t.fShunt) EXPECT_EQ(s, 0.05f);
    // The last field given is carried on to the end of the array. The third field, 0, is first
    // raised to 1.0E-6, and the limited value is what fills the elements up to 15. The message
    // counts from 1, so Tx.Sense[3] is fShunt[2].
    tx("Tx.Sense", "0.1, 0.2, 0", 1);
    EXPECT_EQ(t.fShunt[0], 0.1f);
    EXPECT_EQ(t.fShunt[1], 0.2f);
    EXPECT_EQ(t.fShunt[2], 1.0E-6f);
    EXPECT_EQ(t.fShunt[15], 1.0E-6f);
    EXPECT_NE(last_box().find("Tx.Sense[3] will be set =   1.0000E-06"), std::string::npos);

    struct Case { const char* value; float duty; bool warns; };
    // Small values are read as fractions and become percent: 0.5 gives 50 and 1 gives 100, while
    // 50 is taken as percent already. 1.00005 still ends at 100 with a warning and not at about 1
    // percent, so the switch between the two readings lies slightly above 1.
    const Case cases[] = {{"0.5", 50.0f, false}, {"1", 100.0f, false}, {"50", 50.0f, false},
                          {"1.00005", 100.0f, true}, {"0.0001", 0.01f, true}, {"0", 0.01f, true}};
    for (const auto& c : cases) {
        tx_mdata::tx_md_initialize(t, true);
        tx("Tx.Duty", c.value);
        EXPECT_FLOAT_EQ(t.fDuty, c.duty) << c.value;
        EXPECT_EQ(t.NErrDuty, c.warns ? 1 : 0) << c.value;
    }
}

TEST_F(TxUnit, VertexIndicesAndCoordinates) {
    EXPECT_EQ(tx("Tx.XYZ2", "100, 200"), 0);
    EXPECT_EQ(t.dXYZN[2], (mdd_data::xyz{100.0, 200.0, 0.0}));
    // NXYZN follows the index of the latest record and is not a maximum: it is 2 after Tx.XYZ2 and
    // drops to 1 after Tx.XYZ1.
    EXPECT_EQ(t.NXYZN, 2);
    EXPECT_EQ(t.lXYZN[2], 1);
    tx("Tx.XYZ1", "0:0:5");
    EXPECT_EQ(t.dXYZN[1], (mdd_data::xyz{0.0, 0.0, 5.0}));
    EXPECT_EQ(t.NXYZN, 1);
    // A colon in field 1: the other fields are ignored.
    tx("Tx.UTM1", "500000:4000000, 1500");
    EXPECT_EQ(t.dUTMN[1], (mdd_data::xyz{500000.0, 4000000.0, 0.0}));
    // Long coordinate texts are read whole.
    tx("Tx.UTM2", "5.00000000000E+05, 4.1000000000E+06");
    EXPECT_EQ(t.dUTMN[2][0], 500000.0);
    // Local XYZ clamps silently, POINT warns.
    tx("Tx.XYZ3", "1E31");
    // Tx.XYZ3 and Tx.Point3 write the same element but have different limits, 9.9E30 and 9.9E9.
    // Only the second counts in NErrXYZN.
    EXPECT_EQ(t.dXYZN[3][0], 9.9E30);
    EXPECT_EQ(t.NErrXYZN, 0);
    EXPECT_TRUE(boxes().empty());
    tx("Tx.Point3", "1E10");
    EXPECT_EQ(t.dXYZN[3][0], 9.9E9);
    EXPECT_EQ(t.NErrXYZN, 1);
    EXPECT_EQ(tx("Tx.XYZ-1", "7"), 0);  // the sign is not part of the index
    EXPECT_EQ(t.dXYZN[1][0], 7.0);

    kit::script::clear_records();
    EXPECT_EQ(tx("Tx.XYZ", "1"), -1);
    EXPECT_EQ(last_box(), "Tx_MD_READ.WARNING: unable to read index value from\nTx.XYZ");
    EXPECT_EQ(tx("Tx.XYZ9", "1"), 1);
    EXPECT_EQ(last_box(), "Tx_MD_READ.WARNING: out-of-range index value in\nTx.XYZ9\nIndex=9 <0 or >8");
    tx("Tx.XYZ9", "1");
    // One box for the missing index and one for each of the two records with index 9, all since
    // the records were cleared.
    EXPECT_EQ(boxes().size(), 3u);  // never counted: every one is shown
}

TEST_F(TxUnit, ProgramVariants) {
    struct Case { prg::id who; const char* key; int32_t status; };
    // The highest vertex index depends on the program: 9 is too high for Kaspero but fine for
    // Veltris, which refuses 33, and Pantero already refuses 3. Status 3 means that the program
    // does not know the keyword at all, as with Tx.Incl under Pantero.
    const Case cases[] = {
        {prg::id::kaspero, "Tx.XYZ9", 1}, {prg::id::veltris, "Tx.XYZ9", 0},
        {prg::id::veltris, "Tx.XYZ33", 1}, {prg::id::pantero, "Tx.XYZ3", 1},
        {prg::id::pantero, "Tx.XYZ2", 0}, {prg::id::pantero, "Tx.Incl", 3},
        {prg::id::pantero, "Tx.XAzimuth", 3}, {prg::id::kaspero, "Tx.Incl", 0},
    };
    for (const auto& c : cases) {
        // The program is chosen before the initialise so that both it and the read run under the
        // same one.
        prg::set(c.who);
        tx_mdata::tx_md_initialize(t, true);
        EXPECT_EQ(tx(c.key, "5"), c.status) << c.key;
    }
    prg::set(prg::id::pantero);
    tx_mdata::tx_md_initialize(t, false);
    EXPECT_EQ(t.fDuty, 100.0f);
    EXPECT_EQ(t.NErrUnknown, 0);  // Pantero always clears its counters
}

TEST_F(TxUnit, LoopGeometryFromUtmVertices) {
    struct Case { double e2, n2; };
    // With the first vertex at the origin, the rows give azimuths of 0, 90, -135 and about 143.13
    // degrees, so every quadrant rule of atan2(east, north) is touched. The last row has length 50
    // and centre (15, -20).
    const Case cases[] = {{0.0, 100.0}, {100.0, 0.0}, {-100.0, -100.0}, {30.0, -40.0}};
    for (const auto& c : cases) {
        tx_mdata::tx_md_initialize(t, true);
        tx("Tx.UTM1", "0, 0, 0", 1);
        // The two vertices get priorities 1 and 2 on purpose, so the checks below can tell the
        // lower from the higher.
        tx("Tx.UTM2", std::to_string(c.e2) + "," + std::to_string(c.n2) + ", 10", 2);
        int32_t e = 9;
        tx_mdata::tx_md_utmn_to_utmc(t, u, e);
        EXPECT_EQ(e, 0);
        EXPECT_DOUBLE_EQ(t.dUTMC[0], c.e2 / 2);
        EXPECT_DOUBLE_EQ(t.dUTMC[1], c.n2 / 2);
        EXPECT_DOUBLE_EQ(t.dUTMC[2], 5.0);
        const double azm = survey_geometry::degrees(std::atan2(c.e2, c.n2));
        EXPECT_NEAR(t.fAzm, azm, 1e-4);
        EXPECT_EQ(t.fHPR[0], t.fAzm);
        EXPECT_NEAR(t.fLength[0], std::hypot(c.e2, c.n2), 1e-3);
        EXPECT_EQ(t.lUTMC, 1);  // the lower of the vertices' priorities
        EXPECT_EQ(t.lAzm, 1);
    }
    // A feet survey holds its lengths in metres.
    tx_mdata::tx_md_initialize(t, true);
    u.iLength = 2;
    tx("Tx.UTM1", "0, 0");
    tx("Tx.UTM2", "0, 100");
    int32_t e = 9;
    tx_mdata::tx_md_utmn_to_utmc(t, u, e);
    // The 100 ft between the vertices are stored as 100 * 0.3048 = 30.48 m.
    EXPECT_FLOAT_EQ(t.fLength[0], 30.48f);
    // Vertices averaged whatever their order or repetition.
    tx_mdata::tx_md_initialize(t, true);
    u.iLength = 1;
    for (const char* k : {"Tx.UTM1", "Tx.UTM2", "Tx.UTM3", "Tx.UTM4"})
        tx(k, std::string(k) == "Tx.UTM1" || std::string(k) == "Tx.UTM4" ? "0,0" : "100,100");
    // Sending vertex 2 again must overwrite it. Counted as a fifth point it would move the centre
    // from 200 / 4 = 50 to 300 / 5 = 60.
    tx("Tx.UTM2", "100,100");
    tx_mdata::tx_md_utmn_to_utmc(t, u, e);
    EXPECT_DOUBLE_EQ(t.dUTMC[0], 50.0);
    // One vertex, or two closer than 0.01: nothing, or only the centre.
    tx_mdata::tx_md_initialize(t, true);
    tx("Tx.UTM1", "0,0");
    tx_mdata::tx_md_utmn_to_utmc(t, u, e);
    EXPECT_EQ(t.lUTMC, 0);
    // At 0.005 apart the centre is still defined, but the direction between the points is not
    // taken, so lAzm stays 0.
    tx("Tx.UTM2", "0,0.005");
    tx_mdata::tx_md_utmn_to_utmc(t, u, e);
    EXPECT_EQ(t.lUTMC, 1);
    EXPECT_EQ(t.lAzm, 0);
}
