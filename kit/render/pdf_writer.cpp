/*
 * Makes a one-page PDF from a display list. The replay drives a writer whose callbacks append page
 * operators to a string and note which fonts the texts use; encode_pdf then shifts that string to
 * the plot's place on the paper, compresses it, and wraps it in numbered objects with a
 * cross-reference table of byte offsets. The writer caches the stroke and fill state so that
 * unchanged settings are not repeated. Font numbers tie the parts together: the texts, the page's
 * resources and the font objects derive their names from the same index.
 */
#include "kit/render/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "kit/render/angle.h"
#include "kit/render/vector.h"

namespace kit::render {

namespace {

// Advance widths (1/1000 em) of Helvetica for the printable ASCII characters;
// the other characters take 556. Times is measured with them too (near enough
// for aligning a line); Courier is 600 throughout.
constexpr std::array<short, 95> helvetica{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778,
    722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278,
    278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};

// Indexed by family * 4 + style, where style bit 1 is italic and bit 2 bold. Times bold italic is
// 1 * 4 + 1 + 2 = 7; reordering the names would change the faces drawn.
constexpr const char* base_fonts[12] = {"Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                                        "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
                                        "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique"};

std::string num(double v) { return decimal_text(v, 3); }

std::string colour(rgb c, const char* op) {
    return num(red_of(c) / 255.0) + " " + num(green_of(c) / 255.0) + " " + num(blue_of(c) / 255.0) + " " + op + "\n";
}

class writer final : public vector_device {
public:
    void polyline(const std::vector<vpoint>& pts, const pen& p) override {
        // The state is set before the path starts, since PDF allows no state operators between
        // building a path and painting it.
        stroke_state(p.colour, 0.5 * std::max(1.0, p.line_width), p.line_type);
        path(pts, false);
        out_ += "S\n";
    }

    void polygon(const std::vector<vpoint>& pts, const fill& f, rgb c) override {
        if (f.pattern == 4 || f.pattern < 1 || f.pattern > 4) {
            fill_colour(c);
            path(pts, true);
            out_ += "f\n";
            return;
        }
        // Hatches: lines across the area's bounding box, clipped to the area.
        double x1 = pts[0].x, x2 = x1, y1 = pts[0].y, y2 = y1;
        for (const auto& q : pts) {
            x1 = std::min(x1, q.x);
            x2 = std::max(x2, q.x);
            y1 = std::min(y1, q.y);
            y2 = std::max(y2, q.y);
        }
        static const double spacing[] = {11, 7, 4.5, 3};  // points
        const double gap = spacing[std::clamp(f.density, 1, 4) - 1];
        // q saves the state, W n turns the outline into a clip without painting it, and Q below
        // undoes the clip along with the hatch's colour, width and dash. Without the pair, later
        // items would be cut to this area.
        out_ += "q\n";
        path(pts, true);
        out_ += "W n\n" + colour(c, "RG") + "0.5 w [] 0 d\n";
        auto hatch = [&](int angle) {
            const double a = radians(angle), ux = std::cos(a), uy = std::sin(a);
            // Half the diagonal plus one gap covers the box whatever the angle, as both the reach
            // of the lines and half their length. A box 30 by 40 at density 2 gives 25 + 7 = 32,
            // so s runs from -32 to 31 in steps of 7, ten lines.
            const double cx = 0.5 * (x1 + x2), cy = 0.5 * (y1 + y2), half = std::hypot(x2 - x1, y2 - y1) / 2 + gap;
            for (double s = -half; s <= half; s += gap) {
                const double px = cx - uy * s, py = cy + ux * s;
                out_ += num(px - ux * half) + " " + num(py - uy * half) + " m " + num(px + ux * half) + " " +
                        num(py + uy * half) + " l\n";
            }
            out_ += "S\n";
        };
        static const int angle_of[] = {0, 45, 90, 135};
        const int angle = angle_of[std::clamp(f.angle, 1, 4) - 1];
        hatch(angle);
        if (f.pattern == 2) hatch(angle + 90);
        out_ += "Q\n";
        stroke_ = {};  // the graphics state came back with Q
        fill_ = {};
    }

    void text(const vtext& t) override {
        // The height is a divisor below, so a text without one is dropped; a missing width just
        // means unstretched letters.
        if (t.cell_height <= 0) return;
        const int family = t.family == 101 ? 1 : t.family == 103 ? 2 : 0;
        const int font = family * 4 + (t.style & 1 ? 1 : 0) + (t.style & 2 ? 2 : 0);
        fonts_.insert(font);
        const double em = t.cell_height / cell_per_em;
        const double sx = t.cell_width > 0 ? t.cell_width / t.cell_height / natural_cell_ratio : 1;
        double width = 0;
        for (char ch : t.text) {
            const auto c = static_cast<unsigned char>(ch);
            width += family == 2 ? 600 : (c >= 32 && c <= 126 ? helvetica[c - 32] : 556);
        }
        // Table widths are thousandths of an em. "AB" in Helvetica at em 10 and sx 1 is (667 +
        // 667) * 10 / 1000 = 13.34 wide, so centring moves the start back by 6.67.
        width *= em * sx / 1000;
        const double a = radians(t.angle), ux = std::cos(a), uy = std::sin(a);
        const double dx = t.align == 1 ? -width / 2 : t.align == 2 ? -width : 0;
        // PDF places text by its baseline, while the anchor is the cell's bottom, top or middle;
        // up is the distance from anchor to baseline, negative when the baseline lies below. It is
        // measured across the text and dx along it, so both are turned by the angle before being
        // added to the anchor.
        const double up = t.valign == 1 ? -(cell_per_em - descent_per_em) * em
                          : t.valign == 2 ? -(cell_per_em / 2 - descent_per_em) * em
                                          : descent_per_em * em;
        const double x = t.at.x + ux * dx - uy * up, y = t.at.y + uy * dx + ux * up;
        fill_colour(t.colour);
        std::string s;
        for (char ch : t.text) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '(' || c == ')' || c == '\\') {
                s += '\\';
                s += ch;
            } else if (c < 32 || c > 126) {
                // Going through unsigned char keeps the code within 255, so three octal digits are
                // enough: 0xE9 becomes \351.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                s += buf;
            } else {
                s += ch;
            }
        }
        // sx scales the first matrix row alone, stretching letters along the baseline without
        // changing their height. The name /F font + 1 must match the one encode_pdf puts in the
        // page's resources.
        out_ += "BT /F" + std::to_string(font + 1) + " " + num(em) + " Tf " + num(sx * ux) + " " + num(sx * uy) + " " +
                num(-uy) + " " + num(ux) + " " + num(x) + " " + num(y) + " Tm (" + s + ") Tj ET\n";
    }

    const std::string& body() const { return out_; }
    const std::set<int>& fonts() const { return fonts_; }

private:
    // The defaults for colour and width are values a stroke does not have (rgb_of fills 24 bits,
    // widths are 0.5 or more), so the first stroke writes both.
    struct stroke_key {
        rgb c = 0xFFFFFFFF;
        double w = -1;
        int type = -1;
        bool operator==(const stroke_key&) const = default;
    };

    void stroke_state(rgb c, double w, int type) {
        if (c != stroke_.c) out_ += colour(c, "RG");
        if (w != stroke_.w) out_ += num(w) + " w\n";
        if (type != stroke_.type) {
            static const char* const dash[] = {"[] 0 d", "[4 2] 0 d", "[1 2] 0 d", "[4 2 1 2] 0 d", "[4 2 1 2 1 2] 0 d"};
            out_ += std::string(dash[type >= 0 && type <= 4 ? type : 0]) + "\n";
        }
        stroke_ = {c, w, type};
    }

    void fill_colour(rgb c) {
        if (fill_ && *fill_ == c) return;
        out_ += colour(c, "rg");
        fill_ = c;
    }

    void path(const std::vector<vpoint>& pts, bool close) {
        out_ += num(pts[0].x) + " " + num(pts[0].y) + " m\n";
        for (size_t i = 1; i < pts.size(); ++i) out_ += num(pts[i].x) + " " + num(pts[i].y) + " l\n";
        if (close) out_ += "h\n";
    }

    std::string out_;
    stroke_key stroke_;
    std::optional<rgb> fill_;
    std::set<int> fonts_;
};

std::string pdf_text(const std::string& s) {
    std::string out = "(";
    for (char c : to_latin1(s)) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

}  // namespace

std::vector<uint8_t> encode_pdf(const display_list& list, const pdf_page& page) {
    writer w;
    replay_vector(list, page.plot_width, page.plot_height, w);
    // Page coordinates start at the paper's lower left, while the margin is given from the top:
    // paper 842 high, top 42 and plot 500 put the origin at 300.
    const double ox = page.left, oy = page.paper_height - page.top - page.plot_height;
    const std::string content = "q\n1 0 0 1 " + num(ox) + " " + num(oy) + " cm\n0 0 " + num(page.plot_width) + " " +
                                num(page.plot_height) + " re W n\n" + w.body() + "Q\n";
    // compressBound gives the largest size the output can take; compress2 then sets zlen to the
    // real one, and the buffer is cut to it. If compression fails, the caller gets an empty
    // vector.
    uLongf zlen = compressBound(static_cast<uLong>(content.size()));
    std::string z(zlen, '\0');
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(content.data()),
                  static_cast<uLong>(content.size()), 6) != Z_OK)
        return {};
    z.resize(zlen);

    std::vector<std::string> objects;
    std::string fonts;
    // An object's number is its place in the list plus one. Five fixed objects come first, so
    // fonts start at 6 and are appended in the order numbered here; another fixed object would
    // shift this and the references written as text.
    int next = 6;
    std::vector<std::string> font_objects;
    for (int f : w.fonts()) {
        fonts += "/F" + std::to_string(f + 1) + " " + std::to_string(next++) + " 0 R ";
        font_objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(base_fonts[f]) +
                               " /Encoding /WinAnsiEncoding >>");
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(page.paper_width) + " " +
                      num(page.paper_height) + "] /Resources << /Font << " + fonts + ">> >> /Contents 4 0 R >>");
    objects.push_back("<< /Length " + std::to_string(z.size()) + " /Filter /FlateDecode >>\nstream\n" + z +
                      "\nendstream");
    objects.push_back("<< /Title " + pdf_text(page.title) + " /Producer (kit) >>");
    for (auto& f : font_objects) objects.push_back(std::move(f));

    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, so it is the byte position of its number, as the
        // table requires.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Table entries must be exactly 20 bytes, which is why a space precedes the newline. Object 0,
    // the head of the free list, is written above and is counted in Size.
    for (size_t off : offsets) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        out += buf;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return {out.begin(), out.end()};
}

}  // namespace kit::render
