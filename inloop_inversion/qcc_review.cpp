#include "inloop_inversion/qcc_review.h"

#include "inversion_files/ivx_data.h"

namespace inloop_inversion::qcc_plot {

void qcc_review(const std::string& /*sFile*/, int32_t& status) { status = ::ivx_data::NTrn < 1 ? 1 : 0; }

void qcc_plot_export_dialog(int32_t& /*type*/, int /*x*/, int /*y*/, int32_t& status) { status = 1; }

}  // namespace inloop_inversion::qcc_plot
