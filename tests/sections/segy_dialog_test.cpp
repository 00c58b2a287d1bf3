// The SEG-Y parameter dialog (112) under scripted input: the values it opens
// with, its live trace and sample counts, edits, and Cancel.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/fortran_format.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"
#include "segy_fixture.h"
#include "sections/store.h"

namespace segy_test {
namespace {

using namespace segy_file;

// Fixture for driving the dialog without a user: a test stores the opening values in S, queues
// field edits and an exit through the kit's script, and then calls segy_verify, which runs the
// dialog against that queue. Results are checked both in S and in the field texts the kit
// recorded.
class SegyDialog : public SegyTest {
protected:
    void SetUp() override {
        SegyTest::SetUp();
        // Registered before any dialog opens, after the base fixture has set up S; the header
        // defaults are then built from that S.
        fortran_format::register_with_kit();
        int32_t st = 0;
        segy_default_text_header(S, st);
    }
    // The export's defaults as segy_write hands them to the dialog.
    void defaults(float left, float right, float inc, float zext, float dz) {
        S.segy_file.FSGYSTNMIN = left, S.segy_file.FSGYSTNMAX = right, S.segy_file.FSGYSTNINC = inc, S.segy_file.FSGYZEXT = zext, S.segy_file.FSGYDZ = dz;
    }
    // Fields of the last record of a kind ("modeless": as opened; "dialog":
    // as shown when the scripted exit came).
    static std::map<int, std::string> shown(const char* kind) {
        const auto r = kit::script::records_of(kind);
        std::map<int, std::string> m;
        if (!r.empty())
            for (const auto& [id, text] : r.back().values) m[id] = text;
        // With no record of the kind the map is empty, and a field looked up with [] then reads as
        // empty text.
        return m;
    }
};

// Both counts include the two ends: (2000 - 1000) / 25 + 1 = 41 traces and 10 / 2.5 + 1 = 5
// points. Changing the increment to 50 gives 1000 / 50 + 1 = 21 traces, in the dialog and in S
// alike.
TEST_F(SegyDialog, OpensWithTheDefaultsAndCountsAsFieldsChange) {
    defaults(1000, 2000, 25, 10, 2.5f);
    kit::script::set(112, {{1006, "50"}});
    // Setting the text is paired with a change event for the same field, queued ahead of Continue,
    // so the count is refreshed while the dialog is still open.
    kit::script::field_changed(1006, 112);
    continue_with();
    int32_t st = -1;
    segy_verify(S, st);
    EXPECT_EQ(st, 0);
    auto open = shown("modeless");
    EXPECT_EQ(open[1087], "1000.0");
    EXPECT_EQ(open[1088], "2000.0");
    EXPECT_EQ(open[1006], "25.0");
    EXPECT_EQ(open[1085], "=> 41 traces");
    EXPECT_EQ(open[1082], "10.0");
    EXPECT_EQ(open[1083], "2.5");
    EXPECT_EQ(open[1084], "=> 5 points/trace");
    EXPECT_EQ(open[1078], "77");
    EXPECT_EQ(open[1077], "12");
    EXPECT_EQ(open[1092], "1");
    auto now = shown("dialog");
    EXPECT_EQ(now[1085], "=> 21 traces");
    EXPECT_EQ(S.segy_file.NSGYTRACE, 21);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNINC, 50);
    // The import summary shows only once positions are imported.
    EXPECT_EQ(now[1090], "");
}

// No field is edited, so each result comes from the opening adjustments alone. 100000 stations at
// increment 1 would be 100001 traces; doubling gives 50001 and then 25001, the first within the
// limit of 32776. Likewise 3000 at interval 1 would be 3001 samples, above 2048, and at 2 it is
// 1501.
TEST_F(SegyDialog, OpeningClampsAndDoublings) {
    struct Case {
        const char* what;
        float left, right, inc, zext, dz;
        int32_t offset;
        float min, max, wantInc;
        int32_t traces;
        float wantDz;
        int32_t points;
    };
    const Case cases[] = {
        {"right to left", 2000, 1000, 25, 10, 2.5f, 0, 1000, 2000, 25, 41, 2.5f, 5},
        {"held less the offset", 11000, 12000, 25, 10, 2.5f, 10000, 1000, 2000, 25, 41, 2.5f, 5},
        {"increment below 1", 0, 10, 0.5f, 10, 2.5f, 0, 0, 10, 1, 11, 2.5f, 5},
        {"too many traces", 0, 100000, 1, 10, 2.5f, 0, 0, 100000, 4, 25001, 2.5f, 5},
        {"interval below 1", 0, 10, 1, 10, 0.25f, 0, 0, 10, 1, 11, 1, 11},
        {"too many samples", 0, 10, 1, 3000, 1, 0, 0, 10, 1, 11, 2, 1501},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every row, so the 10000 of the second row does not carry over into the later
        // ones.
        S.mod_data.ISTNOFFSET = c.offset;
        // segy_verify writes its adjusted values back into S, so each row has to store its own
        // inputs again.
        defaults(c.left, c.right, c.inc, c.zext, c.dz);
        continue_with();
        int32_t st = -1;
        segy_verify(S, st);
        EXPECT_EQ(st, 0);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNMIN, c.min);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNMAX, c.max);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNINC, c.wantInc);
        EXPECT_EQ(S.segy_file.NSGYTRACE, c.traces);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYDZ, c.wantDz);
        EXPECT_EQ(S.segy_file.NSGYPTS, c.points);
    }
}

TEST_F(SegyDialog, EditsOutOfRangeKeepTheValueAndContinueOrdersTheRange) {
    defaults(1000, 2000, 25, 10, 2.5f);
    // Depth extent below 1 and a zero interval are refused by their fields;
    // a minimum typed above the maximum is put in order by Continue.
    continue_with({{1082, "0.5"}, {1083, "0"}, {1087, "2500"}, {1078, "abc"}});
    int32_t st = -1;
    segy_verify(S, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYZEXT, 10);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYDZ, 2.5f);
    EXPECT_EQ(S.segy_file.ISGYJOB, 77);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNMIN, 2000);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNMAX, 2500);
    EXPECT_EQ(S.segy_file.NSGYTRACE, 21);
    // The interval reads back as shown after a refresh, with one decimal.
    defaults(1000, 2000, 25, 10, 2.26f);
    kit::script::set(112, {{1092, "0"}});
    kit::script::field_changed(1092, 112);
    continue_with();
    segy_verify(S, st);
    EXPECT_EQ(shown("dialog")[1083], "2.3");
    EXPECT_FLOAT_EQ(S.segy_file.FSGYDZ, 2.3f);
    EXPECT_FALSE(S.segy_file.BSGYLOG10);
}

TEST_F(SegyDialog, CancelAndCloseLeaveEverySettingAsItWas) {
    // A copy taken before any edit, since the loop compares the header with it after each exit.
    const auto header = S.segy_file.SSEGYH;
    // The two ways out must restore the same settings but stay distinguishable by status: 2 for
    // the Cancel button, 3 for closing the window.
    for (int exit : {1054, kit::script::exit_close}) {
        // Stored afresh so that the second pass does not depend on what the first one left behind.
        defaults(1000, 2000, 25, 10, 2.5f);
        // These edits touch the length unit, the log10 choice, the increment and the first header
        // line; the checks below cover each of them.
        kit::script::set(112, {{1086, "2"}, {1092, "0"}, {1006, "50"}, {1076, "Other client", 1, 1}});
        kit::script::field_changed(1086, 112);
        kit::script::dialog(112, {}, exit);
        int32_t st = -1;
        segy_verify(S, st);
        EXPECT_EQ(st, exit == 1054 ? 2 : 3);
        EXPECT_EQ(S.plt_limits.ILENGTHUNIT, 1);
        EXPECT_TRUE(S.segy_file.BSGYLOG10);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNINC, 25);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSTNMIN, 1000);
        EXPECT_EQ(S.segy_file.SSEGYH, header);
        // The count for increment 50 shows that the edits did reach the dialog, so the unchanged
        // values in S come from undoing them and not from ignoring them.
        EXPECT_EQ(shown("dialog")[1085], "=> 21 traces");
    }
}

}  // namespace
}  // namespace segy_test
