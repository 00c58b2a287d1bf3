// Preparation of freshly read soundings and the auto-skip filter, on small
// records with results worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "front_end/kaspero.h"
#include "front_end/new_model.h"
#include "tests/support/front_end/reset_all.h"
#include "inversion_files/ivx_data.h"
#include "kit/headless/script.h"
#include "tests/common/common_test_support.h"

namespace {

// Hand-made soundings go through the steps that get freshly read data ready: sorting by station,
// pooling repeats, filling in window widths, marking windows by error cutoff or auto-skip, and
// refusing a data file of unknown type. The tests fill the fixture's control file through add, let
// the function under test change it in place, and read the results back from cf.hTrn by position.
// A skipped window stays in its record with 1000 added to its percent error, so 3 becomes 1003 and
// the true error can still be had. Dialogs and message boxes are answered by the scripted kit.
class Prepare : public ::testing::Test {
protected:
    tmp_data::first_pass fp;  // what the first pass over the data file found
    ivx_data::control_file cf;  // the control file the test works on
    kaspero_model::file_marks marks;  // what is known of its files
    void SetUp() override {
        prg::set(prg::id::kaspero);
        kit::script::reset();
        front_end::reset_all();
        ivx_data::ivx_allocate_htrn(cf, 8);
        // There is room for eight records and none is in use. add takes them in order by raising
        // NTrn, and a test that sets NTrn back to 0 starts over on the same records.
        cf.NTrn = 0;
    }
    // A sounding with windows (centre, value, error).
    ivx_data::trn_rec& add(double tx, double rx, std::initializer_list<std::array<float, 3>> w) {
        // The count before the increment is the zero-based place of the new record. The reference
        // handed back outlasts later calls, since add does not grow hTrn, so a test may hold two
        // records at once. Just the stations and windows are set here: after NTrn = 0, other
        // fields still hold what an earlier case left in them.
        auto& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn++)];
        r.DTXSTN = tx;
        r.DRXSTN = rx;
        r.NTW = 0;
        for (const auto& [t, v, e] : w) {
            r.FTWC[r.NTW] = t;
            // Zero stands for a width not given, which get_twwidth fills in. A test that wants a
            // width kept sets it afterwards.
            r.FTWW[r.NTW] = 0.0f;
            r.FNVOBS[r.NTW] = v;
            r.FNVERR[r.NTW] = e;
            ++r.NTW;
        }
        return r;
    }
};

// Receivers 5, 9 and 3 belong to transmitters 2, 1 and 1, so the order becomes 1/3, 1/9, 2/5.
// Sorting on the receiver alone would put 2/5 in the middle.
TEST_F(Prepare, SortsByTransmitterThenReceiver) {
    add(2, 5, {{0.1f, 1, 1}});
    add(1, 9, {{0.1f, 2, 1}});
    add(1, 3, {{0.1f, 3, 1}});
    new_model::sort_tem_data(cf);
    EXPECT_EQ(cf.hTrn[0].DRXSTN, 3.0);
    EXPECT_EQ(cf.hTrn[1].DRXSTN, 9.0);
    EXPECT_EQ(cf.hTrn[2].DRXSTN, 5.0);
    EXPECT_EQ(cf.hTrn[0].FNVOBS[0], 3.0f);  // whole records move
}

// Repeats are weighted by one over the error squared: 10 at 2 % and 20 at 4 % weigh 1/4 and 1/16,
// so the value is (2.5 + 1.25) / 0.3125 = 12. The pooled error is the root of 2 / 0.3125 = 6.4,
// about 2.53 %. Centres 0.100 and 0.1001 count as one window, which keeps the first centre.
TEST_F(Prepare, RepeatsMergeWithErrorWeights) {
    add(1, 1, {{0.100f, 10, 2}, {0.2f, 5, 0.5f}});
    add(1, 1, {{0.1001f, 20, 4}, {0.2f, 7, 0.5f}});
    add(1, 2, {{0.4f, 1, 1}, {0.1f, 2, 1}});  // out of time order, no repeat
    // Starts at a value other than the expected one, so the 0 below has to come from the call.
    int32_t status = 9;
    new_model::average_duplicates(cf, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(cf.NTrn, 2);
    ASSERT_EQ(cf.hTrn[0].NTW, 2);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FTWC[0], 0.1f);
    EXPECT_NEAR(cf.hTrn[0].FNVOBS[0], 12.0f, 1e-5);
    EXPECT_NEAR(cf.hTrn[0].FNVERR[0], std::sqrt(6.4f), 1e-5);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FNVOBS[1], 6.0f);  // errors below 1 %: the plain mean
    EXPECT_FLOAT_EQ(cf.hTrn[1].FTWC[0], 0.1f);
    EXPECT_FLOAT_EQ(cf.hTrn[1].FTWC[1], 0.4f);
}

// 1002 is a 2 % error with the skip mark on it. Weighted as a real error it would count for almost
// nothing, and the pooled error would be the root of 2 / 0.25, about 2.83, instead of 2.
TEST_F(Prepare, SkippedRepeatsKeepTheirMarkAndTrueError) {
    add(1, 1, {{0.1f, 10, 2}, {0.2f, 5, 1003}});
    add(1, 1, {{0.1f, 10, 1002}, {0.2f, 5, 1003}});
    int32_t status = 0;
    new_model::average_duplicates(cf, status);
    ASSERT_EQ(cf.NTrn, 1);
    EXPECT_NEAR(cf.hTrn[0].FNVERR[0], 2.0f, 1e-4);     // one window used: not skipped, 2 %
    EXPECT_NEAR(cf.hTrn[0].FNVERR[1], 1003.0f, 1e-3);  // every window skipped: stays skipped
}

// Two readings of 100 windows that interleave: averaging keeps them apart
// (their windows differ); merged all the same, the pool stops at 128.
TEST_F(Prepare, MergeStopsAt128Windows) {
    // Neighbouring centres lie 0.005 apart, which is still 0.5 % at the late end (1.000 against
    // 1.005), so no window of one reading falls within 0.1 % of a window of the other.
    auto& a = add(1, 1, {});
    auto& b = add(1, 1, {});
    for (int i = 0; i < 100; ++i) {
        a.FTWC[i] = 0.01f * static_cast<float>(i + 1);
        b.FTWC[i] = 0.01f * static_cast<float>(i + 1) + 0.005f;
        a.FNVOBS[i] = b.FNVOBS[i] = 1.0f;
        a.FNVERR[i] = b.FNVERR[i] = 1.0f;
    }
    a.NTW = b.NTW = 100;
    int32_t status = 0;
    new_model::average_duplicates(cf, status);
    ASSERT_EQ(cf.NTrn, 2);
    EXPECT_EQ(cf.hTrn[0].NTW, 100);
    EXPECT_EQ(cf.hTrn[1].NTW, 100);
    // Calling the merge directly goes round the comparison that kept the two readings apart. 200
    // distinct windows go in, and the first record takes the result.
    new_model::merge_tem_data(cf, 1, 1, 2);
    EXPECT_EQ(cf.hTrn[0].NTW, 128);
}

// Readings of one station pair are pooled only when they share base
// frequency, turn-off ramp and windows: the case of 285, 75 and 30 Hz read
// at one site must not become one sounding of interleaved windows.
TEST_F(Prepare, RepeatsPoolOnlyWithTheSameFrequencyWaveformAndWindows) {
    struct reading {
        float freq, ramp;
        std::vector<float> centres;
    };
    struct pool_case {
        const char* what;
        std::vector<reading> readings;
        int soundings;
    };
    const std::vector<float> w3{0.1f, 0.2f, 0.4f};
    // Frequency and ramp missing on both readings count as equal, while a frequency given on one
    // reading alone keeps the two apart.
    const float M = ivx_data::fMissing;
    const std::vector<pool_case> cases{
        {"same frequency, ramp and windows", {{25, 20, w3}, {25, 20, w3}}, 1},
        {"windows within 0.1 %", {{25, 20, w3}, {25, 20, {0.1001f, 0.2f, 0.4f}}}, 1},
        {"frequencies not given on both", {{M, M, w3}, {M, M, w3}}, 1},
        {"three base frequencies", {{285, 20, w3}, {75, 20, w3}, {30, 20, w3}}, 3},
        {"one of two without a frequency", {{25, 20, w3}, {M, 20, w3}}, 2},
        {"another ramp", {{25, 20, w3}, {25, 40, w3}}, 2},
        {"a window more", {{25, 20, w3}, {25, 20, {0.1f, 0.2f, 0.4f, 0.8f}}}, 2},
        {"other windows", {{25, 20, w3}, {25, 20, {0.15f, 0.3f, 0.6f}}}, 2},
        {"two pairs of repeats, interleaved", {{25, 20, w3}, {30, 20, w3}, {25, 20, w3}, {30, 20, w3}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cf.NTrn = 0;
        for (const auto& r : c.readings) {
            // The readings of a case share the station pair 1/7, so whether they pool rests on the
            // other fields. Frequency and ramp are written each time because the record may still
            // hold those of the case before.
            auto& t = add(1, 7, {});
            t.FTXFREQ = r.freq;
            t.FTXRAMP = r.ramp;
            for (float centre : r.centres) {
                t.FTWC[t.NTW] = centre;
                t.FNVOBS[t.NTW] = 1.0f;
                t.FNVERR[t.NTW] = 3.0f;
                ++t.NTW;
            }
        }
        int32_t status = 9;
        new_model::average_duplicates(cf, status);
        EXPECT_EQ(status, 0);
        // In the interleaved case the repeats are readings 1 and 3, and 2 and 4. Comparing
        // neighbours in the order read would leave four soundings instead of two.
        ASSERT_EQ(cf.NTrn, c.soundings);
        // No sounding holds windows of two readings that were kept apart.
        for (int i = 0; i < cf.NTrn; ++i) EXPECT_LE(cf.hTrn[i].NTW, 4);
        // Neighbours left in the result must differ in waveform or in windows; a pair alike in
        // both would be repeats that were not pooled.
        for (int i = 1; i < cf.NTrn; ++i)
            EXPECT_FALSE(new_model::same_waveform(cf.hTrn[i - 1], cf.hTrn[i]) && new_model::same_windows(cf.hTrn[i - 1], cf.hTrn[i]));
    }
}

TEST_F(Prepare, WidthsFromGeometricEdges) {
    add(1, 1, {{0.1f, 1, 1}, {0.2f, 1, 1}, {0.4f, 1, 1}});
    add(1, 2, {{0.1f, 1, 1}});
    auto& kept = add(1, 3, {{0.1f, 1, 1}, {0.2f, 1, 1}});
    kept.FTWW[1] = 0.05f;
    new_model::get_twwidth(cf);
    EXPECT_NEAR(cf.hTrn[0].FTWW[0], 0.0707f, 1e-4);
    EXPECT_NEAR(cf.hTrn[0].FTWW[1], 0.1414f, 1e-4);
    EXPECT_NEAR(cf.hTrn[0].FTWW[2], 0.2828f, 1e-4);
    // A lone window has no neighbour to set an edge from, so its width stays 0.
    EXPECT_EQ(cf.hTrn[1].FTWW[0], 0.0f);
    EXPECT_FLOAT_EQ(cf.hTrn[2].FTWW[1], 0.05f);
}

// The threshold itself is skipped: 100 becomes 1100 and 99.9 stays. The window at 1005 is already
// marked and must not get a second 1000.
TEST_F(Prepare, CutoffSkipsFromTheThresholdOn) {
    add(1, 1, {{0.1f, 1, 100}, {0.2f, 1, 99.9f}, {0.4f, 1, 1005}});
    cf.DataCutoff = 100.0f;
    int32_t status = 0;
    new_model::datacutoff_filter(cf, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FNVERR[0], 1100.0f);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FNVERR[1], 99.9f);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FNVERR[2], 1005.0f);
    // Without soundings there is nothing to filter, which is reported as status 1.
    cf.NTrn = 0;
    new_model::datacutoff_filter(cf, status);
    EXPECT_EQ(status, 1);
}

// Auto skip: which windows end up skipped (1-based) for a rule set.
struct skip_case {
    const char* what;
    // In order: first window, last window, then the switches of the error, negative and slope
    // rules. The error threshold is passed separately, as 50 %.
    front_end::autoskip_settings s;
    std::vector<std::array<float, 2>> windows;  // value, error
    std::vector<int> skipped;
};

// The error and slope rules take every later window too. In the slope case 45 after 40 with a 2 %
// error takes window 3, and window 4 goes with it although 30 falls again. The negative rule takes
// single windows.
TEST_F(Prepare, AutoSkipRules) {
    const std::vector<skip_case> cases{
        {"all rules off, full range: every flag removed", {1, 128, false, false, false},
         {{5, 1002}, {4, 1}, {3, 1}}, {}},
        {"windows before the first are skipped", {4, 128, false, false, false},
         {{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}, {1, 2, 3}},
        {"an error above the threshold skips the rest", {1, 128, true, false, false},
         {{9, 1}, {8, 1}, {7, 1}, {6, 1}, {5, 60}, {4, 1}, {3, 1}}, {5, 6, 7}},
        {"a rise with error above 1 % skips the rest", {1, 128, false, false, true},
         {{50, 0.5f}, {40, 0.5f}, {45, 2}, {30, 0.5f}}, {3, 4}},
        {"a rise with error below 1 % does not", {1, 128, false, false, true},
         {{50, 0.5f}, {40, 0.5f}, {45, 0.8f}, {30, 0.5f}}, {}},
        {"a negative value skips that window only", {1, 128, false, true, false},
         {{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {-1, 1}, {0.5f, 1}}, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cf.NTrn = 0;
        auto& r = add(1, 1, {});
        for (const auto& [v, e] : c.windows) {
            r.FTWC[r.NTW] = 0.1f * static_cast<float>(r.NTW + 1);
            r.FNVOBS[r.NTW] = v;
            r.FNVERR[r.NTW] = e;
            ++r.NTW;
        }
        front_end::autoskip_apply(cf, c.s, 50.0f);
        std::vector<int> got;
        for (int j = 0; j < r.NTW; ++j)
            if (r.FNVERR[j] >= 1000.0f) got.push_back(j + 1);
        EXPECT_EQ(got, c.skipped);
        // The marks of the first run are input to the second, where window 5 of the error case
        // reads 1060. They must not change which windows are taken.
        front_end::autoskip_apply(cf, c.s, 50.0f);  // twice gives the same
        std::vector<int> again;
        for (int j = 0; j < r.NTW; ++j)
            if (r.FNVERR[j] >= 1000.0f) again.push_back(j + 1);
        EXPECT_EQ(again, got);
    }
}

// The log counts what each rule skipped and names the soundings left
// without a window (the case of a file whose early windows were blanked: a
// window range past them skipped everything without a word).
TEST_F(Prepare, AutoSkipCountsEachRuleAndWarnsOfEmptySoundings) {
    add(1, 100, {{0.1f, 50, 0.5f}, {0.2f, 40, 0.5f}, {0.4f, 45, 2}, {0.8f, 30, 0.5f}});  // slope: 3, 4
    // The step from -4 to 20 is also a rise with a large error, but window 3 is counted under the
    // error rule alone.
    add(1, 200, {{0.1f, 50, 0.5f}, {0.2f, -4, 0.5f}, {0.4f, 20, 60}, {0.8f, 30, 0.5f}});  // negative 2, error 3, 4
    add(1, 300, {{0.1f, 50, 70}, {0.2f, 40, 0.5f}, {0.4f, 20, 0.5f}, {0.8f, 30, 0.5f}});  // error: all
    // add does not set DSRX, so it gets here the station number that the warning is expected to
    // print.
    cf.hTrn[2].DSRX = 300;
    using common_test::logged;
    log_file::logtext_reset();
    front_end::autoskip_apply(cf, {1, 128, true, true, true}, 50.0f);
    // Each window is counted once: the error rule takes 2 + 4 = 6, the negative rule 1 and the
    // slope rule 2, which makes 9 of 12. Windows 1 and 2 of the first sounding and window 1 of the
    // second are the 3 used.
    for (const char* want : {"  Outside windows 1 to 128: 0 windows skipped",
                                    "  Error above 50 %, from there on: 6 windows skipped",
                                    "  Negative data: 1 window skipped",
                                    "  Transient sloping up with error above 1 %, from there on: 2 windows skipped",
                                    "  In all 9 windows of 12 skipped, 3 used",
                                    "WARNING: 1 sounding has no window left after Auto Skip:", "  Rx.Stn 300"})
        EXPECT_TRUE(logged(want)) << want;
    // Cleared so that the lines looked for next cannot come from the first run. Windows 5 to 128
    // lie past the four of each sounding, so all 12 count as outside, though 9 carried marks
    // already.
    log_file::logtext_reset();
    front_end::autoskip_apply(cf, {5, 128, false, false, false}, 50.0f);
    EXPECT_TRUE(logged("  Outside windows 5 to 128: 12 windows skipped"));
    EXPECT_TRUE(logged("WARNING: 3 soundings have no window left after Auto Skip:"));
}

TEST_F(Prepare, AutoSkipDialogBringsSettingsIntoRangeAndCancelKeepsThem) {
    add(1, 1, {{0.1f, 1, 1}, {0.2f, 1, 1}, {0.4f, 1, 1}});
    // Both ends are out of range: 0 is raised to 1 and 200 lowered to 3, the number of windows
    // present. These corrections, and the cutoff raised from 0 to 0.1, stay even when the dialog
    // is cancelled.
    front_end::autoskip_settings settings{0, 200, true, true, true};
    cf.DataCutoff = 0.0f;
    kit::script::dialog(104, {}, 1084);
    int32_t status = 0;
    front_end::autoskip_filter(cf, settings, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(settings.iFirst, 1);
    EXPECT_EQ(settings.iLast, 3);
    EXPECT_FLOAT_EQ(cf.DataCutoff, 0.1f);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FNVERR[0], 1.0f);  // nothing changed
    cf.NTrn = 0;
    front_end::autoskip_filter(cf, settings, status);  // no soundings: the box, status 1
    EXPECT_EQ(status, 1);
    // One box over both calls means the cancelled dialog raised none.
    EXPECT_EQ(kit::script::records_of("box").size(), 1u);
}

}  // namespace

namespace {

TEST_F(Prepare, UnrecognisedDataFileIsRefusedAndLeavesNothingHeld) {
    for (const char* name : {"/tmp/survey.txt", "/tmp/survey"}) {
        SCOPED_TRACE(name);
        kit::script::reset();
        // Gives the refusal something to clear: the sounding must be gone afterwards, and the file
        // name emptied.
        add(1, 1, {{0.1f, 1, 1}});
        std::string s = name;
        int32_t status = 0;
        new_model::build_ivx(cf, fp, marks, s, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(cf.NTrn, 0);
        EXPECT_TRUE(s.empty());
        const auto boxes = kit::script::records_of("box");
        // Stops the test here if there is no box, since the next lines read boxes[0]. The script
        // reset at the top of the loop makes the count that of one name.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(" is not a recognizable data file."), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Expecting data file extensions of .avg, .q, .tem, .amr or .dat"),
                  std::string::npos);
    }
}

}  // namespace
