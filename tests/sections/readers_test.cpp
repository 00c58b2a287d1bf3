// Every model file kind into the section data model: columns, pixels,
// offsets, distances along the line, posts and the title-block texts their
// headers give; malformed files get their messages and leave no model.
#include <cmath>

#include "kit/kit.h"
#include "sections/m1d_file.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/ipm_file.h"
#include "sections/pantero.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections;
using namespace mod_data;

// Fixture for the model readers. The member mod_data is a reference to the one in S, so each
// expectation sees what the last read left there. Inside the class the name hides the namespace,
// which is why its type is written from the global scope.
class Readers : public SectionTest {
protected:
    ::mod_data::data& mod_data = S.mod_data;
    // Puts a sample file into the test's own folder, under its own name or the one given in as,
    // and returns the new path. The name matters because the loader looks for a header or station
    // file beside the model by its stem: renaming a model without its companion makes a model with
    // no header.
    std::string copy(const std::string& name, const std::string& as = {}) {
        const std::string to = path(as.empty() ? name : as);
        fs::copy_file(data(name), to, fs::copy_options::overwrite_existing);
        return to;
    }
    // Runs the whole load, model and companion files together, where other tests call a single
    // reader. The status starts at -1, so a loader that leaves it unset matches neither 0 nor 1. A
    // failed ASSERT_EQ returns from this helper alone and the calling test runs on.
    void load(const std::string& file, int32_t want_status = 0) {
        int32_t st = -1;
        get_model_data(S, file, st, log_file::shown, log_file::shown);
        ASSERT_EQ(st, want_status) << file;
    }
};

TEST_F(Readers, M1dColumnsPixelsAndOffsets) {
    // The quoted second line and the empty line are passed over. Station 12345.5004 differs from
    // 12345.5 by 0.0004 and still belongs to the first column, which therefore has three rows,
    // while the columns after it have two and one.
    const std::string f = write("a.m1d",
                                "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns\n"
                                "\"From BRAXENOL\n"
                                "12345.5,0,1,250.25,-12345,100,10,0,0,0,0,7\n"
                                "12345.5,0,1,250.25,-12345,90,20,0,0,0,0,7\n"
                                "12345.5004,0,1,250.25,-12345,80,30,0,0,0,0,7\n"
                                "\n"
                                "12445.5,0,1,350.25,-12345,101,40,0,0,0,0,7\n"
                                "12445.5,0,1,350.25,-12345,91,50,0,0,0,0,7\n"
                                "12545.5,0,1,450.25,-12345,100,60,0,0,0,0,7\n");
    int32_t st = -1;
    m1d_file::m1d_read(S, f, st, log_file::shown);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(mod_data.NM, 3);
    EXPECT_EQ(mod_data.NPM, 3);
    EXPECT_EQ(mod_data.NPXL, 6);
    // Large coordinates are stored less a round offset: station 12345.5 becomes 10000 and 2345.5,
    // north -12345 becomes -10000 and -2345, and east 250.25 needs none. Whoever reads FSM or FYM
    // must add the offset back to get the file's value.
    EXPECT_EQ(mod_data.ISTNOFFSET, 10000);
    EXPECT_EQ(mod_data.IXOFFSET, 0);
    EXPECT_EQ(mod_data.IYOFFSET, -10000);
    EXPECT_FLOAT_EQ(mod_data.FSM[0], 2345.5f);
    EXPECT_FLOAT_EQ(mod_data.FYM[0], -2345.0f);
    EXPECT_FLOAT_EQ(mod_data.FZM[1], 101.0f);
    // Pixel numbers in IJBEG and IJEND count from 1 and include both ends. The first column takes
    // pixels 1 to 3, so the second, with two rows, runs from 4 to 5. Subtract 1 before indexing
    // the pixel arrays.
    EXPECT_EQ(mod_data.IJBEG[1], 4);
    EXPECT_EQ(mod_data.IJEND[1], 5);
    EXPECT_EQ(mod_data.NYP[0], 3);
    EXPECT_EQ(mod_data.NYP[2], 1);
    // These are fixed fills, not values from the file: the Rsns column holds 7 in each row, yet
    // both FRSM and FPSM hold 100.
    for (int k = 0; k < mod_data.NPXL; ++k) {
        EXPECT_EQ(mod_data.FPPM[static_cast<std::size_t>(k)], 0.0f);
        EXPECT_EQ(mod_data.FRSM[static_cast<std::size_t>(k)], 100.0f);
        EXPECT_EQ(mod_data.FPSM[static_cast<std::size_t>(k)], 100.0f);
    }
    EXPECT_EQ(mod_data.NPSTN, 3);
    // The empty line opened no column.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Readers, M1dLayersBelowWhatTheDataSeeAreNotDrawn) {
    // The same models written whole, their layers below the deepest one the
    // data see marked Seen 0, and written cut there (as before the column):
    // the same columns and pixels.
    const std::string labels = "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns";
    // Of the eight rows, three in the first column and two in the second are marked 1, which gives
    // the five pixels expected below. The Rsns values play no part in the check: the cut file
    // repeats those of the rows that stay.
    const std::string marked = write("marked.m1d", labels + ",Seen\n"
                                     "1,1,1,0,0,100,10,0,0,0,0,50,1\n1,1,1,0,0,95,10,0,0,0,0,50,1\n"
                                     "1,1,1,0,0,80,20,0,0,0,0,2,1\n1,1,1,0,0,50,300,0,0,0,0,0.5,0\n"
                                     "1,1,1,0,0,0,7,0,0,0,0,0.1,0\n"
                                     "2,2,2,10,0,101,15,0,0,0,0,80,1\n2,2,2,10,0,96,15,0,0,0,0,80,1\n"
                                     "2,2,2,10,0,70,900,0,0,0,0,0.9,0\n");
    const std::string cut = write("cut.m1d", labels + "\n"
                                  "1,1,1,0,0,100,10,0,0,0,0,50\n1,1,1,0,0,95,10,0,0,0,0,50\n"
                                  "1,1,1,0,0,80,20,0,0,0,0,2\n"
                                  "2,2,2,10,0,101,15,0,0,0,0,80\n2,2,2,10,0,96,15,0,0,0,0,80\n");
    int32_t st = -1;
    m1d_file::m1d_read(S, marked, st, log_file::shown);
    ASSERT_EQ(st, 0);
    // The second read writes into the same S, so the first result has to be copied out before it.
    // The comparison then covers the whole arrays, including their sizes, and not just the first
    // NPXL entries.
    const auto z = mod_data.FZPM, r = mod_data.FRPM;
    const auto n = mod_data.NYP;
    const int32_t npxl = mod_data.NPXL, nm = mod_data.NM;
    m1d_file::m1d_read(S, cut, st, log_file::shown);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(mod_data.NPXL, 5);
    EXPECT_EQ(npxl, mod_data.NPXL);
    EXPECT_EQ(nm, mod_data.NM);
    EXPECT_EQ(n, mod_data.NYP);
    EXPECT_EQ(z, mod_data.FZPM);
    EXPECT_EQ(r, mod_data.FRPM);
}

TEST_F(Readers, M1dLabelsAndDefaultOrder) {
    int32_t st = -1;
    // With no label line the columns are taken as station, east, north, elevation and resistivity,
    // so the third row's 30 lands in FRPM[2].
    m1d_file::m1d_read(S, write("b.mod", "1 5 6 100 10\n1 5 6 90 20\n2 7 6 100 30\n"), st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(mod_data.NM, 2);
    EXPECT_FLOAT_EQ(mod_data.FRPM[2], 30.0f);
    // Stn is not accepted for Station, though Easting and Northing are, as the next file but one
    // shows in capitals. The good model read just before must be gone after the failure, hence the
    // check that NPXL is 0.
    m1d_file::m1d_read(S, write("c.m1d", "Stn Easting Northing Zinv ResInv\n1 5 6 100 10\n2 7 6 100 30\n"), st, log_file::shown);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("ERROR: Missing expected column labels in line 1"));
    EXPECT_EQ(mod_data.NPXL, 0);
    // Labels are matched whatever their case, and they set the column order: here elevation comes
    // first and station third, so the second row gives station 2 and elevation 90.
    m1d_file::m1d_read(S, write("d.m1d", "ZINV RESINV STATION EASTING NORTHING\n100 10 1 5 6\n90 20 2 7 6\n"), st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(mod_data.FSM[1], 2.0f);
    EXPECT_FLOAT_EQ(mod_data.FZPM[1], 90.0f);
    // The labels are fine here, but a single sounding is not enough for a section. Both counts
    // must drop to 0, or the model of the file before would still be drawn.
    m1d_file::m1d_read(S, write("e.m1d", "Station East North Zinv ResInv\n1 5 6 100 10\n"), st, log_file::shown);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(mod_data.NPM, 0);
    EXPECT_EQ(mod_data.NPXL, 0);
}

TEST_F(Readers, BraxenolExampleLoads) {
    const std::string f = copy("line10_fixedloop.m1d");
    // The .ivx beside the model is what makes IMODHDR 2; the same model copied without it gives 1.
    // The header also supplies the transmitter, receiver and inversion rows that update_tb_text
    // writes further down.
    copy("line10_fixedloop.ivx");
    load(f);
    EXPECT_EQ(S.cnt_data.IMODHDR, 2);
    EXPECT_EQ(mod_data.NM, 3);
    EXPECT_GT(mod_data.NPXL, 30);
    EXPECT_FLOAT_EQ(S.plt_limits.FAZIMUTH, 90.0f);
    EXPECT_FLOAT_EQ(mod_data.FSM[0] + mod_data.ISTNOFFSET, 4950.0f);
    // Along the line, counted from the first station.
    EXPECT_FLOAT_EQ(mod_data.FHM[0], 4950.0f);
    EXPECT_FLOAT_EQ(mod_data.FHM[2], 5050.0f);
    EXPECT_FLOAT_EQ(S.plt_limits.FSTNDELTA, 50.0f);
    EXPECT_FLOAT_EQ(S.plt_limits.FHDELTA, 50.0f);
    EXPECT_EQ(mod_data.NPSTN, 3);
    EXPECT_FLOAT_EQ(mod_data.FXPSTN[1], 5000.0f);
    EXPECT_FLOAT_EQ(mod_data.FYPSTN[1], 250.0f);
    update_tb_text(S, f);
    EXPECT_EQ(S.plt_text.STBTITLE[3], "1D Smooth-Model Inversion");
    EXPECT_EQ(S.plt_text.STBTITLE[4], "Fixed-Loop TEM dB/dt Data");
    EXPECT_EQ(S.plt_text.STBGLOSS[1], "Length = 200 by 200 m");
    EXPECT_EQ(S.plt_text.STBGLOSS[2], "Ramp Time = 20 usec");
    EXPECT_EQ(S.plt_text.STBGLOSS[3], "Repetition Rate = 25 hertz");
    EXPECT_EQ(S.plt_text.STBGLOSS[6], "Effective Area = 0.10E+3 m^2");
    EXPECT_EQ(S.plt_text.STBGLOSS[8], "Inversion Control Parameters:");
    EXPECT_EQ(S.plt_text.STBGLOSS[9], "dpW=1, dzW=1");
    EXPECT_EQ(S.plt_text.NTBGLOSS, 10);
    EXPECT_EQ(S.plt_text.STBTEXT[2], "17/12/2026");
    EXPECT_EQ(S.plt_text.STBTEXT[3], "1:10000");
    EXPECT_EQ(S.plt_text.STBTEXT[5], "line10_fixedloop.m1d");
    EXPECT_EQ(S.plt_text.STBLABEL[5], "REF:");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Readers, TitleSaysWhichInversionTheModelsComeFrom) {
    // Layered earths are written as steps: each layer's top and bottom row
    // with its value, the next layer a hair below; the engine's smooth
    // models have one row per layer middle.
    const std::string layered = "Station,East,North,Zinv,ResInv\n"
                                "100,5000,10000,250,100\n100,5000,10000,169.995,100\n"
                                "100,5000,10000,170,10\n100,5000,10000,49.995,10\n"
                                "100,5000,10000,50,30\n100,5000,10000,-300,30\n"
                                "200,5100,10000,250,90\n200,5100,10000,179.995,90\n"
                                "200,5100,10000,180,12\n200,5100,10000,-200,12\n";
    const std::string smooth = "Station,East,North,Zinv,ResInv\n"
                               "100,5000,10000,250,100\n100,5000,10000,240,100\n100,5000,10000,220,40\n"
                               "100,5000,10000,190,10\n200,5100,10000,250,90\n200,5100,10000,240,90\n"
                               "200,5100,10000,220,35\n200,5100,10000,190,12\n";
    // A row of a pair that does not repeat its value, and pairs far apart.
    std::string unpaired = layered, apart = layered;
    // Each variant breaks one pair and must turn the whole model back to smooth. In the first, the
    // top layer's rows read 100 and 101 instead of 100 twice. In the second, the step between
    // 169.995 and the next layer's row grows from 0.005 to 9.995. The replaced lengths, 11 and 7,
    // match the texts searched for.
    unpaired.replace(unpaired.find("169.995,100"), 11, "169.995,101");
    apart.replace(apart.find("170,10\n"), 7, "160,10\n");
    struct Case {
        const char* what;
        const std::string& rows;
        const char* title;
    } cases[] = {{"layered", layered, "1D Layered-Model Inversion"},
                 {"smooth", smooth, "1D Smooth-Model Inversion"},
                 {"unpaired", unpaired, "1D Smooth-Model Inversion"},
                 {"apart", apart, "1D Smooth-Model Inversion"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // update_tb_text leaves rows that already hold text alone, so without this reset the title
        // of the case before would stay and be compared with this one's.
        plt_text::reset(S);
        const std::string f = write(std::string(c.what) + ".m1d", c.rows);
        write(std::string(c.what) + ".ivx", "&KASPERO\nSurveyType='In-Loop'\n/\n");
        load(f);
        update_tb_text(S, f);
        EXPECT_EQ(S.plt_text.STBTITLE[3], c.title);
        EXPECT_EQ(S.plt_text.STBTITLE[4], "In-Loop TEM dB/dt Data");
    }
}

TEST_F(Readers, M1dWithoutHeaderFillsNoSurveyLines) {
    // Copied under a new name and without its .ivx, the model has no header, so the survey rows
    // stay blank. The titles are then put together from the job and line names set below, as in
    // \"Survey 12 Line L100\".
    const std::string f = copy("line10_fixedloop.m1d", "alone.m1d");
    load(f);
    EXPECT_EQ(S.cnt_data.IMODHDR, 1);
    S.plt_text.SJOBNAME = "Survey 12";
    S.plt_text.SLINENAME = "L100";
    S.plt_text.SJOBNUMBER = "J-7";
    S.plt_text.SJOBFOR = "Mine Co";
    S.plt_text.SJOBBY = "";
    S.plt_text.STBGLOSS[8] = "set by the user";
    update_tb_text(S, f);
    EXPECT_EQ(S.plt_text.SLNTITLE[0], "Survey 12");
    EXPECT_EQ(S.plt_text.SLNTITLE[1], "Line L100");
    EXPECT_EQ(S.plt_text.STBTITLE[0], "Mine Co");
    EXPECT_EQ(S.plt_text.STBTITLE[1], "Survey 12 Line L100");
    EXPECT_EQ(S.plt_text.STBTEXT[0], "Kelto");
    EXPECT_EQ(S.plt_text.STBTEXT[1], "Kelto");
    EXPECT_EQ(S.plt_text.STBTEXT[4], "Job J-7");
    EXPECT_EQ(S.plt_text.STBTITLE[4], " ");
    EXPECT_EQ(S.plt_text.NTBTITLE, 3);
    // NTBGLOSS is the position of the last row in use, not a count of filled rows: the user's text
    // stands in row 9 while row 1 is blank. A blank row holds one space rather than an empty
    // string.
    EXPECT_EQ(S.plt_text.NTBGLOSS, 9);
    EXPECT_EQ(S.plt_text.STBGLOSS[0], " ");
}

TEST_F(Readers, IvxSurveyTypesAndOlderNames) {
    const std::string f = copy("line10_fixedloop.m1d", "il.m1d");
    // The header is found with its extension in capitals, and the group name and survey type are
    // matched in lower case. RepRate=32 gives the repetition rate, although TxFreq=1 follows it.
    write("il.IVX", "&kaspero\n SurveyType='in-loop', RepRate=32, TxFreq=1, XTxCenter=5000.5, YTxCenter=10000\n"
                    " LengthUnits='ft', Header(2)='second'\n/\n");
    // A row the user has filled keeps its text but still takes up its place: the repetition rate
    // comes after it at index 4 and does not move up.
    S.plt_text.STBGLOSS[3] = "kept";
    load(f);
    EXPECT_EQ(S.cnt_data.IMODHDR, 2);
    update_tb_text(S, f);
    EXPECT_EQ(S.plt_limits.ILENGTHUNIT, 2);
    EXPECT_EQ(S.plt_text.STBTITLE[4], "In-Loop TEM dB/dt Data");
    // In-loop: the loops lie at the soundings, wherever the group's fixed-loop
    // centre says.
    EXPECT_EQ(S.plt_text.STBGLOSS[2], "Centered on 4950 to 5050E, 10000N");
    EXPECT_EQ(S.plt_text.STBGLOSS[3], "kept");
    EXPECT_EQ(S.plt_text.STBGLOSS[4], "Repetition Rate = 32 hertz");
    EXPECT_EQ(S.plt_text.STBGLOSS[6], "Effective Area = 0.10E+5 m^2");
    // Moving-loop: each loop lies the receiver's offset away from its sounding.
    write("il.IVX", "&KASPERO\n SurveyType='Moving-Loop', XRxOffset=100, YRxOffset=-20\n/\n");
    // Only the header file has changed, and no new load is made: update_tb_text reads it again on
    // each call. The centre is the sounding less the receiver's offset, so 4950 to 5050 less 100
    // gives 4850 to 4950, and 10000 less -20 gives 10020.
    plt_text::reset(S);
    update_tb_text(S, f);
    EXPECT_EQ(S.plt_text.STBGLOSS[2], "Centered on 4850 to 4950E, 10020N");
    // A name the group does not have fails the read at its line.
    write("il.IVX", "&KASPERO\n SurveyType='Fixed-Loop'\n Bogus=1\n TxRamp=7\n/\n");
    // What stands before the unknown name still counts, so the title is the fixed-loop one.
    // TxRamp=7 comes after it and is not read, which leaves the ramp time at 50.
    plt_text::reset(S);
    update_tb_text(S, f);
    EXPECT_TRUE(box_holds("ERROR reading il.m1d line:\r Bogus=1"));
    EXPECT_EQ(S.plt_text.STBTITLE[4], "Fixed-Loop TEM dB/dt Data");
    EXPECT_EQ(S.plt_text.STBGLOSS[2], "Ramp Time = 50 usec");
}

TEST_F(Readers, MvxHeaderDescribesTheCsamtSurvey) {
    const std::string f = copy("line10_fixedloop.m1d", "cs.m1d");
    // Values come in pairs, one for each of two transmitters or receiver directions. The soundings
    // lie along 10000N, so the distances are 10000 - 9543.3 = 456.7, shown as 457, and 10056.78 -
    // 10000 = 56.78, shown as 56.8. An azimuth past 90 is turned to the south quadrant: 135
    // becomes S45E.
    write("cs.mvx", "&MORVEX\n SurveyType='Tensor', TxType='Loop', LengthUnits='ft'\n TxLength=1500,800\n"
                    " TxAzimuth=90,0\n TxGridE=4950,5000, TxGridN=9543.3,10056.78\n RxLength=50,25\n"
                    " RxAzimuth=45, 135\n dpWeight=1, dxWeight=0.5, dzWeight=2\n/\n");
    load(f);
    update_tb_text(S, f);
    EXPECT_EQ(S.plt_limits.ILENGTHUNIT, 2);
    EXPECT_EQ(S.plt_text.STBTITLE[4], "Tensor CSAMT Data");
    EXPECT_EQ(S.plt_text.STBGLOSS[0], "Loop Transmitter Data:");
    EXPECT_EQ(S.plt_text.STBGLOSS[1], "Size = 1500 & 800 ft");
    EXPECT_EQ(S.plt_text.STBGLOSS[2], "Orient. = N90E & N00E");
    EXPECT_EQ(S.plt_text.STBGLOSS[3], "Center at 4950E,9543.3N & 5000E,10056.8N");
    EXPECT_EQ(S.plt_text.STBGLOSS[4], "Distance = 457 & 56.8 ft");
    EXPECT_EQ(S.plt_text.STBGLOSS[6], "Length = 50 & 25 ft");
    EXPECT_EQ(S.plt_text.STBGLOSS[7], "Orient. = N45E & S45E");
    EXPECT_EQ(S.plt_text.STBGLOSS[8], "Inversion control parameters:");
    EXPECT_EQ(S.plt_text.STBGLOSS[9], "dpW=1, dxW=0.5, dzW=2");
}

TEST_F(Readers, MtmColumnsOfManyNodes) {
    // Two node columns of 200 nodes each: every node is read, none passed over.
    std::string t = "header\n/\n";
    for (int s : {100, 200})
        for (int k = 0; k < 200; ++k) t += std::to_string(s) + ",0,0," + std::to_string(-k) + ",0,0,0,0,10\n";
    int32_t st = -1;
    // The line holding a slash ends the header, and nodes start after it. Cells lie between node
    // columns, so two columns of nodes give one column of cells, and that column has as many cells
    // as a node column has nodes.
    mtm_file::mtm_read(S, write("deep.mtm", t), st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(mod_data.NM, 2);
    EXPECT_EQ(mod_data.NPM, 1);
    EXPECT_EQ(mod_data.NPXL, 200);
    EXPECT_FLOAT_EQ(mod_data.FZPM[199], -198.5f);  // the last cell, between the last two nodes
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Readers, MtmGridIntoCells) {
    const std::string f = copy("grid3x4.mtm");
    copy("grid3x4.mtd");
    load(f);
    EXPECT_EQ(mod_data.NM, 3);
    EXPECT_EQ(mod_data.NPM, 2);
    EXPECT_EQ(mod_data.NPXL, 8);
    EXPECT_EQ(mod_data.IYOFFSET, 10000);
    EXPECT_FLOAT_EQ(mod_data.FSPM[0], 150.0f);
    // Cells are stored column by column, each from the top down: the first four belong to the
    // column centred on station 150, the next four to the one at 250. FCNTA equals the resistivity
    // because that is what is contoured here.
    const float z[] = {255, 230, 155, 55, 265, 240, 165, 65};
    const float r[] = {100, 100, 200, 300, 110, 110, 210, 310};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(mod_data.FZPM[k], z[k]) << k;
        EXPECT_FLOAT_EQ(mod_data.FRPM[k], r[k]) << k;
        EXPECT_FLOAT_EQ(mod_data.FCNTA[k], r[k]) << k;
    }
    EXPECT_EQ(mod_data.NPSTN, 3);
    EXPECT_FLOAT_EQ(mod_data.FSPSTN[0], 100.0f);
    EXPECT_FLOAT_EQ(mod_data.FSPSTN[2], 300.0f);
    EXPECT_EQ(S.cnt_data.IMODHDR, 4);
    // Along the line from the first node column's station: 100 per 100 east.
    EXPECT_FLOAT_EQ(mod_data.FHM[0], 100.0f);
    EXPECT_FLOAT_EQ(mod_data.FHM[2], 300.0f);
    EXPECT_FLOAT_EQ(mod_data.FHPM[0], 150.0f);
    EXPECT_FLOAT_EQ(mod_data.FHPM[1], 250.0f);
    EXPECT_FLOAT_EQ(mod_data.FXPSTN[1], 200.0f);
    EXPECT_FLOAT_EQ(S.plt_limits.FAZIMUTH, 90.0f);
    update_tb_text(S, f);
    const std::vector<std::string> gloss = {"Bipole Transmitter Data:",
                                            "Length = 2000 m",
                                            "Orient. = N90E",
                                            "Center at 5000E,9000N",
                                            "Distance = 1000 m",
                                            "Receiver Data:",
                                            "Length = 50 m",
                                            "Orient. = N90E",
                                            "Inversion control parameters:",
                                            "ResSmth=0.5, dpW=0.1, dxW=1, dzW=1",
                                            "VINDO v2.1"};
    for (std::size_t i = 0; i < gloss.size(); ++i) EXPECT_EQ(S.plt_text.STBGLOSS[i], gloss[i]) << i;
    EXPECT_EQ(S.plt_text.STBTITLE[3], "2D Smooth-Model Inversion");
    EXPECT_EQ(S.plt_text.STBTITLE[4], "Scalar Far-field CSAMT Data");
    EXPECT_FLOAT_EQ(S.cnt_data.FCRMIN, 0.0f);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Readers, MtmWithoutVindoBlockUsesDefaults) {
    // The reader is called directly because this file has no .mtd beside it, and a full load would
    // stop at that.
    const std::string f = write("n.mtm", "header line\n/\n100,0,0,10,0,0,0,0,10\n200,0,0,10,0,0,0,0,10\n");
    int32_t st = 0;
    mtm_file::mtm_read(S, f, st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(mod_data.NPM, 1);
    // Set by hand since mtm_read ran alone; in the tests that go through load it is already set.
    // The value 4 sends update_tb_text to the model file's own header, where it meets the end of
    // the file and falls back on defaults.
    S.cnt_data.IMODHDR = 4;
    update_tb_text(S, f);
    EXPECT_TRUE(box_holds("Unexpected end of file in n.mtm"));
    EXPECT_EQ(S.plt_text.STBTITLE[4], "Tensor AMT Data");
    EXPECT_EQ(S.plt_text.STBGLOSS[4], "Natural Source Data");
    EXPECT_EQ(S.plt_text.STBGLOSS[6], "Length = 50 & 50 m");
}

TEST_F(Readers, IpmMeshWithinTheDataRange) {
    for (const bool ip : {false, true}) {
        kit::script::reset();
        // Both passes load the same mesh, so settings and title rows of the resistivity pass must
        // be cleared before the IP pass; rows already filled would otherwise be kept.
        sections::reset_data_model(S);
        const std::string f = copy("mesh3x4.ipm");
        copy("mesh3x4.IPD", "mesh3x4.ipd");
        copy("mesh3x4.dsk");
        // The answer has to be waiting before load, which asks which quantity to contour. Control
        // 1037 picks IP and 1036 resistivity. The mesh read is the same either way; FCNTA, the
        // unit and the title rows follow the choice, as with 20 or 200 for the third cell.
        kit::script::dialog(107, {{ip ? 1037 : 1036, "1"}}, 1053);
        load(f);
        EXPECT_EQ(mod_data.NM, 3);
        EXPECT_EQ(mod_data.NPM, 2);
        EXPECT_EQ(mod_data.NPXL, 8);
        EXPECT_EQ(mod_data.NPSTN, 2);
        EXPECT_FLOAT_EQ(mod_data.FSPSTN[1], 300.0f);
        EXPECT_EQ(mod_data.IYOFFSET, 10000);
        EXPECT_FLOAT_EQ(mod_data.FXPM[0], 5150.0f);
        EXPECT_FLOAT_EQ(mod_data.FHPM[1], 250.0f);
        EXPECT_FLOAT_EQ(mod_data.FZPM[1], 230.0f);
        EXPECT_FLOAT_EQ(mod_data.FPPM[2], 20.0f);
        EXPECT_FLOAT_EQ(mod_data.FCNTA[2], ip ? 20.0f : 200.0f);
        EXPECT_EQ(S.cnt_data.BCNTRES, !ip);
        EXPECT_EQ(S.cnt_data.IMODHDR, 3);
        update_tb_text(S, f);
        EXPECT_EQ(S.plt_limits.ILENGTHUNIT, 2);
        EXPECT_EQ(S.cnt_data.SCNTUNIT, ip ? "msec" : "ohm-m");
        EXPECT_EQ(S.plt_text.STBGLOSS[4], "25 ft Dipole-Dipole data");
        EXPECT_EQ(S.plt_text.STBGLOSS[5], "0.125 hertz repetition rate");
        EXPECT_EQ(S.plt_text.STBGLOSS[6], "Line 7 survey");
        EXPECT_EQ(S.plt_text.STBTITLE[4], ip ? "Dipole-Dipole IP Data" : "Dipole-Dipole Resistivity Data");
        EXPECT_EQ(S.plt_text.STBGLOSS[9], ip ? "IPSmth=0.1, dpW=0.25, dxW=1, dzW=2" : "ResSmth=1, dpW=0.5, dxW=1, dzW=1");
        EXPECT_EQ(S.plt_text.STBGLOSS[10], "DASKO v1.3");
    }
}

TEST_F(Readers, DskArrayNames) {
    // An unknown name falls back to Dipole-Dipole with a warning: \"pole dipole\" without its
    // hyphen is not recognized. A leading DH survives the fallback, so \"DH xyz\" becomes
    // DHDipole-Dipole.
    const std::pair<std::string, std::string> cases[] = {{"dpdp", "Dipole-Dipole"},
                                                         {"pole dipole", "Dipole-Dipole"},
                                                         {"DH pole-dipole", "DHPole-Dipole"},
                                                         {"Bipole-Dipole", "Bipole-Dipole"},
                                                         {"DH xyz", "DHDipole-Dipole"}};
    for (const auto& [in, want] : cases) {
        S.ipm_file.DASKO.ARRAY = in;
        ipm_file::dsk_check_array(S);
        EXPECT_EQ(S.ipm_file.DASKO.ARRAY, want) << in;
    }
    EXPECT_TRUE(box_holds("WARNING: Array = pole dipole not recognized.\rArray will be set to \"Dipole-Dipole\"."));
}

TEST_F(Readers, MalformedFilesLeaveNoModel) {
    struct c {
        std::string name, text, message;
    };
    // Each row gives a file name, its text and the message expected. Nodes of a column must run
    // from the top down, so elevation 10 followed by 20 is refused, and a station may not come
    // back after another, as 200 does after 100. Zero is no valid resistivity.
    const c cases[] = {
        {"x.mtd", "100\n", "ERROR: Did not recognize file-name extension in\rx.mtd"},
                {"nohead.mtm", "100,0,0,10,0,0,0,0,10\n", "ERROR: unexpectedly reached end of nohead.mtm"},
        {"bad.mtm", "/\nStation,E\n", "ERROR while reading data from line 2"},
        {"order.mtm", "/\n200,0,0,10,0,0,0,0,10\n100,0,0,10,0,0,0,0,10\n200,50,0,10,0,0,0,0,10\n",
         "ERROR: model columns out of order near station 200.00\rStation 200.00 is given twice"},
        {"rows.mtm", "/\n100,0,0,10,0,0,0,0,10\n100,0,0,20,0,0,0,0,10\n200,0,0,10,0,0,0,0,10\n",
         "ERROR: model rows out of order near station 100.00 elevation 10.00\rZ (elevation) should be increasing "
         "upward."},
        {"res.mtm", "/\n100,0,0,10,0,0,0,0,0\n200,0,0,10,0,0,0,0,10\n",
         "ERROR: Inversion model resistivity near (100.00, 10.00) = 0.00 is invalid."},
        {"nomtd.mtm", "/\n100,0,0,10,0,0,0,0,10\n200,0,0,10,0,0,0,0,10\n", "ERROR: could not find"},
        {"noipd.ipm", "100,0,0,10,0,0,0,0,0,0,10,1,1,1\n", "ERROR: could not find"},
    };
    for (const auto& k : cases) {
        kit::script::reset();
        // Stand for a model loaded earlier. Without them NPXL would be 0 from the start and the
        // check after the load would prove nothing.
        mod_data.NM = 7;
        mod_data.NPXL = 7;
        // These three get a station file so that a missing one cannot be what stops the load;
        // nomtd.mtm is the case for that.
        if (k.name == "rows.mtm" || k.name == "order.mtm" || k.name == "res.mtm") write(k.name.substr(0, k.name.size() - 4) + ".mtd", "100\n200\n");
        load(write(k.name, k.text), 1);
        EXPECT_EQ(mod_data.NPXL, 0) << k.name;
        EXPECT_TRUE(box_holds(k.message)) << k.name;
    }
}

TEST_F(Readers, FailedLoadWritesNoSettings) {
    // One sounding makes the load fail. Both spellings of the extension are looked for below,
    // since on a file system that tells case apart they are two different files.
    write("gone.m1d", "Station East North Zinv ResInv\n1 5 6 100 10\n");
    kit::script::file_cancel();
    int32_t st = 0;
    get_plot_data(S, path("gone.m1d"), st);
    EXPECT_NE(st, 0);
    EXPECT_FALSE(fs::exists(path("gone.mde")));
    EXPECT_FALSE(fs::exists(path("gone.MDE")));
    EXPECT_TRUE(kit::script::records_of("modeless").empty());
}

TEST_F(Readers, M1dLineOfAnyLength) {
    // 4097 soundings of 128 rows, past the arrays' first sizes (4096
    // soundings, 524,288 pixels): every sounding and row is read, silently.
    std::string t;
    // An estimate that saves regrowing the string. The longest line, \"4097 0 0 -127 10\" with its
    // line end, takes 17 characters, and the string can still grow past what is reserved.
    t.reserve(4097u * 128u * 16u);
    for (int s = 1; s <= 4097; ++s)
        for (int k = 0; k < 128; ++k) t += std::to_string(s) + " 0 0 " + std::to_string(-k) + " 10\n";
    int32_t st = -1;
    m1d_file::m1d_read(S, write("big.m1d", t), st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(mod_data.NM, 4097);
    EXPECT_EQ(mod_data.NPXL, 4097 * 128);
    // The last sounding starts at pixel 4096 * 128 + 1 = 524,289, the first one past the initial
    // size, and ends at 524,416. Both count from 1, while FZPM below is indexed from 0.
    EXPECT_EQ(mod_data.IJBEG[4096], 4096 * 128 + 1);
    EXPECT_EQ(mod_data.IJEND[4096], 4097 * 128);
    EXPECT_EQ(mod_data.FZPM[4097u * 128u - 1u], -127.0f);
    EXPECT_EQ(mod_data.NPSTN, 4097);
    EXPECT_EQ(mod_data.FSPSTN[4096], 4097.0f);
    EXPECT_TRUE(boxes().empty());
    // One row per sounding.
    t.clear();
    // This model passes 4096 soundings with few pixels, and it follows the big one in the same S,
    // so the counts must come down to 5000.
    for (int s = 1; s <= 5000; ++s) t += std::to_string(s) + " 0 0 0 10\n";
    m1d_file::m1d_read(S, write("wide.m1d", t), st, log_file::shown);
    EXPECT_EQ(mod_data.NM, 5000);
    EXPECT_EQ(mod_data.NPXL, 5000);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Readers, OneSoundingIsRefused) {
    // Two rows but one station: the minimum applies to stations, not to rows.
    load(write("one.m1d", "1 5 6 100 10\n1 5 6 90 10\n"), 1);
    EXPECT_EQ(mod_data.NPXL, 0);
    EXPECT_TRUE(box_holds("ERROR: At least 2 stations are required.\rone.m1d gives 1 station."));
}

TEST_F(Readers, NodesWithoutAStationAreSkipped) {
    int32_t st = -1;
    mtm_file::mtm_read(S, write("m.mtm", "/\n*,0,0,10,0,0,0,0,10\n100,0,0,10,0,0,0,0,10\n200,0,0,10,0,0,0,0,10\n"), st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(mod_data.NM, 2);
    // The limits of 1.0e35 either way are wider than -1e32, so the first row is not dropped for
    // lying outside the range; it is skipped because that value means no station. In the .mtm file
    // an asterisk does the same.
    sections::ipm_file::ipm_read(S, write("i.ipm", "-1e32,0,0,10,0,0,0,0,0,0,10,1,1,1\n100,0,0,10,0,0,0,0,0,0,10,1,1,1\n"
                                                "200,0,0,10,0,0,0,0,0,0,10,1,1,1\n"),
                                 -1.0e35f, 1.0e35f, st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(mod_data.NM, 2);
}

TEST_F(Readers, IpmChecks) {
    write("bad.ipd", "100 1 1 1\n200 1 1 1\n");
    // Both faults are reported in one load, so checking goes on after the first. The messages give
    // the easting, 5100, not station 100. Numbers are printed ten characters wide with two
    // decimals; 2000000.00 fills its field, which is why no blank follows the equals sign.
    const std::string f = write("bad.ipm", "100,5100,0,10,0,0,0,0,0,0,10,1,5000,1\n"
                                           "100,5100,0,5,0,0,0,0,0,0,10,1,5,1\n"
                                           "200,5200,0,10,0,0,0,0,0,0,2E6,1,5,1\n");
    load(f, 1);
    EXPECT_TRUE(box_holds("ERROR: Model IP value near (   5100.00,     10.00) =   5000.00 is invalid."));
    EXPECT_TRUE(box_holds("ERROR: Model resistivity near (   5200.00,     10.00) =2000000.00 is invalid."));
    EXPECT_EQ(mod_data.NM, 0);
}

}  // namespace
}  // namespace section_test
