// The review program's transient store: reset, window-set numbering, the
// survey record against the metadata records, its key/value pairs, and the
// line-choice dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "common/missing_value.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace tmd_data;

// Checks what the store and the metadata records hold after a reset, after copies between the two,
// and after transients are grouped by their time windows. Each test owns a fresh store; SetUp runs
// tmd_initialize on it and then resets the metadata, which lives outside the store and could carry
// values from one test to the next. The tests write fields directly, pass the store to a function,
// and compare fields, name and value pairs, or the boxes and dialogs recorded by the script kit.
class Store : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        int32_t ierr = 9;
        tmd_initialize(rs.tmd_data, ierr);
        ASSERT_EQ(ierr, 0);
        mdp_data::reset();
    }
    // Transient i with n windows at centres c, c*2, c*4, ...
    void windows(int i, int n, float c) {
        // i counts from 1, the array from 0. The exponent wraps after 20 windows, which keeps the
        // shift within an int: window 21 has centre c again. Entries past n keep whatever an
        // earlier call wrote.
        auto& tmd = rs.tmd_data;
        Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        t.NTW = n;
        for (int k = 0; k < n; ++k) t.fTWCen[static_cast<std::size_t>(k)] = c * static_cast<float>(1 << (k % 20));
    }
    // Set numbers of the first NTrn transients in store order; records past NTrn are left out, so
    // leftovers of a longer case do not show.
    std::vector<int32_t> sets() const {
        auto& tmd = rs.tmd_data;
        std::vector<int32_t> v;
        for (int i = 0; i < tmd.NTrn; ++i) v.push_back(tmd.hTrn[static_cast<std::size_t>(i)].iTWCfg);
        return v;
    }
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(Store, ResetValues) {
    auto& tmd = rs.tmd_data;
    // Values that differ from the reset ones: array code 4 must come back as 1, while the averaged
    // file's name has to survive the reset.
    tmd.hTrn[4095].NTW = 3;
    tmd.hTemSurvey.iTemArray = 4;
    tmd.sAvgFile = "kept.avg";
    int32_t ierr = 0;
    tmd_initialize(rs.tmd_data, ierr);
    EXPECT_EQ(tmd.NTrn, 0);
    EXPECT_EQ(tmd.sAvgFile, "kept.avg");
    // The first and the last record stand for the whole array, so a reset that stops short of the
    // end is caught.
    for (const Trn* t : {&tmd.hTrn.front(), &tmd.hTrn.back()}) {
        EXPECT_EQ(t->iRxCmp, 6);
        EXPECT_EQ(t->fTxAmp, 1.0f);
        EXPECT_EQ(t->fWgtTrns, 1.0f);
        EXPECT_EQ(t->iAcqMethod, 4);
        EXPECT_EQ(t->NTW, 0);
        EXPECT_EQ(t->fuVmag[63], missing_value::FMISSING);
        EXPECT_EQ(t->fTWCen[0], missing_value::FMISSING);
        EXPECT_EQ(t->fuVmin, 1.0E32f);
        EXPECT_EQ(t->fuVmax, missing_value::FSET_ABOVE);
    }
    const auto& s = tmd.hTemSurvey;
    EXPECT_EQ(s.fTxLength, (std::array<float, 2>{100, 100}));
    EXPECT_EQ(s.dTxXYZC, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(s.fTxHPR, (std::array<float, 3>{90, 0, 0}));
    EXPECT_EQ(s.iTemArray, 1);
    EXPECT_EQ(s.iLengthUnit, 1);
    EXPECT_EQ(s.iTimeUnit, 2);
    EXPECT_EQ(s.idBdtUnit, 2);
    EXPECT_EQ(s.iBUnit, 2);
    EXPECT_EQ(s.iEUnit, 2);
    tmd.sAvgFile.clear();
}

TEST_F(Store, WindowSetsAreNumberedInOrderOfFirstOccurrence) {
    auto& tmd = rs.tmd_data;
    int32_t ierr = 0;
    // SetUp left NTrn at 0, and numbering an empty store is reported as 1.
    tmd_trns_set_itwcfg(rs.tmd_data, ierr);
    EXPECT_EQ(ierr, 1);

    tmd.NTrn = 1;
    windows(1, 5, 0.1f);
    tmd_trns_set_itwcfg(rs.tmd_data, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(sets(), (std::vector<int32_t>{1}));

    tmd.NTrn = 3;
    for (int i = 1; i <= 3; ++i) windows(i, 5, 0.1f);
    tmd_trns_set_itwcfg(rs.tmd_data, ierr);
    EXPECT_EQ(sets(), (std::vector<int32_t>{1, 1, 1}));

    tmd.NTrn = 5;
    // Odd transients start at 0.1 and even ones at 0.2. The fifth then gets a sixth window, so it
    // no longer matches 1 and 3 although its first five centres are theirs, and opens set 3.
    for (int i = 1; i <= 5; ++i) windows(i, 5, i % 2 ? 0.1f : 0.2f);
    windows(5, 6, 0.1f);
    tmd_trns_set_itwcfg(rs.tmd_data, ierr);
    EXPECT_EQ(sets(), (std::vector<int32_t>{1, 2, 1, 2, 3}));

    // 0.005 apart in every window: one set; 0.02 in one window: two.
    tmd.NTrn = 3;
    // The five-window case left a fifth centre of 1.6 in record 1 and 3.2 in record 2. Both must
    // still land in one set, so only the first NTW centres may count.
    windows(1, 4, 0.1f);
    windows(2, 4, 0.1f);
    windows(3, 4, 0.1f);
    // The tolerance is on the absolute difference. A shift of 0.005 is 5 percent of the first
    // centre, 0.1, and passes, while 0.02 is only 2.5 percent of the fourth, 0.8, and splits the
    // set.
    for (auto& c : tmd.hTrn[1].fTWCen) c += 0.005f;
    tmd.hTrn[2].fTWCen[3] += 0.02f;
    tmd_trns_set_itwcfg(rs.tmd_data, ierr);
    EXPECT_EQ(sets(), (std::vector<int32_t>{1, 1, 2}));

    // 20 and 21 windows never match; no windows match no windows.
    Trn a, b;
    // Starts false, so the first check holds only if the call sets it.
    bool match = false;
    tmd_trns_tw_compare(a, b, match);
    EXPECT_TRUE(match);
    a.NTW = 20;
    b.NTW = 21;
    tmd_trns_tw_compare(a, b, match);
    EXPECT_FALSE(match);
}

TEST_F(Store, SurveyFromMetadataTakesWhatPassesItsTest) {
    auto& tmd = rs.tmd_data;
    mdp_data::MdTx.fLength = {200.0f, 100.0f};
    // Zero area and zero turns do not pass the test, so the 55 and 3 put in the survey below must
    // outlive the copy.
    mdp_data::MdTx.fArea = 0.0f;
    mdp_data::MdTx.NTurn = 0;
    mdp_data::MdJob.sName = "Job 7";
    tmd.hTemSurvey.fTxArea = 55.0f;
    tmd.hTemSurvey.NTxTurn = 3;
    int32_t ierr = 9;
    tmd_survey_from_md(rs.tmd_data, ierr);
    EXPECT_EQ(ierr, 0);
    const auto& s = tmd.hTemSurvey;
    EXPECT_EQ(s.fTxLength, (std::array<float, 2>{200, 100}));
    EXPECT_EQ(s.fTxArea, 55.0f);
    EXPECT_EQ(s.NTxTurn, 3);
    EXPECT_EQ(s.sJobName, "Job 7");
    // The metadata records' starting values always pass.
    EXPECT_EQ(s.iTemArray, 3);
    EXPECT_EQ(s.sLineName, "0");
    EXPECT_EQ(s.dLineNumber, 0.0);
    EXPECT_EQ(s.fLineAzimuth, 90.0f);
    // The reset left both of these unit codes at 2; the metadata's own starting values replace
    // them.
    EXPECT_EQ(s.idBdtUnit, 1);
    EXPECT_EQ(s.iBUnit, 1);
    EXPECT_EQ(s.dStnBeg, missing_value::DMISSING);

    // The way back: what is set in the survey here must reach the metadata, and a station
    // increment nobody set must arrive as missing.
    tmd.hTemSurvey.dStnBeg = 1000.0;
    tmd.hTemSurvey.sJobArea = "North";
    tmd_survey_to_md(rs.tmd_data, ierr);
    EXPECT_EQ(mdp_data::MdStn.dStnBeg, 1000.0);
    EXPECT_EQ(mdp_data::MdJob.sArea, "North");
    EXPECT_EQ(mdp_data::MdStn.dStnInc, missing_value::DMISSING);
}

TEST_F(Store, SurveyPairsAfterAReset) {
    std::vector<std::string> name(32), value(32);
    int32_t n = 0, ierr = 9;
    tmd_survey_append_md(rs.tmd_data, n, name, value, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
    // Only 12 of the 32 entries are used: after a reset there are no job, line or station pairs.
    // The area keeps its pair, with * in place of the number.
    ASSERT_EQ(n, 12);
    const std::vector<std::pair<std::string, std::string>> want{
        {"Survey.Type", "TEM"},   {"Survey.Array", "FXL"},    {"Tx.Turns", "1"},     {"Tx.Length", "100,100 m"},
        {"Tx.Area", "* m^2"},     {"Tx.Center", "0,0,0 m"},   {"Tx.HPR", "90,0,0"},  {"Unit.Length", "m"},
        {"Unit.Time", "msec"},    {"Unit.E", "uV/Am"},        {"Unit.B", "nT/A"},    {"Unit.dBdt", "nV/Am2"}};
    // Compared by position, so the order of the pairs is checked as well as their text.
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(name[i], want[i].first);
        EXPECT_EQ(value[i], want[i].second) << want[i].first;
    }
}

TEST_F(Store, SurveyPairsFormatsUnitsAndRoom) {
    auto& tmd = rs.tmd_data;
    auto& s = tmd.hTemSurvey;
    s.fTxArea = 10000.0f;
    // Lengths are held in metres and written in the chosen unit: 100 / 0.3048 = 328.084 ft. The
    // area stays in m^2.
    s.iLengthUnit = 2;
    s.iTemArray = 2;
    // Inner double quotes become single ones and the line break a blank, and the result is put in
    // double quotes. The date below is written without quotes.
    s.sJobName = "The \"big\" job\nnext";
    s.sJobDate = "12/03/2021";
    s.dLineNumber = 12.5;
    s.fLineAzimuth = 47.25f;
    s.dStnBeg = 100.0;
    std::vector<std::string> name(40), value(40);
    int32_t n = 0, ierr = 0;
    tmd_survey_append_md(rs.tmd_data, n, name, value, ierr, log_file::shown);
    // Captures n by reference, so a lookup searches the pairs counted at that moment and returns
    // the first match.
    auto value_of = [&](const std::string& k) {
        for (int i = 0; i < n; ++i)
            if (name[static_cast<std::size_t>(i)] == k) return value[static_cast<std::size_t>(i)];
        return std::string("(absent)");
    };
    EXPECT_EQ(value_of("Job.Name"), "\"The 'big' job next\"");
    EXPECT_EQ(value_of("Job.Date"), "12/03/2021");
    EXPECT_EQ(value_of("Survey.Array"), "MVL");
    EXPECT_EQ(value_of("Line.Number"), "12.5");
    EXPECT_EQ(value_of("Line.Azimuth"), "47.25");
    EXPECT_EQ(value_of("Stn.Beg"), "100");
    EXPECT_EQ(value_of("Tx.Length"), "328.084,328.084 ft");
    EXPECT_EQ(value_of("Tx.Area"), "1.0000E+04 m^2");
    // Array code 1 gave both of these pairs after a reset; with code 2 neither is written.
    EXPECT_EQ(value_of("Tx.Center"), "(absent)");
    EXPECT_EQ(value_of("Tx.HPR"), "(absent)");
    EXPECT_EQ(value_of("Unit.Length"), "ft");

    for (const int32_t arr : {0, 9}) {
        s.iTemArray = arr;
        // Without starting again at 0 the new pairs would follow the old ones, and the lookup
        // would find the old Survey.Array first.
        n = 0;
        tmd_survey_append_md(rs.tmd_data, n, name, value, ierr, log_file::shown);
        EXPECT_EQ(value_of("Survey.Array"), arr == 0 ? "FXL" : "CNT");
    }

    // 26 free entries: refused; 27: appended.
    n = 14;
    // 40 - 14 = 26 entries are one too few, and n must stay as it was. The limit of 27 is well
    // above the 12 pairs of a reset survey.
    tmd_survey_append_md(rs.tmd_data, n, name, value, ierr, log_file::shown);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(n, 14);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("TMD_to_MdRecords.ERROR: Not enougMd room left in sName(:) & sValue(:) buffers."),
              std::string::npos);
    n = 13;
    tmd_survey_append_md(rs.tmd_data, n, name, value, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
}

TEST_F(Store, LineChoiceDialog) {
    using namespace review_plots::tmp_data;
    auto& S = rs.tmp_data;
    S.NLineList = 3;
    S.CLineList[0] = "L100";
    S.CLineList[1] = "L200";
    S.CLineList[2] = "L300";
    // 7 lies past the three lines of the list; the answer 2 in control 1100, closed with button
    // 1009, replaces it.
    S.iLineList = 7;
    kit::script::dialog(116, {{1100, "2"}}, 1009);
    int32_t ierr = 9;
    tmp_line_select_dialog(S, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(S.iLineList, 2);
    auto shown = kit::script::records_of("dialog");
    ASSERT_EQ(shown.size(), 1u);

    // 0 lies below the list. Even when the dialog ends with 1010 and the code is 2, the choice
    // comes back as 1, inside the list.
    S.iLineList = 0;
    kit::script::dialog(116, {}, 1010);
    tmp_line_select_dialog(S, ierr);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(S.iLineList, 1);
}

}  // namespace
