/*
 * Computes the fields of a vertical dipole over a layered earth, first in frequency and then in
 * time. For each frequency the layer recursion gives kernels on a logarithmic wavenumber grid, and
 * Hankel filters turn these into fields at a row of distances; sine transforms of the imaginary
 * parts then give the time tables. Height z is positive in the air, and within 5 cm of the surface
 * the results are the difference from a half-space of layer 1, so that part has to be added
 * separately. Two further functions compute the surface reflection in 8-byte reals, one of them
 * with its derivatives for each layer.
 */
#include "common/physical_constants.h"
#include "modelling/vmd_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "modelling/fht_math.h"
#include "modelling/fht_sin.h"
#include "modelling/side_by_side.h"
#include "modelling/zops.h"
#include "tem_physics/fht_math.h"

namespace vmd_layers {

namespace {

using modelling::zops::div;
using modelling::zops::inv;
using modelling::zops::mul;

constexpr float MU0 = physical_constants::FMU0;
// Exponents beyond this count as complete decay: e^-70 is about 4e-31, still a normal 4-byte real,
// so an exponential that is kept can be divided by.
constexpr float EXP_LIMIT = 70.0f;
constexpr float GRID_RATIO = 1.2214028f;  // e^0.2
constexpr float TAPER_CORNER = 100.0f;    // 1/m
// The value is -sqrt(2/pi) times 1e-7. It must multiply both the spectra and their end slopes, or
// the two would disagree in scale.
constexpr float SQRT2PI_1E7 = -7.978846e-8f;

// The strict bound matches the branches of vmdkernel, where z = 0.05 already counts as air and z =
// -0.05 as earth.
bool in_surface_band(float z) { return std::fabs(z) < 0.05f; }  // false for NaN

}  // namespace

// The lowest wavenumber times any distance on the grid is at most e^-8, and samples follow in
// steps of e^0.2. For r1 = 10, NR = 21 and z = 0, kmin is e^-12/10 = 6.1e-7 and the top is 800, so
// ln(800/6.1e-7)/0.2 gives about 105 samples.
wavenumber_grid wavenumbers(float z, float r1, int32_t NR) {
    wavenumber_grid g;
    g.kmin = std::exp(-8.0f - 0.2f * static_cast<float>(NR - 1)) / r1;
    const float az = std::fabs(z);
    // At 800 1/m the Gaussian taper has fallen to e^-64, so nothing is gained above it. The other
    // bound keeps k r1 at or below e^14.
    g.FKRMAX = std::min(8.0f * TAPER_CORNER, 1202604.25f / r1);
    // Away from the surface the kernel decays like e^(-k|z|), which is down to e^-20 at this
    // wavenumber.
    if (az > 0.01f) g.FKRMAX = std::min(g.FKRMAX, 20.0f / az);
    const int32_t nk = modelling::fht_math::nint_checked(std::log(g.FKRMAX / g.kmin) / 0.2f, 256);
    // The upper limit fits the arrays of 257 in fdvmdlayers, which are filled from index 1.
    g.NK = std::max(std::min(nk, 256), 4);
    return g;
}

// The grid reaches from e^-10 over the last time to e^10 over the first. NT = 31 spans e^26, which
// is 130 steps of 0.2 and so 131 frequencies. Beyond NT = 156 the cap of 256 holds and the highest
// frequency falls short of wmax.
frequency_grid frequencies(float t1, int32_t NT) {
    frequency_grid g;
    const float tmax = t1 * std::exp(0.2f * static_cast<float>(NT - 1));
    g.wmin = 4.539993e-5f / tmax;
    g.wmax = 22026.465f / t1;
    const int32_t n = modelling::fht_math::nint_checked(std::log(g.wmax / g.wmin) / 0.2f, 255) + 1;
    g.NF = std::min(n, 256) <= 35 ? 35 : std::min(n, 256);
    return g;
}

// Works from the bottom layer up: zg[k] is the ratio of upgoing to downgoing field at the top of
// layer k, and zt[k] carries the downgoing field from there to the top of layer k + 1. Index 0
// stands for the air. ZG2 must hold one entry per layer.
void vmdkernel(float lambda, float z, const layer_model& earth, std::span<const zfloat> ZG2, zfloat& KR,
               zfloat& KZ) {
    const int32_t nl = earth.NL;
    std::array<zfloat, MXLAYER + 1> zu, zn, zg, zt;  // index k = layer k
    const float lam2 = lambda * lambda;
    const size_t nb = static_cast<size_t>(nl);
    zu[nb] = modelling::zops::sqrt(zfloat(lam2 + ZG2[nb - 1].real(), ZG2[nb - 1].imag()));
    zn[nb] = zu[nb] / earth.FMUR[nb - 1];
    // Nothing comes back up from the lowest layer, which has no bottom; this starts the recursion.
    zg[nb] = 0.0f;
    zt[nb] = 0.0f;
    for (int32_t k = nl - 1; k >= 1; --k) {
        const size_t i = static_cast<size_t>(k);
        zu[i] = modelling::zops::sqrt(zfloat(lam2 + ZG2[i - 1].real(), ZG2[i - 1].imag()));
        zn[i] = zu[i] / earth.FMUR[i - 1];
        const zfloat x = earth.FTHK[i - 1] * zu[i];
        // A layer this thick hides everything beneath it, so it acts as bottomless. The negated
        // test also sends a NaN real part here.
        if (!(x.real() <= EXP_LIMIT) || std::isnan(x.imag())) {
            zt[i] = 0.0f;
            zg[i] = 0.0f;
            continue;
        }
        const zfloat e = modelling::zops::exp(-x);
        const zfloat sum = zn[i] + zn[i + 1];
        const zfloat r = div(zn[i] - zn[i + 1], sum);
        const zfloat q = div(e, 1.0f + mul(r, zg[i + 1]));
        zt[i] = mul(q, div(2.0f * zn[i], sum));
        // The factor e enters twice, once here and once inside q, for the way down and back up
        // through the layer.
        zg[i] = mul(mul(e, q), r + zg[i + 1]);
    }
    const zfloat u1 = zu[1];
    const zfloat lpu = lambda + u1;
    const zfloat r0 = div(lambda - u1, lpu);
    const zfloat d0 = 1.0f + mul(r0, zg[1]);
    const zfloat invd0 = inv(d0);
    zt[0] = mul(div(zfloat(2.0f * lambda), lpu), invd0);
    zg[0] = mul(r0 + zg[1], invd0);

    // A NaN height is taken here as well, and the negated test on lz then turns it into zero
    // fields.
    if (z >= 0.05f || std::isnan(z)) {
        const float lz = lambda * z;
        if (!(lz <= EXP_LIMIT)) {
            KR = KZ = 0.0f;
            return;
        }
        KR = KZ = (std::exp(-lz) * lam2) * (1.0f + zg[0]);
        return;
    }
    if (z <= -0.05f) {
        zfloat a = zt[0];
        // Here a holds the downgoing amplitude at the top of layer j. FZLYR must descend, with
        // FZLYR[0] the top of layer 1: for boundaries 0 and -10 and z = -12, layer 1 is passed and
        // a is multiplied by zt[1].
        for (int32_t j = 1; j <= nl - 1; ++j) {
            const size_t i = static_cast<size_t>(j);
            if (earth.FZLYR[i] <= z) {
                const float d = z - earth.FZLYR[i - 1];
                const zfloat x = d * zu[i];
                // Returning here also keeps the division by e below away from a vanishing divisor.
                if (x.real() < -EXP_LIMIT) {
                    KR = KZ = 0.0f;
                    return;
                }
                const zfloat e = modelling::zops::exp(x);
                const zfloat dn = mul(e, a);
                // Dividing by e lets the upgoing field grow with depth, but zg[i] already holds
                // the decay over twice the layer thickness, so the product stays bounded inside
                // the layer.
                const zfloat up = div(mul(zg[i], a), e);
                KR = mul(-lambda * zu[i], dn - up);
                KZ = lam2 * (dn + up);
                return;
            }
            a = mul(a, zt[i]);
        }
        const float d = z - earth.FZLYR[nb - 1];
        const zfloat x = d * zu[nb];
        if (x.real() < -EXP_LIMIT) {
            KR = KZ = 0.0f;
            return;
        }
        const zfloat dn = mul(modelling::zops::exp(x), a);
        KR = mul(-lambda * zu[nb], dn);
        KZ = lam2 * dn;
        return;
    }
    // Surface band: the layered earth less the half-space of layer 1 at z = 0,
    // lambda^2 (1 + r_TE) - lambda^2 (1 + r0) = lambda^2 Gamma_1 (1 - r0^2)/D0.
    KR = KZ = lam2 * mul(mul(zg[1], 1.0f - mul(r0, r0)), invd0);
}

namespace {

// The fields of fdvmdlayers from the kernels on half the grid's step, by
// the 8-byte Hankel filters of that step (real and imaginary parts apart),
// rounded to the 4-byte outputs. The samples start at the grid's first
// wavenumber, so the outputs fall on its distances r1 e^(0.1 j).
void fine_fields(float z, float kmin, int32_t nk, float r1, int32_t NR, std::span<float> FRA,
                 std::span<zfloat> ZHRVMD, std::span<zfloat> ZHZVMD, const layer_model& earth,
                 std::span<const zfloat> g2) {
    // The nk coarse samples and the nk - 1 between them are stored from index 1: odd places hold
    // the coarse grid, even places the points a factor e^0.1 above.
    const int32_t n = 2 * nk - 1;
    std::vector<double> kr_re(n + 1, 0.0), kr_im(n + 1, 0.0), kz_re(n + 1, 0.0), kz_im(n + 1, 0.0);
    constexpr float half = 1.105171f;  // e^0.1
    auto sample = [&](int32_t m, float lambda) {
        zfloat a, b;
        vmdkernel(lambda, z, earth, g2, a, b);
        const float s = lambda / TAPER_CORNER;
        const float g = std::exp(-(s * s));
        a *= g;
        b *= g;
        kr_re[m] = a.real(), kr_im[m] = a.imag(), kz_re[m] = b.real(), kz_im[m] = b.imag();
    };
    float lambda = kmin;
    for (int32_t i = 1; i <= nk; ++i) {
        sample(2 * i - 1, lambda);
        if (i < nk) sample(2 * i, lambda * half);
        lambda = lambda * GRID_RATIO;
    }
    // the filters' outputs on the distances r1 e^(0.1 j) and, by their
    // half-step twins, halfway between
    const size_t nr = static_cast<size_t>(NR);
    std::vector<double> ra(nr), f(nr), g(nr), rh(nr), fh(nr), gh(nr);
    const int32_t nh = NR - 1;
    auto both = [&](int32_t order, const std::vector<double>& re, const std::vector<double>& im,
                    std::span<zfloat> out) {
        tem_physics::fht_math::jn_fht_r8_fine(order, kmin, n, re, r1, NR, ra, f);
        tem_physics::fht_math::jn_fht_r8_fine(order, kmin, n, im, r1, NR, ra, g);
        tem_physics::fht_math::jn_fht_r8_fine_half(order, kmin, n, re, r1, nh, rh, fh);
        tem_physics::fht_math::jn_fht_r8_fine_half(order, kmin, n, im, r1, nh, rh, gh);
        // Whole steps go to even places and half steps to odd ones, so NR = 3 fills five entries
        // and the output spans need 2 NR - 1.
        for (size_t j = 0; j < nr; ++j) {
            out[2 * j] = zfloat(static_cast<float>(f[j]), static_cast<float>(g[j]));
            if (j + 1 < nr) out[2 * j + 1] = zfloat(static_cast<float>(fh[j]), static_cast<float>(gh[j]));
        }
    };
    both(1, kr_re, kr_im, ZHRVMD);
    both(0, kz_re, kz_im, ZHZVMD);
    for (size_t j = 0; j < nr; ++j) {
        FRA[2 * j] = static_cast<float>(ra[j]);
        if (j + 1 < nr) FRA[2 * j + 1] = static_cast<float>(rh[j]);
    }
}

}  // namespace

// With fine set, the output spans must hold 2 NR - 1 entries instead of NR.
void fdvmdlayers(float omega, float z, float r1, int32_t NR, std::span<float> FRA, std::span<zfloat> ZHRVMD,
                 std::span<zfloat> ZHZVMD, const layer_model& earth, bool fine) {
    const size_t nr = static_cast<size_t>(fine ? 2 * NR - 1 : NR);
    // A single layer equals the half-space that is subtracted in this band, so the fields are
    // exactly zero. FRA is not written on this path.
    if (earth.NL <= 1 && in_surface_band(z)) {
        std::fill_n(ZHRVMD.begin(), nr, zfloat(0.0f));
        std::fill_n(ZHZVMD.begin(), nr, zfloat(0.0f));
        return;
    }
    std::array<zfloat, MXLAYER> zg2;
    for (size_t k = 0; k < static_cast<size_t>(earth.NL); ++k) zg2[k] = zfloat(0.0f, omega * MU0 * earth.FSIG[k]);
    const std::span<const zfloat> g2(zg2.data(), static_cast<size_t>(earth.NL));

    const wavenumber_grid grid = wavenumbers(z, r1, NR);
    const float kmin = grid.kmin;
    const int32_t nk = grid.NK;
    if (fine) {
        fine_fields(z, kmin, nk, r1, NR, FRA, ZHRVMD, ZHZVMD, earth, g2);
        return;
    }

    std::array<float, 257> fkra{};
    std::array<zfloat, 257> kr{}, kz{};
    std::array<zfloat, 2> rbc{}, zbc{};
    // The slope for the lower end of the filter comes from kernels at kmin/3, 2 kmin/3 and kmin.
    // The sum starts at m = 1 because the kernels vanish at zero wavenumber.
    const float h = kmin / 3.0f;
    for (int32_t m = 1; m <= 3; ++m) {
        zfloat a, b;
        vmdkernel(static_cast<float>(m) * h, z, earth, g2, a, b);
        const float c = FWGTDFDX4[static_cast<size_t>(m)] / h;
        rbc[0] += c * a;
        zbc[0] += c * b;
    }
    float lambda = kmin;
    for (int32_t m = 1; m <= nk; ++m) {
        const size_t i = static_cast<size_t>(m);
        fkra[i] = lambda;
        vmdkernel(lambda, z, earth, g2, kr[i], kz[i]);
        // The taper is e^-1 at 100 1/m and almost one at small wavenumbers, so the slopes above
        // are used without it.
        const float s = lambda / TAPER_CORNER;
        const float g = std::exp(-(s * s));
        kr[i] *= g;
        kz[i] *= g;
        lambda = lambda * GRID_RATIO;
    }
    const size_t n = static_cast<size_t>(nk + 1);
    int32_t ierr = 0;
    // The radial field takes the order 1 transform and the vertical field order 0, each with its
    // own end slope.
    modelling::fht_math::fht_filter_z4(1, nk, std::span<const float>(fkra.data(), n),
                                       std::span<const zfloat>(kr.data(), n), rbc, 0, r1, NR, FRA, ZHRVMD, ierr);
    modelling::fht_math::fht_filter_z4(0, nk, std::span<const float>(fkra.data(), n),
                                       std::span<const zfloat>(kz.data(), n), zbc, 0, r1, NR, FRA, ZHZVMD, ierr);
}

// The result tables run fastest over distance, at j + nr k, while the spectra inside run fastest
// over frequency. The tables in half, if given, have 2 NT - 1 times and need nr (2 NT - 1) entries
// each.
void tdvmdlayers(float z, float r1, float t1, int32_t NR, int32_t NT, std::span<float> FRA,
                 std::span<float> FTA, std::span<float> FFVMDR, std::span<float> FFVMDZ, const layer_model& earth,
                 bool fine, const half_step_tables* half) {
    const size_t nr = static_cast<size_t>(fine ? 2 * NR - 1 : NR), nt = static_cast<size_t>(NT);
    const size_t nth = 2 * nt - 1;
    // The distances and times are still filled in here, since the transforms that would otherwise
    // write them are skipped.
    if (earth.NL <= 1 && in_surface_band(z)) {
        FRA[0] = r1;
        for (size_t i = 1; i < nr; ++i) FRA[i] = FRA[i - 1] * (fine ? 1.0512711f : 1.105171f);
        FTA[0] = t1;
        for (size_t k = 1; k < nt; ++k) FTA[k] = FTA[k - 1] * GRID_RATIO;
        std::fill_n(FFVMDR.begin(), nr * nt, 0.0f);
        std::fill_n(FFVMDZ.begin(), nr * nt, 0.0f);
        if (half != nullptr) {
            half->FTA[0] = t1;
            // Two steps of e^0.1 make one of e^0.2, so the even entries fall on the times of FTA.
            for (size_t k = 1; k < nth; ++k) half->FTA[k] = half->FTA[k - 1] * 1.105171f;
            std::fill_n(half->FFVMDR.begin(), nr * nth, 0.0f);
            std::fill_n(half->FFVMDZ.begin(), nr * nth, 0.0f);
        }
        return;
    }
    const frequency_grid grid = frequencies(t1, NT);
    const float wmin = grid.wmin;
    const int32_t nf = grid.NF;
    const size_t nfs = static_cast<size_t>(nf) + 1;

    std::vector<float> fwa(nfs, 0.0f);
    fwa[1] = wmin;
    for (size_t i = 2; i < nfs; ++i) fwa[i] = fwa[i - 1] * GRID_RATIO;
    // Spectra per distance, frequency index fastest (row 0 = 0).
    std::vector<float> hr(nfs * nr, 0.0f), hz(nfs * nr, 0.0f);
    std::vector<std::array<float, 2>> rbc(nr, {0.0f, 0.0f}), zbc(nr, {0.0f, 0.0f});
    std::vector<zfloat> zhr(nr), zhz(nr);

    // As with the wavenumbers, the end slope uses three points up to wmin, and the imaginary part
    // is zero at zero frequency. These calls also fill the caller's FRA, which the parallel loop
    // below leaves alone.
    const float h = wmin / 3.0f;
    for (int32_t m = 1; m <= 3; ++m) {
        fdvmdlayers(static_cast<float>(m) * h, z, r1, NR, FRA, zhr, zhz, earth, fine);
        const float c = (FWGTDFDX4[static_cast<size_t>(m)] / h) * SQRT2PI_1E7;
        for (size_t j = 0; j < nr; ++j) {
            rbc[j][0] += c * zhr[j].imag();
            zbc[j][0] += c * zhz[j].imag();
        }
    }
    // The frequencies are independent: each is computed whole by one thread
    // into its own row of the spectra, so the tables do not depend on the
    // number of threads.
    modelling::side_by_side(nfs - 1, 16, [&](size_t n) {
        // Places are counted from 1 to match fwa. The buffers below belong to this one frequency;
        // sharing them between threads would mix up the results.
        const size_t i = n + 1;
        std::vector<float> fra(nr);
        std::vector<zfloat> r(nr), v(nr);
        const float w = fwa[i];
        fdvmdlayers(w, z, r1, NR, fra, r, v, earth, fine);
        for (size_t j = 0; j < nr; ++j) {
            hr[i + nfs * j] = SQRT2PI_1E7 * r[j].imag();
            hz[i + nfs * j] = SQRT2PI_1E7 * v[j].imag();
        }
    });
    std::vector<float> work(nt);
    int32_t ierr = 0;
    for (size_t j = 0; j < nr; ++j) {
        modelling::fht_sin::sin_fhtr4(nf, fwa, std::span<const float>(hr).subspan(nfs * j, nfs), rbc[j], 0, t1, NT,
                                      FTA, work, ierr);
        // The values must be copied out before the next transform reuses work.
        for (size_t k = 0; k < nt; ++k) FFVMDR[j + nr * k] = work[k];
        modelling::fht_sin::sin_fhtr4(nf, fwa, std::span<const float>(hz).subspan(nfs * j, nfs), zbc[j], 0, t1, NT,
                                      FTA, work, ierr);
        for (size_t k = 0; k < nt; ++k) FFVMDZ[j + nr * k] = work[k];
    }
    if (half == nullptr) return;
    // The denser time grid needs a longer buffer than the NT entries used so far. The spectra and
    // slopes are reused, so no kernel is computed again.
    work.resize(nth);
    const int32_t nh = static_cast<int32_t>(nth);
    for (size_t j = 0; j < nr; ++j) {
        modelling::fht_math::fht_filter_r4(2, nf, fwa, std::span<const float>(hr).subspan(nfs * j, nfs), rbc[j], 0,
                                           t1, nh, half->FTA, work, ierr);
        for (size_t k = 0; k < nth; ++k) half->FFVMDR[j + nr * k] = work[k];
        modelling::fht_math::fht_filter_r4(2, nf, fwa, std::span<const float>(hz).subspan(nfs * j, nfs), zbc[j], 0,
                                           t1, nh, half->FTA, work, ierr);
        for (size_t k = 0; k < nth; ++k) half->FFVMDZ[j + nr * k] = work[k];
    }
}

// Gives the reflection of the surface by the same upward recursion as zg in vmdkernel, without
// permeabilities. With one layer the loop is skipped and F is (lambda - u)/(lambda + u).
void zhzkernel(zdouble& F, double lambda, int32_t NL, std::span<const zdouble> ZG2, std::span<const double> DTHK) {
    using modelling::zops::div;
    using modelling::zops::mul;
    const double lam2 = lambda * lambda;
    zdouble u = std::sqrt(lam2 + ZG2[static_cast<size_t>(NL - 1)]);
    zdouble g = 0.0;
    for (int32_t i = NL - 1; i >= 1; --i) {
        const zdouble unext = u;
        u = std::sqrt(lam2 + ZG2[static_cast<size_t>(i - 1)]);
        const zdouble x = 2.0 * DTHK[static_cast<size_t>(i - 1)] * u;
        // e^-36 is about 2e-16, the relative precision of 8-byte reals, so the echo from below
        // such a layer would not change the sum with r0.
        if (x.real() <= 36.0) {
            const zdouble r = div(u - unext, u + unext);
            g = mul(std::exp(-x), div(r + g, 1.0 + mul(r, g)));
        } else {
            g = 0.0;
        }
    }
    const zdouble r0 = div(lambda - u, lambda + u);
    F = div(r0 + g, 1.0 + mul(r0, g));
}

// The derivatives are with respect to the logarithms of conductivity and thickness. The upward
// pass stores zdg[k], the derivative of zg[k] by zg[k + 1], and the downward pass multiplies these
// into p, the derivative of F by zg[k].
void hzkernel_partials(double lambda, int32_t NL, std::span<const zdouble> ZG2, std::span<const double> DTHK,
                       zdouble& F, std::span<zdouble> ZDFDS, std::span<zdouble> ZDFDH) {
    const size_t nl = static_cast<size_t>(NL);
    std::vector<zdouble> zu(nl + 1), zduds(nl + 1), z2uh(nl + 1), zr(nl + 1), zg(nl + 1), zdg(nl + 1);
    const double lam2 = lambda * lambda;
    zu[nl] = std::sqrt(lam2 + ZG2[nl - 1]);
    // As u^2 = lambda^2 + g2 with g2 proportional to conductivity, g2/(2u) is the derivative of u
    // by the logarithm of conductivity.
    zduds[nl] = (ZG2[nl - 1] / 2.0) / zu[nl];
    zg[nl] = 0.0;
    zdg[nl] = 0.0;
    for (size_t k = nl - 1; k >= 1; --k) {
        zu[k] = std::sqrt(lam2 + ZG2[k - 1]);
        zduds[k] = (ZG2[k - 1] / 2.0) / zu[k];
        z2uh[k] = 2.0 * DTHK[k - 1] * zu[k];
        if (z2uh[k].real() <= 72.0) {
            const zdouble e = std::exp(-z2uh[k]);
            zr[k] = (zu[k] - zu[k + 1]) / (zu[k] + zu[k + 1]);
            const zdouble d = 1.0 + zr[k] * zg[k + 1];
            zg[k] = e * (zr[k] + zg[k + 1]) / d;
            zdg[k] = e * (1.0 - zr[k] * zr[k]) / (d * d);
        } else {
            zg[k] = 0.0;
            // A zero here makes p zero further down, so the layers beneath get zero derivatives.
            zdg[k] = 0.0;
        }
    }
    zr[0] = (lambda - zu[1]) / (lambda + zu[1]);
    const zdouble d = 1.0 + zr[0] * zg[1];
    zg[0] = (zr[0] + zg[1]) / d;
    zdg[0] = (1.0 - zr[0] * zr[0]) / (d * d);
    F = zg[0];
    zdouble p = zdg[0];
    for (size_t k = 1; k < nl; ++k) {
        // Changing u in layer k acts in three ways: through the contrast with the layer above,
        // through the contrast with the layer below, and through the decay across the layer, which
        // is the last term.
        const zdouble q = ((zg[k] * zg[k] - 1.0) + zdg[k] * (1.0 - zg[k + 1] * zg[k + 1])) / (2.0 * zu[k]) -
                          2.0 * DTHK[k - 1] * zg[k];
        ZDFDS[k - 1] = q * p * zduds[k];
        ZDFDH[k - 1] = -z2uh[k] * zg[k] * p;
        // This must follow the two results above, which need p for layer k and not for k + 1.
        p = p * zdg[k];
    }
    // The lowest layer has just its upper contrast and no thickness, so one term remains and the
    // thickness derivative is zero.
    ZDFDS[nl - 1] = ((zg[nl] * zg[nl] - 1.0) / (2.0 * zu[nl])) * p * zduds[nl];
    ZDFDH[nl - 1] = 0.0;
}

}  // namespace vmd_layers
