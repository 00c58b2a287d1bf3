// Quola's model file, model checks and output writers, on the headless kit.
#include <gtest/gtest.h>

#include "../common/common_test_support.h"
#include "../common/unwritable_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/headless/script.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_model.h"
#include "modelling/quola_output.h"
#include "modelling/tem_data.h"
#include "screen/kit_screen.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) { return common_test::read_all(p.string()); }
std::vector<std::string> lines_of(const fs::path& p) { return common_test::read_lines(p.string()); }

// Fixture for the tests of the model file and its checks. Each test gets a default model M, an
// empty folder of its own and a scripted kit whose records stand in for the windows a user would
// see. Tests change M, call quola_model and then look at the status, the boxes, the log and the
// files in dir.
class QuolaFiles : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        prg::set(prg::id::quola);
        fortran_format::register_with_kit();
        log_file::reset();
        // The header of a saved model carries date and time, so a fixed clock is what lets its
        // text be compared literally. These values come out as 17/12/2026 and 09:05; the 7 seconds
        // are not written.
        clock_util::set_fixed({2026, 12, 17, 9, 5, 7});
        old = fs::current_path();  // the file selector may change folder
        std::string tmpl = (fs::temp_directory_path() / "quola_files.XXXXXX").string();
        // mkdtemp overwrites the XXXXXX inside the buffer it is given, so tmpl has to be a
        // writable string and not a literal. dir takes its own copy of the finished name before
        // tmpl goes out of scope.
        dir = mkdtemp(tmpl.data());
        int32_t st = 0;
        m1d_data::initmodel(M, st);
    }
    void TearDown() override {
        clock_util::clear_fixed();
        std::error_code ec;
        // Go back to the earlier folder before deleting dir, since the process may be standing
        // inside it. The error_code forms do not throw, so a failed cleanup does not turn a
        // passing test into a failing one.
        fs::current_path(old, ec);
        fs::remove_all(dir, ec);
    }
    // Texts of the error boxes shown so far, lines joined by "|".
    static std::vector<std::string> boxes() {
        // The kit separates the lines of a box with CR, which is awkward in expected strings, so
        // it becomes a bar here. A bar can also belong to the message itself: in "2.000E+0|When
        // |ZRx|<0.05" only the first one is a line break.
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box")) {
            std::string t = r.text;
            for (char& c : t)
                if (c == '\r') c = '|';
            out.push_back(t);
        }
        return out;
    }
    fs::path dir, old;
    m1d_data::model M;
};

// ------------------------------------------------------------------ checks

struct check_case {
    // One row of the check table: set spoils the default model, messages lists the boxes expected,
    // in order and complete, and after looks at the model once checkmodel has run. An empty
    // messages list also means that the status must be 0.
    const char* name;
    std::function<void()> set;
    std::vector<std::string> messages;
    std::function<bool()> after;
};

// Out-of-range values are treated in different ways, and the rows pin down which. Easting goes to
// the nearest limit (2.0e9 becomes 1.0e9), but azimuth falls back to 90 and not to 360. Ramp,
// frequency and area are repaired without a box: a ramp of -2.0e4 loses its sign and is then cut
// to 1.0e4. Resistivity and offscale stations are reported but left as they are.
TEST_F(QuolaFiles, EachModelCheckGivesItsMessageAndRepair) {
    // The window rows rest on the centre being the geometric mean of begin and end: 0.1 and 0.4
    // give sqrt(0.04) = 0.2 with width 0.3, and centre 1 with width 0.5 gives 0.7808 to 1.2808,
    // whose product is 1. A width may reach twice the centre, so 2.5 is refused at centre 1, while
    // 1.95 passes and is cut to 1.9. The first-layer rule uses a strict limit, so a receiver at
    // exactly 0.05 does not trigger it.
    const std::vector<check_case> cases = {
        {"easting", [&] { M.TXCX = 2.0e9f; },
         {" ERROR: Tx loop center easting must be between -10^9 and 10^9, not   2.000E+09"},
         [&] { return M.TXCX == 1.0e9f; }},
        {"northing", [&] { M.TXCY = -3.0e9f; },
         {" ERROR: Tx loop center northing must be between -10^9 and 10^9, not  -3.000E+09"},
         [&] { return M.TXCY == -1.0e9f; }},
        {"x width", [&] { M.TXDX = 0.5f; }, {" ERROR: Tx loop X width must be between 1 and 10^6, not   5.000E-01"},
         [&] { return M.TXDX == 1.0f; }},
        {"y width", [&] { M.TXDY = 2.0e6f; }, {" ERROR: Tx loop Y width must be between 1 and 10^6, not   2.000E+06"},
         [&] { return M.TXDY == 1.0e6f; }},
        {"azimuth", [&] { M.XAZM = 400.0f; },
         {" ERROR: X azimuth be between -360 and 360, not   4.000E+02|XAzm with be set to 90"},
         [&] { return M.XAZM == 90.0f; }},
        {"azimuth at the limit", [&] { M.XAZM = -360.0f; }, {}, [&] { return M.XAZM == -360.0f; }},
        {"ramp, frequency and area silently", [&] { M.TXRAMP = -2.0e4f, M.TXFREQ = 1.0e-6f, M.RXAREA = -5.0f; }, {},
         [&] { return M.TXRAMP == 1.0e4f && M.TXFREQ == 1.0e-4f && M.RXAREA == 1.0f; }},
        {"no receivers", [&] { M.NRX = 0; }, {" ERROR: NRx must be between 1 and 128 not   0"},
         [&] { return M.NRX == 1; }},
        {"receivers offscale", [&] { M.SRX[0] = 1.0e10f, M.XRX[0] = -1.0e10f, M.YRX[0] = 2.0e10f, M.ZRX[0] = 1.0e10f; },
         {" ERROR: Rx   1 station number is offscale.", " ERROR: Rx   1 easting =   -1.0000E+10 is offscale.",
          " ERROR: Rx   1 northing =    2.0000E+10 is offscale.", " ERROR: Rx   1 elevation is offscale."},
         [&] { return M.SRX[0] == 1.0e10f; }},
        {"too many windows",
         [&] {
             // The default model has 30 windows, and once the count is cut to 64 the slots from 31
             // on are in use as well. They are filled with a valid centre and width so that the
             // count is the only thing left to complain about.
             M.NTIMES = 65;
             for (std::size_t k = 30; k < 64; ++k) M.WTIME[k] = 60.0f, M.WWIDTH[k] = 1.0f;
         }, {" ERROR: NTimes must be between 1 and  64 not  65"},
         [&] { return M.NTIMES == 64; }},
        {"window from begin and end", [&] { M.TWBEG[0] = 0.1f, M.TWEND[0] = 0.4f; }, {},
         [&] { return std::fabs(M.WTIME[0] - 0.2f) < 1e-6f && std::fabs(M.WWIDTH[0] - 0.3f) < 1e-6f && M.TWBEG[0] == 0.1f; }},
        {"window from centre and width", [&] { M.NTIMES = 1, M.WTIME[0] = 1.0f, M.WWIDTH[0] = 0.5f; }, {},
         [&] { return std::fabs(M.TWBEG[0] - 0.7808f) < 1e-4f && std::fabs(M.TWEND[0] - 1.2808f) < 1e-4f; }},
        {"window time offscale", [&] { M.NTIMES = 1, M.WTIME[0] = 2.0e4f, M.WWIDTH[0] = 1.0f; },
         {" ERROR: Window time   1 must be between 1.0E-4 and 1.0E4 msec,| not  2.0000E+04"}, [&] { return true; }},
        {"window too wide", [&] { M.NTIMES = 1, M.WTIME[0] = 1.0f, M.WWIDTH[0] = 2.5f; },
         {" ERROR: Window width   1 must be between 0.0 and   2.000| not   2.500"},
         [&] { return true; }},
        {"width 1.95 times the centre passes and is cut", [&] { M.NTIMES = 1, M.WTIME[0] = 1.0f, M.WWIDTH[0] = 1.95f; }, {},
         [&] { return std::fabs(M.TWEND[0] - M.TWBEG[0] - 1.9f) < 1e-5f; }},
        {"too many layers", [&] { M.NLAYER = 40; }, {" ERROR: NLayer must be between 1 and  32 not  40"},
         [&] { return M.NLAYER == 32; }},
        {"no layer", [&] { M.NLAYER = 0; }, {" ERROR: NLayer must be between 1 and  32 not   0"}, [&] { return M.NLAYER == 1; }},
        {"negative thickness made positive", [&] { M.NLAYER = 2, M.LAYERTHK[0] = -30.0f; }, {},
         [&] { return M.LAYERTHK[0] == 30.0f; }},
        {"zero thickness", [&] { M.NLAYER = 2, M.LAYERTHK[0] = 0.0f; }, {" ERROR: Layer 1 thickness <= 0"},
         [&] { return true; }},
        {"resistivity", [&] { M.LAYERRES[0] = -5.0f; }, {" ERROR: Layer 1 resistivity = -5.000E+0 <= 0"},
         [&] { return M.LAYERRES[0] == -5.0f; }},
        {"permeability", [&] { M.NLAYER = 2, M.LAYERMUR[1] = 0.05f; },
         {" ERROR: Layer 2 relative permeability =  5.000E-2 <= 0.1"}, [&] { return M.LAYERMUR[1] == 0.05f; }},
        {"first-layer permeability with a receiver on the ground", [&] { M.LAYERMUR[0] = 2.0f; },
         {" WARNING: Layer 1 relative permeability must = 1.0, not  2.000E+0|When |ZRx|<0.05, it will be reset to 1.0."},
         [&] { return M.LAYERMUR[0] == 1.0f; }},
        {"first-layer permeability with receivers above it", [&] { M.LAYERMUR[0] = 2.0f, M.ZRX[0] = 0.05f; }, {},
         [&] { return M.LAYERMUR[0] == 2.0f; }},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        int32_t st = 0;
        // The set and after functions work on this same M by reference, so it is put back to the
        // defaults for every row; otherwise the value spoiled by one row would raise its message
        // again in the next.
        m1d_data::initmodel(M, st);
        c.set();
        int32_t cs = 0;
        quola_model::checkmodel(M, cs, log_file::shown);
        // Compares the whole list, so an extra box fails the row just as a missing one does. This
        // relies on the script reset above dropping the boxes of the row before.
        EXPECT_EQ(boxes(), c.messages);
        // The status follows the boxes and not whether the value could be repaired: the
        // first-layer permeability warning gives 1 although the value is reset, and a negative
        // thickness gives 0 because it is put right silently.
        EXPECT_EQ(cs, c.messages.empty() ? 0 : 1);
        EXPECT_TRUE(c.after());
    }
}

// ------------------------------------------------------------------ model file

TEST_F(QuolaFiles, DefaultModelFileLines) {
    std::string path = (dir / "run.mod").string();
    // Starts from a value that is not a valid result here, so the 0 checked below must have been
    // set by the call.
    int32_t st = 9;
    quola_model::putquolamodel(M, path, st);
    EXPECT_EQ(st, 0);
    // The path is changed by the call: the extension .mod is replaced by .in, and the caller gets
    // the name that was really written. Code that goes on using the file must take it from here.
    EXPECT_EQ(path, (dir / "run.in").string());
    // The stamp goes into the model in memory as well as into the file, so a save changes the
    // first header line of M.
    EXPECT_EQ(M.HEADER[0], "From QUOLA v1.00a  Date:17/12/2026  Time:09:05");
    const auto l = lines_of(path);
    // 12 lines up to the window count, 30 windows with a line each, then NRx, the one receiver and
    // the closing slash: 12 + 30 + 3 = 45. A new item in the file changes this number and the
    // positions used below.
    ASSERT_EQ(l.size(), 45u);
    const std::vector<std::string> head = {"&QUOLA",
                                           "Project=\"Quola Modeling\",Line=\"1\"",
                                           "Header(1)=\"From QUOLA v1.00a  Date:17/12/2026  Time:09:05\"",
                                           "LengthUnits=m",
                                           "NLayer=1",
                                           "LayerRES(1)=100.0,LayerMUR(1)=1.000",
                                           "TxID=1.000",
                                           "TxRamp=50.00,TxFreq=1.000",
                                           "TxCX=0.000,TxCY=0.000",
                                           "TxDX=100.0,TxDY=100.0",
                                           "XAzm=90.0",
                                           "NTimes=30,RxArea=1.0000E+4"};
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 12), head);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The digits of the window's begin and end are left open.
    EXPECT_EQ(l[12].rfind("WTime(1)=3.0500E-2,WWidth(1)=1.0000E-7,TWBeg(1)=", 0), 0u) << l[12];
    EXPECT_EQ(l[l.size() - 3], "NRx=1");
    EXPECT_EQ(l[l.size() - 2], "SRx(1)=0.0,XRx(1)=0.0,YRx(1)=0.0,ZRx(1)=0.0");
    EXPECT_EQ(l.back(), "/");
}

TEST_F(QuolaFiles, ModelFileReadsBackWhatWasWritten) {
    M.NLAYER = 3;
    M.LAYERRES[0] = 250.5f, M.LAYERRES[1] = 3.5f, M.LAYERRES[2] = 1200.0f;
    M.LAYERTHK[0] = 45.0f, M.LAYERTHK[1] = 120.0f;
    // Quotes inside a text are doubled in the file, as Fortran namelists require, and have to come
    // back single.
    M.HEADER[1] = "second \"quoted\" line";
    // The third header line is left empty on purpose: the file must go straight from Header(2) to
    // Header(4), and reading must leave the gap empty and not move the fourth line up.
    M.HEADER[3] = "fourth";
    M.LINE = "L100";
    M.TXID = 3.0f;
    M.XAZM = 45.0f;
    M.NRX = 2;
    M.SRX[1] = 101.0f, M.XRX[1] = -125.5f, M.YRX[1] = 30.0f, M.ZRX[1] = 12.0f;
    // A name without an extension; the call completes it, and the reads below use the path as it
    // comes back.
    std::string path = (dir / "m").string();
    int32_t st = 0;
    quola_model::putquolamodel(M, path, st);
    ASSERT_EQ(st, 0);
    const std::string text = read(path);
    EXPECT_NE(text.find("Header(2)=\"second \"\"quoted\"\" line\"\nHeader(4)=\"fourth\"\n"), std::string::npos);
    // The last layer has no thickness item because it has no lower boundary. Its resistivity also
    // shows the four-digit form of a whole number, "1200." with a bare point.
    EXPECT_NE(text.find("LayerRES(2)=3.500,LayerTHK(2)=120.0,LayerMUR(2)=1.000\nLayerRES(3)=1200.,LayerMUR(3)=1.000\n"),
              std::string::npos);
    // Wipes the model before reading, so the values checked below can only have come from the
    // file.
    m1d_data::initmodel(M, st);
    quola_model::read_quola_model(path, M, st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(M.NLAYER, 3);
    EXPECT_EQ(M.LAYERRES[0], 250.5f);
    EXPECT_EQ(M.LAYERTHK[1], 120.0f);
    EXPECT_EQ(M.HEADER[1], "second \"quoted\" line");
    EXPECT_TRUE(M.HEADER[2].empty());
    EXPECT_EQ(M.LINE, "L100");
    EXPECT_EQ(M.TXID, 3.0f);
    EXPECT_EQ(M.XAZM, 45.0f);
    EXPECT_EQ(M.NRX, 2);
    EXPECT_EQ(M.XRX[1], -125.5f);
    EXPECT_EQ(M.ZRX[1], 12.0f);
}

// A save writes every digit a value holds (the format's four or five when
// it holds no more), and the values read back as they were.
TEST_F(QuolaFiles, ModelFileKeepsEveryDigitAValueHolds) {
    M.NLAYER = 2;
    M.LAYERRES[0] = 123.4567f, M.LAYERTHK[0] = 80.125f, M.LAYERMUR[1] = 1.0625f;
    M.TXRAMP = 20.125f, M.TXFREQ = 256.41f, M.TXCX = 500123.5f, M.TXDX = 12345.67f;
    M.XAZM = 45.25f;
    M.RXAREA = 314.1593f;
    M.NTIMES = 2;
    M.WTIME[0] = 0.0305f, M.WWIDTH[0] = 0.003125f, M.TWBEG[0] = 0.01234568f, M.TWEND[0] = 0.045f;
    // Coordinates of this size use up the digits of a float. Near 500123 neighbouring floats lie
    // 0.03125 apart, so 500123.4f is really 500123.40625; the writer gives "500123.4", the short
    // text that still reads back as the same float. The northing is a whole number below 2^24 and
    // so is held exactly.
    M.SRX[0] = 100.25f, M.XRX[0] = 500123.4f, M.YRX[0] = -7234567.0f, M.ZRX[0] = 0.125f;
    std::string path = (dir / "digits.in").string();
    int32_t st = 9;
    quola_model::putquolamodel(M, path, st);
    ASSERT_EQ(st, 0);
    const std::string text = read(path);
    for (const char* want : {"LayerRES(1)=123.4567,LayerTHK(1)=80.125,LayerMUR(1)=1.000\n",
                             "LayerRES(2)=100.0,LayerMUR(2)=1.0625\n", "TxRamp=20.125,TxFreq=256.41\n",
                             "TxCX=500123.5,TxCY=0.000\n", "TxDX=12345.67,TxDY=100.0\n", "XAzm=45.25\n",
                             "NTimes=2,RxArea=314.1593\n",
                             "WTime(1)=3.0500E-2,WWidth(1)=3.1250E-3,TWBeg(1)=",
                             "SRx(1)=100.25,XRx(1)=500123.4,YRx(1)=-7234567.0,ZRx(1)=0.125\n"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // The copy is taken after the save and before the read overwrites M. The comparisons below are
    // exact, without a tolerance, since a single lost digit is what this test is meant to catch.
    const m1d_data::model saved = M;
    quola_model::read_quola_model(path, M, st, log_file::shown);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    // Walks over pointers to the scalar members, which all have the same type; the array items
    // cannot join this list and are compared one by one below.
    for (auto v : {&m1d_data::model::TXRAMP, &m1d_data::model::TXFREQ, &m1d_data::model::TXCX,
                   &m1d_data::model::TXDX, &m1d_data::model::XAZM, &m1d_data::model::RXAREA})
        EXPECT_EQ(M.*v, saved.*v);
    EXPECT_EQ(M.TWBEG[0], saved.TWBEG[0]);
    EXPECT_EQ(M.TWEND[0], saved.TWEND[0]);
    EXPECT_EQ(M.LAYERRES[0], saved.LAYERRES[0]);
    EXPECT_EQ(M.LAYERTHK[0], saved.LAYERTHK[0]);
    EXPECT_EQ(M.LAYERMUR[1], saved.LAYERMUR[1]);
    EXPECT_EQ(M.SRX[0], saved.SRX[0]);
    EXPECT_EQ(M.XRX[0], saved.XRX[0]);
    EXPECT_EQ(M.YRX[0], saved.YRX[0]);
    EXPECT_EQ(M.ZRX[0], saved.ZRX[0]);
}

// What a file holds after its group (notes on the line of the closing "/",
// lines below it, in any line ends) is written back after the group, and a
// file that is replaced is kept first as NAME.$.in, once: a later save
// leaves that first version alone.
TEST_F(QuolaFiles, ModelFileKeepsWhatFollowsItsGroupAndItsFirstVersion) {
    const struct {
        const char* name;
        std::string text;
        std::string after;  // what the saved file holds after its group's "/"
    } cases[] = {
        {"Quola's own layout", "&QUOLA\nNLayer=1\n/\n", "\n"},
        {"no line end after the group", "&QUOLA\nNLayer=1\n/", "\n"},
        {"a notes line", "&QUOLA\nNLayer=1\n/\nchecked against the borehole, 2026\n",
         "\nchecked against the borehole, 2026\n"},
        {"notes on the closing line and below, CR LF", "&QUOLA\r\nNLayer=1 / by R. M.\r\n\r\nsecond note\r\n",
         " by R. M.\n\nsecond note\n"},
        {"CR ends, the last without one", "&QUOLA\rNLayer=1\r&END old style\rnote", " old style\nnote\n"},
        {"another group after the group", "&QUOLA NLayer=1 /\n&QUOLA NLayer=3 /\n", "\n&QUOLA NLayer=3 /\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        // The first version is kept only if there is none yet, so a copy left by the row before
        // would stay and be compared with the wrong text.
        for (const char* f : {"hand.in", "hand.$.in", "hand.$2.in"}) fs::remove(dir / f);
        // Binary mode keeps the CR and CR LF ends of the row as they stand. The unnamed stream
        // closes at the end of this statement, so the file is complete before it is read.
        std::ofstream(dir / "hand.in", std::ios::binary) << c.text;
        std::string path = (dir / "hand.in").string();
        int32_t st = 9;
        quola_model::read_quola_model(path, M, st, log_file::shown);
        ASSERT_EQ(st, 0);
        quola_model::putquolamodel(M, path, st);
        ASSERT_EQ(st, 0);
        const std::string saved = read(path);
        // In a saved file the closing slash stands at the start of its own line, so the text after
        // these two characters is the part carried over. It is written with plain LF ends and gets
        // a final one if it had none: "&END old style", CR, "note" comes back as " old style", LF,
        // "note", LF.
        const std::size_t end = saved.find("\n/");
        ASSERT_NE(end, std::string::npos) << saved;
        EXPECT_EQ(saved.substr(end + 2), c.after);
        // Unlike the carried-over text, the kept version must equal the original byte for byte,
        // line ends included.
        EXPECT_EQ(read(dir / "hand.$.in"), c.text);
        EXPECT_NE(std::find(log_file::sTextBuffer.begin(), log_file::sTextBuffer.end(),
                            "The first version of hand.in is kept as hand.$.in"),
                  log_file::sTextBuffer.end());
        // A second save, after a change: the first version stays as it was,
        // and what follows the group is still there.
        M.TXDX = 250.0f;
        quola_model::putquolamodel(M, path, st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(read(dir / "hand.$.in"), c.text);
        EXPECT_FALSE(fs::exists(dir / "hand.$2.in"));
        EXPECT_NE(read(path).find("TxDX=250.0"), std::string::npos);
        EXPECT_EQ(read(path).substr(read(path).find("\n/") + 2), c.after);
    }
    // A new model has nothing after its group, and a file not there yet has
    // no first version to keep.
    int32_t st = 9;
    m1d_data::initmodel(M, st);
    std::string path = (dir / "new.in").string();
    quola_model::putquolamodel(M, path, st);
    EXPECT_EQ(read(path).substr(read(path).size() - 3), "\n/\n");
    EXPECT_FALSE(fs::exists(dir / "new.$.in"));
}

// On a full disk the first version cannot be kept: that is said, and the
// model's file is not replaced (nor is a copy of it left half written).
TEST_F(QuolaFiles, AFirstVersionThatCannotBeKeptLeavesTheFileAsItWas) {
    std::string path = (dir / "full.in").string();
    // The long tail after the group makes the file 4019 bytes, well beyond the 1000 given to
    // with_full_disk, so the copy runs out of room part of the way through.
    const std::string before = "&QUOLA\nNLayer=1\n/\n" + std::string(4000, '!') + "\n";
    std::ofstream(path, std::ios::binary) << before;
    const int result = common_test::with_full_disk(1000, [&] {
        int32_t st = 0;
        quola_model::read_quola_model(path, M, st, log_file::shown);
        // The function answers with a number that tells which step failed: 10 for the reading, 11
        // for a wrong or missing box, 12 for a wrong status. A 0 means that the save gave up with
        // status 2, as it should.
        if (st != 0) return 10;
        kit::script::reset();
        quola_model::putquolamodel(M, path, st);
        const auto b = boxes();
        if (b.size() != 1 || b[0].rfind("ERROR: the first version of full.in could not be kept:|", 0) != 0) return 11;
        return st == 2 ? 0 : 12;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read(path), before);
    // Lists the whole folder and does not ask for one name, so a partial copy is noticed whatever
    // it is called.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "full.in");
}

TEST_F(QuolaFiles, HandWrittenFilesAndReadErrors) {
    struct file_case {
        const char* name;
        std::string text;
        int32_t status;
        std::vector<std::string> boxes;
    };
    // Bad lines are quoted as they stand in the file, leading blank included, and a group written
    // on one line is quoted whole. If the closing slash is missing too, that box comes after those
    // of the bad lines. The row with NUL bytes gives its length of 16 explicitly, because a string
    // built from the bare literal would stop at the first NUL.
    const std::vector<file_case> cases = {
        {"empty file", "", 1, {"ERROR: " + (dir / "hand.mod").string() + " is not a QUOLA model file:|it holds no &QUOLA group."}},
        {"bytes that are no text", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1,
         {"ERROR: hand.mod holds NUL bytes: it is no text file that Quola can read."}},
        {"group cut short", "&QUOLA\nNLayer=2\nLayerRES(1)=10\n", 1,
         {"ERROR: the &QUOLA group of " + (dir / "hand.mod").string() + " is not closed by \"/\":|"
          "the file ends inside it (cut short?)."}},
        {"group only", "&QUOLA\n/\n", 0, {}},
        {"lower case, other order, comma lists", "text before\n&quola nlayer=2, layerres=10,20, layerthk=5\n"
                                                  "lengthunits=feet /\n",
         0, {}},
        {"unknown item", "&QUOLA\nNLayer=2\nLayerRESS(1)=5\n/\n", 1, {"Read ERROR on line:|LayerRESS(1)=5"}},
        {"window beyond 64", "&QUOLA\n NTimes=3\n WTime(65)=1.0\n/\n", 1, {"Read ERROR on line:| WTime(65)=1.0"}},
        {"layer beyond 32", "&QUOLA LayerRES(33)=1 /\n", 1, {"Read ERROR on line:|&QUOLA LayerRES(33)=1 /"}},
        {"count not an integer", "&QUOLA\nNRx=1.5\n/\n", 1, {"Read ERROR on line:|NRx=1.5"}},
        // The reading goes on after a bad line, so each is named.
        {"every bad line, CR LF ends", "&QUOLA\r\nNLayer=abc\r\nTxCX=1\r\nNoSuch=2\r\n/\r\n", 1,
         {"Read ERROR on line:|NLayer=abc", "Read ERROR on line:|NoSuch=2"}},
        {"every bad line, CR ends", "&QUOLA\rNLayer=abc\rNoSuch=2\rTxCY=zz\r/\r", 1,
         {"Read ERROR on line:|NLayer=abc", "Read ERROR on line:|NoSuch=2", "Read ERROR on line:|TxCY=zz"}},
        {"bad lines in a group cut short", "&QUOLA\nNLayer=abc\nTxCX=1\n", 1,
         {"Read ERROR on line:|NLayer=abc",
          "ERROR: the &QUOLA group is not closed by \"/\":|the file ends inside it (cut short?)."}},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        const fs::path p = dir / "hand.mod";
        std::ofstream(p, std::ios::binary) << c.text;
        int32_t st = 9;
        quola_model::read_quola_model(p.string(), M, st, log_file::shown);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(boxes(), c.boxes);
    }
    // The comma lists and the unit cut to its two characters ("fe" means feet).
    kit::script::reset();
    const fs::path p = dir / "lists.mod";
    // A list without an index fills the array from its first element: 10,20 goes to layers 1 and
    // 2, and the single 5 to the thickness of layer 1. Names are accepted in lower case.
    std::ofstream(p, std::ios::binary) << "&quola nlayer=2, layerres=10,20, layerthk=5\nlengthunits=feet /\n";
    int32_t st = 9;
    quola_model::read_quola_model(p.string(), M, st, log_file::shown);
    EXPECT_EQ(M.NLAYER, 2);
    EXPECT_EQ(M.LAYERRES[1], 20.0f);
    EXPECT_EQ(M.LAYERTHK[0], 5.0f);
    EXPECT_EQ(M.LENGTHUNITS, "ft");
    EXPECT_EQ(m1d_data::check_lunit(M.LENGTHUNITS), 2);
    EXPECT_EQ(M.NTIMES, 30);  // the rest keeps its defaults
}

TEST_F(QuolaFiles, ModelFileThatCannotBeWrittenIsReported) {
    // A folder that does not exist: nothing can be created there.
    std::string path = (dir / "missing" / "m.in").string();
    int32_t st = 0;
    quola_model::putquolamodel(M, path, st);
    EXPECT_NE(st, 0);
    ASSERT_EQ(boxes().size(), 1u);
    // Only the start of the message is fixed, and it must name the file that was tried.
    EXPECT_EQ(boxes()[0].rfind("Error writing file " + path, 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // A failed save must not leave the line in the log that tells the user it went well.
    for (const auto& l : log_file::sTextBuffer) EXPECT_NE(l, "Model output complete.");
}

}  // namespace

namespace {

TEST_F(QuolaFiles, CancelledSelectorKeepsTheModelAndPath) {
    // Differs from the default of 100, so a model that was reset before the selector was cancelled
    // would show up below.
    M.TXDX = 250.0f;
    std::string path = "/data/kept.in";
    kit::script::file_cancel();
    int32_t st = 0;
    quola_model::getexistingmodel(M, path, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(path, "/data/kept.in");
    EXPECT_EQ(M.TXDX, 250.0f);
}

TEST_F(QuolaFiles, OpenedFileLogsItsName) {
    const fs::path p = dir / "only_layers.MOD";
    std::ofstream(p) << "&QUOLA NLayer=2, LayerRES=5,50, LayerTHK=40 /\n";
    std::string path = p.string();
    // Sets the scripted selector's answer in advance; the call below then runs without a user.
    kit::script::file(path);
    int32_t st = 9;
    quola_model::getexistingmodel(M, path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(M.NLAYER, 2);
    EXPECT_EQ(M.TXDX, 100.0f);  // the rest is the default model
    EXPECT_EQ(M.NRX, 1);
    // NTextBuffer is the number of lines in the log, so the newest line is at that number less
    // one. The log gives the file's name without its folder and with its capitals kept.
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)],
              "Model parameters read from only_layers.MOD");
}

}  // namespace

namespace {

TEST_F(QuolaFiles, ModelFileExtensionIsTheFileNamesOwn) {
    // The folder's name has a dot and the file's has none. Looking for the last dot in the whole
    // path would take ".v2/model" for the extension and write proj.in beside the folder.
    const fs::path sub = dir / "proj.v2";
    fs::create_directory(sub);
    std::string path = (sub / "model").string();
    int32_t st = 9;
    quola_model::putquolamodel(M, path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(path, (sub / "model.in").string());
    EXPECT_TRUE(fs::exists(sub / "model.in"));
    // This is the line before the last, as the save logs one more line after it.
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 2)],
              "Saving model parameters in model.in");
}

}  // namespace
