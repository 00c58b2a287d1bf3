// Quola as its own process, headless with a script: open the bundled
// example model, check it, run it and write every output format; then the
// outputs are read back by the suite's readers, and the control file is
// inverted by Braxenol, whose model must recover the earth where the data
// resolve it.
#include <gtest/gtest.h>

#include "../common/common_test_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../metadata/md_test_support.h"
#include "tests/common/interrupted_set.h"
#include "tests/programs/program_files.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) { return common_test::read_all(p.string()); }
std::vector<std::string> lines_of(const fs::path& p) { return common_test::read_lines(p.string()); }

const std::string kName = "line10_fixedloop";

std::vector<std::string> split(const std::string& s, char c) {
    std::vector<std::string> out;
    std::string f;
    std::istringstream in(s);
    while (std::getline(in, f, c)) out.push_back(f);
    if (!s.empty() && s.back() == c) out.emplace_back();
    return out;
}

// A run that would not end is cut short by the size its output may reach
// (64 MB): it fills its standard error for ever otherwise.
int run(const fs::path& dir, const std::string& program, const std::string& args, const std::string& script) {
    std::ofstream(dir / "answers.script") << script;
    const std::string cmd = "ulimit -f 65536; cd '" + dir.string() + "' && env -u DISPLAY TEM_KIT_SCRIPT=answers.script " +
                            "TEM_KIT_RECORD=records.txt QT_QPA_PLATFORM=offscreen '" + std::string(TEM_BINARY_DIR) +
                            "/programs/" + program + "' " + args + " >stdout.txt 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every value of every window from the control file's data block: per
// station, the rows in order, each with its 16 fields.
std::map<double, std::vector<std::vector<double>>> ivx_rows(const fs::path& p) {
    std::map<double, std::vector<std::vector<double>>> out;
    bool data = false;
    for (const std::string& l : lines_of(p)) {
        if (l.find("Station,East") != std::string::npos) {
            data = true;
            continue;
        }
        if (!data) continue;
        std::vector<double> v;
        for (const std::string& f : split(l, ',')) v.push_back(std::strtod(f.c_str(), nullptr));
        out[v[0]].push_back(v);
    }
    return out;
}

class QuolaProgram : public md_test::MdTest {
protected:
    void SetUp() override {
        MdTest::SetUp();
        dir = fs::current_path();
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / (kName + ".in"), dir / (kName + ".in"));
    }
    fs::path dir;
};

TEST_F(QuolaProgram, OpenCheckRunAndWriteEveryFormat) {
    const std::string original = read(dir / (kName + ".in"));
    // The log area's polling while the files are written drops menu commands
    // queued behind the format dialog, as it drops a user's clicks meanwhile:
    // Exit waits behind an idle mark until Quola is back in its menu loop.
    const int status = run(dir, "quola", "",
                           "menu 40005\n"
                           "file " + (dir / (kName + ".in")).string() + "\n"
                           "menu 40009\n"
                           "dialog 101 exit 1041 1001=1 1002=1 1003=1 1004=1 1005=1\n"
                           "idle\n"
                           "menu 40003\n");
    EXPECT_EQ(status, 0);
    const std::string err = read(dir / "stderr.txt");
    EXPECT_EQ(err.find("no more input"), std::string::npos) << err;
    EXPECT_EQ(err.find("script error"), std::string::npos) << err;
    EXPECT_EQ(err.find("no answer"), std::string::npos) << err;
    const std::string records = read(dir / "records.txt");
    EXPECT_EQ(records.find("skipped"), std::string::npos) << records;
    EXPECT_EQ(records.find("box"), std::string::npos) << records;  // the model passed its checks
    EXPECT_EQ(read(dir / (kName + ".in")), original);                // nothing asked to save it

    const std::string log = read(dir / "quola.log");
    EXPECT_NE(log.find("Model parameters read from " + kName + ".in"), std::string::npos);
    EXPECT_NE(log.find("Results calculated for 3 Rx locations."), std::string::npos);
    EXPECT_NE(log.find("Data output complete."), std::string::npos);
    for (const char* f : {".avg", ".tem", ".chn", ".ivx", "T.csv", "Vx.csv", "Vy.csv", "Vz.csv", ".dat"})
        EXPECT_TRUE(fs::exists(dir / (kName + f))) << f;
    EXPECT_TRUE(fs::exists(dir / "1.TX"));

    // ---- the control file: the suite's reader takes every window
    const auto rows = ivx_rows(dir / (kName + ".ivx"));
    ASSERT_EQ(rows.size(), 3u);
    std::string sFile = (dir / (kName + ".ivx")).string();
    ivx_data::control_file cf;
    tmp_data::first_pass fp;
    avg_file::kept_file avg_kept;  // what the count keeps for the read
    ASSERT_EQ(ivx_data::ivx_read(cf, sFile, log_file::shown), 0);
    // The component columns are Quola's own: the shared layout has no place for them.
    EXPECT_EQ(cf.sReadLosses, std::vector<std::string>{"3 columns not kept: dBx/dt dBy/dt dBz/dt"});
    ASSERT_EQ(cf.NTrn, 3);
    for (int i = 0; i < 3; ++i) {
        const auto& r = cf.hTrn[static_cast<std::size_t>(i)];
        const auto& file = rows.at(r.DSRX);
        ASSERT_EQ(r.NTW, 20);
        for (int j = 0; j < 20; ++j) {
            const auto& v = file[static_cast<std::size_t>(j)];
            EXPECT_NEAR(r.FTWC[static_cast<std::size_t>(j)], v[6], 1e-6 * v[6]);
            // TEMobs is the magnitude of the three components.
            EXPECT_NEAR(v[8], std::sqrt(v[13] * v[13] + v[14] * v[14] + v[15] * v[15]), 1e-4 * v[8]);
        }
    }

    // ---- the averaged-data file through the data-file reader
    // A data-file reader's count and read passes over one of Quola's files,
    // and the soundings they give against the control file's rows: the reader
    // joins the three component blocks of a receiver into one sounding of
    // their magnitude, as the control file carries it; nV/(A m^2) from uV/A
    // over the 100 m^2 coil.
    const auto read_back = [&](auto count, auto read, const fs::path& file, double tol) {
        int32_t st = 0;
        mdp_data::mdp_initialize(st);
        tmp_data::tmp_initialize(fp);
        tmp_data::linelist_initialize(fp, st);
        cf.hTrn.clear();
        cf.MTrn = 0;
        cf.NTrn = 0;
        st = count(file.string());
        ASSERT_EQ(st, 0) << file;
        ASSERT_EQ(fp.NLineList, 1);
        ASSERT_EQ(ivx_data::ivx_allocate_htrn(cf, 16), 0);
        st = read(file.string(), fp.CLineList[0]);
        ASSERT_EQ(st, 0) << file;
        ASSERT_EQ(cf.NTrn, 3);
        for (int i = 0; i < cf.NTrn; ++i) {
            const auto& r = cf.hTrn[static_cast<std::size_t>(i)];
            const auto& rows_of = rows.at(r.DSRX);
            ASSERT_EQ(r.NTW, 20);
            for (int j = 0; j < 20; ++j) {
                const auto& v = rows_of[static_cast<std::size_t>(j)];
                EXPECT_EQ(r.INVWGT[static_cast<std::size_t>(j)], (std::array<int32_t, 3>{1, 1, 1}));
                const double expect = 1000.0 * v[8] / 100.0;
                EXPECT_NEAR(r.FNVOBS[static_cast<std::size_t>(j)], expect, tol * expect)
                    << file << " station " << r.DSRX << " window " << j;
                EXPECT_NEAR(r.FTWC[static_cast<std::size_t>(j)], v[6], 1e-3 * v[6]);
            }
        }
    };
    // Five digits in both files.
    read_back([&fp, &avg_kept](const std::string& f) { return avg_file::avg_count(fp, avg_kept, f, log_file::shown); },
              [&cf, &fp, &avg_kept](const std::string& f, std::string_view key) { return avg_file::avg_read(cf, fp, avg_kept, f, key, log_file::shown); },
              dir / (kName + ".avg"), 1e-4);

    // ---- AMIRA: rows of nV/(A m^2) in the layout's columns, times in the .chn
    const auto tem = lines_of(dir / (kName + ".tem"));
    ASSERT_EQ(tem.size(), 8u + 9u);
    const auto chn = lines_of(dir / (kName + ".chn"));
    ASSERT_EQ(chn.size(), 3u + 20u);
    for (std::size_t k = 8; k < tem.size(); ++k) {
        const std::string& row = tem[k];
        const double stn = std::stod(row.substr(19, 9));
        const int cmp = row[84] == 'X' ? 0 : (row[84] == 'Y' ? 1 : 2);
        EXPECT_EQ(std::stoi(row.substr(85, 4)), 20);
        const auto& file = rows.at(stn);
        for (std::size_t j = 0; j < 20; ++j) {
            const double got = std::stod(row.substr(99 + 11 * j, 11));
            const double expect = 1000.0 * file[j][13 + static_cast<std::size_t>(cmp)] / 100.0;
            EXPECT_NEAR(got, expect, 1e-3 * std::fabs(expect) + 1e-9) << row;
        }
    }
    for (std::size_t j = 0; j < 20; ++j) {
        const double centre = std::stod(chn[3 + j].substr(0, 15));
        const double width = std::stod(chn[3 + j].substr(15));
        EXPECT_NEAR(width, rows.begin()->second[j][7], 1e-3 * width);
        EXPECT_GT(centre, rows.begin()->second[j][6] * 0.999);  // arithmetic centre >= geometric
    }

    // ---- AMIRA through the data-file reader: the same windows and values
    amr_file::reset();
    read_back([&cf, &fp](const std::string& f) { return amr_file::amr_count(cf, fp, f, log_file::shown); },
              [&cf, &fp](const std::string& f, std::string_view key) { return amr_file::amr_read(cf, fp, f, key, log_file::shown); },
              dir / (kName + ".tem"), 1e-3);

    // ---- CSV and TecPlot hold the computed values
    const auto vz = lines_of(dir / (kName + "Vz.csv"));
    ASSERT_EQ(vz.size(), 22u);
    EXPECT_EQ(vz[0], "\"Time\",\"S4950\",\"S5000\",\"S5050\",");
    for (std::size_t j = 0; j < 20; ++j) {
        const auto f = split(vz[2 + j], ',');
        for (std::size_t i = 0; i < 3; ++i) {
            const double expect = std::next(rows.begin(), static_cast<long>(i))->second[j][15];
            EXPECT_NEAR(std::stod(f[1 + i]), expect, 1e-4 * std::fabs(expect));
        }
    }
    const auto dat = lines_of(dir / (kName + ".dat"));
    ASSERT_EQ(dat.size(), 2u + 20u * 5u);
    for (std::size_t j = 0; j < 20; ++j)
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string& p = dat[2 + 5 * j + 2 + i];
            const auto& v = std::next(rows.begin(), static_cast<long>(i))->second[j];
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(std::stod(p.substr(40 + 11 * c, 11)), v[13 + c], 1e-3 * std::fabs(v[13 + c]) + 1e-9);
        }
}

// A description line too long for the model file, typed in a run whose
// script then runs dry: the editor, refused, comes back with the text it was
// answered with, and the kit closes it (the edit given up) instead of
// answering it so for ever; the run ends early, the model file as it was.
TEST_F(QuolaProgram, AnEditorRefusalLeftUnansweredEndsTheRun) {
    const std::string original = read(dir / (kName + ".in"));
    const int status = run(dir, "quola", "",
                           "menu 40005\n"
                           "file " + (dir / (kName + ".in")).string() + "\n"
                           "idle\n"
                           "menu 40004\n"
                           "dialog 109 exit 1041 102:1012=" + std::string(130, 'x') + "\n");
    EXPECT_EQ(status, 2);
    const std::string err = read(dir / "stderr.txt");
    EXPECT_NE(err.find("no answer to dialog 109 \"Edit Model Parameters\"\n    it came back as it was answered; it "
                       "was closed (button 1042)"),
              std::string::npos)
        << err.substr(0, 2000);
    EXPECT_NE(err.find("no more input"), std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(read(dir / (kName + ".in")), original);
}

// A run killed while it put its outputs in place leaves old and new mixed,
// with their list beside them. The next run in that folder finishes them
// once it opens the model, also while the killed run is not yet reaped by
// whatever started it (a zombie: a next run started at once meets it so).
TEST_F(QuolaProgram, OpeningTheModelFinishesTheOutputsAKilledRunLeftMixed) {
    for (const char* f : {".avg", ".ivx", ".dat"}) std::ofstream(dir / (kName + f)) << "an earlier " << f << "\n";
    const pid_t killed = common_test::paused_set({{(dir / (kName + ".avg")).string(), "new .avg\n"},
                                                  {(dir / (kName + ".ivx")).string(), "new .ivx\n"},
                                                  {(dir / (kName + ".dat")).string(), "new .dat\n"}},
                                                 0);
    ASSERT_GT(killed, 0);
    common_test::kill_unreaped(killed);
    EXPECT_EQ(read(dir / (kName + ".ivx")), "an earlier .ivx\n");
    const int status = run(dir, "quola", "", "menu 40005\nfile " + (dir / (kName + ".in")).string() + "\nidle\nmenu 40003\n");
    common_test::reap(killed);
    EXPECT_EQ(status, 0);
    EXPECT_NE(read(dir / "stderr.txt").find("Finished replacing " + kName + ".ivx, " + kName + ".dat"),
              std::string::npos)
        << read(dir / "stderr.txt");
    for (const char* f : {".avg", ".ivx", ".dat"}) EXPECT_EQ(read(dir / (kName + f)), std::string("new ") + f + "\n");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path().filename() << " was left";
}

TEST_F(QuolaProgram, BraxenolRecoversTheModelFromTheControlFile) {
    ASSERT_EQ(run(dir, "quola", "",
                  "menu 40005\nfile " + (dir / (kName + ".in")).string() +
                      "\nmenu 40009\ndialog 101 exit 1041 1001=0 1002=1 1003=0 1004=0 1005=0\n"),
              2);
    ASSERT_TRUE(fs::exists(dir / (kName + ".ivx")));
    ASSERT_EQ(run(dir, "braxenol", kName + ".ivx", ""), 0) << read(dir / "stderr.txt");
    // The smooth model under each station: the 100 ohm-m cover down to 80 m
    // and the 10 ohm-m conductor from 80 to 200 m are what the data resolve.
    std::map<double, std::vector<std::pair<double, double>>> model;  // station -> (depth, resistivity)
    for (const std::string& l : lines_of(dir / (kName + ".m1d"))) {
        const auto f = split(l, ',');
        if (f.size() < 7 || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
        model[std::stod(f[0])].emplace_back(-std::stod(f[5]), std::stod(f[6]));
    }
    ASSERT_EQ(model.size(), 3u);
    for (const auto& [stn, layers] : model) {
        SCOPED_TRACE(stn);
        double cover = 0, ncover = 0, low = 1e9;
        for (const auto& [z, r] : layers) {
            if (z >= 10 && z <= 60) cover += std::log(r), ++ncover;
            if (z >= 80 && z <= 200) low = std::min(low, r);
        }
        ASSERT_GT(ncover, 0);
        EXPECT_NEAR(std::exp(cover / ncover), 100.0, 30.0);
        EXPECT_NEAR(low, 10.0, 3.0);
    }
}

// A layer count that does not fit the layers listed: 0 (it computed a
// half-space without a word) is refused as a count outside 1..32 is; fewer
// than the file lists is read with a warning saying how many are used.
TEST_F(QuolaProgram, LayerCountsAgainstTheLayersListed) {
    const std::string model = read(dir / (kName + ".in"));
    const struct {
        const char* nlayer;
        const char* box;
        bool written;
    } cases[] = {
        {"NLayer=0", "ERROR: NLayer must be between 1 and  32 not   0", false},
        {"NLayer=33", "ERROR: NLayer must be between 1 and  32 not  33", false},
        {"NLayer=1", "WARNING: NLayer =   1, but   4 layer resistivities are listed in layers.in;", true},
        {"NLayer=4", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nlayer);
        std::string text = model;
        text.replace(text.find("NLayer=4"), 8, c.nlayer);
        std::ofstream(dir / "layers.in") << text;
        fs::remove(dir / "layers.avg");
        fs::remove(dir / "records.txt");
        run(dir, "quola", "",
            "menu 40005\nfile " + (dir / "layers.in").string() +
                "\nmenu 40009\ndialog 101 exit 1041 1001=1 1002=0 1003=0 1004=0 1005=0\nidle\nmenu 40003\n");
        const std::string records = read(dir / "records.txt");
        if (*c.box) {
            EXPECT_NE(records.find(c.box), std::string::npos) << records;
        } else {
            EXPECT_EQ(records.find("box"), std::string::npos) << records;
        }
        EXPECT_EQ(fs::exists(dir / "layers.avg"), c.written);
    }
}

// A model saved as it was read, or after an edit, keeps the digits its
// values hold, typed or read (a save cut them to four, 123.4567 ohm-m to
// 123.5), keeps the notes after its group, and the file it replaces is kept
// first as NAME.$.in.
TEST_F(QuolaProgram, ASavedModelKeepsItsDigitsItsNotesAndItsFirstVersion) {
    std::string model = read(dir / (kName + ".in"));
    model.replace(model.find("LayerRES(1)=100.0,LayerTHK(1)=80.00"), 35, "LayerRES(1)=123.4567,LayerTHK(1)=80.125");
    model += "Notes: the conductor is the one the borehole met at 80 m.\n";
    const struct {
        const char* name;
        const char* ramp;    // in the file read
        const char* script;  // after the model is opened
    } cases[] = {
        {"nothing changed", "TxRamp=20.125", "menu 40001\nmenu 40007\nidle\nmenu 40003\n"},
        {"the ramp typed in the editor, the rest untouched", "TxRamp=50.00",
         "menu 40004\ndialog 109 exit 1041 106:1034=20.125\nmenu 40001\nmenu 40007\nbox no\nidle\nmenu 40003\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = model;
        text.replace(text.find("TxRamp=20.00"), 12, c.ramp);
        fs::remove(dir / "digits.$.in");
        std::ofstream(dir / "digits.in", std::ios::binary) << text;
        const int status = run(dir, "quola", "", "menu 40005\nfile " + (dir / "digits.in").string() + "\n" + c.script);
        EXPECT_EQ(status, 0) << read(dir / "stderr.txt");
        const std::string saved = read(dir / "digits.in");
        for (const char* want : {"\nLayerRES(1)=123.4567,LayerTHK(1)=80.125,LayerMUR(1)=1.000\n",
                                 "\nTxRamp=20.125,TxFreq=25.00\n",
                                 "\n/\nNotes: the conductor is the one the borehole met at 80 m.\n"})
            EXPECT_NE(saved.find(want), std::string::npos) << want << "\n" << saved;
        EXPECT_EQ(read(dir / "digits.$.in"), text);
        EXPECT_NE(read(dir / "quola.log").find("The first version of digits.in is kept as digits.$.in"),
                  std::string::npos);
    }
}

// Under an address-space limit (ulimit -v) the helpers of a run cannot all
// start (their stacks) or the memory runs out: Quola computes with the
// threads it has, or ends with status 1 and a message, never by abort() (it
// did, from a thread it could not start); the results of an earlier run
// stay as they were unless a new one replaced them whole. Limits from what
// the program needs to start (its libraries) to 64 MB more.
TEST_F(QuolaProgram, RunningOutOfMemoryOrThreadsEndsTheRunCleanly) {
    const int base = program_files::base_limit("quola", {}, dir, "menu 40003\n");
    ASSERT_GT(base, 0);
    const std::string earlier = "\\ results of an earlier run\n";
    const std::string script = "menu 40005\nfile " + (dir / (kName + ".in")).string() +
                               "\nmenu 40009\ndialog 101 exit 1041 1001=1 1002=0 1003=0 1004=0 1005=0\nidle\nmenu 40003\n";
    for (int mb = base; mb <= base + 64; mb += 8) {
        SCOPED_TRACE(mb);
        std::ofstream(dir / (kName + ".avg")) << earlier;
        const int code = program_files::run_limited(mb, "quola", {}, dir, script);
        const std::string err = read(dir / "stderr.txt");
        const std::string avg = read(dir / (kName + ".avg"));
        ASSERT_NE(code, -1) << "ended by a signal: " << err;
        if (code == 0) {
            EXPECT_NE(avg.find("$Survey.Array=FXL"), std::string::npos);
            continue;
        }
        EXPECT_EQ(code, 1) << err;
        EXPECT_NE(err.find("quola: the run ends here; files it had not finished are left as they were."), std::string::npos)
            << err;
        EXPECT_EQ(avg, earlier);
    }
}

}  // namespace
