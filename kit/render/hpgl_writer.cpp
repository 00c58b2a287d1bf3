/*
 * Builds HP-GL/2 text from a display list by replaying it through a vector device whose callbacks
 * append commands to one body string. The writer remembers the pen, width, line type, fill type
 * and text settings last sent, and repeats a command only when its value changes. Colours become
 * pens as they turn up, so the header declaring them has to wait for the replay: encode_hpgl
 * replays first, then finish joins header, body and closing commands.
 */
#include "kit/render/hpgl_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "kit/render/angle.h"
#include "kit/render/vector.h"

namespace kit::render {

namespace {

std::string num(double v) { return decimal_text(v, 4); }

class writer final : public vector_device {
public:
    explicit writer(double units_per_inch) : plu_(hpgl_units_per_inch / units_per_inch), per_inch_(units_per_inch) {}

    void polyline(const std::vector<vpoint>& pts, const pen& p) override {
        // The pen goes first because a change of pen forgets the width, which use_width then sends
        // again.
        use_pen(p.colour);
        use_width(p.line_width);
        use_line_type(p.line_type);
        move(pts.front());
        draw(pts, 1);
    }

    void polygon(const std::vector<vpoint>& pts, const fill& f, rgb colour) override {
        use_pen(colour);
        std::string ft = "FT1;";
        if (f.pattern >= 1 && f.pattern <= 3) {
            // A millimetre is 40 plotter units (1016 / 25.4), so density 2 gives a spacing of 2.5
            // * 40 = 100.
            static const double spacing_mm[] = {4, 2.5, 1.5, 1};
            static const int angle_of[] = {0, 45, 90, 135};
            const int kind = f.pattern == 2 ? 4 : 3;
            ft = "FT" + std::to_string(kind) + "," + num(spacing_mm[std::clamp(f.density, 1, 4) - 1] * 40) + "," +
                 std::to_string(angle_of[std::clamp(f.angle, 1, 4) - 1]) + ";";
        }
        if (ft != fill_type_) {
            body_ += ft + "\n";
            fill_type_ = ft;
        }
        move(pts.front());
        // The pen position on entering polygon mode is the first vertex, so the move comes before
        // PM0; PM2 ends the polygon and FP fills it.
        body_ += "PM0;\n";
        std::vector<vpoint> closed = pts;
        closed.push_back(pts.front());
        draw(closed, 1);
        body_ += "PM2;\nFP;\n";
    }

    void text(const vtext& t) override {
        use_pen(t.colour);
        // Stick-font cells are 1.5 character widths wide and 2 cap heights high.
        const double to_cm = 2.54 / per_inch_;
        // With 72 units to the inch, a cell 72 high measures 2.54 cm and gets a cap height of
        // 1.27.
        const std::string si = "SI" + num(t.cell_width / 1.5 * to_cm) + "," + num(t.cell_height / 2 * to_cm) + ";";
        if (si != size_) {
            body_ += si + "\n";
            size_ = si;
        }
        const double a = radians(t.angle);
        const std::string di = "DI" + num(std::cos(a)) + "," + num(std::sin(a)) + ";";
        if (di != direction_) {
            body_ += di + "\n";
            direction_ = di;
        }
        // LO runs bottom, centre, top as 1 to 3 for left, 4 to 6 for centred and 7 to 9 for right;
        // centred both ways is 3 * 1 + 2 = 5.
        const int origin = 3 * std::clamp(t.align, 0, 2) + (t.valign == 1 ? 3 : t.valign == 2 ? 2 : 1);
        const std::string lo = "LO" + std::to_string(origin) + ";";
        if (lo != origin_) {
            body_ += lo + "\n";
            origin_ = lo;
        }
        move(t.at);
        std::string s;
        // ETX ends a label, so one inside the text would have the rest read as commands; it
        // becomes a space.
        for (char c : t.text) s += (c == '\x03' || c == '\n' || c == '\r') ? ' ' : c;
        body_ += "LB" + s + "\x03\n";
    }

    std::string finish(double width, double height, const std::string& title) {
        std::string head = "IN;\n";
        std::string name;
        for (char c : title) name += c == '"' ? '\'' : c;
        if (!name.empty()) head += "BP1,\"" + name + "\";\n";
        head += "PS" + std::to_string(units(width)) + "," + std::to_string(units(height)) + ";\n";
        // Pen 0 counts as well as the pens used, which start at 1: three colours need four pens.
        head += "NP" + std::to_string(std::max<size_t>(2, pens_.size() + 1)) + ";\n";
        for (const auto& [colour, n] : pens_)
            head += "PC" + std::to_string(n) + "," + std::to_string(red_of(colour)) + "," +
                    std::to_string(green_of(colour)) + "," + std::to_string(blue_of(colour)) + ";\n";
        head += "WU0;\n";
        return head + body_ + "PU;\nSP0;\n";
    }

private:
    // Rounding works on absolute coordinates, so errors do not add up along a line.
    long units(double v) const { return std::lround(v * plu_); }

    void move(vpoint p) { body_ += "PU" + std::to_string(units(p.x)) + "," + std::to_string(units(p.y)) + ";\n"; }

    void draw(const std::vector<vpoint>& pts, size_t from) {
        std::string cmd;
        int n = 0;
        // The points are split into PD commands of at most 64, the pen staying down between them:
        // 129 points go out as 64, 64 and 1.
        for (size_t i = from; i < pts.size(); ++i) {
            cmd += (n ? "," : "PD") + std::to_string(units(pts[i].x)) + "," + std::to_string(units(pts[i].y));
            if (++n == 64) {
                body_ += cmd + ";\n";
                cmd.clear();
                n = 0;
            }
        }
        if (n) body_ += cmd + ";\n";
    }

    void use_pen(rgb colour) {
        auto it = pens_.find(colour);
        if (it == pens_.end()) it = pens_.emplace(colour, static_cast<int>(pens_.size()) + 1).first;
        if (it->second != pen_) {
            pen_ = it->second;
            body_ += "SP" + std::to_string(pen_) + ";\n";
            width_ = -1;  // a new pen takes its width again
        }
    }

    void use_width(double line_width) {
        const double mm = 0.18 * std::max(1.0, line_width);
        if (mm == width_) return;
        width_ = mm;
        body_ += "PW" + num(mm) + ";\n";
    }

    void use_line_type(int type) {
        // Dashed, dotted, dash-dot and dash-dot-dot as the fixed HP-GL/2 patterns, 4 mm long.
        static const char* const kinds[] = {"LT;", "LT2,4,1;", "LT1,4,1;", "LT4,4,1;", "LT6,4,1;"};
        const std::string lt = kinds[type >= 0 && type <= 4 ? type : 0];
        if (lt == line_type_) return;
        line_type_ = lt;
        body_ += lt + "\n";
    }

    double plu_, per_inch_;
    std::string body_;
    std::map<rgb, int> pens_;
    int pen_ = 0;
    double width_ = -1;
    // The line and fill types start as IN leaves them, so solid work needs no command; the empty
    // text settings make the first text send its own.
    std::string line_type_ = "LT;", fill_type_ = "FT1;", size_, direction_, origin_;
};

}  // namespace

std::string encode_hpgl(const display_list& list, double width, double height, double units_per_inch,
                        const std::string& title) {
    // Put this way, the test also sends NaN to 72, before the writer divides by it.
    if (!(units_per_inch > 0)) units_per_inch = 72;
    writer w(units_per_inch);
    replay_vector(list, width, height, w);
    return w.finish(width, height, to_latin1(title));
}

}  // namespace kit::render
