// The control file as the user gave it: what the reader cannot carry into
// the records is kept beside the rewrite, a file read in the wrong layout is
// refused, links and read-only files are honoured. Each case starts from a
// copy of the bundled example.
#include "tests/inversion_files/ivx_test_support.h"

#include "common/file_rewrite.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace ivx_data;
namespace fs = std::filesystem;

class IvxLosses : public ivx_test::IvxTest {
protected:
    void SetUp() override {
        IvxTest::SetUp();
        EXPECT_EQ(log_file::log_initialize(dir.file("kaspero")), 0);
        example = common_test::read_all(std::string(TEM_SOURCE_DIR) + "/examples/line10_fixedloop.ivx");
        const auto labels = example.find("Station,East,");
        head = example.substr(0, labels);
        label_line = example.substr(labels, example.find('\n', labels) - labels);
        rows = example.substr(example.find('\n', labels) + 1);
    }
    // The example with its label line and data rows replaced.
    std::string with(const std::string& labels, const std::string& data) const { return head + labels + "\n" + data; }
    std::string log() const { return common_test::read_all(dir.file("kaspero.log")); }
    int count_lines(const std::string& text, const std::string& start) const {
        int n = 0;
        for (std::size_t p = 0; (p = text.find("\n" + start, p)) != std::string::npos; ++p) ++n;
        return n;
    }
    std::string example, head, label_line, rows;
};

// What the example reads into, to compare other spellings of it with.
struct snapshot {
    int32_t n;
    std::vector<float> obs;
};
snapshot take(const control_file& cf) {
    snapshot s{cf.NTrn, {}};
    for (int32_t i = 0; i < cf.NTrn; ++i)
        for (int32_t k = 0; k < cf.hTrn[i].NTW; ++k) s.obs.push_back(cf.hTrn[i].FNVOBS[k]);
    return s;
}

TEST_F(IvxLosses, QuotedLabelsAndAByteOrderMarkAreLabels) {
    std::string f = write("plain.ivx", example);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    const snapshot plain = take(cf);
    ASSERT_EQ(plain.n, 3);

    const std::string quoted = "\"" + std::regex_replace(label_line, std::regex(","), "\",\"") + "\"";
    for (const std::string& labels : {quoted, "\xEF\xBB\xBF" + label_line, "\xEF\xBB\xBF" + quoted}) {
        SCOPED_TRACE(labels);
        f = write("spelled.ivx", with(labels, rows));
        ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
        const snapshot s = take(cf);
        EXPECT_EQ(s.n, plain.n);
        EXPECT_EQ(s.obs, plain.obs);
        EXPECT_TRUE(cf.sReadLosses.empty()) << cf.sReadLosses.front();
    }
    EXPECT_EQ(log().find("fixed layout"), std::string::npos);
}

TEST_F(IvxLosses, DataThatDoNotFitTheFixedLayoutAreRefusedNotRewritten) {
    // Junk before the labels: no label line is recognised, and the sixteen
    // columns of the rows do not fit the fixed layout.
    const std::string text = with("# " + label_line, rows);
    std::string f = write("junk.ivx", text);
    EXPECT_EQ(ivx_read(cf, f, log_file::shown), 3);
    EXPECT_EQ(cf.NTrn, 0);
    EXPECT_TRUE(reported("IVX_Data_Read.ERROR: the data lines of junk.ivx do not fit the fixed column layout"))
        << errors();
    EXPECT_EQ(common_test::read_all(f), text);

    // A file that has no label line at all is read in the fixed layout, and the log says so.
    std::string g = write("nolabels.ivx", head + "100,0,0,0,0.5,0.1,7,4\n");
    EXPECT_EQ(ivx_read(cf, g, log_file::shown), 0);
    EXPECT_EQ(cf.NTrn, 1);
    EXPECT_NE(log().find("No column labels found, reading the columns in the fixed layout:\n"
                         "1 Station, 2 East, 3 North, 4 Elevation, 5 TWcenter, 6 TWwidth, 7 TEMobs, 8 TEMerr, "
                         "12 TEMcalc\n"),
              std::string::npos)
        << log();
}

TEST_F(IvxLosses, AppendedSoundingsBeyondNumStnAreKept) {
    // The example says NumStn=3; twenty more soundings appended to it.
    std::string more;
    for (int s = 0; s < 20; ++s)
        for (int w = 1; w <= 3; ++w)
            more += std::to_string(6000 + 10 * s) + ",6000,10000,250," + std::to_string(6000 + 10 * s) + ",1," +
                    std::to_string(0.1 * w) + ",0.01,100,3,1,0,1,,,\n";
    std::string f = write("more.ivx", example + more);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    EXPECT_EQ(cf.NTrn, 23);
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    // Nothing was lost, so nothing is kept beside it; the file holds them all.
    EXPECT_FALSE(fs::exists(file_rewrite::backup_name(f)));
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    EXPECT_EQ(cf.NTrn, 23);
}

TEST_F(IvxLosses, RowsWithUnusableValuesAreKeptAndTheOriginalBesideTheRewrite) {
    // Unreadable, non-finite, short, negative-centre rows, and a comment.
    std::string data = rows;
    const std::string r = "5150,5150,10000,250,5150,1,";
    data += r + "0.01,0.0025,abc,3,1,0,1,,,\n";
    data += r + "0.02,0.0025,1e999,3,1,0,1,,,\n";
    data += r + "0.03,0.0025\n";
    data += r + "-0.04,0.0025,500,3,1,0,1,,,\n";
    data += "! my note\n";
    const std::string text = with(label_line, data);
    std::string f = write("odd.ivx", text);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    ASSERT_EQ(cf.NTrn, 4);
    const trn_rec& t = cf.hTrn[3];
    ASSERT_EQ(t.NTW, 4);
    for (int k = 0; k < 4; ++k) EXPECT_GE(t.FNVERR[k], 1000.0f) << k;  // skipped windows
    EXPECT_EQ(t.FNVOBS[0], fMissing);
    EXPECT_EQ(t.FNVOBS[1], fMissing);
    EXPECT_EQ(t.FNVOBS[2], fMissing);
    EXPECT_EQ(t.FTWC[3], -0.04f);
    EXPECT_EQ(t.FNVOBS[3], 500.0f);

    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    const std::string backup = dir.file("odd.$.ivx");
    EXPECT_EQ(common_test::read_all(backup), text);
    const std::string rewritten = common_test::read_all(f);
    EXPECT_EQ(count_lines(rewritten, "5150,"), 4);
    EXPECT_EQ(count_lines(rewritten, "4950,"), count_lines(text, "4950,"));
    const std::string l = log();
    EXPECT_NE(l.find("Not everything of odd.ivx can be carried into its rewrite:"), std::string::npos) << l;
    EXPECT_NE(l.find("4 data lines with an unusable value, kept as skipped windows"), std::string::npos) << l;
    EXPECT_NE(l.find("1 comment line in the data block"), std::string::npos) << l;
    EXPECT_NE(l.find("The original is kept as " + backup), std::string::npos) << l;

    // A second write of the same records keeps the first backup as it is.
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    EXPECT_EQ(common_test::read_all(backup), text);
    EXPECT_FALSE(fs::exists(dir.file("odd.$2.ivx")));
}

TEST_F(IvxLosses, WindowsBeyond128AndOtherTransmittersAreKeptInTheBackup) {
    std::string data = rows;
    for (int k = 1; k <= 130; ++k) data += "7000,7000,10000,250,7000,1," + std::to_string(0.01 * k) + ",0.001,5,3,1,0,1,,,\n";
    // A second loop of a fixed-loop survey: the writer keeps the loop of the namelist.
    data += "7100,7100,10000,250,7100,2,0.01,0.001,5,3,1,0,1,,,\n";
    data += "7200,7200,10000,250,7200,1,0.01,0.001,5,3,1,0,1,,,\n";
    const std::string text = with(label_line, data);
    std::string f = write("long.ivx", text);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    EXPECT_EQ(common_test::read_all(dir.file("long.$.ivx")), text);
    const std::string l = log();
    EXPECT_NE(l.find("2 time windows beyond 128 of a sounding"), std::string::npos) << l;
    EXPECT_NE(l.find("1 sounding of other transmitters than Tx.Stn=1"), std::string::npos) << l;
}

TEST_F(IvxLosses, NotesAheadOfTheNamelistAreKeptInTheBackup) {
    // The writer's own origin line is rewritten; a user's note is not carried.
    const std::string text = "Survey notes: loop 2 moved 5 m east\n" + example;
    std::string f = write("notes.ivx", text);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    EXPECT_EQ(common_test::read_all(dir.file("notes.$.ivx")), text);
    EXPECT_NE(log().find("1 line ahead of the namelist block"), std::string::npos) << log();

    // The example as written (its origin line only) needs no backup.
    f = write("plain.ivx", example);
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    ASSERT_EQ(ivx_write(cf, f, log_file::shown), 0);
    EXPECT_FALSE(fs::exists(dir.file("plain.$.ivx")));
}

TEST_F(IvxLosses, ALinkIsWrittenThroughAndAReadOnlyFileIsNotReplaced) {
    fs::create_directory(dir.file("data"));
    const std::string target = write("data/line.ivx", example);
    const std::string link = dir.file("link.ivx");
    fs::create_symlink(target, link);
    std::string sLink = link;
    ASSERT_EQ(ivx_read(cf, sLink, log_file::shown), 0);
    ASSERT_EQ(ivx_write(cf, link, log_file::shown), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(common_test::read_all(target), example);  // rewritten (date of the origin line)
    EXPECT_EQ(common_test::read_all(link), common_test::read_all(target));

    const std::string ro = write("ro.ivx", example);
    ::chmod(ro.c_str(), 0444);
    std::string f = ro;
    ASSERT_EQ(ivx_read(cf, f, log_file::shown), 0);
    EXPECT_EQ(ivx_write(cf, ro, log_file::shown), 2);
    EXPECT_EQ(common_test::read_all(ro), example);
    EXPECT_TRUE(reported("Cannot replace " + ro + ": the file is read-only")) << errors();
    int others = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        others += e.path().filename().string().find(".ro.ivx.tmp") != std::string::npos;
    EXPECT_EQ(others, 0);
    ::chmod(ro.c_str(), 0644);
}

// The reads and writes log nothing themselves: their notes (what was read
// from where, what a rewrite could not carry) go to the caller's report_to
// in the order made, as log notes, and a caller that drops them leaves the
// log as it was.
TEST_F(IvxLosses, ReadsAndWritesHandTheirNotesToTheCaller) {
    std::string f = write("notes.ivx", with(label_line, rows + "# a comment line\n"));
    std::vector<log_file::message> said;
    const auto keep = [&](const log_file::message& m) { said.push_back(m); };
    const std::string before = log();
    ASSERT_EQ(ivx_read(cf, f, keep), 0);
    ASSERT_EQ(ivx_write(cf, f, keep), 0);
    EXPECT_EQ(log(), before);
    std::vector<std::string> notes;
    for (const auto& m : said)
        if (m.to == log_file::channel::log) notes.insert(notes.end(), m.lines.begin(), m.lines.end());
    const auto at = [&](const std::string& text) {
        return std::find_if(notes.begin(), notes.end(), [&](const std::string& l) { return l.find(text) == 0; }) - notes.begin();
    };
    const auto n = static_cast<std::ptrdiff_t>(notes.size());
    EXPECT_LT(at("Reading namelist data from"), at("Input-model-file header:"));
    EXPECT_LT(at("Input-model-file header:"), at("Reading TEM data from"));
    EXPECT_LT(at("Reading TEM data from"), at(std::to_string(cf.NTrn) + " TEM soundings read from notes.ivx"));
    EXPECT_LT(at(std::to_string(cf.NTrn) + " TEM soundings read from notes.ivx"), at("Writing KASPERO file"));
    EXPECT_LT(at("Not everything of notes.ivx can be carried into its rewrite:"), at("The original is kept as "));
    EXPECT_LT(at("The original is kept as "), n);
}

}  // namespace
