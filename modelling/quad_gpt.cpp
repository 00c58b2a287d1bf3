/*
 * Selects nested quadrature rules by point count and supplies each on the finite and the
 * half-infinite interval. levels lists the finite tables in ascending size; mapped converts them
 * once, in that order, into two joined arrays, and rule finds its slice by adding up the sizes
 * before it.
 */
#include "modelling/quad_gpt.h"

namespace quad_gpt {

namespace {

struct level {
    std::span<const float> x;
    std::span<const float> w;
};

const std::array<level, NLEVEL>& levels() {
    static const std::array<level, NLEVEL> all{{{FGPX1, FGPW1},
                                                {FGPX3, FGPW3},
                                                {FGPX7, FGPW7},
                                                {FGPX15, FGPW15},
                                                {FGPX31, FGPW31},
                                                {FGPX63, FGPW63},
                                                {FGPX127, FGPW127},
                                                {FGPX255, FGPW255},
                                                {FGPX511, FGPW511}}};
    return all;
}

}  // namespace

const mapped_tables& mapped() {
    static const mapped_tables tables = [] {
        mapped_tables m;
        // k runs on across the rules, so its order must match the offsets that rule computes.
        size_t k = 0;
        for (const level& lv : levels()) {
            for (size_t i = 0; i < lv.x.size(); ++i, ++k) {
                const float t = (lv.x[i] + 1.0f) * 0.5f;
                const float omt = 1.0f - t;
                m.FGPIX_ALL[k] = t / omt;
                // The divisor is the derivative of t / (1 - t). The one-point rule, x = 0 and w =
                // 2, gets t = 0.5, node 1 and weight 1 / 0.25 = 4.
                m.FGPIW_ALL[k] = (lv.w[i] * 0.5f) / (omt * omt);
            }
        }
        return m;
    }();
    return tables;
}

void gpt_initialize() { (void)mapped(); }

rule_view rule(int32_t n) {
    const mapped_tables& m = mapped();
    int32_t l = NLEVEL - 1;
    if (n >= 1 && n <= 255) {
        l = 0;
        while ((1 << (l + 1)) - 1 < n) ++l;
    }
    const level& lv = levels()[static_cast<size_t>(l)];
    size_t first = 0;
    // For l = 3 this gives 1 + 3 + 7 = 11.
    for (int32_t k = 0; k < l; ++k) first += levels()[static_cast<size_t>(k)].x.size();
    return {static_cast<int32_t>(lv.x.size()), lv.x, lv.w,
            std::span<const float>(m.FGPIX_ALL).subspan(first, lv.x.size()),
            std::span<const float>(m.FGPIW_ALL).subspan(first, lv.x.size())};
}

void state::gpt_set_wgt(int32_t n) {
    const rule_view r = rule(n);
    NGPT = NGPTI = r.n;
    FGPX = r.x;
    FGPW = r.w;
    FGPIX = r.ix;
    FGPIW = r.iw;
}

}  // namespace quad_gpt
