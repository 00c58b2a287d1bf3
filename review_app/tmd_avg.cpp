#include "review_app/tmd_avg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/fortran_format.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "review_plots/review_store.h"

namespace review_app::tmd_avg {

namespace {

constexpr float kSkippedWeight = 2.0E-6f;
constexpr float kWeightGuard = 1.0E-6f;
constexpr float kSkipBelow = 0.009f;
// A weight not above this marks a skipped value.
constexpr float kSkipWeight = 1.0E-5f;
constexpr float kMissing = missing_value::FMISSING;

// A difference that is not a number counts as equal.
bool differs(double a, double b, double tol) { return std::fabs(a - b) > tol; }

float spacing(float v) {
    return std::fabs(std::nextafter(v, std::numeric_limits<float>::infinity()) - v);
}

// The same windows: as many, each centre within the 100 spacings the
// average matches windows by.
bool same_windows(const tmd_data::Trn& a, const tmd_data::Trn& b) {
    if (a.NTW != b.NTW) return false;
    for (int32_t k = 0; k < std::clamp(a.NTW, 0, tmd_data::MXTW); ++k) {
        const float t = a.fTWCen[static_cast<std::size_t>(k)];
        if (differs(t, b.fTWCen[static_cast<std::size_t>(k)], 100.0f * spacing(t))) return false;
    }
    return true;
}

// The standard error of the weighted mean m = sum(w x) / sum(w) of n
// readings: the readings' own errors s carried through the weights,
// sqrt(sum(w^2 s^2)) / sum(w), or, when they scatter more than those errors
// allow, the error their scatter shows, sqrt(k sum(w^2 (x - m)^2)) / sum(w)
// with k = n'/(n' - 1) for the effective count n' = sum(w)^2 / sum(w^2)
// (for equal weights: the sample standard deviation over sqrt(n)). The larger
// of the two, as the scale factor of the Particle Data Group takes it: the
// scatter of two or three readings alone says little, and read alone it gave
// repeats with 3 % noise errors of 0.2 to 0.4 %.
float standard_error(int32_t n, const std::array<float, MRepeat>& x, const std::array<float, MRepeat>& w,
                     const std::array<float, MRepeat>& err, const std::array<float, MRepeat>& pct, float mean) {
    double sw = 0, sw2 = 0, internal = 0, scatter = 0;
    for (int32_t c = 0; c < n; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const double wc = w[k], d = static_cast<double>(x[k]) - mean;
        // A reading's error in the value's unit, from its percent when the
        // absolute one is not given.
        double e = err[k] > 0.0f && err[k] < 1.0E30f ? err[k] : 0.0;
        if (e == 0.0 && pct[k] > 0.0f && pct[k] < 1000.0f) e = 0.01 * pct[k] * std::fabs(x[k]);
        sw += wc;
        sw2 += wc * wc;
        internal += wc * wc * e * e;
        scatter += wc * wc * d * d;
    }
    if (!(sw > kWeightGuard)) return 0.0f;
    const double neff = sw * sw / sw2;
    const double external = neff > 1.0 + 1.0E-6 ? std::sqrt(neff / (neff - 1.0) * scatter) : 0.0;
    return static_cast<float>(std::max(std::sqrt(internal), external) / sw);
}

}  // namespace

void tmd_avg_get_groups(review_plots::review_store& rs, repeats& rpt, int32_t& istatus) {
    [[maybe_unused]] auto& [NTrnRpt, hTrnRpt, iGroup, hTrnAvgK] = rpt;
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Locating groups of repeat transients before averaging.");
    if (tmd.NTrn < 2) {
        NTrnRpt = tmd.NTrn;
        istatus = 1;
        return;
    }
    // A run longer than MRepeat is split into groups of at most MRepeat, so
    // no transient is left out of the average or lost on merging.
    std::vector<int32_t> group(static_cast<std::size_t>(tmd.NTrn), 0);
    const tmd_data::Trn* key = &tmd.hTrn[0];
    NTrnRpt = 1;
    group[0] = 1;
    int32_t members = 1;
    for (int32_t i = 2; i <= tmd.NTrn; ++i) {
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        // Repeats share base frequency, waveform and windows as well as
        // stations and component: averaged across any of them, windows of
        // different times or waveforms would be mixed into one value.
        const bool fresh = differs(t.fTxFreq, key->fTxFreq, 0.001f) ||
                           std::fabs(t.dRxStn - key->dRxStn) > 0.001 ||
                           std::fabs(t.dTxStn - key->dTxStn) > 0.001 || t.iRxCmp != key->iRxCmp ||
                           differs(t.fTxRamp, key->fTxRamp, 0.001f) || !same_windows(t, *key);
        if (fresh || members >= MRepeat) {
            ++NTrnRpt;
            members = 0;
            if (fresh) key = &t;
        }
        ++members;
        group[static_cast<std::size_t>(i - 1)] = NTrnRpt;
    }
    if (NTrnRpt >= tmd.NTrn) {
        istatus = 1;
        return;
    }
    if (static_cast<int32_t>(hTrnRpt.size()) < NTrnRpt) hTrnRpt.resize(static_cast<std::size_t>(NTrnRpt));
    for (int32_t g = 0; g < NTrnRpt; ++g) hTrnRpt[static_cast<std::size_t>(g)].NRepeat = 0;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        TrnRpt& r = hTrnRpt[static_cast<std::size_t>(group[static_cast<std::size_t>(i - 1)] - 1)];
        const int32_t j = r.NRepeat + 1;
        if (j > MRepeat) continue;
        r.NRepeat = j;
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
        r.iTrn[static_cast<std::size_t>(j - 1)] = i;
        r.bSkipTrn[static_cast<std::size_t>(j - 1)] = t.bSkipTrn;
        r.fWgtTrns[static_cast<std::size_t>(j - 1)] = t.fWgtTrns;
    }
    log_file::logtext(fortran_format::write("(2(I0,A))", {NTrnRpt, " groups of repeat data gathered from ",
                                                          tmd.NTrn, " transients."})
                          .value_or(""));
}

void tmd_avg_htrnrptk(review_plots::review_store& rs, const TrnRpt& hTrnRptK, tmd_data::Trn& hTrnAvg,
                      int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (hTrnRptK.NRepeat < 1 || tmd.NTrn < 1) {
        istatus = 1;
        return;
    }
    const int32_t nmem = std::min(hTrnRptK.NRepeat, MRepeat);
    auto valid = [&](int32_t i) { return i >= 1 && i <= tmd.NTrn; };
    auto member = [&](int32_t j) -> const tmd_data::Trn& {
        return tmd.hTrn[static_cast<std::size_t>(hTrnRptK.iTrn[static_cast<std::size_t>(j)] - 1)];
    };
    int32_t NTWK = 0, iTrn0 = 0;
    std::array<float, tmd_data::MXTW> tref{};
    for (int32_t j = 0; j < nmem; ++j) {
        const int32_t i = hTrnRptK.iTrn[static_cast<std::size_t>(j)];
        if (!valid(i)) continue;
        const tmd_data::Trn& t = member(j);
        const int32_t ntw = std::clamp(t.NTW, 0, tmd_data::MXTW);
        if (ntw > NTWK) {
            NTWK = ntw;
            tref = t.fTWCen;
        }
        iTrn0 = i;
        if (!t.bSkipTrn) break;
    }
    if (iTrn0 == 0) {
        istatus = 1;
        return;
    }
    hTrnAvg = tmd.hTrn[static_cast<std::size_t>(iTrn0 - 1)];
    std::vector<const tmd_data::Trn*> members;
    for (int32_t j = 0; j < nmem; ++j)
        if (valid(hTrnRptK.iTrn[static_cast<std::size_t>(j)])) members.push_back(&member(j));
    hTrnAvg.hKept = tmd_data::kept_in_common(members);
    hTrnAvg.bSkipTrn = false;
    hTrnAvg.fWgtTrns = 1.0f;
    hTrnAvg.NTW = NTWK;
    bool bNoData = true;

    for (int32_t w = 1; w <= NTWK; ++w) {
        const float tw = tref[static_cast<std::size_t>(w - 1)];
        const float tol = 100.0f * spacing(tw);
        float sm = 0, wm = 0, sb = 0, wb = 0, sa = 0, wa = 0;
        std::array<float, MRepeat> mval{}, mwgt{}, merr{}, mpct{};
        int32_t ncontrib = 0;
        for (int32_t j = 0; j < nmem; ++j) {
            if (!valid(hTrnRptK.iTrn[static_cast<std::size_t>(j)])) continue;
            const tmd_data::Trn& t = member(j);
            const int32_t n = std::clamp(t.NTW, 0, tmd_data::MXTW);
            if (n < 1) continue;
            int32_t ipos = std::clamp(w, 1, n);
            float dist = 0;
            list_util::list_nearest_r4(tw, n, std::span<const float>(t.fTWCen.data(), static_cast<std::size_t>(n)),
                                       ipos, dist);
            // Only a centre within 100 spacings on either side is the same window.
            if (ipos < 1 || ipos > n || !(std::fabs(dist) <= tol)) continue;
            const std::size_t k = static_cast<std::size_t>(ipos - 1);
            const float m = t.fuVmag[k];
            if (!(m > missing_value::FSET_ABOVE)) continue;
            float wgt = t.fWgtTrns;
            if (t.bSkipTrn || t.bSkip[k]) {
                wgt = kSkippedWeight;
            } else {
                bNoData = false;
            }
            sm += wgt * m;
            wm += wgt;
            if (t.fBmag[k] > missing_value::FSET_ABOVE) {
                sb += wgt * t.fBmag[k];
                wb += wgt;
            }
            if (t.fARes[k] > 1.0E-20f) {
                sa += wgt * t.fARes[k];
                wa += wgt;
            }
            mval[static_cast<std::size_t>(ncontrib)] = m;
            mwgt[static_cast<std::size_t>(ncontrib)] = wgt;
            merr[static_cast<std::size_t>(ncontrib)] = t.fuVerr[k];
            mpct[static_cast<std::size_t>(ncontrib)] = t.fuVpct[k];
            ++ncontrib;
        }
        const std::size_t o = static_cast<std::size_t>(w - 1);
        const float avg = wm > kWeightGuard ? sm / wm : kMissing;
        // Readings that carry weight here; skipped ones only lean on the mean.
        int32_t nmeasured = 0, lone = 0;
        for (int32_t c = 0; c < ncontrib; ++c)
            if (mwgt[static_cast<std::size_t>(c)] > kSkipWeight) ++nmeasured, lone = c;
        float err = 0.0f, pct = 0.1f;
        if (ncontrib == 1 || nmeasured == 1) {
            // A lone measurement has no spread; it keeps its own error.
            err = merr[static_cast<std::size_t>(lone)];
            pct = mpct[static_cast<std::size_t>(lone)];
        } else if (ncontrib > 1) {
            // Readings all skipped here share one marker weight: they count
            // with equal weights of 1, as in their mean.
            std::array<float, MRepeat> w{};
            for (int32_t c = 0; c < ncontrib; ++c)
                w[static_cast<std::size_t>(c)] = nmeasured > 0 ? mwgt[static_cast<std::size_t>(c)] : 1.0f;
            err = standard_error(ncontrib, mval, w, merr, mpct, avg);
            // An average of exactly zero keeps the floor.
            pct = avg != 0.0f ? std::max(100.0f * err / std::fabs(avg), 0.1f) : 0.1f;
        }
        // Skipped only when no reading measured the window, whichever
        // reading came first.
        hTrnAvg.bSkip[o] = wm < kSkipBelow;
        hTrnAvg.fTWCen[o] = tw;
        hTrnAvg.fuVmag[o] = avg;
        hTrnAvg.fuVerr[o] = err;
        hTrnAvg.fuVpct[o] = pct;
        hTrnAvg.fBmag[o] = wb > kWeightGuard ? sb / wb : kMissing;
        hTrnAvg.fARes[o] = wa > kWeightGuard ? sa / wa : kMissing;
    }
    if (bNoData) istatus = 1;
}

void tmd_avg_repeats(review_plots::review_store& rs, repeats& rpt, int32_t& istatus) {
    [[maybe_unused]] auto& [NTrnRpt, hTrnRpt, iGroup, hTrnAvgK] = rpt;
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (NTrnRpt < 1 || tmd.NTrn < 1) {
        istatus = 1;
        return;
    }
    int32_t k = 0;
    const int32_t ngroups = std::min<int32_t>(NTrnRpt, static_cast<int32_t>(hTrnRpt.size()));
    // The file's other columns hold values of single recordings: an average
    // has none, and the log says which are left out.
    std::vector<const tmd_data::Trn*> averaged;
    for (int32_t g = 0; g < ngroups; ++g) {
        const TrnRpt& grp = hTrnRpt[static_cast<std::size_t>(g)];
        for (int32_t j = 0; grp.NRepeat > 1 && j < std::min(grp.NRepeat, MRepeat); ++j) {
            const int32_t i = grp.iTrn[static_cast<std::size_t>(j)];
            if (i >= 1 && i <= tmd.NTrn) averaged.push_back(&tmd.hTrn[static_cast<std::size_t>(i - 1)]);
        }
    }
    if (const std::string left = tmd_data::columns_left_out(averaged); !left.empty())
        log_file::logtext("The averaged transients keep no values of the columns " + left + ".");
    for (int32_t g = 0; g < ngroups; ++g) {
        int32_t ierr = 0;
        tmd_avg_htrnrptk(rs, hTrnRpt[static_cast<std::size_t>(g)], hTrnAvgK, ierr);
        if (ierr == 1) continue;
        ++k;
        tmd.hTrn[static_cast<std::size_t>(k - 1)] = hTrnAvgK;
    }
    log_file::logtext("Averaging applied to groups of repeat transients,");
    log_file::logtext(fortran_format::write("(2(A,I0))", {"reducing the number of transients from ", tmd.NTrn,
                                                          " to ", k})
                          .value_or(""));
    tmd.NTrn = k;
}

void tmd_avg_save_skip(review_plots::review_store& rs, const repeats& rpt, int32_t& istatus) {
    [[maybe_unused]] const auto& [NTrnRpt, hTrnRpt, iGroup, hTrnAvgK] = rpt;
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (NTrnRpt < 1 || tmd.NTrn < 1) {
        istatus = 1;
        return;
    }
    log_file::logtext("Saving transient skip flag pattern.");
    const int32_t ngroups = std::min<int32_t>(NTrnRpt, static_cast<int32_t>(hTrnRpt.size()));
    for (int32_t g = 0; g < ngroups; ++g) {
        const TrnRpt& r = hTrnRpt[static_cast<std::size_t>(g)];
        for (int32_t j = 0; j < std::min(r.NRepeat, MRepeat); ++j) {
            const int32_t i = r.iTrn[static_cast<std::size_t>(j)];
            if (i < 1 || i > tmd.NTrn) continue;
            tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i - 1)];
            if (r.bSkipTrn[static_cast<std::size_t>(j)]) t.bSkipTrn = true;
            // The weights edited in the dialog are the user's too.
            t.fWgtTrns = r.fWgtTrns[static_cast<std::size_t>(j)];
        }
    }
}

void tmd_average(review_plots::review_store& rs, repeats& rpt, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    tmd_avg_get_groups(rs, rpt, istatus);
    if (rpt.NTrnRpt < tmd.NTrn && rpt.NTrnRpt >= 1) tmd_avg_repeats(rs, rpt, istatus);
}

}  // namespace review_app::tmd_avg
