// The in-loop program's minimiser: the Moré-Garbow-Hillstrom problems, the
// flags its callbacks see, its acceptance tests and its difference step.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "inloop_inversion/minpackr4.h"
#include "tests/numerics/mgh_problems.h"

namespace {

namespace mp4 = inloop_inversion::minpackr4;
using minpack::mat_view;

// Wraps a test problem as a minimiser callback and logs the flag and the point of each call, in
// call order. It keeps a reference to the problem, and the callback keeps a pointer to the
// recorder, so both must outlive the minimiser's run.
struct recorder {
    const mgh::problem& pb;
    std::vector<int32_t> flags;
    std::vector<std::vector<float>> xs;
    mp4::fcn_t fcn() {
        return [this](int32_t m, int32_t n, std::span<const float> x, std::span<float> f, int32_t& iflag) {
            // The problems work in double; the point is widened here and the residuals are rounded
            // to float once, on the way out.
            std::vector<double> xd(x.begin(), x.begin() + n), fd(static_cast<std::size_t>(m));
            pb.fcn(xd.data(), fd.data());
            for (int i = 0; i < m; ++i) f[static_cast<std::size_t>(i)] = static_cast<float>(fd[static_cast<std::size_t>(i)]);
            flags.push_back(iflag);
            // The values are copied because x is a view of storage that the minimiser goes on
            // changing.
            xs.emplace_back(x.begin(), x.begin() + n);
        };
    }
};

double sum_sq(const std::vector<float>& f) {
    double s = 0.0;
    for (float v : f) s += double(v) * v;
    return s;
}

// Problems a forward-difference minimiser does not finish in single
// precision from the standard start (see the shared minimiser's tests).
const std::set<std::string> kNotByDifferences{"Brown badly scaled", "Meyer", "Watson (n = 6)"};

TEST(Minpackr4, Lmdif1MinimisesTheMoreGarbowHillstromProblems) {
    for (const auto& pb : mgh::problems()) {
        SCOPED_TRACE(pb.name);
        recorder r{pb, {}, {}};
        std::vector<float> x(pb.x0.begin(), pb.x0.end()), fvec(static_cast<std::size_t>(pb.m));
        std::vector<int32_t> ipvt(static_cast<std::size_t>(pb.n));
        int32_t info = -99;
        // The limit of 200 (n + 1) evaluations is 600 for two parameters; info starts at -99,
        // which is not a result code.
        mp4::lmdif1(r.fcn(), pb.m, pb.n, x, fvec, 1.0E-5f, 1.0E-5f, 200 * (pb.n + 1), info, ipvt);

        // The same path as the shared minimiser with the same settings.
        std::vector<float> x2(pb.x0.begin(), pb.x0.end()), f2(static_cast<std::size_t>(pb.m)),
            diag(static_cast<std::size_t>(pb.n), 1.0f), fjac(static_cast<std::size_t>(pb.m * pb.n));
        std::vector<int32_t> ip2(static_cast<std::size_t>(pb.n));
        recorder r2{pb, {}, {}};
        int32_t info2 = 0, nfev2 = 0;
        // The settings the short form has to imply: gradient tolerance 0, difference-error setting
        // 0, step factor 100 and no progress calls.
        minpack::lmdif(r2.fcn(), pb.m, pb.n, x2, diag, f2, 1.0E-5f, 1.0E-5f, 0.0f, 200 * (pb.n + 1), 0.0f, true,
                       100.0f, 0, info2, nfev2, mat_view(fjac, pb.m, pb.n), ip2);
        // Code 8, a stop on the gradient at the limit of precision, is reported as 4 by the short
        // form.
        if (info2 == 8) info2 = 4;
        EXPECT_EQ(info, info2);
        EXPECT_EQ(x, x2);
        EXPECT_EQ(fvec, f2);
        EXPECT_EQ(ipvt, ip2);
        // Comparing the evaluated points in order, without tolerance, catches a different route
        // even where both runs end at the same minimum.
        EXPECT_EQ(r.xs, r2.xs);

        // The excluded problems have already passed the path comparison; just the quality of their
        // minimum is left unchecked.
        if (kNotByDifferences.count(pb.name)) continue;
        EXPECT_TRUE(info >= 1 && info <= 4) << info;
        const double F = sum_sq(fvec);
        // A minimum of zero allows no relative tolerance, so an absolute bound is used there.
        if (pb.fmin == 0.0) {
            EXPECT_LE(F, 1.0E-10);
        } else {
            EXPECT_NEAR(F, pb.fmin, 2.5E-4 * pb.fmin);
        }
    }
}

TEST(Minpackr4, CallbackFlagsAreOneForPointsTwoForDifferences) {
    const auto pbs = mgh::problems();
    const auto& pb = pbs[0];  // Rosenbrock
    recorder r{pb, {}, {}};
    std::vector<float> x(pb.x0.begin(), pb.x0.end()), fvec(2);
    std::vector<int32_t> ipvt(2);
    int32_t info = 0;
    mp4::lmdif1(r.fcn(), 2, 2, x, fvec, 1.0E-5f, 1.0E-5f, 600, info, ipvt);
    ASSERT_GT(r.flags.size(), 4u);
    // Start, then per outer iteration n = 2 differences and one or more trials.
    EXPECT_EQ(r.flags[0], 1);
    EXPECT_EQ(r.flags[1], 2);
    EXPECT_EQ(r.flags[2], 2);
    EXPECT_EQ(r.flags[3], 1);
    for (int32_t f : r.flags) EXPECT_TRUE(f == 1 || f == 2) << f;

    // Progress calls carry 0.
    recorder rp{pb, {}, {}};
    std::vector<float> xp(pb.x0.begin(), pb.x0.end()), fp(2), diag(2), fjac(4);
    int32_t nfev = 0;
    // The 1 before info asks for a progress call at each iteration. The log then starts 1, 2, 2,
    // 0: the start, two differences, and the first progress call.
    mp4::lmdif(rp.fcn(), 2, 2, xp, diag, fp, 1.0E-5f, 1.0E-5f, 0.0f, 600, 0.0f, 1, 100.0f, 1, info, nfev,
               mat_view(fjac, 2, 2), ipvt);
    EXPECT_EQ(rp.flags[3], 0);  // after the first Jacobian
    EXPECT_EQ(rp.flags.back(), 0);
}

TEST(Minpackr4, RejectedInputEvaluatesNothing) {
    const auto pbs = mgh::problems();
    const auto& pb = pbs[0];
    struct bad {
        int32_t m, n;
        float ftol, xtol;
    };
    // In turn: fewer residuals than parameters, no parameters, a negative ftol and a negative
    // xtol. The start values of info, x and fvec make any write visible.
    for (const auto& b : {bad{1, 2, 1.0E-5f, 1.0E-5f}, bad{2, 0, 1.0E-5f, 1.0E-5f}, bad{2, 2, -1.0f, 1.0E-5f},
                          bad{2, 2, 1.0E-5f, -1.0f}}) {
        recorder r{pb, {}, {}};
        std::vector<float> x{3.0f, 4.0f}, fvec{7.0f, 8.0f};
        std::vector<int32_t> ipvt(2);
        int32_t info = -5;
        mp4::lmdif1(r.fcn(), b.m, b.n, x, fvec, b.ftol, b.xtol, 600, info, ipvt);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(r.flags.empty());
        EXPECT_EQ(x, (std::vector<float>{3.0f, 4.0f}));
        EXPECT_EQ(fvec, (std::vector<float>{7.0f, 8.0f}));
    }
    // m = n is accepted; an evaluation limit below 2m still fits.
    recorder r{pb, {}, {}};
    std::vector<float> x(pb.x0.begin(), pb.x0.end()), fvec(2);
    std::vector<int32_t> ipvt(2);
    int32_t info = 0;
    // The start and the two differences of the first Jacobian already use up the three evaluations
    // allowed, hence code 5.
    mp4::lmdif1(r.fcn(), 2, 2, x, fvec, 1.0E-5f, 1.0E-5f, 3, info, ipvt);
    EXPECT_EQ(info, 5);
    EXPECT_FALSE(r.flags.empty());
}

TEST(Minpackr4, ZeroResidualsAndTheDifferenceStepAtZero) {
    // Residuals that are zero at any point give a zero Jacobian and gradient, so the run ends
    // before a trial step. That leaves three evaluations: the start and one difference per
    // parameter.
    mgh::problem zero{"zero", 3, 2, {0.0, 2.0},
                      [](const double* x, double* f) {
                          f[0] = 0.0 * x[0];
                          f[1] = 0.0;
                          f[2] = 0.0 * x[1];
                      },
                      nullptr, 0.0, {}};
    recorder r{zero, {}, {}};
    std::vector<float> x{0.0f, 2.0f}, fvec(3);
    std::vector<int32_t> ipvt(2);
    int32_t info = 0;
    mp4::lmdif1(r.fcn(), 3, 2, x, fvec, 0.0f, 0.0f, 100, info, ipvt);
    EXPECT_EQ(info, 4);  // the gradient test after the first Jacobian
    ASSERT_EQ(r.xs.size(), 3u);
    EXPECT_EQ(r.xs[1][0], 3.4526698E-04f);  // a zero parameter moves by sqrt(epsmch)
    // A non-zero parameter moves in proportion to its size, here by 2 * 3.4526698E-04.
    EXPECT_EQ(r.xs[2][1], 2.0f + 2.0f * 3.4526698E-04f);
}

TEST(Minpackr4, Lmder1OnTheProblems) {
    for (const auto& pb : mgh::problems()) {
        // Watson (n = 6) is not skipped here, although the difference-based test excludes its
        // minimum: this test supplies exact derivatives.
        if (pb.name == "Meyer" || pb.name == "Brown badly scaled") continue;
        SCOPED_TRACE(pb.name);
        std::vector<int32_t> jflags;
        recorder r{pb, {}, {}};
        // The problem writes its Jacobian by columns from index 0, while mat_view counts from 1:
        // jd[j * m + i] goes to fjac(i + 1, j + 1).
        const mp4::jac_t jac = [&](int32_t m, int32_t n, std::span<const float> x, mat_view fjac, int32_t& iflag) {
            std::vector<double> xd(x.begin(), x.begin() + n), jd(static_cast<std::size_t>(m * n));
            pb.jac(xd.data(), jd.data());
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) fjac(i + 1, j + 1) = static_cast<float>(jd[static_cast<std::size_t>(j * m + i)]);
            jflags.push_back(iflag);
        };
        std::vector<float> x(pb.x0.begin(), pb.x0.end()), fvec(static_cast<std::size_t>(pb.m)),
            fjac(static_cast<std::size_t>(pb.m * pb.n));
        std::vector<int32_t> ipvt(static_cast<std::size_t>(pb.n));
        int32_t info = 0;
        mp4::lmder1(r.fcn(), jac, pb.m, pb.n, x, fvec, mat_view(fjac, pb.m, pb.n), 1.0E-5f, info, ipvt);
        EXPECT_TRUE(info >= 1 && info <= 4) << info;
        // Flag 2 reaches the Jacobian callback and flag 1 the residual callback, which shows that
        // no differences are taken through the residuals.
        for (int32_t f : jflags) EXPECT_EQ(f, 2);
        for (int32_t f : r.flags) EXPECT_EQ(f, 1);
        if (pb.fmin == 0.0) {
            EXPECT_LE(sum_sq(fvec), 1.0E-10);
        } else {
            EXPECT_NEAR(sum_sq(fvec), pb.fmin, 1.0E-4 * pb.fmin);
        }
    }
}

}  // namespace
