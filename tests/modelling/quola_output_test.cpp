// Quola's output writers and their dispatch, on hand-filled receiver records.
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/common_test_support.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "kit/headless/script.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_output.h"
#include "modelling/tem_data.h"
#include "screen/kit_screen.h"

namespace fs = std::filesystem;
using m1d_data::MISSING;

namespace {

std::vector<std::string> lines_of(const fs::path& p) { return common_test::read_lines(p.string()); }

// Each test gets a new fixture object, so M, T, C and O start afresh, while the script, log and
// clock are shared program state that SetUp has to put back to a known point.
class QuolaOutput : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        prg::set(prg::id::quola);
        fortran_format::register_with_kit();
        log_file::reset();
        // The writers stamp the date and time into their headings, so the clock is pinned: the
        // expected text then reads 17/12/2026 and 09:05:07 on whatever day the test runs.
        clock_util::set_fixed({2026, 12, 17, 9, 5, 7});
        std::string tmpl = (fs::temp_directory_path() / "quola_output.XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why it needs a writable buffer and not a
        // temporary; a directory of its own keeps a test's files apart from those of a parallel
        // run.
        dir = mkdtemp(tmpl.data());
        int32_t st = 0;
        // The tests set only a few fields of M. The rest of what the expected lines show comes
        // from the model as it stands after this call, so a changed default shows up as failures
        // here.
        m1d_data::initmodel(M, st);
    }
    void TearDown() override {
        clock_util::clear_fixed();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir, ec);
    }
    // nrx receivers, nt windows from 1 ms on, each value set from (receiver, window, component).
    void fill(int nrx, int nt, float (*value)(int, int, int)) {
        // The value argument is a plain function pointer, so a lambda passed here can't capture
        // anything. M.WTIME is not filled; the tests that check time labels set it themselves.
        M.NRX = nrx;
        M.NTIMES = nt;
        T.HTX.FTXSTN = 1.0f;
        for (int i = 0; i < nrx; ++i) {
            auto& r = T.HRX[static_cast<std::size_t>(i)];
            // The station goes into the model and the run's record alike, as 100, 110, 120 and so
            // on, with x positions 0, 25, 50. A test that changes a station has to change both.
            M.SRX[static_cast<std::size_t>(i)] = r.FRXSTN = 100.0f + 10.0f * static_cast<float>(i);
            M.XRX[static_cast<std::size_t>(i)] = 25.0f * static_cast<float>(i);
            r.FRXAREA = M.RXAREA;
            r.NTW = nt;
            for (int j = 0; j < nt; ++j) {
                const auto k = static_cast<std::size_t>(j);
                M.TWBEG[k] = static_cast<float>(j + 1);
                M.TWEND[k] = static_cast<float>(j + 2);
                // Windows are held in milliseconds in M and in seconds in the receiver record.
                // Window 0 runs from 1 to 2 ms, which is 0.001 to 0.002 s here, and each window
                // begins where the one before ends.
                r.TWBEG[k] = M.TWBEG[k] / 1000.0f;
                r.TWEND[k] = M.TWEND[k] / 1000.0f;
                // The centre is the geometric mean, about 1.414 ms for the window from 1 to 2 ms.
                // The Amira test expects 1.5 for the same window, the midpoint of its edges, so
                // the two are not interchangeable.
                r.TWC[k] = std::sqrt(r.TWBEG[k] * r.TWEND[k]);
                r.TWW[k] = r.TWEND[k] - r.TWBEG[k];
                for (int c = 0; c < 3; ++c) {
                    // The window index comes before the component index, and components 0, 1 and 2
                    // are x, y and z.
                    r.UVMOD[k][static_cast<std::size_t>(c)] = value(i, j, c);
                    r.PTMOD[k][static_cast<std::size_t>(c)] = 0.0f;
                }
            }
        }
    }
    // Returns the message box texts recorded so far. The fixture clears the script only in SetUp,
    // so within one test the boxes of earlier calls are still counted.
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box")) out.push_back(r.text);
        return out;
    }
    // Whether the log area shows the line now.
    static bool logged_saved() {
        for (int i = 0; i < log_file::NTextBuffer; ++i)
            if (log_file::sTextBuffer[static_cast<std::size_t>(i)].ends_with("Rx locations saved.")) return true;
        return false;
    }
    static bool logged(const std::string& line) {
        for (int i = 0; i < log_file::NTextBuffer; ++i)
            if (log_file::sTextBuffer[static_cast<std::size_t>(i)] == line) return true;
        return false;
    }
    fs::path dir;
    // The model, the run's records and the format choices, as the program
    // hands them to the writers.
    m1d_data::model M;
    modelling::tem_data::data T;
    quola_output::format_choices C;
    // The tests change M and T after O has been built and expect the writers to see it, so O must
    // refer to these two members and not hold copies.
    quola_output::output O{M, T};
};

float ones(int, int, int) { return 1.0f; }

TEST_F(QuolaOutput, ControlFileRowAndHead) {
    M.NRX = 1;
    M.NTIMES = 1;
    T.HTX.FTXSTN = 1.0f;
    auto& r = T.HRX[0];
    r.FRXSTN = 100.0f;
    r.NTW = 1;
    // Times in the record are seconds and the file gives milliseconds: 0.0305e-3 s is written as
    // 3.050E-2, and the width of 0.01e-3 s as 1.000E-2.
    r.TWC[0] = 0.0305e-3f;
    r.TWW[0] = 0.01e-3f;
    // Only z is non-zero, and 0.001234 turns up twice in the row, as TEMobs and as dBz/dt.
    r.UVMOD[0] = {0.0f, 0.0f, 0.001234f};
    const fs::path p = dir / "m.ivx";
    // The status starts at a value that is not success, so the check below passes only if the
    // writer sets it.
    int32_t st = 9;
    quola_output::writeivx(O, p.string(), st);
    EXPECT_EQ(st, 0);
    const auto l = lines_of(p);
    const std::vector<std::string> expected = {
        "\"//From QUOLA v1.00a  Date:17/12/2026  Time:09:05:07\"",
        "&KASPERO",
        "JobName=\"Quola Modeling\"",
        "LineName=\"1\"",
        "LineNumber=1",
        "LineAzimuth=90",
        "SurveyType='FXL',TEMUnits='uV/A',LengthUnits='m'",
        "XTxLength=100,YTxLength=100,TxAzimuth=90,NTxTurn=1",
        "TxFreq=1,TxRamp=50",
        "XTxCenter=0,YTxCenter=0",
        "XRxOffset=0,YRxOffset=0,RxArea=1.0000E+4",
        "dpWeight=1,dxWeight=1,dzWeight=1,dzzWeight=1,Niteration=16",
        "ErrorFloor=1,DataCutoff=100",
        "NumStn=1,NumTW=1",
        "/",
        " Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,dBx/dt,dBy/"
        "dt,dBz/dt",
        " 100,0,0,0,100,1,3.050E-2,1.000E-2,1.2340E-03,1,1,1,1,0.0000E+00,0.0000E+00,1.2340E-03"};
    EXPECT_EQ(l, expected);
}

TEST_F(QuolaOutput, ControlFileHeadKeepsTheGroupReadable) {
    struct line_case {
        const char* line;
        const char* number;
    };
    // The line name is free text, but LineNumber must be numeric. A name that is not a plain
    // number leaves the value empty; copied as it is, "1,NIteration=0" would add a second
    // assignment to the group. "-12.5" is a number and is kept.
    for (const line_case& c : {line_case{"L100", "LineNumber="}, line_case{"", "LineNumber="},
                               line_case{"1,NIteration=0", "LineNumber="}, line_case{"-12.5", "LineNumber=-12.5"}}) {
        M.LINE = c.line;
        // A quote inside a Fortran string is doubled, so it's becomes 'it''s'. Index 2 here is
        // Header(3) in the file, because Fortran counts from 1.
        M.HEADER[2] = "it's";
        // Distinguishes rounding from truncation: 89.5 must come out as 90, not 89.
        M.XAZM = 89.5f;
        std::string out;
        int32_t st = 9;
        quola_output::ivx_namelist_write(M, out, st);
        EXPECT_EQ(st, 0);
        // The newlines on both sides make this a match on the full line, so "LineNumber=" is found
        // only when nothing follows the equals sign.
        EXPECT_NE(out.find(std::string("\n") + c.number + "\n"), std::string::npos) << c.line;
        EXPECT_NE(out.find("\nHeader(3)='it''s'\n"), std::string::npos);
        EXPECT_NE(out.find("\nLineAzimuth=90\n"), std::string::npos);
    }
}

TEST_F(QuolaOutput, AveragedDataFile) {
    fill(2, 2, ones);
    M.LENGTHUNITS = "ft";
    const fs::path p = dir / "m.avg";
    int32_t st = 9;
    quola_output::writeavg(O, p.string(), st);
    EXPECT_EQ(st, 0);
    const auto l = lines_of(p);
    // 24 heading lines, then one block for each of 2 receivers and 3 components. A block is 8
    // lines of its own heading and 2 window rows. Components are the outer loop, so the Hy blocks
    // start at 24 + 2 * 10 = 44.
    ASSERT_EQ(l.size(), 24u + 6u * 10u);
    EXPECT_EQ(l[0], "\\ QUOLA v1.00a processed m.avg on 17/12/2026");
    EXPECT_EQ(l[7], "$Tx.Stn=1");
    EXPECT_EQ(l[11], "$Tx.Center=0,0 ft");
    EXPECT_EQ(l[12], "$Tx.Length=100,100 ft");
    EXPECT_EQ(l[13], "$Tx.Freq=1");
    EXPECT_EQ(l[14], "$Tx.Ramp=50 usec");
    EXPECT_EQ(l[15], "$Tx.Delay=50 usec");
    EXPECT_EQ(l[19], "$Rx.Area=1.0000E+4,1.0000E+4,1.0000E+4 m^2");
    EXPECT_EQ(l[20], "$Rx.HPR=90,0,0");
    EXPECT_EQ(l[21], "$Unit.Length=ft");  // the unit the receiver positions are in
    EXPECT_EQ(l[24], " ");
    EXPECT_EQ(l[25], "$Rx.VkrStn=100");
    EXPECT_EQ(l[27], "$Rx.Center=0,0,0");
    EXPECT_EQ(l[28], "$Rx.Cmp=Hx");
    EXPECT_EQ(l[29], "$Rx.Azimuth=90");
    EXPECT_EQ(l[30], "$Rx.Incl=0");
    EXPECT_EQ(l[31], "TWin.Index,TWin.Center,TWin.Beg,  TWin.End,  dBdt.Mag,    dBdt.Err, dBdt.%Err,dBdt.Wgt,B.Mag,       "
                     "B.MagQ,      B.Err     ");
    EXPECT_EQ(l[32].substr(0, 11), " 1,        ");
    EXPECT_NE(l[32].find("1.00000E+00, 1.00E-03, 0.1,      1.0,    0.00000E+00,"), std::string::npos) << l[32];
    EXPECT_EQ(l[32].substr(l[32].size() - 8), "1.00E-01");  // B.Err of zero B is the floor
    EXPECT_EQ(l[35], "$Rx.VkrStn=110");                        // receiver 2 before any y block
    EXPECT_EQ(l[48], "$Rx.Cmp=Hy");
    EXPECT_EQ(l[49], "$Rx.Azimuth=0");
    EXPECT_EQ(l[70], "$Rx.Incl=-90");
}

TEST_F(QuolaOutput, AveragedDataRowsSkipMissingValuesAndNoReceiversIsAnError) {
    fill(1, 3, [](int, int j, int c) { return j == 1 && c == 0 ? missing_value::FMISSING : 2.0f; });
    const fs::path p = dir / "m.avg";
    int32_t st = 9;
    quola_output::writeavg(O, p.string(), st);
    EXPECT_EQ(st, 0);
    // Three blocks with 8 heading lines each, and 8 rows rather than 9, because the missing x
    // value of the second window drops its row and leaves no gap.
    EXPECT_EQ(lines_of(p).size(), 24u + 3u * 8u + 8u);
    M.NRX = 0;
    const fs::path q = dir / "none.avg";
    quola_output::writeavg(O, q.string(), st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"No valid data present"});
    // With no receivers the call must fail without leaving an empty file behind.
    EXPECT_FALSE(fs::exists(q));
}

TEST_F(QuolaOutput, AmiraFiles) {
    fill(2, 30, ones);
    M.TXFREQ = 1.0f;
    const fs::path p = dir / "m.tem";
    int32_t st = 9;
    quola_output::writeamr(O, p.string(), st);
    EXPECT_EQ(st, 0);
    const auto l = lines_of(p);
    // 8 heading lines and 6 data rows, one for each component and receiver. The receivers run
    // fastest, so row 10 is the first Y row and row 13 is Z at station 110.
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[0], "TEM data calculated with QUOLA v1.00a on 17/12/2026");
    EXPECT_EQ(l[1], "UNITS:(nV/Am2) CHANNELFILE:m.chn INITDELAY:0.0500 CONFIG:FIXEDLOOP F:U");
    EXPECT_EQ(l[2].substr(95, 22), "       CH1        CH2 ");
    EXPECT_EQ(l[3].substr(0, 26), "/TIMES(ms)=1.5,2.5,3.5,4.5");
    EXPECT_EQ(l[4].substr(0, 24), "/TIMESWIDTH(ms)=1,1,1,1,");
    EXPECT_EQ(l[7].substr(98, 11), "  3.0500E-2");
    // LOOP, LINE, STN ... and the first channel: 1000 * 1 uV/A / 10000 m^2.
    EXPECT_EQ(l[8].substr(0, 99),
              "       1          1      100        0        0        0   100  1.00 0.0500 A     1. X  30  0.000   ");
    EXPECT_EQ(l[8].substr(99, 11), " 1.000E-01 ");
    EXPECT_EQ(l[10].substr(84, 1), "Y");
    EXPECT_EQ(l[13].substr(19, 9), "      110");
    // The same call also writes the channel file, named after the data file: 3 heading lines and
    // one line for each of the 30 windows.
    const auto chn = lines_of(dir / "m.chn");
    ASSERT_EQ(chn.size(), 33u);
    EXPECT_EQ(chn[0], "Kelto VKR delay times w.r.t. end of Tx ramp.");
    EXPECT_EQ(chn[1], "NUMTIMES:30");
    EXPECT_EQ(chn[2], "DELAY          WIDTH");
    EXPECT_EQ(chn[3], "1.5            1");
}

TEST_F(QuolaOutput, AmiraLoopFileCornersAndName) {
    fill(1, 1, ones);
    // The loop file is named after the rounded transmitter number, 2.6 giving 3.TX, and takes only
    // its directory from the path passed in.
    M.TXID = 2.6f;
    const float h = 50.0f;
    // A 100 by 100 square about the origin, with corners going round from the lower left. The file
    // must keep this order, or the outline would cross itself.
    T.HTX.XTXV = {-h, h, h, -h};
    T.HTX.YTXV = {-h, -h, h, h};
    int32_t st = 9;
    quola_output::writetx(O, (dir / "m.tem").string(), st);
    EXPECT_EQ(st, 0);
    const std::vector<std::string> expected = {"     -50.0     -50.0       0.0", "      50.0     -50.0       0.0",
                                               "      50.0      50.0       0.0", "     -50.0      50.0       0.0"};
    EXPECT_EQ(lines_of(dir / "3.TX"), expected);
}

TEST_F(QuolaOutput, SurferFiles) {
    fill(2, 2, [](int i, int, int c) { return i == 1 ? missing_value::FMISSING : static_cast<float>(c + 1); });
    M.XRX[1] = 800.0f, M.YRX[1] = 100.0f;
    M.WTIME[0] = 0.0305f, M.WTIME[1] = 48.38f;
    // A half station shows the two roundings: the table keeps one decimal, 100.5, while the column
    // heading is rounded to the whole number S101.
    M.SRX[0] = T.HRX[0].FRXSTN = 100.5f;
    std::string name = (dir / "m.csv").string();
    int32_t st = 9;
    quola_output::writesrf(O, name, st);
    EXPECT_EQ(st, 0);
    // The name is passed by reference and comes back changed, holding the last file of the set, so
    // a caller that still needs the original must keep a copy.
    EXPECT_EQ(name, (dir / "mVz.csv").string());
    const auto t = lines_of(dir / "mT.csv");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "\"SRx\",\"XRx\",\"YRx\",\"ZRx\",\"uVx3.0500E-2\",\"uVy3.0500E-2\",\"uVz3.0500E-2\",\"uVx48.38\","
                    "\"uVy48.38\",\"uVz48.38\",");
    // One row per receiver, every row with the header's fields.
    EXPECT_EQ(t[1], "100.5,0.0,0.0,0.0, 1.0000E+00, 2.0000E+00, 3.0000E+00, 1.0000E+00, 2.0000E+00, 3.0000E+00,");
    EXPECT_EQ(t[2], "110.0,800.0,100.0,0.0,,,,,,,");
    for (const auto& row : t) EXPECT_EQ(std::count(row.begin(), row.end(), ','), 10) << row;
    const auto vx = lines_of(dir / "mVx.csv");
    ASSERT_EQ(vx.size(), 4u);
    EXPECT_EQ(vx[0], "\"Time\",\"S101\",\"S110\",");
    EXPECT_EQ(vx[1], "\"Time = msec, dBx/dt = uV/amp\"");
    EXPECT_EQ(vx[2], "3.0500E-2,  1.0000E+00,,");
    EXPECT_EQ(lines_of(dir / "mVy.csv")[1], "\"Time = msec, dBy/dt = uV/amp\"");
}

TEST_F(QuolaOutput, SurferFilesWithoutAnyValueAreNotKept) {
    fill(1, 1, [](int, int, int) { return missing_value::FMISSING; });
    // A file left from an earlier run must go too, or old values would pass for the result of this
    // one. Having no values is still a success, with status 0.
    std::ofstream(dir / "mVx.csv") << "old";
    std::string name = (dir / "m.csv").string();
    int32_t st = 9;
    quola_output::writesrf(O, name, st);
    EXPECT_EQ(st, 0);
    for (const char* f : {"mT.csv", "mVx.csv", "mVy.csv", "mVz.csv"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
}

TEST_F(QuolaOutput, TecPlotFile) {
    fill(5, 3, [](int i, int j, int c) { return i == 2 && c == 0 ? missing_value::FMISSING : static_cast<float>(j + 1); });
    M.WTIME[0] = 0.0305f;
    const fs::path p = dir / "m.dat";
    int32_t st = 9;
    quola_output::writetecplotdat(O, p.string(), st);
    EXPECT_EQ(st, 0);
    const auto l = lines_of(p);
    // 2 leading lines, then for each of the 3 windows a title, a zone line and 5 points: 2 + 3 * 7
    // = 23.
    ASSERT_EQ(l.size(), 23u);
    EXPECT_EQ(l[0], "TITLE=\"TEM vector data, dB/dt in uV/amp\"");
    EXPECT_EQ(l[2], "TITLE=\"Window 1, Time = 3.0500E-02 msec.\"");
    EXPECT_EQ(l[3], "ZONE I=5 F=POINT");
    EXPECT_EQ(l[4], "     100.0       0.0       0.0       0.0  1.000E+00  1.000E+00  1.000E+00");
    // A missing component is 0, not the value of the point before.
    EXPECT_EQ(l[6], "     120.0      50.0       0.0       0.0  0.000E+00  1.000E+00  1.000E+00");
}

TEST_F(QuolaOutput, DispatchWritesTheChosenFormatsInOrder) {
    fill(1, 2, ones);
    const std::string model = (dir / "model.mod").string();
    struct dispatch_case {
        const char* name;
        std::vector<kit::script::field> boxes;
        int exit;
        int32_t status;
        std::vector<const char*> files;
        const char* outcome;  // the line the window shows
    };
    // The log is not reset between cases here, so the two cases that expect no completion line
    // stand before the one that writes it.
    const std::vector<dispatch_case> cases = {
        {"nothing ticked", {{1001, "0"}, {1002, "0"}, {1003, "0"}, {1004, "0"}, {1005, "0"}}, 1041, 0, {},
         "No data files written: no output format was chosen."},
        {"cancel", {{1001, "1"}, {1002, "1"}}, 1042, 1, {},
         "No data files written: the choice of output formats was cancelled."},
        {"all", {{1001, "1"}, {1002, "1"}, {1003, "1"}, {1004, "1"}, {1005, "1"}}, 1041, 0,
         {"model.avg", "model.tem", "model.chn", "1.TX", "model.ivx", "modelT.csv", "modelVx.csv", "modelVy.csv",
          "modelVz.csv", "model.dat"},
         // a long list names the model once
         "Data output complete: model.avg, .chn, 1.TX, .tem, .ivx, T.csv, Vx.csv, Vy.csv, Vz.csv, .dat."},
    };
    for (const dispatch_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the directory first means the files counted below come from this case alone.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        // The answers have to be queued before the call, since puttemdata opens the dialog itself.
        kit::script::dialog(101, c.boxes, c.exit);
        int32_t st = 9;
        std::string sOutcome;
        quola_output::puttemdata(M, T, C, model, st, sOutcome);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(sOutcome, c.outcome);
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename().string());
        // The count together with the existence checks pins the exact set, so an unexpected extra
        // file fails as well.
        EXPECT_EQ(found.size(), c.files.size());
        for (const char* f : c.files) EXPECT_TRUE(fs::exists(dir / f)) << f;
        // Nothing written is not "complete".
        EXPECT_EQ(logged("Data output complete."), !c.files.empty());
        EXPECT_EQ(logged_saved(), !c.files.empty());
    }
    // The cancelled dialog left the choices as they were.
    EXPECT_TRUE(C.bwrite_csv);
}

TEST_F(QuolaOutput, FailedAveragedDataFileStopsTheDispatch) {
    fill(1, 2, ones);
    kit::script::dialog(101, {{1001, "1"}, {1002, "1"}, {1003, "0"}}, 1041);
    int32_t st = 0;
    std::string sOutcome;
    // The directory "missing" is not created, so the first file can't be opened.
    quola_output::puttemdata(M, T, C, (dir / "missing" / "model.mod").string(), st, sOutcome);
    EXPECT_EQ(sOutcome, "No data files written: model.avg could not be written.");
    EXPECT_NE(st, 0);
    // A single box, although two formats are ticked: after the first failure the dispatch goes no
    // further.
    ASSERT_EQ(boxes().size(), 1u);
    // rfind with position 0 is a prefix test, which leaves the box free to add more text after the
    // path.
    EXPECT_EQ(boxes()[0].rfind("Error writing file " + (dir / "missing" / "model.avg").string(), 0), 0u);
    EXPECT_FALSE(logged("Data output complete."));
    // Nothing of the set was written, and the log does not say otherwise.
    EXPECT_FALSE(logged_saved());
}

}  // namespace
