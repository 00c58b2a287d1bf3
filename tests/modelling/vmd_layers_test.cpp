// The layered-earth dipole kernel and tables: the free-space dipole field,
// the TE reflection coefficient against an impedance (tanh) recursion in
// 8-byte arithmetic, its logarithmic derivatives against finite
// differences, equal layers against one half-space, and the surface
// response of a half-space to a switched-off dipole (Ward and Hohmann 1988).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "common/physical_constants.h"
#include "modelling/vmd_layers.h"

namespace {

using zfloat = std::complex<float>;
using zdouble = std::complex<double>;
// The reference formulas take these 8-byte constants, while zg2 feeds the kernels from the shared
// FMU0; the two must agree well within the tolerances below.
const double MU0 = 1.2566371e-6;
const double PI = 3.141592653589793;

// Builds a layer model from resistivities (top first) and thicknesses. A resistivity of 0 or less
// stands for a non-conductor (sigma 0). Interfaces are heights that fall from 0 at the surface,
// and a layer without a given thickness gets 1e30, so thk may stop one short of res: thicknesses
// 20 and 40 under three resistivities give 0, -20, -60 and about -1e30.
vmd_layers::layer_model earth(const std::vector<float>& res, const std::vector<float>& thk) {
    vmd_layers::layer_model e;
    e.NL = static_cast<int32_t>(res.size());
    e.FZLYR[0] = 0.0f;
    for (size_t k = 0; k < res.size(); ++k) {
        e.FSIG[k] = res[k] > 0 ? 1.0f / res[k] : 0.0f;
        e.FMUR[k] = 1.0f;
        e.FTHK[k] = k < thk.size() ? thk[k] : 1.0e30f;
        e.FZLYR[k + 1] = e.FZLYR[k] - e.FTHK[k];
    }
    return e;
}

// One purely imaginary i omega mu0 sigma per layer, without the lambda^2 term, which is added only
// when u = sqrt(lambda^2 + i omega mu0 sigma) is formed. The order must match the layers of e.
std::vector<zfloat> zg2(const vmd_layers::layer_model& e, float omega) {
    std::vector<zfloat> g;
    for (int32_t k = 0; k < e.NL; ++k) g.emplace_back(0.0f, omega * physical_constants::FMU0 * e.FSIG[static_cast<size_t>(k)]);
    return g;
}

// r_TE by the surface-impedance recursion, independent of the routines.
zdouble rte_impedance(double lambda, double omega, const std::vector<double>& sig, const std::vector<double>& thk) {
    // Needs at least one layer, since n - 1 is unsigned, and n - 1 thicknesses.
    const size_t n = sig.size();
    auto u = [&](size_t k) { return std::sqrt(zdouble(lambda * lambda, omega * MU0 * sig[k])); };
    // Nothing comes back from below the bottom layer, so its impedance term is simply its own u;
    // the recursion starts there and works up.
    zdouble uhat = u(n - 1);
    // The decrement sits in the test so that the unsigned index can reach 0: with three layers the
    // body runs for k = 1, then k = 0, and a single layer skips it.
    for (size_t k = n - 1; k-- > 0;) {
        const zdouble uk = u(k);
        const zdouble t = std::tanh(uk * thk[k]);
        // If uhat equals uk the fraction is 1 and uhat stays uk, so an interface between equal
        // layers leaves no trace.
        uhat = uk * (uhat + uk * t) / (uk + uhat * t);
    }
    return (lambda - uhat) / (lambda + uhat);
}

// The dipole's field in free space, by the 0.2-step filters and by the finer
// transform of distant receivers' tables (8-byte filters on half the step,
// outputs e^0.05 apart), both within the 0.2 and 0.6 per cent of the design
// (the kernels' taper at 100/m takes a part in a thousand of this field).
TEST(VmdLayers, FreeSpaceDipoleField) {
    const auto e = earth({0.0f}, {});  // non-conducting: sigma 0
    const int nr = 30;
    // The fine case halves the spacing over the same range: 29 steps of 0.1 and 58 steps of 0.05
    // both end at r = e^2.9, hence 2 * nr - 1 outputs.
    const struct {
        bool fine;
        int outputs;
        double step, radial, vertical;
    } cases[] = {{false, nr, 0.1, 0.002, 0.006}, {true, 2 * nr - 1, 0.05, 0.002, 0.006}};
    for (const auto& c : cases) {
        std::vector<float> fra(c.outputs);
        std::vector<zfloat> hr(c.outputs), hz(c.outputs);
        const float z = 1.0f;
        vmd_layers::fdvmdlayers(10.0f, z, 1.0f, nr, fra, hr, hz, e, c.fine);
        EXPECT_NEAR(fra[0], 1.0f, 1e-6f);
        // The vertical field passes through zero at r = z sqrt(2), where a relative tolerance
        // means nothing, so its largest size sets a cut-off for the comparison below.
        double peak = 0;
        for (int j = 0; j < c.outputs; ++j)
            peak = std::max(peak, std::fabs((2 * z * z - fra[j] * fra[j]) / std::pow(z * z + fra[j] * fra[j], 2.5)));
        for (int j = 0; j < c.outputs; ++j) {
            const double r = fra[static_cast<size_t>(j)];
            EXPECT_NEAR(r, std::exp(c.step * j), 1e-5 * r) << c.fine;
            const double d = std::pow(z * z + r * r, 2.5);
            const double wz = (2 * z * z - r * r) / d, wr = 3 * z * r / d;
            EXPECT_NEAR(hr[static_cast<size_t>(j)].real(), wr, c.radial * std::fabs(wr)) << c.fine << " " << r;
            // With z = 1 the peak is 0.177 at r = 1 and the cut-off 0.0088, which drops the points
            // next to the sign change and those beyond about r = 4.5. The radial field keeps one
            // sign and is compared at every output.
            if (std::fabs(wz) > 0.05 * peak) {
                EXPECT_NEAR(hz[static_cast<size_t>(j)].real(), wz, c.vertical * std::fabs(wz)) << c.fine << " " << r;
            }
            // With sigma 0 the term i omega mu0 sigma vanishes, so the field has no out-of-phase
            // part, not even a rounding residue.
            EXPECT_EQ(hz[static_cast<size_t>(j)].imag(), 0.0f);
        }
    }
}

TEST(VmdLayers, ReflectionCoefficientAgainstImpedanceRecursion) {
    // These are the reciprocals of the resistivities on the next line; change both together, or
    // the two sides describe different earths.
    const std::vector<double> sig = {0.02, 0.2, 0.005}, thk = {20.0, 40.0};
    const auto e = earth({50.0f, 5.0f, 200.0f}, {20.0f, 40.0f});
    for (double omega : {10.0, 1.0e3, 1.0e5}) {
        std::vector<zdouble> g2;
        for (double s : sig) g2.emplace_back(0.0, omega * MU0 * s);
        for (double lambda : {1e-4, 1e-3, 0.01, 0.05, 0.3}) {
            const zdouble want = rte_impedance(lambda, omega, sig, thk);
            zdouble f;
            vmd_layers::zhzkernel(f, lambda, 3, g2, thk);
            EXPECT_NEAR(std::abs(f - want), 0.0, 1e-12) << omega << " " << lambda;
            // vmdkernel in the air: KZ = e^(-lambda z) lambda^2 (1 + r_TE).
            const auto g = zg2(e, static_cast<float>(omega));
            zfloat kr, kz;
            const float z = 0.5f;
            vmd_layers::vmdkernel(static_cast<float>(lambda), z, e, g, kr, kz);
            // Solves the kernel for r_TE: a quotient of 0.5, for example, means r_TE = -0.5. The
            // 4-byte kernel and the subtraction of 1 are why this tolerance is so much wider than
            // the 1e-12 above.
            const zdouble r = zdouble(kz) / (std::exp(-lambda * z) * lambda * lambda) - 1.0;
            EXPECT_NEAR(std::abs(r - want), 0.0, 2e-5) << omega << " " << lambda;
            EXPECT_EQ(kr, kz);
        }
    }
}

TEST(VmdLayers, PartialsAgainstFiniteDifferences) {
    const double omega = 2.0e3, lambda = 0.02;
    std::vector<double> sig = {0.02, 0.2, 0.005}, thk = {20.0, 40.0};
    // Rebuilds g2 from the conductivities on every call, so a changed conductivity or thickness
    // goes through the whole of zhzkernel at fixed omega and lambda.
    auto coefficient = [&](const std::vector<double>& s, const std::vector<double>& h) {
        std::vector<zdouble> g2;
        for (double v : s) g2.emplace_back(0.0, omega * MU0 * v);
        zdouble f;
        vmd_layers::zhzkernel(f, lambda, 3, g2, h);
        return f;
    };
    std::vector<zdouble> g2;
    for (double v : sig) g2.emplace_back(0.0, omega * MU0 * v);
    zdouble f;
    std::vector<zdouble> ds(3), dh(3);
    vmd_layers::hzkernel_partials(lambda, 3, g2, thk, f, ds, dh);
    EXPECT_NEAR(std::abs(f - coefficient(sig, thk)), 0.0, 1e-14);
    // Scaling a parameter by e^eps and e^-eps moves its logarithm by eps either way, so the
    // difference over 2 eps estimates sigma dF/dsigma or h dF/dh directly, with no further factor.
    const double eps = 1e-6;
    for (size_t k = 0; k < 3; ++k) {
        auto up = sig, dn = sig;
        up[k] *= std::exp(eps);
        dn[k] *= std::exp(-eps);
        const zdouble fd = (coefficient(up, thk) - coefficient(dn, thk)) / (2 * eps);
        EXPECT_NEAR(std::abs(ds[k] - fd), 0.0, 1e-7 * (std::abs(fd) + 1e-6)) << k;
        // The bottom layer has no thickness to vary: thk holds two entries for three layers, and
        // its derivative must come back as exactly 0.
        if (k < 2) {
            auto hu = thk, hd = thk;
            hu[k] *= std::exp(eps);
            hd[k] *= std::exp(-eps);
            const zdouble fh = (coefficient(sig, hu) - coefficient(sig, hd)) / (2 * eps);
            EXPECT_NEAR(std::abs(dh[k] - fh), 0.0, 1e-7 * (std::abs(fh) + 1e-6)) << k;
        }
    }
    EXPECT_EQ(dh[2], zdouble(0.0));
    // One layer: F = r0 and sigma dF/dsigma = -(1 - r0^2) (sigma du/dsigma)/(2 u).
    std::vector<zdouble> one = {g2[0]};
    zdouble f1;
    std::vector<zdouble> s1(1), h1(1);
    vmd_layers::hzkernel_partials(lambda, 1, one, {}, f1, s1, h1);
    const zdouble u = std::sqrt(lambda * lambda + one[0]);
    const zdouble r0 = (lambda - u) / (lambda + u);
    EXPECT_NEAR(std::abs(f1 - r0), 0.0, 1e-15);
    // Since 1 - r0^2 = 4 lambda u/(lambda + u)^2, dr0/du is -(1 - r0^2)/(2u), and sigma du/dsigma
    // is g2/(2u). The expected derivative is negative, so adding the product should leave zero.
    EXPECT_NEAR(std::abs(s1[0] + (1.0 - r0 * r0) * (one[0] / 2.0 / u) / (2.0 * u)), 0.0, 1e-15);
}

TEST(VmdLayers, EqualLayersAreOneHalfSpace) {
    const auto one = earth({100.0f}, {});
    const auto two = earth({100.0f, 100.0f}, {15.0f});
    const float omega = 5.0e3f;
    const auto g1 = zg2(one, omega), g2 = zg2(two, omega);
    for (float lambda : {0.001f, 0.01f, 0.1f, 1.0f}) {
        zfloat r1, z1, r2, z2;
        // Both heights lie in the air, 0.05 being the edge of the surface band tested below. The
        // two models must agree exactly here, not just to rounding.
        for (float z : {0.05f, 0.5f}) {
            vmd_layers::vmdkernel(lambda, z, one, g1, r1, z1);
            vmd_layers::vmdkernel(lambda, z, two, g2, r2, z2);
            EXPECT_EQ(z1, z2) << z;
        }
        // In the two-layer model -0.05 and -5 lie in the first layer and -30 in the second, below
        // the interface at -15, so the field is also carried across an interface that should have
        // no effect.
        for (float z : {-0.05f, -5.0f, -30.0f}) {
            vmd_layers::vmdkernel(lambda, z, one, g1, r1, z1);
            vmd_layers::vmdkernel(lambda, z, two, g2, r2, z2);
            EXPECT_NEAR(std::abs(z1 - z2), 0.0f, 1e-5f * std::abs(z1)) << z;
            EXPECT_NEAR(std::abs(r1 - r2), 0.0f, 1e-5f * std::abs(r1)) << z;
        }
        // In the surface band the kernels are the departure from the top layer's half-space.
        for (float z : {0.0f, 0.049f, -0.049f}) {
            vmd_layers::vmdkernel(lambda, z, two, g2, r2, z2);
            EXPECT_EQ(z2, zfloat(0.0f)) << z;
        }
    }
    // And the layered band kernel plus the half-space one is the air kernel at z = 0.
    const auto lay = earth({100.0f, 5.0f}, {15.0f});
    const auto gl = zg2(lay, omega);
    const float lambda = 0.02f;
    zfloat kr, kband, kair;
    vmd_layers::vmdkernel(lambda, 0.0f, lay, gl, kr, kband);
    // The imaginary part of gl[0] is omega mu0 sigma of the top layer, so u1 belongs to a
    // half-space of that layer alone.
    const zfloat u1 = std::sqrt(zfloat(lambda * lambda, gl[0].imag()));
    const zfloat half = lambda * lambda * (1.0f + (lambda - u1) / (lambda + u1));
    vmd_layers::vmdkernel(lambda, 0.05f, lay, gl, kr, kair);
    // kair is taken at z = 0.05 and carries e^(-lambda z); the factor e^0.001 brings it down to z
    // = 0, where the other two terms are.
    EXPECT_NEAR(std::abs(kband + half - kair * std::exp(lambda * 0.05f)), 0.0f, 1e-5f * std::abs(kair));
    // Keeps the sum above from passing with an empty band term: the 5 ohm-m layer must make a
    // departure.
    EXPECT_NE(kband, zfloat(0.0f));
}

TEST(VmdLayers, HalfSpaceDipoleSwitchedOff) {
    const auto e = earth({100.0f}, {});
    const int nr = 25, nt = 16;
    std::vector<float> fra(nr), fta(nt), fr(nr * nt), fz(nr * nt);
    // The height 0.06 is just outside the surface band, so the tables hold the full response, and
    // it is small enough beside r >= 10 for the surface closed form to serve. Tables run fastest
    // over distance: entry j + nr * k is distance j at time k.
    vmd_layers::tdvmdlayers(0.06f, 10.0f, 1e-5f, nr, nt, fra, fta, fr, fz, e);
    EXPECT_NEAR(fta[0], 1e-5f * 0.975153f, 1e-11f);
    EXPECT_EQ(fra[0], 10.0f);
    const double sigma = 0.01;
    auto closed = [&](double r, double t) {
        const double x = std::sqrt(MU0 * sigma / (4 * t)) * r;
        return -(9 * std::erf(x) - (2 * x / std::sqrt(PI)) * (9 + 6 * x * x + 4 * x * x * x * x) * std::exp(-x * x)) /
               (2 * PI * sigma * std::pow(r, 5));
    };
    EXPECT_NEAR(fz[0], 5.111e-8, 0.011 * 5.111e-8);
    EXPECT_NEAR(fz[12 + nr * 8], 8.841e-10, 0.011 * 8.841e-10);
    for (int j = 0; j < nr; ++j) {
        double peak = 0;
        for (int k = 0; k < nt; ++k) peak = std::max(peak, std::fabs(double(fz[static_cast<size_t>(j + nr * k)])));
        for (int k = 0; k < nt; ++k) {
            const double v = fz[static_cast<size_t>(j + nr * k)];
            // The response changes sign with time, and a relative error is meaningless near zero,
            // so values within 1 per cent of this distance's peak are left out.
            if (std::fabs(v) <= 0.01 * peak) continue;
            const double want = closed(fra[static_cast<size_t>(j)], fta[static_cast<size_t>(k)]);
            EXPECT_NEAR(v, want, 0.011 * std::fabs(want)) << fra[static_cast<size_t>(j)] << " " << fta[static_cast<size_t>(k)];
        }
    }
    // A uniform earth seen from the surface band: zero tables on the step-1 grids.
    vmd_layers::tdvmdlayers(0.049f, 10.0f, 1e-5f, nr, nt, fra, fta, fr, fz, e);
    EXPECT_EQ(fta[0], 1e-5f);
    EXPECT_FLOAT_EQ(fra[1], 10.0f * 1.105171f);
    for (float v : fz) EXPECT_EQ(v, 0.0f);
}

TEST(VmdLayers, FrequencyAndWavenumberGrids) {
    // From e^-10 before the last table time to e^10 beyond the first: 100
    // steps of 0.2 besides the table's own, so NT + 100 frequencies (35 at
    // least, 256 at most), whatever the ramp.
    struct fcase {
        float t1;
        int32_t NT, NF;
    };
    // NT + 100 gives 160, 105 and 101 for the first three; the last would be 300 and is held at
    // 256.
    for (const fcase& c : {fcase{1e-5f, 60, 160}, fcase{1e-3f, 5, 105}, fcase{1e-5f, 1, 101}, fcase{1e-7f, 200, 256}})
        EXPECT_EQ(vmd_layers::frequencies(c.t1, c.NT).NF, c.NF) << c.t1 << " " << c.NT;
    const auto g = vmd_layers::frequencies(1e-5f, 60);
    // The last table time is 1e-5 e^(0.2 * 59) = 1.3325 s, and e^-10 over it is 3.407e-5; wmax is
    // e^10 / 1e-5.
    EXPECT_NEAR(g.wmin, 3.40706e-5f, 1e-10f);
    EXPECT_NEAR(g.wmax, 2.2026465e9f, 1e3f);
    struct kcase {
        float z, r1;
        int32_t NR, NK;
        float krmax;
    };
    // At heights 0.5 and 30 the upper limit is 20/z, while 0 and 0.005 share 800. For the first
    // case ln(40 / 2.5175e-9) / 0.2 is 117.4, against NK = 117; the fourth would need about 304
    // and is held at 256. An NK of 0 here means the count is not checked.
    for (const kcase& c : {kcase{0.5f, 1.0f, 60, 117, 40.0f}, kcase{0.0f, 1.0f, 60, 132, 800.0f},
                           kcase{0.005f, 1.0f, 60, 132, 800.0f}, kcase{30.0f, 10.0f, 256, 256, 0.6666667f},
                           kcase{0.0f, 5000.0f, 30, 0, 240.52f}}) {
        const auto k = vmd_layers::wavenumbers(c.z, c.r1, c.NR);
        if (c.NK > 0) {
            EXPECT_EQ(k.NK, c.NK) << c.z;
        }
        EXPECT_NEAR(k.FKRMAX, c.krmax, 0.01f) << c.z;
    }
    // The lower limit is e^-8 over the last distance: 60 distances in steps of 0.2 from 1 end at
    // e^11.8, giving e^-19.8. With one distance the last is r1 itself.
    EXPECT_NEAR(vmd_layers::wavenumbers(0.5f, 1.0f, 60).kmin, 2.5175e-9f, 0.001e-9f);
    EXPECT_NEAR(vmd_layers::wavenumbers(0.0f, 2.0f, 1).kmin, std::exp(-8.0f) / 2.0f, 1e-9f);
}

}  // namespace
