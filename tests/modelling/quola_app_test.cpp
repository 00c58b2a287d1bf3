// Quola's model editor and menus on the headless kit, with scripted answers.
#include <gtest/gtest.h>

#include "../common/common_test_support.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "common/clock_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/headless/script.h"
#include "kit/kit.h"
#include "kit/render/raster.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_app.h"
#include "modelling/tem_data.h"
#include "screen/kit_screen.h"

namespace fs = std::filesystem;
using namespace m1d_data;
using kit::script::field;

namespace {

class QuolaApp : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        prg::set(prg::id::quola);
        fortran_format::register_with_kit();
        modelling::tem_data::reset();
        clock_util::set_fixed({2026, 12, 17, 9, 5, 7});
        kit::set_resource_owner("quola");
        int32_t st = 0;
        initmodel(st);
    }
    void TearDown() override {
        clock_util::clear_fixed();
        CommonTest::TearDown();
    }
    // Runs the whole program until it stops; its exit status.
    static int32_t run_program() {
        try {
            quola_app::quola();
        } catch (const run_ended& s) {
            return s.status;
        }
        return -1;
    }
    static std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const auto& r : kit::script::records_of("box")) out.push_back(r.text);
        return out;
    }
    common_test::ScratchDir dir;
};

TEST_F(QuolaApp, WindowSizeFollowsTheScreen) {
    struct size_case {
        int W, H, w, h;
    };
    for (const size_case& c : {size_case{1280, 1024, 1087, 870}, size_case{1024, 768, 815, 652},
                               size_case{1920, 1080, 1147, 918}}) {
        int32_t w = 0, h = 0;
        quola_app::window_size(c.W, c.H, w, h);
        EXPECT_EQ(w, c.w) << c.W;
        EXPECT_EQ(h, c.h) << c.W;
    }
}

TEST_F(QuolaApp, EditorPacksClampsAndReadsBack) {
    // Before the dialog: windows out of range dropped, widths halved at most,
    // the azimuth reduced; these changes stay even after Cancel.
    NTIMES = 3;
    WTIME[0] = 1.0e-5f, WTIME[1] = 2.0f, WWIDTH[1] = 3.0f, WTIME[2] = 4.0f, WWIDTH[2] = 1.0f;
    XAZM = 400.0f;
    std::string path = "/data/model1.mod";
    kit::script::dialog(109, {}, 1042);
    int32_t st = 9;
    quola_app::editmodel(path, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(XAZM, 40.0f);
    EXPECT_EQ(NTIMES, 3);
    EXPECT_EQ(WTIME[0], 2.0f);
    EXPECT_EQ(WWIDTH[0], 1.0f);
    EXPECT_EQ(WTIME[1], 4.0f);
    EXPECT_EQ(WTIME[2], 0.1221f);  // the first default window behind them
    EXPECT_EQ(WTIME[3], MISSING);
    EXPECT_EQ(path, "/data/model1.mod");

    // Continue: grid rows with a gap, a receiver row with three cells, layers.
    kit::script::reset();
    kit::set_resource_owner("quola");
    fortran_format::register_with_kit();
    std::vector<field> f = {
        {1018, "model2.mod", 0, 0, 102},
        {1016, "ft", 0, 0, 102},
        {1011, "L7", 0, 0, 102},
        {1026, "5", 0, 0, 106},
        {1024, "", 1, 2, 103},  {1024, "", 2, 2, 103},  // row 2 emptied
        {1024, "9.0", 1, 4, 103}, {1024, "20.0", 2, 4, 103},
        {1019, "7", 1, 2, 103}, {1019, "1", 2, 2, 103}, {1019, "2", 3, 2, 103},  // no R.L.: dropped
        {1039, "10", 1, 2, 107}, {1039, "30", 1, 3, 107}, {1039, "50", 2, 1, 107}, {1039, "3", 4, 2, 107},
    };
    kit::script::dialog(109, f, 1041);
    quola_app::editmodel(path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(path, "/data/model2.mod");
    EXPECT_EQ(LENGTHUNITS, "ft");
    EXPECT_EQ(LINE, "L7");
    EXPECT_EQ(TXID, 5.0f);
    ASSERT_EQ(NTIMES, 3);  // rows 1, 3 and 4 (its width cut to half its centre)
    EXPECT_NEAR(WTIME[1], 0.1221f, 1e-5f);
    EXPECT_NEAR(WTIME[2], 9.0f, 1e-3f);
    EXPECT_NEAR(WWIDTH[2], 4.5f, 1e-3f);
    EXPECT_GT(TWBEG[2], 0.0f);  // begin and end follow the edited windows
    EXPECT_NEAR(TWEND[2] - TWBEG[2], 4.5f, 1e-3f);
    EXPECT_EQ(NRX, 1);
    EXPECT_EQ(NLAYER, 2);  // three resistivities and one thickness
    EXPECT_EQ(LAYERRES[1], 10.0f);
    EXPECT_EQ(LAYERTHK[0], 50.0f);
    EXPECT_EQ(LAYERTHK[1], 1.0e9f);
    EXPECT_EQ(LAYERMUR[0], 1.0f);
    EXPECT_EQ(LAYERMUR[1], 3.0f);
}

TEST_F(QuolaApp, EditorKeepsEachLayerWhole) {
    // A layer without a usable resistivity goes with its thickness and
    // permeability; one without a usable thickness becomes the half-space.
    NLAYER = 4;
    LAYERRES = {};
    LAYERRES[0] = 100.0f, LAYERRES[1] = -5.0f, LAYERRES[2] = 30.0f, LAYERRES[3] = 7.0f;
    LAYERTHK[0] = 10.0f, LAYERTHK[1] = 20.0f, LAYERTHK[2] = 0.0f;
    LAYERMUR[0] = 1.0f, LAYERMUR[1] = 2.0f, LAYERMUR[2] = 3.0f;
    std::string path;
    kit::script::dialog(109, {}, 1042);
    int32_t st = 0;
    quola_app::editmodel(path, st);
    EXPECT_EQ(NLAYER, 2);
    EXPECT_EQ(LAYERRES[1], 30.0f);
    EXPECT_EQ(LAYERMUR[1], 3.0f);
    EXPECT_EQ(LAYERTHK[0], 10.0f);
    EXPECT_EQ(LAYERRES[2], MISSING);
}

TEST_F(QuolaApp, ExitAfterAnEditAsksAndNoWritesNothing) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "new.mod", 0, 0, 102}}, 1041);
    kit::script::menu(40003);
    kit::script::box(kit::answer_no);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Should current model be saved?"});
    EXPECT_FALSE(fs::exists(dir.path() / "new.in"));
}

TEST_F(QuolaApp, ExitAfterAnEditAndYesSavesTheModel) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "new.mod", 0, 0, 102}}, 1041);
    kit::script::menu(40003);
    kit::script::box(kit::answer_ok);
    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "new.in"));
}

TEST_F(QuolaApp, EditThenCancelKeepsEarlierChangesMarked) {
    kit::script::menu(40006);
    kit::script::dialog(109, {}, 1041);
    kit::script::menu(40004);
    kit::script::dialog(109, {}, 1042);
    kit::script::menu(40003);
    kit::script::box(kit::answer_no);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Should current model be saved?"});
}

TEST_F(QuolaApp, CloseInTheFileMenuAsksAboutUnsavedWork) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "closing.mod", 0, 0, 102}}, 1041);
    kit::script::menu(40001);
    kit::script::close();
    kit::script::box(kit::answer_ok);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Should current model be saved?"});
    EXPECT_TRUE(fs::exists(dir.path() / "closing.in"));
}

TEST_F(QuolaApp, CancelAtTheCloseBoxKeepsTheProgramAndItsModel) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "kept.mod", 0, 0, 102}}, 1041);
    kit::script::close();
    kit::script::box(kit::answer_cancel);  // the program goes on
    kit::script::menu(40003);
    kit::script::box(kit::answer_no);
    EXPECT_EQ(run_program(), 0);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, "Should current model be saved?");
        EXPECT_EQ(b.flags, kit::box_yes_no_cancel);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "kept.in"));
}

TEST_F(QuolaApp, AScriptThatRunsDryIsNotAskedAboutTheModel) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "dry.mod", 0, 0, 102}}, 1041);
    EXPECT_EQ(run_program(), 2);
    EXPECT_TRUE(box_texts().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "dry.in"));
}

TEST_F(QuolaApp, SavingAModelWithoutANameAsksForOne) {
    kit::script::menu(40006);
    kit::script::dialog(109, {}, 1041);
    kit::script::menu(40001);
    kit::script::menu(40007);
    kit::script::file((dir.path() / "named.in").string());
    kit::script::box(kit::answer_no);
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "named.in"));
    EXPECT_EQ(kit::script::records_of("file").size(), 1u);
}

TEST_F(QuolaApp, AFailedSaveAtExitReturnsToTheMenu) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "m.mod", 0, 0, 102}}, 1041);
    kit::script::menu(40003);
    kit::script::box(kit::answer_ok);   // save: the folder is gone by then
    kit::script::box(kit::answer_ok);   // the error box
    kit::script::menu(40003);
    kit::script::box(kit::answer_no);   // asked again: the model is still unsaved
    fs::path gone = dir.path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    // The model was never written: the run did not do what was asked of it.
    EXPECT_EQ(run_program(), 1);
    fs::current_path(dir.path());
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Should current model be saved?");
    EXPECT_EQ(boxes[1].rfind("Error writing file m.in", 0), 0u) << boxes[1];
    EXPECT_EQ(boxes[2], "Should current model be saved?");
}

TEST_F(QuolaApp, SaveOfAnEditedModelOffersTheRun) {
    kit::script::menu(40006);
    kit::script::dialog(109, {{1018, "edited.mod", 0, 0, 102}}, 1041);
    kit::script::menu(40001);
    kit::script::menu(40004);  // ignored in the file menu
    kit::script::menu(40007);
    kit::script::box(kit::answer_no);
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"Model has changed since last data calculation\rRun model to update calculated data?"});
    EXPECT_TRUE(fs::exists(dir.path() / "edited.in"));
}

TEST_F(QuolaApp, FailedOpenStaysInTheInitialMenu) {
    common_test::touch(dir.path() / "bad.mod");
    std::ofstream(dir.path() / "bad.mod") << "&QUOLA\nNoSuchItem=1\n/\n";
    kit::script::menu(40005);
    kit::script::file((dir.path() / "bad.mod").string());
    kit::script::box(kit::answer_ok);
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Read ERROR on line:\rNoSuchItem=1"});
    EXPECT_EQ(NRX, 0);
}

}  // namespace

namespace {

TEST_F(QuolaApp, PlanViewDrawsOnlyWithAModel) {
    kit::WInitialise("");
    kit::WindowOpen(47, -1, -1, 800, 600, 0, "QUOLA");
    auto texts = [] {
        std::vector<std::string> out;
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(t->text);
        return out;
    };
    NRX = 0;
    int32_t st = 0;
    modelling::qcm_plot::plot_map_view("/data/m.in", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(texts().empty());
    NRX = 1;
    modelling::qcm_plot::plot_map_view("/data/m.in", st);
    EXPECT_EQ(st, 0);
    const auto t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Plan View of Survey Configuration"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Model m.in"), t.end());
}

}  // namespace
