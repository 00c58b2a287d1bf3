/*
 * Prepares the loaded transients for plotting and saving: window edges, order, value ranges, B
 * from dB/dt, smoothing, window rejection and receiver positions. The functions work in place on
 * the transients in rs.tmd_data, reached through trn, which counts from 1. dbdt_2_b integrates
 * over the window edges, so get_twwidth has to fill missing ones first; gma_time ends by calling
 * it, so that B follows the smoothed dB/dt. autoskip_filter asks for the settings, has
 * receiver_places find the receivers and passes both to autoskip_apply. The bSkip flags set there
 * also decide which windows gma_time averages.
 */
#include "review_app/review_prep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/common_tables.h"
#include "common/file_report.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/skip_report.h"
#include "common/small_functions.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"
#include "review_app/review_input.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "review_plots/txw_file.h"

namespace review_app {

namespace {
using point = std::array<double, 2>;
constexpr float kMissing = missing_value::FMISSING;
bool set_r4(float v) { return v >= missing_value::FSET_ABOVE; }
tmd_data::Trn& trn(review_plots::review_store& rs, int32_t i) {
    return rs.tmd_data.hTrn[static_cast<std::size_t>(i - 1)];
}
}  // namespace

// Fills only the edges still missing, from the window centres; edges already set are kept, except
// in a transient with a single window, where both become the centre. The passes depend on their
// order: the inner edges come first, because the outermost two are worked out from them.
void get_twwidth(review_plots::review_store& rs) {
    auto& tmd = rs.tmd_data;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        tmd_data::Trn& t = trn(rs, i);
        const int32_t n = std::min(t.NTW, tmd_data::MXTW);
        if (n < 1) continue;
        if (n < 2) {
            t.fTWBeg[0] = t.fTWEnd[0] = t.fTWCen[0];
            continue;
        }
        for (int32_t j = 2; j <= n; ++j) {
            const float c1 = t.fTWCen[j - 2], c2 = t.fTWCen[j - 1];
            const float p = c1 * c2;
            // Between two positive centres the edge is their geometric mean, which suits windows
            // spaced evenly in log time: centres 1 and 4 meet at 2. A zero or negative first
            // centre, or a tiny product, falls back to the arithmetic mean.
            if (!set_r4(t.fTWBeg[j - 1]))
                t.fTWBeg[j - 1] = (c1 > 0.0f && p > 1.0E-12f) ? std::sqrt(p) : 0.5f * (c1 + c2);
            if (!set_r4(t.fTWEnd[j - 2])) t.fTWEnd[j - 2] = t.fTWBeg[j - 1];
        }
        // The first window is mirrored about its centre, in log time when the centre is positive:
        // centre 1 with end 2 begins at 1 * 1 / 2 = 0.5. The max stops the begin from falling
        // below half the centre. The last window's end mirrors likewise: centre 4 with begin 2
        // ends at 8.
        if (!set_r4(t.fTWBeg[0])) {
            const float c = t.fTWCen[0], e = t.fTWEnd[0];
            t.fTWBeg[0] = c <= 0.0f ? c - 0.5f * (e - c) : std::max(0.5f * c, c * c / e);
        }
        if (!set_r4(t.fTWEnd[n - 1])) {
            const float c = t.fTWCen[n - 1];
            t.fTWEnd[n - 1] = c * c / t.fTWBeg[n - 1];
        }
    }
}

// Reorders the transients themselves, so a transient number held from before the call no longer
// names the same record. Fewer than two transients give istatus 1 and nothing moves.
void sort_tem_data(review_plots::review_store& rs, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Sorting TEM data low-to-high by RxCmp,TxFreq,RxStn-TxStn,RxStn.");
    if (tmd.NTrn < 2) {
        istatus = 1;
        return;
    }
    constexpr int32_t nkey = 5;
    // The array type is taken from the metadata record here, not from hTemSurvey as in the loop
    // tests further down. For type 2 the third key is the receiver's distance from the transmitter
    // station, so records of equal offset stand together; otherwise it is the transmitter station.
    const bool moving = mdp_data::MdSurvey.iTemArray == 2;
    std::vector<float> keys(static_cast<std::size_t>(tmd.NTrn) * nkey);
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        const tmd_data::Trn& t = trn(rs, i);
        float* k = &keys[static_cast<std::size_t>(i - 1) * nkey];
        k[0] = static_cast<float>(t.iRxCmp);
        k[1] = t.fTxFreq;
        k[2] = static_cast<float>(moving ? t.dRxStn - t.dTxStn : t.dTxStn);
        k[3] = static_cast<float>(t.dRxStn);
        // The record's own number as last key makes every key set distinct, so records equal in
        // the other four keep their present order.
        k[4] = static_cast<float>(i);
    }
    std::vector<int32_t> irank(static_cast<std::size_t>(tmd.NTrn));
    sort_util::sort_mkey_r4(nkey, tmd.NTrn, keys, irank);
    // pos[j] is the present position of the record that stood at j.
    std::vector<int32_t> pos(static_cast<std::size_t>(tmd.NTrn) + 1), at(static_cast<std::size_t>(tmd.NTrn) + 1);
    for (int32_t i = 1; i <= tmd.NTrn; ++i) pos[i] = at[i] = i;
    // irank names the record that belongs at each place, and swaps bring it there without a second
    // copy of the data. at is the inverse of pos, and both must be updated with each swap, since a
    // wanted record may have been moved earlier. For irank 3, 1, 2 the first swap sends record 1
    // to place 3, where pos finds it for place 2. The last place then needs no step of its own.
    for (int32_t i = 1; i < tmd.NTrn; ++i) {
        const int32_t want = irank[static_cast<std::size_t>(i - 1)];
        const int32_t j = pos[want];
        if (j == i) continue;
        std::swap(trn(rs, i), trn(rs, j));
        const int32_t moved = at[i];
        at[j] = moved;
        pos[moved] = j;
        at[i] = want;
        pos[want] = i;
    }
    log_file::logtext("Sorting complete.");
}

// Skipped windows count towards the ranges too, as bSkip is not looked at. The functions here that
// change dB/dt, B or resistivity do not call this one, so a caller needing current ranges must
// call it after them.
void tem_trn_data_range(int32_t NTrns, std::span<tmd_data::Trn> hTrns, int32_t& istatus) {
    istatus = 0;
    const int32_t n = std::min<int32_t>(NTrns, static_cast<int32_t>(hTrns.size()));
    for (int32_t i = 0; i < n; ++i) {
        tmd_data::Trn& t = hTrns[static_cast<std::size_t>(i)];
        // The minima start above and the maxima at the lowest limit, so the first accepted value
        // replaces both. A quantity without an accepted value keeps these starting numbers, which
        // are no real range.
        t.fuVmin = t.fBmin = t.fARmin = 1.0E32f;
        t.fuVmax = t.fBmax = t.fARmax = missing_value::FSET_ABOVE;
        const int32_t nw = std::min(t.NTW, tmd_data::MXTW);
        // A transient without windows has no time range; it keeps its old one.
        if (nw < 1) continue;
        for (int32_t j = 0; j < nw; ++j) {
            if (t.fuVmag[j] > missing_value::FSET_ABOVE) {
                t.fuVmin = std::min(t.fuVmin, t.fuVmag[j]);
                t.fuVmax = std::max(t.fuVmax, t.fuVmag[j]);
            }
            if (t.fBmag[j] > missing_value::FSET_ABOVE) {
                t.fBmin = std::min(t.fBmin, t.fBmag[j]);
                t.fBmax = std::max(t.fBmax, t.fBmag[j]);
            }
            if (t.fARes[j] > 0.001f) {
                t.fARmin = std::min(t.fARmin, t.fARes[j]);
                t.fARmax = std::max(t.fARmax, t.fARes[j]);
            }
        }
        // The first and last centres stand for the time range without a search, which holds only
        // while the windows are in time order.
        t.fTWCmin = t.fTWCen[0];
        t.fTWCmax = t.fTWCen[static_cast<std::size_t>(nw - 1)];
    }
}

// Each window's B is the area under dB/dt from that window to the last one, with nothing added for
// later times. It replaces the B values of every transient, and needs the window edges filled and
// a receiver area other than zero.
void dbdt_2_b(review_plots::review_store& rs, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::logtext(" ");
    log_file::logtext("Integrating dB/dt to get B(t).");
    if (tmd.NTrn < 1) {
        log_file::sError[0] = "dBdt_2_B.ERROR: No valid data loaded.";
        log_file::logerr(1);
        istatus = 1;
        return;
    }
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        tmd_data::Trn& t = trn(rs, i);
        t.fBmag.fill(kMissing);
        const float area = t.fRxArea;
        float sum = 0.0f;
        // Running from the latest window backwards lets one sum serve all windows. With dB/dt per
        // area of 3 and 1 and widths of 1 and 2, the last window gets 1 * 1000 * 2 = 2000 and the
        // first 2000 + 3000 = 5000. A missing window adds nothing and its B stays missing.
        for (int32_t j = std::min(t.NTW, tmd_data::MXTW); j >= 1; --j) {
            const std::size_t k = static_cast<std::size_t>(j - 1);
            if (t.fuVmag[k] >= missing_value::FSET_ABOVE) {
                sum += (t.fuVmag[k] / area) * 1000.0f * (t.fTWEnd[k] - t.fTWBeg[k]);
                t.fBmag[k] = sum;
            }
        }
    }
    log_file::logtext("Integration of dB/dt is finished.");
}

// Treats only transients whose iRxCmp is 6; the others keep the B they have. Unlike dbdt_2_b it
// works from the window centres, so it needs no edges, and it allows for the field after the last
// window.
void dbzdt_2_bz(review_plots::review_store& rs, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::logtext(" ");
    log_file::logtext("Integrating dBz/dt to get Bz(t).");
    if (tmd.NTrn < 1) {
        log_file::sError[0] = "dBzdt_2_Bz.ERROR: No valid data loaded.";
        log_file::logerr(1);
        istatus = 1;
        return;
    }
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        tmd_data::Trn& t = trn(rs, i);
        const int32_t n = std::min(t.NTW, tmd_data::MXTW);
        if (t.iRxCmp != 6 || n < 1) continue;
        const float area = t.fRxArea;
        t.fBmag.fill(kMissing);
        std::size_t k = static_cast<std::size_t>(n - 1);
        // The part beyond the last window, taking the decay there as t to the power -2.5: its
        // integral from t to infinity is V * t / 1.5, and with the factor 1000 that is 2000 * V *
        // t / 3.
        float sum = 2000.0f * t.fuVmag[k] * t.fTWCen[k] / (3.0f * area);
        t.fBmag[k] = sum;
        for (int32_t j = n - 1; j >= 1; --j) {
            k = static_cast<std::size_t>(j - 1);
            // Trapezoid between neighbouring centres; 500 is the factor 1000 times the half from
            // averaging the two ends.
            sum += 500.0f * (t.fuVmag[k] + t.fuVmag[k + 1]) * (t.fTWCen[k + 1] - t.fTWCen[k]) / area;
            t.fBmag[k] = sum;
        }
    }
    log_file::logtext("Integration of dBz/dt is finished.");
}

float asinh(float x) { return fasinh(x); }

namespace {
// Gaussian weights with a standard deviation of one window: exp(-k * k / 2) for k = -2 to 2.
constexpr float kWFlt[5] = {0.1353f, 0.6065f, 1.0f, 0.6065f, 0.1353f};
}  // namespace

// Smooths dB/dt and resistivity over five windows, counted by window and not by time. The averages
// read from the work array w, so a value already smoothed never feeds into the next one. The first
// two windows of each transient keep their values.
void gma_time(review_plots::review_store& rs, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (tmd.NTrn < 1) {
        log_file::sError[0] = "GMA_Time.ERROR: No valid data are loaded.";
        log_file::logerr(1);
        istatus = 1;
        return;
    }
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Applying moving average filter to dB/dt and apparent resistivity transients.");
    std::array<float, tmd_data::MXTW> w{};
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        tmd_data::Trn& t = trn(rs, i);
        const int32_t n = std::min(t.NTW, tmd_data::MXTW);
        auto at = [](int32_t j) { return static_cast<std::size_t>(j - 1); };
        for (int32_t j = 1; j <= n; ++j) {
            if (t.fuVmag[at(j)] <= missing_value::FSET_ABOVE) {
                w[at(j)] = kMissing;
                t.bSkip[at(j)] = true;
            } else {
                // Multiplying by t to the power 2.5 flattens a late-time decay, so that early
                // windows do not swamp later ones in the average. asinh then compresses the size
                // as a logarithm would, but also takes zero and negative values. The result is
                // turned back with sinh and the same power.
                w[at(j)] = asinh(std::pow(t.fTWCen[at(j)], 2.5f) * t.fuVmag[at(j)]);
            }
        }
        for (int32_t j = 3; j <= n; ++j) {
            float s = 0.0f, g = 0.0f;
            for (int32_t k = -2; k <= 2; ++k) {
                const int32_t m = j + k;
                // Windows past the ends and skipped ones drop out, and dividing by the weights
                // actually used makes up for them. At the last window of a full transient these
                // are 0.1353 + 0.6065 + 1 = 1.7418. A skipped window still receives its
                // neighbours' average, though its flag stays set.
                if (m < 1 || m > n || t.bSkip[at(m)]) continue;
                s += kWFlt[k + 2] * w[at(m)];
                g += kWFlt[k + 2];
            }
            t.fuVmag[at(j)] = g <= 0.0f ? kMissing : std::sinh(s / g) / std::pow(t.fTWCen[at(j)], 2.5f);
        }
        int32_t counted = 0;
        for (int32_t j = 1; j <= n; ++j) {
            if (t.fARes[at(j)] <= 1.0E-10f) {
                w[at(j)] = kMissing;
            } else {
                w[at(j)] = std::log(t.fARes[at(j)]);
                ++counted;
            }
        }
        // With fewer than two usable resistivities there is nothing to smooth, and this
        // transient's resistivity and depth stay as they are; its dB/dt has already been smoothed.
        if (counted < 2) continue;
        for (int32_t j = 3; j <= n; ++j) {
            float s = 0.0f, g = 0.0f;
            for (int32_t k = -2; k <= 2; ++k) {
                const int32_t m = j + k;
                if (m < 1 || m > n || t.bSkip[at(m)] || w[at(m)] < missing_value::FSET_ABOVE) continue;
                s += kWFlt[k + 2] * w[at(m)];
                g += kWFlt[k + 2];
            }
            if (g <= 0.0f) {
                t.fARes[at(j)] = kMissing;
            } else {
                t.fARes[at(j)] = std::exp(s / g);
                // The depth is derived from the resistivity and must follow it: 100 at time 1
                // gives 28 * 10 = 280.
                t.fDepth[at(j)] = 28.0f * std::sqrt(t.fARes[at(j)] * t.fTWCen[at(j)]);
            }
        }
    }
    log_file::logtext("Moving average filtering is finished.");
    // B was integrated from the unsmoothed dB/dt, so it is worked out again for all transients,
    // and istatus is that of the integration.
    dbdt_2_b(rs, istatus);
}

namespace {

// Whether p lies inside the polygon (strictly: a point on a side is not).
bool inside(const point& p, const std::vector<point>& poly) {
    const std::size_t n = poly.size();
    if (n < 3) return false;
    double size = 0.0;
    for (const point& v : poly) size = std::max({size, std::fabs(v[0] - p[0]), std::fabs(v[1] - p[1])});
    // The tolerance grows with the farthest corner's distance from p, because rounding in the
    // products below grows with it; a loop reaching 500 away gives 5.0E-7.
    const double tol = 1.0E-9 * std::max(size, 1.0);
    bool in = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const point& a = poly[i];
        const point& b = poly[j];
        // On the side from a to b: not inside.
        const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
        // cross is the side's length times the distance of p from its line, so comparing it with
        // tol * len tests the distance. The comparisons with the side's extent keep out points on
        // the line but beyond its ends.
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        if (std::fabs(cross) <= tol * std::max(len, 1.0) && p[0] >= std::min(a[0], b[0]) - tol &&
            p[0] <= std::max(a[0], b[0]) + tol && p[1] >= std::min(a[1], b[1]) - tol &&
            p[1] <= std::max(a[1], b[1]) + tol)
            return false;
        // Counts the sides crossed by a ray from p towards larger x; an odd count means inside.
        // Testing one end with > and the other by its opposite counts a shared corner once and
        // passes over level sides, whose height difference would be a zero divisor.
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

// The wire of the transmitter loop of a transient of a fixed-loop survey:
// the loop file's polygon when the survey has one, else the rectangle of the
// loop's sides about its centre. Empty when the loop's place is not known.
std::vector<point> loop_of(review_plots::review_store& rs, const tmd_data::Trn& t) {
    auto& tmd = rs.tmd_data;
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    std::vector<point> poly;
    if (sv.bTxwFile && rs.txw_file.NTxw > 0) {
        int32_t j = 0, ierr = 0;
        txw_file::txw_get_itxw(rs.txw_file, t.dTxStn, j, ierr);
        // A file with a single loop serves every transient, even when the transmitter station
        // matches none. With several loops and no match, the rectangle below is used.
        if (ierr == 0 && j == 0 && rs.txw_file.NTxw == 1) j = 1;
        if (ierr == 0 && j >= 1) {
            const txw_file::Txw& w = rs.txw_file.hTxw[static_cast<std::size_t>(j - 1)];
            for (int32_t k = 0; k < std::min(w.NTxUTMV, txw_file::MTxXYZ); ++k)
                poly.push_back({w.dTxUTMV[static_cast<std::size_t>(k)][0], w.dTxUTMV[static_cast<std::size_t>(k)][1]});
            return poly;
        }
    }
    // The transient's own loop centre is used only when both its coordinates are set, so that a
    // half-set one is never mixed with the survey's.
    const bool own = tmd_data::is_set(t.dTxXYZC[0]) && tmd_data::is_set(t.dTxXYZC[1]);
    const double cx = own ? t.dTxXYZC[0] : sv.dTxXYZC[0], cy = own ? t.dTxXYZC[1] : sv.dTxXYZC[1];
    if (!tmd_data::is_set(cx) || !tmd_data::is_set(cy)) return poly;
    int32_t ncorner = 0, ierr = 0;
    std::array<float, 8> corner{};
    tmd_data::tmd_get_ftxxyv(sv.fTxLength, sv.fTxHPR[0], sv.iLengthUnit, ncorner, corner, ierr);
    if (ierr != 0) return poly;
    for (int32_t k = 0; k < ncorner; ++k)
        poly.push_back({cx + corner[static_cast<std::size_t>(2 * k)], cy + corner[static_cast<std::size_t>(2 * k + 1)]});
    return poly;
}

// A receiver outside the loop of a fixed-loop survey: there the vertical
// field changes sign and may rise for a while as the induced currents pass
// beneath it, which is the earth's response, not noise. Receivers of an
// unknown place are judged as any.
bool outside_fixed_loop(review_plots::review_store& rs, const tmd_data::Trn& t, const receiver_place& at) {
    auto& tmd = rs.tmd_data;
    if (tmd.hTemSurvey.iTemArray != 1 || !at) return false;
    const std::vector<point> poly = loop_of(rs, t);
    // A loop with fewer than three corners cannot place anything, so the receiver is judged as any
    // other. One standing on the wire counts as outside, because inside is strict.
    return poly.size() >= 3 && !inside(*at, poly);
}

// A transient as the log names it: its station, and its component when the
// store holds more than one.
std::string stn_name(const tmd_data::Trn& t, bool bCmp) {
    std::string s = "Rx.Stn " + std::string(str_util::trim(str_util::str_write_r8(t.dRxStn, "(F14.3)")));
    if (bCmp && t.iRxCmp >= 1 && t.iRxCmp <= 9)
        s += " " + std::string(common_tables::SCHNCMP[static_cast<std::size_t>(t.iRxCmp - 1)]);
    return s;
}

}  // namespace

// Gives one entry per transient, in their present order, left empty where no position is known.
// The transients are not changed, and a station file that cannot be read leaves the gaps empty
// without failing the caller.
std::vector<receiver_place> receiver_places(review_plots::review_store& rs, const std::string& sStnFile) {
    auto& tmd = rs.tmd_data;
    std::vector<receiver_place> places(static_cast<std::size_t>(std::max(tmd.NTrn, 0)));
    bool bMissing = false;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        const tmd_data::Trn& t = trn(rs, i);
        if (tmd_data::is_set(t.dRxXYZ[0]) && tmd_data::is_set(t.dRxXYZ[1]))
            places[static_cast<std::size_t>(i - 1)] = point{t.dRxXYZ[0], t.dRxXYZ[1]};
        else
            bMissing = true;
    }
    // Only a fixed loop's receivers are placed against the loop; the store
    // keeps its transients as they are (Read Stn File is the user's way to
    // give them the file's positions).
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    if (!bMissing || sv.iTemArray != 1 || sStnFile.empty() || !file_util::file_exists(sStnFile)) return places;
    // The station points are read into the store's station module for the
    // look-ups, and the module is given back as it was: what Read Stn File
    // or a writer reads later is theirs to read.
    auto& stations = rs.stn_file;
    const review_plots::stn_file::data held = stations;
    // The destructor puts the station module back on each way out, the early return after a failed
    // read included. held must be declared before restore, since locals are destroyed in reverse
    // order.
    struct give_back {
        review_plots::stn_file::data& to;
        const review_plots::stn_file::data& from;
        ~give_back() { to = from; }
    } restore{stations, held};
    std::string name = sStnFile;
    file_report::collector problems(sStnFile);
    const int32_t ierr = review_plots::stn_file::stn_read(rs.stn_file, rs.cft_data, name, sv.dLineNumber, sv.fRxHPR,
                                                          mdp_data::MdLine.lAzimuth, true, one_box(problems));
    problems.report("Receivers of the lines left out are placed between their neighbours; the data are not changed.");
    if (ierr != 0) return places;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        receiver_place& at = places[static_cast<std::size_t>(i - 1)];
        if (at) continue;
        review_plots::stn_file::xyz xyz = trn(rs, i).dRxXYZ;
        review_plots::stn_file::hpr hpr = trn(rs, i).fRxHPR;
        review_plots::stn_file::qcode q{};
        int32_t ierr = 0;
        review_plots::stn_file::stn_get_dxyzfhpr(rs.stn_file, trn(rs, i).dRxStn, sv.dLineNumber, xyz, hpr, q, ierr);
        if (ierr == 0 && tmd_data::is_set(xyz[0]) && tmd_data::is_set(xyz[1])) at = point{xyz[0], xyz[1]};
    }
    return places;
}

// Sets bSkip afresh for every window, so earlier marks, also those made by gma_time, are replaced.
// places is matched by transient number and must come from the same order of the data; a transient
// beyond its end falls back on its stored position.
void autoskip_apply(review_plots::review_store& rs, const autoskip_settings& s,
                    std::span<const receiver_place> places) {
    auto& tmd = rs.tmd_data;
    log_file::logtext(" ");
    log_file::logtext("Applying Auto Skip filters");
    skip_report::tally tally;
    bool bCmp = false;
    for (int32_t i = 2; i <= tmd.NTrn; ++i) bCmp = bCmp || trn(rs, i).iRxCmp != trn(rs, 1).iRxCmp;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        tmd_data::Trn& t = trn(rs, i);
        // The rule that ended the transient early, if one did.
        int32_t* tripped = nullptr;
        const int32_t n = std::min(t.NTW, tmd_data::MXTW);
        int32_t nUsed = 0;
        receiver_place at;
        if (static_cast<std::size_t>(i) <= places.size()) at = places[static_cast<std::size_t>(i - 1)];
        else if (tmd_data::is_set(t.dRxXYZ[0]) && tmd_data::is_set(t.dRxXYZ[1])) at = point{t.dRxXYZ[0], t.dRxXYZ[1]};
        const bool bJudgeSign = !outside_fixed_loop(rs, t, at);
        for (int32_t j = 1; j <= n; ++j) {
            const std::size_t k = static_cast<std::size_t>(j - 1);
            t.bSkip[k] = false;
            ++tally.nWindows;
            if (j < s.ITWBEG || j > s.ITWEND) {
                t.bSkip[k] = true;
                ++tally.nRange;
                continue;
            }
            // A value of zero or below drops its own window only, while the two rules below also
            // end everything after it.
            const bool negative = s.bDropNegativeData && bJudgeSign && t.fuVmag[k] <= 0.0f;
            if (!tripped && s.bApplyErrorFloor && t.fuVpct[k] > s.ErrorFloor) tripped = &tally.nError;
            // A rise counts only when the window's error is above 1, and an equal value counts as
            // a rise. For values 8, 5, 6, 3 with errors of 2, the third window trips the rule and
            // the first two stay in use. ITWBEG must be at least 1, since j > ITWBEG is what keeps
            // k - 1 inside the array. The error rule is tested first and gets the count when both
            // apply.
            if (!tripped && s.bDropPositiveSlope && bJudgeSign && j > s.ITWBEG &&
                t.fuVmag[k] - t.fuVmag[k - 1] >= 0.0f && t.fuVpct[k] > 1.0f)
                tripped = &tally.nSlope;
            t.bSkip[k] = negative || tripped;
            if (t.bSkip[k]) ++*(tripped ? tripped : &tally.nNegative);
            else ++nUsed;
        }
        const bool bSpared = !bJudgeSign && (s.bDropNegativeData || s.bDropPositiveSlope);
        tally.add(stn_name(t, bCmp), nUsed, n, bSpared ? "outside the loop: sign changes and rises kept as the earth's response" : "");
    }
    skip_report::log({s.ITWBEG, s.ITWEND, s.bApplyErrorFloor, s.ErrorFloor, s.bDropNegativeData, s.bDropPositiveSlope},
                     tally, log_file::shown);
    log_file::logtext("Auto Skip filtering is finished.");
}

void autoskip_filter(review_plots::review_store& rs, autoskip_settings& hAutoSkip, const std::string& sStnFile,
                     int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (tmd.NTrn < 1) {
        log_file::sError[0] = "ERROR: No valid data present.";
        log_file::logerr(1);
        istatus = 1;
        return;
    }
    log_file::logtext_reset();
    int32_t MTWK = 0;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) MTWK = std::max(MTWK, trn(rs, i).NTW);
    autoskip_edit(MTWK, hAutoSkip, istatus);
    // A non-zero status from the settings step ends here, before the station file is read or any
    // skip flag changes.
    if (istatus != 0) return;
    autoskip_apply(rs, hAutoSkip, receiver_places(rs, sStnFile));
}

// Unlike receiver_places, this overwrites the positions and angles held by the transients and
// leaves the file's points in the station module. A failed read returns before any transient is
// touched.
void tem_rxstn_xyzhpr(review_plots::review_store& rs, const std::string& sStnFile, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::logtext_reset();
    std::string name = sStnFile;
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    file_report::collector problems(sStnFile);
    istatus = review_plots::stn_file::stn_read(rs.stn_file, rs.cft_data, name, sv.dLineNumber, sv.fRxHPR,
                                               mdp_data::MdLine.lAzimuth, false, one_box(problems));
    problems.report(istatus == 0 ? "The stations of the lines left out are placed between their neighbours."
                                 : "No station positions were read; the data keep theirs.");
    if (istatus != 0) return;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        tmd_data::Trn& t = trn(rs, i);
        review_plots::stn_file::xyz xyz = t.dRxXYZ;
        review_plots::stn_file::hpr hpr = t.fRxHPR;
        review_plots::stn_file::qcode q{};
        int32_t ierr = 0;
        review_plots::stn_file::stn_get_dxyzfhpr(rs.stn_file, t.dRxStn, sv.dLineNumber, xyz, hpr, q, ierr);
        // A station the look-up cannot place keeps its former position and angles, as the results
        // are copied back only on success.
        if (ierr != 0) continue;
        t.dRxXYZ = xyz;
        t.fRxHPR = hpr;
    }
    log_file::logtext("Stn file station,east,north,elevation,[heading,pitch,roll] interpolated to Rx.Stn positions");
    // The map sets istatus anew, so a non-zero value here can mean that only the drawing failed
    // while the positions have already been replaced.
    tem_map_view_plot(rs, name, istatus);
}

}  // namespace review_app
