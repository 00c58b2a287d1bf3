// Braxenol run as its own process on the headless kit over the bundled
// example (examples/README.md): the steps in its log, the fit, the models
// against the true earth, the result files, a second run that starts from
// the model file, and runs that end early leaving their inputs alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kExamples{"line10_inloop", "line10_fixedloop"};

using program_files::kTruth;
using program_files::lines_of;
using program_files::num;
using program_files::read;
using program_files::row;
using program_files::split;
using program_files::table;

int run(const std::vector<std::string>& args, const std::string& script = {}, const fs::path& records = {}) {
    std::vector<std::string> argv = {std::string(TEM_BINARY_DIR) + "/programs/braxenol"};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path sfile = fs::temp_directory_path() / ("braxenol_script_" + std::to_string(::getpid()));
    if (!script.empty()) {
        std::ofstream(sfile) << script;
        setenv("TEM_KIT_SCRIPT", sfile.c_str(), 1);
    } else {
        unsetenv("TEM_KIT_SCRIPT");
    }
    if (!records.empty()) setenv("TEM_KIT_RECORD", records.c_str(), 1);
    kit::IOsCommand(argv, kit::cmd_wait);
    unsetenv("TEM_KIT_SCRIPT");
    unsetenv("TEM_KIT_RECORD");
    fs::remove(sfile);
    return kit::last_command_status();
}

class BraxenolExample : public ::testing::Test {
protected:
    // One run over each example file, shared by the tests that read its
    // results. Test processes each start afresh, so the run is kept in the
    // build folder and made again only when the program or the example is
    // newer than it.
    static void SetUpTestSuite() {
        dir_ = fs::path(TEM_BINARY_DIR) / "braxenol_example_run";
        // Test processes running side by side wait for the one making the run.
        const std::string lock = (fs::path(TEM_BINARY_DIR) / "braxenol_example_run.lock").string();
        const int fd = ::open(lock.c_str(), O_CREAT | O_RDWR, 0644);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        if (!fresh()) {
            std::string tmpl = (fs::path(TEM_BINARY_DIR) / "braxenol_example_run.XXXXXX").string();
            const fs::path work = mkdtemp(tmpl.data());
            std::ofstream status(work / "status.txt");
            for (const auto& name : kExamples) {
                fs::copy_file(example(name), work / (name + ".ivx"));
                status << name << ' ' << run({(work / (name + ".ivx")).string()}) << '\n';
            }
            status.close();
            std::error_code ec;
            if (fs::exists(dir_) && !fresh()) fs::remove_all(dir_, ec);
            fs::rename(work, dir_, ec);
            if (ec) fs::remove_all(work, ec);
        }
        if (fd >= 0) ::close(fd);  // and with it the lock
        std::ifstream in(dir_ / "status.txt");
        std::string name;
        for (int s = 0; in >> name >> s;) status_[name] = s;
    }
    static bool fresh() {
        std::error_code ec;
        const auto made = fs::last_write_time(dir_ / "status.txt", ec);
        if (ec) return false;
        for (const auto& p : {fs::path(TEM_BINARY_DIR) / "programs" / "braxenol", example(kExamples[0]),
                              example(kExamples[1])})
            if (fs::last_write_time(p, ec) > made || ec) return false;
        return true;
    }
    static fs::path out(const std::string& name, const std::string& ext) { return dir_ / (name + ext); }
    static fs::path example(const std::string& name) {
        return fs::path(TEM_SOURCE_DIR) / "examples" / (name + ".ivx");
    }

    // A scratch folder with a copy of the example's input and, on request,
    // of the model file the shared run wrote.
    fs::path scratch(const std::string& name, bool with_model) {
        std::string tmpl = (fs::temp_directory_path() / "braxenol_rerun.XXXXXX").string();
        fs::path d = mkdtemp(tmpl.data());
        fs::copy_file(example(name), d / (name + ".ivx"));
        if (with_model) fs::copy_file(out(name, ".m1d"), d / (name + ".m1d"));
        scratch_.push_back(d);
        return d;
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& d : scratch_) fs::remove_all(d, ec);
    }

    static inline fs::path dir_;
    static inline std::map<std::string, int> status_;
    std::vector<fs::path> scratch_;
};

TEST_F(BraxenolExample, LogFollowsTheStepsOfEverySounding) {
    for (const auto& name : kExamples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(status_[name], 0);
        const auto log = lines_of(out(name, ".log"));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "braxenol v4.00j updated 17/December/2026");

        // Per sounding: station, starting model, background inversion with
        // its iterations, final inversion with its iterations.
        int soundings = 0;
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind("Inverting data from station ", 0) != 0) continue;
            ++soundings;
            const std::vector<std::string> expected{"Computing starting model",
                                                    "Inverting with 4*dzWeight to get good background model",
                                                    "Iteration:", "Inverting with 1*dzWeight", "Iteration:"};
            size_t e = 0;
            for (size_t k = i + 1; k < log.size() && e < expected.size(); ++k) {
                if (log[k].rfind("Inverting data from station ", 0) == 0) break;
                if (log[k].rfind(expected[e], 0) == 0) ++e;
            }
            EXPECT_EQ(e, expected.size()) << "the sounding at log line " << i + 1 << " lacks: "
                                          << (e < expected.size() ? expected[e] : "");
        }
        EXPECT_EQ(soundings, 3);
        ASSERT_GE(log.size(), 2u);
        const std::string stored = "Model response stored in file ";
        EXPECT_EQ(log[log.size() - 2].rfind(stored, 0), 0u);
        EXPECT_EQ(fs::path(log[log.size() - 2].substr(stored.size())).filename(), name + ".obs");
        EXPECT_EQ(log.back().rfind("Elapsed CPU time is", 0), 0u);
        EXPECT_FALSE(fs::exists(out(name, ".err")));
        EXPECT_EQ(read(out(name, ".png")).substr(1, 3), "PNG");
    }
}

TEST_F(BraxenolExample, FinalFitIsNearTheNoiseLevel) {
    // The noise is 3 % of each value: a fit at the noise level leaves
    // relative differences of about 0.03 (root mean square).
    for (const auto& name : kExamples) {
        std::map<std::string, std::vector<double>> diffs;
        for (const auto& r : table(out(name, ".obs"))) {
            if (num(r, "TEMerr") >= 1000) continue;
            diffs[r.at("Station")].push_back((num(r, "TEMcalc") - num(r, "TEMobs")) / num(r, "TEMobs"));
        }
        ASSERT_EQ(diffs.size(), 3u) << name;
        for (const auto& [station, d] : diffs) {
            double s = 0;
            for (double v : d) s += v * v;
            const double rms = std::sqrt(s / static_cast<double>(d.size())) / 0.03;
            EXPECT_GT(rms, 0.5) << name << " station " << station;
            EXPECT_LT(rms, 2.0) << name << " station " << station;
        }
    }
}

TEST_F(BraxenolExample, ModelsRecoverTheTrueEarthWhereTheDataResolveIt) {
    // A layer counts as resolved when its sensitivity is at least 50 and it
    // lies inside one true layer, not next to a layer that straddles an
    // interface (a smooth model cannot follow a step; it spreads it over the
    // layers on both sides). Each such layer must match the true resistivity
    // within two of its reported errors.
    auto true_res = [](double z) {
        for (const auto& l : kTruth)
            if (z >= l.top && z < l.bottom) return l.res;
        return 0.0;
    };
    for (const auto& name : kExamples) {
        std::map<std::string, std::vector<row>> models;
        for (const auto& r : table(out(name, ".m1d"))) models[r.at("Station")].push_back(r);
        ASSERT_EQ(models.size(), 3u) << name;
        for (auto& [station, rows] : models) {
            SCOPED_TRACE(name + " station " + station);
            // The first row stands at the surface; the mid-depths below it
            // give the thicknesses layer by layer.
            const double surface = num(rows[0], "Zinv");
            struct fitted {
                double top, bottom, res, err, sns;
                bool straddles;
            };
            std::vector<fitted> layers;
            double top = 0;
            for (size_t i = 1; i < rows.size(); ++i) {
                const double mid = surface - num(rows[i], "Zinv");
                const double bottom = 2 * mid - top;
                layers.push_back({top, bottom, num(rows[i], "ResInv"), num(rows[i], "Rerr"), num(rows[i], "Rsns"),
                                  true_res(top + 1e-3) != true_res(bottom - 1e-3)});
                top = bottom;
            }
            int checked = 0, in_conductor = 0;
            for (size_t i = 0; i < layers.size(); ++i) {
                const auto& l = layers[i];
                const bool near_step = l.straddles || (i > 0 && layers[i - 1].straddles) ||
                                       (i + 1 < layers.size() && layers[i + 1].straddles);
                if (l.sns < 50 || near_step) continue;
                const double truth = true_res(0.5 * (l.top + l.bottom));
                EXPECT_LE(std::abs(std::log(l.res / truth)), 2 * std::log(1 + l.err / 100))
                    << "layer " << i + 1 << " from " << l.top << " to " << l.bottom << " m: " << l.res << " +- "
                    << l.err << " %, true " << truth;
                ++checked;
                in_conductor += truth == 10;
            }
            EXPECT_GE(checked, 2);
            EXPECT_GE(in_conductor, 1);
        }
    }
}

TEST_F(BraxenolExample, DataResidualIsTheRootMeanSquareOfTheWeightedTransformedRows) {
    // The log's last "Data Residual" of each sounding, against the rows of
    // its .obs file: each kept window contributes
    // (asinh(1e12 calc) - asinh(1e12 obs)) / ln(1 + err/50), values in
    // V/(A m2). The error enters as ln(1 + err/50), about twice err/100, so
    // the figure is about half the root mean square of (obs - calc)/error:
    // 0.515 of it for errors of 3 %.
    for (const auto& name : kExamples) {
        std::map<std::string, double> logged;
        std::string station;
        for (const auto& line : lines_of(out(name, ".log"))) {
            const std::string from = "Inverting data from station ", res = "Data Residual: ";
            if (line.rfind(from, 0) == 0) station = line.substr(from.size());
            if (const size_t at = line.find(res); at != std::string::npos && line.rfind("Iteration:", 0) == 0)
                logged[station] = std::stod(line.substr(at + res.size()));
        }
        std::map<std::string, std::vector<std::pair<double, double>>> sums;  // (Part's row, error-scaled difference)
        for (const auto& r : table(out(name, ".obs"))) {
            if (num(r, "TEMerr") >= 1000) continue;
            const double obs = num(r, "TEMobs") * 1e-9, calc = num(r, "TEMcalc") * 1e-9, err = num(r, "TEMerr");
            sums[r.at("Station")].emplace_back((std::asinh(1e12 * calc) - std::asinh(1e12 * obs)) / std::log(1 + err / 50),
                                               (obs - calc) / (obs * err / 100));
        }
        ASSERT_EQ(sums.size(), 3u) << name;
        for (const auto& [st, rows] : sums) {
            SCOPED_TRACE(name + " station " + st);
            double part = 0, scaled = 0;
            for (const auto& [a, b] : rows) {
                part += a * a;
                scaled += b * b;
            }
            part = std::sqrt(part / static_cast<double>(rows.size()));
            scaled = std::sqrt(scaled / static_cast<double>(rows.size()));
            ASSERT_TRUE(logged.count(st));
            // The log shows the last evaluation of the minimisation, which
            // may be a trial step next to the model kept.
            EXPECT_NEAR(logged[st], part, 0.02 * part);
            EXPECT_NEAR(part / scaled, 0.515, 0.01);
        }
    }
}

// Pixels of a picture that are not the white background.
int marked(const QImage& img, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = std::max(0, y1); y <= std::min(img.height() - 1, y2); ++y)
        for (int x = std::max(0, x1); x <= std::min(img.width() - 1, x2); ++x)
            n += (img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
}

TEST_F(BraxenolExample, TextOfTheProgressPlotStaysOnThePageAndBeforeThePanelFrames) {
    for (const auto& name : kExamples) {
        SCOPED_TRACE(name);
        const QImage img(QString::fromStdString(out(name, ".png").string()));
        ASSERT_FALSE(img.isNull());
        const int w = img.width(), h = img.height();
        // The page's border lies on its outermost pixels; no text reaches
        // the two pixels inside it.
        EXPECT_EQ(marked(img, 1, 1, w - 2, 2), 0) << "top";
        EXPECT_EQ(marked(img, 1, h - 3, w - 2, h - 2), 0) << "bottom";
        EXPECT_EQ(marked(img, 1, 1, 2, h - 2), 0) << "left";
        EXPECT_EQ(marked(img, w - 3, 1, w - 2, h - 2), 0) << "right";
        // Nothing drawn inside a panel (a text or a curve) runs past its
        // right frame: nothing lies just beyond the frame along its top
        // rows. Panels: page x 1.5..11 and 14..23.5 of 24, y from 15 of 18
        // down (the job, station and misfits stand above them).
        const int top = static_cast<int>((1 - 15.0 / 18) * h);
        for (double right : {11.0 / 24, 23.5 / 24}) {
            // The frame's column: the one near there that is dark all along the rows.
            int frame = -1;
            for (int x = static_cast<int>(right * w) - 3; x <= static_cast<int>(right * w) + 3; ++x)
                if (marked(img, x, top + 1, x, top + h / 6) == h / 6) frame = x;
            ASSERT_GE(frame, 0) << right;
            // (The ticks on the frame may reach one pixel past it.)
            EXPECT_EQ(marked(img, frame + 2, top + 1, frame + 4, top + h / 6), 0) << "beyond the frame at " << frame;
        }
    }
}

TEST_F(BraxenolExample, ResistorBelowTheConductorAndTheLayerBeneathAreNotResolved) {
    // As examples/README.md says: within the 100 ohm-m layer from 200 to
    // 400 m the models stay well below 100 ohm-m and the data see little of
    // them; the layers the data see end above the fourth layer, below 400 m
    // (the model's layers beneath are marked Seen 0, their sensitivity
    // under 1).
    for (const auto& name : kExamples) {
        std::map<std::string, std::vector<row>> models;
        for (const auto& r : table(out(name, ".m1d"))) models[r.at("Station")].push_back(r);
        ASSERT_EQ(models.size(), 3u) << name;
        for (const auto& [station, rows] : models) {
            SCOPED_TRACE(name + " station " + station);
            const double surface = num(rows[0], "Zinv");
            int inside = 0;
            for (size_t i = 1; i < rows.size(); ++i) {
                const double mid = surface - num(rows[i], "Zinv");
                if (rows[i].at("Seen") == "0") {
                    EXPECT_LT(num(rows[i], "Rsns"), 1.0) << "at " << mid << " m";
                    continue;
                }
                EXPECT_LT(mid, 400.0);
                if (mid < 220 || mid > 380) continue;
                ++inside;
                EXPECT_LT(num(rows[i], "ResInv"), 70.0) << "at " << mid << " m";
                EXPECT_LT(num(rows[i], "Rsns"), 50.0) << "at " << mid << " m";
            }
            EXPECT_GE(inside, 1);
        }
    }
}

TEST_F(BraxenolExample, ResultFilesHoldObservedAndCalculatedValues) {
    for (const auto& name : kExamples) {
        SCOPED_TRACE(name);
        const auto input = table(example(name));
        const auto control = table(out(name, ".ivx"));
        const auto obs = table(out(name, ".obs"));
        ASSERT_EQ(input.size(), 60u);
        ASSERT_EQ(control.size(), input.size());
        ASSERT_EQ(obs.size(), input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            EXPECT_DOUBLE_EQ(num(obs[i], "TEMobs"), num(input[i], "TEMobs"));
            EXPECT_DOUBLE_EQ(num(control[i], "TEMobs"), num(input[i], "TEMobs"));
            EXPECT_EQ(obs[i].at("TEMerr"), input[i].at("TEMerr"));
            EXPECT_EQ(control[i].at("TEMerr"), input[i].at("TEMerr"));
            if (num(input[i], "TEMerr") >= 1000) {
                // A skipped window stays skipped and gets no calculated value.
                EXPECT_EQ(obs[i].at("TEMcalc"), "");
                EXPECT_EQ(control[i].at("TEMcalc"), "");
            } else {
                EXPECT_GT(num(obs[i], "TEMcalc"), 0.0);
                EXPECT_EQ(obs[i].at("TEMcalc"), control[i].at("TEMcalc"));
            }
        }
    }
    // The one skipped window of the example.
    const auto obs = table(out("line10_inloop", ".obs"));
    ASSERT_GT(obs.size(), 26u);
    EXPECT_EQ(obs[26].at("Station"), "200");
    EXPECT_EQ(obs[26].at("TEMerr"), "1003");
}

TEST_F(BraxenolExample, OneWorkerWritesWhatEveryCoreWrote) {
    // The shared run inverts its soundings side by side on the CPUs there
    // are; one worker inverts them one after another. The files differ in
    // their clock times, the CPU time and the folder they lie in only.
    const auto timeless = [](const fs::path& p) {
        std::string out;
        for (const auto& l : lines_of(p))
            if (l.find("Time:") == std::string::npos && l.rfind("Elapsed CPU time", 0) != 0)
                out += l.substr(l.find_last_of('/') + 1) + "\n";
        return out;
    };
    for (const auto& name : kExamples) {
        SCOPED_TRACE(name);
        const fs::path d = scratch(name, false);
        setenv("TEM_WORKERS", "1", 1);
        EXPECT_EQ(run({(d / (name + ".ivx")).string()}), 0);
        unsetenv("TEM_WORKERS");
        for (const char* ext : {".ivx", ".m1d", ".obs", ".log"})
            EXPECT_EQ(timeless(d / (name + ext)), timeless(out(name, ext))) << ext;
        EXPECT_TRUE(read(d / (name + ".png")) == read(out(name, ".png")));
        EXPECT_FALSE(fs::exists(d / (name + ".err")));
    }
}

TEST_F(BraxenolExample, TheModelFileHoldsTheModelWhoseResponseIsWritten) {
    // The model file of the shared run, read back as the starting model with
    // no iteration: the one evaluation of each sounding gives the response
    // the shared run wrote, within 0.1 %. The layers below the deepest one
    // the data see are in the file too, marked Seen 0.
    for (const auto& name : kExamples) {
        SCOPED_TRACE(name);
        int below = 0;
        for (const auto& r : table(out(name, ".m1d"))) below += r.at("Seen") == "0";
        EXPECT_GT(below, 0);
        const fs::path d = scratch(name, true);
        std::string ivx = read(d / (name + ".ivx"));
        const auto at = ivx.find("Niteration=8");
        ASSERT_NE(at, std::string::npos);
        ivx.replace(at, 12, "Niteration=0");
        std::ofstream(d / (name + ".ivx"), std::ios::binary) << ivx;
        EXPECT_EQ(run({(d / (name + ".ivx")).string()}, "button 1003 101\n"), 0);
        const auto before = table(out(name, ".obs"));
        const auto again = table(d / (name + ".obs"));
        ASSERT_EQ(again.size(), before.size());
        int compared = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i].at("TEMcalc").empty()) continue;
            const double a = num(again[i], "TEMcalc"), b = num(before[i], "TEMcalc");
            EXPECT_LE(std::abs(a - b), 1.0e-3 * std::abs(b))
                << "station " << before[i].at("Station") << " at " << before[i].at("TWcenter") << " ms";
            ++compared;
        }
        EXPECT_GE(compared, 59);
    }
}

TEST_F(BraxenolExample, SecondRunStartsFromTheModelFileWhenTheUserSaysYes) {
    const std::string name = "line10_inloop";
    // The answer file beside the example (examples/README.md), and the same
    // answer as a button press; a key press ahead of it is taken while the
    // control file is read (the log area is cleared then).
    const std::vector<std::string> scripts{read(fs::path(TEM_SOURCE_DIR) / "examples" / "use-model-file.script"),
                                           "button 1003 101\n", "key y\nbutton 1003 101\n"};
    for (const auto& script : scripts) {
        SCOPED_TRACE(script);
        const fs::path d = scratch(name, true);
        const fs::path records = d / "records.txt";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run({(d / (name + ".ivx")).string()}, script, records), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("braxenol:"), std::string::npos) << err;  // nothing went unanswered
        const std::string log = read(d / (name + ".log"));
        EXPECT_NE(log.find("Reading layered-model parameters from"), std::string::npos);
        EXPECT_EQ(log.find("Computing starting model"), std::string::npos);
        EXPECT_EQ(log.find("4*dzWeight"), std::string::npos);
        EXPECT_NE(log.find("Inverting with 1*dzWeight"), std::string::npos);
        EXPECT_NE(read(records).find(name + ".m1d already exists."), std::string::npos);
    }
}

TEST_F(BraxenolExample, ScriptLineThatMatchesNothingIsAnErrorNamingIt) {
    const std::string name = "line10_inloop";
    const fs::path d = scratch(name, true);
    ::testing::internal::CaptureStderr();
    // Dialog 102 is never shown: the question goes unanswered to its timer.
    EXPECT_EQ(run({(d / (name + ".ivx")).string()}, "dialog 102 exit 1003\n"), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("braxenol: kit script error: "), std::string::npos) << err;
    EXPECT_NE(err.find(" line 1 (dialog 102 exit 1003): "), std::string::npos) << err;
    EXPECT_NE(err.find("no answer to dialog 101 \"" + name + ".m1d already exists.\""), std::string::npos) << err;
    EXPECT_NE(err.find("Use " + name + ".m1d for starting model?"), std::string::npos) << err;
}

TEST_F(BraxenolExample, WithoutAnAnswerTheModelFileIsNotUsed) {
    const std::string name = "line10_inloop";
    const fs::path d = scratch(name, true);
    // The new file may hold the same text as the old one within a second (the
    // origin line's time is its only difference), so "written anew" is told by
    // the file itself: a rewrite renames a new file over the old one.
    struct stat st_before {};
    ASSERT_EQ(::stat((d / (name + ".m1d")).c_str(), &st_before), 0);
    // Nobody answers: the question's timer goes on as "No" (the headless kit
    // lets time run on to it at once); the declined file is written anew.
    EXPECT_EQ(run({(d / (name + ".ivx")).string()}), 0);
    const std::string log = read(d / (name + ".log"));
    EXPECT_EQ(log.find("Reading layered-model parameters from"), std::string::npos);
    EXPECT_NE(log.find("Computing starting model"), std::string::npos);
    struct stat st_after {};
    ASSERT_EQ(::stat((d / (name + ".m1d")).c_str(), &st_after), 0);
    EXPECT_NE(st_after.st_ino, st_before.st_ino);
}

TEST_F(BraxenolExample, RunsEndingEarlyLeaveTheirInputsAsTheyWere) {
    struct Case {
        const char* what;
        bool with_model;
        std::string script;
        bool inverting;  // ended while inverting
    };
    // Key presses are taken one each time the log area is cleared (reading
    // the control file, starting a sounding); the progress plot takes every
    // message waiting, a close request among them ends the run.
    const std::vector<Case> cases{
        {"close request while inverting", false, "key a\nkey b\nclose\n", true},
        {"File > Exit while inverting", false, "key a\nkey b\nmenu 40002\n", true},
        {"close request after No", true, "key a\nbutton 1002 101\nkey b\nclose\n", true},
        {"Cancel at the model-file question", true, "key a\nbutton 1004 101\n", false},
    };
    const std::string name = "line10_inloop";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = scratch(name, c.with_model);
        const std::string ivx = read(d / (name + ".ivx"));
        const std::string m1d = c.with_model ? read(d / (name + ".m1d")) : "";
        EXPECT_EQ(run({(d / (name + ".ivx")).string()}, c.script), 1);
        EXPECT_EQ(read(d / (name + ".ivx")), ivx);
        EXPECT_EQ(fs::exists(d / (name + ".m1d")), c.with_model);
        if (c.with_model) {
            EXPECT_EQ(read(d / (name + ".m1d")), m1d);
        }
        EXPECT_FALSE(fs::exists(d / (name + ".obs")));
        const std::string log = read(d / (name + ".log"));
        EXPECT_EQ(log.find("Iteration:") != std::string::npos, c.inverting);
        EXPECT_EQ(log.find("Model response stored"), std::string::npos);
    }
}

TEST_F(BraxenolExample, ControlFileFromTheSelectorOrNone) {
    const fs::path d = scratch("line10_inloop", false);
    EXPECT_EQ(run({}, "file-cancel\n"), 1);
    EXPECT_EQ(run({(d / "absent").string()}, "file-cancel\n"), 1);
    EXPECT_FALSE(fs::exists(d / "absent.log"));

    // Unscripted, the selector says what it was looking for.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({(d / "absent").string()}), 1);
    EXPECT_EQ(run({}), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string cancelled = "braxenol: no answer to the file selector \"Select KASPERO *.ivx file\"";
    EXPECT_NE(err.find(cancelled), std::string::npos) << err;
    EXPECT_NE(err.find("command line: \"" + (d / "absent").string() + "\" (not found)"), std::string::npos) << err;
    EXPECT_NE(err.find("no file was named on the command line"), std::string::npos) << err;

    // Without an argument the selector's answer is used; ".ivx" is added to
    // an argument without an extension.
    EXPECT_EQ(run({}, "file \"" + (d / "line10_inloop.ivx").string() + "\"\nkey a\nkey b\nclose\n"), 1);
    EXPECT_TRUE(fs::exists(d / "line10_inloop.log"));
    fs::remove(d / "line10_inloop.log");
    EXPECT_EQ(run({(d / "line10_inloop").string()}, "key a\nkey b\nclose\n"), 1);
    EXPECT_TRUE(fs::exists(d / "line10_inloop.log"));
}

}  // namespace
