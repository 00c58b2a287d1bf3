/*
 * Tests the sounding records of a control file: how they are allocated, reset, searched by key and
 * filled. The search reports 0 for a record it found, 1 for one it appended and 2 when no free
 * record is left. NTrn counts the records in use and MTrn those allocated, and positions are
 * one-based, so position 1 is hTrn[0].
 */
#include "inversion_files/ivx_data.h"

#include "tests/common/common_test_support.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using namespace ivx_data;

class IvxRecords : public common_test::CommonTest {
protected:
    ivx_data::control_file cf;  // the control file the test works on
    common_test::ScratchDir dir;
    void SetUp() override {
        CommonTest::SetUp();
        ivx_data::reset(cf);
    }
};

// A reset field is not always a missing one: elevation, window widths and depths start at 0, and
// errors and weights at usable numbers. Code that tests for missing values must know which fields
// carry the marker.
void expect_reset(const trn_rec& r) {
    EXPECT_EQ(r.NTW, 0);
    EXPECT_EQ(r.NLAYER, 0);
    EXPECT_EQ(r.DZRX, 0.0);
    for (double v : {r.DSRX, r.DXRX, r.DYRX, r.DRXSTN, r.DTXSTN}) EXPECT_EQ(v, dMissing);
    EXPECT_EQ(r.FTXFREQ, fMissing);
    for (int k = 0; k < MXTW; ++k) {
        EXPECT_EQ(r.FTWW[k], 0.0f);
        EXPECT_EQ(r.FNVERR[k], 1.0f);
        EXPECT_EQ(r.INVWGT[k][0] + r.INVWGT[k][1] + r.INVWGT[k][2], 0);
        for (float v : {r.FTWC[k], r.FNVOBS[k], r.FNVMOD[k], r.FAROBS[k], r.FARERR[k], r.FARMOD[k]})
            EXPECT_EQ(v, fMissing);
    }
    for (int j = 0; j < MXLAYER; ++j) {
        EXPECT_EQ(r.FRERR0[j], 100.0f);
        EXPECT_EQ(r.FRERR[j], 100.0f);
        EXPECT_EQ(r.FDZW[j], 1.0f);
        EXPECT_EQ(r.FRSNS[j], 0.0f);
        EXPECT_EQ(r.FZDEPTH[j], 0.0f);
        for (float v : {r.FRES[j], r.FTHK[j], r.FRES0[j]}) EXPECT_EQ(v, fMissing);
    }
}

TEST_F(IvxRecords, AllocationOnlyGrowsAndResetsEveryRecord) {
    ASSERT_EQ(ivx_allocate_htrn(cf, 20), 0);
    EXPECT_EQ(cf.MTrn, 20);
    cf.hTrn[19].NTW = 7;
    cf.hTrn[19].FTWW[3] = 2.0f;
    cf.NTrn = 20;
    // Asking for fewer records than there are keeps all 20, yet still clears the count and the
    // contents, so the values put into hTrn[19] must be gone.
    ASSERT_EQ(ivx_allocate_htrn(cf, 10), 0);
    EXPECT_EQ(cf.MTrn, 20);
    EXPECT_EQ(cf.hTrn.size(), 20u);
    EXPECT_EQ(cf.NTrn, 0);
    for (const auto& r : cf.hTrn) expect_reset(r);
}

// The caller reports the failure with the message the records give.
TEST_F(IvxRecords, FailedAllocationIsReportedAndLeavesNoRecords) {
    // In overcommit mode 1 the kernel grants the huge request below, so the failure could not be
    // provoked.
    if (common_test::read_all("/proc/sys/vm/overcommit_memory").rfind("1", 0) == 0)
        GTEST_SKIP() << "the system grants any allocation";
    ASSERT_EQ(ivx_allocate_htrn(cf, 4), 0);
    const int32_t n = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ivx_allocate_htrn(cf, n), 1);
    EXPECT_EQ(cf.MTrn, 0);
    EXPECT_EQ(cf.NTrn, 0);
    log_file::logerr(htrn_allocation_failed(n));
    const std::string err = common_test::read_all(dir.file("temtest.err"));
    EXPECT_NE(err.find("IVX_Allocate_hTrn.ERROR"), std::string::npos);
    EXPECT_NE(err.find("while allocating hTrn(1:2147483647)"), std::string::npos);
}

TEST_F(IvxRecords, SearchAppendsFindsAndOverflows) {
    ASSERT_EQ(ivx_allocate_htrn(cf, 5), 0);
    int32_t pos = 0;
    EXPECT_EQ(ivx_search_txrx(cf, 7.0, 7.5f, 1000.0, pos), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(cf.hTrn[0].DTXSTN, 7.0);
    EXPECT_EQ(cf.hTrn[0].FTXFREQ, 7.5f);
    EXPECT_EQ(cf.hTrn[0].DRXSTN, 1000.0);
    EXPECT_EQ(cf.hTrn[0].DSRX, dMissing);  // nothing else is touched
    EXPECT_EQ(ivx_search_txrx(cf, 7.0, 7.5f, 1000.0, pos), 0);
    EXPECT_EQ(pos, 1);

    struct Case {
        double rx;
        float freq;
        int32_t status;
    };
    // One spacing at 1000 is about 1.1E-13, so 100 of them span about 1.1E-11, and a station 0.001
    // away is a different one.
    const double ulp = std::nextafter(1000.0, 2000.0) - 1000.0;
    const Case cases[] = {
        {1000.0 + ulp, 7.5f, 0},      // within 100 spacings
        {1000.001, 7.5f, 1},          // 0.001 is far beyond them
        {1000.0, 7.5001f, 1},         // another frequency: another record
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ivx_search_txrx(cf, 7.0, c.freq, c.rx, pos), c.status) << c.rx << " " << c.freq;
    }
    EXPECT_EQ(cf.NTrn, 3);
}

TEST_F(IvxRecords, FullArrayReplacesTheLastRecordsKeys) {
    ASSERT_EQ(ivx_allocate_htrn(cf, 3), 0);
    int32_t pos = 0;
    for (double rx : {1.0, 2.0, 3.0}) ivx_search_txrx(cf, 1.0, 1.0f, rx, pos);
    // The fourth station finds three records in use. Status 2 still gives a usable position, the
    // last one, whose receiver key goes from 3 to 4.
    EXPECT_EQ(ivx_search_txrx(cf, 1.0, 1.0f, 4.0, pos), 2);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(cf.NTrn, 3);
    EXPECT_EQ(cf.hTrn[2].DRXSTN, 4.0);
}

TEST_F(IvxRecords, NothingAllocatedMeansNoRecordToFill) {
    // Starting at -1 shows that the search itself sets the position to 0, which callers must not
    // use as an index.
    int32_t pos = -1;
    EXPECT_EQ(ivx_search_txrx(cf, 1.0, 1.0f, 1.0, pos), 2);
    EXPECT_EQ(pos, 0);
    ivx_initialize_htrn(cf);
    EXPECT_EQ(cf.NTrn, 0);
}

}  // namespace
