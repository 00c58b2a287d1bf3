// Checks of the kit against what its callers rely on, case by case.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"

namespace {

using kit::control_kind;

const bool registered = kit::register_dialog(kit::dlg(
    "inventory_review", 108, "Verify TEM survey configuration", 200, 150,
    {
        kit::ctl(1051, control_kind::real),
        kit::ctl(1052, control_kind::real).range(0.1, 9999.9),
        kit::ctl(1046, control_kind::double_real),
        kit::ctl(1090, control_kind::default_button, "Continue"),
        kit::ctl(1084, control_kind::push_button, "Cancel"),
    },
    1090, 1084));

class InventoryReview : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        kit::set_real_formatter({});
        kit::WDialogLoad("inventory_review", 108);
        ASSERT_EQ(kit::InfoError(kit::ErrorCode), 0);
    }
    void TearDown() override { kit::WDialogUnload(); }
};

TEST_F(InventoryReview, FourByteFieldTakesValuesOnTheBoundsOfItsRange) {
    struct {
        float low, high;
        const char* typed;
        float want;
    } cases[] = {
        {0.1f, 990000.0f, "0.1", 0.1f},
        {-9.9e9f, 9.9e9f, "9.9E9", 9.9e9f},
        {-9.9e9f, 9.9e9f, "-9.9E9", -9.9e9f},
        {0.01f, 1024.0f, "0.01", 0.01f},
        {0.1f, 9999.9f, "9999.9", 9999.9f},
    };
    for (const auto& c : cases) {
        kit::WDialogRangeReal(1051, c.low, c.high);
        kit::WDialogPutString(1051, c.typed);
        float v = -1;
        kit::WDialogGetReal(1051, v);
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0) << c.typed;
        EXPECT_EQ(v, c.want) << c.typed;
    }
    // A range from the template (8-byte bounds) on a 4-byte field.
    for (const char* typed : {"0.1", "9999.9"}) {
        kit::WDialogPutString(1052, typed);
        float v = -1;
        kit::WDialogGetReal(1052, v);
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0) << typed;
        EXPECT_EQ(v, std::stof(typed)) << typed;
    }
    // Beyond the bound is still refused, and the caller's value is kept.
    kit::WDialogRangeReal(1051, 0.1f, 990000.0f);
    kit::WDialogPutString(1051, "0.0999");
    float v = 5;
    kit::WDialogGetReal(1051, v);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_out_of_range);
    EXPECT_EQ(v, 5.0f);
    // A value put by the program with the field's format reads back.
    kit::WDialogPutReal(1051, 0.1f, "(F12.1)");
    kit::WDialogGetReal(1051, v);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(v, 0.1f);
}

}  // namespace
