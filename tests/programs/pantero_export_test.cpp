// Pantero's automatic export-and-stop writing the Surfer set of the bundled
// example's section, script included, with no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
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
#include "tests/sections/gs_test_support.h"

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

// Four soundings 50 m apart over a slope, their models ending (where the
// data stop seeing) at different depths: 1:2000 both ways, so that the
// Geosoft files carry true elevations.
struct slope_line {
    double x[4] = {100, 150, 200, 250};       // along the line (station numbers, East less 4900)
    double ground[4] = {250, 262, 281, 270};  // the ground
    double foot[4] = {90, 60, 120, 75};       // the deepest seen row
    // Linear between the soundings, held beyond them.
    double ground_at(double p) const {
        if (p <= x[0]) return ground[0];
        for (int k = 1; k < 4; ++k)
            if (p <= x[k]) return ground[k - 1] + (ground[k] - ground[k - 1]) * (p - x[k - 1]) / (x[k] - x[k - 1]);
        return ground[3];
    }
    // A level step per sounding, changing halfway between them.
    double foot_at(double p) const {
        int k = 0;
        while (k < 3 && p > 0.5 * (x[k] + x[k + 1])) ++k;
        return foot[k];
    }
    // Whether a node lies outside the section by more than a hair.
    bool outside(double p, double e) const { return e > ground_at(p) + 0.01 || e < foot_at(p) - 0.01; }
    std::string m1d() const {
        std::ostringstream out;
        out << "Station,East,North,Zinv,ResInv,Seen\n";
        for (int k = 0; k < 4; ++k)
            for (double z = ground[k]; z >= -100.0; z -= 10.0)
                out << x[k] << "," << 4900 + x[k] << ",10000," << z << "," << (z > 180 ? 100 : 20) << ","
                    << (z >= foot[k] ? 1 : 0) << "\n";
        return out.str();
    }
};

// The Surfer and Geosoft grids, read by GDAL, hold no value above the
// ground or below the deepest seen layer, and values in between.
TEST(PanteroExport, GridsHoldNothingOutsideTheSection) {
    std::string tmpl = (fs::temp_directory_path() / "pantero_grids.XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    const slope_line line;
    std::ofstream(dir / "g.m1d") << line.m1d();
    std::ofstream(dir / "g.mde") << "$PANTERO: XScale = 2000\n$PANTERO: YScale = 2000\n"
                                    "$PANTERO: ElvMin = 0\n$PANTERO: ElvMax = 300\n";
    const fs::path old = fs::current_path();
    // Both sets write a gR.grd: the Geosoft set, which would replace the
    // Surfer one, goes to a folder of its own (GDAL reads its GXF twin).
    for (const auto& [plot, file] : {std::pair{"PLOT=surfer", "gR.grd"}, std::pair{"PLOT=geosoft", "geosoft/gR.gxf"}}) {
        ASSERT_EQ(run("pantero", {"g.m1d", "CNTVAR=RES", plot}, dir), 0) << plot;
        fs::current_path(dir);
        section_test::gdal_grid g;
        if (section_test::gdal_read(file, g) == 3 << 8) {
            fs::current_path(old);
            GTEST_SKIP() << "GDAL's Python module is not installed";
        }
        ASSERT_EQ(g.gt.size(), 6u) << file;
        ASSERT_TRUE(g.has_nodata) << file;
        ASSERT_EQ(static_cast<int>(g.rows.size()), g.ny) << file;
        int inside = 0, blank_outside = 0, outside = 0;
        for (int r = 0; r < g.ny; ++r)
            for (int c = 0; c < g.nx; ++c) {
                // Node centres: GDAL's cells are centred on the grid's nodes.
                const double p = g.gt[0] + (c + 0.5) * g.gt[1];
                const double e = g.gt[3] + (r + 0.5) * g.gt[5];
                const double v = g.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                const bool blank = std::fabs(v - g.nodata) <= 1e-6 * std::fabs(g.nodata);
                if (line.outside(p, e)) {
                    ++outside;
                    blank_outside += blank;
                    EXPECT_TRUE(blank) << file << " node at " << p << ", " << e << " holds " << v;
                } else if (e < line.ground_at(p) - 1.0 && e > line.foot_at(p) + 1.0 && p >= 100 && p <= 250) {
                    inside += !blank;
                }
            }
        EXPECT_GT(outside, 0) << file;
        EXPECT_EQ(blank_outside, outside) << file;
        EXPECT_GT(inside, 0) << file;
        fs::current_path(old);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// An export whose grid would replace the other kind's goes to a folder of
// its own, in either order: every line of the log that names one of its
// files names it there, the writers' as the list of files written.
TEST(PanteroExport, TheLogNamesTheFilesInTheFolderTheyGoTo) {
    const struct {
        const char *first, *second, *folder;
        std::string named;  // a line of the log that names a file there
    } orders[] = {{"PLOT=surfer", "PLOT=geosoft", "geosoft", "Writing gridded data into Geosoft-format"},
                  {"PLOT=geosoft", "PLOT=surfer", "surfer", "Run surfer/gR.bas through Surfer's GS Scripter to create plot."}};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.second);
        std::string tmpl = (fs::temp_directory_path() / "pantero_own_folder.XXXXXX").string();
        const fs::path dir = mkdtemp(tmpl.data());
        std::ofstream(dir / "g.m1d") << slope_line().m1d();
        ASSERT_EQ(run("pantero", {"g.m1d", "CNTVAR=RES", o.first}, dir), 0);
        ASSERT_EQ(run("pantero", {"g.m1d", "CNTVAR=RES", o.second}, dir), 0);
        ASSERT_TRUE(fs::exists(dir / o.folder / "gR.grd"));
        const std::string log = read(dir / "pantero.log");
        const auto from = log.find(" files go to " + std::string(o.folder) + "/.");
        ASSERT_NE(from, std::string::npos) << log;
        EXPECT_NE(log.find(o.named, from), std::string::npos) << log;
        std::istringstream lines(log.substr(log.find('\n', from) + 1));
        int named = 0;
        for (std::string l; std::getline(lines, l);) {
            if (l.find("gR") == std::string::npos) continue;
            ++named;
            EXPECT_NE(l.find(std::string(o.folder) + "/"), std::string::npos) << l << "\n" << log;
        }
        EXPECT_GE(named, 12) << log;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

}  // namespace
