/*
 * Drives dialogs the way a calling program does: a dialog is loaded by owner and number, filled,
 * shown, and read back through getters. A user's answers come from kit::script, where they are
 * queued before the show that consumes them, and where records of what happened can be read
 * afterwards. The templates are registered while static objects are initialised, so they exist
 * before the first test runs. The calls act on a current dialog and report failure through one
 * error code that reading clears, so the order of loads, unloads and InfoError calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "kit/kit.h"

namespace {

using kit::control_kind;

// A dialog shaped like an input-verification dialog: a list, real and
// double fields, a check box, a radio group, a trackbar and a grid.
const bool registered = kit::register_dialog(kit::dlg(
    "dialogs_test", 101, "Verify data input parameters.", 156, 203,
    {
        kit::ctl(1061, control_kind::static_text, "Match this label"),
        kit::ctl(1082, control_kind::combo),
        kit::ctl(1083, control_kind::real),
        kit::ctl(1114, control_kind::double_real),
        kit::ctl(1050, control_kind::integer),
        kit::ctl(1087, control_kind::check_box, "Skip"),
        kit::ctl(1036, control_kind::radio, "Plot Resistivity"),
        kit::ctl(1037, control_kind::radio, "Plot IP"),
        kit::ctl(1057, control_kind::trackbar),
        kit::ctl(1091, control_kind::edit, "", kit::ctl_disabled),
        kit::grid_ctl(1094,
                      {kit::col("Program Variables", control_kind::edit, 100, kit::ctl_read_only),
                       kit::col("Required", control_kind::edit, 44, kit::ctl_read_only),
                       kit::col("File Column Labels", control_kind::combo, 128)},
                      3),
        kit::ctl(1090, control_kind::default_button, "Continue"),
        kit::ctl(1084, control_kind::push_button, "Cancel"),
    },
    1090, 1084));

// The same number owned by another module is another dialog.
const bool registered_other = kit::register_dialog(
    kit::dlg("other_module", 101, "Choose output file formats", 124, 142,
             {kit::ctl(1001, control_kind::check_box, "AVG"), kit::ctl(1041, control_kind::default_button, "OK"),
              kit::ctl(1042, control_kind::push_button, "Cancel")},
             1041, 1042));

// A tabbed dialog: pages 102 and 106 are dialogs of their own.
const bool registered_tabs =
    kit::register_dialog(kit::dlg("dialogs_test", 102, "General", 200, 100,
                                  {kit::ctl(1016, control_kind::combo).list({"m", "ft"})})) &&
    kit::register_dialog(kit::dlg("dialogs_test", 106, "Tx", 200, 100, {kit::ctl(1026, control_kind::real)})) &&
    kit::register_dialog(kit::dlg("dialogs_test", 109, "Edit Model Parameters", 220, 140,
                                  {kit::ctl(1040, control_kind::tab).with_pages({102, 106}),
                                   kit::ctl(1041, control_kind::default_button, "Continue"),
                                   kit::ctl(1042, control_kind::push_button, "Cancel")},
                                  1041, 1042));

// Gives each test dialog 101 of dialogs_test as the current dialog, with known values in its
// fields. Several tests rely on these values without setting them again, so changing one here
// changes what they expect.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops the answers and records of the test before; the counts taken from records_of would
        // otherwise include them.
        kit::script::reset();
        // The formatter is shared by the whole process, so an empty one is set before the first
        // real number is written.
        kit::set_real_formatter({});
        kit::WDialogLoad("dialogs_test", 101);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would be meaningless
        // without a loaded dialog.
        ASSERT_EQ(kit::InfoError(kit::ErrorCode), 0);
        kit::WDialogPutMenu1(1082, {"LINE 1", "LINE 2", "LINE 3"}, 3, 1);
        kit::WDialogPutReal(1083, 2.5f, "(1P,G14.4E1)");
        kit::WDialogPutDouble(1114, 1234.5, "(F14.2)");
        // BadEntries takes its limits from here: 250 lies above 100 and -0.5 below 0.
        kit::WDialogRangeReal(1083, 0.0f, 100.0f);
        kit::WDialogPutCheckBox(1087, 0);
        kit::WDialogPutRadioButton(1036);
        kit::WDialogRangeTrackbar(1057, 1, 20, 4);
        kit::WDialogPutTrackbar(1057, 3);
    }
    // Unloads one dialog, so a test that loads another on top has to unload that one itself.
    void TearDown() override { kit::WDialogUnload(); }
};

TEST_F(Dialogs, ModalDialogAnsweredByScriptIsReadBack) {
    // The answers wait until WDialogShow, so the grid's can be queued before its menu is filled.
    // {1094, "2", 3, 2} picks option 2 in column 3, row 2: the initial selections 1, 4, 3 become
    // 1, 2, 3.
    kit::script::dialog(101, {{1082, "3"}, {1083, "7.5E-1"}, {1114, "-12.25"}, {1087, "1"},
                              {1037, ""}, {1057, "9"}, {1094, "2", 3, 2}},
                        1090);
    kit::WGridRows(1094, 3);
    kit::WGridPutString(1094, 1, {"Station", "East", "North"}, 3);
    kit::WGridPutMenu(1094, 3, {"STN", "X", "Y", "none"}, 4, {1, 4, 3}, 3);
    kit::WDialogShow(-1, -1, 1090, kit::show_modal);

    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1090);
    int32_t sel = 0, check = 0, radio = 0, track = 0;
    // -1 is neither the field's initial 2.5 nor the scripted 0.75, so a getter that left it alone
    // would be noticed.
    float real = -1;
    double dbl = 0;
    kit::WDialogGetMenu1(1082, sel);
    kit::WDialogGetReal(1083, real);
    kit::WDialogGetDouble(1114, dbl);
    kit::WDialogGetCheckBox(1087, check);
    // The group is asked for by its first button, 1036, and answers with a position: 1037 is the
    // second button, hence 2.
    kit::WDialogGetRadioButton(1036, radio);
    kit::WDialogGetTrackbar(1057, track);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(sel, 3);
    EXPECT_FLOAT_EQ(real, 0.75f);
    EXPECT_DOUBLE_EQ(dbl, -12.25);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(radio, 2);
    EXPECT_EQ(track, 9);
    std::vector<int32_t> rows;
    kit::WGridGetMenu(1094, 3, rows, 3);
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 2, 3}));

    auto rec = kit::script::records_of("dialog");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_TRUE(rec[0].scripted);
    EXPECT_EQ(rec[0].id, 101);
    EXPECT_EQ(rec[0].title, "Verify data input parameters.");
}

// With no answer queued the show must still return. It ends with the template's default button,
// 1090, and the fields keep what SetUp put there: selection 1 and 2.5.
TEST_F(Dialogs, NothingScriptedClosesWithDefaultButtonAndCurrentValues) {
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1090);
    int32_t sel = 0;
    float real = 0;
    kit::WDialogGetMenu1(1082, sel);
    kit::WDialogGetReal(1083, real);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(sel, 1);
    EXPECT_FLOAT_EQ(real, 2.5f);
    auto rec = kit::script::records_of("dialog");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_FALSE(rec[0].scripted);
    EXPECT_EQ(rec[0].answer, 1090);
}

// The answer is queued under number 0 and is still taken by dialog 101. Closing without a button
// reports 1084, which the template names as its cancel button.
TEST_F(Dialogs, EscapeTakesTheCancelButton) {
    kit::script::dialog(0, {}, kit::script::exit_close);
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1084);
}

// A refused entry leaves the caller's variable as it was. The start value -7 lies outside the
// field's range, so it cannot be mistaken for an entry that was read. "1.0D1" is a Fortran double
// precision exponent and reads as 10.
TEST_F(Dialogs, BadEntriesSetTheErrorAndKeepTheCallersValue) {
    struct Case {
        const char* typed;
        int32_t error;
    };
    const Case cases[] = {
        {"abc", kit::err_bad_number}, {"", kit::err_bad_number}, {"1.5x", kit::err_bad_number},
        {"250", kit::err_out_of_range}, {"-0.5", kit::err_out_of_range}, {"1.0D1", 0},
    };
    for (const auto& c : cases) {
        kit::script::dialog(101, {{1083, c.typed}}, 1090);
        kit::WDialogShow(-1, -1, 0, kit::show_modal);
        float v = -7;
        kit::WDialogGetReal(1083, v);
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), c.error) << c.typed;
        EXPECT_FLOAT_EQ(v, c.error ? -7.0f : 10.0f) << c.typed;
    }
}

TEST_F(Dialogs, InfoErrorIsClearedByReading) {
    int32_t v = 5;
    // An integer field takes the text as it is; the failure shows when the field is read as a
    // number, and v keeps its 5.
    kit::WDialogPutString(1050, "twelve");
    kit::WDialogGetInteger(1050, v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_bad_number);
    // The first call returned the code and reset it, so a caller that needs it twice has to store
    // it.
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    std::string text;
    kit::WInfoErrorMessage(kit::err_bad_number, text);
    EXPECT_FALSE(text.empty());
}

// Both limits belong to the range's rules: 64 passes while 65 and 0 fail. Blanks around a number
// are ignored. Reading InfoError in each round also clears it for the next.
TEST_F(Dialogs, IntegerRangeRefusesOutsideValues) {
    kit::WDialogRangeInteger(1050, 1, 64);
    for (auto [typed, ok] : {std::pair{"64", true}, {"65", false}, {"0", false}, {" 12 ", true}}) {
        kit::WDialogPutString(1050, typed);
        int32_t v = -1;
        kit::WDialogGetInteger(1050, v);
        EXPECT_EQ(kit::InfoError(kit::ErrorCode) == 0, ok) << typed;
    }
}

TEST_F(Dialogs, EmptyListAndNoSelectionAreErrors) {
    kit::WDialogPutMenu1(1082, {}, 0, 1);
    int32_t sel = 9;
    kit::WDialogGetMenu1(1082, sel);
    // Unlike the number getters, which keep the caller's value on failure, the menu getter
    // overwrites the 9 with 0, meaning no selection.
    EXPECT_EQ(sel, 0);
    EXPECT_NE(kit::InfoError(kit::ErrorCode), 0);
}

// The template disables field 1091. The program may still write to it, but the scripted entry is
// turned away, leaving the text unchanged and one "refused" record.
TEST_F(Dialogs, DisabledFieldRefusesScriptedInput) {
    kit::WDialogPutString(1091, "fixed");
    kit::script::dialog(101, {{1091, "typed"}}, 1090);
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    std::string s;
    kit::WDialogGetString(1091, s);
    EXPECT_EQ(s, "fixed");
    EXPECT_EQ(kit::script::records_of("refused").size(), 1u);
}

TEST_F(Dialogs, RealFieldsUseTheRegisteredFormatter) {
    kit::set_real_formatter([](double v, std::string_view fmt) {
        char buf[64];
        // The view is copied into a string because %s needs a terminating zero, which a
        // string_view does not promise.
        std::snprintf(buf, sizeof buf, "  <%s>%.3f", std::string(fmt).c_str(), v);
        return std::string(buf);
    });
    kit::WDialogPutReal(1083, 1.5f, "(F14.2)");
    std::string s;
    kit::WDialogGetString(1083, s);
    // The two leading blanks the formatter returned are gone from the field's text.
    EXPECT_EQ(s, "<(F14.2)>1.500");
    kit::set_real_formatter({});
    kit::WDialogPutReal(1083, 0.1f, "(F14.2)");
    kit::WDialogGetString(1083, s);
    // With no formatter the float is written in its short form, not with the digits that widening
    // 0.1f to double would show, and not as the 0.10 that F14.2 would give.
    EXPECT_EQ(s, "0.1");
}

// Loading a second dialog makes it current and unloading it brings back the one below, so a nested
// dialog does not disturb its caller's.
TEST_F(Dialogs, OneNumberTwoOwnersAndNestedDialogs) {
    kit::WDialogLoad("other_module", 101);
    EXPECT_EQ(kit::current_dialog()->owner, "other_module");
    EXPECT_EQ(kit::current_dialog()->caption, "Choose output file formats");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1041);
    kit::WDialogUnload();
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 101);
    EXPECT_EQ(kit::current_dialog()->owner, "dialogs_test");
    // Without an owner a number two modules use is ambiguous.
    kit::WDialogLoad(101);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_no_template);
}

TEST_F(Dialogs, ModelessDialogGetsFieldsAndButtonsThroughTheQueue) {
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    // This changes the trackbar's value; the two calls after it queue the messages, which WMessage
    // then hands out in the order they were queued.
    kit::script::set(101, {{1057, "12"}});
    kit::script::field_changed(1057, 101);
    kit::script::push_button(1084, 101);
    int32_t type = 0, track = 0;
    kit::message msg;
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_field_changed);
    kit::WDialogGetTrackbar(1057, track);
    EXPECT_EQ(track, 12);
    kit::WMessage(type, msg);
    EXPECT_EQ(type, kit::msg_button);
    EXPECT_EQ(msg.VALUE1, 1084);
    EXPECT_EQ(kit::script::records_of("modeless").size(), 1u);
}

TEST_F(Dialogs, GridCellsAndStates) {
    kit::WGridRows(1094, 2);
    // Cell calls name the column before the row: this is column 1, row 2. The trailing blanks do
    // not come back when the cell is read.
    kit::WGridPutCellString(1094, 1, 2, "East   ");
    std::string s;
    kit::WGridGetCellString(1094, 1, 2, s);
    EXPECT_EQ(s, "East");
    EXPECT_EQ(kit::WInfoGridCell(1094, 1, 1, 1), 0);
    EXPECT_EQ(kit::WInfoGridCell(1094, 1, 2, 1), 1);
    kit::WGridPutCellString(1094, 1, 3, "x");  // beyond the rows
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_grid_cell);
    kit::WGridPutMenu(1094, 3, {"A", "B"}, 2, {2, 5}, 2);  // a selection beyond the options
    std::vector<int32_t> sel;
    kit::WGridGetMenu(1094, 3, sel, 2);
    // Row 2 asked for option 5 of two and ends up with 0, no selection, while the valid choice in
    // row 1 stands.
    EXPECT_EQ(sel, (std::vector<int32_t>{2, 0}));
    kit::WGridStateCell(1094, 3, 1, kit::field_read_only);
    // Tries to pick option 1 in column 3, row 1, which was just made read-only, so the selection
    // stays 2.
    kit::script::dialog(101, {{1094, "1", 3, 1}}, 1090);
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    kit::WGridGetMenu(1094, 3, sel, 2);
    EXPECT_EQ(sel[0], 2);
    kit::WDialogClearField(1094);
    EXPECT_EQ(kit::WInfoGridCell(1094, 1, 2, 1), 0);
}

TEST_F(Dialogs, SizesAndCurrentDialog) {
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 101);
    EXPECT_EQ(kit::WInfoDialog(kit::DialogWidth), 234);   // 156 units of 6/4 pixels
    // 203 x 13 / 8 is 329.875, so the height is rounded to the nearest pixel and not cut off.
    EXPECT_EQ(kit::WInfoDialog(kit::DialogHeight), 330);  // 203 units of 13/8 pixels
}

// Stands outside the fixture and therefore resets the script and unloads its dialogs itself. The
// pages are loaded and filled as separate dialogs before the tabbed one that shows them.
TEST(TabbedDialog, PagesAreFilledAndReadThroughTheirOwnDialogs) {
    kit::script::reset();
    kit::WDialogLoad("dialogs_test", 102);
    kit::WDialogPutOption(1016, 1);
    kit::WDialogLoad("dialogs_test", 106);
    kit::WDialogPutReal(1026, 100.0f);
    kit::WDialogLoad("dialogs_test", 109);
    // A page's field is written as page:field=value. The list entry is given by its text: "ft" is
    // the second option of field 1016, so the getter returns 2.
    kit::script::load_text("dialog 109 exit 1041 102:1016=ft 106:1026=250.5\n");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButton), 1041);
    // The pages are still loaded after the show; selecting one makes it current so that its fields
    // can be read.
    kit::WDialogSelect(102);
    int32_t unit = 0;
    kit::WDialogGetMenu(1016, unit);
    EXPECT_EQ(unit, 2);
    kit::WDialogSelect(106);
    float size = 0;
    kit::WDialogGetReal(1026, size);
    EXPECT_FLOAT_EQ(size, 250.5f);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    // Three loads need three unloads. After them no dialog is current, and a fourth unload is an
    // error.
    for (int i = 0; i < 3; ++i) kit::WDialogUnload();
    EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 0);
    kit::WDialogUnload();
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_no_dialog);
}

}  // namespace
