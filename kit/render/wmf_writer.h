// Windows metafile writer of our own: a placeable metafile of the standard
// WMF records (placeable header, metafile header, window origin and extent,
// pens, brushes, fonts, polylines, polygons, text, end of file).
#pragma once

#include <cstdint>
#include <vector>

#include "kit/render/display_list.h"

namespace kit::render {

// The display list drawn on a page of width x height logical units
// (units_per_inch of them to the inch), y downward from the top left as the
// format has it. At most four objects are alive at a time: each new pen,
// brush or font is created, selected, and the one it replaces deleted.
std::vector<uint8_t> encode_wmf(const display_list& list, int width, int height, int units_per_inch);

// Record function numbers written.
namespace wmf {
inline constexpr uint16_t eof = 0x0000;
inline constexpr uint16_t set_bk_mode = 0x0102;
inline constexpr uint16_t set_map_mode = 0x0103;
inline constexpr uint16_t set_poly_fill_mode = 0x0106;
inline constexpr uint16_t set_text_align = 0x012E;
inline constexpr uint16_t select_object = 0x012D;
inline constexpr uint16_t delete_object = 0x01F0;
inline constexpr uint16_t set_text_colour = 0x0209;
inline constexpr uint16_t set_window_org = 0x020B;
inline constexpr uint16_t set_window_ext = 0x020C;
inline constexpr uint16_t create_pen = 0x02FA;
inline constexpr uint16_t create_font = 0x02FB;
inline constexpr uint16_t create_brush = 0x02FC;
inline constexpr uint16_t polygon = 0x0324;
inline constexpr uint16_t polyline = 0x0325;
inline constexpr uint16_t text_out = 0x0521;
}  // namespace wmf

}  // namespace kit::render
