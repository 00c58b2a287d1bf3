// Quola's model editor on the Qt front end: the four tab pages with their
// grids show the model; a value typed on the Tx page reaches the model on
// Continue.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_app.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;

// Gives the test a running Qt display, an open main window and a model holding the defaults of
// initmodel. The test changes a few fields, queues a lambda that plays the user, then calls
// quola_app::editmodel, whose modal dialog the lambda reads, fills in and leaves. What the user
// typed is then checked in the same model.
class QtQuolaEditor : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::quola);
        log_file::reset();
        fortran_format::register_with_kit();
        kit::set_resource_owner("quola");
        kit::WInitialise("");
        kit::WindowOpen(47, -1, -1, 800, 600, 0, "QUOLA");
        int32_t st = 0;
        m1d_data::initmodel(md, st);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has skipped, so without a display there is
        // nothing here to undo.
        if (!kit::qt::running()) return;
        end_test();
        log_file::reset();
        prg::set(prg::id::test);
    }
    template <class T>
    static T* child(QWidget* w, int id) {
        // Controls are found by their numeric id, which is the widget's object name in decimal,
        // such as "1040". A miss is recorded but null still comes back, as ASSERT_NE cannot be
        // used in a function that returns a value.
        auto* c = w->findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    m1d_data::model md;
    static QString header(QTableWidget* g, int col) {
        // A column without a header item gives an empty string, so the comparison fails instead of
        // dereferencing null.
        auto* item = g->horizontalHeaderItem(col);
        return item ? item->text() : QString();
    }
};

TEST_F(QtQuolaEditor, TabPagesAndGridsShowTheModel) {
    md.NLAYER = 2;
    // Index 1 is the second layer, expected below in grid row 1, column 0 as "20.00".
    md.LAYERRES[1] = 20.0f;
    // A date an earlier save put in the first header line, and a second line
    // longer than the 80 characters an older editor kept.
    md.HEADER[0] = "From QUOLA v1.00a  Date:17/12/2026  Time:09:05";
    const std::string second(98, 's');
    md.HEADER[1] = second;
    const std::string typed(120, 't');
    std::string path = "/data/model.mod";
    // An ASSERT inside the lambda leaves only the lambda, so this flag tells the test body whether
    // the steps ran through to the final click.
    bool shown = false;
    // Queued before editmodel is called, because that call does not return until the dialog is
    // finished with.
    soon([&] {
        QDialog* dlg = nullptr;
        ASSERT_TRUE(settle([&] {
            // Looked up afresh on each poll; the cast gives null while no modal dialog is up.
            dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dlg && dlg->isVisible();
        }));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit Model Parameters"));
        auto* tabs = child<QTabWidget>(dlg, 1040);
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Tx"));
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Rx"));
        EXPECT_EQ(tabs->tabText(3), QStringLiteral("Layers"));
        EXPECT_EQ(child<QLineEdit>(tabs, 1010)->text(), QStringLiteral("Quola Modeling"));
        EXPECT_EQ(child<QLineEdit>(tabs, 1018)->text(), QStringLiteral("model.mod"));
        // The description shows the four lines the file keeps, the date as it
        // stands (a save renews it), every character of the others.
        EXPECT_EQ(child<QLineEdit>(tabs, 1015)->text().toStdString(), md.HEADER[0]);
        EXPECT_TRUE(child<QLineEdit>(tabs, 1015)->isReadOnly());
        EXPECT_EQ(child<QLineEdit>(tabs, 1012)->text().toStdString(), second);
        EXPECT_FALSE(child<QLineEdit>(tabs, 1012)->isReadOnly());
        auto* third = child<QLineEdit>(tabs, 1013);
        // Nothing is selected first, so HEADER[2] can equal the typed text only if this box starts
        // empty. The text must also outlast the three page changes that follow.
        third->setFocus();
        QTest::keyClicks(third, QString::fromStdString(typed));

        tabs->setCurrentIndex(2);
        auto* windows = child<QTableWidget>(tabs, 1024);
        auto* receivers = child<QTableWidget>(tabs, 1019);
        ASSERT_NE(windows, nullptr);
        ASSERT_NE(receivers, nullptr);
        EXPECT_EQ(header(windows, 0), QStringLiteral("Center"));
        EXPECT_EQ(header(windows, 1), QStringLiteral("Width"));
        EXPECT_EQ(windows->rowCount(), 64);
        EXPECT_EQ(header(receivers, 3), QStringLiteral("R.L. (m)"));
        EXPECT_EQ(receivers->rowCount(), 128);
        ASSERT_NE(windows->item(0, 0), nullptr);
        // The test never sets this value: 0.0305 comes from initmodel.
        EXPECT_EQ(windows->item(0, 0)->text().trimmed(), QStringLiteral("3.0500E-02"));

        tabs->setCurrentIndex(3);
        auto* layers = child<QTableWidget>(tabs, 1039);
        ASSERT_NE(layers, nullptr);
        EXPECT_EQ(header(layers, 0), QStringLiteral("Resistivity (ohm-m)"));
        EXPECT_EQ(header(layers, 2), QStringLiteral("Depth (m)"));
        EXPECT_EQ(header(layers, 3), QStringLiteral("Rel. Permeability"));
        ASSERT_NE(layers->item(1, 0), nullptr);
        EXPECT_EQ(layers->item(1, 0)->text().trimmed(), QStringLiteral("20.00"));
        ASSERT_NE(layers->item(0, 2), nullptr);
        EXPECT_EQ(layers->item(0, 2)->text().trimmed(), QStringLiteral("100.0"));

        tabs->setCurrentIndex(1);
        auto* ramp = child<QLineEdit>(tabs, 1034);
        // Selecting the old value makes the typed digits replace it; otherwise they would be added
        // to it.
        ramp->selectAll();
        QTest::keyClicks(ramp, "125");
        shown = true;
        QTest::mouseClick(child<QPushButton>(dlg, 1041), Qt::LeftButton);
    });
    // Starts nonzero so that the 0 expected below must come from editmodel.
    int32_t st = 9;
    quola_app::editmodel(md, path, st);
    EXPECT_TRUE(shown);
    EXPECT_EQ(st, 0);
    // 125 is exact in a float, so plain equality holds.
    EXPECT_EQ(md.TXRAMP, 125.0f);
    EXPECT_EQ(md.NLAYER, 2);
    EXPECT_EQ(md.HEADER[1], second);
    EXPECT_EQ(md.HEADER[2], typed);
}

}  // namespace
