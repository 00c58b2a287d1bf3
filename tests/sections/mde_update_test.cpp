// Writing the settings back: the block's exact lines, the round trip
// through the reader, other programs' records kept byte for byte, and
// failures that leave the old file.
#include <sys/stat.h>
#include <unistd.h>

#include "kit/kit.h"
#include "sections/mod_data.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections::mde_file;

class MdeUpdate : public SectionTest {};

TEST_F(MdeUpdate, DefaultBlockIsTheGoldenText) {
    kit::script::file_cancel();
    std::string none = path("none.mde");
    EXPECT_EQ(mde_read(S, none), 1);
    const std::string block = settings_block(S, "2026/12/17");
    std::ifstream in(data("default_block.txt"), std::ios::binary);
    std::ostringstream want;
    want << in.rdbuf();
    EXPECT_EQ(block, want.str());
}

// The number fields as gfortran writes them: G12.4E1 of 5000 "    5000.   ",
// of 10000 "   0.1000E+5"; F10.2 of 123.5 "    123.50"; F10.0 of 12500
// "    12500.". A value with more digits than its field shows gets the
// digits it holds: 12346 in G13.5E1, "    12346.   ".
TEST_F(MdeUpdate, NumberFieldsAndOptionalRows) {
    S.plt_limits.FXSCALE = 5000;
    S.plt_limits.FYSCALE = 12346;
    S.plt_limits.FSTNLEFT = 123.5f;
    S.plt_limits.FSTNRIGHT = 12500;
    S.mod_data.ISTNDEC = 2;
    S.run_options.IEXPORT = 1;
    S.cnt_data.IMODHDR = 3;
    S.plt_text.STBTITLE[4] = "Dipole-Dipole IP Data";
    S.plt_text.STBGLOSS[9] = "ResSmth=1, dpW=0.5";
    const std::string b = settings_block(S, "2026/12/17");
    EXPECT_NE(b.find("$PANTERO: XScale =    5000.      Horizontal scale  (plot X-axis)\n"), std::string::npos);
    EXPECT_NE(b.find("$PANTERO: YScale =    12346.      Vertical scale    (plot Y-axis)\n"), std::string::npos);
    EXPECT_NE(b.find("$PANTERO: StnLeft  =    123.50   First station on left edge of plot\n"), std::string::npos);
    EXPECT_NE(b.find("$PANTERO: StnRight =  12500.00   Last station on right edge of plot\n"), std::string::npos);
    EXPECT_NE(b.find("$PANTERO: PlotExport = Printer\n"), std::string::npos);
    EXPECT_NE(b.find("!$PANTERO: TBTitle5 = Dipole-Dipole IP Data\n"), std::string::npos);
    EXPECT_NE(b.find("!$PANTERO: TBGLOSS10 = ResSmth=1, dpW=0.5\n"), std::string::npos);
    EXPECT_NE(b.find("$PANTERO: CPdec  =        0      # IP-contour-label decimals (0 to 3)\n"), std::string::npos);
    EXPECT_NE(b.find("$PANTERO: PSCutoff =      0.01   IP-sensitivity cutoff (percent)\n"), std::string::npos);
    // A fractional window keeps its decimals whatever the labels show.
    S.mod_data.ISTNDEC = 0;
    S.plt_limits.FSTNLEFT = 100.5f;
    S.plt_limits.FSTNRIGHT = 12500;
    const std::string c = settings_block(S, "2026/12/17");
    EXPECT_NE(c.find("$PANTERO: StnLeft  =     100.5   First"), std::string::npos);
    EXPECT_NE(c.find("$PANTERO: StnRight =    12500.   Last"), std::string::npos);
}

// A file whose lines end in a CR alone: each line is a record of its own,
// kept byte for byte or replaced (the whole file was one line, dropped
// whole when it began with a replaced record).
TEST_F(MdeUpdate, LinesEndingInACrAloneAreRecords) {
    write("cr.mde", "$Pantero: XScale = 7000\r$Job.Name = Survey 12\r$Line.Name = 5\r");
    std::string f = path("cr.mde");
    int32_t st = 0;
    ASSERT_EQ(mde_read(S, f), 0);
    EXPECT_FLOAT_EQ(S.plt_limits.FXSCALE, 7000);
    kit::script::box(kit::answer_ok);
    mde_update(S, f, st);
    EXPECT_EQ(st, 0);
    const std::string after = read("cr.mde");
    EXPECT_EQ(after.rfind("$Job.Name = Survey 12\r$Line.Name = 5\r$PANTERO: Version", 0), 0u) << after;
    EXPECT_EQ(after.find("XScale = 7000"), std::string::npos);
    EXPECT_NE(after.find("XScale"), std::string::npos);
}

TEST_F(MdeUpdate, RoundTripKeepsSettingsAndOtherRecords) {
    const std::string other =
        "! survey metadata\n"
        "$TEM: Survey.Array = FXL\n"
        "$Job.Name = Survey 12   \r\n"
        "$VELTRIS: " + std::string(200, 'x') + " = long record of another program\n"
        "\n"
        "$Job.For =\n"
        "$Pantero: XScale = 7000\n"
        "$PANTERO: Auto = no\n"
        "$PANTERO: Surferversion = 9\n";
    write("l.mde", other);
    std::string f = path("l.mde");
    int32_t st = 0;
    ASSERT_EQ(mde_read(S, f), 0);
    // Settings as a user would leave them.
    S.plt_limits.FXSCALE = 2500;
    S.plt_limits.FYSCALE = 1000;
    S.plt_limits.FSTNLEFT = 900;
    S.plt_limits.FSTNRIGHT = 100;
    S.plt_limits.FSTNINC = 50;
    S.plt_limits.FELVMIN = -300;
    S.plt_limits.FELVMAX = 250;
    S.plt_limits.FELVINC = 50;
    S.plt_limits.IXPOSTTYPE = 2;
    S.plt_limits.BSCUTOFF = true;
    S.plt_limits.FRSCUTOFF = 0.5f;
    S.cnt_data.FCRMIN = 0.5f;
    S.cnt_data.FCRMAX = 3.5f;
    S.cnt_data.ICRDEC = 1;
    S.cnt_data.BCPREV = true;
    S.gs_cfg.BLOGGSGRD = true;
    S.run_options.IEXPORT = 3;
    for (std::size_t i = 0; i < 20; ++i) S.plt_text.STBGLOSS[i] = "gloss " + std::to_string(i + 1);
    for (std::size_t i = 0; i < 5; ++i) S.plt_text.STBTITLE[i] = "title " + std::to_string(i + 1);
    for (std::size_t i = 0; i < 6; ++i) S.plt_text.STBLABEL[i] = "L" + std::to_string(i + 1);
    for (std::size_t i = 0; i < 8; ++i) S.plt_text.STBTEXT[i] = "T" + std::to_string(i + 1);
    S.plt_text.SLNTITLE = {"Line one", "Line two"};
    S.plt_text.SBRGLEFT = "S45W";
    S.plt_text.SBRGRIGHT = "N45E";
    kit::script::box(kit::answer_ok);
    mde_update(S, f, st);
    EXPECT_EQ(st, 0);
    const std::string after = read("l.mde");
    // Every line of the other programs and the kept Pantero records stand in
    // their order, byte for byte; only the replaced record is gone.
    std::string kept = other;
    kept.erase(kept.find("$Pantero: XScale = 7000\n"), std::string("$Pantero: XScale = 7000\n").size());
    EXPECT_EQ(after.rfind(kept + "$PANTERO: Version = 1.00a applied 2026/12/17\n", 0), 0u);
    EXPECT_EQ(after.find("XScale = 7000"), std::string::npos);
    const auto boxes_shown = kit::script::records_of("box");
    ASSERT_EQ(boxes_shown.size(), 1u);
    EXPECT_EQ(boxes_shown[0].title, "Update *.mde");
    EXPECT_EQ(boxes_shown[0].text, "Should l.mde be updated?");

    // Read back: the same settings.
    sections::reset_data_model(S);
    ASSERT_EQ(mde_read(S, f), 0);
    EXPECT_FLOAT_EQ(S.plt_limits.FXSCALE, 2500);
    EXPECT_FLOAT_EQ(S.plt_limits.FYSCALE, 1000);
    EXPECT_FLOAT_EQ(S.plt_limits.FSTNLEFT, 900);
    EXPECT_FLOAT_EQ(S.plt_limits.FSTNRIGHT, 100);
    EXPECT_FLOAT_EQ(S.plt_limits.FSTNINC, 50);
    EXPECT_FLOAT_EQ(S.plt_limits.FELVMIN, -300);
    EXPECT_FLOAT_EQ(S.plt_limits.FELVMAX, 250);
    EXPECT_FLOAT_EQ(S.plt_limits.FELVINC, 50);
    EXPECT_EQ(S.plt_limits.IXPOSTTYPE, 2);
    EXPECT_TRUE(S.plt_limits.BSCUTOFF);
    EXPECT_FLOAT_EQ(S.plt_limits.FRSCUTOFF, 0.5f);
    EXPECT_FLOAT_EQ(S.cnt_data.FCRMIN, 0.5f);
    EXPECT_FLOAT_EQ(S.cnt_data.FCRMAX, 3.5f);
    EXPECT_EQ(S.cnt_data.ICRDEC, 1);
    EXPECT_TRUE(S.cnt_data.BCPREV);
    EXPECT_TRUE(S.gs_cfg.BLOGGSGRD);
    EXPECT_EQ(S.run_options.IEXPORT, 3);
    EXPECT_EQ(S.plt_text.STBGLOSS[19], "gloss 20");
    EXPECT_EQ(S.plt_text.NTBGLOSS, 20);
    EXPECT_EQ(S.plt_text.STBTITLE[4], "title 5");
    EXPECT_EQ(S.plt_text.STBLABEL[5], "L6");
    EXPECT_EQ(S.plt_text.STBTEXT[7], "T8");
    EXPECT_EQ(S.plt_text.SLNTITLE[1], "Line two");
    EXPECT_EQ(S.plt_text.SBRGLEFT, "S45W");
    EXPECT_FALSE(S.run_options.BAUTO);

    // A second update replaces the block: the file differs only by its date.
    kit::script::box(kit::answer_ok);
    mde_update(S, f, st);
    EXPECT_EQ(read("l.mde"), after);
}

TEST_F(MdeUpdate, NewFileNoAnswerAndFailures) {
    int32_t st = 0;
    std::string f = path("new.mde");
    mde_update(S, f, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("new.mde"), settings_block(S, "2026/12/17"));
    EXPECT_TRUE(kit::script::records_of("box").empty());

    write("old.mde", "$Job.Name = keep\n\n");
    kit::script::box(kit::answer_no);
    mde_update(S, path("old.mde"), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read("old.mde"), "$Job.Name = keep\n\n");

    mde_update(S, "   ", st);
    EXPECT_EQ(st, 1);

    // A settings path that cannot be replaced (a folder of that name): the
    // failure is told, nothing is left behind.
    fs::create_directory(dir_ / "dir.mde");
    fs::create_directory(dir_ / "dir.mde" / "inner");
    mde_update(S, path("dir.mde"), st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(box_holds("MDE_Update.ERROR while writing"));
    EXPECT_TRUE(fs::is_directory(dir_ / "dir.mde" / "inner"));

    // A folder that cannot be written: the old file stays, the failure is told.
    fs::create_directory(dir_ / "ro");
    write("ro/x.mde", "$Job.Name = keep\n");
    ::chmod((dir_ / "ro").c_str(), 0555);
    if (::access((dir_ / "ro").c_str(), W_OK) != 0) {
        kit::script::box(kit::answer_ok);
        mde_update(S, path("ro/x.mde"), st);
        EXPECT_EQ(st, 1);
        EXPECT_EQ(read("ro/x.mde"), "$Job.Name = keep\n");
        EXPECT_TRUE(box_holds("MDE_Update.ERROR while writing"));
    }
    ::chmod((dir_ / "ro").c_str(), 0755);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "ro"), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace section_test
