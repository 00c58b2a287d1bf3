// Dialogs, boxes and file selectors on the Qt front end: what a user enters
// through Qt's widgets comes back through the kit's get-operations.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QApplication>

#include <cmath>
#include <type_traits>
#include <filesystem>
#include <fstream>

#include "kit/kit.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;
using kit::control_kind;

// Runs during static initialisation, so the templates are registered before a test asks for them;
// the bool exists just to give the lambda a place to run. The tests then load dialogs by number
// alone, which relies on SetUp naming the owner "qt_dialogs" used here.
const bool templates = [] {
    // The last two arguments are the default button and the cancel button: Enter leaves with 1090,
    // while Escape and the frame leave with 1084. The ranges matter to the tests as well: 12
    // passes for field 1085 (1 to 32) and 40 is refused.
    kit::register_dialog(kit::dlg(
        "qt_dialogs", 101, "Verify input parameters", 200, 172,
        {kit::ctl(1001, control_kind::static_text, "Turn-off time (s)", 7, 9, 70, 8),
         kit::ctl(1083, control_kind::real, "", 80, 7, 60, 12).range(0, 1),
         kit::ctl(1002, control_kind::static_text, "Window count", 7, 25, 70, 8),
         kit::ctl(1085, control_kind::integer, "", 80, 23, 40, 12).range(1, 32),
         kit::ctl(1003, control_kind::static_text, "Units", 7, 41, 70, 8),
         kit::ctl(1006, control_kind::combo).at(80, 39, 60, 60),
         kit::ctl(1082, control_kind::list_box).at(150, 7, 45, 45),
         kit::ctl(1087, control_kind::check_box, "Plot skipped data", 7, 57, 100, 10),
         kit::ctl(1036, control_kind::radio, "Plot Resistivity", 7, 70, 90, 10, kit::ctl_group),
         kit::ctl(1037, control_kind::radio, "Plot IP", 100, 70, 90, 10),
         kit::ctl(1057, control_kind::spin, "", 7, 84, 40, 12).range(1, 64),
         kit::ctl(1081, control_kind::trackbar, "", 60, 84, 100, 14),
         kit::grid_ctl(1094,
                       {kit::col("Label"), kit::col("Use", control_kind::check_box, 20),
                        kit::col("Field", control_kind::combo, 50)},
                       3)
             .at(7, 100, 186, 48),
         kit::ctl(1090, control_kind::default_button, "Continue", 80, 153, 50, 14),
         kit::ctl(1084, control_kind::push_button, "Cancel", 140, 153, 50, 14)},
        1090, 1084));
    // Control numbers are local to a dialog: 1081 is a trackbar in 101 and an edit field here, and
    // 1057 a spin field there and a trackbar here. The closing 0 means that no button stands for
    // cancel, so closing by the frame reaches the program as a message.
    kit::register_dialog(kit::dlg(
        "qt_dialogs", 102, "Review TEM data and models", 187, 100,
        {kit::ctl(1069, control_kind::static_text, "", 7, 5, 100, 8),
         kit::ctl(1081, control_kind::edit, "", 7, 16, 100, 12),
         kit::ctl(1057, control_kind::trackbar, "", 110, 16, 70, 14),
         kit::ctl(1015, control_kind::bitmap, "", 110, 32, 70, 24),
         kit::ctl(1058, control_kind::default_button, "&Previous", 7, 40, 45, 14),
         kit::ctl(1068, control_kind::push_button, "E&xit Review", 57, 40, 45, 14),
         kit::grid_ctl(1012, {kit::col("Cmp", control_kind::check_box, 30)}, 3).at(7, 60, 100, 36)},
        1058, 0));
    // A model editor: a tab control over two loaded page dialogs.
    kit::register_dialog(kit::dlg("qt_dialogs", 103, "General", 150, 40,
                                  {kit::ctl(1010, control_kind::edit, "", 7, 7, 100, 12)}));
    // The caption "Tx" serves as the tab's text once 109 shows this dialog as a page.
    kit::register_dialog(kit::dlg("qt_dialogs", 106, "Tx", 150, 40,
                                  {kit::ctl(1026, control_kind::real, "", 7, 7, 60, 12)}));
    // The page list holds dialog numbers in tab order, 103 first and 106 second. Both have to be
    // loaded before 109 is shown, since their controls and values belong to them and not to this
    // template.
    kit::register_dialog(kit::dlg("qt_dialogs", 109, "Edit Model Parameters", 170, 90,
                                  {kit::ctl(1040, control_kind::tab, "", 5, 5, 160, 60).with_pages({103, 106}),
                                   kit::ctl(1041, control_kind::default_button, "Continue", 60, 70, 50, 14),
                                   kit::ctl(1042, control_kind::push_button, "Cancel", 115, 70, 50, 14)},
                                  1041, 1042));
    // A dialog without geometry is laid out plainly.
    kit::register_dialog(kit::dlg("qt_dialogs", 107, "Resistivity or IP?", 0, 0,
                                  {kit::ctl(1036, control_kind::radio, "Plot Resistivity"),
                                   kit::ctl(1037, control_kind::radio, "Plot IP"),
                                   kit::ctl(1053, control_kind::default_button, "Continue"),
                                   kit::ctl(1054, control_kind::push_button, "Cancel")},
                                  1053, 1054));
    // A small dialog with a long title, and a grid whose cells hold more
    // than its columns' template widths.
    kit::register_dialog(kit::dlg("qt_dialogs", 110, "Select the file types to save with the reviewed data", 60, 30,
                                  {kit::ctl(1090, control_kind::default_button, "OK", 5, 10, 40, 14)}, 1090, 0));
    // The template widths 30, 20 and 30 are too small for the texts the test puts in, and 30 rows
    // are more than need to show at once. The zero size leaves the layout to the front end.
    kit::register_dialog(kit::dlg(
        "qt_dialogs", 111, "Annotation", 0, 0,
        {kit::grid_ctl(1058, {kit::col("Author", control_kind::edit, 30), kit::col("Date", control_kind::edit, 20),
                              kit::col("Report", control_kind::edit, 30)},
                       30),
         kit::ctl(1053, control_kind::default_button, "Continue"), kit::ctl(1054, control_kind::push_button, "Cancel")},
        1053, 1054));
    return true;
}();

// Fixture for the tests that act as the user. A modal show blocks, and so does waiting for a
// message, so a test hands its clicks and keys to `soon` or `when_up` beforehand; they run while
// the kit waits, and the test reads the results back afterwards.
class QtDialogs : public ::testing::Test {
protected:
    // A skip ends SetUp at once and keeps the test body from running, so a machine without a
    // display reports a skip and not a failure.
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        kit::set_resource_owner("qt_dialogs");
        kit::WInitialise("");
        // The place and size are relied on later: the window spans x from 100 to about 740, so a
        // dialog put at x = 800 is clear of it and stays where it was put.
        kit::WindowOpen(7, 100, 100, 640, 480, 0, "Dialogs");
    }
    // GoogleTest calls this after a skipped SetUp too, so end_test is also reached when begin_test
    // was not.
    void TearDown() override { end_test(); }

    // Runs `fill` on the modal dialog (or box, or selector) once it is up.
    template <class W = QDialog>
    static void when_up(std::type_identity_t<std::function<void(W*)>> fill) {
        // `fill` is captured by copy because this lambda runs after when_up has returned. What
        // `fill` itself refers to must outlive the blocking show that follows, which holds for
        // locals of the test body. The type_identity in the signature stops W from being deduced,
        // so a plain lambda converts and W stays QDialog unless named.
        soon([fill] {
            W* w = nullptr;
            // The cast makes the wait specific: a modal widget of another class than W does not
            // count. On a timeout the assertion leaves this lambda and `fill` is not run.
            ASSERT_TRUE(settle([&] {
                w = qobject_cast<W*>(QApplication::activeModalWidget());
                return w && w->isVisible();
            }));
            fill(w);
        });
    }

    // The front end names each control's widget by its number, and findChild searches all levels,
    // so a control on a tab page is found from the dialog or from the tabs. T has to fit the
    // widget's class, otherwise the result is null and the failure shows the number.
    template <class T>
    static T* child(QWidget* w, int id) {
        auto* c = w->findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }

    // Check boxes and radio buttons take clicks on their box or their text.
    static void tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    // Selecting first makes the keys replace the old text: "0.0001" becomes "2.5E-3" and is not
    // appended to. Real key events are used so that the field reacts as it does to a user.
    static void type_into(QLineEdit* e, const char* text) {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

// The round trip has three stages: the program puts values, the lambda changes them through the
// widgets, and the get-operations must return the changed ones. The values entered differ from
// those put, so a get that merely echoed the put would fail.
TEST_F(QtDialogs, AModalDialogFilledThroughItsWidgetsReturnsItsValues) {
    kit::WDialogLoad(101);
    kit::WDialogPutReal(1083, 1e-4f);
    kit::WDialogPutInteger(1085, 8);
    kit::WDialogPutMenu(1006, {"m", "ft"}, 2, 1);
    kit::WDialogPutMenu1(1082, {"Line 1", "Line 2", "Line 3"}, 3, 0);
    kit::WDialogPutCheckBox(1087, 0);
    kit::WDialogPutRadioButton(1036);
    kit::WDialogPutInteger(1057, 4);
    kit::WDialogRangeTrackbar(1081, 1, 20, 4);
    kit::WDialogPutTrackbar(1081, 5);
    // Gives the three grid rows their first-column texts; the second of them is edited below.
    kit::WGridPutString(1094, 1, {"Easting", "Northing", "Elevation"}, 3);
    // The last list holds the chosen entry of each row, counted from 1. All rows start at entry 1,
    // so the {1, 3, 1} read back shows that row 2 alone was changed.
    kit::WGridPutMenu(1094, 3, {"none", "X", "Y"}, 3, {1, 1, 1}, 3);

    // Filled inside the lambda while the dialog is up and checked once the show has returned.
    bool had_focus = false;
    QSize size;
    when_up([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Verify input parameters"));
        size = dlg->size();
        // Focus on the control the program named.
        auto* real = child<QLineEdit>(dlg, 1083);
        // Focus arrives through window system events, so it is waited for, up to a second, before
        // typing moves on to other fields.
        had_focus = settle([&] { return QApplication::focusWidget() == real; }, 1000);
        EXPECT_EQ(child<QLabel>(dlg, 1001)->text(), QStringLiteral("Turn-off time (s)"));
        EXPECT_EQ(real->text(), QStringLiteral("0.0001"));
        type_into(real, "2.5E-3");
        type_into(child<QLineEdit>(dlg, 1085), "12");
        child<QComboBox>(dlg, 1006)->setCurrentIndex(1);
        auto* lines = child<QListWidget>(dlg, 1082);
        EXPECT_EQ(lines->count(), 3);
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualItemRect(lines->item(2)).center());
        tick(child<QCheckBox>(dlg, 1087));
        tick(child<QRadioButton>(dlg, 1037));
        child<QSpinBox>(dlg, 1057)->setValue(9);
        child<QSlider>(dlg, 1081)->setValue(7);
        // Qt addresses a cell as (row, column) from 0, the kit as (column, row) from 1. So item(1,
        // 0) is the kit's cell 1, 2, and item(2, 1) is its cell 2, 3. The combo boxes inside the
        // grid are named the kit's way: "3,2" is column 3, row 2.
        auto* grid = child<QTableWidget>(dlg, 1094);
        ASSERT_EQ(grid->rowCount(), 3);
        grid->item(1, 0)->setText("Northing (m)");
        grid->item(2, 1)->setCheckState(Qt::Checked);
        grid->findChild<QComboBox*>("3,2")->setCurrentIndex(2);
        // This click ends the modal loop, so it has to be the last step.
        QTest::mouseClick(child<QPushButton>(dlg, 1090), Qt::LeftButton);
    });
    // Returns once a button has closed the dialog. The third argument names the field that gets
    // the focus, which is what had_focus checks.
    kit::WDialogShow(-1, -1, 1083, kit::show_modal);
    EXPECT_TRUE(had_focus);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1090);
    // The program is told the size the dialog has on the screen: at least
    // its units' pixels in the font's metrics, more where its controls need it.
    EXPECT_EQ(size, QSize(kit::WInfoDialog(kit::DialogWidth), kit::WInfoDialog(kit::DialogHeight)));
    // The template is 200 by 172 dialog units. The front end gives the pixels of one unit across
    // and down, and the products are a lower bound, not an exact size.
    double ax = 0, ay = 0;
    kit::current_front_end().dialog_unit_pixels(*kit::find_dialog("qt_dialogs", 101), ax, ay);
    EXPECT_GE(size.width(), std::lround(200 * ax));
    EXPECT_GE(size.height(), std::lround(172 * ay));

    float real = 0;
    kit::WDialogGetReal(1083, real);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_FLOAT_EQ(real, 2.5e-3f);
    // Menus answer from 1 where Qt counts from 0: combo index 1 comes back as 2 and list item 2 as
    // 3.
    int32_t i = 0;
    kit::WDialogGetInteger(1085, i);
    EXPECT_EQ(i, 12);
    kit::WDialogGetMenu(1006, i);
    EXPECT_EQ(i, 2);
    kit::WDialogGetMenu1(1082, i);
    EXPECT_EQ(i, 3);
    kit::WDialogGetCheckBox(1087, i);
    EXPECT_EQ(i, 1);
    // The group is read through its first button and answers the position of the chosen one: 1037
    // is the second, so 2.
    kit::WDialogGetRadioButton(1036, i);
    EXPECT_EQ(i, 2);
    kit::WDialogGetInteger(1057, i);
    EXPECT_EQ(i, 9);
    kit::WDialogGetTrackbar(1081, i);
    EXPECT_EQ(i, 7);
    std::string s;
    kit::WGridGetCellString(1094, 1, 2, s);
    EXPECT_EQ(s, "Northing (m)");
    kit::WGridGetCellCheckBox(1094, 2, 3, i);
    EXPECT_EQ(i, 1);
    std::vector<int32_t> chosen;
    kit::WGridGetMenu(1094, 3, chosen, 3);
    EXPECT_EQ(chosen, (std::vector<int32_t>{1, 3, 1}));
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);

    // Shown again, it keeps the user's entries; an entry outside the
    // field's range is refused by the get, which leaves the value alone.
    when_up([&](QDialog* dlg) {
        // The same loaded dialog is shown a second time without new puts, so the 12 can only come
        // from the first round.
        EXPECT_EQ(child<QLineEdit>(dlg, 1085)->text(), QStringLiteral("12"));
        type_into(child<QLineEdit>(dlg, 1085), "40");
        type_into(child<QLineEdit>(dlg, 1083), "abc");
        QTest::mouseClick(child<QPushButton>(dlg, 1090), Qt::LeftButton);
    });
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    // A value that is neither the old entry 12 nor the refused 40, so that a get which wrote
    // anything would be noticed.
    i = 5;
    kit::WDialogGetInteger(1085, i);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_out_of_range);
    EXPECT_EQ(i, 5);
    kit::WDialogGetReal(1083, real);
    // Text that is not a number has its own error code, apart from that of a number outside the
    // range.
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_bad_number);
    kit::WDialogUnload();
    // Unloading also removes the Qt widget, so a pointer to the dialog must not be used after it.
    EXPECT_EQ(kit::qt::dialog_widget(101), nullptr);
}

// One loaded dialog is shown four times and left a different way each time. The expected numbers
// come from the default and cancel buttons named at the end of template 101.
TEST_F(QtDialogs, EnterEscapeAndTheFrameTakeTheirExits) {
    kit::WDialogLoad(101);
    struct {
        const char* how;
        std::function<void(QDialog*)> act;
        int exit;
    } cases[] = {
        {"Enter in a field", [](QDialog* d) { press_key(child<QLineEdit>(d, 1083), Qt::Key_Return); }, 1090},
        {"Escape", [](QDialog* d) { press_key(d, Qt::Key_Escape); }, 1084},
        {"the frame", [](QDialog* d) { d->close(); }, 1084},
        {"Cancel", [](QDialog* d) { QTest::mouseClick(child<QPushButton>(d, 1084), Qt::LeftButton); }, 1084},
    };
    // The action is queued before the show, because the show does not return until that action has
    // closed the dialog.
    for (auto& c : cases) {
        when_up(c.act);
        kit::WDialogShow(-1, -1, 0, kit::show_modal);
        EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), c.exit) << c.how;
    }
}

TEST_F(QtDialogs, AModelessDialogSpeaksThroughMessages) {
    // Field changes are reported after being switched on here; the steps below wait for such
    // messages and depend on it.
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogLoad(102);
    kit::WDialogPutString(1069, "Station 12");
    kit::WDialogRangeTrackbar(1057, 1, 30, 2);
    // Starts at 12 so that the later move to 13 is a real change: a QSlider set to the value it
    // already has signals nothing.
    kit::WDialogPutTrackbar(1057, 12);
    // Clear of the main window (100, 100, 640 x 480), where the program says.
    kit::WDialogShow(800, 120, 0, kit::show_modeless);
    QDialog* dlg = kit::qt::dialog_widget(102);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_EQ(dlg->pos(), QPoint(800, 120));
    EXPECT_EQ(child<QLabel>(dlg, 1069)->text(), QStringLiteral("Station 12"));

    // Typing and Enter: the field change, then the default button.
    soon([&] {
        auto* e = child<QLineEdit>(dlg, 1081);
        e->setFocus();
        type_into(e, "ab");
        press_key(e, Qt::Key_Return);
    });
    // Two letters and Enter lead to one field change followed by the button, in that order, so the
    // program can read "ab" before it acts on the button. VALUE1 carries the control, VALUE2 the
    // dialog.
    auto r = next_message();
    EXPECT_EQ(r.type, kit::msg_field_changed);
    EXPECT_EQ(r.msg.VALUE1, 1081);
    EXPECT_EQ(r.msg.VALUE2, 102);
    std::string s;
    kit::WDialogGetString(1081, s);
    EXPECT_EQ(s, "ab");
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_button);
    EXPECT_EQ(r.msg.VALUE1, 1058);
    EXPECT_EQ(r.msg.VALUE2, 102);

    // The move is made from inside next_message, which is where the program would be waiting when
    // a user drags the slider.
    soon([&] { child<QSlider>(dlg, 1057)->setValue(13); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_field_changed);
    EXPECT_EQ(r.msg.VALUE1, 1057);
    int32_t pos = 0;
    kit::WDialogGetTrackbar(1057, pos);
    EXPECT_EQ(pos, 13);

    soon([&] { QTest::mouseClick(child<QPushButton>(dlg, 1068), Qt::LeftButton); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_button);
    EXPECT_EQ(r.msg.VALUE1, 1068);

    // The main window's mouse keeps reaching the program's loop.
    kit::IGrUnits(0, 0, 10, 10);
    // Here WIN tells where the event came from: 0 is the main window, while the close message
    // below carries the dialog's number 102.
    soon([&] { QTest::mouseClick(kit::qt::canvas_of(0), Qt::LeftButton, {}, QPoint(320, 100)); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_mouse_down);
    EXPECT_EQ(r.msg.WIN, 0);
    // A click is a press and a release. The message after the press is taken off here so that it
    // does not stand in front of the close message awaited next.
    next_message();

    // Closing by the frame asks the program.
    soon([&] { dlg->close(); });
    // Closing by the frame does not unload the dialog; it reports the wish and leaves the decision
    // to the program. The steps below go on using the same widget.
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_close);
    EXPECT_EQ(r.msg.WIN, 102);

    // The program's changes show; a field switched off takes no input.
    kit::WDialogPutString(1069, "Station 13");
    kit::WDialogFieldState(1068, kit::field_disabled);
    kit::WDialogFieldState(1081, kit::field_hidden);
    // A condition that never holds turns settle into a plain wait: events run for 30 ms, enough
    // for the program's changes to reach the widgets before they are checked.
    settle([] { return false; }, 30);
    EXPECT_EQ(child<QLabel>(dlg, 1069)->text(), QStringLiteral("Station 13"));
    EXPECT_FALSE(child<QPushButton>(dlg, 1068)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dlg, 1081)->isVisible());

    // Grid cells put while the dialog is up show; a tick by the user is a field change.
    kit::WGridPutCellCheckBox(1012, 1, 2, 1);
    settle([] { return false; }, 30);
    auto* cmp = child<QTableWidget>(dlg, 1012);
    // The program ticked column 1, row 2, which is Qt's item(1, 0).
    EXPECT_EQ(cmp->item(1, 0)->checkState(), Qt::Checked);
    // The user's side ticks Qt's row 2, read back below as the kit's column 1, row 3. It is
    // another cell than the one the program ticked, so the two cannot be confused.
    soon([&] { cmp->item(2, 0)->setCheckState(Qt::Checked); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_field_changed);
    EXPECT_EQ(r.msg.VALUE1, 1012);
    int32_t ticked = 0;
    kit::WGridGetCellCheckBox(1012, 1, 3, ticked);
    EXPECT_EQ(ticked, 1);

    // Shown again at another place, it goes there.
    kit::WDialogShow(850, 150, 0, kit::show_modeless);
    settle([] { return false; }, 30);
    EXPECT_EQ(dlg->pos(), QPoint(850, 150));

    // Drawing into the bitmap field shows in the dialog.
    kit::IGrSelect(kit::drawable_dialog_field, 1015);
    // Goes to the bitmap field selected just before, not to the main window.
    kit::IGrColour("RED");
    kit::IGrFillPattern(4);
    kit::IGrRectangle(0, 0, 1, 1);
    // Selects the main window again, so that later drawing does not land in the dialog's field.
    kit::IGrSelect(kit::drawable_window, 0);
    settle([] { return false; }, 30);
    auto* field = dlg->findChild<kit::qt::canvas*>("1015");
    ASSERT_NE(field, nullptr);
    // Looks at the centre pixel, which the filled rectangle covers whatever size in pixels the
    // field was given.
    QImage pic = field->picture();
    EXPECT_EQ(pic.pixelColor(pic.width() / 2, pic.height() / 2), QColor(Qt::red));

    // Hiding differs from unloading: the widget survives, the same pointer is visible again after
    // the next show, and only the unload makes dialog_widget answer null.
    kit::WDialogHide();
    settle([] { return false; }, 30);
    EXPECT_FALSE(dlg->isVisible());
    kit::WDialogShow(850, 150, 0, kit::show_modeless);
    EXPECT_TRUE(dlg->isVisible());
    kit::WDialogUnload();
    EXPECT_EQ(kit::qt::dialog_widget(102), nullptr);
}

// Three situations are tried in turn on one main window, with the dialog unloaded between them so
// that each placement starts afresh. In every case the dialog may not cover the plot.
TEST_F(QtDialogs, AToolWindowPutOverTheMainWindowOpensBesideIt) {
    // A review's buttons put at the main window's right edge, as the
    // programs place them, would cover the plot: they go beside it, at the
    // height the program gave, while the screen has room there.
    QMainWindow* main = kit::qt::window_widget(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // The frame's rectangle is taken, title bar and borders included, since a dialog over those
    // would overlap the window too.
    const QRect plot = main->frameGeometry();
    kit::WDialogLoad(102);
    // The width is already known after loading, before the dialog is shown; the programs use it to
    // compute their position.
    const int w = kit::WInfoDialog(kit::DialogWidth);
    // The left edge asked for is one dialog width inside the window's right edge, so taken
    // literally the dialog would lie over the plot. The checks want it past that edge with y still
    // 130.
    kit::WDialogShow(plot.right() - w, 130, 0, kit::show_modeless);
    QDialog* dlg = kit::qt::dialog_widget(102);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_FALSE(dlg->frameGeometry().intersects(plot));
    EXPECT_GT(dlg->x(), plot.right());
    EXPECT_EQ(dlg->y(), 130);
    kit::WDialogUnload();

    // Too little room on either side, but enough beside a window moved
    // over: the window moves over, the dialog goes beside it.
    const QRect screen = main->screen()->availableGeometry();
    // Computed afresh at each call because the canvas changes size while the dialog is up. The
    // result is in screen coordinates, to be comparable with the dialog's frame.
    const auto canvas_rect = [] {
        auto* c = kit::qt::canvas_of(0);
        return QRect(c->mapToGlobal(QPoint(0, 0)), c->size());
    };
    main->setGeometry(screen.x() + 100, screen.y() + 40, screen.width() - 2 * w - 40, 500);
    // The window system may apply a new geometry later than the call, and the dialog is placed by
    // where the main window really is, so this waits before going on.
    ASSERT_TRUE(settle([&] { return main->frameGeometry().x() == screen.x() + 100; }));
    kit::WDialogLoad(102);
    kit::WDialogShow(main->frameGeometry().right() - w, 130, 0, kit::show_modeless);
    dlg = kit::qt::dialog_widget(102);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_FALSE(dlg->frameGeometry().intersects(main->frameGeometry()));
    EXPECT_TRUE(screen.contains(dlg->frameGeometry()));
    EXPECT_EQ(dlg->y(), 130);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowXPos), main->x()) << "the program knows where its window went";
    kit::WDialogUnload();

    // A main window as wide as the screen: its plot leaves room at the side
    // the program asked for, the dialog stands there, and the plot gets the
    // room back when the dialog goes.
    main->setGeometry(screen.x(), screen.y() + 40, screen.width(), 500);
    ASSERT_TRUE(settle([&] { return main->frameGeometry().width() >= screen.width(); }));
    kit::WDialogLoad(102);
    // 300 pixels from the screen's right edge asks for the right-hand side, so the canvas has to
    // give way there and end left of the dialog.
    kit::WDialogShow(screen.right() - 300, 150, 0, kit::show_modeless);
    dlg = kit::qt::dialog_widget(102);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    // Compared with the canvas and not the main window's frame: the window still spans the screen,
    // and it is the plot inside it that shrinks.
    EXPECT_FALSE(dlg->frameGeometry().intersects(canvas_rect()));
    EXPECT_GT(dlg->x(), canvas_rect().right());
    EXPECT_TRUE(screen.contains(dlg->frameGeometry()));
    // The kit reports the plot's width as the window's, so the program draws for the room that is
    // left.
    EXPECT_EQ(kit::WInfoWindow(kit::WindowWidth), kit::qt::canvas_of(0)->width());
    // The program hears of its plot's new size.
    bool resized = false;
    // Reads messages until a timer message ends the loop. A resize counts when its width is the
    // canvas's present one, so a report of some size passed on the way does not satisfy the check.
    for (received r = next_message(300); r.type != kit::msg_timer; r = next_message(300))
        resized = resized || (r.type == kit::msg_resize && r.msg.VALUE1 == kit::qt::canvas_of(0)->width());
    EXPECT_TRUE(resized);
    kit::WDialogUnload();
    // The canvas grows back through later layout events, hence the wait and not an immediate
    // comparison.
    EXPECT_TRUE(settle([&] { return kit::qt::canvas_of(0)->width() == main->width(); }));
}

// Template 110 is 60 units wide around a 40 unit button, so its contents ask for far less than its
// title does, and the title has to set the width.
TEST_F(QtDialogs, ADialogIsWideEnoughForItsTitle) {
    kit::WDialogLoad(110);
    kit::WDialogShow(-1, -1, 0, kit::show_modeless);
    QDialog* d = kit::qt::dialog_widget(110);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    // The title bar is drawn by the window system in a font Qt does not report here; the bold
    // application font stands in as a measure.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(d->width(), QFontMetrics(bold).horizontalAdvance(d->windowTitle()));
    // The program must be told the widened size, not the one computed from the template.
    EXPECT_EQ(kit::WInfoDialog(kit::DialogWidth), d->width());
    kit::WDialogUnload();
}

TEST_F(QtDialogs, GridColumnsShowTheirCellsAndShareTheRoom) {
    kit::WDialogLoad(111);
    const std::vector<std::string> row{"R. Field-Geophysicist", "18/12/2026", "Report TEM-2026-114 (draft)"};
    // Fills three of the thirty rows alike. Kit columns count from 1 and the vector from 0, hence
    // c - 1.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) kit::WGridPutCellString(1058, c, r, row[static_cast<size_t>(c - 1)]);
    kit::WDialogShow(-1, -1, 0, kit::show_modeless);
    QDialog* d = kit::qt::dialog_widget(111);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    auto* t = child<QTableWidget>(d, 1058);
    ASSERT_NE(t, nullptr);
    // The cells' texts are waited for because the widths measured next are meaningless while the
    // items are missing.
    ASSERT_TRUE(settle([t] { return t->item(0, 1) && t->item(0, 1)->text() == "18/12/2026"; }));
    // Every cell whole, and no sideways scrolling in a dialog with room.
    QStringList cut;
    // Texts that do not fit are gathered, so one failure names all the columns at fault and not
    // just the first.
    for (int c = 0; c < 3; ++c)
        if (t->columnWidth(c) < t->fontMetrics().horizontalAdvance(t->item(0, c)->text())) cut << t->item(0, c)->text();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    // A scroll bar whose maximum is 0 has nowhere to go: the three columns together fit the
    // viewport.
    EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
    // More than a handful of its rows show.
    EXPECT_GE(t->rowAt(t->viewport()->height() - 1), 9);
    // Enlarged, every column gets some of the new width, the first as well as the last.
    std::vector<int> before;
    for (int c = 0; c < 3; ++c) before.push_back(t->columnWidth(c));
    d->resize(d->width() + 300, d->height());
    ASSERT_TRUE(settle([&] { return t->columnWidth(0) > before[0]; }));
    // Of the 300 extra pixels an even split would give each column 100. Asking for more than 40
    // leaves room for an uneven split but fails if one column takes it all.
    for (int c = 0; c < 3; ++c) EXPECT_GT(t->columnWidth(c), before[static_cast<size_t>(c)] + 40) << c;
    kit::WDialogUnload();
}

// The pages are loaded and filled first, each put going to the dialog loaded last, and then the
// dialog with the tabs is loaded over them. It checks that page values reach the tabs and that
// entries made there return to the page's own dialog.
TEST_F(QtDialogs, TabPagesAreTheirOwnLoadedDialogs) {
    kit::WDialogLoad(103);
    kit::WDialogPutString(1010, "Line 5");
    kit::WDialogLoad(106);
    kit::WDialogPutReal(1026, 100);
    kit::WDialogLoad(109);
    when_up([&](QDialog* dlg) {
        auto* tabs = child<QTabWidget>(dlg, 1040);
        // A failed ASSERT leaves just this lambda, not the test.
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Tx"));
        EXPECT_EQ(child<QLineEdit>(tabs, 1010)->text(), QStringLiteral("Line 5"));
        // The second page is brought to the front before typing, as a field on a hidden page is
        // not one a user could type in.
        tabs->setCurrentIndex(1);
        type_into(child<QLineEdit>(tabs, 1026), "250.5");
        QTest::mouseClick(child<QPushButton>(dlg, 1041), Qt::LeftButton);
    });
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1041);
    // After the show, 109 is the current dialog. Field 1026 belongs to 106, so that one is
    // selected before the get.
    kit::WDialogSelect(106);
    float v = 0;
    kit::WDialogGetReal(1026, v);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_FLOAT_EQ(v, 250.5f);
}

// With no positions in template 107, the order of its controls decides: the radio buttons stand
// one below the other, and the two push buttons share a row beneath them.
TEST_F(QtDialogs, ATemplateWithoutGeometryIsLaidOutPlainly) {
    kit::WDialogLoad(107);
    kit::WDialogPutRadioButton(1036);
    when_up([&](QDialog* dlg) {
        auto* first = child<QRadioButton>(dlg, 1036);
        auto* second = child<QRadioButton>(dlg, 1037);
        auto* ok = child<QPushButton>(dlg, 1053);
        auto* cancel = child<QPushButton>(dlg, 1054);
        EXPECT_TRUE(first->isChecked());
        // QRect's bottom is the last pixel row inside, so stacked neighbours have bottom = top -
        // 1. The + 1 also lets the two buttons share a single pixel row.
        EXPECT_LT(first->geometry().bottom(), second->geometry().top() + 1);
        EXPECT_LT(second->geometry().bottom(), ok->geometry().top());
        EXPECT_EQ(ok->geometry().top(), cancel->geometry().top());
        EXPECT_LT(ok->geometry().right(), cancel->geometry().left());
        EXPECT_TRUE(ok->isDefault());
        // Ticking the second must release the first, which shows that the two form one exclusive
        // group although the template sets no group flag.
        tick(second);
        EXPECT_FALSE(first->isChecked());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    int32_t i = 0;
    kit::WDialogGetRadioButton(1036, i);
    EXPECT_EQ(i, 2);
}

// Yes and OK share one answer code. Escape answers cancel even in a box with just Yes and No,
// where a QMessageBox by itself has no escape button, and answers OK in a box that offers nothing
// else.
TEST_F(QtDialogs, MessageBoxesAnswerWithTheKitsCodes) {
    struct {
        int buttons;
        QMessageBox::StandardButton press;  // NoButton: Escape
        int answer;
    } cases[] = {
        {kit::box_yes_no_cancel, QMessageBox::No, kit::answer_no},
        {kit::box_yes_no_cancel, QMessageBox::Yes, kit::answer_ok},
        {kit::box_yes_no_cancel, QMessageBox::NoButton, kit::answer_cancel},
        {kit::box_ok_cancel, QMessageBox::Cancel, kit::answer_cancel},
        {kit::box_yes_no, QMessageBox::NoButton, kit::answer_cancel},
        {kit::box_ok, QMessageBox::NoButton, kit::answer_ok},
    };
    for (const auto& c : cases) {
        QString text;
        when_up<QMessageBox>([&](QMessageBox* b) {
            text = b->text();
            if (c.press == QMessageBox::NoButton) press_key(b, Qt::Key_Escape);
            else QTest::mouseClick(b->button(c.press), Qt::LeftButton);
        });
        // The kit's carriage return is its line break; the box must show it as a newline, as the
        // text check below expects.
        kit::WMessageBox(c.buttons, kit::icon_question, 1, "Should line 5 data be saved?\rIt has changed.", " ");
        EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), c.answer) << c.buttons << " " << c.press;
        EXPECT_EQ(text, QStringLiteral("Should line 5 data be saved?\nIt has changed."));
    }
}

// The steps reach into Qt's own file dialog by the object names of its parts ("treeView",
// "fileNameEdit"), so they need that dialog and not a native one of the platform.
TEST_F(QtDialogs, TheFileSelectorIsQtsAndAnswersWithAFullPath) {
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("kit_qt_files_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The ending is in capitals on purpose: the filter given is *.ivx, and on a file system that
    // tells case apart the file is listed only if the selector adds *.IVX. The temporary stream
    // closes at the end of the statement, so the file is complete before the dialog opens.
    std::ofstream(dir / "line1.IVX") << "x";
    // This file does not exist. Its folder is where the selector should open, and its name must be
    // replaced by the one chosen.
    std::string name = (dir / "proposed.ivx").string();
    QStringList filters;
    when_up<QFileDialog>([&](QFileDialog* fd) {
        EXPECT_EQ(fd->windowTitle(), QStringLiteral("Open KASPERO data file."));
        // Wide enough for its name, size, type and date columns, each
        // showing what it says of the file whole.
        EXPECT_GE(fd->width(), fd->fontMetrics().horizontalAdvance(QChar('x')) * 100);
        auto* tree = fd->findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        QModelIndex file;
        // Qt's file model reads a folder in the background, first the names and then the details.
        // Column 3 is the date, so the wait lasts until the row is there and its date is filled
        // in.
        ASSERT_TRUE(settle([&] {
            const QModelIndex root = tree->rootIndex();
            for (int r = 0; r < tree->model()->rowCount(root); ++r)
                if (tree->model()->index(r, 0, root).data().toString() == "line1.IVX") file = tree->model()->index(r, 0, root);
            return file.isValid() && !tree->model()->index(file.row(), 3, file.parent()).data().toString().isEmpty();
        }));
        for (int c = 0; c < 4; ++c) {
            const QString shown = tree->model()->index(file.row(), c, file.parent()).data().toString();
            // The 8 pixels allow for the margins around a cell's text, without which it would be
            // shortened.
            EXPECT_GT(tree->columnWidth(c), tree->fontMetrics().horizontalAdvance(shown) + 8)
                << c << " " << shown.toStdString();
        }
        EXPECT_LE(tree->header()->length(), tree->viewport()->width()) << "columns past the view's edge";
        EXPECT_EQ(fd->directory().absolutePath(), QString::fromStdString(dir.string()));
        filters = fd->nameFilters();
        fd->findChild<QLineEdit*>("fileNameEdit")->setText("line1.IVX");
        // QFileDialog's accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(fd, "accept");
    });
    // `name` is both input and output: it proposes a file going in and holds the chosen one coming
    // out. A bare file name was typed, yet the full path is expected back.
    kit::WSelectFile2("KASPERO data file|*.ivx|", kit::sel_prompt, name, "Open KASPERO data file.");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_ok);
    EXPECT_EQ(name, (dir / "line1.IVX").string());
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters[0].contains("*.IVX")) << filters[0].toStdString();

    // Cancel leaves the name as it was.
    when_up<QFileDialog>([](QFileDialog* fd) { fd->reject(); });
    // `name` now holds the path chosen above, so that is what must survive the cancel.
    kit::WSelectFile("KASPERO data file|*.ivx|", kit::sel_prompt, name, "Open KASPERO data file.");
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
    EXPECT_EQ(name, (dir / "line1.IVX").string());
    fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace kit_qt_test;

// Fixture for printing. It loads no template, so it names no resource owner; instead it keeps a
// folder of its own for the files a test prints.
class QtPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        kit::WInitialise("");
        kit::WindowOpen(7, 100, 100, 640, 480, 0, "Printing");
        dir = std::filesystem::temp_directory_path() / ("kit_qt_print_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    // The kit is shut down before the folder is removed, so nothing it may still hold there is
    // deleted under it.
    void TearDown() override {
        end_test();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Two files are involved: the one named in the print dialog and the one the program names for its
// hardcopy. After a job both must exist with the same bytes.
TEST_F(QtPrinting, ThePrintDialogChoosesWhereTheHardcopyGoes) {
    const auto chosen = dir / "chosen.pdf";
    // The system's print dialog; here it prints to a file.
    soon([&] {
        // The same wait as when_up, written out because that helper belongs to the other fixture.
        QDialog* d = nullptr;
        ASSERT_TRUE(settle([&] {
            d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return d && d->isVisible();
        }));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Print"));
        // The field of Qt's print dialog that takes the output file; it is found by Qt's own
        // object name.
        auto* file = d->findChild<QLineEdit*>("filename");
        ASSERT_NE(file, nullptr);
        file->setText(QString::fromStdString(chosen.string()));
        QMetaObject::invokeMethod(d, "accept");
    });
    kit::WHardcopyOptions(2);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_ok);
    // The paper the dialog settled on (A4 landscape, as the kit started it).
    EXPECT_NEAR(kit::printer_page(kit::PrinterPaperWidth), 841.89, 1);
    // The sizes are in points, 72 to the inch: 297 mm / 25.4 * 72 = 841.89 across and 210 mm /
    // 25.4 * 72 = 595.28 down.
    EXPECT_NEAR(kit::printer_page(kit::PrinterPaperHeight), 595.28, 1);

    const auto job = dir / "section.pdf";
    kit::IGrHardcopySelect(1, kit::hardcopy_device_printer);
    // Given a file name this opens the job; given "S" below it ends it. The drawing calls between
    // the two go into the hardcopy, and the files are compared only after the end.
    kit::IGrHardcopy(job.string());
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 24, 18);
    kit::IGrRectangle(1, 1, 23, 17);
    kit::IGrHardcopy("S");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    ASSERT_TRUE(std::filesystem::exists(chosen));
    // Binary mode, since the comparison is byte for byte.
    std::ifstream a(job, std::ios::binary), b(chosen, std::ios::binary);
    const std::string ja((std::istreambuf_iterator<char>(a)), {}), jb((std::istreambuf_iterator<char>(b)), {});
    // Finding the mark at position 0 proves a PDF was written. Without this, two empty files would
    // pass the comparison that follows.
    EXPECT_EQ(ja.rfind("%PDF", 0), 0u);
    EXPECT_EQ(ja, jb);

    // Cancelled: no hardcopy is wanted.
    soon([] {
        QDialog* d = nullptr;
        ASSERT_TRUE(settle([&] {
            d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return d && d->isVisible();
        }));
        // Rejecting stands for the user's Cancel, and the program must read answer_cancel after
        // it, not the OK left from the first round.
        d->reject();
    });
    kit::WHardcopyOptions(2);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), kit::answer_cancel);
}

}  // namespace
