/*
 * Puts the parts of the section settings back to their defaults, fills title-block entries, and
 * estimates text widths so that gloss lines fit beside the page edge. All state lives in the store
 * passed in. Width estimates run from single characters to the widest gloss line, then to its
 * placement.
 */
#include "sections/plt_data.h"

#include <algorithm>
#include <cctype>

#include "common/real_util.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "sections/mod_data.h"
#include "sections/store.h"

namespace sections {
}  // namespace sections

namespace plt_limits {
void reset(sections::store& S) { S.plt_limits = {}; }
}  // namespace plt_limits

namespace plt_text {

void set(std::string& entry, std::string_view text, std::size_t width) {
    entry = str_util::cut(text, width);
}

void fill_if_unset(std::string& entry, std::string_view text, std::size_t width) {
    // The marker counts wherever it stands in the entry; an empty entry counts as set and stays
    // blank.
    if (is_unset(entry)) set(entry, text, width);
}

float text_cells(std::string_view s) {
    constexpr std::string_view narrow = "ijlI.,:;'!|/", slim = "frt()[]-", wide = "mwMW@%", signs = "=+<>^~#";
    float n = 0.0f;
    for (const char c : s) {
        // std::isupper and std::isdigit need a non-negative value, which a plain char may not
        // hold.
        const auto u = static_cast<unsigned char>(c);
        const auto in = [c](std::string_view set) { return set.find(c) != std::string_view::npos; };
        // The order matters: I, M and W are caught by the sets before the capitals' test. "1:20"
        // gives 3 * 1.26 + 0.6 = 4.38, times 1.02.
        n += in(narrow) ? 0.6f : in(slim) ? 0.8f : in(wide) ? 1.8f : in(signs) ? 1.65f : std::isupper(u) ? 1.35f
             : std::isdigit(u) ? 1.26f : c == ' ' ? 0.63f : 1.2f;
    }
    return 1.02f * n;
}

float widest_gloss(const data& pt) {
    float widest = 0.0f;
    for (int32_t k = 0; k < std::min<int32_t>(pt.NTBGLOSS, static_cast<int32_t>(pt.STBGLOSS.size())); ++k) {
        const std::string& g = pt.STBGLOSS[static_cast<std::size_t>(k)];
        if (!is_unset(g)) widest = std::max(widest, text_cells(str_util::trim_right(g)));
    }
    return widest;
}

// With from 6, leftmost 12 and clear 1, a need of 8 starts at 9 in full size; a need of 22 starts
// at 12 at size 0.5.
gloss_fit fit_gloss(const data& pt, float cell, float from, float leftmost, float clear) {
    const float need = widest_gloss(pt) * cell;
    if (from - need >= clear) return {from, 1.0f};
    if (leftmost - need >= clear) return {clear + need, 1.0f};
    return {leftmost, need > 0.0f ? (leftmost - clear) / need : 1.0f};
}

void set_scale_text(sections::store& S) {
    // A scale that yields no integer is shown as "1:*".
    const auto n = real_util::nint_i8(S.plt_limits.FXSCALE);
    set(S.plt_text.STBTEXT[3], "1:" + (n ? str_util::str_write_i8(*n) : std::string("*")), LTBTEXT);
}

void reset(sections::store& S) { S.plt_text = {}; }

}  // namespace plt_text

namespace cnt_data {
void reset(sections::store& S) { S.cnt_data = {}; }
}  // namespace cnt_data

namespace gs_cfg {
void reset(sections::store& S) { S.gs_cfg = {}; }
}  // namespace gs_cfg

namespace surfer_cfg {
void reset(sections::store& S) { S.surfer_cfg = {}; }
}  // namespace surfer_cfg

namespace run_options {
void reset(sections::store& S) { S.run_options = {}; }
}  // namespace run_options

namespace sections {
// Also clears the run options, so SMODFILE, BINTERACTIVE and EXPORTSET must be set again
// afterwards if still wanted.
void reset_data_model(sections::store& S) {
    mod_data::reset(S);
    S.plt_limits = {};
    S.plt_text = {};
    S.cnt_data = {};
    S.gs_cfg = {};
    S.surfer_cfg = {};
    S.run_options = {};
    S.grd_data = {};
}
}  // namespace sections
