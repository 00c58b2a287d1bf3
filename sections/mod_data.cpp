#include "sections/mod_data.h"

#include <algorithm>

#include "sections/store.h"

namespace mod_data {

namespace {
// Grows every array of a kind to hold n, doubling so that a long line is
// read in linear time.
template <class... V>
void grow(std::size_t n, V&... v) {
    const std::size_t have = std::min({v.size()...});
    if (n <= have) return;
    const std::size_t to = std::max(n, 2 * have);
    (v.resize(to), ...);
}
}  // namespace

void room_for_columns(sections::store& S, std::size_t n) {
    auto& m = S.mod_data;
    grow(n, m.FSM, m.FXM, m.FYM, m.FZM, m.FHM, m.FSPM, m.FHPM, m.FXPM, m.FYPM, m.IJBEG, m.IJEND, m.NYP);
}
void room_for_pixels(sections::store& S, std::size_t n) {
    auto& m = S.mod_data;
    grow(n, m.FZPM, m.FRPM, m.FPPM, m.FRSM, m.FPSM, m.FCNTA);
}
void room_for_posts(sections::store& S, std::size_t n) {
    auto& m = S.mod_data;
    grow(n, m.FSPSTN, m.FXPSTN, m.FYPSTN, m.SSPSTN);
}

void clear_model(sections::store& S) {
    auto& m = S.mod_data;
    m.NM = m.NPM = m.NPXL = m.NPSTN = 0;
    m.ISTNOFFSET = m.IXOFFSET = m.IYOFFSET = 0;
    std::fill(m.IJBEG.begin(), m.IJBEG.end(), 0);
    std::fill(m.IJEND.begin(), m.IJEND.end(), 0);
    std::fill(m.NYP.begin(), m.NYP.end(), 0);
}

void reset(sections::store& S) { S.mod_data = {}; }

}  // namespace mod_data
