// The engine's layered-earth responses of the current model, and the
// equivalent half-space approximation of the Jacobian's data rows for
// soundings that carry vertical components only.
//
// The half-space approximation: each window takes the conductivity of a
// half-space from the layers above a depth that grows with its time; the
// loop becomes a circular loop of equal area and the receiver its distance
// from the centre; a layer's derivative is its share of the half-space's
// sensitivity kernel, integrated over the layer's depth range and averaged
// over the linear turn-off ramp.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "numerics/minpack.h"

namespace tem_dbdt {

inline constexpr int32_t MXTW = 128;

// Responses of the last forward run per kept window, in V/(A m2) for one
// transmitter turn: the vertical component (vertical-only soundings), and
// the x, y, z components otherwise (FVXYZMOD[w-1][c-1]).
extern std::array<float, MXTW> FVZMOD;
extern std::array<std::array<float, 3>, MXTW> FVXYZMOD;

// Work of the kernel: the six series terms, the previous and current rows of
// the Romberg table, and the series accelerator's workspace and term count.
extern std::array<double, 6> TERM;
extern std::array<float, 10> SUM1, SUM2;
extern std::array<double, 8> FWKSP;
extern int32_t NEULTERM;

// Data rows 1..NTW, columns 1..NL of the Jacobian (weights applied) from the
// equivalent half-space of the working model. May widen the working
// half-space thickness to 1.5 times the layer above.
void vzhalf_ajac(minpack::mat_view FAJAC);
// Derivative of a window's vertical response with respect to ln(sigma_j) of
// one layer (thickness h, mid-depth zc) in the half-space sigma, averaged
// over the ramp after time t.
float ffdvdsramp(float ramp, float a, float r0, float sigma, float sigmaj, float h, float zc, float t);
// The half-space kernel at scaled time tau = t/(mu0 sigma) and depth z, for
// loop radius a and receiver offset r0.
float ffdvds(float tau, float z, float a, float r0);
// Its integrand at wavenumber lambda.
float ffdvdskernel(float lambda, float tau, float z, float a, float r0);
// Euler's transformation of an alternating series, one term per call;
// jterm 1 starts a new series.
void eulsum(double& sum, double term, int32_t jterm, std::span<double> wksp);
float fbessj0(float x);
float fbessj1(float x);
double derfcr8(double x);

}  // namespace tem_dbdt
