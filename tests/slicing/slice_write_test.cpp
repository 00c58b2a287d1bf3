// Slicing against a direct log-linear computation, the two dialogs with
// scripted answers, the slice and volume CSV files read back as numbers, and
// the station map's markers.
#include <variant>

#include <QtGui/QImage>

#include "kit/render/display_list.h"
#include "kit/render/raster.h"
#include "slicing/slicer.h"
#include "slicing_fixture.h"

namespace slicing_test {
namespace {

using namespace slicing;
using namespace slicing::zmap_data;

// Cuts at each separator and keeps empty fields, so n separators give n + 1 pieces. "a,,b" gives
// "a", "" and "b", and a text ending in the separator gives a last empty piece, which rows_of has
// to skip.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string f;
    for (char c : s) {
        if (c == sep) {
            out.push_back(f);
            f.clear();
        } else {
            f += c;
        }
    }
    out.push_back(f);
    return out;
}

// Rows of a slice file: every line must end in CR LF and hold nine fields.
std::vector<std::vector<std::string>> rows_of(const std::string& text) {
    // The checks in here are EXPECTs, because a function that returns a value cannot use ASSERT. A
    // malformed row is reported and still returned, so callers check the row count before
    // indexing.
    std::vector<std::vector<std::string>> rows;
    for (const std::string& l : split(text, '\n')) {
        // Drops the piece after the final line feed. A blank line inside the file would still hold
        // its CR, so it is not skipped here and fails the count of nine fields.
        if (l.empty()) continue;
        EXPECT_EQ(l.back(), '\r') << l;
        auto f = split(l.substr(0, l.size() - 1), ',');
        EXPECT_EQ(f.size(), 9u) << l;
        rows.push_back(f);
    }
    return rows;
}

// Opens layered.m1d afresh for each test: three columns with surfaces at 300, 310 and 305 m. The
// expected numbers below rest on that model. The base SetUp runs first, and a failed open is
// fatal, so the test body is then not run.
class Slice : public SlicingTest {
protected:
    void SetUp() override {
        SlicingTest::SetUp();
        ASSERT_EQ(open({fixture("layered.m1d")}), 0);
    }
};

TEST_F(Slice, DepthsAndElevationsAgainstTheDirectComputation) {
    struct c {
        int type;
        float at;
        bool extrapolate;
        std::array<double, 3> res;  // -1: no value
    };
    // Type 1 cuts at a depth, type 2 at an elevation, which each column turns into its own depth:
    // elevation 300 is 0, 10 and 5 m down. At 45 m only the third column has data. With
    // extrapolation the other two hold their deepest values, 1000 and 5; without it they have
    // none. Extrapolation works downwards only: elevation 302 lies above the first surface and
    // stays without a value even with it on.
    const c cases[] = {
        {1, 5, true, {log_linear(0, 10, 10, 1000, 5), 50, log_linear(0, 200, 10, 20, 5)}},
        {1, 0, true, {10, 50, 200}},
        {1, 20, true, {1000, log_linear(10, 50, 30, 5, 20), log_linear(10, 20, 50, 2, 20)}},
        {1, 45, false, {-1, -1, log_linear(10, 20, 50, 2, 45)}},
        {1, 45, true, {1000, 5, log_linear(10, 20, 50, 2, 45)}},
        // Elevation 302: above the first column's surface (300), 8 m down the second.
        {2, 302, true, {-1, log_linear(0, 50, 10, 50, 8), log_linear(0, 200, 10, 20, 3)}},
        {2, 300, true, {10, 50, log_linear(0, 200, 10, 20, 5)}},
    };
    for (const auto& k : cases) {
        Z.iSliceType = k.type;
        // Depth and elevation are kept in separate fields, so both get the number and the slice
        // type decides which one counts.
        Z.fZDSlice = Z.fZMSlice = k.at;
        Z.bZExtrapolate = k.extrapolate;
        int32_t ist = 0;
        zmap_slice(Z, ist);
        EXPECT_EQ(ist, 0);
        for (int i = 0; i < 3; ++i) {
            const stn_record& s = Z.stn(i + 1);
            if (k.res[i] < 0) {
                EXPECT_FLOAT_EQ(s.fRSlice, kMissing) << k.type << " " << k.at << " column " << i + 1;
            } else {
                // The tolerance is relative, since the expected values run from about 2 to 1000.
                EXPECT_NEAR(s.fRSlice, k.res[i], 1e-4 * k.res[i]) << k.type << " " << k.at << " column " << i + 1;
                EXPECT_FLOAT_EQ(s.fPSlice, 0);
            }
        }
    }
    // The depth of 5 m at the first column: 10 and 1000 ohm-m give 100.
    Z.iSliceType = 1, Z.fZDSlice = 5;
    int32_t ist = 0;
    zmap_slice(Z, ist);
    // Halfway between the two points on a log scale is the geometric mean, sqrt(10 * 1000) = 100.
    // The elevation is the surface less the depth, 300 - 5 = 295.
    EXPECT_NEAR(Z.stn(1).fRSlice, 100, 1e-3);
    EXPECT_FLOAT_EQ(Z.stn(1).fZSlice, 295);
    EXPECT_FLOAT_EQ(Z.stn(1).fDSlice, 5);
}

TEST_F(Slice, DialogClampsAndCancels) {
    // Button 1079 accepts the dialog and 1080 cancels it. Field 1021 set to "0" turns
    // extrapolation off.
    kit::script::dialog(102, {{1003, "-50"}, {1021, "0"}}, 1079);
    int32_t ist = 0;
    zmap_slice_dialog(Z, ist);
    EXPECT_EQ(ist, 0);
    EXPECT_FLOAT_EQ(Z.fZDSlice, 50);  // |-50|, within the deepest point (305 - 255)
    EXPECT_FALSE(Z.bZExtrapolate);
    // Field 1002 switches to an elevation slice. The 100 entered lies below the model, so it is
    // raised to the lowest elevation, 255.
    kit::script::dialog(102, {{1002, "1"}, {1006, "100"}}, 1079);
    zmap_slice_dialog(Z, ist);
    EXPECT_EQ(Z.iSliceType, 2);
    EXPECT_FLOAT_EQ(Z.fZMSlice, 255);
    kit::script::dialog(102, {{1003, "7"}}, 1080);
    zmap_slice_dialog(Z, ist);
    EXPECT_EQ(ist, 1);
    // The close box counts as Cancel here and gives 1; the volume dialog tells the two apart and
    // gives 2 for it.
    kit::script::dialog(102, {}, kit::script::exit_close);
    zmap_slice_dialog(Z, ist);
    EXPECT_EQ(ist, 1);
    // The drop window says what it drops, naming the column it reads.
    const auto dialogs = kit::script::records_of("dialog");
    ASSERT_FALSE(dialogs.empty());
    bool label = false;
    for (const auto& [id, text] : dialogs[0].values) label = label || (id == 1004 && text == "(column Data_Error) below");
    EXPECT_TRUE(label);
}

TEST_F(Slice, VolumeDialogCountsRestoresAndCloses) {
    // From 0 to 500 by 1 would be 501 levels. The dialog widens the increment to 2, which leaves
    // 500 / 2 + 1 = 251.
    Z.fZDVmin = 0, Z.fZDVmax = 500, Z.fZDVinc = 1, Z.iSliceType = 1;
    kit::script::dialog(103, {{1007, "0"}, {1008, "500"}, {1018, "1"}}, 1079);
    int32_t ist = 0;
    zmap_3d_dialog(Z, ist);
    EXPECT_EQ(ist, 0);
    EXPECT_FLOAT_EQ(Z.fZDVinc, 2);
    EXPECT_EQ(Z.NZSlice, 251);
    // The edits to 90 and 5 are thrown away: Cancel restores the values held when the dialog
    // opened.
    kit::script::dialog(103, {{1008, "90"}, {1018, "5"}}, 1080);
    zmap_3d_dialog(Z, ist);
    EXPECT_EQ(ist, 1);
    EXPECT_FLOAT_EQ(Z.fZDVmax, 500);
    EXPECT_FLOAT_EQ(Z.fZDVinc, 2);
    kit::script::dialog(103, {}, kit::script::exit_close);
    zmap_3d_dialog(Z, ist);
    EXPECT_EQ(ist, 2);
    // An increment of 0 counts as 1.
    Z.fZDVmax = 90;
    Z.fZDVinc = 0;
    kit::script::dialog(103, {}, 1079);
    zmap_3d_dialog(Z, ist);
    EXPECT_FLOAT_EQ(Z.fZDVinc, 1);
    // Both ends count as levels: 90 / 1 + 1 = 91.
    EXPECT_EQ(Z.NZSlice, 91);
}

TEST_F(Slice, VolumeDialogReadsEditedFieldsAndKeepsThemOnClose) {
    Z.fZDVmin = 0, Z.fZDVmax = 100, Z.fZDVinc = 10, Z.iSliceType = 1;
    // Each edit is set first and then announced by its own field_changed, so the dialog takes it
    // in before the close arrives. No accept button is pressed, yet the values stay in the store.
    kit::script::set(103, {{1018, "25"}});
    kit::script::field_changed(1018, 103);
    kit::script::set(103, {{1002, "1"}});
    kit::script::field_changed(1002, 103);
    kit::script::close(103);
    int32_t ist = 0;
    zmap_3d_dialog(Z, ist);
    EXPECT_EQ(ist, 2);
    EXPECT_FLOAT_EQ(Z.fZDVinc, 25);
    EXPECT_EQ(Z.iSliceType, 2);
    // Cancel after the same edits puts the settings back.
    kit::script::set(103, {{1018, "50"}});
    kit::script::field_changed(1018, 103);
    kit::script::dialog(103, {}, 1080);
    zmap_3d_dialog(Z, ist);
    EXPECT_EQ(ist, 1);
    EXPECT_FLOAT_EQ(Z.fZDVinc, 25);
}

TEST_F(Slice, SliceFileHoldsNineNumericFieldsPerRow) {
    Z.iSliceType = 1, Z.fZDSlice = 5;
    int32_t ist = 0;
    zmap_slice(Z, ist);
    zmap_write_2d_csv(Z, path("slice.csv"), ist);
    EXPECT_EQ(ist, 0);
    const auto rows = rows_of(read("slice.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"GridEast", "GridNorth", "Elevation", "Depth", "Station", "Line",
                                                 "Res_Data", "log10(Res_Data)", "IP_Data"}));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Field 5 is left out because it holds the line's name. A blank written as "*" would make
        // stod throw and fail the row.
        for (int f : {0, 1, 2, 3, 4, 6, 7, 8}) EXPECT_NO_THROW((void)std::stod(rows[r][f])) << rows[r][f];
        const double res = std::stod(rows[r][6]);
        EXPECT_NEAR(std::stod(rows[r][7]), std::log10(res), 1e-4);
        EXPECT_EQ(rows[r][5], "L7");
    }
    EXPECT_EQ(rows[1][0], "1000");
    EXPECT_EQ(rows[1][2], "295");
    EXPECT_NEAR(std::stod(rows[1][6]), 100, 0.01);
    EXPECT_NE(read("lumdra.log").find("3 values saved in slice.csv"), std::string::npos);
}

TEST_F(Slice, WhichColumnsQualify) {
    // Slice values set by hand: 2-D needs a resistivity of at least 1.0E-6
    // and an IP of at least 0; the volume only a set resistivity.
    Z.stn(1).fRSlice = 5.0E-7f, Z.stn(1).fPSlice = 0;
    Z.stn(2).fRSlice = 1.0E-6f, Z.stn(2).fPSlice = 0;
    Z.stn(3).fRSlice = 10, Z.stn(3).fPSlice = -0.1f;
    int32_t ist = 0;
    zmap_write_2d_csv(Z, path("q.csv"), ist);
    auto rows = rows_of(read("q.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][4], "200");
    EXPECT_EQ(rows[1][6], "1.0000E-06");

    // A volume row with a set resistivity and a blank IP carries "*".
    for (int i = 1; i <= Z.NPM; ++i) Z.ppix(i) = kMissing;
    // The volume writer slices each level itself, so the values set by hand above are replaced and
    // all three stations return: a header and three rows for the single level.
    Z.iSliceType = 1, Z.fZDVmin = 0, Z.fZDVinc = 10, Z.NZSlice = 1;
    zmap_write_3d_csv(Z, path("v.csv"), ist);
    rows = rows_of(read("v.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][8], "*");
}

TEST_F(Slice, LongLabelsAndNamesAreWrittenWhole) {
    Z.sRMLabel = "Resistivity_of_slice";
    Z.line(1).sName = "A_line_name_of_twenty";
    int32_t ist = 0;
    zmap_slice(Z, ist);
    zmap_write_2d_csv(Z, path("long.csv"), ist);
    const auto rows = rows_of(read("long.csv"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0][7], "log10(Resistivity_of_slice)");
    EXPECT_EQ(rows[1][5], "A_line_name_of_twenty");
}

TEST_F(Slice, NoQualifyingRowLeavesAnOldFileAlone) {
    write("old.csv", "keep me\n");
    Z.bZExtrapolate = false;
    // The highest surface is at 310 m, so no column has a value. That is reported in a box but
    // still gives status 0, unlike a write that fails.
    Z.iSliceType = 2, Z.fZMSlice = 1000;  // above every station
    int32_t ist = 0;
    zmap_slice(Z, ist);
    zmap_write_2d_csv(Z, path("old.csv"), ist);
    EXPECT_EQ(ist, 0);
    EXPECT_EQ(read("old.csv"), "keep me\n");
    EXPECT_TRUE(box_holds("ERROR: Found no valid values for 1000.0 elevation slice."));
}

TEST_F(Slice, FailedWriteIsReportedAndNotLoggedAsSaved) {
    int32_t ist = 0;
    // The slice must hold values here: with no qualifying row the writer would not get as far as
    // the missing folder.
    zmap_slice(Z, ist);
    zmap_write_2d_csv(Z, path("no/such/folder/slice.csv"), ist);
    EXPECT_EQ(ist, 1);
    EXPECT_TRUE(box_holds("ERROR: Could not write output data file"));
    EXPECT_EQ(read("lumdra.log").find("values saved"), std::string::npos);
}

TEST_F(Slice, VolumeWritesEveryLevel) {
    // The levels are fZDVmin + k * fZDVinc for k = 0 to NZSlice - 1. The count is set by hand
    // because the dialog that works it out is not run.
    Z.iSliceType = 1, Z.fZDVmin = 0, Z.fZDVinc = 25, Z.NZSlice = 3;
    int32_t ist = 0;
    zmap_write_3d_csv(Z, path("vol.csv"), ist);
    EXPECT_EQ(ist, 0);
    const auto rows = rows_of(read("vol.csv"));
    // Levels 0, 25, 50 of three columns (extrapolation on).
    ASSERT_EQ(rows.size(), 10u);
    // Rows go level by level with the stations in order inside each: 1 to 3 at 0 m, 4 to 6 at 25
    // m, 7 to 9 at 50 m. Row 6 is therefore the third station at 25 m.
    EXPECT_EQ(rows[1][3], "0");
    EXPECT_EQ(rows[4][3], "25");
    EXPECT_EQ(rows[7][3], "50");
    EXPECT_NEAR(std::stod(rows[6][6]), log_linear(10, 20, 50, 2, 25), 0.01);
    EXPECT_FLOAT_EQ(Z.fZDSlice, 50);  // the store holds the last level
}

TEST_F(Slice, MapMarksTheValuedColumns) {
    // The plot needs an open window, and its shape enters the map's scale below.
    kit::WindowOpen(7, -1, -1, 1000, 700, 0, "map");
    Z.bZExtrapolate = false;
    Z.iSliceType = 1, Z.fZDSlice = 35;  // only the third column reaches 35 m
    int32_t ist = 0;
    zmap_slice(Z, ist);
    zmap_plot(Z, ist);
    EXPECT_EQ(ist, 0);
    std::vector<kit::render::marker_item> markers;
    for (const auto& it : kit::window_display_list(0).items)
        if (auto* m = std::get_if<kit::render::marker_item>(&it)) markers.push_back(*m);
    ASSERT_EQ(markers.size(), 1u);
    // Eastings 1000..1200 about 1100; the window is 1000 x 700.
    const double fXW = 1.1 * std::max(0.1 * 1.1 / (1000.0 / 700.0), 100.0);
    const double x = 0.0625 + (1200 - (1100 - fXW)) / (2 * fXW) * (0.979167 - 0.0625);
    EXPECT_NEAR(markers[0].at.x, x, 1e-4);
    EXPECT_NEAR(markers[0].at.y, (0.0833333 + 0.944444) / 2, 1e-4);

    // On the rendered window: a dark dot at the valued column, white where
    // the other two columns stand.
    ASSERT_TRUE(kit::save_window_png(0, path("map.png")));
    kit::render::ensure_gui();
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(path("map.png")), "PNG"));
    img = img.convertToFormat(QImage::Format_RGB32);
    // Searches five by five pixels around the point, to allow for rounding and smoothed edges.
    // Window fractions count up from the bottom and image rows down from the top, hence 1 - fy.
    auto dark_near = [&](double fx, double fy) {
        const int px = static_cast<int>(std::lround(fx * img.width()));
        const int py = static_cast<int>(std::lround((1 - fy) * img.height()));
        for (int y = py - 2; y <= py + 2; ++y)
            for (int x = px - 2; x <= px + 2; ++x)
                if (qGray(img.pixel(x, y)) < 96) return true;
        return false;
    };
    const double fy = (0.0833333 + 0.944444) / 2;
    auto fx = [&](double east) { return 0.0625 + (east - (1100 - fXW)) / (2 * fXW) * (0.979167 - 0.0625); };
    EXPECT_TRUE(dark_near(fx(1200), fy));
    EXPECT_FALSE(dark_near(fx(1000), fy));
    EXPECT_FALSE(dark_near(fx(1050), fy));
}

}  // namespace
}  // namespace slicing_test
