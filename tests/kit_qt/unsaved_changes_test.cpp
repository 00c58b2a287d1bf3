// The close box of a program window that holds unsaved work, on a real
// display: it asks whether to save first; Cancel keeps the program (and the
// work) open, No ends it without writing, Yes writes; with nothing changed
// it ends at once. One case per program that can hold unsaved changes.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "common/fortran_format.h"
#include "front_end/kaspero_read_model.h"
#include "front_end/qcc_plot.h"
#include "review_plots/review_store.h"
#include "tests/support/front_end/reset_all.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "kit/headless/script.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_app.h"
#include "tests/support/review_app/reset_all.h"
#include "review_app/review_input.h"
#include "review_app/veltris.h"
#include "review_plots/tmd_data.h"
#include "screen/kit_screen.h"
#include "sections/pantero.h"
#include "sections/reset_all.h"
#include "sections/store.h"
#include "tests/common/common_test_support.h"
#include "tests/program_fixture.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;

QMainWindow* main_window() { return kit::qt::window_widget(0); }
QMessageBox* question() {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return b && b->isVisible() ? b : nullptr;
}
QDialog* modal_dialog() {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() && !qobject_cast<QMessageBox*>(d) ? d : nullptr;
}
void press(QWidget* d, int id) {
    auto* b = d->findChild<QPushButton*>(QString::number(id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}
void answer(QMessageBox::StandardButton which) {
    ASSERT_NE(question(), nullptr);
    auto* b = question()->button(which);
    ASSERT_NE(b, nullptr) << "the question has no such button";
    QTest::mouseClick(b, Qt::LeftButton);
}
// The user clicks the window's close box.
void close_box() { main_window()->close(); }

// The steps of a close that is asked about: the question, Cancel (the
// program goes on waiting, its window open), the close box again, then the
// last answer.
std::vector<step> asked_twice(QString& text, QMessageBox::StandardButton last) {
    return {
        {[] { return question() != nullptr; },
         [&text] {
             text = question()->text();
             answer(QMessageBox::Cancel);
         }},
        {[] { return program_waits() && !question(); },
         [] {
             EXPECT_TRUE(main_window()->isVisible());
             close_box();
         }},
        {[] { return question() != nullptr; }, [last] { answer(last); }},
    };
}

// A question that must not come: if it does, it is counted and answered No
// (so the program goes on to its end). The step is done with when the test
// is, so that no later test meets it.
class unasked {
public:
    step guard() const {
        return {[live = live_] { return !*live || question() != nullptr; },
                [live = live_, asked = asked_] {
                    if (!*live) return;
                    *asked = true;
                    answer(QMessageBox::No);
                }};
    }
    bool asked() const { return *asked_; }
    ~unasked() {
        *live_ = false;
        settle([] { return false; }, 100);
    }

private:
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true), asked_ = std::make_shared<bool>(false);
};

class QtUnsavedChanges : public program_test::ProgramTest {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        fortran_format::register_with_kit();
    }
    void TearDown() override {
        if (!kit::qt::running()) return;
        end_test();
        leave();
        prg::set(prg::id::test);
    }
    template <class F>
    static std::optional<int32_t> run(F program) {
        try {
            program();
        } catch (const run_ended& s) {
            return s.status;
        }
        return std::nullopt;
    }
    // Veltris on a data file with its survey information beside it.
    void start_veltris() {
        enter(prg::id::veltris, "qt_unsaved_veltris");
        review_app::reset_all();
        fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "review_app" / "current.avg", path("current.avg"));
        write("current.mde", "\\ Survey information\n$ Line.Azimuth = 30\n");
        kit::script::set_arguments({path("current.avg")});
    }
    // The survey configuration the read stops in, taken as it is.
    static step take_configuration() {
        return {[] { return program_waits() && kit::qt::dialog_widget(103); },
                [] { press(kit::qt::dialog_widget(103), 1009); }};
    }
    bool data_loaded() const { return program_waits() && !kit::qt::dialog_widget(103) && rs.tmd_data.NTrn > 0; }
    static std::vector<step> joined(std::vector<step> a, const std::vector<step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // Veltris's store, to look at while and after it runs.
    review_plots::review_store rs;
};

TEST_F(QtUnsavedChanges, VeltrisAfterAnAutoSkip) {
    start_veltris();
    const std::string original = read("current.avg");
    QString text;
    session(joined(
                {
                    take_configuration(),
                    {[this] { return data_loaded(); }, [] { choose_from_menu_bar(main_window(), "Auto &Skip", ""); }},
                    {[] { return modal_dialog() != nullptr; }, [] { press(modal_dialog(), 1009); }},
                    {[] { return program_waits() && !modal_dialog(); }, close_box},
                },
                asked_twice(text, QMessageBox::No)),
            30000);
    EXPECT_EQ(run([this] { review_app::veltris(rs); }), std::optional<int32_t>(0));
    EXPECT_EQ(text, QStringLiteral("Should current.avg data be saved?"));
    EXPECT_EQ(read("current.avg"), original);  // No writes nothing
}

TEST_F(QtUnsavedChanges, VeltrisWithNothingChangedEndsAtOnce) {
    start_veltris();
    const unasked none;
    session({
        take_configuration(),
        {[this] { return data_loaded(); }, close_box},
        none.guard(),
    });
    EXPECT_EQ(run([this] { review_app::veltris(rs); }), std::optional<int32_t>(0));
    EXPECT_FALSE(none.asked());
}

// Kaspero's review of the two-sounding control file: a skip edited with the
// mouse, then the program's close box.
struct kaspero_review {
    ivx_data::control_file cf;  // the control file under review
    kaspero_model::file_marks marks;
    std::string sIvx;
    review_plots::qcc_window::data win;  // the review window's state
    explicit kaspero_review(const fs::path& dir) {
        mdp_data::reset();
        kit::WindowOpen(7, -1, -1, 800, 600, 0, "KASPERO");
        front_end::reset_all();
        for (const char* name : {"two.ivx", "two.m1d"})
            fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "review" / name, dir / name);
        sIvx = (dir / "two.ivx").string();
        std::string s = sIvx;
        EXPECT_EQ(kaspero_model::read_model(cf, marks, s), 0);
        std::string d, t;
        review_plots::qcc_window::qcc_plot_initialize(cf, win, d, t);
    }
    static QDialog* review() { return kit::qt::dialog_widget(review_plots::qcc_window::IDD_REVIEW); }
    static bool shown() { return program_waits() && review() && review()->isVisible(); }
    float skipped_error() const { return cf.hTrn[0].FNVERR[1]; }
    // A click on window 2 of sounding 1 (0.3 ms, 100 of the data unit).
    void click_window_2() const {
        using namespace screen::qcc_plot;
        const float gx = FDATA_X1 + (FDATA_X2 - FDATA_X1) * (std::log10(0.3f) - std::log10(win.FTMIN)) /
                                        (std::log10(win.FTMAX) - std::log10(win.FTMIN));
        const float gy = FDATA_Y1 + (FDATA_Y2 - FDATA_Y1) * (fplot_nv(100.0f) - win.FPVMIN) / (win.FPVMAX - win.FPVMIN);
        int32_t px = 0, py = 0;
        kit::IGrUnitsToPixels(gx, gy, px, py);
        QTest::mouseClick(kit::qt::canvas_of(0), Qt::LeftButton, {}, QPoint(px, py));
    }
};

TEST_F(QtUnsavedChanges, KasperoReviewedSkips) {
    enter(prg::id::kaspero, "qt_unsaved_kaspero");
    kaspero_review k(fs::current_path());
    const std::string before = common_test::read_all(k.sIvx);
    QString text;
    session(joined(
        {
            {kaspero_review::shown, [&k] { k.click_window_2(); }},
            {[&k] { return program_waits() && k.skipped_error() > 1000.0f; }, close_box},
        },
        asked_twice(text, QMessageBox::Yes)));
    // The close ends the program (status 3) once the edits are written.
    EXPECT_EQ(front_end::qcc_plot::qcc_review(k.cf, k.marks, k.win, k.sIvx), 3);
    EXPECT_EQ(text, QStringLiteral("Save skip-flag edits to two.ivx?"));
    EXPECT_NE(common_test::read_all(k.sIvx), before);
    EXPECT_EQ(kaspero_review::review(), nullptr);
}

TEST_F(QtUnsavedChanges, KasperoReviewWithoutEditsClosesAtOnce) {
    enter(prg::id::kaspero, "qt_unsaved_kaspero");
    kaspero_review k(fs::current_path());
    const std::string before = common_test::read_all(k.sIvx);
    const unasked none;
    session({{kaspero_review::shown, close_box}, none.guard()});
    EXPECT_EQ(front_end::qcc_plot::qcc_review(k.cf, k.marks, k.win, k.sIvx), 3);
    EXPECT_FALSE(none.asked());
    EXPECT_EQ(common_test::read_all(k.sIvx), before);
}

TEST_F(QtUnsavedChanges, QuolaEditedModel) {
    enter(prg::id::quola, "qt_unsaved_quola");
    kit::set_resource_owner("quola");
    QString text;
    session(joined(
                {
                    {[] { return program_waits() && main_window() && main_window()->isVisible(); },
                     [] { choose_from_menu_bar(main_window(), "&New", ""); }},
                    // A new model, named.
                    {[] { return modal_dialog() != nullptr; },
                     [] {
                         auto* name = modal_dialog()->findChild<QLineEdit*>("1018");
                         ASSERT_NE(name, nullptr);
                         name->setText("new.mod");
                         press(modal_dialog(), 1041);
                     }},
                    {[] { return program_waits() && !modal_dialog(); }, close_box},
                },
                asked_twice(text, QMessageBox::No)),
            30000);
    EXPECT_EQ(run([] { quola_app::quola(); }), std::optional<int32_t>(0));
    EXPECT_EQ(text, QStringLiteral("Should current model be saved?"));
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        EXPECT_NE(e.path().extension(), ".in") << e.path();  // No writes no model
}

TEST_F(QtUnsavedChanges, PanteroEditedSettings) {
    enter(prg::id::pantero, "qt_unsaved_pantero");
    sections::store S;
    ASSERT_EQ(sections::reset_all(S), 0);
    fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "sections" / "line10_fixedloop.m1d", path("ex.m1d"));
    write("ex.mde", "\\ Survey information\n$PANTERO: CPrev = no\n");
    kit::script::set_arguments({path("ex.m1d")});
    const auto limits = [] { return kit::qt::dialog_widget(101); };
    QString text;
    session(joined(
                {
                    // Loading: the limits and the annotation as they are; the
                    // settings file is not updated.
                    {[=] { return program_waits() && limits() && limits()->isVisible(); },
                     [=] { press(limits(), 1053); }},
                    {[] { return modal_dialog() != nullptr; }, [] { press(modal_dialog(), 1053); }},
                    {[] { return question() != nullptr; }, [] { answer(QMessageBox::No); }},
                    // Then the user sets another horizontal scale.
                    {[=] { return program_waits() && !limits() && !question(); },
                     [] { choose_from_menu_bar(main_window(), "Edit Limits and Scale", ""); }},
                    {[=] { return program_waits() && limits() && limits()->isVisible(); },
                     [=] {
                         auto* e = limits()->findChild<QLineEdit*>("1015");
                         ASSERT_NE(e, nullptr);
                         e->selectAll();
                         QTest::keyClicks(e, "5000");
                         press(limits(), 1053);
                     }},
                    {[=] { return program_waits() && !limits() && !question(); }, close_box},
                },
                asked_twice(text, QMessageBox::Yes)),
            30000);
    EXPECT_EQ(run([&] { sections::pantero(S); }), std::optional<int32_t>(0));
    EXPECT_EQ(text, QStringLiteral("Should the changed settings be saved in ex.mde?"));
    const std::string mde = read("ex.mde");
    EXPECT_EQ(mde.rfind("\\ Survey information\n", 0), 0u) << mde;  // the other lines stay
    EXPECT_NE(mde.find("$PANTERO: "), std::string::npos) << mde;
    EXPECT_NE(mde.find("5000"), std::string::npos) << mde;
}

}  // namespace
