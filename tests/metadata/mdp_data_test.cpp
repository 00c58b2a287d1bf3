// Record lines: prefixes, keys, aliases and dispatch to the group readers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "md_test_support.h"
#include "metadata/mdp_data.h"

using namespace mdp_data;

namespace {

// Sends whole record lines through mdp_from_mde and checks both the returned status and the value
// that arrives in the shared group structures such as MdTx and MdRx. Those structures keep their
// contents from one apply to the next, so a later check often rests on an earlier line until
// mdp_initialize_md resets them. A program switch with prg::set changes which aliases and groups
// are accepted.
class Mdp : public md_test::MdTest {
protected:
    void SetUp() override {
        MdTest::SetUp();
        int32_t e = 9;
        mdp_initialize(e);
    }
    static int32_t apply(std::string_view line, int32_t prio = 1) {
        // Starts from a status that no test here expects, so a path that left e unset would show
        // up as 99.
        int32_t e = 99;
        mdp_from_mde(3, line, prio, e, log_file::shown);
        return e;
    }
};

}  // namespace

TEST_F(Mdp, AliasTableSortedUniqueAndReachingGroups) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < CALIAS.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(str_util::compare_padded(CALIAS[i - 1][0], CALIAS[i][0]), 0) << CALIAS[i][0];
        }
        EXPECT_TRUE(seen.insert(std::string(CALIAS[i][0])).second);
        const std::string canon(CALIAS[i][1]);
        const std::string group = canon.substr(0, canon.find('.'));
        static const std::set<std::string> readers{"HEADER", "JOB", "SURVEY", "UNIT", "GRID", "LINE",
                                                   "STN", "VKR", "GPS", "CH", "TX", "RX"};
        static const std::set<std::string> without{"DATA", "TS", "STACK"};  // read by no program
        EXPECT_TRUE(readers.count(group) || without.count(group)) << canon;
        EXPECT_NE(canon.find('.'), std::string::npos) << canon;
    }
    // Pins the table size: an added or removed alias needs this number changed too.
    EXPECT_EQ(seen.size(), 142u);
    EXPECT_EQ(de_alias("NCYCLE"), "TS.NCYCLE");  // once only
    EXPECT_EQ(de_alias("LAB.NAME"), "CH.LABNAME");
    prg::set(prg::id::pantero);
    EXPECT_EQ(de_alias("LAB.NAME"), "CH.LABID");
}

TEST_F(Mdp, RecordTextPrefixesAndStatus) {
    for (const char* line : {"$Tx.Freq = 25", "   $ tx.freq=25", "$TX.FREQ = 25, 30", "$tem:Tx.Freq = 25",
                             "$ TEM : tx.FREQ = 25"}) {
        int32_t e = 9;
        mdp_initialize_md(e, true);
        EXPECT_EQ(apply(line), 0) << line;
        EXPECT_EQ(MdTx.fFreq, 25.0f) << line;
    }
    struct Case { const char* line; int32_t status; };
    // Status 2 comes from what stands before the key, 1 from a missing key part, equals sign or
    // usable value, and 3 from a well-formed record that no group takes.
    const Case cases[] = {
        {"$Kaspero:Colour = red", 3},  {"$Veltris:Tx.Freq = 30", 2}, {"$:Tx.Freq = 30", 2},
        {"x:$Tx.Freq = 30", 2},        {"$Tx.Freq 30", 1},           {"Tx.Freq = $30", 1},
        {"$Tx.Freq = ", 1},            {"$Tx.Freq = *", 1},          {"$Tx.Freq = *,;:", 1},
        {"$Tx. = 5", 1},               {"$ = 5", 1},                 {"$Header.Type = avg", 0},
        {"$NCYCLE = 5", 3},            {"$Data.Skip = 1", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(apply(c.line), c.status) << c.line;
    // Still the 25 from the loop above, though several refused lines carry 30.
    EXPECT_EQ(MdTx.fFreq, 25.0f);
    EXPECT_NE(last_box().find("MDP_Read_Value.WARNING: No keyword name in"), std::string::npos);
    // A clock time among the values is no prefix.
    EXPECT_EQ(apply("$VKR.Time = 12:30:00"), 0);
    EXPECT_EQ(MdVkr.dHour, 12.5);
    // Blanks between the marks pass on as empty fields.
    EXPECT_EQ(apply("$Tx.Length = * , 50"), 0);
    EXPECT_EQ(MdTx.fLength[1], 50.0f);
}

TEST_F(Mdp, AliasesReachTheirReadersAndSourcesRank) {
    apply("$RXAREA = 250");
    EXPECT_EQ(MdRx.fArea0, 250.0f);
    apply("$STNHIGH = 40");
    EXPECT_EQ(MdStn.dStnVkrEnd, 40.0);
    apply("$Stn.VkrEnd = 50");
    // An equal priority replaces the stored value; only a lower one is held back.
    EXPECT_EQ(MdStn.dStnVkrEnd, 50.0);
    apply("$TXSHUNT = 0.2");
    EXPECT_EQ(MdTx.fShunt[15], 0.2f);
    apply("$Lab.Name = North lab");
    EXPECT_EQ(MdChn.SLABNAME[0], "North lab");
    // .avg header (2) over .mde (1), whatever the order.
    apply("$Tx.Length = 100", 2);
    apply("$TXLEN = 40", 1);
    EXPECT_EQ(MdTx.fLength[0], 100.0f);
    apply("$Unit.Length = ft", 1);
    apply("$Tx.LengthX = 100", 2);
    // 100 ft * 0.3048 = 30.48 m; the unit record has to come before the length it converts.
    EXPECT_FLOAT_EQ(MdTx.fLength[0], 30.48f);
    int32_t e = 9;
    mdp_initialize_md(e, true);
    // This 100 is the initial length, since the field held 30.48 just before and its priority is
    // back to 0.
    EXPECT_EQ(MdTx.fLength[0], 100.0f);
    EXPECT_EQ(MdTx.lLength[0], 0);
    // ORBA: Pantero only, its connection texts split at commas only.
    EXPECT_EQ(apply("$ORBA.MXSN = 12"), 3);
    prg::set(prg::id::pantero);
    mdp_initialize_md(e, true);
    EXPECT_EQ(apply("$Pantero:ORBA.MXRX = -b1:rx05;x, -b2:rx06"), 3);  // own prefix: own group
    EXPECT_EQ(apply("$ORBA.MXRX = -b1:rx05;x, -b2:rx06"), 0);
    // Splitting at the semicolon as well would give three.
    EXPECT_EQ(MdOrba.NMuxRx, 2);
    EXPECT_EQ(MdOrba.SMUXRX[0], "-b1:rx05;x");
}
