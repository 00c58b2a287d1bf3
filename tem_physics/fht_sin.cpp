#include "tem_physics/fht_sin.h"

#include "numerics/filter_lagged.h"

namespace tem_physics::fht_sin {

namespace {

// The table of weights w at the shift given, with the quadratic's moments.
// e^0.15 in full; e^0.3 and 1/(q(q-1)) as held in 4 bytes, widened.
struct table_with_moments {
    std::vector<double> moments;
    filter_lagged::filter_table<double> tab;
    table_with_moments(const double* w, double shift)
        : tab{w, DWSIN_FIRST, DWSIN_LAST, DWSIN_STEP, shift, 0.15f, 1.16183424272828, 1.3498587608337402,
              5.318453788757324} {
        moments = filter_lagged::quadratic_moments(tab);
        tab.moments = moments.data();
    }
};

}  // namespace

void sin_fht(double dw1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx, std::span<double> dxa,
             std::span<double> dfx) {
    static const table_with_moments t(DWSIN.data(), DWSIN_SHIFT);
    filter_lagged::transform_quadratic<double, double>(t.tab, dw1, ny, dfy, dxs, nx, dxa, dfx);
}

void sin_fht_half(double dw1, int32_t ny, std::span<const double> dfy, double dxs, int32_t nx,
                  std::span<double> dxa, std::span<double> dfx) {
    static const table_with_moments t(DWSINS.data(), DWSIN_SHIFT - 0.5 * DWSIN_STEP);
    filter_lagged::transform_quadratic<double, double>(t.tab, dw1, ny, dfy, dxs, nx, dxa, dfx);
}

}  // namespace tem_physics::fht_sin
