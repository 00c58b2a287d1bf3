/*
 * Builds the log lines for a count below one and for abscissae out of order; they are returned,
 * not written here.
 */
#include "numerics/cspline_report.h"

#include <string>
#include <utility>

#include "common/fortran_format.h"
#include "common/log_file.h"

namespace cspline::core {

log_file::message count_message(int32_t nx) {
    return {{"CSpline_Set.ERROR: NX = " + std::to_string(nx) + " < 1"}};
}

log_file::message order_message(int32_t i, float xprev, float xi) {
    // If the formatter yields nothing, a shorter line naming just the earlier position takes its
    // place.
    std::string first =
        fortran_format::write("(A,I0,A,1P,G12.5,A,I0,A,G12.5)", {"CSpline_Set.ERROR: XA(", i - 1, ")=", xprev,
                                                                  " >= XA(", i, ")=", xi})
            .value_or("CSpline_Set.ERROR: XA(" + std::to_string(i - 1) + ")");
    return {{std::move(first), "XA(1:NX) must be ordered low to high with no repeats for spline interpolation."}};
}

}  // namespace cspline::core
