// The watershed review windows: "Watershed Label Plot" colours each pixel
// by its label, "Watershed Distance Plot" by a second value; each review
// or update runs a message loop until "Exit Plot". Reached only from the
// step-by-step immersion of the watershed module.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sections/grd_plot.h"
#include "sections/store_fwd.h"

namespace wshd_plot {

// The two windows, their view, the grid's cell centres and the pixels'
// colours: the wshd_plot part of Pantero's store (S.wshd_plot).
struct data {
    grd_plot::View view;
    int32_t IWINLABEL = -1, IWINDIST = -1;
    std::vector<float> FXG, FYG;
    std::vector<int32_t> IPXLCLR1, IPXLCLR2;
    int32_t NX = 0, NY = 0;
};

void wshd_plot_review(sections::store& S, float dx, float dy, float x0, float y0, int32_t nx, int32_t ny, std::span<const int32_t> labels,
                      std::span<const int32_t> values, int32_t& status);
void wshd_plot_update(sections::store& S, int32_t nx, int32_t ny, std::span<const int32_t> labels, std::span<const int32_t> values,
                      int32_t& status);
void wshd_plot_close(sections::store& S);
void wshd_plot_initialize(sections::store& S, float dx, float dy, float x0, float y0, int32_t nx, int32_t ny,
                          std::span<const int32_t> labels, std::span<const int32_t> values, int32_t& status);
void wshd_set_ipxlclr(sections::store& S, int32_t nx, int32_t ny, std::span<const int32_t> labels, std::span<const int32_t> values,
                      int32_t& status);
void wshd_plot_childwindow(sections::store& S, int32_t& status);
void wshd_plot_show(sections::store& S, int32_t nx, int32_t ny, int32_t& status);
void wshd_colorfill(sections::store& S, int32_t nx, int32_t ny, std::span<const int32_t> colours, int32_t& status);
void wshd_set_window(sections::store& S, int32_t& status);
void wshd_zoom_in(sections::store& S, float x1, float y1, float x2, float y2, int32_t& status);
void wshd_zoom_all(sections::store& S, int32_t& status);
void wshd_plot_axes(sections::store& S, float xmin, float xmax, float ymin, float ymax, float yinc, int32_t& status);

// Colours of a label and of a second value.
int32_t label_colour(int32_t b);
int32_t value_colour(int32_t v);

}  // namespace wshd_plot
