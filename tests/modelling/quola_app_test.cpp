// Quola's model editor and menus on the headless kit, with scripted answers.
#include <gtest/gtest.h>

#include "../common/common_test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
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
using m1d_data::MISSING;
using kit::script::field;

namespace {

class QuolaApp : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        prg::set(prg::id::quola);
        fortran_format::register_with_kit();
        clock_util::set_fixed({2026, 12, 17, 9, 5, 7});
        kit::set_resource_owner("quola");
        int32_t st = 0;
        m1d_data::initmodel(M, st);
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
    m1d_data::model M;  // the editor's model in the editor's tests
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
    M.NTIMES = 3;
    M.WTIME[0] = 1.0e-5f, M.WTIME[1] = 2.0f, M.WWIDTH[1] = 3.0f, M.WTIME[2] = 4.0f, M.WWIDTH[2] = 1.0f;
    M.XAZM = 400.0f;
    std::string path = "/data/model1.mod";
    kit::script::dialog(109, {}, 1042);
    int32_t st = 9;
    quola_app::editmodel(M, path, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(M.XAZM, 40.0f);
    EXPECT_EQ(M.NTIMES, 3);
    EXPECT_EQ(M.WTIME[0], 2.0f);
    EXPECT_EQ(M.WWIDTH[0], 1.0f);
    EXPECT_EQ(M.WTIME[1], 4.0f);
    EXPECT_EQ(M.WTIME[2], 0.1221f);  // the first default window behind them
    EXPECT_EQ(M.WTIME[3], MISSING);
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
    quola_app::editmodel(M, path, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(path, "/data/model2.mod");
    EXPECT_EQ(M.LENGTHUNITS, "ft");
    EXPECT_EQ(M.LINE, "L7");
    EXPECT_EQ(M.TXID, 5.0f);
    ASSERT_EQ(M.NTIMES, 3);  // rows 1, 3 and 4 (its width cut to half its centre)
    EXPECT_NEAR(M.WTIME[1], 0.1221f, 1e-5f);
    EXPECT_NEAR(M.WTIME[2], 9.0f, 1e-3f);
    EXPECT_NEAR(M.WWIDTH[2], 4.5f, 1e-3f);
    EXPECT_GT(M.TWBEG[2], 0.0f);  // begin and end follow the edited windows
    EXPECT_NEAR(M.TWEND[2] - M.TWBEG[2], 4.5f, 1e-3f);
    EXPECT_EQ(M.NRX, 1);
    EXPECT_EQ(M.NLAYER, 2);  // three resistivities and one thickness
    EXPECT_EQ(M.LAYERRES[1], 10.0f);
    EXPECT_EQ(M.LAYERTHK[0], 50.0f);
    EXPECT_EQ(M.LAYERTHK[1], 1.0e9f);
    EXPECT_EQ(M.LAYERMUR[0], 1.0f);
    EXPECT_EQ(M.LAYERMUR[1], 3.0f);
}

TEST_F(QuolaApp, EditorKeepsEachLayerWhole) {
    // A layer without a usable resistivity goes with its thickness and
    // permeability; one without a usable thickness becomes the half-space.
    M.NLAYER = 4;
    M.LAYERRES = {};
    M.LAYERRES[0] = 100.0f, M.LAYERRES[1] = -5.0f, M.LAYERRES[2] = 30.0f, M.LAYERRES[3] = 7.0f;
    M.LAYERTHK[0] = 10.0f, M.LAYERTHK[1] = 20.0f, M.LAYERTHK[2] = 0.0f;
    M.LAYERMUR[0] = 1.0f, M.LAYERMUR[1] = 2.0f, M.LAYERMUR[2] = 3.0f;
    std::string path;
    kit::script::dialog(109, {}, 1042);
    int32_t st = 0;
    quola_app::editmodel(M, path, st);
    EXPECT_EQ(M.NLAYER, 2);
    EXPECT_EQ(M.LAYERRES[1], 30.0f);
    EXPECT_EQ(M.LAYERMUR[1], 3.0f);
    EXPECT_EQ(M.LAYERTHK[0], 10.0f);
    EXPECT_EQ(M.LAYERRES[2], MISSING);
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
    EXPECT_EQ(box_texts(), std::vector<std::string>{"1 problem reading " + (dir.path() / "bad.mod").string() +
                                                    ":\r\rRead ERROR on line:\rNoSuchItem=1\r\rNo model is loaded."});
    // Exit ended the run without a question: no model was taken.
    EXPECT_EQ(kit::script::records_of("box").size(), 1u);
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
    M.NRX = 0;
    int32_t st = 0;
    modelling::qcm_plot::plot_map_view(M, "/data/m.in", st);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(texts().empty());
    M.NRX = 1;
    modelling::qcm_plot::plot_map_view(M, "/data/m.in", st);
    EXPECT_EQ(st, 0);
    const auto t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Plan View of Survey Configuration"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Model m.in"), t.end());
}

}  // namespace

namespace {

constexpr const char* kSave = "Should current model be saved?";

// Quola as a user drives it, with the bundled models to open: work in
// progress is never dropped without the exit's question, the model file
// keeps what the user wrote, a bad file is reported once and leaves the
// model as it was, and each run of the model says what it wrote.
class QuolaSession : public QuolaApp {
protected:
    void SetUp() override {
        QuolaApp::SetUp();
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop_model.in", dir.path() / "model.in");
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_fixedloop.in", dir.path() / "other.in");
        original = read("model.in");
    }
    std::string read(const std::string& name) const { return common_test::read_all(dir.file(name)); }
    // The texts drawn in the main window as the run left it.
    static std::vector<std::string> window_texts() {
        std::vector<std::string> out;
        for (const auto& it : kit::window_display_list(0).items)
            if (const auto* t = std::get_if<kit::render::text_item>(&it)) out.push_back(t->text);
        return out;
    }
    static bool window_shows(const std::string& text) {
        const auto t = window_texts();
        return std::any_of(t.begin(), t.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }
    // Opens model.in and edits it: the second layer's resistivity becomes 20.
    void open_and_edit() const {
        kit::script::menu(40005);
        kit::script::file(dir.file("model.in"));
        kit::script::menu(40004);
        kit::script::dialog(109, {{1039, "20", 1, 2, 107}}, 1041);
    }
    std::string original;
};

// File > Open and File > New over an edited model ask the exit's question:
// Cancel keeps the model and its unsaved mark (the exit asks again), No
// drops it, Yes saves it first. New starts untitled, so that no later save
// writes the new model over the old file, and a New given up in its editor
// leaves the edited model in place, still unsaved.
TEST_F(QuolaSession, OpenAndNewOverAnEditedModelAskAsExitDoes) {
    struct flow {
        const char* name;
        int command;                         // 40005 Open, 40006 New
        int answer;                          // to the question
        void (*then)(const fs::path& dir);   // what the user does after it
        std::vector<std::string> boxes;      // every box of the run
        bool saved;                          // model.in holds the edit afterwards
        const char* written;                 // another file the run writes ("" none)
    };
    const flow flows[] = {
        {"Open, Cancel", 40005, kit::answer_cancel,
         [](const fs::path&) {
             kit::script::menu(40003);  // Exit Menu
             kit::script::menu(40003);  // Exit: still unsaved
             kit::script::box(kit::answer_no);
         },
         {kSave, kSave}, false, ""},
        {"Open, No", 40005, kit::answer_no,
         [](const fs::path& d) {
             kit::script::file((d / "other.in").string());
             kit::script::menu(40003);  // nothing unsaved now
         },
         {kSave}, false, ""},
        {"Open, Yes", 40005, kit::answer_ok,
         [](const fs::path& d) {
             kit::script::file((d / "other.in").string());
             kit::script::menu(40003);
         },
         {kSave}, true, ""},
        {"New, Cancel", 40006, kit::answer_cancel,
         [](const fs::path&) {
             kit::script::menu(40003);
             kit::script::close();
             kit::script::box(kit::answer_no);
         },
         {kSave, kSave}, false, ""},
        {"New, No, then Continue and save", 40006, kit::answer_no,
         [](const fs::path& d) {
             kit::script::dialog(109, {}, 1041);
             kit::script::menu(40003);
             kit::script::box(kit::answer_ok);  // save: the new model has no name yet
             kit::script::file((d / "fresh.in").string());
         },
         {kSave, kSave}, false, "fresh.in"},
        {"New, No, then the editor's Cancel", 40006, kit::answer_no,
         [](const fs::path&) {
             kit::script::dialog(109, {}, 1042);
             kit::script::close();  // the edited model is still there, unsaved
             kit::script::box(kit::answer_no);
         },
         {kSave, kSave}, false, ""},
    };
    for (const flow& f : flows) {
        SCOPED_TRACE(f.name);
        kit::script::reset();
        kit::set_resource_owner("quola");
        std::ofstream(dir.file("model.in"), std::ios::binary) << original;
        fs::remove(dir.file("fresh.in"));
        open_and_edit();
        kit::script::menu(40001);
        kit::script::menu(f.command);
        kit::script::box(f.answer);
        f.then(dir.path());
        EXPECT_EQ(run_program(), 0);
        EXPECT_EQ(box_texts(), f.boxes);
        EXPECT_EQ(read("model.in").find("LayerRES(2)=20.00") != std::string::npos, f.saved) << read("model.in");
        if (!f.saved) {
            EXPECT_EQ(read("model.in"), original);
        }
        if (*f.written) {
            EXPECT_NE(read(f.written).find("&QUOLA"), std::string::npos);
        }
        EXPECT_EQ(kit::script::pending(), 0u);
    }
}

// The description the editor shows is the one the file keeps: a line as long
// as the model holds (128 characters) is saved whole, a longer one is named
// in a box and the editor comes back to it; a first header line the user
// wrote stays (the save's stamp takes only a line of its own or a blank one).
TEST_F(QuolaSession, TheModelFileKeepsTheDescriptionTheUserWrote) {
    const std::string line1 =
        "Header(1)=\"Line 10 of the bundled example as an in-loop survey: a 100 m loop laid out around each station\"";
    const std::string line2 = "Header(2)=\"Over a layered earth every station sees the same response, so each receiver "
                              "is at the loop centre\"";
    ASSERT_NE(original.find(line1), std::string::npos);
    ASSERT_NE(original.find(line2), std::string::npos);
    const std::string typed(128, 'd');
    const std::string too_long = std::string(140, 'x');
    kit::script::menu(40005);
    kit::script::file(dir.file("model.in"));
    kit::script::menu(40004);
    kit::script::dialog(109, {{1013, typed, 0, 0, 102}, {1014, too_long, 0, 0, 102}}, 1041);
    kit::script::box(kit::answer_ok);  // the line is too long for the file
    kit::script::dialog(109, {{1014, "short", 0, 0, 102}}, 1041);
    kit::script::menu(40001);
    kit::script::menu(40007);
    kit::script::box(kit::answer_no);  // no run before the save
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("140 characters"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("128"), std::string::npos) << boxes[0];
    const std::string saved = read("model.in");
    EXPECT_NE(saved.find(line1), std::string::npos) << saved;
    EXPECT_NE(saved.find(line2), std::string::npos) << saved;
    EXPECT_NE(saved.find("Header(3)=\"" + typed + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Header(4)=\"short\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("From QUOLA"), std::string::npos) << saved;
    EXPECT_TRUE(window_shows("Model saved in model.in.")) << ::testing::PrintToString(window_texts());

    // A new model saved: the save's date takes a first line left blank; one
    // the user writes in the editor is the file's.
    const struct {
        std::vector<field> typed;
        const char* first;  // the first header line saved
        const char* second;
    } news[] = {
        {{{1018, "new.in", 0, 0, 102}, {1012, "mine", 0, 0, 102}}, "From QUOLA v1.00a  Date:17/12/2026  Time:09:05",
         "mine"},
        {{{1018, "new.in", 0, 0, 102}, {1015, "my first line", 0, 0, 102}}, "my first line", nullptr},
    };
    for (const auto& n : news) {
        SCOPED_TRACE(n.first);
        kit::script::reset();
        kit::set_resource_owner("quola");
        fs::remove(dir.file("new.in"));  // a new model's save asks before replacing one
        kit::script::menu(40006);
        kit::script::dialog(109, n.typed, 1041);
        kit::script::menu(40001);
        kit::script::menu(40007);
        kit::script::box(kit::answer_no);
        kit::script::menu(40003);
        EXPECT_EQ(run_program(), 0);
        const std::string made = read("new.in");
        EXPECT_NE(made.find("Header(1)=\"" + std::string(n.first) + "\"\n"), std::string::npos) << made;
        if (n.second) {
            EXPECT_NE(made.find("Header(2)=\"" + std::string(n.second) + "\"\n"), std::string::npos) << made;
        }
    }
}

// Texts longer than the model keeps are not cut at the next save without a
// word: the reading's one box, a warning, names the file, each text and its
// line; the model is loaded, and the save writes what the box said it keeps.
TEST_F(QuolaSession, ALongTextInTheFileIsNamedWhenTheModelIsRead) {
    const std::string header(140, 'h'), project(130, 'p');
    std::string text = original;
    const std::size_t at = text.find("Header(2)=");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('\n', at);
    text.replace(at, end - at, "Header(2)=\"" + header + "\"\n Project='" + project + "'");
    std::ofstream(dir.file("long.in"), std::ios::binary) << text;
    const int header_line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;

    kit::script::menu(40005);
    kit::script::file(dir.file("long.in"));
    kit::script::box(kit::answer_ok);
    kit::script::menu(40004);
    kit::script::dialog(109, {{1039, "20", 1, 2, 107}}, 1041);
    kit::script::menu(40001);
    kit::script::menu(40007);
    kit::script::box(kit::answer_no);  // no run before the save
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "WARNING");
    EXPECT_EQ(boxes[0].text, "2 problems reading " + dir.file("long.in") + ":\r\r WARNING: Header(2) on line " +
                                 std::to_string(header_line) + " holds 140 characters;\r the model keeps its first 128, "
                                 "and a save writes those.\r\r WARNING: Project on line " +
                                 std::to_string(header_line + 1) + " holds 130 characters;\r the model keeps its first "
                                 "128, and a save writes those.\r\rThe model is loaded.");
    const std::string saved = read("long.in");
    EXPECT_NE(saved.find("Header(2)=\"" + header.substr(0, 128) + "\"\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Project=\"" + project.substr(0, 128) + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("LayerRES(2)=20.00"), std::string::npos) << saved;
}

// A model file that cannot be read gives one box that names it and shows its
// first bad lines, counting the rest (all of them in the log), and the model
// held before, its name and what it computes stay as they were.
TEST_F(QuolaSession, AFailedOpenIsOneBoxAndKeepsTheModel) {
    std::ofstream(dir.file("bad.in")) << "&QUOLA\nNLayer=abc\nNoSuchItem=1\nTxCX=1.0\nWTime(65)=1.0\n"
                                         "LayerRES(33)=5\nTxCY=zz\n/\n";
    kit::script::menu(40005);
    kit::script::file(dir.file("model.in"));
    kit::script::menu(40001);
    kit::script::menu(40005);
    kit::script::file(dir.file("bad.in"));
    kit::script::box(kit::answer_ok);
    kit::script::menu(40003);  // Exit Menu
    kit::script::menu(40009);  // the model read before still runs, under its own name
    kit::script::dialog(101, {{1001, "1"}, {1002, "0"}, {1003, "0"}, {1004, "0"}, {1005, "0"}}, 1041);
    kit::script::idle();
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& b = boxes[0];
    EXPECT_NE(b.find(dir.file("bad.in")), std::string::npos) << b;
    EXPECT_NE(b.find("Read ERROR on line:\rNLayer=abc"), std::string::npos) << b;
    EXPECT_NE(b.find("NoSuchItem=1"), std::string::npos) << b;
    EXPECT_NE(b.find("... and 2 more"), std::string::npos) << b;
    EXPECT_NE(b.find("The model read before is kept"), std::string::npos) << b;
    const std::string log = read("quola.log");
    for (const char* l : {"NLayer=abc", "NoSuchItem=1", "WTime(65)=1.0", "LayerRES(33)=5", "TxCY=zz"})
        EXPECT_NE(log.find(l), std::string::npos) << l;
    EXPECT_TRUE(fs::exists(dir.file("model.avg")));
    EXPECT_FALSE(fs::exists(dir.file("bad.avg")));
    EXPECT_NE(read("model.avg").find("$Tx.Center=0,0 m"), std::string::npos);  // the in-loop model's loop

    // With no model held, a failed Open leaves none: Run Model is not offered.
    kit::script::reset();
    kit::set_resource_owner("quola");
    kit::script::menu(40005);
    kit::script::file(dir.file("bad.in"));
    kit::script::box(kit::answer_ok);
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("No model is loaded."), std::string::npos) << box_texts()[0];
}

// Run Model ends with a line in the window saying which files it wrote, or
// why it wrote none.
TEST_F(QuolaSession, RunModelSaysWhatItWrote) {
    const std::vector<field> avg_ivx = {{1001, "1"}, {1002, "1"}, {1003, "0"}, {1004, "0"}, {1005, "0"}};
    const std::vector<field> none = {{1001, "0"}, {1002, "0"}, {1003, "0"}, {1004, "0"}, {1005, "0"}};
    const struct {
        const char* name;
        std::vector<field> formats;
        int exit;
        bool folder_in_the_way;  // a folder named model.avg
        const char* line;
    } cases[] = {
        {"written", avg_ivx, 1041, false, "Data output complete: model.avg, model.ivx"},
        {"formats cancelled", avg_ivx, 1042, false,
         "No data files written: the choice of output formats was cancelled."},
        {"no format chosen", none, 1041, false, "No data files written: no output format was chosen."},
        {"write failed", avg_ivx, 1041, true, "No data files written: model.avg could not be written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        kit::set_resource_owner("quola");
        for (const char* f : {"model.avg", "model.ivx"}) fs::remove_all(dir.file(f));
        if (c.folder_in_the_way) fs::create_directory(dir.file("model.avg"));
        kit::script::menu(40005);
        kit::script::file(dir.file("model.in"));
        kit::script::menu(40009);
        kit::script::dialog(101, c.formats, c.exit);
        if (c.folder_in_the_way) kit::script::box(kit::answer_ok);  // the error box
        kit::script::idle();
        kit::script::menu(40003);
        run_program();
        EXPECT_TRUE(window_shows(c.line)) << ::testing::PrintToString(window_texts());
        EXPECT_EQ(fs::is_regular_file(dir.file("model.ivx")), std::string(c.name) == "written");
    }
}

// A save writes over a file the user did not open or choose in Save As
// (a name typed in the editor) only after "already exists" is answered Yes;
// No leaves that file as it was and the model unsaved (Exit asks about it).
// The file the model came from, or one not there yet, is written without it.
TEST_F(QuolaSession, ASaveAsksBeforeReplacingAFileTheUserDidNotOpen) {
    const std::string kExists = "model.in already exists.\rDo you want to replace it?";
    const std::string kOtherExists = "other.in already exists.\rDo you want to replace it?";
    const std::string kRun = "Model has changed since last data calculation\rRun model to update calculated data?";
    const std::string other = read("other.in");
    const struct {
        const char* name;
        bool open_first;           // model.in is opened before the edit
        const char* typed;         // the editor's "Model File Name"
        int answer;                // to "already exists" (0: not asked)
        std::vector<std::string> boxes;
        const char* replaced;      // the file the save wrote ("" none)
        const char* line;          // the window's line after the save
    } cases[] = {
        {"New over model.in, Yes", false, "model.in", kit::answer_ok, {kExists, kRun}, "model.in",
         "Model saved in model.in."},
        {"New over model.in, No", false, "model.in", kit::answer_no, {kExists, kSave}, "",
         "Model not saved: model.in already exists."},
        {"New as model (the .in added), No", false, "model", kit::answer_no, {kExists, kSave}, "",
         "Model not saved: model.in already exists."},
        {"New, a file not there yet", false, "fresh.in", 0, {kRun}, "fresh.in", "Model saved in fresh.in."},
        {"Opened model.in renamed to other.in, No", true, "other.in", kit::answer_no, {kOtherExists, kSave}, "",
         "Model not saved: other.in already exists."},
        {"Opened model.in saved under its own name", true, "model.in", 0, {kRun}, "model.in",
         "Model saved in model.in."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::script::reset();
        kit::set_resource_owner("quola");
        std::ofstream(dir.file("model.in"), std::ios::binary) << original;
        std::ofstream(dir.file("other.in"), std::ios::binary) << other;
        fs::remove(dir.file("fresh.in"));
        if (c.open_first) {
            kit::script::menu(40005);
            kit::script::file(dir.file("model.in"));
            kit::script::menu(40004);
        } else {
            kit::script::menu(40006);
        }
        std::vector<field> typed = {{1018, c.typed, 0, 0, 102}};
        if (c.open_first) typed.push_back({1039, "20", 1, 2, 107});
        kit::script::dialog(109, typed, 1041);
        kit::script::menu(40001);
        kit::script::menu(40007);
        if (c.answer != 0) kit::script::box(c.answer);
        if (*c.replaced) kit::script::box(kit::answer_no);  // no run before the save
        kit::script::idle();
        kit::script::menu(40003);
        if (!*c.replaced) kit::script::box(kit::answer_no);  // still unsaved: Exit asks
        EXPECT_EQ(run_program(), 0);
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_TRUE(window_shows(c.line)) << ::testing::PrintToString(window_texts());
        for (const std::string f : {"model.in", "other.in"})
            EXPECT_EQ(read(f) == (f == "other.in" ? other : original), f != c.replaced) << f;
        EXPECT_EQ(fs::exists(dir.file("fresh.in")), c.replaced == std::string("fresh.in"));
        EXPECT_EQ(kit::script::pending(), 0u);
    }
}

// Quola saves its model as every program rewrites a file (the rewrite
// helper's rule): a model file reached through a symbolic link and one only
// its owner may read come out of Quola's save as the helper leaves such files.
TEST_F(QuolaSession, TheModelSaveFollowsTheRewriteRule) {
    fs::create_directory(dir.file("store"));
    fs::copy_file(dir.file("model.in"), dir.file("store/model.in"));
    fs::copy_file(dir.file("model.in"), dir.file("store/twin.in"));
    fs::remove(dir.file("model.in"));
    fs::create_symlink("store/model.in", dir.file("model.in"));
    fs::create_symlink("store/twin.in", dir.file("twin.in"));
    for (const char* f : {"store/model.in", "store/twin.in"}) ::chmod(dir.file(f).c_str(), 0600);
    // The twin is rewritten by the helper itself.
    std::string sError;
    ASSERT_EQ(file_rewrite::rewrite_file(dir.file("twin.in"), "rewritten\n", sError), 0) << sError;

    open_and_edit();
    kit::script::menu(40001);
    kit::script::menu(40007);
    kit::script::box(kit::answer_no);
    kit::script::menu(40003);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(fs::is_symlink(dir.file("model.in")), fs::is_symlink(dir.file("twin.in")));
    const bool through = read("store/twin.in") == "rewritten\n";
    EXPECT_EQ(read("store/model.in").find("LayerRES(2)=20.00") != std::string::npos, through);
    struct stat a{}, b{};
    ASSERT_EQ(::stat(dir.file("model.in").c_str(), &a), 0);
    ASSERT_EQ(::stat(dir.file("twin.in").c_str(), &b), 0);
    EXPECT_EQ(a.st_mode & 07777, b.st_mode & 07777);
    EXPECT_NE(read("model.in").find("LayerRES(2)=20.00"), std::string::npos);
}

}  // namespace
