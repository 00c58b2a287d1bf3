/*
 * Draws plots into metafile, HPGL, PDF and PNG files and checks what a reader of those files would
 * get. Metafiles go through two stages: read_wmf splits the bytes into records and checks the
 * header's totals, then play runs the records on an object table and collects pens, curves and
 * texts. HPGL and PDF are searched as text, and PNG is decoded by Qt. The tests share a fixture
 * that opens a window and a folder on disk. A page is made in a fixed order: select the device,
 * set its options, open the hardcopy, draw, then finish with "S".
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <sstream>

#include "kit/kit.h"
#include "kit/render/file_out.h"
#include "kit/render/png.h"
#include "kit/render/raster.h"
#include "kit/render/wmf_writer.h"
#include "pg_plots.h"

namespace fs = std::filesystem;

namespace {

// ---- a small reader of placeable Windows metafiles, record by record ----

struct wmf_record {
    // Zero marks the end record, at which read_wmf stops.
    uint16_t function = 0;
    // The 16-bit words after the size and function words, kept raw, so signed coordinates and
    // packed bytes are unpacked by whoever uses them.
    std::vector<uint16_t> params;
};

// An empty problem means the sizes in the header agree with the records found. The other fields
// hold what the file says, right or wrong, and the tests compare them.
struct wmf_file {
    uint32_t key = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    uint16_t inch = 0;
    bool checksum_ok = false;
    uint16_t type = 0, header_size = 0, version = 0, objects = 0;
    // Both are counted in 16-bit words, not bytes, and size_words leaves out the 22-byte placeable
    // header.
    uint32_t size_words = 0, max_record = 0;
    std::vector<wmf_record> records;
    bool ends_with_eof = false;
    std::string problem;
};

// Walks a 22-byte placeable header, an 18-byte standard header and then records from byte 40. It
// does not throw on a bad layout but says so in problem. The checks at the end overwrite one
// another, so the last one to fail is the one reported.
wmf_file read_wmf(const std::vector<uint8_t>& b) {
    wmf_file f;
    // Little-endian, with no bounds check of its own: the 40-byte test covers the header reads and
    // the loop's tests are there for the records.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    // 22 + 18 bytes of headers must be there before the fixed offsets below are read.
    if (b.size() < 40) {
        f.problem = "too short";
        return f;
    }
    f.key = u32(0);
    f.left = static_cast<int16_t>(u16(6));
    f.top = static_cast<int16_t>(u16(8));
    f.right = static_cast<int16_t>(u16(10));
    f.bottom = static_cast<int16_t>(u16(12));
    f.inch = u16(14);
    uint16_t sum = 0;
    // The checksum is the exclusive or of the ten words in bytes 0 to 19; the word at byte 20
    // stores it and so is left out.
    for (size_t i = 0; i < 20; i += 2) sum ^= u16(i);
    f.checksum_ok = sum == u16(20);
    f.type = u16(22);
    f.header_size = u16(24);
    f.version = u16(26);
    f.size_words = u32(28);
    f.objects = u16(32);
    f.max_record = u32(34);
    size_t at = 22 + 18;
    // Starts at 9 because the standard header's own 18 bytes count towards the file size it
    // states.
    uint32_t words = 9, largest = 0;
    while (at + 6 <= b.size()) {
        const uint32_t size = u32(at);
        // A record has at least two words of size and one of function. Without the lower limit a
        // size of zero would leave the loop standing at the same place.
        if (size < 3 || at + 2 * size > b.size()) {
            f.problem = "bad record size at " + std::to_string(at);
            return f;
        }
        wmf_record r;
        r.function = u16(at + 4);
        // Parameters start at word 3: a record of size 5 has two, at bytes 6 and 8 from its start.
        for (uint32_t k = 3; k < size; ++k) r.params.push_back(u16(at + 2 * k));
        words += size;
        largest = std::max(largest, size);
        at += 2 * size;
        f.records.push_back(std::move(r));
        // The end record is tested after it has been counted, since the header's total includes
        // its three words.
        if (f.records.back().function == 0) {
            f.ends_with_eof = true;
            break;
        }
    }
    // Also catches a tail of fewer than 6 bytes, where the loop stops without having met an end
    // record.
    if (at != b.size()) f.problem = "bytes after the end record";
    if (words != f.size_words) f.problem = "header size " + std::to_string(f.size_words) + " != " + std::to_string(words);
    if (largest != f.max_record) f.problem = "largest record " + std::to_string(largest);
    return f;
}

// A file that cannot be opened gives an empty vector, which read_wmf then reports as too short.
// Binary mode keeps line ends from being translated on Windows.
std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the bytes unchanged, so a position in the string is an offset in the file; the PDF test
// relies on that for the cross-reference table.
std::string text_of(const fs::path& p) {
    auto b = bytes_of(p);
    return {b.begin(), b.end()};
}

// A metafile colour is two words: red in the low byte and green in the high byte of the first,
// blue in the low byte of the second. Words 0x0000 and 0x00FF give pure blue.
kit::render::rgb colour_of(uint16_t lo, uint16_t hi) { return kit::render::rgb_of(lo & 255, lo >> 8, hi & 255); }

// The metafile played on an object table: what each record selects, and the polylines per pen colour.
struct wmf_play {
    // most_alive is the largest number of table places in use at one time, which the header's
    // object count should equal.
    int pens = 0, brushes = 0, fonts = 0, most_alive = 0;
    std::string problem;
    // Keyed by colour alone, so lines from different pens of the same colour end up together, in
    // drawing order.
    std::map<kit::render::rgb, std::vector<std::vector<std::pair<int, int>>>> polylines;
    std::vector<kit::render::rgb> brush_colours;
    std::vector<std::string> texts;
};

// Follows the metafile rule that objects have no names: a new one takes the lowest free place, and
// select and delete refer to it by that index. It stops at the first record that breaks the rule
// and leaves the reason in problem, with the results gathered so far.
wmf_play play(const wmf_file& f) {
    wmf_play p;
    struct object {
        uint16_t function;
        std::vector<uint16_t> params;
    };
    // Sized from the header, so a header that promises too few places shows up as a full table.
    std::vector<std::optional<object>> table(f.objects);
    // A copy of the selected pen, not an index: deleting its place or filling it with another
    // object does not change the colour of later lines.
    std::optional<object> pen;
    for (const auto& r : f.records) {
        switch (r.function) {
            case kit::render::wmf::create_pen:
            case kit::render::wmf::create_brush:
            case kit::render::wmf::create_font: {
                size_t i = 0;
                while (i < table.size() && table[i]) ++i;
                // No free place was found. With places 0 and 2 taken in a table of three, the
                // search stops at 1 and this is not reached.
                if (i == table.size()) {
                    p.problem = "object table of " + std::to_string(f.objects) + " is full";
                    return p;
                }
                table[i] = object{r.function, r.params};
                // Counted after a create because that is the one step at which the number can
                // grow.
                int alive = 0;
                for (const auto& o : table) alive += o.has_value();
                p.most_alive = std::max(p.most_alive, alive);
                if (r.function == kit::render::wmf::create_pen) ++p.pens;
                if (r.function == kit::render::wmf::create_brush) {
                    ++p.brushes;
                    // Word 0 of a brush is its style; the colour follows in words 1 and 2.
                    p.brush_colours.push_back(colour_of(r.params[1], r.params[2]));
                }
                if (r.function == kit::render::wmf::create_font) ++p.fonts;
                break;
            }
            case kit::render::wmf::select_object:
                if (r.params[0] >= table.size() || !table[r.params[0]]) {
                    p.problem = "select of an empty place";
                    return p;
                }
                // Brushes and fonts share the table and are checked for a valid place, but what
                // they select is not tracked, so a select of one leaves the pen as it was.
                if (table[r.params[0]]->function == kit::render::wmf::create_pen) pen = table[r.params[0]];
                break;
            case kit::render::wmf::delete_object:
                if (r.params[0] >= table.size() || !table[r.params[0]]) {
                    p.problem = "delete of an empty place";
                    return p;
                }
                // Frees the place for the next create, which is how a long file can do with a
                // small table.
                table[r.params[0]].reset();
                break;
            case kit::render::wmf::polyline: {
                if (!pen) {
                    p.problem = "polyline without a pen";
                    return p;
                }
                std::vector<std::pair<int, int>> pts;
                // Word 0 is the number of points and x, y pairs follow: point 1 is in words 3 and
                // 4. The casts to int16_t make 0xFFFF read as -1.
                const int n = r.params[0];
                for (int k = 0; k < n; ++k)
                    pts.emplace_back(static_cast<int16_t>(r.params[1 + 2 * k]), static_cast<int16_t>(r.params[2 + 2 * k]));
                // A pen holds its style in word 0 and its width in words 1 and 2, so its colour is
                // in words 3 and 4.
                p.polylines[colour_of(pen->params[3], pen->params[4])].push_back(pts);
                break;
            }
            case kit::render::wmf::text_out: {
                std::string s;
                // Characters are packed two to a word, low byte first: k = 0 and 1 come from
                // params[1], k = 2 from the low byte of params[2].
                for (int k = 0; k < r.params[0]; ++k) s += static_cast<char>(k % 2 ? r.params[1 + k / 2] >> 8 : r.params[1 + k / 2] & 255);
                p.texts.push_back(s);
                break;
            }
            default: break;
        }
    }
    return p;
}

// Looks at the vertices alone, not at the segments between them, with the tolerance applied to x
// and y separately and its limit included.
bool contains_point(const std::vector<std::pair<int, int>>& pts, int x, int y, int tol) {
    for (const auto& [px, py] : pts)
        if (std::abs(px - x) <= tol && std::abs(py - y) <= tol) return true;
    return false;
}

// The folder outlives a test and a run, so a test that checks for a file should delete the old one
// first, as make does.
class Hardcopy : public ::testing::Test {
protected:
    void SetUp() override {
        kit::script::reset();
        kit::WindowOpen(7, -1, -1, 800, 600, 0, "plot");
        dir = fs::path(TEM_BINARY_DIR) / "kit_hardcopy_test";
        fs::create_directories(dir);
    }

    // A hardcopy of a plot on a device with the sizes the callers give.
    fs::path make(int driver, const std::string& name, int width, int height, bool decay = true) {
        const fs::path p = dir / name;
        // A file left by an earlier run must not pass for this one's output.
        fs::remove(p);
        kit::IGrHardcopySelect(1, driver);
        kit::IGrHardcopyOptions(5, 1);
        kit::IGrHardcopyOptions(kit::HardcopyWidth, width);
        kit::IGrHardcopyOptions(kit::HardcopyHeight, height);
        kit::IGrHardcopyOptions(kit::HardcopyLeft, 0);
        kit::IGrHardcopyOptions(kit::HardcopyTop, 0);
        kit::IGrHardcopyOptions(6, 0);
        kit::IGrHardcopyOptions(9, 8);
        // The options have to be set by now, as the page opens here; what is drawn from here to
        // "S" goes to the file.
        kit::IGrHardcopy(p.string(), "plot");
        if (decay) {
            pg_plots::draw_decay_plot();
        } else {
            pg_plots::section_layout();
            pg_plots::draw_contour_section();
        }
        kit::IGrHardcopy("S");
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. On failure
        // the path still goes back and the caller's own checks run.
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
        return p;
    }

    fs::path dir;
};

TEST_F(Hardcopy, DecayPlotAsMetafileReadsBackRecordByRecord) {
    const auto path = make(kit::hardcopy_device_wmf, "decay.wmf", 680, 510);
    const wmf_file f = read_wmf(bytes_of(path));
    // Stops here on a bad layout, because play indexes into parameters without checking how many a
    // record has.
    ASSERT_EQ(f.problem, "");
    EXPECT_EQ(f.key, 0x9AC6CDD7u);
    EXPECT_EQ(f.right - f.left, 680);
    EXPECT_EQ(f.bottom - f.top, 510);
    EXPECT_EQ(f.inch, 72);
    EXPECT_TRUE(f.checksum_ok);
    EXPECT_EQ(f.type, 1);
    EXPECT_EQ(f.header_size, 9);
    EXPECT_EQ(f.version, 0x0300);
    EXPECT_TRUE(f.ends_with_eof);

    const wmf_play p = play(f);
    ASSERT_EQ(p.problem, "");
    EXPECT_EQ(p.most_alive, f.objects);  // the header's table is as large as needed, no larger
    EXPECT_LE(f.objects, 4);
    EXPECT_GE(p.pens, 3);   // black, blue, red
    EXPECT_GE(p.brushes, 2);  // white ground, red dots
    EXPECT_GE(p.fonts, 1);

    // The calculated curve, one blue polyline from the plot's top edge to its right edge
    // (page y downward): enters at t = 0.0464 (x 170, y 64), passes t = 1 (340, 191), leaves at (595, 383).
    ASSERT_EQ(p.polylines.count(kit::render::rgb_of(0, 0, 255)), 1u);
    const auto& blue = p.polylines.at(kit::render::rgb_of(0, 0, 255));
    // A curve broken into pieces would give several entries here, even if they looked the same on
    // paper.
    ASSERT_EQ(blue.size(), 1u);
    // The page is 510 high and y runs down: the entry point lies 446.25 above the bottom, and 510
    // - 446.25 = 63.75 rounds to 64.
    EXPECT_NEAR(blue[0].front().first, 170, 1);
    EXPECT_NEAR(blue[0].front().second, 64, 1);
    EXPECT_TRUE(contains_point(blue[0], 340, 191, 1));
    EXPECT_NEAR(blue[0].back().first, 595, 1);
    EXPECT_NEAR(blue[0].back().second, 383, 1);
    // Red: the error bars (the dots are filled polygons); the one at t = 0.03 lies
    // above the plot area with its dot and is clipped away; the bars are vertical.
    const auto& red = p.polylines.at(kit::render::rgb_of(255, 0, 0));
    EXPECT_EQ(red.size(), 3u);
    for (const auto& bar : red) EXPECT_EQ(bar.front().first, bar.back().first);
    EXPECT_NE(std::find(p.texts.begin(), p.texts.end(), "Time (msec)"), p.texts.end());
    EXPECT_NE(std::find(p.texts.begin(), p.texts.end(), "Decay"), p.texts.end());
}

TEST_F(Hardcopy, MetafileOfTheSectionAtTheLogicalSizeGiven) {
    // 120 units per cm on a 24 x 17.8 cm page.
    kit::IGrHardcopyOptions(kit::HardcopyResolution, 305);
    // make sets no resolution, so the value set above still holds when the file is written.
    const auto path = make(kit::hardcopy_device_wmf, "section.wmf", 2880, 2136, false);
    const wmf_file f = read_wmf(bytes_of(path));
    ASSERT_EQ(f.problem, "");
    EXPECT_EQ(f.right, 2880);
    EXPECT_EQ(f.bottom, 2136);
    // 305 units to the inch are 305 / 2.54 = 120.08 to the centimetre, so 2880 units come to about
    // 24 cm.
    EXPECT_EQ(f.inch, 305);
    const wmf_play p = play(f);
    ASSERT_EQ(p.problem, "");
    for (int c : pg_plots::section_colours) {
        // The bands are looked up as brushes, since a filled area takes its colour from the brush
        // and not from the pen.
        const auto rgb = static_cast<kit::render::rgb>(c);
        EXPECT_NE(std::find(p.brush_colours.begin(), p.brush_colours.end(), rgb), p.brush_colours.end());
    }
}

TEST_F(Hardcopy, DecayCurveInHpglCommands) {
    const auto path = make(kit::hardcopy_device_hpgl, "decay.hpg", 680, 510);
    std::istringstream in(text_of(path));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "IN;");
    // A point is 1016 / 72 plotter units: 680 gives 9595.6 and 510 gives 7196.7, both rounded.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PS9596,7197;"), lines.end());  // 680 x 510 points in plotter units
    // The pen defined blue, then its one curve: PU to the entry at the top edge, PD through the points.
    std::string pen;
    // In "PC3,0,0,255;" the text from the first comma on is the colour and the digits before it
    // are the pen number, here "3". Pen numbers are not fixed, so the test has to find this one.
    for (const auto& l : lines)
        if (l.rfind("PC", 0) == 0 && l.size() > 10 && l.substr(l.find(',')) == ",0,0,255;") pen = l.substr(2, l.find(',') - 2);
    ASSERT_FALSE(pen.empty());
    std::vector<std::vector<std::pair<long, long>>> curves;
    bool selected = false;
    for (const auto& l : lines) {
        // The whole command is compared, so pen 1 is not mistaken for pen 12, and choosing another
        // pen switches collection off again.
        if (l.rfind("SP", 0) == 0) selected = l == "SP" + pen + ";";
        if (!selected) continue;
        std::vector<long> v;
        if (l.rfind("PU", 0) == 0 || l.rfind("PD", 0) == 0) {
            // Drops the two command letters and the closing semicolon: "PU2399,6297;" becomes
            // "2399,6297".
            std::string body = l.substr(2, l.size() - 3);
            std::istringstream ns(body);
            for (std::string n; std::getline(ns, n, ',');) v.push_back(std::stol(n));
        }
        // A pen-up move starts a new curve and the pen-down points are added to it, so a PU has to
        // come before the first PD of this pen.
        if (l.rfind("PU", 0) == 0) curves.push_back({});
        for (size_t k = 0; k + 1 < v.size(); k += 2) curves.back().emplace_back(v[k], v[k + 1]);
    }
    ASSERT_EQ(curves.size(), 1u);
    const auto& c = curves[0];
    auto near = [](std::pair<long, long> p, long x, long y) { return std::abs(p.first - x) <= 1 && std::abs(p.second - y) <= 1; };
    EXPECT_TRUE(near(c.front(), 2399, 6297));  // (170, 446.25) points at 1016/72 plotter units each
    EXPECT_TRUE(std::any_of(c.begin(), c.end(), [&](auto p) { return near(p, 4798, 4498); }));  // t = 1
    EXPECT_TRUE(near(c.back(), 8396, 1799));   // (595, 127.5) points
    // Text: size, origin and label with its terminator.
    EXPECT_NE(text_of(path).find("LBTime (msec)\x03"), std::string::npos);
}

// The unpacked size is not known beforehand, so the buffer starts at 64 KiB and grows fourfold
// while zlib says it is too small. Other errors give an empty string, which the caller must test
// for.
std::string inflate(const std::string& z) {
    for (uLongf size = 1 << 16;; size *= 4) {
        std::string out(size, '\0');
        uLongf len = size;
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(z.data()),
                                  static_cast<uLong>(z.size()));
        if (rc == Z_OK) return out.substr(0, len);
        if (rc != Z_BUF_ERROR) return {};
    }
}

TEST_F(Hardcopy, PrinterWritesAPdfPageWithThePlotPlacedOnThePaper) {
    // One scripted answer for two dialogs: the first is cancelled and the second, with nothing
    // left in the script, takes its default.
    kit::script::box(kit::answer_cancel);
    kit::WHardcopyOptions(2);
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), 0);
    kit::WHardcopyOptions(2);  // confirmed by default
    EXPECT_EQ(kit::WInfoDialog(kit::ExitButtonCommon), 1);
    EXPECT_EQ(kit::script::records_of("box").back().title, "Print");
    // A4 landscape; the 24 x 18 cm plot 81 points from the left, 28 from the top.
    EXPECT_NEAR(kit::printer_page(kit::PrinterPaperWidth) * 2.54 / 72, 29.7, 1e-4);
    EXPECT_NEAR(kit::printer_page(kit::PrinterPaperHeight) * 2.54 / 72, 21.0, 1e-4);
    const fs::path pdf = dir / "decay.pdf";
    fs::remove(pdf);
    kit::IGrHardcopySelect(1, kit::hardcopy_device_printer);
    kit::IGrHardcopyOptions(kit::HardcopyWidth, 680);
    kit::IGrHardcopyOptions(kit::HardcopyHeight, 510);
    kit::IGrHardcopyOptions(kit::HardcopyLeft, 81);
    kit::IGrHardcopyOptions(kit::HardcopyTop, 28);
    // The file name is the second argument here and ends in .plt; the page is expected under the
    // same name with .pdf.
    kit::IGrHardcopy("", (dir / "decay.plt").string());
    pg_plots::draw_decay_plot();
    kit::IGrHardcopy("S");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(kit::script::records_of("print").back().text, pdf.string());

    const std::string s = text_of(pdf);
    // rfind with position 0 can match at the very start and nowhere else.
    EXPECT_EQ(s.rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(s.substr(s.size() - 6), "%%EOF\n");
    // Every object where the cross-reference table says it is.
    const size_t xref = std::stoul(s.substr(s.rfind("startxref") + 10));
    ASSERT_EQ(s.compare(xref, 4, "xref"), 0);
    // Five characters skip "xref" and its line end. The first object number and the count come
    // next, then three fields for each object.
    std::istringstream x(s.substr(xref + 5));
    int first = 0, count = 0;
    x >> first >> count;
    ASSERT_GE(count, 6);
    for (int i = 0; i < count; ++i) {
        std::string off, gen, kind;
        x >> off >> gen >> kind;
        // Free entries, such as the one for object 0, point to no object.
        if (kind != "n") continue;
        const std::string head = std::to_string(i) + " 0 obj";
        EXPECT_EQ(s.compare(std::stoul(off), head.size(), head), 0) << i;
    }
    EXPECT_NE(s.find("/MediaBox [0 0 841.89 595.276]"), std::string::npos);
    EXPECT_NE(s.find("/BaseFont /Helvetica "), std::string::npos);
    const size_t len_at = s.find("/Length ") + 8;
    // stoul stops at the first character that is not a digit. The page's content is taken from the
    // first stream that states a length.
    const size_t len = std::stoul(s.substr(len_at));
    const std::string content = inflate(s.substr(s.find("stream\n", len_at) + 7, len));
    ASSERT_FALSE(content.empty());
    EXPECT_NE(content.find("1 0 0 1 81 57.276 cm"), std::string::npos);  // 595.276 - 28 - 510 from the bottom
    EXPECT_NE(content.find("0 0 1 RG"), std::string::npos);               // the blue curve ...
    EXPECT_NE(content.find("340 318.75 l"), std::string::npos);          // ... through t = 1, v = 10
    // Brackets delimit a string in PDF, so those inside the text must be escaped.
    EXPECT_NE(content.find("(Time \\(msec\\)) Tj"), std::string::npos);
}

TEST_F(Hardcopy, PngOfTheSectionAtTheDeviceResolutionLeavesTheScreenAlone) {
    // The layout is set before the hardcopy opens and holds on its page.
    pg_plots::section_layout();
    // Compared again after the finish: had the section been drawn into the window's list as well,
    // the count would have grown.
    const size_t on_screen = kit::window_display_list(0).items.size();
    const fs::path png = dir / "section.png";
    fs::remove(png);
    kit::IGrHardcopySelect(1, kit::hardcopy_device_png);
    kit::IGrHardcopyOptions(26, 3);
    kit::IGrHardcopyOptions(23, 24);
    kit::IGrHardcopyOptions(kit::HardcopyWidth, 900);
    kit::IGrHardcopyOptions(kit::HardcopyHeight, 600);
    kit::IGrHardcopyOptions(kit::HardcopyResolution, 400);
    kit::IGrHardcopy(png.string(), "section");
    EXPECT_TRUE(kit::hardcopy_open());
    pg_plots::draw_contour_section();
    kit::IGrHardcopy("S");
    EXPECT_FALSE(kit::hardcopy_open());
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    EXPECT_EQ(kit::window_display_list(0).items.size(), on_screen);
    kit::IGrMarker(1, 1, 1);  // drawing is back on the screen
    EXPECT_EQ(kit::window_display_list(0).items.size(), on_screen + 1);

    kit::render::ensure_gui();
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(png.string()), "PNG"));
    EXPECT_EQ(img.width(), 900);
    EXPECT_EQ(img.height(), 600);
    // 400 / 0.0254 = 15748.03 pixels to the metre, which PNG stores as a whole number.
    EXPECT_EQ(img.dotsPerMeterX(), 15748);  // 400 to the inch
    // Plot units to pixels: x 90 + 72 x, y 540 - 48 y.
    EXPECT_EQ(img.pixel(90 + 72 * 2, 540 - 48 * 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(90 + 72 * 4, 540 - 48 * 5), qRgb(0, 255, 0));
    // Plot position (0.5, 5) is pixel (126, 300), which no band covers, so the white ground must
    // show.
    EXPECT_EQ(img.pixel(90 + 36, 540 - 48 * 5), qRgb(255, 255, 255));
}

// A page painted and encoded a strip of rows at a time is the page painted
// whole, pixel for pixel, whatever the strips' height (the grid fill, lines,
// markers and texts cut by strip edges), as an outside decoder reads it.
TEST_F(Hardcopy, PngPagePaintedInStripsIsThePagePaintedWhole) {
    pg_plots::section_layout();
    pg_plots::draw_contour_section();
    kit::IGrColour("BLACK");
    kit::WGrTextFont(102, 0, 0.03f, 0.07f);
    kit::WGrTextString(2.0f, 4.0f, "Strips");
    kit::IGrMarker(5.0f, 5.0f, 6);
    const auto& list = kit::window_display_list(0);
    // Neither 7 nor 64 divides 407: strips of 7 rows leave a last one of 1 row, and strips of 64
    // leave 23, so a short final strip is tested too.
    constexpr int W = 613, H = 407;
    const kit::render::image whole = kit::render::rasterise(list, W, H);
    kit::render::ensure_gui();
    for (const size_t strip_rows : {size_t{1}, size_t{7}, size_t{64}, size_t{H}}) {
        SCOPED_TRACE(strip_rows);
        const fs::path png = dir / "strips.png";
        // The last argument is a size in bytes at four bytes a pixel: 7 rows of 613 pixels make
        // 17164.
        ASSERT_TRUE(kit::render::write_png_page(png.string(), list, W, H, 5905.5, strip_rows * W * 4));
        QImage img;
        ASSERT_TRUE(img.load(QString::fromStdString(png.string()), "PNG"));
        ASSERT_EQ(img.width(), W);
        ASSERT_EQ(img.height(), H);
        EXPECT_EQ(img.dotsPerMeterX(), 5906);
        // Mismatches are counted and checked once, as a check per pixel could print up to 249491
        // failures for one strip height.
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto c = whole.at(x, y);
                // The mask drops the alpha byte that QImage puts above red, green and blue.
                if ((img.pixel(x, y) & 0xFFFFFFu) != static_cast<unsigned>(kit::render::red_of(c) << 16 |
                                                                           kit::render::green_of(c) << 8 |
                                                                           kit::render::blue_of(c)))
                    ++differ;
            }
        EXPECT_EQ(differ, 0);
    }
    // A page whose stream fills several chunks (noise does not compress).
    kit::render::image noise;
    noise.width = noise.height = 700;
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 700 * 700; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.pixels.push_back(seed >> 8 & 0xFFFFFFu);
    }
    const auto bytes = kit::render::encode_png(noise);
    // The pixels take 700 x 700 x 3 = 1470000 bytes as plain RGB, so noise that hardly shrinks
    // stays above 1 MiB.
    EXPECT_GT(bytes.size(), std::size_t{1} << 20);
    QImage q;
    ASSERT_TRUE(q.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG"));
    // The last pixel comes from the end of the stream, where a lost or misordered chunk would
    // show.
    EXPECT_EQ(q.pixel(699, 699) & 0xFFFFFFu,
              static_cast<unsigned>(kit::render::red_of(noise.pixels.back()) << 16 |
                                    kit::render::green_of(noise.pixels.back()) << 8 |
                                    kit::render::blue_of(noise.pixels.back())));
    // A folder that cannot be written to: no file.
    EXPECT_FALSE(kit::render::write_png_page((dir / "no such folder" / "p.png").string(), list, W, H, 0));
}

// A producer that fails with an exception (memory running out while a page
// is painted) leaves neither the file nor its temporary twin.
TEST_F(Hardcopy, AFileWhoseProducerThrowsLeavesNothing) {
    // A folder of its own, emptied first, lets the test ask for no files at all without knowing
    // what the temporary one is called.
    const fs::path folder = dir / "thrown";
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_THROW(kit::render::write_file_streamed((folder / "p.png").string(),
                                                  [](const kit::render::byte_sink& put) -> bool {
                                                      // Some bytes go out before the throw, so there is
                                                      // output to clean up.
                                                      put("half", 4);
                                                      throw std::bad_alloc();
                                                  }),
                 std::bad_alloc);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Hardcopy, SectionAsHpglAndPdfFillsItsBands) {
    const auto hpg = make(kit::hardcopy_device_hpgl, "section.hpg", 850, 567, false);
    const std::string h = text_of(hpg);
    EXPECT_NE(h.find("PC"), std::string::npos);
    // PM0 starts a polygon, PM2 ends it and FP fills it; an outline alone would have no FP.
    EXPECT_NE(h.find("PM0;"), std::string::npos);
    EXPECT_NE(h.find("PM2;\nFP;"), std::string::npos);
    EXPECT_NE(h.find(",0,255,0;"), std::string::npos);  // the green band's pen
    kit::IGrHardcopyOptions(kit::HardcopyLeft, 0);
    const auto pdf = make(kit::hardcopy_device_printer, "section.pdf", 850, 567, false);
    EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(Hardcopy, FailuresShowAsKitErrors) {
    kit::IGrHardcopySelect(1, 4);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
    kit::IGrHardcopyOptions(kit::HardcopyWidth, 0);
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
    kit::IGrHardcopy("S");  // nothing open: nothing to finish
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0);
    // A file that cannot be written: the error at the finish, no file, drawing back on the screen.
    const fs::path bad = dir / "no such folder" / "x.wmf";
    kit::IGrHardcopySelect(1, kit::hardcopy_device_wmf);
    kit::IGrHardcopy(bad.string());
    // Refused while the first is open, and it must not replace it: the finish below still reports
    // the error of the first, and second.wmf is not created.
    kit::IGrHardcopy((dir / "second.wmf").string());  // one hardcopy at a time
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_argument);
    pg_plots::draw_decay_plot();
    // A lower-case "s" finishes a hardcopy too.
    kit::IGrHardcopy("s");
    EXPECT_EQ(kit::InfoError(kit::ErrorCode), kit::err_image);
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(dir / "second.wmf"));
    EXPECT_FALSE(kit::hardcopy_open());
}

}  // namespace
