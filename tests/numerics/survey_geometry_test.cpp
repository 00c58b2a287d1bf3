// Survey geometry: the loop frame against hand-worked positions, the map
// placement as its inverse, and bearings clockwise from north.
#include "numerics/survey_geometry.h"

#include <gtest/gtest.h>

namespace geo = survey_geometry;

TEST(SurveyGeometry, LoopFrameOfABearing) {
    struct row {
        float bearing, dx, dy, x, y;
    };
    // Bearing 90 leaves x east and y north; bearing 0 turns x north, y west.
    for (const row& r : {row{90.0f, 3.0f, 4.0f, 3.0f, 4.0f}, row{0.0f, 3.0f, 4.0f, 4.0f, -3.0f},
                         row{180.0f, 3.0f, 4.0f, -4.0f, 3.0f}, row{45.0f, 1.0f, 1.0f, 1.4142135f, 0.0f}}) {
        float x = 0, y = 0;
        geo::map_to_loop(r.dx, r.dy, geo::turn_deg(r.bearing, geo::DEG_TO_RAD), x, y);
        EXPECT_NEAR(x, r.x, 1E-6f) << r.bearing;
        EXPECT_NEAR(y, r.y, 1E-6f) << r.bearing;
    }
}

TEST(SurveyGeometry, MapPlacementUndoesTheLoopFrame) {
    const auto t = geo::turn_deg(33.0, geo::DEG_TO_RAD_R8);
    double x = 0, y = 0, e = 0, n = 0;
    geo::map_to_loop(120.0, -45.0, t, x, y);
    geo::loop_to_map(1000.0, 2000.0, x, y, t, e, n);
    EXPECT_NEAR(e, 1120.0, 1E-9);
    EXPECT_NEAR(n, 1955.0, 1E-9);
}

TEST(SurveyGeometry, LineFrameTurnsByTheAngleBetweenLineAndLoop) {
    // A receiver 10 along the line and 2 to its left, the loop turned a
    // quarter turn anticlockwise from the line: along the loop's -y and +x.
    float x = 0, y = 0;
    geo::line_to_loop(10.0f, 2.0f, geo::turn<float>{1.0f, 0.0f}, x, y);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, -10.0f);
}

TEST(SurveyGeometry, BearingsAndFactors) {
    EXPECT_FLOAT_EQ(geo::bearing_deg(1.0f, 1.0f), 45.0f);
    EXPECT_FLOAT_EQ(geo::bearing_deg(0.0f, -1.0f), 180.0f);
    EXPECT_FLOAT_EQ(geo::bearing_deg(-1.0f, 0.0f), -90.0f);
    // The short factor the map view is given sits one step below pi/180.
    EXPECT_EQ(std::nextafter(geo::DEG_TO_RAD_SHORT, 1.0f), geo::DEG_TO_RAD);
}
