// Pantero's automatic export-and-stop writing the Surfer set of the bundled
// example's section, script included, with no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

int run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd) {
    return program_files::run_in(program, args, cwd);
}

TEST(PanteroExport, SurferSetOfTheExampleInAutomaticMode) {
    std::string tmpl = (fs::temp_directory_path() / "pantero_export.XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", dir / "line10_inloop.ivx");
    ASSERT_EQ(run("braxenol", {(dir / "line10_inloop.ivx").string()}, dir), 0);
    ASSERT_TRUE(fs::exists(dir / "line10_inloop.m1d"));
    EXPECT_EQ(run("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=surfer"}, dir), 0);
    for (const char* ext : {".csv", ".txt", ".grd", ".bas", ".bln", ".lvl"})
        EXPECT_TRUE(fs::exists(dir / (std::string("line10_inloopR") + ext))) << ext;
    const std::string grd = read(dir / "line10_inloopR.grd");
    ASSERT_GE(grd.size(), 56u);
    EXPECT_EQ(grd.substr(0, 4), "DSBB");
    int16_t nx = 0, ny = 0;
    std::memcpy(&nx, grd.data() + 4, 2);
    std::memcpy(&ny, grd.data() + 6, 2);
    EXPECT_GE(nx, 2);
    EXPECT_GE(ny, 2);
    EXPECT_EQ(grd.size(), 56u + 4u * static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    EXPECT_EQ(read(dir / "line10_inloopR.lvl").substr(0, 6), "LVL2\r\n");
    // The script names the other five files by its own folder and the
    // export stem, not by the folder the program wrote them to.
    const std::string bas = read(dir / "line10_inloopR.bas");
    EXPECT_EQ(bas.substr(0, 79), "'" + std::string(77, '=') + "\r");
    EXPECT_NE(bas.find("\r\n sFileStem$= MacroDir & \"\\line10_inloopR\"\r\n"), std::string::npos);
    EXPECT_EQ(bas.find(dir.string()), std::string::npos);
    // Without a section drawn first, the station rows carry their labels.
    const std::string txt = read(dir / "line10_inloopR.txt");
    EXPECT_NE(txt.find("\r\n100.00,"), std::string::npos) << txt;
    EXPECT_EQ(txt.find(",,"), std::string::npos) << txt;
    EXPECT_NE(bas.find("\r\n Plot.SaveAs(CSSrfFile$)\r\n \r\n End Sub\r\n"), std::string::npos);
    EXPECT_EQ(bas.substr(bas.size() - 10), " End Sub\r\n");
    const std::string log = read(dir / "pantero.log");
    EXPECT_NE(log.find("Surfer script and data files have been written to line10_inloopR.*"), std::string::npos);
    EXPECT_NE(log.find("Run line10_inloopR.bas through Surfer's GS Scripter to create plot."), std::string::npos);
    EXPECT_NE(log.find("Hardcopy plot output is complete."), std::string::npos);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
