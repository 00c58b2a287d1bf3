// Quola's main window, its three menu levels and the plan view.
#include "modelling/quola_app.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/save_question.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_fwd.h"
#include "modelling/quola_model.h"
#include "modelling/quola_output.h"
#include "modelling/quola_text.h"
#include "numerics/survey_geometry.h"
#include "review_plots/qcm_plot.h"
#include "screen/qcc_axes.h"

namespace quola_app {

namespace {

constexpr const char* kOwner = "quola";

const bool menus = [] {
    kit::register_menu(kOwner, 30001, {kit::cmd(40006, "&New"), kit::cmd(40005, "&Open"), kit::cmd(40003, "E&xit")});
    kit::register_menu(kOwner, 30002,
                       {kit::cmd(40001, "&File"), kit::cmd(40004, "&Edit"), kit::cmd(40009, "&Run Model"),
                        kit::cmd(40003, "E&xit")});
    kit::register_menu(kOwner, 30003,
                       {kit::cmd(40006, "&New"), kit::cmd(40005, "&Open"), kit::cmd(40007, "&Save"),
                        kit::cmd(40008, "Save&As"), kit::cmd(40003, "E&xit Menu")});
    return true;
}();

void plan(const std::string& sModFile) {
    int32_t s = 0;
    modelling::qcm_plot::plot_map_view(sModFile, s);
}

// Save As's question; false when the user cancelled it.
bool ask_save_name(std::string& sModFile) {
    kit::WSelectFile("QUOLA model files|*.in;*.mod|", 15, sModFile, "Save QUOLA model and data files");
    return kit::WInfoDialog(4) == 1;
}

// Writes the model and, when asked, the data. Status 0 when the model was
// saved; otherwise the flags stay as they were (a model never named asks
// for its name first).
void save_sequence(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status) {
    status = 0;
    if (str_util::is_blank(sModFile) && !ask_save_name(sModFile)) {
        status = 1;
        return;
    }
    quola_model::putquolamodel(sModFile, status);
    if (status != 0) return;
    if (bSaveModel && !bSaveData) {
        kit::WMessageBox(kit::box_yes_no, 3, 1,
                         "Model has changed since last data calculation\rRun model to update calculated data?",
                         "New Model Parameters");
        if (kit::WInfoDialog(4) == 1) {
            int32_t s = 0;
            quola_fwd::quolafwd(s);
            if (s == 0) bSaveData = true;
        }
    }
    bSaveModel = false;
    if (bSaveData) {
        int32_t s = 0;
        quola_output::puttemdata(sModFile, s);
        bSaveData = false;
    }
}

// The exit question and the saves it asks for; returns only when the user
// cancelled the question, or a save that was asked for failed or was
// cancelled (the program goes on).
void exit_sequence(std::string& sModFile, bool& bSaveModel, bool& bSaveData, bool bClose) {
    if (bSaveModel || bSaveData) {
        const char* sQuestion = "Should current model be saved?";
        const int32_t answer = bClose ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
        if (answer == kit::answer_cancel) return;
        if (answer == kit::answer_ok) {
            int32_t status = 0;
            if (bSaveModel) {
                if (str_util::is_blank(sModFile) && !ask_save_name(sModFile)) return;
                quola_model::putquolamodel(sModFile, status);
                if (status != 0) return;
                bSaveModel = false;
            }
            if (bSaveData) {
                quola_output::puttemdata(sModFile, status);
                bSaveData = false;
            }
        }
    }
    stop_program(0);
}

// New and Open of the first two menus: true when a model has been made or
// read and the model menu is up; otherwise no model is held.
bool new_model(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status) {
    m1d_data::initmodel(status);
    editmodel(sModFile, status);
    if (status == 0) {
        bSaveModel = true, bSaveData = false;
        kit::WMenu(kOwner, 30002);
        return true;
    }
    m1d_data::NRX = 0, bSaveModel = bSaveData = false;
    return false;
}

bool open_model(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status) {
    quola_model::getexistingmodel(sModFile, status);
    bSaveModel = bSaveData = false;
    if (status == 0) {
        kit::WMenu(kOwner, 30002);
        return true;
    }
    m1d_data::NRX = 0;
    return false;
}

}  // namespace

void window_size(int32_t W, int32_t H, int32_t& w, int32_t& h) {
    h = static_cast<int32_t>(std::floor(0.85 * H));
    w = static_cast<int32_t>(std::floor(1.25 * h));
    w = std::min(W, w);
    h = std::min(h, static_cast<int32_t>(std::floor(0.8 * W)));
}

void initialmenu(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status) {
    status = 0;
    m1d_data::NRX = 0;
    sModFile.clear();
    bSaveModel = bSaveData = false;
    kit::WMenu(kOwner, 30001);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == 9 || (type == 2 && msg.VALUE1 == 40003)) stop_program(0);
        if (type == 2 && msg.VALUE1 == 40006) {
            if (new_model(sModFile, bSaveModel, bSaveData, status)) return;
        } else if (type == 2 && msg.VALUE1 == 40005) {
            if (open_model(sModFile, bSaveModel, bSaveData, status)) return;
        }
        plan(sModFile);
    }
}

void filemenu(std::string& sModFile, bool& bSaveModel, bool& bSaveData, int32_t& status) {
    status = 0;
    kit::WMenu(kOwner, 30003);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == 9) {
            // A close request here asks about unsaved work as the main menu does.
            exit_sequence(sModFile, bSaveModel, bSaveData, true);
            continue;
        }
        if (type != 2) continue;
        switch (msg.VALUE1) {
            case 40003:
                kit::WMenu(kOwner, 30002);
                return;
            case 40005:
                if (open_model(sModFile, bSaveModel, bSaveData, status)) return;
                break;
            case 40006:
                if (new_model(sModFile, bSaveModel, bSaveData, status)) return;
                break;
            case 40007:
                save_sequence(sModFile, bSaveModel, bSaveData, status);
                kit::WMenu(kOwner, 30002);
                return;
            case 40008:
                if (ask_save_name(sModFile))
                    save_sequence(sModFile, bSaveModel, bSaveData, status);
                else
                    status = 1;
                kit::WMenu(kOwner, 30002);
                return;
            default:
                break;
        }
    }
}

void quola() {
    kit::WInitialise("");
    int32_t status = kit::InfoError(1);
    kit::set_resource_owner(kOwner);
    int32_t w = 0, h = 0;
    window_size(kit::WInfoScreen(1), kit::WInfoScreen(2), w, h);
    const prg::profile& p = prg::current();
    const std::string title = "QUOLA v" + p.sVersn + ", updated " + p.sUpdate;
    kit::WindowOpen(47, -1, -1, w, h, 30001, title);
    kit::WindowClear();
    // Old log and error files of the program that cannot be removed are
    // overwritten (the log) or added to (the error file) where they can be
    // written, and reported where they cannot; the work does not need them.
    (void)log_file::log_initialize("quola");
    log_file::logtext(" ");
    log_file::logtext("QUOLA v" + p.sVersn + ": TEM layered-earth modeling.");
    log_file::logtext("Linux version implemented " + p.sUpdate);

    std::string sModFile;
    bool bSaveModel = false, bSaveData = false;
    initialmenu(sModFile, bSaveModel, bSaveData, status);
    plan(sModFile);
    kit::WMenu(kOwner, 30002);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == 9 || (type == 2 && msg.VALUE1 == 40003)) {
            exit_sequence(sModFile, bSaveModel, bSaveData, type == 9);
            continue;
        }
        if (type != 2) continue;
        if (msg.VALUE1 == 40001) {
            filemenu(sModFile, bSaveModel, bSaveData, status);
            plan(sModFile);
        } else if (msg.VALUE1 == 40004) {
            editmodel(sModFile, status);
            // A cancelled edit leaves earlier unsaved changes marked.
            if (status == 0) bSaveModel = true, bSaveData = false;
            plan(sModFile);
        } else if (msg.VALUE1 == 40009) {
            quola_fwd::quolafwd(status);
            if (status == 0) quola_output::puttemdata(sModFile, status);
            bSaveData = false;
            plan(sModFile);
        }
    }
}

}  // namespace quola_app

namespace modelling::qcm_plot {

void plot_map_view(const std::string& sModFile, int32_t& status) {
    using namespace m1d_data;
    using screen::qcc_plot::text_font;
    status = 0;
    if (NRX < 1 || NRX > MXRX) {
        status = 1;
        return;
    }
    // Loop corners in survey coordinates: X along the azimuth, Y 90 degrees anticlockwise of it.
    const float s = std::sin(survey_geometry::radians(XAZM)), c = std::cos(survey_geometry::radians(XAZM));
    std::array<float, 5> ex{}, ny{};
    const float hx[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, hy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (std::size_t q = 0; q < 4; ++q) {
        const float u = hx[q] * TXDX, v = hy[q] * TXDY;
        ex[q] = TXCX + s * u - c * v;
        ny[q] = TXCY + c * u + s * v;
    }
    ex[4] = ex[0], ny[4] = ny[0];
    float xmin = ex[0], xmax = ex[0], ymin = ny[0], ymax = ny[0];
    for (std::size_t q = 1; q < 4; ++q) {
        xmin = std::min(xmin, ex[q]), xmax = std::max(xmax, ex[q]);
        ymin = std::min(ymin, ny[q]), ymax = std::max(ymax, ny[q]);
    }
    for (int i = 0; i < NRX; ++i) {
        const auto k = static_cast<std::size_t>(i);
        xmin = std::min(xmin, XRX[k]), xmax = std::max(xmax, XRX[k]);
        ymin = std::min(ymin, YRX[k]), ymax = std::max(ymax, YRX[k]);
    }

    kit::IGrColour("Black");
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, screen::qcc_plot::FPAGE_W, screen::qcc_plot::FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    text_font(screen::qcc_plot::S1_SIZE);
    kit::WGrTextOrientation(1, 0.0f, 0);
    ::screen::qcm_plot::fit_limits(xmin, xmax, ymin, ymax, ::screen::qcm_plot::window_ratio());
    ::screen::qcm_plot::map_panel(xmin, ymin, xmax, ymax);
    log_file::inqwinterror();

    text_font(screen::qcc_plot::T_SIZE);
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    std::vector<std::string> title{"Plan View of Survey Configuration"};
    const std::string sLine(str_util::trim(LINE)), sProject(str_util::trim(PROJECT));
    title.push_back(sLine.empty() ? sProject : sProject + " Line " + sLine);
    const std::string sName = quola_text::file_name_part(sModFile);
    if (!sName.empty()) title.push_back("Model " + sName);
    screen::qcc_plot::text_block(2.0f * cw + 2.5f, 17.5f - ch, title);

    const std::string unit(str_util::trim(LENGTHUNITS));
    ::screen::qcm_plot::map_axes(xmin, xmax, ymin, ymax, "Easting (" + unit + ")", "Northing (" + unit + ")");

    const int32_t red = screen::qcc_plot::colour_number("Red");
    kit::IPgNewPlot1(6, 1, 5, 0, 1);
    kit::IPgStyle(1, 0, 3, 1, red, red);
    kit::IPgMarker(1, 14);
    text_font(screen::qcc_plot::S4_SIZE);
    kit::IPgXYPairs(ex.data(), ny.data());
    kit::IGrColour("BLACK");
    text_font(screen::qcc_plot::S2_SIZE);
    for (int i = 0; i < NRX; ++i) {
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(XRX[static_cast<std::size_t>(i)], YRX[static_cast<std::size_t>(i)], gx, gy);
        kit::IGrMarker(gx, gy, 14);
    }
    log_file::inqwinterror();
}

}  // namespace modelling::qcm_plot
