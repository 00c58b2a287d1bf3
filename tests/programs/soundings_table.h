// What the tables of data files run through each program's reader compare:
// the soundings found, each a station with its windows' centres and values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "inversion_files/ivx_data.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace soundings_table {

struct sounding {
    double station;
    std::vector<std::pair<float, float>> windows;  // centre, value
};
using soundings = std::vector<sounding>;

inline void sort_by_station(soundings& s) {
    std::stable_sort(s.begin(), s.end(), [](const sounding& a, const sounding& b) { return a.station < b.station; });
}

// The front end's sounding records: receiver station, centres and values.
inline soundings of_sounding_records(const ivx_data::control_file& cf) {
    soundings out;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const auto& h = cf.hTrn[static_cast<std::size_t>(i)];
        sounding s{h.DSRX, {}};
        for (int32_t w = 0; w < h.NTW; ++w)
            s.windows.emplace_back(h.FTWC[static_cast<std::size_t>(w)], h.FNVOBS[static_cast<std::size_t>(w)]);
        out.push_back(s);
    }
    return out;
}

// The review program's transients: receiver station, centres and values;
// without skipped windows when bSkipped is false.
inline soundings of_review_store(bool bSkipped) {
    auto& tmd = review_plots::store().tmd_data;
    soundings out;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
        sounding s{t.dRxVkrStn, {}};
        for (int32_t w = 0; w < t.NTW; ++w)
            if (bSkipped || !t.bSkip[static_cast<std::size_t>(w)])
                s.windows.emplace_back(t.fTWCen[static_cast<std::size_t>(w)], t.fuVmag[static_cast<std::size_t>(w)]);
        out.push_back(s);
    }
    return out;
}

// Stations equal, centres and values equal to 4-byte rounding.
inline void expect_same(const soundings& got, const soundings& expect, const std::string& where) {
    ASSERT_EQ(got.size(), expect.size()) << where;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].station, expect[i].station) << where;
        ASSERT_EQ(got[i].windows.size(), expect[i].windows.size()) << where << ", station " << expect[i].station;
        for (std::size_t w = 0; w < got[i].windows.size(); ++w) {
            EXPECT_FLOAT_EQ(got[i].windows[w].first, expect[i].windows[w].first) << where;
            EXPECT_FLOAT_EQ(got[i].windows[w].second, expect[i].windows[w].second) << where;
        }
    }
}

}  // namespace soundings_table
