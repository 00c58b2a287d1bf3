// Veltris on the Qt front end, as a user meets it: the program starts on a
// data file and shows the survey configuration of what it read; Cancel there
// leaves nothing loaded and the data commands greyed; File > Open reads the
// file again; an edited line name, coil area, array type and Z direction are
// taken on Continue (the fields that follow them change at once); the menu
// command shows them when the dialog opens again, and Cancel there changes
// nothing, so File > Exit ends the run without a question with status 0, the
// data file untouched.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/headless/script.h"
#include "review_app/avg_file.h"
#include "review_app/edit_cfg.h"
#include "review_plots/review_store.h"
#include "tests/support/review_app/reset_all.h"
#include "review_app/review_input.h"
#include "review_app/review_prep.h"
#include "review_app/tmd_avg.h"
#include "review_app/veltris.h"
#include "review_plots/tmd_data.h"
#include "tests/common/common_test_support.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;

constexpr int kCfg = 103;

class QtVeltris : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::veltris);
        log_file::reset();
        fortran_format::register_with_kit();
        review_app::reset_all();
        std::string tmpl = (fs::temp_directory_path() / "qt_veltris.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        old_ = fs::current_path();
        fs::current_path(dir_);  // the log files go to the current folder
        file_ = (dir_ / "current.avg").string();
        fs::copy_file(fs::path(TEM_TEST_DATA_DIR) / "review_app" / "current.avg", file_);
        // The survey information beside it adds what the data file's header
        // does not say.
        std::ofstream(dir_ / "current.mde") << "\\ Survey information\n$ Job.By = Field crew\n$ Line.Azimuth = 30\n";
        kit::script::set_arguments({file_});
    }
    void TearDown() override {
        if (!kit::qt::running()) return;
        end_test();
        log_file::reset();
        prg::set(prg::id::test);
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static QMainWindow* main_window() { return kit::qt::window_widget(0); }
    static QDialog* cfg() { return kit::qt::dialog_widget(kCfg); }
    static bool cfg_up() { return program_waits() && cfg() && cfg()->isVisible(); }
    static bool cfg_gone() { return program_waits() && !cfg(); }
    template <class T>
    static T* field(int id) {
        auto* w = cfg()->findChild<T*>(QString::number(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static QString text(int id) {
        auto* e = field<QLineEdit>(id);
        return e ? e->text().trimmed() : QString();
    }
    static QString area(int row) {
        auto* g = field<QTableWidget>(1038);
        auto* item = g ? g->item(row, 0) : nullptr;
        return item ? item->text().trimmed() : QString();
    }
    static void press(int id) {
        auto* b = field<QPushButton>(id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void type_into(int id, const QString& s) {
        auto* e = field<QLineEdit>(id);
        ASSERT_NE(e, nullptr) << id;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, s);
    }
    template <class W>
    static W* modal() {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        return w && w->isVisible() ? w : nullptr;
    }

    // Controls whose pictures cover one another (a label by the extent of
    // its text), and controls that run past the dialog's edge.
    static QStringList overlaps(QDialog* d) {
        std::vector<std::pair<QString, QRect>> shown;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            bool number = false;
            w->objectName().toInt(&number);
            if (!number || !w->isVisible() || w->parentWidget() != d) continue;
            QRect r = w->geometry();
            if (auto* l = qobject_cast<QLabel*>(w)) r.setWidth(l->fontMetrics().horizontalAdvance(l->text()));
            shown.emplace_back(w->objectName(), r);
        }
        QStringList out;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (!d->rect().contains(shown[i].second)) out << shown[i].first + " past the edge";
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i].second.intersects(shown[j].second)) out << shown[i].first + " over " + shown[j].first;
        }
        return out;
    }

    // The menu bar as shown: each top-level entry, a popup's entries after
    // it indented; "(off)" after a greyed one.
    static QStringList menus() {
        if (auto* f = kit::qt::running()) f->flush();
        QStringList out;
        auto entry = [](QAction* a, const QString& indent) {
            return indent + a->text() + (a->isEnabled() ? "" : " (off)");
        };
        for (QAction* a : main_window()->menuBar()->actions()) {
            out << entry(a, "");
            if (a->menu())
                for (QAction* b : a->menu()->actions()) out << entry(b, "  ");
        }
        return out;
    }
    static QStringList menus_with_data_commands(bool on) {
        const QString off = on ? "" : " (off)";
        return {"&File",
                "  &Open",
                "  &Save" + off,
                "  Save &As" + off,
                "  E&xit",
                "Edit Survey Configuration" + off,
                "Read Stn File" + off,
                "&Moving Average Filter" + off,
                "Auto &Skip" + off,
                "Average Repeats" + off,
                "Merge Data" + off,
                "&Review Data" + off,
                "E&xit"};
    }

    // Runs the program to its end; the status it ended with.
    std::optional<int32_t> run() {
        try {
            review_app::veltris(rs);
        } catch (const run_ended& s) {
            return s.status;
        }
    }

    fs::path dir_, old_;
    std::string file_;
    // The program's store, to look at while and after it runs.
    review_plots::review_store rs;
};

TEST_F(QtVeltris, MenusAndTheSurveyConfigurationOnADisplay) {
    auto& tmd = rs.tmd_data;
    const std::string original = common_test::read_all(file_);
    const QString title = QString::fromStdString(review_app::veltris_title(file_));
    session(
        {
            // Start-up: the read stops in the survey configuration.
            {cfg_up,
             [&] {
                 ASSERT_NE(main_window(), nullptr);
                 EXPECT_TRUE(main_window()->isVisible());
                 EXPECT_EQ(main_window()->windowTitle(), title);
                 // 0.85 of the 1024-pixel screen high, 1.25 times that wide.
                 EXPECT_EQ(main_window()->width(), 1087);
                 EXPECT_EQ(main_window()->height(), 870);
                 EXPECT_EQ(cfg()->windowTitle(), QStringLiteral("Verify TEM survey configuration"));
                 EXPECT_EQ(text(1025), QStringLiteral("Test job"));
                 EXPECT_EQ(text(1027), QStringLiteral("Field crew"));
                 EXPECT_EQ(text(1028), QStringLiteral("L100"));
                 EXPECT_EQ(text(1049), QStringLiteral("30.0"));
                 // The survey's receiver heading of 90 degrees; Y 90 degrees
                 // left of X with Z up.
                 EXPECT_EQ(text(1096), QStringLiteral("90.0"));
                 EXPECT_EQ(field<QComboBox>(1097)->currentText(), QStringLiteral("up"));
                 EXPECT_EQ(text(1098), QStringLiteral("0.0"));
                 EXPECT_EQ(field<QComboBox>(1054)->currentText(), QStringLiteral("MVL"));
                 EXPECT_EQ(field<QComboBox>(1040)->currentText(), QStringLiteral("m"));
                 EXPECT_EQ(text(1030), QStringLiteral("0.0"));
                 EXPECT_EQ(text(1031), QStringLiteral("1.00"));
                 EXPECT_EQ(text(1032), QStringLiteral("1000.0"));
                 EXPECT_EQ(text(1056), QStringLiteral("25.00"));
                 EXPECT_EQ(field<QSpinBox>(1101)->value(), 1);
                 // Hz transients of 100 m^2; no x or y receiver: the coil
                 // areas "$ Rx.Area = 100" gives all three, as Kaspero shows.
                 EXPECT_EQ(area(0), QStringLiteral("100.0"));
                 EXPECT_EQ(area(1), QStringLiteral("100.0"));
                 EXPECT_EQ(area(2), QStringLiteral("100.0"));
                 // A moving loop has no fixed centre; the Y azimuth only shows.
                 EXPECT_FALSE(field<QLineEdit>(1047)->isEnabled());
                 EXPECT_FALSE(field<QLineEdit>(1048)->isEnabled());
                 EXPECT_FALSE(field<QLineEdit>(1098)->isEnabled());
                 EXPECT_EQ(overlaps(cfg()).join(", ").toStdString(), "");
                 press(1010);
             }},
            // Cancelled: nothing loaded, the data commands greyed.
            {[&] { return cfg_gone() && tmd.NTrn == 0; },
             [] {
                 EXPECT_EQ(menus(), menus_with_data_commands(false));
                 choose_from_menu_bar(main_window(), "&File", "&Open");
             }},
            {[] { return modal<QFileDialog>() != nullptr; },
             [&] {
                 auto* fd = modal<QFileDialog>();
                 EXPECT_EQ(fd->windowTitle(), QStringLiteral("Select TEM *.avg or *.qdb file for input"));
                 // The proposed name is the file read last.
                 ASSERT_EQ(fd->selectedFiles().size(), 1);
                 EXPECT_EQ(fd->selectedFiles()[0], QString::fromStdString(file_));
                 QMetaObject::invokeMethod(fd, "accept");
             }},
            // Read again: the user renames the line and makes the loop a
            // fixed one, whose centre can then be typed at once; with Z
            // positive down the Y azimuth shown turns round at once too.
            {cfg_up,
             [] {
                 EXPECT_EQ(text(1028), QStringLiteral("L100"));
                 type_into(1028, "L200");
                 field<QTableWidget>(1038)->item(2, 0)->setText("250");
                 field<QComboBox>(1054)->setCurrentIndex(0);
             }},
            {[] { return program_waits() && cfg() && field<QLineEdit>(1047)->isEnabled(); },
             [] {
                 EXPECT_TRUE(field<QLineEdit>(1048)->isEnabled());
                 field<QComboBox>(1097)->setCurrentIndex(1);
             }},
            {[] { return program_waits() && cfg() && text(1098) == QStringLiteral("180.0"); }, [] { press(1009); }},
            {[&] { return cfg_gone() && tmd.NTrn >= 1; },
             [&] {
                 EXPECT_EQ(menus(), menus_with_data_commands(true));
                 EXPECT_EQ(main_window()->windowTitle(), title);
                 EXPECT_EQ(tmd.hTemSurvey.sLineName, "L200");
                 EXPECT_EQ(tmd.hTemSurvey.iTemArray, 1);
                 EXPECT_EQ(tmd.hTemSurvey.fRxHPR[2], 180.0f);
                 for (int i = 0; i < tmd.NTrn; ++i)
                     EXPECT_EQ(tmd.hTrn[static_cast<std::size_t>(i)].fRxArea, 250.0f) << i;
                 choose_from_menu_bar(main_window(), "Edit Survey Configuration", "");
             }},
            // The menu command shows what was taken.
            {cfg_up,
             [] {
                 EXPECT_EQ(text(1028), QStringLiteral("L200"));
                 EXPECT_EQ(field<QComboBox>(1054)->currentText(), QStringLiteral("FXL"));
                 EXPECT_TRUE(field<QLineEdit>(1047)->isEnabled());
                 EXPECT_EQ(field<QComboBox>(1097)->currentText(), QStringLiteral("down"));
                 EXPECT_EQ(area(2), QStringLiteral("250.0"));
                 press(1010);
             }},
            // The command cancelled changed nothing: Exit asks nothing.
            {cfg_gone, [] { choose_from_menu_bar(main_window(), "&File", "E&xit"); }},
        },
        30000);
    EXPECT_EQ(run(), std::optional<int32_t>(0));
    EXPECT_EQ(tmd.hTemSurvey.sLineName, "L200");
    EXPECT_EQ(common_test::read_all(file_), original);
    EXPECT_FALSE(main_window()->isVisible());  // the window went with the program
}

}  // namespace
