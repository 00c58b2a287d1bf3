// Quola's main window, its three menu levels and the plan view.
#include "modelling/quola_app.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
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

void plan(const session& s) {
    int32_t st = 0;
    modelling::qcm_plot::plot_map_view(s.md, s.sModFile, st, s.sOutcome);
}

// Save As's question; false when the user cancelled it, and the window's
// line says that `sCommand` wrote nothing. The file chosen is the user's
// own (the selector asked before replacing it).
bool ask_save_name(session& s, std::string_view sCommand) {
    std::string sChosen = s.sModFile;
    kit::WSelectFile("QUOLA model files|*.in;*.mod|", 15, sChosen, "Save QUOLA model and data files");
    if (kit::WInfoDialog(4) != 1) {
        s.sOutcome = std::string(sCommand) + " cancelled: nothing written.";
        return false;
    }
    s.sModFile = s.sOwnFile = sChosen;
    return true;
}

// Whether the model's file may be written: it is the user's own file (as
// the session holds it), it does not exist yet, or the user says to replace
// it, as a Save As asks.
bool may_replace(const session& s) {
    const std::string target = quola_text::base_name(s.sModFile) + ".in";
    if (!file_util::file_exists(target)) return true;
    std::error_code ec;
    if (!s.sOwnFile.empty() && std::filesystem::equivalent(target, s.sOwnFile, ec)) return true;
    return save_question::ask_replace(quola_text::file_name_part(target), "Save QUOLA model", kit::icon_attention);
}

// Writes the model to its file (after may_replace); status 0 when it was
// written, and the file is the user's own from then on.
void write_model(session& s, int32_t& status) {
    if (!may_replace(s)) {
        status = 1;
        s.sOutcome = "Model not saved: " + quola_text::file_name_part(quola_text::base_name(s.sModFile) + ".in") +
                     " already exists.";
        return;
    }
    quola_model::putquolamodel(s.md, s.sModFile, status);
    if (status == 0) s.sOwnFile = s.sModFile;
}

// Save and Save As: writes the model and, when asked, the data. Status 0
// when the model was saved; otherwise the marks stay as they were (a model
// never named asks for its name first). The window's line says what was
// written.
void save_sequence(session& s, int32_t& status) {
    status = 0;
    if (str_util::is_blank(s.sModFile) && !ask_save_name(s, "Save")) {
        status = 1;
        return;
    }
    write_model(s, status);
    if (status != 0) {
        if (s.sOutcome.empty())
            s.sOutcome = "Model not saved: " + quola_text::file_name_part(s.sModFile) + " could not be written.";
        return;
    }
    std::string sDone = "Model saved in " + quola_text::file_name_part(s.sModFile) + ".";
    if (s.bSaveModel && !s.bSaveData) {
        kit::WMessageBox(kit::box_yes_no, 3, 1,
                         "Model has changed since last data calculation\rRun model to update calculated data?",
                         "New Model Parameters");
        if (kit::WInfoDialog(4) == 1) {
            int32_t st = 0;
            quola_fwd::quolafwd(s.md, s.td, st);
            if (st == 0)
                s.bSaveData = true;
            else
                sDone += " Model run stopped because of model-parameter errors: no data files written.";
        }
    }
    s.bSaveModel = false;
    if (s.bSaveData) {
        int32_t st = 0;
        std::string sData;
        quola_output::puttemdata(s.md, s.td, s.choices, s.sModFile, st, sData);
        s.bSaveData = false;
        sDone += " " + sData;
    }
    s.sOutcome = sDone;
}

// The exit's question wherever unsaved work would be dropped (Exit, the
// close box, Open, New) and the saves it asks for. True when the program may
// drop the model: nothing was unsaved, the answer was No, or the saves asked
// for are done; false when the user cancelled the question, or a save that
// was asked for failed or was cancelled (the model stays).
bool may_drop(session& s, bool bClose) {
    if (!s.bSaveModel && !s.bSaveData) return true;
    const char* sQuestion = "Should current model be saved?";
    const int32_t answer = bClose ? save_question::ask_on_close(sQuestion) : save_question::ask(sQuestion);
    if (answer == kit::answer_cancel) return false;
    if (answer != kit::answer_ok) return true;
    int32_t status = 0;
    if (s.bSaveModel) {
        if (str_util::is_blank(s.sModFile) && !ask_save_name(s, "Save")) return false;
        write_model(s, status);
        if (status != 0) return false;
        s.bSaveModel = false;
        s.sOutcome = "Model saved in " + quola_text::file_name_part(s.sModFile) + ".";
    }
    if (s.bSaveData) {
        std::string sData;
        quola_output::puttemdata(s.md, s.td, s.choices, s.sModFile, status, sData);
        s.bSaveData = false;
        s.sOutcome += (s.sOutcome.empty() ? "" : " ") + sData;
    }
    return true;
}

// Ends the program unless the question was cancelled, or a save asked for
// failed or was cancelled (the program goes on).
void exit_sequence(session& s, bool bClose) {
    if (may_drop(s, bClose)) stop_program(0);
}

// New and Open of the first two menus: true when a model has been made or
// read and the model menu is up. Otherwise the model held before (or none),
// its file and its marks stay as they were.
bool new_model(session& s, int32_t& status) {
    status = 1;
    if (!may_drop(s, false)) return false;
    m1d_data::model md;
    m1d_data::initmodel(md, status);
    // A new model has no file yet: no later save can write it over the old one.
    std::string sModFile;
    editmodel(md, sModFile, status);
    if (status != 0) return false;
    s.md = md;
    s.sModFile = sModFile;
    s.sOwnFile.clear();
    s.bSaveModel = true, s.bSaveData = false;
    s.sOutcome.clear();
    kit::WMenu(kOwner, 30002);
    return true;
}

bool open_model(session& s, int32_t& status) {
    status = 1;
    if (!may_drop(s, false)) return false;
    m1d_data::model md;
    std::string sModFile = s.sModFile;
    quola_model::getexistingmodel(md, sModFile, status, s.md.NRX > 0);
    if (status != 0) return false;
    s.md = md;
    s.sModFile = s.sOwnFile = sModFile;
    s.bSaveModel = s.bSaveData = false;
    s.sOutcome.clear();
    kit::WMenu(kOwner, 30002);
    return true;
}

// Run Model: the responses, then the files the user chooses; the window's
// line says what was written or why nothing was.
void run_model(session& s, int32_t& status) {
    quola_fwd::quolafwd(s.md, s.td, status);
    if (status == 0)
        quola_output::puttemdata(s.md, s.td, s.choices, s.sModFile, status, s.sOutcome);
    else
        s.sOutcome = "Model run stopped because of model-parameter errors: no data files written.";
    s.bSaveData = false;
}

}  // namespace

void window_size(int32_t W, int32_t H, int32_t& w, int32_t& h) {
    h = static_cast<int32_t>(std::floor(0.85 * H));
    w = static_cast<int32_t>(std::floor(1.25 * h));
    w = std::min(W, w);
    h = std::min(h, static_cast<int32_t>(std::floor(0.8 * W)));
}

void initialmenu(session& s, int32_t& status) {
    status = 0;
    s.md.NRX = 0;
    s.sModFile.clear();
    s.sOwnFile.clear();
    s.bSaveModel = s.bSaveData = false;
    kit::WMenu(kOwner, 30001);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == 9 || (type == 2 && msg.VALUE1 == 40003)) stop_program(0);
        if (type == 2 && msg.VALUE1 == 40006) {
            if (new_model(s, status)) return;
        } else if (type == 2 && msg.VALUE1 == 40005) {
            if (open_model(s, status)) return;
        }
        plan(s);
    }
}

void filemenu(session& s, int32_t& status) {
    status = 0;
    kit::WMenu(kOwner, 30003);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == 9) {
            // A close request here asks about unsaved work as the main menu does.
            exit_sequence(s, true);
            continue;
        }
        if (type != 2) continue;
        switch (msg.VALUE1) {
            case 40003:
                kit::WMenu(kOwner, 30002);
                return;
            case 40005:
                if (open_model(s, status)) return;
                plan(s);
                break;
            case 40006:
                if (new_model(s, status)) return;
                plan(s);
                break;
            case 40007:
                save_sequence(s, status);
                kit::WMenu(kOwner, 30002);
                return;
            case 40008:
                if (ask_save_name(s, "Save As"))
                    save_sequence(s, status);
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

    session s;
    // A run ended outside Exit (a close while the model runs, Cancel in an
    // "ERROR" box) asks about the model first, as the close box does.
    const held_work held([&s] {
        if (!s.bSaveModel && !s.bSaveData) return held_work::outcome::none;
        return held_work::asked(may_drop(s, true));
    });
    initialmenu(s, status);
    plan(s);
    kit::WMenu(kOwner, 30002);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == 9 || (type == 2 && msg.VALUE1 == 40003)) {
            exit_sequence(s, type == 9);
            continue;
        }
        if (type != 2) continue;
        if (msg.VALUE1 == 40001) {
            filemenu(s, status);
            plan(s);
        } else if (msg.VALUE1 == 40004) {
            editmodel(s.md, s.sModFile, status);
            // A cancelled edit leaves earlier unsaved changes marked.
            if (status == 0) s.bSaveModel = true, s.bSaveData = false, s.sOutcome.clear();
            plan(s);
        } else if (msg.VALUE1 == 40009) {
            run_model(s, status);
            plan(s);
        }
    }
}

}  // namespace quola_app

namespace modelling::qcm_plot {

void plot_map_view(const m1d_data::model& md, const std::string& sModFile, int32_t& status,
                   const std::string& sOutcome) {
    using m1d_data::MXRX;
    using screen::qcc_plot::text_font;
    status = 0;
    if (md.NRX < 1 || md.NRX > MXRX) {
        status = 1;
        return;
    }
    // Loop corners in survey coordinates: X along the azimuth, Y 90 degrees anticlockwise of it.
    const float s = std::sin(survey_geometry::radians(md.XAZM)), c = std::cos(survey_geometry::radians(md.XAZM));
    std::array<float, 5> ex{}, ny{};
    const float hx[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, hy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (std::size_t q = 0; q < 4; ++q) {
        const float u = hx[q] * md.TXDX, v = hy[q] * md.TXDY;
        ex[q] = md.TXCX + s * u - c * v;
        ny[q] = md.TXCY + c * u + s * v;
    }
    ex[4] = ex[0], ny[4] = ny[0];
    float xmin = ex[0], xmax = ex[0], ymin = ny[0], ymax = ny[0];
    for (std::size_t q = 1; q < 4; ++q) {
        xmin = std::min(xmin, ex[q]), xmax = std::max(xmax, ex[q]);
        ymin = std::min(ymin, ny[q]), ymax = std::max(ymax, ny[q]);
    }
    for (int i = 0; i < md.NRX; ++i) {
        const auto k = static_cast<std::size_t>(i);
        xmin = std::min(xmin, md.XRX[k]), xmax = std::max(xmax, md.XRX[k]);
        ymin = std::min(ymin, md.YRX[k]), ymax = std::max(ymax, md.YRX[k]);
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
    const std::string sLine(str_util::trim(md.LINE)), sProject(str_util::trim(md.PROJECT));
    title.push_back(sLine.empty() ? sProject : sProject + " Line " + sLine);
    const std::string sName = quola_text::file_name_part(sModFile);
    if (!sName.empty()) title.push_back("Model " + sName);
    // What the last command that wrote files did (until the model changes),
    // a line under the title in the axes' size: the block then starts
    // higher, so that the line stays clear of the map's frame.
    const bool bOutcome = !str_util::is_blank(sOutcome);
    const float y = (bOutcome ? 17.9f : 17.5f) - ch;
    screen::qcc_plot::text_block(2.0f * cw + 2.5f, y, title);
    if (bOutcome) {
        text_font(screen::qcc_plot::S1_SIZE);
        kit::WGrTextString(2.0f * cw + 2.5f, y - static_cast<float>(title.size()) * ch, sOutcome);
    }

    const std::string unit(str_util::trim(md.LENGTHUNITS));
    ::screen::qcm_plot::map_axes(xmin, xmax, ymin, ymax, "Easting (" + unit + ")", "Northing (" + unit + ")");

    const int32_t red = screen::qcc_plot::colour_number("Red");
    kit::IPgNewPlot1(6, 1, 5, 0, 1);
    kit::IPgStyle(1, 0, 3, 1, red, red);
    kit::IPgMarker(1, 14);
    text_font(screen::qcc_plot::S4_SIZE);
    kit::IPgXYPairs(ex.data(), ny.data());
    kit::IGrColour("BLACK");
    text_font(screen::qcc_plot::S2_SIZE);
    for (int i = 0; i < md.NRX; ++i) {
        float gx = 0, gy = 0;
        kit::IPgUnitsToGrUnits(md.XRX[static_cast<std::size_t>(i)], md.YRX[static_cast<std::size_t>(i)], gx, gy);
        kit::IGrMarker(gx, gy, 14);
    }
    log_file::inqwinterror();
}

}  // namespace modelling::qcm_plot
