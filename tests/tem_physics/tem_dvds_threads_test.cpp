// The kernel tables and the responses built on them are the same bits
// whatever the number of threads that share the wavenumbers and the windows:
// in-loop and fixed-loop responses and every column of their Jacobians, for
// a receiver inside the loop (the sides' dipole lines) and one far outside
// (the loop's area of dipoles).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

using vec3 = std::array<float, 3>;

struct outcome {
    std::vector<double> ftemkr, fdfdskr;
    std::vector<std::array<vec3, 128>> fxl;   // response, then the derivative of every layer
    std::vector<std::array<float, 128>> inl;  // the same
    // What the caller's thread holds after the last call: the transform of
    // the last window and the distances the filter wrote.
    std::array<double, 4 * tem_dvds::MRS> hedvz{}, vmdvz{};
    std::array<float, tem_dvds::MRS> frs{};
};

// 30 windows from 10 us to 10 ms after a 10 us ramp.
fwd_test::sounding thirty_windows() {
    fwd_test::sounding s;
    for (int i = 0; i < 30; ++i) {
        const float t = 1.0E-5f * std::pow(10.0f, 3.0f * float(i) / 29.0f);
        s.tb.push_back(t);
        s.te.push_back(1.2f * t);
    }
    return s;
}

outcome run(int32_t threads, float x, float y, const std::vector<float>& res, const std::vector<float>& thk) {
    tem_dvds::sounding S{log_file::shown};
    S.set_threads(threads);
    float rmin, rmax;
    fwd_test::distance_range(100.0f, 100.0f, x, y, rmin, rmax);
    const auto s = fwd_test::set_up(S, thirty_windows(), rmin, rmax);
    EXPECT_EQ(s.ierr, 0);
    EXPECT_EQ(s.kept, 30);
    outcome o;
    const auto n = static_cast<int32_t>(res.size());
    int32_t st = 1;
    o.fxl.resize(n + 1);
    st = S.fxl_fwd_vxyz(100.0f, 100.0f, x, y, n, res, thk, 30, o.fxl[0]);
    EXPECT_EQ(st, 0);
    o.ftemkr = S.FTEMKR;
    for (int32_t j = 1; j <= n; ++j) {
        st = S.fxl_dvds_vxyz(100.0f, 100.0f, x, y, n, res, thk, 30, j, o.fxl[j]);
        EXPECT_EQ(st, 0);
    }
    o.fdfdskr = S.FDFDSKR;
    o.vmdvz = S.tables().FVMDVZ;
    o.inl.resize(n + 1);
    st = S.inl_fwd_vz(100.0f, 100.0f, x, y, n, res, thk, 30, o.inl[0]);
    EXPECT_EQ(st, 0);
    for (int32_t j = 1; j <= n; ++j) {
        st = S.inl_dvds_vz(100.0f, 100.0f, x, y, n, res, thk, 30, j, o.inl[j]);
        EXPECT_EQ(st, 0);
    }
    o.hedvz = S.tables().FHEDVZ;
    o.frs = S.FRS;
    return o;
}

bool same_bits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

bool same(const outcome& a, const outcome& b) {
    auto same_vector = [](const auto& u, const auto& v) {
        return u.size() == v.size() && same_bits(u.data(), v.data(), u.size() * sizeof(u[0]));
    };
    return same_vector(a.ftemkr, b.ftemkr) && same_vector(a.fdfdskr, b.fdfdskr) && same_vector(a.fxl, b.fxl) &&
           same_vector(a.inl, b.inl) && a.hedvz == b.hedvz && a.vmdvz == b.vmdvz && a.frs == b.frs;
}

class Threads : public tem_test::ReportTest {
protected:
    tem_dvds::sounding S{log_file::shown};
};

TEST_F(Threads, TablesAndResponsesAreTheSameBitsForAnyCount) {
    const std::vector<float> res{100.0f, 10.0f, 300.0f, 30.0f, 1000.0f, 5.0f}, thk{8.0f, 20.0f, 35.0f, 60.0f, 90.0f};
    for (const auto [x, y] : {std::array<float, 2>{30.0f, 20.0f}, std::array<float, 2>{300.0f, 100.0f}}) {
        const auto one = run(1, x, y, res, thk);
        for (int32_t n : {2, 3, 7, 16}) {
            const auto many = run(n, x, y, res, thk);
            ASSERT_EQ(one.ftemkr.size(), many.ftemkr.size());
            ASSERT_EQ(one.fdfdskr.size(), many.fdfdskr.size());
            EXPECT_TRUE(same_bits(one.ftemkr.data(), many.ftemkr.data(), one.ftemkr.size() * sizeof(double))) << n;
            EXPECT_TRUE(same_bits(one.fdfdskr.data(), many.fdfdskr.data(), one.fdfdskr.size() * sizeof(double)))
                << n;
            for (size_t j = 0; j < one.inl.size(); ++j) {
                EXPECT_TRUE(same_bits(one.fxl[j].data(), many.fxl[j].data(), sizeof(one.fxl[j])))
                    << x << "," << y << " threads " << n << " fixed loop, layer " << j;
                EXPECT_TRUE(same_bits(one.inl[j].data(), many.inl[j].data(), sizeof(one.inl[j])))
                    << x << "," << y << " threads " << n << " in-loop, layer " << j;
            }
            EXPECT_TRUE(same_bits(one.hedvz.data(), many.hedvz.data(), sizeof(one.hedvz))) << n;
            EXPECT_TRUE(same_bits(one.vmdvz.data(), many.vmdvz.data(), sizeof(one.vmdvz))) << n;
            EXPECT_TRUE(same_bits(one.frs.data(), many.frs.data(), sizeof(one.frs))) << n;
        }
    }
    EXPECT_TRUE(reports().empty());
}

// Two soundings computed at once, each on threads of its own, come out as
// each alone: no table of one is the other's.
TEST_F(Threads, TwoSoundingsAtOnceAreEachAsAlone) {
    const std::vector<float> res{100.0f, 10.0f, 300.0f, 30.0f}, other{50.0f, 20.0f, 100.0f, 10.0f};
    const std::vector<float> thk{8.0f, 20.0f, 35.0f};
    const auto inside = run(3, 30.0f, 20.0f, res, thk), outside = run(2, 300.0f, 100.0f, other, thk);
    outcome a, b;
    std::thread first([&] { a = run(3, 30.0f, 20.0f, res, thk); });
    std::thread second([&] { b = run(2, 300.0f, 100.0f, other, thk); });
    first.join();
    second.join();
    EXPECT_TRUE(same(a, inside));
    EXPECT_TRUE(same(b, outside));
    EXPECT_TRUE(reports().empty());
}

// The layer-1 call of a Jacobian forms the corrections of every layer at once
// and the calls of the other layers take theirs from it. A later call of a
// layer alone (another derivative table, another receiver) forms its own,
// with the same bits as the Jacobian's for the same table and receiver.
TEST_F(Threads, ALayerAloneReadsAsInTheJacobian) {
    S.set_threads(4);
    const std::vector<float> res{100.0f, 10.0f, 300.0f, 30.0f}, thk{8.0f, 20.0f, 35.0f};
    const std::vector<float> other{50.0f, 20.0f, 100.0f, 10.0f};
    const auto n = static_cast<int32_t>(res.size());
    for (const auto& xy : {std::array<float, 2>{30.0f, 20.0f}, std::array<float, 2>{300.0f, 100.0f}}) {
        const float x = xy[0], y = xy[1];  // plain names: the lambda below captures them
        float rmin, rmax;
        fwd_test::distance_range(100.0f, 100.0f, 300.0f, 100.0f, rmin, rmax);  // covers both receivers
        ASSERT_EQ(fwd_test::set_up(S, thirty_windows(), 10.0f, rmax).ierr, 0);
        // The Jacobians of both models, each layer from the layer-1 call.
        auto jacobian = [&](const std::vector<float>& r, std::vector<std::array<vec3, 128>>& fxl,
                            std::vector<std::array<float, 128>>& inl) {
            fxl.assign(n + 1, {});
            inl.assign(n + 1, {});
            int32_t st = 1;
            for (int32_t j = 1; j <= n; ++j) {
                st = S.fxl_dvds_vxyz(100.0f, 100.0f, x, y, n, r, thk, 30, j, fxl[j]);
                ASSERT_EQ(st, 0);
            }
            for (int32_t j = 1; j <= n; ++j) {
                st = S.inl_dvds_vz(100.0f, 100.0f, x, y, n, r, thk, 30, j, inl[j]);
                ASSERT_EQ(st, 0);
            }
        };
        std::vector<std::array<vec3, 128>> fxl1, fxl2;
        std::vector<std::array<float, 128>> inl1, inl2;
        jacobian(other, fxl2, inl2);
        jacobian(res, fxl1, inl1);
        // The table of the other model, then a layer alone: that model's
        // derivative, not the corrections formed last.
        int32_t st = 1;
        S.tem_dvds_layers(n, other, thk, st);
        ASSERT_EQ(st, 0);
        for (int32_t j = 2; j <= n; ++j) {
            std::array<vec3, 128> f{};
            std::array<float, 128> v{};
            st = S.fxl_dvds_vxyz(100.0f, 100.0f, x, y, n, other, thk, 30, j, f);
            ASSERT_EQ(st, 0);
            EXPECT_TRUE(same_bits(f.data(), fxl2[j].data(), sizeof(f))) << x << "," << y << " fixed loop, layer " << j;
            st = S.inl_dvds_vz(100.0f, 100.0f, x, y, n, other, thk, 30, j, v);
            ASSERT_EQ(st, 0);
            EXPECT_TRUE(same_bits(v.data(), inl2[j].data(), sizeof(v))) << x << "," << y << " in-loop, layer " << j;
        }
        // Another receiver's layer alone, after this receiver's Jacobian.
        jacobian(res, fxl1, inl1);
        std::array<vec3, 128> f{};
        st = S.fxl_dvds_vxyz(100.0f, 100.0f, 0.0f, 10.0f, n, res, thk, 30, 2, f);
        ASSERT_EQ(st, 0);
        EXPECT_FALSE(same_bits(f.data(), fxl1[2].data(), sizeof(f)));
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace
