// A receiver coil's area as the records give it, through the whole programs:
// Veltris' save of the line and Kaspero's new control file from it take a
// small coil's area as given, from the data file's records of any axis or
// from the survey information, and an area out of range is not taken, the
// warning saying which area stays. An AMIRA file that gives its coils' area
// by the plain RXAREA keyword alone is normalised with that area.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/programs/program_files.h"
#include "tests/programs/veltris_scratch.h"
#include "tests/programs/veltris_scripts.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

fs::path bin(const std::string& name) { return fs::path(TEM_BINARY_DIR) / "programs" / name; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class CoilArea : public ::testing::Test {
protected:
    // The example line in a folder of its own, its texts changed by `change`.
    fs::path line(const std::string& name, const std::function<void(std::string& avg, std::string& mde)>& change) {
        const fs::path d = dir_ / name;
        fs::create_directories(d);
        std::string avg = read(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.avg");
        std::string mde = read(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.mde");
        change(avg, mde);
        std::ofstream(d / "line10_inloop.avg", std::ios::binary) << avg;
        std::ofstream(d / "line10_inloop.mde", std::ios::binary) << mde;
        return d;
    }
    int run(const fs::path& d, const std::string& program, const std::string& script) {
        return program_files::run_scripted({bin(program).string(), "line10_inloop.avg"}, script, d, d / "run.kit",
                                           d / "rec.txt");
    }
    veltris_scripts::scratch_folder scratch_{"coil_area"};
    const fs::path& dir_ = scratch_.path();
};

// Where an area comes from, the area given, and the area the saved line and
// the control file must carry (the text Veltris writes).
struct source {
    const char* name;
    char axis;             // the data's component: Hx, Hy or Hz
    const char* avg_area;  // the .avg records' area of that axis; nullptr: none
    const char* mde_area;  // the .mde's "$Rx.Area"
    const char* written;   // "$Rx.Area<axis>=" + this in the saved line
    bool warned;           // a warning says the area is not taken
    const char* ivx = "";  // "RxArea=" + this in Kaspero's control file (z only)
};

TEST_F(CoilArea, ASmallCoilIsTakenAsGivenAndOneOutOfRangeIsNamedAndLeftOut) {
    const std::vector<source> cases{
        {"avg_x", 'X', "1e-3", "100", "1.0000E-03", false},
        {"avg_y", 'Y', "1e-3", "100", "1.0000E-03", false},
        {"avg_z", 'Z', "1e-3", "100", "1.0000E-03", false, "1.0000000E-3"},
        {"mde", 'Z', nullptr, "1e-3", "1.0000E-03", false, "1.0000000E-3"},
        {"avg_too_small", 'Z', "1e-9", "100", "100", true, "100"},
        {"mde_too_small", 'Z', nullptr, "1e-9", "1.0000E+04", true, "10000"},
        {"avg_too_large", 'Z', "5e10", "250", "250", true, "250"},
    };
    for (const source& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = line(c.name, [&c](std::string& avg, std::string& mde) {
            avg = replaced(avg, "$Rx.Cmp=Hz", std::string("$Rx.Cmp=H") + c.axis);
            avg = replaced(avg, "$Rx.AreaZ=100\n",
                           c.avg_area ? std::string("$Rx.Area") + c.axis + "=" + c.avg_area + "\n" : std::string());
            mde = replaced(mde, "$Rx.Area = 100", std::string("$Rx.Area = ") + c.mde_area);
        });
        const int rc = run(d, "veltris", "dialog 103 exit 1009\nidle\nmenu 40009\n" + veltris_scripts::kAvgOnlyThenExit);
        EXPECT_EQ(rc, 0) << read(d / "rec.txt");
        const std::string saved = read(d / "line10_inloop.avg");
        const std::string record = std::string("$Rx.Area") + c.axis + "=" + c.written + "\n";
        EXPECT_EQ(count_of(saved, record), 4) << record << saved.substr(0, 1200);
        const std::string err = read(d / "veltris.err");
        const bool warned = err.find(" is not taken: the area stays ") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << err;
        if (c.warned) {
            EXPECT_EQ(err.find("will be set"), std::string::npos) << err;
        }

        // Kaspero reads the same records through the same readers (its
        // soundings are of the z axis).
        if (c.axis != 'Z') continue;
        fs::copy_file(d / "line10_inloop.$.avg", d / "line10_inloop.avg", fs::copy_options::overwrite_existing);
        run(d, "kaspero", "dialog 101 exit 1090\ndialog 108 exit 1090\n");
        const std::string ivx = read(d / "line10_inloop.ivx");
        const std::string area = "RxArea=" + std::string(c.ivx) + "\n";
        EXPECT_NE(ivx.find(area), std::string::npos) << area << ivx.substr(0, 900);
    }
}

// Veltris's AMIRA file of the line names the z coil's area (RXAREAZ); the
// same file giving it as the plain RXAREA, which is the area of every coil,
// makes the same control file in Kaspero. Without a survey file beside it,
// the area comes from the keyword alone.
TEST_F(CoilArea, APlainRxAreaKeywordIsTheAreaOfEveryCoil) {
    const fs::path d = line("amira", [](std::string&, std::string&) {});
    ASSERT_EQ(run(d, "veltris",
                  "dialog 103 exit 1009\nidle\nmenu 40009\ndialog 104 1059=0 1103=0 1061=1 1050=0 exit 1009\nbox yes\n"
                  "idle\nmenu 40011\n"),
              0)
        << read(d / "rec.txt");
    const std::string tem = read(d / "line10_inloop.tem");
    ASSERT_EQ(count_of(tem, " RXAREAZ:1.000E+2 "), 1) << tem.substr(0, 400);
    std::vector<std::string> ivx;
    for (const auto& [name, keyword] : {std::pair{"per_axis", "RXAREAZ:"}, std::pair{"plain", "RXAREA:"}}) {
        const fs::path k = d / name;
        fs::create_directories(k);
        std::ofstream(k / "line10_inloop.tem", std::ios::binary) << replaced(tem, "RXAREAZ:", keyword);
        fs::copy_file(d / "line10_inloop.chn", k / "line10_inloop.chn");
        const int rc = program_files::run_scripted(
            {bin("kaspero").string(), "line10_inloop.tem"},
            "file-cancel\ndialog 101 exit 1090\nfile-cancel\ndialog 108 exit 1090\nmenu 40005\n", k, k / "run.kit",
            k / "rec.txt");
        EXPECT_EQ(rc, 0) << name << "\n" << read(k / "rec.txt");
        const std::string text = read(k / "line10_inloop.ivx");
        // The first window of station 100: 7920 uV/A over 100 m^2.
        EXPECT_NE(text.find("\n100,100,0,0,100,100,1.0000E-2,2.5002E-3,7.92000E+04,"), std::string::npos)
            << name << "\n" << text.substr(0, 1200);
        ivx.push_back(program_files::clockless(text.substr(text.find("&KASPERO"))));
    }
    EXPECT_EQ(ivx[0], ivx[1]);
}

}  // namespace
