/*
 * Checks how a sounding and its layer model travel between the control-file records and the run's
 * working set, in both directions. Each loader test starts from control-file text that is written
 * to a file and parsed into cf; load_tem_sounding or load_tem_layers then fills td with selected
 * windows and layers in SI units, and the unload calls convert them back. The order matters,
 * because loading a sounding sets td.KRx, the one-based record number that both unload calls write
 * to. Many tests edit cf between loads, so a change there counts only after the next load.
 * Refusals are checked twice, by the returned status and by the text of the reports.
 */
#include "tests/engine/engine_test_support.h"
#include "inversion_files/m1d_file.h"

#include <cmath>

namespace {

using namespace engine_test;
namespace id = engine::inv_data;
namespace iv = ivx_data;

// An in-loop line of three soundings in nV/Am2: station 100 keeps two of its
// four windows (one window is marked with exactly 1000, one with 1005),
// station 200 has every window marked, station 300 spans three decades.
const char* const kInLoop = R"(&KASPERO
SurveyType='In-Loop', TEMUnits='nV/Am2', LengthUnits='m'
XTxLength=100, YTxLength=80, TxAzimuth=90, NTxTurn=2, RxArea=100
TxFreq=25, TxRamp=100, NTxWF=4, TxWFT0=10.1
TxWFT=0,0.1,10,10.1
TxWFI=0,1,1,0
ErrorFloor=2, NumStn=4, dpWeight=1, dzWeight=3
/
Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,TEMcalc,AResObs,AResCalc
100,1000,5000,10,100,100,0.1,0.02,5000,5,0,0,1,4000,100,90
100,1000,5000,10,100,100,0.2,0.04,2000,1000,0,0,1,,,
100,1000,5000,10,100,100,0.5,0.1,800,1005,0,0,1,,,
100,1000,5000,10,100,100,1.0,0.5,100,1,0,0,1,,,
200,1000,5100,10,200,200,0.1,0.02,5000,1005,0,0,1,,,
200,1000,5100,10,200,200,0.2,0.04,2000,1003,0,0,1,,,
300,1000,5200,10,300,300,0.01,0.002,9000,5,0,0,1,,,
300,1000,5200,10,300,300,10,2,1,5,0,0,1,,,
)";

// A fixed loop 400 m by 200 m centred at (1000, 5000) with its x side
// pointing east; receivers with x components.
const char* const kFixedLoop = R"(&KASPERO
SurveyType='Fixed-Loop', TEMUnits='nV/Am2', LengthUnits='m'
XTxLength=400, YTxLength=200, TxAzimuth=90, NTxTurn=1, RxArea=100
XTxCenter=1000, YTxCenter=5000, TxStn=7
TxFreq=25, TxRamp=100, NTxWF=4, TxWFT0=10.1
TxWFT=0,0.1,10,10.1
TxWFI=0,1,1,0
ErrorFloor=1, NumStn=4
/
Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,TEMcalc,AResObs,AResCalc
1,1030,5020,0,1,7,0.1,0.02,5000,5,1,0,1,,,
1,1030,5020,0,1,7,1.0,0.2,50,5,1,0,1,,,
2,1000,4900.15,0,2,7,0.1,0.02,5000,5,0,0,1,,,
2,1000,4900.15,0,2,7,1.0,0.2,50,5,0,0,1,,,
)";

class SoundingLoader : public EngineTest {
protected:
    // The ASSERT lines leave only this helper when they fail, not the calling test, which goes on
    // with whatever cf then holds.
    void read(const char* text) {
        std::string f = write("line.ivx", text);
        ASSERT_EQ(iv::ivx_read(cf, f, log_file::shown), 0);
    }
    // Takes window numbers counted from 1, as the reports and the station comments do. Zero would
    // wrap to a huge index.
    static float at(const std::array<float, engine::tem_data::MXTW>& a, int k) {
        return a[static_cast<std::size_t>(k - 1)];
    }
    // The loader's own warnings (the forward model reports separations
    // beyond its distance range as well).
    std::vector<Report> warnings() const {
        std::vector<Report> w;
        // rfind with position 0 is a prefix test, so a report that merely contains the word
        // further on is not counted. The empty check must come first because r[0] is read next.
        for (const auto& r : reports())
            if (!r.empty() && r[0].rfind("WARNING:", 0) == 0) w.push_back(r);
        return w;
    }
};

TEST_F(SoundingLoader, InLoopWorkingSetKeepsUnmarkedWindowsInSiUnits) {
    read(kInLoop);
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 1);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(td.KRx, 1);
    EXPECT_EQ(td.ISURVEY, 3);
    EXPECT_EQ(td.DSTN, 100.0);
    EXPECT_EQ(td.DTXSTN, 100.0);
    // In-loop receivers sit at the loop centre, so both offsets in the loop frame are zero.
    EXPECT_EQ(td.FRXX, 0.0f);
    EXPECT_EQ(td.FRXY, 0.0f);
    EXPECT_FLOAT_EQ(td.FTXLX, 100.0f);
    EXPECT_FLOAT_EQ(td.FTXLY, 80.0f);
    // The file's 90 degrees become pi/2 radians.
    EXPECT_FLOAT_EQ(td.FTXAZIMUTH, 1.5707963f);
    // The ramp is given in microseconds and the waveform times in milliseconds: 100 becomes 1.0E-4
    // s here, and 10.1 becomes 0.0101 s below.
    EXPECT_FLOAT_EQ(td.FTXRAMP, 1.0E-4f);
    EXPECT_FLOAT_EQ(td.FTXFREQ, 25.0f);
    EXPECT_FLOAT_EQ(td.FTXWFT[3], 0.0101f);

    // An error of 1000 or more marks a window skipped: windows 1 and 4 stay.
    ASSERT_EQ(td.NTW, 2);
    // JTWREC maps each working window to its one-based window in the record. The unload relies on
    // it to put results back in the right place.
    EXPECT_EQ(td.JTWREC[0], 1);
    EXPECT_EQ(td.JTWREC[1], 4);
    EXPECT_FLOAT_EQ(at(td.FTWC, 1), 1.0E-4f);
    EXPECT_FLOAT_EQ(at(td.FTWC, 2), 1.0E-3f);
    EXPECT_FLOAT_EQ(at(td.FTWW, 2), 5.0E-4f);
    // Data in nV/Am2 ignore the receiver area and are divided by the turns.
    EXPECT_FLOAT_EQ(at(td.FVOBS, 1), 5000.0f * 1.0E-9f / 2.0f);
    // 4000 nV/Am2 over two turns is 2.0E-6 in the working unit.
    EXPECT_FLOAT_EQ(at(td.FVMOD, 1), 4000.0f * 1.0E-9f / 2.0f);
    // The file leaves TEMcalc empty for window 4, and -1.0E32 is the mark for no value. It must
    // pass through without being scaled.
    EXPECT_EQ(at(td.FVMOD, 2), -1.0E32f);
    EXPECT_FLOAT_EQ(at(td.FVERR, 1), 5.0f);
    EXPECT_FLOAT_EQ(at(td.FVERR, 2), 2.0f);  // raised to the error floor
    EXPECT_FLOAT_EQ(at(td.FAROBS, 1), 100.0f);
    EXPECT_FLOAT_EQ(at(td.FARMOD, 1), 90.0f);
    // Both kept windows have weight on z alone. One window with an x or y weight would make this
    // false.
    EXPECT_TRUE(td.BZONLY);
    // Flags for x, y and z of the second kept window, which is record window 4.
    EXPECT_EQ(td.ITWCMP[1], (std::array<int32_t, 3>{0, 0, 1}));
    // One decade of kept time: eight layers.
    EXPECT_EQ(td.NL, 8);
    EXPECT_TRUE(logged("Using 2 of 4 data values at station 100"));
    EXPECT_TRUE(reports().empty());
}

TEST_F(SoundingLoader, WindowEdgesHaveTheCentreAsGeometricMean) {
    read(kInLoop);
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    // Centre 1 ms, width 0.5 ms.
    const double b = std::sqrt(1.0E-6 + 6.25E-8) - 2.5E-4;
    EXPECT_NEAR(at(td.FTWB, 2), b, 1.0E-10);
    EXPECT_FLOAT_EQ(at(td.FTWE, 2) - at(td.FTWB, 2), 5.0E-4f);
    EXPECT_NEAR(static_cast<double>(at(td.FTWB, 2)) * at(td.FTWE, 2), 1.0E-6, 1.0E-12);
}

// Both errors, 1005 and 1003, reach the limit of 1000, so no window is left and the status is 1.
// The working set has still moved to sounding 2 by then, so a caller can't take KRx as proof of a
// usable load.
TEST_F(SoundingLoader, SoundingWithEveryWindowMarkedIsRefused) {
    read(kInLoop);
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 2);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(td.NTW, 0);
    EXPECT_EQ(td.KRx, 2);
    EXPECT_TRUE(logged("Using 0 of 2 data values at station 200"));
}

TEST_F(SoundingLoader, LayerEstimateIsEightPerDecadeWithinTwoTo48) {
    read(kInLoop);
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 3), 0);  // three decades
    EXPECT_EQ(td.NL, 24);
    // A single kept window, six and seven decades.
    // The forward model takes no window ending after 100 s.
    struct Case {
        // Centre of the sounding's second window, in the file's milliseconds; the first stays at
        // 0.01.
        float last;
        int32_t nl;
        int32_t status;
    };
    // One window spans no decade and gets the minimum of 2. Six decades give 48, and seven would
    // give 56 but are capped at 48. In the last case the window is centred at 100 s and 10 s wide,
    // so it ends near 105 s and the load returns 1, with the layer count already set.
    for (const Case c : {Case{0.01f, 2, 0}, Case{1.0E4f, 48, 0}, Case{1.0E5f, 48, 1}}) {
        cf.hTrn[2].FTWC[1] = c.last;
        cf.hTrn[2].NTW = c.last == 0.01f ? 1 : 2;
        cf.hTrn[2].FTWW[1] = 0.1f * c.last;
        EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 3), c.status) << c.last;
        EXPECT_EQ(td.NL, c.nl) << c.last;
    }
}

// The two refusals happen at different points. A bad sounding index is caught before the working
// set is touched, whereas a bad window count is found after KRx has been set, so sounding 3 stays
// selected.
TEST_F(SoundingLoader, BadIndexOrWindowCountIsReported) {
    read(kInLoop);
    int32_t status = 0;
    status = engine::tem_data::load_tem_sounding(run, 1);
    status = engine::tem_data::load_tem_sounding(run, 4);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(td.KRx, 1);  // nothing changed
    // One more than the 128 windows the working arrays can take.
    cf.hTrn[2].NTW = 129;
    status = engine::tem_data::load_tem_sounding(run, 3);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(td.KRx, 3);
    const auto r = reports();
    // A fatal check, since the lines below index into r.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Report{"Load_TEM_Sounding.ERROR:", "JRx=4 must be between 1 & 3"}));
    EXPECT_EQ(r[1], (Report{"ERROR: NTW= 129 must be between 1 & 128 in Load_TEM_Sounding"}));
}

// Working windows 1 and 2 came from record windows 1 and 4, so the results must land at indexes 0
// and 3 of the record. The first becomes 1.5E-6 * 1.0E9 * 2 = 3000 nV/Am2, the turns being
// multiplied back in.
TEST_F(SoundingLoader, UnloadWritesCalculatedValuesToTheWindowsTheyCameFrom) {
    read(kInLoop);
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 1);
    td.FVMOD[0] = 1.5E-6f;
    td.FVMOD[1] = -1.0E32f;  // no calculated value
    td.FAROBS[0] = 11.0f;
    td.FARMOD[0] = 12.0f;
    // A real number on a window without a calculated response: the unload must drop it and write
    // the no-value mark instead.
    td.FARMOD[1] = 13.0f;
    status = td.unload_tem_sounding(cf);
    EXPECT_EQ(status, 0);
    const iv::trn_rec& r = cf.hTrn[0];
    EXPECT_FLOAT_EQ(r.FNVMOD[0], 1.5E-6f * 1.0E9f * 2.0f);
    EXPECT_FLOAT_EQ(r.FAROBS[0], 11.0f);
    EXPECT_FLOAT_EQ(r.FARMOD[0], 12.0f);
    for (int j : {1, 2, 3}) {  // skipped windows and the one without a value
        EXPECT_EQ(r.FNVMOD[static_cast<std::size_t>(j)], -1.0E32f) << j;
        EXPECT_EQ(r.FARMOD[static_cast<std::size_t>(j)], -1.0E32f) << j;
    }
    EXPECT_NE(r.FAROBS[3], 11.0f);  // keeps its observed apparent resistivity
    // The observed value of a skipped window is not part of the unload and stays as read.
    EXPECT_FLOAT_EQ(r.FNVOBS[1], 2000.0f);
}

// With area 100 and two turns the divisor is 200, so 5000 uV/A becomes 2.5E-5. The way back
// multiplies by the same 200, and the tolerance of one part in a million leaves room for float
// rounding.
TEST_F(SoundingLoader, MicrovoltDataRoundTripThroughTheWorkingUnit) {
    read(kInLoop);
    cf.iTemUnit = 1;  // uV/A: divided by receiver area and turns
    cf.hTrn[0].FNVMOD[0] = 4000.0f;
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    EXPECT_FLOAT_EQ(at(td.FVOBS, 1), 5000.0f * 1.0E-6f / 200.0f);
    EXPECT_EQ(td.unload_tem_sounding(cf), 0);
    EXPECT_NEAR(cf.hTrn[0].FNVMOD[0], 4000.0f, 4000.0f * 1.0E-6f);
}

TEST_F(SoundingLoader, UnloadChecksItsIndexAndWindowCount) {
    read(kInLoop);
    int32_t status = 0;
    // KRx is still 0 because no sounding has been loaded, which is outside the one-based range.
    status = td.unload_tem_sounding(cf);  // nothing loaded
    EXPECT_EQ(status, 1);
    status = engine::tem_data::load_tem_sounding(run, 1);
    td.NTW = 0;
    // Given a real value first, so that the clearing is visible below. A refused unload for a bad
    // window count therefore still erases the record's earlier calculated values.
    cf.hTrn[0].FNVMOD[0] = 4000.0f;
    status = td.unload_tem_sounding(cf);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cf.hTrn[0].FNVMOD[0], -1.0E32f);  // cleared before the check
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Report{"Unload_TEM_Sounding.ERROR:", "KRx=0 must be between 1 & 3"}));
    EXPECT_EQ(r[1], (Report{"Unload_TEM_Sounding.ERROR:", "NTW=0 must be between 1 & 128"}));
}

// The receiver at (1030, 5020) is 30 m east and 20 m north of the loop centre. Turning the loop's
// x axis from east to north changes these offsets from (30, 20) to (20, -30).
TEST_F(SoundingLoader, FixedLoopReceiverInTheLoopFrame) {
    read(kFixedLoop);
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    EXPECT_EQ(td.ISURVEY, 1);
    EXPECT_EQ(td.DTXSTN, 7.0);
    // Loop x axis east: the frame is east and north of the centre.
    EXPECT_NEAR(td.FRXX, 30.0f, 1.0E-4f);
    EXPECT_NEAR(td.FRXY, 20.0f, 1.0E-4f);
    // These receivers carry an x weight, so the vertical component alone is not enough.
    EXPECT_FALSE(td.BZONLY);
    // Loop x axis north: x the north offset, y the negative east offset.
    cf.TxAzimuth = 0.0f;
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    EXPECT_NEAR(td.FRXX, 20.0f, 1.0E-4f);
    EXPECT_NEAR(td.FRXY, -30.0f, 1.0E-4f);
    EXPECT_TRUE(reports().empty());
}

// The loop reaches 100 m north and south of its centre at 5000, so a receiver at 4900.15 has y =
// -99.85. That is closer than the 0.2 m limit of this side, and it is put 0.2 m beyond the wire.
// The load succeeds all the same, with a report of the new position.
TEST_F(SoundingLoader, ReceiverOnTheSouthWireIsMovedOutside) {
    read(kFixedLoop);
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 2), 0);  // 0.15 m inside the side y = -100
    EXPECT_NEAR(td.FRXX, 0.0f, 1.0E-4f);
    EXPECT_FLOAT_EQ(td.FRXY, -100.2f);
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Report{"Receiver too close to Tx wire.", "It will be moved to (     0.0,  -100.2)."}));
}

TEST_F(SoundingLoader, RlimitsMovesOnlyWithinEachSidesLimit) {
    struct Case {
        float x, y;           // receiver in a 100 x 80 loop
        float mx, my;         // where it ends
        float rmin;           // smallest distance counted
        bool moved;
    };
    // The half sides are 50 and 40 m. The same 0.15 m gap is accepted at sides 1 to 3 but not at
    // side 4, whose limit is 0.2 m. Side 1 moves the receiver at a gap of 0.05 m, and then by 0.2
    // m past the wire. After a move the smallest distance comes back as 1 m, not as the new gap.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 40.0f, false},      // centre: min(hx, hy)
        {49.85f, 0.0f, 49.85f, 0.0f, 0.15f, false},  // 0.15 m from side 1
        {0.0f, 39.85f, 0.0f, 39.85f, 0.15f, false},  // side 2
        {-49.85f, 0.0f, -49.85f, 0.0f, 0.15f, false},  // side 3
        {0.0f, -39.85f, 0.0f, -40.2f, 1.0f, true},   // side 4 moves below 0.2 m
        {49.95f, 0.0f, 50.2f, 0.0f, 1.0f, true},     // side 1 moves below 0.1 m
    };
    for (const Case& c : cases) {
        // rlimits changes the position through its arguments, so it works on copies and the case
        // keeps its input for the messages.
        float x = c.x, y = c.y, rmin = 0, rmax = 0;
        engine::tem_data::rlimits(100.0f, 80.0f, x, y, rmin, rmax);
        EXPECT_NEAR(x, c.mx, 1.0E-4f) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.my, 1.0E-4f) << c.x << "," << c.y;
        EXPECT_NEAR(rmin, c.rmin, 1.0E-4f) << c.x << "," << c.y;
    }
    float x = 0, y = 0, rmin = 0, rmax = 0;
    engine::tem_data::rlimits(100.0f, 80.0f, x, y, rmin, rmax);
    // From the centre the largest distance is that to a corner, about 64.03 m.
    EXPECT_FLOAT_EQ(rmax, std::sqrt(50.0f * 50.0f + 40.0f * 40.0f));
    // One report for each of the two moved receivers; the accepted positions add none.
    EXPECT_EQ(reports().size(), 2u);
}

// The arguments are the point and then the two ends of the segment. In the second call the
// perpendicular foot (3, 0) lies off the segment, so the distance runs to (3, 4).
TEST_F(SoundingLoader, DistanceToASegment) {
    EXPECT_FLOAT_EQ(engine::tem_data::frdist(0, 0, 3, -1, 3, 1), 3.0f);    // foot inside the segment
    EXPECT_FLOAT_EQ(engine::tem_data::frdist(0, 0, 3, 4, 3, 9), 5.0f);     // nearest end
    EXPECT_FLOAT_EQ(engine::tem_data::frdist(1, 1, 4, 5, 4.001f, 5), 5.0f);  // shorter than 1 cm: the first end
}

// Along the line the offset is the difference of station numbers times StnScale: (9 - 7) * 25 = 50
// m. YRxOffset gives the lateral 10 m, and with equal loop and line azimuths the two come out
// directly as x and y.
TEST_F(SoundingLoader, MovingLoopOffsetsAndTheFirstDistantSoundingOnly) {
    read(kFixedLoop);
    cf.iSurveyType = 2;
    cf.StnScale = 25.0f;
    cf.YRxOffset = 10.0f;
    cf.TxAzimuth = 90.0f;
    cf.LineAzimuth = 90.0f;
    cf.hTrn[0].DSRX = 9.0;  // two station numbers ahead of the loop
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    EXPECT_NEAR(td.FRXX, 50.0f, 1.0E-4f);
    EXPECT_NEAR(td.FRXY, 10.0f, 1.0E-4f);
    // Beyond 20 km: warned once in the run, whatever the survey type.
    // The forward model takes no receiver beyond 10 km of the loop.
    cf.hTrn[0].DSRX = 7.0 + 20000.0 / 25.0;  // exactly 20 km: no warning
    // Without this the lateral 10 m would lift the separation slightly above 20 km and set off the
    // warning.
    cf.YRxOffset = 0.0f;
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 1);
    EXPECT_TRUE(warnings().empty());
    // (2000 - 7) * 25 = 49825 m, printed as 4.98E+01 km.
    cf.hTrn[0].DSRX = 2000.0;
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 1);
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 1);
    // Both distant loads are counted, but only the first one is reported. The load at exactly 20
    // km is not counted.
    EXPECT_EQ(td.NSEPWARN, 2);
    const auto r = warnings();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Report{"WARNING: MVL Tx-Rx separation = 4.98E+01 km > 20 km",
                            "Tx stn =7.0, Rx stn =2000.0, lateral offset =0.0 m",
                            "Stn # scale =  2.500E+01 m/Stn#)"}));
    // The count belongs to the run: another run in the same process warns
    // of its own first distant sounding.
    engine::run_state next;
    next.cf = cf;  // the same control file
    EXPECT_EQ(engine::tem_data::load_tem_sounding(next, 1), 1);
    // The new run starts its own count, while warnings() sees the reports of both runs, hence two
    // in total.
    EXPECT_EQ(next.tem_data.NSEPWARN, 1);
    EXPECT_EQ(warnings().size(), 2u);
}

// The receiver is 31000 - 1000 = 30000 m east of the loop centre; the 20 m to the north don't show
// at the printed precision.
TEST_F(SoundingLoader, FixedLoopSeparationWarningNamesBothCentres) {
    read(kFixedLoop);
    cf.hTrn[0].DXRX = 31000.0;
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 1);  // too far for the forward model
    const auto r = warnings();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (Report{"WARNING: FXL Tx-Rx separation = 3.00E+01 km > 20 km for stn 1.0",
                            "Tx center =        1000.0,        5000.0 m",
                            "Rx center =       31000.0,        5020.0 m"}));
}

// ---- layer loader ------------------------------------------------------------

class LayerLoader : public SoundingLoader {
protected:
    // The base set-up runs first, then the in-loop text gives three records without a layer model.
    // Tests add layers to the records themselves.
    void SetUp() override {
        SoundingLoader::SetUp();
        read(kInLoop);
    }
    // Fills one record with a recognisable model: resistivities 10, 20, 30 and so on, against a
    // prior of 50. Entries beyond the given thicknesses and the mid-depths are left as they were.
    static void model(iv::trn_rec& r, std::initializer_list<float> thk) {
        r.NLAYER = static_cast<int32_t>(thk.size());
        int i = 0;
        for (float t : thk) {
            r.FTHK[static_cast<std::size_t>(i)] = t;
            r.FRES[static_cast<std::size_t>(i)] = 10.0f * static_cast<float>(i + 1);
            r.FRES0[static_cast<std::size_t>(i)] = 50.0f;
            r.FRERR0[static_cast<std::size_t>(i)] = 200.0f;
            r.FDZW[static_cast<std::size_t>(i)] = 1.5f;
            r.FRERR[static_cast<std::size_t>(i)] = 7.0f;
            r.FRSNS[static_cast<std::size_t>(i)] = 60.0f;
            ++i;
        }
    }
    static float lay(const std::array<float, engine::tem_data::MXLAYER>& a, int i) {
        return a[static_cast<std::size_t>(i - 1)];
    }
};

// Having no model is not an error: the status is 0 and only the layer count says so. Old values
// stay in the arrays, so readers must go by NL.
TEST_F(LayerLoader, RecordWithoutModelLeavesTheWorkingArrays) {
    td.NL = 3;
    td.FRES[0] = 77.0f;
    int32_t status = -1;
    status = td.load_tem_layers(cf, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(td.NL, 0);
    EXPECT_EQ(td.FRES[0], 77.0f);
}

TEST_F(LayerLoader, ModelFileModelLoadsInMetresWithPositiveDepths) {
    model(cf.hTrn[0], {10, 20, 30});
    cf.hTrn[0].FZDEPTH[0] = 0;  // the model file sets the mid-depths
    ASSERT_EQ(iv::m1d_write(cf, file("line.m1d"), log_file::shown), 0);
    // The record is emptied so that the layers checked below can come only from the model file.
    // Its station numbers are put back by hand.
    cf.hTrn[0] = iv::trn_rec();
    cf.hTrn[0].DSRX = cf.hTrn[0].DRXSTN = cf.hTrn[0].DTXSTN = 100.0;
    ASSERT_EQ(iv::m1d_read(cf, file("line.m1d"), log_file::shown), 0);
    int32_t status = -1;
    status = td.load_tem_layers(cf, 1);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(td.NL, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(lay(td.FRES, i), 10.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(lay(td.FRES0, i), 50.0f);
        EXPECT_FLOAT_EQ(lay(td.FRERR0, i), 200.0f);
        EXPECT_FLOAT_EQ(lay(td.FDZW, i), 1.5f);
    }
    EXPECT_FLOAT_EQ(lay(td.FTHK, 1), 10.0f);
    EXPECT_FLOAT_EQ(lay(td.FTHK, 3), 30.0f);
    // Mid-depths are the thicknesses above plus half the layer: 10/2 = 5, 10 + 20/2 = 20 and 30 +
    // 30/2 = 45.
    EXPECT_NEAR(lay(td.FZDEPTH, 1), 5.0f, 1.0E-4f);
    EXPECT_NEAR(lay(td.FZDEPTH, 2), 20.0f, 1.0E-4f);
    EXPECT_NEAR(lay(td.FZDEPTH, 3), 45.0f, 1.0E-4f);
}

// Follows one sounding from the record to the parameter and data vectors. The sounding and the
// layers must both be loaded first, since the vectors are sized and filled from td.
TEST_F(LayerLoader, ControlFileToInversionVectors) {
    model(cf.hTrn[0], {10, 20, 30});
    int32_t status = -1;
    status = engine::tem_data::load_tem_sounding(run, 1);
    ASSERT_EQ(status, 0);
    status = td.load_tem_layers(cf, 1);
    ASSERT_EQ(td.NL, 3);
    status = inv.inv_data_allocate(cf);
    ASSERT_EQ(status, 0);
    std::vector<float> FPR(3), FDR(static_cast<std::size_t>(inv.NDRMAX));
    int32_t NP = 0, NDR = 0;
    id::pv_from_temlayers(run, 1.0f, NP, FPR);
    id::dv_from_temdata(run, NP, NDR, FDR);
    EXPECT_EQ(NP, 3);
    // One row for each kept window and 3 * NL - 3 rows of model constraints, eight rows in all.
    EXPECT_EQ(NDR, 2 + 3 * 3 - 3);  // two kept windows
    // Resistivities 10, 20, 30 against a prior of 50 ohm-m.
    EXPECT_NEAR(FPR[0], std::log(5.0f), 1.0E-6f);
    EXPECT_NEAR(FPR[2], std::log(50.0f / 30.0f), 1.0E-6f);
    // 5000 nV/Am2 for two turns with 5 % error; the second window's error
    // raised to the floor of 2 %.
    EXPECT_NEAR(inv.FDOBS[0], std::asinh(2.5E6f) / std::log(1.1f), 1.0E-4f);
    // The weight is the inverse of log(1 + 2 * relative error), so the 2 % floor gives log(1.04).
    EXPECT_FLOAT_EQ(inv.FWD[1], 1.0f / std::log(1.04f));
    // The rows after the two windows are constraints, and their target is zero.
    EXPECT_EQ(inv.FDOBS[2], 0.0f);
}

// The last layer stands for the half-space, and its working thickness is raised to that of the
// layer above when it is smaller or unset. So 5 below 20... is not compared with 10 but with the
// layer directly above.
TEST_F(LayerLoader, HalfSpaceNeverThinnerThanTheLayerAbove) {
    struct Case {
        std::vector<float> thk;
        float last;  // working thickness of the last layer
    };
    const Case cases[] = {
        {{10, 20, 5}, 30.0f},
        {{10, 20, -1.0E32f}, 30.0f},
        {{10, 20, 20}, 20.0f},
        {{10, 20, 25}, 25.0f},
        {{4}, 4.0f},  // one layer: no rule
    };
    for (const Case& c : cases) {
        // The same record serves all cases, so later ones leave old thicknesses behind NLAYER,
        // which must not be read.
        iv::trn_rec& r = cf.hTrn[0];
        r.NLAYER = static_cast<int32_t>(c.thk.size());
        std::copy(c.thk.begin(), c.thk.end(), r.FTHK.begin());
        EXPECT_EQ(td.load_tem_layers(cf, 1), 0);
        EXPECT_FLOAT_EQ(lay(td.FTHK, td.NL), c.last) << c.thk.size();
        EXPECT_EQ(r.FTHK[c.thk.size() - 1], c.thk.back());  // the record keeps its value
    }
}

// 10 ft is loaded as 3.048 m and written back as 10 ft. The record's mid-depths are negative
// downwards, unlike the working ones: -5, -20 and -45 ft.
TEST_F(LayerLoader, UnloadRecomputesMidDepthsInTheFilesUnit) {
    cf.iLengthUnit = 2;  // feet
    model(cf.hTrn[0], {10, 20, 30});
    int32_t status = -1;
    // Needed even though only layers are checked: it sets KRx, without which the layer unload is
    // refused.
    status = engine::tem_data::load_tem_sounding(run, 1);
    status = td.load_tem_layers(cf, 1);
    EXPECT_FLOAT_EQ(lay(td.FTHK, 1), 3.048f);
    td.FRES[1] = 999.0f;
    td.FRERR[2] = 3.5f;
    status = td.unload_tem_layers(cf);
    EXPECT_EQ(status, 0);
    const iv::trn_rec& r = cf.hTrn[0];
    EXPECT_FLOAT_EQ(r.FTHK[0], 10.0f);
    EXPECT_FLOAT_EQ(r.FTHK[2], 30.0f);
    EXPECT_FLOAT_EQ(r.FZDEPTH[0], -5.0f);
    EXPECT_FLOAT_EQ(r.FZDEPTH[1], -20.0f);
    EXPECT_FLOAT_EQ(r.FZDEPTH[2], -45.0f);
    EXPECT_FLOAT_EQ(r.FRES[1], 999.0f);
    EXPECT_FLOAT_EQ(r.FRERR[2], 3.5f);
}

// A count of 60 is cut to 48 on loading, and the unload writes the cut count to the record. A
// negative count is taken as no layers.
TEST_F(LayerLoader, LayerCountsAreLimitedTo48) {
    iv::trn_rec& r = cf.hTrn[0];
    model(r, {});
    r.NLAYER = 60;
    r.FTHK.fill(10.0f);
    EXPECT_EQ(engine::tem_data::load_tem_sounding(run, 1), 0);
    EXPECT_EQ(td.load_tem_layers(cf, 1), 0);
    EXPECT_EQ(td.NL, 48);
    EXPECT_EQ(td.unload_tem_layers(cf), 0);
    EXPECT_EQ(r.NLAYER, 48);
    r.NLAYER = -3;
    EXPECT_EQ(td.load_tem_layers(cf, 1), 0);
    EXPECT_EQ(td.NL, 0);
}

// Sounding numbers start at 1, so 0 is refused on loading. The unload fails for the same reason,
// since KRx was never set.
TEST_F(LayerLoader, BadIndexIsReported) {
    int32_t status = 0;
    status = td.load_tem_layers(cf, 0);
    EXPECT_EQ(status, 1);
    status = td.unload_tem_layers(cf);
    EXPECT_EQ(status, 1);
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Report{"Load_TEM_Layers.ERROR:", "JRx=0 must be between 1 & 3"}));
    EXPECT_EQ(r[1], (Report{"Unload_TEM_Layers.ERROR:", "KRx=0 must be between 1 & 3"}));
}

}  // namespace
