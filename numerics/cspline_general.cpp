// Cubic splines on general ascending abscissae, 4-byte and 8-byte.
#include <type_traits>

#include "numerics/cspline.h"
#include "numerics/cspline_core.h"
#include "numerics/cspline_report.h"

namespace cspline {

// 1-based knot pairs remembered between evaluations. find_interval tests a pair against the
// current table and x before keeping it, so a pair left by another table costs a search, not a
// wrong interval.
bracket_pair fcspline_get_bracket{1, 2};
bracket_pair dcspline_get_bracket{1, 2};
// Zero lies outside 1..nx, so the first search bisects the whole table; later ones hunt from the
// last positions.
bracket_pair fcspline_quad_start{0, 0};
bracket_pair dcspline_quad_start{0, 0};

// An x exactly on an inner knot fits two intervals, and the remembered pair can decide which one
// is evaluated, so rounding may depend on earlier calls; restoring the start values removes that
// dependence.
void reset() {
    fcspline_get_bracket = dcspline_get_bracket = zcspline_get_bracket = {1, 2};
    fcspline_quad_start = dcspline_quad_start = zcspline_quad_start = {0, 0};
}

namespace {

using core::need;

// Both set-ups; why, when given, says what input was bad.
template <class T>
void set_general(int32_t nx, std::span<const T> xa, std::span<const T> ya, T yp1, T ypn, std::span<T> ypp,
                 int32_t& istat, log_file::message* why) {
    istat = 0;
    need(xa, nx);
    need(ya, nx);
    need(ypp, nx);
    if (nx < 1) {
        // Only the 4-byte set-up fills in a message; for 8-byte this branch is not compiled and
        // istat alone reports.
        if constexpr (std::is_same_v<T, float>)
            if (why) *why = core::count_message(nx);
        istat = 1;
        return;
    }
    if (nx == 1) {
        ypp[0] = T(0);
        return;
    }
    // bad is the 1-based position of the later knot: for bad = 3 the pair is xa[1] and xa[2]. ypp
    // stays unwritten.
    if (int32_t bad = core::first_bad_pair(nx, xa.data())) {
        if constexpr (std::is_same_v<T, float>)
            if (why) *why = core::order_message(bad, xa[bad - 2], xa[bad - 1]);
        istat = 1;
        return;
    }
    core::solve_general(nx, xa.data(), ya.data(), yp1, ypn, ypp.data());
}

}  // namespace

void cspline_set_r4(int32_t nx, std::span<const float> fxa, std::span<const float> fya, float fyp1, float fypn,
                    std::span<float> fypp, int32_t& istat, log_file::message& why) {
    set_general(nx, fxa, fya, fyp1, fypn, fypp, istat, &why);
}

void cspline_set_r4(int32_t nx, std::span<const float> fxa, std::span<const float> fya, float fyp1, float fypn,
                    std::span<float> fypp, int32_t& istat) {
    set_general(nx, fxa, fya, fyp1, fypn, fypp, istat, nullptr);
}

void cspline_set_r8(int32_t nx, std::span<const double> dxa, std::span<const double> dya, double dyp1, double dypn,
                    std::span<double> dypp, int32_t& istat) {
    set_general(nx, dxa, dya, dyp1, dypn, dypp, istat, nullptr);
}

// ideriv 0 gives the value, 1 the slope and 2 the second derivative, which is 0 at and beyond the
// end knots, where the straight continuation applies.
float fcspline_get(int32_t nx, std::span<const float> fxa, std::span<const float> fya, std::span<const float> fypp,
                   float fx, int32_t ideriv) {
    need(fxa, nx), need(fya, nx), need(fypp, nx);
    return core::general_get(nx, fxa.data(), fya.data(), fypp.data(), fx, ideriv, fcspline_get_bracket);
}

double dcspline_get(int32_t nx, std::span<const double> dxa, std::span<const double> dya,
                    std::span<const double> dypp, double dx, int32_t ideriv) {
    need(dxa, nx), need(dya, nx), need(dypp, nx);
    return core::general_get(nx, dxa.data(), dya.data(), dypp.data(), dx, ideriv, dcspline_get_bracket);
}

float fcspline_quad(int32_t nx, std::span<const float> fxa, std::span<const float> fya, std::span<const float> fypp,
                    float fa, float fb) {
    need(fxa, nx), need(fya, nx), need(fypp, nx);
    return core::general_quad(nx, fxa.data(), fya.data(), fypp.data(), fa, fb, fcspline_quad_start);
}

double dcspline_quad(int32_t nx, std::span<const double> dxa, std::span<const double> dya,
                     std::span<const double> dypp, double da, double db) {
    need(dxa, nx), need(dya, nx), need(dypp, nx);
    return core::general_quad(nx, dxa.data(), dya.data(), dypp.data(), da, db, dcspline_quad_start);
}

// For an ascending table j returns 0 below the first entry and n from the last one on. With
// entries 1, 2, 4, 8, fx = 5 and j = 1, the hunt moves to 2, overshoots at 4, and bisection at 3
// gives j = 3.
void hunt_bracket_r4(int32_t n, std::span<const float> fxp, float fx, int32_t& j) {
    need(fxp, n);
    core::hunt_bracket(n, fxp.data(), fx, j);
}

void hunt_bracket_r8(int32_t n, std::span<const double> dxp, double dx, int32_t& j) {
    need(dxp, n);
    core::hunt_bracket(n, dxp.data(), dx, j);
}

}  // namespace cspline
