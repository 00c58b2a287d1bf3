// The review picture of one sounding: decay curves and apparent
// resistivities on the left, the layered model on the right, the text
// blocks and the legend.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "review_plots/qcc_window.h"
#include "review_plots/review_store.h"

namespace review_plots::qcc_window {

namespace qa = screen::qcc_plot;

namespace {

// A table entry by 1-based index, trimmed; blank outside the table.
template <class Table>
std::string entry(const Table& t, int32_t i) {
    // The test for i >= 1 is needed as well as the size test: an index of 0 would pass the second
    // one, and i - 1 would then wrap to a huge subscript.
    return i >= 1 && static_cast<std::size_t>(i) <= t.size()
               ? std::string(str_util::trim(t[static_cast<std::size_t>(i - 1)]))
               : std::string();
}

std::string station(double d) { return str_util::str_write_r8(d, "(F14.3)"); }

std::string with_f72(const char* sLabel, float v) {
    // When the write yields no text, the label comes back with an asterisk instead of a number.
    // "Residual:" with 1.5 gives "Residual:   1.50", the number right-justified in seven places.
    return fortran_format::write("(A,F7.2)", {sLabel, v}).value_or(std::string(sLabel) + "*");
}

}  // namespace

// Scans observed and calculated values together so that both curves share one axis. Zeros,
// negative values and values of 1.0E30 or more are passed over. On false, rmin and rmax hold only
// the start values of the search and must not be used. The mouse edits call this too, so a click
// is measured against the same axis as the one drawn.
bool apparent_resistivity_axis(const ivx_data::trn_rec& r, float& rmin, float& rmax) {
    rmin = 1.0E30f, rmax = 0.0f;
    const auto n = static_cast<std::size_t>(std::clamp(r.NTW, 0, ivx_data::MXTW));
    for (std::size_t j = 0; j < n; ++j)
        for (const float v : {r.FAROBS[j], r.FARMOD[j]})
            if (v > 1.0E-6f && v < 1.0E30f) rmin = std::min(rmin, v), rmax = std::max(rmax, v);
    // With no value accepted the start values 1.0E30 and 0 are still in reverse order. A single
    // accepted value makes both ends equal and passes.
    if (rmax < rmin) return false;
    qa::resistivity_axis_range(rmin, rmax);
    return true;
}

// Interpolates between the axis ends in logarithms, then maps the fraction linearly onto
// FPVMIN..FPVMAX. With rmin 1, rmax 100 and rho 10 the fraction is 0.5; on a panel from -1 to 3
// the height is 1. All three arguments must be positive and rmin must differ from rmax, or the
// logarithm or the division fails.
float apparent_resistivity_height(float rho, float rmin, float rmax) {
    auto& win = review_plots::store().qcc_window;
    const float f = (std::log10(rho) - std::log10(rmin)) / (std::log10(rmax) - std::log10(rmin));
    return win.FPVMIN + f * (win.FPVMAX - win.FPVMIN);
}

int32_t qcc_plot_show(const ivx_data::control_file& cf, int32_t iStn, std::string_view sFile, std::string_view sDate, std::string_view sTime) {
    auto& win = review_plots::store().qcc_window;
    if (iStn < 1 || iStn > cf.NTrn) return 0;
    const ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(iStn - 1)];
    const auto n = static_cast<std::size_t>(std::min(r.NTW, ivx_data::MXTW));
    if (n < 1) return 0;
    log_file::inqwinterror();

    // Observed and calculated transients in plot values, the residual of
    // the windows that have both, and the apparent resistivities.
    std::vector<float> tObs(n), pObs(n), pErr(n), tMod, pMod, tArObs, pArObs, pArErr, tArMod, pArMod;
    std::vector<bool> bSkip(n), bArSkip;
    float fSum = 0.0f;
    int32_t m = 0;
    for (std::size_t j = 0; j < n; ++j) {
        tObs[j] = r.FTWC[j];
        pObs[j] = qa::fplot_nv(r.FNVOBS[j]);
        bSkip[j] = qa::is_skipped(r.FNVERR[j]);
        pErr[j] = qa::error_bar(r.FNVERR[j], cf.ErrorFloor);
        if (r.FNVMOD[j] > missing_value::FSET_ABOVE) {
            tMod.push_back(r.FTWC[j]);
            pMod.push_back(qa::fplot_nv(r.FNVMOD[j]));
            if (r.FNVOBS[j] > missing_value::FSET_ABOVE) {
                // The misfit is counted in error bars on the plot's own scale, since both values
                // have gone through fplot_nv. Windows marked as skipped are summed as well, with
                // the error that error_bar gives for them.
                const float q = (pObs[j] - pMod.back()) / pErr[j];
                fSum += q * q;
                ++m;
            }
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (r.FAROBS[j] > 1.0E-6f) {
            tArObs.push_back(r.FTWC[j]);
            pArObs.push_back(qa::fplot_nv(r.FAROBS[j]));
            // A window has one error and one skip mark, that of its dB/dt value, so both of its
            // points change colour together.
            bArSkip.push_back(qa::is_skipped(r.FNVERR[j]));
            pArErr.push_back(qa::error_bar(r.FNVERR[j], cf.ErrorFloor));
        }
        if (r.FARMOD[j] > 1.0E-6f) {
            tArMod.push_back(r.FTWC[j]);
            pArMod.push_back(qa::fplot_nv(r.FARMOD[j]));
        }
    }
    // The model down to the deepest layer the data see.
    const auto nl = static_cast<std::size_t>(std::clamp(ivx_data::layers_seen(r), 0, ivx_data::MXLAYER));
    // The count is clamped to the table size above, so the copy stays within the record; with no
    // layer seen both lists are empty.
    const std::vector<float> fRes(r.FRES.begin(), r.FRES.begin() + static_cast<std::ptrdiff_t>(nl));
    const std::vector<float> fZ(r.FZDEPTH.begin(), r.FZDEPTH.begin() + static_cast<std::ptrdiff_t>(nl));
    const qa::value_ticks ticks = qa::value_axis_ticks(win.FPVMIN, win.FPVMAX);

    // Page.
    const int32_t red = qa::colour_number("RED");
    const int32_t blue = qa::colour_number("BLUE");
    const int32_t black = qa::colour_number("BLACK");
    qa::text_font(qa::S1_SIZE);
    kit::WGrTextOrientation(1, 0.0f, 0);
    log_file::inqwinterror();
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, qa::FPAGE_W, qa::FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    log_file::inqwinterror();

    // Data panel: dB/dt on the left-hand axis; the apparent resistivities,
    // where there are any, against their own axis on the right.
    const std::string sUnit = entry(ivx_data::STEMUNIT, cf.iTemUnit);
    const bool bAr = !tArObs.empty() || !tArMod.empty();
    qa::data_panel_axes(win.FTMIN, win.FPVMIN, win.FTMAX, win.FPVMAX, ticks, sUnit, qa::S3_SIZE, !bAr);
    if (tMod.size() > 1) qa::curve(tMod, pMod, black);
    qa::text_font(qa::S4_SIZE);
    qa::observed_points(tObs, pObs, pErr, bSkip, 1, black, red, black);
    kit::IGrColour("BLACK");
    if (win.FPVMIN < 0.0f) qa::zero_line(win.FTMIN, win.FTMAX);
    float rmin = 1.0f, rmax = 10.0f;
    if (bAr && apparent_resistivity_axis(r, rmin, rmax)) {
        qa::resistivity_axis_right(win.FTMIN, rmin, win.FTMAX, rmax);
        // On its own axis the resistivity is drawn in ohm-m, not in plot values, so both lists are
        // refilled. The loop repeats the earlier tests in the same window order, which keeps the
        // new values in step with tArObs, tArMod, pArErr and bArSkip.
        for (auto* v : {&pArObs, &pArMod}) v->clear();
        for (std::size_t j = 0; j < n; ++j) {
            if (r.FAROBS[j] > 1.0E-6f) pArObs.push_back(r.FAROBS[j]);
            if (r.FARMOD[j] > 1.0E-6f) pArMod.push_back(r.FARMOD[j]);
        }
        if (!tArMod.empty()) qa::curve(tArMod, pArMod, blue);
        if (!tArObs.empty()) {
            qa::text_font(qa::S4_SIZE);
            qa::observed_points(tArObs, pArObs, pArErr, bArSkip, 14, blue, red, blue, true);
        }
        kit::IGrColour("BLACK");
        // The value direction must be linear for the model panel, whose depths are negative below
        // the surface and have no logarithm.
        kit::IPgScaling("LOG", "LIN");
    }

    // Model panel: elevation on the right, depth on the left.
    const std::string sLength = entry(ivx_data::SLENGTHUNIT, cf.iLengthUnit);
    const auto h = static_cast<float>(r.DZRX);
    kit::IPgArea(qa::MODEL_PANEL.x1, qa::MODEL_PANEL.y1, qa::MODEL_PANEL.x2, qa::MODEL_PANEL.y2);
    // Elevation is depth plus h: with h 250 and depths from -400 to 0 the right-hand axis runs
    // from -150 to 250. These units serve only that axis; model_panel_axes then gets the unshifted
    // depths, which model_line needs, so it has to come between the two.
    kit::IPgUnits(win.FRESMIN, win.FZMIN + h, win.FRESMAX, win.FZMAX + h);
    qa::text_font(qa::S1_SIZE);
    kit::IPgYLabelRight("Elevation (" + sLength + ")", "9C");
    kit::IPgYTickPos(win.FRESMIN, win.FRESMAX);
    qa::text_font(qa::S2_SIZE);
    kit::IPgYUserScale(nullptr, -1);
    kit::IPgYScaleRight("IN");
    qa::model_panel_axes(win.FRESMIN, win.FZMIN, win.FRESMAX, win.FZMAX, sLength);
    qa::model_line(fRes, fZ, black);

    // Texts: the blocks in the band above the panels, where no curve runs.
    kit::IGrColour("BLACK");
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    qa::text_font(qa::S1_SIZE);
    std::vector<std::string> sounding;
    // Blank names are left out, so the block has no empty rows.
    if (!str_util::is_blank(cf.JobName)) sounding.emplace_back(str_util::trim(cf.JobName));
    if (!str_util::is_blank(cf.LineName)) sounding.push_back("Line " + std::string(str_util::trim(cf.LineName)));
    if (cf.iSurveyType == 2) sounding.push_back("Tx.Stn " + station(r.DTXSTN));
    sounding.push_back("Rx.Stn " + station(r.DRXSTN));
    qa::text_block(qa::FDATA_X1, qa::FHEAD_Y, sounding);

    std::vector<std::string> run{entry(ivx_data::STEMTYPE, cf.iSurveyType) + " TEM Data",
                                 "Data from " + std::string(str_util::trim(sFile.substr(0, 64))),
                                 with_f72("dzWeight:", cf.dzWeight)};
    // Root mean square over the m windows that have both values; misfits of 1 and 2 error bars
    // give the root of 2.5, about 1.58. Without such a window the row is dropped, which also
    // avoids dividing by zero.
    if (m > 0) run.push_back(with_f72("Residual:", std::sqrt(fSum / static_cast<float>(m))));
    qa::text_block(qa::beside(qa::FDATA_X1, sounding, 6.5f), qa::FHEAD_Y, run);

    const std::string title[] = {"Smooth-Model TEM Inversion",
                                 "Plotted " + std::string(sTime) + ", " + std::string(sDate)};
    qa::text_block(qa::ending_at(qa::FPAGE_W - 0.3f, title, qa::MODEL_PANEL.x1 * qa::FPAGE_W), qa::FHEAD_Y, title);

    kit::IGrColour("BLACK");
    const auto& p = prg::current();
    kit::WGrTextString(0.1f, 0.6f, "Kelto");
    kit::WGrTextString(0.1f, 0.2f, str_util::str_upcase(p.sPrgName) + " v" + std::string(str_util::trim(p.sVersn)));

    // The legend just above the data panel, each entry with its sample; the
    // quantity written as the axis writes it (dB/dt).
    qa::text_font(qa::S2_SIZE);
    // Read after the font is set, because the row spacing follows the letter height: the rows
    // stand 0.6 d above and below FLEGEND_Y, 1.2 d apart.
    const float d = kit::InfoGraphics(kit::GraphicsChHeight);
    // The last number is the marker, 1 or 14 as passed to observed_points above; a change there
    // must be made here too. Line entries have 0.
    const qa::legend_entry black_entries[] = {{"Black line = calculated dB/dt", black, 0, 0},
                                          {"Black + = observed dB/dt", black, 0, 1}};
    const qa::legend_entry blue_entries[] = {{"Blue line = calculated apparent resistivity", blue, 0, 0},
                                         {"Blue dots = observed apparent resistivity", blue, 0, 14}};
    qa::text_font(qa::S2_SIZE);
    qa::legend_row(qa::FDATA_X1, qa::FLEGEND_Y + 0.6f * d, black_entries);
    qa::legend_row(qa::FDATA_X1, qa::FLEGEND_Y - 0.6f * d, blue_entries);
    kit::IGrColour("BLACK");

    // The mouse edits convert positions in the data panel.
    kit::IPgArea(qa::DATA_PANEL.x1, qa::DATA_PANEL.y1, qa::DATA_PANEL.x2, qa::DATA_PANEL.y2);
    kit::IPgUnits(win.FTMIN, win.FPVMIN, win.FTMAX, win.FPVMAX);
    // Linear in value, to match apparent_resistivity_height, which returns a linear position
    // between FPVMIN and FPVMAX.
    kit::IPgScaling("LOG", "LIN");
    return 0;
}

}  // namespace review_plots::qcc_window
