// Stand-ins for the export services (see scrn_plot.h).
#include "common/log_file.h"
#include "sections/scrn_plot.h"

namespace {
int32_t not_available(std::string_view what) {
    log_file::sError[0] = "ERROR: " + std::string(what) + " is not available in this build.";
    log_file::logerr(1);
    return 1;
}
}  // namespace

namespace gs_plot {
void gs_export(std::string_view, int32_t& status) { status = not_available("The Geosoft export"); }
}  // namespace gs_plot
