// Pantero's automatic export-and-stop writing the Geosoft set of the bundled
// example's section, with no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

TEST(PanteroGeosoft, GeosoftSetOfTheExampleInAutomaticMode) {
    // mkdtemp replaces the six X's in place, so the template has to be a writable string; its
    // result is a new folder for each run.
    std::string tmpl = (fs::temp_directory_path() / "pantero_geosoft.XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", dir / "line10_inloop.ivx");
    ASSERT_EQ(program_files::run_in("braxenol", {(dir / "line10_inloop.ivx").string()}, dir), 0);
    ASSERT_TRUE(fs::exists(dir / "line10_inloop.m1d"));
    EXPECT_EQ(program_files::run_in("pantero", {"line10_inloop.m1d", "CNTVAR=RES", "PLOT=geosoft"}, dir), 0);
    const std::string stem = "line10_inloopR";
    for (const std::string& f : {stem + "d.xyz", stem + ".mdf", std::string("line10_inloop.con"), stem + ".con",
                                stem + "s.xyz", stem + ".gxf", stem + ".grd", stem + ".zon", stem + "CB.zon",
                                "_" + stem + ".con"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    // The GXF grid's size, and the binary grid of the same size: 512 header
    // bytes, then one 4-byte real per node.
    const std::string gxf = read(dir / (stem + ".gxf"));
    EXPECT_EQ(gxf.substr(0, 7), "#TITLE\n");
    // Reads the integer on the line after a GXF key. The newline is part of the search, so a
    // longer key that starts the same way does not match. A missing key gives 0, which fails the
    // checks for at least 2 below.
    const auto number_after = [&gxf](const std::string& key) {
        const auto p = gxf.find(key + "\n");
        return p == std::string::npos ? 0 : std::stoi(gxf.substr(p + key.size() + 1));
    };
    const int points = number_after("#POINTS"), rows = number_after("#ROWS");
    EXPECT_GE(points, 2);
    EXPECT_GE(rows, 2);
    const std::string grd = read(dir / (stem + ".grd"));
    // For example, 10 points by 5 rows need 512 + 4 x 50 = 712 bytes.
    EXPECT_EQ(grd.size(), 512u + 4u * static_cast<std::size_t>(points) * static_cast<std::size_t>(rows));
    // The length 8 is given because the literal holds zero bytes; without it the string would end
    // after its first byte.
    EXPECT_EQ(grd.substr(0, 8), std::string("\x04\0\0\0\x02\0\0\0", 8));
    EXPECT_EQ(read(dir / "line10_inloop.con").substr(0, 14), " \r\n[PANTERO]\r\n");
    EXPECT_NE(read(dir / (stem + ".con")).find(stem + ".mdf\"\r\n"), std::string::npos);
    const std::string log = read(dir / "pantero.log");
    EXPECT_NE(log.find("Creating MAPPLOT control file " + stem + ".con"), std::string::npos) << log;
    EXPECT_NE(log.find("Hardcopy plot output is complete."), std::string::npos);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The control files name the files beside them by name alone, whatever
// path the program was given (a folder below, or an absolute one): the set
// works wherever its folder is copied to.
TEST(PanteroGeosoft, ControlFilesNameTheirFilesBesideThem) {
    std::string tmpl = (fs::temp_directory_path() / "pantero_geosoft.XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::create_directory(dir / "geosoft");
    std::ofstream m(dir / "geosoft" / "l.m1d");
    m << "Station,East,North,Zinv,ResInv\n";
    // Four stations 10 m apart with 15 rows each, from 250 down to -100 in steps of 25; rows above
    // 100 get 100 ohm-m, the row at 100 and those below get 10.
    for (int k = 0; k < 4; ++k)
        for (int z = 250; z >= -100; z -= 25) m << 100 + 10 * k << "," << 5000 + 10 * k << ",10000," << z << "," << (z > 100 ? 100 : 10) << "\n";
    // Closing flushes the table to disk before the program, a separate process, reads it.
    m.close();
    // Both runs start in the parent folder, so the relative path also has a folder part that could
    // leak into the control files.
    for (const std::string& given : {std::string("geosoft/l.m1d"), (dir / "geosoft" / "l.m1d").string()}) {
        ASSERT_EQ(program_files::run_in("pantero", {given, "CNTVAR=RES", "PLOT=geosoft"}, dir), 0) << given;
        const std::string con = read(dir / "geosoft" / "lR.con"), zcn = read(dir / "geosoft" / "_lR.con");
        EXPECT_NE(con.find("\r\nmdff \"lR.mdf\"\r\n"), std::string::npos) << con;
        EXPECT_NE(con.find("\r\ndopn \"lRs.xyz\",1,10,L1\r\n"), std::string::npos) << con;
        EXPECT_NE(con.find("\r\ndopn \"lRd.xyz\",1,,L\r\n"), std::string::npos) << con;
        EXPECT_NE(con.find("\"lRCB.zon\""), std::string::npos) << con;
        // rfind from position 0 can match only at the very start, so this record has to open the
        // file.
        EXPECT_EQ(zcn.rfind("\"lR.mdf\" / mdf file\r\n", 0), 0u) << zcn;
        for (const std::string& text : {con, zcn}) {
            EXPECT_EQ(text.find("geosoft/"), std::string::npos) << given;
            EXPECT_EQ(text.find(dir.string()), std::string::npos) << given;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
