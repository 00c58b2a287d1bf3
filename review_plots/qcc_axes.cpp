#include "review_plots/qcc_axes.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/small_functions.h"
#include "kit/kit.h"

namespace qcc_plot {

namespace {

// The integer part of a decade exponent. The values come from logarithms of
// finite 4-byte reals, so they lie within +-46; anything else (a NaN from a
// zero range) is held to that span instead of being converted blindly.
int32_t exponent(float v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -60.0f, 60.0f));
}

// Label of the major tick at 0 or +-10^(|j|-1).
std::string tick_label(int32_t j, float v) {
    std::string s;
    if (std::abs(j) <= 4) {
        s = std::to_string(static_cast<int32_t>(std::lround(v)));
    } else {
        s = fortran_format::write("(ES8.1E1)", {v}).value_or("*");
    }
    const auto first = s.find_first_not_of(' ');
    s = first == std::string::npos ? std::string() : s.substr(first);
    if (s.size() > 8) s.resize(8);
    return s;
}

}  // namespace

void text_font(const text_size& size) { kit::WGrTextFont(102, 0, size.w, size.h); }

float fplot_nv(float x) { return fasinh(x); }

float fpv_2_nv(float y) { return std::sinh(y); }

float power10(int32_t k) { return static_cast<float>(std::pow(10.0, k)); }

float decade_below(float t) { return power10(exponent(std::floor(std::log10(std::fabs(t)) + 0.01f))); }

float decade_above(float t) { return power10(exponent(std::ceil(std::log10(std::fabs(t)) - 0.01f))); }

void value_axis_range(float vmin, float vmax, float& pvmin, float& pvmax) {
    pvmin = fplot_nv(vmin);
    int32_t e = exponent(std::ceil(std::log10(std::fabs(vmax) + 0.5f)));
    if (pvmin < 0.0f) {
        const int32_t m = exponent(std::ceil(std::log10(std::fabs(vmin) + 0.5f)));
        pvmin = fplot_nv(-power10(m));
        e = std::max(e, 5 - m);
    } else {
        pvmin = 0.0f;
        if (e <= 4) e = 4;
    }
    pvmax = fplot_nv(power10(e));
}

void resistivity_axis_range(float& rmin, float& rmax) {
    rmin = power10(exponent(std::floor(std::log10(std::fabs(rmin + 0.01f)))));
    rmax = power10(exponent(std::ceil(std::log10(std::fabs(rmax)))));
    if (rmax / rmin < 100.0f) rmax = 100.0f * rmin;
}

value_ticks value_axis_ticks(float pmin, float pmax) {
    value_ticks t;
    for (int32_t j = -12; j <= 12; ++j) {
        const float v = j == 0 ? 0.0f : (j < 0 ? -power10(-j - 1) : power10(j - 1));
        if (j != 0) {
            for (int32_t k = 2; k <= 9; ++k) {
                const float p = fplot_nv(static_cast<float>(k) * v);
                if (p >= pmin && p <= pmax && t.minor.size() < static_cast<std::size_t>(MXMINOR))
                    t.minor.push_back(p);
            }
        }
        const float p = fplot_nv(v);
        if (p < pmin) continue;
        if (p > pmax) break;
        t.major.push_back(p);
        t.labels.push_back(tick_label(j, v));
    }
    return t;
}

bool is_skipped(float err) { return err >= 1000.0f; }

float true_error(float err) { return is_skipped(err) ? std::fmod(err, 1000.0f) : err; }

float set_skip(float err) { return std::fmod(err, 1000.0f) + 1000.0f; }

float clear_skip(float err) { return std::fmod(err, 1000.0f); }

float error_bar(float err, float error_floor) {
    return std::log(std::max(error_floor, true_error(err)) / 50.0f + 1.0f);
}

}  // namespace qcc_plot
