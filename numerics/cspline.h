// Interpolating cubic splines with exact integrals: general and equally
// spaced abscissae, 4-byte, 8-byte and complex 4-byte ordinates.
//
// A spline is caller-owned arrays (ordinates, second derivatives and, for
// general abscissae, the abscissae), set up once and then evaluated or
// integrated any number of times. Beyond both ends the spline continues along
// its tangent at the end point; evaluation and integration follow that line.
// An end slope of huge magnitude (the programs pass 1.0E30 or 1.0E32) asks for
// a natural end. Counts and returned indices are 1-based values; every array
// must hold at least the count it is given with.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "common/log_file.h"

namespace cspline {

using zfloat = std::complex<float>;

// Remembered search positions of the evaluation and integration routines.
// They only shorten the search for nearby abscissae; no result depends on
// them. Not re-entrant: concurrent callers need their own copies.
struct bracket_pair {
    int32_t lo;
    int32_t hi;
};
extern bracket_pair fcspline_get_bracket;  // starts (1, 2)
extern bracket_pair dcspline_get_bracket;
extern bracket_pair zcspline_get_bracket;
extern bracket_pair fcspline_quad_start;   // starts (0, 0): lower and upper limit
extern bracket_pair dcspline_quad_start;
extern bracket_pair zcspline_quad_start;
// Every remembered position back to its start.
void reset();

// ---- General abscissae, strictly ascending, at least 100 spacings apart ----

// istat 0 success, 1 bad input (nx < 1 or abscissae out of order); the 4-byte
// set-up also says what was bad in why, for the caller to report
// ("CSpline_Set.ERROR: ..."). On bad input fypp is left as it was.
// |slope| > 9.9E19 gives a natural end.
void cspline_set_r4(int32_t nx, std::span<const float> fxa, std::span<const float> fya, float fyp1, float fypn,
                    std::span<float> fypp, int32_t& istat, log_file::message& why);
// The same for tables the caller builds itself (ascending by construction).
void cspline_set_r4(int32_t nx, std::span<const float> fxa, std::span<const float> fya, float fyp1, float fypn,
                    std::span<float> fypp, int32_t& istat);
void cspline_set_r8(int32_t nx, std::span<const double> dxa, std::span<const double> dya, double dyp1, double dypn,
                    std::span<double> dypp, int32_t& istat);

// Order 0 value, 1 first derivative, 2 second derivative; any other order
// gives the value inside the table and 0 outside it.
float fcspline_get(int32_t nx, std::span<const float> fxa, std::span<const float> fya, std::span<const float> fypp,
                   float fx, int32_t ideriv);
double dcspline_get(int32_t nx, std::span<const double> dxa, std::span<const double> dya,
                    std::span<const double> dypp, double dx, int32_t ideriv);

// Integral from the first to the second limit (signed).
float fcspline_quad(int32_t nx, std::span<const float> fxa, std::span<const float> fya, std::span<const float> fypp,
                    float fa, float fb);
double dcspline_quad(int32_t nx, std::span<const double> dxa, std::span<const double> dya,
                     std::span<const double> dypp, double da, double db);

// Lower bracket index (0..n) of x in a table monotone either way, hunting from
// the index given: for an ascending table the largest j with table(j) <= x.
void hunt_bracket_r4(int32_t n, std::span<const float> fxp, float fx, int32_t& j);
void hunt_bracket_r8(int32_t n, std::span<const double> dxp, double dx, int32_t& j);

// ---- Equally spaced abscissae x_k = X0 + (k-1)*DX, DX > 0 ----

// |slope| > 1.0E20 gives a natural end; n <= 0 writes nothing.
void csplinedx_set_r4(int32_t n, float fdx, std::span<const float> fya, float fyp1, float fypn,
                      std::span<float> fypp);
void csplinedx_set_r8(int32_t n, double ddx, std::span<const double> dya, double dyp1, double dypn,
                      std::span<double> dypp);

float fcsplinedx_get(int32_t n, float fx0, float fdx, std::span<const float> fya, std::span<const float> fypp,
                     float fx);
double dcsplinedx_get(int32_t n, double dx0, double ddx, std::span<const double> dya, std::span<const double> dypp,
                      double dx);

float fcsplinedx_quad(int32_t n, float fx0, float fdx, std::span<const float> fya, std::span<const float> fypp,
                      float fa, float fb);
double dcsplinedx_quad(int32_t n, double dx0, double ddx, std::span<const double> dya,
                       std::span<const double> dypp, double da, double db);

// ---- One integral of many splines on the same equal grid ----

// The weights of a spline piece's ordinates and second derivatives at one
// abscissa (a, b; a^3 - a, b^3 - b).
template <class T>
struct dx_weights {
    T a, b, a3, b3;
};

// What an integral from a to b over an equal grid (n, X0, DX) takes from the
// grid and the limits alone, resolved once: which part of the line the
// limits cover and, per spline piece, the offsets of the limits from the
// piece's left knot and, near a knot, the piece's weights there. Applying
// it to a spline on that grid gives the bits of the plain integral routine.
template <class T>
struct dx_quad_plan {
    enum class part : int8_t { none, nan, below, above, inside };
    struct end {
        T d;          // offset from the piece's left knot
        bool near;    // close to the knot: offset times the value at the end
        dx_weights<T> w;  // near only
    };
    struct piece {
        int32_t i;  // 1-based
        end hi, lo;
    };
    part kind = part::none;
    int32_t n = 0;
    T h{}, hh6{};      // the step and h*h/6
    T nan_sum{};       // the sum of the limits, one of them NaN
    T d_hi{}, d_lo{};  // offsets of the lines beyond the end knots
    bool lead = false, trail = false, flip = false;
    std::vector<piece> pieces;
};

void csplinedx_quad_plan_r4(int32_t n, float fx0, float fdx, float fa, float fb, dx_quad_plan<float>& plan);
void csplinedx_quad_plan_r8(int32_t n, double dx0, double ddx, double da, double db, dx_quad_plan<double>& plan);
float fcsplinedx_quad_apply(const dx_quad_plan<float>& plan, std::span<const float> fya,
                            std::span<const float> fypp);
double dcsplinedx_quad_apply(const dx_quad_plan<double>& plan, std::span<const double> dya,
                             std::span<const double> dypp);

// ---- Complex ordinates: one real spline for each part ----

// Each part of an end slope is the real set-up's end slope of its own part;
// bad input as for cspline_set_r4.
void cspline_set_z4(int32_t nx, std::span<const float> fxa, std::span<const zfloat> zya, zfloat zyp1,
                    zfloat zypn, std::span<zfloat> zypp, int32_t& istat, log_file::message& why);
zfloat zcspline_get(int32_t nx, std::span<const float> fxa, std::span<const zfloat> zya,
                    std::span<const zfloat> zypp, float fx, int32_t ideriv);
zfloat zcspline_quad(int32_t nx, std::span<const float> fxa, std::span<const zfloat> zya,
                     std::span<const zfloat> zypp, float fa, float fb);

void csplinedx_set_z4(int32_t nx, float fdx, std::span<const zfloat> zya, zfloat zyp1, zfloat zypn,
                      std::span<zfloat> zypp);
zfloat zcsplinedx_get(int32_t nx, float fx0, float fdx, std::span<const zfloat> zya, std::span<const zfloat> zypp,
                      float fx);
zfloat zcsplinedx_quad(int32_t nx, float fx0, float fdx, std::span<const zfloat> zya,
                       std::span<const zfloat> zypp, float fa, float fb);

}  // namespace cspline
