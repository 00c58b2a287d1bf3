#include "modelling/tem_data.h"
#include <algorithm>

#include "common/missing_value.h"

namespace modelling::tem_data {

void tmd_dbdt_to_b(rx_record& receiver, int32_t& status) {
    status = 0;
    const float a = receiver.FRXAREA;
    const int32_t n = receiver.NTW;
    for (size_t c = 0; c < 3; ++c) {
        if (n >= 1) {
            float tp = 1.0e6f * receiver.TWEND[static_cast<size_t>(n - 1)];
            float b = 0.0f;
            float vp = 0.0f;
            bool last = true;
            for (int32_t j = n; j >= 1; --j) {
                const size_t k = static_cast<size_t>(j - 1);
                const float v = receiver.UVMOD[k][c];
                const float t = 1.0e6f * receiver.TWC[k];
                if (!(v > missing_value::FSET_ABOVE)) {
                    // A window not computed has no B, and the windows before
                    // it integrate from the next computed one on, as if the
                    // sounding ended there.
                    receiver.FBMAG[k][c] = missing_value::FMISSING;
                    tp = 1.0e6f * receiver.TWEND[k > 0 ? k - 1 : 0];
                    last = true;
                    continue;
                }
                if (last) {
                    last = false;
                    // After the last window: a t^(-5/2) decay through v at the
                    // window end (vertical), a linear fall to 0 there (horizontal).
                    b = c == 2 ? 2.0f * v * tp / (3.0f * a) : 0.5f * v * (tp - t) / a;
                } else {
                    b = b + 0.5f * (vp + v) * (tp - t) / a;
                }
                receiver.FBMAG[k][c] = b;
                tp = t;
                vp = v;
            }
        }
        for (int32_t j = std::max<int32_t>(n, 0) + 1; j <= MXTW; ++j)
            receiver.FBMAG[static_cast<size_t>(j - 1)][c] = missing_value::FMISSING;
    }
}

}  // namespace modelling::tem_data
