/*
 * Checks how the namelist block of a control file is read into a record and written back as text,
 * using string streams in place of files on disk. One group of tests feeds small &KASPERO groups
 * to the reader and compares the fields, limits, cut texts or error reports that result. The other
 * fills the record, writes it, and compares the text or reads it again. Both directions share the
 * record cf, so within a test each read works on what the one before it left there.
 */
#include "common/missing_value.h"
#include "tests/inversion_files/ivx_test_support.h"

#include <sstream>

namespace {

using namespace ivx_data;

class IvxNamelist : public ivx_test::IvxTest {
protected:
    // Returns the reader's status: 0 for an accepted group, 1 for a refused one. The name test.ivx
    // only labels the messages, as the text comes from the stream.
    int32_t read(const std::string& text) {
        std::istringstream in(text);
        return ivx_namelist_read(cf, in, "test.ivx", log_file::shown);
    }
    std::string written() {
        std::ostringstream out;
        ivx_namelist_write(cf, out);
        return out.str();
    }
};

// The default waveform has four points, and TxWFT0 equals the last of its times, 250.05. The group
// name is given in lower case here, so this read also depends on case being ignored.
TEST_F(IvxNamelist, AnEmptyGroupGivesTheDefaultsAndTheDefaultWaveform) {
    ASSERT_EQ(read("&kaspero\n/\n"), 0);
    EXPECT_EQ(cf.SurveyType, "Moving-Loop");
    EXPECT_EQ(cf.NTxWF, 4);
    EXPECT_FLOAT_EQ(cf.TxWFT0, 250.05f);
    EXPECT_EQ(cf.LineAzimuth, fMissing);
    EXPECT_EQ(cf.NumStn, 2048);
}

TEST_F(IvxNamelist, NamesInAnyCaseAndBothQuotes) {
    // The line ahead of the group is skipped, and the closing slash may stand on the same line as
    // an item. Header counts from 1 in the text and from 0 in the record, so Header(2) lands in
    // Header[1]; the origin line logged above it takes the first place.
    ASSERT_EQ(read("junk before\n &Kaspero\n JOBNAME='A b', jobarea=\"It's\"\n"
                   " Header(2)='second', surveytype='in-loop' /\n"),
              0);
    EXPECT_EQ(cf.JobName, "A b");
    EXPECT_EQ(cf.JobArea, "It's");
    EXPECT_EQ(cf.Header[1], "second");
    EXPECT_EQ(cf.iSurveyType, 3);
    const std::string log = common_test::read_all(dir.file("kaspero.log"));
    EXPECT_NE(log.find("Input-model-file header:\nFrom KASPERO v4.00j  Date:07/03/2026  Time:09:05:04\nsecond\n"),
              std::string::npos)
        << log;
}

TEST_F(IvxNamelist, ValuesAreLimitedSilently) {
    // Exactly one of the two pointers is set in a case. They point into cf itself, so they show
    // the new value after each read without being set again.
    struct Case {
        const char* items;
        float* real;
        int32_t* integer;
        double expected;
    };
    // Limits of float fields carry the f suffix where the number has no exact binary form: the
    // field is widened to double and compared exactly, and 0.1f widened is not 0.1. A negative
    // StnScale loses its sign, while zero becomes the smallest scale. RepRate replaces TxFreq
    // unless it is zero. For the layer count, three resistivities mean 3 layers, but three
    // thicknesses mean 4, since the lowest layer has none.
    const Case cases[] = {
        {"StnScale=-2", &cf.StnScale, nullptr, 2.0},
        {"StnScale=0", &cf.StnScale, nullptr, 1.0E-6f},
        {"NTxTurn=0", nullptr, &cf.NTxTurn, 1},
        {"NTxTurn=99", nullptr, &cf.NTxTurn, 32},
        {"NIteration=-3", nullptr, &cf.NIteration, 0},
        {"Niteration=40", nullptr, &cf.NIteration, 32},
        {"NumStn=5", nullptr, &cf.NumStn, 16},
        {"NumStn=2000000000", nullptr, &cf.NumStn, 16384},
        {"NumTW=17", nullptr, &cf.NumTW, 17},
        {"NumTW=3", nullptr, &cf.NumTW, 16},
        {"LineAzimuth=400", &cf.LineAzimuth, nullptr, 360.0},
        {"TxAzimuth=-1.0E32", &cf.TxAzimuth, nullptr, missing_value::FMISSING},
        {"TxAzimuth=*", &cf.TxAzimuth, nullptr, missing_value::FMISSING},
        {"TxAzimuth=-400", &cf.TxAzimuth, nullptr, -360.0},
        {"RepRate=25, TxFreq=5", &cf.TxFreq, nullptr, 25.0},
        {"RepRate=0, TxFreq=5", &cf.TxFreq, nullptr, 5.0},
        {"XTxLength=0", &cf.XTxLength, nullptr, 0.1f},
        {"RxArea=0.5", &cf.RxArea, nullptr, 1.0},
        {"YRxOffset=-1E10", &cf.YRxOffset, nullptr, -9.9E8f},
        {"dzWeight=1000", &cf.dzWeight, nullptr, 100.0},
        {"dpWeight=0", &cf.dpWeight, nullptr, 0.01f},
        {"ErrorFloor=0", &cf.ErrorFloor, nullptr, 0.1f},
        {"DataCutoff=1E5", &cf.DataCutoff, nullptr, 9999.9f},
        {"NumLayer=60", nullptr, &cf.NumLayer, 48},
        {"NumLayer=-1", nullptr, &cf.NumLayer, 0},
        // A prior model without its count gets the count from the lists.
        {"Res0Layer=10,20,30, Thk0Layer=5,6", nullptr, &cf.NumLayer, 3},
        {"Thk0Layer=5,6,7", nullptr, &cf.NumLayer, 4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(read(std::string("&KASPERO\n") + c.items + "\n/\n"), 0) << c.items;
        const double v = c.real ? static_cast<double>(*c.real) : static_cast<double>(*c.integer);
        EXPECT_EQ(v, c.expected) << c.items;
    }
    // These two are checked apart from the table because its pointers take only float and int32_t.
    // A float could not hold 9.9E9 exactly, so the first comparison needs a double field.
    ASSERT_EQ(read("&KASPERO\nTxStn=1E12, XTxCenter=-1E12\n/\n"), 0);
    EXPECT_EQ(cf.TxStn, 9.9E9);
    EXPECT_EQ(cf.XTxCenter, -9.9E8);
}

// Project takes the place of JobName, Client of JobFor and Line of LineName when both are given.
TEST_F(IvxNamelist, LegacyKeysWinOverTheCurrentOnes) {
    ASSERT_EQ(read("&KASPERO\nJobName='J1', Project='P1', JobFor='F', Client='C', LineName='L', Line='10N'\n/\n"),
              0);
    EXPECT_EQ(cf.JobName, "P1");
    EXPECT_EQ(cf.JobFor, "C");
    EXPECT_EQ(cf.LineName, "10N");
    ASSERT_EQ(read("&KASPERO\nJobName='J2'\n/\n"), 0);
    EXPECT_EQ(cf.JobName, "J2");  // the legacy keys do not survive a read
}

// Texts the user wrote that are longer than the file keeps are cut and
// named, each once; a text of the length kept, and a type text its check
// reads by its first letters, are not.
TEST_F(IvxNamelist, LongTextsAreCutAndNamed) {
    // Trailing blanks do not count: the second LineName has 19 characters between its quotes but
    // is named with 17. A cut text is named by the key the user wrote, so Project is reported
    // although it ends up in JobName. JobDate is named before Project although it comes later in
    // the input, so the notes do not follow the order of the input.
    const struct {
        std::string items;
        std::vector<std::string> named;
    } cases[] = {
        {"LineName='1234567890123456'", {}},
        {"LineName='12345678901234567  '", {"LineName holds 17 characters; the file keeps its first 16: \"1234567890123456\""}},
        {"Header(3)='" + std::string(130, 'h') + "'", {"Header(3) holds 130 characters; the file keeps its first 128."}},
        {"Project='" + std::string(129, 'p') + "', JobDate='2026-12-17 10:00:00'",
         {"JobDate holds 19 characters; the file keeps its first 16: \"2026-12-17 10:00\"",
          "Project holds 129 characters; the file keeps its first 128."}},
        {"SurveyType='Moving-Loop-With-Offset'", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        ASSERT_EQ(read("&KASPERO\n" + c.items + "\n/\n"), 0);
        // The whole list is compared, so notes left by the previous read would fail the next case;
        // the last case expects none right after one that gave two.
        EXPECT_EQ(cf.sCutTexts, c.named);
        EXPECT_LE(cf.LineName.size(), 16u);
        EXPECT_LE(cf.Header[2].size(), 128u);
        EXPECT_LE(cf.JobName.size(), 128u);
    }
}

// What the reader refuses is named with its file and line.
TEST_F(IvxNamelist, RefusedInputNamesTheFileAndTheLine) {
    struct Case {
        const char* text;
        const char* line2;
        int line;
    };
    const Case cases[] = {
        {"&KASPERO\nJobName='a'\nBogus=1\n/\n", "Bogus=1", 3},
        {"&KASPERO\nNTxTurn=two\n/\n", "NTxTurn=two", 2},
        {"&KASPERO\nHeader(5)='x'\n/\n", "Header(5)='x'", 2},
        {"&KASPERO\nTxWFT(3)=1.0\n/\n", "TxWFT(3)=1.0", 2},
        {"&KASPERO\nTxWFT=40*1.0\n/\n", "TxWFT=40*1.0", 2},
        {"&KASPERO\nRes0Layer=3*100\n/\n", "Res0Layer=3*100", 2},
        {"junk\n&KASPERO\nJobName=Bare\n/\n", "JobName=Bare", 3},
    };
    for (const auto& c : cases) {
        // The error file and the logger's state are cleared before each case, so that a message
        // from an earlier one cannot pass for this one's.
        std::remove(dir.file("kaspero.err").c_str());
        log_file::reset();
        EXPECT_EQ(read(c.text), 1) << c.text;
        EXPECT_TRUE(reported(std::string(" ERROR while reading *.ivx file namelist block near line:\n ") + c.line2 +
                             "\n Line " + std::to_string(c.line) + " of test.ivx.\n"))
            << errors();
    }
    // One value and 32 more make 33 currents, which is more than the reader accepts.
    std::string many = "&KASPERO\nTxWFI=0";
    for (int i = 0; i < 32; ++i) many += ",1";
    EXPECT_EQ(read(many + "\n/\n"), 1);

    const struct {
        const char* text;
        const char* line3;
    } ends[] = {
        {"&KASPERO\nJobName='a'\n", "Line 2 is the end of test.ivx: the &KASPERO group is not closed by \"/\"."},
        {"no group\nat all\n", "Line 2 is the end of test.ivx: it holds no &KASPERO group."},
        {"", "test.ivx is empty: it holds no &KASPERO group."},
    };
    for (const auto& c : ends) {
        std::remove(dir.file("kaspero.err").c_str());
        log_file::reset();
        EXPECT_EQ(read(c.text), 1);
        EXPECT_TRUE(reported(std::string(" ERROR while reading input *.ivx file namelist block\n Unexpected end-of-file.\n ") +
                             c.line3 + "\n"))
            << errors();
    }
}

TEST_F(IvxNamelist, WriterGoldenAfterAnEmptyRead) {
    ASSERT_EQ(read("&KASPERO\n/\n"), 0);
    // An empty read leaves the azimuth missing, and the writer leaves out a missing azimuth, so it
    // needs a value for its line to appear.
    cf.LineAzimuth = 90.0f;
    // The match is exact, including item order and separators, so any change of the written format
    // has to be made here too. NumStn is written as 0 although an empty read sets the field to
    // 2048: the writer does not simply copy the field.
    EXPECT_EQ(written(),
              "\"//From KASPERO v4.00j  Date:07/03/2026  Time:09:05:04\"\n"
              "&KASPERO\n"
              "ProgramVersion=\"KASPERO v4.00j\"\n"
              "Header(1)='From KASPERO v4.00j  Date:07/03/2026  Time:09:05:04',\n"
              "JobName=\"\"\n"
              "JobArea=\"\"\n"
              "JobBy=\"\"\n"
              "JobFor=\"\"\n"
              "JobNumber=\"\"\n"
              "JobDate=\"\"\n"
              "LineName=\"\"\n"
              "LineNumber=0\n"
              "LineAzimuth=90\n"
              "SurveyType='Moving-Loop',TEMUnits='uV/A',LengthUnits='m',StnScale=1\n"
              "XTxLength=100,YTxLength=100,TxAzimuth=90,NTxTurn=1\n"
              "TxFreq=1,TxRamp=50\n"
              "NTxWF=4, TxWFT0=250.05\n"
              "TxWFT=0,0.1,250,250.05\n"
              "TxWFI=0,1,1,0\n"
              "TxStn=0,XTxCenter=0,YTxCenter=0\n"
              "XRxOffset=0,YRxOffset=0,RxArea=10000\n"
              "dpWeight=1,dxWeight=1,dzWeight=3,dzzWeight=1,Niteration=8\n"
              "ErrorFloor=1,DataCutoff=100\n"
              "NumStn=0,NumTW=128\n"
              "/\n");
    // Initializing alone sets no waveform; the default one comes with a read.
    ivx_namelist_initialize(cf);
    EXPECT_EQ(written().find("NTxWF="), std::string::npos);  // no waveform yet
}

TEST_F(IvxNamelist, WhatTheWriterWritesReadsBack) {
    cf.JobName = "Smith \"Big\" Mine";
    cf.JobArea = "Area\nTwo";
    cf.LineName = "10N";
    cf.Header[1] = "it's here";
    cf.SurveyType = "Fixed-Loop";
    cf.iSurveyType = 1;
    // Only the unit numbers are set here; the unit names checked after the read show that the
    // writer goes by the numbers, 2 giving nV/Am2 and 2 giving ft.
    cf.iTemUnit = 2;
    cf.iLengthUnit = 2;
    cf.StnScale = 25.0f;
    cf.LineNumber = 10.5f;
    cf.LineAzimuth = fMissing;  // left out and read back as missing
    cf.TxAzimuth = 44.6f;
    cf.TxFreq = 30.0f;
    cf.TxRamp = 123.456f;
    // The reader must not put its four-point default in place of this waveform.
    cf.NTxWF = 2;  // a two-point waveform passes the check and must survive
    cf.TxWFT = {0.0f, 0.5f};
    cf.TxWFI = {1.0f, 0.0f};
    cf.TxWFT0 = 0.5f;
    cf.TxStn = 1234.5;
    cf.XTxCenter = 500123.46;
    cf.YRxOffset = -12.34f;
    cf.NumLayer = 3;
    cf.Res0Layer = {100.0f, 123456.0f, 0.5f};
    cf.Res0Error = {10.0f, 20.0f, 30.0f};
    cf.Thk0Layer = {5.0f, 7.5f};
    cf.Thk0Error = {50.0f, 60.0f};
    const std::string text = written();
    // A quote inside a text is doubled when it is the kind that encloses the text: double quotes
    // in JobName, the apostrophe in Header.
    EXPECT_NE(text.find("JobName=\"Smith \"\"Big\"\" Mine\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Header(2)='it''s here',\n"), std::string::npos);
    EXPECT_EQ(text.find("LineAzimuth="), std::string::npos);

    ASSERT_EQ(read(text), 0) << errors();
    EXPECT_EQ(cf.JobName, "Smith \"Big\" Mine");
    // The line break in JobArea is written as a blank, so this text does not come back exactly as
    // it was set.
    EXPECT_EQ(cf.JobArea, "Area Two");
    EXPECT_EQ(cf.Header[1], "it's here");
    EXPECT_EQ(cf.iSurveyType, 1);
    EXPECT_EQ(cf.TemUnits, "nV/Am2");
    EXPECT_EQ(cf.LengthUnits, "ft");
    EXPECT_EQ(cf.LineNumber, 10.5f);
    EXPECT_EQ(cf.LineAzimuth, fMissing);
    EXPECT_EQ(cf.TxAzimuth, 44.6f);
    // Compared exactly rather than with a tolerance, so the writer must give enough digits to
    // restore the same float.
    EXPECT_EQ(cf.TxRamp, 123.456f);  // the transmitter's values keep their digits
    EXPECT_EQ(cf.NTxWF, 2);
    EXPECT_EQ(cf.TxWFT[1], 0.5f);
    EXPECT_EQ(cf.TxStn, 1234.5);
    // Every value keeps the digits it holds, whatever the format's.
    EXPECT_EQ(cf.XTxCenter, 500123.46);
    EXPECT_EQ(cf.YRxOffset, -12.34f);
    EXPECT_EQ(cf.NumLayer, 3);
    EXPECT_EQ(cf.Res0Layer[1], 123456.0f);
    EXPECT_EQ(cf.Thk0Layer[1], 7.5f);
    // The prior model survives the next write too.
    EXPECT_NE(written().find("Res0Layer=100,123456,0.5\nRes0Error=10,20,30\nThk0Layer=5,7.5\n"), std::string::npos) << written();
}

}  // namespace
