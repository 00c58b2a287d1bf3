// Braxenol, the inversion engine. Until the engine's own steps exist this is
// the program shell: the window, the log beside the control file, a picture
// of the window, and the orderly end.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/file_util.h"
#include "common/get_file.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/core/codes.h"
#include "kit/core/os.h"
#include "kit/core/windows.h"
#include "kit/qt/choose.h"

int main() {
    prg::set(prg::id::braxenol);
    const auto& p = prg::current();
    const std::string version = "BRAXENOL v" + p.sVersn;

    kit::choose_front_end();
    kit::WInitialise();
    // The window keeps the aspect 5:4 where the screen allows.
    const int32_t W = kit::WInfoScreen(kit::ScreenWidth);
    const int32_t H = kit::WInfoScreen(kit::ScreenHeight);
    const auto h0 = static_cast<int32_t>(std::floor(0.85 * H));
    const int32_t width = std::min(W, static_cast<int32_t>(std::floor(1.25 * h0)));
    const int32_t height = std::min(h0, static_cast<int32_t>(std::floor(0.8 * W)));
    kit::WindowOpen(7, -1, -1, width, height, 0, version + " updated " + p.sUpdate);
    kit::WindowOutCentre(version + ": 1D Smooth-Model TEM Inversion", 5400);
    kit::WindowOutCentre("Windows version implemented " + p.sUpdate, 5700);
    kit::WindowOutCentre("Layered-earth inversion of transient soundings", 6000);

    std::string control;
    get_file(control, ".ivx");
    if (str_util::is_blank(control)) stop_program(1);
    const std::string name = control.substr(static_cast<std::size_t>(file_util::index_fname(control) - 1));
    kit::WindowTitle(version + ", data from " + str_util::cut(name, 64));

    // The log and error files lie beside the control file, named after it.
    const std::string base = control.substr(0, static_cast<std::size_t>(file_util::index_fext(control)));
    int32_t ierr = 0;
    log_file::log_initialize(base, ierr);
    log_file::logtext("Control file: " + control);
    log_file::logtext("Model file: " + base + ".m1d");
    log_file::logtext("Observed-data file: " + base + ".obs");
    log_file::logtext("The inversion engine is not part of this build yet; nothing was inverted.");

    kit::save_window_png(0, log_file::sDirPath + log_file::sFileName + ".png");
    stop_program(0);
}
