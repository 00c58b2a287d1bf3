// The kernel tables and the responses built on them are the same bits
// whatever the number of threads that share the wavenumbers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tem_physics/tem_dvds.h"
#include "tests/tem_physics/report_capture.h"
#include "tests/tem_physics/sounding_fixture.h"

namespace {

struct outcome {
    std::vector<float> ftemkr, fdfdskr;
    std::array<std::array<float, 3>, 128> fxl{};
    std::vector<std::array<float, 128>> inl;  // response, then the derivative of every layer
};

outcome run(int32_t threads, const std::vector<float>& res, const std::vector<float>& thk) {
    tem_dvds::set_threads(threads);
    float rmin, rmax;
    fwd_test::wire_range(100.0f, 100.0f, 30.0f, 20.0f, rmin, rmax);
    EXPECT_EQ(fwd_test::set_up(fwd_test::reference_sounding(), rmin, rmax).ierr, 0);
    outcome o;
    const auto n = static_cast<int32_t>(res.size());
    int32_t st = 1;
    tem_dvds::fxl_fwd_vxyz(100.0f, 100.0f, 30.0f, 20.0f, n, res, thk, 8, o.fxl, st);
    EXPECT_EQ(st, 0);
    o.ftemkr = tem_dvds::FTEMKR;
    o.inl.resize(n + 1);
    tem_dvds::inl_fwd_vz(100.0f, 100.0f, 30.0f, 20.0f, n, res, thk, 8, o.inl[0], st);
    EXPECT_EQ(st, 0);
    for (int32_t j = 1; j <= n; ++j) {
        tem_dvds::inl_dvds_vz(100.0f, 100.0f, 30.0f, 20.0f, n, res, thk, 8, j, o.inl[j], st);
        EXPECT_EQ(st, 0);
    }
    o.fdfdskr = tem_dvds::FDFDSKR;
    return o;
}

bool same_bits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

class Threads : public tem_test::ReportTest {};

TEST_F(Threads, TablesAndResponsesAreTheSameBitsForAnyCount) {
    const int32_t before = tem_dvds::threads();
    const std::vector<float> res{100.0f, 10.0f, 300.0f, 30.0f, 1000.0f, 5.0f}, thk{8.0f, 20.0f, 35.0f, 60.0f, 90.0f};
    const auto one = run(1, res, thk);
    for (int32_t n : {2, 3, 7, 16}) {
        const auto many = run(n, res, thk);
        ASSERT_EQ(one.ftemkr.size(), many.ftemkr.size());
        ASSERT_EQ(one.fdfdskr.size(), many.fdfdskr.size());
        EXPECT_TRUE(same_bits(one.ftemkr.data(), many.ftemkr.data(), one.ftemkr.size() * sizeof(float))) << n;
        EXPECT_TRUE(same_bits(one.fdfdskr.data(), many.fdfdskr.data(), one.fdfdskr.size() * sizeof(float))) << n;
        EXPECT_TRUE(same_bits(one.fxl.data(), many.fxl.data(), sizeof(one.fxl))) << n;
        for (size_t j = 0; j < one.inl.size(); ++j)
            EXPECT_TRUE(same_bits(one.inl[j].data(), many.inl[j].data(), sizeof(one.inl[j]))) << n << " layer " << j;
    }
    tem_dvds::set_threads(before);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
