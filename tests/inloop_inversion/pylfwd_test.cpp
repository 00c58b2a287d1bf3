// The layered in-loop forward model: a half-space against the window and
// ramp average of the closed form (Ward and Hohmann), the late-time
// asymptote, and a 3-layer earth against the engine's in-loop forward model.
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/physical_constants.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_fwd1d_tables.h"
#include "tests/inloop_inversion/station_fixture.h"
#include "tests/tem_physics/report_capture.h"

namespace {

namespace fwd = inloop_inversion::pyl_fwd1d;
namespace pd = inloop_inversion::pyl_data;
using inl_test::exact_v;

// Average over the window [tb, tb + w] of the average over the ramp of the
// closed-form step response, by composite Gauss-Legendre in double.
double window_ramp_average(double a, double s, double tb, double w, double ramp) {
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static const double wt[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                 0.2369268850561891};
    const int nw = 40, nr = ramp > 0 ? 20 : 1;
    double sum = 0.0;
    for (int i = 0; i < nw; ++i)
        for (int p = 0; p < 5; ++p) {
            const double t = tb + w * (i + 0.5 + 0.5 * x[p]) / nw;
            double r = 0.0;
            if (ramp > 0) {
                for (int j = 0; j < nr; ++j)
                    for (int q = 0; q < 5; ++q) r += 0.5 * wt[q] / nr * exact_v(a, t + ramp * (j + 0.5 + 0.5 * x[q]) / nr, s);
            } else {
                r = exact_v(a, t, s);
            }
            sum += 0.5 * wt[p] / nw * r;
        }
    return sum;
}

class Pylfwd : public ::testing::Test {
protected:
    inl_test::fresh_run r;
};

TEST_F(Pylfwd, HalfSpaceMatchesTheClosedForm) {
    // Out to 1500 diffusion times of the loop in the half-space: the
    // half-space's centre field is taken in closed form, and the step
    // responses are splined in ln t (before, the transform drifted upwards
    // from 500 tau, 0.5 % at 1500 tau).
    const float a = 50.0f, s = 0.01f;
    inl_test::set_station(r.st(), 20, 1.0E-5f, 2.0E-2f, 25.0f, 3.0E-5f);
    inl_test::set_model(r.st(), {1.0f / s}, {});
    r.st().fTxArea = std::numbers::pi_v<float> * a * a;
    for (float ramp : {3.0E-5f, 0.0f}) {
        r.st().fTxRamp = ramp;
        int32_t ier = -1;
        fwd::pylfwd(*r, ier);
        ASSERT_EQ(ier, 0);
        const double tau = r.ms().fTau;
        for (int i = 0; i < r.st().NTW; ++i) {
            const double tb = r.st().TWBegin[i], w = r.st().TWWidth[i];
            ASSERT_LE(tb + w, 1500.0 * tau);
            const double ref = window_ramp_average(r.ms().fRadius, s, tb, w, ramp);
            EXPECT_NEAR(r.st().Vcalc[i] / ref, 1.0, 2.0E-4) << "window " << i << " ramp " << ramp;
            EXPECT_FALSE(r.st().bVcalcNoisy[i]) << "window " << i << " ramp " << ramp;
        }
    }
    EXPECT_EQ(r.st().NFwdCall, 2);
    EXPECT_EQ(r.ms().NKern, 141);
    EXPECT_EQ(r.ms().fKrScale, 1.0f);
    EXPECT_EQ(r.ms().fWLow, 0.01f);
    EXPECT_EQ(r.ms().fWHigh, 10000.0f);
}

TEST_F(Pylfwd, KernelTableLimits) {
    inl_test::set_station(r.st(), 10, 1.0E-5f, 1.0E-2f, 25.0f, 1.0E-5f);
    inl_test::set_model(r.st(), {100.0f, 10.0f, 300.0f}, {20.0f, 30.0f});
    int32_t ier = 0;
    fwd::pylfwd(*r, ier);
    EXPECT_EQ(fwd::fhzloop(*r, 0.9E-8f), 1.0f);
    EXPECT_EQ(fwd::fhzloop(*r, 1.01E6f * 1.01f), 0.0f);
    EXPECT_NEAR(fwd::fhzloop(*r, 1.0E-2f), r.ms().fFKern[60], 1.0E-5f);  // x = 0.1 is the 61st point
    // The half-space's thickness entry is left as it was.
    EXPECT_EQ(r.st().fThk[2], inl_test::kBasementThk);
}

TEST_F(Pylfwd, UnusableStationsAreRefusedBeforeAnyArrayIsRead) {
    struct spoil {
        const char* what;
        void (*apply)(pd::station&);
    };
    const spoil cases[] = {
        {"no windows", [](pd::station& s) { s.NTW = 0; }},
        {"65 windows", [](pd::station& s) { s.NTW = 65; }},
        {"no layers", [](pd::station& s) { s.NLayer = 0; }},
        {"49 layers", [](pd::station& s) { s.NLayer = 49; }},
        {"zero conductivity", [](pd::station& s) { s.fSig[1] = 0.0f; }},
        {"zero thickness", [](pd::station& s) { s.fThk[0] = 0.0f; }},
        {"no area", [](pd::station& s) { s.fTxArea = 0.0f; }},
        {"no base frequency", [](pd::station& s) { s.fTxFreq = 0.0f; }},
    };
    for (const auto& c : cases) {
        r.renew();
        inl_test::set_station(r.st(), 10, 1.0E-5f, 1.0E-2f, 25.0f, 1.0E-5f);
        inl_test::set_model(r.st(), {100.0f, 10.0f}, {30.0f});
        r.st().Vcalc.fill(-7.0f);
        c.apply(r.st());
        int32_t ier = 0;
        fwd::pylfwd(*r, ier);
        EXPECT_EQ(ier, 1) << c.what;
        EXPECT_EQ(r.st().Vcalc[0], -7.0f) << c.what;
    }
}

TEST_F(Pylfwd, ReflectionFormOfTheKernelEqualsTheImpedanceRecursion) {
    inl_test::set_station(r.st(), 10, 1.0E-5f, 1.0E-2f, 25.0f, 1.0E-5f);
    inl_test::set_model(r.st(), {100.0f, 10.0f, 300.0f, 30.0f}, {20.0f, 30.0f, 50.0f});
    int32_t ier = 0;
    fwd::pylfwd(*r, ier);
    // The module keeps the frequency of the last direct kernel evaluation
    // (x = 1000); take one where the layering matters.
    r.ms().bKernReady = false;
    (void)fwd::fhzloop(*r, 1.0f);
    for (float lp : {0.01f, 0.3f, 1.0f, 3.0f, 30.0f}) {
        const float l = lp / r.ms().fThkMax;
        fwd::zfloat Z1, Z0;
        fwd::recur(*r, l, Z1, Z0);
        const std::complex<double> z1(Z1), z0(Z0);
        const std::complex<double> ref = static_cast<double>(l) * (z1 / (z1 + z0) - 0.5);
        const auto k = fwd::zf3zh(*r, lp);
        // The impedance form holds R - 1/2 only to float rounding of R.
        const double tol = 1.0E-5 * std::abs(ref) + 1.0E-7 * l;
        EXPECT_NEAR(k.real(), ref.real(), tol) << lp;
        EXPECT_NEAR(k.imag(), ref.imag(), tol) << lp;
    }
}

// R - r0m, the excess of the surface reflection over that of a half-space of
// layer m's conductivity, against both coefficients from an 8-byte impedance
// recursion, where the excess is a small part of either coefficient (the
// reference layer screening the loop) and where it is not: the top layer,
// and a layer under a skin thin against the wavelength in it (where the
// kernel table takes a deeper layer).
TEST_F(Pylfwd, ReflectionExcessOverAHalfSpaceOfAnyLayer) {
    using cd = std::complex<double>;
    struct model {
        std::vector<float> res, thk;
        std::vector<int> refs;
    };
    const model models[] = {{{64.0f, 98700.0f, 0.28f}, {0.1f, 9900.0f}, {1, 2}},
                            {{50.0f, 300.0f, 10.0f, 100.0f, 3.0f}, {10.0f, 20.0f, 15.0f, 40.0f}, {1}},
                            {{300.0f, 1.0f}, {0.5f}, {1, 2}},
                            {{1.0f}, {}, {1}}};
    for (const auto& m : models) {
        r.renew();
        inl_test::set_station(r.st(), 10, 1.0E-5f, 1.0E-2f, 25.0f, 1.0E-5f);
        r.st().NLayer = static_cast<int32_t>(m.res.size());
        for (size_t j = 0; j < m.res.size(); ++j) r.st().fSig[j] = 1.0f / m.res[j];
        for (size_t j = 0; j < m.thk.size(); ++j) r.st().fThk[j] = m.thk[j];
        int32_t ier = 0;
        fwd::pylfwd(*r, ier);
        const int N = r.st().NLayer;
        for (float x : {0.01f, 1.0f, 30.0f}) {
            fwd::set_frequency(*r, x);
            const double wmu = -static_cast<double>(r.ms().zIwMu.imag());  // omega mu0
            for (float l : {1.0E-4f, 1.0E-2f, 0.1f, 1.0f}) {
                std::vector<cd> u(static_cast<size_t>(N));
                for (int j = 0; j < N; ++j)
                    u[static_cast<size_t>(j)] = std::sqrt(cd(double(l) * l, wmu * r.st().fSig[static_cast<size_t>(j)]));
                cd uh = u[static_cast<size_t>(N - 1)];
                for (int j = N - 2; j >= 0; --j) {
                    const cd th = std::tanh(u[static_cast<size_t>(j)] * double(r.st().fThk[static_cast<size_t>(j)]));
                    uh = u[static_cast<size_t>(j)] * (uh + u[static_cast<size_t>(j)] * th) / (u[static_cast<size_t>(j)] + uh * th);
                }
                const cd R = (double(l) - uh) / (double(l) + uh);
                for (int ref : m.refs) {
                    const cd um = u[static_cast<size_t>(ref - 1)];
                    const cd r0 = (double(l) - um) / (double(l) + um);
                    const auto got = fwd::reflection_excess(*r, l, ref);
                    const double tol = 1.0E-5 * std::abs(R - r0) + 1.0E-7 * std::abs(r0) + 1.0E-30;
                    EXPECT_NEAR(got.real(), (R - r0).real(), tol) << "layers " << N << " x " << x << " l " << l << " m " << ref;
                    EXPECT_NEAR(got.imag(), (R - r0).imag(), tol) << "layers " << N << " x " << x << " l " << l << " m " << ref;
                }
            }
        }
    }
}

TEST_F(Pylfwd, LateTimeAsymptote) {
    const float A = 10000.0f, s = 0.05f, t = 1.0E-1f;
    const double mu0 = physical_constants::DMU0;
    const double a = std::sqrt(A / std::numbers::pi);
    const double ref = a * a * std::pow(mu0, 2.5) * std::pow(s, 1.5) / (20.0 * std::sqrt(std::numbers::pi) * std::pow(t, 2.5));
    EXPECT_NEAR(fwd::fpyl_latetime(A, s, t) / ref, 1.0, 1.0E-6);
    // And the closed form's late end.
    EXPECT_NEAR(fwd::fpyl_latetime(A, s, t) / exact_v(a, t, s), 1.0, 1.0E-3);
}

class PylfwdLate : public tem_test::ReportTest {
protected:
    inl_test::fresh_run r;
};

TEST_F(PylfwdLate, VeryLateWindowsAreComputedOrMarked) {
    // Windows out to 750 000 tau of a resistive half-space. The cosine
    // transform drifts upwards by 1e-3 at some 2e4 tau and 7e-3 at the end;
    // the windows from where its check disagrees are marked as not computed
    // (all later ones too), and the run is counted. No value is replaced:
    // the marked windows keep the transform's value, which still falls.
    inl_test::set_station(r.st(), 24, 1.0E-5f, 0.5f, 1.0f, 1.0E-5f);
    inl_test::set_model(r.st(), {3000.0f}, {});
    int32_t ier = 0;
    fwd::pylfwd(*r, ier);
    int first_marked = -1;
    for (int i = 0; i < r.st().NTW; ++i) {
        if (i > 0) {
            EXPECT_LT(r.st().Vcalc[i], r.st().Vcalc[i - 1]) << i;
        }
        const double ref = window_ramp_average(r.ms().fRadius, 1.0 / 3000.0, r.st().TWBegin[i], r.st().TWWidth[i],
                                               r.st().fTxRamp);
        if (r.st().bVcalcNoisy[i]) {
            if (first_marked < 0) first_marked = i;
            EXPECT_NEAR(r.st().Vcalc[i] / ref, 1.0, 1.0E-2) << i;
        } else {
            EXPECT_EQ(first_marked, -1) << "window " << i << " after a marked one";
            EXPECT_NEAR(r.st().Vcalc[i] / ref, 1.0, 2.0E-3) << i;
        }
    }
    ASSERT_GT(first_marked, 0);
    EXPECT_GT(r.st().TWCenter[first_marked] / r.ms().fTau, 1.0E4);
    // The run is counted once, for the program's one warning, and reports nothing itself.
    EXPECT_EQ(r.ms().noise.runs, 1);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
