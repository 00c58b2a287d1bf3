/*
 * Tests the settings of a control file: their defaults, the mapping of free text to known entries,
 * the checks on the transmitter waveform and the values taken over from metadata. The fixture
 * fixes the clock and the program profile, so headers and messages can be compared letter by
 * letter. The checks change the control file in place and report through the error file, which the
 * tests read back; tests that run several cases must therefore clear it when they look for one
 * case's message.
 */
#include "tests/inversion_files/ivx_test_support.h"

namespace {

using namespace ivx_data;

class IvxSettings : public ivx_test::IvxTest {};

// The fields set first stand for leftovers of an earlier job. The initialiser must overwrite them,
// down to a single layer entry such as Res0Error[47].
TEST_F(IvxSettings, InitialiserSetsTheDefaultsAndTheCreationHeader) {
    cf.JobName = "x";
    cf.NTxWF = 9;
    cf.Res0Error[47] = 1.0f;
    cf.MTW = 5;
    ivx_namelist_initialize(cf);
    EXPECT_EQ(cf.ProgramVersion, "KASPERO v4.00j");
    // The date is written day first: the fixture's clock of 7 March 2026 gives 07/03/2026.
    EXPECT_EQ(cf.Header[0], "From KASPERO v4.00j  Date:07/03/2026  Time:09:05:04");
    EXPECT_TRUE(cf.Header[1].empty() && cf.Header[2].empty() && cf.Header[3].empty());
    EXPECT_TRUE(cf.JobName.empty());
    EXPECT_EQ(cf.SurveyType, "Moving-Loop");
    EXPECT_EQ(cf.iSurveyType, 2);
    EXPECT_EQ(cf.LengthUnits, "m");
    EXPECT_EQ(cf.iLengthUnit, 1);
    EXPECT_EQ(cf.TemUnits, "uV/A");
    EXPECT_EQ(cf.iTemUnit, 1);
    EXPECT_EQ(cf.LineAzimuth, fMissing);
    EXPECT_EQ(cf.TxAzimuth, 90.0f);
    EXPECT_EQ(cf.TxRamp, 50.0f);
    EXPECT_EQ(cf.TxFreq, 1.0f);
    EXPECT_EQ(cf.NTxWF, 0);
    EXPECT_EQ(cf.RxArea, 10000.0f);
    EXPECT_EQ(cf.dzWeight, 3.0f);
    EXPECT_EQ(cf.NIteration, 8);
    EXPECT_EQ(cf.NumStn, 2048);
    EXPECT_EQ(cf.NumTW, 128);
    EXPECT_EQ(cf.Res0Error[47], 500.0f);
    EXPECT_EQ(cf.Thk0Layer[0], 0.0f);
    EXPECT_EQ(cf.MTW, 0);

    // The header follows the active program, but the version text stays that of KASPERO under this
    // profile. Under mirso the version text changes too.
    prg::set(prg::id::braxenol);
    ivx_namelist_initialize(cf);
    EXPECT_EQ(cf.ProgramVersion, "KASPERO v4.00j");
    EXPECT_EQ(cf.Header[0], "From BRAXENOL v4.00j  Date:07/03/2026  Time:09:05:04");
    prg::set(prg::id::mirso);
    ivx_namelist_initialize(cf);
    EXPECT_EQ(cf.ProgramVersion, "MIRSO v1.00a");
}

// Each check rewrites the text to the table's spelling and sets the one-based index beside it, so
// the two agree afterwards. Unknown or empty text falls back to a default without any message.
// Leading blanks and letter case do not matter, and a short form such as "f" is enough.
TEST_F(IvxSettings, TextChecksMapEveryTextToATableEntry) {
    struct Case {
        std::string* setting;
        void (*check)(control_file&);
        int32_t* index;
        const char* text;
        int32_t expected;
        const char* result;
    };
    const Case cases[] = {
        {&cf.LengthUnits, ivx_check_lengthunits, &cf.iLengthUnit, "ft", 2, "ft"},
        {&cf.LengthUnits, ivx_check_lengthunits, &cf.iLengthUnit, "  feet", 2, "ft"},
        {&cf.LengthUnits, ivx_check_lengthunits, &cf.iLengthUnit, "f", 2, "ft"},
        {&cf.LengthUnits, ivx_check_lengthunits, &cf.iLengthUnit, "m", 1, "m"},
        {&cf.LengthUnits, ivx_check_lengthunits, &cf.iLengthUnit, "", 1, "m"},
        {&cf.LengthUnits, ivx_check_lengthunits, &cf.iLengthUnit, "yards", 1, "m"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "nV/Am2", 2, "nV/Am2"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "NV/A", 2, "nV/Am2"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "  (nv)", 2, "nV/Am2"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "mmmnv", 1, "uV/A"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "uV/A", 1, "uV/A"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "pT/A", 1, "uV/A"},
        {&cf.TemUnits, ivx_check_temunits, &cf.iTemUnit, "", 1, "uV/A"},
        {&cf.SurveyType, ivx_check_surveytype, &cf.iSurveyType, "In-Loop", 3, "In-Loop"},
        {&cf.SurveyType, ivx_check_surveytype, &cf.iSurveyType, "coincident", 4, "Coincident-Loop"},
        {&cf.SurveyType, ivx_check_surveytype, &cf.iSurveyType, " fixed", 1, "Fixed-Loop"},
        {&cf.SurveyType, ivx_check_surveytype, &cf.iSurveyType, "Moving-Loop", 2, "Moving-Loop"},
        {&cf.SurveyType, ivx_check_surveytype, &cf.iSurveyType, "", 2, "Moving-Loop"},
        {&cf.SurveyType, ivx_check_surveytype, &cf.iSurveyType, "Slingram", 2, "Moving-Loop"},
    };
    // The cases share one control file, so each one starts with the text and index the one before
    // it left. For temunits the place of "nv" counts: "  (nv)" gives entry 2, while "mmmnv" falls
    // back to entry 1.
    for (const auto& c : cases) {
        *c.setting = c.text;
        c.check(cf);
        EXPECT_EQ(*c.index, c.expected) << c.text;
        EXPECT_EQ(*c.setting, c.result) << c.text;
    }
    EXPECT_EQ(errors(), "");
}

TEST_F(IvxSettings, WaveformCheckLimitsAndBuildsTheDefaultTrapezoid) {
    struct Case {
        float freq, ramp, freqAfter, rampAfter;
    };
    // Frequency is held between 0.01 and 1024 hertz and the ramp between 0.1 and 9.9E5 usec. Each
    // case breaks one limit and expects the other value untouched.
    for (const Case& c : {Case{2000.0f, 50.0f, 1024.0f, 50.0f}, Case{0.001f, 50.0f, 0.01f, 50.0f},
                          Case{1.0f, 0.0f, 1.0f, 0.1f}, Case{1.0f, 2.0E6f, 1.0f, 9.9E5f}}) {
        cf.TxFreq = c.freq;
        cf.TxRamp = c.ramp;
        cf.NTxWF = 0;
        ivx_check_txwaveform(cf, log_file::shown);
        EXPECT_EQ(cf.TxFreq, c.freqAfter);
        EXPECT_EQ(cf.TxRamp, c.rampAfter);
    }
    cf.TxFreq = 1.0f;
    cf.TxRamp = 50.0f;
    // A single point is no waveform, so the default trapezoid is built as if none had been given.
    cf.NTxWF = 1;
    // The loop above may have left messages, and the last check needs a file that holds only what
    // the next call writes.
    std::remove(dir.file("kaspero.err").c_str());
    ivx_check_txwaveform(cf, log_file::shown);
    EXPECT_EQ(cf.NTxWF, 4);
    EXPECT_EQ(cf.TxWFT[0], 0.0f);
    EXPECT_FLOAT_EQ(cf.TxWFT[1], 0.1f);
    // At 1 hertz a quarter period is 1E6/4 = 250000 usec, or 250 msec, where the ramp down starts.
    // The ramp of 50 usec adds 0.05 msec, so the current is off at 250.05 msec, which is also
    // TxWFT0.
    EXPECT_FLOAT_EQ(cf.TxWFT[2], 250.0f);
    EXPECT_FLOAT_EQ(cf.TxWFT[3], 250.05f);
    EXPECT_EQ(cf.TxWFT0, cf.TxWFT[3]);
    EXPECT_EQ(cf.TxWFI[0] + cf.TxWFI[3], 0.0f);
    EXPECT_EQ(cf.TxWFI[1] * cf.TxWFI[2], 1.0f);
    EXPECT_EQ(errors(), "");  // no message for a missing waveform
}

// At 1000 hertz a quarter period is 1E6/(4*1000) = 250 usec, shorter than the ramp of 300. The
// warning leaves a valid waveform in place, since its points and not the ramp describe the
// current.
TEST_F(IvxSettings, RampLongerThanAQuarterPeriodIsOnlyReported) {
    cf.TxFreq = 1000.0f;
    cf.TxRamp = 300.0f;
    cf.NTxWF = 4;
    cf.TxWFT = {0.0f, 0.1f, 0.2f, 0.3f};
    cf.TxWFI = {0.0f, 1.0f, 1.0f, 0.0f};
    cf.TxWFT0 = 0.3f;
    ivx_check_txwaveform(cf, log_file::shown);
    EXPECT_TRUE(reported(" IVX_Check_TxWaveform.WARNING\n"
                         " TxRamp=     300.0     usec > TxWaveform/4=     250.0     usec\n"
                         " TxWaveform/4 usec = 1E6/(4*TxFreq), where TxFreq=     1000.     hertz\n"))
        << errors();
    EXPECT_EQ(cf.TxWFT[3], 0.3f);  // the waveform stays
}

TEST_F(IvxSettings, BadWaveformsAreReplacedWithAWarning) {
    struct Case {
        std::array<float, 4> t, i;
        float t0;
        const char* line2;
    };
    // Each case breaks one rule: times must increase strictly, no time may lie after TxWFT0, and
    // no current may exceed 1 in size. The message names the point by its one-based number, so
    // TxWFT(2) is t[1].
    const Case cases[] = {
        {{0.0f, 0.1f, 0.1f, 0.3f}, {0, 1, 1, 0}, 0.3f, "TxWFT(2)=   0.10000     >= TxWFT(3)=   0.10000     msec"},
        {{0.0f, 0.1f, 0.2f, 0.3f}, {0, 1, 1, 0}, 0.25f, "TxWFT(4)=   0.30000     > fTxWFT0=   0.25000     msec"},
        {{0.0f, 0.1f, 0.2f, 0.3f}, {0, -1.2f, 1, 0}, 0.3f, "ABS{TxWFI(2)=   -1.2000    } > 1.0"},
    };
    for (const auto& c : cases) {
        // Both the logger's state and the file are cleared, so the message found belongs to this
        // case and not to an earlier one.
        log_file::reset();
        std::remove(dir.file("kaspero.err").c_str());
        cf.TxFreq = 1.0f;
        cf.TxRamp = 50.0f;
        cf.NTxWF = 4;
        std::copy(c.t.begin(), c.t.end(), cf.TxWFT.begin());
        std::copy(c.i.begin(), c.i.end(), cf.TxWFI.begin());
        cf.TxWFT0 = c.t0;
        ivx_check_txwaveform(cf, log_file::shown);
        EXPECT_TRUE(reported(std::string(" IVX_Check_TxWaveform.WARNING\n ") + c.line2 +
                             "\n Will reset to default waveform shape using TxFreq & TxRamp\n"))
            << errors();
        // The whole waveform is replaced, not just the bad point: the last time is that of the
        // default at 1 hertz and 50 usec.
        EXPECT_FLOAT_EQ(cf.TxWFT[3], 250.05f);
        EXPECT_EQ(cf.TxWFT0, cf.TxWFT[3]);
    }
}

// The count of 40 is cut to 32 and the points are kept. Times run from 0 to about 0.31 msec in
// steps of 0.01 and currents stay at 0.5, so the shortened waveform passes and is not replaced by
// the default.
TEST_F(IvxSettings, ThirtyTwoPointsAreTestedWhenMoreAreAnnounced) {
    cf.NTxWF = 40;
    for (int k = 0; k < 32; ++k) {
        cf.TxWFT[k] = 0.01f * static_cast<float>(k);
        cf.TxWFI[k] = 0.5f;
    }
    cf.TxWFT0 = 0.31f;
    ivx_check_txwaveform(cf, log_file::shown);
    EXPECT_EQ(cf.NTxWF, 32);
    EXPECT_EQ(cf.TxWFI[31], 0.5f);
    EXPECT_EQ(errors(), "");
}

TEST_F(IvxSettings, MetadataDefaults) {
    // With no metadata given, the start values that pass the tests are taken.
    cf.TxRamp = 77.0f;
    cf.TxStn = 5.0;
    ivx_from_md(cf);
    EXPECT_EQ(cf.LineName, "0");
    EXPECT_EQ(cf.LineNumber, 0.0f);
    EXPECT_EQ(cf.LineAzimuth, 90.0f);
    EXPECT_EQ(cf.SurveyType, "In-Loop");
    EXPECT_EQ(cf.iSurveyType, 3);
    EXPECT_EQ(cf.LengthUnits, "m");
    EXPECT_EQ(cf.TxAzimuth, 90.0f);
    EXPECT_EQ(cf.XTxLength, 100.0f);
    EXPECT_EQ(cf.TxFreq, 1.0f);
    EXPECT_EQ(cf.TxRamp, 77.0f);  // a ramp of 0 is not taken
    EXPECT_EQ(cf.TxStn, 5.0);     // nor a station no source gave
    EXPECT_EQ(cf.RxArea, 10000.0f);
    EXPECT_TRUE(cf.JobName.empty());

    mdp_data::MdJob.sName = "Job \"A\"";
    // The azimuth comes with a flag that says it was given. With no transmitter heading set, this
    // line azimuth of 45 also becomes the transmitter's.
    mdp_data::MdLine.fAzimuth = 45.0f;
    mdp_data::MdLine.lAzimuth = 1;
    mdp_data::MdSurvey.iTemArray = 6;  // CNT
    mdp_data::MdUnit.iLength = 2;
    mdp_data::MdTx.dStn = 3.0;
    mdp_data::MdTx.lStn = 1;
    mdp_data::MdRx.fArea0 = 250.0f;
    ivx_from_md(cf);
    EXPECT_EQ(cf.JobName, "Job \"A\"");
    EXPECT_EQ(cf.TxAzimuth, 45.0f);
    EXPECT_EQ(cf.LineAzimuth, 45.0f);
    EXPECT_EQ(cf.SurveyType, "Coincident-Loop");
    EXPECT_EQ(cf.LengthUnits, "ft");
    // The default loop side stays 100 m and is converted to the unit in force: 100 / 0.3048 =
    // 328.084 ft.
    EXPECT_NEAR(cf.XTxLength, 328.084f, 0.001f);
    EXPECT_EQ(cf.TxStn, 3.0);
    EXPECT_EQ(cf.RxArea, 250.0f);

    // A transmitter heading of its own takes precedence over the line azimuth used so far.
    mdp_data::MdTx.fHPR[0] = 30.0f;
    mdp_data::MdTx.lHPR = 1;
    ivx_from_md(cf);
    EXPECT_EQ(cf.TxAzimuth, 30.0f);
}

}  // namespace
