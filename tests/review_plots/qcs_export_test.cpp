// Pseudosection drawing and exports: the PNG read by Qt's decoder, the
// metafile walked record by record, the CSV and .mde read back, and a
// folder that cannot be written.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>

#include "../common/common_test_support.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace qcs_plot;
namespace fs = std::filesystem;

// Draws or writes one pseudosection to each export format and reads the file back by separate
// means. SetUp fills the store with five stations on one line, then allocates and initializes the
// section, in that order, before anything can be plotted. The axis limits it gets are kept in x0
// to y1 and handed to each drawing call, while the CSV and .mde writers work from the store alone.
// The stations differ on purpose in window count, elevation and missing values, so that the text
// exports meet their edge cases.
class Export : public common_test::CommonTest {
protected:
    void SetUp() override {
        auto& tmd = rs.tmd_data;
        CommonTest::SetUp();
        int32_t ierr = 0;
        tmd_data::tmd_initialize(rs.tmd_data, ierr);
        auto& s = tmd.hTemSurvey;
        s.iTemArray = 1;
        s.sJobName = "Job";
        s.sLineName = "L100";
        s.sJobFor = "Client";
        s.fLineAzimuth = 90.0f;
        for (int k = 0; k < 5; ++k) {
            tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(tmd.NTrn++)];
            t.dRxStn = t.dRxVkrStn = 100.0 + 50.0 * k;
            t.dTxStn = 0.0;
            t.fTxFreq = 25.0f;
            t.dRxXYZ = {1000.0 + k, 2000.0, k == 2 ? tmd_data::dMissing : 10.0};
            // The window counts by station are 10, 12, 10, 8 and 10. The first sets the CSV
            // columns, so the second is too long for them and the fourth too short.
            t.NTW = k == 3 ? 8 : (k == 1 ? 12 : 10);
            for (int w = 0; w < t.NTW; ++w) {
                const auto i = static_cast<std::size_t>(w);
                // Times are in milliseconds: 0.05, 1.5 and 5000 become the column names 50usec,
                // 1.5msec and 5sec, one for each unit.
                t.fTWCen[i] = w == 0 ? 0.05f : (w == 1 ? 1.5f : 2500.0f * static_cast<float>(w));
                t.fuVmag[i] = 1000.0f / static_cast<float>(w + 1);
                t.fBmag[i] = 1.0f;
                t.fARes[i] = 100.0f;
            }
            t.fTWCmin = 0.05f;
            t.fTWCmax = 30000.0f;
            t.fuVmin = 50.0f;
            t.fuVmax = 1000.0f;
        }
        tmd.hTrn[4].fuVmag[6] = tmd_data::fMissing;
        // The comma runs the allocation first and then yields ierr, so the check sees the value
        // the call has just set.
        ASSERT_EQ((qcs_allocate(rs, ierr, log_file::shown), ierr), 0);
        qcs_section_initialize(rs, 1, 1, x0, x1, y0, y1, ierr, log_file::shown);
        ASSERT_EQ(ierr, 0);
    }
    common_test::ScratchDir dir;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The store of the test, as a review program starts with it.
    review_plots::review_store rs = review_plots::fresh_store();
};

TEST_F(Export, PngAtHardcopySizeShowsSkippedWindowsGrey) {
    auto& tmd = rs.tmd_data;
    int32_t ierr = 9;
    const std::string plain = dir.file("plain.png"), skipped = dir.file("skip.png");
    qcs_section_plot_png(rs, plain, 1, 1, "dBz/dt (uV/A)", x0, x1, y0, y1, ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);
    // One flag on the middle station is the only change between the two pictures, so new grey must
    // come from it.
    tmd.hTrn[2].bSkip[0] = true;
    qcs_section_plot_png(rs, skipped, 1, 1, "dBz/dt (uV/A)", x0, x1, y0, y1, ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);
    QImage a(QString::fromStdString(plain)), b(QString::fromStdString(skipped));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.width(), 3780);
    EXPECT_EQ(a.height(), 2803);
    // Light grey pixels the skip flag added (anti-aliased edges elsewhere
    // may be grey in both pictures).
    int n = 0;
    // Sums the columns of the new grey pixels; divided by n it gives their mean, the middle of the
    // skipped marker.
    double cx = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if ((b.pixel(x, y) & 0xffffff) == 0xc8c8c8 && (a.pixel(x, y) & 0xffffff) != 0xc8c8c8) ++n, cx += x;
    ASSERT_GT(n, 0);
    cx /= n;
    // Station 200 is the middle of 100..300: half-way across the plot area.
    EXPECT_NEAR(cx / 3780.0, 0.08 + 0.87 * 0.5, 0.01);
}

TEST_F(Export, MetafileRecordByRecord) {
    int32_t ierr = 9;
    const std::string name = dir.file("s.wmf");
    qcs_section_plot_wmf(rs, name, 1, 1, "dBz/dt (uV/A)", x0, x1, y0, y1, ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);
    const std::string b = common_test::read_all(name);
    ASSERT_GT(b.size(), 40u);
    auto u16 = [&](std::size_t at) {
        // The bytes are stored low first. Each passes through uint8_t because char may be signed,
        // and a byte above 127 would otherwise fill the high bits with ones.
        return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    EXPECT_EQ(u32(0), 0x9AC6CDD7u);
    // At 120 units per cm the frame is 24 by 17.8 cm; 120 * 2.54 = 304.8 rounds to the 305 below.
    EXPECT_EQ(u16(10), 2880);  // frame right
    EXPECT_EQ(u16(12), 2136);  // frame bottom
    EXPECT_EQ(u16(14), 305);   // units per inch: 120 per cm
    // The first record follows a 22-byte placeable header and the 18-byte metafile header.
    std::size_t at = 40;
    std::map<uint16_t, int> functions;
    bool eof = false;
    while (at + 6 <= b.size() && !eof) {
        const uint32_t size = u32(at);
        // Record sizes count 16-bit words and include the size and function fields, 3 words
        // together. The lower bound also keeps the loop moving, since a size of 0 would never
        // advance it.
        ASSERT_GE(size, 3u);
        ASSERT_LE(at + 2 * size, b.size());
        const uint16_t f = u16(at + 4);
        ++functions[f];
        eof = f == 0;
        at += 2 * size;
    }
    EXPECT_TRUE(eof);
    // The closing record, function 0, has to be the last thing in the file.
    EXPECT_EQ(at, b.size());
    EXPECT_GT(functions[0x0325], 0);  // polylines of the profiles
}

TEST_F(Export, CsvAndMdeReadBack) {
    auto& tmd = rs.tmd_data;
    int32_t ierr = 9;
    const std::string csv = dir.file("L100dBzdt.csv");
    qcs_section_write_csv(rs, csv, 1, 1, "dBz/dt (uV/A)", ierr, log_file::shown);
    ASSERT_EQ(ierr, 0);
    const auto lines = common_test::read_lines(csv);
    // One heading line and five stations. The 14 fields are 4 for the station and 10 for the
    // windows, so window w is at f[w + 3]: window 2 of the first station is 1000 / 2 = 500 in
    // f[5].
    ASSERT_EQ(lines.size(), 6u);
    std::vector<std::string> f;
    int32_t n = 0;
    str_util::csv_to_fld(lines[0], 80, n, f, log_file::shown);
    ASSERT_EQ(n, 14);
    EXPECT_EQ(f[0], "Station");
    EXPECT_EQ(f[3], "Elevation");
    EXPECT_EQ(f[4], "TW01_50usec");
    EXPECT_EQ(f[5], "TW02_1.5msec");
    EXPECT_EQ(f[6], "TW03_5sec");
    str_util::csv_to_fld(lines[1], 80, n, f, log_file::shown);
    EXPECT_EQ(n, 14);
    EXPECT_EQ(std::stod(f[0]), 100.0);
    EXPECT_EQ(std::stod(f[1]), 1000.0);
    EXPECT_FLOAT_EQ(std::stof(f[5]), 500.0f);
    str_util::csv_to_fld(lines[2], 80, n, f, log_file::shown);  // 12 windows: cut at the first's 10
    EXPECT_EQ(n, 14);
    str_util::csv_to_fld(lines[3], 80, n, f, log_file::shown);
    EXPECT_EQ(f[3], "*");                       // missing elevation
    str_util::csv_to_fld(lines[4], 80, n, f, log_file::shown);  // 8 windows
    // A short station ends early, 4 + 8 fields, instead of being padded with stars.
    EXPECT_EQ(n, 12);
    str_util::csv_to_fld(lines[5], 80, n, f, log_file::shown);
    EXPECT_EQ(f[10], "*");                      // missing value
    // Only the CSV was asked for; its writer puts the .mde of the same name beside it.
    const auto mde = common_test::read_lines(dir.file("L100dBzdt.mde"));
    std::map<std::string, std::string> kv;
    for (const auto& l : mde)
        if (auto eq = l.find('='); l.starts_with("$") && eq != std::string::npos)
            kv[l.substr(0, eq)] = l.substr(eq + 1);
    EXPECT_EQ(mde.front(), " ");
    EXPECT_EQ(kv["$TBTitle1"], "Job Line L100");
    EXPECT_EQ(kv["$TBTitle2"], "Client");
    EXPECT_EQ(kv["$TBTitle3"], "FXL TEM Profile Plot");
    EXPECT_EQ(kv["$TBGloss3"], "  ");
    // An azimuth of 90 runs the line eastwards, so its left end is West.
    EXPECT_EQ(kv["$BrgLeft"], "West");
    EXPECT_EQ(kv["$BrgRight"], "East");
    EXPECT_EQ(kv["$Stn.Left"], "100");
    EXPECT_EQ(kv["$Stn.Right"], "300");
    EXPECT_EQ(kv["$Panel1.TWBeg"], "1");
    // A panel takes 7 windows, so the 10 of this section split into 1 to 7 and 8 to 10.
    EXPECT_EQ(kv["$Panel2.TWBeg"], "8");
    EXPECT_EQ(kv["$Panel2.TWEnd"], "10");
    // Asked with count because operator[] would add the key it looks for.
    EXPECT_EQ(kv.count("$Panel3.TWBeg"), 0u);
    EXPECT_EQ(mde.back(), "$Auto=No");
    // No azimuth: no bearings.
    tmd.hTemSurvey.fLineAzimuth = tmd_data::fMissing;
    qcs_section_write_mde(rs, dir.file("x.mde"), 1, 1, "", ierr, log_file::shown);
    const auto mx = common_test::read_lines(dir.file("x.mde"));
    EXPECT_EQ(mx[12], "$BrgLeft=*");
    EXPECT_EQ(mx[13], "$BrgRight=*");
}

// A "folder" that is a file cannot be written, even by root; an old file of
// the name in a read-only folder stays as it was.
TEST_F(Export, UnwritableFolderReportsAndLeavesNothing) {
    // With a plain file in the folder's place, opening a path below it fails whatever the user's
    // rights.
    common_test::touch(dir.path() / "ro");
    int32_t ierr = 0;
    qcs_section_write_csv(rs, dir.file("ro/a.csv"), 1, 1, "", ierr, log_file::shown);
    EXPECT_EQ(ierr, 2);
    ierr = 0;
    qcs_section_plot_png(rs, dir.file("ro/a.png"), 1, 1, "", x0, x1, y0, y1, ierr, log_file::shown);
    EXPECT_NE(ierr, 0);
    ierr = 0;
    qcs_section_plot_wmf(rs, dir.file("ro/a.wmf"), 1, 1, "", x0, x1, y0, y1, ierr, log_file::shown);
    EXPECT_NE(ierr, 0);
    std::vector<std::string> left;
    // Log and error files may lie here too and are not exports; apart from them just the blocking
    // file may remain, with no partly written output.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() != ".log" && e.path().extension() != ".err")
            left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"ro"});
    EXPECT_GE(kit::script::records_of("box").size(), 3u);
    // The last line logged must not announce success after a failed export.
    EXPECT_EQ(log_file::sTextBuffer[static_cast<std::size_t>(log_file::NTextBuffer - 1)].find("complete"),
              std::string::npos);
}

TEST_F(Export, BadSectionDrawsNothing) {
    int32_t ierr = 0;
    // All five stations form section 1, so section 2 does not exist. The second call names a good
    // section, which leaves view 4 as the reason for its refusal.
    qcs_section_plot(rs, 2, 1, "", x0, x1, y0, y1, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    qcs_section_plot(rs, 1, 4, "", x0, x1, y0, y1, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
}

}  // namespace
