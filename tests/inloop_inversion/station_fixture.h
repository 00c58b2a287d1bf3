// A station for the forward-model tests: a run of their own, log-spaced
// windows, ramp, loop and a layered model written into the station state;
// and the closed-form
// centre-loop responses of a half-space, dB/dt and B (Ward and Hohmann
// 1988).
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>

#include "common/physical_constants.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/run_state.h"

namespace inl_test {

// The run a test works on; renew() starts a case from a run constructed
// afresh.
struct fresh_run {
    std::unique_ptr<inloop_inversion::run_state> p = std::make_unique<inloop_inversion::run_state>();
    // The control file and the model arrays stay (a case starts a new run
    // on the same file), where they were: references to them hold.
    void renew() {
        auto cf = std::move(p->cf);
        auto md = std::move(p->md);
        std::destroy_at(p.get());
        std::construct_at(p.get());
        p->cf = std::move(cf);
        p->md = std::move(md);
    }
    inloop_inversion::run_state& operator*() { return *p; }
    inloop_inversion::run_state* operator->() { return p.get(); }
    inloop_inversion::pyl_data::station& st() { return p->pyl_data; }
    inloop_inversion::pyl_fwd1d::module_state& ms() { return p->pyl_fwd1d; }
};

inline constexpr float kBasementThk = 10000.0f;

// -dB/dt at the centre of a circular loop of radius a on a half-space, per ampere.
inline double exact_v(double a, double t, double s) {
    const double mu0 = physical_constants::DMU0;
    const double u = a * std::sqrt(mu0 * s / (4.0 * t));
    return (3.0 * std::erf(u) - 2.0 / std::sqrt(std::numbers::pi) * u * (3.0 + 2.0 * u * u) * std::exp(-u * u)) /
           (s * a * a * a);
}

// B at the centre of the same loop after the current is switched off, per
// ampere: mu0/(2a) [3/(sqrt(pi) u) e^(-u^2) + (1 - 3/(2 u^2)) erf(u)], u =
// a sqrt(mu0 s/(4t)); -dB/dt of it is exact_v.
inline double exact_b(double a, double t, double s) {
    const double mu0 = physical_constants::DMU0;
    const double u = a * std::sqrt(mu0 * s / (4.0 * t));
    return mu0 / (2.0 * a) *
           (3.0 / (std::sqrt(std::numbers::pi) * u) * std::exp(-u * u) + (1.0 - 3.0 / (2.0 * u * u)) * std::erf(u));
}

// n windows of log-spaced centres from t1 to tn, each as wide as a quarter
// of its centre; a 100 m square loop.
inline void set_station(inloop_inversion::pyl_data::station& st, int n, float t1, float tn, float freq, float ramp) {
    st.NTW = n;
    st.fXTxLength = st.fYTxLength = 100.0f;
    st.fTxArea = 10000.0f;
    st.fTxFreq = freq;
    st.fTxRamp = ramp;
    for (int i = 0; i < n; ++i) {
        const float c = t1 * std::pow(tn / t1, n > 1 ? float(i) / float(n - 1) : 0.0f);
        const float w = 0.25f * c;
        st.TWCenter[i] = c;
        st.TWWidth[i] = w;
        st.TWBegin[i] = (std::sqrt(4.0f * c * c + w * w) - w) / 2.0f;
        st.TWEnd[i] = st.TWBegin[i] + w;
    }
}

// Resistivities (ohm-m) and the thicknesses of all but the last layer.
inline void set_model(inloop_inversion::pyl_data::station& st, std::initializer_list<float> res,
                      std::initializer_list<float> thk) {
    st.NLayer = static_cast<int32_t>(res.size());
    int j = 0;
    for (float r : res) st.fSig[j++] = 1.0f / r;
    j = 0;
    for (float h : thk) st.fThk[j++] = h;
    st.fThk[st.NLayer - 1] = kBasementThk;
}

}  // namespace inl_test
