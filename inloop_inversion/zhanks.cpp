// Adaptive related-Hankel transform (Anderson 1979): the 283-point filter is
// summed from the middle outwards, each tail stopped at its first term below
// tol times the largest first-pass term (real and imaginary parts apart).
#include <cmath>

#include "inloop_inversion/anderson_filters.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"

namespace inloop_inversion::pyl_fwd1d {

namespace {

// Neighbouring filter weights lie a factor kE apart in y; kInvE is its reciprocal, for steps
// downwards.
constexpr double kE = 1.2214027581601699;
constexpr double kInvE = 0.8187307530779818;

}  // namespace

void zhanks(run_state& run, zfloat& z, int32_t iOrder, float B, zkernel fun, float tol, int32_t& nf, bool bNew) {
    auto& ms = run.pyl_fwd1d;
    auto& fht_save = ms.fht_save;
    const auto& W = iOrder == 0 ? anderson::W0 : anderson::W1;
    // dY0 is the abscissa of weight 130. A call with bNew false reuses it and the saved kernel
    // values, so B and fun must match the last new call, while iOrder and tol may differ.
    if (bNew) {
        fht_save.n = 0;
        ms.dY0 = anderson::Y1 / static_cast<double>(B);
    }
    float sre = 0.0f, sim = 0.0f;
    float cre = 0.0f, cim = 0.0f;  // first-pass maxima, then the tail limits
    nf = 0;
    bool bAll = false;
    enum class pass { first, upper, lower } ps = pass::first;
    int32_t i = 131;
    double y = ms.dY0 * kE;
    for (;;) {
        const float yf = static_cast<float>(y);
        zfloat v;
        bool found = false;
        // Saved abscissae stand in order of evaluation, so the search resumes after the last hit.
        // Exact comparison works because y is formed by the same multiplications each time. If the
        // earlier call ran up to weight 160 and this one stops at 155, the search for weight 130
        // passes over the five entries between.
        if (!bNew && ms.iLookup <= fht_save.n) {
            for (int32_t k = ms.iLookup; k <= fht_save.n; ++k) {
                if (fht_save.y[static_cast<std::size_t>(k - 1)] == yf) {
                    v = fht_save.value[static_cast<std::size_t>(k - 1)];
                    ms.iLookup = k + 1;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            v = fun(run, yf);
            ++nf;
            // Once the store is full, a value still enters the sum but a later related call has to
            // evaluate it again.
            if (fht_save.n < MSAVE) {
                fht_save.value[static_cast<std::size_t>(fht_save.n)] = v;
                fht_save.y[static_cast<std::size_t>(fht_save.n)] = yf;
                ++fht_save.n;
            }
        }
        const float w = W[static_cast<std::size_t>(i - 1)];
        const float tre = w * v.real();
        const float tim = w * v.imag();
        sre = sre + tre;
        sim = sim + tim;
        if (ps == pass::first) {
            cre = std::fmax(cre, std::fabs(tre));
            cim = std::fmax(cim, std::fabs(tim));
            ++i;
            y = y * kE;
            if (i > 149) {
                // After a first pass of zeros both limits are 0 and the lower tail would end at
                // its first zero term; bAll takes it down to weight 1.
                if (cre == 0.0f && cim == 0.0f) bAll = true;
                cre = cre * tol;
                cim = cim * tol;
                ps = pass::upper;
            }
        } else if (ps == pass::upper) {
            // The term is already in the sum when it is tested, so the one that ends a tail still
            // counts.
            if ((std::fabs(tre) > cre || std::fabs(tim) > cim) && i < 283) {
                ++i;
                y = y * kE;
            } else {
                y = ms.dY0;
                i = 130;
                ps = pass::lower;
            }
        } else {
            if ((std::fabs(tre) > cre || std::fabs(tim) > cim || bAll) && i > 1) {
                --i;
                y = y * kInvE;
            } else {
                break;
            }
        }
    }
    // The next related call has to search from the first saved value again.
    ms.iLookup = 1;
    z = zfloat(sre / B, sim / B);
}

}  // namespace inloop_inversion::pyl_fwd1d
