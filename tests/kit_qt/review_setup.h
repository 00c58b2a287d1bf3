// What the tests of the programs' review windows on the Qt front end share:
// a fresh kit and log in a folder of their own with the example line's
// files copied in, Mirso's models of that line with the responses a run
// computes, and the tool windows' buttons.
#pragma once

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "common/fortran_format.h"
#include "inloop_inversion/run_state.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/mirso.h"
#include "inloop_inversion/pyl_data.h"
#include "inversion_files/ivx_data.h"
#include "review_plots/review_store.h"
#include "screen/kit_screen.h"
#include "x_display.h"

namespace kit_qt_test {

// The example line as the inversion left it: the control file with the
// data and the calculated values, the smooth models and the layered ones.
inline constexpr const char* kLine = "line10_inloop";

class review_setup {
public:
    // False, with the reason, when there is no display to run on.
    bool begin(const char* name, std::string& why) {
        if (!start_display(why)) return false;
        begin_test();
        log_file::reset();
        // Every review window as at program start.
        review_plots::fresh_store();
        fortran_format::register_with_kit();
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
        dir_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        return true;
    }
    void end() {
        if (!kit::qt::running() || dir_.empty()) return;
        end_test();
        log_file::reset();
        prg::set(prg::id::test);
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }

    void copy_data(const std::string& from, const std::string& base, std::initializer_list<const char*> exts) const {
        for (const char* e : exts)
            std::filesystem::copy_file(std::filesystem::path(TEM_TEST_DATA_DIR) / from / (base + e), dir_ / (base + e),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Mirso's control file and models of the example line into the run, with
    // the responses and residuals a run computes for its models; the control
    // file.
    std::string read_mirso_line(inloop_inversion::run_state& run) const {
        copy_data("review/line10", kLine, {".ivx", ".m1d"});
        copy_data("review/line10", std::string(kLine) + "L", {".m1d"});
        namespace iv = inloop_inversion::ivx_data;
        auto& cf = run.cf;
        auto& md = run.md;
        std::string file = (dir_ / (std::string(kLine) + ".ivx")).string();
        EXPECT_EQ(inloop_inversion::read_model(cf, md, file), 0);
        EXPECT_EQ(iv::m1d_read(cf, md, (dir_ / (std::string(kLine) + "L.m1d")).string()), 0);
        EXPECT_GE(md.NL1D, 1);
        for (auto* models : {&md.hS1D, &md.hL1D})
            for (std::size_t q = 0; q < models->size(); ++q) {
                iv::hm1d& m = (*models)[q];
                const auto& r = cf.hTrn[q];
                m.NTW = std::min(r.NTW, iv::MTW);
                for (int32_t i = 0; i < m.NTW; ++i) {
                    m.fTime[static_cast<std::size_t>(i)] = r.FTWC[static_cast<std::size_t>(i)];
                    m.fCalc[static_cast<std::size_t>(i)] = r.FNVMOD[static_cast<std::size_t>(i)];
                }
                m.fMisfit = models == &md.hS1D ? 1.21f : 1.05f;
            }
        return file;
    }

    static bool shown(int dialog_id) {
        QDialog* d = kit::qt::dialog_widget(dialog_id);
        return d && d->isVisible();
    }
    static void press(int dialog_id, int button) {
        QDialog* d = kit::qt::dialog_widget(dialog_id);
        ASSERT_NE(d, nullptr);
        auto* b = d->findChild<QPushButton*>(QString::number(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

private:
    std::filesystem::path dir_, old_;
};

}  // namespace kit_qt_test
