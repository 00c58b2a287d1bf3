// The configuration file and the command line as tables of cases.
#include <cstdlib>

#include "kit/kit.h"
#include "sections/pantero.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace section_test {
namespace {

using namespace sections;

class Config : public SectionTest {};

TEST_F(Config, RecordsOfTheFile) {
    struct c {
        std::string text;
        int32_t page;
        bool log, bar;
    };
    // A record counts with its $PANTERO: prefix or with the bare $ and keyword, in either case and
    // after leading blanks. Other text before the $, a leading ! or another program's prefix makes
    // it ignored. An unknown page unit gives 1, as inches does, and the later of two records for
    // one keyword wins.
    const c cases[] = {
        {"! options for the section program\n$PANTERO: PageUnits = cm\n$PANTERO: LogGSGrd = yes\n"
         "$PANTERO: GSClrBar = no\n",
         2, true, false},
        {"$pantero:pageunits=cm\n", 2, false, true},
        {"$PageUnits=cm\n", 2, false, true},
        {"$PANTERO: PageUnits = inches\n", 1, false, true},
        {"$PANTERO: PageUnits = millimetres\n", 1, false, true},
        {"$OTHER: LogGSGrd = yes\n", 1, false, true},
        {"$LogGSGrd = yes\n", 1, true, true},
        {"xx$PANTERO: GSClrBar = no\n", 1, false, true},
        {"    $PANTERO: GSClrBar = no\n", 1, false, false},
        {"!$PANTERO: GSClrBar = no\n", 1, false, true},
        {"$PANTERO: LogGSGrd = yes\n$PANTERO: LogGSGrd = no\n", 1, false, true},
        {"$PANTERO: SurferVersion = 10\r\n", 1, false, true},
    };
    for (const auto& k : cases) {
        write("pantero.cfg", k.text);
        // S is shared by all rows, so each read must put back the defaults: the first row turns
        // the log on and the bar off, and the second expects the opposite without naming either.
        // The 3 set here must become 8 whether the file has no version record or asks for 10.
        S.surfer_cfg.ISURFERVERSION = 3;
        int32_t st = 9;
        mde_file::cfg_read(S, st);
        EXPECT_EQ(st, 0) << k.text;
        EXPECT_EQ(S.surfer_cfg.IPAGEUNIT, k.page) << k.text;
        EXPECT_EQ(S.gs_cfg.BLOGGSGRD, k.log) << k.text;
        EXPECT_EQ(S.gs_cfg.BGSCLRBAR, k.bar) << k.text;
        EXPECT_EQ(S.surfer_cfg.ISURFERVERSION, 8) << k.text;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Config, MissingFileWarnsWithoutABox) {
    const char* old = std::getenv("PATH");
    // Copied before setenv changes the variable, since the pointer from getenv need not stay
    // valid; an unset PATH is held as empty text.
    const std::string saved = old ? old : "";
    // Keeps a pantero.cfg elsewhere on the machine's path from being found.
    setenv("PATH", dir_.c_str(), 1);
    int32_t st = 0;
    // Set against the default, so the false expected below shows that defaults are applied even
    // when no file is found.
    S.gs_cfg.BLOGGSGRD = true;
    mde_file::cfg_read(S, st);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(S.gs_cfg.BLOGGSGRD);
    EXPECT_TRUE(boxes().empty());
    const std::string err = read("pantero.err");
    EXPECT_NE(err.find("WARNING: Did not find program configuration file: pantero.cfg"), std::string::npos);
    EXPECT_NE(err.find("Default configuration, Surfer v8 with page units = inches"), std::string::npos);
}

class CommandLine : public SectionTest {};

TEST_F(CommandLine, OptionsAsTheyAreWritten) {
    struct c {
        std::vector<std::string> args;
        std::string var;
        bool res, bauto;
        int32_t iexport;
        bool geosoft;
        bool wants_auto;
    };
    // The first argument is the model file and is not searched for options, so PLOT in its path or
    // a lone -GEOSOFT changes nothing. A recognized CNTVAR also turns BAUTO on; XYZ does not. One
    // argument carries one option: CNTVAR=IP,PLOT=png sets the variable but leaves the export type
    // at 4, and the reverse order sets neither.
    const c cases[] = {
        {{"line5.m1d"}, "Resistivity", true, false, 4, false, false},
        {{"line5.m1d", "-CNTVAR=IP"}, "IP", false, true, 4, false, true},
        {{"line5.m1d", "CNTVAR=IP"}, "IP", false, true, 4, false, true},
        {{"line5.m1d", "cntvar:res"}, "Resistivity", true, true, 4, false, true},
        {{"line5.m1d", "CNTVAR=resistivity"}, "Resistivity", true, true, 4, false, true},
        {{"line5.m1d", "CNTVAR=XYZ"}, "Resistivity", true, false, 4, false, false},
        {{"line5.m1d", "PLOT=png"}, "Resistivity", true, false, 3, false, false},
        {{"line5.m1d", "PLOT:SURFER"}, "Resistivity", true, false, 4, false, false},
        {{"line5.m1d", "PLOT=wmf", "bAuto"}, "Resistivity", true, true, 2, false, true},
        {{"line5.m1d", "PLOT=bmp"}, "Resistivity", true, false, 4, false, false},
        {{"line5.m1d", "CNTVAR=IP,PLOT=png"}, "IP", false, true, 4, false, true},
        {{"line5.m1d", "PLOT=png,CNTVAR=IP"}, "Resistivity", true, false, 4, false, false},
        {{"line5.m1d", "-geosoft"}, "Resistivity", true, false, 4, true, false},
        {{"line5.m1d", "x-GeoSoft"}, "Resistivity", true, false, 4, true, false},
        {{"/data/PLOT/line5.m1d"}, "Resistivity", true, false, 4, false, false},
        {{"-GEOSOFT"}, "Resistivity", true, false, 4, false, false},
    };
    for (const auto& k : cases) {
        kit::script::reset();
        kit::script::set_arguments(k.args);
        // The settings outlive a row, so they are put back here; a 4 in IEXPORT after PLOT=bmp
        // means the unknown type left it unchanged.
        S.cnt_data.SCNTVAR = "Resistivity";
        S.cnt_data.BCNTRES = true;
        S.run_options.BAUTO = false;
        S.run_options.IEXPORT = 4;
        const std::string label = k.args.back();
        // Asked before the parse: it takes no store and must reach its answer from the arguments
        // alone.
        EXPECT_EQ(command_line_wants_auto(), k.wants_auto) << label;
        parse_cmdline_args(S, S.cnt_data.SCNTVAR, S.cnt_data.BCNTRES, S.run_options.BAUTO);
        // Both start away from the plain result, so false and 0 show that cl_arg_parse writes them
        // even when the option is absent.
        bool geo = true;
        int32_t ie = 1;
        cl_arg_parse(geo, ie);
        EXPECT_EQ(S.cnt_data.SCNTVAR, k.var) << label;
        EXPECT_EQ(S.cnt_data.BCNTRES, k.res) << label;
        EXPECT_EQ(S.run_options.BAUTO, k.bauto) << label;
        EXPECT_EQ(S.run_options.IEXPORT, k.iexport) << label;
        EXPECT_EQ(geo, k.geosoft) << label;
        EXPECT_EQ(ie, 0);
    }
}

TEST_F(CommandLine, UnknownOptionsWarn) {
    kit::script::set_arguments({"line5.m1d", "CNTVAR=XYZ", "PLOT=bmp", "FOO"});
    parse_cmdline_args(S, S.cnt_data.SCNTVAR, S.cnt_data.BCNTRES, S.run_options.BAUTO);
    EXPECT_TRUE(box_holds("WARNING: Do not recognize contour variable in CNTVAR=XYZ"));
    // The option is quoted in capitals although it was given as PLOT=bmp.
    EXPECT_TRUE(box_holds("ERROR reading plot type from: \"PLOT=BMP\""));
    EXPECT_TRUE(box_holds("WARNING: Do not recognize command line argument FOO"));
}

}  // namespace
}  // namespace section_test
