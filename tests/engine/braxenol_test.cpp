// The engine's run in process: the model-file question and its timer, the
// reading of the control and model files, the inversion of one sounding
// (starting model, one-layer models, iterations switched off, a failed fit,
// the layers the data see marked) and the result files when a write fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "engine/braxenol.h"
#include "engine/inv_data.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/m1d_file.h"
#include "kit/kit.h"
#include "tests/common/unwritable_folder.h"
#include "tests/engine/sounding_fixture.h"

namespace {

using engine_test::SoundingTest;

class Braxenol : public SoundingTest {
protected:
    // Log lines from the first one that begins with `from`.
    std::vector<std::string> log_from(const std::string& from) const {
        const auto all = log_lines();
        auto it = std::find_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(from, 0) == 0; });
        return {it, all.end()};
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& s : log_lines()) n += s.rfind(prefix, 0) == 0;
        return n;
    }
    // A control file and a model file of two layers for its sounding.
    std::string with_model_file() {
        const std::string f = write("line.ivx", control_text(false));
        EXPECT_EQ(ivx_data::ivx_read(cf, const_cast<std::string&>(f), log_file::shown), 0);
        auto& r = cf.hTrn[0];
        r.NLAYER = 2;
        for (int j = 0; j < 2; ++j) {
            r.FRES[j] = r.FRES0[j] = 40.0f + 10.0f * j;
            r.FTHK[j] = 30.0f;
            r.FRERR0[j] = 100.0f;
            r.FDZW[j] = 1.0f;
        }
        EXPECT_EQ(ivx_data::m1d_write(cf, file("line.m1d"), log_file::shown), 0);
        return f;
    }
    void invert(int32_t k = 1) {
        int32_t status = 0;
        status = inv.inv_data_allocate(cf);
        ASSERT_EQ(status, 0);
        engine::invert_sounding(run, k);
    }
};

TEST_F(Braxenol, ModelFileQuestionAnswers) {
    struct Case {
        const char* name;
        std::function<void()> script;
        int32_t answer;
    };
    const std::vector<Case> cases{
        {"Yes", [] { kit::script::push_button(1003, engine::IDD_USE_M1D); }, 0},
        {"No", [] { kit::script::push_button(1002, engine::IDD_USE_M1D); }, 2},
        {"Cancel", [] { kit::script::push_button(1004, engine::IDD_USE_M1D); }, 3},
        {"closed", [] { kit::script::close(engine::IDD_USE_M1D); }, 3},
        // Nobody answers: the timer (shortened here) goes on as "No".
        {"no answer", [] {}, 2},
    };
    const int32_t wait_ms = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        c.script();
        int32_t answer = -1;
        engine::use_m1d_dialog("line 7.m1d", answer, wait_ms);
        EXPECT_EQ(answer, c.answer);

        const auto shown = kit::script::records_of("modeless");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].id, engine::IDD_USE_M1D);
        EXPECT_EQ(shown[0].title, "line 7.m1d already exists.");
        EXPECT_EQ(common_test::shown(shown[0], 1001), "Use line 7.m1d for starting model?");
        // The question says that it answers itself, and when.
        EXPECT_EQ(common_test::shown(shown[0], 1005), "No answer in 1 s counts as No.");
        EXPECT_EQ(kit::script::records_of("bell").size(), 1u);
        EXPECT_EQ(kit::WInfoDialog(3), 0);  // unloaded again
    }
}

TEST_F(Braxenol, ModelFileQuestionCountsDownToNo) {
    // Three seconds: the question starts at 3 s and runs out second by
    // second (a headless run's timers expire at once), then counts as No.
    kit::script::reset();
    int32_t answer = -1;
    engine::use_m1d_dialog("line 7.m1d", answer, 3000);
    EXPECT_EQ(answer, 2);
    const auto shown = kit::script::records_of("modeless");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(common_test::shown(shown[0], 1005), "No answer in 3 s counts as No.");
}

TEST_F(Braxenol, ModelFileIsReadOnlyWhenTheUserAgrees) {
    const int32_t wait_ms = 50;
    std::string f = with_model_file();

    kit::script::reset();  // nobody answers
    EXPECT_EQ(engine::read_model(cf, f, wait_ms), 0);
    EXPECT_EQ(cf.hTrn[0].NLAYER, 0);

    // The key press ends the look at the queue that comes before the
    // question (reading the control file clears the log area); the button
    // then answers the question.
    kit::script::reset();
    kit::script::key('y');
    kit::script::push_button(1003, engine::IDD_USE_M1D);
    EXPECT_EQ(engine::read_model(cf, f, wait_ms), 0);
    EXPECT_EQ(cf.hTrn[0].NLAYER, 2);
    EXPECT_FLOAT_EQ(cf.hTrn[0].FRES[1], 50.0f);

    kit::script::reset();
    kit::script::key('c');
    kit::script::push_button(1004, engine::IDD_USE_M1D);
    EXPECT_EQ(engine::read_model(cf, f, wait_ms), 3);

    // Without a model file nothing is asked.
    std::filesystem::remove(file("line.m1d"));
    kit::script::reset();
    EXPECT_EQ(engine::read_model(cf, f, wait_ms), 0);
    EXPECT_TRUE(kit::script::records_of("modeless").empty());
}

// Each fit logs its start and the steps the minimiser took, numbered in
// turn: a trial step it refused is no iteration, so no number comes twice
// and the inversion residual never rises from one line to the next.
TEST_F(Braxenol, IterationLinesAreTheAcceptedStepsInTurn) {
    load(false);
    invert();
    int fits = 0, expected = 0;
    float last = 0.0f;
    for (const auto& s : log_lines()) {
        int32_t it = -1;
        float d = 0, c = 0, t = 0;
        if (std::sscanf(s.c_str(), "Iteration: %d, Data Residual: %f, Model-Constraint: %f, Inversion Residual: %f",
                        &it, &d, &c, &t) != 4)
            continue;
        if (it == 0) {
            ++fits;
            expected = 0;
        } else {
            EXPECT_LE(t, last) << s;
        }
        EXPECT_EQ(it, expected++) << s;
        last = t;
    }
    EXPECT_EQ(fits, 2);  // the background model, then the final fit
}

TEST_F(Braxenol, SoundingWithoutModelGetsABackgroundModelFirst) {
    load(false);
    invert();
    const auto steps = log_from("Inverting data from station 100");
    ASSERT_GE(steps.size(), 8u);
    EXPECT_EQ(steps[2], "");
    EXPECT_EQ(steps[3], "Computing starting model");
    EXPECT_EQ(steps[4], "Inverting with 4*dzWeight to get good background model");
    EXPECT_EQ(steps[5].rfind("Iteration:  0, ", 0), 0u);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Inverting with 1*dzWeight"), steps.end());

    // The record keeps the whole model whose response it holds; the layers
    // the data see reach down to the deepest one of sensitivity 1 or more.
    const auto& r = cf.hTrn[0];
    EXPECT_EQ(r.NLAYER, td.NL);
    const int32_t seen = ivx_data::layers_seen(r);
    ASSERT_GE(seen, 1);
    EXPECT_GE(r.FRSNS[seen - 1], 1.0f);
    for (int32_t j = seen; j < r.NLAYER; ++j) EXPECT_LT(r.FRSNS[j], 1.0f) << "layer " << j + 1;
    for (int32_t i = 0; i < r.NTW; ++i) EXPECT_TRUE(ivx_data::is_set(r.FNVMOD[i]));
}

TEST_F(Braxenol, OneLayerModelIsReplacedByAStartingModel) {
    load(false);
    auto& r = cf.hTrn[0];
    r.NLAYER = 1;
    r.FRES[0] = r.FRES0[0] = 30.0f;
    r.FTHK[0] = 100.0f;
    invert();
    const auto steps = log_from("Inverting data from station 100");
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[2], "Model of fewer than 2 layers replaced by a starting model");
    EXPECT_EQ(steps[4], "Computing starting model");
}

TEST_F(Braxenol, NoIterationsMeansOneEvaluationOfTheFinalStage) {
    load(false);
    cf.NIteration = 0;
    invert();
    const auto final_stage = log_from("Inverting with 1*dzWeight");
    int lines = 0;
    for (const auto& s : final_stage) lines += s.rfind("Iteration:", 0) == 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(final_stage[1].rfind("Iteration:  1, ", 0), 0u);
    EXPECT_GT(count("Iteration:"), 2);  // the background inversion still minimises
}

TEST_F(Braxenol, FailedFitIsReportedAndItsLastModelEvaluated) {
    // A model at the resistive limit and data asking for a still more
    // resistive earth: the minimiser's first trial step is refused.
    load(false);
    auto& r = cf.hTrn[0];
    for (int32_t i = 0; i < r.NTW; ++i) r.FNVOBS[i] *= 1e-6f;
    r.NLAYER = 2;
    for (int j = 0; j < 2; ++j) {
        r.FRES[j] = r.FRES0[j] = 1e6f;
        r.FTHK[j] = 20.0f;
        r.FRERR0[j] = 500.0f;
        r.FDZW[j] = 1.0f;
    }
    invert();
    const std::string warning = "WARNING: Inversion failed at station 100, minimiser status -1";
    const auto final_stage = log_from(warning);
    ASSERT_GE(final_stage.size(), 2u);
    EXPECT_EQ(final_stage[1].rfind("Iteration:  1, ", 0), 0u);  // the model evaluated once more
    const auto rep = reports();
    ASSERT_EQ(rep.size(), 1u);
    EXPECT_EQ(rep[0], engine_test::Report{warning});
    for (int32_t i = 0; i < r.NTW; ++i) EXPECT_TRUE(ivx_data::is_set(r.FNVMOD[i]));
}

TEST_F(Braxenol, ModelTheForwardModelRefusesIsNotAFit) {
    // A model file from elsewhere with a top layer thinner than the forward
    // model takes: every trial model of it is refused, none scored.
    load(false);
    auto& r = cf.hTrn[0];
    r.NLAYER = 3;
    for (int j = 0; j < 3; ++j) {
        r.FRES[j] = r.FRES0[j] = 50.0f;
        r.FTHK[j] = j == 0 ? 0.05f : 30.0f;
        r.FRERR0[j] = 100.0f;
        r.FDZW[j] = 1.0f;
    }
    ASSERT_EQ(inv.inv_data_allocate(cf), 0);
    EXPECT_FALSE(engine::invert_sounding(run, 1));
    EXPECT_EQ(count("Iteration:"), 0);
    EXPECT_TRUE(logged("WARNING: Inversion failed at station 100, minimiser status -1"));
    for (int32_t i = 0; i < r.NTW; ++i) {
        EXPECT_FALSE(ivx_data::is_set(r.FNVMOD[i])) << "window " << i + 1;
        EXPECT_FALSE(ivx_data::is_set(r.FARMOD[i])) << "window " << i + 1;
    }
}

TEST_F(Braxenol, FailedWriteKeepsTheOldFilesAndIsNotCalledStored) {
    load(false);
    invert();
    const auto ro = std::filesystem::path(file("ro"));
    std::filesystem::create_directories(ro);
    const std::string ivx = (ro / "line.ivx").string();
    std::ofstream(ivx) << "old control file\n";
    const int result = common_test::with_unwritable_folder(ro, [&] {
        const int32_t status = engine::write_results(cf, ivx, (ro / "line.m1d").string(), (ro / "line.obs").string());
        bool stored = false;
        for (int32_t i = 0; i < log_file::NTextBuffer; ++i)
            stored |= log_file::sTextBuffer[static_cast<std::size_t>(i)].rfind("Model response stored", 0) == 0;
        return status + (stored ? 2 : 0);
    });
    EXPECT_EQ(result, 1);  // failed, and not logged as stored
    EXPECT_EQ(common_test::read_all(ivx), "old control file\n");
    EXPECT_FALSE(std::filesystem::exists(ro / "line.m1d"));
    EXPECT_FALSE(std::filesystem::exists(ro / "line.obs"));

    EXPECT_EQ(engine::write_results(cf, file("ok.ivx"), file("ok.m1d"), file("ok.obs")), 0);
    EXPECT_TRUE(logged("Model response stored in file " + file("ok.obs")));
}

TEST_F(Braxenol, ControlFileWhoseOriginalCannotBeKeptStoresNoResult) {
    // A line ahead of the namelist block is more than a rewrite carries, so
    // the original must be kept first; every backup name holds something else.
    const std::string text = "a line of no use\n" + control_text(false);
    std::string f = write("line.ivx", text);
    ASSERT_EQ(ivx_data::ivx_read(cf, f, log_file::shown), 0);
    invert();
    for (int n = 1; n <= 99; ++n) write(n == 1 ? "line.$.ivx" : "line.$" + std::to_string(n) + ".ivx", "other\n");
    EXPECT_EQ(engine::write_results(cf, f, file("line.m1d"), file("line.obs")), 1);
    EXPECT_EQ(common_test::read_all(f), text);
    EXPECT_FALSE(exists("line.m1d"));
    EXPECT_FALSE(exists("line.obs"));
    EXPECT_FALSE(logged("Model response stored"));
    EXPECT_TRUE(logged("Results not stored: " + f + " could not be written; no result file was replaced."));
}

// The record of an inverted sounding holds the accepted model's response
// and the apparent resistivities of that response, also where the fit's
// last trial was refused (the first sounding of the example line).
TEST_F(Braxenol, TheRecordHoldsTheAcceptedModelsResponseAndItsApparentResistivities) {
    std::ifstream in(std::string(TEM_SOURCE_DIR) + "/examples/line10_inloop.ivx", std::ios::binary);
    std::string f = write("line.ivx", std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_EQ(ivx_data::ivx_read(cf, f, log_file::shown), 0);
    invert(1);
    const ivx_data::trn_rec& r = cf.hTrn[0];
    engine::run_state check;
    check.cf = cf;
    ASSERT_EQ(engine::tem_data::load_tem_sounding(check, 1), 0);
    (void)engine::tem_dbdt::update_armod(check.tem_data);
    const auto& c = check.tem_data;
    ASSERT_GT(c.NTW, 10);
    for (int32_t w = 0; w < c.NTW; ++w) {
        const auto j = static_cast<std::size_t>(c.JTWREC[static_cast<std::size_t>(w)] - 1);
        EXPECT_NEAR(r.FARMOD[j], c.FARMOD[static_cast<std::size_t>(w)], 1.0E-4f * r.FARMOD[j]) << "window " << j + 1;
    }
}

}  // namespace
