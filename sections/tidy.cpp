// Bringing a loaded section into the shape the gridding and the exports
// expect: repeated columns and pixels dropped, the distance axis oriented to
// the plot direction, the window padded, the sensitivity cutoff applied and
// the vertical margins fitted.
#include <algorithm>
#include <cmath>

#include "common/log_file.h"
#include "common/real_util.h"
#include "sections/mod_data.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/store.h"

namespace sections {

// Packs columns and pixels towards the front of the same arrays. Columns and pixels are numbered
// from 1, and IJBEG and IJEND give a column's first and last pixel. The pixel runs have to follow
// each other in ascending order, because only then does the write position kept stay at or behind
// the read position k.
void drop_duplicate_plot_data(sections::store& S, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    int32_t n = 0;
    int32_t kept = 0;
    float fPrev = kMissing;
    for (int32_t j = 1; j <= mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j - 1);
        // Compares with the last column kept, within 100 float steps. After a column at distance
        // 100 the limit is about 0.00076, so one at 100.0005 is dropped and the earlier one stays.
        if (std::fabs(fPrev - mod_data.FHPM[c]) < 100.0f * real_util::spacing(fPrev)) continue;
        // A column without a pixel in use is empty (its bottom would be undefined).
        if (mod_data.IJBEG[c] > mod_data.IJEND[c] || mod_data.NYP[c] < 1) continue;
        // Set only after the empty-column test, so an empty column does not cause a filled one at
        // the same distance to be dropped.
        fPrev = mod_data.FHPM[c];
        ++n;
        const auto d = static_cast<std::size_t>(n - 1);
        if (n != j) {
            mod_data.FSPM[d] = mod_data.FSPM[c];
            mod_data.FHPM[d] = mod_data.FHPM[c];
            mod_data.FXPM[d] = mod_data.FXPM[c];
            mod_data.FYPM[d] = mod_data.FYPM[c];
            mod_data.IJBEG[d] = mod_data.IJBEG[c];
            mod_data.IJEND[d] = mod_data.IJEND[c];
            mod_data.NYP[d] = mod_data.NYP[c];
        }
        const int32_t first = kept + 1;
        float zPrev = kMissing;
        // The bounds come from the old IJBEG and NYP, already moved to slot d. They may be
        // rewritten only after this loop has ended.
        for (int32_t k = mod_data.IJBEG[d]; k <= mod_data.IJBEG[d] + mod_data.NYP[d] - 1; ++k) {
            const auto p = static_cast<std::size_t>(k - 1);
            // Written as a negated test so that a pixel whose elevation is not a number fails it
            // and is dropped as well.
            if (!(std::fabs(zPrev - mod_data.FZPM[p]) >= 100.0f * real_util::spacing(zPrev))) continue;
            zPrev = mod_data.FZPM[p];
            ++kept;
            if (kept != k) {
                const auto q = static_cast<std::size_t>(kept - 1);
                mod_data.FZPM[q] = mod_data.FZPM[p];
                mod_data.FRPM[q] = mod_data.FRPM[p];
                mod_data.FPPM[q] = mod_data.FPPM[p];
                mod_data.FRSM[q] = mod_data.FRSM[p];
                mod_data.FPSM[q] = mod_data.FPSM[p];
                mod_data.FCNTA[q] = mod_data.FCNTA[p];
            }
        }
        mod_data.IJBEG[d] = first;
        mod_data.IJEND[d] = kept;
        mod_data.NYP[d] = mod_data.IJEND[d] - mod_data.IJBEG[d] + 1;
    }
    // Only the counts shrink. The arrays keep their size, and what lies beyond NPXL and NPM is
    // left over from before.
    mod_data.NPXL = kept;
    mod_data.NPM = n;
}

// Rebuilds IJEND from NYP on each call before cutting, so a changed or switched-off cutoff starts
// again from the full column. NYP itself is not changed by the cut.
void trim_model_data(sections::store& S, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    for (int32_t j = 0; j < mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        mod_data.IJEND[c] = mod_data.IJBEG[c] + mod_data.NYP[c] - 1;
        if (!S.plt_limits.BSCUTOFF || mod_data.NYP[c] < 3) continue;
        // Resistivity sections are cut on the resistivity sensitivity, IP
        // sections on the IP sensitivity.
        const auto& sens = S.cnt_data.BCNTRES ? mod_data.FRSM : mod_data.FPSM;
        const float cutoff = S.cnt_data.BCNTRES ? S.plt_limits.FRSCUTOFF : S.plt_limits.FPSCUTOFF;
        // Climbs from the bottom to the first pixel that reaches the cutoff, but leaves at least
        // three pixels. With IJBEG 11 and IJEND 15, a column that is too low throughout ends at
        // 13. A low pixel above one that passes is kept, and a sensitivity that is not a number
        // counts as too low.
        int32_t k = mod_data.IJEND[c];
        while (k > mod_data.IJBEG[c] + 2 && !(sens[static_cast<std::size_t>(k - 1)] >= cutoff)) --k;
        mod_data.IJEND[c] = k;
    }
}

// Works in a fixed order: orient the axis, set the window, trim the columns, then take elevation
// and value ranges from what is left. The ranges would include cut pixels if trimming came later.
void check_plot_data(sections::store& S, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    status = 0;
    if (mod_data.NM >= 1) {
        const bool bReverse = plt_limits.FSTNLEFT > plt_limits.FSTNRIGHT;
        const float h1 = mod_data.FHM[0], hn = mod_data.FHM[static_cast<std::size_t>(mod_data.NM - 1)];
        // Flips the axis by changing signs, so no array has to be reversed. For a plot from
        // station 500 to 100 with distances 0 to 400, they become 0 to -400, which puts the left
        // edge at -400 and the right at 0. A second call finds the direction already right and
        // changes nothing.
        if ((bReverse && h1 < hn) || (!bReverse && h1 > hn)) {
            for (int32_t i = 0; i < mod_data.NM; ++i) mod_data.FHM[static_cast<std::size_t>(i)] = -mod_data.FHM[static_cast<std::size_t>(i)];
            for (int32_t i = 0; i < mod_data.NPM; ++i) mod_data.FHPM[static_cast<std::size_t>(i)] = -mod_data.FHPM[static_cast<std::size_t>(i)];
            for (int32_t i = 0; i < mod_data.NPSTN; ++i)
                mod_data.FXPSTN[static_cast<std::size_t>(i)] = -mod_data.FXPSTN[static_cast<std::size_t>(i)];
        }
        // Must follow the flip, since it reads FHM. The plot limits are full station numbers, so
        // ISTNOFFSET comes off before the lookup in FSM. Each side gains a quarter of FHINC: with
        // 20, -400 to 0 becomes -405 to 5.
        plt_limits.FHLEFT = pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FHM, plt_limits.FSTNLEFT - static_cast<float>(mod_data.ISTNOFFSET)) - 0.25f * plt_limits.FHINC;
        plt_limits.FHRIGHT = pn_intrp::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FHM, plt_limits.FSTNRIGHT - static_cast<float>(mod_data.ISTNOFFSET)) + 0.25f * plt_limits.FHINC;
    }
    int32_t ist = 0;
    trim_model_data(S, ist);
    plt_limits.FZMIN = S.cnt_data.FCNTMIN = 1.0e30f;
    plt_limits.FZMAX = S.cnt_data.FCNTMAX = -1.0e30f;
    for (int32_t j = 0; j < mod_data.NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        if (mod_data.IJEND[c] < mod_data.IJBEG[c]) continue;
        // Takes the lowest elevation from a column's last pixel and the highest from its first, so
        // it relies on pixels running downwards.
        plt_limits.FZMIN = std::min(plt_limits.FZMIN, mod_data.FZPM[static_cast<std::size_t>(mod_data.IJEND[c] - 1)]);
        plt_limits.FZMAX = std::max(plt_limits.FZMAX, mod_data.FZPM[static_cast<std::size_t>(mod_data.IJBEG[c] - 1)]);
        for (int32_t k = mod_data.IJBEG[c]; k <= mod_data.IJEND[c]; ++k) {
            const float v = mod_data.FCNTA[static_cast<std::size_t>(k - 1)];
            if (!contoured(v, S.cnt_data.BCNTRES)) continue;
            S.cnt_data.FCNTMIN = std::min(S.cnt_data.FCNTMIN, v);
            S.cnt_data.FCNTMAX = std::max(S.cnt_data.FCNTMAX, v);
        }
    }
    // Blanks only: nothing to draw.
    const bool bNoValue = S.cnt_data.FCNTMIN > S.cnt_data.FCNTMAX;
    // Resistivity limits go to log10, so 10 to 1000 becomes 1 to 3. Without any value the limits
    // still hold their starting marks, and the log of the negative one would not be a number.
    if (S.cnt_data.BCNTRES && !bNoValue) {
        S.cnt_data.FCNTMIN = std::log10(S.cnt_data.FCNTMIN);
        S.cnt_data.FCNTMAX = std::log10(S.cnt_data.FCNTMAX);
    }
    if (mod_data.NPXL <= 0 || mod_data.NPM <= 0 || mod_data.NM <= 0 || bNoValue) {
        log_file::sError[0] = "ERROR: No data are present within plot window";
        log_file::sError[1] = "Check plot's station and elevation limits.";
        log_file::logerr(2);
        status = 1;
    }
}

// Sizes are in centimetres, and fYScale must not be zero. For elevations 100 to 200 in metres at
// 1:1000, h is 10. With fYSize 14 the plot grows to 2 + 10 + 2.5 = 14.5, and the margins become
// 1.75 below and 2.75 above. The top margin always ends up 1 cm larger than the bottom one.
void update_ymargins(float fElvMin, float fElvMax, float fYScale, float fMetresPerUnit, float& fYSize,
                     float& fYPlot, float& fYMarginB, float& fYMarginT) {
    fYMarginB = 2.0f;
    fYMarginT = 2.5f;
    fYSize = std::min(999.0f, std::max(14.0f, fYSize));
    const float h = 100.0f * (fElvMax - fElvMin) * fMetresPerUnit / fYScale;
    fYPlot = std::max(fYSize, fYMarginB + h + fYMarginT);
    fYMarginB = (fYPlot - h) * 0.5f - 0.5f;
    fYMarginT = fYPlot - h - fYMarginB;
}

}  // namespace sections
