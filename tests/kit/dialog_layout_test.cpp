// Where dialog controls stand, before any toolkit: the rows of a template
// without geometry, and the elastic layout that turns units into pixels
// giving each control the room it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/dialog_layout.h"

namespace {

using kit::control_kind;
using kit::ctl;

bool overlap(const kit::pixel_box& a, const kit::pixel_box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool same_row(const kit::unit_box& a, const kit::unit_box& b) { return a.y < b.y + b.h && b.y < a.y + a.h; }

TEST(DialogPlan, ATemplateWithoutGeometryIsLaidOutInRows) {
    const auto t = kit::dlg("plan_test", 101, "Limits", 0, 0,
                            {ctl(1, control_kind::static_text, "Left station"),      // 0
                             ctl(2, control_kind::real),                              // 1
                             ctl(3, control_kind::static_text, "Right station", kit::ctl_beside),  // 2
                             ctl(4, control_kind::real, "", kit::ctl_beside),         // 3
                             ctl(5, control_kind::static_text, "Scale 1:"),           // 4
                             ctl(6, control_kind::real),                              // 5
                             ctl(7, control_kind::static_text, "m", kit::ctl_beside),  // 6
                             ctl(8, control_kind::static_text, "Contours in log10(ohm-m)"),  // 7
                             ctl(9, control_kind::check_box, "Sensitivity cutoff"),  // 8
                             ctl(10, control_kind::edit),                             // 9
                             ctl(11, control_kind::push_button, "Select *.clr"),      // 10
                             ctl(12, control_kind::default_button, "Continue"),       // 11
                             ctl(13, control_kind::push_button, "Cancel")},           // 12
                            12, 13);
    ASSERT_FALSE(kit::has_geometry(t));
    const kit::unit_plan p = kit::dialog_plan(t);
    ASSERT_EQ(p.boxes.size(), t.controls.size());
    const auto& b = p.boxes;
    struct {
        size_t before, after;
        const char* what;
    } beside[] = {{0, 1, "a label before its field"},
                  {1, 2, "a second label after the first field"},
                  {2, 3, "the second field after its label"},
                  {4, 5, "a label before its field"},
                  {5, 6, "a unit after its field"},
                  {11, 12, "the exit buttons side by side"}};
    for (const auto& c : beside) {
        EXPECT_TRUE(same_row(b[c.before], b[c.after])) << c.what;
        EXPECT_LE(b[c.before].x + b[c.before].w, b[c.after].x) << c.what;
    }
    // Fields line up in a column after the widest label; texts alone, check
    // boxes and other buttons take rows of their own, in the template's order.
    EXPECT_DOUBLE_EQ(b[1].x, b[5].x);
    for (size_t i : {4, 7, 8, 9, 10}) EXPECT_GE(b[i].y, b[i - 1].y + b[i - 1].h) << i;
    EXPECT_FALSE(same_row(b[7], b[6]));
    // An edit alone on its row reaches to the widest row's end; the exit
    // buttons stand below everything, ending there too.
    EXPECT_DOUBLE_EQ(b[9].x + b[9].w, b[12].x + b[12].w);
    for (size_t i = 0; i < 11; ++i) EXPECT_LE(b[i].y + b[i].h, b[11].y) << i;
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_LE(b[i].x + b[i].w, p.width) << i;
        EXPECT_LE(b[i].y + b[i].h, p.height) << i;
    }
}

TEST(DialogPlan, ATemplatesGeometryIsKeptButADropDownIsItsField) {
    const auto t = kit::dlg("plan_test", 102, "Line", 140, 70,
                            {ctl(1, control_kind::static_text, "Read Line", 10, 12, 40, 8),
                             ctl(2, control_kind::combo).at(54, 10, 76, 60),
                             ctl(3, control_kind::default_button, "Continue", 14, 44, 50, 14)});
    const kit::unit_plan p = kit::dialog_plan(t);
    EXPECT_DOUBLE_EQ(p.boxes[0].x, 10);
    EXPECT_DOUBLE_EQ(p.boxes[0].w, 40);
    EXPECT_DOUBLE_EQ(p.boxes[1].h, 12);  // not its open list's 60
    EXPECT_DOUBLE_EQ(p.width, 140);
    EXPECT_DOUBLE_EQ(p.height, 70);
}

// A label and a field on each of two rows, the exit button below; units
// give 1.5 pixels across and 2 down.
std::vector<kit::layout_entry> form(double label_need) {
    auto entry = [](double x, double y, double w, double h, double need_w, double need_h, bool grow) {
        kit::layout_entry e;
        e.at = {x, y, w, h};
        e.need_w = need_w;
        e.need_h = need_h;
        e.grow_x = grow;
        return e;
    };
    std::vector<kit::layout_entry> es{entry(7, 9, 40, 8, label_need, 15, false), entry(50, 7, 60, 12, 80, 22, true),
                                      entry(7, 25, 40, 8, 40, 15, false), entry(50, 23, 60, 12, 80, 22, true),
                                      entry(60, 45, 50, 14, 70, 26, false)};
    es.back().bottom_row = true;
    es.back().centre_x = true;
    return es;
}

TEST(ElasticLayout, EveryControlGetsWhatItNeedsAndNoneOverlaps) {
    struct {
        double label_need;
        const char* what;
    } cases[] = {{40, "the units leave room enough"},
                 {70, "a label wider than its units and the gap to its field"},
                 {200, "a label wider than the whole dialog"}};
    for (const auto& c : cases) {
        const auto es = form(c.label_need);
        const kit::elastic_layout l(es, 117, 66, 1.5, 2);
        const auto boxes = l.place(l.min_width(), l.min_height());
        for (size_t i = 0; i < es.size(); ++i) {
            EXPECT_GE(boxes[i].w, es[i].need_w) << c.what << ", control " << i;
            EXPECT_GE(boxes[i].h, es[i].need_h) << c.what << ", control " << i;
            EXPECT_LE(boxes[i].x + boxes[i].w, l.min_width()) << c.what << ", control " << i;
            EXPECT_LE(boxes[i].y + boxes[i].h, l.min_height()) << c.what << ", control " << i;
            for (size_t j = i + 1; j < es.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << c.what << ", controls " << i << " and " << j;
        }
        // The fields stay in one column, each beside its label.
        EXPECT_EQ(boxes[1].x, boxes[3].x) << c.what;
        EXPECT_LT(boxes[0].x + boxes[0].w, boxes[1].x) << c.what;
        EXPECT_LT(boxes[1].y, boxes[0].y + boxes[0].h) << c.what;
        EXPECT_LT(boxes[0].y, boxes[1].y + boxes[1].h) << c.what;
    }
    // Units that leave room enough are the pixels: 117 x 1.5, 66 x 2.
    const kit::elastic_layout roomy(form(40), 117, 66, 1.5, 2);
    EXPECT_EQ(roomy.min_width(), 176);
    EXPECT_EQ(roomy.min_height(), 132);
}

TEST(ElasticLayout, ALargerHostGoesToTheFieldsAndAboveTheButtons) {
    const auto es = form(40);
    const kit::elastic_layout l(es, 117, 66, 1.5, 2);
    const auto small = l.place(l.min_width(), l.min_height());
    const auto large = l.place(l.min_width() + 100, l.min_height() + 40);
    EXPECT_EQ(large[1].w, small[1].w + 100);  // the fields take the width
    EXPECT_EQ(large[3].w, small[3].w + 100);
    EXPECT_EQ(large[0].w, small[0].w);        // labels keep theirs
    EXPECT_EQ(large[0].y, small[0].y);        // rows stay at the top
    EXPECT_EQ(large[3].y, small[3].y);
    EXPECT_EQ(large[4].y, small[4].y + 40);   // the button goes down
    EXPECT_EQ(large[4].h, small[4].h);
}

TEST(ElasticLayout, AControlInAFrameStaysInsideIt) {
    auto entry = [](double x, double y, double w, double h, double need_w) {
        kit::layout_entry e;
        e.at = {x, y, w, h};
        e.need_w = need_w;
        e.need_h = 10;
        return e;
    };
    std::vector<kit::layout_entry> es{entry(5, 5, 100, 40, 30), entry(10, 15, 40, 10, 120), entry(110, 15, 30, 10, 20)};
    es[0].frame = true;
    const kit::elastic_layout l(es, 150, 50, 1, 1);
    const auto b = l.place(l.min_width(), l.min_height());
    EXPECT_LE(b[1].x + b[1].w, b[0].x + b[0].w);  // the wide text widened its frame
    EXPECT_GE(b[1].w, 120);
    EXPECT_GE(b[2].x, b[0].x + b[0].w);           // and what stands beside the frame moved
}

}  // namespace
