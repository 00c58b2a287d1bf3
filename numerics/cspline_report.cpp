#include "numerics/cspline_report.h"

#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"

namespace cspline::core {

void report_count(int32_t nx) {
    log_file::sError[0] = "CSpline_Set.ERROR: NX = " + std::to_string(nx) + " < 1";
    log_file::logerr(1);
}

void report_order(int32_t i, float xprev, float xi) {
    log_file::sError[0] =
        fortran_format::write("(A,I0,A,1P,G12.5,A,I0,A,G12.5)", {"CSpline_Set.ERROR: XA(", i - 1, ")=", xprev,
                                                                  " >= XA(", i, ")=", xi})
            .value_or("CSpline_Set.ERROR: XA(" + std::to_string(i - 1) + ")");
    log_file::sError[1] = "XA(1:NX) must be ordered low to high with no repeats for spline interpolation.";
    log_file::logerr(2);
}

}  // namespace cspline::core
