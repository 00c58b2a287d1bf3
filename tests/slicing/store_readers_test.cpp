// The store and the four readers on fixtures: lines, columns, pixels, depths
// and logarithms, the coverage trim and the pixel shift, the default volume.

#include "common/missing_value.h"
#include "kit/kit.h"
#include "slicing_fixture.h"

namespace slicing_test {
namespace {

using namespace slicing;
using namespace slicing::zmap_data;

// These tests pass small model files, written inline or copied from the fixtures, to the store's
// readers and then check what Z holds. Most go through open(), which counts, reads, trims, shifts
// and returns a status; others call one count, read or range routine directly to see its result
// alone. Z is cleared in SetUp, and a test that wants a fresh store for a second reading assigns Z
// = {} itself. Lines, stations and pixels are numbered from 1. A scripted dialog answer must be
// queued before the call that opens the dialog.
class Store : public SlicingTest {};

// The first three letters after the dot decide, in either case: ".m1dx" still gives 1 and ".model"
// gives 2. A name without an extension gives 0, and the dot in the folder of "/x.y/line.ipm" does
// not hide the ".ipm" behind it.
TEST_F(Store, DispatchByExtension) {
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {{"a.m1d", 1},     {"b.MOD", 2},      {"c.Csv", 5},        {"d.txt", 0},
                 {"model.m1dx", 1}, {"model.model", 2}, {"noextension", 0}, {"/x.y/line.ipm", 4},
                 {"a_name_much_longer_than_thirty-two_characters.mtm", 3}};
    for (const auto& c : cases) EXPECT_EQ(data_type_of(c.name), c.type) << c.name;
}

// The good model comes first on purpose: its stations are already read when the second file fails,
// so NStn = 0 shows that one bad file empties the whole store.
TEST_F(Store, UnknownExtensionStopsWithThreeLinesAndAnEmptyStore) {
    const std::string m = fixture("layered.m1d");
    const std::string t = write("d.txt", "1 2 3 4 5\n");
    EXPECT_EQ(open({m, t}), 1);
    EXPECT_EQ(Z.NStn, 0);
    ASSERT_EQ(boxes().size(), 1u);  // the model file read well
    EXPECT_EQ(boxes().back(), "1 problem reading " + t + ":\r\rERROR: Did not recognize file-name extension of\r" + t +
                                  "\rInput files must have file-name extension *.M1D, *.MOD, *.MTM or *.IPM"
                                  "\r\rNo model is loaded.");
}

TEST_F(Store, LayeredModelsGiveDepthsLogarithmsAndTheDefaultVolume) {
    EXPECT_EQ(open({fixture("layered.m1d"), fixture("second.mod")}), 0);
    // Both files go into one store, the second after the first: stations 1 to 3 belong to the
    // .m1d, and station 4 is the single one of the .mod.
    ASSERT_EQ(Z.NLine, 2);  // the quoted label line of the .mod is a label line
    ASSERT_EQ(Z.NStn, 4);
    ASSERT_EQ(Z.NPM, 10);
    EXPECT_EQ(Z.line(1).sName, "L7");
    EXPECT_EQ(Z.line(1).iStnBeg, 1);
    EXPECT_EQ(Z.line(1).iStnEnd, 3);
    EXPECT_EQ(Z.line(2).sName, "");
    const stn_record& s2 = Z.stn(2);
    EXPECT_FLOAT_EQ(s2.fSM, 200);
    EXPECT_FLOAT_EQ(s2.fXM, 1050);
    EXPECT_FLOAT_EQ(s2.fZM, 310);
    EXPECT_EQ(s2.NPnt, 3);
    // Depths count downwards from the station's own surface, so the top pixel has depth 0 and the
    // one at 30 lies at elevation 310 - 30 = 280.
    EXPECT_FLOAT_EQ(Z.dpix(s2.iPntBeg), 0);
    EXPECT_FLOAT_EQ(Z.dpix(s2.iPntEnd), 30);
    // Pixels hold the logarithm of the resistivity, while fRSlice below holds the plain value.
    EXPECT_NEAR(Z.rpix(s2.iPntEnd), std::log10(5.0), 1e-6);
    EXPECT_FLOAT_EQ(s2.fRSlice, 50);  // linear resistivity of the top pixel until the first slice
    EXPECT_FLOAT_EQ(Z.fZMmin, 50);
    EXPECT_FLOAT_EQ(Z.fZMmax, 310);
    EXPECT_FLOAT_EQ(Z.fZDmax, 50);
    // Spacings 50, 150, sqrt(800^2 + 1000^2) = 1280.6: median (2nd) 150, r = 30.
    EXPECT_FLOAT_EQ(Z.fZDVinc, 150);
    // The default volume runs from the surface down to the greatest pixel depth, fZDmax = 50.
    EXPECT_FLOAT_EQ(Z.fZDVmin, 0);
    EXPECT_FLOAT_EQ(Z.fZDVmax, 50);
    EXPECT_EQ(Z.sRMLabel, "Res_Data");
}

TEST_F(Store, LineWithoutAColumnIsNamedByTheControlFileBeside) {
    // What the .ivx beside a table without a LINE column says (none: blank);
    // a LINE column of the table wins over it.
    struct Case {
        const char* ivx;
        const char* second;
    } cases[] = {
        {nullptr, ""},
        {"&KASPERO\nProgramVersion=\"MIRSO v1.00a\"\nLineName=\"12\"\nNumStn=3\n/\n", "12"},
        {"&KASPERO\nLine='North 3'\n/\n", "North 3"},
        {"&KASPERO\nLineName=\"12\"\nNoSuchItem=1\n/\n", "12"},
        {"no namelist here\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ivx ? c.ivx : "no .ivx");
        // Each case starts without a control file, so a name left by the case before cannot pass
        // for this one's.
        fs::remove(dir_ / "second.ivx");
        if (c.ivx) write("second.ivx", c.ivx);
        write("layered.ivx", "&KASPERO\nLineName=\"99\"\n/\n");
        ASSERT_EQ(open({fixture("layered.m1d"), fixture("second.mod")}), 0);
        ASSERT_EQ(Z.NLine, 2);
        EXPECT_EQ(Z.line(1).sName, "L7");
        EXPECT_EQ(Z.line(2).sName, c.second);
    }
    // Neither an unknown item nor a file without a namelist is worth a message to the user; the
    // name read before the unknown item stands.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Store, MedianSpacingGivesTheVolumeStep) {
    const struct {
        double s, inc;
    } cases[] = {{100, 100}, {37, 35}, {2, 2}, {150, 150}};
    // Three stations at 0, s and 2s have two equal spacings, so the median is s itself and just
    // its rounding is tested: 37 becomes 35, while 2, 100 and 150 stay as they are.
    for (const auto& c : cases) {
        std::string text = "Station,East,North,RL,ResInv\n";
        for (int i = 0; i < 3; ++i) {
            const std::string e = std::to_string(i * c.s);
            text += std::to_string(i + 1) + "," + e + ",0,10,10\n" + std::to_string(i + 1) + "," + e + ",0,0,20\n";
        }
        Z = {};
        EXPECT_EQ(open({write("spacing.m1d", text)}), 0);
        EXPECT_NEAR(Z.fZDVinc, c.inc, 1e-4) << c.s;
    }
}

// One column has no neighbour to take a spacing from. The status is 1, yet the station stays in
// the store and the volume step falls back to 1.
TEST_F(Store, SingleColumnIsUsableWithStatusOne) {
    EXPECT_EQ(open({write("one.m1d", "Station,East,North,RL,ResInv\n1,0,0,10,10\n1,0,0,0,20\n")}), 1);
    EXPECT_EQ(Z.NStn, 1);
    EXPECT_FLOAT_EQ(Z.fZDVinc, 1);
}

// Z is deliberately not cleared between the two readings, since the reuse of the larger arrays is
// what is tested. The status 1 of the second reading comes from its single station.
TEST_F(Store, SmallerSetAfterLargerKeepsCapacityAndNoOldData) {
    open({fixture("layered.m1d"), fixture("second.mod")});
    const int32_t cap = Z.MPM();
    EXPECT_EQ(open({fixture("second.mod")}), 1);
    EXPECT_EQ(Z.MPM(), cap);
    EXPECT_EQ(Z.NPM, 2);
    // The slots from 3 up to the capacity held pixels of the first set or were spare; each must
    // read as missing, or old data could show up behind the two new pixels.
    for (int32_t p = 3; p <= cap; ++p) EXPECT_FLOAT_EQ(Z.zpix(p), kMissing);
}

TEST_F(Store, M1dLayersBelowWhatTheDataSeeAreNotSliced) {
    // Models written whole with their layers below what the data see marked
    // Seen 0, and the same models cut there: the same stations and pixels.
    const std::string marked = write("marked.m1d",
                                     "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns,Seen\n"
                                     "1,1,1,0,0,100,10,0,0,0,0,50,1\n1,1,1,0,0,95,10,0,0,0,0,50,1\n"
                                     "1,1,1,0,0,80,20,0,0,0,0,2,1\n1,1,1,0,0,50,300,0,0,0,0,0.5,0\n"
                                     "2,2,2,100,0,101,15,0,0,0,0,80,1\n2,2,2,100,0,96,15,0,0,0,0,80,1\n"
                                     "2,2,2,100,0,70,900,0,0,0,0,0.9,0\n");
    const std::string cut = write("cut.m1d",
                                  "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns\n"
                                  "1,1,1,0,0,100,10,0,0,0,0,50\n1,1,1,0,0,95,10,0,0,0,0,50\n"
                                  "1,1,1,0,0,80,20,0,0,0,0,2\n"
                                  "2,2,2,100,0,101,15,0,0,0,0,80\n2,2,2,100,0,96,15,0,0,0,0,80\n");
    ASSERT_EQ(open({marked}), 0);
    // The results of the first file are copied out here because Z is cleared for the second one.
    const int32_t npm = Z.NPM, nstn = Z.NStn;
    std::vector<float> z, r;
    for (int32_t p = 1; p <= Z.NPM; ++p) {
        z.push_back(Z.zpix(p));
        r.push_back(Z.rpix(p));
    }
    Z = {};
    ASSERT_EQ(open({cut}), 0);
    // The marked file has seven layers, two of them with Seen 0, which leaves three pixels at
    // station 1 and two at station 2.
    EXPECT_EQ(Z.NPM, 5);
    EXPECT_EQ(npm, Z.NPM);
    EXPECT_EQ(nstn, Z.NStn);
    for (int32_t p = 1; p <= Z.NPM; ++p) {
        // The comparison is exact, not near: both files give the same numbers in the same text, so
        // any difference means the dropped layers had an effect. The vectors count from 0 and the
        // store from 1.
        EXPECT_EQ(z[static_cast<std::size_t>(p - 1)], Z.zpix(p)) << p;
        EXPECT_EQ(r[static_cast<std::size_t>(p - 1)], Z.rpix(p)) << p;
    }
}

TEST_F(Store, M1dRecordRules) {
    const std::string text =
        "A title line before the labels\n"  // a label line without the required labels
        "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns\n"
        "Line,Station,East,North,RL,ResInv\n"  // later label lines are ignored
        "100,1,1,500,700,90,1E-9,0,0,0,0,0\n"
        "  100,1,1,500,700,90,-5,0,0,0,0,0\n"    // inside a column: a missing node
        "100.0005,1,1,500,700,80,1E+9,0,0,0,0,0\n"
        "12\n"                                    // a surface without its position: station 12 goes
        "100.002,1,1,500,700,80,7,0,0,0,0,0\n"
        "100.004,1,1,500,700,80,*,0,0,0,0,0\n"   // a surface without a resistivity: the station goes
        "100.004,1,1,500,700,70,7,0,0,0,0,0\n";
    // The title line goes to the label dialog, which is cancelled.
    kit::script::dialog(109, {}, 1080);
    int32_t ist = 0;
    const std::string f = write("rules.m1d", text);
    // Just the count pass runs, so the figures below are what the arrays would be sized by, before
    // any trim or shift.
    m1d_count(Z, f, ist);
    EXPECT_EQ(Z.NLine, 1);
    EXPECT_EQ(Z.NStn, 2);  // 100 and 100.0005 together, 100.002 apart
    // The three pixels are 1E-9 at 90 and 1E+9 at 80 for station 100, and 7 at 80 for station
    // 100.002. Both extreme resistivities are accepted; the negative one is not.
    EXPECT_EQ(Z.NPM, 3);
    EXPECT_TRUE(box_holds("ERROR while reading data-column labels on line 1"));
    // Records are counted from the first line of the file, label lines included: title 1, labels 2
    // and 3, the first data row 4, and the -5 row 5.
    EXPECT_TRUE(box_holds("WARNING: Invalid model resistivity = -5.000E+00 on record 5\r"));
    EXPECT_TRUE(box_holds("Data record 5 will be dropped."));
    // The column map is the label line's: East in column 4, Zinv (RL) 6, ResInv 7.
    EXPECT_EQ(Z.sRMLabel, "ResInv");
}

TEST_F(Store, SeventeenColumnsKeepTheFirstSixteen) {
    std::string labels = "Station,East,North,RL,ResInv";
    std::string row = "1,0,0,10,10";
    // Label and value are added in the same step so that the columns stay matched; with the five
    // named ones this makes 17.
    for (int i = 6; i <= 17; ++i) labels += ",c" + std::to_string(i), row += ",0";
    int32_t ist = 0;
    m1d_count(Z, write("wide.m1d", labels + "\n" + row + "\n"), ist);
    EXPECT_EQ(ist, 0);
    EXPECT_EQ(Z.NPM, 1);
}

TEST_F(Store, IpmTrimsToTheDataCoverageAndShiftsToCellMidpoints) {
    const std::string f = fixture("section.ipm");
    // The copy is needed just for its place beside the model: open() is given the .ipm alone, and
    // the trim takes its station range from the .ipd.
    fixture("section.ipd");
    int32_t ist = 0;
    ipm_count(Z, f, ist);
    // The count pass knows nothing of the trim, so it reports all five stations; the store shrinks
    // later, in open().
    EXPECT_EQ(Z.NStn, 5);
    EXPECT_EQ(Z.NPM, 10);
    // STNPERDIPOLE=10.0, in a comment: 105..115 widened by 7.5 to 97.5..122.5.
    EXPECT_EQ(open({f}), 0);
    ASSERT_EQ(Z.NLine, 1);
    // Kept 99, 100, 110, 120; the pair 100-110 (100 >= 4 x 10) is a gap.
    ASSERT_EQ(Z.NStn, 2);
    // The shift puts a station halfway between two neighbours: 99.5 between 99 and 100, and 115
    // between 110 and 120. Four kept stations form three pairs, and the gap takes one away.
    EXPECT_FLOAT_EQ(Z.stn(1).fSM, 99.5f);
    EXPECT_FLOAT_EQ(Z.stn(1).fXM, 995);
    EXPECT_FLOAT_EQ(Z.stn(2).fSM, 115);
    const stn_record& s = Z.stn(2);
    EXPECT_FLOAT_EQ(Z.zpix(s.iPntBeg), 200);
    EXPECT_FLOAT_EQ(Z.zpix(s.iPntEnd), 195);
    EXPECT_NEAR(Z.rpix(s.iPntEnd), std::log10(50.0), 1e-6);
    EXPECT_FLOAT_EQ(Z.ppix(s.iPntEnd), 30);
    const std::string log = read("lumdra.log");
    (void)log;
}

TEST_F(Store, IpdStationRange) {
    const struct {
        const char* text;
        float beg, end;
    } cases[] = {
        {"/ STNPERDIPOLE=2.0,\n100 1\n200 1\n", 98.5f, 201.5f},
        {"100 1\n200 1\n", 99.25f, 200.75f},
        {"! stnperdipole = 2.0\n100 1\n200 1\n", 99.25f, 200.75f},
        {"STN RHO\n150 1\n", 149.25f, 150.75f},
    };
    // The range is widened by 0.75 of the dipole length at both ends: a length of 2 turns 100..200
    // into 98.5..201.5. Without a length it counts as 1, which gives 99.25..200.75; the "!" line
    // is not taken as one. A label line is passed over, and a single station still gets a range.
    for (const auto& c : cases) {
        float b = 0, e = 0;
        int32_t ist = 0;
        ipd_read_stnrange(Z, write("r.ipd", c.text), b, e, ist);
        EXPECT_EQ(ist, 0) << c.text;
        EXPECT_FLOAT_EQ(b, c.beg) << c.text;
        EXPECT_FLOAT_EQ(e, c.end) << c.text;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Store, MissingDataFileIsBoxedOnceThenOnlyInTheErrorFile) {
    float b = 0, e = 0;
    int32_t ist = 0;
    mtd_read_stnrange(Z, path("none.mtd"), b, e, ist);
    EXPECT_EQ(ist, 1);
    // A failed read still sets both ends, the upper one to 1.0E32, instead of leaving the zeros
    // they came in with.
    EXPECT_FLOAT_EQ(b, missing_value::FMISSING);
    EXPECT_FLOAT_EQ(e, 1.0E32f);
    // A different file is missing this time, so the single box shows that the message is held back
    // per run and not per file name.
    mtd_read_stnrange(Z, path("none2.mtd"), b, e, ist);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("will not trim model section to fit data coverage."), std::string::npos);
}

TEST_F(Store, MtdRangeAndCommentColumns) {
    float b = 0, e = 0;
    int32_t ist = 0;
    // The "1 !x" row does not count, or the low end would be 1, while "100 ! note", with its mark
    // further right, does. The rows need not be in order: the largest station comes first.
    mtd_read_stnrange(Z, write("a.mtd", "300 1\n1 !x\n100 ! note\n200 1\n"), b, e, ist);
    EXPECT_EQ(ist, 0);
    EXPECT_FLOAT_EQ(b, 100);
    EXPECT_FLOAT_EQ(e, 300);
    EXPECT_NE(read("lumdra.log").find("a.mtd stations = 100.0 to 300.0"), std::string::npos);
}

TEST_F(Store, PixelShift) {
    // Stations 0, 10, 20, 30 at easting = station; pixels 100, 90, 80 of a, b, c.
    auto build = [this](std::vector<float> stations) {
        Z = {};
        // No count pass runs here, so the sizes it would leave are set by hand before
        // zmap_allocate makes room by them.
        Z.NLine = 1, Z.NStn = static_cast<int32_t>(stations.size()), Z.NPM = 3 * Z.NStn;
        int32_t ist = 0;
        Z.zmap_allocate(ist);
        Z.append_line("L", "t");
        for (float s : stations) {
            Z.append_station(s, s, 0, 100, "t");
            Z.append_pixel(100, 1, 10, "t");
            Z.append_pixel(90, 2, 20, "t");
            Z.append_pixel(80, 3, 30, "t");
        }
    };
    build({0, 10, 20, 30});
    int32_t ist = 0;
    shift_pixel_xyz(Z, 1, 1, ist);
    EXPECT_EQ(ist, 0);
    // Four stations have three midpoints, 5, 15 and 25, so the line loses one station.
    EXPECT_EQ(Z.line(1).NStn, 3);
    EXPECT_FLOAT_EQ(Z.stn(1).fXM, 5);
    EXPECT_FLOAT_EQ(Z.stn(3).fXM, 25);
    const stn_record& s = Z.stn(1);
    EXPECT_FLOAT_EQ(Z.zpix(s.iPntBeg), 100);
    // The top pixel stays at the surface and the lower ones move to the middle between two old
    // ones: (100 + 90) / 2 = 95 and (90 + 80) / 2 = 85.
    EXPECT_FLOAT_EQ(Z.zpix(s.iPntBeg + 1), 95);
    EXPECT_FLOAT_EQ(Z.zpix(s.iPntBeg + 2), 85);
    // A shifted pixel takes the value of the old pixel above it: 95 carries the 1 from 100, and 85
    // the 2 from 90.
    EXPECT_FLOAT_EQ(Z.rpix(s.iPntBeg + 1), 1);
    EXPECT_FLOAT_EQ(Z.rpix(s.iPntBeg + 2), 2);

    // The step from 20 to 100 is eight times the usual 10 and counts as a gap, so no station
    // appears at 60: four pairs give three midpoints.
    build({0, 10, 20, 100, 110});
    shift_pixel_xyz(Z, 1, 1, ist);
    ASSERT_EQ(Z.line(1).NStn, 3);
    EXPECT_FLOAT_EQ(Z.stn(1).fXM, 5);
    EXPECT_FLOAT_EQ(Z.stn(2).fXM, 15);
    EXPECT_FLOAT_EQ(Z.stn(3).fXM, 105);

    shift_pixel_xyz(Z, 2, 2, ist);
    EXPECT_EQ(ist, 1);
}

TEST_F(Store, MtmReadsTheVindoHeaderTrimsAndShifts) {
    const std::string f = fixture("grid.mtm");
    fixture("grid.mtd");
    int32_t ist = 0;
    mtm_count(Z, f, ist);
    EXPECT_EQ(ist, 0);
    EXPECT_EQ(Z.NStn, 5);
    EXPECT_EQ(Z.NPM, 10);
    // Coverage 10..20 widened by StnPerDipole 10: stations 0 to 30 kept.
    EXPECT_EQ(open({f}), 0);
    ASSERT_EQ(Z.NLine, 1);
    EXPECT_EQ(Z.line(1).sName, "G5");
    // Of five stations, 0, 10, 20 and 30 survive the trim, and the shift turns these four into the
    // midpoints 5, 15 and 25.
    ASSERT_EQ(Z.NStn, 3);
    EXPECT_FLOAT_EQ(Z.stn(1).fSM, 5);
    EXPECT_FLOAT_EQ(Z.stn(3).fSM, 25);
    EXPECT_NEAR(Z.rpix(Z.stn(2).iPntEnd), std::log10(20.0), 1e-6);
}

// The search for the block runs to the end of the file, so the data row is used up by it and no
// pixel is counted.
TEST_F(Store, MtmWithoutVindoBlockAddsNothing) {
    int32_t ist = 0;
    mtm_count(Z, write("bad.mtm", "0 0 0 100 0 0 0 0 10\n"), ist);
    EXPECT_EQ(ist, 1);
    EXPECT_EQ(Z.NPM, 0);
    EXPECT_TRUE(box_holds("Unexpected end of file in bad.mtm\rPossible error in namelist block delimiters."));
}

TEST_F(Store, CsvAliasesSkipWindowAndGrouping) {
    EXPECT_EQ(open({fixture("model.csv")}), 0);
    ASSERT_EQ(Z.NLine, 2);
    ASSERT_EQ(Z.NStn, 3);
    EXPECT_EQ(Z.NPM, 4);
    EXPECT_EQ(Z.stn(1).NPnt, 2);  // 100.0000 and 100.0009 in one column; skip 1 dropped
    EXPECT_EQ(Z.stn(2).NPnt, 1);  // skip 3 dropped
    EXPECT_EQ(Z.line(2).sName, "B");
    EXPECT_FLOAT_EQ(Z.ppix(Z.stn(1).iPntEnd), 3);
    EXPECT_EQ(Z.sRMLabel, "RESINV");
    EXPECT_EQ(Z.sPMLabel, "IPINV");
    EXPECT_EQ(Z.sSkipLabel, "SKIP");
    // No dialog may open: the alias names in the label line must be enough to settle the columns.
    EXPECT_TRUE(kit::script::records_of("dialog").empty());
}

TEST_F(Store, CsvWithIpBeforeResistivityAndWithoutResistivity) {
    // Both rows share one X and Y, so there is a single column and the status is 1 although the
    // data are usable.
    EXPECT_EQ(open({write("ip.csv", "X,Y,Z,IPINV,RESINV\n0,0,10,5,100\n0,0,0,6,200\n")}), 1);
    EXPECT_FLOAT_EQ(Z.rpix(1), std::log10(5.0f));  // the first value column is variable 6
    Z = {};
    open({write("nores.csv", "X,Y,Z\n0,0,10\n0,0,0\n")});
    EXPECT_FLOAT_EQ(Z.rpix(1), kMissing);  // missing, not log10(0)
}

// "ELEVATION" does not settle the Z column, so the label dialog opens. Cancelling it ends the run
// for a .csv, which shows here as the exception run_ended; the .m1d count above goes on to the
// next label line instead.
TEST_F(Store, CsvLabelDialogCancelledEndsTheProgram) {
    kit::script::dialog(109, {}, 1080);
    EXPECT_THROW(open({write("noz.csv", "X,Y,ELEVATION,RES\n0,0,10,5\n")}), run_ended);
}

TEST_F(Store, ReadPassThatFindsMoreThanCountedStopsAtTheCapacity) {
    const std::string f = write("grow.m1d", "Station,East,North,RL,ResInv\n1,0,0,10,10\n1,0,0,0,20\n");
    int32_t ist = 0;
    m1d_count(Z, f, ist);
    Z.zmap_allocate(ist);
    // The file grows between the two passes, so the arrays have room for one station and two
    // pixels while the file now holds twice that. The read must stop there and keep station 1
    // whole.
    write("grow.m1d", "Station,East,North,RL,ResInv\n1,0,0,10,10\n1,0,0,0,20\n2,5,0,10,10\n2,5,0,0,1\n");
    m1d_read(Z, f, ist);
    EXPECT_EQ(Z.NStn, 1);
    EXPECT_EQ(Z.NPM, 2);
    EXPECT_EQ(Z.stn(1).iPntEnd, 2);
    // The reading reports it in the file's box.
    EXPECT_TRUE(Z.bOverflow);
    EXPECT_EQ(Z.sOverflow, "grow.m1d");
}

}  // namespace
}  // namespace slicing_test

namespace slicing_test {
namespace {

using namespace slicing;
using namespace slicing::zmap_data;

// Row checks made on the count passes alone, so that neither trim nor shift changes the number of
// pixels.
class Rows : public SlicingTest {};

TEST_F(Rows, IpmChecksResistivityAndIp) {
    std::string text = "Station,East,North,Elev,ResInv,IPInv\n";
    text += "1,0,0,10,100,0\n";       // kept: IP 0
    text += "1,0,0,5,100,3141\n";     // kept: IP 3141
    text += "1,0,0,0,100,-2.5\n";     // record 4: dropped
    text += "1,0,0,-5,100,3141.5\n";  // dropped
    text += "1,0,0,-9,0,10\n";        // dropped: resistivity 0
    int32_t ist = 0;
    ipm_count(Z, write("ip.ipm", text), ist);
    // An IP of exactly 0 or 3141 is still accepted; -2.5 and 3141.5 fall outside, and a
    // resistivity of 0 has no logarithm, so two of five rows remain.
    EXPECT_EQ(Z.NPM, 2);
    EXPECT_TRUE(box_holds(" WARNING: Invalid IP = -2.5 on record 4\r"));
    EXPECT_TRUE(box_holds("WARNING: Invalid model resistivity =  0.000E+00 on record 6"));
    EXPECT_EQ(Z.sPMLabel, "IPInv");
}

TEST_F(Rows, MtmLabelLineThatCannotBeSettledEndsTheFile) {
    const std::string text =
        "&VINDO\n LineName='X'\n/\n"
        "0 0 0 100 0 0 0 0 10\n"
        "Title of the grid\n"  // a label line without the required labels
        "10 10 0 100 0 0 0 0 10\n";
    kit::script::dialog(109, {}, 1080);
    int32_t ist = 0;
    mtm_count(Z, write("t.mtm", text), ist);
    EXPECT_NE(ist, 0);
    EXPECT_EQ(Z.NPM, 1);
    EXPECT_TRUE(box_holds("ERROR while reading data-column labels on line 5"));
}

}  // namespace
}  // namespace slicing_test
