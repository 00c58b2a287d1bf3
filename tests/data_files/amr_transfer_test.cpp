// Metadata into the AMIRA keyword state, and the state into the control
// file's namelist settings.
#include <gtest/gtest.h>

#include <string>

#include "../metadata/md_test_support.h"
#include "data_files/amr_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"

using amr_file::state;

namespace {

// Resets both the metadata and the keyword state, as the transfer reads the first and writes the
// second.
class AmrTransfer : public md_test::MdTest {
protected:
    ivx_data::control_file cf;  // the control file the test works on
    void SetUp() override {
        MdTest::SetUp();
        int32_t e = 0;
        mdp_data::mdp_initialize(e);
        amr_file::amr_initialize();
    }
};

}  // namespace

// Follows values along the whole path: metadata lines, then amr_from_md into the keyword state,
// then header keywords, which replace what the metadata gave, and last amr_to_ivx_namelist into
// cf.
TEST_F(AmrTransfer, MetadataThenHeaderThenNamelist) {
    int32_t e = 0;
    mdp_data::mdp_from_mde(1, "$Tx.Ramp = 70", 1, e, log_file::shown);
    mdp_data::mdp_from_mde(2, "$Line.Azimuth = 45", 1, e, log_file::shown);
    mdp_data::mdp_from_mde(3, "$Survey.Array = CNT", 1, e, log_file::shown);
    mdp_data::mdp_from_mde(4, "$Job.Name = North", 1, e, log_file::shown);
    amr_file::amr_from_md();
    // The ramp of 70 us is held as 0.07 ms in the state and turned back into 70 for cf.TxRamp.
    EXPECT_FLOAT_EQ(state.TURNOFF, 0.07f);
    EXPECT_EQ(state.CONFIG, "COL");
    EXPECT_EQ(state.ITEMCFG, 4);
    EXPECT_EQ(state.JOBNAME, "North");
    amr_file::amr_read_keyword_value(5, "AZIMUTH", "90", e, log_file::shown);
    amr_file::amr_read_keyword_value(6, "TEMUNIT", "(nT/sec)", e, log_file::shown);
    EXPECT_EQ(state.ITEMUNIT, 3);
    amr_file::amr_to_ivx_namelist(cf, e, log_file::shown);
    EXPECT_EQ(e, 0);
    // The header's 90 has replaced the 45 from the metadata; the transmitter azimuth gets the same
    // value.
    EXPECT_EQ(cf.LineAzimuth, 90.0f);
    EXPECT_EQ(cf.TxAzimuth, 90.0f);
    EXPECT_FLOAT_EQ(cf.TxRamp, 70.0f);
    // Data in nT/sec is listed under nV/Am2 in the control file.
    EXPECT_EQ(cf.TemUnits, "nV/Am2");
    EXPECT_EQ(cf.SurveyType, "Coincident-Loop");
    EXPECT_EQ(cf.JobName, "North");
    EXPECT_EQ(cf.XRxOffset, 0.0f);

    amr_file::amr_read_keyword_value(7, "CONFIG", "INOUT", e, log_file::shown);
    state.TEMUNIT = "furlongs";
    state.ITEMUNIT = 0;
    // Set beforehand to show that an unknown unit leaves the control file's own unit in place,
    // while the survey type is still updated.
    cf.TemUnits = "uV/A";
    amr_file::amr_to_ivx_namelist(cf, e, log_file::shown);
    EXPECT_EQ(cf.SurveyType, "Moving-Loop");
    EXPECT_EQ(cf.TemUnits, "uV/A");
    EXPECT_EQ(last_box(), "AMIRA input ERROR:\nFile's TEM units = furlongs not uV/A, nV/Am2 or nT/sec");
}
