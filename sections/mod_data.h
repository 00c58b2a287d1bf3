// The section data model of Pantero: the model columns read from one model
// file, the plot columns and pixels made of them, and the station posts that
// label the section. One instance for the run, overwritten by each file.
//
// Arrays are 1-based in the program's numbering: entry i lives at [i - 1].
// Counts say how many leading entries are valid; the rest are stale.
// Station numbers, eastings and northings are stored less the integer
// offsets ISTNOFFSET, IXOFFSET, IYOFFSET (multiples of 10000 taken from the
// first model column), so that 4-byte reals keep their fractions; whatever
// shows or exports them adds the offset back.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/missing_value.h"
#include "sections/store_fwd.h"

namespace mod_data {

inline constexpr float kMissing = missing_value::FMISSING;
// A real counts as set above this.
inline constexpr float kSetAbove = missing_value::FSET_ABOVE;
inline bool is_set(float v) { return v > kSetAbove; }
// Whether a value takes part in the section: set and a number, and above
// zero where its logarithm is drawn (bLog). Any other value is a blank.
inline bool contoured(float v, bool bLog) { return is_set(v) && std::isfinite(v) && (!bLog || v > 0.0f); }

// The arrays' first sizes: a line of 4096 soundings of 128 pixels each
// needs no growing.
inline constexpr std::size_t kColumns = 4096, kPixels = 524288, kPosts = 4096;

// A line is as long as memory allows: the readers make room for each
// column, pixel and post before they store it (room_for_*), and the arrays
// keep their size between files.
struct data {
    int32_t NM = 0;       // model columns read
    int32_t NPM = 0;      // plot columns (at most NM)
    int32_t NPXL = 0;     // pixels in use
    int32_t NPSTN = 0;    // station posts
    int32_t ISTNOFFSET = 0, IXOFFSET = 0, IYOFFSET = 0;
    int32_t ISTNDEC = 0;        // decimals of station labels, 0..3 (negative: derive)
    bool BTOPOGRAPHY = false;   // neighbouring surface elevations differ (set by the gridding)

    // Per model column, in file order.
    std::vector<float> FSM = std::vector<float>(kColumns), FXM = std::vector<float>(kColumns),
                       FYM = std::vector<float>(kColumns), FZM = std::vector<float>(kColumns),
                       FHM = std::vector<float>(kColumns);
    // Per plot column, along the line. IJBEG/IJEND are 1-based pixel indexes.
    std::vector<float> FSPM = std::vector<float>(kColumns), FHPM = std::vector<float>(kColumns),
                       FXPM = std::vector<float>(kColumns), FYPM = std::vector<float>(kColumns);
    std::vector<int32_t> IJBEG = std::vector<int32_t>(kColumns), IJEND = std::vector<int32_t>(kColumns),
                         NYP = std::vector<int32_t>(kColumns);
    // Per pixel, top down within a column.
    std::vector<float> FZPM = std::vector<float>(kPixels), FRPM = std::vector<float>(kPixels),
                       FPPM = std::vector<float>(kPixels), FRSM = std::vector<float>(kPixels),
                       FPSM = std::vector<float>(kPixels), FCNTA = std::vector<float>(kPixels);
    // Per station post.
    std::vector<float> FSPSTN = std::vector<float>(kPosts), FXPSTN = std::vector<float>(kPosts),
                       FYPSTN = std::vector<float>(kPosts);
    std::vector<std::string> SSPSTN = std::vector<std::string>(kPosts);  // 16 characters
};

// Room for n model and plot columns, n pixels, n station posts: the arrays
// of each kind grow together (std::bad_alloc when memory runs out).
void room_for_columns(sections::store& S, std::size_t n);
void room_for_pixels(sections::store& S, std::size_t n);
void room_for_posts(sections::store& S, std::size_t n);

// The model as at program start: no columns, pixels or posts, offsets 0.
void reset(sections::store& S);
// Clears the counts, the offsets and the per-column pixel runs (the first
// thing every reader does, so a failed read leaves no earlier model behind).
void clear_model(sections::store& S);

}  // namespace mod_data
