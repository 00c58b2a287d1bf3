// The review window of control-file soundings (the front end's, also drawn
// by the in-loop inversion program): observed and calculated decay curves,
// apparent resistivities and the layered model of one sounding at a time,
// skip marks set and cleared with the mouse, plot limits, and hardcopies to
// a printer, a Windows metafile or an HP-GL file. The window's message loop
// is the front end's (front_end/qcc_plot.h).
//
// The page, the value transform, the axis ranges and the ticks are in
// screen/qcc_axes.h, shared with the engine's progress plot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inversion_files/ivx_data.h"
#include "kit/core/messages.h"
#include "screen/qcc_axes.h"

namespace review_plots::qcc_window {

// ---- module state ---------------------------------------------------------------

// The window's axis ranges and the sounding on display: the qcc_window part
// of the review store (review_plots::store().qcc_window).
struct data {
    // Axis ranges: time (ms, logarithmic), value (plot units), depth
    // (length unit of the control file, negative below the surface),
    // resistivity (ohm-m, logarithmic). Set by qcc_plot_initialize each time
    // the review opens, changed by the limits dialog.
    float FTMIN = 0.0f, FTMAX = 0.0f, FPVMIN = 0.0f, FPVMAX = 0.0f;
    float FZMIN = 0.0f, FZMAX = 0.0f, FRESMIN = 0.0f, FRESMAX = 0.0f;
    // Sounding on display (1..NTrn) and the sounding count of the last
    // review: the review reopens at ISTN while the count is the same.
    int32_t ISTN = 1;
    int32_t NTRNLAST = 0;
};

// Dialog numbers (templates owned by "qcc_plot").
inline constexpr int32_t IDD_REVIEW = 102;
inline constexpr int32_t IDD_LIMITS = 103;

// ---- ranges and limits dialog -----------------------------------------------------

// Sets the eight ranges from every sounding held and returns the date
// ("dd/mm/yyyy") and time ("hh:mm:ss") printed on the plot. Status 0.
int32_t qcc_plot_initialize(const ivx_data::control_file& cf, std::string& sDate, std::string& sTime);
// Dialog "Set review plot limits" over the review window: status 0 after
// Continue (the ranges take the entries), 1 after Cancel (nothing changes).
int32_t qcc_plot_limits(const ivx_data::control_file& cf);

// ---- drawing -----------------------------------------------------------------------

// Draws sounding iStn (1-based) on the current drawable: data panel, model
// panel, text blocks and legend. A sounding without windows draws nothing.
// Leaves the data panel's presentation-graphics area and units current.
// Status 0.
int32_t qcc_plot_show(const ivx_data::control_file& cf, int32_t iStn, std::string_view sFile, std::string_view sDate,
                      std::string_view sTime);

// The right-hand axis of a sounding's apparent resistivities: whole
// decades about its observed and calculated values (ohm-m); false when it
// has none.
bool apparent_resistivity_axis(const ivx_data::trn_rec& r, float& rmin, float& rmax);
// Where an apparent resistivity stands on that axis, as a value of the
// data panel's own axis (FPVMIN..FPVMAX), so that the mouse finds the
// point it sees.
float apparent_resistivity_height(float rho, float rmin, float rmax);

// ---- hardcopy ----------------------------------------------------------------------

inline constexpr int32_t PLT_PRINTER = 1, PLT_WMF = 2, PLT_HPGL = 3;

// The file a hardcopy of sounding iStn goes to: the control file's name
// without its extension, the index in four digits and ".wmf" or ".hpg"
// (line30007.wmf); blank for the printer and for other drivers.
std::string hardcopy_file_name(int32_t iPlt, int32_t iStn, std::string_view sFile);

// How the 24 x 18 cm picture sits on a printed page: size and offsets in
// points, and the scale applied (1 unless the page is too small).
struct page_fit {
    float scale = 1.0f;
    int32_t width = 0, height = 0;
    int32_t xoffset = 0, yoffset = 0;
};
// From the printable page width and height in points.
page_fit fit_page(float fPageWidthPt, float fPageHeightPt);

// Draws sounding iStn once more into a hardcopy: printer (1), WMF file (2)
// or HP-GL file (3). Status 0 after a hardcopy, 1 when none was made; an
// unknown driver's message goes to say.
int32_t qcc_plot_hardcopy(const ivx_data::control_file& cf, int32_t iPlt, int32_t iStn, std::string_view sFile, std::string_view sDate,
                          std::string_view sTime, const log_file::report_to& say);
// Selects the hardcopy driver, fixes page size and offsets and opens the
// hardcopy. Status 0, or 1 (printer set-up cancelled, unknown driver: its
// message handed to say).
int32_t initialize_hardcopy_plot(int32_t iPlt, std::string_view sPltFile, const log_file::report_to& say);

// ---- skip editing ------------------------------------------------------------------

// A click at (x, y) in page units: sets (bMode true) or clears the skip mark
// of the window whose observed point lies nearest within the square of
// half-width h. Status 1 when the sounding is out of range or empty or the
// click lies outside the data panel, else 0.
int32_t qcc_skippoint(ivx_data::control_file& cf, int32_t iStn, bool bMode, float x, float y, float h);
// A box from (x1, y1) to (x2, y2) in page units: sets or clears the marks of
// every window with an observed point inside. Status 1 when the sounding is
// out of range or empty or the box lies wholly outside the data panel.
int32_t qcc_skipbox(ivx_data::control_file& cf, int32_t iStn, bool bMode, float x1, float y1, float x2, float y2);

// ---- review window -----------------------------------------------------------------

// Rubber-band box from the press of a mouse message: corners in page units,
// ordered and clipped to the page. Status 0 when the drag ended with the
// button released, 1 otherwise.
int32_t igr_selectmousebox(const kit::message& msg, float& x1, float& y1, float& x2, float& y2);

// Where the current dialog is shown so that its lower right corner lies on
// the main window's (never left of or above position 1).
void dialog_position(int32_t& x, int32_t& y);

}  // namespace review_plots::qcc_window
