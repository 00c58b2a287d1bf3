/*
 * Finds contacts on a |gradient| grid and holds them in S.grd_pick for listing, sorting and
 * export. grd_pick_list slides a 3 x 3 window over the inner nodes twice, first to count and size
 * the list, then to fill it; bsl_get_ilevel decides whether a node is a pick, and bsl_get_maxxyz,
 * through bsl_p2interp, refines its place and height and gives the contact its direction. NPICK,
 * not the size of HPICK, is the length of the list, and BPICKSSAVED tells whether picks are still
 * unwritten. grd_patch_maxxyz is a separate least-squares fit, run by pv1_test and not by the
 * scan.
 */
#include "sections/grd_pick.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <string>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "numerics/survey_geometry.h"
#include "sections/store.h"

namespace grd_pick {

// frexp gives a = m·2^e with m in [0.5, 1), so with a 24-bit mantissa the neighbour is 2^(e-24)
// away: for 1.0, e is 1 and the gap 2^-23. Zero, subnormals and NaN fail the first test and get
// the floor 2^-126, so a tolerance built on the result is never zero.
float spacing(float v) {
    const float a = std::fabs(v);
    if (!(a >= FLT_MIN)) return std::ldexp(1.0f, -126);
    if (std::isinf(a)) return a;
    int e = 0;
    std::frexp(a, &e);
    return std::max(std::ldexp(1.0f, e - 24), std::ldexp(1.0f, -126));
}

namespace {

// One line through the window's centre: its two end nodes and the unit vector of a contact
// crossing it. A maximum from left to right (FB1, FB3) means a contact running up, hence (0, 1).
struct Direction {
    float Window::*a;
    float Window::*b;
    float vx, vy;
};
constexpr std::array<Direction, 4> kDirections = {{{&Window::FB1, &Window::FB3, 0.0f, 1.0f},
                                                   {&Window::FA2, &Window::FC2, 1.0f, 0.0f},
                                                   {&Window::FA1, &Window::FC3, 0.707107f, -0.707107f},
                                                   {&Window::FA3, &Window::FC1, 0.707107f, 0.707107f}}};

// NaN becomes 0 and the rest is held within ±2e9, because casting a double outside the int32_t
// range is undefined.
int32_t nint(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

}  // namespace

// Puts the parabola A·r² + B·r + F2 through the values at -H, 0 and H and returns its vertex, r =
// -B/(2A). With 1, 3, 2 and H = 1, A is -1.5 and B 0.5, so the vertex lies at 0.167 with height
// 3.042. Three values nearly in line have no usable vertex: the centre comes back with IERROR 1.
void bsl_p2interp(float F1, float F2, float F3, float H, float& FRTEST, float& FZTEST, int32_t& IERROR) {
    const float A = 0.5f * (F1 - 2.0f * F2 + F3) / (H * H);
    const float B = 0.5f * (F3 - F1) / H;
    if (std::fabs(A) > 100.0f * spacing(F2)) {
        FRTEST = -(0.5f * B / A);
        FZTEST = A * FRTEST * FRTEST + B * FRTEST + F2;
        IERROR = 0;
    } else {
        FRTEST = 0.0f;
        FZTEST = F2;
        IERROR = 1;
    }
}

void bsl_get_ilevel(const Window& w, int32_t& ILEVEL) {
    ILEVEL = 0;
    const float c = w.FB2;
    for (const auto& d : kDirections) {
        const float a = w.*d.a, b = w.*d.b;
        // The second difference must also exceed 100 roundings of the centre value, or noise on a
        // level stretch would count as a maximum.
        if (c > a && c > b && 2.0f * c - a - b > 100.0f * spacing(c)) ++ILEVEL;
    }
}

// The place and the direction are chosen separately: offset and FZMAX come from the line with the
// highest parabola vertex, the contact vector from the line with the strongest curvature. With no
// maximum along any line the offsets and the vector stay zero and FZMAX is the centre value.
void bsl_get_maxxyz(const Window& w, float DXG, float DYG, float& FXOFF, float& FYOFF, float& FDZDX, float& FDZDY,
                    float& FZMAX, int32_t& NDIR) {
    FXOFF = FYOFF = FDZDX = FDZDY = 0.0f;
    FZMAX = w.FB2;
    NDIR = 0;
    float best = 0.0f;
    const float FDRG = std::sqrt(DXG * DXG + DYG * DYG);
    const float cx = DXG / FDRG, cy = DYG / FDRG;
    for (std::size_t k = 0; k < kDirections.size(); ++k) {
        const auto& d = kDirections[k];
        const float a = w.*d.a, b = w.*d.b;
        if (!(w.FB2 > a && w.FB2 > b)) continue;
        ++NDIR;
        // Steps along the two diagonals are the cell's diagonal, not DXG or DYG; curvatures of
        // different lines compare only when each is divided by its own step squared.
        const float h = k == 0 ? DXG : k == 1 ? DYG : FDRG;
        float t = 0.0f, z = 0.0f;
        int32_t ierr = 0;
        bsl_p2interp(a, w.FB2, b, h, t, z, ierr);
        if (ierr == 0 && z > FZMAX) {
            FZMAX = z;
            switch (k) {
            case 0: FXOFF = t, FYOFF = 0.0f; break;
            case 1: FXOFF = 0.0f, FYOFF = t; break;
            case 2: FXOFF = t * cx, FYOFF = t * cy; break;
            // Here a is the lower right node and b the upper left, so a positive t moves left and
            // up, hence the minus sign on x alone.
            default: FXOFF = -t * cx, FYOFF = t * cy; break;
            }
        }
        const float curv = -(a - 2.0f * w.FB2 + b) / (h * h);
        if (curv > best) {
            best = curv;
            FDZDX = d.vx;
            FDZDY = d.vy;
        }
    }
    if (FZMAX < missing_value::FSET_ABOVE) FZMAX = missing_value::FMISSING;
}

// Needs NPICK set beforehand. The vector grows but does not shrink, so after a shorter scan HPICK
// is longer than NPICK; every record is reset so that none of an earlier scan survives behind the
// new ones.
void pick_list_allocate(sections::store& S, int32_t& status) {
    status = 0;
    S.grd_pick.NPICKMAX = static_cast<int32_t>(S.grd_pick.HPICK.size());
    if (S.grd_pick.NPICKMAX < S.grd_pick.NPICK) {
        S.grd_pick.HPICK.assign(static_cast<std::size_t>(S.grd_pick.NPICK), Pick_Rec{});
        S.grd_pick.NPICKMAX = S.grd_pick.NPICK;
    }
    std::fill(S.grd_pick.HPICK.begin(), S.grd_pick.HPICK.end(), Pick_Rec{});
}

void grd_pick_list(sections::store& S, float XG0, float YG0, float DXG, float DYG, int32_t NXG, int32_t NYG, std::span<const float> FDZG,
                   int32_t& status) {
    status = 0;
    S.grd_pick.NPICK = 0;
    S.grd_pick.BPICKSSAVED = true;
    if (NXG < 3 || NYG < 3) {
        status = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Scanning |gradient| grid for ridges.");
    auto at = [&](int32_t i, int32_t j) {
        return FDZG[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NXG) + static_cast<std::size_t>(i - 1)];
    };
    // A ridge of |gradient| far below the section's strongest is the
    // rounding of a flat stretch of model, not a contact: a flat layer
    // would otherwise be picked at every node.
    float top = 0.0f;
    for (const float g : FDZG.first(static_cast<std::size_t>(NXG) * static_cast<std::size_t>(NYG)))
        if (g > top && std::isfinite(g)) top = g;
    // The relative floor takes over for strong sections: a top of 0.5 gives 5e-6, while a top of
    // 0.05 would give 5e-7 and kNoGradient holds.
    const float floor = std::max(kNoGradient, 1.0e-5f * top);
    int32_t count = 0;
    // Both passes must apply the same tests: the count of the first sizes HPICK, and the second
    // indexes it by its own count.
    for (int pass = 1; pass <= 2; ++pass) {
        count = 0;
        for (int32_t j = 2; j <= NYG - 1; ++j) {
            // Columns 1 and 2 are loaded one place to the right, since the loop slides the window
            // before it looks at it; at i = 2 they then stand in the left and centre columns.
            Window w{};
            w.FA2 = at(1, j - 1), w.FB2 = at(1, j), w.FC2 = at(1, j + 1);
            w.FA3 = at(2, j - 1), w.FB3 = at(2, j), w.FC3 = at(2, j + 1);
            for (int32_t i = 2; i <= NXG - 1; ++i) {
                // Slide: the columns shift left and column i+1 comes in.
                w.FA1 = w.FA2, w.FB1 = w.FB2, w.FC1 = w.FC2;
                w.FA2 = w.FA3, w.FB2 = w.FB3, w.FC2 = w.FC3;
                w.FA3 = at(i + 1, j - 1), w.FB3 = at(i + 1, j), w.FC3 = at(i + 1, j + 1);
                if (!(w.FB2 > floor)) continue;
                const float lo = std::min({w.FA1, w.FA2, w.FA3, w.FB1, w.FB2, w.FB3, w.FC1, w.FC2, w.FC3});
                // One blank among the nine nodes rules the node out, as it would distort the
                // parabolas; picks therefore keep a cell away from the mask.
                if (!(lo >= missing_value::FSET_ABOVE)) continue;
                int32_t ilevel = 0;
                bsl_get_ilevel(w, ilevel);
                // The centre must stand out along at least two of the four lines. A straight
                // upright ridge does so along three: left to right and both diagonals.
                if (ilevel < 2) continue;
                ++count;
                if (pass == 2) {
                    Pick_Rec& r = S.grd_pick.HPICK[static_cast<std::size_t>(count - 1)];
                    float xoff = 0, yoff = 0;
                    int32_t ndir = 0;
                    bsl_get_maxxyz(w, DXG, DYG, xoff, yoff, r.FDZDX, r.FDZDY, r.FZMAX, ndir);
                    r.IXPICK = i;
                    r.JYPICK = j;
                    r.FXPICK = XG0 + xoff + DXG * static_cast<float>(i - 1);
                    r.FYPICK = YG0 + yoff + DYG * static_cast<float>(j - 1);
                }
            }
        }
        if (pass == 1) {
            S.grd_pick.NPICK = count;
            int32_t st = 0;
            pick_list_allocate(S, st);
            if (S.grd_pick.NPICK < 1 || st != 0) break;
        } else {
            S.grd_pick.NPICK = count;
        }
    }
    // An empty list counts as saved, having nothing to lose; a new list is unsaved until
    // pick_list_csv has written it.
    S.grd_pick.BPICKSSAVED = S.grd_pick.NPICK < 1;
    log_file::logtext(std::to_string(count) + " ridge and peak picks found.");
}

// The clamp keeps the extension's position within the path; a position of 0 leaves just
// "Contacts.csv".
std::string contacts_file(std::string_view SMODFILE) {
    const std::string path(str_util::trim_right(SMODFILE));
    const auto iext = static_cast<std::size_t>(
        std::clamp<int32_t>(file_util::index_fext(path), 0, static_cast<int32_t>(path.size())));
    return path.substr(0, iext) + "Contacts.csv";
}

void pick_list_csv(sections::store& S, std::string_view SCSVFILE, int32_t& status) {
    status = 0;
    if (S.grd_pick.NPICK < 1) {
        status = 1;
        return;
    }
    const std::string path(str_util::trim_right(SCSVFILE));
    const auto iname = static_cast<std::size_t>(std::max(file_util::index_fname(path), 1) - 1);
    const std::string name = str_util::cut(iname < path.size() ? path.substr(iname) : std::string(), 64);
    log_file::logtext(" ");
    log_file::logtext("Saving contact pick list in");
    log_file::logtext(path);
    std::string out = "XPlt,YPlt,|Gradient|,Contact_dSdX,Contact_dSdZ,Contact_Inclination\n";
    for (int32_t k = 0; k < S.grd_pick.NPICK; ++k) {
        const Pick_Rec& r = S.grd_pick.HPICK[static_cast<std::size_t>(k)];
        // The inclination is the angle of the contact vector from the x axis in whole degrees: (0,
        // 1) gives 90 and (0.707107, -0.707107) gives -45.
        out += str_util::str_write_r4(r.FXPICK, "(F14.1)") + "," + str_util::str_write_r4(r.FYPICK, "(F14.1)") + "," +
               str_util::str_write_r4(r.FZMAX, "(ES11.4)") + "," + str_util::str_write_r4(r.FDZDX, "(F14.4)") + "," +
               str_util::str_write_r4(r.FDZDY, "(F14.4)") + "," +
               str_util::str_write_i4(nint(survey_geometry::degrees(std::atan2(static_cast<double>(r.FDZDY), static_cast<double>(r.FDZDX)), survey_geometry::RAD_TO_DEG_DIGITS_R8))) +
               "\n";
    }
    std::string sError;
    if (file_rewrite::rewrite_file(path, out, sError) != 0) {
        log_file::sError[0] = "ERROR while writing";
        log_file::sError[1] = path;
        log_file::sError[2] = sError;
        log_file::logerr(3);
        status = 2;
        return;
    }
    // Reached only after a successful write, so that picks whose export failed still count as
    // unsaved.
    S.grd_pick.BPICKSSAVED = true;
    log_file::logtext("Data for " + std::to_string(S.grd_pick.NPICK) + " contact picks written to " +
                      std::string(str_util::trim_right(name)));
}

void pick_list_sort(sections::store& S, int32_t& status) {
    status = 0;
    log_file::logtext("Sorting picks high-to-low by peak amplitude");
    const auto n = static_cast<std::size_t>(std::max(S.grd_pick.NPICK, 0));
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Negating both peaks turns the ascending sort into a descending one, and the stable sort
    // keeps equal peaks in scan order. Indices are sorted first, then whole records copied, so
    // only the first NPICK entries of HPICK change.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return -S.grd_pick.HPICK[a].FZMAX < -S.grd_pick.HPICK[b].FZMAX; });
    std::vector<Pick_Rec> sorted(n);
    for (std::size_t k = 0; k < n; ++k) sorted[k] = S.grd_pick.HPICK[order[k]];
    std::copy(sorted.begin(), sorted.end(), S.grd_pick.HPICK.begin());
}

// Fits c1 + c2·u + c3·v + c4·u² + c5·v² + c6·u·v to all nine nodes by least squares, with u and v
// in grid steps from the centre. Unlike bsl_get_maxxyz it smooths the nodes, so FZMAX can differ
// from FB2 even at zero offset.
void grd_patch_maxxyz(const Window& w, float DXG, float DYG, float& FXOFF, float& FYOFF, float& FDZDX, float& FDZDY,
                      float& FZMAX, int32_t& IERRCOUNT) {
    FXOFF = FYOFF = FDZDX = FDZDY = 0.0f;
    FZMAX = w.FB2;
    IERRCOUNT = 0;
    const float edges = w.FA2 + w.FB1 + w.FB3 + w.FC2, corners = w.FA1 + w.FA3 + w.FC1 + w.FC3;
    const float c1 = (5.0f * w.FB2 + 2.0f * edges - corners) / 9.0f;
    const float c2 = ((w.FA3 + w.FB3 + w.FC3) - (w.FA1 + w.FB1 + w.FC1)) / 6.0f;
    const float c3 = ((w.FC1 + w.FC2 + w.FC3) - (w.FA1 + w.FA2 + w.FA3)) / 6.0f;
    const float c4 = (w.FA1 + w.FB1 + w.FC1 + w.FA3 + w.FB3 + w.FC3) / 6.0f - (w.FA2 + w.FB2 + w.FC2) / 3.0f;
    const float c5 = (w.FA1 + w.FA2 + w.FA3 + w.FC1 + w.FC2 + w.FC3) / 6.0f - (w.FB1 + w.FB2 + w.FB3) / 3.0f;
    const float c6 = ((w.FC3 - w.FC1) - (w.FA3 - w.FA1)) / 4.0f;
    // Negative for a peak or a pit, positive for a saddle and zero for a ridge without a single
    // top; the stationary point divides by it, so near zero needs its own branch.
    const float D = c6 * c6 - 4.0f * c4 * c5;
    const float sp = spacing(w.FB2);
    // Offsets in grid steps: the stationary point of the fitted surface.
    float u = 0.0f, v = 0.0f;
    if (std::fabs(D) > 1.0e-12f && std::fabs(D) > 10.0f * sp) {
        u = (2.0f * c2 * c5 - c3 * c6) / D;
        v = (2.0f * c3 * c4 - c2 * c6) / D;
    } else {
        const float E = c6 - 2.0f * c5;
        if (std::fabs(E) > 1.0e-12f && std::fabs(E) > 100.0f * sp) {
            u = c2 / E;
            v = -u;
        }
        IERRCOUNT = 1;
    }
    // A stationary point more than one step away lies outside the nodes fitted; the centre is used
    // instead and the count tells the caller.
    if (std::fabs(u) > 1.0f || std::fabs(v) > 1.0f) {
        u = v = 0.0f;
        IERRCOUNT = 1;
    }
    FXOFF = DXG * u;
    FYOFF = DYG * v;
    FZMAX = c1 + u * (c2 + c4 * u + c6 * v) + v * (c3 + c5 * v);
    float ct = 1.0f, st = 0.0f;
    if (std::fabs(c6) > 100.0f * sp) {
        const float r = std::sqrt(c6 * c6 + (c5 - c4) * (c5 - c4));
        const float th = std::atan((r + c4 - c5) / c6);
        // The principal axes are (cos th, -sin th) and the normal to it
        // (sin th, cos th); (cos th, sin th) would be neither.
        ct = std::cos(th);
        st = -std::sin(th);
    } else {
        ++IERRCOUNT;
    }
    // Curvature of the fit along a unit direction (dx, dy).
    auto curvature = [&](float dx, float dy) { return c4 * dx * dx + c5 * dy * dy + c6 * dx * dy; };
    // Along a contact the surface bends least, so of the two principal axes the one of weaker
    // curvature is taken.
    if (std::fabs(curvature(ct, st)) <= std::fabs(curvature(-st, ct))) {
        FDZDX = ct, FDZDY = st;
    } else {
        FDZDX = -st, FDZDY = ct;
    }
}

// FPV must hold six coefficients, in the order c1 to c6 of grd_patch_maxxyz.
float fzpv_test(float X, float Y, std::span<const float> FPV) {
    return FPV[0] + X * (FPV[1] + FPV[3] * X + FPV[5] * Y) + Y * (FPV[2] + FPV[4] * Y);
}

float pv1_test(int32_t& status) {
    status = 0;
    static constexpr std::array<float, 9> FXD = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
    static constexpr std::array<float, 9> FYD = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    static constexpr std::array<float, 6> FPV = {0.9935577f, 0.0f, 0.0f, -0.0717478f, -0.2348956f, 0.1929604f};
    std::array<float, 9> z{};
    // The nodes are filled row by row from the bottom, the order of Window's members. A quadratic
    // is fitted exactly, so the result, about 24.9 degrees, depends only on the three second-order
    // coefficients.
    for (std::size_t k = 0; k < 9; ++k) z[k] = fzpv_test(FXD[k], FYD[k], FPV);
    const Window w{z[0], z[1], z[2], z[3], z[4], z[5], z[6], z[7], z[8]};
    float xo = 0, yo = 0, dx = 0, dy = 0, zm = 0;
    int32_t nerr = 0;
    grd_patch_maxxyz(w, 1.0f, 1.0f, xo, yo, dx, dy, zm, nerr);
    return survey_geometry::degrees(std::atan2(dy, dx));
}

}  // namespace grd_pick
