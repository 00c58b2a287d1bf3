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

namespace sections {

void drop_duplicate_plot_data(int32_t& status) {
    using namespace mod_data;
    status = 0;
    int32_t n = 0;
    int32_t kept = 0;
    float fPrev = kMissing;
    for (int32_t j = 1; j <= NPM; ++j) {
        const auto c = static_cast<std::size_t>(j - 1);
        if (std::fabs(fPrev - FHPM[c]) < 100.0f * real_util::spacing(fPrev)) continue;
        // A column without a pixel in use is empty (its bottom would be undefined).
        if (IJBEG[c] > IJEND[c] || NYP[c] < 1) continue;
        fPrev = FHPM[c];
        ++n;
        const auto d = static_cast<std::size_t>(n - 1);
        if (n != j) {
            FSPM[d] = FSPM[c];
            FHPM[d] = FHPM[c];
            FXPM[d] = FXPM[c];
            FYPM[d] = FYPM[c];
            IJBEG[d] = IJBEG[c];
            IJEND[d] = IJEND[c];
            NYP[d] = NYP[c];
        }
        const int32_t first = kept + 1;
        float zPrev = kMissing;
        for (int32_t k = IJBEG[d]; k <= IJBEG[d] + NYP[d] - 1; ++k) {
            const auto p = static_cast<std::size_t>(k - 1);
            if (!(std::fabs(zPrev - FZPM[p]) >= 100.0f * real_util::spacing(zPrev))) continue;
            zPrev = FZPM[p];
            ++kept;
            if (kept != k) {
                const auto q = static_cast<std::size_t>(kept - 1);
                FZPM[q] = FZPM[p];
                FRPM[q] = FRPM[p];
                FPPM[q] = FPPM[p];
                FRSM[q] = FRSM[p];
                FPSM[q] = FPSM[p];
                FCNTA[q] = FCNTA[p];
            }
        }
        IJBEG[d] = first;
        IJEND[d] = kept;
        NYP[d] = IJEND[d] - IJBEG[d] + 1;
    }
    NPXL = kept;
    NPM = n;
}

void trim_model_data(int32_t& status) {
    using namespace mod_data;
    status = 0;
    for (int32_t j = 0; j < NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        IJEND[c] = IJBEG[c] + NYP[c] - 1;
        if (!sections::S.plt_limits.BSCUTOFF || NYP[c] < 3) continue;
        // Resistivity sections are cut on the resistivity sensitivity, IP
        // sections on the IP sensitivity.
        const auto& sens = sections::S.cnt_data.BCNTRES ? FRSM : FPSM;
        const float cutoff = sections::S.cnt_data.BCNTRES ? sections::S.plt_limits.FRSCUTOFF : sections::S.plt_limits.FPSCUTOFF;
        int32_t k = IJEND[c];
        while (k > IJBEG[c] + 2 && !(sens[static_cast<std::size_t>(k - 1)] >= cutoff)) --k;
        IJEND[c] = k;
    }
}

void check_plot_data(int32_t& status) {
    using namespace mod_data;
    auto& plt_limits = sections::S.plt_limits;
    status = 0;
    if (NM >= 1) {
        const bool bReverse = plt_limits.FSTNLEFT > plt_limits.FSTNRIGHT;
        const float h1 = FHM[0], hn = FHM[static_cast<std::size_t>(NM - 1)];
        if ((bReverse && h1 < hn) || (!bReverse && h1 > hn)) {
            for (int32_t i = 0; i < NM; ++i) FHM[static_cast<std::size_t>(i)] = -FHM[static_cast<std::size_t>(i)];
            for (int32_t i = 0; i < NPM; ++i) FHPM[static_cast<std::size_t>(i)] = -FHPM[static_cast<std::size_t>(i)];
            for (int32_t i = 0; i < NPSTN; ++i)
                FXPSTN[static_cast<std::size_t>(i)] = -FXPSTN[static_cast<std::size_t>(i)];
        }
        plt_limits.FHLEFT = pn_intrp::p1intrp1(NM, FSM, FHM, plt_limits.FSTNLEFT - static_cast<float>(ISTNOFFSET)) - 0.25f * plt_limits.FHINC;
        plt_limits.FHRIGHT = pn_intrp::p1intrp1(NM, FSM, FHM, plt_limits.FSTNRIGHT - static_cast<float>(ISTNOFFSET)) + 0.25f * plt_limits.FHINC;
    }
    int32_t ist = 0;
    trim_model_data(ist);
    plt_limits.FZMIN = sections::S.cnt_data.FCNTMIN = 1.0e30f;
    plt_limits.FZMAX = sections::S.cnt_data.FCNTMAX = -1.0e30f;
    for (int32_t j = 0; j < NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        if (IJEND[c] < IJBEG[c]) continue;
        plt_limits.FZMIN = std::min(plt_limits.FZMIN, FZPM[static_cast<std::size_t>(IJEND[c] - 1)]);
        plt_limits.FZMAX = std::max(plt_limits.FZMAX, FZPM[static_cast<std::size_t>(IJBEG[c] - 1)]);
        for (int32_t k = IJBEG[c]; k <= IJEND[c]; ++k) {
            const float v = FCNTA[static_cast<std::size_t>(k - 1)];
            if (!contoured(v, sections::S.cnt_data.BCNTRES)) continue;
            sections::S.cnt_data.FCNTMIN = std::min(sections::S.cnt_data.FCNTMIN, v);
            sections::S.cnt_data.FCNTMAX = std::max(sections::S.cnt_data.FCNTMAX, v);
        }
    }
    // Blanks only: nothing to draw.
    const bool bNoValue = sections::S.cnt_data.FCNTMIN > sections::S.cnt_data.FCNTMAX;
    if (sections::S.cnt_data.BCNTRES && !bNoValue) {
        sections::S.cnt_data.FCNTMIN = std::log10(sections::S.cnt_data.FCNTMIN);
        sections::S.cnt_data.FCNTMAX = std::log10(sections::S.cnt_data.FCNTMAX);
    }
    if (NPXL <= 0 || NPM <= 0 || NM <= 0 || bNoValue) {
        log_file::sError[0] = "ERROR: No data are present within plot window";
        log_file::sError[1] = "Check plot's station and elevation limits.";
        log_file::logerr(2);
        status = 1;
    }
}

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
