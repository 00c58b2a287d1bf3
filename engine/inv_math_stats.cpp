// Resistivity errors and layer sensitivities of an inverted model.
#include "engine/inv_math.h"

#include "common/log_file.h"
#include "engine/inv_data.h"
#include "numerics/svd_math.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <string>
#include <vector>

namespace engine::inv_math {

namespace {

// Singular values of the data block at or below this carry no resolution.
constexpr float kResolved = 1.443f;

std::size_t at(int32_t position) { return static_cast<std::size_t>(position - 1); }
std::size_t full(int32_t i, int32_t k, int32_t ld) {
    return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ld) + static_cast<std::size_t>(i - 1);
}
std::size_t count(int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// The Jacobian at FPR through the callback, flagged with the last iteration
// the minimiser handed it. False (status the flag) when the callback refuses.
bool jacobian(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP, std::span<const float> FPR,
              std::vector<float>& FA, int32_t& status) {
    FA.assign(count(NDR) * count(NP), 0.0f);
    int32_t flag = inv.ITERJAC;
    jac(NDR, NP, FPR, minpack::mat_view(FA, NDR, NP), flag);
    if (flag < 0) {
        status = flag;
        return false;
    }
    return true;
}

// Singular values (descending) and right singular vectors (cols x cols, by
// columns) of a rows x cols matrix, which is overwritten; info of the
// decomposition. job 1 forms V only, 11 the left vectors as well.
struct svd_result {
    std::vector<float> S, V;
    int32_t info = 0;
};
svd_result decompose(std::vector<float>& x, int32_t rows, int32_t cols, int32_t job) {
    const std::size_t nr = count(rows), nc = count(cols);
    svd_result r;
    r.S.resize(std::min(nr + 1, nc));
    r.V.resize(nc * nc);
    std::vector<float> E(nc), U(job >= 10 ? nr * nr : nc * nc), WORK(nr);
    svd_math::ssvdc(x, rows, rows, cols, r.S, E, U, job >= 10 ? rows : cols, r.V, cols, WORK, job, r.info);
    return r;
}

// The report of a failed decomposition: its first line, the failure code,
// and any further lines.
void report_svd_failure(const char* sFirst, int32_t info, std::initializer_list<const char*> more = {}) {
    log_file::sError[0] = sFirst;
    log_file::sError[1] = "Error Flag " + std::to_string(info) + " returned from LINPACK SVD s/r SSVDCUXO_RtPR.";
    int32_t n = 2;
    for (const char* line : more) log_file::sError[static_cast<std::size_t>(n++)] = line;
    log_file::logerr(n);
}

// Each layer's share of the squared data-row derivatives, in percent; all
// zero when no data row depends on any layer (or the total is no number).
void column_norm_sensitivity(std::span<const float> FA, int32_t NDR, int32_t NP, int32_t ndata,
                             std::span<float> FRSNS) {
    std::vector<float> c(count(NP), 0.0f);
    float total = 0.0f;
    for (int32_t k = 1; k <= NP; ++k) {
        float s = 0.0f;
        for (int32_t i = 1; i <= ndata; ++i) s += FA[full(i, k, NDR)] * FA[full(i, k, NDR)];
        c[at(k)] = s;
        total += s;
    }
    const bool shares = total > 0.0f && std::isfinite(total);
    for (int32_t k = 1; k <= NP; ++k) FRSNS[at(k)] = shares ? 100.0f * c[at(k)] / total : 0.0f;
}

// 100 times the weight of each layer in the right singular vectors of the
// first L singular values above the threshold (V is NP x NP by columns).
void vector_sensitivity(std::span<const float> S, std::span<const float> V, int32_t NP, int32_t L, float threshold,
                        std::span<float> FRSNS) {
    for (int32_t k = 1; k <= NP; ++k) {
        float s = 0.0f;
        for (int32_t m = 1; m <= L; ++m) {
            if (std::fabs(S[at(m)]) > threshold) s += V[full(k, m, NP)] * V[full(k, m, NP)];
        }
        FRSNS[at(k)] = 100.0f * s;
    }
}

// Data rows of the sounding, within the rows the matrix has.
int32_t data_rows(const inv_data::data& inv, int32_t NDR) { return std::clamp(inv.NTWDATA, 0, std::max(NDR, 0)); }

}  // namespace

int32_t inv_stats(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP, std::span<const float> FPR,
                  std::span<float> FRERR, std::span<float> FRSNS) {
    int32_t status = 0;
    for (int32_t j = 1; j <= NP; ++j) {
        FRERR[at(j)] = 1.0f;
        FRSNS[at(j)] = 100.0f;
    }
    if (NP < 1) return status;
    std::vector<float> FA;
    if (!jacobian(inv, jac, NDR, NP, FPR, FA, status)) return status;

    // Status 1 leaves every error at 1, as before anything was computed: the
    // errors of a model whose normal matrix stays singular are not known.
    (void)ajac_to_rerr(NDR, NP, FA, FRERR);

    const int32_t ndata = data_rows(inv, NDR);
    std::vector<float> FATA(count(NP) * count(NP));
    for (int32_t k = 1; k <= NP; ++k) {
        for (int32_t l = 1; l <= k; ++l) {
            float s = 0.0f;
            for (int32_t i = 1; i <= ndata; ++i) s += FA[full(i, l, NDR)] * FA[full(i, k, NDR)];
            FATA[full(l, k, NP)] = s;
            FATA[full(k, l, NP)] = s;
        }
    }
    const svd_result svd = decompose(FATA, NP, NP, 1);
    status = svd.info;
    if (status == 0) {
        vector_sensitivity(svd.S, svd.V, NP, std::min(NP, ndata), kResolved, FRSNS);
        return status;
    }
    report_svd_failure("Inv_Stats.WARNING:", status,
                       {"Will use alternative method to estimate model-parameter sensitivity."});
    column_norm_sensitivity(FA, NDR, NP, ndata, FRSNS);
    return status;
}

int32_t inv_rsns(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP, std::span<const float> FPR,
                 std::span<float> FRSNS) {
    int32_t status = 0;
    for (int32_t j = 1; j <= NP; ++j) FRSNS[at(j)] = 100.0f;
    if (NP < 1) return status;
    std::vector<float> FA;
    if (!jacobian(inv, jac, NDR, NP, FPR, FA, status)) return status;

    // A block with fewer rows than layers is padded with zero rows, which
    // change neither the singular values nor the right singular vectors.
    const int32_t ndata = data_rows(inv, NDR);
    const int32_t rows = std::max(ndata, NP);
    std::vector<float> FABLK(count(rows) * count(NP), 0.0f);
    for (int32_t j = 1; j <= NP; ++j)
        for (int32_t i = 1; i <= ndata; ++i) FABLK[full(i, j, rows)] = FA[full(i, j, NDR)];
    const svd_result svd = decompose(FABLK, rows, NP, 11);
    status = svd.info;
    if (status == 0) {
        vector_sensitivity(svd.S, svd.V, NP, std::min(NP, ndata), kResolved, FRSNS);
        return status;
    }
    report_svd_failure("Inv_Stats.ERROR", status);
    column_norm_sensitivity(FA, NDR, NP, ndata, FRSNS);
    return status;
}

int32_t inv_rerr(const inv_data::data& inv, const jac_t& jac, int32_t NDR, int32_t NP, std::span<const float> FPR,
                 std::span<float> FRERR) {
    int32_t status = 0;
    for (int32_t j = 1; j <= NP; ++j) FRERR[at(j)] = 1.0f;
    if (NP < 1 || NDR < 1) return status;
    std::vector<float> FA;
    if (!jacobian(inv, jac, NDR, NP, FPR, FA, status)) return status;

    const svd_result svd = decompose(FA, NDR, NP, 11);
    status = svd.info;
    if (status != 0) {
        report_svd_failure("Inv_Rerr.ERROR", status);
        return status;
    }
    const std::vector<float>& S = svd.S;
    const std::vector<float>& V = svd.V;
    const float threshold = 1.0E-5f * S[0];
    const int32_t L = std::min(NP, NDR);
    for (int32_t k = 1; k <= NP; ++k) {
        float q = 0.0f;
        for (int32_t m = 1; m <= L; ++m) {
            if (std::fabs(S[at(m)]) > threshold) {
                const float r = V[full(k, m, NP)] / S[at(m)];
                q += r * r;
            }
        }
        FRERR[at(k)] = 100.0f * (std::exp(std::sqrt(q)) - 1.0f);
    }
    return status;
}

}  // namespace engine::inv_math
