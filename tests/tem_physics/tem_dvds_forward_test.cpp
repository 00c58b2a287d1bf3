// Layered-earth responses of in-loop, fixed-loop and moving-loop soundings:
// the half-space limit, independent reference values, derivatives against
// central differences, and refused input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "tem_physics/hs_dbdt_engine.h"
#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using tem_test::Report;
using vec3 = std::array<float, 3>;
namespace hs = tem_physics::hs_dbdt;

constexpr float kLx = 100.0f, kLy = 100.0f;

struct receiver {
    const char* name;
    float x, y;
    bool inloop;  // computed as an in-loop sounding (vertical component only)
};
// centre: in-loop; inside: sides as dipole lines; outside and online: loop area as dipoles
const receiver kReceivers[] = {
    {"centre", 0.0f, 0.0f, true}, {"inside", 30.0f, 20.0f, false},
    {"outside", 120.0f, 60.0f, false}, {"online", 150.0f, 0.0f, false}};

struct layers {
    std::vector<float> res, thk;
    int32_t n() const { return static_cast<int32_t>(res.size()); }
};
const layers kThree{{100.0f, 10.0f, 100.0f}, {30.0f, 40.0f, 0.0f}};

class Forward : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
    // Sets the reference sounding up for a receiver; false on failure.
    bool prepare(const receiver& r, int32_t mlayer = 48) {
        float rmin, rmax;
        fwd_test::distance_range(kLx, kLy, r.x, r.y, rmin, rmax);
        return fwd_test::set_up(S, fwd_test::reference_sounding(), rmin, rmax, mlayer).ierr == 0;
    }
    // The response as three components per window (x, y zero for in-loop).
    std::vector<vec3> response(const receiver& r, const layers& m, int32_t& status, int32_t ntw = 8) {
        std::vector<vec3> out(128);
        if (r.inloop) {
            std::array<float, 128> v;
            status = S.inl_fwd_vz(kLx, kLy, r.x, r.y, m.n(), m.res, m.thk, ntw, v);
            for (int i = 0; i < 128; ++i) out[i] = {0.0f, 0.0f, v[i]};
        } else {
            status = S.fxl_fwd_vxyz(kLx, kLy, r.x, r.y, m.n(), m.res, m.thk, ntw, out);
        }
        return out;
    }
    std::vector<vec3> derivative(const receiver& r, const layers& m, int32_t j, int32_t& status) {
        std::vector<vec3> out(128);
        if (r.inloop) {
            std::array<float, 128> v;
            status = S.inl_dvds_vz(kLx, kLy, r.x, r.y, m.n(), m.res, m.thk, 8, j, v);
            for (int i = 0; i < 128; ++i) out[i] = {0.0f, 0.0f, v[i]};
        } else {
            status = S.fxl_dvds_vxyz(kLx, kLy, r.x, r.y, m.n(), m.res, m.thk, 8, j, out);
        }
        return out;
    }
    void check_derivatives(const layers& model, int32_t hs_layer);
    // The half-space routines alone, at the top layer's conductivity.
    std::vector<vec3> half_space(const receiver& r, float sigma, int32_t ideriv) {
        std::vector<vec3> out(8);
        int32_t st = 0;
        if (r.inloop) {
            std::array<float, 8> v;
            tem_physics::reports msgs;
            hs::tem_hs_vz(r.x, r.y, kLx, kLy, S.NTXWF, S.FTXWFTS, S.FTXWFIS, 8, S.FTWB, S.FTWE, sigma, ideriv, v, st, msgs);
            for (int i = 0; i < 8; ++i) out[i] = {0.0f, 0.0f, v[i]};
        } else {
            tem_physics::reports msgs;
            hs::tem_hs(r.x, r.y, kLx, kLy, S.NTXWF, S.FTXWFTS, S.FTXWFIS, 8, S.FTWB, S.FTWE, sigma, ideriv, out, st, msgs);
        }
        EXPECT_EQ(st, 0);
        return out;
    }
};

}  // namespace

TEST_F(Forward, OneLayerOrEqualLayersGiveTheHalfSpace) {
    const layers one{{100.0f}, {0.0f}};
    const layers equal{std::vector<float>(6, 100.0f), {5.0f, 10.0f, 20.0f, 40.0f, 80.0f, 0.0f}};
    for (const auto& r : kReceivers) {
        ASSERT_TRUE(prepare(r));
        const auto hsv = half_space(r, 0.01f, 0);
        for (const auto* m : {&one, &equal}) {
            int32_t st = -1;
            const auto v = response(r, *m, st);
            ASSERT_EQ(st, 0) << r.name;
            for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], hsv[i]) << r.name << " window " << i + 1;
        }
        // the uniform model's correction kernel is exactly zero
        for (double f : S.FTEMKR) ASSERT_EQ(f, 0.0);
        // a one-layer model's derivative is the half-space derivative
        const auto hsd = half_space(r, 0.01f, 1);
        int32_t st = -1;
        const auto d = derivative(r, one, 1, st);
        ASSERT_EQ(st, 0);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(d[i], hsd[i]) << r.name;
        // and for equal layers the derivatives of all layers add up to it
        std::vector<vec3> sum(8, vec3{});
        for (int32_t j = 1; j <= equal.n(); ++j) {
            const auto dj = derivative(r, equal, j, st);
            ASSERT_EQ(st, 0);
            for (int i = 0; i < 8; ++i)
                for (int c = 0; c < 3; ++c) sum[i][c] += dj[i][c];
        }
        for (int i = 0; i < 8; ++i) {
            const float big = std::max({std::fabs(hsd[i][0]), std::fabs(hsd[i][1]), std::fabs(hsd[i][2])});
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[i][c], hsd[i][c], 1e-4f * big) << r.name << " " << c << " " << i + 1;
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Forward, ThreeLayersAgreeWithTheReference) {
    const auto ref = fwd_test::read_reference();
    ASSERT_EQ(ref.rows.size(), 8u);
    for (const auto& r : kReceivers) {
        ASSERT_TRUE(prepare(r));
        // The reference's half-space: a check of its conventions (and of the
        // half-space routines) before the layered values are compared.
        const auto hsv = half_space(r, 0.01f, 0);
        int32_t st = -1;
        const auto v = response(r, kThree, st);
        ASSERT_EQ(st, 0) << r.name;
        for (int c = r.inloop ? 2 : 0; c < 3; ++c) {
            for (int w = 0; w < 8; ++w) {
                const double want = ref.value("layered", r.name, c, w);
                const double uni = ref.value("uniform", r.name, c, w);
                // measured against the window's largest component, since
                // components pass through zero
                double big = 0.0, big_uni = 0.0;
                for (int k = 0; k < 3; ++k) {
                    big = std::max(big, std::fabs(ref.value("layered", r.name, k, w)));
                    big_uni = std::max(big_uni, std::fabs(ref.value("uniform", r.name, k, w)));
                }
                EXPECT_NEAR(v[w][c], want, 5e-3 * big) << r.name << " component " << c + 1 << " window " << w + 1;
                EXPECT_NEAR(hsv[w][c], uni, 5e-4 * big_uni)
                    << "half-space " << r.name << " component " << c + 1 << " window " << w + 1;
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

// Every receiver (in-loop centre, sides as dipole lines, loop area as
// dipoles) and every layer of the model; the half-space part belongs to
// layer hs_layer, the one whose half-space the responses take in closed form.
void Forward::check_derivatives(const layers& model, int32_t hs_layer) {
    const double eps = 0.01;
    for (const auto& r : kReceivers) {
        ASSERT_TRUE(prepare(r));
        int32_t st = -1;
        const auto v = response(r, model, st);
        ASSERT_EQ(st, 0);
        // the Jacobian's order: layer 1 first (it builds every layer's kernels)
        std::vector<std::vector<vec3>> analytic;
        for (int32_t j = 1; j <= model.n(); ++j) {
            analytic.push_back(derivative(r, model, j, st));
            ASSERT_EQ(st, 0) << r.name << " layer " << j;
        }
        for (int32_t j = 1; j <= model.n(); ++j) {
            auto shifted = [&](double f) {
                layers m = model;
                m.res[j - 1] = static_cast<float>(model.res[j - 1] / f);  // sigma times f
                auto out = response(r, m, st);
                EXPECT_EQ(st, 0);
                return out;
            };
            const auto up = shifted(std::exp(eps)), down = shifted(std::exp(-eps));
            auto d = analytic[j - 1];
            std::vector<vec3> cd(8);
            for (int w = 0; w < 8; ++w)
                for (int c = 0; c < 3; ++c) cd[w][c] = float((double(up[w][c]) - double(down[w][c])) / (2 * eps));
            if (j == hs_layer) {
                // That layer carries the half-space part, whose adaptive wire
                // quadratures are not smooth in sigma at the 1E-5 level: both
                // sides are compared without it (it cancels in the other layers).
                const float s1 = 1.0f / model.res[j - 1];
                const auto hd = half_space(r, s1, 1);
                const auto hu = half_space(r, float(s1 * std::exp(eps)), 0);
                const auto hl = half_space(r, float(s1 * std::exp(-eps)), 0);
                for (int w = 0; w < 8; ++w)
                    for (int c = 0; c < 3; ++c) {
                        d[w][c] -= hd[w][c];
                        cd[w][c] -= float((double(hu[w][c]) - double(hl[w][c])) / (2 * eps));
                    }
            }
            // Measured against the window's largest derivative and, for layers
            // that hardly matter in a window, against the response itself:
            // differences of 4-byte responses resolve no less than about 1E-4 of it.
            for (int w = 0; w < 8; ++w) {
                const float big = std::max({std::fabs(cd[w][0]), std::fabs(cd[w][1]), std::fabs(cd[w][2])});
                const float vbig = std::max({std::fabs(v[w][0]), std::fabs(v[w][1]), std::fabs(v[w][2])});
                for (int c = r.inloop ? 2 : 0; c < 3; ++c)
                    EXPECT_NEAR(d[w][c], cd[w][c], 2e-3f * big + 1e-4f * vbig)
                        << r.name << " layer " << j << " component " << c + 1 << " window " << w + 1;
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Forward, DerivativesAgreeWithCentralDifferencesInLnSigma) {
    check_derivatives({{100.0f, 10.0f, 300.0f, 30.0f}, {30.0f, 20.0f, 50.0f, 0.0f}}, 1);
}

TEST_F(Forward, UnderASkinTheDerivativesKeepTheHalfSpacePartAtTheLayerBelow) {
    // A 0.5 m skin of 10 ohm-m (a thirty-fifth of its diffusion length at the
    // first window): the responses take the 300 ohm-m layer's half-space in
    // closed form, and its derivative goes to that layer, not to the skin.
    check_derivatives({{10.0f, 300.0f, 30.0f}, {0.5f, 50.0f, 0.0f}}, 2);
}

// The whole Jacobian in one call against each layer's own call in order,
// after another model's derivatives were asked last: a caller starting at
// layer 3 would take that model's tables, the one call cannot. For the
// in-loop, fixed-loop and coincident routes.
TEST_F(Forward, TheJacobianInOneCallIsEveryLayersOwnCallWhateverWasAskedBefore) {
    const layers m{{100.0f, 10.0f, 300.0f, 30.0f}, {30.0f, 20.0f, 50.0f, 0.0f}};
    const int32_t nl = m.n(), ntw = 8;
    for (const receiver& r : kReceivers) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(prepare(r));
        int32_t st = 0;
        std::vector<std::vector<vec3>> own;
        for (int32_t j = 1; j <= nl; ++j) {
            own.push_back(derivative(r, m, j, st));
            ASSERT_EQ(st, 0);
        }
        for (int32_t j = 1; j <= kThree.n(); ++j) (void)derivative(r, kThree, j, st);
        std::vector<vec3> whole(static_cast<size_t>(nl * ntw));
        if (r.inloop) {
            std::vector<float> v(whole.size());
            ASSERT_EQ(S.inl_jacobian_vz(kLx, kLy, r.x, r.y, nl, m.res, m.thk, ntw, v), 0);
            for (size_t i = 0; i < v.size(); ++i) whole[i] = {0.0f, 0.0f, v[i]};
        } else {
            ASSERT_EQ(S.fxl_jacobian_vxyz(kLx, kLy, r.x, r.y, nl, m.res, m.thk, ntw, whole), 0);
        }
        for (int32_t j = 1; j <= nl; ++j)
            for (int32_t w = 0; w < ntw; ++w)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(whole[static_cast<size_t>((j - 1) * ntw + w)][c], own[j - 1][w][c])
                        << "layer " << j << " window " << w + 1 << " component " << c;
    }

    float rmin, rmax;
    tem_dvds::col_range(kLx, kLy, rmin, rmax);
    ASSERT_EQ(fwd_test::set_up(S, fwd_test::reference_sounding(), rmin, rmax).ierr, 0);
    std::vector<float> own(static_cast<size_t>(nl * 128)), whole(static_cast<size_t>(nl * ntw)), other(128);
    for (int32_t j = 1; j <= nl; ++j)
        ASSERT_EQ(S.col_dvds_vz(kLx, kLy, nl, m.res, m.thk, ntw, j,
                                std::span<float>(own).subspan(static_cast<size_t>(j - 1) * 128, 128)),
                  0);
    for (int32_t j = 1; j <= kThree.n(); ++j)
        (void)S.col_dvds_vz(kLx, kLy, kThree.n(), kThree.res, kThree.thk, ntw, j, other);
    ASSERT_EQ(S.col_jacobian_vz(kLx, kLy, nl, m.res, m.thk, ntw, whole), 0);
    for (int32_t j = 1; j <= nl; ++j)
        for (int32_t w = 0; w < ntw; ++w)
            EXPECT_EQ(whole[static_cast<size_t>((j - 1) * ntw + w)], own[static_cast<size_t>((j - 1) * 128 + w)])
                << "layer " << j << " window " << w + 1;
    EXPECT_TRUE(reports().empty());
}

TEST_F(Forward, AJacobianTooSmallForItsLayersIsRefused) {
    ASSERT_TRUE(prepare(kReceivers[0]));
    std::vector<float> small(3 * 8 - 1, 1.0f);
    EXPECT_EQ(S.inl_jacobian_vz(kLx, kLy, 0.0f, 0.0f, kThree.n(), kThree.res, kThree.thk, 8, small), 1);
    for (float v : small) EXPECT_EQ(v, 0.0f);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], (Report{"INL_dVdS_Vz.ERROR", "NLayer*NTW=3*8 > 23"}));
}
