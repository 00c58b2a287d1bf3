// A review window on the Qt front end: a child window with its own menu and
// the program's nested loop over it, a rubber band and exclusive-or
// outlines, and screenshots that match the headless pictures.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "kit/kit.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;

class QtReview : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        kit::register_menu("qt_review", 30001,
                           {kit::cmd(40013, "Pick Contacts", "Pick contacts on gradient maxima."),
                            kit::cmd(40015, "E&xit", "Exit Program.")});
        kit::register_menu("qt_review", 30002,
                           {kit::cmd(40008, "Zoom In", "Zoom in with rubber-band box selection."),
                            kit::cmd(40009, "Zoom All", "Zoom back to default plot window extent."),
                            kit::cmd(40007, "Exit Plot")});
        kit::set_resource_owner("qt_review");
        kit::WInitialise("");
        kit::WindowOpen(7, 20, 20, 700, 500, 30001, "Section plot");
        plot(kit::WInfoWindow(kit::WindowHandle));
    }
    void TearDown() override { end_test(); }

    // The program's picture: a red block inside a framed area, in units 0..100 x 0..50.
    static void plot(int window) {
        kit::IGrSelect(kit::drawable_window, window);
        kit::IGrArea(0, 0, 1, 1);
        kit::IGrAreaClear();
        kit::IGrArea(0.1f, 0.1f, 0.9f, 0.9f);
        kit::IGrUnits(0, 0, 100, 50);
        kit::IGrColour("RED");
        kit::IGrFillPattern(4);
        kit::IGrRectangle(25, 12.5f, 75, 37.5f);
        kit::IGrFillPattern(0);
        kit::IGrColour("BLACK");
        kit::IGrBorder();
        kit::IGrColour("BLUE");
        kit::IGrMoveTo(0, 0);
        kit::IGrLineTo(100, 50);
        kit::WGrTextFont(102, 0, 0.02f, 0.05f);
        kit::IGrColour("BLACK");
        kit::WGrTextString(5, 45, "Line 5");
    }

    static QAction* action(QMainWindow* w, const QString& text) {
        for (QAction* a : w->menuBar()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

    static void choose(QMainWindow* w, const QString& text) {
        QAction* a = action(w, text);
        ASSERT_NE(a, nullptr) << text.toStdString();
        QTest::mouseClick(w->menuBar(), Qt::LeftButton, {}, w->menuBar()->actionGeometry(a).center());
    }

    static QPoint pixel(float gx, float gy) {
        int32_t px = 0, py = 0;
        kit::IGrUnitsToPixels(gx, gy, px, py);
        return {px, py};
    }

    static void expect_same_picture(int handle) {
        kit::IGrSelect(kit::drawable_window, handle);
        const QImage shot = screenshot(handle);
        const QImage png = headless_png(handle);
        ASSERT_EQ(shot.size(), png.size());
        const int w = shot.width(), h = shot.height();
        // Known pixels of the drawing: the block's centre, the background
        // outside the area, the area's left frame at mid-height.
        const QPoint centre = pixel(50, 25);
        const int frame_x = static_cast<int>(std::floor(0.1 * w + 0.5));
        struct {
            QPoint at;
            QColor colour;
        } known[] = {{centre, Qt::red},
                     {QPoint(w / 20, h / 2), Qt::white},
                     {QPoint(w - 2, h - 2), Qt::white},
                     {QPoint(frame_x, h / 2), Qt::black}};
        for (const auto& k : known) {
            EXPECT_EQ(shot.pixelColor(k.at), k.colour) << k.at.x() << "," << k.at.y();
            EXPECT_EQ(png.pixelColor(k.at), k.colour) << k.at.x() << "," << k.at.y();
        }
        EXPECT_EQ(differing_pixels(shot, png), 0);
    }
};

TEST_F(QtReview, TheMainWindowOnScreenIsTheHeadlessPicture) { expect_same_picture(0); }

TEST_F(QtReview, AReviewWindowRunsItsOwnLoopOverEveryWindow) {
    // The main loop hears the command that opens the review.
    soon([] { choose(kit::qt::window_widget(0), "Pick Contacts"); });
    auto r = next_message();
    ASSERT_EQ(r.type, kit::msg_menu);
    ASSERT_EQ(r.msg.VALUE1, 40013);

    int32_t h = 0;
    kit::WindowOpenChild(h, 7, 760, 40, 480, 400, "|Gradient| Plot", 30002);
    ASSERT_GT(h, 0);
    QMainWindow* child = kit::qt::window_widget(h);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->windowTitle(), QStringLiteral("|Gradient| Plot"));
    QStringList items;
    for (QAction* a : child->menuBar()->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"Zoom In", "Zoom All", "Exit Plot"}));
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHandle), h);
    plot(h);
    expect_same_picture(h);
    child->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(child, 2000));

    // The nested loop: the review's own menu, then a press that starts a zoom box.
    soon([child] { choose(child, "Zoom In"); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_menu);
    EXPECT_EQ(r.msg.VALUE1, 40008);
    EXPECT_EQ(r.msg.WIN, h);

    auto* canvas = kit::qt::canvas_of(h);
    const QImage before = canvas->picture();
    const QPoint from = pixel(30, 20), to = pixel(60, 30);
    soon([canvas, from] { QTest::mousePress(canvas, Qt::LeftButton, {}, from); });
    r = next_message();
    ASSERT_EQ(r.type, kit::msg_mouse_down);
    EXPECT_EQ(r.msg.WIN, h);
    EXPECT_NEAR(r.msg.GX, 30, 0.3);
    EXPECT_NEAR(r.msg.GY, 20, 0.3);

    // The band follows the mouse over the picture, by exclusive-or, and
    // leaves it as it was.
    QColor band_edge, band_inside;
    soon([&] { QTest::mouseMove(canvas, to); });
    // Once the program has followed the move (it waits again), look and let go.
    soon([&] {
        const QImage during = canvas->picture();
        band_edge = during.pixelColor(to.x(), (from.y() + to.y()) / 2);
        band_inside = during.pixelColor((from.x() + to.x()) / 2 + 3, (from.y() + to.y()) / 2 + 3);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }, 60);
    float x2 = 0, y2 = 0;
    int32_t ended = 0;
    kit::IGrColour("BLACK");
    kit::WGrInput(3, r.msg.GX, r.msg.GY, x2, y2, ended);
    EXPECT_EQ(ended, kit::msg_mouse_up);
    EXPECT_NEAR(x2, 60, 0.3);
    EXPECT_NEAR(y2, 30, 0.3);
    // The band's right edge runs through the red block: red XOR (black XOR white) is cyan.
    EXPECT_EQ(band_edge, QColor(Qt::cyan));
    EXPECT_EQ(band_inside, before.pixelColor((from.x() + to.x()) / 2 + 3, (from.y() + to.y()) / 2 + 3));
    EXPECT_EQ(canvas->picture(), before);

    // An outline drawn twice in exclusive-or mode restores the picture.
    kit::IGrPlotMode1("E");
    kit::IGrRectangle(10, 5, 40, 45);
    settle([] { return false; }, 20);
    EXPECT_NE(canvas->picture(), before);
    kit::IGrRectangle(10, 5, 40, 45);
    settle([] { return false; }, 20);
    EXPECT_EQ(canvas->picture(), before);
    kit::IGrPlotMode1("N");

    // The nested loop hears the main window too.
    soon([] { choose(kit::qt::window_widget(0), "E&xit"); });
    r = next_message();
    EXPECT_EQ(r.type, kit::msg_menu);
    EXPECT_EQ(r.msg.VALUE1, 40015);
    EXPECT_EQ(r.msg.WIN, 0);

    soon([child] { choose(child, "Exit Plot"); });
    r = next_message();
    EXPECT_EQ(r.msg.VALUE1, 40007);
    kit::WindowCloseChild(h);
    EXPECT_EQ(kit::qt::window_widget(h), nullptr);
    EXPECT_EQ(kit::WInfoWindow(kit::WindowHandle), 0);
}

}  // namespace
