// Where the section has no model: above the ground and, where the models end
// above the foot of the plot window, below the deepest pixels. One outline
// serves every picture of the section: the Surfer blanking file writes it,
// the section page paints it white over the colour fill and the contour
// lines, and the grid mask keeps the nodes just beyond it, so that the cells
// it crosses are whole and the fill reaches it everywhere.
#pragma once

#include <vector>
#include "sections/store_fwd.h"

namespace sections::blanking {

struct vertex {
    float x = 0, y = 0;  // plot position, elevation
};

struct outline {
    // The ground from the left to the right edge of the plot window: the
    // edge elevations and, when the ground is not flat, the stations
    // between them.
    std::vector<vertex> ground;
    // The models' foot from the left to the right edge, a level step for
    // each column that changes halfway between columns, raised to the foot
    // of the window; empty when the models reach the foot of the window
    // everywhere.
    std::vector<vertex> foot;
    // A hair above the top of the window, where the blanking above the
    // ground closes.
    float top = 0;
};

// The outline of the current section and plot window (mod_data, plt_limits).
outline section_outline(sections::store& S);

// The two blanking polygons, each closed (its last vertex repeats its
// first): above the ground, and below the foot (empty without a foot).
std::vector<vertex> above_ground(const outline& o);
std::vector<vertex> below_foot(sections::store& S, const outline& o);

// The highest ground and the lowest foot over the plot positions x1..x2
// (the window's edges are held beyond it); the foot is the window's foot
// where there is none.
float ground_max(sections::store& S, const outline& o, float x1, float x2);
float foot_min(sections::store& S, const outline& o, float x1, float x2);

// Blanks (sets to `blank`) the nodes of a grid that lie above the ground or
// below the models' foot at their own position: the grids the exports write
// hold no value where the section has none, whatever an outside program
// draws from them. Node (i, j), 0-based with j from the bottom, lies at
// x0 + i·dx, y0 + j·dy and is z[j·nx + i].
void blank_outside(sections::store& S, const outline& o, std::vector<float>& z, int nx, int ny, float x0, float dx, float y0, float dy,
                   float blank);

}  // namespace sections::blanking
