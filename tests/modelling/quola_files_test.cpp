// Quola's model file, model checks and output writers, on the headless kit.
#include <gtest/gtest.h>

#include "../common/common_test_support.h"

#include <unistd.h>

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
using namespace m1d_data;

namespace {

std::string read(const fs::path& p) { return common_test::read_all(p.string()); }
std::vector<std::string> lines_of(const fs::path& p) { return common_test::read_lines(p.string()); }

class QuolaFiles : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        prg::set(prg::id::quola);
        fortran_format::register_with_kit();
        log_file::reset();
        modelling::tem_data::reset();
        clock_util::set_fixed({2026, 12, 17, 9, 5, 7});
        old = fs::current_path();  // the file selector may change folder
        std::string tmpl = (fs::temp_directory_path() / "quola_files.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        int32_t st = 0;
        initmodel(st);
    }
    void TearDown() override {
        clock_util::clear_fixed();
        std::error_code ec;
        fs::current_path(old, ec);
        fs::remove_all(dir, ec);
    }
    // Texts of the error boxes shown so far, lines joined by "|".
    static std::vector<std::string> boxes() {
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
};

// ------------------------------------------------------------------ checks

struct check_case {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> messages;
    std::function<bool()> after;
};

TEST_F(QuolaFiles, EachModelCheckGivesItsMessageAndRepair) {
    const std::vector<check_case> cases = {
        {"easting", [] { TXCX = 2.0e9f; },
         {" ERROR: Tx loop center easting must be between -10^9 and 10^9, not   2.000E+09"},
         [] { return TXCX == 1.0e9f; }},
        {"northing", [] { TXCY = -3.0e9f; },
         {" ERROR: Tx loop center northing must be between -10^9 and 10^9, not  -3.000E+09"},
         [] { return TXCY == -1.0e9f; }},
        {"x width", [] { TXDX = 0.5f; }, {" ERROR: Tx loop X width must be between 1 and 10^6, not   5.000E-01"},
         [] { return TXDX == 1.0f; }},
        {"y width", [] { TXDY = 2.0e6f; }, {" ERROR: Tx loop Y width must be between 1 and 10^6, not   2.000E+06"},
         [] { return TXDY == 1.0e6f; }},
        {"azimuth", [] { XAZM = 400.0f; },
         {" ERROR: X azimuth be between -360 and 360, not   4.000E+02|XAzm with be set to 90"},
         [] { return XAZM == 90.0f; }},
        {"azimuth at the limit", [] { XAZM = -360.0f; }, {}, [] { return XAZM == -360.0f; }},
        {"ramp, frequency and area silently", [] { TXRAMP = -2.0e4f, TXFREQ = 1.0e-6f, RXAREA = -5.0f; }, {},
         [] { return TXRAMP == 1.0e4f && TXFREQ == 1.0e-4f && RXAREA == 1.0f; }},
        {"no receivers", [] { NRX = 0; }, {" ERROR: NRx must be between 1 and 128 not   0"},
         [] { return NRX == 1; }},
        {"receivers offscale", [] { SRX[0] = 1.0e10f, XRX[0] = -1.0e10f, YRX[0] = 2.0e10f, ZRX[0] = 1.0e10f; },
         {" ERROR: Rx   1 station number is offscale.", " ERROR: Rx   1 easting =   -1.0000E+10 is offscale.",
          " ERROR: Rx   1 northing =    2.0000E+10 is offscale.", " ERROR: Rx   1 elevation is offscale."},
         [] { return SRX[0] == 1.0e10f; }},
        {"too many windows",
         [] {
             NTIMES = 65;
             for (std::size_t k = 30; k < 64; ++k) WTIME[k] = 60.0f, WWIDTH[k] = 1.0f;
         }, {" ERROR: NTimes must be between 1 and  64 not  65"},
         [] { return NTIMES == 64; }},
        {"window from begin and end", [] { TWBEG[0] = 0.1f, TWEND[0] = 0.4f; }, {},
         [] { return std::fabs(WTIME[0] - 0.2f) < 1e-6f && std::fabs(WWIDTH[0] - 0.3f) < 1e-6f && TWBEG[0] == 0.1f; }},
        {"window from centre and width", [] { NTIMES = 1, WTIME[0] = 1.0f, WWIDTH[0] = 0.5f; }, {},
         [] { return std::fabs(TWBEG[0] - 0.7808f) < 1e-4f && std::fabs(TWEND[0] - 1.2808f) < 1e-4f; }},
        {"window time offscale", [] { NTIMES = 1, WTIME[0] = 2.0e4f, WWIDTH[0] = 1.0f; },
         {" ERROR: Window time   1 must be between 1.0E-4 and 1.0E4 msec,| not  2.0000E+04"}, [] { return true; }},
        {"window too wide", [] { NTIMES = 1, WTIME[0] = 1.0f, WWIDTH[0] = 2.5f; },
         {" ERROR: Window width   1 must be between 0.0 and   2.000| not   2.500"},
         [] { return true; }},
        {"width 1.95 times the centre passes and is cut", [] { NTIMES = 1, WTIME[0] = 1.0f, WWIDTH[0] = 1.95f; }, {},
         [] { return std::fabs(TWEND[0] - TWBEG[0] - 1.9f) < 1e-5f; }},
        {"too many layers", [] { NLAYER = 40; }, {" ERROR: NLayer must be between 1 and  32 not  40"},
         [] { return NLAYER == 32; }},
        {"no layer", [] { NLAYER = 0; }, {" ERROR: NLayer must be between 1 and  32 not   0"}, [] { return NLAYER == 1; }},
        {"negative thickness made positive", [] { NLAYER = 2, LAYERTHK[0] = -30.0f; }, {},
         [] { return LAYERTHK[0] == 30.0f; }},
        {"zero thickness", [] { NLAYER = 2, LAYERTHK[0] = 0.0f; }, {" ERROR: Layer 1 thickness <= 0"},
         [] { return true; }},
        {"resistivity", [] { LAYERRES[0] = -5.0f; }, {" ERROR: Layer 1 resistivity = -5.000E+0 <= 0"},
         [] { return LAYERRES[0] == -5.0f; }},
        {"permeability", [] { NLAYER = 2, LAYERMUR[1] = 0.05f; },
         {" ERROR: Layer 2 relative permeability =  5.000E-2 <= 0.1"}, [] { return LAYERMUR[1] == 0.05f; }},
        {"first-layer permeability with a receiver on the ground", [] { LAYERMUR[0] = 2.0f; },
         {" WARNING: Layer 1 relative permeability must = 1.0, not  2.000E+0|When |ZRx|<0.05, it will be reset to 1.0."},
         [] { return LAYERMUR[0] == 1.0f; }},
        {"first-layer permeability with receivers above it", [] { LAYERMUR[0] = 2.0f, ZRX[0] = 0.05f; }, {},
         [] { return LAYERMUR[0] == 2.0f; }},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        int32_t st = 0;
        initmodel(st);
        c.set();
        int32_t cs = 0;
        quola_model::checkmodel(cs);
        EXPECT_EQ(boxes(), c.messages);
        EXPECT_EQ(cs, c.messages.empty() ? 0 : 1);
        EXPECT_TRUE(c.after());
    }
}

// ------------------------------------------------------------------ model file

TEST_F(QuolaFiles, DefaultModelFileLines) {
    std::string path = (dir / "run.mod").string();
    int32_t st = 9;
    quola_model::putquolamodel(path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(path, (dir / "run.in").string());
    EXPECT_EQ(HEADER[0], "From QUOLA v1.00a  Date:17/12/2026  Time:09:05");
    const auto l = lines_of(path);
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
    EXPECT_EQ(l[12].rfind("WTime(1)=3.0500E-2,WWidth(1)=1.0000E-7,TWBeg(1)=", 0), 0u) << l[12];
    EXPECT_EQ(l[l.size() - 3], "NRx=1");
    EXPECT_EQ(l[l.size() - 2], "SRx(1)=0.0,XRx(1)=0.0,YRx(1)=0.0,ZRx(1)=0.0");
    EXPECT_EQ(l.back(), "/");
}

TEST_F(QuolaFiles, ModelFileReadsBackWhatWasWritten) {
    NLAYER = 3;
    LAYERRES[0] = 250.5f, LAYERRES[1] = 3.5f, LAYERRES[2] = 1200.0f;
    LAYERTHK[0] = 45.0f, LAYERTHK[1] = 120.0f;
    HEADER[1] = "second \"quoted\" line";
    HEADER[3] = "fourth";
    LINE = "L100";
    TXID = 3.0f;
    XAZM = 45.0f;
    NRX = 2;
    SRX[1] = 101.0f, XRX[1] = -125.5f, YRX[1] = 30.0f, ZRX[1] = 12.0f;
    std::string path = (dir / "m").string();
    int32_t st = 0;
    quola_model::putquolamodel(path, st);
    ASSERT_EQ(st, 0);
    const std::string text = read(path);
    EXPECT_NE(text.find("Header(2)=\"second \"\"quoted\"\" line\"\nHeader(4)=\"fourth\"\n"), std::string::npos);
    EXPECT_NE(text.find("LayerRES(2)=3.500,LayerTHK(2)=120.0,LayerMUR(2)=1.000\nLayerRES(3)=1200.,LayerMUR(3)=1.000\n"),
              std::string::npos);
    initmodel(st);
    quola_model::read_quola_model(path, st);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(NLAYER, 3);
    EXPECT_EQ(LAYERRES[0], 250.5f);
    EXPECT_EQ(LAYERTHK[1], 120.0f);
    EXPECT_EQ(HEADER[1], "second \"quoted\" line");
    EXPECT_TRUE(HEADER[2].empty());
    EXPECT_EQ(LINE, "L100");
    EXPECT_EQ(TXID, 3.0f);
    EXPECT_EQ(XAZM, 45.0f);
    EXPECT_EQ(NRX, 2);
    EXPECT_EQ(XRX[1], -125.5f);
    EXPECT_EQ(ZRX[1], 12.0f);
}

TEST_F(QuolaFiles, HandWrittenFilesAndReadErrors) {
    struct file_case {
        const char* name;
        std::string text;
        int32_t status;
        std::vector<std::string> boxes;
    };
    const std::vector<file_case> cases = {
        {"empty file", "", 1, {"ERROR: " + (dir / "hand.mod").string() + " is not a QUOLA model file:|it holds no &QUOLA group."}},
        {"bytes that are no text", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1,
         {"ERROR: " + (dir / "hand.mod").string() + " is not a QUOLA model file:|it holds no &QUOLA group."}},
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
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        const fs::path p = dir / "hand.mod";
        std::ofstream(p, std::ios::binary) << c.text;
        int32_t st = 9;
        quola_model::read_quola_model(p.string(), st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(boxes(), c.boxes);
    }
    // The comma lists and the unit cut to its two characters ("fe" means feet).
    kit::script::reset();
    const fs::path p = dir / "lists.mod";
    std::ofstream(p, std::ios::binary) << "&quola nlayer=2, layerres=10,20, layerthk=5\nlengthunits=feet /\n";
    int32_t st = 9;
    quola_model::read_quola_model(p.string(), st);
    EXPECT_EQ(NLAYER, 2);
    EXPECT_EQ(LAYERRES[1], 20.0f);
    EXPECT_EQ(LAYERTHK[0], 5.0f);
    EXPECT_EQ(LENGTHUNITS, "ft");
    EXPECT_EQ(modelling::tem_data::ILENUNIT, 2);
    EXPECT_EQ(NTIMES, 30);  // the rest keeps its defaults
}

TEST_F(QuolaFiles, ModelFileThatCannotBeWrittenIsReported) {
    // A folder that does not exist: nothing can be created there.
    std::string path = (dir / "missing" / "m.in").string();
    int32_t st = 0;
    quola_model::putquolamodel(path, st);
    EXPECT_NE(st, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Error writing file " + path, 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    for (const auto& l : log_file::sTextBuffer) EXPECT_NE(l, "Model output complete.");
}

}  // namespace

namespace {

TEST_F(QuolaFiles, CancelledSelectorKeepsTheModelAndPath) {
    TXDX = 250.0f;
    std::string path = "/data/kept.in";
    kit::script::file_cancel();
    int32_t st = 0;
    quola_model::getexistingmodel(path, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(path, "/data/kept.in");
    EXPECT_EQ(TXDX, 250.0f);
}

TEST_F(QuolaFiles, OpenedFileLogsItsName) {
    const fs::path p = dir / "only_layers.MOD";
    std::ofstream(p) << "&QUOLA NLayer=2, LayerRES=5,50, LayerTHK=40 /\n";
    std::string path = p.string();
    kit::script::file(path);
    int32_t st = 9;
    quola_model::getexistingmodel(path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(NLAYER, 2);
    EXPECT_EQ(TXDX, 100.0f);  // the rest is the default model
    EXPECT_EQ(NRX, 1);
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)],
              "Model parameters read from only_layers.MOD");
}

}  // namespace

namespace {

TEST_F(QuolaFiles, ModelFileExtensionIsTheFileNamesOwn) {
    const fs::path sub = dir / "proj.v2";
    fs::create_directory(sub);
    std::string path = (sub / "model").string();
    int32_t st = 9;
    quola_model::putquolamodel(path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(path, (sub / "model.in").string());
    EXPECT_TRUE(fs::exists(sub / "model.in"));
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 2)],
              "Saving model parameters in model.in");
}

}  // namespace
