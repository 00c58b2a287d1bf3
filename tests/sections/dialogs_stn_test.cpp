// The plot-limits and annotation dialogs under scripted input, and the
// station file with station names.
#include <cmath>

#include "common/missing_value.h"
#include "kit/kit.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "sections/stn_file.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections;
using namespace mod_data;

class Dialogs : public SectionTest {
protected:
    ::mod_data::data& mod_data = S.mod_data;
    void SetUp() override {
        SectionTest::SetUp();
        mod_data.NPSTN = 2;
        mod_data.FSPSTN[0] = 0, mod_data.FSPSTN[1] = 1000;
        mod_data.FXPSTN[0] = 0, mod_data.FXPSTN[1] = 1000;
        S.plt_limits.FSTNLEFT = 0;
        S.plt_limits.FSTNRIGHT = 1000;
        S.plt_limits.FSTNINC = 100;
        S.plt_limits.FSTNDELTA = 25;
        S.plt_limits.FHINC = 100;
        S.plt_limits.FELVMIN = 0;
        S.plt_limits.FELVMAX = 1000;
        S.plt_limits.FELVINC = 100;
        S.plt_limits.FYSIZE = 5;
        S.cnt_data.FCNTMIN = 0.5f;
        S.cnt_data.FCNTMAX = 3.5f;
        // A maximum of 12 is above the 9.9 allowed for a resistivity scale, so a test can tell
        // whether the limits on entry were applied.
        S.cnt_data.FCLRMIN = 0;
        S.cnt_data.FCLRMAX = 12;
        S.cnt_data.FCLRINC = 0.01f;
    }
    std::string shown(int id) {
        const dialog_values_t v = kit::dialog_values(*kit::loaded_dialog(101));
        for (const auto& [k, s] : v)
            if (k == id) return s;
        return {};
    }
    using dialog_values_t = std::vector<std::pair<int, std::string>>;
};

TEST_F(Dialogs, LimitsContinueReadsTheEdits) {
    // The colour limits are typed in reverse, 3 as the minimum and 1 as the maximum, and "abc"
    // gives no number for the increment, so the 0.01 from SetUp is what the level count starts
    // from.
    kit::script::set(101, {{1015, "5000"}, {1031, "3"}, {1032, "1"}, {1033, "abc"}});
    // The change has to be queued before the button, which ends the dialog.
    kit::script::field_changed(1015, 101);
    kit::script::push_button(1053, 101);
    int32_t st = -1;
    verify_plot_limits(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(S.plt_limits.FXSCALE, 5000);
    // SetUp left 5 here and no field edits it, so the 14 comes from verify_plot_limits itself.
    EXPECT_FLOAT_EQ(S.plt_limits.FYSIZE, 14);
    // Colour limits exchanged; the increment kept; 300 levels make it 3/256.
    EXPECT_FLOAT_EQ(S.cnt_data.FCLRMIN, 1);
    EXPECT_FLOAT_EQ(S.cnt_data.FCLRMAX, 3);
    EXPECT_FLOAT_EQ(S.cnt_data.FCLRINC, 3.0f / 256.0f);
    EXPECT_EQ(S.plt_limits.IPOSTSTEP, 4);
    // Width: margins 1.5 + 12.5 and (1000 + 50) m at 1:5000.
    EXPECT_FLOAT_EQ(S.plt_limits.FXPLOT, 1.5f + 21.0f + 12.5f);
}

TEST_F(Dialogs, LimitsCancelRestores) {
    kit::script::set(101, {{1015, "5000"}});
    kit::script::field_changed(1015, 101);
    kit::script::push_button(1054, 101);
    int32_t st = -1;
    verify_plot_limits(S, st);
    EXPECT_EQ(st, 2);
    // The typed 5000 had already been reported as a changed field, so Cancel has to undo it and
    // not merely skip reading the fields.
    EXPECT_FLOAT_EQ(S.plt_limits.FXSCALE, 10000);
    EXPECT_EQ(S.plt_limits.IPOSTSTEP, 1);
    // Entry limits stay applied: 12 -> 9.9 for a resistivity scale.
    EXPECT_FLOAT_EQ(S.cnt_data.FCLRMAX, 9.9f);
    // Closing by the frame gives 3, which callers can tell from the 2 of the Cancel button.
    kit::script::close(101);
    verify_plot_limits(S, st);
    EXPECT_EQ(st, 3);
}

TEST_F(Dialogs, AnnotationTextsAndStationNames) {
    S.plt_text.STBTEXT[5] = "keep";
    // This 7 and the 5 below are out of range and must come back as 4 and 3.
    S.plt_limits.IXPOSTTYPE = 7;
    S.mod_data.ISTNDEC = 5;
    // Stations 0 and 1000 are those SetUp puts in the model, so each name has a station to go to.
    write("names.stn", "Station,Easting,Northing,Elevation,Stn.Name\n0,100,200,10,Alpha\n"
                       "1000,1100,200,12,Bravo-Station-Long-Name\n");
    // The third number of a 1058 entry counts rows from 1: row 6 lands in STBTEXT[5] and replaces
    // "keep".
    kit::script::dialog(102,
                        {{1007, "S 45 W"}, {1058, "twelve chars", 1, 2}, {1058, "twenty characters ok", 6, 2},
                         {1055, "", 1, 3}},
                        1053);
    kit::script::file(path("names.stn"));
    int32_t st = -1;
    verify_plot_text(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.plt_text.SBRGLEFT, "S 45 W");
    EXPECT_EQ(S.plt_text.STBTEXT[0], "twelve chars");
    EXPECT_EQ(S.plt_text.STBTEXT[5], "twenty characters ok");
    EXPECT_EQ(S.plt_limits.IXPOSTTYPE, 4);
    EXPECT_EQ(S.mod_data.ISTNDEC, 3);
    EXPECT_EQ(mod_data.SSPSTN[0], "Alpha");
    // Names are cut to 16 characters.
    EXPECT_EQ(mod_data.SSPSTN[1], "Bravo-Station-Lo");
    const auto d = kit::script::records_of("dialog");
    ASSERT_EQ(d.size(), 1u);
    const auto f = kit::script::records_of("file");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text, "Select stn file with Stn.Name column|*.stn|");
}

TEST_F(Dialogs, AnnotationCancelKeepsTextsAndImportCancelFallsBack) {
    S.plt_text.STBGLOSS[0] = "old gloss";
    S.plt_limits.IXPOSTTYPE = 4;
    kit::script::dialog(102, {{1055, "new gloss", 1, 1}}, 1054);
    kit::script::file_cancel();
    int32_t st = -1;
    verify_plot_text(S, st);
    // Cancelling the annotation still returns 0, unlike the limits dialog, which returns 2.
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.plt_text.STBGLOSS[0], "old gloss");
    // Type 4 posts station names; with the import cancelled there are none, so the type falls back
    // to 1.
    EXPECT_EQ(S.plt_limits.IXPOSTTYPE, 1);
    bool found = false;
    for (const auto& l : log_file::sTextBuffer) found = found || l == "Stn file Stn.Name import canceled.";
    EXPECT_TRUE(found);
}

class StnFile : public SectionTest {
protected:
    ::mod_data::data& mod_data = S.mod_data;
};

TEST_F(StnFile, NamesNearestAndDuplicates) {
    // Of five records three stay, 100, 200 and 400: the second 100 is a duplicate, and the
    // elevation of 300 is above the 1.0E12 limit.
    std::string f = write("a.stn", "100 5000 9000 10\n200 5100 9000 11\n100 6000 9000 12\n"
                                   "300 5200 9000 1.0E13\n400 5300 9000 13\n");
    // Passing FMISSING as the line asks for no line filter, so records without a line number are
    // accepted.
    int32_t st = stn_file::stn_read(S, f, missing_value::FMISSING);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(S.stn_file.NSTN, 3);
    std::string name;
    stn_file::stn_get_sstnname(S, 150, name, st);
    EXPECT_EQ(name, "200");  // halfway: the higher one
    stn_file::stn_get_sstnname(S, 120, name, st);
    EXPECT_EQ(name, "100");
    // A station before the first one takes the first one's name.
    stn_file::stn_get_sstnname(S, -5, name, st);
    EXPECT_EQ(name, "100");
    // Given a text beforehand to show that a refused station leaves the caller's name as it was.
    name = "same";
    stn_file::stn_get_sstnname(S, 2.0e20f, name, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(name, "same");
    double x = 0, y = 0, z = 0;
    // Coordinates are interpolated where names take the nearest station: 150 is midway between 100
    // and 200, so x is (5000 + 5100) / 2 = 5050 and z is (10 + 11) / 2 = 10.5.
    stn_file::stn_get_dxyz(S, 150, x, y, z, st);
    EXPECT_DOUBLE_EQ(x, 5050);
    EXPECT_DOUBLE_EQ(y, 9000);
    EXPECT_NEAR(z, 10.5, 1e-6);
    // The earlier of two equal stations stays.
    stn_file::stn_get_dxyz(S, 100, x, y, z, st);
    EXPECT_DOUBLE_EQ(x, 5000);
    EXPECT_TRUE(box_holds("ERROR: |Elevation|=| 1.00000E+13| > 1.0E12 on a.stn line 4\rSpurious data will be dropped."));
}

TEST_F(StnFile, ZeroSeparationDropsEverything) {
    // The two stations are about 0.07 apart, 0.05 in each direction. That one pair is enough to
    // leave no station at all and return 1.
    std::string f = write("z.stn", "Station East North Elev Line\n1 100 100 0 5\n2 100.05 100.05 0 5\n");
    EXPECT_EQ(stn_file::stn_read(S, f, missing_value::FMISSING), 1);
    EXPECT_EQ(S.stn_file.NSTN, 0);
    EXPECT_TRUE(box_holds("WARNING: Near zero station separation between"));
    EXPECT_TRUE(box_holds("Stn_Read.WARNING: Found no valid data for line * in z.stn"));
}

TEST_F(StnFile, LineFilterAndLabels) {
    // The first column is headed Stn, not Station, and the record is refused although it holds
    // four readable numbers.
    std::string f = write("l.stn", "Stn East North Elev\n1 2 3 4\n");
    EXPECT_EQ(stn_file::stn_read(S, f, missing_value::FMISSING), 1);
    EXPECT_TRUE(box_holds("ERROR: Missing station, easting, northing or elevation data on record 1"));
    f = write("m.stn", "Station,East,North,Elev,Line\n1,2,3,4,5\n2,20,3,4,6\n3,30,3,4,\n");
    EXPECT_EQ(stn_file::stn_read(S, f, 6.0f), 0);
    EXPECT_EQ(S.stn_file.NSTN, 1);
    EXPECT_FLOAT_EQ(S.stn_file.FSTNS[0], 2);
    std::string none = path("missing.stn");
    // Answers the request for another file when the named one does not exist; cancelling it makes
    // the read return 1.
    kit::script::file_cancel();
    EXPECT_EQ(stn_file::stn_read(S, none, missing_value::FMISSING), 1);
}

}  // namespace
}  // namespace section_test
