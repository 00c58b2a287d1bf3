// list_util: short lists of distinct values in caller-owned arrays with a
// caller-owned count n.
//
// - append: any order; a value not yet listed goes at the end.
// - insert, search, bracket, numeric nearest: ascending lists.
// - The array's size is the list's capacity; a full list takes nothing more
//   (status 2) and the caller reports it.
// - Positions are 1-based, 0 means none.
// - Equality: exact for integers; for reals |entry - value| < 100 * spacing
//   of the value given (real_util::spacing); for texts exact in append,
//   otherwise a text distance of 0 (equal, or equal ignoring case and
//   trailing blanks, or either text blank: str_util::istr_fuzzy_match).
// - Text order: bytes by unsigned code, the shorter text blank-filled
//   (str_util::compare_padded). Texts are stored without trailing blanks,
//   cut to the list's width w when one is given.
// - insert, search and the numeric nearest each remember the bracket of
//   their previous call as the start of the next one (a starting guess only:
//   results never depend on it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace list_util {

// Position of the value, appended when not listed. istat 0 listed already,
// 1 added (n grew by one), 2 the list is full (nothing stored, position 0).
void list_append_i4(int32_t ivalue, int32_t& n, std::span<int32_t> iList, int32_t& ipos,
                    int32_t& istat);
void list_append_r4(float fvalue, int32_t& n, std::span<float> fList, int32_t& ipos,
                    int32_t& istat);
void list_append_r8(double dvalue, int32_t& n, std::span<double> dList, int32_t& ipos,
                    int32_t& istat);
void list_append_sn(std::string_view svalue, int32_t& n, std::span<std::string> sList,
                    int32_t& ipos, int32_t& istat, std::size_t w = static_cast<std::size_t>(-1));

// Adds the value at its place unless an equal entry is there.
// istat 0 an equal entry exists, 1 added, 2 the list is full (nothing stored).
void list_insert_i4(int32_t ivalue, int32_t& n, std::span<int32_t> iList, int32_t& istat);
void list_insert_r4(float fvalue, int32_t& n, std::span<float> fList, int32_t& istat);
void list_insert_r8(double dvalue, int32_t& n, std::span<double> dList, int32_t& istat);
void list_insert_sn(std::string_view svalue, int32_t& n, std::span<std::string> sList,
                    int32_t& istat, std::size_t w = static_cast<std::size_t>(-1));

// Position of an equal entry, or 0.
void list_search_i4(int32_t ivalue, int32_t n, std::span<const int32_t> iList, int32_t& ipos);
void list_search_r4(float fvalue, int32_t n, std::span<const float> fList, int32_t& ipos);
void list_search_r8(double dvalue, int32_t n, std::span<const double> dList, int32_t& ipos);
void list_search_sn(std::string_view svalue, int32_t n, std::span<const std::string> sList,
                    int32_t& ipos);

// Position of the nearest entry and the signed distance to it (value - entry
// for the lower neighbour or the last entry, entry - value for the upper
// neighbour, value - first entry below the list); ties go to the lower one.
// Empty list: position 0, distance 2147483646 (integers, texts) or 1.0E32.
// The text member scans a list of any order by fuzzy distance.
void list_nearest_i4(int32_t ivalue, int32_t n, std::span<const int32_t> iList, int32_t& ipos,
                     int32_t& iDist);
void list_nearest_r4(float fvalue, int32_t n, std::span<const float> fList, int32_t& ipos,
                     float& fDist);
void list_nearest_r8(double dvalue, int32_t n, std::span<const double> dList, int32_t& ipos,
                     double& dDist);
void list_nearest_sn(std::string_view svalue, int32_t n, std::span<const std::string> sList,
                     int32_t& ipos, int32_t& iDist);

// Lower position j (in: where the search starts; out: v(j) <= value <= v(j+1),
// 0 below the list, n above it) and the distances to both neighbours; below
// the list both are negative, above it the upper one is max(2 * lower, 1).
void list_bracket_i4(int32_t ivalue, int32_t n, std::span<const int32_t> iList, int32_t& j,
                     int32_t& iDV1, int32_t& iDV2);
void list_bracket_r4(float fvalue, int32_t n, std::span<const float> fList, int32_t& j,
                     float& fDV1, float& fDV2);
void list_bracket_r8(double dvalue, int32_t n, std::span<const double> dList, int32_t& j,
                     double& dDV1, double& dDV2);
void list_bracket_sn(std::string_view svalue, int32_t n, std::span<const std::string> sList,
                     int32_t& j, int32_t& iDV1, int32_t& iDV2);

// Forgets the remembered brackets (tests; a run starts with none).
void reset();

}  // namespace list_util
