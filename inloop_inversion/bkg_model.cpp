/*
 * Reduces a set of layered records to one background model in the control file. The averaging
 * function takes the median layer count, averages the records layer by layer up to it and passes
 * the result to the merging function. That one copies a model of fewer than four layers and
 * otherwise groups neighbouring layers between turning points of the conductivity step. Rejections
 * come before the first write to cf.
 */
#include "inloop_inversion/bkg_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/small_functions.h"
#include "common/sort_util.h"

namespace inloop_inversion::ivx_data {

namespace shared = ::ivx_data;

void ivx_m1d_avg_to_bkg_model(::ivx_data::control_file& cf, int32_t n, std::span<const hm1d> records, int32_t& istat) {
    istat = 0;
    n = std::min(n, static_cast<int32_t>(records.size()));
    if (cf.NTrn < 1 || n < 1) {
        istat = 1;
        return;
    }
    std::vector<float> fWrk(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) fWrk[static_cast<std::size_t>(k)] = static_cast<float>(records[static_cast<std::size_t>(k)].NLayer);
    int32_t ierr = 0;
    // For an even n this takes the lower of the two middle counts: of 3, 5, 8 and 9 layers it is
    // the second, 5.
    sort_util::selectk_r4((n + 1) / 2, n, fWrk, ierr);
    const float fMedian = fWrk[static_cast<std::size_t>((n + 1) / 2 - 1)];
    const int32_t NL = std::min(static_cast<int32_t>(std::lround(fMedian)), MLAYER);
    if (ierr != 0 || NL < 1) {
        istat = 1;
        return;
    }
    std::vector<float> fRes(static_cast<std::size_t>(NL)), fThk(static_cast<std::size_t>(NL));
    for (int32_t j = 0; j < NL; ++j) {
        const auto q = static_cast<std::size_t>(j);
        double sLog = 0.0, sThk = 0.0;
        int32_t nRes = 0, nThk = 0;
        for (int32_t k = 0; k < n; ++k) {
            const hm1d& r = records[static_cast<std::size_t>(k)];
            // Shorter records drop out here, so a deep layer may be averaged over fewer records
            // than a shallow one.
            if (r.NLayer <= j) continue;
            // Values that are not set and positive stay out of the sums.
            if (r.fRes[q] > 0.0f) {
                sLog += std::log(static_cast<double>(r.fRes[q]));
                ++nRes;
            }
            if (r.fThk[q] > 0.0f) {
                sThk += r.fThk[q];
                ++nThk;
            }
        }
        // The bottom layer is held to this too: without one positive thickness there the whole
        // model is rejected.
        if (nRes == 0 || nThk == 0) {
            istat = 1;
            return;
        }
        fRes[q] = static_cast<float>(std::exp(sLog / nRes));
        fThk[q] = static_cast<float>(sThk / nThk);
    }
    ivx_bkg_model(cf, NL, fRes, fThk, istat);
}

void ivx_bkg_model(::ivx_data::control_file& cf, int32_t NL, std::span<const float> fRes, std::span<const float> fThk, int32_t& istat) {
    istat = 0;
    if (NL < 1) {
        istat = 1;
        return;
    }
    auto set_layer = [&cf](int32_t i, float res, float thk) {
        const auto q = static_cast<std::size_t>(i);
        cf.Res0Layer[q] = res;
        cf.Thk0Layer[q] = thk;
        cf.Res0Error[q] = 1000.0f;
        cf.Thk0Error[q] = 1000.0f;
    };
    if (NL < 4) {
        cf.NumLayer = NL;
        for (int32_t j = 0; j < NL; ++j) set_layer(j, fRes[static_cast<std::size_t>(j)], fThk[static_cast<std::size_t>(j)]);
        return;
    }
    std::vector<double> sig(static_cast<std::size_t>(NL)), d(static_cast<std::size_t>(NL), 0.0);
    // fRes must be positive, as its reciprocal goes into a logarithm; the averaging above yields
    // such values.
    for (int32_t j = 0; j < NL; ++j) sig[static_cast<std::size_t>(j)] = 1.0 / fRes[static_cast<std::size_t>(j)];
    // The last entry of d stays 0 and is read as e when j reaches NL - 2.
    for (int32_t j = 0; j < NL - 1; ++j) d[static_cast<std::size_t>(j)] = sig[static_cast<std::size_t>(j + 1)] - sig[static_cast<std::size_t>(j)];
    // Each merged layer takes the thickness-weighted geometric mean of the
    // conductivities of its layers.
    auto mean_sigma = [&](int32_t j0, int32_t j1) {
        double sl = 0.0, st = 0.0;
        for (int32_t j = j0; j <= j1; ++j) {
            const auto q = static_cast<std::size_t>(j);
            sl += fThk[q] * std::log(sig[q]);
            st += fThk[q];
        }
        return st > 0.0 ? std::exp(sl / st) : sig[static_cast<std::size_t>(j1)];
    };
    std::vector<double> bottom, sigma;
    int32_t jFirst = 0;
    double D = fThk[0];
    // Stopping at seven boundaries leaves room for the closing layer, eight in all.
    for (int32_t j = 1; j < NL - 1 && static_cast<int32_t>(bottom.size()) < 7; ++j) {
        D += fThk[static_cast<std::size_t>(j)];
        const double a = d[static_cast<std::size_t>(j - 1)], c = d[static_cast<std::size_t>(j)], e = d[static_cast<std::size_t>(j + 1)];
        // A step above or below both its neighbours ends a group. Steps 1, 3, 1 around j = 1 close
        // one at the bottom of layer 1 and start the next at layer 2; equal steps close nothing.
        if ((a < c && c > e) || (a > c && c < e)) {
            bottom.push_back(D);
            sigma.push_back(mean_sigma(jFirst, j));
            jFirst = j + 1;
        }
    }
    sigma.push_back(jFirst <= NL - 2 ? mean_sigma(jFirst, NL - 2) : sig[static_cast<std::size_t>(NL - 1)]);
    bottom.push_back(1.0E6);
    const auto m = static_cast<int32_t>(bottom.size());
    cf.NumLayer = m;
    for (int32_t i = 0; i < m; ++i) {
        const auto q = static_cast<std::size_t>(i);
        // Depths become thicknesses: bottoms 10, 30 and 1.0E6 give 10, 20 and 999970.
        set_layer(i, static_cast<float>(1.0 / sigma[q]), static_cast<float>(bottom[q] - (i > 0 ? bottom[q - 1] : 0.0)));
    }
}

}  // namespace inloop_inversion::ivx_data
