// The small section of the Surfer export tests: a 3 x 2 grid, four stations
// with a stepped ground, their pixels and settings, and the fixture that
// checks written files against the golden copies in tests/data/sections/exports.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "review_plots/cft_data.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/srf_plot.h"
#include "section_fixture.h"
#include "sections/store.h"

namespace srf_test {

namespace fs = std::filesystem;

// A 3 x 2 grid: origin (100, 200), spacings 10 and 5, cells 1 2 3 / 4 blank 6.
inline void small_grid(sections::store& S) {
    using namespace grd_data;
    auto& grd_data = S.grd_data;
    grd_data.NXG = 3, grd_data.NYG = 2, grd_data.XG0 = 100.0f, grd_data.DXG = 10.0f, grd_data.YG0 = 200.0f, grd_data.DYG = 5.0f;
    grd_data.FZG = {1.0f, 2.0f, 3.0f, 4.0f, kBlank, 6.0f};
}

// Four stations at plot positions -10, 20, 60, 110 with ground at 480, 490,
// 470, 460; plot window 0..100 by 300..500; each column three pixels, the
// deepest below the window. Offsets 10000 (stations), 480000, 7360000.
inline void small_section(sections::store& S, bool resistivity) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    mod_data.NM = mod_data.NPM = mod_data.NPSTN = 4;
    mod_data.ISTNOFFSET = 10000, mod_data.IXOFFSET = 480000, mod_data.IYOFFSET = 7360000;
    const float s[] = {100.0f, 110.0f, 120.0f, 130.0f}, h[] = {-10.0f, 20.0f, 60.0f, 110.0f},
                z[] = {480.0f, 490.0f, 470.0f, 460.0f};
    mod_data.NPXL = 12;
    for (std::size_t i = 0; i < 4; ++i) {
        mod_data.FSM[i] = mod_data.FSPM[i] = mod_data.FSPSTN[i] = s[i];
        mod_data.FHM[i] = mod_data.FHPM[i] = mod_data.FXPSTN[i] = h[i];
        mod_data.FXM[i] = 1234.5f + 25.0f * static_cast<float>(i);
        mod_data.FYM[i] = 5000.25f - 10.0f * static_cast<float>(i);
        mod_data.FZM[i] = z[i];
        mod_data.SSPSTN[i] = std::to_string(10100 + 10 * i);
        mod_data.IJBEG[i] = static_cast<int32_t>(3 * i + 1);
        mod_data.IJEND[i] = static_cast<int32_t>(3 * i + 3);
        const float v[] = {250.0f, 12.5f, 3000.0f};
        for (std::size_t k = 0; k < 3; ++k) {
            mod_data.FZPM[3 * i + k] = k == 2 ? 250.0f : z[i] - (k == 0 ? 5.0f : 100.0f);
            mod_data.FCNTA[3 * i + k] = v[k] * static_cast<float>(i + 1);
        }
    }
    plt_limits.FHLEFT = 0.0f, plt_limits.FHRIGHT = 100.0f, plt_limits.FELVMIN = 300.0f, plt_limits.FELVMAX = 500.0f;
    plt_limits.FSTNLEFT = 10100.0f, plt_limits.FSTNRIGHT = 10130.0f;
    plt_limits.IPOSTSTEP = 1;
    S.cnt_data.BCNTRES = resistivity;
    S.cnt_data.SCNTVAR = resistivity ? "Resistivity" : "IP";
    S.cnt_data.SCNTUNIT = resistivity ? "ohm-m" : "mrad";
    S.cnt_data.FCNTMIN = 0.5f, S.cnt_data.FCNTMAX = 3.1f;
    S.cnt_data.FCLRMIN = 0.5f, S.cnt_data.FCLRMAX = 3.5f, S.cnt_data.FCLRINC = 0.25f;
    small_grid(S);
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t a = 0;
    for (std::size_t b; (b = text.find("\r\n", a)) != std::string::npos; a = b + 2) out.push_back(text.substr(a, b - a));
    EXPECT_EQ(a, text.size()) << "every line ends with CR-LF";
    return out;
}

template <class T>
T at(const std::string& bytes, std::size_t off) {
    T v;
    std::memcpy(&v, bytes.data() + off, sizeof v);  // the test machine is little-endian
    return v;
}

inline std::string golden(const std::string& name) {
    std::ifstream in(fs::path(TEM_TEST_DATA_DIR) / "sections" / "exports" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SurferExport : public section_test::SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        cft_data::cft_initialize(S.cft_data, "no such table.clr", log_file::shown);  // the built-in table
    }
    // Checks a written file against its golden copy (UPDATE_GOLDEN=1 writes it).
    void expect_golden(const std::string& file, const std::string& gold) {
        const std::string got = read(file);
        if (std::getenv("UPDATE_GOLDEN") != nullptr) {
            std::ofstream(fs::path(TEM_SOURCE_DIR) / "tests" / "data" / "sections" / "exports" / gold,
                          std::ios::binary)
                << got;
        }
        EXPECT_EQ(got, golden(gold)) << file;
    }
};

}  // namespace srf_test
