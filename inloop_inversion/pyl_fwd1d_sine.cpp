// The in-loop response by a second route: reflection-coefficient kernel,
// fixed-filter Hankel transform (closed-form half-space far outside the
// layering's band) and fixed-filter sine transform; and the diagnostics that
// compare the two routes' kernels.
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/stop_program.h"
#include "inloop_inversion/fht_filter.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_fwd1d_tables.h"
#include "inloop_inversion/run_state.h"

namespace inloop_inversion::pyl_fwd1d {

namespace {

// Stores k2_j = +i omega mu0 sigma_j, the sign zhed_1d_hz_kr adds to lambda^2. The forward model's
// recursion takes the opposite sign from the same zK2 array, so whoever switches routes must fill
// it again.
void set_k2(run_state& run, float omega) {
    const auto& st = run.pyl_data;
    for (int32_t j = 0; j < st.NLayer; ++j)
        run.pyl_fwd1d.zK2[static_cast<std::size_t>(j)] = zfloat(0.0f, omega * kMu0 * st.fSig[static_cast<std::size_t>(j)]);
}

// The fixed-filter transforms take plain functions of the abscissa: while
// one of them works for a run, its kernels find the run here (set for the
// call, and back to what it was after it).
run_state* filter_run = nullptr;
// Nests: fcinl_1d_tem holds one around the sine transform, whose kernel opens another for each
// Hankel transform. Restoring the previous pointer instead of null keeps the outer transform's run
// in place.
class for_filter {
public:
    explicit for_filter(run_state& run) : prev_(filter_run) { filter_run = &run; }
    ~for_filter() { filter_run = prev_; }
    for_filter(const for_filter&) = delete;
    for_filter& operator=(const for_filter&) = delete;

private:
    run_state* prev_;
};
zfloat kr_kernel(float lambda) { return zhed_1d_hz_kr_fn(*filter_run, lambda); }
float hz_w_kernel(float omega) { return fhed_1d_hz_w(*filter_run, omega); }

// The rows of one kernel comparison, written as a whole file.
struct csv_rows {
    std::string text;
    // The difference is taken relative to the mean modulus, so neither route counts as the
    // reference: 1 against 1.1 gives 0.2/2.1 = 0.095. Values of opposite sign give 2 at most.
    void add(float sample, zfloat h1, zfloat h2) {
        const float rel = 2.0f * std::abs(h1 - h2) / (std::abs(h1) + std::abs(h2));
        text += fortran_format::write("(8(ES14.6,A))", {sample, ",", h1.real(), ",", h1.imag(), ",", h2.real(), ",",
                                                        h2.imag(), ",", rel, ","})
                    .value_or("");
        text += "\n";
    }
};

// With at least one layer in the model the program ends here, whether or not the file could be
// written, so the diagnostics do not return to their caller.
void finish(const run_state& run, const char* name, const std::string& text) {
    std::string err;
    if (file_rewrite::rewrite_file(name, text, err) != 0) {
        log_file::sError[0] = std::string("Error writing file ") + name;
        log_file::sError[1] = err;
        log_file::logerr(2);
    }
    if (run.pyl_data.NLayer >= 1) stop_program(0);
}

zfloat hankel_route(run_state& run, float omega) {
    set_k2(run, omega);
    zfloat H;
    const for_filter on(run);
    fht_filter::zzconvj01(H, 1, 1, kr_kernel, run.pyl_fwd1d.fRadius);
    return H;
}

}  // namespace

// Works upward from the basement, where nothing comes back (R = 0). After the pass for layer j, R
// is the reflection from everything below it, carried to that layer's top. With a single layer the
// loop is skipped and only the surface coefficient r0 remains.
void zhed_1d_hz_kr(const run_state& run, zfloat& K, float lambda) {
    const auto& st = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    const int32_t N = st.NLayer;
    const float l2 = lambda * lambda;
    auto u = [&](int32_t j) {
        const zfloat k = ms.zK2[static_cast<std::size_t>(j - 1)];
        return std::sqrt(zfloat(l2 + k.real(), k.imag()));
    };
    zfloat R(0.0f, 0.0f);
    zfloat ub = u(N);
    for (int32_t j = N - 1; j >= 1; --j) {
        const zfloat uj = u(j);
        const zfloat p = 2.0f * st.fThk[static_cast<std::size_t>(j - 1)] * uj;
        // Beyond 70 the round trip through the layer damps by more than e^-70, about 4e-31, so
        // everything deeper is dropped and the exponential is not evaluated.
        if (p.real() <= 70.0f) {
            const zfloat r = (uj - ub) / (uj + ub);
            R = ((R + r) / (1.0f + R * r)) * std::exp(-p);
        } else {
            R = zfloat(0.0f, 0.0f);
        }
        ub = uj;
    }
    // The air's vertical wavenumber is lambda itself, its conductivity being zero; this last
    // interface has no phase factor because the field is taken at the surface.
    const zfloat u1 = u(1);
    const zfloat r0 = (lambda - u1) / (lambda + u1);
    K = lambda * (R + r0) / (1.0f + R * r0);
}

zfloat zhed_1d_hz_kr_fn(run_state& run, float lambda) {
    zfloat K;
    zhed_1d_hz_kr(run, K, lambda);
    return K;
}

// Closed form for a uniform half-space, in s = sqrt(i q) with q = a^2 sigma mu0 omega.
void zcinl_hs_hz_w(zfloat& H, float omega, float sigma, float a) {
    const float q = a * a * sigma * kMu0 * omega;
    const zfloat s2(0.0f, q);
    const zfloat s = std::sqrt(s2);
    const float c = 2.0f / (a * a);
    // For small q the bracket tends to 1/2 and the subtraction cancels nearly all digits, so the
    // expansion in s takes over. Its first term gives H = -i omega mu0 sigma/4, free of a, and q =
    // 0 yields 0 without a division.
    if (q > 0.45f) {
        H = c * ((3.0f - (3.0f + 3.0f * s + s2) * std::exp(-s)) / s2 - 0.5f);
    } else {
        const zfloat series =
            1.0f / 8.0f + s * (-1.0f / 15.0f + s * (1.0f / 48.0f + s * (-1.0f / 210.0f + s * (1.0f / 1152.0f - s / 7560.0f))));
        H = c * (-s2) * series;
    }
}

// Below fWLow the basement's conductivity stands for the whole model, above fWHigh the top
// layer's; the limits themselves still go through the layered transform. The sign makes the result
// positive at low frequency, about omega mu0 sigma/4.
float fhed_1d_hz_w(run_state& run, float omega) {
    const auto& st = run.pyl_data;
    const auto& ms = run.pyl_fwd1d;
    set_k2(run, omega);
    zfloat H;
    if (omega < ms.fWLow) {
        zcinl_hs_hz_w(H, omega, st.fSig[static_cast<std::size_t>(st.NLayer - 1)], ms.fRadius);
    } else if (omega > ms.fWHigh) {
        zcinl_hs_hz_w(H, omega, st.fSig[0], ms.fRadius);
    } else {
        const for_filter on(run);
        fht_filter::zzconvj01(H, 1, 1, kr_kernel, ms.fRadius);
    }
    return -H.imag();
}

// A nonzero first builds both tables in the run; later calls only read them, so c then has no
// effect and T0 and TM should be those of the build. Call with first set again after the model,
// the radius or the band limits change.
float fcinl_1d_tem(run_state& run, int32_t ib, float c, float T0, float TM, float T1, float T2, int32_t first) {
    auto& ms = run.pyl_fwd1d;
    if (first != 0) {
        int32_t n = 0, status = 0;
        {
            const for_filter on(run);
            fht_filter::convsin(hz_w_kernel, T0, TM, n, ms.fTv, ms.fVv, status);
        }
        ms.NTV = n;
        if (status != 0 || n < 2) {
            table_report({"fCINL_1D_TEM.ERROR", "CSpline_Set returned iError = " + std::to_string(status != 0 ? status : 1)},
                         true);
        }
        // The scaling has to come before build_b_table, so that the splines and the integrated B
        // table carry c as well.
        for (int32_t j = 0; j < n; ++j) ms.fVv[static_cast<std::size_t>(j)] *= c;
        build_b_table(run, n, ms.fTv.data(), ms.fVv.data(), ms.fBv.data(), ms.sv, "fCINL_1D_TEM");
    }
    const time_table tab = select_table(ms.NTV, ms.fTv.data(), ms.fVv.data(), ms.fBv.data(), ms.sv, ib);
    return evaluate_table(tab, T0, TM, T1, T2, "fCINL_1D_TEM", "Vz");
}

// Compares the two routes after the Hankel transform, as functions of frequency.
void check_fwkernel(run_state& run) {
    const auto& st = run.pyl_data;
    auto& ms = run.pyl_fwd1d;
    csv_rows rows;
    rows.text = "frq,Real(Hz1),Imag(Hz1),Real(Hz2),Imag(Hz2),RelErr,\n";
    float f = 0.01f;
    // The step is e^0.2, so 60 samples run from 0.01 to about 1330 Hz.
    for (int32_t k = 0; k < 60; ++k, f *= 1.2214028f) {
        const float omega = 2.0f * 3.1415927f * f;
        // The route of the forward model: impedance kernel, adaptive filter.
        ms.zIwMu = zfloat(0.0f, -omega * kMu0);
        // Needed on every pass, since hankel_route leaves zK2 with the other sign.
        for (int32_t j = 0; j < st.NLayer; ++j)
            ms.zK2[static_cast<std::size_t>(j)] = st.fSig[static_cast<std::size_t>(j)] * ms.zIwMu;
        zfloat H1;
        int32_t nf = 0;
        zhanks(run, H1, 1, ms.fKrScale, zf3zh, ms.fEps, nf, true);
        H1 = ms.fKrScale * H1;
        // Both kernels take the same wavenumbers sqrt(lambda^2 + i omega mu0
        // sigma), so the two routes compare without conjugation.
        const zfloat H2 = 0.5f * ms.fRadius * hankel_route(run, omega);
        rows.add(f, H1, H2);
    }
    finish(run, "FwKernel.csv", rows.text);
}

void check_cinl_hs_tem(run_state& run) { check_fwkernel(run); }

// Compares the kernels before the Hankel transform, at one omega over 70 wavenumbers from 0.001 to
// about 985.
void check_fkkernel(run_state& run, float omega) {
    const auto& st = run.pyl_data;
    auto& ms = run.pyl_fwd1d;
    csv_rows rows;
    rows.text = "kr,Real(Hz1),Imag(Hz1),Real(Hz2),Imag(Hz2),RelErr\n";
    float lam = 0.001f;
    for (int32_t k = 0; k < 70; ++k, lam *= 1.2214028f) {
        ms.zIwMu = zfloat(0.0f, -omega * kMu0);
        for (int32_t j = 0; j < st.NLayer; ++j)
            ms.zK2[static_cast<std::size_t>(j)] = st.fSig[static_cast<std::size_t>(j)] * ms.zIwMu;
        zfloat Z1, Z0;
        recur(run, lam, Z1, Z0);
        // Z1/(Z1 + Z0) - 1/2 equals half of (Z1 - Z0)/(Z1 + Z0), a reflection coefficient, which
        // is why K is halved below. recur must run before set_k2 replaces zK2.
        const zfloat h1 = lam * (Z1 / (Z1 + Z0) - 0.5f);
        set_k2(run, omega);
        zfloat K;
        zhed_1d_hz_kr(run, K, lam);
        rows.add(lam, h1, 0.5f * K);
    }
    finish(run, "FkKernel.csv", rows.text);
}

// Needs n of at least 1, as x[0] is read unconditionally, and no more than the span holds; n = 1
// returns that value for both.
void minmaxval(int32_t n, std::span<const float> x, float& xmin, float& xmax) {
    xmin = xmax = x[0];
    for (int32_t i = 1; i < n; ++i) {
        xmin = std::min(xmin, x[static_cast<std::size_t>(i)]);
        xmax = std::max(xmax, x[static_cast<std::size_t>(i)]);
    }
}

}  // namespace inloop_inversion::pyl_fwd1d
