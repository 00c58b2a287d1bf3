// Development aids: difference-quotient Jacobians, the check of the
// Jacobian callback against them, and matrix dumps.
#include "tests/support/engine/inv_math_check.h"

#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine::inv_math {

namespace {

// Builds Jacobians from differences of a function callback, compares an analytic Jacobian callback
// with them, and writes matrices out for inspection. fd_checka logs how far the two Jacobians
// differ and, when the largest error passes a limit, writes both through afull_to_csv. The CSV
// writers share write_csv, which asks for each element through a function, so each storage form
// brings just its own lookup. Rows, columns and positions count from 1, and full matrices are
// stored column after column.
constexpr int32_t kFieldsPerLine = 128;
// An absolute step, the same for a parameter of 1000 as for one of 1.
constexpr float kCheckStep = 0.1f;
// Relative to the size of the column, so 0.1 means ten percent.
constexpr float kCheckLimit = 0.1f;

// Positions start at 1; a 0 would wrap round to the largest size_t.
std::size_t at(int32_t position) { return static_cast<std::size_t>(position - 1); }
// With ld = 10, element (2, 3) is at 2 * 10 + 1 = 21. The factors are widened before the product,
// so a large matrix does not overflow int32_t.
std::size_t full(int32_t i, int32_t k, int32_t ld) {
    return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ld) + static_cast<std::size_t>(i - 1);
}
std::size_t count(int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Rows 1..M of an M x N matrix given element by element, as CSV text.
void write_csv(const std::string& sFile, int32_t M, int32_t N, const std::function<float(int32_t, int32_t)>& element,
               const char* sRoutine) {
    std::string text;
    for (int32_t r = 1; r <= M; ++r) {
        for (int32_t c = 1; c <= N; ++c) {
            text += str_util::str_write_r4(element(r, c), "(1P,G15.7)");
            if (c < N) text += ',';
            // Long rows are broken after every 128 fields, and the comma is already written: 130
            // columns give a line of 128 fields ending in a comma, then one of 2.
            if (c == N || c % kFieldsPerLine == 0) text += '\n';
        }
        if (N < 1) text += '\n';
    }
    std::string sWhy;
    // A failed write is logged and not returned, so the caller carries on without the file.
    if (file_rewrite::rewrite_file(sFile, text, sWhy) == 0) return;
    log_file::sError[0] = std::string(sRoutine) + ".ERROR";
    log_file::sError[1] = "Could not write file " + sFile;
    log_file::sError[2] = sWhy;
    log_file::logerr(3);
}

}  // namespace

// Uses forward differences. PR is changed during the work but gets its values back; DR is left
// with the values of the last shifted call, not those at PR.
void fd_makea(const fcn_t& fcn, int32_t NP, std::span<float> PR, int32_t LDA, int32_t NR, std::span<float> DR,
              std::span<float> A) {
    int32_t flag = 1;
    fcn(NR, NP, PR, DR, flag);
    // Every column first receives the unshifted values, because the next call overwrites DR; each
    // column is then turned into its difference in place.
    for (int32_t k = 1; k <= NP; ++k)
        for (int32_t i = 1; i <= NR; ++i) A[full(i, k, LDA)] = DR[at(i)];
    for (int32_t k = 1; k <= NP; ++k) {
        const float p = PR[at(k)];
        float step = 0.1f;
        // A tenth of the parameter but at least 0.1, moving away from zero: 5 gives 0.5, -30 gives
        // -3, and 0.5 gives 0.1.
        if (std::fabs(p) > 1.0E-20f) step = std::copysign(std::max(0.1f, std::fabs(p / 10.0f)), p);
        PR[at(k)] = p + step;
        fcn(NR, NP, PR, DR, flag);
        PR[at(k)] = p;
        for (int32_t i = 1; i <= NR; ++i) A[full(i, k, LDA)] = (DR[at(i)] - A[full(i, k, LDA)]) / step;
    }
}

// PR is read-only here, so the parameters are shifted in a copy. Nothing is returned; the result
// is the log line.
void fd_checka(int32_t M, int32_t N, std::span<const float> PR, const fcn_t& fcn, const jac_t& jac) {
    const std::size_t m = count(M), n = count(N);
    std::vector<float> FPR1(PR.begin(), PR.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<float> FDR1(m), FDR2(m), FA1(m * n, 0.0f), FA2(m * n, 0.0f);

    int32_t flag = 1;
    jac(M, N, PR, minpack::mat_view(FA1, M, N), flag);
    for (int32_t k = 1; k <= N; ++k) {
        FPR1[at(k)] = PR[at(k)] - kCheckStep;
        fcn(M, N, FPR1, FDR1, flag);
        FPR1[at(k)] = PR[at(k)] + kCheckStep;
        fcn(M, N, FPR1, FDR2, flag);
        // Restored before the next column, so that just one parameter is off at a time.
        FPR1[at(k)] = PR[at(k)];
        for (int32_t i = 1; i <= M; ++i) FA2[full(i, k, M)] = (FDR2[at(i)] - FDR1[at(i)]) / (2.0f * kCheckStep);
    }

    // A column that is zero in both matrices has no scale to measure a
    // difference by; it agrees and stays out of the figures.
    float sumsq = 0.0f, sum = 0.0f, emax = 0.0f;
    int32_t imax = 0, kmax = 0, compared = 0;
    for (int32_t k = 1; k <= N; ++k) {
        float s1 = 0.0f, s2 = 0.0f;
        for (int32_t i = 1; i <= M; ++i) {
            s1 += FA1[full(i, k, M)] * FA1[full(i, k, M)];
            s2 += FA2[full(i, k, M)] * FA2[full(i, k, M)];
        }
        s1 = std::sqrt(s1 / static_cast<float>(M));
        s2 = std::sqrt(s2 / static_cast<float>(M));
        // The mean of both column sizes: with 2 and 4 the scale is 3, and a difference of 0.6
        // counts as 0.2.
        const float scale = (s1 + s2) * 0.5f;
        if (scale == 0.0f) continue;
        compared += M;
        for (int32_t i = 1; i <= M; ++i) {
            const float e = std::fabs(FA1[full(i, k, M)] - FA2[full(i, k, M)]) / scale;
            sumsq += e * e;
            sum += e;
            // Of equal errors the first one found is reported; if nothing differs, the place stays
            // 0,0.
            if (e > emax) {
                emax = e;
                imax = i;
                kmax = k;
            }
        }
    }
    // If every column was skipped, nothing was compared and the figures are 0 instead of a
    // division by zero.
    const float rms = compared > 0 ? std::sqrt(sumsq / static_cast<float>(compared)) : 0.0f;
    const float avg = compared > 0 ? sum / static_cast<float>(compared) : 0.0f;
    std::string line = fortran_format::write("(2(A,1P,G14.4),2(A,I0),A,G14.4)",
                                             {"FD_CheckA: RMS(Error)=", rms, ", Avg(Error)=", avg,
                                              ", Max(Error) at A(", imax, ",", kmax, ")=", emax})
                           .value_or("FD_CheckA:");
    if (line.size() > log_file::MLineWidth) line.resize(log_file::MLineWidth);
    log_file::logtext(line);

    if (emax > kCheckLimit) {
        afull_to_csv("FnJac.csv", M, N, FA1);
        afull_to_csv("FDJac.csv", M, N, FA2);
    }
}

// The columns must follow each other without spare rows, since M also serves as the leading
// dimension.
void afull_to_csv(const std::string& sFile, int32_t M, int32_t N, std::span<const float> FAFULL) {
    write_csv(sFile, M, N, [&](int32_t r, int32_t c) { return FAFULL[full(r, c, M)]; }, "AFull_to_CSV");
}

// Just one triangle is stored, so an element above the diagonal is read from its mirror place, and
// the file shows the full square.
void sym_to_csv(const std::string& sFile, int32_t N, int32_t /*NPACK*/, std::span<const float> FASYM) {
    write_csv(sFile, N, N,
              [&](int32_t r, int32_t c) { return FASYM[at(r >= c ? ipack(r, c) : ipack(c, r))]; }, "Sym_to_CSV");
}

void rsparse_to_csv(const std::string& sFile, int32_t N, int32_t NS, std::span<const int32_t> IRS,
                    std::span<const float> FRS) {
    const std::size_t n = count(N);
    std::vector<float> full_matrix(n * n, 0.0f);
    for (int32_t k = 1; k <= NS; ++k) {
        // Unlike the positions, the stored index counts from 0 through the full square: for N = 3,
        // index 5 is row 3 of column 2.
        const int32_t index = IRS[at(k)];
        if (index < 0 || static_cast<std::size_t>(index) >= full_matrix.size()) continue;
        // Entries with the same index add up.
        full_matrix[static_cast<std::size_t>(index)] += FRS[at(k)];
    }
    write_csv(sFile, N, N, [&](int32_t r, int32_t c) { return full_matrix[full(r, c, N)]; }, "RSparse_to_CSV");
}

void sym_print(std::ostream& out, int32_t N, int32_t /*NPACK*/, std::span<const float> FASYM) {
    const auto format = fortran_format::format::parse("(1X,20F6.2)");
    std::vector<fortran_format::value> values;
    // Prints the lower triangle in blocks of 20 columns. When N is a multiple of 20, the last pass
    // has no rows and gives just the blank line.
    for (int32_t b = 0; b <= N; b += 20) {
        for (int32_t i = b + 1; i <= N; ++i) {
            values.clear();
            const int32_t first = ipack(i, b + 1);
            // For N = 25, row 5 prints 5 values and row 25 prints 20; the second block then prints
            // the 5 left over from row 25.
            const int32_t n = std::min(i - b, 20);
            for (int32_t p = first; p < first + n; ++p) values.emplace_back(FASYM[at(p)]);
            out << format->write(values).value_or("") << '\n';
        }
        out << " \n";
    }
}

}  // namespace engine::inv_math
