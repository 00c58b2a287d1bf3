// The review program's decay-curve review: one transient at a time as a
// decay curve on the signed asinh10 axis, stepping through the store, views
// of dB/dt, B and apparent resistivity, zoom, and skip flags set or cleared
// by click or box.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/missing_value.h"
#include "review_plots/tmd_data.h"

namespace review_plots {
struct review_store;
}

namespace review_plots::qcc_plot {

inline constexpr int32_t MPobs = 64;
inline constexpr int32_t MYTick = 32;

// The decay-curve review's plot of one transient: its points in page
// units, their skip marks and windows, the page range, the value ticks and
// the texts. The qcc_plot part of the review store
// (review_plots/review_store.h): the view chosen stays from one review to
// the next.
struct data {
    int32_t NPobs = 0;
    // The points: window centre (survey time unit, on a logarithmic axis),
    // the value on the asinh10 axis, its error in percent.
    std::array<float, MPobs> fXPobs{}, fYPobs{}, fYPerr{};
    std::array<bool, MPobs> bSkip{};
    std::array<int32_t, MPobs> ITWofIPlt{};  // the window (1-based) of each point
    // The plot's range: window time, asinh10 value.
    float fXPgMin = 1.0E32f, fXPgMax = missing_value::FSET_ABOVE, fYPgMin = 0.0f, fYPgMax = 4.0f;
    int32_t NYTick = 0;
    std::array<float, MYTick> fYTick{};  // asinh10 values of the value ticks
    std::array<std::string, MYTick> sYTick;
    std::string sTitle, sXLabel = "Window Time (msec)", sYLabel;
    int32_t iPlotType = 1;
};

// The review of the store's transients. iTrn: the transient shown first,
// on return the one shown last. iFlag 1 show the pseudosection review
// next, 4 save the data, 5 leave.
void qcc_review(review_store& rs, int32_t& iTrn, int32_t& iFlag, int32_t& iError);
// Plot state (the store's qcc_plot) of one transient and view. iError 1: no
// windows or nothing to plot.
void qcc_plot_initialize(review_store& rs, const tmd_data::Trn& hTrnK, int32_t& iPlotType, int32_t& NPlotType,
                         std::array<std::string, 3>& sPlotType, int32_t& iPltCmp, int32_t& iError);
void qcc_plot_trns(const data& S, int32_t iPltCmp, int32_t& iError);
// Sets (bSetSkip) or clears the skip flag of the nearest point within
// fRGrMax of a click, or of every point inside a box (graphics units).
void qcc_skippoint(data& S, tmd_data::Trn& hTrnK, bool bSetSkip, float fXGr1, float fYGr1, float fRGrMax,
                   int32_t& iError);
void qcc_skipbox(data& S, tmd_data::Trn& hTrnK, bool bSetSkip, float fXGr1, float fYGr1, float fXGr2, float fYGr2,
                 int32_t& iError);

}  // namespace review_plots::qcc_plot
