// sort_util: sorting, reordering, multi-key sorts and searches, order checks,
// duplicate removal and k-th selection on one-dimensional arrays.
//
// Conventions of the whole module:
// - n is the count of elements taking part, elements 1..n of the arrays
//   (element i at [i - 1]). A span shorter than n limits n to its size: no
//   routine reads or writes outside the spans it is given.
// - JSort holds 1-based positions: JSort(1) = JSort[0] is the position of the
//   smallest element.
// - Reals compare as plain floating-point values; every test with a NaN is
//   false, so where a NaN ends up follows from the steps.
// - Texts (_cn) compare byte by byte by unsigned code, the shorter one
//   filled with blanks (str_util::compare_padded); no case folding, so
//   upper-case letters sort before lower-case ones.
// - Real tolerances are multiples of real_util::spacing.
#pragma once

#include <algorithm>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sort_util {

namespace detail {
// n limited to the size of the smallest container given; n < 1 stays.
template <class... C>
int32_t limit(int32_t n, const C&... c) {
    const std::size_t smallest = std::min({c.size()...});
    return n > 0 && static_cast<std::size_t>(n) > smallest ? static_cast<int32_t>(smallest) : n;
}
}  // namespace detail

// ---------------------------------------------------------------- index and in-place sorts

// Stable insertion index sorts: equal elements keep their input order.
void insertsort_i4(int32_t n, std::span<const int32_t> ixa, std::span<int32_t> JSort);
void insertsort_r4(int32_t n, std::span<const float> fxa, std::span<int32_t> JSort);
void insertsort_r8(int32_t n, std::span<const double> dxa, std::span<int32_t> JSort);
void insertsort_cn(int32_t n, std::span<const std::string> sxa, std::span<int32_t> JSort);
// Another name of insertsort_r4, same arguments.
inline void sort2_r4(int32_t n, std::span<const float> fxa, std::span<int32_t> JSort) {
    insertsort_r4(n, fxa, JSort);
}

// Heap index sorts, not stable: (5,5,5) gives (2,3,1), (2,1,2,1) gives (2,4,3,1).
void heapsort_i4(int32_t n, std::span<const int32_t> ixa, std::span<int32_t> JSort);
void heapsort_r4(int32_t n, std::span<const float> fxa, std::span<int32_t> JSort);
void heapsort_r8(int32_t n, std::span<const double> dxa, std::span<int32_t> JSort);
void heapsort_cn(int32_t n, std::span<const std::string> sxa, std::span<int32_t> JSort);

// Heap sorts of the values themselves.
void sort_inplace_i4(int32_t n, std::span<int32_t> ixa);
void sort_inplace_r4(int32_t n, std::span<float> fxa);
void sort_inplace_r8(int32_t n, std::span<double> dxa);
void sort_inplace_cn(int32_t n, std::span<std::string> sxa);

// ---------------------------------------------------------------- reordering and swapping

// Element i becomes the former element JSort(i). A JSort entry outside 1..n
// (for reorder_cn: a JSort that is no permutation of 1..n) leaves the array
// unchanged.
void reorder_i4(int32_t n, std::span<const int32_t> JSort, std::span<int32_t> I4Array);
void reorder_l4(int32_t n, std::span<const int32_t> JSort, std::span<bool> L4Array);
void reorder_l4(int32_t n, std::span<const int32_t> JSort, std::vector<bool>& L4Array);
void reorder_r4(int32_t n, std::span<const int32_t> JSort, std::span<float> R4Array);
void reorder_r8(int32_t n, std::span<const int32_t> JSort, std::span<double> R8Array);
void reorder_z4(int32_t n, std::span<const int32_t> JSort, std::span<std::complex<float>> zxa);
void reorder_cn(int32_t n, std::span<const int32_t> JSort, std::span<std::string> sxa);

void swap_i4(int32_t& a, int32_t& b);
void swap_l4(bool& a, bool& b);
void swap_r4(float& a, float& b);
void swap_r8(double& a, double& b);
void swap_z4(std::complex<float>& a, std::complex<float>& b);
// Fixed-width texts: each keeps its own length, the other's text cut or
// blank-filled to it ("ABCDE" and "XY" become "XY   " and "AB").
void swap_cn(std::string& a, std::string& b);

// ---------------------------------------------------------------- multi-key sorts and searches
//
// Key tables hold nkey keys per record, record after record: key k of record
// r at [(r - 1) * ldkey + (k - 1)], ldkey the table's leading extent (0 means
// nkey). Records compare key after key; real keys a (first operand) and b are
// equal when |a - b| < 10 * spacing(a).

void sort_mkey_i4(int32_t nkey, int32_t n, std::span<const int32_t> iSortKey,
                  std::span<int32_t> JSort, int32_t ldkey = 0);
void sort_mkey_r4(int32_t nkey, int32_t n, std::span<const float> fSortKey,
                  std::span<int32_t> JSort, int32_t ldkey = 0);
void sort_mkey_r8(int32_t nkey, int32_t n, std::span<const double> dSortKey,
                  std::span<int32_t> JSort, int32_t ldkey = 0);

// iOrder -1 when record 1 comes first, 0 when all nkey keys are equal, else +1.
void sortkey_orderi4(int32_t nkey, std::span<const int32_t> iSortKey1,
                     std::span<const int32_t> iSortKey2, int32_t& iOrder);
void sortkey_orderr4(int32_t nkey, std::span<const float> fSortKey1,
                     std::span<const float> fSortKey2, int32_t& iOrder);
void sortkey_orderr8(int32_t nkey, std::span<const double> dSortKey1,
                     std::span<const double> dSortKey2, int32_t& iOrder);

// Finds the key record in a table sorted in record order, hunting from jlo:
// iOrder 0 with the record jlo equal to the key, else the key lies between
// records jlo and jlo + 1 (0 before the first, n after the last).
void hunt_bracket_mkeyr4(int32_t nkey, int32_t n, std::span<const float> fSortKey,
                         std::span<const float> fkey, int32_t& jlo, int32_t& iOrder,
                         int32_t ldkey = 0);
void hunt_bracket_mkeyr8(int32_t nkey, int32_t n, std::span<const double> dSortKey,
                         std::span<const double> dkey, int32_t& jlo, int32_t& iOrder,
                         int32_t ldkey = 0);

// ---------------------------------------------------------------- order checks, duplicates, selection

// 0 for a strictly ascending list; i for the first descent at position i;
// else -i for the last position where an element equals its predecessor
// (reals: within 10 * spacing of the later element).
void check_order_i4(int32_t n, std::span<const int32_t> ixa, int32_t& iOrder);
void check_order_r4(int32_t n, std::span<const float> fxa, int32_t& iOrder);
void check_order_r8(int32_t n, std::span<const double> dxa, int32_t& iOrder);
void check_order_cn(int32_t n, std::span<const std::string> sxa, int32_t& iOrder);

// Sorts elements 1..n and keeps one of each run of equal values (reals:
// within 10 * spacing of the value last kept); n becomes the new count.
// n < 1 changes nothing.
void drop_duplicates_i4(int32_t& n, std::span<int32_t> ixa);
void drop_duplicates_r4(int32_t& n, std::span<float> fxa);
void drop_duplicates_r8(int32_t& n, std::span<double> dxa);
void drop_duplicates_cn(int32_t& n, std::span<std::string> sxa);

// Rearranges the work array until element k is the k-th smallest, the
// elements before it not greater and those after it not smaller.
// ierr 1 (array untouched) when n < 1, k < 1 or k > n.
void selectk_r4(int32_t k, int32_t n, std::span<float> fWrk, int32_t& ierr);
void selectk_r8(int32_t k, int32_t n, std::span<double> dWrk, int32_t& ierr);
void selectk_i4(int32_t k, int32_t n, std::span<int32_t> iWrk, int32_t& ierr);

// Bracket of x in a table, hunting from the guess jlo with doubling steps
// and then bisecting: xa(jlo) <= x < xa(jlo + 1) in an ascending table,
// xa(jlo) > x >= xa(jlo + 1) in a descending one (the table ascends when its
// last entry is greater than its first); 0 before the first entry, nx at or
// past the last. nx < 2 gives nx. A guess outside 1..nx starts a plain
// bisection.
void hunt_bracket_r4(int32_t nx, std::span<const float> fXA, float fXX, int32_t& jlo);
void hunt_bracket_r8(int32_t nx, std::span<const double> dXP, double dXX, int32_t& jlo);
// The same over fXA(JSort(j)), always ascending; jlo is a position in JSort.
void hunt_bracket_jsortr4(int32_t nx, std::span<const float> fXA, std::span<const int32_t> JSort, float fXX,
                          int32_t& jlo);
// The multi-key hunt on integer tuples (see hunt_bracket_mkeyr4).
void hunt_bracket_mkeyi4(int32_t nkey, int32_t n, std::span<const int32_t> iTupleList,
                         std::span<const int32_t> iTupleValue, int32_t& jlo, int32_t& iOrder, int32_t ldkey = 0);

// ---------------------------------------------------------------------------
// Multi-key real index sorts and bisection searches (sort_util_multikey_r.cpp).
// Same conventions as above: a span shorter than n limits n.

// Permutation jsort(1..n) of the records rra(1..nkey, j) (by columns) in
// ascending order, keys compared in turn; keys within ten spacings of the
// first operand's key count as equal. r4sort_mkey is an insertion sort that
// keeps equal records in input order; r4sort1_mkey a heap sort that does not.
// n <= 0 leaves jsort unwritten.
void r4sort_mkey(int32_t nkey, int32_t n, std::span<const float> rra, std::span<int32_t> jsort);
void r4sort1_mkey(int32_t nkey, int32_t n, std::span<const float> rra, std::span<int32_t> jsort);

// Bisection of an ascending list: found is the position of an element equal
// to the value (0 when absent), upper the upper end of the final bracket (for
// an absent value the first element greater than it, n + 1 past the end).
// search_sn compares texts padded with blanks, byte by byte.
void search_i4(int32_t n, std::span<const int32_t> i4array, int32_t value, int32_t& found, int32_t& upper);
void search_sn(int32_t n, std::span<const std::string> snarray, std::string_view value, int32_t& found,
               int32_t& upper);

}  // namespace sort_util
