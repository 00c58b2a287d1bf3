#include "sections/mod_data.h"

#include <algorithm>

namespace mod_data {

namespace {
// The arrays' first sizes: a line of 4096 soundings of 128 pixels each
// needs no growing.
constexpr std::size_t kColumns = 4096, kPixels = 524288, kPosts = 4096;
}  // namespace

int32_t NM = 0, NPM = 0, NPXL = 0, NPSTN = 0;
int32_t ISTNOFFSET = 0, IXOFFSET = 0, IYOFFSET = 0;
int32_t ISTNDEC = 0;
bool BTOPOGRAPHY = false;

std::vector<float> FSM(kColumns), FXM(kColumns), FYM(kColumns), FZM(kColumns), FHM(kColumns);
std::vector<float> FSPM(kColumns), FHPM(kColumns), FXPM(kColumns), FYPM(kColumns);
std::vector<int32_t> IJBEG(kColumns), IJEND(kColumns), NYP(kColumns);
std::vector<float> FZPM(kPixels), FRPM(kPixels), FPPM(kPixels), FRSM(kPixels), FPSM(kPixels), FCNTA(kPixels);
std::vector<float> FSPSTN(kPosts), FXPSTN(kPosts), FYPSTN(kPosts);
std::vector<std::string> SSPSTN(kPosts);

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

void room_for_columns(std::size_t n) { grow(n, FSM, FXM, FYM, FZM, FHM, FSPM, FHPM, FXPM, FYPM, IJBEG, IJEND, NYP); }
void room_for_pixels(std::size_t n) { grow(n, FZPM, FRPM, FPPM, FRSM, FPSM, FCNTA); }
void room_for_posts(std::size_t n) { grow(n, FSPSTN, FXPSTN, FYPSTN, SSPSTN); }

void clear_model() {
    NM = NPM = NPXL = NPSTN = 0;
    ISTNOFFSET = IXOFFSET = IYOFFSET = 0;
    std::fill(IJBEG.begin(), IJBEG.end(), 0);
    std::fill(IJEND.begin(), IJEND.end(), 0);
    std::fill(NYP.begin(), NYP.end(), 0);
}

void reset() {
    clear_model();
    ISTNDEC = 0;
    BTOPOGRAPHY = false;
    for (auto* v : {&FSM, &FXM, &FYM, &FZM, &FHM, &FSPM, &FHPM, &FXPM, &FYPM, &FZPM, &FRPM, &FPPM,
                    &FRSM, &FPSM, &FCNTA, &FSPSTN, &FXPSTN, &FYPSTN})
        std::fill(v->begin(), v->end(), 0.0f);
    std::fill(SSPSTN.begin(), SSPSTN.end(), std::string());
}

}  // namespace mod_data
