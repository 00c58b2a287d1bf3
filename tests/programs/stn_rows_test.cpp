// Station files whose rows do not fit their columns, through the programs
// that read them: a number written with a thousands separator
// ("10,000.0") splits into two fields, and every value after it would land
// in the wrong column (station 200 at 5100 E, 10 N, elevation 0). The row
// is refused, named with its file and line, and the station is placed
// between its neighbours as any station the file does not list.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/programs/program_files.h"
#include "tests/programs/veltris_scripts.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInputs{"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"};

class StationRows : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "stn_rows.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        for (const auto& f : kInputs) fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, dir_ / f);
        std::ofstream(dir_ / "line10_inloop.stn", std::ios::trunc) << "Station, Easting, Northing, Elevation\n"
                                                                       "100.0, 5000.0, 10000.0, 250.0\n"
                                                                       "200.0, 5100.0, 10,000.0, 250.0\n"
                                                                       "300.0, 5200.0, 10000.0, 250.0\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int run(const std::string& program, const std::vector<std::string>& args, const std::string& script) {
        std::vector<std::string> argv = {(fs::path(TEM_BINARY_DIR) / "programs" / program).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return program_files::run_scripted(argv, script, dir_, dir_ / "run.kit", dir_ / "rec.txt");
    }
    std::string records() const { return program_files::read(dir_ / "rec.txt"); }
    // The box that names the refused row: its file and line, and the line.
    void expect_row_named() const {
        const std::string rec = records();
        EXPECT_NE(rec.find("line10_inloop.stn line 3: 5 fields where the columns are 4:"), std::string::npos) << rec;
        EXPECT_NE(rec.find("200.0, 5100.0, 10,000.0, 250.0"), std::string::npos) << rec;
    }
    fs::path dir_;
};

// Read Stn File in Veltris: the saved receivers are where the line runs.
TEST_F(StationRows, VeltrisRefusesARowWithAThousandsSeparator) {
    const int rc = run("veltris", {"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40018\nkey x\nkey x\nbox yes\nidle\nmenu 40009\n" +
                                                             veltris_scripts::kAvgOnlyThenExit);
    EXPECT_EQ(rc, 0) << records();
    expect_row_named();
    const std::string saved = program_files::read(dir_ / "line10_inloop.avg");
    EXPECT_NE(saved.find("$Rx.Center=5100,10000,250 m\n"), std::string::npos) << saved.substr(0, 2000);
    EXPECT_EQ(saved.find("$Rx.Center=5100,10,"), std::string::npos) << saved.substr(0, 2000);
}

// Kaspero's "&New": the control file places station 200 on the line.
TEST_F(StationRows, KasperoNewRefusesARowWithAThousandsSeparator) {
    run("kaspero", {"line10_inloop.avg"}, "dialog 101 exit 1090\nbox yes\ndialog 108 exit 1090\n");
    expect_row_named();
    const auto rows = program_files::table(dir_ / "line10_inloop.ivx");
    ASSERT_FALSE(rows.empty()) << records();
    int placed = 0;
    for (const auto& r : rows) {
        if (program_files::num(r, "Station") != 200.0) continue;
        ++placed;
        EXPECT_EQ(program_files::num(r, "East"), 5100.0);
        EXPECT_EQ(program_files::num(r, "North"), 10000.0);
        EXPECT_EQ(program_files::num(r, "Elevation"), 250.0);
    }
    EXPECT_GT(placed, 0);
}

}  // namespace
