// The engine's progress plot of the current sounding.
#include "engine/inv_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/side_by_side.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "engine/inv_data.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"

namespace engine::inv_plot {

namespace {

// The kind of a worker's picture in its record.
constexpr uint8_t kReplayKind = side_by_side::engine_plot;

std::string trimmed(std::string_view s) { return std::string(str_util::trim(s)); }

std::string number(std::string_view fmt, fortran_format::value v) {
    return trimmed(fortran_format::write(fmt, {v}).value_or("*"));
}

void draw(const ivx_data::control_file& cf, const data& p, int32_t iflag, float fdmis, float fmmis, float fimis, const ivx_data::trn_rec& r) {
    using namespace screen::qcc_plot;

    kit::WindowClear();
    log_file::inqwinterror("Review_Plot 123");

    const int32_t red = colour_number("RED");
    const int32_t blue = colour_number("BLUE");
    const int32_t black = colour_number("BLACK");
    kit::WGrTextFont(102, 0, S1_SIZE.w, S1_SIZE.h);
    kit::WGrTextOrientation(0, 0.0f, 0);
    log_file::inqwinterror("Review_Plot 250");
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, FPAGE_W, FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    log_file::inqwinterror("Review_Plot 255");
    kit::IGrColour("BLACK");

    // The sounding, the iteration and the data misfit in the band above
    // the data panel, the other misfits above the model panel: no curve runs there.
    text_font(S1_SIZE);
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    std::vector<std::string> left;
    if (!str_util::is_blank(cf.JobName)) left.push_back(trimmed(cf.JobName));
    if (!str_util::is_blank(cf.LineName)) left.push_back("Line " + trimmed(cf.LineName));
    if (cf.iSurveyType == 2) left.push_back("Tx.Stn " + trimmed(str_util::str_write_r8(r.DTXSTN, "(F14.3)")));
    left.push_back("Rx.Stn " + trimmed(str_util::str_write_r8(r.DRXSTN, "(F14.3)")));
    text_block(FDATA_X1, FHEAD_Y, left);
    const std::string fit[] = {"Iteration " + number("(I4)", iflag), "Data Residual " + number("(F10.3)", fdmis)};
    text_block(beside(FDATA_X1, left, 6.5f), FHEAD_Y, fit);

    text_font(S4_SIZE);
    kit::IPgNewPlot1(7, 1, p.NW, 0, 1);
    kit::IPgStyle(1, 14, 3, 0, black, black);

    // Data panel: observed values with their error bars over the calculated curve.
    const auto iunit = static_cast<std::size_t>(std::clamp(cf.iTemUnit, 1, 3) - 1);
    data_panel_axes(p.TMIN, p.PMIN, p.TMAX, p.PMAX, p.hTicks, trimmed(ivx_data::STEMUNIT[iunit]), S2_SIZE);
    const auto nw = static_cast<std::size_t>(p.NW);
    const auto nm = static_cast<std::size_t>(p.NM);
    if (p.NM >= 2) curve(std::span(p.FTWM).first(nm), std::span(p.FPVMOD).first(nm), blue);
    observed_points(std::span(p.FTWC).first(nw), std::span(p.FPVOBS).first(nw), std::span(p.FPVERR).first(nw),
                    std::vector<bool>(p.BSKP.begin(), p.BSKP.begin() + p.NW), 1, black, red, black);
    kit::IGrColour("BLACK");
    if (p.PMIN < 0.0f) zero_line(p.TMIN, p.TMAX);

    // Model panel: the trial model against depth.
    kit::IPgArea(MODEL_PANEL.x1, MODEL_PANEL.y1, 0.9791667f, MODEL_PANEL.y2);
    const auto ilen = static_cast<std::size_t>(std::clamp(cf.iLengthUnit, 1, 2) - 1);
    model_panel_axes(p.RMIN, p.ZMIN, p.RMAX, p.ZMAX, trimmed(ivx_data::SLENGTHUNIT[ilen]));
    kit::IPgYScaleRight("I");
    const auto nl = static_cast<std::size_t>(p.NLP);
    model_line(std::span(p.FRES).first(nl), std::span(p.FZDEPTH).first(nl), black);

    // The panel's title and misfits above it.
    const std::string right[] = {"Smooth-Model Curve", "Constraint Residual " + number("(F10.3)", fmmis),
                                 "Minimization Residual " + number("(F10.3)", fimis)};
    kit::IGrColour("BLACK");
    text_font(S1_SIZE);
    text_block(ending_at(FPAGE_W - 0.3f, right, MODEL_PANEL.x1 * FPAGE_W), FHEAD_Y, right);

    // What the two kinds of data look like.
    text_font(S2_SIZE);
    const legend_entry legend[] = {{"Observed dB/dt", black, 0, 1}, {"Calculated dB/dt", blue, 0, 0}};
    legend_row(FDATA_X1, FLEGEND_Y, legend);
}

// Every pending message is taken; a close request ends the run.
void drain_messages() {
    for (;;) {
        int32_t type = kit::msg_none;
        kit::message msg;
        kit::WMessagePeek(type, msg);
        if (type == kit::msg_none) return;
        if (type == kit::msg_close) stop_program(1);
    }
}

// The messages are taken and the record's picture drawn: at each trial
// model of a sounding, or, for a worker's trial model, when the program
// replays that sounding (with the record as it stood then).
[[nodiscard]] int32_t show(const ivx_data::control_file& cf, data& plot, int32_t iflag, float fdmis, float fmmis, float fimis, int32_t KRx) {
    drain_messages();
    if (const int32_t status = plot.review_plot_layout(cf, KRx); status != 0) return status;
    draw(cf, plot, iflag, fdmis, fmmis, fimis, cf.hTrn[static_cast<std::size_t>(KRx - 1)]);
    return 0;
}

}  // namespace

int32_t data::review_plot_layout(const ivx_data::control_file& cf, int32_t KRx) {
    if (KRx < 1 || KRx > cf.NTrn) return 1;
    const auto& r = cf.hTrn[static_cast<std::size_t>(KRx - 1)];
    // A window without a time after the turn-off (a skipped row whose
    // centre is 0) has no place on the logarithmic time axis: it is left out
    // of the picture, which would otherwise have no axis to draw on.
    NW = 0;
    NM = 0;
    for (int32_t i = 1; i <= std::min(r.NTW, MXTW); ++i) {
        const auto j = static_cast<std::size_t>(i - 1);
        if (!(r.FTWC[j] > 0.0f) || !std::isfinite(r.FTWC[j])) continue;
        const auto w = static_cast<std::size_t>(NW++);
        FTWC[w] = r.FTWC[j];
        FPVOBS[w] = screen::qcc_plot::fplot_nv(r.FNVOBS[j]);
        BSKP[w] = screen::qcc_plot::is_skipped(r.FNVERR[j]);
        FPVERR[w] = screen::qcc_plot::error_bar(r.FNVERR[j], cf.ErrorFloor);
        if (ivx_data::is_set(r.FNVMOD[j])) {
            FTWM[NM] = r.FTWC[j];
            FPVMOD[NM] = screen::qcc_plot::fplot_nv(r.FNVMOD[j]);
            ++NM;
        }
    }
    const int32_t n = NW;
    if (n < 1) return 1;
    NLP = std::clamp(r.NLAYER, 0, MXLAYER);
    for (int32_t k = 1; k <= NLP; ++k) {
        FZDEPTH[k - 1] = r.FZDEPTH[k - 1];
        FRES[k - 1] = r.FRES[k - 1];
    }

    // Axes from this sounding only: at least four decades of time.
    TMIN = screen::qcc_plot::decade_below(FTWC[0]);
    TMAX = std::max(10000.0f * TMIN, FTWC[n - 1]);
    float pmin = *std::min_element(FPVOBS.begin(), FPVOBS.begin() + n);
    float pmax = *std::max_element(FPVOBS.begin(), FPVOBS.begin() + n);
    if (NM >= 1) {
        pmin = std::min(pmin, *std::min_element(FPVMOD.begin(), FPVMOD.begin() + NM));
        pmax = std::max(pmax, *std::max_element(FPVMOD.begin(), FPVMOD.begin() + NM));
    }
    screen::qcc_plot::value_axis_range(screen::qcc_plot::fpv_2_nv(pmin), screen::qcc_plot::fpv_2_nv(pmax), PMIN, PMAX);
    if (NLP < 1) {
        ZMIN = -100.0f;
        ZMAX = 0.0f;
        RMIN = 1.0f;
        RMAX = 1000.0f;
    } else {
        RMIN = *std::min_element(FRES.begin(), FRES.begin() + NLP);
        RMAX = *std::max_element(FRES.begin(), FRES.begin() + NLP);
        ZMIN = FZDEPTH[NLP - 1];
        ZMAX = FZDEPTH[0];
    }
    ZMIN = std::min(ZMIN, ZMAX - 10.0f);
    screen::qcc_plot::resistivity_axis_range(RMIN, RMAX);
    hTicks = screen::qcc_plot::value_axis_ticks(PMIN, PMAX);
    return 0;
}

int32_t review_plot(run_state& run, int32_t iflag, int32_t NP, std::span<const float> FPR, int32_t NDR,
                    std::span<const float> FDR, float fdmis, float fmmis, float fimis) {
    // The residual callback hands over only vectors it accepted, none of
    // whose layers is clamped.
    (void)inv_data::pv_to_temlayers(run, NP, FPR);
    inv_data::dv_to_temdata(run, NDR, FDR);
    const int32_t KRx = run.tem_data.KRx;
    if (side_by_side::recording()) {
        if (KRx < 1 || KRx > run.cf.NTrn) return 1;
        side_by_side::packer p;
        p.put(iflag).put(KRx).put(fdmis).put(fmmis).put(fimis).put(run.cf.hTrn[static_cast<std::size_t>(KRx - 1)]);
        side_by_side::record(kReplayKind, std::move(p.bytes));
        return 0;
    }
    return show(run.cf, run.inv_plot, iflag, fdmis, fmmis, fimis, KRx);
}

int32_t replay_plot(data& plot, ivx_data::control_file& cf, std::string_view payload) {
    side_by_side::unpacker u(payload);
    const auto iflag = u.get<int32_t>();
    const auto KRx = u.get<int32_t>();
    const auto fdmis = u.get<float>(), fmmis = u.get<float>(), fimis = u.get<float>();
    const auto rec = u.get<ivx_data::trn_rec>();
    if (!u.ok() || KRx < 1 || KRx > cf.NTrn) return 0;
    cf.hTrn[static_cast<std::size_t>(KRx - 1)] = rec;
    // A record with no windows leaves the picture as it was, as in the worker.
    (void)show(cf, plot, iflag, fdmis, fmmis, fimis, KRx);
    return 0;
}

int32_t replayed_sounding(std::string_view payload) {
    side_by_side::unpacker u(payload);
    (void)u.get<int32_t>();  // the trial's flag
    const auto KRx = u.get<int32_t>();
    return u.ok() ? KRx : 0;
}

tem_dbdt::iteration_observer iteration_plotter(run_state& run) {
    return [&run](const tem_dbdt::iteration_report& r) {
        const auto misfit = [](float f) { return trimmed(str_util::str_write_r4(f, "(1P,G14.3)")); };
        const std::string rest = ", Data Residual: " + misfit(r.fdmis) + ", Model-Constraint: " + misfit(r.fmmis) +
                                 ", Inversion Residual: " + misfit(r.fimis);
        log_file::logtext(
            fortran_format::write("(A,I3,A)", {"Iteration:", r.iteration, rest}).value_or("Iteration:" + rest));
        // Status 1 is a picture with nothing to draw, left as it was.
        (void)review_plot(run, r.iteration, r.NP, r.FPR, r.NDR, r.FDR, r.fdmis, r.fmmis, r.fimis);
    };
}

void trackmod(run_state& run, int32_t iflag, int32_t NP, std::span<const float> FPR, int32_t NDR,
              std::span<const float> FDR, float fdmis, float fimis) {
    const tem_data::data& td = run.tem_data;
    const int32_t NL = td.NL;
    const int32_t step = NL > 30 ? 3 : NL > 15 ? 2 : 1;
    // A clamped layer is shown at its limit, as the record then holds it.
    (void)inv_data::pv_to_temlayers(run, NP, FPR);
    inv_data::dv_to_temdata(run, NDR, FDR);
    log_file::logtext_reset();

    log_file::logtext("Tx.Stn=" + trimmed(str_util::str_write_r8(td.DTXSTN, "(F14.3)")) +
                      ", Rx.Stn=" + trimmed(str_util::str_write_r8(td.DSTN, "(F14.3)")) +
                      "  Iteration=" + number("(I0)", iflag));
    log_file::logtext("Data Residual=" + trimmed(str_util::str_write_r4(fdmis, "(F14.3)")) +
                      ",  Minimization Residual=" + trimmed(str_util::str_write_r4(fimis, "(F14.3)")));
    log_file::logtext(" ");
    log_file::logtext("Layer     Depth   Resistivity");
    log_file::logtext("-----------------------------");
    const float factor = ivx_data::FLENGTHUNIT[static_cast<std::size_t>(std::clamp(run.cf.iLengthUnit, 1, 2) - 1)];
    for (int32_t k = step; k <= NL - 1; k += step) {
        const float depth = td.FZDEPTH[k - 1] / factor;
        log_file::logtext(
            fortran_format::write("(3X,I2,T7,F10.1,T19,F10.1)", {k, depth, td.FRES[k - 1]}).value_or(""));
    }
}

}  // namespace engine::inv_plot
