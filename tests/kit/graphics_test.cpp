/*
 * Checks drawing by its pixels: shapes and text are drawn through the kit's calls, saved as PNG,
 * and read back with Qt's own decoder. Colour, fill, font, plot mode, area and units are state
 * that later drawing calls use, so the order of the calls decides the picture. Drawing goes to the
 * selected target, a window or a bitmap field of a dialog. Graphics units count y upward while
 * image rows count downward, which the expected positions have to allow for.
 */
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <filesystem>

#include "kit/kit.h"
#include "kit/render/png.h"
#include "kit/render/raster.h"

namespace fs = std::filesystem;

namespace {

// Opens a window of 200 x 100 pixels for each test. With one unit per pixel, a point at height y
// is found near image row 100 - y.
class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        // One graphics unit per pixel, origin at the lower left.
        kit::WindowOpen(7, -1, -1, 200, 100, 0, "pattern");
        // The area is given in fractions of the window, and the units are then spread over that
        // area.
        kit::IGrArea(0, 0, 1, 1);
        kit::IGrUnits(0, 0, 200, 100);
    }

    // Writes the window to a PNG and loads it again. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value; if loading fails the image is empty, so a caller
    // that needs its size has to check it.
    QImage saved(const std::string& name) {
        const fs::path dir = fs::path(TEM_BINARY_DIR) / "kit_graphics_test";
        fs::create_directories(dir);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(kit::save_window_png(0, path));
        kit::render::ensure_gui();
        QImage img;
        EXPECT_TRUE(img.load(QString::fromStdString(path), "PNG"));
        return img.convertToFormat(QImage::Format_RGB32);
    }

    static QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
};

bool is(const QColor& c, int r, int g, int b) { return c.red() == r && c.green() == g && c.blue() == b; }

TEST_F(Graphics, TestPatternSavedAsPngHasItsPixels) {
    kit::IGrColour("RED");
    kit::IGrFillPattern(4);
    kit::IGrRectangle(10, 10, 50, 40);
    kit::IGrColour("blue");
    kit::IGrMoveTo(100, 50);
    kit::IGrLineTo(190, 50);
    kit::IGrColourN(kit::rgb_pack(0, 128, 0));
    kit::WGrTextFont(102, 0, 0.05f, 0.2f);  // 20-pixel character cell: 10-pixel markers
    kit::IGrMarker(150, 80, 14);
    kit::IGrMarker(175, 80, 1);
    kit::IGrColour("BLACK");
    kit::WGrTextFont(102, 0, 0.05f, 0.3f);
    kit::WGrTextOrientation(0, 90, 0, 0);
    kit::WGrTextString(70, 10, "HHHH");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);

    QImage img = saved("pattern.png");
    // Stops here if the image is missing or has the wrong size, since the pixels below would lie
    // outside it.
    ASSERT_EQ(img.width(), 200);
    ASSERT_EQ(img.height(), 100);
    EXPECT_TRUE(is(at(img, 5, 5), 255, 255, 255));
    // The rectangle reaches from y 10 to 40, which is rows 60 to 90: row 75 is inside and row 55
    // above.
    EXPECT_TRUE(is(at(img, 30, 75), 255, 0, 0));   // inside the rectangle (y counts from the top)
    EXPECT_TRUE(is(at(img, 30, 55), 255, 255, 255));  // above it
    // The line at y = 50 falls on the border between rows 49 and 50, so either may carry it.
    EXPECT_TRUE(is(at(img, 150, 50), 0, 0, 255) || is(at(img, 150, 49), 0, 0, 255));
    EXPECT_TRUE(is(at(img, 150, 40), 255, 255, 255));
    EXPECT_TRUE(is(at(img, 150, 20), 0, 128, 0));  // the dot's centre
    EXPECT_TRUE(is(at(img, 178, 20), 0, 128, 0));  // the plus sign's arms
    EXPECT_TRUE(is(at(img, 175, 17), 0, 128, 0));
    // The marker's centre is at column 175, row 20. Three pixels right and three up are on its
    // arms, but the diagonal between them must stay white.
    EXPECT_TRUE(is(at(img, 178, 17), 255, 255, 255));

    // The turned text stands left of its anchor and runs upward from it.
    int x1 = 200, x2 = -1, y1 = 100, y2 = -1;
    // Finds the box around the dark pixels; the limits start reversed, so x2 stays -1 when there
    // are none. Columns 55 to 99 leave out the rectangle, which ends at 50, and the line, which
    // starts at 100: qGray gives 87 for red and 39 for blue, so both would count as dark.
    for (int y = 0; y < 100; ++y)
        for (int x = 55; x < 100; ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
    ASSERT_GE(x2, 0) << "no text drawn";
    EXPECT_LE(x2, 72);
    EXPECT_LE(y2, 91);
    // Four letters in a row make a shape much longer than wide, so a tall box shows that the text
    // was turned.
    EXPECT_GT(y2 - y1, 2 * (x2 - x1));
}

TEST_F(Graphics, ExclusiveOrTwiceRestoresAndClippingHolds) {
    kit::IGrColour("BLACK");
    kit::IGrFillPattern(4);
    kit::IGrRectangle(0, 0, 100, 100);  // left half black
    // In this mode the pixel is combined with the inverse of the pen. Red's inverse is cyan: white
    // becomes red and black becomes cyan. The second time red returns to white and cyan to black.
    kit::IGrPlotMode1("E");
    kit::IGrFillPattern(0);
    kit::IGrColour("RED");
    kit::IGrRectangle(20, 20, 180, 80);
    QImage once = saved("xor1.png");
    // Row 20 is the rectangle's upper edge, at y = 80; column 150 lies on the white half and
    // column 50 on the black one.
    EXPECT_TRUE(is(at(once, 150, 20), 255, 0, 0));  // red on white
    EXPECT_TRUE(is(at(once, 50, 20), 0, 255, 255));  // on black it inverts the pen
    kit::IGrRectangle(20, 20, 180, 80);
    kit::IGrPlotMode1("N");
    QImage twice = saved("xor2.png");
    EXPECT_TRUE(is(at(twice, 150, 20), 255, 255, 255));
    EXPECT_TRUE(is(at(twice, 50, 20), 0, 0, 0));

    // The line runs from 10 to 190 but may show only from 100 on. At column 60 the black fill has
    // to remain, where an unclipped line would be blue.
    kit::clip_to_units(100, 0, 200, 100);
    kit::IGrColour("BLUE");
    kit::IGrMoveTo(10, 70);
    kit::IGrLineTo(190, 70);
    kit::clip_off();
    QImage clipped = saved("clip.png");
    EXPECT_TRUE(is(at(clipped, 60, 30), 0, 0, 0) || is(at(clipped, 60, 29), 0, 0, 0));
    EXPECT_TRUE(is(at(clipped, 150, 30), 0, 0, 255) || is(at(clipped, 150, 29), 0, 0, 255));
}

TEST_F(Graphics, LogAreaTextStateAndInquiries) {
    kit::IGrUnits(0, 0, 28, 14);
    kit::WGrTextFont(100, 0, 0.01f, 0.025f, "Microsoft Sans Serif", 0);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);  // an absent face is no error
    // Character sizes are set as fractions of the window and reported in units: 0.01 x 28 is 0.28
    // and 0.025 x 14 is 0.35.
    EXPECT_FLOAT_EQ(kit::WInfoGrReal(kit::GraphicsChWidth), 0.28f);
    EXPECT_FLOAT_EQ(kit::WInfoGrReal(kit::GraphicsChHeight), 0.35f);
    EXPECT_FLOAT_EQ(kit::InfoGraphics(kit::GraphicsUnitMaxX), 28.0f);
    kit::IGrArea(0.1f, 0.2f, 0.9f, 1.0f);
    EXPECT_FLOAT_EQ(kit::WInfoGrReal(kit::GraphicsAreaMinY), 0.2f);
    // Left and right edge are equal, and an area without width is refused.
    kit::IGrArea(0.5f, 0.2f, 0.5f, 1.0f);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_area);
    kit::IGrColour("CHARTREUSE");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_colour);
    kit::IGrColour("Red");
    // Colour names ignore case, and pure red is reported as 255, so red occupies the lowest byte.
    EXPECT_EQ(kit::InfoGrScreen(kit::GraphicsColour), 255);

    kit::WGrTextString(1, 13, "first line   ");
    const auto& list = kit::window_display_list(0);
    ASSERT_EQ(list.items.size(), 1u);
    const auto& t = std::get<kit::render::text_item>(list.items[0]);
    EXPECT_EQ(t.text, "first line");
    kit::WindowClear();
    EXPECT_TRUE(kit::window_display_list(0).items.empty());

    int32_t px = 0, py = 0;
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 200, 100);
    kit::IGrUnitsToPixels(50, 25, px, py);
    EXPECT_EQ(px, 50);
    // Pixel rows count from the top: 100 - 25 is 75.
    EXPECT_EQ(py, 75);
}

TEST_F(Graphics, SavedBitmapRestoresTheAreaAfterAClear) {
    kit::IGrArea(0.25f, 0.0f, 0.75f, 1.0f);  // pixels 50..149
    kit::IGrUnits(0, 0, 1, 1);
    kit::IGrColour("RED");
    kit::IGrFillPattern(4);
    kit::IGrRectangle(0.4f, 0.4f, 0.6f, 0.6f);
    int32_t bm = 0;
    kit::WBitmapCreate(101, 101, bm);
    kit::WBitmapGet(bm, 2);
    // After the clear, the red square can come back only from the stored bitmap.
    kit::WindowClear();
    kit::WBitmapPut(bm, 2);
    // The handle is destroyed before the window is saved, so what was put in the window must not
    // depend on it. Using the handle again is an error.
    kit::bitmap_destroy(bm);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    QImage img = saved("bitmap.png");
    // The square covers 0.4 to 0.6 of an area 100 pixels wide, which is columns 90 to 110; row 5
    // is well above it.
    EXPECT_TRUE(is(at(img, 100, 50), 255, 0, 0));
    EXPECT_TRUE(is(at(img, 100, 5), 255, 255, 255));
    kit::WBitmapPut(bm, 2);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_bitmap);
}

// Selecting the field sends drawing to it, and the window's list stays empty. The units start at
// 1, so the rectangle from 1 to 2 fills the whole field. The field's size in pixels comes from the
// dialog units: 80 x 6 / 4 is 120 and 40 x 13 / 8 is 65.
TEST_F(Graphics, DialogBitmapFieldIsADrawingTarget) {
    kit::register_dialog(kit::dlg("graphics_test", 102, "Merge", 200, 150,
                                  {kit::ctl(1015, kit::control_kind::bitmap, "", 10, 10, 80, 40),
                                   kit::ctl(1009, kit::control_kind::default_button, "Continue")},
                                  1009));
    kit::WDialogLoad("graphics_test", 102);
    kit::IGrSelect(kit::drawable_dialog_field, 1015);
    ASSERT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(kit::WInfoDrawable(kit::DrawableType), kit::drawable_dialog_field);
    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(1, 0, 2, 1);
    kit::IGrColour("BLUE");
    kit::IGrFillPattern(4);
    kit::IGrRectangle(1, 0, 2, 1);
    kit::IGrSelect(kit::drawable_window, 0);
    EXPECT_TRUE(kit::window_display_list(0).items.empty());
    const std::string path = (fs::path(TEM_BINARY_DIR) / "kit_graphics_test" / "field.png").string();
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(kit::save_drawable_png(kit::drawable_dialog_field, 1015, path));
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(path), "PNG"));
    EXPECT_EQ(img.width(), 120);  // 80 dialog units
    EXPECT_EQ(img.height(), 65);  // 40 dialog units
    EXPECT_TRUE(is(img.pixelColor(60, 30), 0, 0, 255));
    kit::WDialogUnload();
}

TEST(Colours, HlsConversionAndPacking) {
    EXPECT_EQ(kit::hls_to_rgb(120, 50, 100), kit::rgb_pack(255, 0, 0));  // hue 120 is red
    EXPECT_EQ(kit::hls_to_rgb(240, 50, 100), kit::rgb_pack(0, 255, 0));
    EXPECT_EQ(kit::hls_to_rgb(0, 50, 100), kit::rgb_pack(0, 0, 255));
    // Without saturation the hue has no effect: 40 percent of 255 gives 102 in all three channels.
    EXPECT_EQ(kit::hls_to_rgb(77, 40, 0), kit::rgb_pack(102, 102, 102));
    int c = 0, m = 0, y = 0;
    kit::cmy_split(kit::rgb_pack(10, 20, 30), c, m, y);
    // Each ink is 255 minus its colour: 255 - 10 is 245.
    EXPECT_EQ(c, 245);
    EXPECT_EQ(m, 235);
    EXPECT_EQ(y, 225);
}

TEST(Png, EncoderOutputDecodesToTheSamePixels) {
    kit::render::image img;
    img.width = 7;
    img.height = 3;
    // The channels follow different patterns, so swapped channels or shifted rows would show. At
    // the last pixel, i = 20, they are 240, 115 and 228, still within a byte.
    for (int i = 0; i < 21; ++i) img.pixels.push_back(kit::render::rgb_of(i * 12, 255 - i * 7, (i * 37) % 256));
    auto bytes = kit::render::encode_png(img);
    kit::render::ensure_gui();
    QImage q;
    ASSERT_TRUE(q.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG"));
    ASSERT_EQ(q.width(), 7);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            auto c = img.at(x, y);
            // The mask removes Qt's alpha byte. The expected value is rebuilt channel by channel
            // in Qt's order, red highest, because the kit may pack its colours differently.
            EXPECT_EQ(q.pixel(x, y) & 0xFFFFFF,
                      static_cast<unsigned>(kit::render::red_of(c) << 16 | kit::render::green_of(c) << 8 |
                                            kit::render::blue_of(c)));
        }
}

}  // namespace
