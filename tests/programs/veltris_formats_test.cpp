// Veltris end to end on the bundled field data, saving every output type:
// the program runs as its own process on the headless kit, and the same
// script replayed in this process gives the transients as they stood at the
// save. Every file the process wrote is read back through its reader (the
// review program's own, and for AMIRA and .avg the inversion's data-file
// readers too) to those transients within the digits the format keeps.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/headless/script.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/avg_file.h"
#include "review_app/edit_cfg.h"
#include "review_app/mde_file.h"
#include "review_app/q_file.h"
#include "review_app/q_write.h"
#include "review_plots/review_store.h"
#include "tests/support/review_app/reset_all.h"
#include "review_app/review_output.h"
#include "review_app/review_prep.h"
#include "review_app/tmd_avg.h"
#include "review_app/veltris.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/stn_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"
#include "tests/programs/program_files.h"
#include "tests/programs/veltris_scripts.h"
#include "tests/review_app/support.h"

namespace fs = std::filesystem;

namespace {

using program_files::lines_of;
using program_files::read;

const std::vector<std::string> kInputs{"line10_inloop.avg", "line10_inloop.mde", "line10_inloop.stn"};

// The transients and survey as the program held them.
struct held {
    std::vector<tmd_data::Trn> trn;
    tmd_data::TemSurvey survey;
};

// Clean state of every module a run of the program touches.
// The modules and the store as a run starts with them.
void fresh_modules(review_plots::review_store& rs) {
    log_file::reset();
    review_app::reset_all();
    rs = review_plots::fresh_store();
}

fs::path program() { return fs::path(TEM_BINARY_DIR) / "programs" / "veltris"; }

bool near_rel(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b)); }

class VeltrisFormats : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "veltris_formats.XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        for (const char* d : {"run", "replay"}) {
            fs::create_directories(root_ / d);
            for (const auto& f : kInputs) fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, root_ / d / f);
        }
        prg::set(prg::id::veltris);
    }
    void TearDown() override {
        kit::script::reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path dir() const { return root_ / "run"; }
    void fresh_modules() { ::fresh_modules(rs); }
    fs::path file(const std::string& name) const { return dir() / name; }

    // Veltris as a process in folder d with the script; its exit status.
    // With a size limit (in 512-byte blocks) no file can grow beyond it, as
    // on a full disk.
    int run(const fs::path& d, const std::vector<std::string>& args, const std::string& script, int limit = 0) {
        std::vector<std::string> argv = {program().string()};
        if (limit > 0)
            argv = {"/bin/sh", "-c",
                    "trap '' XFSZ; ulimit -f " + std::to_string(limit) + " && exec \"$0\" \"$@\"",
                    program().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return program_files::run_scripted(argv, script, d, root_ / "run.kit", root_ / "rec.txt");
    }
    std::string records() const { return read(root_ / "rec.txt"); }
    // Boxes, dialogs and selectors of the last run that the script did not
    // answer (they took their defaults).
    std::vector<std::string> unanswered() const {
        std::vector<std::string> out;
        for (const auto& l : lines_of(root_ / "rec.txt"))
            if ((l.rfind("box\t", 0) == 0 || l.rfind("dialog\t", 0) == 0 || l.rfind("file\t", 0) == 0) &&
                l.ends_with("\tdefault"))
                out.push_back(l);
        return out;
    }

    // The same program in this process, in the replay folder: the store as
    // it stood when the script's Exit ended the run.
    held replay(const std::string& arg, const std::string& script) {
        auto& tmd = rs.tmd_data;
        kit::script::reset();
        fresh_modules();
        const fs::path here = fs::current_path();
        fs::current_path(root_ / "replay");
        kit::script::set_arguments({arg});
        EXPECT_TRUE(kit::script::load_text(script).empty());
        int32_t status = -1;
        try {
            review_app::veltris(rs);
        } catch (const run_ended& s) {
            status = s.status;
        }
        fs::current_path(here);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(kit::script::pending(), 0u);
        held h;
        h.trn.assign(tmd.hTrn.begin(), tmd.hTrn.begin() + tmd.NTrn);
        h.survey = tmd.hTemSurvey;
        return h;
    }

    fs::path root_;
    // The store of the runs in this process.
    review_plots::review_store rs = review_plots::fresh_store();
};

// Open, auto skip over windows 1 to 15, the moving-average filter, the
// repeats at station 200 merged, Save with all four types (the USF writer
// shows the station file's plan until a key is pressed; the .mde is updated
// after a question), Exit.
constexpr const char* kEdit = R"(dialog 103 exit 1009
idle
menu 40016
dialog 101 1002=1 1003=15 exit default
idle
menu 40006
idle
menu 40007
button 1053 109
idle
menu 40009
dialog 104 1059=1 1103=1 1061=1 1050=1 exit 1009
key x
box yes
idle
menu 40011
)";

// Reads an .avg (either layout) through the review program's reader.
std::vector<tmd_data::Trn> review_read(const fs::path& f) {
    review_plots::review_store rs;
    auto& tmd = rs.tmd_data;
    fresh_modules(rs);
    int32_t st = 9;
    st = review_app::avg_file::avg_read(rs, f.string(), log_file::shown);
    EXPECT_EQ(st, 0) << f;
    return {tmd.hTrn.begin(), tmd.hTrn.begin() + tmd.NTrn};
}

// Soundings of the inversion's readers, after a count pass over one line
// (what the pass found in *pass).
std::vector<ivx_data::trn_rec> inversion_read(const fs::path& f, bool amira, tmp_data::first_pass* pass = nullptr) {
    prg::set(prg::id::kaspero);
    struct back {
        ~back() { prg::set(prg::id::veltris); }
    } restore;
    int32_t st = 0;
    mdp_data::mdp_initialize(st);
    tmp_data::first_pass fp;
    ::avg_file::kept_file avg_kept;  // what the count keeps for the read
    ::amr_file::reset();
    ivx_data::control_file cf;
    if (amira)
        st = ::amr_file::amr_count(cf, fp, f.string(), log_file::shown);
    else
        st = ::avg_file::avg_count(fp, avg_kept, f.string(), log_file::shown);
    EXPECT_EQ(st, 0) << f;
    EXPECT_EQ(fp.NLineList, 1) << f;
    if (st != 0 || fp.NLineList != 1) return {};
    EXPECT_EQ(ivx_data::ivx_allocate_htrn(cf, 16), 0);
    if (amira)
        st = ::amr_file::amr_read(cf, fp, f.string(), fp.CLineList[0], log_file::shown);
    else
        st = ::avg_file::avg_read(cf, fp, avg_kept, f.string(), fp.CLineList[0], log_file::shown);
    EXPECT_EQ(st, 0) << f;
    if (pass) *pass = fp;
    return {cf.hTrn.begin(), cf.hTrn.begin() + cf.NTrn};
}

// Digits kept per value: relative for magnitudes, absolute for times of the
// legacy layout (three decimals), whether the reader gives the window's
// centre again or its geometric mean.
struct digits {
    double time_rel, time_abs, value_rel, pct_abs;
    bool survey_stations = true;  // the layout carries the survey's station numbers
    bool keeps_missing = true;    // a window without a value is written
};

void same_transients(const std::vector<tmd_data::Trn>& want, const std::vector<tmd_data::Trn>& got, const digits& d,
                     const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& a = want[i];
        const auto& b = got[i];
        SCOPED_TRACE(what + ", transient " + std::to_string(i + 1));
        if (d.survey_stations) {
            EXPECT_NEAR(b.dRxStn, a.dRxStn, 1e-3);
        }
        EXPECT_NEAR(b.dRxVkrStn, a.dRxVkrStn, 1e-3);
        EXPECT_EQ(b.iRxCmp, a.iRxCmp);
        std::vector<std::size_t> written;
        for (std::size_t j = 0; j < static_cast<std::size_t>(a.NTW); ++j)
            if (d.keeps_missing || tmd_data::is_set(a.fuVmag[j])) written.push_back(j);
        ASSERT_EQ(static_cast<std::size_t>(b.NTW), written.size());
        for (std::size_t k = 0; k < written.size(); ++k) {
            const std::size_t j = written[k];
            SCOPED_TRACE("window " + std::to_string(j + 1));
            EXPECT_NEAR(b.fTWCen[k], a.fTWCen[j], d.time_rel * a.fTWCen[j] + d.time_abs);
            EXPECT_TRUE(near_rel(b.fuVmag[k], a.fuVmag[j], d.value_rel)) << b.fuVmag[k] << " " << a.fuVmag[j];
            EXPECT_EQ(b.bSkip[k], a.bSkip[j]);
            if (d.pct_abs > 0) {
                EXPECT_NEAR(b.fuVpct[k], a.fuVpct[j], d.pct_abs);
            }
        }
    }
}

// A USF sounding: its name, loop size and the data rows.
struct usf_sounding {
    double name = 0;
    std::string loop_size;
    std::vector<std::array<double, 4>> rows;  // time s, width s, V/(A m^2), percent
};

std::vector<usf_sounding> usf_read(const fs::path& f) {
    std::vector<usf_sounding> out;
    bool table = false;
    for (const auto& l : lines_of(f)) {
        if (l.rfind("/SOUNDING_NAME: ", 0) == 0) {
            out.emplace_back();
            out.back().name = std::stod(l.substr(16));
        } else if (l.rfind("/LOOP_SIZE: ", 0) == 0) {
            out.back().loop_size = l.substr(12);
        } else if (l.rfind(" TIME,", 0) == 0) {
            table = true;
        } else if (l == "/END") {
            table = false;
        } else if (table) {
            std::array<double, 4> r{};
            std::stringstream s(l);
            char comma = 0;
            s >> r[0] >> comma >> r[1] >> comma >> r[2] >> comma >> r[3];
            EXPECT_FALSE(s.fail()) << l;
            out.back().rows.push_back(r);
        }
    }
    return out;
}

// The bundled in-loop line, and the same line as a fixed-loop survey (its
// loop then written as corners).
class VeltrisEveryType : public VeltrisFormats, public ::testing::WithParamInterface<const char*> {};

TEST_P(VeltrisEveryType, EditedDataSavedAsEveryTypeReadBack) {
    auto& tmd = rs.tmd_data;
    const std::string array = GetParam();
    for (const char* d : {"run", "replay"}) {
        const fs::path f = root_ / d / "line10_inloop.avg";
        std::string text = read(f);
        const auto at = text.find("$ Survey.Array = INL");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 20, "$ Survey.Array = " + array);
        std::ofstream(f, std::ios::binary) << text;
    }
    const bool fixed = array == "FXL";
    const std::string original = read(file("line10_inloop.avg"));
    const std::string original_mde = read(file("line10_inloop.mde"));
    const held h = replay((root_ / "replay" / "line10_inloop").string(), kEdit);
    const int rc = run(dir(), {"line10_inloop"}, kEdit);
    ASSERT_EQ(rc, 0) << records();
    EXPECT_TRUE(unanswered().empty()) << records();
    // The data the program saved: the repeats merged, windows skipped.
    ASSERT_EQ(h.trn.size(), 3u);
    int skipped = 0;
    for (const auto& t : h.trn)
        for (int j = 0; j < t.NTW; ++j) skipped += t.bSkip[static_cast<std::size_t>(j)];
    EXPECT_GE(skipped, 15);
    EXPECT_EQ(read(file("line10_inloop.$.avg")), original);
    EXPECT_NE(read(file("line10_inloop.mde")), original_mde);

    // The current layout, through both readers.
    same_transients(h.trn, review_read(file("line10_inloop.avg")), {1e-4, 0, 1e-5, 0.05}, "current .avg");
    {
        const auto s = inversion_read(file("line10_inloop.avg"), false);
        ASSERT_EQ(s.size(), h.trn.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto& t = h.trn[i];
            SCOPED_TRACE("inversion reader, sounding " + std::to_string(i + 1));
            EXPECT_NEAR(s[i].DSRX, t.dRxStn, 1e-3);
            ASSERT_EQ(s[i].NTW, t.NTW);
            for (std::size_t j = 0; j < static_cast<std::size_t>(t.NTW); ++j) {
                EXPECT_NEAR(s[i].FTWC[j], t.fTWCen[j], 1e-4 * t.fTWCen[j]);
                EXPECT_EQ(s[i].FNVERR[j] >= 1000.0f, t.bSkip[j]) << j + 1;
                // A value the filter could not form (all its neighbours
                // skipped) is written as "*"; the window stays skipped.
                if (!tmd_data::is_set(t.fuVmag[j])) {
                    EXPECT_TRUE(t.bSkip[j]) << j + 1;
                    continue;
                }
                // nV/(A m^2) from uV/A over the receiver area.
                EXPECT_TRUE(near_rel(s[i].FNVOBS[j], t.fuVmag[j] * 1000.0 / t.fRxArea, 1e-5))
                    << j + 1 << ": " << s[i].FNVOBS[j];
            }
        }
    }

    // The legacy layout: times to three decimals, magnitudes to five digits.
    // Its array line names the array in words ("In Loop"), which the reader
    // asks to match with a key (offering the right one).
    kit::script::reset();
    kit::script::dialog(106, {}, 1090);
    same_transients(h.trn, review_read(file("line10_inloopo.avg")), {5e-3, 5e-4, 5e-5, 0.05, false},
                    "legacy .avg");

    // AMIRA, through the inversion's reader, from another folder: skipped
    // windows are left out, the rest centred geometrically between their
    // edges, in nV/(A m^2), with the receiver area and loop of the survey.
    {
        fs::create_directories(root_ / "elsewhere");
        const fs::path here = fs::current_path();
        fs::current_path(root_ / "elsewhere");
        tmp_data::first_pass fp;
        const auto s = inversion_read(file("line10_inloop.tem"), true, &fp);
        fs::current_path(here);
        const auto& a = ::amr_file::state;
        EXPECT_EQ(a.ITEMCFG, fixed ? 1 : 3);
        EXPECT_EQ(a.ITEMUNIT, 1);
        // The keywords of the header and the window count of the .chn.
        EXPECT_EQ(a.JOBNAME, h.survey.sJobName);
        EXPECT_FLOAT_EQ(a.TXFREQ, h.trn[0].fTxFreq);
        EXPECT_FLOAT_EQ(a.INITDELAY, h.trn[0].fTxRamp * 0.001f);
        EXPECT_EQ(a.NTWC, h.trn[0].NTW);
        EXPECT_FLOAT_EQ(fp.fRxArea[2], h.trn[0].fRxArea);
        if (fixed) {
            // The loop's four corners give its centre, sides and area again.
            EXPECT_EQ(a.NTXV, 4);
            EXPECT_NEAR(a.DTXXYZC[0], h.survey.dTxXYZC[0], 0.5);
            EXPECT_NEAR(a.DTXXYZC[1], h.survey.dTxXYZC[1], 0.5);
            EXPECT_NEAR(a.FTXLENGTH[0] * a.FTXLENGTH[1], h.survey.fTxLength[0] * h.survey.fTxLength[1], 1.0);
            EXPECT_NEAR(a.TXAREA, h.survey.fTxLength[0] * h.survey.fTxLength[1], 1.0);
        }
        ASSERT_EQ(s.size(), h.trn.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto& t = h.trn[i];
            SCOPED_TRACE("AMIRA, sounding " + std::to_string(i + 1));
            EXPECT_NEAR(s[i].DSRX, t.dRxStn, 1e-3);
            std::vector<std::size_t> kept;
            for (std::size_t j = 0; j < static_cast<std::size_t>(t.NTW); ++j)
                if (!t.bSkip[j]) kept.push_back(j);
            ASSERT_EQ(static_cast<std::size_t>(s[i].NTW), kept.size());
            for (std::size_t k = 0; k < kept.size(); ++k) {
                const std::size_t j = kept[k];
                EXPECT_NEAR(s[i].FTWC[k], std::sqrt(t.fTWBeg[j] * t.fTWEnd[j]), 1e-3 * t.fTWCen[j]) << j + 1;
                EXPECT_TRUE(near_rel(s[i].FNVOBS[k], t.fuVmag[j] * 1000.0 / t.fRxArea, 5e-5))
                    << j + 1 << ": " << s[i].FNVOBS[k];
            }
        }
    }

    // USF: one sounding per transient, skipped windows left out.
    {
        const auto u = usf_read(file("line10_inloop.usf"));
        ASSERT_EQ(u.size(), h.trn.size());
        for (std::size_t i = 0; i < u.size(); ++i) {
            const auto& t = h.trn[i];
            SCOPED_TRACE("USF, sounding " + std::to_string(i + 1));
            EXPECT_NEAR(u[i].name, t.dRxStn, 1e-3);
            EXPECT_EQ(u[i].loop_size, "100,100");
            std::size_t k = 0;
            for (std::size_t j = 0; j < static_cast<std::size_t>(t.NTW); ++j) {
                if (t.bSkip[j]) continue;
                ASSERT_LT(k, u[i].rows.size());
                const auto& r = u[i].rows[k++];
                EXPECT_TRUE(near_rel(r[0], t.fTxRamp * 1e-6 + 0.0005 * (t.fTWBeg[j] + t.fTWEnd[j]), 5e-5)) << j + 1;
                EXPECT_TRUE(near_rel(r[1], 0.001 * (t.fTWEnd[j] - t.fTWBeg[j]), 5e-5)) << j + 1;
                EXPECT_TRUE(near_rel(r[2], t.fuVmag[j] * 1e-6 / (t.fRxArea * h.survey.NTxTurn), 5e-6)) << j + 1;
                EXPECT_NEAR(r[3], t.fuVpct[j], 0.005) << j + 1;
            }
            EXPECT_EQ(k, u[i].rows.size());
        }
    }

    // The .mde, read as the program reads it before the data: the survey
    // configuration comes back.
    {
        fresh_modules();
        std::string mde = file("line10_inloop.mde").string();
        int32_t st = review_app::mde_file::mde_read(mde);
        EXPECT_EQ(st, 0);
        tmd_data::tmd_survey_from_md(rs.tmd_data, st);
        const auto& a = h.survey;
        const auto& b = tmd.hTemSurvey;
        EXPECT_EQ(b.sJobName, a.sJobName);
        EXPECT_EQ(b.iTemArray, a.iTemArray);
        EXPECT_EQ(std::string(str_util::trim(b.sLineName)), std::string(str_util::trim(a.sLineName)));
        EXPECT_FLOAT_EQ(b.fLineAzimuth, a.fLineAzimuth);
        EXPECT_FLOAT_EQ(b.fTxLength[0], a.fTxLength[0]);
        EXPECT_FLOAT_EQ(b.fTxLength[1], a.fTxLength[1]);
        EXPECT_NEAR(b.fTxArea, a.fTxArea, 1e-4 * a.fTxArea);
        EXPECT_EQ(b.NTxTurn, a.NTxTurn);
        EXPECT_DOUBLE_EQ(b.dStnBeg, a.dStnBeg);
        EXPECT_DOUBLE_EQ(b.dStnInc, a.dStnInc);
        EXPECT_DOUBLE_EQ(b.dStnVkrBeg, a.dStnVkrBeg);
        EXPECT_DOUBLE_EQ(b.dStnVkrInc, a.dStnVkrInc);
        EXPECT_EQ(b.iLengthUnit, a.iLengthUnit);
    }

    // The Q block layout (no menu command writes it): the held transients
    // written and read by the Q reader, the B and resistivity blocks skipped,
    // in this process and by Veltris opening it.
    {
        fresh_modules();
        tmd.hTemSurvey = h.survey;
        std::copy(h.trn.begin(), h.trn.end(), tmd.hTrn.begin());
        tmd.NTrn = static_cast<int32_t>(h.trn.size());
        int32_t st = 9;
        review_app::q_file::q_write(rs, file("line10_inloop.q").string(), st);
        ASSERT_EQ(st, 0);
        // One block per transmitter station and pass: the dB/dt blocks are
        // taken as they are recognised, the others skipped.
        kit::script::reset();
        const auto q = lines_of(file("line10_inloop.q"));
        std::string answers;
        int blocks = 0;
        for (std::size_t i = 0; i + 3 < q.size(); ++i) {
            if (q[i].rfind(" Cl Cn Ce Ns Nd Yl  Plot file", 0) != 0) continue;
            ++blocks;
            const bool dbdt = q[i + 3].rfind(" dBz/dt", 0) == 0;
            if (dbdt)
                kit::script::dialog(106, {}, 1009);
            else
                kit::script::dialog(106, {{1066, "1"}}, 1009);
            answers += dbdt ? "dialog 106 exit 1009\n" : "dialog 106 1066=1 exit 1009\n";
        }
        EXPECT_EQ(blocks, 6);  // no apparent resistivities held: dB/dt and B
        fresh_modules();
        st = review_app::q_file::q_read(rs, file("line10_inloop.q").string());
        ASSERT_EQ(st, 0);
        std::vector<tmd_data::Trn> got(tmd.hTrn.begin(), tmd.hTrn.begin() + tmd.NTrn);
        // The Q layout carries no errors.
        const digits qd{5e-3, 5e-6, 5e-5, 0, false, false};
        same_transients(h.trn, got, qd, "Q layout");

        // Veltris opens the file (beside the saved .mde) and saves it as .avg.
        const fs::path qdir = root_ / "q";
        fs::create_directories(qdir);
        fs::copy_file(file("line10_inloop.q"), qdir / "line10_inloop.q");
        fs::copy_file(file("line10_inloop.mde"), qdir / "line10_inloop.mde");
        const int qrc = run(qdir, {"line10_inloop.q"},
                            answers + "dialog 103 exit 1009\nidle\nmenu 40009\n" + veltris_scripts::kAvgOnlyThenExit);
        ASSERT_EQ(qrc, 0) << records();
        EXPECT_TRUE(unanswered().empty()) << records();
        same_transients(h.trn, review_read(qdir / "line10_inloop.avg"), qd, "Q layout opened and saved by Veltris");
    }

    // Read again by Veltris itself: the saved file and its .mde open cleanly.
    EXPECT_EQ(run(dir(), {"line10_inloop.avg"}, "dialog 103 exit 1009\nidle\nmenu 40011\n"), 0) << records();
}

INSTANTIATE_TEST_SUITE_P(Arrays, VeltrisEveryType, ::testing::Values("INL", "FXL"));

// A 20.3 m loop given by its sides alone: the saved .avg, the updated .mde
// and the AMIRA file carry the loop's own 412 m^2, not the 10,000 m^2 that
// stands only where nothing about the loop is known.
TEST_F(VeltrisFormats, LoopAreaIsTheProductOfItsSides) {
    std::string mde = read(file("line10_inloop.mde"));
    const std::string sides = "$Tx.Length = 100,100 m";
    ASSERT_NE(mde.find(sides), std::string::npos);
    mde.replace(mde.find(sides), sides.size(), "$Tx.Length = 20.3,20.3 m");
    std::ofstream(file("line10_inloop.mde"), std::ios::binary) << mde;
    const int rc = run(dir(), {"line10_inloop.avg"},
                       "dialog 103 exit 1009\nidle\nmenu 40009\n"
                       "dialog 104 1059=1 1103=0 1061=1 1050=0 exit 1009\nbox yes\nidle\nmenu 40011\n");
    ASSERT_EQ(rc, 0) << records();
    auto stated = [](const std::string& text) {
        const auto at = text.find("$ Tx.Area = ");
        return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + 12, nullptr);
    };
    const double area = 20.3 * 20.3;
    for (const char* name : {"line10_inloop.avg", "line10_inloop.mde"}) {
        SCOPED_TRACE(name);
        const double a = stated(read(file(name)));
        EXPECT_TRUE(near_rel(a, area, 2e-4)) << a;  // four digits written
    }
    // The TXAREA column of every data row.
    const auto tem = lines_of(file("line10_inloop.tem"));
    std::size_t col = std::string::npos, rows = 0;
    for (const auto& line : tem) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        if (col == std::string::npos) {
            const auto it = std::find(w.begin(), w.end(), "TXAREA");
            if (it != w.end() && w.front() == "LOOP") col = static_cast<std::size_t>(it - w.begin());
            continue;
        }
        if (w.size() <= col || w.front().find_first_not_of("0123456789") != std::string::npos) continue;
        ++rows;
        EXPECT_TRUE(near_rel(std::strtod(w[col].c_str(), nullptr), area, 1e-3)) << line;
    }
    EXPECT_EQ(rows, 4u);
}

// Merge Data: the second recording at station 200 is renumbered 200.1 (a
// late-time channel); Merge with the dialog's start values blends it into
// station 200.0 with a half-sine taper over windows 9 to 19 and drops it.
TEST_F(VeltrisFormats, MergeDataBlendsFlaggedStations) {
    std::string text = read(file("line10_inloop.avg"));
    const std::string key = "$Rx.VkrStn=200.000";
    const auto second = text.find(key, text.find(key) + 1);
    ASSERT_NE(second, std::string::npos);
    text.replace(second, key.size(), "$Rx.VkrStn=200.100");
    std::ofstream(file("line10_inloop.avg"), std::ios::binary) << text;
    const auto before = review_read(file("line10_inloop.avg"));
    ASSERT_EQ(before.size(), 4u);
    const tmd_data::Trn* early = nullptr;
    const tmd_data::Trn* late = nullptr;
    for (const auto& t : before) {
        if (std::fabs(t.dRxVkrStn - 200.0) < 1e-6) early = &t;
        if (std::fabs(t.dRxVkrStn - 200.1) < 1e-6) late = &t;
    }
    ASSERT_TRUE(early && late);

    const int rc = run(dir(), {"line10_inloop.avg"}, R"(dialog 103 exit 1009
idle
menu 40017
dialog 102 exit 1009
idle
menu 40009
)" + veltris_scripts::kAvgOnlyThenExit);
    ASSERT_EQ(rc, 0) << records();
    EXPECT_TRUE(unanswered().empty()) << records();
    EXPECT_NE(read(file("veltris.log")).find("Have merged 4 transients to 3 transients."), std::string::npos);
    const auto after = review_read(file("line10_inloop.avg"));
    ASSERT_EQ(after.size(), 3u);
    for (const auto& t : after) {
        SCOPED_TRACE("station " + std::to_string(t.dRxVkrStn));
        const tmd_data::Trn* was = nullptr;
        for (const auto& b : before)
            if (std::fabs(b.dRxVkrStn - t.dRxVkrStn) < 1e-6) was = &b;
        ASSERT_TRUE(was);
        ASSERT_EQ(t.NTW, was->NTW);
        for (std::size_t j = 0; j < static_cast<std::size_t>(t.NTW); ++j) {
            double want = was->fuVmag[j];
            if (was == early) {
                // Early-time weight: 1 up to five windows before the taper
                // centre (14), 0 from five after it, a half sine between.
                const double a = (static_cast<double>(j + 1) - 14.0) / 10.0;
                const double w = a <= -0.5 ? 1.0 : a >= 0.5 ? 0.0 : 0.5 - 0.5 * std::sin(std::numbers::pi * a);
                want = w * early->fuVmag[j] + (1.0 - w) * late->fuVmag[j];
            }
            EXPECT_TRUE(near_rel(t.fuVmag[j], want, 2e-5)) << "window " << j + 1 << ": " << t.fuVmag[j] << " " << want;
            EXPECT_EQ(t.bSkip[j], was->bSkip[j]) << "window " << j + 1;
        }
    }
}

// Every file of a folder with its content, the program's own log files left
// out.
std::map<std::string, std::string> folder(const fs::path& d) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(d)) {
        const std::string n = e.path().filename().string();
        if (n == "veltris.log" || n == "veltris.err") continue;
        m[n] = read(e.path());
    }
    return m;
}

// Earlier outputs of every type beside the data file, so that each
// question and each failed write has a file of the user's to keep.
void earlier_outputs(const fs::path& d) {
    for (const char* n : {"line10_inloopo.avg", "line10_inloop.tem", "line10_inloop.chn", "line10_inloop.usf"})
        std::ofstream(d / n) << "an earlier " << n << "\n";
}

const std::string kChange = "dialog 103 exit 1009\nidle\nmenu 40016\ndialog 101 exit default\nidle\n";

// Cancel (or No) at each question of a save, and writes that cannot be
// done: every file the user had is as it was (a first save still keeps the
// data file's first version as its .$ copy), and the data stay unsaved, so
// that Exit asks again.
TEST_F(VeltrisFormats, CancelAndFailedWritesKeepTheUsersFiles) {
    struct scenario {
        std::string name{};
        std::string expect{};      // a text the run shows (question, error)
        std::string script{};      // after the change, up to the Exit
        bool remove_stn = false;   // no station file beside the data
        bool read_only = false;    // the folder cannot be written
        bool keep_backup = false;  // the .$ copy exists already
        int limit = 0;             // file size limit, 512-byte blocks
        bool ends = false;         // the run ends at the script's last answer
    };
    const std::string save = "menu 40009\ndialog 104 ";
    const std::vector<scenario> cases{
        {.name = "Open's save question cancelled",
         .expect = "Should line10_inloop.avg data be saved?",
         .script = "menu 40005\nbox cancel\n"},
        {.name = "save types cancelled",
         .expect = "Select Save File Types",
         .script = save + "1059=1 1103=1 1061=1 1050=1 exit 1010\n"},
        {.name = "Save As selector cancelled",
         .expect = "Select output TEM *.avg file name",
         .script = "menu 40010\nfile-cancel\n"},
        {.name = "AMIRA overwrite cancelled",
         .expect = "line10_inloop.tem already exists",
         .script = save + "1059=0 1103=0 1061=1 1050=0 exit 1009\nbox cancel\nbox no\n"},
        {.name = "AMIRA new name cancelled",
         .expect = "Select name for AMIRA file",
         .script = save + "1059=0 1103=0 1061=1 1050=0 exit 1009\nbox no\nfile-cancel\nbox no\n"},
        // No file type: refused before any file (the .mde too) is touched.
        {.name = "no file type chosen",
         .expect = "No file type is chosen: nothing is saved.",
         .script = save + "1059=0 1103=0 1061=0 1050=0 exit 1009\nbox ok\n"},
        {.name = "USF station file not chosen",
         .expect = "Select optional .stn file",
         .script = save + "1059=0 1103=0 1061=0 1050=1 exit 1009\nfile-cancel\n",
         .remove_stn = true},
        // The first version cannot be kept: the save stops before its question.
        {.name = "read-only folder, backup",
         .expect = "ERROR while making backup copy of",
         .script = "menu 40009\n",
         .read_only = true},
        {.name = "read-only folder, .avg",
         .expect = "ERROR opening file",
         .script = save + "1059=1 1103=1 1061=1 1050=1 exit 1009\n",
         .read_only = true,
         .keep_backup = true},
        {.name = "read-only folder, legacy",
         .expect = "ERROR opening file",
         .script = save + "1059=0 1103=1 1061=0 1050=0 exit 1009\n",
         .read_only = true,
         .keep_backup = true},
        {.name = "read-only folder, AMIRA and .mde",
         .expect = "Error opening file",
         .script = save + "1059=0 1103=0 1061=1 1050=0 exit 1009\nbox yes\nbox ok\nbox yes\nbox ok\n",
         .read_only = true,
         .keep_backup = true},
        {.name = "read-only folder, USF",
         .expect = "ERROR opening file",
         .script = save + "1059=0 1103=0 1061=0 1050=1 exit 1009\nkey x\n",
         .read_only = true,
         .keep_backup = true},
        // Cancel in the error box ends the program.
        {.name = "read-only folder, error box cancelled",
         .expect = "ERROR opening file",
         .script = save + "1059=1 1103=0 1061=0 1050=0 exit 1009\nbox cancel\n",
         .read_only = true,
         .keep_backup = true,
         .ends = true},
        // A full disk; the .mde update that follows a failed AMIRA write
        // could fit, and is declined.
        {.name = "full disk, .avg",
         .script = save + "1059=1 1103=1 1061=1 1050=1 exit 1009\n",
         .keep_backup = true,
         .limit = 2},
        {.name = "full disk, legacy",
         .script = save + "1059=0 1103=1 1061=0 1050=0 exit 1009\n",
         .keep_backup = true,
         .limit = 2},
        {.name = "full disk, AMIRA",
         .script = save + "1059=0 1103=0 1061=1 1050=0 exit 1009\nbox yes\nbox ok\nbox no\n",
         .keep_backup = true,
         .limit = 2},
        {.name = "full disk, USF",
         .script = save + "1059=0 1103=0 1061=0 1050=1 exit 1009\nkey x\n",
         .keep_backup = true,
         .limit = 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = root_ / ("case" + std::to_string(&c - cases.data()));
        fs::create_directories(d);
        for (const auto& f : kInputs) fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / f, d / f);
        earlier_outputs(d);
        if (c.remove_stn) fs::remove(d / "line10_inloop.stn");
        if (c.keep_backup) fs::copy_file(d / "line10_inloop.avg", d / "line10_inloop.$.avg");
        const auto before = folder(d);
        if (c.read_only && !review_test::lock_folder(d, true)) {
            ADD_FAILURE() << "the folder cannot be made read-only";
            continue;
        }
        const std::string exit = c.ends ? "" : "idle\nmenu 40011\nbox no\n";
        const int rc = run(d, {"line10_inloop.avg"}, kChange + c.script + exit, c.limit);
        if (c.read_only) review_test::lock_folder(d, false);
        // A write that failed makes it a failed run, however it ends.
        EXPECT_EQ(rc, c.ends || c.read_only || c.limit > 0 ? 1 : 0) << records();
        auto after = folder(d);
        // A first save keeps the data file's first version, whatever follows.
        const auto kept = after.find("line10_inloop.$.avg");
        if (kept != after.end() && !before.count(kept->first)) {
            EXPECT_EQ(kept->second, before.at("line10_inloop.avg"));
            after.erase(kept);
        }
        EXPECT_EQ(after, before);
        // The changed data were not saved: Exit asked (the record of a run
        // on a full disk may be cut short).
        if (c.limit == 0) {
            EXPECT_NE(records().find(c.expect), std::string::npos) << records();
        }
        if (c.limit == 0 && !c.ends) {
            EXPECT_NE(records().find("Should line10_inloop.avg data be saved?"), std::string::npos) << records();
        }
        fs::remove(root_ / "rec.txt");
    }
}

}  // namespace
