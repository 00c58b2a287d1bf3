// Complex-valued cubic splines: one 4-byte real spline for the real parts and
// one for the imaginary parts, evaluated and integrated together.
#include <vector>

#include "numerics/cspline.h"
#include "numerics/cspline_core.h"
#include "numerics/cspline_report.h"

namespace cspline {

// Builds splines through complex ordinates and then evaluates or integrates them. The set-ups
// solve the real and imaginary parts separately through the 4-byte real routines, while evaluation
// and integration hand the complex tables straight to the core templates. A set-up must fill zypp
// first, and later calls need the same abscissae and ordinates with it. The general-abscissa
// routines also share the two search positions here, so concurrent calls would touch the same
// state; the equally spaced ones keep none.
bracket_pair zcspline_get_bracket{1, 2};
bracket_pair zcspline_quad_start{0, 0};

using core::need;

namespace {

// Splits the ordinates, runs the real set-up on each part and joins the two
// second-derivative tables.
template <class SetUp>
void set_parts(int32_t nx, std::span<const zfloat> zya, zfloat zyp1, zfloat zypn, std::span<zfloat> zypp,
               SetUp&& set_up) {
    // A negative nx would turn into a huge size here, so both callers return early for nx below 2.
    std::vector<float> re(static_cast<size_t>(nx)), im(static_cast<size_t>(nx));
    std::vector<float> ppre(static_cast<size_t>(nx)), ppim(static_cast<size_t>(nx));
    for (int32_t i = 0; i < nx; ++i) {
        re[i] = zya[i].real();
        im[i] = zya[i].imag();
    }
    // Each part gets its own end condition: a slope of (1.0E30, 0) makes the real part's end
    // natural but holds the imaginary part's end flat.
    set_up(re, zyp1.real(), zypn.real(), ppre);
    set_up(im, zyp1.imag(), zypn.imag(), ppim);
    for (int32_t i = 0; i < nx; ++i) zypp[i] = zfloat(ppre[i], ppim[i]);
}

}  // namespace

void cspline_set_z4(int32_t nx, std::span<const float> fxa, std::span<const zfloat> zya, zfloat zyp1,
                    zfloat zypn, std::span<zfloat> zypp, int32_t& istat, log_file::message& why) {
    need(fxa, nx), need(zya, nx), need(zypp, nx);
    istat = 0;
    if (nx < 1) {
        why = core::count_message(nx);
        istat = 1;
        return;
    }
    if (nx == 1) {
        zypp[0] = zfloat(0.0f, 0.0f);
        return;
    }
    // Checked before set_parts, which joins its work tables into zypp whatever istat says and
    // would overwrite it on bad input. The result is the 1-based index of the pair's later point:
    // 3 reports fxa[1] and fxa[2].
    if (int32_t bad = core::first_bad_pair(nx, fxa.data())) {
        why = core::order_message(bad, fxa[bad - 2], fxa[bad - 1]);
        istat = 1;
        return;
    }
    set_parts(nx, zya, zyp1, zypn, zypp, [&](std::span<const float> y, float p1, float pn, std::span<float> pp) {
        cspline_set_r4(nx, fxa, y, p1, pn, pp, istat, why);
    });
}

zfloat zcspline_get(int32_t nx, std::span<const float> fxa, std::span<const zfloat> zya,
                    std::span<const zfloat> zypp, float fx, int32_t ideriv) {
    need(fxa, nx), need(zya, nx), need(zypp, nx);
    return core::general_get(nx, fxa.data(), zya.data(), zypp.data(), fx, ideriv, zcspline_get_bracket);
}

zfloat zcspline_quad(int32_t nx, std::span<const float> fxa, std::span<const zfloat> zya,
                     std::span<const zfloat> zypp, float fa, float fb) {
    need(fxa, nx), need(zya, nx), need(zypp, nx);
    return core::general_quad(nx, fxa.data(), zya.data(), zypp.data(), fa, fb, zcspline_quad_start);
}

void csplinedx_set_z4(int32_t nx, float fdx, std::span<const zfloat> zya, zfloat zyp1, zfloat zypn,
                      std::span<zfloat> zypp) {
    need(zya, nx), need(zypp, nx);
    if (nx <= 0) return;
    if (nx == 1) {
        zypp[0] = zfloat(0.0f, 0.0f);
        return;
    }
    // Only the step is needed, since shifting the grid leaves second derivatives unchanged.
    set_parts(nx, zya, zyp1, zypn, zypp, [&](std::span<const float> y, float p1, float pn, std::span<float> pp) {
        csplinedx_set_r4(nx, fdx, y, p1, pn, pp);
    });
}

zfloat zcsplinedx_get(int32_t nx, float fx0, float fdx, std::span<const zfloat> zya, std::span<const zfloat> zypp,
                      float fx) {
    need(zya, nx), need(zypp, nx);
    return core::dx_get(nx, fx0, fdx, zya.data(), zypp.data(), fx);
}

zfloat zcsplinedx_quad(int32_t nx, float fx0, float fdx, std::span<const zfloat> zya,
                       std::span<const zfloat> zypp, float fa, float fb) {
    need(zya, nx), need(zypp, nx);
    return core::dx_quad(nx, fx0, fdx, zya.data(), zypp.data(), fa, fb);
}

}  // namespace cspline
