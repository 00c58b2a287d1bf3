#include "sections/watershed.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/log_file.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "sections/grd_data.h"
#include "sections/wshd_plot.h"

namespace watershed {

int32_t NPXL = 0, NLEVEL = 0, NBASIN = 0, NWSHEDMARK = 0, NWSHED = 0, MWSHED = 0, MQUEUE = 0, NQUEUE = 0, IQHEAD = 1,
        IQTAIL = 0;
float FZGSTEP = 0.0f;
std::vector<float> FPXLZ;
std::vector<int32_t> IPXLZ, IPXLSORT, IPXLLABEL, IPXLR, IPXLWRK, IQUEUE;
std::vector<int32_t> ILEVELLIST, ILEVELBEG, ILEVELEND;
std::vector<float> FXWSHED, FYWSHED;

void reset() {
    NPXL = NLEVEL = NBASIN = NWSHEDMARK = NWSHED = MWSHED = MQUEUE = NQUEUE = IQTAIL = 0;
    IQHEAD = 1;
    FZGSTEP = 0.0f;
    for (auto* v : {&IPXLZ, &IPXLSORT, &IPXLLABEL, &IPXLR, &IPXLWRK, &IQUEUE, &ILEVELLIST, &ILEVELBEG, &ILEVELEND})
        v->clear();
    FPXLZ.clear();
    FXWSHED.clear();
    FYWSHED.clear();
}

namespace {

inline int32_t& L(int32_t k) { return IPXLLABEL[static_cast<std::size_t>(k - 1)]; }
inline int32_t& R(int32_t k) { return IPXLR[static_cast<std::size_t>(k - 1)]; }

int32_t nint(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

}  // namespace

void pixel_xy(int32_t k, int32_t NX, int32_t& i, int32_t& j) {
    i = (k - 1) % NX + 1;
    j = (k - 1) / NX + 1;
}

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

void queue_initialize() {
    MQUEUE = static_cast<int32_t>(IQUEUE.size());
    NQUEUE = 0;
    IQHEAD = 1;
    IQTAIL = 0;
}

void queue_put(int32_t value) {
    if (NQUEUE < MQUEUE) {
        ++NQUEUE;
        IQTAIL = IQTAIL >= MQUEUE ? 1 : IQTAIL + 1;
        IQUEUE[static_cast<std::size_t>(IQTAIL - 1)] = value;
        return;
    }
    log_file::sError[0] = "Queue_Put.ERROR: Queue array overflow";
    log_file::sError[1] = "attempting to store more than " + std::to_string(MQUEUE) + " entries.";
    log_file::sError[2] = "Entry will not be added to queue.";
    log_file::logerr(3);
}

void queue_get(int32_t& value) {
    if (NQUEUE < 1) {
        value = 0;
        return;
    }
    value = IQUEUE[static_cast<std::size_t>(IQHEAD - 1)];
    --NQUEUE;
    IQHEAD = IQHEAD >= MQUEUE ? 1 : IQHEAD + 1;
}

void queue_show(std::string& text, std::size_t length) {
    text.clear();
    if (NQUEUE < 1) return;
    int32_t pos = IQHEAD;
    for (int32_t n = 0; n < NQUEUE; ++n) {
        if (text.size() + 4 > length) break;
        text += std::to_string(IQUEUE[static_cast<std::size_t>(pos - 1)]);
        if (pos == IQTAIL) break;
        text += ",";
        pos = pos >= MQUEUE ? 1 : pos + 1;
    }
}

void queue_test() {
    IQUEUE.assign(8, 0);
    queue_initialize();
    std::string shown;
    int32_t v = 0;
    for (int32_t k = 1; k <= 4; ++k) queue_put(k);
    for (int k = 0; k < 3; ++k) queue_get(v);
    for (int32_t k = 105; k <= 110; ++k) queue_put(k);
    for (int k = 0; k < 6; ++k) queue_get(v);
    for (int32_t k = 201; k <= 210; ++k) queue_put(k);
    queue_show(shown);
    IQUEUE.clear();
    MQUEUE = NQUEUE = IQTAIL = 0;
    IQHEAD = 1;
}

void watershed_sort(int32_t& status) {
    status = 0;
    const auto n = static_cast<std::size_t>(NPXL);
    std::iota(IPXLSORT.begin(), IPXLSORT.begin() + static_cast<std::ptrdiff_t>(n), 1);
    std::stable_sort(IPXLSORT.begin(), IPXLSORT.begin() + static_cast<std::ptrdiff_t>(n), [](int32_t a, int32_t b) {
        return FPXLZ[static_cast<std::size_t>(a - 1)] < FPXLZ[static_cast<std::size_t>(b - 1)];
    });
    log_file::logtext(std::to_string(NPXL) + " pixel amplitudes sorted low to high.");
}

void watershed_allocate(int32_t NX, int32_t NY, std::span<const float> grid, int32_t& status) {
    status = 0;
    NPXL = std::max(NX, 0) * std::max(NY, 0);
    NQUEUE = IQHEAD = IQTAIL = NBASIN = NLEVEL = 0;
    IQHEAD = 1;
    const auto n = static_cast<std::size_t>(NPXL);
    if (FPXLZ.size() < n) {
        for (auto* v : {&IPXLZ, &IPXLSORT, &IPXLLABEL, &IPXLR, &IPXLWRK, &IQUEUE}) v->assign(n, 0);
        FPXLZ.assign(n, 0.0f);
    }
    MQUEUE = NPXL;
    for (std::size_t k = 0; k < n; ++k) {
        FPXLZ[k] = grid[k];
        IPXLR[k] = 0;
        IPXLLABEL[k] = IINIT;
        IPXLWRK[k] = IINIT;
    }
    // The queue's capacity is the pixel count of this grid.
    IQUEUE.resize(std::max(IQUEUE.size(), n));
    float fmin = 0, fmax = 0, fmean = 0, frms = 0, fmad = 0;
    int32_t st = 0;
    grd_data::grd_statistics(NX, NY, grid, fmin, fmax, fmean, frms, fmad, st);
    FZGSTEP = frms * 0.125f;
    watershed_sort(status);
    // A grid without spread, or without a counted value, has no levels.
    const bool bLevels = st == 0 && FZGSTEP > 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        IPXLZ[k] = (!bLevels || !(FPXLZ[k] > -9.9e31f)) ? -2 : nint(static_cast<double>((FPXLZ[k] - fmin) / FZGSTEP));
    }
    const std::size_t nlev = bLevels ? static_cast<std::size_t>(std::max(nint(static_cast<double>((fmax - fmin) / FZGSTEP)), 0)) + 1 : 0;
    if (ILEVELLIST.size() < nlev) {
        ILEVELLIST.assign(nlev, 0);
        ILEVELBEG.assign(nlev, 0);
        ILEVELEND.assign(nlev, 0);
    }
    NLEVEL = 0;
    int32_t prev = -1;
    for (int32_t pos = 1; pos <= NPXL; ++pos) {
        const int32_t p = IPXLSORT[static_cast<std::size_t>(pos - 1)];
        const int32_t lev = IPXLZ[static_cast<std::size_t>(p - 1)];
        if (lev < 0) continue;
        if (lev != prev) {
            prev = lev;
            ++NLEVEL;
            if (static_cast<std::size_t>(NLEVEL) > ILEVELLIST.size()) {
                ILEVELLIST.resize(static_cast<std::size_t>(NLEVEL));
                ILEVELBEG.resize(static_cast<std::size_t>(NLEVEL));
                ILEVELEND.resize(static_cast<std::size_t>(NLEVEL));
            }
            ILEVELLIST[static_cast<std::size_t>(NLEVEL - 1)] = lev;
            ILEVELBEG[static_cast<std::size_t>(NLEVEL - 1)] = pos;
        }
        ILEVELEND[static_cast<std::size_t>(NLEVEL - 1)] = pos;
    }
}

namespace {

// The immersion, plain or stepped in the review windows. The stepped run
// records each pixel's step in IPXLWRK, checks its level, lets a labelled
// pixel of the same ring pass its label on and keeps divides as divides.
void immerse(float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, bool bStepped, int32_t& status) {
    status = 0;
    NBASIN = 0;
    NWSHEDMARK = 0;
    log_file::logtext("Applying watershed immersion algorithm.");
    if (bStepped) {
        wshd_plot::wshd_plot_review(DX, DY, X0, Y0, NX, NY, IPXLLABEL, IPXLR, status);
        std::fill(IPXLWRK.begin(), IPXLWRK.begin() + NPXL, 0);
    }
    auto show = [&] {
        if (bStepped) wshd_plot::wshd_plot_update(NX, NY, IPXLLABEL, IPXLWRK, status);
    };
    std::array<int32_t, 8> nb{};
    int32_t nn = 0;
    for (int32_t h = 1; h <= NLEVEL; ++h) {
        const int32_t beg = ILEVELBEG[static_cast<std::size_t>(h - 1)], end = ILEVELEND[static_cast<std::size_t>(h - 1)];
        const int32_t level = ILEVELLIST[static_cast<std::size_t>(h - 1)];
        queue_initialize();
        for (int32_t pos = beg; pos <= end; ++pos) {
            const int32_t p = IPXLSORT[static_cast<std::size_t>(pos - 1)];
            L(p) = IMASK;
            if (bStepped) {
                IPXLWRK[static_cast<std::size_t>(p - 1)] = h;
                const int32_t lp = IPXLZ[static_cast<std::size_t>(p - 1)];
                if (lp != level) {
                    log_file::sError[0] = "Watershed_Immersion.ERROR";
                    log_file::sError[1] = "iZLevel=" + std::to_string(level) + " /= iPxlZ(K5)=" + std::to_string(lp);
                    log_file::logerr(2);
                }
            }
            pixel_neighbours(p, NX, NY, nn, nb);
            for (int32_t m = 0; m < nn; ++m) {
                if (L(nb[static_cast<std::size_t>(m)]) >= 0) {
                    R(p) = 1;
                    queue_put(p);
                    break;
                }
            }
        }
        show();
        int32_t d = 1;
        queue_put(IRINGMARK);
        for (;;) {
            int32_t p = 0;
            queue_get(p);
            if (p < 1) {
                if (NQUEUE == 0) break;
                queue_put(IRINGMARK);
                ++d;
                queue_get(p);
                if (p < 1) continue;
            }
            pixel_neighbours(p, NX, NY, nn, nb);
            for (int32_t m = 0; m < nn; ++m) {
                const int32_t q = nb[static_cast<std::size_t>(m)];
                const bool reached = bStepped ? R(q) <= d : R(q) < d;
                if (reached && L(q) >= 0) {
                    if (L(q) >= 1) {
                        if (L(p) == IMASK || (!bStepped && L(p) == IWSHED)) {
                            L(p) = L(q);
                        } else if (L(p) != L(q)) {
                            L(p) = IWSHED;
                            ++NWSHEDMARK;
                        }
                    } else if (L(p) == IMASK) {
                        L(p) = IWSHED;
                        ++NWSHEDMARK;
                    }
                } else if (L(q) == IMASK && R(q) == 0) {
                    R(q) = d + 1;
                    queue_put(q);
                }
            }
        }
        show();
        for (int32_t pos = beg; pos <= end; ++pos) {
            const int32_t p = IPXLSORT[static_cast<std::size_t>(pos - 1)];
            R(p) = 0;
            if (L(p) != IMASK) continue;
            ++NBASIN;
            L(p) = NBASIN;
            queue_put(p);
            while (NQUEUE > 0) {
                int32_t r = 0;
                queue_get(r);
                pixel_neighbours(r, NX, NY, nn, nb);
                for (int32_t m = 0; m < nn; ++m) {
                    const int32_t q = nb[static_cast<std::size_t>(m)];
                    if (L(q) == IMASK) {
                        L(q) = NBASIN;
                        queue_put(q);
                    }
                }
            }
        }
        show();
    }
    if (bStepped) wshd_plot::wshd_plot_close();
    log_file::logtext("Segmented watershed into " + std::to_string(NBASIN) + " basins.");
}

}  // namespace

void watershed_immersion(int32_t NX, int32_t NY, int32_t& status) {
    immerse(0.0f, 0.0f, 1.0f, 1.0f, NX, NY, false, status);
}

void watershed_immersion0(float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, int32_t& status) {
    immerse(X0, Y0, DX, DY, NX, NY, true, status);
}

void watershed_test1(int32_t& status) {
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
    watershed_allocate(nx, ny, grid, status);
    if (status == 0) watershed_immersion0(-1.0f, -1.0f, 0.04f, 0.04f, nx, ny, status);
    stop_program(0);
}

void watershed_pixels(float X0, float Y0, float DX, float DY, int32_t NX, int32_t& status) {
    status = 0;
    NWSHED = 0;
    if (NWSHEDMARK < 1) {
        status = 1;
        return;
    }
    log_file::logtext("Getting watershed polyline (x,y).");
    if (MWSHED < NWSHEDMARK) {
        FXWSHED.assign(static_cast<std::size_t>(NWSHEDMARK), 0.0f);
        FYWSHED.assign(static_cast<std::size_t>(NWSHEDMARK), 0.0f);
        MWSHED = NWSHEDMARK;
    }
    for (int32_t k = 1; k <= NPXL && NWSHED < MWSHED; ++k) {
        if (L(k) != IWSHED) continue;
        int32_t i = 0, j = 0;
        pixel_xy(k, NX, i, j);
        FXWSHED[static_cast<std::size_t>(NWSHED)] = X0 + DX * static_cast<float>(i - 1);
        FYWSHED[static_cast<std::size_t>(NWSHED)] = Y0 + DY * static_cast<float>(j - 1);
        ++NWSHED;
    }
    log_file::logtext("Have " + std::to_string(NWSHED) + " watershed divide pixels.");
}

void watershed_pick(float X0, float Y0, float DX, float DY, int32_t NX, int32_t NY, std::span<const float> grid,
                    int32_t& status) {
    watershed_allocate(NX, NY, grid, status);
    if (status != 0) return;
    watershed_immersion(NX, NY, status);
    watershed_pixels(X0, Y0, DX, DY, NX, status);
}

}  // namespace watershed
