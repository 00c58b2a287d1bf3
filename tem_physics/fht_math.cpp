#include "tem_physics/fht_math.h"

#include "tem_physics/fht_filter_sum.h"

namespace fht_math {

namespace {

fht_detail::filter_table<float> table(const std::array<float, 220>& w) {
    return {w.data(), FW_FIRST, FW_LAST, FW_STEP, 0.0f, FW_STEP, 1.2214028f, 1.4918247f, 3.6979246f};
}

const std::array<float, 220>& hankel_weights(int32_t n) { return n == 0 ? FWJ0 : FWJ1; }

}  // namespace

void sin_fht(float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx, std::span<float> fxa,
             std::span<float> ffx) {
    fht_detail::filter_sum<float, float>(table(FWSIN), fx1, ny, ffy, fxs, nx, fxa, ffx);
}

void cos_fht(float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx, std::span<float> fxa,
             std::span<float> ffx) {
    fht_detail::filter_sum<float, float>(table(FWCOS), fx1, ny, ffy, fxs, nx, fxa, ffx);
}

void jn_fht_r4(int32_t n, float fx1, int32_t ny, std::span<const float> ffy, float fxs, int32_t nx,
               std::span<float> fxa, std::span<float> ffx) {
    fht_detail::filter_sum<float, float>(table(hankel_weights(n)), fx1, ny, ffy, fxs, nx, fxa, ffx);
}

void jn_fht_z4(int32_t n, float fx1, int32_t ny, std::span<const std::complex<float>> zfy, float fxs, int32_t nx,
               std::span<float> fxa, std::span<std::complex<float>> zfx) {
    fht_detail::filter_sum<float, std::complex<float>>(table(hankel_weights(n)), fx1, ny, zfy, fxs, nx, fxa, zfx);
}

}  // namespace fht_math
