// Writing the store: current and legacy .avg, AMIRA, USF and the Q block
// layout, each read back where a reader of the format exists.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>


#include "common/clock_util.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/headless/script.h"
#include "metadata/tmp_data.h"
#include "review_app/amr_file.h"
#include "review_app/q_file.h"
#include "review_app/q_write.h"
#include "review_app/usf_file.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "support.h"

namespace {

using review_test::ReviewTest;

// getline drops the newline and a file that can't be opened gives an empty vector, so the tests
// check the size or the writer's status before they index into the result. A trailing newline adds
// no empty element, which makes back() the last record written.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Fixture for the two .avg writers. Data goes from fill_store into the shared review store, from
// there through a writer into a scratch file, and back as lines or through a reader. The clock is
// fixed after the base set-up and released before the base tear-down, because the writers print
// the date in their title line and the tests compare that text exactly.
class Writers : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        clock_util::set_fixed({2026, 12, 17, 10, 0, 0});
    }
    void TearDown() override {
        clock_util::clear_fixed();
        ReviewTest::TearDown();
    }
    // Two Hz transients of three windows at receiver stations 1005 and 1010
    // of a survey numbered 100 + 25 per 5 receiver stations.
    static void fill_store() {
        // The numbering set here ties the two station scales together: receiver station 1005 is
        // one step of 5 above 1000, so its survey station is 100 + 25 = 125. The transients get no
        // survey station of their own here, which leaves the conversion to the code under test.
        auto& tmd = review_plots::store().tmd_data;
        auto& s = tmd.hTemSurvey;
        s.sLineName = "L100";
        s.iTemArray = 2;
        s.dStnVkrBeg = 1000.0;
        s.dStnVkrInc = 5.0;
        s.dStnBeg = 100.0;
        s.dStnInc = 25.0;
        // Starts at 1 on purpose: AvgLayoutAndRecords expects the write to leave 2 in the store
        // and msec in the file.
        s.iTimeUnit = 1;
        tmd.NTrn = 2;
        const float cen[3] = {0.0123f, 0.1755f, 1.2f};
        for (int i = 1; i <= 2; ++i) {
            auto& t = trn(i);
            t.dRxVkrStn = 1000.0 + 5.0 * i;
            t.dTxVkrStn = t.dRxVkrStn;
            t.iRxCmp = 6;
            t.fRxArea = 100.0f;
            t.fTxRamp = 2.5f;
            t.fTxFreq = 30.0f;
            t.NTW = 3;
            for (std::size_t j = 0; j < 3; ++j) {
                t.fTWCen[j] = cen[j];
                t.fTWBeg[j] = cen[j] * 0.9f;
                t.fTWEnd[j] = cen[j] * 1.1f;
                // Magnitudes fall by ten per window and scale with the transient number: 152.37,
                // 15.237 and 1.5237 for the first, 304.74, 30.474 and 3.0474 for the second. A
                // swapped window or transient therefore shows up as a wrong number.
                t.fuVmag[j] = 152.37f / static_cast<float>(std::pow(10.0, j)) * static_cast<float>(i);
                t.fuVerr[j] = 1.52f;
                t.fuVpct[j] = 1.0f;
                t.fARes[j] = 85.21f;
                t.fBmag[j] = 0.004261f;
                t.bSkip[j] = false;
            }
        }
        // One skipped window in the middle of the first transient, so that a test can see the skip
        // mark land on the right window and leave its neighbours alone.
        trn(1).bSkip[1] = true;
    }
};

TEST_F(Writers, AvgLayoutAndRecords) {
    auto& tmd = review_plots::store().tmd_data;
    fill_store();
    const std::string f = dir.file("line.avg");
    // A kept comment goes ahead of the title line and loses its trailing blanks; a kept $ line
    // appears among the file's own keywords. Both come from the caller and not from the store.
    const review_app::avg_file::kept_lines kept{{"! first comment  "}, {"$OTHER.Key = 5"}};
    // The status starts at 9, a value none of these tests expects back, so a writer that forgot to
    // set it would fail the check for 0.
    int32_t st = 9;
    review_app::avg_file::avg_write(f, st, kept);
    ASSERT_EQ(st, 0);
    const auto l = lines_of(f);
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ(l[0], "! first comment");
    EXPECT_EQ(l[1], "\\ TEM data reviewed with VELTRIS v1.00a on 17/12/2026");
    EXPECT_EQ(l[2], " ");
    // The write changes the store as well as the file: the time unit set to 1 by fill_store is 2
    // afterwards, in step with the msec keyword checked below.
    EXPECT_EQ(tmd.hTemSurvey.iTimeUnit, 2);
    std::string all;
    for (const auto& x : l) all += x + "\n";
    EXPECT_NE(all.find("$ Line.Name = \"L100\"\n"), std::string::npos);
    EXPECT_NE(all.find("$ Unit.Time = msec\n"), std::string::npos);
    EXPECT_NE(all.find("$OTHER.Key = 5\n"), std::string::npos);
    // The search string begins at the blank line before the first transient and runs through the
    // column header, so it fixes the order of the keywords as well as their values. Tx.Stn and
    // Rx.Stn are the converted 125, and the component code 6 is written as Hz.
    EXPECT_NE(all.find(" \n$Vkr.AcqMethod=Transient\n$Tx.VkrStn=1005\n$Tx.Stn=125\n$Tx.Freq=30 hertz\n"
                       "$Tx.Amp=1 amp\n$Tx.Ramp=2.5 usec\n$Rx.VkrStn=1005\n$Rx.Stn=125\n$Rx.AreaZ=100\n"
                       "$Rx.Cmp=Hz\n$Rx.AntDelay  = 0 usec\n$Rx.AliasDelay= 0 usec\n$Tx.Delay= 0 usec\n"
                       "TWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err,dBdt.%Err,dBdt.Wgt,"
                       "ARes.Mag,Depth.Image,B.Mag\n"),
              std::string::npos)
        << all;
    // The worked line of the layout (begin and end differ from it here).
    EXPECT_NE(all.find("\n 1, 1.2300E-2, 1.1070E-2, 1.3530E-2, 1.52370E+02, 1.52E+00,    1.0, 1.0,   "
                       " 8.521E+01, 2.867E+1, 4.26100E-03\n"),
              std::string::npos)
        << all;
    // The skipped window keeps its magnitude of 15.237 in the file and is marked by the weight 0.0
    // in the last field shown. That is how a skip survives a round trip without losing the
    // reading.
    EXPECT_NE(all.find("\n 2, 1.7550E-1, 1.5795E-1, 1.9305E-1, 1.52370E+01, 1.52E+00,    1.0, 0.0,"),
              std::string::npos);
    // fill_store sets no depth, so the value found here was put into the store during the write.
    // It is the same depth that the record above shows as 2.867E+1.
    EXPECT_NEAR(trn(1).fDepth[0], 28.665f, 1e-3);
    EXPECT_EQ(all.back(), '\n');
}

TEST_F(Writers, AvgMissingValuesAndNarrowTable) {
    fill_store();
    for (int i = 1; i <= 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            // Zero resistivity and negative B count as missing. They are set in all six windows
            // because the columns are dropped for the whole table: a single remaining value would
            // be a reason to keep its column.
            trn(i).fARes[j] = 0.0f;
            trn(i).fBmag[j] = -1.0f;
        }
    // A missing magnitude still has to give a record, so that the window numbers stay complete;
    // its field then holds a right-aligned asterisk.
    trn(2).fuVmag[2] = tmd_data::fMissing;
    trn(2).bSkipTrn = true;
    const std::string f = dir.file("line.avg");
    int32_t st = 9;
    review_app::avg_file::avg_write(f, st);
    ASSERT_EQ(st, 0);
    const auto l = lines_of(f);
    // The last record belongs to window 3 of the second transient. Its weight is 0.0 although
    // bSkip[2] is false, and the line ends after the weight since the resistivity, depth and B
    // columns are gone.
    EXPECT_EQ(l.back(), " 3, 1.2000E+0, 1.0800E+0, 1.3200E+0,           *, 1.52E+00,    1.0, 0.0");
    std::string all;
    for (const auto& x : l) all += x + "\n";
    EXPECT_NE(all.find("\nTWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err,dBdt.%Err,dBdt.Wgt\n"),
              std::string::npos);
}

TEST_F(Writers, AvgReadsBackThroughBothReaders) {
    auto& tmd = review_plots::store().tmd_data;
    fill_store();
    const std::string f = dir.file("line.avg");
    int32_t st = 9;
    review_app::avg_file::avg_write(f, st);
    ASSERT_EQ(st, 0);
    // A copy of the transients has to be taken before tmd_initialize, which resets the store that
    // the reader then fills. Without the reset, values left over from fill_store could pass for
    // values read from the file.
    const auto before = tmd.hTrn;
    int32_t ierr = 0;
    tmd_data::tmd_initialize(ierr);
    st = review_app::avg_file::avg_read(f, log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 2);
    for (int i = 1; i <= 2; ++i) {
        const auto& a = before[static_cast<std::size_t>(i - 1)];
        const auto& b = trn(i);
        EXPECT_DOUBLE_EQ(b.dRxVkrStn, a.dRxVkrStn);
        // The survey station was never set in the source transients, so the comparison is with the
        // numbering rule: 125 for the first and 150 for the second.
        EXPECT_DOUBLE_EQ(b.dRxStn, 100.0 + 25.0 * i);
        EXPECT_EQ(b.iRxCmp, 6);
        EXPECT_FLOAT_EQ(b.fRxArea, 100.0f);
        ASSERT_EQ(b.NTW, 3);
        for (std::size_t j = 0; j < 3; ++j) {
            // The tolerances follow the printed digits. Four decimals after the leading digit, as
            // in 1.2300E-2, are off by at most 5e-5 of the value; the five decimals of the
            // magnitudes give 5e-6. The error has two decimals and values near 1.52, hence an
            // absolute 5e-3.
            EXPECT_NEAR(b.fTWCen[j], a.fTWCen[j], 5e-5 * a.fTWCen[j]);
            EXPECT_NEAR(b.fTWBeg[j], a.fTWBeg[j], 5e-5 * a.fTWBeg[j]);
            EXPECT_NEAR(b.fuVmag[j], a.fuVmag[j], 5e-6 * a.fuVmag[j]);
            EXPECT_NEAR(b.fuVerr[j], a.fuVerr[j], 5e-3);
            EXPECT_NEAR(b.fBmag[j], a.fBmag[j], 5e-6 * a.fBmag[j]);
            EXPECT_NEAR(b.fARes[j], a.fARes[j], 5e-3 * a.fARes[j]);
            EXPECT_EQ(b.bSkip[j], a.bSkip[j]) << i << " " << j;
        }
    }

    // The front end's reader: the line, its two soundings, skips as weights.
    int32_t e = 0;
    mdp_data::mdp_initialize(e);
    tmp_data::first_pass fp;
    ::avg_file::reset();
    ivx_data::control_file cf;
    // The front end reads in two passes. The count pass finds the line names, the transient array
    // is then allocated, and the read pass takes one of the names found, so the three calls can't
    // be reordered. The four places allocated are more than the two soundings need.
    st = ::avg_file::avg_count(fp, f, log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(fp.NLineList, 1);
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 4), 0);
    st = ::avg_file::avg_read(cf, fp, f, fp.CLineList[0], log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(cf.NTrn, 2);
    EXPECT_EQ(cf.hTrn[0].NTW, 3);
    // The window from its begin and end (0.9 and 1.1 times 0.1755): its
    // centre is their geometric mean, the centre the engine models it by.
    EXPECT_NEAR(cf.hTrn[0].FTWC[1], 0.1755 * std::sqrt(0.99), 1e-5);
    // This reader has no skip flag to compare with. The weight 0.0 comes back as an error of at
    // least 1000 on that window, while the window before it stays below that limit.
    EXPECT_GE(cf.hTrn[0].FNVERR[1], 1000.0f);  // the skipped window
    EXPECT_LT(cf.hTrn[0].FNVERR[0], 1000.0f);
}

TEST_F(Writers, AvgNoTransientsAndReadOnlyFolderKeepTheOldFile) {
    const std::string f = dir.file("line.avg");
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // old text is on disk before the writer is called.
    std::ofstream(f) << "old\n";
    int32_t st = 9;
    review_app::avg_file::avg_write(f, st);
    EXPECT_EQ(st, 1);
    fill_store();
    // The second failure needs a filled store, otherwise the write would be refused for lack of
    // transients and the folder would not be tested. The lock is taken off before the checks, and
    // the old text must have survived both refusals.
    ASSERT_TRUE(review_test::lock_folder(dir.path(), true));
    review_app::avg_file::avg_write(f, st);
    review_test::lock_folder(dir.path(), false);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(common_test::read_all(f), "old\n");
}

TEST_F(Writers, LegacyAvgLayoutAndReadBack) {
    auto& tmd = review_plots::store().tmd_data;
    fill_store();
    auto& t = trn(1);
    // Separate transmitter and receiver stations show which column is which, and the swapped skip
    // flags put a kept window, window 2, on the worked line and a skipped one after it.
    t.dTxVkrStn = 1200.0;
    t.dRxVkrStn = 1250.0;
    t.fTxFreq = 8.0f;
    t.fuVmag[1] = 123.456f;
    t.fuVpct[1] = 5.3f;
    trn(1).bSkip[1] = false;
    trn(1).bSkip[2] = true;
    // Zero resistivity with a depth still held: the writer has to blank both fields, yet leave the
    // 7.0 in the store untouched, as the checks further down show.
    trn(2).fARes[0] = 0.0f;
    trn(2).fDepth[0] = 7.0f;
    tmd.hTemSurvey.iLengthUnit = 2;
    tmd.hTemSurvey.fTxArea = tmd_data::fMissing;
    const std::string f = dir.file("lineo.avg");
    int32_t st = 9;
    review_app::avg_file::avg_write0(f, st);
    ASSERT_EQ(st, 0);
    const auto l = lines_of(f);
    // Nine header lines and one record for each of the 2 x 3 windows make 15, so the records of
    // the first transient are l[9] to l[11] and those of the second start at l[12].
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[0], "\\ SARPEN format from VELTRIS v1.00a on 17/12/2026");
    EXPECT_EQ(l[1], "$ TEM: Array=Moving Loop");
    EXPECT_EQ(l[2], "$ TEM: TxRamp=2.5");
    EXPECT_EQ(l[3], "$ TEM: TxDX=328.08");
    EXPECT_EQ(l[5], "$ TEM: TxArea=*");
    EXPECT_EQ(l[6], "$ TEM: RxArea=100");
    // The worked line of the layout (window 2 here): widths 3, 9, 9, 6, 4, 5,
    // 4, 7, 11, 11, 11 and the last field to its end.
    EXPECT_EQ(l[10], " 2 1200     1250     8      Hz 1      2 0.176  1.2346E+2  8.521E+1   1.083E+2      5.3");
    EXPECT_EQ(l[11].substr(0, 3), " 1 ");
    EXPECT_EQ(l[12], " 2 1010     1010     30     Hz 1      1 0.012  3.0474E+2     *          *          1.0");
    EXPECT_FLOAT_EQ(trn(2).fDepth[0], 7.0f);
    // Window centres are shortened to three decimals or about four figures, and trailing zeros go:
    // 45.678 becomes 45.68, 150.04 becomes 150, and 0.0004 rounds to 0.000 and is written as a
    // bare 0.
    for (const auto& [t, text] : std::vector<std::pair<float, std::string>>{
             {0.0004f, "0"}, {45.678f, "45.68"}, {150.04f, "150"}, {1234.5f, "1235"}}) {
        std::string s;
        review_app::avg_file::avg_write_twc0(t, s);
        EXPECT_EQ(s, text) << t;
    }

    const auto before = tmd.hTrn;
    int32_t ierr = 0;
    tmd_data::tmd_initialize(ierr);
    st = review_app::avg_file::avg_read(f, log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 2);
    for (int i = 1; i <= 2; ++i) {
        const auto& a = before[static_cast<std::size_t>(i - 1)];
        const auto& b = trn(i);
        EXPECT_DOUBLE_EQ(b.dRxVkrStn, a.dRxVkrStn);
        EXPECT_DOUBLE_EQ(b.dTxVkrStn, a.dTxVkrStn);
        ASSERT_EQ(b.NTW, 3);
        for (std::size_t j = 0; j < 3; ++j) {
            // The absolute 5e-4 is needed for the early windows: 0.0123 is written as 0.012, an
            // error of 3e-4, which is far more than 5e-3 of the value.
            EXPECT_NEAR(b.fTWCen[j], a.fTWCen[j], 5e-3 * a.fTWCen[j] + 5e-4);
            EXPECT_NEAR(b.fuVmag[j], a.fuVmag[j], 5e-5 * a.fuVmag[j]);
            EXPECT_EQ(b.bSkip[j], a.bSkip[j]) << i << " " << j;
        }
    }
}

TEST_F(Writers, ComponentOfARecordText) {
    int32_t a = 0, t = 0;
    // The first result is the axis, 2 for y and 3 for z. The second is 2 for a text with dBdt,
    // even with Ey and Hy beside it, 1 for E and 3 for H. Lower case is accepted, as hz shows.
    review_app::avg_file::srecord_to_jcmp("dBdt Ey Hy", a, t);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(t, 2);
    review_app::avg_file::srecord_to_jcmp("Ez", a, t);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(t, 1);
    review_app::avg_file::srecord_to_jcmp("hz", a, t);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(t, 3);
}


// Fixture for the AMIRA, USF and Q writers. It fixes the clock in the same way as Writers but
// fills a fixed-loop survey with real coordinates, since these formats write positions and loop
// geometry.
class AmrWriter : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        clock_util::set_fixed({2026, 12, 17, 10, 0, 0});
    }
    void TearDown() override {
        clock_util::clear_fixed();
        ReviewTest::TearDown();
    }
    // Fixed loop 200 x 100 m centred at (5000, 8000); n Hz transients of
    // three windows (n2 of them with a fourth window as a second set).
    static void fill(int n, int n2 = 0) {
        auto& tmd = review_plots::store().tmd_data;
        auto& s = tmd.hTemSurvey;
        s.iTemArray = 1;
        s.sLineName = "L 100";
        s.fTxLength = {200.0f, 100.0f};
        // With the heading of 90 the 200 m side lies along east, so the corners to expect are 4900
        // and 5100 in east and 7950 and 8050 in north.
        s.fTxHPR = {90.0f, 0.0f, 0.0f};
        s.dTxXYZC = {5000.0, 8000.0, 10.0};
        s.fTxArea = 20000.0f;
        tmd.NTrn = n + n2;
        for (int i = 1; i <= n + n2; ++i) {
            auto& t = trn(i);
            t.dRxStn = 100.0 + 25.0 * i;
            t.dTxStn = 1.0;
            t.dRxXYZ = {5000.0 + 25.0 * i, 8000.0, 12.5};
            t.dTxXYZC = s.dTxXYZC;
            t.iRxCmp = 6;
            t.fRxArea = 500.0f;
            t.fTxRamp = 70.0f;
            t.fTxFreq = 8.0f;
            t.fTxAmp = 10.0f;
            t.NTW = i > n ? 4 : 3;
            // The set number goes with the window count: transients after the first n have four
            // windows and set 2, which makes the AMIRA writer split them into a second pair of
            // files.
            t.iTWCfg = i > n ? 2 : 1;
            for (std::size_t j = 0; j < 4; ++j) {
                // Windows double in width and touch: 0.1 to 0.2, 0.2 to 0.4, 0.4 to 0.8. Four are
                // filled even where NTW is 3, so a writer that ignored NTW would print a fourth
                // value. Magnitudes drop by four per window, 100, 25 and 6.25 for the first
                // transient.
                t.fTWBeg[j] = 0.1f * static_cast<float>(1 << j);
                t.fTWEnd[j] = 0.2f * static_cast<float>(1 << j);
                t.fTWCen[j] = 0.5f * (t.fTWBeg[j] + t.fTWEnd[j]);
                t.fuVmag[j] = 100.0f / static_cast<float>(1 << (2 * j)) * static_cast<float>(i);
                t.bSkip[j] = false;
            }
        }
    }
};

TEST_F(AmrWriter, LayoutOfTheTemAndChnFiles) {
    fill(2);
    trn(2).bSkip[1] = true;
    std::filesystem::create_directory(dir.file("out"));
    int32_t st = 9;
    // The name is given with the extension .avg; the writer replaces it and produces the .tem and
    // .chn pair in the same folder.
    review_app::amr_file::amr_write(dir.file("out/line.avg"), st);
    ASSERT_EQ(st, 0);
    const auto chn = lines_of(dir.file("out/line.chn"));
    ASSERT_EQ(chn.size(), 6u);
    EXPECT_EQ(chn[0], "Kelto VKR delay times w.r.t. end of Tx ramp (msec).");
    EXPECT_EQ(chn[1], "NUMTIMES:3");
    EXPECT_EQ(chn[2], "DELAY          WIDTHS");
    EXPECT_EQ(chn[3], "0.15           0.1");
    const auto tem = lines_of(dir.file("out/line.tem"));
    ASSERT_EQ(tem.size(), 10u);
    EXPECT_EQ(tem[0], "TEM data reviewed with VELTRIS v1.00a on 17/12/26");
    // The ramp of 70 usec appears as an initial delay of 0.07, in the milliseconds of the channel
    // times. CHANNELFILE holds the bare file name without its folder, which the read-back test
    // relies on.
    EXPECT_EQ(tem[1], "DATATYPE:TEM INSTRUMENT:KELTO UNITS:(uV/A) CHANNELFILE:line.chn INITDELAY:0.07 BASEFREQ:8 "
                      "CONFIG:FIXEDLOOP F:U RXAREAZ:5.000E+2 LV1X:4900 LV1Y:7950 LV2X:5100 LV2Y:7950 LV3X:5100 "
                      "LV3Y:8050 LV4X:4900 LV4Y:8050 ")
        << tem[1];
    EXPECT_EQ(tem[2], "/TIMES(ms)=0.15,0.3,0.6");
    EXPECT_EQ(tem[3], "/TIMESWIDTH(ms)=0.1,0.2,0.4");
    EXPECT_EQ(tem[6].substr(0, 34), "/ Time-Window Arithmetic Centers= ");
    // The centres start at character 115 with two blanks, which puts 0.1500 at character 117,
    // right above CH1 in the column header of the next line.
    EXPECT_EQ(tem[6].substr(115), "  0.1500     0.3000     0.6000   ");
    EXPECT_EQ(tem[7], "LOOP     LINE     STN      EAST     NORTH    ELEV     RXAREA   TXCENX   TXCENY   TXAREA   CUR   "
                      "RMP    COMPONENT NCH CH1        CH2        CH3        ");
    // Second transient: station 100 + 50, east 5000 + 50 and magnitudes of twice 100, 25 and 6.25.
    // The skipped 50 is an asterisk but still counts in NCH, and the blank in the line name L 100
    // is removed because blanks separate the fields.
    EXPECT_EQ(tem[9], "1        L100     150      5050     8000     12.5     5.000E+2 5000     8000     2.000E+4 10    "
                      "0.07   Z         3   2.0000E+2   *         1.2500E+1  ");
}

TEST_F(AmrWriter, ReadsBackThroughTheFrontEndReaderFromAnotherFolder) {
    fill(3);
    trn(3).bSkip[1] = true;
    std::filesystem::create_directory(dir.file("out"));
    int32_t st = 9;
    review_app::amr_file::amr_write(dir.file("out/line.tem"), st);
    ASSERT_EQ(st, 0);
    std::filesystem::create_directory(dir.file("elsewhere"));
    // The working folder is moved away from the files, so the reader finds the .chn named in the
    // header only if it looks beside the .tem.
    std::filesystem::current_path(dir.file("elsewhere"));
    int32_t e = 0;
    mdp_data::mdp_initialize(e);
    tmp_data::first_pass fp;
    ::amr_file::reset();
    ivx_data::control_file cf;
    st = ::amr_file::amr_count(cf, fp, dir.file("out/line.tem"), log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(fp.NLineList, 1);
    EXPECT_EQ(fp.fRxArea[2], 500.0f);
    EXPECT_EQ(::amr_file::state.ITEMCFG, 1);
    EXPECT_EQ(::amr_file::state.NTXV, 4);
    EXPECT_DOUBLE_EQ(::amr_file::state.DTXVX[1], 5100.0);
    EXPECT_DOUBLE_EQ(::amr_file::state.DTXVY[2], 8050.0);
    ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 8), 0);
    st = ::amr_file::amr_read(cf, fp, dir.file("out/line.tem"), fp.CLineList[0], log_file::shown);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(cf.NTrn, 3);
    EXPECT_EQ(::amr_file::state.NTWC, 3);
    // The third transient is left out of this loop: it has a skipped window and so fewer windows
    // than the three asserted here.
    for (int i = 0; i < 2; ++i) {
        const auto& h = cf.hTrn[static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(h.DSRX, 100.0 + 25.0 * (i + 1));
        ASSERT_EQ(h.NTW, 3) << i;
        // The reader centres its windows geometrically between begin and end.
        EXPECT_NEAR(h.FTWC[1], std::sqrt(0.2f * 0.4f), 1e-5);
        // 200 uV/A on 500 m^2 is 400 nV/(A m^2).
        EXPECT_NEAR(h.FNVOBS[0], 100.0f * (i + 1) * 1000.0f / 500.0f, 1e-3 * h.FNVOBS[0]);
    }
    // The skipped window, written as "*", comes back as no window.
    const auto& h3 = cf.hTrn[2];
    // The remaining windows close up, so index 1 now holds the third window, 0.4 to 0.8. Its
    // magnitude is 300 / 16 = 18.75 uV/A, which on 500 square metres gives 37.5.
    ASSERT_EQ(h3.NTW, 2);
    EXPECT_NEAR(h3.FTWC[1], std::sqrt(0.4f * 0.8f), 1e-5);
    EXPECT_NEAR(h3.FNVOBS[1], 300.0f / 16.0f * 1000.0f / 500.0f, 1e-2);
}

TEST_F(AmrWriter, SetsNamesQuestionsAndFailures) {
    // One transient of each window set, so the name s.tem is expanded to s1 and s2, each with its
    // own .chn.
    fill(1, 1);
    int32_t st = 9;
    review_app::amr_file::amr_write(dir.file("s.tem"), st);
    ASSERT_EQ(st, 0);
    review_app::amr_file::twcfg_list sets;
    review_app::amr_file::amr_twcfg_list(sets, st);
    EXPECT_EQ(sets.NTWCfgList, 2);
    EXPECT_TRUE(std::filesystem::exists(dir.file("s1.tem")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("s2.chn")));
    EXPECT_EQ(lines_of(dir.file("s2.chn"))[1], "NUMTIMES:4");
    const std::string old1 = common_test::read_all(dir.file("s1.tem"));

    // Cancel at the question: nothing changes.
    trn(1).fuVmag[0] = 1.0f;
    kit::script::box(kit::answer_cancel);
    review_app::amr_file::amr_write(dir.file("s.tem"), st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(common_test::read_all(dir.file("s1.tem")), old1);

    // No, then a new name: its .chn follows the chosen name.
    kit::script::box(kit::answer_no);
    kit::script::file(dir.file("t.tem"));
    kit::script::box(kit::answer_ok);  // the second set
    review_app::amr_file::amr_write(dir.file("s.tem"), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(common_test::read_all(dir.file("s1.tem")), old1);
    ASSERT_TRUE(std::filesystem::exists(dir.file("t.chn")));
    EXPECT_NE(lines_of(dir.file("t.tem"))[1].find("CHANNELFILE:t.chn "), std::string::npos);

    // A .chn that cannot be written stops its .tem.
    std::filesystem::create_directory(dir.file("u1.chn"));
    review_app::amr_file::amr_write(dir.file("u.tem"), st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("u1.tem")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("u2.tem")));
}


// Adds nothing to AmrWriter; googletest takes the suite name from the fixture class, so the USF
// tests need a class of their own.
class UsfWriter : public AmrWriter {};

TEST_F(UsfWriter, SoundingsOfHzTransients) {
    auto& tmd = review_plots::store().tmd_data;
    fill(3);
    auto& s = tmd.hTemSurvey;
    s.iTemArray = 2;
    s.fLineAzimuth = 90.0f;
    s.sJobName = "North block";
    s.sJobBy = "crew 2";
    trn(1).fTxRamp = 0.0f;
    // The stored centre stays at 0.15, but the record must show 1.2300E-4 s: the time is the
    // arithmetic mean of 0.098 and 0.148 ms, and the width their difference. The magnitude 152.37
    // uV/A over 100 square metres becomes 1.52370E-06 V/AM2.
    trn(1).fTWBeg[0] = 0.098f;
    trn(1).fTWEnd[0] = 0.148f;
    trn(1).fuVmag[0] = 152.37f;
    trn(1).fRxArea = 100.0f;
    trn(1).fuVpct[0] = 5.3f;
    trn(1).bSkip[2] = true;
    // Component 4 is not Hz, so this transient is left out and the file announces two soundings
    // for three transients.
    trn(2).iRxCmp = 4;
    trn(3).dRxXYZ = {tmd_data::dMissing, tmd_data::dMissing, tmd_data::dMissing};
    review_plots::store().stn_file.NStn = 1;  // stations held: positions as in the store
    int32_t st = 9;
    review_app::usf_file::usf_write(dir.file("line.usf"), st);
    // Reset before the assertion, because a failing ASSERT leaves the test at once and the store
    // is shared.
    review_plots::store().stn_file.NStn = 0;
    ASSERT_EQ(st, 0);
    const auto l = lines_of(dir.file("line.usf"));
    std::string all;
    for (const auto& x : l) all += x + "\n";
    EXPECT_EQ(l[0], "! TEM data reviewed with VELTRIS v1.00a on 17/12/2026");
    EXPECT_EQ(l[1], "! Job.Name:  North block");
    EXPECT_EQ(l[2], "! Job.By:    crew 2");
    EXPECT_NE(all.find(" \n//USF: Universal Sounding Format\n//SOUNDINGS: 2\n//PROFILE: L 100\n//AZIMUTH: 90\n"
                       "//Z_DIRECTION: UP\n//LENGTH_UNITS:  m\n//VOLTAGE_UNITS: V/AM2\n//DUMMY: *\n"
                       "//INSTRUMENT: \"Kelto TEM\"\n//END\n \n/ARRAY: FIXED LOOP TEM\n/SOUNDING_NAME: 125\n"
                       "/DATE:    20261217\n/SWEEPS: 1\n/LOOP_SIZE: 200,100\n/LOOP_TURNS:1\n"
                       "/LOCATION: 5025,8000,12.5\n/COIL_LOCATION: 25,0\n/FREQUENCY: 8\n/CURRENT: 10\n"
                       "/RAMP_TIME: 0.0000E+00\n/COIL_SIZE: 100\n/POINTS: 2\n/END\n \n"
                       " TIME,      WIDTH,     VOLTAGE,    ERROR_BAR\n"
                       " 1.2300E-4, 5.0000E-5, 1.52370E-06,    5.30\n"),
              std::string::npos)
        << all;
    // The third transient: no position, no location line.
    EXPECT_NE(all.find("/SOUNDING_NAME: 175\n/DATE:    20261217\n/SWEEPS: 1\n/LOOP_SIZE: 200,100\n/LOOP_TURNS:1\n"
                       "/COIL_LOCATION: "),
              std::string::npos);
    EXPECT_EQ(all.find("SEGMENTED"), std::string::npos);
}

TEST_F(UsfWriter, RefusedSurveysAndNoStationFile) {
    auto& tmd = review_plots::store().tmd_data;
    fill(2);
    auto& s = tmd.hTemSurvey;
    s.iTemArray = 5;
    int32_t st = 9;
    review_app::usf_file::usf_write(dir.file("line.usf"), st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(common_test::read_all(log_file::sErrFile).find(
                  "USF_Write.Warning: TEM LOT data storage not implemented for USF files."),
              std::string::npos);
    // The two transients are ruled out for different reasons, one by its component and one by its
    // skip flag, so the writer has nothing left to save.
    s.iTemArray = 3;
    trn(1).iRxCmp = 5;
    trn(2).bSkipTrn = true;
    review_app::usf_file::usf_write(dir.file("line.usf"), st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(common_test::read_all(log_file::sErrFile).find(
                  "USF_Write.Warning: No dBz/dt transients available to save as TEM sounding data."),
              std::string::npos);
    trn(2).bSkipTrn = false;
    // One usable transient gets the writer past the earlier refusals and on to a file dialog. The
    // cancel there must end the write with status 1 and no output file.
    kit::script::file_cancel();
    review_app::usf_file::usf_write(dir.file("line.usf"), st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("line.usf")));
}


class QWriter : public AmrWriter {};

TEST_F(QWriter, BlocksPassesAndReadBack) {
    auto& tmd = review_plots::store().tmd_data;
    fill(3);
    auto& s = tmd.hTemSurvey;
    s.sJobName = "North block";
    s.fLineAzimuth = 45.0f;
    s.dStnVkrBeg = 0.0;
    s.dStnVkrInc = 1.0;
    s.dStnBeg = 100.0;
    s.dStnInc = 25.0;
    // B and resistivity are cleared throughout and then given one value apiece below, so the
    // second and third blocks show that a missing value produces no record. The station 2.5 tests
    // a fractional position.
    for (int i = 1; i <= 3; ++i) {
        trn(i).dRxVkrStn = i == 2 ? 2.5 : i;
        for (std::size_t j = 0; j < 3; ++j) {
            trn(i).fBmag[j] = tmd_data::fMissing;
            trn(i).fARes[j] = 0.0f;
        }
    }
    trn(1).fTWCen = trn(1).fTWCen;
    // Centres of 0.05, 0.5 and 5 show how the decimals adapt to the eight-character column:
    // 0.05000, 0.5000 and 5.000.
    trn(1).fTWCen[0] = 0.05f;
    trn(1).fTWCen[1] = 0.5f;
    trn(1).fTWCen[2] = 5.0f;
    trn(2).bSkip[1] = true;
    trn(3).fBmag[0] = 4.0f;
    trn(3).fARes[2] = 100.0f;
    trn(3).fTWCen[2] = 1.0f;
    int32_t st = 9;
    review_app::q_file::q_write(dir.file("line.qw"), st);
    ASSERT_EQ(st, 0);
    const auto l = lines_of(dir.file("line.qw"));
    ASSERT_GE(l.size(), 30u);
    EXPECT_EQ(l[0], "$ TREVA: Project = North block");
    EXPECT_EQ(l[5], "$ TREVA: BrgLine= N45E");
    EXPECT_EQ(l[6], "$ TREVA: BrgBack= S45W");
    EXPECT_EQ(l[7], "$ TREVA: STNLOW = 0");
    EXPECT_EQ(l[12], " SARPEN Contour File");
    EXPECT_EQ(l[13], " Cl Cn Ce Ns Nd Yl  Plot file  1");
    EXPECT_EQ(l[16], " dBz/dt uV/amp");
    EXPECT_EQ(l[17], "    Tx 1");
    // The pattern gives the field widths of the records below: 2 for the code, 8 for the station,
    // 8 for the time and 12 for the value. Code 2 marks a window in use and 1 a skipped one, as
    // for station 2.5.
    EXPECT_EQ(l[21], "IIxxxxxxxxYYYYYYYYzzzzzzzzzzzz");
    EXPECT_EQ(l[22], " 2     1.0 0.05000  1.0000E+02");
    EXPECT_EQ(l[23], " 2     1.0  0.5000  2.5000E+01");
    EXPECT_EQ(l[24], " 2     1.0   5.000  6.2500E+00");
    EXPECT_EQ(l[26], " 1     2.5  0.3000  5.0000E+01");
    EXPECT_EQ(l[31], " 9999.00");
    EXPECT_EQ(l[32], " Cl Cn Ce Ns Nd Yl  Plot file  2");
    EXPECT_EQ(l[35], " Bz pT/amp");
    EXPECT_EQ(l[41], " 2     3.0  0.1500  4.0000E+00");
    EXPECT_EQ(l[42], " 9999.00");
    EXPECT_EQ(l[43], " Cl Cn Ce Ns Nd Yl  Plot file  3");
    EXPECT_EQ(l[44], "  1  5  0  3  1  1");
    EXPECT_EQ(l[54], " 5     1.0   7.000");  // the block's first transient
    // The second column is 10.000 here although the window centre is 1.0, so this block is not
    // plotted against time as the first two are.
    EXPECT_EQ(l[55], " 2     3.0  10.000  1.0000E+02");
    EXPECT_EQ(l.back(), " 9999.00");

    // The Q reader takes the dB/dt block back; the others are skipped.
    const auto before = tmd.hTrn;
    int32_t ierr = 0;
    tmd_data::tmd_initialize(ierr);
    // One dialog is scripted per block, in file order. The first is accepted unchanged; the other
    // two set control 1066, which goes with leaving out the B and resistivity blocks, so those
    // values are not compared below.
    kit::script::dialog(106, {}, 1009);
    kit::script::dialog(106, {{1066, "1"}}, 1009);
    kit::script::dialog(106, {{1066, "1"}}, 1009);
    st = review_app::q_file::q_read(dir.file("line.qw"));
    ASSERT_EQ(st, 0);
    ASSERT_EQ(tmd.NTrn, 3);
    for (int i = 1; i <= 3; ++i) {
        const auto& a = before[static_cast<std::size_t>(i - 1)];
        const auto& b = trn(i);
        EXPECT_DOUBLE_EQ(b.dRxVkrStn, a.dRxVkrStn);
        EXPECT_EQ(b.iRxCmp, 6);
        ASSERT_EQ(b.NTW, 3);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(b.fTWCen[j], a.fTWCen[j], 1e-4);
            EXPECT_NEAR(b.fuVmag[j], a.fuVmag[j], 5e-5 * a.fuVmag[j]);
            EXPECT_EQ(b.bSkip[j], a.bSkip[j]);
        }
    }
}

}  // namespace
