/*
 * Builds a regular grid over the model section from the model's profile columns, together with its
 * gradient and statistics. grd_grid_data drives the rest: it sizes the grid from the plot limits,
 * brings each profile onto the grid rows, blends across the columns, then calls grd_refxyz0,
 * grd_mask, grd_gradient and grd_statistics in that order. Inputs and results live in the store,
 * while the last two work on spans passed to them. Grid rows and columns are counted from 1, and
 * row 1 lies at FELVMIN.
 */
#include "sections/grd_data.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/common_tables.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "numerics/survey_geometry.h"
#include "sections/blanking.h"
#include "sections/mod_data.h"
#include "sections/pn_intrp.h"
#include "sections/store.h"

namespace grd_data {

// The grid arrays go too, so the next grd_allocate has to size them again.
void reset(sections::store& S) { S.grd_data = {}; }

namespace {

// Rounds half away from zero; values beyond the integer range are held at its ends.
int32_t nint(double v) {
    // The four helpers share this guard: NaN gives 0, and the clamp stays inside int32_t because
    // casting a double beyond its range is undefined. Stopping at 2.0e9 also leaves room for the 1
    // added to some of the results.
    if (!(v == v)) return 0;
    const double r = std::round(v);
    return static_cast<int32_t>(std::clamp(r, -2.0e9, 2.0e9));
}
int32_t ceil_int(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::ceil(v), -2.0e9, 2.0e9));
}
int32_t floor_int(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::floor(v), -2.0e9, 2.0e9));
}
int32_t trunc_int(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2.0e9, 2.0e9));
}

// A long line or a tall window meets the grid's caps: the log says what
// they did to the cells (the rows are spaced like the columns, so a capped
// column count coarsens both).
void log_caps(sections::store& S, int64_t asked_columns, int32_t asked_rows) {
    // Needs DXG and DYG already set, since it prints the cells obtained beside those the uncapped
    // counts would have given.
    auto& grd_data = S.grd_data;
    if (asked_columns <= MXGRIDCOL && asked_rows <= MXGRIDROW) return;
    const std::string unit(common_tables::SLENGTHUNIT[S.plt_limits.ILENGTHUNIT == 2 ? 1 : 0]);
    auto len = [&](float v) { return std::string(str_util::trim(str_util::str_write_r4(v, "(F14.2)"))) + " " + unit; };
    const float width = S.plt_limits.FHRIGHT - S.plt_limits.FHLEFT, height = S.plt_limits.FELVMAX - S.plt_limits.FELVMIN;
    if (asked_columns > MXGRIDCOL)
        log_file::logtext("Section grid capped at " + std::to_string(MXGRIDCOL) + " columns, not " +
                          std::to_string(asked_columns) + " (" + std::to_string(S.grd_data.IGRIDSPLIT) + " a sounding): cells " +
                          len(grd_data.DXG) + " wide, not " + len(width / static_cast<float>(asked_columns - 1)) + ", and " +
                          len(grd_data.DYG) + " high.");
    if (asked_rows > MXGRIDROW)
        log_file::logtext("Section grid capped at " + std::to_string(MXGRIDROW) + " rows, not " +
                          std::to_string(asked_rows) + ": cells " + len(grd_data.DYG) + " high, not " +
                          len(height / static_cast<float>(asked_rows - 1)) + ".");
}

}  // namespace

// The column weights of the blend of the parabolas through (x1, x2, x3) and
// (x2, x3, x4) at x.
std::array<float, 4> blend_weights(float x, float x1, float x2, float x3, float x4) {
    // w falls from 1 at x2 to 0 at x3, so the curve meets both profiles exactly. Neighbouring
    // positions must differ, or a divisor is zero. For positions 0, 1, 2, 3 and x = 1.5, w is 0.5
    // and the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which sum to 1.
    const float w = (x - x3) / (x2 - x3);
    const float A1 = (x - x2) * (x - x3) / ((x1 - x2) * (x1 - x3));
    const float A2 = (x - x1) * (x - x3) / ((x2 - x1) * (x2 - x3));
    const float A3 = (x - x1) * (x - x2) / ((x3 - x2) * (x3 - x1));
    const float B2 = (x - x3) * (x - x4) / ((x2 - x3) * (x2 - x4));
    const float B3 = (x - x2) * (x - x4) / ((x3 - x2) * (x3 - x4));
    const float B4 = (x - x2) * (x - x3) / ((x4 - x3) * (x4 - x2));
    return {w * A1, w * A2 + (1.0f - w) * B2, w * A3 + (1.0f - w) * B3, (1.0f - w) * B4};
}

void grd_allocate(sections::store& S, int32_t& status) {
    auto& grd_data = S.grd_data;
    status = 0;
    const auto n = static_cast<std::size_t>(grd_data.NXG) * static_cast<std::size_t>(grd_data.NYG);
    // Arrays of the right size keep their old values; grd_grid_data then writes over them.
    if (grd_data.FZG.size() == n && grd_data.FDZG.size() == n) return;
    try {
        // The old arrays are let go before the new ones are asked for, so that both sets need not
        // fit in memory together.
        grd_data.FZG.clear();
        grd_data.FDZG.clear();
        grd_data.FZG.shrink_to_fit();
        grd_data.FDZG.shrink_to_fit();
        grd_data.FZG.resize(n);
        grd_data.FDZG.resize(n);
    } catch (const std::bad_alloc&) {
        // If only the second array fails, the first is dropped as well, which leaves both empty
        // rather than of unequal size.
        grd_data.FZG.clear();
        grd_data.FDZG.clear();
        log_file::sError[0] = "Grd_Allocate.ERROR = 1";
        log_file::sError[1] = "while allocating model-section grid arrays.";
        log_file::logerr(2);
        status = 1;
    }
}

// Walks the profiles with a window of four, positions XC1 to XC4 and row values ZC1 to ZC4, and at
// each step fills the columns up to about XC3. Copies of the outermost profiles pad both ends.
// Fewer than two profiles give a grid of 0 by 0 with status 0.
void grd_grid_data(sections::store& S, int32_t& status) {
    auto& grd_data = S.grd_data;
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    namespace pn = sections::pn_intrp;
    status = 0;
    const int32_t NCOL = mod_data.NPM;
    if (NCOL < 2) {
        grd_data.NXG = grd_data.NYG = 0;
        return;
    }
    const bool bLog = S.cnt_data.BCNTRES;
    const bool bLinear = S.cnt_data.IMODTYPE == 1;
    // The product is taken in 64 bits so that it cannot overflow before the cap is applied. The
    // minimum of 2 columns keeps NXG - 1 from being zero in the spacing.
    const int64_t asked = static_cast<int64_t>(S.grd_data.IGRIDSPLIT) * mod_data.NM;
    grd_data.NXG = static_cast<int32_t>(std::max<int64_t>(2, std::min<int64_t>(MXGRIDCOL, asked)));
    grd_data.DXG = (plt_limits.FHRIGHT - plt_limits.FHLEFT) / static_cast<float>(grd_data.NXG - 1);
    grd_data.XG0 = plt_limits.FHLEFT;
    // Rows are asked for at the column spacing: a height of 100 with DXG 5 asks for 20 rows, and
    // DYG becomes 100 / 19, about 5.26, so that the first and last rows fall on the limits.
    const int32_t rows = nint(static_cast<double>((plt_limits.FELVMAX - plt_limits.FELVMIN) / grd_data.DXG));
    grd_data.NYG = std::max(2, std::min(MXGRIDROW, rows));
    grd_data.DYG = (plt_limits.FELVMAX - plt_limits.FELVMIN) / static_cast<float>(grd_data.NYG - 1);
    grd_data.YG0 = plt_limits.FELVMIN;
    log_caps(S, asked, rows);
    grd_allocate(S, status);
    if (status != 0) return;

    const auto ny = static_cast<std::size_t>(grd_data.NYG);
    std::vector<float> ZC1(ny), ZC2(ny), ZC3(ny), ZC4(ny), FYTMP, FZTMP;
    float XC1 = 0.0f, XC2 = 0.0f, XC3 = 0.0f, XC4 = 0.0f;
    const float interval = plt_limits.FHINC;

    // Fills grid columns next..last with the blend of the four profiles.
    auto blend_columns = [&](int32_t next, int32_t last) {
        float x = grd_data.XG0 + static_cast<float>(next - 1) * grd_data.DXG;
        for (int32_t i = next; i <= last; ++i, x += grd_data.DXG) {
            const auto c = blend_weights(x, XC1, XC2, XC3, XC4);
            for (int32_t j = 1; j <= grd_data.NYG; ++j) {
                const auto r = static_cast<std::size_t>(j - 1);
                float v = kBlank;
                // One blank among the four blanks the node, as a weighted sum that took in the
                // blank marker would be meaningless.
                if (!is_blank(ZC1[r]) && !is_blank(ZC2[r]) && !is_blank(ZC3[r]) && !is_blank(ZC4[r])) {
                    v = c[0] * ZC1[r] + c[1] * ZC2[r] + c[2] * ZC3[r] + c[3] * ZC4[r];
                    // Negative weights can carry the blend beyond the values it joins. Logarithms
                    // are therefore held within 30 decades either way, which a float can still
                    // represent when raised back, and plain values are kept positive.
                    v = bLog ? std::clamp(v, -30.0f, 30.0f) : std::max(v, 0.001f);
                }
                grd_data.FZG[at(grd_data, i, j)] = v;
            }
        }
    };
    auto copy_columns = [&](int32_t next, int32_t last) {
        for (int32_t i = next; i <= last; ++i)
            for (int32_t j = 1; j <= grd_data.NYG; ++j) grd_data.FZG[at(grd_data, i, j)] = ZC4[static_cast<std::size_t>(j - 1)];
    };

    // Profiles stored from right to left are visited last to first, so that XC4 rises and the
    // columns are filled in one pass from the left.
    const bool bReverse = mod_data.FHPM[static_cast<std::size_t>(NCOL - 1)] <= mod_data.FHPM[0];
    int32_t NEXT = 1;
    for (int32_t n = 1; n <= NCOL; ++n) {
        const int32_t k = bReverse ? NCOL + 1 - n : n;
        const auto kc = static_cast<std::size_t>(k - 1);
        XC4 = mod_data.FHPM[kc];
        // Pixels bottom first, so that the elevations ascend; a value with
        // no logarithm is left out of the column.
        FYTMP.clear();
        FZTMP.clear();
        // Pixel numbers start at 1; the p >= 1 test keeps pc from wrapping round if IJBEG is
        // lower.
        for (int32_t p = mod_data.IJEND[kc]; p >= mod_data.IJBEG[kc] && p >= 1; --p) {
            const auto pc = static_cast<std::size_t>(p - 1);
            float v = mod_data.FCNTA[pc];
            if (!is_set(v)) continue;
            if (bLog) {
                if (!(v > 0.0f)) continue;
                v = std::log10(v);
            }
            FYTMP.push_back(mod_data.FZPM[pc]);
            FZTMP.push_back(v);
        }
        const auto np = static_cast<int32_t>(FYTMP.size());
        float y = grd_data.YG0;
        for (std::size_t j = 0; j < ny; ++j, y += grd_data.DYG) {
            // A profile without a usable pixel stays blank at every row, and so blanks the columns
            // blended from it.
            float v = kBlank;
            if (np > 0) {
                v = bLinear ? pn::p1intrp0(S, np, FYTMP, FZTMP, y) : pn::p2intrp0(S, np, FYTMP, FZTMP, y);
                if (bLog) v = std::clamp(v, -30.0f, 30.0f);
            }
            ZC4[j] = v;
        }
        // The first profile also stands in at three positions to its left, FHINC apart, because
        // the weights need four distinct positions. With the profile at 100 and FHINC 10 these are
        // 90, 80 and 70, and the columns short of 90 are plain copies.
        if (n == 1) {
            XC3 = XC4 - interval;
            XC2 = XC3 - interval;
            XC1 = XC2 - interval;
            ZC1 = ZC4;
            ZC2 = ZC4;
            ZC3 = ZC4;
        }
        const int32_t LAST = std::min(grd_data.NXG, trunc_int(static_cast<double>((XC3 - grd_data.XG0) / grd_data.DXG)));
        if (n == 1) copy_columns(NEXT, LAST);
        else blend_columns(NEXT, LAST);
        // While the window still ends left of the grid, LAST is below 1 and NEXT stays at column 1
        // rather than an index outside the array.
        NEXT = LAST < 1 ? 1 : LAST + 1;
        XC1 = XC2, XC2 = XC3, XC3 = XC4;
        // The two swaps move the window along without copying. ZC3 takes a copy because ZC4 must
        // still hold the last profile after the loop.
        ZC1.swap(ZC2);
        ZC2.swap(ZC3);
        ZC3 = ZC4;
    }
    // The last profile, still in ZC4, stands in one interval beyond itself. This window fills the
    // columns up to there, and any columns left on the right are plain copies.
    XC4 = XC3 + interval;
    const int32_t LAST = std::min(grd_data.NXG, trunc_int(static_cast<double>((XC4 - grd_data.XG0) / grd_data.DXG)));
    blend_columns(NEXT, LAST);
    NEXT = LAST < 1 ? 1 : LAST + 1;
    copy_columns(NEXT, grd_data.NXG);

    // The mask must come before the gradient and the statistics, so that nodes outside the section
    // count in neither. Each call sets status afresh, so the caller receives the one from
    // grd_statistics: 1 when no node is left.
    grd_refxyz0(S, status);
    grd_mask(S, status);
    grd_gradient(grd_data.DXG, grd_data.DYG, grd_data.NXG, grd_data.NYG, grd_data.FZG, grd_data.FDZG, status);
    grd_statistics(grd_data.NXG, grd_data.NYG, grd_data.FZG, grd_data.FZGMIN, grd_data.FZGMAX, grd_data.FZGMEAN, grd_data.FZGRMS, grd_data.FZGMAD, status);
}

void grd_refxyz0(sections::store& S, int32_t& status) {
    auto& grd_data = S.grd_data;
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    namespace pn = sections::pn_intrp;
    status = 0;
    const int32_t n = mod_data.NM;
    if (n < 1) return;
    // The reference point is the left end of the top row: x and y are taken at XG0, and z is the
    // elevation of row NYG.
    grd_data.REFXYZ[0] = pn::p1intrp1(S, n, mod_data.FHM, mod_data.FXM, grd_data.XG0);
    grd_data.REFXYZ[1] = pn::p1intrp1(S, n, mod_data.FHM, mod_data.FYM, grd_data.XG0);
    grd_data.REFXYZ[2] = grd_data.YG0 + grd_data.DYG * static_cast<float>(grd_data.NYG - 1);
    const auto last = static_cast<std::size_t>(n - 1);
    grd_data.AZIMUTH = survey_geometry::bearing_deg(mod_data.FXM[last] - mod_data.FXM[0], mod_data.FYM[last] - mod_data.FYM[0]);
    // The azimuth of the grid's +x axis: a line plotted toward decreasing
    // positions runs the other way.
    if (mod_data.FHM[last] < mod_data.FHM[0]) {
        grd_data.AZIMUTH += 180.0f;
        // Brings the turned bearing back to at most 180: 120 becomes 300, then -60.
        if (grd_data.AZIMUTH > 180.0f) grd_data.AZIMUTH -= 360.0f;
    }
    grd_data.DIP = 90.0f;
}

void grd_mask(sections::store& S, int32_t& status) {
    auto& grd_data = S.grd_data;
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    if (grd_data.NXG < 1 || grd_data.NYG < 1) return;
    const int32_t nstn = mod_data.NM;
    // Set ahead of the return below, so the flag follows the current soundings even when there are
    // no profiles. Neighbours must differ by more than 0.001 to count as topography.
    mod_data.BTOPOGRAPHY = false;
    for (int32_t s = 2; s <= nstn; ++s)
        if (std::fabs(mod_data.FZM[static_cast<std::size_t>(s - 1)] - mod_data.FZM[static_cast<std::size_t>(s - 2)]) > 0.001f)
            mod_data.BTOPOGRAPHY = true;
    if (nstn < 1 || mod_data.NPM < 1) return;

    // The pictures blank the section exactly along its outline (the ground,
    // the models' stepped foot); the grid keeps, in every column, the node
    // rows up to the first at or beyond the outline anywhere over the cells
    // on either side, so that each cell the outline crosses is whole and the
    // colour reaches the outline. Every node further out is blank.
    const sections::blanking::outline o = sections::blanking::section_outline(S);
    for (int32_t i = 1; i <= grd_data.NXG; ++i) {
        // x1 and x2 are the positions of columns i - 1 and i + 1, held to the grid at its two
        // edges.
        const float x1 = grd_data.XG0 + static_cast<float>(std::max(i - 2, 0)) * grd_data.DXG;
        const float x2 = grd_data.XG0 + static_cast<float>(std::min(i, grd_data.NXG - 1)) * grd_data.DXG;
        const float top = sections::blanking::ground_max(S, o, x1, x2);
        const float foot = sections::blanking::foot_min(S, o, x1, x2);
        // Rows 1..NYG; the first row at or above the ground and the last at
        // or below the foot stay.
        const int32_t jtop = std::max(1, ceil_int(static_cast<double>((top - grd_data.YG0) / grd_data.DYG)) + 1);
        const int32_t jbot = std::min(grd_data.NYG, floor_int(static_cast<double>((foot - grd_data.YG0) / grd_data.DYG)) + 1);
        for (int32_t j = jtop + 1; j <= grd_data.NYG; ++j) grd_data.FZG[at(grd_data, i, j)] = kBlank;
        for (int32_t j = 1; j < jbot; ++j) grd_data.FZG[at(grd_data, i, j)] = kBlank;
    }
}

// Takes the size of the slope from the neighbours on either side, or from the node itself and one
// neighbour at an edge. Both spans hold nx * ny values, row after row, and must be separate, since
// later nodes still read the earlier values.
void grd_gradient(float dx, float dy, int32_t nx, int32_t ny, std::span<const float> v, std::span<float> g,
                  int32_t& status) {
    status = 0;
    auto V = [&](int32_t i, int32_t j) {
        return v[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)];
    };
    for (int32_t j = 1; j <= ny; ++j) {
        const int32_t jm = std::max(1, j - 1), jp = std::min(ny, j + 1);
        for (int32_t i = 1; i <= nx; ++i) {
            const int32_t im = std::max(1, i - 1), ip = std::min(nx, i + 1);
            const float a = V(im, j), b = V(ip, j), c = V(i, jm), d = V(i, jp);
            float r = kBlank;
            if (!is_blank(a) && !is_blank(b) && !is_blank(c) && !is_blank(d)) {
                // The divisor follows the columns actually spanned: with dx 5, values 1 and 3 give
                // 0.2 inside the grid, but 0.4 at an edge. A single column has no slope and gives
                // 0.
                const float gx = ip > im ? (b - a) / (dx * static_cast<float>(ip - im)) : 0.0f;
                const float gy = jp > jm ? (d - c) / (dy * static_cast<float>(jp - jm)) : 0.0f;
                r = std::sqrt(gx * gx + gy * gy);
            }
            g[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)] = r;
        }
    }
}

// Two passes are needed because the deviations are measured from the finished mean. vrms is the
// root mean square deviation and vmad the mean absolute one: for 1, 2, 3 and 6 the mean is 3, vrms
// about 1.87 and vmad 1.5.
void grd_statistics(int32_t nx, int32_t ny, std::span<const float> v, float& vmin, float& vmax, float& vmean,
                    float& vrms, float& vmad, int32_t& status) {
    status = 0;
    vmin = vmax = vmean = vrms = vmad = kBlank;
    vmin = 1.0e32f;
    const auto n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
    float sum = 0.0f, count = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const float x = v[k];
        // Written as a negated test so that NaN is passed over along with the blanks.
        if (!(x >= kBlankBelow)) continue;
        if (x < vmin) vmin = x;
        if (x > vmax) vmax = x;
        sum += x;
        count += 1.0f;
    }
    // With nothing to count, vmin keeps its starting 1.0e32 and the other results stay kBlank, so
    // callers should look at status first.
    if (count <= 0.0f) {
        status = 1;
        return;
    }
    vmean = sum / count;
    double d2 = 0.0;
    float dabs = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const float x = v[k];
        if (!(x >= kBlankBelow)) continue;
        const float d = x - vmean;
        d2 += static_cast<double>(d) * static_cast<double>(d);
        dabs += std::fabs(d);
    }
    vrms = static_cast<float>(std::sqrt(d2 / static_cast<double>(count)));
    vmad = dabs / count;
}

}  // namespace grd_data
