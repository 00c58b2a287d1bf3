/*
 * Turns drawing calls into the bytes of a placeable WMF file. encode_wmf makes a writer, sets its
 * resolution, lets replay_vector draw the list through it and takes the file from finish. A
 * drawing call first brings the pen, brush, font or text state into line, adding records just
 * where it differs from what was last written, then appends its own record to body_. The headers
 * need the total size, the object count and the largest record, so finish builds them last and
 * puts them in front of the body.
 */
#include "kit/render/wmf_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "kit/render/angle.h"
#include "kit/render/vector.h"

namespace kit::render {

namespace {

// Pen styles, brush styles and hatches, text alignment, font families.
constexpr uint16_t ps_null = 5;
constexpr uint16_t bs_solid = 0, bs_hatched = 2;
constexpr uint16_t hs_horizontal = 0, hs_vertical = 1, hs_fdiagonal = 2, hs_bdiagonal = 3, hs_cross = 4,
                   hs_diagcross = 5;
// Horizontal and vertical values share no bits, so text() can OR one of each: centred on the
// bottom edge is 6 | 8 = 14.
constexpr uint16_t ta_left = 0, ta_right = 2, ta_center = 6, ta_top = 0, ta_bottom = 8;
// Average glyph width of the faces relative to the width of the natural cell.
constexpr double glyph_width_per_cell = 0.86;

class writer final : public vector_device {
public:
    writer(int w, int h) : w_(w), h_(h) {
        record(wmf::set_map_mode, {8});  // anisotropic: the window fills the placeable frame
        record(wmf::set_window_org, {0, 0});
        // WMF lists the parameters of such a call in reverse, so height comes before width here,
        // and y before x in text_out.
        record(wmf::set_window_ext, {word(h), word(w)});
        record(wmf::set_bk_mode, {1});  // transparent: hatches and text leave the ground alone
        record(wmf::set_poly_fill_mode, {1});
    }

    void polyline(const std::vector<vpoint>& pts, const pen& p) override {
        const uint16_t style = static_cast<uint16_t>(p.line_type >= 0 && p.line_type <= 4 ? p.line_type : 0);
        // Line widths count 1/96 inch: 4 at 72 units per inch gives 3 units. Widths up to 1 become
        // 0, which GDI draws one device pixel wide at any scale.
        const int width = p.line_width <= 1 ? 0 : static_cast<int>(std::lround(p.line_width * upi_ / 96.0));
        use_pen(style, width, p.colour);
        // A record holds at most 32767 points; longer lines go in pieces that share their ends.
        for (size_t start = 0; start + 1 < pts.size(); start += 8000) {
            // With 16001 points the pieces are 0 to 8000 and 8000 to 16000. A list of one point
            // gives no record.
            const size_t end = std::min(pts.size(), start + 8001);
            points(wmf::polyline, pts, start, end);
        }
    }

    void polygon(const std::vector<vpoint>& pts, const fill& f, rgb colour) override {
        // An area can't be cut into runs of points as a line can without changing its shape, so
        // one too long for the 16-bit count is dropped whole.
        if (pts.size() > 32000) return;
        use_pen(ps_null, 0, 0);
        uint16_t hatch = 0, style = bs_solid;
        if (f.pattern == 1 || f.pattern == 3) {
            style = bs_hatched;
            static constexpr std::array<uint16_t, 4> by_angle{hs_horizontal, hs_bdiagonal, hs_vertical, hs_fdiagonal};
            // Angle 1 is horizontal, 2 rising, 3 vertical, 4 falling; values outside are clamped,
            // so 0 counts as 1.
            hatch = by_angle[std::clamp(f.angle, 1, 4) - 1];
        } else if (f.pattern == 2) {
            style = bs_hatched;
            hatch = (f.angle == 2 || f.angle == 4) ? hs_diagcross : hs_cross;
        }
        use_brush(style, colour, hatch);
        points(wmf::polygon, pts, 0, pts.size());
    }

    void text(const vtext& t) override {
        if (t.text.empty()) return;
        use_font(t);
        if (!text_colour_set_ || t.colour != text_colour_) {
            record(wmf::set_text_colour, colour_words(t.colour));
            text_colour_ = t.colour;
            text_colour_set_ = true;
        }
        const uint16_t align = static_cast<uint16_t>((t.align == 1 ? ta_center : t.align == 2 ? ta_right : ta_left) |
                                                     (t.valign == 1 ? ta_top : ta_bottom));
        if (align != text_align_) {
            record(wmf::set_text_align, {align});
            text_align_ = align;
        }
        vpoint at = t.at;
        if (t.valign == 2) {  // the cell's middle at the anchor: its bottom half a cell lower
            // Here y still grows upward, so lower means a smaller y. At angle 0 the anchor moves
            // straight down by half a cell; at 90 degrees it moves right by as much, following the
            // turned text.
            const double a = radians(t.angle);
            at.x += std::sin(a) * 0.5 * t.cell_height;
            at.y -= std::cos(a) * 0.5 * t.cell_height;
        }
        std::vector<uint16_t> p;
        const std::string& s = t.text.size() > 32000 ? t.text.substr(0, 32000) : t.text;
        p.push_back(static_cast<uint16_t>(s.size()));
        for (size_t i = 0; i < s.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(s[i]);
            // Two bytes share a word, the first one low: "abc" gives the count 3, then 0x6261 and
            // 0x0063. The zero that pads an odd length isn't counted.
            const auto hi = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
            p.push_back(static_cast<uint16_t>(lo | hi << 8));
        }
        p.push_back(word(y(at.y)));
        p.push_back(word(x(at.x)));
        record(wmf::text_out, p);
    }

    // Call it once, after the last drawing: it appends the deletes and the end record to body_
    // itself, so a second call would add another end record.
    std::vector<uint8_t> finish(int units_per_inch) {
        for (int* slot : {&pen_, &brush_, &font_})
            if (*slot >= 0) remove(*slot);
        record(wmf::eof, {});
        std::vector<uint8_t> out;
        // Placeable header: key, handle, frame, units per inch, reserved, checksum.
        std::vector<uint16_t> ph = {0xCDD7, 0x9AC6, 0, 0, 0, word(w_), word(h_), static_cast<uint16_t>(units_per_inch), 0, 0};
        uint16_t sum = 0;
        for (uint16_t v : ph) sum ^= v;
        ph.push_back(sum);
        for (uint16_t v : ph) put16(out, v);
        // Metafile header: in memory, 9 words, version 3.0, size in words, objects, largest record, 0.
        const uint32_t words = 9 + static_cast<uint32_t>(body_.size() / 2);
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        // Sizes count 16-bit words, low word first. The placeable header stands outside the
        // metafile proper, so its 22 bytes are left out of the total.
        put16(out, static_cast<uint16_t>(words & 0xFFFF));
        put16(out, static_cast<uint16_t>(words >> 16));
        put16(out, static_cast<uint16_t>(table_size_));
        put16(out, static_cast<uint16_t>(max_record_ & 0xFFFF));
        put16(out, static_cast<uint16_t>(max_record_ >> 16));
        put16(out, 0);
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

    int upi_ = 72;

private:
    static uint16_t word(int v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))); }
    // The clamp comes before the rounding because lround gives no defined result for a value that
    // doesn't fit a long.
    int x(double v) const { return static_cast<int>(std::lround(std::clamp(v, -32768.0, 32767.0))); }
    // Flips the axis: with h_ at 1000, an input y of 200 lands at 800.
    int y(double v) const { return static_cast<int>(std::lround(std::clamp(h_ - v, -32768.0, 32767.0))); }

    static void put16(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }

    static std::vector<uint16_t> colour_words(rgb c) {
        return {static_cast<uint16_t>(red_of(c) | green_of(c) << 8), static_cast<uint16_t>(blue_of(c))};
    }

    void record(uint16_t function, const std::vector<uint16_t>& params) {
        // The size counts its own two words and the function word too, so a record with one
        // parameter has size 4.
        const uint32_t size = 3 + static_cast<uint32_t>(params.size());
        max_record_ = std::max(max_record_, size);
        put16(body_, static_cast<uint16_t>(size & 0xFFFF));
        put16(body_, static_cast<uint16_t>(size >> 16));
        put16(body_, function);
        for (uint16_t v : params) put16(body_, v);
    }

    void points(uint16_t function, const std::vector<vpoint>& pts, size_t begin, size_t end) {
        std::vector<uint16_t> p;
        p.push_back(static_cast<uint16_t>(end - begin));
        for (size_t i = begin; i < end; ++i) {
            p.push_back(word(x(pts[i].x)));
            p.push_back(word(y(pts[i].y)));
        }
        record(function, p);
    }

    // Objects take the lowest free place of the object table.
    int create(uint16_t function, const std::vector<uint16_t>& params) {
        // The create record carries no index. A player fills the lowest free place by the same
        // rule, so used_ has to mirror its table, or later select and delete records would name
        // the wrong objects.
        size_t i = 0;
        while (i < used_.size() && used_[i]) ++i;
        if (i == used_.size()) used_.push_back(false);
        used_[i] = true;
        // This is the highest number of places ever in use, not the current count; the header
        // tells the player how large a table to provide.
        table_size_ = std::max(table_size_, static_cast<int>(i) + 1);
        record(function, params);
        return static_cast<int>(i);
    }

    void remove(int& index) {
        record(wmf::delete_object, {static_cast<uint16_t>(index)});
        used_[index] = false;
        index = -1;
    }

    // Selects a new object in place of the one held in `slot` (the old one is then deleted).
    void replace(int& slot, uint16_t function, const std::vector<uint16_t>& params) {
        // The selection moves to the new object before the old one goes. Indices therefore wander:
        // with a pen in 0 and a brush in 1, the next pen takes 2 and frees 0.
        const int made = create(function, params);
        record(wmf::select_object, {static_cast<uint16_t>(made)});
        if (slot >= 0) remove(slot);
        slot = made;
    }

    void use_pen(uint16_t style, int width, rgb colour) {
        const std::array<long, 3> key{style, width, static_cast<long>(colour)};
        if (pen_ >= 0 && key == pen_key_) return;
        pen_key_ = key;
        auto c = colour_words(colour);
        replace(pen_, wmf::create_pen, {style, word(width), 0, c[0], c[1]});
    }

    void use_brush(uint16_t style, rgb colour, uint16_t hatch) {
        const std::array<long, 3> key{style, static_cast<long>(colour), hatch};
        if (brush_ >= 0 && key == brush_key_) return;
        brush_key_ = key;
        auto c = colour_words(colour);
        replace(brush_, wmf::create_brush, {style, c[0], c[1], hatch});
    }

    void use_font(const vtext& t) {
        // GDI reads a positive height as the cell height and 0 as a default size, hence the
        // minimum of 1.
        const int height = std::max(1, static_cast<int>(std::lround(t.cell_height)));
        const int width = std::max(1, static_cast<int>(std::lround(glyph_width_per_cell * t.cell_width)));
        const int escapement = static_cast<int>(std::lround(t.angle * 10));
        std::string face;
        uint8_t family = 0x22;  // swiss, variable pitch
        switch (t.family) {
            case 101: face = "DejaVu Serif"; family = 0x12; break;
            case 103: face = "DejaVu Sans Mono"; family = 0x31; break;
            case 100: face = t.face.empty() ? "DejaVu Sans" : t.face; break;
            default: face = "DejaVu Sans"; break;
        }
        // The name field has 32 bytes including its closing zero.
        face.resize(std::min<size_t>(face.size(), 31));
        const std::string key = face + '|' + std::to_string(height) + '|' + std::to_string(width) + '|' +
                                std::to_string(escapement) + '|' + std::to_string(t.style);
        if (font_ >= 0 && key == font_key_) return;
        font_key_ = key;
        std::vector<uint16_t> p = {word(height), word(width), word(escapement), word(escapement),
                                   static_cast<uint16_t>(t.style & 2 ? 700 : 400),
                                   static_cast<uint16_t>(t.style & 1 ? 1 : 0),  // italic; no underline
                                   0,                                            // no strike-out; ANSI set
                                   0,                                            // default precisions
                                   static_cast<uint16_t>(family << 8)};          // default quality; family
        std::array<char, 32> name{};
        std::copy(face.begin(), face.end(), name.begin());
        for (size_t i = 0; i < name.size(); i += 2)
            p.push_back(static_cast<uint16_t>(static_cast<unsigned char>(name[i]) |
                                              static_cast<unsigned char>(name[i + 1]) << 8));
        replace(font_, wmf::create_font, p);
    }

    int w_, h_;
    std::vector<uint8_t> body_;
    uint32_t max_record_ = 0;
    std::vector<bool> used_;
    int table_size_ = 0;
    int pen_ = -1, brush_ = -1, font_ = -1;
    std::array<long, 3> pen_key_{}, brush_key_{};
    std::string font_key_;
    rgb text_colour_ = 0;
    bool text_colour_set_ = false;
    // No alignment built in text() equals 0xFFFF, so the first text writes its record.
    uint16_t text_align_ = 0xFFFF;
};

}  // namespace

std::vector<uint8_t> encode_wmf(const display_list& list, int width, int height, int units_per_inch) {
    width = std::clamp(width, 1, 32767);
    height = std::clamp(height, 1, 32767);
    writer w(width, height);
    // polyline scales pen widths by upi_, so it must be set before the replay.
    w.upi_ = std::max(1, units_per_inch);
    replay_vector(list, width, height, w);
    return w.finish(std::clamp(units_per_inch, 1, 65535));
}

}  // namespace kit::render
