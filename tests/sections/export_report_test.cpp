// Every export of Pantero's menu ends with a line in the main window's
// status bar: the files it wrote, or that it wrote none. Run headless with
// scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "section_fixture.h"
#include "sections/pantero.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

class ExportReport : public SectionTest {
protected:
    // The model loaded as a user does, then one export from the menu and
    // Exit; the status line the export left.
    // The run ends with status 1 when a result it was asked for is not written.
    std::string export_from_menu(int command, const std::vector<std::string>& extra_script = {}, int status = 0) {
        section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"), section_test::fs::copy_options::overwrite_existing);
        write("ex.mde", "\\ Survey information\n$PANTERO: CPrev = no\n");
        kit::script::set_arguments({path("ex.m1d")});
        kit::script::push_button(1053, 101);
        kit::script::dialog(102, {}, 1053);
        kit::script::box(kit::answer_no);  // "Should ex.mde be updated?"
        kit::script::idle();
        menu_in(command, 0);
        for (const std::string& s : extra_script)
            if (s == "segy") kit::script::dialog(112, {}, 1053);
        kit::script::idle();
        kit::script::close(0);
        kit::script::box(kit::answer_no);  // the export kind is a setting: not saved
        EXPECT_STOPS(sections::pantero(S), status);
        const auto* w = kit::find_window(0);
        return w && !w->status.empty() ? w->status[0] : std::string();
    }
};

TEST_F(ExportReport, EachExportSaysWhatItWrote) {
    struct row {
        int command;
        const char* says;
        std::vector<std::string> files;
    };
    const row rows[] = {
        {40003, "Wrote 6 files: exR.csv, exR.txt, exR.grd, exR.bas, exR.bln, exR.lvl.",
         {"exR.bas", "exR.grd", "exR.csv", "exR.txt", "exR.bln", "exR.lvl"}},
        {40004, "Wrote exR.png.", {"exR.png"}},
        {40012, "Wrote exR.wmf.", {"exR.wmf"}},
        {40005, "Wrote ex_m1d.csv.", {"ex_m1d.csv"}},
        {40018, "Wrote ex.segy.", {"ex.segy"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.command);
        ASSERT_EQ(sections::reset_all(S), 0);
        kit::script::reset();
        EXPECT_EQ(export_from_menu(r.command, r.command == 40018 ? std::vector<std::string>{"segy"}
                                                                 : std::vector<std::string>{}),
                  r.says);
        for (const std::string& f : r.files) EXPECT_TRUE(section_test::fs::exists(path(f))) << f;
    }
}

// A set that cannot be put in place (a folder where its grid goes): the
// box names the file, and the status line says that nothing was written.
TEST_F(ExportReport, AFailedExportSaysNoFileWasWritten) {
    section_test::fs::create_directory(path("exR.grd"));
    EXPECT_EQ(export_from_menu(40003, {}, 1), "Surfer export: no file was written.");
    EXPECT_FALSE(section_test::fs::exists(path("exR.bas")));
    EXPECT_TRUE(box_holds("No file of the export was written."));
}

}  // namespace
