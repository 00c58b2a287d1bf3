// Writes modelling/quad_tables.cpp: the Gauss–Legendre rules of 1 to 15
// points, the 9-point rule mapped to [0, 1], and the nested Gauss–Patterson
// rules of 1, 3, 7, ..., 511 points, all rounded to 4-byte reals.
//
//   tool_quad_tables > modelling/quad_tables.cpp
//
// Everything is computed with 120 decimal digits (the Legendre-basis system of
// the larger Patterson levels loses more digits than 113-bit reals hold):
//   - Gauss–Legendre: roots of P_n by Newton iteration from the usual cosine
//     guesses, weights 2 / ((1 - x^2) P_n'(x)^2).
//   - Gauss–Patterson (Patterson, Math. Comp. 22 (1968) 847-856): the rule of
//     2n + 1 points keeps the n nodes of the previous rule (product pi_n) and
//     adds the n + 1 roots of the polynomial p of degree n + 1 with
//     integral pi_n p P_j = 0 for j = 0..n. p = P_{n+1} + sum a_k P_k in the
//     Legendre basis; the parities of pi_n (odd) and p (even) leave one
//     equation per odd j and one unknown per even k, and the integrals are
//     exact Gauss–Legendre sums. The new nodes interlace with the old ones and
//     the ends: one root per bracket, found by bisection. The weights of every
//     rule are its own interpolatory weights, the integrals of the Lagrange
//     basis in product form taken by a Gauss–Legendre sum of sufficient degree.
// The rule of 2k + 1 points lists the previous rule's nodes in that rule's
// order, then its k + 1 new nodes ascending.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_bin_float.hpp>

namespace {

using real = boost::multiprecision::number<boost::multiprecision::cpp_bin_float<120>,
                                           boost::multiprecision::et_off>;

real fabsr(real x) { return x < 0 ? real(-x) : x; }

// P_0..P_m at x.
void legendre_all(int m, real x, std::vector<real>& p) {
    p.assign(m + 1, 0);
    p[0] = 1;
    if (m >= 1) p[1] = x;
    for (int k = 2; k <= m; ++k) p[k] = ((2 * k - 1) * x * p[k - 1] - (k - 1) * p[k - 2]) / k;
}

struct rule {
    std::vector<real> x;
    std::vector<real> w;
};

// P_n(x) and P_n'(x).
void legendre_with_slope(int n, const real& x, real& p, real& dp) {
    real p0 = 1, p1 = x;
    for (int k = 2; k <= n; ++k) {
        real p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
    }
    p = p1;
    dp = n * (x * p1 - p0) / (x * x - 1);
}

// The n-point Gauss–Legendre rule, nodes ascending.
rule gauss_legendre(int n) {
    rule r;
    r.x.resize(n);
    r.w.resize(n);
    const double pi = 3.14159265358979323846;
    const real tiny("1e-115");
    for (int i = 0; i < (n + 1) / 2; ++i) {
        real x = std::cos(pi * (i + 0.75) / (n + 0.5));
        real p, dp;
        for (int it = 0; it < 100; ++it) {
            legendre_with_slope(n, x, p, dp);
            real dx = p / dp;
            x -= dx;
            if (fabsr(dx) < tiny) break;
        }
        legendre_with_slope(n, x, p, dp);  // the slope at the converged root
        real w = 2 / ((1 - x * x) * dp * dp);
        if (2 * i + 1 == n) x = 0;
        r.x[i] = -x;
        r.x[n - 1 - i] = x;
        r.w[i] = w;
        r.w[n - 1 - i] = w;
    }
    return r;
}

// Interpolatory weights of the nodes on [-1, 1].
std::vector<real> interpolatory_weights(const std::vector<real>& nodes) {
    const int n = static_cast<int>(nodes.size());
    rule g = gauss_legendre(n / 2 + 2);
    std::vector<real> denom(n, 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (j != i) denom[i] *= nodes[i] - nodes[j];
    std::vector<real> w(n, 0);
    for (size_t q = 0; q < g.x.size(); ++q) {
        real y = g.x[q];
        real omega = 1;
        bool hit = false;
        for (int j = 0; j < n; ++j) {
            omega *= y - nodes[j];
            if (y == nodes[j]) hit = true;
        }
        for (int i = 0; i < n; ++i) {
            real li;
            if (hit) {
                li = 1;
                for (int j = 0; j < n; ++j)
                    if (j != i) li *= y - nodes[j];
            } else {
                li = omega / (y - nodes[i]);
            }
            w[i] += g.w[q] * li / denom[i];
        }
    }
    return w;
}

// Solves a x = b in place (partial pivoting).
void solve(std::vector<std::vector<real>>& a, std::vector<real>& b) {
    const int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (fabsr(a[r][c]) > fabsr(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        std::swap(b[c], b[piv]);
        if (a[c][c] == 0) {
            std::fprintf(stderr, "tool_quad_tables: singular Patterson system\n");
            std::exit(1);
        }
        for (int r = c + 1; r < n; ++r) {
            real f = a[r][c] / a[c][c];
            if (f == 0) continue;
            for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        real s = b[c];
        for (int k = c + 1; k < n; ++k) s -= a[c][k] * b[k];
        b[c] = s / a[c][c];
    }
}

// The n + 1 nodes that extend the n old ones (n odd, symmetric), ascending.
std::vector<real> patterson_extension(const std::vector<real>& old) {
    const int n = static_cast<int>(old.size());
    rule g = gauss_legendre((3 * n + 3) / 2 + 2);
    const int m = (n + 1) / 2;  // unknowns a_k, k = 0, 2, .., n-1; equations j = 1, 3, .., n
    std::vector<std::vector<real>> a(m, std::vector<real>(m, 0));
    std::vector<real> b(m, 0);
    std::vector<real> p;
    for (size_t q = 0; q < g.x.size(); ++q) {
        real y = g.x[q];
        real pi = 1;
        for (real xo : old) pi *= y - xo;
        legendre_all(n + 1, y, p);
        real f = g.w[q] * pi;
        for (int e = 0; e < m; ++e) {
            int j = 2 * e + 1;
            real fj = f * p[j];
            for (int u = 0; u < m; ++u) a[e][u] += fj * p[2 * u];
            b[e] -= fj * p[n + 1];
        }
    }
    solve(a, b);
    auto poly = [&](real x) {
        std::vector<real> pl;
        legendre_all(n + 1, x, pl);
        real s = pl[n + 1];
        for (int u = 0; u < m; ++u) s += b[u] * pl[2 * u];
        return s;
    };
    std::vector<real> brackets = old;
    std::sort(brackets.begin(), brackets.end());
    brackets.insert(brackets.begin(), real(-1));
    brackets.push_back(real(1));
    std::vector<real> roots;
    for (size_t k = 0; k + 1 < brackets.size(); ++k) {
        real lo = brackets[k], hi = brackets[k + 1];
        real flo = poly(lo), fhi = poly(hi);
        if ((flo > 0) == (fhi > 0)) {
            std::fprintf(stderr, "tool_quad_tables: no sign change in bracket %zu of %d\n", k, n);
            std::exit(1);
        }
        // a few halvings, then the Illinois variant of regula falsi
        const real tol("1e-110");
        for (int it = 0; it < 400 && hi - lo > tol; ++it) {
            real mid = it < 12 ? real((lo + hi) / 2) : real((lo * fhi - hi * flo) / (fhi - flo));
            if (!(mid > lo && mid < hi)) mid = (lo + hi) / 2;
            real fm = poly(mid);
            if (fm == 0) {
                lo = hi = mid;
                break;
            }
            if ((fm > 0) == (flo > 0)) {
                lo = mid;
                flo = fm;
                if (it >= 12) fhi /= 2;
            } else {
                hi = mid;
                fhi = fm;
                if (it >= 12) flo /= 2;
            }
        }
        roots.push_back((lo + hi) / 2);
    }
    // exact symmetry
    for (size_t k = 0; k < roots.size() / 2; ++k) {
        real s = (roots[roots.size() - 1 - k] - roots[k]) / 2;
        roots[k] = -s;
        roots[roots.size() - 1 - k] = s;
    }
    return roots;
}

std::string lit(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

void write_array(const char* name, const std::vector<float>& v) {
    std::printf("const std::array<float, %zu> %s = {\n", v.size(), name);
    for (size_t i = 0; i < v.size(); i += 4) {
        std::printf("   ");
        for (size_t k = i; k < std::min(v.size(), i + 4); ++k) std::printf(" %s,", lit(v[k]).c_str());
        std::printf("\n");
    }
    std::printf("};\n");
}

std::vector<float> to_float(const std::vector<real>& v) {
    std::vector<float> f;
    // through a long decimal text: strtof rounds it correctly
    for (const real& x : v) f.push_back(std::strtof(x.str(45, std::ios_base::scientific).c_str(), nullptr));
    return f;
}

}  // namespace

int main() {
    std::printf(
        "// Generated by tool_quad_tables (tools/quad_tables.cpp); do not edit.\n"
        "// Gauss-Legendre rules of 1..15 points, the 9-point rule on [0, 1], and the\n"
        "// nested Gauss-Patterson rules of 1..511 points, rounded to 4-byte reals.\n"
        "#include \"modelling/quad_glq.h\"\n"
        "#include \"modelling/quad_gpt.h\"\n\n"
        "namespace quad_glq {\n\n");
    std::vector<float> gx, gw;
    for (int n = 1; n <= 15; ++n) {
        rule r = gauss_legendre(n);
        for (int i = 0; i < n; ++i) {
            gx.push_back(static_cast<float>(r.x[i]));
            gw.push_back(static_cast<float>(r.w[i]));
        }
    }
    write_array("GLQ_NODES", gx);
    write_array("GLQ_WEIGHTS", gw);
    rule r9 = gauss_legendre(9);
    std::vector<real> x9, w9;
    for (int i = 0; i < 9; ++i) {
        x9.push_back((1 + r9.x[i]) / 2);
        w9.push_back(r9.w[i] / 2);
    }
    std::printf("\n");
    write_array("FG9X", to_float(x9));
    write_array("FG9W", to_float(w9));
    std::printf("\n}  // namespace quad_glq\n\nnamespace quad_gpt {\n\n");
    std::vector<real> nodes{0};
    std::vector<real> weights{2};
    for (int level = 0; level < 9; ++level) {
        if (level > 0) {
            std::vector<real> fresh = patterson_extension(nodes);
            nodes.insert(nodes.end(), fresh.begin(), fresh.end());
            weights = interpolatory_weights(nodes);
        }
        std::string xn = "FGPX" + std::to_string(nodes.size());
        std::string wn = "FGPW" + std::to_string(nodes.size());
        write_array(xn.c_str(), to_float(nodes));
        write_array(wn.c_str(), to_float(weights));
        std::fflush(stdout);
    }
    std::printf("\n}  // namespace quad_gpt\n");
    return 0;
}
