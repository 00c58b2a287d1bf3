// Preparation of freshly read soundings before the control file is written.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "front_end/new_model.h"
#include "inversion_files/ivx_data.h"

namespace new_model {

namespace {
using ivx_data::MXTW;

std::size_t at(int32_t i) { return static_cast<std::size_t>(i); }

// A stored count below 0 or above MXTW is cut to that range, so loops bounded by this stay within
// MXTW windows.
int32_t windows_of(const ivx_data::trn_rec& r) { return std::clamp<int32_t>(r.NTW, 0, MXTW); }

// A skipped window carries its error plus 1000: an error of 3 is held as 1003, and the remainder
// gives back 3. An unmarked error below 1000 passes through unchanged.
float true_error(float err) { return std::fmod(err, 1000.0f); }

// Station keys differ when they are more than 100 spacings of the previous
// value apart.
bool differs(double now, double previous) {
    return std::abs(now - previous) > 100.0 * real_util::spacing(previous);
}

std::string itext(int32_t v) { return std::to_string(v); }

}  // namespace

void sort_tem_data(ivx_data::control_file& cf) {
    const int32_t n = cf.NTrn;
    if (n < 2) return;
    log_file::logtext("Sorting soundings low-to-high by (TxStn,RxStn)");
    std::vector<double> key(at(2 * n));
    for (int32_t i = 0; i < n; ++i) {
        // Two keys per record, side by side, with the transmitter station first so that it ranks
        // above the receiver station.
        key[at(2 * i)] = cf.hTrn[at(i)].DTXSTN;
        key[at(2 * i + 1)] = cf.hTrn[at(i)].DRXSTN;
    }
    std::vector<int32_t> JSORT(at(n));
    sort_util::sort_mkey_r8(2, n, key, JSORT);
    log_file::logtext("  Reordering sorted data");
    // Position p takes the record now at where[JSORT(p)]; whole records move
    // by swaps, at most n - 1 of them.
    std::vector<int32_t> where(at(n)), holds(at(n));  // original -> position, position -> original
    for (int32_t i = 0; i < n; ++i) where[at(i)] = holds[at(i)] = i;
    // With JSORT = 3,1,2 and records A,B,C, p = 0 swaps A and C to give C,B,A, and p = 1 finds A
    // at position 2 and swaps it in to give C,A,B. The last record then needs no step of its own.
    // Both maps must follow each swap, or a later p would fetch the wrong record.
    for (int32_t p = 0; p < n - 1; ++p) {
        const int32_t orig = JSORT[at(p)] - 1;
        const int32_t q = where[at(orig)];
        if (q == p) continue;
        std::swap(cf.hTrn[at(p)], cf.hTrn[at(q)]);
        const int32_t other = holds[at(p)];
        holds[at(q)] = other;
        where[at(other)] = q;
        holds[at(p)] = orig;
        where[at(orig)] = p;
    }
}

// The tolerance is relative to the larger magnitude: 30 and 30.002 Hz match (0.002 against 0.003),
// 30 and 30.01 do not. Equality passes, so two zeros match.
bool same_waveform(const ivx_data::trn_rec& a, const ivx_data::trn_rec& b) {
    auto same = [](float x, float y, float tol) {
        if (!ivx_data::is_set(x) || !ivx_data::is_set(y)) return ivx_data::is_set(x) == ivx_data::is_set(y);
        return std::abs(x - y) <= tol * std::max(std::abs(x), std::abs(y));
    };
    return same(a.FTXFREQ, b.FTXFREQ, 1.0E-4f) && same(a.FTXRAMP, b.FTXRAMP, 1.0E-3f);
}

// Only positive centres are compared, sorted first so that storage order does not matter. Widths
// play no part.
bool same_windows(const ivx_data::trn_rec& a, const ivx_data::trn_rec& b) {
    auto centres = [](const ivx_data::trn_rec& r) {
        std::vector<float> t;
        for (int32_t i = 0; i < windows_of(r); ++i)
            if (r.FTWC[at(i)] > 0.0f) t.push_back(r.FTWC[at(i)]);
        std::sort(t.begin(), t.end());
        return t;
    };
    const std::vector<float> ta = centres(a), tb = centres(b);
    if (ta.size() != tb.size()) return false;
    for (std::size_t i = 0; i < ta.size(); ++i)
        if (std::abs(ta[i] - tb[i]) > 0.001f * ta[i]) return false;
    return true;
}

void average_duplicates(ivx_data::control_file& cf, int32_t& status) {
    status = 0;
    const int32_t n0 = cf.NTrn;
    sort_tem_data(cf);
    log_file::logtext("Averaging duplicate transients data.");
    // Runs of one station pair; within a run, the soundings that may be
    // pooled (same base frequency, waveform and windows) are brought
    // together in the order of their first member, so that each is merged
    // as one stretch of records.
    std::vector<int32_t> JBEG, NJRX;
    int32_t nApart = 0;
    for (int32_t i = 0; i < n0;) {
        const auto& first = cf.hTrn[at(i)];
        int32_t j = i + 1;
        // Each record is compared with the first of the run, not with its neighbour, so small
        // differences cannot add up along a run. Sorting beforehand is what puts equal stations
        // next to each other.
        while (j < n0 && !differs(cf.hTrn[at(j)].DTXSTN, first.DTXSTN) && !differs(cf.hTrn[at(j)].DRXSTN, first.DRXSTN))
            ++j;
        std::vector<std::vector<ivx_data::trn_rec>> groups;
        for (int32_t k = i; k < j; ++k) {
            const auto& r = cf.hTrn[at(k)];
            // A sounding joins the first group whose founding member it matches; later members are
            // not consulted.
            const auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& m) {
                return same_waveform(m.front(), r) && same_windows(m.front(), r);
            });
            if (g != groups.end()) g->push_back(r);
            else groups.push_back({r});
        }
        if (groups.size() > 1) nApart += static_cast<int32_t>(groups.size()) - 1;
        int32_t p = i;
        for (auto& g : groups) {
            // Start positions are 1-based, as merge_tem_data expects.
            JBEG.push_back(p + 1);
            NJRX.push_back(static_cast<int32_t>(g.size()));
            // The groups hold copies, so writing them back over positions i to j - 1 loses
            // nothing.
            for (auto& r : g) cf.hTrn[at(p++)] = std::move(r);
        }
        i = j;
    }
    cf.NTrn = static_cast<int32_t>(JBEG.size());
    // Single soundings go through the merge too, which orders their windows and drops unusable
    // ones. Ascending k is needed: each result lands at or before its own stretch, so stretches
    // still to be merged are untouched.
    for (int32_t k = 1; k <= cf.NTrn; ++k) merge_tem_data(cf, k, JBEG[at(k - 1)], NJRX[at(k - 1)]);
    if (cf.NTrn < n0)
        log_file::logtext("Averaging reduced # transients from " + itext(n0) + " to " + itext(cf.NTrn));
    else
        log_file::logtext("No duplicate data found.");
    if (nApart > 0)
        log_file::logtext(itext(nApart) + " soundings kept apart from others of their station: their base "
                          "frequency, waveform or windows differ");
}

void merge_tem_data(ivx_data::control_file& cf, int32_t k, int32_t j1, int32_t m) {
    struct entry {
        float t, w, v, var;
        bool skipped;
    };
    std::vector<entry> pool;
    for (int32_t j = j1; j < j1 + m; ++j) {
        const auto& r = cf.hTrn[at(j - 1)];
        for (int32_t i = 0; i < windows_of(r); ++i) {
            const float v = r.FNVOBS[at(i)];
            // The negated range test also rejects NaN, which fails both comparisons.
            if (!(v >= -1.0E30f && v <= 1.0E30f)) continue;
            const float e = r.FNVERR[at(i)];
            // The squared error of the weight keeps the skip mark (a skipped
            // window joins with a weight of at most 1.0E-6); the merged error
            // is formed from the true errors.
            pool.push_back({r.FTWC[at(i)], r.FTWW[at(i)], v, e * e, e >= 1000.0f});
        }
    }
    std::vector<float> centre(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) centre[i] = pool[i].t;
    std::vector<int32_t> JSORT(pool.size());
    sort_util::heapsort_r4(static_cast<int32_t>(pool.size()), centre, JSORT);

    // Here var is the weighted mean of the true squared errors, without the skip mark that entry's
    // var still contains.
    struct window {
        float t, w, v, var, wsum;
        bool skipped;
    };
    std::vector<window> out;
    // This start value must lie away from any positive centre, so that the first usable entry
    // opens a window before out.back() is used.
    float reference = ivx_data::fMissing;
    bool bWarned = false, bDropping = false;
    for (const int32_t js : JSORT) {
        const entry& e = pool[at(js - 1)];
        if (!(e.t > 0.0f)) continue;
        const float w = 1.0f / std::max(1.0f, e.var);
        const float te = true_error(std::sqrt(e.var));
        const float tvar = te * te;
        // The reference stays at the centre that opened the window. Centres 1.0, 1.0008 and 1.0016
        // therefore give two windows: the second joins the first, the third is too far from 1.0.
        if (std::abs(e.t - reference) / e.t > 0.001f) {
            reference = e.t;
            bDropping = static_cast<int32_t>(out.size()) >= MXTW;
            if (bDropping) {
                if (!bWarned) {
                    const std::string sStn =
                        fortran_format::write("(F14.3)", {cf.hTrn[at(j1 - 1)].DRXSTN}).value_or("");
                    log_file::logtext("WARNING: more than 128 merged windows at Rx station " +
                                      std::string(str_util::trim(sStn)));
                    bWarned = true;
                }
            } else {
                out.push_back({e.t, e.w, e.v, tvar, w, e.skipped});
            }
            continue;
        }
        // Entries close to a dropped centre must go as well, or they would be averaged into the
        // last window kept.
        if (bDropping) continue;
        window& o = out.back();
        // Value and variance both need the old wsum, so it is raised only afterwards. Errors 2 and
        // 4 weigh 1/4 and 1/16, giving a variance of 2 / 0.3125 = 6.4 and an error near 2.53;
        // repeats do not shrink the error below that of the best reading.
        o.v = (o.wsum * o.v + w * e.v) / (o.wsum + w);
        o.var = (o.wsum * o.var + w * tvar) / (o.wsum + w);
        o.wsum += w;
        o.skipped = o.skipped && e.skipped;
    }

    // The remaining fields come from the first record of the stretch. Overwriting record k is
    // possible here because the windows are already in the pool.
    if (k != j1) cf.hTrn[at(k - 1)] = cf.hTrn[at(j1 - 1)];
    auto& r = cf.hTrn[at(k - 1)];
    r.NTW = static_cast<int32_t>(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        r.FTWC[i] = out[i].t;
        r.FTWW[i] = out[i].w;
        r.FNVOBS[i] = out[i].v;
        r.FNVERR[i] = std::sqrt(out[i].var) + (out[i].skipped ? 1000.0f : 0.0f);
    }
}

void get_twwidth(ivx_data::control_file& cf) {
    std::array<float, MXTW> lo{}, hi{};
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        auto& r = cf.hTrn[at(i)];
        const int32_t n = windows_of(r);
        if (n < 1) continue;
        if (n == 1) {
            r.FTWW[0] = 0.0f;
            continue;
        }
        const auto& t = r.FTWC;
        for (int32_t j = 0; j + 1 < n; ++j) {
            const float e = std::sqrt(t[at(j)] * t[at(j + 1)]);
            hi[at(j)] = e;
            lo[at(j + 1)] = e;
        }
        // The first window has no earlier neighbour, so its lower edge mirrors the upper one
        // geometrically, but not below a quarter of the centre. Centres 1, 4, 16 give edges 0.5,
        // 2, 8, 32 and widths 1.5, 6, 24; centres 1, 25 hit the limit, with edges 0.25 and 4 for
        // the first window.
        lo[0] = std::max(0.25f * t[0], t[0] * t[0] / hi[0]);
        hi[0] = t[0] * t[0] / lo[0];
        hi[at(n - 1)] = t[at(n - 1)] * t[at(n - 1)] / lo[at(n - 1)];
        for (int32_t j = 0; j < n; ++j)
            if (!(r.FTWW[at(j)] > 0.0f)) r.FTWW[at(j)] = hi[at(j)] - lo[at(j)];
    }
}

void datacutoff_filter(ivx_data::control_file& cf, int32_t& status) {
    status = 0;
    if (cf.NTrn < 1) {
        status = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Applying data error cutoff to set skip flags.");
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        auto& r = cf.hTrn[at(i)];
        for (int32_t j = 0; j < windows_of(r); ++j) {
            float& e = r.FNVERR[at(j)];
            // Stripping the mark before adding it keeps an already skipped window at 1003 instead
            // of 2003, so the filter can be run again.
            if (e >= cf.DataCutoff) e = true_error(e) + 1000.0f;
        }
    }
}

}  // namespace new_model
