// Fixture of the engine tests: a scratch folder as the current folder with a
// fresh log (reports read back one block per report), the engine's profile,
// empty control-file settings and records, and a run of its own (run),
// constructed with the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/inv_data.h"
#include "engine/inv_plot.h"
#include "engine/qcm_plot.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"

namespace engine_test {

using tem_test::Report;

class EngineTest : public tem_test::ReportTest {
protected:
    void SetUp() override {
        tem_test::ReportTest::SetUp();
        prg::set(prg::id::braxenol);
        // As the program: the fits' progress in the log and the window.
        run.tem_dbdt.observer = engine::inv_plot::iteration_plotter(run);
    }

    engine::run_state run;
    // The control file it inverts.
    ivx_data::control_file& cf = run.cf;
    // Its working set and inversion vectors, which most tests look into.
    engine::tem_data::data& td = run.tem_data;
    engine::inv_data::data& inv = run.inv_data;

    // Files in the scratch folder, which is the current folder.
    static std::string file(const std::string& name) { return (std::filesystem::current_path() / name).string(); }
    static std::string write(const std::string& name, const std::string& text) {
        const std::string f = file(name);
        std::ofstream(f, std::ios::binary) << text;
        return f;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(file(name)); }
    bool logged(const std::string& text) const {
        for (const auto& s : log_lines())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace engine_test
