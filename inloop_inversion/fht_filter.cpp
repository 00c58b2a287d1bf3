// Fixed-filter Hankel and sine transforms with kernel caches.
#include "inloop_inversion/fht_filter.h"

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "numerics/filter_lagged.h"
#include "tem_physics/fht_math.h"

namespace inloop_inversion::fht_filter {

namespace {

constexpr int32_t HFIRST = tem_physics::fht_math::FW_FIRST;  // -100
constexpr int32_t HLAST = tem_physics::fht_math::FW_LAST;    // 119
constexpr double kSinShift = 0.00827968027;
constexpr float kRootHalfPi = 1.25331414f;
constexpr double kStep = 0.2;

// Kernel values with a flag each, filled on first use.
template <typename T, std::size_t N>
struct kernel_cache {
    std::array<T, N> value{};
    std::array<bool, N> ok{};
    float arg = 0.0f;  // the argument of a single-point routine's last call

    template <typename Eval>
    T at(std::size_t k, Eval&& eval) {
        if (!ok[k]) {
            value[k] = eval();
            ok[k] = true;
        }
        return value[k];
    }
    void clear() { ok.fill(false); }
    // A single-point routine's argument: x itself afresh (iNew 1), else the
    // last one times e^0.2, whose abscissa i is the last one's i - 1.
    float next(int32_t iNew, float x) {
        if (iNew == 1) {
            clear();
            arg = x;
        } else {
            arg = arg * 1.22140276f;
            for (std::size_t k = N - 1; k >= 1; --k) {
                value[k] = value[k - 1];
                ok[k] = ok[k - 1];
            }
            ok[0] = false;
        }
        return arg;
    }
};

// Per filter index (single-point routines) or per difference of filter
// index and output position (tabulating routines).
struct caches {
    kernel_cache<zfloat, 220> zz;
    kernel_cache<zfloat, 302> zt;  // differences -182..119
    kernel_cache<float, 180> fs;
};
caches cc;

void report(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const auto& l : lines) log_file::sError[static_cast<std::size_t>(n++)] = l;
    log_file::logerr(n);
}

std::string g14(float v) { return fortran_format::write("(1P,G14.4)", {v}).value_or("*"); }
std::string g12(float v) { return fortran_format::write("(1P,G12.3)", {v}).value_or("*"); }

tem_physics::fht_math::weights hankel(int32_t iOrder) {
    return iOrder == 0 ? tem_physics::fht_math::FWJ0 : tem_physics::fht_math::FWJ1;
}

// The checks of the routines' arguments: each reports label.ERROR with the
// value and says whether it refused it.
bool not_flag(const std::string& label, const char* name, int32_t v) {
    if (v == 0 || v == 1) return false;
    report({label + ".ERROR", std::string(name) + std::to_string(v) + " /= 0 OR 1"});
    return true;
}
bool outside(const std::string& label, const char* name, float v, float lo, float hi, const char* bounds) {
    if (v >= lo && v <= hi) return false;
    report({label + ".ERROR", std::string(name) + g14(v) + bounds});
    return true;
}
bool bad_range(const std::string& label, const char* lo_name, const char* hi_name, float lo, float hi, float min,
               float max, const char* bounds) {
    if (lo > hi) {
        report({label + ".ERROR", std::string(lo_name) + g14(lo) + " > " + hi_name + g14(hi)});
        return true;
    }
    return outside(label, lo_name, lo, min, max, bounds) || outside(label, hi_name, hi, min, max, bounds);
}

// Outputs of a table from lo to hi, e^0.2 apart, at least one; more than
// limit are cut to limit with a warning naming the count, the work array
// and the largest argument left.
int32_t table_length(const std::string& label, float lo, float hi, int32_t limit, const char* count,
                     const char* room, const char* kind, const char* arg) {
    int32_t n = static_cast<int32_t>(std::ceil(std::log(static_cast<double>(hi) / lo) / kStep));
    n = std::max(n, 1);
    if (n > limit) {
        report({label + ".WARNING",
                "Requested # " + std::string(count) + "=" + std::to_string(n) + " > work array length " + room + "=" +
                    std::to_string(limit),
                std::string(kind) + " results will be truncated to a maximum " + arg + " = " +
                    g12(static_cast<float>(lo * std::exp(kStep * (limit - 1))))});
        n = limit;
    }
    return n;
}

// The four routines' sums are the filter driver's, a kernel called for any
// weight (its values from a cache), from the centre out: first 0 down to
// -50, then the lower tail and the upper, each stopped at the first term
// below 1E-9 of the sum. A tail that runs out is reported with the
// routine's label and its variable. value(j, i) is the kernel at weight j
// of output i, term(w, v) its term.
template <typename V, class Value, class Term>
struct cached_kernel : filter_lagged::called_kernel<float, V> {
    const float* W;
    Value value_at;
    Term term_of;
    const std::string& label;
    const char* var;
    float scale;  // the divisor of each output's sum is its abscissa times this

    float weight(int64_t j) const { return W[j - this->first]; }
    auto value(int64_t j, int64_t i) const { return value_at(j, i); }
    template <class Val>
    V term(float w, Val v) const { return term_of(w, v); }
    V finish(const V& s, float x) const { return s / (x * scale); }
    void ran_out(bool upward) const {
        report({label + ".WARNING: convolution truncated by filter length for " + var + (upward ? " --> inf" : " --> 0")});
    }
};

template <typename V, class Value, class Term>
cached_kernel<V, Value, Term> kernel(int32_t first, int32_t last, const float* W, Value value, Term term,
                                     const std::string& label, const char* var, float scale = 1.0f) {
    return {{{}, first, last}, W, value, term, label, var, scale};
}

// The outputs of such a kernel at the abscissae at(k), k = 0..n-1.
template <class Kernel, class At>
void outputs(Kernel& k, At at, int32_t n, std::span<float> x, std::span<typename Kernel::V> f) {
    filter_lagged::transform(k, 0, filter_lagged::at_abscissae<float>(at), n, x, f);
}

// One output at x.
template <class Kernel>
typename Kernel::V one_output(Kernel& k, float x) {
    std::array<float, 1> xa{};
    std::array<typename Kernel::V, 1> f{};
    outputs(k, [x](int32_t) { return x; }, 1, xa, f);
    return f[0];
}

// The plain term: the weight times the kernel's value.
struct weighted {
    template <class V>
    V operator()(float w, V v) const {
        return w * v;
    }
};

}  // namespace

void reset() { cc = caches{}; }

void zzconvj01(zfloat& z, int32_t iOrder, int32_t iNew, zkernel fun, float R) {
    z = zfloat(0.0f, 0.0f);
    const std::string label = "zZConvJ01";
    if (outside(label, "Rmin=", R, 0.01f, 1.0E5f, " < 0.01 or > 1.0E5") || not_flag(label, "iOrder=", iOrder) ||
        not_flag(label, "iNew=", iNew))
        return;
    const float r = cc.zz.next(iNew, R);
    auto value = [&](int64_t j, int64_t) {
        return cc.zz.at(static_cast<std::size_t>(j - HFIRST), [&] {
            return fun(static_cast<float>(std::exp(kStep * static_cast<int32_t>(j)) / r));
        });
    };
    auto k = kernel<zfloat>(HFIRST, HLAST, hankel(iOrder).data(), value, weighted{}, label, "x");
    z = one_output(k, r);
}

void zconvj01(int32_t iOrder, int32_t iPow, int32_t iNew, zkernel fun, float Rmin, float Rmax, int32_t& NR,
              int32_t& ier, std::span<float> R, std::span<zfloat> H) {
    NR = 0;
    ier = 0;
    const std::string label = "ZConvJ01";
    // A range outside the filter's reach is a failure, not a success.
    if (bad_range(label, "Rmin=", "Rmax=", Rmin, Rmax, 0.01f, 1.0E5f, " < 0.01 or > 1.0E5") ||
        not_flag(label, "iOrder=", iOrder) || not_flag(label, "iNew=", iNew)) {
        ier = 1;
        return;
    }
    const auto limit = static_cast<int32_t>(std::min({static_cast<std::size_t>(MR), R.size(), H.size()}));
    const int32_t n = table_length(label, Rmin, Rmax, limit, "R values NR", "MR", "Hankel transform", "radius");
    NR = n;
    if (iNew == 1) cc.zt.clear();
    // lambda_i at radius j is lambda_(i-j) at Rmin: the kernel of weight i at
    // radius j is held under the lag i - j, and its term carries the power
    // of its abscissa.
    auto value = [](int64_t i, int64_t j) { return static_cast<int32_t>(i - j); };
    auto term = [&](float w, int32_t lag) {
        const float lam = static_cast<float>(std::exp(kStep * lag) / Rmin);
        return w * std::pow(lam, static_cast<float>(iPow)) *
               cc.zt.at(static_cast<std::size_t>(lag + 182), [&] { return fun(lam); });
    };
    auto k = kernel<zfloat>(HFIRST, HLAST, hankel(iOrder).data(), value, term, label, "x");
    outputs(k, [Rmin](int32_t j) { return static_cast<float>(Rmin * std::exp(kStep * j)); }, n, R, H);
}

void convsin(rkernel fun, float Tmin, float Tmax, int32_t& NT, std::span<float> T, std::span<float> F, int32_t& ier) {
    NT = 0;
    ier = 0;
    const std::string label = "ConvSin";
    if (bad_range(label, "Tmin=", "Tmax=", Tmin, Tmax, 1.0E-8f, 100.0f, " < 1.0E-8 or > 100")) {
        ier = 1;
        return;
    }
    const auto length = static_cast<int32_t>(std::min({static_cast<std::size_t>(MT), T.size(), F.size()}));
    const int32_t n = table_length(label, Tmin, Tmax, length, "time values NT", "MT", "Sin transform", "time");
    NT = n;
    // Differences -217..119 of filter index and output position.
    kernel_cache<float, 337> cache;
    auto value = [&](int64_t i, int64_t j) {
        const auto lag = static_cast<int32_t>(i - j);
        return cache.at(static_cast<std::size_t>(lag + 217),
                        [&] { return fun(static_cast<float>(std::exp(kStep * lag - kSinShift) / Tmin)); });
    };
    auto k = kernel<float>(SIN_FIRST, SIN_LAST, FWSIN.data(), value, weighted{}, label, "w", kRootHalfPi);
    outputs(k, [Tmin](int32_t j) { return static_cast<float>(Tmin * std::exp(kStep * j)); }, n, T, F);
}

float fconvsin(int32_t iNew, rkernel fun, float t) {
    const std::string label = "fConvSin";
    if (not_flag(label, "iNew=", iNew) || outside(label, "Tmin=", t, 1.0E-8f, 10.0f, " < 1.0E-8 or > 10")) return 0.0f;
    const float tt = cc.fs.next(iNew, t);
    auto value = [&](int64_t j, int64_t) {
        return cc.fs.at(static_cast<std::size_t>(j - SIN_FIRST), [&] {
            return fun(static_cast<float>(std::exp(kStep * static_cast<int32_t>(j) - kSinShift) / tt));
        });
    };
    auto k = kernel<float>(SIN_FIRST, SIN_LAST, FWSIN.data(), value, weighted{}, label, "w", kRootHalfPi);
    return one_output(k, tt);
}

}  // namespace inloop_inversion::fht_filter
