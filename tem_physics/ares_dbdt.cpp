// Apparent resistivity of one transient: the front end's form (ms,
// microseconds, nV/(A m^2)) and the engine's (SI units, its own loop
// components), one algorithm for both.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/small_functions.h"
#include "tem_physics/ares_math.h"
#include "tem_physics/hs_dbdt.h"
#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_ares.h"

namespace {

using tem_physics::ares_math::work_state;

// Turns the measured windows of one transient into half-space resistivities, with one templated
// algorithm and two policy types that supply unit factors, input limits and loop responses. solve
// checks the input, converts it into the work state and then walks the windows from last to first.
// For each window it runs the Newton search twice, first on the plain step response and then, from
// that answer, on the ramp and window average. The residuals read the current window number and
// observation from the shared work state, so both must be set before a search starts. The two
// namespaces at the end bind the policies.
constexpr float kXMin = -13.815511f, kXMax = 9.2103405f;  // ln 1E-6 .. ln 1E4 S/m

// Gauss-Legendre rules on [0, 1]: five points across the window; one, three,
// five or nine across the ramp.
constexpr std::array<float, 5> WX5 = {0.0469101f, 0.2307653f, 0.5f, 0.7692347f, 0.9530899f};
// The weights of each rule sum to 1, so a weighted sum is already the average over [0, 1] and
// needs no division by the length.
constexpr std::array<float, 5> WW5 = {0.1184634f, 0.2393144f, 0.2844444f, 0.2393144f, 0.1184634f};
constexpr std::array<float, 1> WX1 = {0.5f}, WW1 = {1.0f};
constexpr std::array<float, 3> WX3 = {0.11270166537925831f, 0.5f, 0.88729833462074169f};
constexpr std::array<float, 3> WW3 = {5.0f / 18.0f, 8.0f / 18.0f, 5.0f / 18.0f};

// ---- the two forms ---------------------------------------------------------------

// One row of the input check: accepted range, the factor that turns the
// input into the unit the message names, label and tail.
struct check_row {
    // Both limits are inclusive and in the form's own input unit; show touches only the printed
    // number. An engine ramp of 0.002 s fails against 0.001 and is printed as 2000, to agree with
    // the usec in its tail.
    float lo, hi, show;
    const char* label;
    const char* tail;
};

// Policy for input in ms, microseconds and nV. It holds no state; solve and the residuals reach it
// through their template parameter.
struct front_end {
    // Factors to seconds, seconds and volts: a ramp of 50 becomes 5E-5 s, an observation of 3
    // becomes 3E-9.
    static constexpr float kTime = 0.001f, kRamp = 1.0E-6f, kObs = 1.0E-9f;
    // check_input finds rows by position: 0 to 5 follow its array of scalars, 6 is the window
    // centre and 7 the width. A row inserted or moved here must be matched there.
    static constexpr check_row rows[] = {
        {0.1f, 1.0E5f, 1.0f, "X Tx Length=", " is < 0.1 or > 1.0E5"},
        {0.1f, 1.0E5f, 1.0f, "Y Tx Length=", " is < 0.1 or > 1.0E5 m"},
        {0.0f, 1000.0f, 1.0f, "Tx Ramp=", " is < 0 or > 1000 usec"},
        {0.001f, 1000.0f, 1.0f, "Tx Freq=", " is < 0.001 or > 1000 hertz"},
        {-1.0E10f, 1.0E10f, 1.0f, "Rx X w.r.t. Tx center =", " is < -1.0E10 or > 1.0E10 m"},
        {-1.0E10f, 1.0E10f, 1.0f, "Rx Y w.r.t. Tx center =", " is < -1.0E10 or > 1.0E10 m"},
        {1.0E-4f, 1.0E4f, 1.0f, "Time-window Center =", " is < 1.0E-4 or > 1.0E4 msec"},
        {0.0f, 1000.0f, 1.0f, "Time-window Width =", " is < 0 or > 1.0E3 msec"},
    };
    // Magnitude of the window's flagged components.
    static void loop_step(const work_state& w, float t, float sigma, float& V, float& dV) {
        ::hs_dbdt::fxl_hs_step(w.x, w.y, w.Lx, w.Ly, t, w.ITWCMP[w.ITW - 1], sigma, V, dV);
    }
    // Response at 1E-6 S/m, the lowest conductivity the search may reach. It goes through
    // loop_step, so w.ITW must already name the window whose flags apply.
    static float loop_smallest(const work_state& w, float t) {
        float V, dV;
        loop_step(w, t, 1.0E-6f, V, dV);
        return V;
    }
};

// Policy for SI input: the unit factors are 1, and the loop kernel delivers three separate
// components that are combined here.
struct engine {
    static constexpr float kTime = 1.0f, kRamp = 1.0f, kObs = 1.0f;
    // Same row order as the front end's table. The limits are the same physical ones in SI units:
    // 1E-7 s times 1000 prints as 1E-4 msec.
    static constexpr check_row rows[] = {
        {0.1f, 1.0E5f, 1.0f, "X Tx Length=", " is < 0.1 or > 1.0E5 m"},
        {0.1f, 1.0E5f, 1.0f, "Y Tx Length=", " is < 0.1 or > 1.0E5 m"},
        {0.0f, 0.001f, 1.0E6f, "Tx Ramp=", " is < 0 or > 1000 usec"},
        {0.001f, 1000.0f, 1.0f, "Tx Freq=", " is < 0.001 or > 1000 hertz"},
        {-1.0E10f, 1.0E10f, 1.0f, "Rx X w.r.t. Tx center =", " is < -1.0E10 or > 1.0E10 m"},
        {-1.0E10f, 1.0E10f, 1.0f, "Rx Y w.r.t. Tx center =", " is < -1.0E10 or > 1.0E10 m"},
        {1.0E-7f, 10.0f, 1000.0f, "Time-window Center =", " is < 1.0E-4 or > 1.0E4 msec"},
        {0.0f, 1.0f, 1000.0f, "Time-window Width =", " is < 0 or > 1.0E3 msec"},
    };
    // The flagged ones of the engine's three components.
    static void loop_step(const work_state& w, float t, float sigma, float& V, float& dV) {
        std::array<bool, 3> computed;
        std::array<float, 3> v, dv;
        tem_physics::hs_dbdt::fxl_hs_step(w.x, w.y, w.Lx, w.Ly, t, sigma, computed, v, dv);
        // ITW is 1-based while the array is 0-based.
        const auto& flags = w.ITWCMP[w.ITW - 1];
        float s = 0.0f, ds = 0.0f;
        for (int k = 0; k < 3; ++k)
            if (flags[k] != 0) {
                s += v[k] * v[k];
                // Half the derivative of the sum of squares; dividing by V below gives the
                // derivative of the vector length. Components 3 and 4 with slopes 1 and 2 give V =
                // 5 and dV = (3 + 8) / 5 = 2.2.
                ds += v[k] * dv[k];
            }
        V = std::sqrt(s);
        // A zero response would divide 0 by 0; its slope is set to 0 instead.
        dV = V > 0.0f ? ds / V : 0.0f;
    }
    // All three components, whatever the flags.
    static float loop_smallest(const work_state& w, float t) {
        std::array<bool, 3> computed;
        std::array<float, 3> v, dv;
        tem_physics::hs_dbdt::fxl_hs_step(w.x, w.y, w.Lx, w.Ly, t, 1.0E-6f, computed, v, dv);
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
};

// ---- messages ----------------------------------------------------------------------

std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> values) {
    // A format that cannot be written yields an empty string, so a message loses a piece but is
    // still reported.
    return fortran_format::write(f, values).value_or("");
}

// Four significant digits right-aligned in 14 characters: fixed between 0.1
// and 10000, else one digit before the point and a signed exponent.
std::string general14(float v) {
    std::string s = fmt("(1PG14.4)", {v});
    // G editing leaves blanks where an exponent would stand, so they are cut before the number is
    // pushed right. An empty string survives this too: npos + 1 is 0, and the padding then gives
    // 14 blanks.
    s.erase(s.find_last_not_of(' ') + 1);
    if (s.size() < 14) s.insert(0, 14 - s.size(), ' ');
    return s;
}

// Only records the message; the caller has to set istat itself.
void report_input(tem_physics::reports& messages, const std::string& line2) {
    messages.push_back({"ARes_dBdt.ERROR", line2});
}

// ---- the algorithm ---------------------------------------------------------------------

template <class P>
void check_input(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX, float fRxY,
                 int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW, int32_t& istat,
                 tem_physics::reports& messages) {
    istat = 0;
    // a value that is not a number is out of range too
    auto outside = [](float v, const check_row& r) { return !(v >= r.lo && v <= r.hi); };
    // Message and status are set together, and callers return at once, so at most one message
    // comes from a check.
    auto fail = [&](float v, const check_row& r) {
        report_input(messages, std::string(r.label) + general14(v * r.show) + r.tail);
        istat = 1;
    };
    if (iTemArray < 1 || iTemArray > 4) {
        report_input(messages, fmt("(A,I0,A)", {"iTemArray=", iTemArray, " is < 1 or > 4"}));
        istat = 1;
        return;
    }
    // The order must match rows 0 to 5 of both policies.
    const float scalars[] = {fTxLx, fTxLy, fTxRamp, fTxFreq, fRxX, fRxY};
    for (int k = 0; k < 6; ++k)
        if (outside(scalars[k], P::rows[k])) return fail(scalars[k], P::rows[k]);
    // Has to come before the window loop: NTW bounds the reads of the spans here and the writes
    // into the MXTW-sized arrays of the work state in solve.
    if (NTW < 1 || NTW > tem_physics::ares_math::MXTW) {
        report_input(messages, fmt("(A,I0,A,I0)", {"NTW=", NTW, " is < 1 or > ", tem_physics::ares_math::MXTW}));
        istat = 1;
        return;
    }
    // The centre has a lower limit above zero, while a width of 0 is accepted and later gives a
    // window whose start and end coincide.
    for (int32_t i = 0; i < NTW; ++i) {
        if (outside(FTWC[i], P::rows[6])) return fail(FTWC[i], P::rows[6]);
        if (outside(FTWW[i], P::rows[7])) return fail(FTWW[i], P::rows[7]);
    }
}

// Step response of the window being solved at time t; false for an array
// type the residuals do not know.
template <class P>
bool step_response(const work_state& w, float t, float sigma, float& V, float& dV) {
    switch (w.iTemArray) {
        case 1:
        case 2:
            P::loop_step(w, t, sigma, V, dV);
            return true;
        case 3:
            ::hs_dbdt::inl_hs_step(w.Lx, w.Ly, t, sigma, V, dV);
            return true;
        case 4:
            ::hs_dbdt::col_hs_step(w.R, t, sigma, V, dV);
            // The coincident-loop response is brought to a value per unit of loop area, like the
            // observations. The slope needs the same factor, and solve divides its smallest
            // response by A for the same reason.
            V /= w.A;
            dV /= w.A;
            return true;
        default:
            return false;
    }
}

// Compares model and observation as asinh of nanovolts, which is close to linear near zero and
// logarithmic for large values. Far above 1 nV, a difference of 0.01 is therefore about 1 percent:
// asinh(101) - asinh(100) is 0.00995. The slope follows the chain rule, with dV taken as the
// derivative in ln(sigma), since no factor sigma is applied.
void residual(const work_state& w, float V, float dV, float& f, float& dfdx) {
    const float v9 = 1.0E9f * V;
    f = fasinh(v9) - w.vobs;
    dfdx = 1.0E9f * dV / std::sqrt(v9 * v9 + 1.0f);
}

// Residual from the step response at the window centre alone: one kernel call per trial, which
// makes it the cheap first search.
template <class P>
void fwdstep(const work_state& w, float x, float& f, float& dfdx) {
    // Preset for the early return: an unknown array type leaves a huge residual with a usable
    // slope, not undefined values.
    f = 1.0E32f;
    dfdx = 1.0f;
    float V, dV;
    if (!step_response<P>(w, w.FTWC[w.ITW - 1], std::exp(x), V, dV)) return;
    residual(w, V, dV, f, dfdx);
}

// Residual from the response averaged over both ramp and window, less or plus the earlier
// switchings. It costs 5 to 45 kernel calls before those switchings, so solve starts it from the
// answer of the step search.
template <class P>
void fwdramp(const work_state& w, float x, float& f, float& dfdx) {
    f = 1.0E32f;
    dfdx = 1.0f;
    if (w.iTemArray < 1 || w.iTemArray > 4) return;
    const float sigma = std::exp(x);
    const int i = w.ITW - 1;
    // The centre is counted from mid-ramp, so r stays above 0.5. A zero ramp gives infinity and
    // takes the one-point rule. A centre of 0.1 ms with a ramp of 50 microseconds gives 0.125 /
    // 0.05 = 2.5, hence five points.
    const float r = w.FTWC[i] / w.tau;
    std::span<const float> WXR = WX1, WWR = WW1;
    // The one-point rule set above stays for late windows; the nearer the window is to the ramp,
    // the faster the response changes across it and the more points are used.
    if (r > 200.0f) {
    } else if (r > 4.0f) {
        WXR = WX3, WWR = WW3;
    } else if (r > 1.0f) {
        WXR = WX5, WWR = WW5;
    } else {
        WXR = ::hs_dbdt::FWX9, WWR = ::hs_dbdt::FWW9;
    }
    // the response to a linear turn-off, averaged over the window
    const float t0 = w.FTWB[i] - w.tau / 2.0f, span = w.FTWE[i] - w.FTWB[i];
    // Taking off half the ramp makes t0 the window start counted from the ramp's end. The sample
    // times thus run from there up to the window end counted from the ramp's start.
    float V = 0.0f, dV = 0.0f;
    for (int p = 0; p < 5; ++p)
        for (size_t q = 0; q < WXR.size(); ++q) {
            float v, dv;
            if (!step_response<P>(w, t0 + span * WX5[p] + w.tau * WXR[q], sigma, v, dv)) return;
            // Both sets of weights sum to 1, so their products do too, and V ends as an average.
            V += WWR[q] * WW5[p] * v;
            dV += WWR[q] * WW5[p] * dv;
        }
    // Earlier switchings of the bipolar waveform, a quarter period apart in
    // pairs that share a sign: -, -, +, +, -, -, ...
    if (std::fabs(V) > 1.0E-9f) {
        // At most 33 earlier switchings are added, each as a plain step at the window centre
        // without ramp averaging.
        for (int k = 0; k <= 32; ++k) {
            const float sk = (k / 2) % 2 == 0 ? -1.0f : 1.0f;
            float v, dv;
            // At 25 Hz the quarter period is 0.01 s, so the terms lie 0.01, 0.02, 0.03 s and so on
            // after the window centre.
            if (!step_response<P>(w, w.FTWC[i] + static_cast<float>(k + 1) / (4.0f * w.f), sigma, v, dv)) return;
            V += sk * v;
            dV += sk * dv;
            // Tested after the term has been added, against the running sum, so the first term
            // below 1 percent is still included.
            if (std::fabs(v / V) < 0.01f) break;
        }
    }
    residual(w, V, dV, f, dfdx);
}

// Runs one transient from raw input to resistivities. Windows that are skipped keep the 0 written
// at the start, and the status comes from the searches, not from skipped windows.
template <class P>
int32_t solve(work_state& w, int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
              float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
              std::span<const std::array<int32_t, 3>> ITWCMP, std::span<const float> FVOBS, std::span<float> FAROBS,
              tem_physics::reports& messages) {
    // Done before the check so that rejected input also leaves zeros. NTW is still unchecked here,
    // hence the clamp: a negative count writes nothing and a large one stops at the span's end.
    std::fill(FAROBS.begin(), FAROBS.begin() + std::clamp<int32_t>(NTW, 0, static_cast<int32_t>(FAROBS.size())),
              0.0f);
    int32_t istat = 0;
    check_input<P>(iTemArray, fTxLx, fTxLy, fTxRamp, fTxFreq, fRxX, fRxY, NTW, FTWC, FTWW, istat, messages);
    if (istat != 0) return istat;

    using tem_physics::ares_math::residual_fn;
    // Both functions hold w by reference, so they are built once and see each new ITW and vobs.
    const residual_fn step_fn = [&w](float x, float& f, float& dfdx) { fwdstep<P>(w, x, f, dfdx); };
    const residual_fn ramp_fn = [&w](float x, float& f, float& dfdx) { fwdramp<P>(w, x, f, dfdx); };
    w.iTemArray = iTemArray;
    w.Lx = fTxLx;
    w.Ly = fTxLy;
    w.A = fTxLx * fTxLy;
    // A loop of 100 by 100 m has A = 10000 and R = 56.4 m.
    w.R = std::sqrt(w.A / 3.1415927f);
    // Must be in seconds before the loop below, which adds half of it to each window time.
    w.tau = P::kRamp * fTxRamp;
    w.f = fTxFreq;
    w.x = fRxX;
    w.y = fRxY;
    for (int32_t i = 0; i < NTW; ++i) {
        // A centre of 4 and a width of 6 give hw = 3, m = 5 and edges 2 and 8, whose geometric
        // mean is 4 again. Built this way, the start stays above zero however wide the window is.
        const float tc = FTWC[i], hw = FTWW[i] / 2.0f;
        const float m = std::sqrt(tc * tc + hw * hw);  // arithmetic midpoint of a window centred geometrically
        // Half the ramp moves the time origin from the ramp's end to its middle: 1 ms with a 50
        // microsecond ramp becomes 0.001025 s.
        w.FTWC[i] = P::kTime * tc + w.tau / 2.0f;
        w.FTWB[i] = P::kTime * (m - hw) + w.tau / 2.0f;
        w.FTWE[i] = P::kTime * (m + hw) + w.tau / 2.0f;
        w.ITWCMP[i] = ITWCMP[i];
    }

    float rho_prev = 0.0f;
    bool first = true;
    // Latest window first: the starting formula below rests on late-time decay, and each solved
    // window then gives the next earlier one its start.
    for (int32_t itw = NTW; itw >= 1; --itw) {
        // Needed before loop_smallest and the residuals, which pick their window by it.
        w.ITW = itw;
        const float t = w.FTWC[itw - 1];
        const float vobs = P::kObs * FVOBS[itw - 1];
        float smallest = 0.0f;
        switch (iTemArray) {
            case 1:
            case 2: {
                // a window made of no component has nothing to fit
                const auto& c = w.ITWCMP[itw - 1];
                if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
                smallest = P::loop_smallest(w, t);
                break;
            }
            case 3:
                // The floor uses the circle of equal area, whereas the residual for this array
                // uses the two sides.
                smallest = ::hs_dbdt::fvz_inl_hs_step(w.R, t, 1.0E-6f);
                break;
            default:
                smallest = ::hs_dbdt::fvz_col_hs_step(w.R, t, 1.0E-6f) / w.A;
                break;
        }
        // An observation below the response at the lowest conductivity has no match in the search
        // range. The window keeps 0, and rho_prev and istat stay as the last solved window left
        // them.
        if (!std::isfinite(vobs) || vobs < smallest) continue;
        // Same scaling and transform as in residual; the two have to change together.
        w.vobs = fasinh(1.0E9f * vobs);
        float rho0 = rho_prev;
        if (first) {
            // Inverts a decay proportional to A * rho^-1.5 * t^-2.5. With A = 1E4, vobs = 1E-9 and
            // t = 0.01, q is 1.59E-4 and rho0 about 6.3 ohm-m.
            const float q = 1.5896E-17f * w.A / vobs;
            rho0 = std::pow(q * q / (t * t * t * t * t), 0.333333f);
            first = false;
        }
        // The search variable is ln(sigma), the negative log of resistivity: 100 ohm-m gives -4.6.
        // roots moves a start outside the bounds onto the nearer one.
        float x = -std::log(rho0), dfdx;
        int32_t ncall, ramp_status;
        // the window's status is its first failure
        tem_physics::ares_math::roots(x, kXMin, kXMax, step_fn, dfdx, ncall, istat, messages);
        // x carries over from the step search, even when that one ended with a failure status.
        tem_physics::ares_math::roots(x, kXMin, kXMax, ramp_fn, dfdx, ncall, ramp_status, messages);
        if (istat == 0) istat = ramp_status;
        // Stored whatever the status. The bounds on x keep it between 1E-4 and 1E6 ohm-m.
        FAROBS[itw - 1] = std::exp(-x);
        rho_prev = FAROBS[itw - 1];
    }
    return istat;
}

}  // namespace

// ---- ares_math -------------------------------------------------------------------------

namespace tem_physics::ares_math {

void ares_check_input(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
                      float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                      int32_t& istat, tem_physics::reports& messages) {
    check_input<front_end>(iTemArray, fTxLx, fTxLy, fTxRamp, fTxFreq, fRxX, fRxY, NTW, FTWC, FTWW, istat, messages);
}

// The leading :: reaches the file's template, which the wrapper's own name would otherwise hide.
void fwdstep(const work_state& w, float x, float& f, float& dfdx) { ::fwdstep<front_end>(w, x, f, dfdx); }
void fwdramp(const work_state& w, float x, float& f, float& dfdx) { ::fwdramp<front_end>(w, x, f, dfdx); }

int32_t ares_dbdt(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX, float fRxY,
                  int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                  std::span<const std::array<int32_t, 3>> ITWCMP, std::span<const float> FNVOBS,
                  std::span<float> FAROBS, tem_physics::reports& messages, work_state* work) {
    // Serves only when the caller passes no work state. A state that is passed in is used in place
    // and overwritten, so calls running at the same time must not share one.
    work_state own;
    return solve<front_end>(work ? *work : own, iTemArray, fTxLx, fTxLy, fTxRamp, fTxFreq, fRxX, fRxY, NTW, FTWC,
                            FTWW, ITWCMP, FNVOBS, FAROBS, messages);
}

}  // namespace tem_physics::ares_math

// ---- tem_ares ------------------------------------------------------------------------------

namespace tem_ares {

// The final true limits each secant step to 1 in x, unlike the front end's function of the same
// name.
void root_secant(const tem_physics::ares_math::function_fn& fn, float x1, float x2, float xmin, float xmax, float tol,
                 float& xroot, int32_t& ncall, int32_t& istat, tem_physics::reports& messages) {
    tem_physics::ares_math::detail::root_secant(fn, x1, x2, xmin, xmax, tol, xroot, ncall, istat, messages, true);
}

void ares_check_input(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX,
                      float fRxY, int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                      int32_t& istat, tem_physics::reports& messages) {
    // Limits and message factors are the SI ones, so times and ramp must arrive in seconds.
    check_input<engine>(iTemArray, fTxLx, fTxLy, fTxRamp, fTxFreq, fRxX, fRxY, NTW, FTWC, FTWW, istat, messages);
}

void fwdstep(const work_state& w, float x, float& f, float& dfdx) { ::fwdstep<engine>(w, x, f, dfdx); }
void fwdramp(const work_state& w, float x, float& f, float& dfdx) { ::fwdramp<engine>(w, x, f, dfdx); }

// Same path as the front end's function, but observations are taken unscaled and resistivities are
// still in ohm-m.
int32_t ares_dbdt(int32_t iTemArray, float fTxLx, float fTxLy, float fTxRamp, float fTxFreq, float fRxX, float fRxY,
                  int32_t NTW, std::span<const float> FTWC, std::span<const float> FTWW,
                  std::span<const std::array<int32_t, 3>> ITWCMP, std::span<const float> FVAOBS,
                  std::span<float> FAROBS, tem_physics::reports& messages, work_state* work) {
    work_state own;
    return solve<engine>(work ? *work : own, iTemArray, fTxLx, fTxLy, fTxRamp, fTxFreq, fRxX, fRxY, NTW, FTWC, FTWW,
                         ITWCMP, FVAOBS, FAROBS, messages);
}

}  // namespace tem_ares
