// Settings records of a .mde file: defaults, key aliases, the order of the
// key tests, indexed texts, prefixes and the bearing texts.
#include "kit/kit.h"
#include "sections/mod_data.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections::mde_file;

// Tests the reading of whole settings files into S. A test writes its records to line.mde, has
// mde_read work through them and then looks at the fields they should have set. A read begins by
// restoring the defaults, so several reads can follow each other in one test without carrying
// values over. What matters beyond single keys is how records affect each other: similar key
// names, running indexes, and bearings that depend on an azimuth.
class MdeRead : public SectionTest {
protected:
    // The name goes through a variable because mde_read takes it by reference and may change it,
    // as the cancelled selector below shows by emptying it.
    int32_t read_text(const std::string& text) {
        std::string f = write("line.mde", text);
        return mde_read(S, f);
    }
};

TEST_F(MdeRead, DefaultsWhenTheSelectorIsCancelled) {
    // Both settings are spoiled first, so the values found afterwards must come from mde_read.
    S.plt_limits.FXSCALE = 5;
    S.run_options.IEXPORT = 2;
    std::string f = path("none.mde");
    // The cancel has to be scripted before the read, which opens the selector because none.mde
    // does not exist.
    kit::script::file_cancel();
    EXPECT_EQ(mde_read(S, f), 1);
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(S.plt_limits.FXSCALE, 10000.0f);
    EXPECT_EQ(S.run_options.IEXPORT, 4);
    EXPECT_FALSE(mod_data::is_set(S.plt_limits.FSTNLEFT));
    EXPECT_EQ(S.plt_text.SJOBBY, "Kelto");
    // This text marks a slot that has not been filled, as distinct from one set to an empty text.
    EXPECT_EQ(S.plt_text.STBGLOSS[19], "#@%$");
    EXPECT_TRUE(S.plt_text.SBRGLEFT.empty());
    const auto sel = kit::script::records_of("file");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].text, "Kelto-format *.mde files|*.mde|");
    EXPECT_EQ(sel[0].title, "Open *.mde file");
    EXPECT_EQ(sel[0].flags, 130);
}

TEST_F(MdeRead, KeysAliasesAndOrder) {
    read_text(
        "$ TEM: Array = FXL\n"
        "$Survey.Array = FXL\n"
        "$PANTERO: StnLeft = 1200\n"
        "$PANTERO: STNLAST = 1500.5\n"
        "$PANTERO: StnInc = -50\n"
        "$PANTERO: DrawTopo =      no     Do not draw line along topographic profile.\n"
        "$PANTERO: SCutoff = yes\n"
        "$PANTERO: PSCutoff = 5\n"
        "$PANTERO: SurferVersion = 10\n"
        "$PANTERO: CntVar = IP\n"
        "$PANTERO: TBREF = R-7\n"
        "$Job.Date = 1999/12/31\n"
        "$Job.Name = 12:30\n"
        "$Pantero : XScale = 5000\n"
        "$OTHER: YScale = 7\n"
        "   $PANTERO: PlotExport = PNG\n"
        "!$PANTERO: ElvMin = 3\n"
        "$PANTERO: Company = \"Big\tCo\"\n"
        "$PANTERO: GridSplit = 4\n"
        "$PANTERO: PageUnits = cm\n");
    auto& plt_limits = S.plt_limits;
    EXPECT_FLOAT_EQ(plt_limits.FSTNLEFT, 1200);
    EXPECT_FLOAT_EQ(plt_limits.FSTNRIGHT, 1500.5f);
    EXPECT_FLOAT_EQ(plt_limits.FSTNINC, 50);
    EXPECT_FALSE(S.cnt_data.BDRAWTOPO);
    // SCUTOFF is also the tail of PSCUTOFF. The switch and the number must each reach their own
    // field, whichever key is tested first.
    EXPECT_TRUE(plt_limits.BSCUTOFF);
    EXPECT_FLOAT_EQ(plt_limits.FPSCUTOFF, 5);
    // A version of 10 is stored as 8.
    EXPECT_EQ(S.surfer_cfg.ISURFERVERSION, 8);
    EXPECT_EQ(S.cnt_data.SCNTVAR, "IP");
    EXPECT_FALSE(S.cnt_data.BCNTRES);
    // TBREF goes straight to the sixth text slot and does not raise the count of texts.
    EXPECT_EQ(S.plt_text.STBTEXT[5], "R-7");
    EXPECT_EQ(S.plt_text.NTBTEXT, 0);
    EXPECT_EQ(S.plt_text.SJOBDATE, "1999/12/31");
    EXPECT_TRUE(S.plt_text.SJOBNAME.empty());
    EXPECT_FLOAT_EQ(plt_limits.FXSCALE, 5000);
    // The $OTHER prefix is not accepted, so the default stays, whereas "$Pantero :" with its blank
    // and lower case was accepted for XScale.
    EXPECT_FLOAT_EQ(plt_limits.FYSCALE, 10000);
    EXPECT_EQ(S.run_options.IEXPORT, 3);
    // A record that starts with "!" is a comment, even with a valid key after it.
    EXPECT_FALSE(mod_data::is_set(plt_limits.FELVMIN));
    // The quotes are removed and the tab becomes a blank.
    EXPECT_EQ(S.plt_text.SJOBBY, "Big Co");
    EXPECT_EQ(S.grd_data.IGRIDSPLIT, 4);
    EXPECT_EQ(S.surfer_cfg.IPAGEUNIT, 2);
}

TEST_F(MdeRead, StationIncrementLimits) {
    // The sign is dropped first, then the value is held between 0.01 and 100000. Zero would give
    // stations without any spacing.
    const std::pair<std::string, float> cases[] = {{"0", 0.01f}, {"-50", 50}, {"250000", 100000}};
    for (const auto& [v, want] : cases) {
        read_text("$PANTERO: StnInc = " + v + "\n");
        EXPECT_FLOAT_EQ(S.plt_limits.FSTNINC, want) << v;
    }
}

TEST_F(MdeRead, IndexedTexts) {
    std::string t;
    // One record more than there are slots: the ninth text is dropped and t8 stays in the last
    // slot.
    for (int i = 1; i <= 9; ++i) t += "$PANTERO: TBText = t" + std::to_string(i) + "\n";
    read_text(t);
    EXPECT_EQ(S.plt_text.NTBTEXT, 8);
    EXPECT_EQ(S.plt_text.STBTEXT[7], "t8");
    // An explicit index moves the count along with it: a takes slot 1, c slot 3, and the next text
    // without an index goes to slot 4. Slot 2 shows the unfilled mark again although the read
    // before had put t2 there. An index of 3 is not accepted for LNTitle, so its count stays 0.
    read_text("$PANTERO: TBText = a\n$PANTERO: TBText3 = c\n$PANTERO: TBText = d\n$PANTERO: LNTitle3 = x\n");
    EXPECT_EQ(S.plt_text.STBTEXT[0], "a");
    EXPECT_EQ(S.plt_text.STBTEXT[1], "#@%$");
    EXPECT_EQ(S.plt_text.STBTEXT[2], "c");
    EXPECT_EQ(S.plt_text.STBTEXT[3], "d");
    EXPECT_EQ(S.plt_text.NLNTITLE, 0);
    // An empty value still counts as given: it replaces the mark and raises the count to 3.
    read_text("$PANTERO: TBTitle3 =\n");
    EXPECT_EQ(S.plt_text.STBTITLE[2], "");
    EXPECT_EQ(S.plt_text.NTBTITLE, 3);
}

TEST_F(MdeRead, BearingsAndIncludes) {
    read_text("$Line.Azimuth = N45E\n");
    // The right end takes the azimuth itself and the left end the opposite direction, 45 + 180 =
    // 225, which is S45W.
    EXPECT_EQ(S.plt_text.SBRGRIGHT, "N45E");
    EXPECT_EQ(S.plt_text.SBRGLEFT, "S45W");
    // A bearing the record gives stands, without its blanks, over the one
    // the azimuth would give; the other end still follows the azimuth.
    read_text("$Line.Azimuth = N45E\n$PANTERO: BrgLeft = S 30 W\n");
    EXPECT_EQ(S.plt_text.SBRGLEFT, "S30W");
    EXPECT_EQ(S.plt_text.SBRGRIGHT, "N45E");
    // The same holds when the bearing comes before the azimuth, so the outcome does not depend on
    // the order of the records.
    read_text("$PANTERO: BrgRight = N 60 E\n$Line.Azimuth = N45E\n");
    EXPECT_EQ(S.plt_text.SBRGLEFT, "S45W");
    EXPECT_EQ(S.plt_text.SBRGRIGHT, "N60E");
    // The included file is not read. The comment line counts as a record, which is why the warning
    // names record 2.
    read_text("! comment\n$PANTERO: Include = other.mde\n");
    EXPECT_TRUE(box_holds("WARNING: MDE file INCLUDE functionality not implemented in Pantero\rWill skip parameters "
                          "in record 2\r$PANTERO: Include = other.mde"));
}

TEST_F(MdeRead, AutoSwitchesTheAutomaticMode) {
    // This key is accepted without a prefix and sets the same switch as Auto.
    read_text("$AUTOEXPORT = yes\n");
    EXPECT_TRUE(S.run_options.BAUTO);
    read_text("$PANTERO: Auto = no\n");
    EXPECT_FALSE(S.run_options.BAUTO);
}

}  // namespace
}  // namespace section_test
