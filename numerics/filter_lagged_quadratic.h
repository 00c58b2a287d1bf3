// The engine's continuation of its samples below the first one, a quadratic
// through the samples at 0, x1 and x1 e^step, and the sums of outputs a
// block at a time that the engine's transforms go by (internal to
// filter_lagged.h, which drives them).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace filter_lagged {

// A weight table with its grid: weight m stands at exp(step*m - shift).
// Real is the precision of the routine; the quadratic's constants are the
// ones the routine holds (q = e^step, q2 = q*q, kq = 1/(q*(q - 1))).
template <typename Real>
struct filter_table {
    const Real* w;
    int32_t first, last;
    Real step, shift;
    float step4;  // the step as a 4-byte real, for the start of the quadratic's run
    Real q, q2, kq;
    // The quadratic's moments (quadratic_moments), or none: then every
    // output sums its quadratic's terms one at a time.
    const Real* moments = nullptr;
};

// The samples' continuation below the first sample: c0 + w (c1 + w c2).
template <typename Sample>
struct quadratic {
    Sample c0, c1, c2;
};

// The quadratic's abscissa w = x/x1 at the table's first weight, for the
// output whose sample 1 meets weight i (> first).
template <typename Real>
Real first_abscissa(const filter_table<Real>& tab, int64_t i) {
    return static_cast<Real>(std::exp(static_cast<float>(tab.first - i) * tab.step4));
}

// The quadratic's part of an output is a sum over the weights below its
// first sample, c0 sum W(m) + c1 sum w W(m) + c2 sum w^2 W(m), the abscissae
// w those of the term-by-term sum. The three sums depend on the table
// alone: summed once in extended precision, they leave three products per
// output instead of a hundred or more terms, and differ from the
// term-by-term sum by its rounding only. Entries 3(i - first - 1) + 0..2
// for the output whose sample 1 meets weight i, first < i <= last.
template <typename Real>
std::vector<Real> quadratic_moments(const filter_table<Real>& tab) {
    std::vector<Real> mo;
    for (int64_t i = tab.first + 1; i <= tab.last; ++i) {
        long double s0 = 0, s1 = 0, s2 = 0;
        Real w = first_abscissa(tab, i);
        for (int64_t m = tab.first; m < i; ++m) {
            const long double W = tab.w[m - tab.first], x = w;
            s0 += W;
            s1 += x * W;
            s2 += x * x * W;
            w *= tab.q;
        }
        mo.push_back(static_cast<Real>(s0));
        mo.push_back(static_cast<Real>(s1));
        mo.push_back(static_cast<Real>(s2));
    }
    return mo;
}

template <typename Real, typename Sample>
Sample quadratic_part(const filter_table<Real>& tab, const quadratic<Sample>& qd, int64_t i) {
    const Real* mo = tab.moments + 3 * (i - tab.first - 1);
    return (qd.c0 * mo[0] + qd.c1 * mo[1]) + qd.c2 * mo[2];
}

// The quadratic's part of the output whose sample 1 meets weight i > first:
// from the moments, or its terms over the weights ascending.
template <typename Real, typename Sample>
Sample quadratic_sum(const filter_table<Real>& tab, const quadratic<Sample>& qd, int64_t i) {
    if (tab.moments) return quadratic_part(tab, qd, i);
    Sample sum(0);
    Real w = first_abscissa(tab, i);
    for (int64_t m = tab.first; m < i; ++m) {
        sum += (qd.c0 + w * (qd.c1 + w * qd.c2)) * tab.w[m - tab.first];
        w *= tab.q;
    }
    return sum;
}

// The first and last sample of the output whose sample 1 meets weight i.
inline int64_t first_sample(int64_t first, int64_t i) { return i > first ? 1 : first - i + 1; }
inline int64_t last_sample(int64_t last, int64_t i, int32_t ny) { return i + ny < last + 1 ? ny : last + 1 - i; }

// Sixteen bytes of reals, one operation on all of them: element-wise IEEE
// arithmetic, so each element rounds exactly as it would on its own.
template <typename Real>
struct lanes;
template <>
struct lanes<double> {
    typedef double type __attribute__((vector_size(16)));
};
template <>
struct lanes<float> {
    typedef float type __attribute__((vector_size(16)));
};

// The sums of `size` consecutive outputs (nvec vectors of them), the first
// meeting weight i: the same terms in the same order per output as the
// driver's sum of one output (filter_lagged::sum), interleaved across the
// outputs so that their independent additions share vector registers
// instead of waiting on one another. Needs fits(i).
template <typename Real, int32_t NVec>
struct block {
    using vec = typename lanes<Real>::type;
    static constexpr int32_t width = sizeof(vec) / sizeof(Real);
    static constexpr int32_t nvec = NVec;
    static constexpr int32_t size = nvec * width;

    // Every output meets a sample, and some sample meets every output.
    static bool fits(const filter_table<Real>& tab, int64_t i, int32_t ny) {
        return i + ny >= tab.first && i + size - 1 <= tab.last &&
               first_sample(tab.first, i) <= last_sample(tab.last, i + size - 1, ny);
    }

    static vec load(const Real* p) {
        vec v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    static void sums(const filter_table<Real>& tab, const quadratic<Real>& qd, int64_t i, int32_t ny, const Real* y,
                     Real* out) {
        Real part[size];
        if (i > tab.first && !tab.moments) {
            quadratic_terms(tab, qd, i, part);
        } else {
            for (int32_t r = 0; r < size; ++r) part[r] = i + r > tab.first ? quadratic_sum(tab, qd, i + r) : Real(0);
        }
        samples(tab, i, ny, y, part, out);
    }

    // The quadratic's terms when every output has them: the weights below the
    // first sample of every output of the block, then the further ones of
    // the later outputs.
    static void quadratic_terms(const filter_table<Real>& tab, const quadratic<Real>& qd, int64_t i, Real* part) {
        const int64_t first = tab.first;
        Real w0[size];
        for (int32_t r = 0; r < size; ++r) w0[r] = first_abscissa(tab, i + r);
        vec acc[nvec], w[nvec];
        for (int32_t v = 0; v < nvec; ++v) {
            acc[v] = vec{};
            w[v] = load(w0 + v * width);
        }
        for (int64_t m = first; m < i; ++m) {
            const Real wm = tab.w[m - first];
#pragma GCC unroll 4
            for (int32_t v = 0; v < nvec; ++v) {
                acc[v] += (qd.c0 + w[v] * (qd.c1 + w[v] * qd.c2)) * wm;
                w[v] *= tab.q;
            }
        }
        std::memcpy(part, acc, sizeof acc);
        std::memcpy(w0, w, sizeof w);
        for (int32_t r = 1; r < size; ++r) {
            Real wr = w0[r];
            for (int64_t m = i; m < i + r; ++m) {
                part[r] += (qd.c0 + wr * (qd.c1 + wr * qd.c2)) * tab.w[m - first];
                wr *= tab.q;
            }
        }
    }

    // The samples, added to the quadratic's parts: the earlier samples of the
    // later outputs (the first weight starts the earlier outputs late), those
    // every output meets, then the later samples of the earlier outputs (the
    // last weight cuts the later outputs short).
    static void samples(const filter_table<Real>& tab, int64_t i, int32_t ny, const Real* y, Real* part, Real* out) {
        const int64_t kfirst = first_sample(tab.first, i);
        const int64_t klast = last_sample(tab.last, i + size - 1, ny);
        const Real* wk = tab.w + (i - tab.first);  // output r's weight of sample k: wk[r + k - 1]
        for (int32_t r = 1; r < size; ++r)
            for (int64_t k = first_sample(tab.first, i + r); k < kfirst; ++k) part[r] += y[k] * wk[r + k - 1];
        vec acc[nvec];
        for (int32_t v = 0; v < nvec; ++v) acc[v] = load(part + v * width);
        for (int64_t k = kfirst; k <= klast; ++k) {
            const Real yk = y[k];
            const Real* wr = wk + (k - 1);
#pragma GCC unroll 4
            for (int32_t v = 0; v < nvec; ++v) acc[v] += yk * load(wr + v * width);
        }
        std::memcpy(out, acc, sizeof acc);
        for (int32_t r = 0; r < size - 1; ++r) {
            const int64_t kend = last_sample(tab.last, i + r, ny);
            for (int64_t k = klast + 1; k <= kend; ++k) out[r] += y[k] * wk[r + k - 1];
        }
    }
};

// The sums of outputs 0..nx-1, output j's sample 1 meeting weight i0 + j:
// blocks where they fit, one_sum(i) for the outputs between.
template <class Block, typename Real, class OneSum>
void blockwise(const filter_table<Real>& tab, const quadratic<Real>& qd, int64_t i0, int32_t ny, const Real* y,
               int32_t nx, Real* sums, OneSum&& one_sum) {
    constexpr int32_t size = Block::size;
    for (int32_t j = 0; j < nx;) {
        if (nx >= size) {
            const int32_t jb = std::min(j, nx - size);
            if (Block::fits(tab, i0 + jb, ny)) {
                Block::sums(tab, qd, i0 + jb, ny, y, sums + jb);
                j = jb + size;
                continue;
            }
        }
        sums[j] = one_sum(i0 + j);
        ++j;
    }
}

}  // namespace filter_lagged
