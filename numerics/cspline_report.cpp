#include "numerics/cspline_report.h"

namespace cspline::core {

// Pending the common error log.
void report_count(int32_t) {}
void report_order(int32_t, float, float) {}

}  // namespace cspline::core
