// The starting model of a sounding that arrives without one.
#include <algorithm>
#include <array>
#include <cmath>

#include "common/real_util.h"
#include "common/sort_util.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"

namespace engine::tem_dbdt {

namespace {

// r^n by repeated squaring, as an integer power of a 4-byte real.
float ipow(float r, int32_t n) {
    float result = 1.0f;
    float base = r;
    for (int32_t e = n; e > 0; e >>= 1) {
        if (e & 1) result *= base;
        base *= base;
    }
    return result;
}

}  // namespace

float fthkfwd(float r, int32_t nl, float thk1, float zmax) {
    return (1.0f - ipow(r, nl)) / (1.0f - r) - zmax / thk1;
}

float fthkdfdh(float r, int32_t nl) {
    const float fnl = static_cast<float>(nl);
    const float d = 1.0f - r;
    return (1.0f - fnl * ipow(r, nl - 1) + (fnl - 1.0f) * ipow(r, nl)) / (d * d);
}

void make_thk(int32_t mxl, int32_t& nl, float& thk1, float zmax, std::span<float> fzdepth, std::span<float> fthk) {
    if (nl < 2) nl = 2;
    nl = std::min(nl, mxl);
    // The total must be at least twice the first layer for a ratio above 1.
    if (zmax / thk1 < 2.0f) thk1 = 0.5f * zmax;

    // Damped Newton on the growth ratio; every trial ratio stays above 1.01,
    // where both functions are well defined.
    float r = std::pow(zmax / thk1, 1.0f / static_cast<float>(nl + 1));
    float f = fthkfwd(r, nl, thk1, zmax);
    float lambda = 0.1f;
    int32_t nstep = 1;
    for (bool searching = true; searching;) {
        const float d = fthkdfdh(r, nl);
        for (;;) {
            float rt = r - f / (d * (lambda + 1.0f));
            if (!(rt >= 1.01f)) rt = 1.01f;
            const float ft = fthkfwd(rt, nl, thk1, zmax);
            if (std::abs(ft) > std::abs(f)) {
                lambda *= 10.0f;
                if (lambda > 10.0f) {
                    searching = false;
                    break;
                }
                continue;
            }
            lambda *= 0.5f;
            r = rt;
            f = ft;
            if (std::abs(f) < 0.01f || ++nstep > 10) searching = false;
            break;
        }
    }

    fthk[0] = thk1;
    fzdepth[0] = 0.5f * thk1;
    float z = thk1;
    for (int32_t j = 2; j <= nl; ++j) {
        fthk[j - 1] = r * fthk[j - 2];
        fzdepth[j - 1] = z + 0.5f * fthk[j - 1];
        z += fthk[j - 1];
    }
}

void starting_model(tem_data::data& td) {
    using tem_data::MXLAYER;
    using tem_data::MXTW;
    const float fUsable = 1.0e-6f;

    // Depth that each usable window sees, from its apparent resistivity.
    std::array<float, MXTW> ZD{};
    std::array<int32_t, MXTW> JSort{};
    int32_t n = 0;
    float sumlog = 0.0f;
    for (int32_t i = 1; i <= td.NTW; ++i) {
        if (!(td.FAROBS[i - 1] >= fUsable)) continue;
        ZD[n] = 855.0f * std::sqrt(td.FAROBS[i - 1] * td.FTWC[i - 1]);
        sumlog += std::log(td.FAROBS[i - 1]);
        ++n;
    }
    sort_util::insertsort_r4(n, ZD, JSort);
    sort_util::reorder_r4(n, JSort, ZD);

    // Eight layers per decade of time (8/ln 10 = 3.47436).
    const double span = 3.47436 * std::log(static_cast<double>(td.FTWC[td.NTW - 1] / td.FTWC[0]));
    const int32_t k = real_util::nint_i4(std::clamp(std::isnan(span) ? 0.0 : span, -1.0e6, 1.0e6)).value_or(2);
    td.NL = std::clamp(k, 2, MXLAYER);

    // Without a usable window the depths follow a 100 ohm-m half-space.
    const float rho100 = 100.0f;
    const float zfirst = n > 0 ? ZD[0] : 855.0f * std::sqrt(rho100 * td.FTWC[0]);
    const float zlast = n > 0 ? ZD[n - 1] : 855.0f * std::sqrt(rho100 * td.FTWC[td.NTW - 1]);
    float thk1 = std::max(1.0f, std::min(zfirst, 0.25f * std::sqrt(td.FTXLX * td.FTXLY)));
    make_thk(MXLAYER, td.NL, thk1, zlast, td.FZDEPTH, td.FTHK);

    const float count = static_cast<float>(n);
    const float rho = count > 0.1f ? std::exp(sumlog / count) : rho100;
    for (int32_t j = 1; j <= td.NL; ++j) {
        td.FRES[j - 1] = rho;
        td.FRES0[j - 1] = rho;
        td.FRERR0[j - 1] = 500.0f;
        td.FDZW[j - 1] = 1.0f;
        td.FRERR[j - 1] = 500.0f;
        td.FRSNS[j - 1] = 0.0f;
    }
    // The top layer and the two deepest are held twice as smooth.
    td.FDZW[0] = 2.0f;
    td.FDZW[td.NL - 2] = 2.0f;
    td.FDZW[td.NL - 1] = 2.0f;
}

}  // namespace engine::tem_dbdt
