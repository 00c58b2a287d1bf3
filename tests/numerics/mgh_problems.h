// Least-squares test problems of Moré, Garbow and Hillstrom, "Testing
// unconstrained optimization software", ACM TOMS 7 (1981) 17-41, with their
// standard starting points and published minima (F = sum of squares).
// Residuals and Jacobians are evaluated in double and handed over in float.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace mgh {

// Packs classic least-squares problems into plain values, so that one loop can run a minimiser
// over all of them and compare the result with the published answer. Each entry couples a residual
// function with a hand-derived Jacobian of the same residuals, so a change to one formula must be
// carried into the other. Both functions write into arrays owned by the caller and read nothing
// but the point and their own constants, so calls may come in any order. Names serve as lookup
// keys for the tests, which keep their tolerances in a separate table.
struct problem {
    std::string name;
    // Every entry has m >= n, which the minimisers demand: the tests expect status 0 and no
    // callback call for m = 1, n = 2.
    int m;
    int n;
    std::vector<double> x0;
    // The caller supplies n values in x and room for m values in f; no sizes are passed, so the
    // lambdas rely on the m and n of their own entry.
    std::function<void(const double* x, double* f)> fcn;
    // Column-major m x n: J[(j)*m + i] = d f_i / d x_j (0-based).
    std::function<void(const double* x, double* jac)> jac;
    // An exact 0.0 makes expect_minimum use an absolute bound on the sum of squares; any other
    // value is compared relatively.
    double fmin;                // published minimum of the sum of squares
    // Each entry below gives n values here, and expect_minimum indexes all of them.
    std::vector<double> xmin;   // published minimiser, empty when not unique
};

// Builds a fresh table on each call. The entries are aggregates, so the initialisers must follow
// the field order of the struct. A new name also needs a row in the test's kExpect table, or
// expect_for reports a failure.
inline std::vector<problem> problems() {
    std::vector<problem> p;
    // Captured by value in the helical valley lambdas, which outlive this call inside the returned
    // vector.
    const double pi = 3.14159265358979323846;

    p.push_back({"Rosenbrock", 2, 2, {-1.2, 1.0},
                 [](const double* x, double* f) {
                     f[0] = 10 * (x[1] - x[0] * x[0]);
                     f[1] = 1 - x[0];
                 },
                 [](const double* x, double* J) {
                     // Each line is a run down the columns: J[0] and J[1] are the derivatives of
                     // both residuals by x[0], J[2] and J[3] those by x[1].
                     J[0] = -20 * x[0]; J[1] = -1;
                     J[2] = 10;         J[3] = 0;
                 },
                 0.0, {1.0, 1.0}});

    // From the standard start LM reaches the local minimum F = 48.9842.
    p.push_back({"Freudenstein-Roth", 2, 2, {0.5, -2.0},
                 [](const double* x, double* f) {
                     // Cubics in x[1] in nested form. At the start x[1] = -2 the nested part is
                     // ((5 + 2) * -2 - 2) * -2 = 32, so f[0] = -13 + 0.5 + 32 = 19.5.
                     f[0] = -13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1];
                     f[1] = -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1];
                 },
                 [](const double* x, double* J) {
                     J[0] = 1; J[1] = 1;
                     // Derivative of 5y^2 - y^3 - 2y with y = x[1], again nested; at y = -2 it is
                     // 16 * -2 - 2 = -34.
                     J[2] = (10 - 3 * x[1]) * x[1] - 2;
                     J[3] = (3 * x[1] + 2) * x[1] - 14;
                 },
                 48.9842, {11.4128, -0.896805}});

    p.push_back({"Powell badly scaled", 2, 2, {0.0, 1.0},
                 [](const double* x, double* f) {
                     // The factor 1e4 forces the product of the unknowns to 1e-4 at the solution,
                     // with one near 1e-5 and the other near 9, hence the very uneven Jacobian
                     // columns.
                     f[0] = 1e4 * x[0] * x[1] - 1;
                     f[1] = std::exp(-x[0]) + std::exp(-x[1]) - 1.0001;
                 },
                 [](const double* x, double* J) {
                     J[0] = 1e4 * x[1]; J[1] = -std::exp(-x[0]);
                     J[2] = 1e4 * x[0]; J[3] = -std::exp(-x[1]);
                 },
                 0.0, {1.09815933e-5, 9.10614674}});

    p.push_back({"Brown badly scaled", 3, 2, {1.0, 1.0},
                 [](const double* x, double* f) {
                     // The solution components differ by a factor of 5e11, so this problem tests
                     // the scaling of the variables. The start (1, 1) is almost 1e6 away in x[0]
                     // alone.
                     f[0] = x[0] - 1e6;
                     f[1] = x[1] - 2e-6;
                     f[2] = x[0] * x[1] - 2;
                 },
                 [](const double* x, double* J) {
                     J[0] = 1; J[1] = 0; J[2] = x[1];
                     J[3] = 0; J[4] = 1; J[5] = x[0];
                 },
                 0.0, {1e6, 2e-6}});

    p.push_back({"Beale", 3, 2, {1.0, 1.0},
                 [](const double* x, double* f) {
                     const double y[3] = {1.5, 2.25, 2.625};
                     // The power is i + 1 because i counts from 0. At the start x[1] = 1 the
                     // bracket vanishes and the residuals equal y.
                     for (int i = 0; i < 3; ++i) f[i] = y[i] - x[0] * (1 - std::pow(x[1], i + 1));
                 },
                 [](const double* x, double* J) {
                     for (int i = 0; i < 3; ++i) {
                         // This column is entirely zero at the start, where x[1] = 1, so the
                         // minimiser must cope with a rank-deficient first Jacobian.
                         J[i] = -(1 - std::pow(x[1], i + 1));
                         J[3 + i] = x[0] * (i + 1) * std::pow(x[1], i);
                     }
                 },
                 0.0, {3.0, 0.5}});

    p.push_back({"Jennrich-Sampson", 10, 2, {0.3, 0.4},
                 [](const double* x, double* f) {
                     // Swapping x[0] and x[1] leaves the residuals unchanged. At the published
                     // minimiser the two are equal, and the two Jacobian columns then coincide.
                     for (int i = 1; i <= 10; ++i) f[i - 1] = 2 + 2 * i - (std::exp(i * x[0]) + std::exp(i * x[1]));
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 10; ++i) {
                         J[i - 1] = -i * std::exp(i * x[0]);
                         J[10 + i - 1] = -i * std::exp(i * x[1]);
                     }
                 },
                 124.362, {0.2578, 0.2578}});

    p.push_back({"Helical valley", 3, 3, {-1.0, 0.0, 0.0},
                 [pi](const double* x, double* f) {
                     // Angle of (x[0], x[1]) in turns. The arctangent of a quotient covers only
                     // half the plane, so the next line adds half a turn for negative x[0]. At the
                     // start (-1, 0, 0) th becomes 0.5 and f[0] = 10 * (0 - 5) = -50. x[0] and
                     // x[1] must not both be zero.
                     double th = std::atan(x[1] / x[0]) / (2 * pi);
                     if (x[0] < 0) th += 0.5;
                     f[0] = 10 * (x[2] - 10 * th);
                     f[1] = 10 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1);
                     f[2] = x[2];
                 },
                 [pi](const double* x, double* J) {
                     // The half-turn correction is constant on each side and drops out of the
                     // derivatives, so no case on the sign of x[0] is needed here. r2 must be
                     // non-zero.
                     const double r2 = x[0] * x[0] + x[1] * x[1];
                     const double r = std::sqrt(r2);
                     J[0] = 100 * x[1] / (2 * pi * r2); J[1] = 10 * x[0] / r; J[2] = 0;
                     J[3] = -100 * x[0] / (2 * pi * r2); J[4] = 10 * x[1] / r; J[5] = 0;
                     J[6] = 10; J[7] = 0; J[8] = 1;
                 },
                 0.0, {1.0, 0.0, 0.0}});

    p.push_back({"Bard", 15, 3, {1.0, 1.0, 1.0},
                 [](const double* x, double* f) {
                     static const double y[15] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39,
                                                  0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
                     for (int i = 1; i <= 15; ++i) {
                         // Row weights: i = 3 gives u, v, w = 3, 13, 3 and i = 12 gives 12, 4, 4.
                         // All three are doubles, so the quotients below are not truncated.
                         const double u = i, v = 16 - i, w = std::min(u, v);
                         f[i - 1] = y[i - 1] - (x[0] + u / (v * x[1] + w * x[2]));
                     }
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 15; ++i) {
                         const double u = i, v = 16 - i, w = std::min(u, v);
                         const double d = v * x[1] + w * x[2];
                         J[i - 1] = -1;
                         // Positive because the minus sign of the residual cancels that of
                         // differentiating a reciprocal; for i = 1 at the start it is 15 / 16^2.
                         J[15 + i - 1] = u * v / (d * d);
                         J[30 + i - 1] = u * w / (d * d);
                     }
                 },
                 8.21487e-3, {0.0824106, 1.13304, 2.34370}});

    p.push_back({"Gaussian", 15, 3, {0.4, 1.0, 0.0},
                 [](const double* x, double* f) {
                     static const double y[15] = {0.0009, 0.0044, 0.0175, 0.0540, 0.1295,
                                                  0.2420, 0.3521, 0.3989, 0.3521, 0.2420,
                                                  0.1295, 0.0540, 0.0175, 0.0044, 0.0009};
                     for (int i = 1; i <= 15; ++i) {
                         // Runs from 3.5 down to -3.5 in steps of 0.5, zero at i = 8. The 8.0
                         // keeps the halves, which integer division would lose. The data are
                         // symmetric about that middle row, matching x[2] = 0 at the minimum.
                         const double t = (8.0 - i) / 2;
                         f[i - 1] = x[0] * std::exp(-x[1] * (t - x[2]) * (t - x[2]) / 2) - y[i - 1];
                     }
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 15; ++i) {
                         const double t = (8.0 - i) / 2, d = t - x[2];
                         const double e = std::exp(-x[1] * d * d / 2);
                         J[i - 1] = e;
                         J[15 + i - 1] = -x[0] * e * d * d / 2;
                         // Positive since the inner derivative of -(t - x[2])^2 by x[2] is +2d,
                         // and the 2 cancels the division in the exponent.
                         J[30 + i - 1] = x[0] * e * x[1] * d;
                     }
                 },
                 1.12793e-8, {0.398956, 1.00002, 0.0}});

    p.push_back({"Meyer", 16, 3, {0.02, 4000.0, 250.0},
                 [](const double* x, double* f) {
                     static const double y[16] = {34780, 28610, 23650, 19630, 16370, 13720,
                                                  11540, 9744,  8261,  7030,  6005,  5147,
                                                  4427,  3820,  3307,  2872};
                     for (int i = 1; i <= 16; ++i) {
                         // Sample points 50, 55, ..., 125. At the start the first exponent is 4000
                         // / 300, so the model gives about 12349 against the datum 34780.
                         const double t = 45.0 + 5 * i;
                         f[i - 1] = x[0] * std::exp(x[1] / (t + x[2])) - y[i - 1];
                     }
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 16; ++i) {
                         const double t = 45.0 + 5 * i, d = t + x[2];
                         const double e = std::exp(x[1] / d);
                         // Column sizes differ widely: at the start the first row holds about
                         // 6.2e5, 41 and -549.
                         J[i - 1] = e;
                         J[16 + i - 1] = x[0] * e / d;
                         J[32 + i - 1] = -x[0] * e * x[1] / (d * d);
                     }
                 },
                 87.9458, {0.00560964, 6181.35, 345.224}});

    p.push_back({"Box 3-D", 10, 3, {0.0, 10.0, 20.0},
                 [](const double* x, double* f) {
                     for (int i = 1; i <= 10; ++i) {
                         const double t = 0.1 * i;
                         // Zero at (1, 10, 1), but also at (10, 1, -1) and wherever x[0] = x[1]
                         // with x[2] = 0. The start therefore matters: the expected minimiser is
                         // only one of several.
                         f[i - 1] = std::exp(-t * x[0]) - std::exp(-t * x[1]) -
                                    x[2] * (std::exp(-t) - std::exp(-10 * t));
                     }
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 10; ++i) {
                         const double t = 0.1 * i;
                         J[i - 1] = -t * std::exp(-t * x[0]);
                         J[10 + i - 1] = t * std::exp(-t * x[1]);
                         J[20 + i - 1] = -(std::exp(-t) - std::exp(-10 * t));
                     }
                 },
                 0.0, {1.0, 10.0, 1.0}});

    p.push_back({"Powell singular", 4, 4, {3.0, -1.0, 0.0, 1.0},
                 [](const double* x, double* f) {
                     f[0] = x[0] + 10 * x[1];
                     f[1] = std::sqrt(5.0) * (x[2] - x[3]);
                     // This and the next residual are squares, so their gradients vanish at the
                     // solution and the Jacobian there has rank 2 instead of 4. At the start the
                     // residuals give F = 49 + 5 + 1 + 160 = 215.
                     f[2] = (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]);
                     f[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
                 },
                 [](const double* x, double* J) {
                     const double a = x[1] - 2 * x[2], b = x[0] - x[3];
                     const double s5 = std::sqrt(5.0), s10 = std::sqrt(10.0);
                     J[0] = 1;  J[1] = 0;   J[2] = 0;      J[3] = 2 * s10 * b;
                     J[4] = 10; J[5] = 0;   J[6] = 2 * a;  J[7] = 0;
                     J[8] = 0;  J[9] = s5;  J[10] = -4 * a; J[11] = 0;
                     J[12] = 0; J[13] = -s5; J[14] = 0;    J[15] = -2 * s10 * b;
                 },
                 0.0, {0.0, 0.0, 0.0, 0.0}});

    p.push_back({"Kowalik-Osborne", 11, 4, {0.25, 0.39, 0.415, 0.39},
                 [](const double* x, double* f) {
                     static const double y[11] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627,
                                                  0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
                     static const double u[11] = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833,
                                                  0.0714, 0.0625};
                     for (int i = 0; i < 11; ++i) {
                         f[i] = y[i] - x[0] * (u[i] * u[i] + u[i] * x[1]) /
                                           (u[i] * u[i] + u[i] * x[2] + x[3]);
                     }
                 },
                 [](const double* x, double* J) {
                     // Must stay identical to the u table in the residual function, or the
                     // derivatives would belong to another model.
                     static const double u[11] = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833,
                                                  0.0714, 0.0625};
                     for (int i = 0; i < 11; ++i) {
                         const double num = u[i] * u[i] + u[i] * x[1];
                         const double den = u[i] * u[i] + u[i] * x[2] + x[3];
                         J[i] = -num / den;
                         J[11 + i] = -x[0] * u[i] / den;
                         // x[2] and x[3] occur only in the denominator, so this entry is u[i]
                         // times the one in the next column.
                         J[22 + i] = x[0] * num * u[i] / (den * den);
                         J[33 + i] = x[0] * num / (den * den);
                     }
                 },
                 3.07505e-4, {0.192807, 0.191282, 0.123057, 0.136062}});

    p.push_back({"Brown-Dennis", 20, 4, {25.0, 5.0, -5.0, -1.0},
                 [](const double* x, double* f) {
                     for (int i = 1; i <= 20; ++i) {
                         // Runs from 0.2 to 4; the 5.0 avoids integer division.
                         const double t = i / 5.0;
                         const double a = x[0] + t * x[1] - std::exp(t);
                         const double b = x[2] + x[3] * std::sin(t) - std::cos(t);
                         // Each residual is itself a sum of two squares, so F is of fourth degree
                         // in x, and the chain rule puts 2 * a or 2 * b into every Jacobian entry.
                         f[i - 1] = a * a + b * b;
                     }
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 20; ++i) {
                         const double t = i / 5.0;
                         const double a = x[0] + t * x[1] - std::exp(t);
                         const double b = x[2] + x[3] * std::sin(t) - std::cos(t);
                         J[i - 1] = 2 * a;
                         J[20 + i - 1] = 2 * a * t;
                         J[40 + i - 1] = 2 * b;
                         J[60 + i - 1] = 2 * b * std::sin(t);
                     }
                 },
                 85822.2, {-11.5944, 13.2036, -0.403439, 0.236779}});

    p.push_back({"Osborne 1", 33, 5, {0.5, 1.5, -1.0, 0.01, 0.02},
                 [](const double* x, double* f) {
                     static const double y[33] = {
                         0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818,
                         0.784, 0.751, 0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558,
                         0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438,
                         0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
                     for (int i = 0; i < 33; ++i) {
                         // Sample points 0 to 320. At t = 0 both exponentials are 1, so the first
                         // residual at the start is 0.844 - (0.5 + 1.5 - 1) = -0.156.
                         const double t = 10.0 * i;
                         f[i] = y[i] - (x[0] + x[1] * std::exp(-t * x[3]) + x[2] * std::exp(-t * x[4]));
                     }
                 },
                 [](const double* x, double* J) {
                     for (int i = 0; i < 33; ++i) {
                         const double t = 10.0 * i;
                         const double e4 = std::exp(-t * x[3]), e5 = std::exp(-t * x[4]);
                         J[i] = -1;
                         J[33 + i] = -e4;
                         J[66 + i] = -e5;
                         // Zero in the first row, where t = 0: the decay rates do not affect that
                         // residual.
                         J[99 + i] = x[1] * t * e4;
                         J[132 + i] = x[2] * t * e5;
                     }
                 },
                 5.46489e-5, {0.375410, 1.93585, -1.46469, 0.0128675, 0.0221227}});

    p.push_back({"Watson (n = 6)", 31, 6, {0, 0, 0, 0, 0, 0},
                 [](const double* x, double* f) {
                     for (int i = 1; i <= 29; ++i) {
                         const double t = i / 29.0;
                         // With tp = t^j, s2 sums the polynomial with coefficients x and s1 its
                         // derivative, taking t^(j-1) as tp / t. Since i starts at 1, t is never
                         // zero. At the zero start both sums are 0 and these 29 residuals are -1.
                         double s1 = 0, s2 = 0, tp = 1;
                         for (int j = 0; j < 6; ++j) {
                             if (j >= 1) s1 += j * x[j] * (tp / t);
                             s2 += x[j] * tp;
                             tp *= t;
                         }
                         f[i - 1] = s1 - s2 * s2 - 1;
                     }
                     f[29] = x[0];
                     // The loop's formula at t = 0, where s1 is x[1] and s2 is x[0]; written out
                     // because tp / t has no value there.
                     f[30] = x[1] - x[0] * x[0] - 1;
                 },
                 [](const double* x, double* J) {
                     for (int i = 1; i <= 29; ++i) {
                         const double t = i / 29.0;
                         double s2 = 0, tp = 1;
                         // The derivative of s2 squared needs the complete sum, hence a first pass
                         // over j and a reset of tp before the entries are formed.
                         for (int j = 0; j < 6; ++j) { s2 += x[j] * tp; tp *= t; }
                         tp = 1;
                         for (int j = 0; j < 6; ++j) {
                             J[j * 31 + i - 1] = (j >= 1 ? j * tp / t : 0.0) - 2 * s2 * tp;
                             tp *= t;
                         }
                     }
                     // Clears the last two rows in all columns, since the loop above fills only 29
                     // and the caller's array may hold anything. It must come before the three
                     // non-zero entries are set.
                     for (int j = 0; j < 6; ++j) { J[j * 31 + 29] = 0; J[j * 31 + 30] = 0; }
                     J[29] = 1;
                     J[30] = -2 * x[0];
                     J[31 + 30] = 1;
                 },
                 2.28767e-3, {-0.0157250, 1.01243, -0.232992, 1.26043, -1.51373, 0.992996}});

    return p;
}

}  // namespace mgh
