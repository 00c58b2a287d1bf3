// Fixed-filter Hankel and sine transforms on the e^(-x) pairs, their caches
// and checks; the sine-transform route of the in-loop response and its
// kernel diagnostics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "common/stop_program.h"
#include "inloop_inversion/fht_filter.h"
#include "inloop_inversion/inl_half.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"
#include "tests/inloop_inversion/station_fixture.h"
#include "tests/tem_physics/report_capture.h"

namespace {

namespace ff = inloop_inversion::fht_filter;
namespace fwd = inloop_inversion::pyl_fwd1d;
namespace pd = inloop_inversion::pyl_data;
using zfloat = ff::zfloat;
using inloop_inversion::run_state;

// Checks the fixed-filter transforms on kernels whose transforms are known exactly, then uses them
// and the closed half-space forms to check the layered in-loop response. The kernels are plain
// functions, so what they share with the tests lies in globals: this count of evaluations, which
// shows what the caches save, and further down a pointer to the current run. The filter caches
// outlive a call, so fixtures that use them reset them first. The layered tests must call pylfwd
// before reading the radius and conductivities it leaves in the run.
int g_calls = 0;
zfloat zexp(float l) {
    ++g_calls;
    return {std::exp(-l), 0.0f};
}
// A kernel that is zero everywhere gives the tails nothing to add, which leaves the fewest
// evaluations a transform can make.
zfloat zzero(float) {
    ++g_calls;
    return {0.0f, 0.0f};
}
float rexp(float w) {
    ++g_calls;
    return std::exp(-w);
}

// Clears the filter caches before each test, so that no kernel values or sequence position carry
// over from the one before.
class FhtFilter : public tem_test::ReportTest {
protected:
    void SetUp() override {
        tem_test::ReportTest::SetUp();
        ff::reset();
    }
};

// Exact integral of e^(-l) J0(l r) over l from 0 to infinity; at r = 1 it is 0.7071.
double j0_pair(double r) { return 1.0 / std::sqrt(1.0 + r * r); }
// The same integral with J1 in place of J0; at r = 1 it is 0.4142/1.4142 = 0.2929.
double j1_pair(double r) { return (std::sqrt(1.0 + r * r) - 1.0) / (r * std::sqrt(1.0 + r * r)); }

TEST_F(FhtFilter, HankelPairsFrom0p01To1E4) {
    double w0 = 0.0, w1 = 0.0;
    for (int k = 0; k <= 60; ++k) {
        // Sixty equal steps in the logarithm span six decades, ten to the decade, from 0.01 to
        // 1.0E4.
        const double r = 0.01 * std::pow(1.0E6, k / 60.0);
        zfloat z;
        ff::zzconvj01(z, 0, 1, zexp, static_cast<float>(r));
        w0 = std::max(w0, std::fabs(z.real() / j0_pair(r) - 1.0));
        // The third argument is 1 again, so the order-1 transform starts anew instead of
        // continuing the order-0 sequence.
        ff::zzconvj01(z, 1, 1, zexp, static_cast<float>(r));
        w1 = std::max(w1, std::fabs(z.real() / j1_pair(r) - 1.0));
    }
    // Tabulated radii give the single-point values.
    std::vector<float> R(82);
    std::vector<zfloat> H(82);
    int32_t nr = 0, ier = -1;
    ff::zconvj01(1, 0, 1, zexp, 0.1f, 100.0f, nr, ier, R, H);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(nr, 35);  // ceil(ln(1000)/0.2)
    for (int j = 0; j < nr; ++j) EXPECT_NEAR(H[j].real() / j1_pair(R[j]), 1.0, 1.0E-5) << j;
    EXPECT_LT(w0, 1.0E-6);
    EXPECT_LT(w1, 1.0E-6);
    // e^(-l) does not vanish at l -> 0, where the order-0 weights fall off
    // only geometrically: the lower tail then runs out, and says so.
    for (const auto& r : reports())
        EXPECT_EQ(r, (tem_test::Report{"zZConvJ01.WARNING: convolution truncated by filter length for x --> 0"}));
}

TEST_F(FhtFilter, SinePairsFrom0p01To10) {
    double worst = 0.0;
    std::vector<float> T(117), F(117);
    int32_t nt = 0, ier = -1;
    ff::convsin(rexp, 0.01f, 10.0f, nt, T, F, ier);
    EXPECT_EQ(ier, 0);
    // The count follows the same rule as the Hankel table: ln(10/0.01)/0.2 = 34.5, rounded up to
    // 35.
    EXPECT_EQ(nt, 35);
    for (int j = 0; j < nt; ++j) {
        const double t = T[j];
        // The integral of e^(-w) sin(w t) is t/(1 + t^2); the factor 2/pi belongs to the
        // normalisation of convsin.
        worst = std::max(worst, std::fabs(F[j] / (2.0 / std::numbers::pi * t / (1.0 + t * t)) - 1.0));
    }
    EXPECT_LT(worst, 1.0E-6);
    // One time at a time, the argument growing by e^0.2 per call.
    g_calls = 0;
    float t = 0.01f;
    for (int j = 0; j < 20; ++j) {
        // Only the first call starts a sequence; the later ones pass 0 and continue it.
        const float f = ff::fconvsin(j == 0 ? 1 : 0, rexp, t);
        EXPECT_NEAR(f, F[j], 2.0E-6f * std::fabs(F[j])) << j;
        // The factor is e^0.2, the spacing of the table, so call j falls on T[j] and can be
        // compared with F[j].
        t *= 1.22140276f;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(FhtFilter, ZeroKernelSkipsTheTailsAndSequencesReuseTheCache) {
    // A nonzero start value shows that the transform really writes its zero result.
    zfloat z{1.0f, 1.0f};
    g_calls = 0;
    ff::zzconvj01(z, 0, 1, zzero, 1.0f);
    EXPECT_EQ(z, zfloat(0.0f, 0.0f));
    EXPECT_EQ(g_calls, 51);
    // A sequence with iNew = 0: once every index is cached, each call adds
    // only the new lowest index plus tail indices not reached before.
    ff::zzconvj01(z, 0, 1, zexp, 1.0f);
    g_calls = 0;
    // The radius passed is still 1.0, but a continued sequence moves on by itself: the result
    // belongs to e^0.2 = 1.2214, as the last check shows.
    ff::zzconvj01(z, 0, 0, zexp, 1.0f);
    EXPECT_LE(g_calls, 2);
    EXPECT_NEAR(z.real(), j0_pair(1.2214028), 1.0E-5);
}

// Reports are gathered in call order, one for each of the six faulty requests, so the indices
// below follow the calls above.
TEST_F(FhtFilter, ChecksAndMessages) {
    zfloat z;
    ff::zzconvj01(z, 2, 1, zexp, 1.0f);
    ff::zzconvj01(z, 0, 1, zexp, 2.0E5f);
    std::vector<float> R(82), T(117), F(117);
    std::vector<zfloat> H(82);
    int32_t n = 0, ier = 0;
    ff::zconvj01(0, 0, 1, zexp, 0.001f, 10.0f, n, ier, R, H);
    EXPECT_EQ(ier, 1);  // outside the filter's reach is a failure
    // The limits are in the wrong order here, the lower radius being above the upper one.
    ff::zconvj01(0, 0, 1, zexp, 10.0f, 1.0f, n, ier, R, H);
    EXPECT_EQ(ier, 1);
    ff::convsin(rexp, 1.0E-9f, 1.0f, n, T, F, ier);
    EXPECT_EQ(ier, 1);
    std::vector<float> Tshort(10), Fshort(10);
    ff::convsin(rexp, 0.01f, 10.0f, n, Tshort, Fshort, ier);
    // Too short a work array is no failure: the table is cut to the 10 values that fit, the status
    // stays 0 and a message tells of it.
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(n, 10);
    const auto r = reports();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], (tem_test::Report{"zZConvJ01.ERROR", "iOrder=2 /= 0 OR 1"}));
    EXPECT_EQ(r[1][0], "zZConvJ01.ERROR");
    EXPECT_EQ(r[1][1].substr(0, 5), "Rmin=");
    EXPECT_EQ(r[2][1].substr(0, 5), "Rmin=");
    EXPECT_EQ(r[4][1], "Tmin=    1.0000E-09 < 1.0E-8 or > 100");
    EXPECT_EQ(r[5][1], "Requested # time values NT=35 > work array length MT=10");
}

// The run whose layered kernel the fixed filter transforms (it takes a
// plain function).
run_state* g_run = nullptr;
// Valid only while a SineRoute test is running, since g_run is null at other times.
zfloat layered_kernel(float lambda) { return fwd::zhed_1d_hz_kr_fn(*g_run, lambda); }

// Owns a run and publishes it through g_run for layered_kernel, clearing the pointer in TearDown
// before the run is destroyed. The references st and ms point into the run, so run_ must stay
// declared ahead of them.
class SineRoute : public tem_test::ReportTest {
protected:
    void SetUp() override {
        tem_test::ReportTest::SetUp();
        ff::reset();
        g_run = run_.get();
    }
    void TearDown() override {
        g_run = nullptr;
        tem_test::ReportTest::TearDown();
    }
    std::unique_ptr<run_state> run_ = std::make_unique<run_state>();
    pd::station& st = run_->pyl_data;
    fwd::module_state& ms = run_->pyl_fwd1d;
};

TEST_F(SineRoute, HalfSpaceKernelAndClosedForm) {
    inl_test::set_station(st, 10, 1.0E-5f, 1.0E-2f, 25.0f, 1.0E-5f);
    inl_test::set_model(st, {100.0f}, {});
    int32_t ier = 0;
    // Called for its side effects: the loop radius and the layer conductivities used below come
    // from it.
    fwd::pylfwd(*run_, ier);
    const float a = ms.fRadius;
    for (float omega : {10.0f, 1000.0f, 1.0E5f}) {
        // Hankel route of the reflection kernel against the closed form.
        for (int j = 0; j < 1; ++j) ms.zK2[j] = zfloat(0.0f, omega * fwd::kMu0 * st.fSig[j]);
        zfloat Hk, Hc;
        ff::zzconvj01(Hk, 1, 1, layered_kernel, a);
        fwd::zcinl_hs_hz_w(Hc, omega, st.fSig[0], a);
        EXPECT_NEAR(std::abs(Hk - Hc) / std::abs(Hc), 0.0, 1.0E-4) << omega;
    }
    // Series and closed form either side of q = 0.45.
    const float sigma = 0.01f;
    // Solves q = a^2 sigma mu0 omega = 0.45 for omega, which puts the two calls below one float
    // step apart at the switch between the forms.
    const float omega = 0.45f / (a * a * sigma * fwd::kMu0);
    zfloat Hs, Hn;
    fwd::zcinl_hs_hz_w(Hs, omega, sigma, a);
    fwd::zcinl_hs_hz_w(Hn, std::nextafter(omega, 1.0E30f), sigma, a);
    // A relative difference cannot be negative, so these bounds accept a jump of up to 3.5E-5.
    EXPECT_NEAR(std::abs(Hs - Hn) / std::abs(Hs), 1.5E-5, 2.0E-5);
    // The half-space reflection kernel.
    zfloat K;
    ms.zK2[0] = zfloat(0.0f, 1000.0f * fwd::kMu0 * 0.01f);
    fwd::zhed_1d_hz_kr(*run_, K, 0.05f);
    // The wavenumber is 0.05, so its square 0.0025 is the real part under the root.
    const zfloat u = std::sqrt(zfloat(0.0025f, 1000.0f * fwd::kMu0 * 0.01f));
    const zfloat want = 0.05f * (0.05f - u) / (0.05f + u);
    EXPECT_NEAR(std::abs(K - want), 0.0, 1.0E-4f * std::abs(want));
    float lo, hi;
    // A single value has to come back as both minimum and maximum.
    const std::vector<float> one{4.0f};
    fwd::minmaxval(1, one, lo, hi);
    EXPECT_EQ(lo, 4.0f);
    EXPECT_EQ(hi, 4.0f);
    const std::vector<float> v{3.0f, -1.0f, 7.0f};
    fwd::minmaxval(3, v, lo, hi);
    EXPECT_EQ(lo, -1.0f);
    EXPECT_EQ(hi, 7.0f);
}

TEST_F(SineRoute, StepResponseAgreesWithTheLaggedCosineRoute) {
    inl_test::set_station(st, 10, 1.0E-5f, 1.0E-2f, 25.0f, 0.0f);
    inl_test::set_model(st, {100.0f, 20.0f, 300.0f}, {30.0f, 50.0f});
    int32_t ier = 0;
    fwd::pylfwd(*run_, ier);
    const float a = ms.fRadius;
    const float T0 = 1.0E-5f, TM = 0.1f;
    for (int i = 0; i < st.NTW; ++i) {
        const float t = st.TWCenter[i];
        // The interval begins and ends at t, which asks for the response at one time. The last
        // argument is true only for the first gate, so later gates reuse what that call set up.
        const float v = fwd::fcinl_1d_tem(*run_, 0, fwd::kMu0 * a / 2.0f, T0, TM, t, t, i == 0);
        // Scale for the lagged route, 2/(sigma a A), with the conductivity of the top layer and
        // the transmitter area.
        const float c = 2.0f / (st.fSig[0] * a * st.fTxArea);
        const float ref = fwd::fftlags(*run_, 0, 0, fwd::fhzloop_dev, 1.0E-10f, ms.fTau, c, T0, TM, t, t, i == 0);
        EXPECT_NEAR(v / ref, 1.0, 1.0E-2) << i;
    }
}

TEST_F(SineRoute, KernelDiagnosticsWriteTheirFileAndEndTheRun) {
    inl_test::set_station(st, 10, 1.0E-5f, 1.0E-2f, 25.0f, 0.0f);
    inl_test::set_model(st, {100.0f, 20.0f}, {30.0f});
    int32_t ier = 0;
    fwd::pylfwd(*run_, ier);
    // The diagnostics end the run by throwing, so the file is examined only after the exception is
    // caught.
    EXPECT_THROW(fwd::check_fkkernel(*run_, 1000.0f), run_ended);
    ASSERT_TRUE(std::filesystem::exists("FkKernel.csv"));
    std::ifstream in("FkKernel.csv");
    std::string head, row;
    std::getline(in, head);
    EXPECT_EQ(head, "kr,Real(Hz1),Imag(Hz1),Real(Hz2),Imag(Hz2),RelErr");
    int rows = 0;
    while (std::getline(in, row)) {
        ++rows;
        // Both kernels agree where the impedance form keeps its digits; at
        // larger wavenumbers its real part is the rounding of Z1/(Z1 + Z0)
        // near 1/2, which the comparison shows.
        const double rel = std::stod(row.substr(row.rfind(',', row.size() - 2) + 1));
        // The row is counted before this test, so rows 1 to 19 are held to the limit.
        if (rows < 20) {
            EXPECT_LT(rel, 1.0E-3) << row;
        }
    }
    EXPECT_EQ(rows, 70);
}

}  // namespace

namespace {

// Needs neither the filter reset nor g_run, because fftlags is handed the run and passes it on to
// its kernel.
class TimeTable : public tem_test::ReportTest {
protected:
    std::unique_ptr<run_state> run_ = std::make_unique<run_state>();
    pd::station& st = run_->pyl_data;
    fwd::module_state& ms = run_->pyl_fwd1d;
};

float one(run_state&, float) { return 1.0f; }

TEST_F(TimeTable, MoreThan200SamplesEndTheRun) {
    // 5 ln(TM/T0) + 5 = 205 samples.
    EXPECT_THROW(fwd::fftlags(*run_, 0, 0, one, 1.0E-10f, 1.0f, 1.0f, 1.0f, std::exp(40.0f), 1.0f, 1.0f, 1),
                 run_ended);
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (tem_test::Report{"fFTLagS.ERROR", "NTCS=205 > 200"}));
}

TEST_F(TimeTable, IntervalsOutsideTheTableTakeItsEndValues) {
    inl_test::set_station(st, 10, 1.0E-5f, 1.0E-2f, 25.0f, 0.0f);
    inl_test::set_model(st, {100.0f}, {});
    int32_t ier = 0;
    fwd::pylfwd(*run_, ier);
    const float c = 2.0f / (st.fSig[0] * ms.fRadius * st.fTxArea);
    const float T0 = 1.0E-5f, TM = 1.0E-2f;
    // Builds the table, as its last argument is 1; the two calls after it pass 0 and read the same
    // table.
    const float first = fwd::fftlags(*run_, 0, 0, fwd::fhzloop_dev, 1.0E-10f, ms.fTau, c, T0, TM, T0, T0, 1);
    const float below = fwd::fftlags(*run_, 0, 0, fwd::fhzloop_dev, 1.0E-10f, ms.fTau, c, T0, TM, 1.0E-6f, 2.0E-6f, 0);
    // The leading 1 selects the B table, so this value is compared with fBcs, while the calls with
    // 0 are compared with fVcs.
    const float above = fwd::fftlags(*run_, 1, 0, fwd::fhzloop_dev, 1.0E-10f, ms.fTau, c, T0, TM, 0.5f, 0.6f, 0);
    EXPECT_EQ(below, ms.fVcs[0]);
    EXPECT_EQ(above, ms.fBcs[static_cast<std::size_t>(ms.NTCS - 1)]);
    EXPECT_NEAR(first, ms.fVcs[0], 1.0E-5f * first);
    const auto r = reports();
    // Two reports in all means that the first call, whose interval lies on T0 itself, gave no
    // warning.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0], "fFTLagS.WARNING");
    EXPECT_EQ(r[0][1], "T2=   2.00000E-06 < T0=   1.00000E-05");
    EXPECT_EQ(r[0][2], "will use F(T0) value.");
    EXPECT_EQ(r[1][2], "will use F(TM) value.");
    // The B table starts and ends on the half-space anchors.
    EXPECT_FLOAT_EQ(ms.fBcs[0], inloop_inversion::inl_half::fcinl_bhs_step(ms.fRadius, ms.fTcs[0], 0.01f));
}

}  // namespace
