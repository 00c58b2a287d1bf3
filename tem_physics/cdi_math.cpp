// Conductivity-depth imaging from half-space responses at a time-dependent
// conductivity.
#include "common/physical_constants.h"
#include "tem_physics/cdi_math.h"

#include <algorithm>
#include <cmath>

#include "numerics/cspline.h"
#include "tem_physics/hs_dbdt_engine.h"

namespace cdi_math {

namespace {

constexpr float kMu0 = physical_constants::FMU0;
constexpr float kDiffusion = 885.44f;  // diffusion depth 885.44 sqrt(t rho), m

}  // namespace

float ferfc(float x) { return tem_physics::hs_dbdt::ferfc(x); }

float fcdi_sigma(int32_t N, std::span<const float> FSIG, std::span<const float> FTHK, float t) {
    // Start: thickness-weighted mean over the depth that diffusion reaches,
    // each layer measured with its own conductivity.
    float q = 0.0f, S = 0.0f, W = 0.0f;
    for (int32_t j = 1; j <= N; ++j) {
        // The last layer counts as 1E6 m thick, so FTHK[N - 1] is not read and the walk normally
        // ends inside that layer.
        const float h = j < N ? FTHK[j - 1] : 1.0E6f;
        const float z = (1.0f - q) * kDiffusion * std::sqrt(t / FSIG[j - 1]);
        if (z < h) {
            S += FSIG[j - 1] * z;
            W += z;
            break;
        }
        q += h / z;
        S += FSIG[j - 1] * h;
        W += h;
        if (q >= 0.99f) break;
    }
    float sigma = S / W;
    for (int32_t pass = 0; pass < 10; ++pass) {
        const float g = std::sqrt(kMu0 * sigma / (0.265f * t));
        float sum = 0.0f, wprev = -1.0f, z = 0.0f;
        // wk runs from -1 at the surface to 0 below the last layer, so the differences wk - wprev
        // add up to 1 and sum is a weighted mean of the layer conductivities. A single layer gives
        // sum = FSIG[0], and the iteration stops in its first pass.
        for (int32_t k = 1; k <= N; ++k) {
            float wk = 0.0f;
            if (k < N) {
                z += FTHK[k - 1];
                const float gz = g * z;
                wk = -std::exp(-2.0f * (gz * gz));
            }
            sum += (wk - wprev) * FSIG[k - 1];
            wprev = wk;
        }
        const float d = std::fabs(sigma - sum);
        // The weights depend on sigma through g, so only 0.4 of the mismatch is applied per pass
        // to damp the iteration. The test below uses the full mismatch d, not the smaller step
        // actually made.
        sigma = 0.6f * sigma + 0.4f * sum;
        if (d < 1.0E-4f * sigma) break;
    }
    return sigma;
}

void cdi_lyr_initialize(cdi_model& M, int32_t N, std::span<const float> FRES, std::span<const float> FTHK, float f,
                        int32_t& status) {
    status = 0;
    M.NLYR = N;
    M.FZLAYER[0] = 0.0f;
    for (int32_t i = 1; i <= N; ++i) {
        M.FSIGLYR[i - 1] = 1.0f / FRES[i - 1];
        M.FZLAYER[i] = M.FZLAYER[i - 1] + (i < N ? FTHK[i - 1] : 1.0E6f);
    }
    // For one layer this fill is the whole table: with zero second derivatives the lookup returns
    // the same conductivity at each time.
    M.FSIGCDI0.fill(1.0f / FRES[N - 1]);
    M.FSIGCDI2.fill(0.0f);
    M.TMAX = 8.0f / f;
    M.TMIN = 0.25f / f;
    if (N > 1) {
        // With h = thickness / 885.44, the time 0.8 h^2 / rho is when the diffusion depth is
        // sqrt(0.8) of the thickness. For 88.544 m at 100 ohm m, h = 0.1 and the time is 8E-5 s.
        const float h = FTHK[0] / kDiffusion;
        M.TMIN = std::min(0.8f * (h * h) / FRES[0], M.TMIN);
    }
    // A ratio that is not a number leaves a single grid time.
    const float steps = std::ceil(std::log(M.TMAX / M.TMIN) / 0.2f);
    M.NT = steps >= 1.0f ? static_cast<int32_t>(std::min(steps, static_cast<float>(MT))) : 1;
    // TMAX stays exact and TMIN is moved to fit the whole steps. With one layer the ratio is 32,
    // ln 32 / 0.2 = 17.3, so NT is 18 (if MT allows) and the first time becomes TMAX e^-3.4,
    // slightly later than 0.25/f.
    M.TMIN = M.TMAX * std::exp(-0.2f * static_cast<float>(M.NT - 1));
    if (N > 1) {
        for (int32_t i = 1; i <= M.NT; ++i)
            M.FSIGCDI0[i - 1] = fcdi_sigma(N, M.FSIGLYR, FTHK, M.TMIN * std::exp(0.2f * static_cast<float>(i - 1)));
        cspline::csplinedx_set_r4(M.NT, 0.2f, std::span<const float>(M.FSIGCDI0.data(), M.NT), 0.0f, 1.0E30f,
                                  std::span<float>(M.FSIGCDI2.data(), M.NT));
    }
}

void cdi_fxl_vxyz(const cdi_model& M, float x, float y, float Lx, float Ly, float t, int32_t IL,
                  std::array<float, 3>& FV, int32_t& status) {
    FV = {0.0f, 0.0f, 0.0f};
    status = 0;
    // Times at or before TMIN give b <= 0 and take the first table entry instead of a spline
    // value.
    const float b = std::log(t / M.TMIN);
    const float sigma = b > 0.0f ? cspline::fcsplinedx_get(M.NT, 0.0f, 0.2f,
                                                           std::span<const float>(M.FSIGCDI0.data(), M.NT),
                                                           std::span<const float>(M.FSIGCDI2.data(), M.NT), b)
                                 : M.FSIGCDI0[0];
    std::array<bool, 3> BVCMP;
    std::array<float, 3> FVMOD, FDVMDS;
    tem_physics::hs_dbdt::fxl_hs_step(x, y, Lx, Ly, t, sigma, BVCMP, FVMOD, FDVMDS);
    if (IL == 0) {
        for (int32_t c = 0; c < 3; ++c) FV[c] = BVCMP[c] ? FVMOD[c] : 0.0f;
        return;
    }
    // A layer index outside the model leaves FV at zero, with status still 0.
    if (IL < 0 || IL > M.NLYR) return;
    // d sigma / d sigma_IL from the fixed-point equation of fcdi_sigma; S is
    // minus the derivative of its right-hand side with respect to sigma.
    const float g = std::sqrt(kMu0 * sigma / (0.265f * t));
    float S = 0.0f;
    std::array<float, MLYR + 1> FWGT{};  // interface weights
    FWGT[0] = -1.0f;
    // Written by interfaces, the mean is sigma_1 plus the sum of w_k (sigma_k - sigma_k+1). Since
    // w_k = -e^(-2 u^2) and u^2 is proportional to sigma, dw_k/dsigma = -2 u^2 w_k / sigma, which
    // gives the terms of S.
    for (int32_t k = 1; k <= M.NLYR - 1; ++k) {
        const float u = g * M.FZLAYER[k];
        const float u2 = u * u;
        // At u^2 = 16 the weight is e^-32, about 1E-14. Deeper interfaces have larger u still, so
        // the rest are set to zero together.
        if (u2 >= 16.0f) {
            std::fill(FWGT.begin() + k, FWGT.begin() + M.NLYR + 1, 0.0f);
            break;
        }
        FWGT[k] = -std::exp(-2.0f * u2);
        S = S - (M.FSIGLYR[k] - M.FSIGLYR[k - 1]) * 2.0f * u2 * FWGT[k] / sigma;
    }
    FWGT[M.NLYR] = 0.0f;
    const float D = (FWGT[IL] - FWGT[IL - 1]) / (1.0f + S);
    // FDVMDS is sigma dV/dsigma, so dividing by sigma and multiplying by D and the layer's
    // conductivity gives dV/d ln sigma_IL. In a one-layer model D = 1 and the factor is 1, leaving
    // FDVMDS unchanged.
    for (int32_t c = 0; c < 3; ++c) FV[c] = BVCMP[c] ? FDVMDS[c] * D * M.FSIGLYR[IL - 1] / sigma : 0.0f;
}

float fvmd_vfrechet(float u) {
    if (u < 1.0E-4f) return -1.0f;
    const float c = u * u;
    if (u < 0.5f) {
        // The terms linear in u cancel between the erfc and exponential parts, so the odd part
        // starts at b = 32 u^3 / (3 sqrt(pi)). At u = 0.1, b is 0.00602 and the result about
        // -0.9656.
        const float b = 32.0f * u * c / 5.317362f;
        return c * (4.0f * c + 4.0f) - 1.0f - b * (1.0f + c * (0.2f - c * (0.014285714f - c / 630.0f)));
    }
    if (u > 8.0f) return 0.0f;
    return (c * (4.0f * c + 4.0f) - 1.0f) * ferfc(u) - 1.1283792f * u * (2.0f * c + 1.0f) * std::exp(-c);
}

}  // namespace cdi_math
