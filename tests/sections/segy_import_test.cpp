// Trace positions imported from SEG-Y files (one written by segyio, one by
// the export itself), their projection onto the model line, the two CSV
// tables, the export at imported positions read back by segyio, and the
// listing of a file's headers.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "kit/kit.h"
#include "screen/kit_screen.h"
#include "segy_fixture.h"
#include "sections/store.h"

namespace segy_test {
namespace {

using namespace segy_file;

// Takes trace positions either from a SEG-Y file or from a table a test fills in, has them
// projected onto the fixture's model line, and checks what the projection, the CSV tables, the
// export and the header listing make of them. The calls work on the shared store S: reading or
// filling leaves positions there, projection adds stations and separations, and the writers use
// the result. The expected numbers therefore rest on the fixture's line of stations 100 to 130 at
// north 5000, and on east being held less IXOFFSET.
class SegyImport : public SegyTest {
protected:
    void SetUp() override {
        SegyTest::SetUp();
        fortran_format::register_with_kit();
    }
    // The newline that ends a text adds no empty last element, while blank lines inside it are
    // kept, so sizes and indexes match the lines as written. An empty text gives an empty vector.
    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // The imported table set directly: station, east, north (absolute).
    void imported(const std::vector<std::array<float, 3>>& t) {
        // Stands in for reading a file and so can run without one. All five arrays must get NSGY
        // elements. East is stored less IXOFFSET, as an import leaves it (11110 becomes 1110);
        // north needs no shift because the fixture's IYOFFSET is 0. FHSGY stays 0 until a
        // projection fills it.
        S.segy_file.NSGY = static_cast<int32_t>(t.size());
        for (auto* v : {&S.segy_file.FXSGY, &S.segy_file.FYSGY, &S.segy_file.FZSGY, &S.segy_file.FHSGY, &S.segy_file.FSSGY}) v->assign(t.size(), 0.0f);
        for (std::size_t i = 0; i < t.size(); ++i) {
            S.segy_file.FSSGY[i] = t[i][0];
            S.segy_file.FXSGY[i] = t[i][1] - static_cast<float>(S.mod_data.IXOFFSET);
            S.segy_file.FYSGY[i] = t[i][2];
            S.segy_file.FZSGY[i] = 50;
        }
        S.segy_file.SSGYINNAME = "in.sgy";
    }
};

TEST_F(SegyImport, OutsideWritersFileThroughTheDialogToSegyio) {
    std::string out;
    if (!run_script("segy_make.py", "'" + path("outside.sgy") + "'", out))
        GTEST_SKIP() << "segyio's Python module is not installed";
    // Kept aside before the dialog runs, as the reference for the text header lines that the
    // export carries over.
    const std::string imported_text = read("outside.sgy").substr(0, 3200);
    // The answers are queued here and used up in this order once segy_write opens the dialog, so
    // they must all stand before that call.
    kit::script::push_button(1080, 112);
    kit::script::file(path("outside.sgy"));
    kit::script::idle();  // the import polls while it logs
    kit::script::push_button(1091, 112);
    kit::script::idle();
    continue_with();
    int32_t status = -1;
    segy_write(S, path("line.segy"), status);
    ASSERT_EQ(status, 0);

    // Five traces of 3000 samples, the last cut short; scalars -100, +10, -100,
    // 1 for the coordinates and 10, 10, 1, -10 for the elevations.
    ASSERT_EQ(S.segy_file.NSGY, 4);
    // Traces keep the order of the file, which is not station order. East 11110 is held as 1110,
    // and on this line the station is the held east less 1000, hence 110.
    const float wantX[] = {1110, 1120, 1100, 1140}, wantY[] = {5003, 5000, 4996, 5000};
    const float wantS[] = {110, 120, 100, 140};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(S.segy_file.FXSGY[i], wantX[i]) << i;
        EXPECT_FLOAT_EQ(S.segy_file.FYSGY[i], wantY[i]) << i;
        EXPECT_FLOAT_EQ(S.segy_file.FZSGY[i], 50) << i;
        EXPECT_FLOAT_EQ(S.segy_file.FSSGY[i], wantS[i]) << i;
    }
    // The trace beyond the line's end is measured to the end station.
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSEPMIN, 0);
    // The four separations are 3, 0, 4 and 10: the first three are offsets in north from 5000, the
    // last is the distance from east 11140 to the end station at 11130. Their mean is 17 / 4 =
    // 4.25, which the dialog shows rounded to 4.
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSEPMAX, 10);
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSEPAVG, 4.25f);
    // Station 140 lies past the right limit of 130. It still counts in the separations and the XY
    // table, but the export leaves it out.
    EXPECT_EQ(S.segy_file.NSGYINRANGE, 3);
    const auto d = kit::script::records_of("dialog");
    ASSERT_FALSE(d.empty());
    std::map<int, std::string> shown;
    for (const auto& [id, text] : d.back().values) shown[id] = text;
    EXPECT_EQ(shown[1085], "=> 3/4 traces between station min and max");
    EXPECT_EQ(shown[1006], "10.0");
    EXPECT_EQ(shown[1081], "Have East,North for 4 traces from");
    EXPECT_EQ(shown[1089], "outside.sgy");
    EXPECT_EQ(shown[1090], "min 0, max 10, avg 4 trace-model separation");
    const auto f = kit::script::records_of("file");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].title, "Open SEGY file for trace location input");
    EXPECT_EQ(f[0].text, "Choose SEGY input file|*.sgy;*.segy|");

    EXPECT_EQ(read("outsideXY.csv"),
              "East,North,Elevation,Station\n"
              "11110,5003,50,110\n"
              "11120,5000,50,120\n"
              "11100,4996,50,100\n"
              "11140,5000,50,140\n");
    EXPECT_TRUE(logged("3/4 traces at import SEGY locations saved in line.segy"));

    dump dm;
    ASSERT_TRUE(segyio_dump("line.segy", dm));
    ASSERT_EQ(dm.traces.size(), 3u);
    // Station 110 is the second column, whose pixels hold log10 values 2, 2.5 and 3 at elevations
    // 50, 45 and 40. Sampling each 2.5 interpolates between them, giving five samples in steps of
    // 0.25.
    EXPECT_EQ(dm.traces[0], "1 1 110 11110 5003 11110 5003 50 5|2.0000 2.2500 2.5000 2.7500 3.0000");
    EXPECT_EQ(dm.traces[1], "2 2 120 11120 5000 11120 5000 50 5|3.0000 3.2500 3.5000 3.7500 4.0000");
    EXPECT_EQ(dm.traces[2], "3 3 100 11100 4996 11100 4996 50 5|1.0000 1.2500 1.5000 1.7500 2.0000");
    // Columns 1-4 of every line and the lines the dialog does not hold come
    // from the imported header; columns 5-80 of lines 1-30 from the dialog.
    std::string theirs = imported_text;
    // Converts in place from EBCDIC, so that the slices below compare with segyio's decoded text.
    ebcdic_to_str(theirs);
    ASSERT_EQ(dm.text.size(), 40u);
    EXPECT_EQ(dm.text[0], pad80(theirs.substr(0, 4) + "Client: Acme Mining"));
    EXPECT_EQ(dm.text[36], theirs.substr(36 * 80, 80));
    EXPECT_EQ(dm.text[38], theirs.substr(38 * 80, 80));
    // What the samples are is this file's own, whatever the other file said.
    EXPECT_EQ(dm.text[33], pad80(theirs.substr(33 * 80, 4) + "Samples: log10 of Resistivity (ohm-m), by depth below the surface"));
    EXPECT_EQ(dm.text[30], pad80(theirs.substr(30 * 80, 4) + "Record Length (samples): 5"));
}

TEST_F(SegyImport, OwnFileReadsBackItsPositionsAndHeader) {
    continue_with();
    int32_t status = -1;
    segy_write(S, path("own.segy"), status);
    ASSERT_EQ(status, 0);
    segy_read_tracexy(S, path("own.segy"), status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(S.segy_file.NSGY, 4);
    segy_project_tracexy(S, status);
    EXPECT_EQ(status, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        // The export writes absolute east, 11100 for the first trace, and the import takes
        // IXOFFSET off again. A round trip that missed either step would be 10000 out.
        EXPECT_FLOAT_EQ(S.segy_file.FXSGY[i], 1100.0f + 10.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(S.segy_file.FSSGY[i], 100.0f + 10.0f * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(S.segy_file.FSGYSEPMAX, 0);
    EXPECT_EQ(S.segy_file.SSEGYH[0], pad80("C 1 Client: Acme Mining"));
    EXPECT_EQ(S.segy_file.SSGYINNAME, "own.segy");
    EXPECT_TRUE(logged("Have read coordinates for 4 traces from own.segy"));
}

TEST_F(SegyImport, ProjectionFollowsTheSectionsDirection) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        float east, north, wantH, wantS, wantSep;
        int32_t inRange;
    };
    const Case cases[] = {
        {"toward increasing stations", [] {}, 11112, 5004, 12, 112, 4, 1},
        // Plotted toward lower stations: positions run negative, not mirrored.
        {"toward decreasing stations",
         [&] {
             // Turns the plot positions into 0, -10, -20, -30 while the stations keep their
             // values, so the same point now lies at -12 but still at station 112.
             for (std::size_t c = 0; c < 4; ++c) S.mod_data.FHM[c] = -S.mod_data.FHM[c];
         },
         11112, 5004, -12, 112, 4, 1},
        // First and last stations 0.1 apart or closer: along east.
        {"a line of no length",
         [&] {
             // The four columns share one east and spread 0.075 in north, below the 0.1 limit. The
             // point 12 to the east then gets position 12 and station 112, yet its separation is
             // also 12, since the line itself does not reach it.
             for (std::size_t c = 0; c < 4; ++c) S.mod_data.FXM[c] = 1100, S.mod_data.FYM[c] = 5000 + 0.025f * c;
         },
         11112, 5000, 12, 112, 12, 1},
        {"before the first station", [] {}, 11090, 5000, -10, 90, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an unaltered model, so the set-up is run by hand, ahead of the case's
        // own changes. The TearDown closing the loop is matched by the SetUp after it, which
        // leaves a live fixture for the framework's final TearDown.
        SetUp();
        c.setup();
        // The station given is a placeholder of 0; the projection has to replace it with wantS.
        imported({{0, c.east, c.north}});
        int32_t st = -1;
        segy_project_tracexy(S, st);
        EXPECT_EQ(st, 0);
        EXPECT_NEAR(S.segy_file.FHSGY[0], c.wantH, 1e-3);
        EXPECT_NEAR(S.segy_file.FSSGY[0], c.wantS, 1e-3);
        EXPECT_NEAR(S.segy_file.FSGYSEPMIN, c.wantSep, 1e-3);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSEPMIN, S.segy_file.FSGYSEPMAX);
        EXPECT_FLOAT_EQ(S.segy_file.FSGYSEPAVG, S.segy_file.FSGYSEPMAX);
        EXPECT_EQ(S.segy_file.NSGYINRANGE, c.inRange);
        TearDown();
    }
    SetUp();  // a fresh store: nothing imported
    int32_t st = -1;
    segy_project_tracexy(S, st);
    // With no traces in the store both calls report 1, and the table's file is not even created.
    EXPECT_EQ(st, 1);
    segy_tracexy_csv(S, path("none.csv"), st);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(fs::exists(path("none.csv")));
}

TEST_F(SegyImport, GriddedValuesDownTheImportedTraces) {
    // Two points per trace at a spacing of 2.5 give elevations 50 and 47.5. The range ends at 130,
    // so the second trace, at station 140, adds no rows. Halfway between the pixels of 2 and 2.5
    // the logarithm is 2.25, and 10^2.25 = 177.828.
    S.segy_file.FSGYSTNMIN = 100, S.segy_file.FSGYSTNMAX = 130, S.segy_file.FSGYDZ = 2.5f, S.segy_file.NSGYPTS = 2;
    imported({{110, 11110, 5003}, {140, 11140, 5000}});
    int32_t st = -1;
    segy_gridxyz_csv(S, path("grid.csv"), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("grid.csv"),
              "Station,Elevation,log10(Resistivity),Resistivity,East,North\n"
              "110,50,2,100,11110,5003\n"
              "110,47.5,2.25,177.828,11110,5003\n");
    EXPECT_TRUE(logged("grid.csv output complete."));

    // Plain IP values: the logarithm of a zero sample is "*".
    S.cnt_data.SCNTVAR = "IP";
    S.segy_file.BSGYLOG10 = false;
    // Index 3 is the top pixel of the second column, the one at station 110, so the zero shows up
    // in the first data row.
    S.mod_data.FCNTA[3] = 0;
    segy_gridxyz_csv(S, path("ip.csv"), st);
    const auto l = lines_of(read("ip.csv"));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "Station,Elevation,log10(IP),IP,East,North");
    EXPECT_EQ(l[1], "110,50,*,0,11110,5003");

    // No trace in the range: the label line alone.
    S.segy_file.FSGYSTNMIN = 200, S.segy_file.FSGYSTNMAX = 300;
    segy_gridxyz_csv(S, path("empty.csv"), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("empty.csv"), "Station,Elevation,log10(IP),IP,East,North\n");
}

TEST_F(SegyImport, ListingOfHeadersAndFirstTrace) {
    // One trace at station 110 whose elevation, 1000000, does not fit the
    // listing's six characters.
    S.plt_limits.FSTNLEFT = S.plt_limits.FSTNRIGHT = 110;
    for (auto& z : S.mod_data.FZM) z = 1000000;
    continue_with();
    int32_t status = -1;
    segy_write(S, path("one.segy"), status);
    ASSERT_EQ(status, 0);
    segy_read0(S, path("one.segy"), status);
    EXPECT_EQ(status, 0);
    const auto l = lines_of(read("segytest.log"));
    // The terms follow the listing: blank line and path, 40 text lines, blank and label, the
    // binary header as 3 four-byte and 194 two-byte values (12 + 388 = 400 bytes), blank and
    // label, 93 trace header fields, blank and label, 5 samples. The indexes below are sums of
    // these.
    ASSERT_EQ(l.size(), 2u + 40u + 2u + 3u + 194u + 2u + 93u + 2u + 5u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " " + path("one.segy"));
    EXPECT_EQ(l[2], "  1> " + pad80("C 1 Client: Acme Mining"));
    EXPECT_EQ(l[41], " 40> " + pad80("C 40End EBCDIC"));
    EXPECT_EQ(l[42], "");
    EXPECT_EQ(l[43], " Byte      I,  iRH");
    EXPECT_EQ(l[44], "  3201,     1,    77");
    EXPECT_EQ(l[47], "  3213,     1,     1");
    // The sample interval of 2.5 is stored in thousandths, as 2500.
    EXPECT_EQ(l[49], "  3217,     3,  2500");
    EXPECT_EQ(l[241], "");
    EXPECT_EQ(l[242], " Offset    Block, I,  iTH");
    EXPECT_EQ(l[243], "     1,     1,     1,     1");
    // The trace header rows start at index 243. Seven four-byte fields cover bytes 1 to 28 and
    // four two-byte fields 29 to 36, so the third block starts at byte 37 and its second field at
    // 41.
    EXPECT_EQ(l[243 + 7 + 4 + 1], "    41,     3,     2,******");
    // Positions in centimetres: the scalars -100 (elevation, coordinates).
    EXPECT_EQ(l[243 + 7 + 4 + 8], "    69,     4,     1,  -100");
    EXPECT_EQ(l[243 + 7 + 4 + 8 + 1], "    71,     4,     2,  -100");
    // East 11110 times 100, to go with the scalar of -100.
    EXPECT_EQ(l[243 + 7 + 4 + 8 + 2], "    73,     5,     1, 1111000");
    EXPECT_EQ(l[243 + 92], "   239,    14,     5,     0");
    EXPECT_EQ(l[336], "");
    EXPECT_EQ(l[337], " I,  Trace");
    EXPECT_EQ(l[338], "     1,       2.000");
    EXPECT_EQ(l[342], "     5,       3.000");
    segy_read0(S, path("missing.segy"), status);
    EXPECT_EQ(status, 1);
    // Two lines remain of the 343 before, so a call starts the log afresh even when the file
    // cannot be opened.
    EXPECT_EQ(lines_of(read("segytest.log")).size(), 2u);
}

}  // namespace
}  // namespace segy_test
