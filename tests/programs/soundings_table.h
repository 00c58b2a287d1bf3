// What the tables of data files run through each program's reader compare:
// the soundings found, each a station with its windows' centres and values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace soundings_table {

struct sounding {
    double station;
    std::vector<std::pair<float, float>> windows;  // centre, value
};
using soundings = std::vector<sounding>;

inline void sort_by_station(soundings& s) {
    std::stable_sort(s.begin(), s.end(), [](const sounding& a, const sounding& b) { return a.station < b.station; });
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
