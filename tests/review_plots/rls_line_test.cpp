// The robust line fit: exact azimuths of collinear stations, agreement with
// orthogonal regression on noisy ones, resistance to a stray station, the
// weight functions, the tapered mean and the packed Cholesky against a
// direct solve.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "../common/common_test_support.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "review_plots/rls_line.h"

namespace {

using namespace rls_line;

// ierr starts at -1, a value none of the cases below expects, so a call that left it unset would
// not pass as success.
struct Fit {
    float x0 = 0, y0 = 0, azm = 0, umin = 0, umax = 0, vdev = 0, vnsr = 0;
    int32_t ierr = -1;
};

// Takes the count from x alone, so y must hold at least as many values. The results come back
// through the references, with ierr last before the reporting channel.
Fit fit(const std::vector<float>& x, const std::vector<float>& y) {
    Fit f;
    linefit_get(static_cast<int32_t>(x.size()), x, y, f.x0, f.y0, f.azm, f.umin, f.umax, f.vdev, f.vnsr, f.ierr, log_file::shown);
    return f;
}

// Principal-axis direction of the centred points, degrees east of north in 0..180.
double orthogonal_regression_azimuth(const std::vector<float>& x, const std::vector<float>& y) {
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
    mx /= static_cast<double>(x.size());
    my /= static_cast<double>(x.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
    }
    // Angle of the major axis from east, then as a bearing.
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
    // theta runs counter-clockwise from east and a bearing clockwise from north, hence 90 minus
    // theta. An axis has no direction, so the result is folded into 0 up to 180: a due north line
    // has theta 90 and gives 0.
    double azm = 90.0 - survey_geometry::degrees(theta);
    return std::fmod(azm + 360.0, 180.0);
}

class LineFit : public common_test::CommonTest {
protected:
    common_test::ScratchDir dir;
};

TEST_F(LineFit, CollinearStationsGiveExactAzimuths) {
    // Azimuths from 180 on are included because the order of the stations gives the line a
    // direction: 0 and 180 are the same axis but two different answers here.
    for (const double azm : {0.0, 45.0, 90.0, 135.0, 180.0, 270.0, 300.0}) {
        std::vector<float> x, y;
        const double a = survey_geometry::radians(azm);
        for (int i = 0; i < 12; ++i) {
            x.push_back(static_cast<float>(1000 + 25.0 * i * std::sin(a)));
            y.push_back(static_cast<float>(2000 + 25.0 * i * std::cos(a)));
        }
        const Fit f = fit(x, y);
        EXPECT_EQ(f.ierr, 0);
        EXPECT_NEAR(f.azm, azm, 1e-3) << azm;
        EXPECT_NEAR(f.vdev, 0.0f, 1e-3);
        EXPECT_NEAR(f.vnsr, 0.0f, 1.0f);
        // Twelve stations make eleven intervals of 25, so the extent along the line is 275. The
        // two checks after it require that extent to contain 0.
        EXPECT_NEAR(f.umax - f.umin, 275.0f, 0.05f);
        EXPECT_LE(f.umin, 0.0f);
        EXPECT_GE(f.umax, 0.0f);
    }
    // An exact fit must leave no trace file, while the noisy lines of the next test must.
    EXPECT_FALSE(std::filesystem::exists("LineFit.csv"));
}

TEST_F(LineFit, NoisyStationsAgreeWithOrthogonalRegression) {
    // The fixed seed repeats the same scatter in each run, so the tolerances below don't meet new
    // data every time.
    std::mt19937 rng(11);
    std::normal_distribution<double> n(0.0, 3.0);
    for (const double azm : {20.0, 63.0, 101.0}) {
        std::vector<float> x, y;
        const double a = survey_geometry::radians(azm);
        for (int i = 0; i < 40; ++i) {
            const double along = 25.0 * i, across = n(rng);
            // The offset direction (-cos a, sin a) is at right angles to the line direction (sin
            // a, cos a), so the noise is purely across the line.
            x.push_back(static_cast<float>(along * std::sin(a) - across * std::cos(a)));
            y.push_back(static_cast<float>(along * std::cos(a) + across * std::sin(a)));
        }
        const Fit f = fit(x, y);
        EXPECT_EQ(f.ierr, 0);
        // The reference is an axis below 180. The three azimuths stay below 180 and the stations
        // run forwards, so the two values compare directly.
        EXPECT_NEAR(f.azm, orthogonal_regression_azimuth(x, y), 0.3) << azm;
        EXPECT_GT(f.vdev, 1.0f);
    }
    // The robust passes ran and left their trace.
    const auto trace = common_test::read_lines("LineFit.csv");
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "iMIter,iWgtType,fXS0,fYS0,fUazm,fRMS_DV,fRMS_dPV");
    // The file is read after three fits, so this bound of a header and 32 rows also shows that the
    // rows don't pile up without limit.
    EXPECT_LE(trace.size(), 33u);
    EXPECT_EQ(trace[1].substr(0, 6), " 1, 1,");
}

TEST_F(LineFit, AStrayStationPullsLittle) {
    // Stations 100..1000 every 25 m on a north-east line, one 10 intervals off.
    std::vector<float> x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(static_cast<float>(25.0 * i / std::sqrt(2.0)));
        y.push_back(static_cast<float>(25.0 * i / std::sqrt(2.0)));
    }
    // Equal shifts east and south are at right angles to a north-east line: 250/sqrt(2) each way
    // puts station 5 exactly 250 off it.
    x[5] += static_cast<float>(250 / std::sqrt(2.0));
    y[5] -= static_cast<float>(250 / std::sqrt(2.0));
    const Fit f = fit(x, y);
    const double ls = orthogonal_regression_azimuth(x, y);
    // The stray gives 56250 of squared spread across the line against 51562.5 along it, with a
    // cross term of 3125. That swings the regression axis by about 63 degrees, so the robust fit
    // may be off by about 12.7 at most.
    EXPECT_LT(std::fabs(f.azm - 45.0), 0.2 * std::fabs(ls - 45.0));
    EXPECT_GT(f.vnsr, 10.0f);
}

TEST_F(LineFit, DegenerateInputsAndWrapping) {
    Fit f = fit({}, {});
    EXPECT_EQ(f.ierr, 2);
    f = fit({5}, {7});
    EXPECT_EQ(f.ierr, 1);
    EXPECT_EQ(f.x0, 5.0f);
    EXPECT_EQ(f.azm, 90.0f);
    // Three points within 0.0005 of each other count as one spot: the same code and azimuth 90 as
    // for a single station.
    f = fit({1, 1.0005f, 1}, {2, 2, 2.0005f});
    EXPECT_EQ(f.ierr, 1);
    EXPECT_EQ(f.azm, 90.0f);
    // Numbered southwards along a line slightly west of north: 170..190.
    f = fit({0, -1, -2, -3}, {0, -10, -20, -30});
    EXPECT_NEAR(f.azm, 180.0 + survey_geometry::degrees(std::atan(0.1)), 1e-3);
    f = fit({0, -1, -2, -3}, {0, 10, 20, 30});
    // Steps of -1 east and 10 north bear 5.71 degrees west of north, expected as 354.29 and not as
    // -5.71.
    EXPECT_NEAR(f.azm, 360.0 - survey_geometry::degrees(std::atan(0.1)), 1e-3);
}

TEST(LineFitParts, WeightsAndTaperedMean) {
    struct Case {
        float r, huber, hampel;
    };
    // Both weights are 1 up to 1.5 and then 1.5/|r|, whatever the sign. Above 3.5 the second one
    // also tapers by (8 - |r|)/4.5, reaching 0 at 8: for 5 it is 0.3 * 3/4.5 = 0.2.
    for (const Case& c : {Case{0, 1, 1}, Case{1.5f, 1, 1}, Case{-3, 0.5f, 0.5f}, Case{3.5f, 1.5f / 3.5f, 1.5f / 3.5f},
                          Case{5, 0.3f, 1.5f * 3 / (4.5f * 5)}, Case{8, 1.5f / 8, 0}, Case{20, 0.075f, 0}}) {
        EXPECT_FLOAT_EQ(fwgt_huber(c.r), c.huber) << c.r;
        EXPECT_FLOAT_EQ(fwgt_hampel(c.r), c.hampel) << c.r;
    }
    float m = 0;
    // Two values give the smaller one, not their mean of 6, and three give the middle one.
    taperedalphamean(2, std::vector<float>{9, 3}, m);
    EXPECT_EQ(m, 3.0f);
    taperedalphamean(3, std::vector<float>{9, 3, 5}, m);
    EXPECT_EQ(m, 5.0f);
    // Symmetric values around 10 with one wild value dropped by the trim.
    taperedalphamean(8, std::vector<float>{8, 9, 10, 10, 10, 11, 12, 1000}, m);
    EXPECT_NEAR(m, 10.0f, 0.3f);
    std::vector<float> u(3), v(3);
    // Offsets from (1, 1) are turned and then added to (10, 20): a step of 1 in x lowers v to 19,
    // and 2 in y raises u to 12.
    xy2uv_rotate(3, 90.0f, 1, 1, std::vector<float>{1, 2, 1}, std::vector<float>{1, 1, 3}, 10, 20, u, v);
    EXPECT_NEAR(u[1], 10.0f, 1e-5);
    EXPECT_NEAR(v[1], 19.0f, 1e-5);
    EXPECT_NEAR(u[2], 12.0f, 1e-5);
}

TEST(LineFitParts, PackedCholeskyAgainstGaussianElimination) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int n = 1; n <= 5; ++n) {
        // A becomes B times its transpose plus n on the diagonal. That is symmetric and positive
        // definite for any B, so the factorization has to succeed.
        std::vector<double> B(static_cast<std::size_t>(n * n)), A(static_cast<std::size_t>(n * n), 0.0);
        for (auto& b : B) b = d(rng);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) A[static_cast<std::size_t>(i * n + j)] += B[static_cast<std::size_t>(i * n + k)] * B[static_cast<std::size_t>(j * n + k)];
                if (i == j) A[static_cast<std::size_t>(i * n + j)] += n;
            }
        std::vector<float> P, y(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
        // Packs the lower triangle row by row; for n = 3 the order is A00, A10, A11, A20, A21,
        // A22.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) P.push_back(static_cast<float>(A[static_cast<std::size_t>(i * n + j)]));
        for (auto& v : y) v = static_cast<float>(d(rng));
        int32_t ierr = 9;
        dllt(n, static_cast<int32_t>(P.size()), P, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_NEAR(P[0], 1.0 / std::sqrt(A[0]), 1e-6);  // reciprocal diagonal
        // The solve must leave the right-hand side as it was, so a copy is kept to compare.
        const std::vector<float> y0 = y;
        bllt(n, static_cast<int32_t>(P.size()), P, y, x);
        EXPECT_EQ(y, y0);
        // Residual of A x = y.
        for (int i = 0; i < n; ++i) {
            // The residual uses the full matrix A, since the factorization has overwritten P.
            double r = -y[static_cast<std::size_t>(i)];
            for (int j = 0; j < n; ++j) r += A[static_cast<std::size_t>(i * n + j)] * x[static_cast<std::size_t>(j)];
            EXPECT_NEAR(r, 0.0, 1e-5);
        }
    }
    // Packed form of the rows (1, 2) and (2, 1). The second pivot is 1 - 2 * 2 = -3, which has no
    // real square root, so the call must report 1.
    std::vector<float> indefinite{1, 2, 1};
    int32_t ierr = 0;
    dllt(2, 3, indefinite, ierr);
    EXPECT_EQ(ierr, 1);
}

TEST_F(LineFit, PlotDrawsStationsAndWaitsForAKey) {
    kit::WindowOpen(7, -1, -1, 800, 600, 0, "test");
    // The screenshot and the key are queued before the plot is called, because the plot waits for
    // input and wouldn't return to a later line until its timer ran out.
    kit::script::screenshot(dir.file("fit.png"));
    kit::script::key('x');
    int32_t ierr = 9;
    linefit_plot(3, std::vector<float>{0, 10, 20}, std::vector<float>{0, 10, 20}, 10, 10, 45, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(kit::script::pending(), 0u);
    EXPECT_GT(std::filesystem::file_size(dir.file("fit.png")), 1000u);
    // Without input the 15-second timer ends the wait.
    linefit_plot(3, std::vector<float>{0, 10, 20}, std::vector<float>{0, 10, 20}, 10, 10, 45, ierr);
    EXPECT_EQ(ierr, 0);
}

}  // namespace
