// The start values of the metadata records are what every reader of
// metadata sees for a value no source gave; the control file takes several
// of them as they are.
#include "common/missing_value.h"
#include "metadata/mdp_data.h"

#include <gtest/gtest.h>

TEST(MddData, RecordsStartWithTheValuesNoSourceGave) {
    const mdd_data::Job_MD job;
    EXPECT_TRUE(job.sName.empty() && job.sArea.empty() && job.sFor.empty() && job.sBy.empty() &&
                job.sNumber.empty() && job.sDate.empty());
    EXPECT_EQ(mdd_data::Survey_MD{}.iTemArray, 3);
    const mdd_data::Unit_MD unit;
    EXPECT_EQ(unit.iLength, 1);
    EXPECT_EQ(unit.iTime, 2);
    EXPECT_EQ(unit.iEfield, 2);
    EXPECT_EQ(unit.iBfield, 1);
    EXPECT_EQ(unit.idBdt, 1);
    const mdd_data::Line_MD line;
    EXPECT_EQ(line.sName, "0");
    EXPECT_EQ(line.dNumber, 0.0);
    EXPECT_EQ(line.fAzimuth, 90.0f);
    const mdd_data::Stn_MD stn;
    for (double v : {stn.dStnVkrBeg, stn.dStnVkrInc, stn.dStnBeg, stn.dStnInc, stn.dStnLeft, stn.dStnRight})
        EXPECT_EQ(v, missing_value::DMISSING);
    const mdd_data::Tx_MD tx;
    EXPECT_EQ(tx.dStn, 0.0);
    EXPECT_EQ(tx.dUTMC, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_EQ(tx.fHPR, (std::array<float, 3>{90.0f, 0.0f, 0.0f}));
    EXPECT_EQ(tx.fLength, (std::array<float, 2>{100.0f, 100.0f}));
    EXPECT_EQ(tx.fArea, 10000.0f);
    EXPECT_EQ(tx.NTurn, 1);
    EXPECT_EQ(tx.fFreq, 1.0f);
    EXPECT_EQ(tx.fRamp, 0.0f);
    const mdd_data::Rx_MD rx;
    EXPECT_EQ(rx.fHPR, (std::array<float, 3>{90.0f, 0.0f, 0.0f}));
    EXPECT_EQ(rx.fArea0, missing_value::FMISSING);
    // Nothing has been given yet: every priority is 0.
    EXPECT_EQ(job.lName + line.lAzimuth + tx.lStn + tx.lHPR + rx.lHPR + unit.lLength, 0);
    EXPECT_EQ(mdp_data::MdLine.fAzimuth, 90.0f);
}
