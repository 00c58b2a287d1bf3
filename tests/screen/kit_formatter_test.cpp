// The kit's dialogs show real fields with the suite's one formatter.
#include <gtest/gtest.h>

#include "kit/core/dialogs.h"
#include "screen/kit_screen.h"

namespace {

TEST(FortranFormat, DialogRealFieldsUseThisFormatter) {
    fortran_format::register_with_kit();
    EXPECT_EQ(kit::format_real(1.0e10, "(1P,G14.4E1)"), "1.0000E+10");
    EXPECT_EQ(kit::format_real(0.1f, "(1P,G14.4E1)"), "0.1000");
    EXPECT_EQ(kit::format_real(12345.678, "(F14.2)"), "12345.68");
    EXPECT_EQ(kit::format_real(1.0, "(no format"), "*");
    kit::set_real_formatter({});
}

}  // namespace
