#include "inloop_inversion/m1d_plot.h"

#include "common/log_file.h"

namespace inloop_inversion::m1d_plot {

void m1d_plot_show(int32_t /*n*/, std::span<const ivx_data::hm1d> /*entries*/, int32_t& status) {
    status = 0;
    int32_t iFlag = 0;
    log_file::message_check(iFlag);
}

pyl_inv::pass_observer pass_plotter() {
    return [](int32_t n, std::span<const ivx_data::hm1d> entries) {
        int32_t status = 0;
        m1d_plot_show(n, entries, status);
        return status;
    };
}

}  // namespace inloop_inversion::m1d_plot
