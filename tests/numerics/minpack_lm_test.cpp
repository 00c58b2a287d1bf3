// Levenberg-Marquardt minimisers: the published least-squares test problems,
// the callback protocol (flag sequence, refusals) and the status codes.
#include "numerics/minpack.h"
#include "numerics/nan_ieee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "mgh_problems.h"

namespace {

using minpack::mat_view;

struct call {
    bool jac;  // Jacobian callback, else residual callback
    int32_t flag;
    std::vector<float> x;
    std::vector<float> f;  // residuals written (residual calls only)
};

// Wraps a test problem into recording callbacks. Optional hooks may refuse.
struct traced {
    const mgh::problem& pb;
    std::vector<call> calls;
    std::function<void(int32_t& iflag, const call&)> fcn_hook;
    std::function<void(int32_t& iflag, mat_view fjac, const call&)> jac_hook;

    minpack::fcn_t fcn() {
        return [this](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                      int32_t& iflag) {
            EXPECT_EQ(m, pb.m);
            EXPECT_EQ(n, pb.n);
            std::vector<double> xd(x.begin(), x.begin() + n), fd(static_cast<std::size_t>(m));
            pb.fcn(xd.data(), fd.data());
            for (int i = 0; i < m; ++i) fvec[static_cast<std::size_t>(i)] = static_cast<float>(fd[static_cast<std::size_t>(i)]);
            calls.push_back({false, iflag, {x.begin(), x.begin() + n}, {fvec.begin(), fvec.begin() + m}});
            if (fcn_hook) fcn_hook(iflag, calls.back());
        };
    }
    minpack::jac_t jac() {
        return [this](int32_t m, int32_t n, std::span<const float> x, mat_view fjac, int32_t& iflag) {
            std::vector<double> xd(x.begin(), x.begin() + n), jd(static_cast<std::size_t>(m * n));
            pb.jac(xd.data(), jd.data());
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < m; ++i) fjac(i + 1, j + 1) = static_cast<float>(jd[static_cast<std::size_t>(j * m + i)]);
            }
            calls.push_back({true, iflag, {x.begin(), x.begin() + n}, {}});
            if (jac_hook) jac_hook(iflag, fjac, calls.back());
        };
    }
};

std::vector<float> to_float(const std::vector<double>& v) { return {v.begin(), v.end()}; }

double sum_sq(const std::vector<float>& f) {
    double s = 0;
    for (float v : f) s += static_cast<double>(v) * v;
    return s;
}

// The points that may be returned: the last accepted point (where the last
// Jacobian was taken) or the last trial, when the final step succeeded.
struct protocol_result {
    std::vector<float> accepted;
    const call* last_trial = nullptr;
    int jacobians = 0;
    int evaluations = 0;  // residual calls
};

// Checks the flag sequence of lmder without reports: 0 at the start, then for
// k = 1, 2, ... the Jacobian with flag k at the point accepted last, followed
// by the trial evaluations of iteration k, all with flag k; a new Jacobian
// follows only a successful step, so it is taken at the last trial's point.
protocol_result check_lmder_protocol(const std::vector<call>& c, const std::vector<float>& x0) {
    protocol_result r;
    r.accepted = x0;
    if (c.empty()) {
        ADD_FAILURE() << "no callback call";
        return r;
    }
    EXPECT_FALSE(c[0].jac);
    EXPECT_EQ(c[0].flag, 0);
    EXPECT_EQ(c[0].x, x0);
    r.evaluations = 1;
    int32_t k = 0;
    for (std::size_t i = 1; i < c.size(); ++i) {
        if (c[i].jac) {
            EXPECT_EQ(c[i].flag, k + 1) << "call " << i;
            if (k > 0) {
                EXPECT_NE(r.last_trial, nullptr) << "Jacobian " << k + 1 << " without a trial before it";
                if (r.last_trial) {
                    EXPECT_EQ(c[i].x, r.last_trial->x) << "call " << i;
                }
            } else {
                EXPECT_EQ(c[i].x, x0);
            }
            r.accepted = c[i].x;
            r.last_trial = nullptr;
            ++k;
            ++r.jacobians;
        } else {
            EXPECT_GE(k, 1) << "residual call " << i << " before the first Jacobian";
            EXPECT_EQ(c[i].flag, k) << "call " << i;
            r.last_trial = &c[i];
            ++r.evaluations;
        }
    }
    return r;
}

// The same for lmdif: each Jacobian is n residual calls at the accepted point
// with element j displaced by eps*|x(j)| (eps itself for a zero element).
protocol_result check_lmdif_protocol(const std::vector<call>& c, const std::vector<float>& x0, int n) {
    const float eps = std::sqrt(minpack::epsmch);
    protocol_result r;
    r.accepted = x0;
    if (c.empty()) {
        ADD_FAILURE() << "no callback call";
        return r;
    }
    EXPECT_EQ(c[0].flag, 0);
    EXPECT_EQ(c[0].x, x0);
    r.evaluations = 1;
    int32_t k = 0;
    std::size_t i = 1;
    while (i < c.size()) {
        // Difference block of iteration k + 1.
        if (k > 0) {
            EXPECT_NE(r.last_trial, nullptr) << "difference block " << k + 1 << " without a trial before it";
            if (r.last_trial) r.accepted = r.last_trial->x;
        }
        ++k;
        ++r.jacobians;
        for (int j = 0; j < n; ++j, ++i) {
            if (i >= c.size()) {
                ADD_FAILURE() << "difference block " << k << " cut short";
                return r;
            }
            EXPECT_EQ(c[i].flag, k) << "call " << i;
            std::vector<float> want = r.accepted;
            float h = eps * std::fabs(want[static_cast<std::size_t>(j)]);
            if (h == 0.0f) h = eps;
            want[static_cast<std::size_t>(j)] = want[static_cast<std::size_t>(j)] + h;
            EXPECT_EQ(c[i].x, want) << "call " << i << ", column " << j + 1;
            ++r.evaluations;
        }
        r.last_trial = nullptr;
        while (i < c.size() && c[i].flag == k) {
            r.last_trial = &c[i];
            ++r.evaluations;
            ++i;
        }
        if (i < c.size()) {
            EXPECT_EQ(c[i].flag, k + 1) << "call " << i;
        }
    }
    return r;
}

// Whichever point was returned, fvec must hold its residuals.
void expect_returned_point(const protocol_result& r, const std::vector<float>& x,
                           const std::vector<float>& fvec, const std::vector<call>& c) {
    if (r.last_trial && x == r.last_trial->x) {
        EXPECT_EQ(fvec, r.last_trial->f);
        return;
    }
    EXPECT_EQ(x, r.accepted);
    // The residuals at the accepted point were recorded when it was evaluated.
    for (const auto& ci : c) {
        if (!ci.jac && ci.x == x) {
            EXPECT_EQ(fvec, ci.f);
            return;
        }
    }
    ADD_FAILURE() << "returned point was never evaluated";
}

// Minimiser and how closely it must reach the minimum for each problem.
struct expectation {
    const char* name;
    double xrel;     // |x - x*| <= xrel * max(|x*|, 1e-2)
    bool by_lmdif;   // the forward-difference minimiser reaches it too
};

// Brown-Dennis is very flat along its minimising valley, hence the wide x
// tolerance; its sum of squares is held to the same bound as the others.
// Left out of the forward-difference runs, for reasons of the method in single
// precision: Brown badly scaled (the residual x1 - 1e6 does not resolve a step
// of 3.5e-4, so the first difference column is zero), Meyer (needs more than
// 200(n+1) evaluations), Watson (x1 is driven to about 1e-11, where its own
// difference step is far below the residuals' resolution; double-precision
// LMDIF stops at the same false point, F = 2.6058e-3).
const expectation kExpect[] = {
    {"Rosenbrock", 1e-5, true},        {"Freudenstein-Roth", 1e-3, true},
    {"Powell badly scaled", 1e-4, true}, {"Brown badly scaled", 1e-5, false},
    {"Beale", 1e-5, true},             {"Jennrich-Sampson", 1e-3, true},
    {"Helical valley", 1e-5, true},    {"Bard", 1e-3, true},
    {"Gaussian", 1e-4, true},          {"Meyer", 1e-3, false},
    {"Box 3-D", 1e-5, true},           {"Powell singular", 1e-3, true},
    {"Kowalik-Osborne", 5e-3, true},   {"Brown-Dennis", 5e-2, true},
    {"Osborne 1", 1e-3, true},         {"Watson (n = 6)", 1e-3, false},
};

const expectation& expect_for(const std::string& name) {
    for (const auto& e : kExpect) {
        if (name == e.name) return e;
    }
    static const expectation none{"", 0, false};
    ADD_FAILURE() << "no expectation for " << name;
    return none;
}

void expect_minimum(const mgh::problem& pb, const std::vector<float>& x, const std::vector<float>& fvec,
                    double frel, double xrel) {
    const double F = sum_sq(fvec);
    if (pb.fmin == 0.0) {
        EXPECT_LE(F, 1e-10);
    } else {
        EXPECT_NEAR(F, pb.fmin, frel * pb.fmin);
    }
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double want = pb.xmin[j];
        EXPECT_NEAR(x[j], want, xrel * std::max(std::fabs(want), 1e-2)) << "x(" << j + 1 << ")";
    }
}

const mgh::problem& problem(const std::string& name) {
    static const auto all = mgh::problems();
    for (const auto& p : all) {
        if (p.name == name) return p;
    }
    throw std::runtime_error(name);
}

TEST(Lmder1, MinimisesPublishedProblems) {
    for (const auto& pb : mgh::problems()) {
        SCOPED_TRACE(pb.name);
        const auto& ex = expect_for(pb.name);
        traced tp{pb, {}, {}, {}};
        const auto x0 = to_float(pb.x0);
        std::vector<float> x = x0, fvec(static_cast<std::size_t>(pb.m));
        int32_t info = -99;
        minpack::lmder1(tp.fcn(), tp.jac(), pb.m, pb.n, x, fvec, 1e-5f, info);

        EXPECT_TRUE(info >= 1 && info <= 4) << "info " << info;
        expect_minimum(pb, x, fvec, 1e-4, ex.xrel);
        const auto r = check_lmder_protocol(tp.calls, x0);
        expect_returned_point(r, x, fvec, tp.calls);
        EXPECT_LE(r.evaluations, 100 * (pb.n + 1));
    }
}

// The iteration callback is told the start (iteration 0) and each accepted
// step in turn, never a refused trial: every point it is told lowers the sum
// of squares, the next Jacobian is taken there, and the last one told is
// the point returned.
TEST(Lmder1, IterationCallbackIsToldEachAcceptedStepOnly) {
    int refused_trials = 0;
    for (const auto& pb : mgh::problems()) {
        SCOPED_TRACE(pb.name);
        traced tp{pb, {}, {}, {}};
        struct told {
            int32_t iteration;
            std::vector<float> x, f;
        };
        std::vector<told> seen;
        const auto x0 = to_float(pb.x0);
        std::vector<float> x = x0, fvec(static_cast<std::size_t>(pb.m));
        int32_t info = -99;
        minpack::lmder1(tp.fcn(), tp.jac(), pb.m, pb.n, x, fvec, 1e-5f, info,
                        [&](int32_t it, std::span<const float> xs, std::span<const float> fs) {
                            seen.push_back({it, {xs.begin(), xs.end()}, {fs.begin(), fs.end()}});
                        });
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].x, x0);
        EXPECT_EQ(seen[0].f, tp.calls[0].f);
        std::vector<const call*> jacobians;
        int evaluations = 0;
        for (const call& c : tp.calls) {
            if (c.jac) jacobians.push_back(&c);
            else ++evaluations;
        }
        for (std::size_t k = 0; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].iteration, static_cast<int32_t>(k));
            if (k > 0) {
                EXPECT_LT(sum_sq(seen[k].f), sum_sq(seen[k - 1].f)) << "iteration " << k;
            }
            if (k < jacobians.size()) {
                EXPECT_EQ(seen[k].x, jacobians[k]->x) << "iteration " << k;
            }
        }
        EXPECT_EQ(seen.back().x, x);
        EXPECT_EQ(seen.back().f, fvec);
        refused_trials += evaluations - static_cast<int>(seen.size());
    }
    EXPECT_GT(refused_trials, 0);  // the problems do refuse trials, and none was told
}

// At MINPACK's own test setting (tol = sqrt(epsmch)) the single-precision run
// takes the same path as the double-precision MINPACK LMDER on these
// well-conditioned problems: same status, same numbers of residual and
// Jacobian evaluations (counts recorded from LMDER with ftol = xtol = tol,
// gtol = 0, mode 1, factor 100).
TEST(Lmder, FollowsThePathOfDoublePrecisionLmder) {
    struct path { const char* name; int32_t info, nfev, njev; };
    const path paths[] = {
        {"Rosenbrock", 4, 21, 16}, {"Freudenstein-Roth", 1, 8, 5}, {"Beale", 2, 8, 6},
        {"Jennrich-Sampson", 1, 15, 9}, {"Helical valley", 2, 10, 7}, {"Bard", 3, 6, 5},
        {"Box 3-D", 2, 6, 5}, {"Kowalik-Osborne", 1, 8, 6}, {"Gaussian", 3, 3, 2},
    };
    const float tol = std::sqrt(minpack::epsmch);
    for (const auto& want : paths) {
        SCOPED_TRACE(want.name);
        const auto& pb = problem(want.name);
        traced tp{pb, {}, {}, {}};
        const auto n = static_cast<std::size_t>(pb.n);
        std::vector<float> x = to_float(pb.x0), fvec(static_cast<std::size_t>(pb.m)), diag(n),
                           fjac(static_cast<std::size_t>(pb.m) * n);
        std::vector<int32_t> ipvt(n);
        int32_t info, nfev, njev;
        minpack::lmder(tp.fcn(), tp.jac(), pb.m, pb.n, x, diag, fvec, mat_view(fjac, pb.m, pb.n), tol,
                       tol, 0.0f, 100 * (pb.n + 1), true, 100.0f, 0, info, nfev, njev, ipvt);
        EXPECT_EQ(info, want.info);
        EXPECT_EQ(nfev, want.nfev);
        EXPECT_EQ(njev, want.njev);
    }
}

// With no tolerance the run goes on until single precision allows no further
// progress (statuses 6 and 7; 4 when the gradient vanishes).
TEST(Lmder1, ZeroToleranceRunsToTheLimitOfSinglePrecision) {
    for (const auto& pb : mgh::problems()) {
        SCOPED_TRACE(pb.name);
        traced tp{pb, {}, {}, {}};
        const auto x0 = to_float(pb.x0);
        std::vector<float> x = x0, fvec(static_cast<std::size_t>(pb.m));
        int32_t info = -99;
        minpack::lmder1(tp.fcn(), tp.jac(), pb.m, pb.n, x, fvec, 0.0f, info);

        EXPECT_TRUE(info == 4 || info == 6 || info == 7) << "info " << info;
        expect_minimum(pb, x, fvec, 2e-5, expect_for(pb.name).xrel);
        check_lmder_protocol(tp.calls, x0);
    }
}

TEST(Lmdif1, MinimisesPublishedProblems) {
    for (const auto& pb : mgh::problems()) {
        const auto& ex = expect_for(pb.name);
        if (!ex.by_lmdif) continue;
        SCOPED_TRACE(pb.name);
        traced tp{pb, {}, {}, {}};
        const auto x0 = to_float(pb.x0);
        std::vector<float> x = x0, fvec(static_cast<std::size_t>(pb.m));
        int32_t info = -99;
        minpack::lmdif1(tp.fcn(), pb.m, pb.n, x, fvec, 1e-5f, info);

        EXPECT_TRUE(info >= 1 && info <= 4) << "info " << info;
        // Differences carry about half the digits of the Jacobian, so the run
        // stops a little farther from the minimum.
        expect_minimum(pb, x, fvec, 2.5e-4, 2 * ex.xrel);
        const auto r = check_lmdif_protocol(tp.calls, x0, pb.n);
        expect_returned_point(r, x, fvec, tp.calls);
        EXPECT_LE(r.evaluations, 200 * (pb.n + 1) + pb.n);
    }
}

TEST(Lmder, TypicalRunFlagsAndCounters) {
    const auto& pb = problem("Rosenbrock");
    traced tp{pb, {}, {}, {}};
    const auto x0 = to_float(pb.x0);
    std::vector<float> x = x0, fvec(2), diag(2), fjac(4);
    std::vector<int32_t> ipvt(2);
    int32_t info, nfev, njev;
    minpack::lmder(tp.fcn(), tp.jac(), 2, 2, x, diag, fvec, mat_view(fjac, 2, 2), 1e-5f, 1e-5f, 0.0f,
                   300, true, 100.0f, 0, info, nfev, njev, ipvt);
    const auto r = check_lmder_protocol(tp.calls, x0);
    EXPECT_EQ(nfev, r.evaluations);
    EXPECT_EQ(njev, r.jacobians);
    // The run rejects some trials along the valley: flags repeat within an
    // iteration (0, 1, 1, ..., 2, 2, ...).
    EXPECT_GT(nfev - 1, njev);
    std::vector<int32_t> flags;
    for (const auto& c : tp.calls) flags.push_back(c.flag);
    EXPECT_EQ(flags.front(), 0);
    EXPECT_TRUE(std::is_sorted(flags.begin(), flags.end()));
    // R of the last Jacobian: diagonal of non-increasing magnitude.
    EXPECT_GE(std::fabs(fjac[0]), std::fabs(fjac[3]));
    EXPECT_TRUE((ipvt == std::vector<int32_t>{1, 2}) || (ipvt == std::vector<int32_t>{2, 1}));
}

TEST(Lmder1, InvalidInputCallsNothing) {
    struct bad { int32_t m, n; float tol; };
    const bad cases[] = {{2, 0, 0.1f}, {2, -1, 0.1f}, {1, 2, 0.1f}, {2, 2, -1e-3f}};
    for (const auto& b : cases) {
        SCOPED_TRACE(testing::Message() << "m=" << b.m << " n=" << b.n << " tol=" << b.tol);
        int calls = 0;
        auto fcn = [&](int32_t, int32_t, std::span<const float>, std::span<float>, int32_t&) { ++calls; };
        auto jac = [&](int32_t, int32_t, std::span<const float>, mat_view, int32_t&) { ++calls; };
        std::vector<float> x{3.0f, 4.0f}, fvec{7.0f, 8.0f};
        int32_t info = -99;
        minpack::lmder1(fcn, jac, b.m, b.n, x, fvec, b.tol, info);
        EXPECT_EQ(info, 0);
        info = -99;
        minpack::lmdif1(fcn, b.m, b.n, x, fvec, b.tol, info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(x, (std::vector<float>{3.0f, 4.0f}));
        EXPECT_EQ(fvec, (std::vector<float>{7.0f, 8.0f}));
    }
}

TEST(Lmder, InvalidSettingsCallNothing) {
    // The settings the easy drivers fix, varied one at a time; arrays shorter
    // than m and n count as invalid too.
    struct bad {
        const char* what;
        float ftol, xtol, gtol;
        int32_t maxfev;
        bool mode;
        float factor;
        float diag2;
        int32_t ld;
    };
    const bad cases[] = {
        {"ftol < 0", -1, 0, 0, 10, true, 100, 1, 2},  {"xtol < 0", 0, -1, 0, 10, true, 100, 1, 2},
        {"gtol < 0", 0, 0, -1, 10, true, 100, 1, 2},  {"maxfev 0", 0, 0, 0, 0, true, 100, 1, 2},
        {"factor 0", 0, 0, 0, 10, true, 0, 1, 2},     {"diag 0", 0, 0, 0, 10, false, 100, 0, 2},
        {"diag < 0", 0, 0, 0, 10, false, 100, -1, 2}, {"short fjac", 0, 0, 0, 10, true, 100, 1, 1},
    };
    for (const auto& b : cases) {
        SCOPED_TRACE(b.what);
        int calls = 0;
        auto fcn = [&](int32_t, int32_t, std::span<const float>, std::span<float>, int32_t&) { ++calls; };
        auto jac = [&](int32_t, int32_t, std::span<const float>, mat_view, int32_t&) { ++calls; };
        std::vector<float> x{3, 4}, fvec{7, 8}, diag{1, b.diag2}, fjac(4, 5.0f);
        std::vector<int32_t> ipvt{9, 9};
        int32_t info = -99, nfev = -99, njev = -99;
        minpack::lmder(fcn, jac, 2, 2, x, diag, fvec, mat_view(fjac, b.ld, 2), b.ftol, b.xtol, b.gtol,
                       b.maxfev, b.mode, b.factor, 1, info, nfev, njev, ipvt);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(nfev, 0);
        EXPECT_EQ(njev, 0);
        EXPECT_EQ(calls, 0);  // not even the closing report
        EXPECT_EQ(x, (std::vector<float>{3, 4}));
        EXPECT_EQ(fjac, std::vector<float>(4, 5.0f));
        EXPECT_EQ(ipvt, (std::vector<int32_t>{9, 9}));
    }
}

TEST(Lmder1, ZeroResidualStartEndsAtTheGradientTest) {
    const auto& pb = problem("Rosenbrock");
    traced tp{pb, {}, {}, {}};
    std::vector<float> x{1.0f, 1.0f}, fvec(2);
    int32_t info;
    minpack::lmder1(tp.fcn(), tp.jac(), 2, 2, x, fvec, 0.1f, info);
    EXPECT_EQ(info, 4);
    ASSERT_EQ(tp.calls.size(), 2u);
    EXPECT_FALSE(tp.calls[0].jac);
    EXPECT_EQ(tp.calls[0].flag, 0);
    EXPECT_TRUE(tp.calls[1].jac);
    EXPECT_EQ(tp.calls[1].flag, 1);
    EXPECT_EQ(x, (std::vector<float>{1.0f, 1.0f}));
}

// A callback that refuses ends the run with its flag as the status; x and fvec
// hold the last accepted point and its residuals.
TEST(Lmder, RefusingCallbacks) {
    const auto& pb = problem("Rosenbrock");
    const auto x0 = to_float(pb.x0);

    {  // the first evaluation refuses
        traced tp{pb, {}, {}, {}};
        tp.fcn_hook = [](int32_t& iflag, const call&) { iflag = -1; };
        std::vector<float> x = x0, fvec(2);
        int32_t info;
        minpack::lmder1(tp.fcn(), tp.jac(), 2, 2, x, fvec, 1e-5f, info);
        EXPECT_EQ(info, -1);
        ASSERT_EQ(tp.calls.size(), 1u);  // no Jacobian
        EXPECT_EQ(x, x0);
        EXPECT_EQ(fvec, tp.calls[0].f);  // what the callback wrote
    }
    {  // the Jacobian of iteration 2 refuses
        traced tp{pb, {}, {}, {}};
        tp.jac_hook = [](int32_t& iflag, mat_view, const call&) {
            if (iflag == 2) iflag = -3;
        };
        std::vector<float> x = x0, fvec(2), diag(2), fjac(4);
        std::vector<int32_t> ipvt(2);
        int32_t info, nfev, njev;
        minpack::lmder(tp.fcn(), tp.jac(), 2, 2, x, diag, fvec, mat_view(fjac, 2, 2), 1e-5f, 1e-5f, 0.0f,
                       300, true, 100.0f, 0, info, nfev, njev, ipvt);
        EXPECT_EQ(info, -3);
        EXPECT_EQ(njev, 2);
        ASSERT_TRUE(tp.calls.back().jac);
        EXPECT_EQ(x, tp.calls.back().x);  // the point accepted in iteration 1
        const auto& accepted = tp.calls[tp.calls.size() - 2];
        EXPECT_EQ(accepted.x, x);
        EXPECT_EQ(fvec, accepted.f);
    }
    {  // a trial evaluation refuses: the trial point is dropped
        traced tp{pb, {}, {}, {}};
        int trials = 0;
        tp.fcn_hook = [&](int32_t& iflag, const call&) {
            if (iflag >= 1 && ++trials == 3) iflag = -2;
        };
        std::vector<float> x = x0, fvec(2);
        int32_t info;
        minpack::lmder1(tp.fcn(), tp.jac(), 2, 2, x, fvec, 1e-5f, info);
        EXPECT_EQ(info, -2);
        EXPECT_NE(x, tp.calls.back().x);
        // The last accepted point is where the last Jacobian was taken.
        const auto lastjac = std::find_if(tp.calls.rbegin(), tp.calls.rend(), [](const call& c) { return c.jac; });
        ASSERT_NE(lastjac, tp.calls.rend());
        EXPECT_EQ(x, lastjac->x);
        for (const auto& c : tp.calls) {
            if (!c.jac && c.x == x) {
                EXPECT_EQ(fvec, c.f);
            }
        }
    }
}

// The engine's callbacks refuse a parameter vector holding a NaN before any
// forward computation. A NaN in the Jacobian makes the next trial point NaN.
TEST(Lmder1, NaNTrialPointIsRefusedAndTheLastAcceptedPointKept) {
    const auto& pb = problem("Freudenstein-Roth");
    traced tp{pb, {}, {}, {}};
    tp.jac_hook = [](int32_t& iflag, mat_view fjac, const call&) {
        if (iflag == 2) fjac(1, 2) = std::nanf("");
    };
    tp.fcn_hook = [](int32_t& iflag, const call& c) {
        for (float v : c.x) {
            if (nan_util::sisnan(v)) iflag = -1;
        }
    };
    const auto x0 = to_float(pb.x0);
    std::vector<float> x = x0, fvec(2);
    int32_t info;
    minpack::lmder1(tp.fcn(), tp.jac(), 2, 2, x, fvec, 1e-5f, info);
    EXPECT_EQ(info, -1);
    ASSERT_GE(tp.calls.size(), 2u);
    const auto& refused = tp.calls.back();
    EXPECT_TRUE(std::any_of(refused.x.begin(), refused.x.end(), [](float v) { return std::isnan(v); }));
    const auto& jac2 = tp.calls[tp.calls.size() - 2];
    ASSERT_TRUE(jac2.jac);
    EXPECT_EQ(jac2.flag, 2);
    EXPECT_EQ(x, jac2.x);
    for (float v : fvec) EXPECT_FALSE(std::isnan(v));
}

TEST(Lmder1, FlagsReturnedUnchangedOrPositiveDoNotAlterTheRun) {
    const auto& pb = problem("Bard");
    auto run = [&](bool meddle) {
        traced tp{pb, {}, {}, {}};
        if (meddle) {
            tp.fcn_hook = [](int32_t& iflag, const call&) { iflag = 7; };
            tp.jac_hook = [](int32_t& iflag, mat_view, const call&) { iflag = iflag + 100; };
        }
        std::vector<float> x = to_float(pb.x0), fvec(15);
        int32_t info;
        minpack::lmder1(tp.fcn(), tp.jac(), 15, 3, x, fvec, 1e-5f, info);
        std::vector<int32_t> flags;
        for (const auto& c : tp.calls) flags.push_back(c.flag);
        return std::make_tuple(info, x, flags);
    };
    EXPECT_EQ(run(false), run(true));
}

TEST(Lmder, ReportCallsWhenNprintIsPositive) {
    const auto& pb = problem("Jennrich-Sampson");
    traced tp{pb, {}, {}, {}};
    const auto x0 = to_float(pb.x0);
    std::vector<float> x = x0, fvec(10), diag(2), fjac(20);
    std::vector<int32_t> ipvt(2);
    int32_t info, nfev, njev;
    minpack::lmder(tp.fcn(), tp.jac(), 10, 2, x, diag, fvec, mat_view(fjac, 10, 2), 1e-5f, 1e-5f, 0.0f,
                   300, true, 100.0f, 2, info, nfev, njev, ipvt);
    ASSERT_GE(njev, 3);
    // A report follows the Jacobians of iterations 1, 3, 5, ... at the same
    // point with the same flag; the closing report carries the final count.
    int reports = 0;
    for (std::size_t i = 0; i + 1 < tp.calls.size(); ++i) {
        if (!tp.calls[i].jac) continue;
        const int32_t k = tp.calls[i].flag;
        const auto& next = tp.calls[i + 1];
        const bool is_report = !next.jac && next.x == tp.calls[i].x;
        EXPECT_EQ(is_report, (k - 1) % 2 == 0) << "iteration " << k;
        if (is_report) {
            EXPECT_EQ(next.flag, k);
            ++reports;
        }
    }
    const auto& closing = tp.calls.back();
    EXPECT_FALSE(closing.jac);
    EXPECT_EQ(closing.x, x);
    // The count grows after every successful step, the final one included.
    const auto lastjac = std::find_if(tp.calls.rbegin(), tp.calls.rend(), [](const call& c) { return c.jac; });
    EXPECT_EQ(closing.flag, njev + (x != lastjac->x ? 1 : 0));
    // Report calls are not counted as evaluations.
    EXPECT_EQ(static_cast<int>(tp.calls.size()) - njev - reports - 1, nfev);
}

TEST(Lmder, BudgetOfOneEvaluationStopsAfterTheFirstTrial) {
    const auto& pb = problem("Rosenbrock");
    traced tp{pb, {}, {}, {}};
    std::vector<float> x = to_float(pb.x0), fvec(2), diag(2), fjac(4);
    std::vector<int32_t> ipvt(2);
    int32_t info, nfev, njev;
    minpack::lmder(tp.fcn(), tp.jac(), 2, 2, x, diag, fvec, mat_view(fjac, 2, 2), 1e-5f, 1e-5f, 0.0f,
                   1, true, 100.0f, 0, info, nfev, njev, ipvt);
    EXPECT_EQ(info, 5);
    EXPECT_EQ(nfev, 2);
    EXPECT_EQ(njev, 1);
}

TEST(Lmder, CallerScalingIsUsedWhenModeIsFalse) {
    const auto& pb = problem("Helical valley");
    traced tp{pb, {}, {}, {}};
    std::vector<float> x = to_float(pb.x0), fvec(3), diag{1, 1, 1}, fjac(9);
    std::vector<int32_t> ipvt(3);
    int32_t info, nfev, njev;
    minpack::lmder(tp.fcn(), tp.jac(), 3, 3, x, diag, fvec, mat_view(fjac, 3, 3), 1e-5f, 1e-5f, 0.0f,
                   400, false, 100.0f, 0, info, nfev, njev, ipvt);
    EXPECT_TRUE(info >= 1 && info <= 4) << info;
    EXPECT_EQ(diag, (std::vector<float>{1, 1, 1}));
    expect_minimum(pb, x, fvec, 0, 1e-5);
}

// A linear problem with a non-zero residual at its minimum and no tolerances:
// the residual ends orthogonal to the Jacobian to machine precision. The full
// driver says so with 8, the easy driver with 4.
TEST(Lmder1, GradientAtMachinePrecisionIsReportedAsFour) {
    const float A[3][2] = {{1, 3}, {1, 2}, {2, 3}};
    const float y[3] = {1, 5, 2};
    auto fcn = [&](int32_t, int32_t, std::span<const float> x, std::span<float> f, int32_t&) {
        for (int i = 0; i < 3; ++i) f[static_cast<std::size_t>(i)] = A[i][0] * x[0] + A[i][1] * x[1] - y[i];
    };
    auto jac = [&](int32_t, int32_t, std::span<const float>, mat_view J, int32_t&) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 2; ++j) J(i + 1, j + 1) = A[i][j];
        }
    };
    std::vector<float> x{0, 0}, fvec(3), diag(2), fjac(6);
    std::vector<int32_t> ipvt(2);
    int32_t info, nfev, njev;
    minpack::lmder(fcn, jac, 3, 2, x, diag, fvec, mat_view(fjac, 3, 2), 0.0f, 0.0f, 0.0f, 300, true,
                   100.0f, 0, info, nfev, njev, ipvt);
    EXPECT_EQ(info, 8);
    std::vector<float> x1{0, 0};
    minpack::lmder1(fcn, jac, 3, 2, x1, fvec, 0.0f, info);
    EXPECT_EQ(info, 4);
    EXPECT_EQ(x1, x);
}

TEST(Lmder, LargerJacobianArrayIsUsedByItsLeadingBlock) {
    const auto& pb = problem("Bard");
    auto run = [&](int32_t ld, int32_t cols) {
        traced tp{pb, {}, {}, {}};
        std::vector<float> x = to_float(pb.x0), fvec(15), diag(3),
                           fjac(static_cast<std::size_t>(ld * cols), -7.0f);
        std::vector<int32_t> ipvt(3);
        int32_t info, nfev, njev;
        minpack::lmder(tp.fcn(), tp.jac(), 15, 3, x, diag, fvec, mat_view(fjac, ld, cols), 1e-5f, 1e-5f,
                       0.0f, 400, true, 100.0f, 0, info, nfev, njev, ipvt);
        // Rows beyond m and columns beyond n are left alone.
        for (int32_t j = 1; j <= cols; ++j) {
            for (int32_t i = 1; i <= ld; ++i) {
                if (i > 15 || j > 3) {
                    EXPECT_EQ(fjac[static_cast<std::size_t>((j - 1) * ld + i - 1)], -7.0f);
                }
            }
        }
        return std::make_pair(info, x);
    };
    EXPECT_EQ(run(15, 3), run(20, 5));
}

// ---------------------------------------------------------------------------
// Forward differences

TEST(Fdjac2, DifferenceStepFollowsEpsfcn) {
    struct step_case { float epsfcn; float eps; };
    const step_case cases[] = {
        {0.0f, 3.4526698e-4f},            // sqrt(epsmch), as lmdif1 passes
        {1.0e-4f, 0.01f},                 // 1 % of each non-zero element
        {-1.0f, 3.4526698e-4f},           // negative: sqrt(epsmch)
        {1.0e-9f, 3.4526698e-4f},         // below epsmch: sqrt(epsmch)
    };
    for (const auto& sc : cases) {
        SCOPED_TRACE(sc.epsfcn);
        std::vector<std::vector<float>> seen;
        auto fcn = [&](int32_t, int32_t, std::span<const float> x, std::span<float> f, int32_t&) {
            seen.emplace_back(x.begin(), x.end());
            f[0] = x[0] + 2 * x[1];
            f[1] = x[0] * x[1];
            f[2] = 3 * x[1];
        };
        std::vector<float> x{0.0f, 3.0f};
        const std::vector<float> f0{6.0f, 0.0f, 9.0f};
        std::vector<float> fjac(6);
        int32_t iflag = 4;
        minpack::fdjac2(fcn, 3, 2, x, f0, mat_view(fjac, 3, 2), iflag, sc.epsfcn);
        EXPECT_EQ(iflag, 4);
        EXPECT_EQ(x, (std::vector<float>{0.0f, 3.0f}));  // put back
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(sc.eps, std::sqrt(std::max(sc.epsfcn, minpack::epsmch)));
        const float h2 = sc.eps * 3.0f;
        EXPECT_EQ(seen[0], (std::vector<float>{sc.eps, 3.0f}));  // a zero element moves by eps
        EXPECT_EQ(seen[1], (std::vector<float>{0.0f, 3.0f + h2}));
        EXPECT_NEAR(fjac[0], 1.0f, 1e-3f);
        EXPECT_NEAR(fjac[1], 3.0f, 1e-3f);
        EXPECT_NEAR(fjac[3], 2.0f, 1e-2f);
        EXPECT_NEAR(fjac[5], 3.0f, 1e-2f);
    }
}

TEST(Fdjac2, FlagIsPassedOnBetweenColumnsAndARefusalStopsAtOnce) {
    std::vector<int32_t> flags;
    auto fcn = [&](int32_t, int32_t, std::span<const float>, std::span<float> f, int32_t& iflag) {
        flags.push_back(iflag);
        f[0] = 0;
        if (flags.size() == 1) iflag = 5;
        if (flags.size() == 2) iflag = -4;
    };
    std::vector<float> x{1, 2, 3}, f0{0}, fjac(3, 9.0f);
    int32_t iflag = 2;
    minpack::fdjac2(fcn, 1, 3, x, f0, mat_view(fjac, 1, 3), iflag, 0.0f);
    EXPECT_EQ(flags, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(iflag, -4);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_NE(x[1], 2.0f);  // left displaced
    EXPECT_EQ(x[2], 3.0f);
    EXPECT_EQ(fjac[1], 9.0f);  // columns from the refused one on are untouched
    EXPECT_EQ(fjac[2], 9.0f);
}

TEST(Lmdif, TypicalFlagsAndEvaluationCount) {
    const auto& pb = problem("Rosenbrock");
    traced tp{pb, {}, {}, {}};
    const auto x0 = to_float(pb.x0);
    std::vector<float> x = x0, fvec(2), diag(2), fjac(4);
    std::vector<int32_t> ipvt(2);
    int32_t info, nfev;
    minpack::lmdif(tp.fcn(), 2, 2, x, diag, fvec, 1e-5f, 1e-5f, 0.0f, 600, 0.0f, true, 100.0f, 0, info,
                   nfev, mat_view(fjac, 2, 2), ipvt);
    const auto r = check_lmdif_protocol(tp.calls, x0, 2);
    EXPECT_EQ(nfev, r.evaluations);
    // 0, then 1, 1 for the two differences, then the trial(s) of iteration 1.
    ASSERT_GE(tp.calls.size(), 4u);
    EXPECT_EQ(tp.calls[1].flag, 1);
    EXPECT_EQ(tp.calls[2].flag, 1);
    EXPECT_EQ(tp.calls[3].flag, 1);
}

TEST(Lmdif1, RefusalDuringADifferenceLeavesThatElementDisplaced) {
    const auto& pb = problem("Rosenbrock");
    traced tp{pb, {}, {}, {}};
    // The difference evaluation of column 2 in iteration 1 is the third call.
    tp.fcn_hook = [&](int32_t& iflag, const call&) {
        if (tp.calls.size() == 3) iflag = -1;
    };
    const auto x0 = to_float(pb.x0);
    std::vector<float> x = x0, fvec(2);
    int32_t info;
    minpack::lmdif1(tp.fcn(), 2, 2, x, fvec, 1e-5f, info);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(x[0], x0[0]);
    EXPECT_EQ(x[1], x0[1] + 3.4526698e-4f * std::fabs(x0[1]));
    EXPECT_EQ(fvec, tp.calls[0].f);
}

}  // namespace
