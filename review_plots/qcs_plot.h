// The review program's pseudosections: the transients of one receiver
// component that belong together along the line (one transmitter set-up for
// a fixed loop, one receiver-transmitter offset for a moving loop), their
// table, ranges and the plot window of one section and plot type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/missing_value.h"

namespace review_plots {
struct review_store;
}

namespace qcs_plot {

inline constexpr int32_t MPltType = 3;  // 1 dB/dt, 2 B, 3 apparent resistivity

// One section: its transients and the ranges of their values, in the
// units the transients hold them (tmd_data::Trn).
struct Section {
    int32_t iTrnBeg = 0;  // first and last transient, 1-based
    int32_t iTrnEnd = 0;
    float fStnMin = 1.0E32f;                                       // receiver station of iTrnBeg
    float fStnMax = missing_value::FSET_ABOVE;                     // receiver station of iTrnEnd
    float fTWCmin = 1.0E32f, fTWCmax = missing_value::FSET_ABOVE;  // window centres, survey time unit
    float fuVmin = 1.0E32f, fuVmax = missing_value::FSET_ABOVE;    // dB/dt, survey dB/dt unit per ampere
    float fBmin = 1.0E32f, fBmax = missing_value::FSET_ABOVE;      // B, survey B unit per ampere
    float fARmin = 1.0E32f, fARmax = missing_value::FSET_ABOVE;    // apparent resistivity, ohm-m
    // Noise floor of each plot type, in that type's unit: the asinh10
    // axis is linear below it.
    std::array<float, MPltType> fYPNoise{1.0f, 1.0f, 1.0f};
};

// The module's data, the qcs_plot part of the review store
// (review_plots/review_store.h). The routines below are handed the store
// and work on its transients (tmd_data) and this part.
struct data {
    int32_t MSection = 0;
    int32_t NSection = 0;
    // hSection[j - 1] is section j; its size is MSection.
    std::vector<Section> hSection;
    float fYPScale = 10.0f;  // the asinh10 axis's scale, ten noise floors, in the shown type's unit
    std::array<float, MPltType> fYPNoise{1.0f, 1.0f, 1.0f};  // the floors of the section shown, as Section's
};

// Groups transients 1..NTrn into sections and gathers their ranges. Run
// after every read and after every change of the number or order of the
// transients. iError 1 (table unchanged) with no transients, 2 when the
// table cannot hold the sections (the run cannot go on). Messages go to say.
void qcs_allocate(review_plots::review_store& rs, int32_t& iError, const log_file::report_to& say);
void qcs_initialize_sectionj(Section& hSectionJ, int32_t& iError);
void qcs_range_sections(review_plots::review_store& rs, int32_t& iError, const log_file::report_to& say);
void qcs_range_sectionj(const review_plots::review_store& rs, Section& hSectionJ, int32_t& iError,
                        const log_file::report_to& say);
// Plot window of section iSection and plot type iPlotType: X in station
// numbers, Y in asinh10 units; sets fYPNoise(iPlotType) and fYPScale.
void qcs_section_initialize(review_plots::review_store& rs, int32_t iSection, int32_t iPlotType, float& fXPmin,
                            float& fXPmax, float& fYPmin, float& fYPmax, int32_t& iError,
                            const log_file::report_to& say);

// Draws section iSection in plot type iPlotType into the current drawing
// target (window or hardcopy page) with the given plot window; sPlotType is
// the view label. iError 1 (nothing drawn) for a bad section or type.
void qcs_section_plot(review_plots::review_store& rs, int32_t iSection, int32_t iPlotType, const std::string& sPlotType,
                      float fXPmin, float fXPmax, float fYPmin, float fYPmax, int32_t& iError,
                      const log_file::report_to& say);
void qcs_section_window(float fXPmin, float fXPmax, float fYPmin, float fYPmax, int32_t& iError);
void qcs_section_axes(review_plots::review_store& rs, int32_t iSection, const std::string& sPlotType, int32_t& iError);
void qcs_section_profiles(review_plots::review_store& rs, int32_t iSection, int32_t iPlotType, int32_t& iError);

// The plot as a Windows metafile (2880 x 2136, 120 units per cm) or a PNG
// image (3780 x 2803, 400 dpi). iError: the drawing's status, or 2 when the
// file could not be written.
void qcs_section_plot_wmf(review_plots::review_store& rs, const std::string& sPltFile, int32_t iSection,
                          int32_t iPlotType, const std::string& sPlotType, float fXPmin, float fXPmax, float fYPmin,
                          float fYPmax, int32_t& iError, const log_file::report_to& say);
void qcs_section_plot_png(review_plots::review_store& rs, const std::string& sPltFile, int32_t iSection,
                          int32_t iPlotType, const std::string& sPlotType, float fXPmin, float fXPmax, float fYPmin,
                          float fYPmax, int32_t& iError, const log_file::report_to& say);
// The section's data as CSV, after its .mde plot-control file beside it.
// iError 2 (reported, no file replaced) when a file could not be written.
// What they write, as notes for the log, and their errors go to say.
void qcs_section_write_csv(review_plots::review_store& rs, const std::string& sCsvFile, int32_t iSection,
                           int32_t iPlotType, const std::string& sPlotType, int32_t& iError,
                           const log_file::report_to& say);
void qcs_section_write_mde(review_plots::review_store& rs, const std::string& sMdeFile, int32_t iSection,
                           int32_t iPlotType, const std::string& sPlotType, int32_t& iError,
                           const log_file::report_to& say);

// The pseudosection review. iTrn: a transient whose section is shown first;
// on return the first transient of the section shown last, or the one
// picked by "View Curve". iFlag 2 show that transient's decay curve, 4 save
// the data, 5 leave. iError 1 no data, 3 window closed.
void qcs_review(review_plots::review_store& rs, int32_t& iTrn, int32_t& iFlag, int32_t& iError,
                const log_file::report_to& say);
// Transient and window (1-based) of the plotted point nearest a position in
// graphics units within fRGrMax; 0, 0 when none.
void qcs_section_point(review_plots::review_store& rs, float fXGr1, float fYGr1, int32_t iSection, int32_t iPlotType,
                       float fRGrMax, int32_t& iTrnPnt, int32_t& iTwcPnt, const log_file::report_to& say);
// Reverses the sign of dB/dt and B of the section's transients whose
// stations lie between two x positions in graphics units, or of all.
void qcs_section_fliptrn(review_plots::review_store& rs, int32_t iSection, float fXGr1, float fXGr2,
                         const log_file::report_to& say);
void qcs_section_flipall(review_plots::review_store& rs, int32_t iSection, const log_file::report_to& say);

}  // namespace qcs_plot
