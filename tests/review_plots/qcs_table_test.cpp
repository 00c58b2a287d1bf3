// Pseudosection table: grouping of the store into sections by component and
// set-up or offset, the ranges, and the plot window of a section.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../common/common_test_support.h"
#include "common/missing_value.h"
#include "review_plots/igr_util.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace qcs_plot;

class Sections : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
    }
    tmd_data::Trn& add(int cmp, double rx, double tx, float v = 1.0f) {
        auto& tmd = rs.tmd_data;
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn++)];
        t.iRxCmp = cmp;
        t.dRxStn = rx;
        t.dTxStn = tx;
        t.fTWCmin = 0.01f;
        t.fTWCmax = 10.0f;
        t.fuVmin = -v;
        t.fuVmax = v * 100.0f;
        t.fBmin = v;
        t.fBmax = v * 2.0f;
        t.fARmin = 10.0f;
        t.fARmax = 100.0f;
        return t;
    }
    int32_t allocate() {
        int32_t ierr = 9;
        qcs_allocate(rs, ierr, log_file::shown);
        return ierr;
    }
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

// Three components, two transmitter set-ups, eight stations: a fixed loop
// groups by component and transmitter station, in store order.
TEST_F(Sections, FixedLoopGroupsByComponentAndSetUp) {
    auto& tmd = rs.tmd_data;
    tmd.hTemSurvey.iTemArray = 1;
    for (int cmp : {4, 5, 6})
        for (double tx : {500.0, 1500.0})
            for (int s = 0; s < 8; ++s) add(cmp, 100.0 + s * 25, tx, static_cast<float>(s + 1));
    ASSERT_EQ(tmd.NTrn, 48);
    EXPECT_EQ(allocate(), 0);
    ASSERT_EQ(rs.qcs_plot.NSection, 6);
    EXPECT_EQ(rs.qcs_plot.MSection, 10);
    for (int j = 1; j <= 6; ++j) {
        const Section& h = rs.qcs_plot.hSection[static_cast<std::size_t>(j - 1)];
        EXPECT_EQ(h.iTrnBeg, (j - 1) * 8 + 1);
        EXPECT_EQ(h.iTrnEnd, j * 8);
        EXPECT_FLOAT_EQ(h.fStnMin, 100.0f);
        EXPECT_FLOAT_EQ(h.fStnMax, 275.0f);
        EXPECT_FLOAT_EQ(h.fuVmin, -8.0f);
        EXPECT_FLOAT_EQ(h.fuVmax, 800.0f);
        for (int i = h.iTrnBeg; i <= h.iTrnEnd; ++i) EXPECT_EQ(tmd.hTrn[static_cast<std::size_t>(i - 1)].iSection, j);
    }
    // The same data as in-loop soundings: only the component separates.
    tmd.hTemSurvey.iTemArray = 3;
    EXPECT_EQ(allocate(), 0);
    EXPECT_EQ(rs.qcs_plot.NSection, 3);
    EXPECT_EQ(rs.qcs_plot.MSection, 10);  // large enough: kept
    EXPECT_EQ(rs.qcs_plot.hSection[1].iTrnBeg, 17);
}

// Moving loop: the offset in 4-byte precision, tolerance about 1 in 1000.
TEST_F(Sections, MovingLoopOffsetTolerance) {
    auto& tmd = rs.tmd_data;
    tmd.hTemSurvey.iTemArray = 2;
    add(6, 200.0, 100.0);     // offset 100
    add(6, 250.05, 150.0);    // 100.05: same
    add(6, 301.0, 200.0);     // 101: new
    add(6, 351.0, 250.0);     // 101 again
    EXPECT_EQ(allocate(), 0);
    EXPECT_EQ(rs.qcs_plot.NSection, 2);
    EXPECT_EQ(rs.qcs_plot.hSection[0].iTrnEnd, 2);
    EXPECT_EQ(rs.qcs_plot.hSection[1].iTrnBeg, 3);
}

TEST_F(Sections, EmptyStoreLeavesTable) {
    EXPECT_EQ(allocate(), 1);
    EXPECT_EQ(rs.qcs_plot.NSection, 0);
    EXPECT_EQ(rs.qcs_plot.MSection, 0);
}

// One transient: a window of the pad either side of the station; the pad is
// 0.005 below 8192 and ten 4-byte spacings (0.009765625) from 8192 on.
TEST_F(Sections, SingleStationPad) {
    auto& tmd = rs.tmd_data;
    struct Case {
        double stn;
        float pad;
    };
    for (Case c : {Case{100.0, 0.005f}, Case{8192.0, 0.009765625f}, Case{12000.0, 0.009765625f}}) {
        tmd.NTrn = 0;
        add(6, c.stn, 0.0);
        ASSERT_EQ(allocate(), 0);
        ASSERT_EQ(rs.qcs_plot.NSection, 1);
        float x0, x1, y0, y1;
        int32_t ierr = 9;
        qcs_section_initialize(rs, 1, 1, x0, x1, y0, y1, ierr, log_file::shown);
        ASSERT_EQ(ierr, 0);
        EXPECT_FLOAT_EQ(x0, static_cast<float>(c.stn) - c.pad) << c.stn;
        EXPECT_FLOAT_EQ(x1, x0 + 2.0f * c.pad) << c.stn;
    }
}

// A section starts with a noise floor a decade below the median magnitude
// of its transients' last readings (sign, sferic or noise alike), between
// 1.0E-12 and 1.0; the apparent-resistivity view keeps 1.0.
TEST_F(Sections, FirstNoiseFloorFromTheLateReadings) {
    auto& tmd = rs.tmd_data;
    struct Case {
        std::vector<float> last;  // each transient's last window
        float dbdt;
        const char* what;
    };
    for (const Case& c : {Case{{0.3f, -0.5f, 0.4f}, 0.01f, "late noise of either sign"},
                          Case{{5000.0f, 8000.0f}, 1.0f, "strong late signal: the floor that acts at most"},
                          Case{{1.0E-20f, 2.0E-20f, 3.0E-20f}, 1.0E-12f, "the smallest floor"}}) {
        tmd.NTrn = 0;
        for (size_t i = 0; i < c.last.size(); ++i) {
            tmd_data::Trn& t = add(6, 100.0 + 50.0 * static_cast<double>(i), 0.0);
            t.NTW = 3;
            t.fuVmag = {};
            t.fuVmag[0] = 1000.0f;
            t.fuVmag[1] = 10.0f;
            t.fuVmag[2] = c.last[i];
            t.fBmag[0] = t.fBmag[1] = t.fBmag[2] = 0.05f;
        }
        ASSERT_EQ(allocate(), 0) << c.what;
        EXPECT_FLOAT_EQ(rs.qcs_plot.hSection[0].fYPNoise[0], c.dbdt) << c.what;
        EXPECT_FLOAT_EQ(rs.qcs_plot.hSection[0].fYPNoise[1], 0.001f) << c.what;
        EXPECT_FLOAT_EQ(rs.qcs_plot.hSection[0].fYPNoise[2], 1.0f) << c.what;
    }
}

TEST_F(Sections, NoiseFloorAndYWindow) {
    auto& tmd = rs.tmd_data;
    add(6, 100.0, 0.0, 1.0f);
    add(6, 200.0, 0.0, 1.0f);
    ASSERT_EQ(allocate(), 0);
    float x0, x1, y0, y1;
    int32_t ierr = 9;
    rs.qcs_plot.hSection[0].fYPNoise[0] = 5.0f;
    qcs_section_initialize(rs, 1, 1, x0, x1, y0, y1, ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);
    EXPECT_FLOAT_EQ(x0, 100.0f);
    EXPECT_FLOAT_EQ(x1, 200.0f);
    EXPECT_FLOAT_EQ(rs.qcs_plot.fYPScale, 10.0f);
    EXPECT_FLOAT_EQ(y0, igr_util::fasinh10(-1.0f, 10.0f));
    EXPECT_FLOAT_EQ(y1, igr_util::fasinh10(100.0f, 10.0f));
    rs.qcs_plot.hSection[0].fYPNoise[0] = 0.01f;
    qcs_section_initialize(rs, 1, 1, x0, x1, y0, y1, ierr, log_file::shown);
    EXPECT_FLOAT_EQ(rs.qcs_plot.fYPScale, 0.1f);
    EXPECT_FLOAT_EQ(rs.qcs_plot.fYPNoise[0], 0.01f);
    // No B values: the empty range passes and the window lies above all data.
    for (int i = 0; i < 2; ++i) tmd.hTrn[static_cast<std::size_t>(i)].fBmin = 1.0E32f,
                                 tmd.hTrn[static_cast<std::size_t>(i)].fBmax = missing_value::FSET_ABOVE;
    qcs_section_initialize(rs, 1, 2, x0, x1, y0, y1, ierr, log_file::shown);
    EXPECT_EQ(ierr, 0);
    EXPECT_FLOAT_EQ(y0, igr_util::fasinh10(1.0E32f, 10.0f));
    EXPECT_FLOAT_EQ(y1, y0 + 1.0f);
}

TEST_F(Sections, BadArgumentsGivePresetWindow) {
    add(6, 100.0, 0.0);
    ASSERT_EQ(allocate(), 0);
    for (auto [js, ip] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{1, 0}, std::pair{1, 4}}) {
        float x0 = 7, x1 = 7, y0 = 7, y1 = 7;
        int32_t ierr = 0;
        qcs_section_initialize(rs, js, ip, x0, x1, y0, y1, ierr, log_file::shown);
        EXPECT_EQ(ierr, 1);
        EXPECT_EQ(x0, 0.0f);
        EXPECT_EQ(x1, 1.0f);
        EXPECT_EQ(y0, 0.0f);
        EXPECT_EQ(y1, 1.0f);
    }
    Section bad;
    bad.iTrnBeg = 1;
    bad.iTrnEnd = 5;
    int32_t ierr = 0;
    qcs_range_sectionj(rs, bad, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(bad.fStnMin, 1.0E32f);
}

}  // namespace
