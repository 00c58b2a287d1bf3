// Whether the section's page can be drawn: one mistyped coordinate or limit
// must not make a page kilometres wide. A page beyond what a picture holds
// is refused, naming what made it so; a section narrower than its labels is
// drawn, with a line in the log saying which scale would fit them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/common_tables.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "kit/kit.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/scrn_plot.h"
#include "sections/store.h"

namespace sections {

namespace {

// A number as the messages show it: fixed below 1E8, exponent form beyond.
std::string number(double v) { return std::string(str_util::trim(str_util::str_write_xyzr8(v))); }

float metres_per_unit(sections::store& S) { return common_tables::FLENGTHUNIT[S.plt_limits.ILENGTHUNIT == 2 ? 1 : 0]; }

// The along-line extent the station limits give (plot units).
double horizontal_span(sections::store& S) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    if (mod_data.NM < 1) return 0.0;
    const auto at = [&](float stn) {
        return static_cast<double>(pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FHM, stn - static_cast<float>(mod_data.ISTNOFFSET)));
    };
    return std::fabs(at(plt_limits.FSTNRIGHT) - at(plt_limits.FSTNLEFT)) + 0.5 * static_cast<double>(std::fabs(plt_limits.FHINC));
}

// Page centimetres of a plot-unit length at a scale.
double cm(sections::store& S, double length, float scale) { return 100.0 * metres_per_unit(S) * length / static_cast<double>(scale); }

// The smallest round scale (1, 2 or 5 times a power of ten) at which a
// length takes at most `room` centimetres of the page.
double scale_for(sections::store& S, double length, double room) {
    const double s = cm(S, length, 1.0f) / std::max(room, 1.0e-6);
    double p = std::pow(10.0, std::floor(std::log10(std::max(s, 1.0))));
    for (;;) {
        for (const double k : {1.0, 2.0, 5.0})
            if (k * p >= s) return k * p;
        p *= 10.0;
    }
}

// The largest round scale at which a length takes at least `room`
// centimetres of the page.
double scale_down(sections::store& S, double length, double room) {
    const double s = cm(S, length, 1.0f) / std::max(room, 1.0e-6);
    double p = std::pow(10.0, std::floor(std::log10(std::max(s, 1.0))));
    for (;;) {
        for (const double k : {5.0, 2.0, 1.0})
            if (k * p <= s) return k * p;
        if (p <= 1.0) return 1.0;
        p /= 10.0;
    }
}

// The station whose map position lies farthest off the line through its
// neighbours (the detour the line makes to reach it), and that detour.
void farthest_off(sections::store& S, std::size_t& which, double& detour) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    which = 0;
    detour = -1.0;
    const auto n = static_cast<std::size_t>(mod_data.NM);
    if (n < 2) return;
    auto d = [&](std::size_t a, std::size_t b) {
        const double dx = static_cast<double>(mod_data.FXM[a]) - mod_data.FXM[b], dy = static_cast<double>(mod_data.FYM[a]) - mod_data.FYM[b];
        double h = std::hypot(dx, dy);
        // Without a map extent the line is measured along its station numbers.
        if (!(h > 0.0)) h = std::fabs(static_cast<double>(mod_data.FSM[a]) - mod_data.FSM[b]);
        return h;
    };
    std::vector<double> gap(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) gap[i] = d(i, i + 1);
    for (std::size_t i = 0; i < n; ++i) {
        double e = 0.0;
        if (i == 0) e = gap[0];
        else if (i + 1 == n) e = gap[n - 2];
        else e = gap[i - 1] + gap[i] - d(i - 1, i + 1);
        if (e > detour) {
            detour = e;
            which = i;
        }
    }
}

// The pixel whose elevation lies farthest from the section's middle
// elevation (the median of all pixels), its column and that distance.
void farthest_elevation(sections::store& S, std::size_t& column, std::size_t& pixel, double& off) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    std::vector<float> z;
    for (int32_t c = 0; c < mod_data.NPM; ++c)
        for (int32_t p = mod_data.IJBEG[static_cast<std::size_t>(c)]; p <= mod_data.IJEND[static_cast<std::size_t>(c)] && p >= 1; ++p)
            z.push_back(mod_data.FZPM[static_cast<std::size_t>(p - 1)]);
    off = -1.0;
    if (z.empty()) return;
    std::nth_element(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2), z.end());
    const double mid = z[z.size() / 2];
    for (int32_t c = 0; c < mod_data.NPM; ++c)
        for (int32_t p = mod_data.IJBEG[static_cast<std::size_t>(c)]; p <= mod_data.IJEND[static_cast<std::size_t>(c)] && p >= 1; ++p) {
            const double e = std::fabs(mod_data.FZPM[static_cast<std::size_t>(p - 1)] - mid);
            if (e > off) {
                off = e;
                column = static_cast<std::size_t>(c);
                pixel = static_cast<std::size_t>(p - 1);
            }
        }
}

void refuse(const std::string& size, const std::string& cause, const std::string& remedy) {
    log_file::sError[0] = "ERROR: The section's page would be " + size + ", more than a picture holds";
    log_file::sError[1] = "(at most " + number(scrn_plot::kPageMaxSide) + " cm a side). " + cause;
    log_file::sError[2] = remedy;
    log_file::logerr(3);
}

// No one value to blame: the scale that fits the page.
void refuse_scale(const std::string& size, const std::string& extent, const std::string& setting, float scale,
                  const std::string& key, double fits) {
    refuse(size, extent + " at " + setting + " = " + number(scale) + ";",
           key + " = " + number(fits) + " or more draws it on a page a picture holds.");
}

}  // namespace

int32_t check_page_size(sections::store& S) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    const double dx = horizontal_span(S);
    const double dz = std::fabs(static_cast<double>(plt_limits.FELVMAX) - plt_limits.FELVMIN);
    const double w = scrn_plot::kPageMarginsX + cm(S, dx, plt_limits.FXSCALE);
    const double h = std::max(scrn_plot::kPageMarginsY + cm(S, dz, plt_limits.FYSCALE), static_cast<double>(plt_limits.FYSIZE));
    if (scrn_plot::page_fits(w, h)) return 0;
    const std::string size = number(w) + " by " + number(h) + " cm";
    // The wider way out of the picture is the one to mend first.
    const bool across = w / scrn_plot::kPageMaxSide >= h / scrn_plot::kPageMaxSide;
    const std::string unit(str_util::trim(common_tables::SLENGTHUNIT[plt_limits.ILENGTHUNIT == 2 ? 1 : 0]));
    if (across) {
        // A station limit set beyond the line's stations.
        const float first = plt_limits.FSTNFIRST + static_cast<float>(mod_data.ISTNOFFSET), last = plt_limits.FSTNLAST + static_cast<float>(mod_data.ISTNOFFSET);
        const float lo = std::min(first, last), hi = std::max(first, last);
        for (const auto& [name, v] : {std::pair{"Line.Stn.Left (left station)", plt_limits.FSTNLEFT},
                                      std::pair{"Line.Stn.Right (right station)", plt_limits.FSTNRIGHT}}) {
            if (v >= lo - (hi - lo) && v <= hi + (hi - lo)) continue;
            refuse(size, "The setting " + std::string(name) + " = " + number(v) + " lies far beyond the line's stations,",
                   number(lo) + " to " + number(hi) + ".");
            return 1;
        }
        // One station far off the line.
        std::size_t k = 0;
        double detour = 0.0;
        farthest_off(S, k, detour);
        if (detour > 0.5 * dx) {
            refuse(size,
                   "Station " + number(static_cast<double>(mod_data.FSM[k]) + mod_data.ISTNOFFSET) + " lies far off the line, at East " +
                       number(static_cast<double>(mod_data.FXM[k]) + mod_data.IXOFFSET) + ", North " +
                       number(static_cast<double>(mod_data.FYM[k]) + mod_data.IYOFFSET) + ":",
                   "correct its position in the model file.");
            return 1;
        }
        refuse_scale(size, "The line is " + number(dx) + " " + unit + " long", "XScale (horizontal scale)", plt_limits.FXSCALE,
                     "XScale", scale_for(S, dx, scrn_plot::kPageMaxSide - scrn_plot::kPageMarginsX));
        return 1;
    }
    // An elevation limit set far beyond the models' elevations.
    const float span = std::max(plt_limits.FZMAX - plt_limits.FZMIN, 1.0f);
    for (const auto& [name, v] :
         {std::pair{"ElvMin (bottom elevation)", plt_limits.FELVMIN}, std::pair{"ElvMax (top elevation)", plt_limits.FELVMAX}}) {
        if (v >= plt_limits.FZMIN - 10.0f * span && v <= plt_limits.FZMAX + 10.0f * span) continue;
        refuse(size, "The setting " + std::string(name) + " = " + number(v) + " lies far beyond the models' elevations,",
               number(plt_limits.FZMIN) + " to " + number(plt_limits.FZMAX) + " " + unit + ".");
        return 1;
    }
    std::size_t c = 0, p = 0;
    double off = 0.0;
    farthest_elevation(S, c, p, off);
    if (off > 0.5 * dz) {
        refuse(size,
               "The model of station " + number(static_cast<double>(mod_data.FSPM[c]) + mod_data.ISTNOFFSET) + " reaches elevation " +
                   number(mod_data.FZPM[p]) + ", far from the others:",
               "correct it in the model file, or set ElvMin and ElvMax.");
        return 1;
    }
    refuse_scale(size, "The section is " + number(dz) + " " + unit + " high", "YScale (vertical scale)", plt_limits.FYSCALE, "YScale",
                 scale_for(S, dz, scrn_plot::kPageMaxSide - scrn_plot::kPageMarginsY));
    return 1;
}

namespace {

// The page's shape on the main window: height over width of its client
// area; 0 without a window to draw on.
double window_shape() {
    const int32_t w = kit::WInfoWindow(1), h = kit::WInfoWindow(2);
    return w > 10 && h > 10 ? static_cast<double>(h) / w : 0.0;
}

// The page's width and height (cm) at the vertical scale fYScale.
void page_at(sections::store& S, float fYScale, double& width, double& height) {
    const auto& L = S.plt_limits;
    width = scrn_plot::kPageMarginsX + cm(S, horizontal_span(S), L.FXSCALE);
    height = std::max(scrn_plot::kPageMarginsY + cm(S, std::fabs(static_cast<double>(L.FELVMAX) - L.FELVMIN), fYScale),
                      static_cast<double>(L.FYSIZE));
}

// Flat: the page shown in the window's shape would fill less than half
// of the window's height.
bool flat_on_window(sections::store& S, double shape, float fYScale, double& room) {
    double width = 0, height = 0;
    page_at(S, fYScale, width, height);
    room = shape * width - scrn_plot::kPageMarginsY;
    return shape > 0.0 && height < 0.5 * shape * width && room > 0.0;
}

}  // namespace

void fit_vertical_scale(sections::store& S) {
    auto& L = S.plt_limits;
    const double shape = window_shape(), dz = std::fabs(static_cast<double>(L.FELVMAX) - L.FELVMIN);
    double room = 0;
    if (L.BYSCALESET || !(dz > 0.0) || !flat_on_window(S, shape, L.FYSCALE, room)) return;
    constexpr double kMostExaggerated = 10.0;
    const double s = std::max(scale_for(S, dz, room), static_cast<double>(L.FXSCALE) / kMostExaggerated);
    if (!(s < static_cast<double>(L.FYSCALE))) return;
    const float was = L.FYSCALE;
    L.FYSCALE = static_cast<float>(s);
    // Two lines: the window's log cuts a line at its width.
    log_file::logtext("The section would be " + number(cm(S, dz, was)) + " cm high beside its " +
                      number(cm(S, horizontal_span(S), L.FXSCALE)) + " cm width at YScale = " + number(was) + ":");
    log_file::logtext("it is drawn at YScale = " + number(s) + ", " + number(static_cast<double>(L.FXSCALE) / s) +
                      " times exaggerated, to fit the window (a YScale setting is kept as it is).");
}

void note_flat_section(sections::store& S) {
    auto& L = S.plt_limits;
    const double shape = window_shape(), dz = std::fabs(static_cast<double>(L.FELVMAX) - L.FELVMIN);
    double room = 0;
    if (!(dz > 0.0) || !flat_on_window(S, shape, L.FYSCALE, room)) return;
    const double s = scale_for(S, dz, room);
    if (!(s < static_cast<double>(L.FYSCALE))) return;
    log_file::logtext("The section is " + number(cm(S, dz, L.FYSCALE)) + " cm high beside its " +
                      number(cm(S, horizontal_span(S), L.FXSCALE)) + " cm width, a strip in the window: YScale = " +
                      number(s) + " would fit the window.");
}

void note_narrow_section(sections::store& S) {
    auto& plt_limits = S.plt_limits;
    const double dx = horizontal_span(S);
    const double width = cm(S, dx, plt_limits.FXSCALE);
    // Character heights and widths of the page's texts (cm): 10-point post
    // labels, 14-point line title.
    constexpr double kPost = 10.0 * 0.03528, kTitle = 14.0 * 0.03528, kWidth = 0.445;
    double need = 2.0 * 1.5 * kPost;
    for (const std::string& t : S.plt_text.SLNTITLE)
        if (!plt_text::is_unset(t))
            need = std::max(need, static_cast<double>(str_util::trim(t).size()) * kWidth * kTitle);
    if (!(width < need) || !(dx > 0.0)) return;
    log_file::logtext("The section is " + number(width) + " cm wide, narrower than its labels (" + number(need) +
                      " cm): XScale = " + number(scale_down(S, dx, need)) +
                      " would fit them.");
}

}  // namespace sections
