// Every export of Pantero's menu ends with a line in the main window's
// status bar: the files it wrote, or that it wrote none. Run headless with
// scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
            else if (s == "print") kit::script::box(kit::answer_ok);  // "Print the plot?"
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

// Every export kind after every other in one folder, each asked for from
// the menu (in menu order) and by its PLOT word on the command line (in
// the reverse order; the menu for the kinds that have no word): no export
// replaces a file another one wrote, and each finds its own files again.
// The Surfer and Geosoft grids have one name: the second of the two goes
// to a folder of its own and its status line says where.
class ExportKinds : public ExportReport {
protected:
    struct kind {
        int command;
        const char* word;                 // PLOT=word; nullptr: menu only
        std::vector<std::string> files;   // what it writes beside the model
        const char* folder;               // where it goes when a file is another kind's
    };
    // Every file below the folder but the model, its settings and the logs.
    std::map<std::string, std::string> files_now() {
        std::map<std::string, std::string> out;
        for (const auto& e : section_test::fs::recursive_directory_iterator(dir_)) {
            if (!e.is_regular_file()) continue;
            const std::string rel = section_test::fs::relative(e.path(), dir_).string();
            if (rel == "ex.m1d" || rel == "ex.mde" || rel.rfind("pantero.", 0) == 0 || rel.find(".$") != std::string::npos)
                continue;
            out[rel] = read(rel);
        }
        return out;
    }
    std::string export_by_word(const char* word) {
        section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"),
                                    section_test::fs::copy_options::overwrite_existing);
        write("ex.mde", "\\ Survey information\n$PANTERO: CPrev = no\n");
        kit::script::set_arguments({path("ex.m1d"), "CNTVAR=RES", std::string("PLOT=") + word});
        EXPECT_STOPS(sections::pantero(S), 0);
        const auto* w = kit::find_window(0);
        return w && !w->status.empty() ? w->status[0] : std::string();
    }
};

TEST_F(ExportKinds, NoExportReplacesAnothersFile) {
    const std::vector<kind> kinds = {
        {40011, "printer", {"exR.pdf"}, nullptr},
        {40005, nullptr, {"ex_m1d.csv"}, nullptr},
        {40012, "wmf", {"exR.wmf"}, nullptr},
        {40004, "png", {"exR.png"}, nullptr},
        {40003, "surfer", {"exR.csv", "exR.txt", "exR.grd", "exR.bas", "exR.bln", "exR.lvl"}, "surfer"},
        {40001, "geosoft",
         {"exR.gxf", "exR.grd", "exR.mdf", "exR.con", "exR.zon", "exRCB.zon", "_exR.con", "exRd.xyz", "exRs.xyz",
          "ex.con"},
         "geosoft"},
        {40018, nullptr, {"ex.segy"}, nullptr},
    };
    for (bool bMenu : {true, false}) {
        for (const auto& e : section_test::fs::directory_iterator(dir_)) section_test::fs::remove_all(e.path());
        std::vector<kind> order = kinds;
        if (!bMenu) std::reverse(order.begin(), order.end());
        for (const kind& k : order) {
            SCOPED_TRACE(std::string(bMenu ? "menu " : "PLOT=") + (k.word ? k.word : "") + " " + std::to_string(k.command));
            ASSERT_EQ(sections::reset_all(S), 0);
            kit::script::reset();
            const auto before = files_now();
            const std::string says = bMenu || k.word == nullptr
                                         ? export_from_menu(k.command, {k.command == 40018 ? "segy" : k.command == 40011 ? "print" : ""})
                                         : export_by_word(k.word);
            const auto after = files_now();
            // Its files beside the model, or all of them in its own folder.
            const bool bOwn = k.folder != nullptr && section_test::fs::exists(path(std::string(k.folder) + "/" + k.files[0]));
            const std::string at = bOwn ? std::string(k.folder) + "/" : std::string();
            for (const std::string& f : k.files) EXPECT_TRUE(after.count(at + f)) << at + f;
            EXPECT_EQ(bOwn, says.find(" in " + at + ":") != std::string::npos) << says;
            EXPECT_LE(says.size(), 100u) << says;
            for (const auto& [name, text] : before) {
                const bool bMine = name.rfind(at, 0) == 0 &&
                                   std::find(k.files.begin(), k.files.end(), name.substr(at.size())) != k.files.end();
                if (!bMine) {
                    EXPECT_EQ(after.at(name), text) << name << " changed";
                }
            }
        }
        // Both grids are there, each of its own kind.
        const bool bGeosoftAside = section_test::fs::exists(path("geosoft/exR.grd"));
        EXPECT_NE(bGeosoftAside, section_test::fs::exists(path("surfer/exR.grd")));
        EXPECT_EQ(read(bGeosoftAside ? "exR.grd" : "surfer/exR.grd").substr(0, 4), "DSBB");
        EXPECT_NE(read(bGeosoftAside ? "geosoft/exR.grd" : "exR.grd").substr(0, 4), "DSBB");
    }
}

}  // namespace
