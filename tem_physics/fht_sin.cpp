#include "tem_physics/fht_sin.h"

#include "tem_physics/fht_filter_sum.h"

namespace fht_sin {

void sin_fht(double dw1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx, std::span<double> dxa,
             std::span<double> dfx) {
    // e^0.15 in full; e^0.3 and 1/(q(q-1)) as held in 4 bytes, widened.
    static const fht_detail::filter_table<double> plain{
        DWSIN.data(), DWSIN_FIRST, DWSIN_LAST, DWSIN_STEP, DWSIN_SHIFT, 0.15f,
        1.16183424272828, 1.3498587608337402, 5.318453788757324};
    // The quadratic's part of each output from its moments.
    static const std::vector<double> moments = fht_detail::quadratic_moments(plain);
    static const fht_detail::filter_table<double> tab = [] {
        auto t = plain;
        t.moments = moments.data();
        return t;
    }();
    fht_detail::filter_sum<double, double>(tab, dw1, ny, dfy, dxs, nx, dxa, dfx);
}

}  // namespace fht_sin
