// Writes the committed digital-filter weight tables of every transform in the
// suite:
//
//   tool_filter_tables DIR
//
// writes, below DIR (the source root to regenerate in place), the filter
// store's tables, numerics/filter_tables.cpp:
//   DWSIN                 8-byte sine (the engine's and Quola's)
//   DWSINS                its half-step twin, outputs e^0.075 later
//   FWFHT, FWFHTS         Hankel/sine/cosine sets and their half-step twins,
//                         with their tail constants FWPLY, FWPLYS; the
//                         engine's 4-byte FWSIN, FWCOS, FWJ0, FWJ1 are the
//                         window m = -100..119 of FWFHT (numerics/filter_store.h)
//   FWSIN240              Quola's 4-byte sine, and the tail constants of both
//                         of its sine routines
//   FWSIN180              the in-loop program's 4-byte sine
//   DWJ0F, DWJ1F          the engine's 8-byte Hankel tables on half its
//                         grid's step (0.1), over the same abscissae as its
//                         4-byte set
//   DWJ0FS, DWJ1FS        their half-step twins, outputs e^0.05 later
// (the published tables the store holds are in numerics/filter_published.cpp).
//
// Design. A filter approximates T(t) = ∫ f(λ) k(λt) dλ, k one of J0, J1,
// √(2/π)·sin, √(2/π)·cos, by (1/t) Σ W(m) f(x(m)/t) with x(m) = exp(Δm − s).
// In v = ln x the transform is a convolution of f(e^v) with the kernel
// K(v) = e^v k(e^v), whose Fourier transform is the Mellin transform of k,
//   K̂(ξ) = ∫ x^(−iξ) k(x) dx   (closed form through Γ).
// Following Johansen & Sørensen (1979, Geophys. Prosp. 27, 876–901) the weights
// are samples of the kernel seen through the interpolant of the sample grid:
//   W(m) = (Δ/2π) ∫ K̂(ξ) H(ξ) e^(iξ v_m) dξ,   v_m = Δm − s,
// with H(ξ) = ½[erf((ξ + π/Δ)/ω) − erf((ξ − π/Δ)/ω)]: flat to the Nyquist
// wavenumber π/Δ, a Gaussian roll-off of width ω = 2 around it, and shifted
// copies summing to exactly 1 (so a constant f is transformed exactly and the
// weights sum to ∫ k). H is entire, so below the band the weights are the
// sampled kernel itself, Δ·K(v_m), falling off geometrically like the leading
// power of k (e^(Δ) per step for J0 and cos, e^(2Δ) for J1 and sin): exactly
// the low-end ratio on which Quola's tail constants rely. Above the band they
// die off like a Gaussian in v.
//
// Evaluation, in 128-bit arithmetic with elementary functions of our own so
// that every platform writes the same digits:
// - for v more than 10 below ln(π/Δ) the weight is Δ·K(v) from the power
//   series of k (what the band edge adds there is below 1E-25 of it);
// - elsewhere the integral runs as a trapezoidal sum over ξ in [0, π/Δ + 10ω]
//   with period 2π/h = 120 in v, far beyond the reach of any table here;
// - both forms are checked against each other where they meet;
// - above the band, weights below 1E-30 (under the noise of the sum) are 0.
// Each weight is then rounded to the table's precision, the 4-byte tables
// keeping their sum (see weights()).
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using quad = __float128;

// ---- 128-bit elementary functions ------------------------------------------

quad qabs(quad x) { return x < 0 ? -x : x; }

long long qnint(quad x) { return static_cast<long long>(x < 0 ? x - quad(0.5) : x + quad(0.5)); }

// 2^k exactly.
quad qpow2(long long k) {
    quad base = k < 0 ? quad(0.5) : quad(2);
    unsigned long long n = static_cast<unsigned long long>(k < 0 ? -k : k);
    quad r = 1;
    while (n) {
        if (n & 1) r *= base;
        base *= base;
        n >>= 1;
    }
    return r;
}

// Σ (−1)^k x^(2k+1)/(2k+1) for |x| well below 1.
quad atan_series(quad x) {
    quad x2 = x * x, p = x, sum = 0;
    for (int k = 0; k < 200; ++k) {
        quad term = p / (2 * k + 1);
        sum += (k % 2) ? -term : term;
        if (qabs(term) < quad(1e-40) * qabs(sum)) break;
        p *= x2;
    }
    return sum;
}

// Σ x^(2k+1)/(2k+1) = atanh(x) for |x| well below 1.
quad atanh_series(quad x) {
    quad x2 = x * x, p = x, sum = 0;
    for (int k = 0; k < 400; ++k) {
        quad term = p / (2 * k + 1);
        sum += term;
        if (qabs(term) < quad(1e-40) * qabs(sum)) break;
        p *= x2;
    }
    return sum;
}

const quad PI = 4 * (4 * atan_series(quad(1) / 5) - atan_series(quad(1) / 239));  // Machin
const quad LN2 = 2 * atanh_series(quad(1) / 3);

quad qsqrt(quad x) {
    if (x <= 0) return 0;
    quad y = std::sqrt(static_cast<double>(x));
    for (int i = 0; i < 3; ++i) y = (y + x / y) / 2;
    return y;
}

const quad SQRT2 = qsqrt(quad(2));

quad qexp(quad x) {
    long long k = qnint(x / LN2);
    quad r = x - k * LN2;
    quad term = 1, sum = 1;
    for (int n = 1; n < 80; ++n) {
        term *= r / n;
        sum += term;
        if (qabs(term) < quad(1e-40) * sum) break;
    }
    return sum * qpow2(k);
}

quad qlog(quad x) {
    long long e = 0;
    quad m = x;
    while (m >= 2) { m /= 2; ++e; }
    while (m < 1) { m *= 2; --e; }
    if (m > SQRT2) { m /= 2; ++e; }
    return e * LN2 + 2 * atanh_series((m - 1) / (m + 1));
}

// sin and cos of r for |r| <= π/4.
void sincos_small(quad r, quad& s, quad& c) {
    quad r2 = r * r;
    quad ts = r, tc = 1;
    s = r;
    c = 1;
    for (int n = 1; n < 60; ++n) {
        ts *= -r2 / ((2 * n) * (2 * n + 1));
        tc *= -r2 / ((2 * n - 1) * (2 * n));
        s += ts;
        c += tc;
        if (qabs(ts) < quad(1e-40) && qabs(tc) < quad(1e-40)) break;
    }
}

void qsincos(quad x, quad& s, quad& c) {
    long long n = qnint(x / (PI / 2));
    quad r = x - n * (PI / 2);
    quad sr, cr;
    sincos_small(r, sr, cr);
    switch (((n % 4) + 4) % 4) {
        case 0: s = sr; c = cr; break;
        case 1: s = cr; c = -sr; break;
        case 2: s = -sr; c = -cr; break;
        default: s = -cr; c = sr; break;
    }
}

quad qatan(quad x) {
    if (x < 0) return -qatan(-x);
    if (x > 1) return PI / 2 - qatan(1 / x);
    for (int i = 0; i < 2; ++i) x = x / (1 + qsqrt(1 + x * x));  // halve the angle twice
    return 4 * atan_series(x);
}

quad qatan2(quad y, quad x) {
    if (x > 0) return qatan(y / x);
    if (x < 0) return y >= 0 ? qatan(y / x) + PI : qatan(y / x) - PI;
    return y > 0 ? PI / 2 : (y < 0 ? -PI / 2 : quad(0));
}

// erf for real x; beyond |x| = 9 it is ±1 to better than 1E-36.
quad qerf(quad x) {
    if (x < 0) return -qerf(-x);
    if (x >= 9) return 1;
    // erf(x) = (2/√π) e^(−x²) Σ 2^n x^(2n+1) / (1·3·…·(2n+1)), all terms positive
    quad x2 = x * x, term = x, sum = x;
    for (int n = 1; n < 2000; ++n) {
        term *= 2 * x2 / (2 * n + 1);
        sum += term;
        if (term < quad(1e-40) * sum) break;
    }
    return 2 / qsqrt(PI) * qexp(-x2) * sum;
}

struct cq {
    quad re, im;
};
cq mul(cq a, cq b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
cq cis(quad t) {
    cq r;
    qsincos(t, r.im, r.re);
    return r;
}

// Im ln Γ(a + ib): recurrence up to Re ≥ 30, then Stirling's series.
quad arg_gamma(quad a, quad b) {
    const int shift = 30;
    quad s = 0;
    for (int k = 0; k < shift; ++k) s -= qatan2(b, a + k);
    quad wr = a + shift, wi = b;
    quad w2 = wr * wr + wi * wi;
    s += (wr - quad(0.5)) * qatan2(wi, wr) + wi * (qlog(w2) / 2) - wi;
    // Σ B(2k) / (2k (2k−1) w^(2k−1)), B(2k) = num/den
    static const double bnum[] = {1, -1, 1, -1, 5, -691, 7, -3617, 43867, -174611, 854513,
                                  -236364091, 8553103, -23749461029.0, 8615841276005.0};
    static const double bden[] = {6, 30, 42, 30, 66, 2730, 6, 510, 798, 330, 138, 2730, 6, 870, 14322};
    cq inv{wr / w2, -wi / w2};
    cq inv2 = mul(inv, inv);
    cq p = inv;
    for (int k = 1; k <= 15; ++k) {
        quad coef = quad(bnum[k - 1]) / quad(bden[k - 1]) / ((2 * k) * (2 * k - 1));
        s += coef * p.im;
        p = mul(p, inv2);
    }
    return s;
}

// ---- kernels -----------------------------------------------------------------

enum class kernel { j0, j1, sine, cosine };

const quad ROOT_2_OVER_PI = qsqrt(2 / PI);

// Mellin transform of the kernel along 1 − iξ.
cq kernel_spectrum(kernel k, quad xi) {
    switch (k) {
        case kernel::j0:
        case kernel::j1: {
            quad a = k == kernel::j0 ? quad(0.5) : quad(1);
            return cis(-xi * LN2 + 2 * arg_gamma(a, -xi / 2));
        }
        case kernel::sine:
        case kernel::cosine: {
            if (xi == 0) return {k == kernel::sine ? ROOT_2_OVER_PI : quad(0), 0};
            quad y = PI * xi / 2;
            quad e = qexp(-2 * y);
            quad th = (1 - e) / (1 + e);
            cq phase = cis(arg_gamma(1, -xi));
            if (k == kernel::sine) {
                quad mag = ROOT_2_OVER_PI * qsqrt(PI * xi / (2 * th));
                return {mag * phase.re, mag * phase.im};
            }
            quad mag = ROOT_2_OVER_PI * qsqrt(PI * xi * th / 2);
            return {-mag * phase.im, mag * phase.re};  // times i
        }
    }
    return {0, 0};
}

// K(v) = x k(x), x = e^v, by the power series of k (small x only).
quad kernel_sampled(kernel k, quad v) {
    quad x = qexp(v);
    quad value = 0;
    switch (k) {
        case kernel::j0:
        case kernel::j1: {
            int n = k == kernel::j0 ? 0 : 1;
            quad h = x / 2, h2 = h * h;
            quad term = n ? h : quad(1);
            for (int j = 0; j < 100; ++j) {
                value += term;
                term *= -h2 / ((j + 1) * (j + 1 + n));
                if (qabs(term) < quad(1e-40) * qabs(value)) break;
            }
            break;
        }
        case kernel::sine:
        case kernel::cosine: {
            quad s, c;
            qsincos(x, s, c);
            value = ROOT_2_OVER_PI * (k == kernel::sine ? s : c);
            break;
        }
    }
    return x * value;
}

// ---- filter design -----------------------------------------------------------

struct filter {
    kernel k;
    int mlo, mhi;
    quad step, shift;
};

const quad ROLL_OFF = 2;      // ω, width of the band edge
const quad PERIOD = 120;      // period in v of the trapezoidal sum
const quad SERIES_GAP = 10;   // series below ln(π/Δ) − SERIES_GAP
const quad NOISE = quad(1e-30);

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "tool_filter_tables: %s\n", what.c_str());
    std::exit(1);
}

std::vector<quad> design(const filter& f) {
    const quad k0 = PI / f.step;
    const quad edge = qlog(k0);
    const quad h = 2 * PI / PERIOD;
    const int nodes = static_cast<int>(qnint((k0 + 10 * ROLL_OFF) / h)) + 1;
    std::vector<cq> spectrum(nodes);
    for (int j = 0; j < nodes; ++j) {
        quad xi = j * h;
        quad window = (qerf((xi + k0) / ROLL_OFF) - qerf((xi - k0) / ROLL_OFF)) / 2;
        cq kh = kernel_spectrum(f.k, xi);
        quad scale = j == 0 ? window / 2 : window;
        spectrum[j] = {kh.re * scale, kh.im * scale};
    }
    auto fourier = [&](quad v) {
        cq rot = cis(h * v), p{1, 0};
        quad sum = 0;
        for (int j = 0; j < nodes; ++j) {
            if (j % 32 == 0) p = cis(j * h * v);  // keep the running rotation exact
            sum += spectrum[j].re * p.re - spectrum[j].im * p.im;
            p = mul(p, rot);
        }
        return f.step * h / PI * sum;
    };
    const quad v_series = edge - SERIES_GAP;
    for (quad dv : {quad(0), quad(-1)}) {
        quad v = v_series + dv;
        quad a = fourier(v), b = f.step * kernel_sampled(f.k, v);
        if (qabs(a - b) > quad(1e-22) * qabs(b)) fail("series and Fourier forms disagree at the band's foot");
    }
    std::vector<quad> w;
    for (int m = f.mlo; m <= f.mhi; ++m) {
        quad v = f.step * m - f.shift;
        quad value = v <= v_series ? f.step * kernel_sampled(f.k, v) : fourier(v);
        if (v > edge + 3 && qabs(value) < NOISE) value = 0;
        w.push_back(value);
    }
    return w;
}

// ---- writing -----------------------------------------------------------------

template <typename T>
std::string literal(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    if constexpr (std::is_same_v<T, float>) s += "f";
    return s;
}

// Each weight rounded to the nearest T, except that where the rounding errors
// add up, the weights nearest to a rounding tie take the other neighbour, until
// the table's sum is the sum of the unrounded weights to within 1E-10 (or
// nothing further helps): a constant is then transformed as exactly as the
// unrounded table does it. No weight moves by more than one unit in the last
// place.
template <typename T>
std::vector<T> weights(const std::vector<quad>& w) {
    std::vector<T> r;
    quad exact = 0, error = 0;
    for (quad x : w) {
        r.push_back(static_cast<T>(x));
        exact += x;
        error += quad(r.back()) - x;
    }
    std::vector<size_t> order(w.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Largest rounding error first: those are the cheapest to flip.
    auto slack = [&](size_t i) { return qabs(quad(r[i]) - w[i]); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return slack(a) > slack(b); });
    for (size_t i : order) {
        if (qabs(error) <= quad(1e-10) * (qabs(exact) > 1 ? qabs(exact) : quad(1))) break;
        if (r[i] == 0) continue;
        T other = quad(r[i]) > w[i] ? std::nextafter(r[i], T(-INFINITY)) : std::nextafter(r[i], T(INFINITY));
        quad changed = error - quad(r[i]) + quad(other);
        if (qabs(changed) < qabs(error)) {
            error = changed;
            r[i] = other;
        }
    }
    return r;
}

// Plain rounding, for the tail constants.
template <typename T>
std::vector<T> constants(const std::vector<quad>& c) {
    std::vector<T> r;
    for (quad x : c) r.push_back(static_cast<T>(x));
    return r;
}

template <typename T>
std::string rows(const std::vector<T>& r, int per_line) {
    // The weights past the band that rounded to +0 are left to the array's
    // zero fill; the table's size stays in its type.
    size_t n = r.size();
    while (n > 0 && r[n - 1] == 0 && !std::signbit(r[n - 1])) --n;
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += (i % per_line == 0) ? "    " : " ";
        out += literal(r[i]);
        out += ",";
        if (i % per_line == static_cast<size_t>(per_line - 1) || i + 1 == n) out += "\n";
    }
    if (n < r.size()) out += "    // weights " + std::to_string(n) + ".." + std::to_string(r.size() - 1) + ": 0\n";
    return out;
}

template <typename T>
std::string brace_list(const std::vector<T>& r) {
    std::string out = "{";
    for (size_t i = 0; i < r.size(); ++i) out += (i ? ", " : "") + literal(r[i]);
    return out + "}";
}

template <typename T>
std::string table(const std::string& name, const std::vector<T>& r, int per_line) {
    const char* type = std::is_same_v<T, float> ? "float" : "double";
    return "const std::array<" + std::string(type) + ", " + std::to_string(r.size()) + "> " + name + " = {\n" +
           rows(r, per_line) + "};\n";
}

const char* const HEADER_NOTE =
    "// Written by tool_filter_tables (tools/filter_tables.cpp), which also\n"
    "// explains the design; regenerate rather than edit.\n";

// Decimal constants exactly as written.
quad decimal(long long digits, int decimals) {
    quad scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return quad(digits) / scale;
}

const quad STEP_015 = decimal(15, 2);
const quad STEP_02 = decimal(2, 1);
const quad SHIFT_DWSIN = decimal(3721558149596LL, 14);
const quad SHIFT_QUOLA_SIN = decimal(25161229, 9);
const quad HALF_STEP = decimal(1, 1);

const filter DWSIN{kernel::sine, -250, 109, STEP_015, SHIFT_DWSIN};

const std::vector<quad>& dwsin() {
    static const std::vector<quad> w = design(DWSIN);
    return w;
}

// Quola's tail constants: the sum of the geometric continuation of a table
// below its first weight, per power m of the abscissa, seen from the index
// below it: W(first) / (q − r^m), q the low-end ratio, r one grid step down.
std::vector<quad> tail_constants(quad first, quad q, quad r) {
    std::vector<quad> t;
    quad rm = 1;
    for (int m = 0; m < 4; ++m) {
        t.push_back(first / (q - rm));
        rm *= r;
    }
    return t;
}

quad low_end_ratio(kernel k, quad step) {
    return qexp((k == kernel::j0 || k == kernel::cosine ? 1 : 2) * step);
}

std::string store_tables() {
    std::string s = std::string(HEADER_NOTE) +
                    "//\n"
                    "// Weight m of a table stands at x(m) = exp(step*m - shift); see\n"
                    "// filter_store.h for ranges, steps and shifts. FWFHT/FWFHTS[code]: code\n"
                    "// 0 J0, 1 J1, 2 sqrt(2/pi) sin, 3 sqrt(2/pi) cos. Weights not written\n"
                    "// (past the band, below 1E-30) are 0.\n"
                    "#include \"numerics/filter_store.h\"\n\n"
                    "namespace filter_store {\n\n";
    s += table("DWSIN", weights<double>(dwsin()), 3);
    s += "\n" + table("DWSINS", weights<double>(design({kernel::sine, -250, 109, STEP_015, SHIFT_DWSIN - STEP_015 / 2})), 3);

    const kernel kinds[] = {kernel::j0, kernel::j1, kernel::sine, kernel::cosine};
    std::string fwfht, fwfhts, fwply, fwplys;
    const quad r = qexp(-STEP_02);
    for (int code = 0; code < 4; ++code) {
        std::vector<quad> a = design({kinds[code], -150, 119, STEP_02, 0});
        std::vector<quad> b = design({kinds[code], -150, 119, STEP_02, -HALF_STEP});
        quad q = low_end_ratio(kinds[code], STEP_02);
        std::string tag = "    // code " + std::to_string(code) + "\n";
        fwfht += tag + "    {{\n" + rows(weights<float>(a), 5) + "    }},\n";
        fwfhts += tag + "    {{\n" + rows(weights<float>(b), 5) + "    }},\n";
        fwply += "    {" + brace_list(constants<float>(tail_constants(a[0], q, r))) + "},\n";
        fwplys += "    {" + brace_list(constants<float>(tail_constants(b[0], q, r))) + "},\n";
    }
    s += "\nconst std::array<std::array<float, 270>, 4> FWFHT = {{\n" + fwfht + "}};\n";
    s += "\nconst std::array<std::array<float, 270>, 4> FWFHTS = {{\n" + fwfhts + "}};\n";
    s += "\nconst std::array<std::array<float, 4>, 4> FWPLY = {{\n" + fwply + "}};\n";
    s += "\nconst std::array<std::array<float, 4>, 4> FWPLYS = {{\n" + fwplys + "}};\n";

    std::vector<quad> fwsin = design({kernel::sine, -150, 89, STEP_02, SHIFT_QUOLA_SIN});
    s += "\n" + table("FWSIN240", weights<float>(fwsin), 5);
    s += "\n" + table("FWSIN_TAIL", constants<float>(tail_constants(fwsin[0], low_end_ratio(kernel::sine, STEP_02),
                                                                     qexp(-STEP_02))),
                       4);
    // The 8-byte routine steps by the literal 1.16183424272828.
    const quad r8 = 1 / decimal(116183424272828LL, 14);
    s += "\n" + table("DWSIN_TAIL", constants<double>(tail_constants(dwsin()[0], low_end_ratio(kernel::sine, STEP_015), r8)),
                       2);
    s += "\n" + table("FWSIN180", weights<float>(design({kernel::sine, -100, 79, STEP_02, decimal(827968027LL, 11)})), 5);
    s += "\n" + table("DWJ0F", weights<double>(design({kernel::j0, -200, 238, HALF_STEP, 0})), 3);
    s += "\n" + table("DWJ1F", weights<double>(design({kernel::j1, -200, 238, HALF_STEP, 0})), 3);
    s += "\n" + table("DWJ0FS", weights<double>(design({kernel::j0, -200, 238, HALF_STEP, -HALF_STEP / 2})), 3);
    s += "\n" + table("DWJ1FS", weights<double>(design({kernel::j1, -200, 238, HALF_STEP, -HALF_STEP / 2})), 3);
    s += "\n}  // namespace filter_store\n";
    return s;
}

// Mirso's fixed-filter sine transform: weights -100..79 at
// exp(0.2 j - 0.00827968027); its Hankel transforms use the engine's FWJ0, FWJ1.
void write(const std::filesystem::path& root, const std::string& rel, const std::string& text) {
    std::filesystem::path p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    if (!out) fail("cannot write " + p.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tool_filter_tables SOURCE_ROOT\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    write(root, "numerics/filter_tables.cpp", store_tables());
    return 0;
}
