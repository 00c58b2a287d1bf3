// The MAPPLOT base-map control file of a Geosoft export: everything drawn
// around the colour-filled section (surround, axis and station posts, pixel
// marks, titles, bearings, scale bar, data box, topography, title block and
// colour bar) as MAPPLOT commands. Elevations arrive exaggerated.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/common_tables.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "sections/gs_plot.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace gs_plot {

namespace {

// Builds the control file as one string in a con_file and writes it once at the end.
// gs_mapplot_con fixes the file names and opening commands, then calls the drawing steps in a set
// order, since two of them hand results on: axes_and_posts returns the height of the station
// numbers, which annotations needs to place the titles above them, and gloss_and_title_block
// chooses the reference point and height for colour_bar. Settings texts go through quoted, and
// optional ones are tested with shown first. fmt gives an empty string when formatting fails.
std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or(std::string());
}
std::string f82(float v) { return fmt("(F8.2)", {v}); }
std::string f02(float v) { return fmt("(F0.2)", {v}); }

// A settings text as it goes between double quotes: trimmed, made safe, and
// empty while the settings never filled it.
std::string quoted(const std::string& s) {
    if (plt_text::is_unset(s)) return std::string();
    return gs_safe_text(str_util::trim_right(s));
}
bool shown(const std::string& s) { return !str_util::is_blank(s) && !plt_text::is_unset(s); }

int32_t nint(float v) { return static_cast<int32_t>(std::lround(v)); }

// Gathers the commands with CR LF line ends. line drops trailing blanks, so a command that needs
// one must use line_as_is. cmnt puts its text between quotes unchanged, so the text must hold no
// double quote itself.
struct con_file {
    std::string out;
    void line(std::string_view s) {
        out += str_util::trim_right(s);
        out += "\r\n";
    }
    // Lines whose trailing blank is part of the command.
    void line_as_is(std::string_view s) {
        out += s;
        out += "\r\n";
    }
    void cmnt(std::string_view s) { line("cmnt \"" + std::string(s) + "\""); }
};

// Draws the surface as one polyline cut to the plot window: a first point at FHLEFT, the model
// nodes strictly inside, and a last point at FHRIGHT, with the end heights taken from p1intrp0.
void topo_profile(sections::store& S, con_file& f) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    auto& plt_limits = S.plt_limits;
    f.cmnt("Plot topographic profile");
    const auto n = static_cast<std::size_t>(mod_data.NM);
    // Copies, so that turning the order round leaves the model's own arrays alone.
    std::vector<float> XTMP(mod_data.FHM.begin(), mod_data.FHM.begin() + mod_data.NM), YTMP(mod_data.FZM.begin(), mod_data.FZM.begin() + mod_data.NM);
    // The loop below stops at the first node at or past the right edge, which needs ascending
    // positions; a model stored the other way is reversed here, heights along with positions.
    if (!(mod_data.FHM[0] < mod_data.FHM[n - 1])) {
        std::reverse(XTMP.begin(), XTMP.end());
        std::reverse(YTMP.begin(), YTMP.end());
    }
    const float y1 = sections::pn_intrp::p1intrp0(S, mod_data.NM, XTMP, YTMP, plt_limits.FHLEFT);
    const float y2 = sections::pn_intrp::p1intrp0(S, mod_data.NM, XTMP, YTMP, plt_limits.FHRIGHT);
    f.line("lina 0," + fmt("(2F12.2)", {plt_limits.FHLEFT, y1}) + " s2");
    // Nodes on an edge are skipped because the end points stand there already. For a window of 0
    // to 100 and nodes -10, 0, 50 and 120, only 50 is written between the ends. T8 lines the
    // numbers up with those of the first point.
    for (std::size_t i = 0; i < n; ++i) {
        if (XTMP[i] <= plt_limits.FHLEFT) continue;
        if (XTMP[i] >= plt_limits.FHRIGHT) break;
        f.line(fmt("(T8,2F12.2)", {XTMP[i], YTMP[i]}));
    }
    f.line(fmt("(T8,2F12.2)", {plt_limits.FHRIGHT, y2}));
}

void colour_bar(sections::store& S, con_file& f, int32_t IREFPNT, float Y0, const std::string& sCbZon) {
    auto& cnt_data = S.cnt_data;
    f.cmnt("Plot color bar");
    const float x = -1.7f, y = Y0 - 2.5f;
    // An interval the settings never leave at zero; guarded all the same.
    float step = cnt_data.FCLRINC > 0.0f ? cnt_data.FCLRINC : 0.01f;
    int64_t count = 1;
    // The step doubles until at most 32 levels fit, for at most 20 tries. For limits of 0 and 10
    // and a step of 0.1 the counts are 101, 51 and 26, so the box height becomes 4 / 26, about
    // 0.15.
    for (int pass = 1; pass <= 20; ++pass) {
        const float first = step * std::ceil(std::min(cnt_data.FCNTMIN, cnt_data.FCLRMIN) / step);
        const float last = step * std::floor(std::max(cnt_data.FCNTMAX, cnt_data.FCLRMAX) / step);
        // The 0.01 keeps a quotient that falls just short of a whole number, such as 24.9999, from
        // being cut to 24.
        count = static_cast<int64_t>((last - first) / step + 0.01f) + 1;
        if (count <= 32) break;
        step *= 2.0f;
    }
    // A range narrower than a step may hold no level; it then counts as one box of height 4.
    const float boxes = count < 2 ? 1.0f : static_cast<float>(count);
    const float height = std::max(4.0f / boxes, 0.01f), width = 0.5f;
    const int32_t scale = S.gs_cfg.BLOGGSGRD && cnt_data.BCNTRES ? 1 : 0;
    const int32_t dec = cnt_data.ICLRDEC == 0 ? -1 : cnt_data.ICLRDEC;
    if (!S.gs_cfg.BGSCLRBAR) return;
    f.line("CBAR " + fmt("(I1)", {IREFPNT}) + "," + f02(x) + "," + f02(y) + "," + f02(width) + "," + f02(height) +
           ",1");
    f.line("     \"" + sCbZon + "\"," + fmt("(I1)", {scale}) + ",1,0.15," + fmt("(I2)", {dec}) +
           ",,.22,.20,.20,0,sr");
    f.line("     \"" + quoted(cnt_data.SCNTVAR) + "\",,1,.25,.22,.22/");
    f.line("     \"" + quoted(cnt_data.SCNTUNIT) + "\",,1,.25,.22,.22");
}

}  // namespace

std::string gs_safe_text(std::string_view s) {
    std::string t(s);
    for (char& c : t) {
        // Through unsigned char, bytes from 128 up keep their positive value; as signed char they
        // would compare below 32 and be blanked.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') c = '\'';
        else if (u < 32 || u == 127) c = ' ';
    }
    return t;
}

namespace {

// The axis label and the posts of elevations and station numbers along the
// axes, and the pixel centres. Returns the height the station numbers take
// above the section.
float axes_and_posts(const sections::store& S, con_file& f, const std::string& sStnXyz, const std::string& sDataXyz) {
    const auto& plt_limits = S.plt_limits;
    const float XL = plt_limits.FXMARGINL, W = plt_limits.FXSECTION;
    const std::size_t unit = plt_limits.ILENGTHUNIT == 2 ? 1 : 0;
    f.cmnt("Plot y-axis label");
    const std::string label =
        str_util::cut("Elevation (" + std::string(str_util::trim_right(common_tables::SLENGTHUNIT[unit])) + ")", 20);
    f.line("text 4," + f82(XL + W + 1.2f) + "," + f82(0.0f) + ",0,\"" + label + "\",-90");
    f.line("     1,.25,.20,.20");

    f.cmnt("Post elevations along left y axis");
    f.line("buff " + fmt("(I4)", {std::max(S.mod_data.NM, S.mod_data.NPSTN)}));
    f.line("dopn \"" + sStnXyz + "\",1,10,L1");
    f.line("dxyz");
    f.line("symb 0,,,2,0.2");
    f.line("dpst 0, -0.15,-0.1,1,0,0,0");
    f.line("     0,0.20,0.15,0.15");

    // Both limits are measured because a minus sign can make the lower one longer: -1200 and 50
    // give 5 characters, hence an offset of 0.15 * 7 = 1.05, which leaves two characters spare.
    const std::size_t L = std::max(std::to_string(nint(plt_limits.FELVMIN)).size(), std::to_string(nint(plt_limits.FELVMAX)).size());
    const float right = 0.15f * static_cast<float>(L + 2);
    f.cmnt("Post elevations along right y axis");
    f.line("dopn \"" + sStnXyz + "\",1,10,L2");
    f.line("dxyz");
    f.line("symb 0,,,2,0.2");
    f.line("dpst 0," + fmt("(F5.2)", {right}) + ",-0.1,1,0,0,0");
    f.line("     0,0.20,0.15,0.15");

    auto stn_text = [](float v) { return str_util::trim_right(str_util::cut(str_util::str_write_r4(v, "(F14.3)"), 16)); };
    // The longer of the two end station numbers sets the room for the posts: 8 characters give top
    // = 0.2 * 9 = 1.80, and 12 in the dopn line.
    const std::size_t M = std::max(stn_text(plt_limits.FSTNLEFT).size(), stn_text(plt_limits.FSTNRIGHT).size());
    const float top = 0.2f * static_cast<float>(M + 1);
    f.cmnt("Post station numbers along top x-axis");
    f.line("dopn \"" + sStnXyz + "\",1," + std::to_string(M + 4) + ",L3");
    f.line("dxyz");
    f.line("symb 0,,,2,0.2");
    f.line("dpst 0,0.1," + f02(top) + ",1,90,0,0");
    f.line("     0,0.20,0.15,0.15");

    f.cmnt("Post pixel center +");
    f.line("dopn \"" + sDataXyz + "\",1,,L");
    f.line("loop");
    f.line("  >dxyz");
    f.line("  >symb 0,,,2,0.1");
    f.line("  >rplv %eof%,deof");
    f.line("lpne 1,%eof%");

    if (W > 12.0f) {
        f.cmnt("Plot kelto logo");
        f.line("refp 1,2.0,0.5");
        f.line("incl KLOGO.CON");
    }

    return top;
}

// The line's number and bearings, the scale bar, the box around the
// section, the topography and the project in the corner.
void annotations(sections::store& S, con_file& f, float top) {
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    const auto& plt_limits = S.plt_limits;
    const float XL = plt_limits.FXMARGINL, YB = plt_limits.FYMARGINB, W = plt_limits.FXSECTION, H = plt_limits.FYSECTION;
    f.cmnt("Post line number annotation");
    {
        const float x = XL + 0.5f * W;
        float y = YB + H + top + 0.2f;
        // The second title goes lowest and the first 0.5 above it. A title that is not shown takes
        // no room: with the second one blank, the first drops to the lower place.
        for (std::size_t i : {std::size_t{1}, std::size_t{0}}) {
            if (!shown(plt_text.SLNTITLE[i])) continue;
            f.line("text 1," + f82(x) + "," + f82(y) + ",0,\"" + quoted(plt_text.SLNTITLE[i]) + "\",0");
            f.line_as_is("     2,.3,.25,.25,,tr ");
            y += 0.5f;
        }
    }

    f.cmnt("Post line bearings");
    if (shown(plt_text.SBRGLEFT)) {
        // The squeezed text is stored back, so the settings in S change as well as the file.
        plt_text.SBRGLEFT = str_util::str_squish(plt_text.SBRGLEFT);
        f.line("text 1," + f82(XL - 0.3f) + "," + f82(YB + H + 0.2f) + ",1,\"<-" + quoted(plt_text.SBRGLEFT) + "\",0");
        f.line("     1,.20,.15,.15");
    }
    f.cmnt("Plot scale bar");
    f.line("SCAL 1," + f82(XL + 0.5f * W) + "," + f82(YB - 0.75f) + (plt_limits.ILENGTHUNIT == 1 ? ",,mt,,,,1" : ",,ft,,,,1"));
    f.line("     1,0.2,0.18,.18");
    if (shown(plt_text.SBRGRIGHT)) {
        plt_text.SBRGRIGHT = str_util::str_squish(plt_text.SBRGRIGHT);
        f.line("text 1," + f82(XL + W + 0.2f) + "," + f82(YB + H + 0.2f) + ",-1,\"" + quoted(plt_text.SBRGRIGHT) + "->\",0");
        f.line("     1,.20,.15,.15");
    }

    f.cmnt("Plot box around data plot area");
    {
        const std::string r = str_util::cut("rect 0," + fmt("(F12.2)", {plt_limits.FHLEFT}) + "," + fmt("(F12.2)", {plt_limits.FELVMIN}) +
                                                "," + fmt("(F12.2)", {plt_limits.FHRIGHT}) + "," + fmt("(F12.2)", {plt_limits.FELVMAX}) +
                                                ",s2,1",
                                            128);
        // The first six characters, rect 0, keep their blank; columns 7 to 80 hold the
        // blank-padded numbers and are squeezed. Both bounds are limited to the text's size
        // because substr throws when the start lies past the end.
        const std::size_t a = std::min<std::size_t>(6, r.size()), b = std::min<std::size_t>(80, r.size());
        f.line(r.substr(0, a) + str_util::str_squish(r.substr(a, b - a)) + r.substr(b));
    }

    // topo_profile reads the first and last node, so it must not be called with NM at 0.
    if (S.cnt_data.BDRAWTOPO && S.mod_data.BTOPOGRAPHY && S.mod_data.NM > 0) topo_profile(S, f);

    f.cmnt("Post project and line number in upper-right corner");
    if (shown(plt_text.SJOBNAME)) {
        f.line("text 9,-5.0,-1.5,0,\"" + quoted(plt_text.SJOBNAME) + "\",0");
        f.line_as_is("     2,.3,.25,.25,,tr ");
    }
    if (shown(plt_text.SLINENAME)) {
        f.line("text 9,-5.0,-2.2,0,\"Line " + quoted(plt_text.SLINENAME) + "\",0");
        f.line_as_is("     2,.3,.25,.25,,tr ");
    }

}

// The gloss and the title block; IREFPNT and Y0 say where the colour bar goes.
void gloss_and_title_block(const sections::store& S, con_file& f, int32_t& IREFPNT, float& Y0) {
    using namespace plt_text;
    const auto& plt_text = S.plt_text;
    const auto& plt_limits = S.plt_limits;
    const float YB = plt_limits.FYMARGINB, YT = plt_limits.FYMARGINT, H = plt_limits.FYSECTION;
    // Above a total height of 19 the gloss and colour bar are placed from reference point 6;
    // otherwise from point 3, raised so that they start at 9.5 - 2.5 = 7.0, above the title
    // block's top edge at 6.0.
    const bool tall = YB + H + YT > 19.0f;
    IREFPNT = tall ? 6 : 3;
    Y0 = tall ? 0.0f : 9.5f;
    const std::string ref = fmt("(I1)", {IREFPNT});

    f.cmnt("Post gloss text");
    {
        // 10 cm left of the reference point at 0.22 cm, clear of the colour
        // bar 1.7 cm left of it: a wider gloss starts further left, as far
        // as the right axis's labels and title allow, and is smaller where
        // even that is too narrow (letters a little over half their height wide).
        const plt_text::gloss_fit fit = plt_text::fit_gloss(plt_text, 0.55f * 0.22f, 10.0f, 10.5f, 1.9f);
        // F3.2 has three places, so a fraction comes out without its leading zero, like the fixed
        // .22: a fit of 0.5 gives .11.
        const std::string size = fit.size < 1.0f ? "     1," + fmt("(F3.2)", {0.22f * fit.size}) + "," + fmt("(F3.2)", {0.2f * fit.size}) + "," +
                                                       fmt("(F3.2)", {0.2f * fit.size}) + ",,tr"
                                                 : std::string("     1,.22,.20,.20,,tr");
        float y = Y0 - 2.5f;
        // Works from the last line upwards. A line that is not shown still raises y and so keeps
        // its gap. With three lines and Y0 at 9.5, the third lands at 7.00, the second at 7.40 and
        // the first at 7.80.
        for (int32_t i = std::min<int32_t>(plt_text.NTBGLOSS, 20); i >= 1; --i) {
            const std::string& g = plt_text.STBGLOSS[static_cast<std::size_t>(i - 1)];
            if (shown(g)) {
                f.line_as_is("text " + ref + "," + f82(-fit.from_right) + f82(y) + ",-1,\"" + quoted(g) + "\" ");
                f.line(size);
            }
            y += 0.4f;
        }
    }

    f.cmnt("Post title block");
    for (const char* r : {"rect 3,-10.,0.0, 0.0,6.0,s1,1", "rect 3,-10.,0.6, 0.0,1.1,s1,1", "rect 3,-8.0,0.6,-6.0,1.6",
                          "rect 3,-4.0,0.6,-2.0,1.6", "rect 3,-4.0,0.0,-2.0,0.6", "rect 3,-10.,1.6, 0.0,5.3,s1"})
        f.line(r);
    // One text of the title block and its attribute line (none when empty).
    auto post = [&f](const std::string& head, const std::string& text, const char* tail, const char* attr) {
        f.line_as_is(head + "\"" + quoted(text) + tail);
        if (*attr != '\0') f.line_as_is(attr);
    };
    post("text 3,-5.0,5.5,0,", plt_text.STBTITLE[0], "\" ", "     2,.3,.25,.25,,tr ");
    post("text 3,-5.0,4.4,0,", plt_text.STBTITLE[1], "\",0", "     2,.35,.30,.30,,tr ");
    post("text 3,-5.0,3.6,0,", plt_text.STBTITLE[2], "\",0", "     2,.25,.25,.25,,tr");
    post("text 3,-5.0,2.8,0,", plt_text.STBTITLE[3], "\" ", "");
    post("text 3,-5.0,2.1,0,", plt_text.STBTITLE[4], "\" ", "");
    for (std::size_t i = 0; i < 5; ++i) {
        // Gives -9, -7, -5, -3 and -1, the centres of five cells 2 wide; the labels sit at 1.25
        // and the next loop puts the texts below them at 0.75.
        const float x = -9.0f + 2.0f * static_cast<float>(i);
        post("text 3," + f82(x) + "," + f82(1.25f) + ",0,", plt_text.STBLABEL[i], "\" ", "     1,.20,.20,.20,,sr ");
    }
    for (std::size_t i = 0; i < 5; ++i) {
        const float x = -9.0f + 2.0f * static_cast<float>(i);
        post("text 3," + f82(x) + "," + f82(0.75f) + ",0,", plt_text.STBTEXT[i], "\" ", "     1,.18,.16,.16,,tr");
    }
    // The bottom row has three cells, divided at -4 and -2, which take texts 5 to 7, so STBTEXT
    // needs at least eight entries.
    post("text 3,-9.1,.2,-1,", plt_text.STBTEXT[5], "\" ", "     1,.18,.16,.16,,tr");
    post("text 3,-3.0,.2,0,", plt_text.STBTEXT[6], "\" ", "     1,.18,.15,.15,,tr");
    post("text 3,-1.0,.2,0,", plt_text.STBTEXT[7], "\" ", "     1,.18,.16,.16,,tr");

}

}  // namespace

void gs_mapplot_con(sections::store& S, std::string_view sMapDir, std::string_view sScriptDir, std::string_view sBase,
                    std::string_view sMdf, int32_t& status) {
    status = 0;
    const std::string base(str_util::trim_right(sBase));
    const std::string script(str_util::trim_right(sScriptDir));
    // Folder and name are joined without a separator, so a folder must end in one or be blank.
    const std::string SCONFILE = std::string(str_util::trim_right(sMapDir)) + base + ".con";
    const std::string sCbZon = script + base + "CB.zon";
    const std::string sStnXyz = script + base + "s.xyz";
    const std::string sDataXyz = script + base + "d.xyz";
    sections::export_log(S, "Creating MAPPLOT control file ", SCONFILE, {}, sections::export_path::name);

    const auto& p = prg::current();
    con_file f;
    f.cmnt("MAPPLOT base-map control file");
    f.cmnt("Generated by " + p.title + " v" + p.sVersn + " on " + clock_util::ddmmyyyy(clock_util::now()));
    f.line("mdff \"" + script + std::string(str_util::trim_right(sMdf)) + "\"");
    f.cmnt("Set line thicknesses");
    // The thickness names s1 to s3 are defined before the commands that use them, from surr on.
    f.line("DATT s1=kt150");
    f.line("DATT s2=kt300");
    f.line("DATT s3=kt450");
    f.cmnt("Plot map surround");
    f.line("surr s3,0.1,s1");

    const float top = axes_and_posts(S, f, sStnXyz, sDataXyz);
    annotations(S, f, top);
    int32_t IREFPNT = 0;
    float Y0 = 0.0f;
    gloss_and_title_block(S, f, IREFPNT, Y0);
    colour_bar(S, f, IREFPNT, Y0, sCbZon);
    status = gs_put_text(S, SCONFILE, f.out, "ERROR in opening");
}

}  // namespace gs_plot
