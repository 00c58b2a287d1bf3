// Apparent resistivities of the control file's sounding records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "front_end/get_ares.h"
#include "inversion_files/ivx_data.h"
#include "tem_physics/ares_math.h"
#include "tem_physics/hs_dbdt.h"
#include "tests/tem_physics/report_capture.h"

namespace {

class GetAres : public tem_test::ReportTest {
protected:
    ivx_data::control_file cf;  // the control file the test works on
    void SetUp() override {
        tem_test::ReportTest::SetUp();
        ivx_data::ivx_allocate_htrn(cf, 4);
        ivx_data::ivx_initialize_htrn(cf);
        cf.NTrn = 0;
        cf.iSurveyType = 3;
        cf.iLengthUnit = 1;
        cf.XTxLength = cf.YTxLength = 100.0f;
        cf.XTxCenter = cf.YTxCenter = 0.0;
        cf.TxAzimuth = cf.LineAzimuth = 0.0f;
        cf.TxRamp = 50.0f;
        cf.TxFreq = 5.0f;
        cf.StnScale = 1.0f;
        cf.YRxOffset = 0.0f;
    }
    // A record with three windows whose values are those of a half-space of
    // rho at the centre of a 100 m loop (plain step responses; the fit
    // recovers rho to a few percent).
    ivx_data::trn_rec& add(double east, double north, double rx, double tx, float rho) {
        auto& r = cf.hTrn[cf.NTrn++];
        r.DXRX = east;
        r.DYRX = north;
        r.DRXSTN = rx;
        r.DTXSTN = tx;
        r.NTW = 3;
        const float tc[3] = {0.2f, 0.8f, 3.2f};
        for (int j = 0; j < 3; ++j) {
            r.FTWC[j] = tc[j];
            r.FTWW[j] = 0.1f * tc[j];
            float v, dv;
            hs_dbdt::inl_hs_step(100.0f, 100.0f, 1e-3f * tc[j] + 25e-6f, 1.0f / rho, v, dv);
            r.FNVOBS[j] = 1e9f * v;
            r.INVWGT[j] = {0, 0, 1};
        }
        return r;
    }
};

}  // namespace

TEST_F(GetAres, ObservedAndModelPasses) {
    auto& r1 = add(0, 0, 1, 1, 100.0f);
    auto& r2 = add(0, 0, 2, 2, 30.0f);
    r2.FNVMOD = r1.FNVOBS;  // model values in windows 1 and 3 only
    r2.FNVMOD[1] = ivx_data::fMissing;
    r2.FARMOD[1] = 77.0f;
    int32_t istat = -1;
    front_end::ares_math::get_ares(cf, istat);
    EXPECT_EQ(istat, 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(r1.FAROBS[j], 100.0f, 4.0f) << j;
        EXPECT_NEAR(r2.FAROBS[j], 30.0f, 1.2f) << j;
        EXPECT_EQ(r1.FARMOD[j], ivx_data::fMissing) << j;  // no model values: no model pass
    }
    EXPECT_NEAR(r2.FARMOD[0], 100.0f, 4.0f);
    EXPECT_EQ(r2.FARMOD[1], 77.0f);
    EXPECT_NEAR(r2.FARMOD[2], 100.0f, 4.0f);
    const auto lines = log_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "Stn 1/2 ARes done");
    EXPECT_EQ(lines.back(), "Stn 2/2 ARes done");
    EXPECT_TRUE(reports().empty());
}

TEST_F(GetAres, RejectedRecordKeepsItsValues) {
    auto& r1 = add(0, 0, 1, 1, 100.0f);
    r1.FTWC[1] = 5E4f;  // a centre out of range
    r1.FAROBS[0] = 11.0f;
    add(0, 0, 2, 2, 30.0f);
    int32_t istat = -1;
    front_end::ares_math::get_ares(cf, istat);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(r1.FAROBS[0], 11.0f);
    EXPECT_NEAR(cf.hTrn[1].FAROBS[0], 30.0f, 1.2f);
    const auto lines = log_lines();
    EXPECT_EQ(lines.back(), "Stn 2/2 ARes done");
    EXPECT_EQ(lines[lines.size() - 2].find("Stn 1/2"), std::string::npos);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0][1], "Time-window Center =    5.0000E+04 is < 1.0E-4 or > 1.0E4 msec");
}

// The receiver in the loop's axes, seen in the work state of the last call.
TEST_F(GetAres, ReceiverInTheLoopFrame) {
    struct Case {
        int32_t type, unit;
        float txaz, lineaz, stnscale, yoff;
        double east, north, rx, tx;
        float x, y;
    };
    const Case cases[] = {
        {1, 1, 37.0f, 0.0f, 1.0f, 0.0f, 500.0, 800.0, 0, 0, 0.0f, 0.0f},     // at the loop centre
        {1, 1, 90.0f, 0.0f, 1.0f, 0.0f, 600.0, 800.0, 0, 0, 100.0f, 0.0f},   // 100 m east, azimuth 90
        {1, 1, 0.0f, 0.0f, 1.0f, 0.0f, 600.0, 800.0, 0, 0, 0.0f, -100.0f},   // 100 m east, azimuth 0
        {1, 2, 90.0f, 0.0f, 1.0f, 0.0f, 600.0, 800.0, 0, 0, 30.48f, 0.0f},   // in feet
        {2, 1, 20.0f, 20.0f, 25.0f, 0.0f, 0, 0, 10, 8, 50.0f, 0.0f},         // moving loop along the line
        {2, 2, 0.0f, 90.0f, 25.0f, 10.0f, 0, 0, 10, 8, 3.048f, -15.24f},     // turned line, offset, feet
        {3, 1, 90.0f, 0.0f, 1.0f, 7.0f, 600.0, 900.0, 10, 8, 0.0f, 0.0f},    // in-loop: no offsets
        {4, 1, 90.0f, 0.0f, 1.0f, 7.0f, 600.0, 900.0, 10, 8, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        cf.NTrn = 0;
        cf.iSurveyType = c.type;
        cf.iLengthUnit = c.unit;
        cf.TxAzimuth = c.txaz;
        cf.LineAzimuth = c.lineaz;
        cf.StnScale = c.stnscale;
        cf.YRxOffset = c.yoff;
        cf.XTxCenter = 500.0;
        cf.YTxCenter = 800.0;
        add(c.east, c.north, c.rx, c.tx, 100.0f);
        int32_t istat;
        tem_physics::ares_math::work_state work;
        front_end::ares_math::get_ares(cf, istat, work);
        EXPECT_NEAR(work.x, c.x, 1E-3f) << c.type << " " << c.txaz;
        EXPECT_NEAR(work.y, c.y, 1E-3f) << c.type << " " << c.txaz;
        const float u = c.unit == 2 ? 0.3048f : 1.0f;
        EXPECT_EQ(work.Lx, 100.0f * u);
        EXPECT_EQ(work.iTemArray, c.type);
    }
}

TEST_F(GetAres, WindowsWithoutUsableCentrePassedOver) {
    auto& r = add(0, 0, 1, 1, 100.0f);
    r.FTWC[1] = ivx_data::fMissing;  // a skipped window may hold a missing centre
    r.FNVERR[1] = 1005.0f;
    int32_t istat = -1;
    front_end::ares_math::get_ares(cf, istat);
    EXPECT_EQ(istat, 0);
    EXPECT_NEAR(r.FAROBS[0], 100.0f, 4.0f);
    EXPECT_EQ(r.FAROBS[1], ivx_data::fMissing);
    EXPECT_NEAR(r.FAROBS[2], 100.0f, 4.0f);
}
