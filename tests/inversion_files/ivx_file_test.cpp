#include "tests/inversion_files/ivx_test_support.h"
#include "inversion_files/files_shared.h"
#include "inversion_files/m1d_file.h"
#include "inversion_files/obs_file.h"
#include "tests/common/lock_holder.h"
#include "tests/common/unwritable_folder.h"
#include "kit/headless/script.h"

#include <cmath>

namespace {

using namespace ivx_data;

class IvxFile : public ivx_test::IvxTest {
protected:
    std::string fixture(const std::string& name) const { return std::string(TEM_TEST_DATA_DIR) + "/ivx/" + name; }
    // Reads a control file made of a namelist block and data lines.
    int32_t read_block(const std::string& items, const std::string& data) {
        std::string f = write("t.ivx", "&KASPERO\n" + items + "\n/\n" + data);
        return ivx_read(cf, f, log_file::shown);
    }
};

const char* const kLabels = "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr\n";

TEST_F(IvxFile, HandMadeFileIsReadIntoSettingsAndRecords) {
    std::string f = fixture("handmade.ivx");
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0) << errors();
    // Settings: older keys, limits, checks.
    EXPECT_EQ(cf.JobName, "Survey '99'");
    EXPECT_EQ(cf.JobFor, "Client Co");
    EXPECT_EQ(cf.LineName, "L10");
    EXPECT_EQ(cf.SurveyType, "Moving-Loop");
    EXPECT_EQ(cf.LengthUnits, "m");
    EXPECT_EQ(cf.StnScale, 2.0f);
    EXPECT_EQ(cf.NTxTurn, 32);
    EXPECT_EQ(cf.NIteration, 32);
    EXPECT_EQ(cf.NumStn, 16);
    EXPECT_EQ(cf.TxFreq, 25.0f);
    EXPECT_EQ(cf.XTxLength, 0.1f);
    EXPECT_EQ(cf.TemUnits, "nV/Am2");  // the data were converted
    EXPECT_EQ(cf.iTemUnit, 2);
    // Both azimuths missing: the line runs from the first to the last sounding,
    // nearly north (0.5 m east over 100.25 m north).
    EXPECT_NEAR(cf.LineAzimuth, 0.28576f, 1.0E-4f);
    EXPECT_EQ(cf.TxAzimuth, cf.LineAzimuth);

    ASSERT_EQ(cf.NTrn, 2);
    const trn_rec& a = cf.hTrn[0];
    EXPECT_EQ(a.DSRX, 100.0);
    EXPECT_EQ(a.DZRX, 350.0);
    EXPECT_EQ(a.DTXSTN, 100.0);
    ASSERT_EQ(a.NTW, 3);
    EXPECT_EQ(a.FNVOBS[0], 100.0f);  // 1000 x 10 uV/A / 100 m2
    EXPECT_EQ(a.FNVMOD[0], 120.0f);  // calculated values converted alike
    EXPECT_EQ(a.FNVERR[0], 5.0f);
    EXPECT_EQ(a.FARERR[0], 5.0f);
    EXPECT_EQ(a.INVWGT[0], (std::array<int32_t, 3>{0, 0, 1}));
    // The row of negative width is kept as a skipped window, its width missing.
    EXPECT_EQ(a.FTWC[1], 0.2f);
    EXPECT_EQ(a.FTWW[1], fMissing);
    EXPECT_EQ(a.FNVERR[1], 1005.0f);
    EXPECT_EQ(a.FNVOBS[1], 100.0f);
    EXPECT_EQ(a.FTWC[2], 0.3f);
    EXPECT_EQ(a.FNVERR[2], 1005.0f);  // the skip mark travels
    EXPECT_EQ(a.FNVOBS[2], -80.0f);
    EXPECT_EQ(a.FNVMOD[2], fMissing);
    const trn_rec& b = cf.hTrn[1];
    EXPECT_EQ(b.DXRX, 500000.5);
    ASSERT_EQ(b.NTW, 3);
    // The row without an observed value is kept as a skipped window.
    EXPECT_EQ(b.FNVOBS[0], fMissing);
    EXPECT_EQ(b.FNVERR[0], 1005.0f);
    EXPECT_EQ(b.FNVERR[1], 0.1f);
    EXPECT_FLOAT_EQ(b.FTWW[1], 0.101f);  // no wider than the centre
    EXPECT_EQ(b.FNVERR[2], 9999.9f);
    EXPECT_FLOAT_EQ(b.FTWW[2], 1000.001f);
    EXPECT_EQ(b.INVWGT[2], (std::array<int32_t, 3>{1, 0, 1}));
    EXPECT_EQ(cf.MTW, 3);
    EXPECT_FLOAT_EQ(cf.fTWRatio, 10000.0f);
    EXPECT_EQ(cf.MLayer, 32);

    // The bad label line is reported and its data line ignored; the good one is logged.
    EXPECT_TRUE(reported(" ERROR: Missing expected column labels in line 2\n Station,East,North,TWcenter,TEMobs\n"))
        << errors();
    const std::string log = common_test::read_all(dir.file("kaspero.log"));
    EXPECT_NE(log.find("Have found correct column labels, now reading numerical data.\n"), std::string::npos);
    EXPECT_NE(log.find("2 TEM soundings read from handmade.ivx\n"), std::string::npos);
}

TEST_F(IvxFile, WritingGivesTheGoldenTextThatReadsBack) {
    std::string f = fixture("handmade.ivx");
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    cf.hTrn[0].FAROBS[0] = 45.678f;
    cf.hTrn[0].FARMOD[0] = 44.1f;
    const std::string out = dir.file("out.ivx");
    ASSERT_EQ(ivx_write(cf, out, log_file::shown), 0);
    EXPECT_EQ(common_test::read_all(out), common_test::read_all(fixture("handmade_golden.ivx")));
}

TEST_F(IvxFile, ReadingBackReproducesRecordsAndSettings) {
    std::string f = fixture("handmade.ivx");
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    cf.hTrn[1].FAROBS[1] = 123.456f;
    const std::vector<trn_rec> before(cf.hTrn.begin(), cf.hTrn.begin() + cf.NTrn);
    const float fAz = cf.TxAzimuth, fRamp = cf.TxRamp;
    std::string out = dir.file("out.ivx");
    ASSERT_EQ(ivx_write(cf, out, log_file::shown), 0);
    ASSERT_EQ(ivx_read(cf, out, log_file::shown), 0);
    ASSERT_EQ(cf.NTrn, 2);
    EXPECT_EQ(cf.JobName, "Survey '99'");
    EXPECT_FLOAT_EQ(cf.TxAzimuth, fAz);  // a fraction of a degree keeps its seven digits
    EXPECT_EQ(cf.TxRamp, fRamp);
    EXPECT_EQ(cf.NTxTurn, 32);
    EXPECT_EQ(cf.NumStn, 16);
    EXPECT_EQ(cf.TemUnits, "nV/Am2");
    for (int32_t i = 0; i < 2; ++i) {
        const trn_rec& a = before[static_cast<std::size_t>(i)];
        const trn_rec& b = cf.hTrn[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.DSRX, a.DSRX);
        EXPECT_EQ(b.DXRX, a.DXRX);
        EXPECT_EQ(b.DYRX, a.DYRX);
        EXPECT_EQ(b.DZRX, a.DZRX);
        EXPECT_EQ(b.DTXSTN, a.DTXSTN);
        ASSERT_EQ(b.NTW, a.NTW);
        for (int k = 0; k < a.NTW; ++k) {
            EXPECT_NEAR(b.FTWC[k], a.FTWC[k], 5.0E-4f * std::fabs(a.FTWC[k]));
            EXPECT_NEAR(b.FTWW[k], a.FTWW[k], 5.0E-4f * std::fabs(a.FTWW[k]));
            EXPECT_NEAR(b.FNVOBS[k], a.FNVOBS[k], 5.0E-6f * std::fabs(a.FNVOBS[k]));
            EXPECT_EQ(b.FNVERR[k], a.FNVERR[k]);
            EXPECT_EQ(b.INVWGT[k], a.INVWGT[k]);
            EXPECT_EQ(b.FNVMOD[k], a.FNVMOD[k]);  // nV/Am2 now: no second conversion
            EXPECT_NEAR(b.FAROBS[k], a.FAROBS[k], 5.0E-4f * std::fabs(a.FAROBS[k]));
            EXPECT_EQ(b.FARERR[k], a.FNVERR[k]);
            EXPECT_EQ(b.FTXFREQ, fMissing);
        }
    }
}

TEST_F(IvxFile, DataBlockRules) {
    // No label line: Station, East, North, Elevation, TWcenter, TWwidth, TEMobs, TEMerr, then TEMcalc in 12.
    ASSERT_EQ(read_block("TEMUnits='nV/Am2'", "10,1,2,3,0.5,0.1,7,4,x,x,x,9\n"), 0);
    ASSERT_EQ(cf.NTrn, 1);
    EXPECT_EQ(cf.hTrn[0].DRXSTN, 10.0);
    EXPECT_EQ(cf.hTrn[0].DTXSTN, 10.0);
    EXPECT_EQ(cf.hTrn[0].FNVMOD[0], 9.0f);
    EXPECT_EQ(cf.hTrn[0].INVWGT[0], (std::array<int32_t, 3>{0, 0, 1}));

    // Labels in any order and case, with extra text and extra columns.
    ASSERT_EQ(read_block("TEMUnits='nV/Am2'",
                         "extra,TEMERR(%),temobs(nV/Am2),TWwidth,TWcenter,Elevation,North,East,Station,more\n"
                         "99,4,7,0.1,0.5,3,2,1,10,98\n"),
              0);
    EXPECT_EQ(cf.hTrn[0].FNVOBS[0], 7.0f);
    EXPECT_EQ(cf.hTrn[0].FNVERR[0], 4.0f);
    EXPECT_EQ(cf.hTrn[0].DXRX, 1.0);

    // Files with Windows line ends read the same.
    ASSERT_EQ(read_block("TEMUnits='nV/Am2'\r", "Station,East,North,Elevation,TWcenter,TWwidth,TEMobs,TEMerr\r\n"
                                                "10,1,2,3,0.5,0.1,7,4\r\n"),
              0);
    EXPECT_EQ(cf.hTrn[0].FNVERR[0], 4.0f);

    // Without an error column every row fails the error test.
    EXPECT_EQ(read_block("", "Station,East,North,Elevation,TWcenter,TWwidth,TEMobs\n10,1,2,3,0.5,0.1,7\n"), 1);
    EXPECT_EQ(cf.NTrn, 0);

    // Width bounds; an unreadable field is reported with its label and line.
    ASSERT_EQ(read_block("TEMUnits='nV/Am2'", std::string(kLabels) +
                             "10,0,0,0,10,10,1,5,1,2\n10,0,0,0,10,10,2,0,1,2\n10,0,0,0,10,10,3,1,abc,2\n"),
              0);
    ASSERT_EQ(cf.hTrn[0].NTW, 3);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FTWW[0], 1.001f);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FTWW[1], 1.0E-4f);
    // The row without a readable observed value is kept as a skipped window.
    EXPECT_EQ(cf.hTrn[0].FNVOBS[2], fMissing);
    EXPECT_EQ(cf.hTrn[0].FNVERR[2], 1002.0f);
    EXPECT_TRUE(reported(" ERROR reading real*4 TEMobs value from abc\n Record number 4\n")) << errors();

    // A pair that comes back later starts a new record; in-loop transmitters are the receivers.
    ASSERT_EQ(read_block("SurveyType='In-Loop'",
                         std::string(kLabels) + "1,0,0,0,1,7,1,1,1,1\n2,0,0,0,2,7,1,1,1,1\n1,0,0,0,1,7,2,1,1,1\n"),
              0);
    ASSERT_EQ(cf.NTrn, 3);
    EXPECT_EQ(cf.hTrn[2].DRXSTN, 1.0);
    EXPECT_EQ(cf.hTrn[2].DTXSTN, 1.0);
}

TEST_F(IvxFile, AFixedLoopRowWithoutItsTransmitterLeavesTheNamelistTransmitter) {
    // The last row lacks its transmitter station and is dropped; the namelist
    // keeps the transmitter of the rows read, so that the next write still
    // holds their soundings.
    ASSERT_EQ(read_block("SurveyType='Fixed-Loop', TEMUnits='nV/Am2', TxStn=9",
                         std::string(kLabels) + "10,0,0,0,10,3,1,1,5,5\n20,0,0,0,20,3,1,1,5,5\n30,0,0,0,30,*,1,1,5,5\n"),
              0);
    ASSERT_EQ(cf.NTrn, 2);
    EXPECT_EQ(cf.TxStn, 3.0);
    std::string f = dir.file("fx.ivx");
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    EXPECT_EQ(cf.NTrn, 2);
    EXPECT_EQ(cf.TxStn, 3.0);
}

TEST_F(IvxFile, ExcessWindowsAndSoundingsAreDroppedWithAWarning) {
    std::string data = kLabels;
    for (int k = 1; k <= 131; ++k) data += "1,0,0,0,1,1," + std::to_string(k) + ",1,1,1\n";
    ASSERT_EQ(read_block("", data), 0);
    EXPECT_EQ(cf.hTrn[0].NTW, 128);
    EXPECT_EQ(cf.hTrn[0].FTWC[127], 128.0f);
    const std::string e = errors();
    EXPECT_NE(e.find(" IVX_Data_Read.WARNING: more than 128 time windows for Tx.Stn=1, Rx.Stn=1\n"
                     " Excess windows will be dropped.\n"),
              std::string::npos)
        << e;
    EXPECT_EQ(log_file::NErr, 2);  // the later drops go to the error file only

    // NumStn is only where the records start: a file with more soundings
    // than it says (appended stations) is read whole.
    cf.hTrn.clear();
    cf.MTrn = 0;
    data = kLabels;
    for (int i = 1; i <= 40; ++i) data += std::to_string(i) + ",0,0,0," + std::to_string(i) + ",1,1,1,1,1\n";
    ASSERT_EQ(read_block("NumStn=16", data), 0);
    EXPECT_EQ(cf.NTrn, 40);
    EXPECT_EQ(cf.hTrn[39].DSRX, 40.0);
    EXPECT_EQ(cf.hTrn[0].DSRX, 1.0);
    EXPECT_FALSE(reported("More than")) << errors();
}

TEST_F(IvxFile, MissingLineAzimuthIsFilledIn) {
    struct Case {
        const char* items;
        double dx, dy;
        int n;
        float line, tx;
    };
    const Case cases[] = {
        {"TxAzimuth=*", 100, 0, 2, 90.0f, 90.0f},
        {"TxAzimuth=*", 0, 100, 2, 0.0f, 0.0f},
        {"TxAzimuth=*", -100, 0, 2, -90.0f, -90.0f},
        {"TxAzimuth=*", 0.5, 0.5, 2, 90.0f, 90.0f},
        {"TxAzimuth=*", 100, 0, 1, 90.0f, 90.0f},
        {"", 0, 100, 2, 90.0f, 90.0f},
        {"TxAzimuth=30", 0, 100, 2, 30.0f, 30.0f},
        {"LineAzimuth=45, TxAzimuth=*", 0, 100, 2, 45.0f, 45.0f},
    };
    for (const auto& c : cases) {
        std::string data = std::string(kLabels) + "1,1000,2000,0,1,1,1,1,1,1\n";
        if (c.n == 2)
            data += "2," + std::to_string(1000 + c.dx) + "," + std::to_string(2000 + c.dy) + ",0,2,2,1,1,1,1\n";
        ASSERT_EQ(read_block(c.items, data), 0) << c.items;
        EXPECT_NEAR(cf.LineAzimuth, c.line, 1.0E-4f) << c.items << " " << c.dx << " " << c.dy;
        EXPECT_NEAR(cf.TxAzimuth, c.tx, 1.0E-4f) << c.items;
    }
}

TEST_F(IvxFile, LineAzimuthFromMapCoordinatesKeepsTheirDecimals) {
    // Northings of millions of metres: as 4-byte reals they would move by up
    // to 0.25 m, which turns this short line (0.8 m east, 0.9 m north: 41.6
    // degrees) into one too short to have a direction (90 degrees).
    const std::string data = std::string(kLabels) + "1,500000.0,6000000.3,0,1,1,1,1,1,1\n" +
                             "2,500000.8,6000001.2,0,2,2,1,1,1,1\n";
    ASSERT_EQ(read_block("TxAzimuth=*", data), 0);
    EXPECT_NEAR(cf.LineAzimuth, 41.6335f, 1.0E-3f);
    EXPECT_EQ(cf.TxAzimuth, cf.LineAzimuth);
}

TEST_F(IvxFile, LayerCountFollowsTheTimeRange) {
    std::string data = kLabels;
    for (const char* t : {"0.01", "0.1", "1", "10"}) data += std::string("1,0,0,0,1,1,") + t + ",0.01,1,1\n";
    ASSERT_EQ(read_block("", data), 0);
    EXPECT_EQ(cf.MLayer, 24);  // eight layers per decade over three decades
    ASSERT_EQ(read_block("", std::string(kLabels) + "1,0,0,0,1,1,1,1,1,1\n"), 0);
    EXPECT_EQ(cf.MLayer, 2);
}

TEST_F(IvxFile, AJobNameWithQuotesSurvivesTheFile) {
    ASSERT_EQ(read_block("", std::string(kLabels) + "1,0,0,0,1,1,1,1,1,1\n"), 0);
    cf.JobName = "Mine \"A\", NIteration=0 /";
    cf.LineName = "L'1";
    cf.Header[1] = "Bob's \"new\" line";
    std::string f = dir.file("q.ivx");
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    cf.NIteration = 5;
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0) << errors();
    EXPECT_EQ(cf.JobName, "Mine \"A\", NIteration=0 /");
    EXPECT_EQ(cf.LineName, "L'1");
    EXPECT_EQ(cf.Header[1], "Bob's \"new\" line");
    EXPECT_EQ(cf.NIteration, 8);
    EXPECT_EQ(cf.NTrn, 1);
}

TEST_F(IvxFile, AMissingFileIsAskedFor) {
    kit::script::reset();
    const std::string good = write("chosen.ivx", std::string("&KASPERO /\n") + kLabels + "1,0,0,0,1,1,1,1,1,1\n");
    kit::script::file_cancel();
    kit::script::file(good);
    std::string f = dir.file("gone.ivx");
    cf.NTrn = 3;
    EXPECT_EQ(ivx_read(cf, f, log_file::shown), 1);  // cancelled: nothing read
    EXPECT_EQ(cf.NTrn, 0);
    f = dir.file("gone.ivx");
    EXPECT_EQ(ivx_read(cf, f, log_file::shown), 0);
    EXPECT_EQ(f, good);
    EXPECT_EQ(cf.NTrn, 1);
    const auto asked = kit::script::records_of("file");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Open KASPERO data file.");
    EXPECT_EQ(asked[0].text, "KASPERO data file|*.ivx|");
    kit::script::reset();
}

TEST_F(IvxFile, UnwritableFolderIsReportedAndKeepsTheOldFile) {
    ASSERT_EQ(read_block("", std::string(kLabels) + "1,0,0,0,1,1,1,1,1,1\n"), 0);
    std::filesystem::create_directory(dir.file("ro"));
    for (const char* name : {"ro/a.ivx", "ro/a.m1d", "ro/a.obs"}) write(name, "old\n");
    struct Case {
        int32_t (*writer)(control_file&, const std::string&, const log_file::report_to&, files::file_set*);
        const char* file;
        const char* title;
    };
    const auto m1d = [](control_file& c, const std::string& f, const log_file::report_to& say, files::file_set* set) {
        return m1d_write(c, f, say, set);
    };
    const auto obs = [](control_file& c, const std::string& f, const log_file::report_to& say, files::file_set* set) {
        return obs_write(c, f, say, set);
    };
    const Case cases[] = {{ivx_write, "ro/a.ivx", "IVX_Write.ERROR"},
                          {m1d, "ro/a.m1d", "M1D_Write.ERROR"},
                          {obs, "ro/a.obs", "OBS_Write.ERROR"}};
    for (const auto& c : cases) {
        const std::string f = dir.file(c.file);
        const int r = common_test::with_unwritable_folder(dir.file("ro"), [&] {
            log_file::sErrFile = "/dev/null";  // the child may not write the scratch folder
            std::vector<log_file::message> said;
            // The problems said; the notes of what the write did go to the log.
            const auto keep = [&](const log_file::message& m) {
                if (m.to != log_file::channel::log) said.push_back(m);
            };
            if (c.writer(cf, f, keep, nullptr) != 2) return 1;
            if (said.size() != 1 || said[0].lines.size() != 3 || said[0].lines[0] != c.title) return 2;
            return said[0].lines[1] == "Could not write file " + f ? 0 : 3;
        });
        EXPECT_EQ(r, 0) << c.file;
        EXPECT_EQ(common_test::read_all(f), "old\n");
    }
}


// A control file another run holds the lock of (an engine inverting it) is
// never replaced: not by a rewrite, not as part of a set, and no backup of
// it is made.
TEST_F(IvxFile, AFileAnEngineInvertsIsLeftAsItIs) {
    ASSERT_EQ(read_block("", std::string(kLabels) + "1,0,0,0,1,1,1,1,1,1\n"), 0);
    const std::string f = write("busy.ivx", "the engine's input\n");
    const common_test::lock_holder engine(f);
    ASSERT_TRUE(engine.held());
    std::vector<log_file::message> said;
    const auto keep = [&](const log_file::message& m) {
        if (m.to != log_file::channel::log) said.push_back(m);  // the notes go to the log
    };
    EXPECT_EQ(ivx_write(cf, f, keep), 2);
    files::file_set set;
    ASSERT_EQ(ivx_write(cf, dir.file("free.ivx"), keep, &set), 0);
    EXPECT_EQ(m1d_write(cf, f, keep, &set), 0);
    EXPECT_EQ(files::commit(cf, set, keep), 2);
    EXPECT_EQ(common_test::read_all(f), "the engine's input\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("free.ivx")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("busy.$.ivx")));
    ASSERT_EQ(said.size(), 2u);  // the write, and the commit of the set
    for (const auto& m : said) {
        ASSERT_GE(m.lines.size(), 3u);
        EXPECT_NE(m.lines[2].find("An inversion is working on it"), std::string::npos) << m.lines[2];
    }
}

// A control file without a sounding is never written, whatever is there.
TEST_F(IvxFile, NoSoundingWritesNoFile) {
    const std::string f = write("line.ivx", "soundings\n");
    cf.NTrn = 0;
    std::vector<log_file::message> said;
    EXPECT_EQ(ivx_write(cf, f, [&](const log_file::message& m) { said.push_back(m); }), 2);
    EXPECT_EQ(common_test::read_all(f), "soundings\n");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].lines.back(), "No sounding to write: the file is left as it is.");
}
}  // namespace
