// The station store, its line order and statistics, and interpolation.
#include <algorithm>
#include <cmath>

#include "common/list_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/pn_intrp.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "numerics/survey_geometry.h"
#include "review_plots/rls_line.h"
#include "review_plots/stn_file.h"

namespace review_plots::stn_file {

namespace {

std::size_t u(int32_t i) { return static_cast<std::size_t>(i); }

// Each kind of message has its own counter in the store and is said three times at most, so a
// lookup repeated for many electrodes does not flood the log. The counter is why the mux lookups
// take the store as non-const. stn_initialize does not reset it.
void report_mux(data& S, std::size_t which, log_file::message m, const log_file::report_to& say) {
    if (++S.nMuxReports[which] <= 3) say(m);
}

// The limits start out reversed, minimum high and maximum low, so the first value put in sets
// both.
void reset_ranges(data& S) {
    S.fSSmin = S.fSLmin = S.fSXmin = S.fSYmin = S.fSZmin = S.fSDmin = 1.0E32f;
    S.fSSmax = S.fSLmax = S.fSXmax = S.fSYmax = S.fSZmax = S.fSDmax = missing_value::FSET_ABOVE;
}

}  // namespace

// The caller sets NStn and NStnLine first, since the arrays are sized from them. Whatever the
// store held is wiped, including statistics and ranges.
void stn_initialize(data& S, int32_t& iError) {
    iError = 0;
    // Capacity grows but never shrinks, with some room to spare: 100 stations get 256 slots, 300
    // get 364.
    if (S.MStn < S.NStn) S.MStn = std::max(S.NStn + 64, 256);
    if (S.MStnLine < S.NStnLine) S.MStnLine = std::max(1, S.NStnLine);
    for (auto* v : {&S.fStnS, &S.fStnL, &S.fStnX, &S.fStnY, &S.fStnZ, &S.fStnH, &S.fStnP, &S.fStnR})
        v->assign(u(S.MStn), missing_value::FMISSING);
    // Depth has 0 as its empty value, unlike the other real arrays, which get the missing value.
    S.fStnD.assign(u(S.MStn), 0.0f);
    S.iMuxBox.assign(u(S.MStn), 0);
    S.iMuxChn.assign(u(S.MStn), 0);
    S.dStnLine.assign(u(S.MStnLine), missing_value::DMISSING);
    S.iStnBeg.assign(u(S.MStnLine), 0);
    S.iStnEnd.assign(u(S.MStnLine), 0);
    S.hLineStat.assign(u(S.MStnLine), LineStat{});
    S.lStnAzm = 0;
    reset_ranges(S);
}

// ---------------------------------------------------------------- order and statistics

void stn_sort(data& S, int32_t& iError) {
    iError = 0;
    // Fewer than two points need no sorting. NStnLine must be above 0 even before the line table
    // exists, which is why store_points sets it.
    if (S.NStn <= 1 || S.NStnLine <= 0) return;
    std::vector<int32_t> js(u(S.NStn));
    if (S.NStnLine == 1) {
        sort_util::heapsort_r4(S.NStn, S.fStnS, js);
    } else {
        // Two keys per point lie side by side, line before station, so points are ordered by line
        // and then by station within it. A point with line offset 5 and station offset 30
        // contributes 5, 30.
        std::vector<float> keys(u(2 * S.NStn));
        for (int32_t i = 0; i < S.NStn; ++i) {
            keys[u(2 * i)] = S.fStnL[u(i)];
            keys[u(2 * i + 1)] = S.fStnS[u(i)];
        }
        sort_util::sort_mkey_r4(2, S.NStn, keys, js);
    }
    // The sort yields just the order in js, and each array is then rearranged by it. An array
    // added per station must be listed here as well, or its values would end up at other stations.
    for (auto* v : {&S.fStnS, &S.fStnL, &S.fStnX, &S.fStnY, &S.fStnZ, &S.fStnH, &S.fStnP, &S.fStnR, &S.fStnD})
        sort_util::reorder_r4(S.NStn, js, *v);
    sort_util::reorder_i4(S.NStn, js, S.iMuxBox);
    sort_util::reorder_i4(S.NStn, js, S.iMuxChn);
}

// Takes the steps between neighbouring points, so the points must be in station order. It gives
// the median station step, the median distance per station unit and the spread of that ratio.
void stn_inc_stats(int32_t NSD, const float* fSD, const float* fXD, const float* fYD, float& fDSmed, float& fdUdSmed,
                   float& fdUdSdev) {
    // A single point has no steps and keeps these values of 1, as do the ratio and its spread when
    // no step is long enough.
    fDSmed = fdUdSmed = fdUdSdev = 1.0f;
    if (NSD <= 1) return;
    std::vector<float> ds, ratio;
    for (int32_t i = 0; i + 1 < NSD; ++i) {
        const float d = std::fabs(fSD[i + 1] - fSD[i]);
        const float dx = fXD[i + 1] - fXD[i], dy = fYD[i + 1] - fYD[i];
        ds.push_back(d);
        // Steps under 0.001 station units would make the quotient blow up, so they count for the
        // median step but not for the ratio.
        if (d >= 0.001f) ratio.push_back(std::sqrt(dx * dx + dy * dy) / d);
    }
    int32_t ierr = 0;
    // The rank comes from the number of points but is capped at the number of steps. Five points
    // have four steps, and the third smallest is taken; two points have one step, and the cap does
    // not change the rank of 1.
    const int32_t k = (NSD + 1) / 2;
    sort_util::selectk_r4(std::min(k, NSD - 1), NSD - 1, ds, ierr);
    fDSmed = ds[u(std::min(k, NSD - 1) - 1)];
    const auto ND = static_cast<int32_t>(ratio.size());
    if (ND > 0) {
        // The selection rearranges its input, so it works on a copy.
        std::vector<float> work(ratio);
        sort_util::selectk_r4((ND + 1) / 2, ND, work, ierr);
        fdUdSmed = work[u((ND + 1) / 2 - 1)];
        float s = 0.0f;
        for (const float r : ratio) s += std::fabs(r - fdUdSmed);
        // The spread is the mean absolute difference from the median, not a standard deviation.
        // Ratios of 1, 1 and 2 have median 1 and spread 1/3.
        fdUdSdev = s / static_cast<float>(ND);
    }
}

// For each line it fits a straight trend, measures the station steps, collects the ranges and
// derives the line type. It needs the table from build_line_table. A store with one point is left
// as stn_initialize made it.
void stn_line_stats(data& S, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    if (S.NStn <= 1 || S.NStnLine <= 0) return;
    for (int32_t L = 0; L < S.NStnLine; ++L) {
        const int32_t i1 = S.iStnBeg[u(L)], i2 = S.iStnEnd[u(L)], n = i2 - i1 + 1;
        if (i1 < 1 || n < 1) continue;
        LineStat& h = S.hLineStat[u(L)];
        // Views into the store's arrays without a copy, so they hold good only while those arrays
        // are not resized.
        const std::span<const float> x(&S.fStnX[u(i1 - 1)], u(n)), y(&S.fStnY[u(i1 - 1)], u(n));
        int32_t ierr = 0;
        rls_line::linefit_get(n, x, y, h.fStnX0, h.fStnY0, h.fStnUazm, h.fUmin, h.fUmax, h.fVdev, h.fVnsr, ierr, say);
        // Must come before the along-line part, which divides by fdUdSmed.
        stn_inc_stats(n, &S.fStnS[u(i1 - 1)], x.data(), y.data(), h.fDSmed, h.fdUdSmed, h.fdUdSdev);
        // Stations that mostly share one position give no distance per
        // station unit: the along-line origin then stays unknown.
        if (h.fdUdSmed > 0.0f) {
            // Sine and cosine of the trend project a point onto the line, with the azimuth
            // clockwise from north. At 90 degrees s is 1 and c is 0, so the along-line distance is
            // simply the easting difference.
            const float a = survey_geometry::radians(h.fStnUazm, survey_geometry::DEG_TO_RAD_SHORT), s = std::sin(a), c = std::cos(a);
            std::vector<float> us(u(n));
            for (int32_t i = 0; i < n; ++i)
                us[u(i)] = ((x[u(i)] - h.fStnX0) * s + (y[u(i)] - h.fStnY0) * c) / h.fdUdSmed;
            sort_util::selectk_r4((n + 1) / 2, n, us, iError);
            h.fStnS0 = us[u((n + 1) / 2 - 1)];
        } else {
            h.fStnS0 = missing_value::FMISSING;
        }
        // These ranges hold the stored offsets, not full coordinates; stn_get_range adds the
        // origins back.
        h.fSSmin = h.fSXmin = h.fSYmin = h.fSZmin = h.fSDmin = 1.0E32f;
        h.fSSmax = h.fSXmax = h.fSYmax = h.fSZmax = h.fSDmax = missing_value::FSET_ABOVE;
        for (int32_t i = i1 - 1; i < i2; ++i) {
            auto widen = [](float v, float& lo, float& hi) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            };
            widen(S.fStnS[u(i)], h.fSSmin, h.fSSmax);
            widen(S.fStnX[u(i)], h.fSXmin, h.fSXmax);
            widen(S.fStnY[u(i)], h.fSYmin, h.fSYmax);
            widen(S.fStnZ[u(i)], h.fSZmin, h.fSZmax);
            widen(S.fStnD[u(i)], h.fSDmin, h.fSDmax);
        }
        // The later test wins. A noise ratio of 12 percent makes type 2, but a ratio spread of 0.3
        // around a median of 1.0 exceeds a quarter of it and turns the same line into type 3. Type
        // 1 is the one whose headings stn_heading_update replaces.
        h.iLineType = 1;
        if (h.fVnsr > 10.0f) h.iLineType = 2;
        if (h.fdUdSdev > 0.25f * h.fdUdSmed) h.iLineType = 3;
    }
}

// Gives the line's position counted from 1, or 0 when no line lies within 0.001 of dLineK. The
// first match is taken.
void stn_line_match(const data& S, double dLineK, int32_t& iLineK) {
    iLineK = 0;
    for (int32_t L = 1; L <= S.NStnLine; ++L)
        if (std::fabs(dLineK - S.dStnLine[u(L - 1)]) < 0.001) {
            iLineK = L;
            return;
        }
}

// Finds the two lines around dLineK and their weights, which add up to 1. iQLine is 3 at a line, 2
// between lines and 1 outside them; outside, the weights extrapolate from the two nearest lines.
void stn_line_wgt(const data& S, double dLineK, int32_t& iLine1, int32_t& iLine2, float& fWgtL1, float& fWgtL2,
                  int32_t& iQLine, int32_t& iError) {
    iError = 0;
    iQLine = 0;
    // The tolerance scales with the size of the line number: a hundred times the gap between
    // neighbouring doubles there.
    const double t = 100.0 * real_util::spacing(dLineK);
    auto near = [&](int32_t L) { return std::fabs(dLineK - S.dStnLine[u(L - 1)]) < t; };
    if (S.NStnLine < 1) {
        iLine1 = iLine2 = 0;
        fWgtL1 = 1.0f;
        fWgtL2 = 0.0f;
        iError = 1;
        return;
    }
    // With one line there is nothing to weigh, so it gets the full weight and iLine2 is 0, which
    // interpolate checks before it uses a second line.
    if (S.NStnLine == 1) {
        iLine1 = 1;
        iLine2 = 0;
        fWgtL1 = 1.0f;
        fWgtL2 = 0.0f;
        iQLine = near(1) ? 3 : 1;
        return;
    }
    int32_t j = 0;
    // The search relies on line numbers in ascending order, as stn_sort and build_line_table leave
    // them. j is the line below dLineK, with 0 meaning before the first.
    common::pn_intrp::hunt_bracket_r8(S.NStnLine, std::span<const double>(S.dStnLine.data(), u(S.NStnLine)), dLineK, j);
    if (j == 0) {
        iLine1 = 1;
        iLine2 = 2;
        iQLine = near(1) ? 3 : 1;
    } else if (j >= S.NStnLine) {
        iLine1 = S.NStnLine - 1;
        iLine2 = S.NStnLine;
        iQLine = near(S.NStnLine) ? 3 : 1;
    } else {
        iLine1 = j;
        iLine2 = j + 1;
        iQLine = near(j) || near(j + 1) ? 3 : 2;
    }
    fWgtL2 = static_cast<float>((dLineK - S.dStnLine[u(iLine1 - 1)]) /
                                (S.dStnLine[u(iLine2 - 1)] - S.dStnLine[u(iLine1 - 1)]));
    fWgtL1 = 1.0f - fWgtL2;
}

// There is no error flag: an unknown line gives zeros throughout. The origins are added in double,
// so the trend's reference point comes back in full coordinates.
void stn_get_trend(const data& S, double dLineNumber, double& dTrendS0, double& dTrendX0, double& dTrendY0,
                   float& fTrendAzm, float& fTrendUmin, float& fTrendUmax) {
    dTrendS0 = dTrendX0 = dTrendY0 = 0.0;
    fTrendAzm = fTrendUmin = fTrendUmax = 0.0f;
    int32_t L = 0;
    stn_line_match(S, dLineNumber, L);
    if (L == 0) return;
    const LineStat& h = S.hLineStat[u(L - 1)];
    dTrendS0 = static_cast<double>(h.fStnS0) + S.iStnS0;
    dTrendX0 = static_cast<double>(h.fStnX0) + S.iStnX0;
    dTrendY0 = static_cast<double>(h.fStnY0) + S.iStnY0;
    fTrendAzm = h.fStnUazm;
    fTrendUmin = h.fUmin;
    fTrendUmax = h.fUmax;
}

// An unknown line gives zeros. iStnDist then tells the cases apart, because stn_line_stats assigns
// types 1 to 3.
void stn_get_stats(const data& S, double dLineNumber, int32_t& iStnDist, float& fStnVdev, float& fStnVnsr,
                   float& fStnDSmed, float& fStnDRDSmed, float& fStnDRDSdev) {
    iStnDist = 0;
    fStnVdev = fStnVnsr = fStnDSmed = fStnDRDSmed = fStnDRDSdev = 0.0f;
    int32_t L = 0;
    stn_line_match(S, dLineNumber, L);
    if (L == 0) return;
    const LineStat& h = S.hLineStat[u(L - 1)];
    iStnDist = h.iLineType;
    fStnVdev = h.fVdev;
    fStnVnsr = h.fVnsr;
    fStnDSmed = h.fDSmed;
    fStnDRDSmed = h.fdUdSmed;
    fStnDRDSdev = h.fdUdSdev;
}

// An unknown line gives zeros. Station, easting and northing get their origins back, while
// elevation and depth are stored without an origin and go out as they are.
void stn_get_range(const data& S, double dLineNumber, double& dStnSmin, double& dStnSmax, double& dStnXmin,
                   double& dStnXmax, double& dStnYmin, double& dStnYmax, double& dStnZmin, double& dStnZmax,
                   double& dStnDmin, double& dStnDmax) {
    dStnSmin = dStnSmax = dStnXmin = dStnXmax = dStnYmin = dStnYmax = dStnZmin = dStnZmax = dStnDmin = dStnDmax = 0.0;
    int32_t L = 0;
    stn_line_match(S, dLineNumber, L);
    if (L == 0) return;
    const LineStat& h = S.hLineStat[u(L - 1)];
    dStnSmin = static_cast<double>(h.fSSmin) + S.iStnS0;
    dStnSmax = static_cast<double>(h.fSSmax) + S.iStnS0;
    dStnXmin = static_cast<double>(h.fSXmin) + S.iStnX0;
    dStnXmax = static_cast<double>(h.fSXmax) + S.iStnX0;
    dStnYmin = static_cast<double>(h.fSYmin) + S.iStnY0;
    dStnYmax = static_cast<double>(h.fSYmax) + S.iStnY0;
    dStnZmin = h.fSZmin;
    dStnZmax = h.fSZmax;
    dStnDmin = h.fSDmin;
    dStnDmax = h.fSDmax;
}

// Replaces the headings on type 1 lines by the line's fitted azimuth, so stn_line_stats has to run
// first. Lines of the other types keep the headings they have.
void stn_heading_update(data& S, int32_t& iError) {
    iError = 0;
    if (S.NStn <= 1 || S.NStnLine <= 0) return;
    for (int32_t L = 0; L < S.NStnLine; ++L) {
        if (S.hLineStat[u(L)].iLineType != 1) continue;
        // The test for i >= 1 skips an unused table entry, whose begin is 0.
        for (int32_t i = S.iStnBeg[u(L)]; i >= 1 && i <= S.iStnEnd[u(L)]; ++i)
            S.fStnH[u(i - 1)] = S.hLineStat[u(L)].fStnUazm;
    }
}

// ---------------------------------------------------------------- interpolation

namespace {

// Names the arrays that interpolate can work on. aX and aY are treated apart there, because those
// two need an origin added.
enum array_id { aX, aY, aZ, aH, aP, aR, aD };

// Returns a reference to the store's own array, so no station data is copied for an interpolation.
const std::vector<float>& array_of(const data& S, array_id a) {
    switch (a) {
        case aX: return S.fStnX;
        case aY: return S.fStnY;
        case aZ: return S.fStnZ;
        case aH: return S.fStnH;
        case aP: return S.fStnP;
        case aR: return S.fStnR;
        default: return S.fStnD;
    }
}

// Station code of s on a line: 1 outside, 2 between stations, 3 at one.
int32_t station_code(std::span<const float> S, float s) {
    const auto n = static_cast<int32_t>(S.size());
    // Taking the smaller and larger end makes the test work for stations that run in either
    // direction.
    const float lo = std::min(S.front(), S.back()), hi = std::max(S.front(), S.back());
    const float tol = 10.0f * real_util::spacing(std::max(std::fabs(lo), std::fabs(hi)));
    if (s < lo - tol || s > hi + tol) return 1;
    if (std::fabs(s - lo) <= tol || std::fabs(s - hi) <= tol) return 3;
    int32_t j = 0;
    sort_util::hunt_bracket_r4(n, S, s, j);
    if (j < 1 || j >= n) return 1;
    // Within one percent of the interval counts as being at a station. Between 100 and 110 that is
    // 0.1, so 100.05 gives 3 and 105 gives 2.
    const float step = std::fabs(S[u(j)] - S[u(j - 1)]);
    return std::fabs(s - S[u(j - 1)]) <= 0.01f * step || std::fabs(S[u(j)] - s) <= 0.01f * step ? 3 : 2;
}

// Works in two stages: along each of the two nearest lines by station, then across them by the
// weights from stn_line_wgt. iQIntrp receives the line code first and the station code second. On
// an error out is left alone, so callers test iError before they use it.
template <std::size_t N>
void interpolate(const data& S, double dStnSK, double dLineK, const std::array<array_id, N>& ids,
                 std::array<double, N>& out, qcode& iQIntrp, int32_t& iError) {
    iError = 0;
    iQIntrp = {0, 0};
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with huge values.
    if (S.NStn < 1 || !(std::fabs(dStnSK) <= 1.0E20) || !(std::fabs(dLineK) <= 1.0E20)) {
        iError = 1;
        return;
    }
    int32_t l1 = 0, l2 = 0;
    float w1 = 1, w2 = 0;
    stn_line_wgt(S, dLineK, l1, l2, w1, w2, iQIntrp[0], iError);
    if (iError != 0) return;
    // The origin is subtracted in double before the cast, which keeps the station's decimals and
    // puts it on the same footing as fStnS.
    const float s = static_cast<float>(dStnSK - S.iStnS0);
    auto on_line = [&](int32_t L, bool code) {
        std::array<double, N> v{};
        const int32_t i1 = S.iStnBeg[u(L - 1)], n = S.iStnEnd[u(L - 1)] - i1 + 1;
        if (i1 < 1 || n < 1) return v;
        const std::span<const float> Sd(&S.fStnS[u(i1 - 1)], u(n));
        for (std::size_t k = 0; k < N; ++k) {
            const std::span<const float> Y(&array_of(S, ids[k])[u(i1 - 1)], u(n));
            const std::array<float, 2> ends = ids[k] == aX || ids[k] == aY ? std::array<float, 2>{1.0E30f, 1.0E30f}
                                                                         : std::array<float, 2>{0.0f, 0.0f};
            // A line with one station has nothing to interpolate, and its value holds for any
            // station asked for.
            float y = Y[0];
            if (n > 1) common::pn_intrp::p1intrp_r4(n, Sd, Y, ends, s, y, common::pn_intrp::table_never_empty);
            v[k] = y;
        }
        if (code)
            iQIntrp[1] = n > 1 ? station_code(Sd, s) : (std::fabs(Sd[0] - s) <= 10.0f * real_util::spacing(s) ? 3 : 1);
        return v;
    };
    const auto v1 = on_line(l1, true);
    // A negligible second weight saves the second interpolation. v1 then stands in for v2, and as
    // the weights add up to 1 the result is v1 itself.
    const auto v2 = l2 > 0 && std::fabs(w2) > 1.0E-5f ? on_line(l2, false) : v1;
    for (std::size_t k = 0; k < N; ++k) {
        // Values of 10 and 20 with weights 0.75 and 0.25 give 12.5. The origin is the same for
        // both lines, so it is added once, after the weighting.
        out[k] = static_cast<double>(w1) * v1[k] + static_cast<double>(w2) * v2[k];
        if (ids[k] == aX) out[k] += S.iStnX0;
        if (ids[k] == aY) out[k] += S.iStnY0;
    }
}

}  // namespace

// On an error dXYZ keeps what the caller had in it; the heading, coordinate and depth variants
// below do the same with their results.
void stn_get_dxyz(const data& S, double dStnSK, double dLineK, xyz& dXYZ, qcode& iQIntrp, int32_t& iError) {
    std::array<double, 3> v{};
    interpolate<3>(S, dStnSK, dLineK, {aX, aY, aZ}, v, iQIntrp, iError);
    if (iError == 0) dXYZ = v;
}

void stn_get_fhpr(const data& S, double dStnSK, double dLineK, hpr& fHPR, qcode& iQIntrp, int32_t& iError) {
    std::array<double, 3> v{};
    interpolate<3>(S, dStnSK, dLineK, {aH, aP, aR}, v, iQIntrp, iError);
    if (iError == 0)
        for (std::size_t k = 0; k < 3; ++k) fHPR[k] = static_cast<float>(v[k]);
}

// Fetches position and angles in one pass, so both rest on the same lines and weights and the line
// search is done once.
void stn_get_dxyzfhpr(const data& S, double dStnSK, double dLineK, xyz& dXYZ, hpr& fHPR, qcode& iQIntrp,
                      int32_t& iError) {
    std::array<double, 6> v{};
    interpolate<6>(S, dStnSK, dLineK, {aX, aY, aZ, aH, aP, aR}, v, iQIntrp, iError);
    if (iError != 0) return;
    dXYZ = {v[0], v[1], v[2]};
    for (std::size_t k = 0; k < 3; ++k) fHPR[k] = static_cast<float>(v[3 + k]);
}

void stn_get_dxyzfd(const data& S, double dStnSK, double dLineK, xyz& dXYZ, float& fDepth, qcode& iQIntrp,
                    int32_t& iError) {
    std::array<double, 4> v{};
    interpolate<4>(S, dStnSK, dLineK, {aX, aY, aZ, aD}, v, iQIntrp, iError);
    if (iError != 0) return;
    dXYZ = {v[0], v[1], v[2]};
    fDepth = static_cast<float>(v[3]);
}

// Finds a station by mux box and electrode with a search from the start of the store, and the
// first match wins. The results are set to missing, and the depth to 0, before anything can fail.
void stn_get_orbaxyz(data& S, int32_t iMuxBoxK, int32_t iMuxChnK, double& dStn, double& dLine, xyz& dXYZ, float& fDepth,
                     int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    fDepth = 0.0f;
    dStn = dLine = missing_value::DMISSING;
    dXYZ = {missing_value::DMISSING, missing_value::DMISSING, missing_value::DMISSING};
    if (S.NStn < 1 || S.NStnLine < 1) {
        iError = 1;
        return;
    }
    auto range = [&](std::size_t which, const char* what, int32_t v) {
        report_mux(S, which, {{"Stn_Get_OrbaXYZ.ERROR", std::string(what) + std::to_string(v) + " < 0 or > 32"}}, say);
        iError = 1;
    };
    // Zero is accepted for both numbers. Points from a file without mux columns carry 0 and 0, so
    // that pair finds the first of them.
    if (iMuxBoxK < 0 || iMuxBoxK > 32) return range(0, "Mux Box=", iMuxBoxK);
    if (iMuxChnK < 0 || iMuxChnK > 32) return range(1, "Mux Electrode=", iMuxChnK);
    for (int32_t i = 0; i < S.NStn; ++i) {
        if (S.iMuxBox[u(i)] != iMuxBoxK || S.iMuxChn[u(i)] != iMuxChnK) continue;
        dStn = static_cast<double>(S.fStnS[u(i)]) + S.iStnS0;
        dLine = static_cast<double>(S.fStnL[u(i)]) + S.iStnL0;
        dXYZ = {static_cast<double>(S.fStnX[u(i)]) + S.iStnX0, static_cast<double>(S.fStnY[u(i)]) + S.iStnY0,
                S.fStnZ[u(i)]};
        fDepth = S.fStnD[u(i)];
        return;
    }
    report_mux(S, 2,
               {{"Stn_Get_OrbaXYZ.ERROR: Did not find stn file data for",
                 "Orba Mux Box=" + std::to_string(iMuxBoxK) + ",  Electrode=" + std::to_string(iMuxChnK)}},
               say);
    iError = 1;
}

// The reverse lookup, from station and line to mux box and electrode. Nothing is preset, so when
// the station is not found the results keep the caller's values.
void stn_get_orbamux(data& S, double dStnK, double dLineK, xyz& dXYZK, float& fDepthK, int32_t& iMuxBoxK,
                     int32_t& iMuxChnK, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    if (S.NStn < 1 || S.NStnLine < 1) {
        iError = 1;
        return;
    }
    auto not_found = [&](std::size_t which) {
        report_mux(S, which,
                   {{"Stn_Get_OrbaMux.ERROR: Did not find stn-file data for",
                     "Stn=" + str_util::str_write_xyzr8(dStnK) + ",  Line=" + str_util::str_write_xyzr8(dLineK)}},
                   say);
        iError = 1;
    };
    int32_t L = 0;
    stn_line_match(S, dLineK, L);
    if (L == 0) return not_found(3);
    const int32_t i1 = S.iStnBeg[u(L - 1)], n = S.iStnEnd[u(L - 1)] - i1 + 1;
    int32_t pos = 0;
    // The large start value makes the distance test below fail when the line has no points to
    // search.
    float dist = 1.0E32f;
    if (i1 >= 1 && n >= 1)
        list_util::list_nearest_r4(static_cast<float>(dStnK - S.iStnS0), n,
                                   std::span<const float>(&S.fStnS[u(i1 - 1)], u(n)), pos, dist);
    // The nearest station counts only within 0.001 of the one asked for; there is no interpolation
    // here, since an electrode belongs to one station.
    if (pos < 1 || std::fabs(dist) > 0.001f) return not_found(4);
    // Both the line's begin and pos count from 1, so two are taken off in all: begin 5 and pos 1
    // give index 4.
    const int32_t i = i1 - 1 + pos - 1;
    dXYZK = {static_cast<double>(S.fStnX[u(i)]) + S.iStnX0, static_cast<double>(S.fStnY[u(i)]) + S.iStnY0,
             S.fStnZ[u(i)]};
    fDepthK = S.fStnD[u(i)];
    iMuxBoxK = S.iMuxBox[u(i)];
    iMuxChnK = S.iMuxChn[u(i)];
    auto range = [&](std::size_t which, const char* what, int32_t v) {
        report_mux(S, which, {{"Stn_Get_OrbaMux.ERROR", std::string(what) + std::to_string(v) + " < 0 or > 32"}}, say);
        iError = 1;
    };
    // The range test comes after the results are filled in, so with this error the caller still
    // receives the position and the offending numbers.
    if (iMuxBoxK < 0 || iMuxBoxK > 32) range(5, "Mux Box=", iMuxBoxK);
    else if (iMuxChnK < 0 || iMuxChnK > 32) range(6, "Mux Electrode=", iMuxChnK);
}

// Hands out the origins that turn stored offsets into full values. An empty store gives zeros and
// an error, so origins left from an earlier file are not passed on.
void stn_get_xyoffset(const data& S, int32_t& iSoffset, int32_t& iLoffset, int32_t& iXoffset, int32_t& iYoffset,
                      int32_t& iError) {
    iError = 0;
    if (S.NStn > 0) {
        iSoffset = S.iStnS0;
        iLoffset = S.iStnL0;
        iXoffset = S.iStnX0;
        iYoffset = S.iStnY0;
    } else {
        iSoffset = iLoffset = iXoffset = iYoffset = 0;
        iError = 1;
    }
}

}  // namespace review_plots::stn_file
