/*
 * Splits the line's transients into sections and prepares them for plotting. qcs_allocate numbers
 * the sections, gives each its first and last transient and a starting noise floor, then has the
 * ranges worked out. It must run before qcs_section_initialize, which ranges one section again and
 * turns the result into a plot window. That call also leaves the view's noise floor and axis scale
 * in the shared store, where the point search reads the scale. Sections, transients and views are
 * numbered from 1.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "review_plots/igr_util.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/qcs_store.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace qcs_plot {

namespace {

using store::trn;

// Gap between x and the next representable number of its precision.
template <class T>
T spacing(T x) {
    x = std::fabs(x);
    if (x == T(0)) return std::numeric_limits<T>::min();
    return std::nextafter(x, std::numeric_limits<T>::infinity()) - x;
}

// A section's first noise floor for the dB/dt and B views: a decade below
// the median magnitude of its transients' last readings. The late windows,
// where noise, sferics and negative readings show, then spread over the
// lower part of the axis rather than lying in its bottom pixels. At most
// 1.0 (the largest floor that acts), at least 1.0E-12 (the smallest a user
// may type); 1.0 when the section has no such reading.
float first_noise_floor(const tmd_data::data& tmd, const Section& h, int32_t iPlotType) {
    std::vector<float> late;
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        const tmd_data::Trn& t = trn(tmd, i);
        // Looks back from the last window for the latest reading that is set. The break stands
        // outside the test for zero and non-finite values, so such a reading makes the transient
        // contribute nothing.
        for (int32_t k = std::min(t.NTW, tmd_data::MXTW) - 1; k >= 0; --k) {
            const float v = store::value(t, iPlotType, static_cast<std::size_t>(k));
            if (!tmd_data::is_set(v)) continue;
            if (v != 0.0f && std::isfinite(v)) late.push_back(std::fabs(v));
            break;
        }
    }
    if (late.empty()) return 1.0f;
    std::nth_element(late.begin(), late.begin() + static_cast<std::ptrdiff_t>(late.size() / 2), late.end());
    const double q = late[late.size() / 2];
    // Last readings of 0.003, 0.02 and 0.5 have the median 0.02; its log10 of about -1.7 rounds
    // down to -2, one less is -3, and the floor is 0.001. With an even count the upper of the
    // middle two serves as the median.
    const double floor = std::pow(10.0, std::floor(std::log10(q)) - 1.0);
    return static_cast<float>(std::clamp(floor, 1.0E-12, 1.0));
}

}  // namespace

void qcs_initialize_sectionj(Section& hSectionJ, int32_t& iError) {
    iError = 0;
    hSectionJ = Section{};
}

void qcs_allocate(review_plots::review_store& rs, int32_t& iError, const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    const int32_t iTemArray = tmd.hTemSurvey.iTemArray;
    if (tmd.NTrn < 1) {
        iError = 1;
        return;
    }
    std::vector<int32_t> iTemSection(static_cast<std::size_t>(tmd.NTrn));
    int32_t nsec = 0;
    int32_t iRxCmp0 = -2147483647;
    double dTxStn0 = missing_value::DMISSING;
    float fRxTxStn0 = missing_value::FMISSING;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        const tmd_data::Trn& t = trn(tmd, i);
        // A new component opens a section whatever iTemArray is. Codes 1, 5 and 6 also split on a
        // change of dTxStn, code 2 on a change of dRxStn - dTxStn. The tolerance of 10000 gaps
        // absorbs rounding: for an offset of 100 in single precision it is about 0.076.
        bool open = t.iRxCmp != iRxCmp0;
        if (!open && (iTemArray == 1 || iTemArray == 5 || iTemArray == 6))
            open = std::fabs(dTxStn0 - t.dTxStn) > 10000.0 * spacing(dTxStn0);
        else if (!open && iTemArray == 2)
            open = std::fabs(fRxTxStn0 - static_cast<float>(t.dRxStn - t.dTxStn)) > 10000.0f * spacing(fRxTxStn0);
        if (open) {
            // The reference stays that of the section's first transient, so small steps add up and
            // open a section once their sum passes the tolerance.
            iRxCmp0 = t.iRxCmp;
            dTxStn0 = t.dTxStn;
            fRxTxStn0 = static_cast<float>(t.dRxStn - t.dTxStn);
            ++nsec;
        }
        iTemSection[static_cast<std::size_t>(i - 1)] = nsec;
    }
    S.NSection = nsec;
    // The table only grows, with four to spare: 6 sections give room for 10. MSection may thus
    // exceed NSection, and NSection is the limit for valid entries.
    if (S.MSection < S.NSection) {
        S.MSection = S.NSection + 4;
        S.hSection.assign(static_cast<std::size_t>(S.MSection), Section{});
    }
    int32_t js = -1;
    int32_t ierr = 0;
    for (int32_t i = 1; i <= tmd.NTrn; ++i) {
        const int32_t s = iTemSection[static_cast<std::size_t>(i - 1)];
        if (s != js) {
            js = s;
            if (js > S.MSection) {
                say({{"QCS_Allocate.ERROR", "JS=" + std::to_string(js) + " > MSection=" + std::to_string(S.MSection)}});
                iError = 2;
                return;
            }
            // The table may still hold sections from an earlier call, so each entry is cleared as
            // its first transient comes up. iTrnEnd then moves along with the transients and stops
            // at the section's last.
            qcs_initialize_sectionj(S.hSection[static_cast<std::size_t>(js - 1)], ierr);
            S.hSection[static_cast<std::size_t>(js - 1)].iTrnBeg = i;
        }
        tmd.hTrn[static_cast<std::size_t>(i - 1)].iSection = js;
        S.hSection[static_cast<std::size_t>(js - 1)].iTrnEnd = i;
    }
    for (int32_t j = 1; j <= S.NSection; ++j) {
        Section& h = S.hSection[static_cast<std::size_t>(j - 1)];
        for (int32_t p : {1, 2}) h.fYPNoise[static_cast<std::size_t>(p - 1)] = first_noise_floor(tmd, h, p);
    }
    qcs_range_sections(rs, iError, say);
}

void qcs_range_sections(review_plots::review_store& rs, int32_t& iError, const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    auto& S = rs.qcs_plot;
    iError = 0;
    log_file::inqwinterror("QCS_Range_Sections 308");
    if (tmd.NTrn >= 1 && S.NSection >= 1) {
        int32_t ierr = 0;
        for (int32_t j = 1; j <= S.NSection; ++j)
            qcs_range_sectionj(rs, S.hSection[static_cast<std::size_t>(j - 1)], ierr, say);
        return;
    }
    say({{"QCS_Range_Sections.ERROR: no data", "NTrn=" + std::to_string(tmd.NTrn) + " < 1 or",
          "NSection=" + std::to_string(S.NSection) + " < 1."}});
    iError = 1;
}

void qcs_range_sectionj(const review_plots::review_store& rs, Section& h, int32_t& iError,
                        const log_file::report_to& say) {
    auto& tmd = rs.tmd_data;
    iError = 0;
    log_file::inqwinterror("QCS_Range_SectionJ 351");
    if (h.iTrnBeg < 1 || h.iTrnBeg > tmd.NTrn || h.iTrnEnd < 1 || h.iTrnEnd > tmd.NTrn) {
        say({{"QCS_Range_SectionJ.ERROR",
              "iTrnBeg=" + std::to_string(h.iTrnBeg) + " < 1 or > NTrn=" + std::to_string(tmd.NTrn),
              "iTrnEnd=" + std::to_string(h.iTrnEnd) + " < 1 or > NTrn=" + std::to_string(tmd.NTrn)}});
        iError = 1;
        return;
    }
    if (h.iTrnEnd < h.iTrnBeg) {
        say({{"QCS_Range_SectionJ.ERROR",
              "iTrnBeg=" + std::to_string(h.iTrnBeg) + " > iTrnEnd=" + std::to_string(h.iTrnEnd)}});
        iError = 1;
        return;
    }
    // Collected in a fresh Section so that old extremes, for instance from before a flip, cannot
    // linger. Fields not copied at the end fall back to their starting values, so a new one that
    // must last has to be carried over there.
    Section r;
    // The ends of the section serve as its station limits, which requires dRxStn to run upward
    // through it.
    r.fStnMin = static_cast<float>(trn(tmd, h.iTrnBeg).dRxStn);
    r.fStnMax = static_cast<float>(trn(tmd, h.iTrnEnd).dRxStn);
    for (int32_t i = h.iTrnBeg; i <= h.iTrnEnd; ++i) {
        const tmd_data::Trn& t = trn(tmd, i);
        r.fTWCmin = std::min(r.fTWCmin, t.fTWCmin);
        r.fTWCmax = std::max(r.fTWCmax, t.fTWCmax);
        r.fuVmin = std::min(r.fuVmin, t.fuVmin);
        r.fuVmax = std::max(r.fuVmax, t.fuVmax);
        // A transient without B values would bring its missing marker into the minimum, so it is
        // left out.
        if (t.fBmax > missing_value::FSET_ABOVE) {
            r.fBmin = std::min(r.fBmin, t.fBmin);
            r.fBmax = std::max(r.fBmax, t.fBmax);
        }
        if (t.fARmax > 1.0E-6f) {
            r.fARmin = std::min(r.fARmin, t.fARmin);
            r.fARmax = std::max(r.fARmax, t.fARmax);
        }
    }
    r.iTrnBeg = h.iTrnBeg;
    r.iTrnEnd = h.iTrnEnd;
    r.fYPNoise = h.fYPNoise;
    h = r;
}

void qcs_section_initialize(review_plots::review_store& rs, int32_t iSection, int32_t iPlotType, float& fXPmin,
                            float& fXPmax, float& fYPmin, float& fYPmax, int32_t& iError,
                            const log_file::report_to& say) {
    auto& S = rs.qcs_plot;
    iError = 0;
    fXPmin = 0.0f;
    fXPmax = 1.0f;
    fYPmin = 0.0f;
    fYPmax = 1.0f;
    const char* head = "QCS_Section_Initialize.ERROR:";
    if (iSection < 1 || iSection > S.NSection) {
        say({{head, "iSection=" + std::to_string(iSection) + " < 1 or > NSection=" + std::to_string(S.NSection)}});
        iError = 1;
        return;
    }
    if (iPlotType < 1 || iPlotType > MPltType) {
        say({{head, "iPlotType=" + std::to_string(iPlotType) + " < 1 or > MPlotType=" + std::to_string(MPltType)}});
        iError = 1;
        return;
    }
    Section& h = S.hSection[static_cast<std::size_t>(iSection - 1)];
    qcs_range_sectionj(rs, h, iError, say);
    if (iError != 0) return;
    fXPmin = h.fStnMin;
    fXPmax = h.fStnMax;
    const float fDXmin = std::max(10.0f * spacing(fXPmax), 0.005f);
    if (fXPmax - fXPmin < fDXmin) {
        // One station alone would give a window of no width. At station 100 the limits become
        // 99.995 and then 99.995 + 0.01 = 100.005, so the station sits in the middle.
        fXPmin = fXPmin - fDXmin;
        fXPmax = fXPmin + 2.0f * fDXmin;
    }
    auto fail = [&](const char* what) {
        say({{head, "iPlotType=" + std::to_string(iPlotType) + what}});
        iError = 1;
    };
    if (fXPmin < missing_value::FSET_ABOVE || fXPmax < missing_value::FSET_ABOVE) {
        // Keep the preset window on failure.
        fXPmin = 0.0f;
        fXPmax = 1.0f;
        fail(" X-plot range uninitialized");
        return;
    }
    float fYDmin = h.fuVmin, fYDmax = h.fuVmax;
    if (iPlotType == 2) fYDmin = h.fBmin, fYDmax = h.fBmax;
    if (iPlotType == 3) fYDmin = h.fARmin, fYDmax = h.fARmax;
    if (fYDmin < missing_value::FSET_ABOVE || fYDmax < missing_value::FSET_ABOVE) {
        fail(" Y-plot range uninitialized");
        return;
    }
    const auto k = static_cast<std::size_t>(iPlotType - 1);
    S.fYPNoise[k] = std::min(h.fYPNoise[k], 1.0f);
    // The scale is ten floors, so a floor of 0.001 gives 0.01; both limits below depend on it.
    S.fYPScale = 10.0f * S.fYPNoise[k];
    fYPmin = igr_util::fasinh10(fYDmin, S.fYPScale);
    // Keeps the axis at least one unit tall with its top at 0 or above: scaled limits of -3 and
    // -2.5 give a top of 0, and 2 and 2.2 give 3.
    fYPmax = std::max({igr_util::fasinh10(fYDmax, S.fYPScale), fYPmin + 1.0f, 0.0f});
}

}  // namespace qcs_plot
