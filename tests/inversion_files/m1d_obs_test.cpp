/*
 * Tests the files that carry layered models and observed against calculated data: their exact
 * text, what comes back when a model file is read, and the rules for damaged or partial input. The
 * tests fill sounding records by hand or from a control file, write them to a scratch folder, and
 * compare lines or read them back. Reading a model file adds no soundings: its blocks are matched
 * to existing records by station, receiver and transmitter, so the records must be there first.
 * The last test covers the column table that another reader can borrow.
 */
#include "tests/inversion_files/ivx_test_support.h"
#include "kit/kit.h"

#include "inversion_files/files_shared.h"
#include "inversion_files/m1d_file.h"
#include "inversion_files/obs_file.h"

#include <array>
#include <filesystem>
#include <sstream>

namespace {

using namespace ivx_data;

// Builds soundings directly in the record array, past the key search, so a test decides their
// order and may leave fields at their reset values.
class ModelFiles : public ivx_test::IvxTest {
protected:
    // A sounding with its stations, position and elevation.
    trn_rec& add(double stn, double rx, double tx, double east, double north, double elev) {
        // The array is allocated once, on the first call, because a further allocation would reset
        // the records already filled. That also keeps the returned references usable while more
        // soundings are added, but a test may add no more than 16.
        if (cf.MTrn == 0) ivx_allocate_htrn(cf, 16);
        trn_rec& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn++)];
        r.DSRX = stn;
        r.DRXSTN = rx;
        r.DTXSTN = tx;
        r.DXRX = east;
        r.DYRX = north;
        r.DZRX = elev;
        return r;
    }
    // The layer count is taken from the resistivities alone, so both lists should have the same
    // length. Nothing is bounded here, and the lists must fit the record's arrays.
    static void layers(trn_rec& r, std::initializer_list<float> thk, std::initializer_list<float> res) {
        r.NLAYER = static_cast<int32_t>(res.size());
        std::copy(thk.begin(), thk.end(), r.FTHK.begin());
        std::copy(res.begin(), res.end(), r.FRES.begin());
    }
    std::vector<std::string> lines(const std::string& f) const { return common_test::read_lines(f); }
};

// A model of n layers takes n+1 rows: a surface row at the elevation, repeating the first layer's
// values, then one row per layer at its middle. For the first sounding that is 350, then 350-5 =
// 345 and 350-10-10 = 330. Thicknesses are not written, since they follow from these heights.
TEST_F(ModelFiles, ModelFileLayout) {
    trn_rec& a = add(1200, 1200, 1, 500000, 6000000, 350);
    layers(a, {10, 20}, {123.45f, 2.5f});
    a.FRES0[0] = 100;
    a.FRERR0[0] = 500;
    a.FDZW[0] = 3;
    a.FRERR[0] = 12.34f;
    a.FRSNS[0] = 56.78f;
    a.FRES[2] = 1.0E10f;  // beyond the layer count: never written
    add(1300, 1300, 1, 500100.25, 6000000, 351);  // no layers: the surface row alone
    trn_rec& c = add(1400, 1400, 1, 500200, 6000000, 352);
    // The layer middles lie at 5, 20 and 45 below 352, which gives 347, 332 and 307.
    layers(c, {10, 20, 30}, {100, 10, 50});
    c.NLSEEN = 1;  // the data see the first layer only: the two below are marked
    const std::string f = dir.file("line.m1d");
    ASSERT_EQ(m1d_write(cf, f, log_file::shown), 0);
    EXPECT_EQ(lines(f), (std::vector<std::string>{
                            "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns,Seen",
                            "\"From KASPERO v4.00j  Date:07/03/2026  Time:09:05:04\"",
                            "1200,1200,1,500000,6000000,350,1.2345E+2,1.0000E+2,500,3,12.34,56.78,1",
                            "1200,1200,1,500000,6000000,345,1.2345E+2,1.0000E+2,500,3,12.34,56.78,1",
                            "1200,1200,1,500000,6000000,330,2.5000E+0,*,100,1,100,0,1",
                            "1300,1300,1,500100.25,6000000,351,*,*,100,1,100,0,1",
                            "1400,1400,1,500200,6000000,352,1.0000E+2,*,100,1,100,0,1",
                            "1400,1400,1,500200,6000000,347,1.0000E+2,*,100,1,100,0,1",
                            "1400,1400,1,500200,6000000,332,1.0000E+1,*,100,1,100,0,0",
                            "1400,1400,1,500200,6000000,307,5.0000E+1,*,100,1,100,0,0",
                        }));
}

TEST_F(ModelFiles, ModelFileRoundTrip) {
    // With these thicknesses each layer middle needs at most three decimals, for instance
    // 100.5-2.5-3.625 = 94.375, so the rounding in the file costs almost nothing.
    trn_rec& a = add(1, 1, 1, 0, 0, 100.5);
    layers(a, {2.5f, 7.25f, 20.0f, 40.0f}, {10, 20, 30, 1000});
    for (int j = 0; j < 4; ++j) {
        a.FRES0[j] = 50.0f * static_cast<float>(j + 1);
        a.FRERR0[j] = 10.0f + static_cast<float>(j);
        a.FDZW[j] = 0.5f * static_cast<float>(j + 1);
        a.FRERR[j] = 5.5f;
        a.FRSNS[j] = 90.0f - static_cast<float>(j);
    }
    a.NLSEEN = 3;
    // This sounding has no prior resistivities, which lets the test see what the reader puts in
    // their place.
    trn_rec& b = add(2, 2, 1, 0, 0, 0);
    layers(b, {5}, {3});
    // A copy is needed because the records themselves are cleared before the file is read.
    const std::vector<trn_rec> before(cf.hTrn.begin(), cf.hTrn.begin() + cf.NTrn);
    const std::string f = dir.file("r.m1d");
    ASSERT_EQ(m1d_write(cf, f, log_file::shown), 0);
    for (std::size_t i = 0; i < before.size(); ++i) {  // the soundings without their models
        cf.hTrn[i] = trn_rec();
        cf.hTrn[i].DSRX = before[i].DSRX;
        cf.hTrn[i].DRXSTN = before[i].DRXSTN;
        cf.hTrn[i].DTXSTN = before[i].DTXSTN;
    }
    // Set below the four layers of the first model, so that the read has to raise it.
    cf.MLayer = 2;
    ASSERT_EQ(m1d_read(cf, f, log_file::shown), 0);
    for (int i = 0; i < 2; ++i) {
        const trn_rec& x = before[static_cast<std::size_t>(i)];
        const trn_rec& y = cf.hTrn[static_cast<std::size_t>(i)];
        ASSERT_EQ(y.NLAYER, x.NLAYER);
        EXPECT_EQ(layers_seen(y), layers_seen(x));
        float top = 0.0f;
        for (int j = 0; j < x.NLAYER; ++j) {
            EXPECT_NEAR(y.FTHK[j], x.FTHK[j], 2.0E-3f) << i << " " << j;  // Zinv keeps three decimals
            top += x.FTHK[j];
            // The reader also fills the depths, which are negative downwards and point to the
            // layer middle: -1.25 for a first layer 2.5 thick.
            EXPECT_NEAR(y.FZDEPTH[j], -(top - 0.5f * x.FTHK[j]), 2.0E-3f);
            EXPECT_EQ(y.FRES[j], x.FRES[j]);
            // A prior written as missing comes back as the layer's resistivity, so this field does
            // not survive the round trip unchanged.
            EXPECT_EQ(y.FRES0[j], is_set(x.FRES0[j]) ? x.FRES0[j] : x.FRES[j]);
            EXPECT_EQ(y.FRERR0[j], x.FRERR0[j]);
            EXPECT_EQ(y.FDZW[j], x.FDZW[j]);
            EXPECT_EQ(y.FRERR[j], x.FRERR[j]);
            EXPECT_EQ(y.FRSNS[j], x.FRSNS[j]);
        }
    }
    EXPECT_EQ(cf.MLayer, 4);
    EXPECT_NE(common_test::read_all(dir.file("kaspero.log")).find("2 layered-models read from r.m1d\n"),
              std::string::npos);
}

// The blocks stand in another order than the soundings, and one names a station that no sounding
// has. Matching must go by the keys and never by position.
TEST_F(ModelFiles, BlocksFindTheirSoundingsByStationTriple) {
    add(10, 10, 1, 0, 0, 0);
    add(20, 20, 1, 0, 0, 0);
    add(30, 30, 2, 0, 0, 0);
    cf.hTrn[2].NLAYER = 9;  // a record no block names keeps its model
    // Labels are matched without regard to case, a unit in brackets is accepted, the order is free
    // and an unknown column is passed over.
    const std::string f = write("m.m1d",
                                "Rsns,resinv(ohm-m),ZINV,Station,RxStn,TxStn,Other\n"
                                "\"origin line\"\n"
                                "$ metadata record\n"
                                "0,1,0,20,20,1,x\n"
                                "50,1E7,-5,20,20,1,x\n"      // resistivity bounded to 1E6
                                "500,*,-15,20,20,1,x\n"      // missing: 1E-4; sensitivity bounded to 100
                                "0,1,0,99,99,1,x\n"          // no such sounding
                                "0,1,-2,99,99,1,x\n"
                                "0,1,100,10,10,1,x\n"
                                "0,5,90,10,10,1,x\n");
    ASSERT_EQ(m1d_read(cf, f, log_file::shown), 0);
    const trn_rec& b = cf.hTrn[1];
    ASSERT_EQ(b.NLAYER, 2);
    EXPECT_EQ(b.FRES[0], 1.0E6f);
    EXPECT_EQ(b.FRES0[0], 1.0E6f);  // no prior column: the resistivity
    // For columns the file lacks, the reader has its own fallbacks: both errors become 500, not
    // the 100 of a reset record.
    EXPECT_EQ(b.FRERR0[0], 500.0f);
    EXPECT_EQ(b.FRERR[0], 500.0f);
    EXPECT_EQ(b.FDZW[0], 1.0f);
    EXPECT_EQ(b.FRSNS[0], 50.0f);
    // Each thickness is twice the distance from the layer's top to its middle: 2*(0+5) = 10, and
    // with the next top at -10, 2*(15-10) = 10 again.
    EXPECT_EQ(b.FTHK[0], 10.0f);
    EXPECT_EQ(b.FZDEPTH[0], -5.0f);
    EXPECT_EQ(b.FRES[1], 1.0E-4f);
    EXPECT_EQ(b.FRSNS[1], 100.0f);
    EXPECT_EQ(b.FTHK[1], 10.0f);
    EXPECT_EQ(layers_seen(b), 2);  // a file without Seen: every layer seen
    EXPECT_EQ(cf.hTrn[0].NLAYER, 1);
    // Only the drop below the block's surface row counts, not the record's elevation of 0:
    // 2*(100-90) = 20.
    EXPECT_EQ(cf.hTrn[0].FTHK[0], 20.0f);
    EXPECT_EQ(cf.hTrn[2].NLAYER, 9);
    // The message counts the blocks read, including the one for station 99 that found no sounding.
    EXPECT_NE(common_test::read_all(dir.file("kaspero.log")).find("3 layered-models read from m.m1d\n"),
              std::string::npos);
}

// Values that cannot be a resistivity are taken as a missing one (the
// smallest resistivity) and said once, with where the first is.
TEST_F(ModelFiles, ValuesThatAreNoResistivityAreTakenAsMissingAndSaid) {
    add(10, 10, 1, 0, 0, 0);
    const std::string f = write("bad.m1d",
                                "Station,RxStn,TxStn,Zinv,ResInv\n"
                                "10,10,1,0,50\n"
                                "10,10,1,-5,-5\n"
                                "10,10,1,-15,0\n"
                                "10,10,1,-25,Inf\n"
                                "10,10,1,-35,-Infinity\n"
                                "10,10,1,-45,NaN\n"
                                "10,10,1,-55,*\n"
                                "10,10,1,-65,70\n");
    ASSERT_EQ(m1d_read(cf, f, log_file::shown), 0);
    const trn_rec& r = cf.hTrn[0];
    ASSERT_EQ(r.NLAYER, 7);
    // The first six layers, from -5 down to the asterisk, all get the smallest resistivity. The
    // reading goes on behind them, so the seventh keeps its 70.
    for (int j = 0; j < 6; ++j) EXPECT_EQ(r.FRES[static_cast<std::size_t>(j)], 1.0E-4f) << j;
    EXPECT_EQ(r.FRES[6], 70.0f);
    std::vector<std::string> warnings;
    for (const auto& b : kit::script::records_of("box"))
        if (b.text.find("M1D_Read.WARNING") != std::string::npos) warnings.push_back(b.text);
    // Five bad values must give one message box, not five.
    ASSERT_EQ(warnings.size(), 1u);
    // The count is 5 although six layers were replaced, because the asterisk is the regular mark
    // for a missing value and no mistake.
    EXPECT_NE(warnings[0].find("cannot be a resistivity (zero, negative or no number): 5"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("the first at station 10, Zinv -5 (-5)."), std::string::npos) << warnings[0];
}

TEST_F(ModelFiles, ModelFileReadingRules) {
    add(10, 10, 10, 0, 0, 0);
    cf.SurveyType = "In-Loop";
    cf.iSurveyType = 3;
    // No label line: the writer's order; the transmitter column does not count in-loop.
    std::string f = write("a.m1d", "10,10,77,0,0,0,5\n10,10,77,0,0,-1,6\n");
    ASSERT_EQ(m1d_read(cf, f, log_file::shown), 0);
    ASSERT_EQ(cf.hTrn[0].NLAYER, 1);
    // Two rows make one layer, and its value comes from the lower row. The 5 in the surface row is
    // not used.
    EXPECT_EQ(cf.hTrn[0].FRES[0], 6.0f);

    // A label line without Zinv stops the reading up to the next good one.
    f = write("b.m1d",
              "Station,RxStn,TxStn,ResInv\n10,10,10,1\n10,10,10,2\n"
              "Station,Zinv,ResInv\n10,0,3\n10,-1,4\n");
    ASSERT_EQ(m1d_read(cf, f, log_file::shown), 0);
    // The rows under the faulty label line are skipped, so the model comes from the second table
    // alone. That one has no RxStn or TxStn and is matched all the same.
    EXPECT_EQ(cf.hTrn[0].FRES[0], 4.0f);
    EXPECT_TRUE(reported(" ERROR: Missing expected column labels in line 1\n Station,RxStn,TxStn,ResInv\n"))
        << errors();

    // Two blocks of one triple in a row are one block; at most 48 layers.
    std::string text = "Station,Zinv,ResInv\n10,0,1\n10,-1,2\n10,0,3\n";
    // With the three rows above this makes 63 rows, or 62 layers after the surface row, enough to
    // pass the limit.
    for (int k = 0; k < 60; ++k) text += "10,-" + std::to_string(k + 2) + ",9\n";
    ASSERT_EQ(m1d_read(cf, write("c.m1d", text), log_file::shown), 0);
    EXPECT_EQ(cf.hTrn[0].NLAYER, 48);
    // Since the triple does not change, the second row at height 0 starts no new block. It becomes
    // the second layer, with its value 3.
    EXPECT_EQ(cf.hTrn[0].FRES[1], 3.0f);

    // A missing Zinv: under a set surface row the thickness hits its upper bound,
    // under a missing one its lower bound.
    ASSERT_EQ(m1d_read(cf, write("d.m1d", "Station,Zinv,ResInv\n10,0,1\n10,*,2\n"), log_file::shown), 0);
    EXPECT_EQ(cf.hTrn[0].FTHK[0], 99999.9f);
    ASSERT_EQ(m1d_read(cf, write("e.m1d", "Station,Zinv,ResInv\n10,*,1\n10,*,2\n"), log_file::shown), 0);
    EXPECT_EQ(cf.hTrn[0].FTHK[0], 0.1f);
}

// The reader's status tells its outcomes apart: 1 when there are no soundings to fill, 2 when the
// file is not found and 0 when it was read.
TEST_F(ModelFiles, ModelFileStatus) {
    write("LINE.M1D", "Station,Zinv,ResInv\n10,0,1\n10,-1,2\n");
    EXPECT_EQ(m1d_read(cf, dir.file("line.m1d"), log_file::shown), 1);  // no soundings: nothing opened
    // The missing log shows that the call returned before it reported anything, even though a
    // matching file was there.
    EXPECT_FALSE(std::filesystem::exists(dir.file("kaspero.log")));
    add(10, 10, 10, 0, 0, 0);
    EXPECT_EQ(m1d_read(cf, dir.file("none.m1d"), log_file::shown), 2);
    EXPECT_EQ(m1d_read(cf, dir.file("line.m1d"), log_file::shown), 0);  // found case-blind
    EXPECT_EQ(cf.hTrn[0].NLAYER, 1);
}

// Five windows cover the ways a pair can be incomplete. The difference is taken relative to the
// larger value: 2 against 1 gives (2-1)/2 = 50 percent, and 1 against 2 gives (1-2)/2 = -50. Two
// zeros give 0 and not a division by zero.
TEST_F(ModelFiles, ObservedVersusCalculated) {
    trn_rec& r = add(5, 5, 5, 1, 2, 3);
    r.NTW = 5;
    const float obs[] = {2, 1, 0, 7, fMissing};
    const float calc[] = {1, 2, 0, fMissing, 4};
    for (int k = 0; k < 5; ++k) {
        r.FTWC[k] = 0.1f * static_cast<float>(k + 1);
        r.FTWW[k] = 0.05f;
        r.FNVOBS[k] = obs[k];
        r.FNVMOD[k] = calc[k];
        r.FNVERR[k] = 5;
        r.INVWGT[k] = {0, 0, 1};
    }
    // An error above 1000 goes into the file as it stands.
    r.FNVERR[1] = 1005;
    r.FAROBS[0] = 45.68f;
    r.FARMOD[0] = 44.1f;
    // An apparent resistivity of 0 is written as an empty field, just like a missing one.
    r.FAROBS[1] = 0.0f;
    const std::string f = dir.file("a.obs");
    ASSERT_EQ(obs_write(cf, f, log_file::shown), 0);
    // Missing values look different by column: an observed one becomes an asterisk, while a
    // calculated one, the difference and the apparent resistivities are left empty.
    EXPECT_EQ(lines(f),
              (std::vector<std::string>{
                  "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,"
                  "TEMcalc,TEM%diff,AResObs,AResCalc",
                  "\"From KASPERO v4.00j Date:07/03/2026 Time:09:05:04\"",
                  "5,1,2,3,5,5,0.1,5.0000E-2,2.00000E+00,5,0,0,1,1.00000E+00,5.00000E+01,45.68,44.1",
                  "5,1,2,3,5,5,0.2,5.0000E-2,1.00000E+00,1005,0,0,1,2.00000E+00,-5.00000E+01,,",
                  "5,1,2,3,5,5,0.3,5.0000E-2,0.00000E+00,5,0,0,1,0.00000E+00,0.00000E+00,,",
                  "5,1,2,3,5,5,0.4,5.0000E-2,7.00000E+00,5,0,0,1,,,,",
                  "5,1,2,3,5,5,0.5,5.0000E-2,*,5,0,0,1,4.00000E+00,,,",
              }));
}

// A fixed-loop control file can hold several transmitters, but the three writers put out only the
// soundings of the one in TxStn. Stations 10 and 20 occur under both transmitters, so choosing by
// station alone would give the wrong rows.
TEST_F(ModelFiles, FixedLoopFilesHoldTheSoundingsOfOneTransmitter) {
    const std::string data =
        "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr\n"
        "10,0,0,0,10,1,0.1,0.1,5,5\n10,0,0,0,10,1,0.2,0.1,4,5\n"
        "20,0,0,0,20,1,0.1,0.1,5,5\n"
        "10,0,0,0,10,2,0.1,0.1,5,5\n"
        "20,0,0,0,20,2,0.1,0.1,5,5\n20,0,0,0,20,2,0.2,0.1,4,5\n";
    std::string f = write("fx.ivx", "&KASPERO SurveyType='Fixed-Loop', TEMUnits='nV/Am2' /\n" + data);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    // Six data rows make four soundings, because rows that differ only in their window belong to
    // the same one.
    ASSERT_EQ(cf.NTrn, 4);
    EXPECT_EQ(cf.TxStn, 2.0);  // the last row's transmitter
    for (auto& r : cf.hTrn) {
        r.NLAYER = 1;
        r.FTHK[0] = 10;
        r.FRES[0] = 100;
    }

    // Station and transmitter of the rows of each written file.
    auto pairs = [&](const std::string& name, int skip, int tx) {
        std::vector<std::string> p;
        auto l = lines(dir.file(name));
        for (std::size_t i = static_cast<std::size_t>(skip); i < l.size(); ++i) {
            std::stringstream ss(l[i]);
            std::vector<std::string> fld;
            for (std::string s; std::getline(ss, s, ',');) fld.push_back(s);
            p.push_back(fld[0] + "/" + fld[static_cast<std::size_t>(tx)]);
        }
        // Only neighbouring repeats are dropped. A sounding whose rows were split up in the file
        // would show twice and fail the comparison.
        p.erase(std::unique(p.begin(), p.end()), p.end());
        return p;
    };
    ASSERT_EQ(ivx_write(cf, dir.file("out.ivx"), log_file::shown), 0);
    ASSERT_EQ(m1d_write(cf, dir.file("out.m1d"), log_file::shown), 0);
    ASSERT_EQ(obs_write(cf, dir.file("out.obs"), log_file::shown), 0);
    const std::vector<std::string> want{"10/2", "20/2"};
    const auto ivx = lines(dir.file("out.ivx"));
    // The slash ends the settings block and one label line follows it, so the data start two lines
    // further on.
    const auto head = static_cast<int>(std::find(ivx.begin(), ivx.end(), "/") - ivx.begin()) + 2;
    EXPECT_EQ(pairs("out.ivx", head, 5), want);
    // The transmitter is the third column in a model file but the sixth in the two others, hence 2
    // here and 5 there.
    EXPECT_EQ(pairs("out.m1d", 2, 2), want);
    EXPECT_EQ(pairs("out.obs", 2, 5), want);
    // Two heading lines, then one window for station 10 and two for station 20 under transmitter
    // 2.
    EXPECT_EQ(lines(dir.file("out.obs")).size(), 2u + 3u);  // the windows of the two soundings

    // Every other survey type writes every sounding.
    cf.iSurveyType = 2;
    ASSERT_EQ(obs_write(cf, dir.file("all.obs"), log_file::shown), 0);
    // Without the choice by transmitter, all 2+1+1+2 = 6 windows follow the two heading lines.
    EXPECT_EQ(lines(dir.file("all.obs")).size(), 2u + 6u);
}

}  // namespace

// Another program's reader takes the file's own columns in its order: the
// fields of a file without a label line come in that order up to the fixed
// count, the first ones are required, and names, types and fallbacks stay
// the file's (Seen keeps its 1 for files written before it).
TEST(ModelColumns, ReaderViewKeepsTheFileColumnsInItsOrder) {
    using namespace ivx_data::files;
    const std::array<m1d_col, 4> cols{mStation, mZinv, mResInv, mSeen};
    // The first three columns may be read by position and the first two must be present. Seen, the
    // fourth, can be found by its label only.
    const column_spec::kind k = m1d_columns(cols, 3, 2);
    ASSERT_EQ(k.columns.size(), cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const column_spec::column& own = m1d_columns().columns[cols[i]];
        EXPECT_EQ(k.columns[i].name, own.name) << i;
        EXPECT_EQ(k.columns[i].type, own.type) << i;
        EXPECT_EQ(k.columns[i].fallback, own.fallback) << i;
        EXPECT_EQ(k.columns[i].fixed, i < 3 ? static_cast<int32_t>(i + 1) : 0) << i;
        EXPECT_EQ(k.columns[i].required, i < 2) << i;
    }
    EXPECT_EQ(k.match, m1d_columns().match);
    EXPECT_EQ(k.columns[3].fallback, 1.0);

    column_spec::reader rd(k);
    // No label line has come yet, so the fields go to Station, Zinv and ResInv by position, and
    // Seen takes its fallback of 1.
    ASSERT_TRUE(rd.take_line("7,-12.5,40", 1, log_file::shown));
    EXPECT_EQ(rd.r8(0, log_file::shown), 7.0);
    EXPECT_EQ(rd.r4(1, log_file::shown), -12.5f);
    EXPECT_EQ(rd.r4(2, log_file::shown), 40.0f);
    EXPECT_EQ(rd.i4(3, log_file::shown), 1);
    // The label line changes the order for the lines after it. Column numbers in the r8, r4 and i4
    // calls still follow cols, so 0 remains Station although it now stands last.
    EXPECT_FALSE(rd.take_line("Zinv,Seen,ResInv,Station", 2, log_file::shown));  // a label line, no data
    ASSERT_TRUE(rd.ready());
    ASSERT_TRUE(rd.take_line("-3,0,25,8", 3, log_file::shown));
    EXPECT_EQ(rd.r8(0, log_file::shown), 8.0);
    EXPECT_EQ(rd.r4(2, log_file::shown), 25.0f);
    // A 0 given in the file must win over the fallback of 1.
    EXPECT_EQ(rd.i4(3, log_file::shown), 0);
}
