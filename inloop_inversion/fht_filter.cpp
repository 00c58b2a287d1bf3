// Fixed-filter Hankel and sine transforms with kernel caches.
#include "inloop_inversion/fht_filter.h"

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "tem_physics/fht_math.h"

namespace inloop_inversion::fht_filter {

namespace {

constexpr int32_t HFIRST = fht_math::FW_FIRST;  // -100
constexpr int32_t HLAST = fht_math::FW_LAST;    // 119
constexpr double kSinShift = 0.00827968027;
constexpr float kRootHalfPi = 1.25331414f;
constexpr float kTiny = 1.17549435E-38f;
constexpr double kStep = 0.2;

// Caches: value and flag per filter index (single-point routines) or per
// difference of filter index and output position (tabulating routines).
struct caches {
    std::array<zfloat, 220> zz{};
    std::array<bool, 220> zz_ok{};
    float zz_R = 0.0f;
    std::array<zfloat, 302> zt{};  // differences -182..119
    std::array<bool, 302> zt_ok{};
    std::array<float, 180> fs{};
    std::array<bool, 180> fs_ok{};
    float fs_t = 0.0f;
};
caches cc;

void report(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const auto& l : lines) log_file::sError[static_cast<std::size_t>(n++)] = l;
    log_file::logerr(n);
}

std::string g14(float v) { return fortran_format::write("(1P,G14.4)", {v}).value_or("*"); }
std::string g12(float v) { return fortran_format::write("(1P,G12.3)", {v}).value_or("*"); }

fht_math::weights hankel(int32_t iOrder) { return iOrder == 0 ? fht_math::FWJ0 : fht_math::FWJ1; }

// The summation shared by the four routines: first pass 0 down to -50, then
// the lower tail to `lo` and the upper tail to `hi`, each stopped at the
// first term below 1E-9 of the sum. term(i) gives W_i f(lambda_i); the
// tails that run out are reported with `label` and `var`.
template <typename T, typename Term>
T filter_sum(int32_t lo, int32_t hi, Term&& term, const std::string& label, const char* var) {
    T sum{};
    for (int32_t i = 0; i >= -50; --i) sum += term(i);
    if (std::abs(sum) < kTiny) return sum;
    bool done = false;
    for (int32_t i = -51; i >= lo; --i) {
        const T t = term(i);
        sum += t;
        if (std::abs(t / sum) < 1.0E-9f) {
            done = true;
            break;
        }
    }
    if (!done) report({label + ".WARNING: convolution truncated by filter length for " + var + " --> 0"});
    done = false;
    for (int32_t i = 1; i <= hi; ++i) {
        const T t = term(i);
        sum += t;
        if (std::abs(t / sum) < 1.0E-9f) {
            done = true;
            break;
        }
    }
    if (!done) report({label + ".WARNING: convolution truncated by filter length for " + var + " --> inf"});
    return sum;
}

}  // namespace

void reset() { cc = caches{}; }

void zzconvj01(zfloat& z, int32_t iOrder, int32_t iNew, zkernel fun, float R) {
    z = zfloat(0.0f, 0.0f);
    if (!(R >= 0.01f && R <= 1.0E5f)) {
        report({"zZConvJ01.ERROR", "Rmin=" + g14(R) + " < 0.01 or > 1.0E5"});
        return;
    }
    if (iOrder != 0 && iOrder != 1) {
        report({"zZConvJ01.ERROR", "iOrder=" + std::to_string(iOrder) + " /= 0 OR 1"});
        return;
    }
    if (iNew != 0 && iNew != 1) {
        report({"zZConvJ01.ERROR", "iNew=" + std::to_string(iNew) + " /= 0 OR 1"});
        return;
    }
    if (iNew == 1) {
        cc.zz_ok.fill(false);
        cc.zz_R = R;
    } else {
        // lambda_i of the new radius is lambda_(i-1) of the old one.
        cc.zz_R = cc.zz_R * 1.22140276f;
        for (std::size_t k = cc.zz.size() - 1; k >= 1; --k) {
            cc.zz[k] = cc.zz[k - 1];
            cc.zz_ok[k] = cc.zz_ok[k - 1];
        }
        cc.zz_ok[0] = false;
    }
    const float r = cc.zz_R;
    const auto W = hankel(iOrder);
    auto term = [&](int32_t i) {
        const auto k = static_cast<std::size_t>(i - HFIRST);
        if (!cc.zz_ok[k]) {
            cc.zz[k] = fun(static_cast<float>(std::exp(kStep * i) / r));
            cc.zz_ok[k] = true;
        }
        return W[k] * cc.zz[k];
    };
    z = filter_sum<zfloat>(HFIRST, HLAST, term, "zZConvJ01", "x") / r;
}

void zconvj01(int32_t iOrder, int32_t iPow, int32_t iNew, zkernel fun, float Rmin, float Rmax, int32_t& NR,
              int32_t& ier, std::span<float> R, std::span<zfloat> H) {
    NR = 0;
    ier = 0;
    if (Rmin > Rmax) {
        report({"ZConvJ01.ERROR", "Rmin=" + g14(Rmin) + " > Rmax=" + g14(Rmax)});
        ier = 1;
        return;
    }
    // A range outside the filter's reach is a failure, not a success.
    for (auto [name, v] : {std::pair{"Rmin=", Rmin}, std::pair{"Rmax=", Rmax}}) {
        if (!(v >= 0.01f && v <= 1.0E5f)) {
            report({"ZConvJ01.ERROR", std::string(name) + g14(v) + " < 0.01 or > 1.0E5"});
            ier = 1;
            return;
        }
    }
    if (iOrder != 0 && iOrder != 1) {
        report({"ZConvJ01.ERROR", "iOrder=" + std::to_string(iOrder) + " /= 0 OR 1"});
        ier = 1;
        return;
    }
    if (iNew != 0 && iNew != 1) {
        report({"ZConvJ01.ERROR", "iNew=" + std::to_string(iNew) + " /= 0 OR 1"});
        ier = 1;
        return;
    }
    int32_t n = static_cast<int32_t>(std::ceil(std::log(static_cast<double>(Rmax) / Rmin) / kStep));
    n = std::max(n, 1);
    const auto limit = static_cast<int32_t>(std::min({static_cast<std::size_t>(MR), R.size(), H.size()}));
    if (n > limit) {
        report({"ZConvJ01.WARNING",
                "Requested # R values NR=" + std::to_string(n) + " > work array length MR=" + std::to_string(limit),
                "Hankel transform results will be truncated to a maximum radius = " +
                    g12(static_cast<float>(Rmin * std::exp(kStep * (limit - 1))))});
        n = limit;
    }
    NR = n;
    if (iNew == 1) cc.zt_ok.fill(false);
    const auto W = hankel(iOrder);
    for (int32_t j = 0; j < n; ++j) {
        const float r = static_cast<float>(Rmin * std::exp(kStep * j));
        R[static_cast<std::size_t>(j)] = r;
        auto term = [&](int32_t i) {
            const auto k = static_cast<std::size_t>(i - j + 182);
            // lambda_i at radius j is lambda_(i-j) at Rmin.
            const float lam = static_cast<float>(std::exp(kStep * (i - j)) / Rmin);
            if (!cc.zt_ok[k]) {
                cc.zt[k] = fun(lam);
                cc.zt_ok[k] = true;
            }
            return W[static_cast<std::size_t>(i - HFIRST)] * std::pow(lam, static_cast<float>(iPow)) * cc.zt[k];
        };
        H[static_cast<std::size_t>(j)] = filter_sum<zfloat>(HFIRST, HLAST, term, "ZConvJ01", "x") / r;
    }
}

void convsin(rkernel fun, float Tmin, float Tmax, int32_t& NT, std::span<float> T, std::span<float> F, int32_t& ier) {
    NT = 0;
    ier = 0;
    if (Tmin > Tmax) {
        report({"ConvSin.ERROR", "Tmin=" + g14(Tmin) + " > Tmax=" + g14(Tmax)});
        ier = 1;
        return;
    }
    for (auto [name, v] : {std::pair{"Tmin=", Tmin}, std::pair{"Tmax=", Tmax}}) {
        if (!(v >= 1.0E-8f && v <= 100.0f)) {
            report({"ConvSin.ERROR", std::string(name) + g14(v) + " < 1.0E-8 or > 100"});
            ier = 1;
            return;
        }
    }
    int32_t n = static_cast<int32_t>(std::ceil(std::log(static_cast<double>(Tmax) / Tmin) / kStep));
    n = std::max(n, 1);
    const auto length = static_cast<int32_t>(std::min({static_cast<std::size_t>(MT), T.size(), F.size()}));
    if (n > length) {
        report({"ConvSin.WARNING",
                "Requested # time values NT=" + std::to_string(n) + " > work array length MT=" + std::to_string(length),
                "Sin transform results will be truncated to a maximum time = " +
                    g12(static_cast<float>(Tmin * std::exp(kStep * (length - 1))))});
        n = length;
    }
    NT = n;
    // Differences -217..119 of filter index and output position.
    std::vector<float> cache(337);
    std::vector<bool> ok(337, false);
    for (int32_t j = 0; j < n; ++j) {
        const float t = static_cast<float>(Tmin * std::exp(kStep * j));
        T[static_cast<std::size_t>(j)] = t;
        auto term = [&](int32_t i) {
            const auto k = static_cast<std::size_t>(i - j + 217);
            if (!ok[k]) {
                cache[k] = fun(static_cast<float>(std::exp(kStep * (i - j) - kSinShift) / Tmin));
                ok[k] = true;
            }
            return FWSIN[static_cast<std::size_t>(i - SIN_FIRST)] * cache[k];
        };
        F[static_cast<std::size_t>(j)] = filter_sum<float>(SIN_FIRST, SIN_LAST, term, "ConvSin", "w") / (t * kRootHalfPi);
    }
}

float fconvsin(int32_t iNew, rkernel fun, float t) {
    if (iNew != 0 && iNew != 1) {
        report({"fConvSin.ERROR", "iNew=" + std::to_string(iNew) + " /= 0 OR 1"});
        return 0.0f;
    }
    if (!(t >= 1.0E-8f && t <= 10.0f)) {
        report({"fConvSin.ERROR", "Tmin=" + g14(t) + " < 1.0E-8 or > 10"});
        return 0.0f;
    }
    if (iNew == 1) {
        cc.fs_ok.fill(false);
        cc.fs_t = t;
    } else {
        cc.fs_t = cc.fs_t * 1.22140276f;
        for (std::size_t k = cc.fs.size() - 1; k >= 1; --k) {
            cc.fs[k] = cc.fs[k - 1];
            cc.fs_ok[k] = cc.fs_ok[k - 1];
        }
        cc.fs_ok[0] = false;
    }
    const float tt = cc.fs_t;
    auto term = [&](int32_t i) {
        const auto k = static_cast<std::size_t>(i - SIN_FIRST);
        if (!cc.fs_ok[k]) {
            cc.fs[k] = fun(static_cast<float>(std::exp(kStep * i - kSinShift) / tt));
            cc.fs_ok[k] = true;
        }
        return FWSIN[k] * cc.fs[k];
    };
    return filter_sum<float>(SIN_FIRST, SIN_LAST, term, "fConvSin", "w") / (tt * kRootHalfPi);
}

}  // namespace inloop_inversion::fht_filter
