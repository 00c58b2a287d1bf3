/*
 * Splits a grid into basins by flooding it from its lowest values upwards, and turns the divides
 * between basins into x,y points. A pick first copies the grid, sorts its pixels and groups them
 * into levels, then labels the pixels level by level, and finally collects those labelled as
 * divides. Each step reads what the one before left in S.watershed, so the order cannot be
 * changed. Pixels are numbered from 1 along rows of NX, and a ring-shaped queue of these numbers
 * carries the flooding. The stepped variant runs the same flooding while updating the review
 * windows.
 */
#include "sections/watershed.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "sections/grd_data.h"
#include "sections/store.h"
#include "sections/wshd_plot.h"

namespace watershed {

void reset(sections::store& S) { S.watershed = {}; }

namespace {

// The label of pixel k, counted from 1, as a reference that can be assigned. Pixel 0 is not valid:
// the index would wrap to a huge value.
inline int32_t& L(sections::store& S, int32_t k) { return S.watershed.IPXLLABEL[static_cast<std::size_t>(k - 1)]; }
// The ring in which the flooding of the current level queued pixel k: 1 beside an already labelled
// area, higher further in, 0 when not queued.
inline int32_t& R(sections::store& S, int32_t k) { return S.watershed.IPXLR[static_cast<std::size_t>(k - 1)]; }

// Limits the value before the cast, because converting a double outside the 32-bit range is
// undefined. A value that is not a number gives 0.
int32_t nint(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

}  // namespace

// With NX 51, pixel 51 is column 51 of row 1 and pixel 52 is column 1 of row 2.
void pixel_xy(int32_t k, int32_t NX, int32_t& i, int32_t& j) {
    i = (k - 1) % NX + 1;
    j = (k - 1) / NX + 1;
}

// Lists up to eight neighbours, diagonals included, and leaves out those beyond the grid edge. On
// a grid of 4 by 3, pixel 1 gives n = 3 with 2, 5 and 6. Only the first n entries are valid; the
// rest keep whatever an earlier call put there.
void pixel_neighbours(int32_t k, int32_t NX, int32_t NY, int32_t& n, std::array<int32_t, 8>& list) {
    int32_t i = 0, j = 0;
    pixel_xy(k, NX, i, j);
    n = 0;
    auto add = [&](int32_t ii, int32_t jj) {
        if (ii >= 1 && ii <= NX && jj >= 1 && jj <= NY) list[static_cast<std::size_t>(n++)] = (jj - 1) * NX + ii;
    };
    add(i, j - 1);
    add(i - 1, j - 1);
    add(i + 1, j - 1);
    add(i - 1, j);
    add(i + 1, j);
    add(i, j + 1);
    add(i - 1, j + 1);
    add(i + 1, j + 1);
}

// Empties the queue by resetting its counters; old entries stay in IQUEUE unread. The tail starts
// at 0 so that the first put lands in slot 1.
void queue_initialize(sections::store& S) {
    auto& watershed = S.watershed;
    watershed.MQUEUE = static_cast<int32_t>(watershed.IQUEUE.size());
    watershed.NQUEUE = 0;
    watershed.IQHEAD = 1;
    watershed.IQTAIL = 0;
}

// When the queue is full the entry is reported and left out, and the caller gets no sign of it.
// The tail wraps: with a capacity of 8, slot 8 is followed by slot 1.
void queue_put(sections::store& S, int32_t value) {
    auto& watershed = S.watershed;
    if (watershed.NQUEUE < watershed.MQUEUE) {
        ++watershed.NQUEUE;
        watershed.IQTAIL = watershed.IQTAIL >= watershed.MQUEUE ? 1 : watershed.IQTAIL + 1;
        watershed.IQUEUE[static_cast<std::size_t>(watershed.IQTAIL - 1)] = value;
        return;
    }
    log_file::sError[0] = "Queue_Put.ERROR: Queue array overflow";
    log_file::sError[1] = "attempting to store more than " + std::to_string(watershed.MQUEUE) + " entries.";
    log_file::sError[2] = "Entry will not be added to queue.";
    log_file::logerr(3);
}

// An empty queue gives 0, which cannot be mistaken for a pixel because pixel numbers start at 1.
void queue_get(sections::store& S, int32_t& value) {
    auto& watershed = S.watershed;
    if (watershed.NQUEUE < 1) {
        value = 0;
        return;
    }
    value = watershed.IQUEUE[static_cast<std::size_t>(watershed.IQHEAD - 1)];
    --watershed.NQUEUE;
    watershed.IQHEAD = watershed.IQHEAD >= watershed.MQUEUE ? 1 : watershed.IQHEAD + 1;
}

// Walks from head to tail without removing anything. It stops early once fewer than four
// characters are left, the room for three digits and a comma.
void queue_show(sections::store& S, std::string& text, std::size_t length) {
    auto& watershed = S.watershed;
    text.clear();
    if (watershed.NQUEUE < 1) return;
    int32_t pos = watershed.IQHEAD;
    for (int32_t n = 0; n < watershed.NQUEUE; ++n) {
        if (text.size() + 4 > length) break;
        text += std::to_string(watershed.IQUEUE[static_cast<std::size_t>(pos - 1)]);
        if (pos == watershed.IQTAIL) break;
        text += ",";
        pos = pos >= watershed.MQUEUE ? 1 : pos + 1;
    }
}

// Drives the ring through its wrap and overflow with eight slots. After the first two rounds only
// 110 is left, so of the ten values from 201 seven fit and three are refused. It replaces and then
// clears the shared queue, so it must not run in the middle of a pick.
void queue_test(sections::store& S) {
    auto& watershed = S.watershed;
    watershed.IQUEUE.assign(8, 0);
    queue_initialize(S);
    std::string shown;
    int32_t v = 0;
    for (int32_t k = 1; k <= 4; ++k) queue_put(S, k);
    for (int k = 0; k < 3; ++k) queue_get(S, v);
    for (int32_t k = 105; k <= 110; ++k) queue_put(S, k);
    for (int k = 0; k < 6; ++k) queue_get(S, v);
    for (int32_t k = 201; k <= 210; ++k) queue_put(S, k);
    queue_show(S, shown);
    watershed.IQUEUE.clear();
    watershed.MQUEUE = watershed.NQUEUE = watershed.IQTAIL = 0;
    watershed.IQHEAD = 1;
}

// Sorts pixel numbers, not the values themselves, so FPXLZ stays in grid order. The stable sort
// keeps equal values in pixel order, which fixes the order in which they are flooded.
void watershed_sort(sections::store& S, int32_t& status) {
    auto& watershed = S.watershed;
    status = 0;
    const auto n = static_cast<std::size_t>(watershed.NPXL);
    std::iota(watershed.IPXLSORT.begin(), watershed.IPXLSORT.begin() + static_cast<std::ptrdiff_t>(n), 1);
    std::stable_sort(watershed.IPXLSORT.begin(), watershed.IPXLSORT.begin() + static_cast<std::ptrdiff_t>(n), [&](int32_t a, int32_t b) {
        return watershed.FPXLZ[static_cast<std::size_t>(a - 1)] < watershed.FPXLZ[static_cast<std::size_t>(b - 1)];
    });
    log_file::logtext(std::to_string(watershed.NPXL) + " pixel amplitudes sorted low to high.");
}

// The grid must hold at least NX times NY values. Afterwards the sorted pixels, their levels and
// the range of each level are ready, and all labels are back at IINIT.
void watershed_allocate(sections::store& S, int32_t NX, int32_t NY, std::span<const float> grid, int32_t& status) {
    auto& watershed = S.watershed;
    status = 0;
    watershed.NPXL = std::max(NX, 0) * std::max(NY, 0);
    watershed.NQUEUE = watershed.IQHEAD = watershed.IQTAIL = watershed.NBASIN = watershed.NLEVEL = 0;
    watershed.IQHEAD = 1;
    const auto n = static_cast<std::size_t>(watershed.NPXL);
    // Arrays are renewed only when too small, so after a larger grid they are longer than NPXL.
    // Loops over pixels therefore have to end at NPXL and not at the array size.
    if (watershed.FPXLZ.size() < n) {
        for (auto* v : {&watershed.IPXLZ, &watershed.IPXLSORT, &watershed.IPXLLABEL, &watershed.IPXLR, &watershed.IPXLWRK, &watershed.IQUEUE}) v->assign(n, 0);
        watershed.FPXLZ.assign(n, 0.0f);
    }
    watershed.MQUEUE = watershed.NPXL;
    for (std::size_t k = 0; k < n; ++k) {
        watershed.FPXLZ[k] = grid[k];
        watershed.IPXLR[k] = 0;
        watershed.IPXLLABEL[k] = IINIT;
        watershed.IPXLWRK[k] = IINIT;
    }
    // The queue's capacity is the pixel count of this grid.
    watershed.IQUEUE.resize(std::max(watershed.IQUEUE.size(), n));
    float fmin = 0, fmax = 0, fmean = 0, frms = 0, fmad = 0;
    int32_t st = 0;
    grd_data::grd_statistics(NX, NY, grid, fmin, fmax, fmean, frms, fmad, st);
    // One level spans an eighth of frms: 8 gives levels 1 apart.
    watershed.FZGSTEP = frms * 0.125f;
    watershed_sort(S, status);
    // A grid without spread, or without a counted value, has no levels.
    const bool bLevels = st == 0 && watershed.FZGSTEP > 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        // Values are rounded to the nearest step above the minimum: with fmin 2 and a step of 0.5,
        // 3.3 lies 2.6 steps up and gets level 3. Missing values get -2, which keeps them out of
        // the level list and so out of the flooding.
        watershed.IPXLZ[k] = (!bLevels || !(watershed.FPXLZ[k] > missing_value::FSET_ABOVE)) ? -2 : nint(static_cast<double>((watershed.FPXLZ[k] - fmin) / watershed.FZGSTEP));
    }
    const std::size_t nlev = bLevels ? static_cast<std::size_t>(std::max(nint(static_cast<double>((fmax - fmin) / watershed.FZGSTEP)), 0)) + 1 : 0;
    if (watershed.ILEVELLIST.size() < nlev) {
        watershed.ILEVELLIST.assign(nlev, 0);
        watershed.ILEVELBEG.assign(nlev, 0);
        watershed.ILEVELEND.assign(nlev, 0);
    }
    watershed.NLEVEL = 0;
    int32_t prev = -1;
    // Pixels of one level lie together in the sorted list, so a change of level closes one range
    // and opens the next. Levels 0, 0, 3, 3, 3 give two entries: level 0 at positions 1 to 2 and
    // level 3 at 3 to 5. Levels without pixels get no entry.
    for (int32_t pos = 1; pos <= watershed.NPXL; ++pos) {
        const int32_t p = watershed.IPXLSORT[static_cast<std::size_t>(pos - 1)];
        const int32_t lev = watershed.IPXLZ[static_cast<std::size_t>(p - 1)];
        if (lev < 0) continue;
        if (lev != prev) {
            prev = lev;
            ++watershed.NLEVEL;
            if (static_cast<std::size_t>(watershed.NLEVEL) > watershed.ILEVELLIST.size()) {
                watershed.ILEVELLIST.resize(static_cast<std::size_t>(watershed.NLEVEL));
                watershed.ILEVELBEG.resize(static_cast<std::size_t>(watershed.NLEVEL));
                watershed.ILEVELEND.resize(static_cast<std::size_t>(watershed.NLEVEL));
            }
            watershed.ILEVELLIST[static_cast<std::size_t>(watershed.NLEVEL - 1)] = lev;
            watershed.ILEVELBEG[static_cast<std::size_t>(watershed.NLEVEL - 1)] = pos;
        }
        watershed.ILEVELEND[static_cast<std::size_t>(watershed.NLEVEL - 1)] = pos;
    }
}

namespace {

// The immersion, plain or stepped in the review windows. The stepped run
// records each pixel's step in IPXLWRK, checks its level, lets a labelled
// pixel of the same ring pass its label on and keeps divides as divides.
void immerse(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, bool bStepped, int32_t& status) {
    auto& watershed = S.watershed;
    status = 0;
    watershed.NBASIN = 0;
    watershed.NWSHEDMARK = 0;
    log_file::logtext("Applying watershed immersion algorithm.");
    if (bStepped) {
        wshd_plot::wshd_plot_review(S, DX, DY, X0, Y0, NX, NY, watershed.IPXLLABEL, watershed.IPXLR, status);
        std::fill(watershed.IPXLWRK.begin(), watershed.IPXLWRK.begin() + watershed.NPXL, 0);
    }
    auto show = [&] {
        if (bStepped) wshd_plot::wshd_plot_update(S, NX, NY, watershed.IPXLLABEL, watershed.IPXLWRK, status);
    };
    std::array<int32_t, 8> nb{};
    int32_t nn = 0;
    // Goes upwards through the levels in three passes each: mark the level's pixels, extend the
    // existing basins into them ring by ring, then open new basins in what is left. Lower levels
    // must be finished first, as their labels are what spreads.
    for (int32_t h = 1; h <= watershed.NLEVEL; ++h) {
        const int32_t beg = watershed.ILEVELBEG[static_cast<std::size_t>(h - 1)], end = watershed.ILEVELEND[static_cast<std::size_t>(h - 1)];
        const int32_t level = watershed.ILEVELLIST[static_cast<std::size_t>(h - 1)];
        queue_initialize(S);
        for (int32_t pos = beg; pos <= end; ++pos) {
            const int32_t p = watershed.IPXLSORT[static_cast<std::size_t>(pos - 1)];
            L(S, p) = IMASK;
            if (bStepped) {
                watershed.IPXLWRK[static_cast<std::size_t>(p - 1)] = h;
                const int32_t lp = watershed.IPXLZ[static_cast<std::size_t>(p - 1)];
                if (lp != level) {
                    log_file::sError[0] = "Watershed_Immersion.ERROR";
                    log_file::sError[1] = "iZLevel=" + std::to_string(level) + " /= iPxlZ(K5)=" + std::to_string(lp);
                    log_file::logerr(2);
                }
            }
            pixel_neighbours(p, NX, NY, nn, nb);
            for (int32_t m = 0; m < nn; ++m) {
                // A label of 0 or more is already settled. One such neighbour is enough to put the
                // pixel in the first ring, and the break keeps it from being queued twice.
                if (L(S, nb[static_cast<std::size_t>(m)]) >= 0) {
                    R(S, p) = 1;
                    queue_put(S, p);
                    break;
                }
            }
        }
        show();
        int32_t d = 1;
        // The mark closes the first ring. Each time it comes out of the queue, one ring is done.
        queue_put(S, IRINGMARK);
        for (;;) {
            int32_t p = 0;
            queue_get(S, p);
            if (p < 1) {
                // Nothing behind the mark means that the last ring reached no new pixel, so this
                // level is finished. Otherwise the mark goes back in behind the next ring and d
                // moves on.
                if (watershed.NQUEUE == 0) break;
                queue_put(S, IRINGMARK);
                ++d;
                queue_get(S, p);
                if (p < 1) continue;
            }
            pixel_neighbours(p, NX, NY, nn, nb);
            for (int32_t m = 0; m < nn; ++m) {
                const int32_t q = nb[static_cast<std::size_t>(m)];
                // The plain run accepts labels only from earlier rings, so two fronts advance
                // evenly whatever the order within a ring. Pixels of lower levels have ring 0 and
                // pass in either run.
                const bool reached = bStepped ? R(S, q) <= d : R(S, q) < d;
                if (reached && L(S, q) >= 0) {
                    if (L(S, q) >= 1) {
                        if (L(S, p) == IMASK || (!bStepped && L(S, p) == IWSHED)) {
                            L(S, p) = L(S, q);
                        } else if (L(S, p) != L(S, q)) {
                            L(S, p) = IWSHED;
                            ++watershed.NWSHEDMARK;
                        }
                    } else if (L(S, p) == IMASK) {
                        L(S, p) = IWSHED;
                        ++watershed.NWSHEDMARK;
                    }
                } else if (L(S, q) == IMASK && R(S, q) == 0) {
                    R(S, q) = d + 1;
                    queue_put(S, q);
                }
            }
        }
        show();
        for (int32_t pos = beg; pos <= end; ++pos) {
            const int32_t p = watershed.IPXLSORT[static_cast<std::size_t>(pos - 1)];
            // Cleared for every pixel of the level, labelled or not, since the next level takes
            // ring 0 to mean settled earlier.
            R(S, p) = 0;
            // A pixel still masked was reached by no existing basin, so it starts a new one. The
            // queue is empty at this point and is used again to spread the new number over all
            // masked pixels connected to it.
            if (L(S, p) != IMASK) continue;
            ++watershed.NBASIN;
            L(S, p) = watershed.NBASIN;
            queue_put(S, p);
            while (watershed.NQUEUE > 0) {
                int32_t r = 0;
                queue_get(S, r);
                pixel_neighbours(r, NX, NY, nn, nb);
                for (int32_t m = 0; m < nn; ++m) {
                    const int32_t q = nb[static_cast<std::size_t>(m)];
                    if (L(S, q) == IMASK) {
                        L(S, q) = watershed.NBASIN;
                        queue_put(S, q);
                    }
                }
            }
        }
        show();
    }
    if (bStepped) wshd_plot::wshd_plot_close(S);
    log_file::logtext("Segmented watershed into " + std::to_string(watershed.NBASIN) + " basins.");
}

}  // namespace

// The origin and spacing are placeholders: the flooding reads them only for the review windows,
// which the plain run does not open.
void watershed_immersion(sections::store& S, int32_t NX, int32_t NY, int32_t& status) {
    immerse(S, 0.0f, 0.0f, 1.0f, 1.0f, NX, NY, false, status);
}

void watershed_immersion0(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, int32_t& status) {
    immerse(S, X0, Y0, DX, DY, NX, NY, true, status);
}

// Runs the stepped flooding on a wave surface of 51 by 26 points, with x from -1 to 1 and y from
// -1 to 0, and then ends the program.
void watershed_test1(sections::store& S, int32_t& status) {
    const int32_t nx = 51, ny = 26;
    std::vector<float> grid(static_cast<std::size_t>(nx * ny));
    for (int32_t j = 1; j <= ny; ++j) {
        const float y = -1.0f + 0.04f * static_cast<float>(j - 1);
        for (int32_t i = 1; i <= nx; ++i) {
            const float x = -1.0f + 0.04f * static_cast<float>(i - 1);
            grid[static_cast<std::size_t>((j - 1) * nx + i - 1)] = std::cos(6.28318f * x) * std::sin(3.14159f * y);
        }
    }
    status = 0;
    watershed_allocate(S, nx, ny, grid, status);
    if (status == 0) watershed_immersion0(S, -1.0f, -1.0f, 0.04f, 0.04f, nx, ny, status);
    stop_program(0);
}

// Needs a finished immersion. If no divide was marked, status is 1 and NWSHED is 0.
void watershed_pixels(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t& status) {
    auto& watershed = S.watershed;
    status = 0;
    watershed.NWSHED = 0;
    if (watershed.NWSHEDMARK < 1) {
        status = 1;
        return;
    }
    log_file::logtext("Getting watershed polyline (x,y).");
    // The arrays only grow, so after a smaller result only the first NWSHED points count.
    if (watershed.MWSHED < watershed.NWSHEDMARK) {
        watershed.FXWSHED.assign(static_cast<std::size_t>(watershed.NWSHEDMARK), 0.0f);
        watershed.FYWSHED.assign(static_cast<std::size_t>(watershed.NWSHEDMARK), 0.0f);
        watershed.MWSHED = watershed.NWSHEDMARK;
    }
    for (int32_t k = 1; k <= watershed.NPXL && watershed.NWSHED < watershed.MWSHED; ++k) {
        if (L(S, k) != IWSHED) continue;
        int32_t i = 0, j = 0;
        pixel_xy(k, NX, i, j);
        // With X0 and Y0 at -1, steps of 0.04 and NX 51, pixel 53 is column 2 of row 2 and gives
        // the point -0.96, -0.96.
        watershed.FXWSHED[static_cast<std::size_t>(watershed.NWSHED)] = X0 + DX * static_cast<float>(i - 1);
        watershed.FYWSHED[static_cast<std::size_t>(watershed.NWSHED)] = Y0 + DY * static_cast<float>(j - 1);
        ++watershed.NWSHED;
    }
    log_file::logtext("Have " + std::to_string(watershed.NWSHED) + " watershed divide pixels.");
}

// The status handed back after the flooding is the one from watershed_pixels, so 1 here means a
// grid without divides.
void watershed_pick(sections::store& S, float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, std::span<const float> grid,
                    int32_t& status) {
    watershed_allocate(S, NX, NY, grid, status);
    if (status != 0) return;
    watershed_immersion(S, NX, NY, status);
    watershed_pixels(S, X0, Y0, DX, DY, NX, status);
}

}  // namespace watershed
