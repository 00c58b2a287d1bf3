// PDF writer of our own for printer hardcopy: one page of the paper's size
// with the plot placed on it, vector drawing in a deflated content stream,
// text in the standard Type 1 faces (Helvetica, Times, Courier; nothing embedded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/render/display_list.h"

namespace kit::render {

struct pdf_page {
    double paper_width = 841.8898, paper_height = 595.2756;  // points
    double plot_width = 680, plot_height = 510;               // points
    double left = 0, top = 0;  // offset of the plot from the paper's top left corner, points
    std::string title;
};

std::vector<uint8_t> encode_pdf(const display_list& list, const pdf_page& page);

}  // namespace kit::render
