// Pantero run as its own process, headless, on what users hand it by
// mistake or by the nature of their survey: an export type it does not
// know, a mistyped coordinate or limit, a line of two stations 4 m apart,
// settings files it cannot read, a line of 10,000 stations, and a machine
// that cannot start the threads the painting needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

// A sounding of the made-up line: station number, map position, ground.
struct sounding {
    double stn, east, north, ground;
};

// Soundings k = 0..n-1 every `step` metres east from (5000, 10000), ground at 250.
std::vector<sounding> straight_line(int n, double step = 10.0) {
    std::vector<sounding> s;
    for (int k = 0; k < n; ++k) s.push_back({100.0 + step * k, 5000.0 + step * k, 10000.0, 250.0});
    return s;
}

// A smooth-model table: every sounding's rows every 20 m from its ground
// down 400 m, 100 ohm-m with a 10 ohm-m layer 100 to 150 m down.
std::string m1d_text(const std::vector<sounding>& line, int rows = 21) {
    std::ostringstream out;
    out.precision(12);
    out << "Station,East,North,Zinv,ResInv\n\"made-up models\"\n";
    for (const sounding& s : line)
        for (int r = 0; r < rows; ++r) {
            const double depth = 20.0 * r;
            out << s.stn << "," << s.east << "," << s.north << "," << s.ground - depth << ","
                << (depth > 100.0 && depth < 150.0 ? 10 : 100) << "\n";
        }
    return out.str();
}

class PanteroInputs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pantero_inputs.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    int pantero(const std::vector<std::string>& args) const { return program_files::run_in("pantero", args, dir_); }
    std::string err() const { return fs::exists(dir_ / "pantero.err") ? read(dir_ / "pantero.err") : std::string(); }
    std::string log() const { return fs::exists(dir_ / "pantero.log") ? read(dir_ / "pantero.log") : std::string(); }
    // The files of the folder other than the program's log and error files.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n != "pantero.log" && n != "pantero.err") out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// An automatic run asked for an export it does not know makes none; a
// known type on the command line overrides an unknown one in the settings.
TEST_F(PanteroInputs, UnknownExportTypeExportsNothing) {
    struct row {
        const char* mde;  // settings file, or none
        const char* plot;
        int status;
        std::vector<std::string> written;
    };
    const row rows[] = {
        {nullptr, "PLOT=csv", 1, {}},
        {nullptr, "PLOT=foo", 1, {}},
        {"$PANTERO: PlotExport = bmp\n", nullptr, 1, {}},
        {"$PANTERO: PlotExport = png\n", "PLOT=foo", 1, {}},
        {"$PANTERO: PlotExport = bmp\n", "PLOT=png", 0, {"lR.png"}},
    };
    for (const row& r : rows) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        write("l.m1d", m1d_text(straight_line(5)));
        std::vector<std::string> want = {"l.m1d"};
        if (r.mde) {
            write("l.mde", r.mde);
            want.push_back("l.mde");
        }
        std::vector<std::string> args = {"l.m1d", "CNTVAR=RES"};
        if (r.plot) args.push_back(r.plot);
        const std::string what = std::string(r.mde ? r.mde : "") + (r.plot ? r.plot : "");
        EXPECT_EQ(pantero(args), r.status) << what;
        want.insert(want.end(), r.written.begin(), r.written.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(files(), want) << what;
        if (r.status != 0) {
            EXPECT_NE(err().find("unknown export type"), std::string::npos) << what << err();
        }
    }
}

// One mistyped coordinate or limit is refused, naming the station or the
// setting and its value, before anything is drawn: no picture kilometres
// wide, whatever the run would have written.
TEST_F(PanteroInputs, MistypedCoordinateOrLimitIsRefusedByName) {
    struct row {
        const char* what;
        int station;  // whose East becomes 1e9 (-1 none)
        const char* mde;
        const char* message;
    };
    const row rows[] = {
        {"a station's East", 2, "", "Station 120 lies far off the line, at East 1.0000000E+09, North 10000"},
        {"the first station's East", 0, "", "Station 100 lies far off the line, at East 1.0000000E+09, North 10000"},
        {"the last station's East", 4, "", "Station 140 lies far off the line, at East 1.0000000E+09, North 10000"},
        {"ElvMin", -1, "$PANTERO: ElvMin = -1e9\n", "The setting ElvMin (bottom elevation) = -1.0000000E+09 lies far beyond"},
        {"ElvMax", -1, "$PANTERO: ElvMax = 1e9\n", "The setting ElvMax (top elevation) = 1.0000000E+09 lies far beyond"},
        {"Line.Stn.Right", -1, "$ Line.Stn.Right = 1e9\n", "The setting Line.Stn.Right (right station) = 1.0000000E+09 lies far beyond"},
        {"XScale", -1, "$PANTERO: XScale = 1\n", "The line is 45 m long at XScale (horizontal scale) = 1;"},
    };
    for (const row& r : rows) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        auto line = straight_line(5);
        if (r.station >= 0) line[static_cast<std::size_t>(r.station)].east = 1e9;
        write("l.m1d", m1d_text(line));
        const std::string model = read(dir_ / "l.m1d");
        if (*r.mde) write("l.mde", r.mde);
        EXPECT_EQ(pantero({"l.m1d", "CNTVAR=RES", "PLOT=png"}), 1) << r.what;
        EXPECT_NE(err().find("more than a picture holds"), std::string::npos) << r.what << "\n" << err();
        EXPECT_NE(err().find(r.message), std::string::npos) << r.what << "\n" << err();
        EXPECT_FALSE(fs::exists(dir_ / "lR.png")) << r.what;
        EXPECT_EQ(read(dir_ / "l.m1d"), model) << r.what;
    }
}

// ---- the metafile's texts, as the program placed them

uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
int16_t s16(const std::string& b, std::size_t at) { return static_cast<int16_t>(u16(b, at)); }
uint32_t u32(const std::string& b, std::size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }

struct wmf_text {
    std::string text;
    double x1, y1, x2, y2;  // box, metafile units, y downwards
    int angle;              // tenths of a degree
    int x, y;               // anchor
};

// Every TEXTOUT with the box its font gives it: width from the font's
// character width, height from its cell, placed by the text alignment.
std::vector<wmf_text> metafile_texts(const std::string& b) {
    std::vector<wmf_text> out;
    int height = 0, width = 0, angle = 0;
    uint16_t align = 0;
    for (std::size_t at = 22 + 18; at + 6 <= b.size();) {
        const uint32_t words = u32(b, at);
        const uint16_t fn = u16(b, at + 4);
        if (words < 3) break;
        const std::size_t p = at + 6;
        if (fn == 0x02FB) {  // CREATEFONTINDIRECT (the writer selects it at once)
            height = std::abs(s16(b, p));
            width = std::abs(s16(b, p + 2));
            angle = s16(b, p + 4);
        } else if (fn == 0x012E) {  // SETTEXTALIGN
            align = u16(b, p);
        } else if (fn == 0x0521) {  // TEXTOUT
            const int n = s16(b, p);
            const std::string s = b.substr(p + 2, static_cast<std::size_t>(n));
            const std::size_t q = p + 2 + static_cast<std::size_t>((n + 1) / 2 * 2);
            const int y = s16(b, q), x = s16(b, q + 2);
            const double w = static_cast<double>(n) * width;
            const double left = (align & 6) == 6 ? x - w / 2 : (align & 2) ? x - w : x;
            const double bottom = (align & 8) ? y : y + height;  // TA_BOTTOM, else TA_TOP
            out.push_back({s, left, bottom - height, left + w, bottom, angle, x, y});
        } else if (fn == 0x0000) {
            break;
        }
        at += words * 2;
    }
    return out;
}

// A line of two stations 4 m apart, at the default 1:10000: its section is
// a sixteenth of a centimetre wide. The elevation labels read in order, a
// line apart at least; the second station's label does not stand on the
// first's; the line title stays on the page, clear of the title block; the
// log says which scale fits the labels.
TEST_F(PanteroInputs, ShortLineLabelsReadInOrderAndTheLogSaysWhichScaleFits) {
    auto line = straight_line(2, 4.0);
    write("s.m1d", m1d_text(line));
    write("s.mde", "$PANTERO: LnTitle = Repeat readings at the base station, line 7\n");
    ASSERT_EQ(pantero({"s.m1d", "CNTVAR=RES", "PLOT=wmf"}), 0) << err();
    EXPECT_NE(log().find("The section is 0.06 cm wide, narrower than its labels (9.451 cm): XScale = 50 would fit them."),
              std::string::npos)
        << log();
    const std::string b = read(dir_ / "sR.wmf");
    const double W = u16(b, 10);  // page width, metafile units
    const auto texts = metafile_texts(b);
    ASSERT_FALSE(texts.empty());

    // Elevation labels: the numbers of each side's column (one anchor x)
    // beside the section, left of the colour bar's.
    std::map<int, std::vector<const wmf_text*>> columns;
    for (const auto& t : texts) {
        char* end = nullptr;
        std::strtod(t.text.c_str(), &end);
        if (t.angle == 0 && end && *end == '\0' && !t.text.empty() && t.x < W / 2) columns[t.x].push_back(&t);
    }
    int sides = 0;
    for (auto& [x, col] : columns) {
        if (col.size() < 3) continue;
        ++sides;
        std::sort(col.begin(), col.end(), [](const wmf_text* a, const wmf_text* c) { return a->y < c->y; });
        for (std::size_t k = 1; k < col.size(); ++k) {
            EXPECT_GT(std::stod(col[k - 1]->text), std::stod(col[k]->text)) << "labels out of order at x " << x;
            EXPECT_GE(col[k]->y - col[k - 1]->y, col[k]->y2 - col[k]->y1) << col[k - 1]->text << " over " << col[k]->text;
        }
    }
    EXPECT_EQ(sides, 2);
    // (The title, 43 characters of 14 points, is 43 x 0.445 x 0.49392 cm
    // wide; 6 m of line, with its ends, take 12 cm of the page at 1:50.)
    // Station labels read downward: the first labelled, the second (0.04 cm
    // from it) not drawn over it.
    int posts = 0;
    for (const auto& t : texts) posts += t.angle != 0 && (t.text == "100" || t.text == "104");
    EXPECT_EQ(posts, 1);
    // The line title: on the page, clear of the title block.
    const auto title = std::find_if(texts.begin(), texts.end(),
                                    [](const wmf_text& t) { return t.text.rfind("Repeat readings", 0) == 0; });
    ASSERT_NE(title, texts.end());
    const double H = u16(b, 12), per_cm = W / (1.5 + 0.06 + 12.5);
    EXPECT_GE(title->x1, 0.0);
    EXPECT_LE(title->x2, W);
    EXPECT_FALSE(title->x2 > W - 10.0 * per_cm && title->y2 > H - 5.5 * per_cm) << "the title over the title block";
    // No text over another: the boxes of the texts reading across (a tenth
    // trimmed off each side for the glyphs' own margins) do not meet.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const wmf_text &a = texts[i], &c = texts[j];
            if (a.angle != 0 || c.angle != 0) continue;
            const double ax = 0.1 * (a.x2 - a.x1), ay = 0.1 * (a.y2 - a.y1);
            const double cx = 0.1 * (c.x2 - c.x1), cy = 0.1 * (c.y2 - c.y1);
            const bool meet = a.x1 + ax < c.x2 - cx && c.x1 + cx < a.x2 - ax && a.y1 + ay < c.y2 - cy && c.y1 + cy < a.y2 - ay;
            EXPECT_FALSE(meet) << "\"" << a.text << "\" over \"" << c.text << "\"";
        }
}

// Settings files Pantero cannot take anything from are named, and the run
// goes on with the default settings (its log does not say they were read).
TEST_F(PanteroInputs, SettingsFileThatYieldsNothingIsNamed) {
    auto utf16 = [](const std::string& s, bool bom) {
        std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
        for (char c : s) out += std::string{c, '\0'};
        return out;
    };
    const std::string settings = "$PANTERO: XScale = 500\r\n$PANTERO: YScale = 500\r\n";
    struct row {
        std::string mde, message;
    };
    const row rows[] = {
        {utf16(settings, false), "l.mde is UTF-16 (Unicode) text, which Pantero cannot read"},
        {"Notes on line 7: no settings yet.\n! XScale = 500\n", "l.mde holds no settings record"},
        {"", "l.mde holds no settings record"},
    };
    for (const row& r : rows) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        write("l.m1d", m1d_text(straight_line(5)));
        write("l.mde", r.mde);
        EXPECT_EQ(pantero({"l.m1d", "CNTVAR=RES", "PLOT=wmf"}), 0) << r.message;
        EXPECT_NE(err().find(r.message), std::string::npos) << err();
        EXPECT_EQ(log().find("Plot limits, scale and annotation read from"), std::string::npos) << r.message;
        // Drawn at the default 1:10000: 40 m of line is 0.4 cm (0.45 with its ends).
        EXPECT_NE(log().find("by 14.45 cm plot"), std::string::npos) << log();
        EXPECT_EQ(read(dir_ / "l.mde"), r.mde);
    }
    // The same settings as plain text, or as UTF-16 with its byte-order
    // mark, are read.
    for (const std::string& mde : {settings, utf16(settings, true)}) {
        write("l.mde", mde);
        EXPECT_EQ(pantero({"l.m1d", "CNTVAR=RES", "PLOT=wmf"}), 0);
        EXPECT_NE(log().find("Plot limits, scale and annotation read from l.mde"), std::string::npos) << log();
    }
}

// A line of 10,000 soundings, 100 km, is read and exported whole.
TEST_F(PanteroInputs, TenThousandStationLineIsExportedWhole) {
    write("long.m1d", m1d_text(straight_line(10000), 8));
    ASSERT_EQ(pantero({"long.m1d", "CNTVAR=RES", "PLOT=surfer"}), 0) << err();
    EXPECT_NE(log().find("10000 stations with a total of 80000 points have been read."), std::string::npos) << log();
    EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();
    // The Surfer grid spans the whole line: its x range (bytes 8..23 of
    // the header) reaches the last station, 99,990 m along.
    const std::string grd = read(dir_ / "longR.grd");
    ASSERT_GE(grd.size(), 56u);
    double xmin = 0, xmax = 0;
    std::memcpy(&xmin, grd.data() + 8, 8);
    std::memcpy(&xmax, grd.data() + 16, 8);
    EXPECT_LE(xmin, 100.0);
    EXPECT_GE(xmax, 99990.0 + 100.0 - 1.0);
    // The station table holds the last station.
    EXPECT_NE(read(dir_ / "longR.txt").find(",100090"), std::string::npos);
}

// Without threads (each would want a stack larger than the address space
// left), the PNG export ends with a message and status 1: no hang, no
// picture, the model as it was. `timeout` only stops a run that would hang.
TEST_F(PanteroInputs, PngExportWithoutPaintingThreadsEndsWithAMessage) {
    write("l.m1d", m1d_text(straight_line(5)));
    const std::string model = read(dir_ / "l.m1d");
    const std::string program = std::string(TEM_BINARY_DIR) + "/programs/pantero";
    const std::vector<std::string> argv = {
        "timeout", "300", "/bin/sh", "-c",
        "ulimit -s 8388608 && ulimit -v 6291456 && exec '" + program + "' l.m1d CNTVAR=RES PLOT=png"};
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    unsetenv("TEM_KIT_SCRIPT");
    kit::IOsCommand(argv, kit::cmd_wait);
    fs::current_path(old);
    const int status = kit::last_command_status();
    EXPECT_EQ(status, 1) << "124 is a run that hung";
    EXPECT_NE(err().find("lR.png could not be written"), std::string::npos) << err();
    EXPECT_NE(err().find("Resource temporarily unavailable"), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(dir_ / "lR.png"));
    EXPECT_EQ(files(), std::vector<std::string>{"l.m1d"});
    EXPECT_EQ(read(dir_ / "l.m1d"), model);
}

}  // namespace

namespace {

// Settings texts longer than Pantero keeps them (every text record it
// writes back, and one it only shows): each is named when the file is read,
// and before the settings are written back, cut, the file as it was is
// kept beside it, once.
TEST_F(PanteroInputs, LongSettingsTextsAreNamedAndTheFileKeptBeforeItsRewrite) {
    struct text {
        const char* key;
        std::size_t keeps;
    };
    const text written[] = {{"LNTitle1", 80}, {"BrgLeft", 16},   {"TBTitle1", 64},
                            {"TBLabel2", 16}, {"TBText3", 32},   {"TBGLOSS01", 64}};
    const auto long_text = [](const char* key, std::size_t keeps) {
        return std::string(key) + std::string(keeps + 27 - std::string(key).size(), 'x');
    };
    struct row {
        bool bWrittenBack;  // a text the settings block writes
        bool bKept;         // the file as it was is kept
    };
    for (const row r : {row{true, true}, row{false, false}}) {
        SCOPED_TRACE(r.bWrittenBack);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        write("l.m1d", m1d_text(straight_line(5)));
        std::string mde = "\\ Survey\n$PANTERO: Line.Name = " + long_text("Line", 16) + "\n";
        if (r.bWrittenBack)
            for (const text& t : written) mde += "$PANTERO: " + std::string(t.key) + " = " + long_text(t.key, t.keeps) + "\n";
        write("l.mde", mde);
        // Loaded as a user does; the question whether l.mde should be
        // updated answered Yes.
        ASSERT_EQ(program_files::run_scripted({std::string(TEM_BINARY_DIR) + "/programs/pantero", "l.m1d"},
                                              "dialog 101 exit 1053\ndialog 102 exit 1053\nbox yes\nidle\nmenu 40015\n",
                                              dir_, dir_ / "run.kit", dir_ / "rec.txt"),
                  0);
        const std::string e = err();
        EXPECT_NE(e.find("WARNING: Line.Name on line 2 holds 43 characters; Pantero keeps its first 16."),
                  std::string::npos)
            << e;
        for (const text& t : written) {
            if (!r.bWrittenBack) break;
            EXPECT_NE(e.find("WARNING: " + std::string(t.key) + " on line "), std::string::npos) << t.key;
            EXPECT_NE(e.find(" holds " + std::to_string(t.keeps + 27) + " characters; Pantero keeps its first " +
                             std::to_string(t.keeps) + "."),
                      std::string::npos)
                << t.key;
        }
        EXPECT_EQ(fs::exists(dir_ / "l.$.mde"), r.bKept);
        if (r.bKept) {
            EXPECT_EQ(read(dir_ / "l.$.mde"), mde);
        }
        EXPECT_NE(read(dir_ / "l.mde").find("$PANTERO: Version"), std::string::npos);
    }
}

// Texts typed into the annotation dialog longer than their fields keep are
// refused by name, each of them in one box, and the dialog comes back with
// what was typed; shortened to what the fields keep they are taken whole,
// and a text the settings gave that is shown and left as it was is kept as
// it was. The settings the load writes hold them.
TEST_F(PanteroInputs, AnnotationTextsTypedTooLongAreRefusedByName) {
    struct text {
        const char* cell;  // as the script names it
        const char* name;  // as the box names it
        const char* key;   // the settings record, as the key is written
        std::size_t keeps;
    };
    const text texts[] = {{"1007", "Left Bearing", "BrgLeft  ", 16},
                          {"1009[1,1]", "Line Label 1", "LNTitle1 ", 80},
                          {"1057[1,1]", "Title-Block Title 1", "TBTitle1 ", 64},
                          {"1055[1,2]", "Title-Block Gloss 2", "TBGLOSS02 ", 64},
                          {"1058[2,1]", "Label label", "TBLabel2 ", 16},
                          {"1058[1,2]", "Author text", "TBText1 ", 12},
                          {"1058[6,2]", "Reference text", "TBText6 ", 32}};
    const auto typed = [](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
        return t;
    };
    write("l.m1d", m1d_text(straight_line(5)));
    const std::string date = "the twentieth of May";  // 20 characters, in a cell of 12
    write("l.mde", "\\ Survey\n$PANTERO: TBText3 = " + date + "\n");
    std::string too_long = "dialog 102 exit 1053", fitting = "dialog 102 exit 1053";
    for (const text& t : texts) {
        too_long += std::string(" ") + t.cell + "=" + typed(t.keeps + 6);
        fitting += std::string(" ") + t.cell + "=" + typed(t.keeps);
    }
    ASSERT_EQ(program_files::run_scripted({std::string(TEM_BINARY_DIR) + "/programs/pantero", "l.m1d"},
                                          "dialog 101 exit 1053\n" + too_long + "\nbox ok\n" + fitting +
                                              "\nbox yes\nidle\nmenu 40015\n",
                                          dir_, dir_ / "run.kit", dir_ / "rec.txt"),
              0);
    std::vector<std::string> boxes;
    for (const auto& l : program_files::lines_of(dir_ / "rec.txt"))
        if (l.rfind("box\t", 0) == 0 && l.find("longer than Pantero keeps") != std::string::npos) boxes.push_back(l);
    ASSERT_EQ(boxes.size(), 1u);
    for (const text& t : texts)
        EXPECT_NE(boxes[0].find(std::string(t.name) + ": \"" + typed(t.keeps + 6) + "\" holds " +
                                std::to_string(t.keeps + 6) + " characters; Pantero keeps " + std::to_string(t.keeps)),
                  std::string::npos)
            << t.name << "\n" << boxes[0];
    EXPECT_EQ(boxes[0].find("TBText3"), std::string::npos);
    const std::string mde = read(dir_ / "l.mde");
    for (const text& t : texts)
        EXPECT_NE(mde.find("$PANTERO: " + std::string(t.key) + "= " + typed(t.keeps) + "\n"), std::string::npos)
            << t.key << "\n" << mde;
    EXPECT_NE(mde.find("$PANTERO: TBText3 = " + date + "\n"), std::string::npos) << mde;
    EXPECT_NE(log().find("Annotation refused: Title-Block Title 1"), std::string::npos);
}

}  // namespace
