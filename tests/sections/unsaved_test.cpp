// Pantero's Exit and close box with unsaved work, run headless with
// scripted answers: contact picks not yet exported and settings edited since
// the model was drawn are asked about (Cancel stays, Yes writes them where
// they belong, No drops them); with nothing changed, or when a script runs
// dry, the program ends without a question.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/common_test_support.h"
#include "section_fixture.h"
#include "sections/grd_pick.h"
#include "sections/pantero.h"
#include "sections/store.h"

namespace {

using section_test::SectionTest;

const std::string kMde = "\\ Survey information\n$PANTERO: CPrev = no\n";

class Unsaved : public SectionTest {
protected:
    // The model beside a settings file of other lines, loaded as a user
    // does: the limits and annotation taken as they are, the settings file
    // not updated at start.
    void start() {
        section_test::fs::copy_file(data("line10_fixedloop.m1d"), path("ex.m1d"));
        write("ex.mde", kMde);
        kit::script::set_arguments({path("ex.m1d")});
        kit::script::push_button(1053, 101);
        kit::script::dialog(102, {}, 1053);
        kit::script::box(kit::answer_no);  // "Should ex.mde be updated?"
        kit::script::idle();
    }
    // The questions asked after the start-up one.
    static std::vector<std::string> questions() {
        std::vector<std::string> b = boxes();
        std::erase(b, std::string("Should ex.mde be updated?"));
        return b;
    }
};

TEST_F(Unsaved, PicksAreAskedAboutAtTheCloseBoxAndAtExit) {
    start();
    menu_in(40013, 0);  // Pick Contacts
    kit::script::idle();
    menu_in(40007, 1);  // Exit Plot
    kit::script::idle();
    kit::script::close(0);
    kit::script::box(kit::answer_cancel);
    menu_in(40015, 0);  // Exit
    kit::script::box(kit::answer_ok);
    EXPECT_STOPS(sections::pantero(S), 0);
    ASSERT_GT(S.grd_pick.NPICK, 0);
    const std::string q = "Should the contact picks be saved in exContacts.csv?";
    EXPECT_EQ(questions(), (std::vector<std::string>{q, q}));
    const std::string csv = read("exContacts.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), S.grd_pick.NPICK + 1);
    EXPECT_EQ(read("ex.mde"), kMde);  // settings unchanged: not written
}

TEST_F(Unsaved, EditedSettingsAreAskedAboutAndNoDropsThem) {
    start();
    menu_in(40019, 0);  // Edit Limits and Scale
    kit::script::set(101, {{1015, "5000"}});
    kit::script::field_changed(1015, 101);
    kit::script::push_button(1053, 101);
    kit::script::idle();
    kit::script::close(0);
    kit::script::box(kit::answer_no);
    EXPECT_STOPS(sections::pantero(S), 0);
    EXPECT_EQ(questions(), std::vector<std::string>{"Should the changed settings be saved in ex.mde?"});
    EXPECT_EQ(read("ex.mde"), kMde);
}

TEST_F(Unsaved, YesWritesTheEditedSettingsIntoTheSettingsFile) {
    start();
    menu_in(40019, 0);
    kit::script::set(101, {{1015, "5000"}});
    kit::script::field_changed(1015, 101);
    kit::script::push_button(1053, 101);
    kit::script::idle();
    menu_in(40015, 0);
    kit::script::box(kit::answer_ok);
    EXPECT_STOPS(sections::pantero(S), 0);
    const std::string mde = read("ex.mde");
    EXPECT_EQ(mde.rfind("\\ Survey information\n", 0), 0u) << mde;
    EXPECT_EQ(mde.find("CPrev = no"), std::string::npos) << mde;  // replaced by the new block
    EXPECT_NE(mde.find("$PANTERO: "), std::string::npos) << mde;
    EXPECT_NE(mde.find("5000"), std::string::npos) << mde;
    // Written as asked: the file's own question is not asked again.
    EXPECT_EQ(questions(), std::vector<std::string>{"Should the changed settings be saved in ex.mde?"});
}

TEST_F(Unsaved, NothingChangedOrNobodyThereEndsWithoutAQuestion) {
    start();
    kit::script::close(0);
    EXPECT_STOPS(sections::pantero(S), 0);
    EXPECT_TRUE(questions().empty());

    // Picks made, then the script runs dry: the close made up for it asks
    // nobody (the run ends as a dry run does).
    ASSERT_EQ(sections::reset_all(S), 0);
    kit::script::reset();
    section_test::fs::remove(path("ex.m1d"));
    start();
    menu_in(40013, 0);
    kit::script::idle();
    menu_in(40007, 1);
    EXPECT_STOPS(sections::pantero(S), 2);  // a run that ran out of input
    EXPECT_TRUE(questions().empty());
    EXPECT_FALSE(section_test::fs::exists(path("exContacts.csv")));
}

}  // namespace
