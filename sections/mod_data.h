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


namespace mod_data {

inline constexpr float kMissing = -1.0e32f;
// A real counts as set above this.
inline constexpr float kSetAbove = -9.9e31f;
inline bool is_set(float v) { return v > kSetAbove; }
// Whether a value takes part in the section: set and a number, and above
// zero where its logarithm is drawn (bLog). Any other value is a blank.
inline bool contoured(float v, bool bLog) { return is_set(v) && std::isfinite(v) && (!bLog || v > 0.0f); }

// A line is as long as memory allows: the readers make room for each
// column, pixel and post before they store it (room_for_*), and the arrays
// keep their size between files.
extern int32_t NM;          // model columns read
extern int32_t NPM;         // plot columns (at most NM)
extern int32_t NPXL;        // pixels in use
extern int32_t NPSTN;       // station posts
extern int32_t ISTNOFFSET, IXOFFSET, IYOFFSET;
extern int32_t ISTNDEC;     // decimals of station labels, 0..3 (negative: derive)
extern bool BTOPOGRAPHY;    // neighbouring surface elevations differ (set by the gridding)

// Per model column, in file order.
extern std::vector<float> FSM, FXM, FYM, FZM, FHM;
// Per plot column, along the line. IJBEG/IJEND are 1-based pixel indexes.
extern std::vector<float> FSPM, FHPM, FXPM, FYPM;
extern std::vector<int32_t> IJBEG, IJEND, NYP;
// Per pixel, top down within a column.
extern std::vector<float> FZPM, FRPM, FPPM, FRSM, FPSM, FCNTA;
// Per station post.
extern std::vector<float> FSPSTN, FXPSTN, FYPSTN;
extern std::vector<std::string> SSPSTN;  // 16 characters

// Room for n model and plot columns, n pixels, n station posts: the arrays
// of each kind grow together (std::bad_alloc when memory runs out).
void room_for_columns(std::size_t n);
void room_for_pixels(std::size_t n);
void room_for_posts(std::size_t n);

// The model as at program start: no columns, pixels or posts, offsets 0.
void reset();
// Clears the counts, the offsets and the per-column pixel runs (the first
// thing every reader does, so a failed read leaves no earlier model behind).
void clear_model();

}  // namespace mod_data
