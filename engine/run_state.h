// One run of the engine in one object: the sounding being inverted, the
// inversion's vectors, the responses and the observer of the fits, the
// pictures, the forward model and the minimiser's vectors. The program's
// entry constructs it and hands it to every routine of the inversion (the
// minimiser's callbacks take it through their closures); a test or a second
// run starts clean by constructing a new one, with no module to reset by
// hand. Each part carries its module's name: run.tem_data.NL is what
// tem_data keeps as NL.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/log_file.h"
#include "engine/inv_data.h"
#include "inversion_files/ivx_data.h"
#include "engine/inv_plot.h"
#include "engine/qcm_plot.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "tem_physics/tem_dvds.h"

namespace engine {

struct run_state {
    // The control file being inverted: its settings, and its sounding
    // records, which take each sounding's accepted model and response.
    ivx_data::control_file cf;
    tem_data::data tem_data;
    inv_data::data inv_data;
    tem_dbdt::data tem_dbdt;
    inv_plot::data inv_plot;
    qcm_plot::data qcm_plot;
    // The reports on the sounding being inverted (the forward model's, and
    // the callbacks' on a step they refused): each goes to the error file as
    // it is made and is kept here; the program shows the first of each kind
    // in the run in a box and counts the others (a line would otherwise
    // stack one box per sounding).
    std::vector<log_file::message> reported;
    void report(const log_file::message& m) {
        log_file::logerr_file(static_cast<int32_t>(m.lines.size()), m.lines);
        reported.push_back(m);
    }
    // The layered-earth forward model of the sounding held, set up by
    // load_tem_sounding and run by the callbacks.
    tem_dvds::sounding tem_dvds{[this](const log_file::message& m) { report(m); }};
    // What the fits of the sounding last inverted warned of (the run counts
    // them for its closing lines; each is in the log and the error file).
    struct fit_warnings {
        bool bFailed = false;  // a fit failed (the minimiser's status 0 or below)
        bool bLimit = false;   // a fit stopped at the evaluation limit
    } warned;
    // The run's count of them (invert_soundings), with the station of the
    // first sounding of each.
    struct warning_counts {
        int32_t nFailed = 0, nLimit = 0;
        double dFirstFailed = 0.0, dFirstLimit = 0.0;
        // Soundings with a report of the forward model, by its first line.
        std::map<std::string, int32_t> nReported;
    } warnings;
    // Parameter and residual vectors of the minimiser.
    std::array<float, tem_limits::MXPR> FPR{};
    std::array<float, tem_limits::MXDR> FDR{};

    run_state() = default;
    // The observer the program installs may hold the run by reference.
    run_state(const run_state&) = delete;
    run_state& operator=(const run_state&) = delete;
};

}  // namespace engine
