/*
 * Selects each program profile in turn and reads its title, lower-case name, version and update
 * text back through prg::current().
 */
#include "common/prg.h"

#include <gtest/gtest.h>

TEST(Prg, ProfilesCarryNamesAndVersions) {
    struct Case { prg::id which; const char* title; const char* lower; const char* version; };
    const Case cases[] = {
        {prg::id::kaspero, "Kaspero", "kaspero", "4.00j"},
        {prg::id::braxenol, "Braxenol", "braxenol", "4.00j"},
        {prg::id::quola, "Quola", "quola", "1.00a"},
        {prg::id::lumdra, "Lumdra", "lumdra", "1.00a"},
    };
    for (const auto& c : cases) {
        prg::set(c.which);
        EXPECT_TRUE(prg::is(c.which));
        EXPECT_EQ(prg::current().title, c.title);
        EXPECT_EQ(prg::current().sPrgName, c.lower);
        EXPECT_EQ(prg::current().sVersn, c.version);
        EXPECT_EQ(prg::current().sUpdate, "17/December/2026");
    }
    // The profile is process-wide state; without this, lumdra would stay selected for later tests.
    prg::set(prg::id::test);
}
