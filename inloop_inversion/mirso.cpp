#include "inloop_inversion/mirso.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/file_report.h"
#include "common/file_util.h"
#include "screen/get_file.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "inloop_inversion/bkg_model.h"
#include "inloop_inversion/cdi_smth.h"
#include "inloop_inversion/edit_layers.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/m1d_plot.h"
#include "inloop_inversion/m1d_writers.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/pyl_inv.h"
#include "inloop_inversion/qcc_review.h"
#include "inloop_inversion/run_state.h"
#include "kit/kit.h"

namespace inloop_inversion {

namespace shared = ::ivx_data;

namespace {

constexpr std::string_view sOwner = "mirso";
const bool menu30001 = kit::register_menu(std::string(sOwner), 30001,
                                          {kit::cmd(40002, "&Open"), kit::cmd(40004, "&Review Data"),
                                           kit::cmd(40005, "E&xit").closing()});

std::string version_text() { return "MIRSO v" + prg::current().sVersn; }

// The name part of the input file, cut to 32 characters.
std::string name_part(const std::string& sFile) {
    return str_util::cut(sFile.substr(static_cast<std::size_t>(file_util::index_fname(sFile) - 1)), 32);
}

std::string base_name(const std::string& sFile) {
    return sFile.substr(0, static_cast<std::size_t>(file_util::index_fext(sFile)));
}

void default_background(::ivx_data::control_file& cf) {
    cf.NumLayer = 3;
    const float res[3] = {100.0f, 10.0f, 100.0f};
    for (std::size_t j = 0; j < 3; ++j) {
        cf.Res0Layer[j] = res[j];
        cf.Thk0Layer[j] = 100.0f;
        cf.Res0Error[j] = 500.0f;
        cf.Thk0Error[j] = 500.0f;
    }
}

}  // namespace

int32_t read_model(::ivx_data::control_file& cf, ivx_data::models& md, std::string& sFile, const log_file::report_to& say,
                   const log_file::report_to& sayModels) {
    log_file::logtext_reset();
    const int32_t status = ivx_data::ivx_read(cf, md, sFile, say);
    if (status != 0) return status;
    const std::string sM1d = file_util::sibling_name(sFile, ".m1d");
    if (std::string found = sM1d; file_util::resolve_case(found)) {
        // One it cannot open the reader names, with the system's reason.
        const int32_t read = ivx_data::m1d_read(cf, md, found, sayModels);
        if (read != 0) return read;
        // A model file that gives no sounding of the control file a model
        // (another line's, or no model file at all) leaves the layered
        // inversion nothing to start from.
        if (md.NS1D + md.NCDI + md.NL1D > 0) return 0;
        sayModels({{"ERROR: No model of the soundings of " + std::string(str_util::trim(name_part(sFile))) + " was read from",
                    str_util::cut(found, 128), "The layered inversion starts from the smooth models of that file."}});
        return 2;
    }
    sayModels({{"ERROR: Could not find required input file", str_util::cut(sM1d, 128)}});
    return 2;
}

int32_t load_files(::ivx_data::control_file& cf, ivx_data::models& md, std::string& sFile, std::string_view sFailed) {
    const ::ivx_data::held_state before(cf);
    ivx_data::models mdBefore = md;
    // One box for each file whose reading met something, once it is known
    // what follows.
    file_report::collector control(sFile), models(file_util::sibling_name(sFile, ".m1d"));
    const int32_t status = read_model(cf, md, sFile, control.to(), models.to());
    // The reader asks for another file when the one named is not there.
    control.set_file(sFile);
    models.set_file(file_util::sibling_name(sFile, ".m1d"));
    if (status != 0) {
        before.put_back();
        md = std::move(mdBefore);
    }
    const std::string_view sOutcome = status == 0 ? std::string_view("Mirso goes on with what could be read.") : sFailed;
    control.report(sOutcome);
    models.report(sOutcome);
    if (status != 0) log_file::logtext(sFailed);
    return status;
}

std::string results_text(const std::string& sFile) {
    const std::string sBase = base_name(sFile);
    return sBase + "L.ivx, " + sBase + "L.m1d and " + sBase + "L.obs";
}

int32_t write_results(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, bool bShow) {
    const std::string sBase = base_name(sFile);
    const auto log = bShow ? log_file::logtext : log_file::logtext_file;
    log(" ");
    log("Storing survey configuration and data in");
    log(sBase + "L.ivx");
    // The three files are one result: all are written, or none replaces
    // the files of an earlier run.
    ivx_data::file_set set;
    bool bFailed = ivx_data::ivx_write(cf, md, sBase + "L.ivx", &set) != 0;
    log(" ");
    log("Storing step-layered model in");
    log(sBase + "L.m1d");
    int32_t ist = 0;
    ivx_data::m1d_write_stepmodel(cf, md, sBase + "L.m1d", ist, &set);
    log(" ");
    log("Storing data in");
    log(sBase + "L.obs");
    obs_file::obs_write(cf, sBase + "L.obs", md.NL1D, md.hL1D, ist, &set);
    if (!bFailed && ivx_data::commit_set(cf, set) != 0) bFailed = true;
    log(" ");
    log(bFailed ? "Nothing was written: the result files stay as they were." : "Wrote " + results_text(sFile) + ".");
    return bFailed ? 2 : 0;
}

std::string report_noise(const pyl_fwd1d::noise_tally& noise, bool bShow) {
    if (noise.runs < 1) return {};
    const auto n = static_cast<int32_t>(noise.soundings.size());
    const std::string sRuns = std::to_string(noise.runs) + (noise.runs == 1 ? " forward run" : " forward runs");
    // The error file keeps the warning once; the count is for the log.
    log_file::sError[0] = "PYLFWD.WARNING: Noise detected in late time transient calculation.";
    log_file::logerr_file(1);
    const auto log = bShow ? log_file::logtext : log_file::logtext_file;
    log(" ");
    log(log_file::sError[0]);
    log("Seen in " + sRuns + " for " + std::to_string(n) + (n == 1 ? " sounding." : " soundings."));
    return "Noise detected in late time transient calculation (" + sRuns + ").";
}

int32_t processing_pass(run_state& run, const std::string& sFile) {
    auto& st = run.pyl_data;
    kit::WindowTitle(str_util::cut(version_text() + ", data from " + std::string(str_util::trim(name_part(sFile))), 128));

    // Stations that cannot be inverted are said once, before the passes.
    (void)pyl_data::pyl_check_observed_all(run.cf, st, run.cf.NIteration);
    run.pyl_fwd1d.noise = {};
    int32_t status = 0;
    cdi_smth::inv_line_to_cdi(run, status);

    status = 1;
    if (run.md.NS1D > 0) ivx_data::ivx_m1d_avg_to_bkg_model(run.cf, run.md.NS1D, run.md.hS1D, status);
    else if (run.md.NCDI > 0) ivx_data::ivx_m1d_avg_to_bkg_model(run.cf, run.md.NCDI, run.md.hCDI, status);
    if (status != 0 || run.cf.NumLayer < 1 || run.cf.NumLayer > 8) default_background(run.cf);

    for (int32_t i = 1; i <= run.cf.NTrn; ++i) {
        auto& r = run.md.hL1D[static_cast<std::size_t>(i - 1)];
        r.NLayer = run.cf.NumLayer;
        for (int32_t j = 0; j < run.cf.NumLayer; ++j) {
            const auto q = static_cast<std::size_t>(j);
            r.fRes[q] = r.fRes0[q] = run.cf.Res0Layer[q];
            r.fThk[q] = r.fThk0[q] = run.cf.Thk0Layer[q];
            r.fRerr0[q] = run.cf.Res0Error[q];
            r.fTerr0[q] = run.cf.Thk0Error[q];
        }
    }
    // The whole line, whatever the order of its stations.
    st.dStnBeg = 1.0E300;
    st.dStnEnd = -1.0E300;
    for (int32_t i = 0; i < run.cf.NTrn; ++i) {
        st.dStnBeg = std::min(st.dStnBeg, run.cf.hTrn[static_cast<std::size_t>(i)].DSRX);
        st.dStnEnd = std::max(st.dStnEnd, run.cf.hTrn[static_cast<std::size_t>(i)].DSRX);
    }
    st.kTrn = 1;

    edit_layers_ns::edit_layers(run.cf, run.md, st, status);
    if (status != 0) return status;
    pyl_inv::inv_line_segment_to_l1d(run, status);
    if (status != 0) return status;
    report_noise(run.pyl_fwd1d.noise, true);

    if (run.md.NL1D > 0) {
        (void)write_results(run.cf, run.md, sFile, true);
    } else {
        log_file::logtext(" ");
        log_file::logtext("No layered model was made: no result file was written.");
    }
    return 0;
}

void mirso() {
    kit::WInitialise();
    kit::set_resource_owner(sOwner);
    kit::IGrColourModel(24);
    kit::WindowOpen(1 | 2 | 4, -1, -1, 0, 0, 30001, version_text() + " updated " + prg::current().sUpdate);
    // Old log and error files of the program that cannot be removed are
    // overwritten (the log) or added to (the error file) where they can be
    // written, and reported where they cannot; the work does not need them.
    (void)log_file::log_initialize("mirso");
    log_file::logtext(version_text() + ": In-loop TEM 1D inversion program.");
    log_file::logtext("Linux version built " + prg::current().sUpdate);
    log_file::logtext("Kelto");
    // The run's state lives until the process ends; each pass is drawn in
    // its model plot, which also polls the window.
    const auto run = std::make_unique<run_state>();
    pyl_inv::set_pass_observer(*run, m1d_plot::pass_plotter(run->cf, run->md, run->m1d_plot));

    std::string sFile;
    if (!get_file(sFile, ".ivx", log_file::shown) || str_util::is_blank(sFile)) stop_program(1);
    if (load_files(run->cf, run->md, sFile, "Mirso ends without inverting anything.") != 0) stop_program(1);
    if (processing_pass(*run, sFile) != 0) stop_program(1);

    // Exit, the close box and a close the review settled end well: a result
    // file left unwritten still makes the status 1 (stop_program).
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close || (type == kit::msg_menu && msg.VALUE1 == 40005)) stop_program(0);
        if (type != kit::msg_menu) continue;
        if (msg.VALUE1 == 40002) {
            std::string sNew;
            kit::WSelectFile("KASPERO *.ivx file|*.ivx|", kit::sel_prompt | kit::sel_change_dir, sNew,
                             "Select KASPERO *.ivx file");
            if (kit::WInfoDialog(4) != 1 || str_util::is_blank(sNew)) continue;
            // A file that cannot be read leaves the line loaded before, its
            // models and the title as they were.
            if (load_files(run->cf, run->md, sNew, "The soundings and models loaded before are kept.") != 0) continue;
            sFile = sNew;
            if (processing_pass(*run, sFile) != 0) stop_program(1);
        } else if (msg.VALUE1 == 40004) {
            log_file::logtext("Plotting data and model curves.");
            int32_t status = 0;
            qcc_plot::qcc_review(*run, sFile, status);
            // The review asked before anything of its was dropped.
            if (status >= 3) stop_program(0);
        }
    }
}

}  // namespace inloop_inversion
