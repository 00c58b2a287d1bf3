// Contact picking on the |gradient| grid of the section: ridge and peak
// nodes found by a 3 x 3 window scan, the peak placed by parabola vertices,
// the contact direction across the strongest curvature, and the list
// written as a CSV file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/missing_value.h"
#include "sections/store_fwd.h"

namespace grd_pick {

// The |gradient| (log10 units per unit length) below which a node has no
// gradient: the view leaves it blank and the picking passes it over.
inline constexpr float kNoGradient = 1.0e-6f;

struct Pick_Rec {
    int32_t IXPICK = 0;  // grid column of the window centre
    int32_t JYPICK = 0;  // grid row (row 1 at the bottom)
    float FXPICK = missing_value::FMISSING;
    float FYPICK = missing_value::FMISSING;
    float FDZDX = 0.0f;  // unit vector along the contact
    float FDZDY = 0.0f;
    float FZMAX = 0.0f;  // peak |gradient|
};

// The picks held: the grd_pick part of Pantero's store (S.grd_pick).
struct data {
    std::vector<Pick_Rec> HPICK;  // records 1..NPICK at [0..NPICK-1]
    int32_t NPICK = 0;
    int32_t NPICKMAX = 0;
    // Whether the picks held have been written to a contacts file since they were made.
    bool BPICKSSAVED = true;
};

// The 3 x 3 window: rows A (below), B (centre row), C (above); columns 1..3 left to right.
struct Window {
    float FA1, FA2, FA3, FB1, FB2, FB3, FC1, FC2, FC3;
};

void grd_pick_list(sections::store& S, float XG0, float YG0, float DXG, float DYG, int32_t NXG, int32_t NYG, std::span<const float> FDZG,
                   int32_t& status);
void pick_list_allocate(sections::store& S, int32_t& status);
// Writes the picks; status 1 with no picks (no file), 2 when the file could
// not be written (reported; an older file stays as it was).
// The contacts file of a model file: its name without the extension, then "Contacts.csv".
std::string contacts_file(std::string_view SMODFILE);
void pick_list_csv(sections::store& S, std::string_view SCSVFILE, int32_t& status);
void pick_list_sort(sections::store& S, int32_t& status);
void bsl_get_ilevel(const Window& w, int32_t& ILEVEL);
void bsl_get_maxxyz(const Window& w, float DXG, float DYG, float& FXOFF, float& FYOFF, float& FDZDX, float& FDZDY,
                    float& FZMAX, int32_t& NDIR);
void bsl_p2interp(float F1, float F2, float F3, float H, float& FRTEST, float& FZTEST, int32_t& IERROR);
void grd_patch_maxxyz(const Window& w, float DXG, float DYG, float& FXOFF, float& FYOFF, float& FDZDX, float& FDZDY,
                      float& FZMAX, int32_t& IERRCOUNT);
float fzpv_test(float X, float Y, std::span<const float> FPV);
// The patch fit's self-test on a quadratic surface peaking at the centre
// node: the direction (degrees anticlockwise from the grid's x axis) the fit
// gives the contact there.
float pv1_test(int32_t& status);
// The gap between a 4-byte real and its neighbour (never below 2^-126).
float spacing(float v);

}  // namespace grd_pick
