// Braxenol's run: start-up, the model-file question, the soundings one after
// another, and the result files.
#include "engine/braxenol.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>


#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/file_lock.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/limits.h"
#include "screen/get_file.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/side_by_side.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "engine/inv_data.h"
#include "engine/inv_plot.h"
#include "engine/inv_math.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/m1d_file.h"
#include "inversion_files/obs_file.h"
#include "inversion_files/files_shared.h"
#include "kit/kit.h"
#include "numerics/minpack.h"

namespace engine {

namespace {

constexpr char sOwner[] = "braxenol";

// The engine's menu and the model-file question. The engine has no message
// loop to hear its commands: Open does nothing, and Exit comes as a close
// request, which the drains of the log and the progress plot obey.
const bool menu30001 = kit::register_menu(
    std::string(sOwner), 30001, {kit::popup("&File", {kit::cmd(40001, "&Open"), kit::cmd(40002, "E&xit").closing()})});
const bool dlg101 = kit::register_dialog(kit::dlg(
    std::string(sOwner), IDD_USE_M1D, "M1DFile already exists.", 200, 62,
    {kit::ctl(1001, kit::control_kind::static_text, "", 7, 8, 186, 10),
     kit::ctl(1005, kit::control_kind::static_text, "", 7, 21, 186, 10),
     kit::ctl(1003, kit::control_kind::push_button, "Yes", 20, 40, 50, 14),
     kit::ctl(1002, kit::control_kind::default_button, "No", 75, 40, 50, 14),
     kit::ctl(1004, kit::control_kind::push_button, "Cancel", 130, 40, 50, 14)},
    1002, 1004));

// The minimiser's tolerance on the sum of squares and on the step.
constexpr float fTol = 0.1f;
// Prior and smoothness rows of the background inversion carry four times
// their weight (the multiplier goes in under a square root).
constexpr float fBackgroundWeight = 16.0f;

std::string trimmed(std::string_view s) { return std::string(str_util::trim(s)); }

// CPU time of the run: this process and the workers it has waited for.
float cpu_minutes() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    double s = static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
    rusage u{};
    if (getrusage(RUSAGE_CHILDREN, &u) == 0)
        s += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             1.0e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    return static_cast<float>(s / 60.0);
}

// How the minimiser ended, told in the log and the error file when the fit
// failed or did not finish. True when FPR and FDR belong together.
bool report_fit(run_state& run, int32_t info, const std::string& sLabel, bool bBackground) {
    std::string line;
    if (info <= 0) {
        line = "WARNING: Inversion failed at station " + sLabel + ", minimiser status " +
               fortran_format::write("(I0)", {info}).value_or("?");
        run.warned.bFailed = true;
    } else if (info == 5) {
        line = "WARNING: Inversion stopped at the evaluation limit at station " + sLabel;
        run.warned.bLimit = true;
    }
    if (!line.empty()) {
        if (bBackground) line += " (background model)";
        log_file::logtext(line);
        log_file::sError[0] = line;
        log_file::logerr_file(1);
    }
    return info > 0;
}

void minimise(run_state& run, int32_t NDR, int32_t NP, int32_t& info) {
    run.inv_data.BJACHALF = true;
    run.inv_data.ITERJAC = 0;
    minpack::lmder1(tem_dbdt::residual_callback(run), tem_dbdt::jacobian_callback(run), NDR, NP,
                    std::span(run.FPR).first(NP), std::span(run.FDR).first(NDR), fTol, info,
                    [&](int32_t iteration, std::span<const float> x, std::span<const float> fvec) {
                        tem_dbdt::report_iteration(run, iteration, NP, x, NDR, fvec);
                    });
}

// One residual evaluation of FPR, as the minimiser's first, shown as
// iteration 1; false when it was refused.
bool evaluate_once(run_state& run, int32_t NDR, int32_t NP) {
    const auto FPR = std::span(run.FPR).first(NP);
    const auto FDR = std::span(run.FDR).first(NDR);
    run.inv_data.ITERJAC = 1;
    tem_dbdt::quolafwd(run, NDR, NP, FPR, FDR, run.inv_data.ITERJAC);
    if (run.inv_data.ITERJAC < 0) return false;
    tem_dbdt::report_iteration(run, 1, NP, FPR, NDR, FDR);
    return true;
}

// A model from the model file may lie at (or, from another program, beyond)
// the resistivities the inversion accepts; its first step off the limit is
// then refused and the sounding is not fitted. Such a model is replaced by
// a starting model, which lies within them.
bool outside_limits(const tem_data::data& td) {
    constexpr float fMargin = 0.1f;  // in ln(conductivity), about 10 percent
    const float fResMin = std::exp(-(inv_data::FLNSIGMAX - fMargin));
    const float fResMax = std::exp(-(inv_data::FLNSIGMIN + fMargin));
    for (int32_t j = 0; j < td.NL; ++j) {
        for (const auto* a : {&td.FRES, &td.FRES0}) {
            const float r = (*a)[static_cast<std::size_t>(j)];
            if (!(r >= fResMin && r <= fResMax)) return true;
        }
    }
    return false;
}

// Which sounding the window shows while the soundings are done.
void show_progress(const ivx_data::control_file& cf, int32_t k, int32_t n) {
    if (k < 1 || k > n) return;
    const double dStation = cf.hTrn[static_cast<std::size_t>(k - 1)].DSRX;
    kit::WindowOutStatusBar(1, "Sounding " + std::to_string(k) + " of " + std::to_string(n) + ": station " +
                                   trimmed(str_util::str_write_r8(dStation, "(F12.2)")));
}


}  // namespace

void use_m1d_dialog(std::string_view sName, int32_t& answer, int32_t wait_ms) {
    answer = 2;
    kit::WDialogLoad(sOwner, IDD_USE_M1D);
    kit::WMessageEnable(kit::msg_timer, 1);
    log_file::inqwinterror("Use_M1D_Dialog 271");
    const std::string name = trimmed(sName);
    kit::WDialogTitle(str_util::cut(name + " already exists.", 128));
    kit::WDialogPutString(1001, str_util::cut("Use " + name + " for starting model?", 128));
    // The question answers itself: the time left is shown, second by second.
    const int32_t nTicks = std::max(1, (wait_ms + 999) / 1000);
    const int32_t iTick = std::max(1, wait_ms / nTicks);
    int32_t nLeft = nTicks;
    const auto show_left = [&] {
        const int32_t sec = (nLeft * iTick + 999) / 1000;
        kit::WDialogPutString(1005, "No answer in " + std::to_string(sec) + " s counts as No.");
    };
    show_left();
    kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    log_file::inqwinterror("Use_M1D_Dialog 281");
    kit::WindowBell("ON");
    kit::WindowBell(" ");
    kit::WDialogSetField(1002);
    kit::WMessageTimer(iTick, 1);

    for (bool waiting = true; waiting;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        switch (type) {
        case kit::msg_button:
            answer = msg.VALUE1 == 1003 ? 0 : msg.VALUE1 == 1004 ? 3 : 2;
            waiting = false;
            break;
        case kit::msg_close:
            answer = 3;
            waiting = false;
            break;
        case kit::msg_timer:
            // Nobody answered: an unattended run goes on without the file.
            if (msg.VALUE1 != 1) break;
            if (--nLeft <= 0) {
                waiting = false;
                break;
            }
            show_left();
            kit::WMessageTimer(iTick, 1);
            break;
        default:
            break;
        }
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_timer, 0);
    log_file::inqwinterror("Use_M1D_Dialog 321");
}

int32_t read_model(ivx_data::control_file& cf, std::string& sFile, int32_t wait_ms) {
    log_file::logtext_reset();
    if (const int32_t status = ivx_data::ivx_read(cf, sFile, log_file::shown); status != 0) return status;

    const std::string sM1dFile = file_util::sibling_name(sFile, ".m1d");
    if (std::string found = sM1dFile; file_util::resolve_case(found)) {
        int32_t answer = 2;
        use_m1d_dialog(ivx_data::files::name_part(found), answer, wait_ms);
        if (answer == 2) return 0;
        if (answer == 3) return 3;
    }
    const int32_t status = ivx_data::m1d_read(cf, sM1dFile, log_file::shown);
    return status == 2 ? 0 : status;
}

bool invert_sounding(run_state& run, int32_t k) {
    tem_data::data& td = run.tem_data;
    const int32_t& NL = td.NL;
    const auto FPR = std::span(run.FPR);
    const auto FDR = std::span(run.FDR);
    log_file::logtext_reset();
    const std::string sLabel =
        trimmed(str_util::str_write_r8(run.cf.hTrn[static_cast<std::size_t>(k - 1)].DSRX, "(F12.2)"));
    log_file::logtext("Inverting data from station " + sLabel);
    run.warned = {};
    run.reported.clear();
    // A run side by side shows each sounding as it replays its pictures.
    if (!side_by_side::recording()) show_progress(run.cf, k, run.cf.NTrn);
    tem_dbdt::share_cores(run);

    if (tem_data::load_tem_sounding(run, k) != 0) return false;
    // Its status is that of an input check it reported itself (every value
    // then 0) or of the last window's root search alone. The values are for
    // the record and the starting model, which passes over values of 0 and
    // falls back to 100 ohm-m without any.
    (void)tem_dbdt::update_arobs(td);
    if (td.load_tem_layers(run.cf, k) != 0) return false;

    int32_t NP = 0;
    int32_t NDR = 0;
    int32_t info = 0;
    // The constraint rows need two layers at least: a one-layer model read
    // from a model file is replaced like a missing one.
    const bool bOutside = NL >= 2 && outside_limits(td);
    if (NL < 2 || bOutside) {
        if (NL == 1) log_file::logtext("Model of fewer than 2 layers replaced by a starting model");
        if (bOutside) log_file::logtext("Model outside the resistivities the inversion accepts replaced by a starting model");
        log_file::logtext(" ");
        log_file::logtext("Computing starting model");
        tem_dbdt::starting_model(td);
        log_file::logtext("Inverting with 4*dzWeight to get good background model");
        inv_data::pv_from_temlayers(run, fBackgroundWeight, NP, FPR);
        inv_data::dv_from_temdata(run, NP, NDR, FDR);
        minimise(run, NDR, NP, info);
        report_fit(run, info, sLabel, true);
        // FPR is a vector the callbacks accepted, or the starting one built
        // within the limits: a clamp here moves a layer by rounding at most.
        (void)inv_data::pv_to_temlayers(run, NP, FPR.first(NP));
        // The background model is the prior of the final inversion.
        std::copy_n(td.FRES.begin(), NL, td.FRES0.begin());
    }

    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Inverting with 1*dzWeight");
    inv_data::pv_from_temlayers(run, 1.0f, NP, FPR);
    inv_data::dv_from_temdata(run, NP, NDR, FDR);
    bool bEvaluated = true;
    bool bFitted = true;
    if (run.cf.NIteration >= 1) {
        minimise(run, NDR, NP, info);
        // A failed fit leaves a residual that need not belong to FPR.
        if (!report_fit(run, info, sLabel, false)) {
            bFitted = false;
            bEvaluated = evaluate_once(run, NDR, NP);
        }
    } else {
        bEvaluated = evaluate_once(run, NDR, NP);
    }

    // As after the background inversion: FPR lies within the limits.
    (void)inv_data::pv_to_temlayers(run, NP, FPR.first(NP));
    if (bEvaluated) {
        // The record takes the accepted model's response (FDR is the
        // minimiser's at FPR) and its apparent resistivities, whose status
        // tells no more than for the observed values.
        inv_data::dv_to_working_response(run, NDR, FDR.first(NDR));
        (void)tem_dbdt::update_armod(td);
        (void)td.unload_tem_sounding(run.cf);
        // A refused Jacobian leaves the defaults (error 1, sensitivity 100);
        // a failed decomposition is reported by inv_stats, which then takes
        // the sensitivities from the columns' norms.
        (void)inv_math::inv_stats(run.inv_data, tem_dbdt::jacobian_callback(run), NDR, NP, FPR.first(NP), td.FRERR,
                                  td.FRSNS);
    } else {
        // No model response to keep: the record shows none, and the
        // statistics keep their defaults.
        auto& r = run.cf.hTrn[static_cast<std::size_t>(k - 1)];
        std::fill(r.FNVMOD.begin(), r.FNVMOD.end(), ivx_data::fMissing);
        std::fill(r.FARMOD.begin(), r.FARMOD.end(), ivx_data::fMissing);
        std::fill_n(td.FRERR.begin(), NL, 1.0f);
        std::fill_n(td.FRSNS.begin(), NL, 100.0f);
    }

    // The record keeps the whole model, whose response it holds; the layers
    // below the deepest one the data still see (1 percent) are marked, for
    // what draws models, not dropped.
    int32_t nseen = 1;
    for (int32_t j = NL; j >= 1; --j) {
        if (td.FRSNS[j - 1] >= 1.0f) {
            nseen = j;
            break;
        }
    }
    if (td.unload_tem_layers(run.cf) == 0) run.cf.hTrn[static_cast<std::size_t>(k - 1)].NLSEEN = nseen;
    return bFitted && bEvaluated;
}

namespace {

// The workers' pictures and warnings, replayed into the run while its
// soundings are done side by side.
class replays {
public:
    explicit replays(run_state& run) {
        side_by_side::on_replay(side_by_side::engine_plot, [&run](std::string_view p) {
            show_progress(run.cf, inv_plot::replayed_sounding(p), run.cf.NTrn);
            return inv_plot::replay_plot(run.inv_plot, run.cf, p);
        });
        side_by_side::on_replay(side_by_side::engine_separation,
                                [&run](std::string_view p) { return tem_data::replay_separation(run.tem_data, p); });
    }
    ~replays() {
        side_by_side::on_replay(side_by_side::engine_plot, {});
        side_by_side::on_replay(side_by_side::engine_separation, {});
    }
    replays(const replays&) = delete;
    replays& operator=(const replays&) = delete;
};

}  // namespace


int32_t invert_soundings(run_state& run, int32_t workers) {
    const replays replay(run);
    int32_t nFitted = 0;
    side_by_side::job j;
    j.run = [&run](int32_t k) {
        const int32_t fitted = invert_sounding(run, k) ? 1 : 0;
        side_by_side::packer p;
        p.put(fitted).put(run.warned).put(run.cf.hTrn[static_cast<std::size_t>(k - 1)]);
        p.put(static_cast<int32_t>(run.reported.size()));
        for (const auto& m : run.reported) {
            p.put(static_cast<int32_t>(m.lines.size()));
            for (const auto& l : m.lines) p.text(l);
        }
        return std::move(p.bytes);
    };
    const int32_t n = run.cf.NTrn;
    show_progress(run.cf, 1, n);
    j.take = [&](int32_t k, std::string_view result) {
        side_by_side::unpacker u(result);
        const auto fitted = u.get<int32_t>();
        const auto warned = u.get<run_state::fit_warnings>();
        const auto rec = u.get<ivx_data::trn_rec>();
        std::vector<log_file::message> reported(static_cast<std::size_t>(std::clamp(u.get<int32_t>(), 0, 1024)));
        for (auto& m : reported) {
            m.lines.resize(static_cast<std::size_t>(std::clamp(u.get<int32_t>(), 0, log_file::MErrLines)));
            for (auto& l : m.lines) l = u.text();
        }
        if (!u.ok()) return;
        // The error file has them all; the first of each kind is shown.
        std::vector<std::string> sSeen;
        for (const auto& m : reported) {
            if (m.lines.empty() || std::find(sSeen.begin(), sSeen.end(), m.lines[0]) != sSeen.end()) continue;
            sSeen.push_back(m.lines[0]);
            if (run.warnings.nReported[m.lines[0]]++ == 0)
                log_file::logerr_screen(static_cast<int32_t>(m.lines.size()), m.lines);
        }
        run.cf.hTrn[static_cast<std::size_t>(k - 1)] = rec;
        nFitted += fitted;
        auto& w = run.warnings;
        if (warned.bFailed && w.nFailed++ == 0) w.dFirstFailed = rec.DSRX;
        if (warned.bLimit && w.nLimit++ == 0) w.dFirstLimit = rec.DSRX;
    };
    // While it waits the window stays painted; its messages are taken, a
    // close request among them, where a run of one sounding after another
    // takes them: at the start of a sounding and at its trial models.
    j.wait = [] { kit::wait_serving(1); };
    std::string why;
    if (side_by_side::run(run.cf.NTrn, workers, j, why) == 0) return nFitted;
    log_file::sError[0] = "BRAXENOL.ERROR: " + why + ".";
    log_file::sError[1] = "The result files are not written.";
    log_file::logerr_file(2);
    log_file::logtext(log_file::sError[0]);
    log_file::logtext(log_file::sError[1]);
    return -1;
}

int32_t write_results(ivx_data::control_file& cf, const std::string& sIvxFile, const std::string& sM1dFile, const std::string& sObsFile) {
    // The three files are one result: each goes to a temporary file first,
    // and only when all three are written do they take their places.
    ivx_data::files::file_set set;
    // A writer that could not put its file into the set (the control file,
    // whose original it could not keep) has reported why; the others alone
    // are no result.
    const int32_t iIvx = ivx_data::ivx_write(cf, sIvxFile, log_file::shown, &set);
    const int32_t iM1d = ivx_data::m1d_write(cf, sM1dFile, log_file::shown, &set);
    const int32_t iObs = ivx_data::obs_write(cf, sObsFile, log_file::shown, &set);
    if (iIvx != 0 || iM1d != 0 || iObs != 0) {
        const std::string& sFailed = iIvx != 0 ? sIvxFile : iM1d != 0 ? sM1dFile : sObsFile;
        log_file::logtext("Results not stored: " + sFailed + " could not be written; no result file was replaced.");
        return 1;
    }
    if (ivx_data::files::commit(cf, set, log_file::shown) != 0) {
        log_file::logtext("Results not stored: " + set.sFailed + " could not be written; no result file was replaced.");
        return 1;
    }
    log_file::logtext("Model response stored in file " + trimmed(sObsFile));
    return 0;
}

namespace {

// The warnings the soundings gave one by one (each is in the log and the
// error file), said once each with their count where the run ends.
void log_warnings(const run_state& run, int32_t ntrn, const std::string& sName) {
    const auto& w = run.warnings;
    const auto station = [](double d) { return trimmed(str_util::str_write_r8(d, "(F12.2)")); };
    const auto of = [&](int32_t n) { return std::to_string(n) + " of " + std::to_string(ntrn) + " soundings"; };
    if (w.nFailed > 0)
        log_file::logtext("WARNING: The inversion failed at " + of(w.nFailed) + " (the first at station " +
                          station(w.dFirstFailed) + "); each is in " + sName + ".err.");
    if (w.nLimit > 0)
        log_file::logtext("WARNING: The inversion stopped at the evaluation limit at " + of(w.nLimit) +
                          " (the first at station " + station(w.dFirstLimit) + "); each is in " + sName + ".err.");
    for (const auto& [sFirst, nSoundings] : w.nReported)
        if (nSoundings > 1)
            log_file::logtext(sFirst + " at " + of(nSoundings) + " (the first was shown); each is in " + sName + ".err.");
    if (run.tem_data.NSEPWARN > 1)
        log_file::logtext("WARNING: " + of(run.tem_data.NSEPWARN) +
                          " lie more than 20 km from their loop (the first was shown).");
}

// The window's last line: what the run wrote, or why it wrote nothing. It
// stays a moment before the window closes, so that whoever watched the run
// sees how it ended; a key, a click or the close box closes it at once (a
// headless run's timer runs out at once).
void linger(const std::string& sLast) {
    constexpr int32_t nSeconds = 3;
    log_file::logtext_screen(" ");
    log_file::logtext_screen(sLast);
    kit::WMessageEnable(kit::msg_timer, 1);
    const auto show_left = [&](int32_t nLeft) {
        kit::WindowOutStatusBar(1, sLast + "  (This window closes in " + std::to_string(nLeft) + " s.)");
    };
    int32_t nLeft = nSeconds;
    show_left(nLeft);
    kit::WMessageTimer(1000, 1);
    while (nLeft > 0) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_key || type == kit::msg_mouse_down || type == kit::msg_close) break;
        if (type != kit::msg_timer || msg.VALUE1 != 1 || --nLeft == 0) continue;
        show_left(nLeft);
        kit::WMessageTimer(1000, 1);
    }
    kit::WMessageEnable(kit::msg_timer, 0);
    kit::WindowOutStatusBar(1, sLast);
}

}  // namespace

void braxenol() {
    const auto& p = prg::current();
    const std::string sVersion = "BRAXENOL v" + p.sVersn;

    kit::WInitialise();
    kit::set_resource_owner(sOwner);
    run_state run;
    // The fits' progress goes to the log and the window.
    run.tem_dbdt.observer = inv_plot::iteration_plotter(run);
    // The window keeps the aspect 5:4 where the screen allows.
    const int32_t W = kit::WInfoScreen(kit::ScreenWidth);
    const int32_t H = kit::WInfoScreen(kit::ScreenHeight);
    const auto h0 = static_cast<int32_t>(std::floor(0.85 * H));
    const int32_t width = std::min(W, static_cast<int32_t>(std::floor(1.25 * h0)));
    const int32_t height = std::min(h0, static_cast<int32_t>(std::floor(0.8 * W)));
    kit::WindowOpen(7, -1, -1, width, height, 30001, sVersion + " updated " + p.sUpdate);
    kit::WindowOutCentre(sVersion + ": 1D Smooth-Model TEM Inversion", 5400);
    kit::WindowOutCentre("Linux version implemented " + p.sUpdate, 5700);
    kit::WindowOutCentre("Kelto", 6000);

    std::string sIvxFile;
    if (!get_file(sIvxFile, ".ivx", log_file::dropped) || str_util::is_blank(sIvxFile)) stop_program(1);
    // One run at a time on a control file: the lock is held until the
    // process ends, and the file as it was then is what the results may
    // replace.
    file_lock::mark ivxRead;
    if (!file_lock::hold(file_rewrite::through_links(sIvxFile), &ivxRead)) {
        log_file::sError[0] = "BRAXENOL.ERROR: " + sIvxFile + " is in use by another run.";
        log_file::sError[1] = "Only one run at a time may work on a control file.";
        // The box only: the error file beside it belongs to the other run.
        log_file::logerr_screen(2);
        stop_program(1);
    }
    const auto iname = static_cast<std::size_t>(file_util::index_fname(sIvxFile) - 1);
    kit::WindowTitle(sVersion + ", data from " + str_util::cut(sIvxFile.substr(iname), 64));

    // The log and error files lie beside the control file, named after it;
    // so do the model and observed-data files.
    const std::string sBase = sIvxFile.substr(0, static_cast<std::size_t>(file_util::index_fext(sIvxFile)));
    const std::string sName = ivx_data::files::name_part(sBase);
    if (const int32_t status = log_file::log_initialize(sIvxFile); status != 0) {
        // Old log or error files that cannot be removed would mix an earlier
        // run's lines with this run's, or hide that it could not be logged.
        log_file::sError[0] = "BRAXENOL.ERROR: the log files of " + sIvxFile + " could not be replaced (error " +
                              std::to_string(status) + ").";
        log_file::sError[1] = "The run is not started.";
        log_file::logerr_screen(2);
        stop_program(1);
    }
    if (read_model(run.cf, sIvxFile) != 0) stop_program(1);
    // Status 1 only when no record has a window or the layer maximum is
    // below 1: every sounding is then passed over by load_tem_sounding, and
    // the vectors grow to what a sounding needs in any case.
    (void)run.inv_data.inv_data_allocate(run.cf);
    const float fStart = cpu_minutes();

    const int32_t ntrn = run.cf.NTrn;
    const int32_t nFitted = invert_soundings(run, side_by_side::workers_for(ntrn));
    if (nFitted < 0) {
        linger("Nothing written: a sounding's inversion ended without its result (see " + sName + ".err).");
        stop_program(1);
    }

    float fEnd = cpu_minutes();
    // The last progress plot, kept as a picture beside the results: taken
    // now, written after them.
    const std::vector<uint8_t> png = kit::window_png(0);
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_warnings(run, ntrn, sName);
    int32_t iwrite = 1;
    std::string sLast;
    if (nFitted == 0) {
        // Nothing worth storing: the user's files stay as they are.
        log_file::sError[0] = "BRAXENOL.ERROR: no sounding of " + ivx_data::files::name_part(sIvxFile) + " could be fitted.";
        log_file::sError[1] = "The result files are not written.";
        log_file::logerr_file(2);
        log_file::logtext(log_file::sError[0]);
        log_file::logtext("The result files are not written.");
        sLast = "Nothing written: no sounding of " + ivx_data::files::name_part(sIvxFile) + " could be fitted.";
    } else if (!file_lock::unchanged(ivxRead, file_lock::mark_of(sIvxFile))) {
        // Someone wrote another control file there meanwhile (a new build):
        // the results of the old one must not replace it.
        log_file::sError[0] = "BRAXENOL.ERROR: " + sIvxFile + " was changed while it was being inverted.";
        log_file::sError[1] = "The result files are not written: the changed file is left as it is.";
        log_file::logerr_file(2);
        log_file::logtext(log_file::sError[0]);
        log_file::logtext(log_file::sError[1]);
        sLast = "Nothing written: " + ivx_data::files::name_part(sIvxFile) + " was changed while it was being inverted.";
    } else {
        if (nFitted < ntrn)
            log_file::logtext(std::to_string(ntrn - nFitted) + " of " + std::to_string(ntrn) +
                              " soundings could not be fitted.");
        iwrite = write_results(run.cf, sIvxFile, sBase + ".m1d", sBase + ".obs");
        // The picture belongs to the results: none without them.
        std::string sWhy = "the picture could not be made";
        const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
        const std::string sFitted =
            ": " + std::to_string(nFitted) + " of " + std::to_string(ntrn) + " soundings fitted.";
        if (iwrite != 0) {
            sLast = "Nothing written: the result files could not be written (see " + sName + ".err).";
        } else if (png.empty() || file_rewrite::rewrite_file(sBase + ".png", bytes, sWhy) != 0) {
            log_file::logtext("Could not write the picture " + sBase + ".png: " + sWhy);
            sLast = "Wrote " + ivx_data::files::name_part(sIvxFile) + ", .m1d and .obs, but not the picture .png" + sFitted;
            iwrite = 1;
        } else {
            sLast = "Wrote " + ivx_data::files::name_part(sIvxFile) + ", .m1d, .obs and .png" + sFitted;
        }
    }
    if (fEnd < fStart) fEnd += 1440.0f;
    log_file::logtext(fortran_format::write("(A,F10.3,A)", {"Elapsed CPU time is", fEnd - fStart, " minutes."})
                          .value_or("Elapsed CPU time is"));
    linger(sLast);
    stop_program(iwrite == 0 ? 0 : 1);
}

}  // namespace engine
