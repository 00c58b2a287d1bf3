// The settings and annotation half of the section data model: plot window
// and scales (plt_limits), title-block texts (plt_text), contour variable and
// colour scales (cnt_data), export options (gs_cfg, surfer_cfg), the run
// options of the program (run_options) and the grid density of the gridding
// (grd_data.h: IGRIDSPLIT). Sizes and margins are in centimetres, lengths in
// the file's length unit (ILENGTHUNIT: 1 metres, 2 feet).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sections/mod_data.h"
#include "sections/store_fwd.h"

namespace plt_limits {

struct data {
    float FSTNLEFT = mod_data::kMissing, FSTNRIGHT = mod_data::kMissing, FSTNINC = mod_data::kMissing;  // absolute stations (offset included)
    float FAZIMUTH = 0.0f;                                               // degrees clockwise from north
    float FHLEFT = 0.0f, FHRIGHT = 0.0f, FHINC = 0.0f;                   // distances along the line
    float FELVMIN = mod_data::kMissing, FELVMAX = mod_data::kMissing, FELVINC = mod_data::kMissing;
    float FXSCALE = 10000.0f, FYSCALE = 10000.0f;  // 1:scale
    bool BYSCALESET = false;                       // the settings gave the vertical scale
    float FYSIZE = 0.0f;                           // minimum plot height
    float FXSECTION = 0.0f, FYSECTION = 0.0f, FXPLOT = 0.0f, FYPLOT = 0.0f;
    float FXMARGINL = 1.5f, FXMARGINR = 12.5f, FYMARGINB = 2.0f, FYMARGINT = 2.5f;
    float FSTNFIRST = 0.0f, FSTNLAST = 0.0f, FSTNDELTA = 0.0f;  // stations less the offset
    float FHFIRST = 0.0f, FHLAST = 0.0f, FHDELTA = 0.0f;
    float FZMIN = 0.0f, FZMAX = 0.0f, FZDELTA = 0.0f;
    float FRSCUTOFF = 0.01f, FPSCUTOFF = 0.01f;  // percent
    bool BSCUTOFF = false;
    int32_t IXPOSTTYPE = 1;  // 1 station, 2 easting, 3 northing, 4 name
    int32_t IPOSTSTEP = 1;
    int32_t ILENGTHUNIT = 1;
};

void reset(sections::store& S);

}  // namespace plt_limits

namespace plt_text {

// A title-block entry holds this until something fills it.
inline constexpr std::string_view kUnset = "#@%$";
inline bool is_unset(std::string_view s) { return s.find(kUnset) != std::string_view::npos; }

inline constexpr std::size_t LJOB = 128, LJOBSHORT = 16, LLINENAME = 16, LBRG = 16, LLNTITLE = 80,
                             LTBTITLE = 64, LTBGLOSS = 64, LTBLABEL = 16, LTBTEXT = 32;

template <std::size_t N>
std::array<std::string, N> unset_entries() {
    std::array<std::string, N> a;
    a.fill(std::string(kUnset));
    return a;
}

struct data {
    std::string SJOBNAME, SJOBFOR, SJOBBY = "Kelto";  // 128 characters
    std::string SJOBNUMBER, SJOBDATE;                 // 16
    std::string SLINENAME;                            // 16
    std::string SBRGLEFT, SBRGRIGHT;                  // 16
    std::array<std::string, 2> SLNTITLE = unset_entries<2>();    // 80
    std::array<std::string, 5> STBTITLE = unset_entries<5>();    // 64
    std::array<std::string, 20> STBGLOSS = unset_entries<20>();  // 64
    std::array<std::string, 6> STBLABEL = unset_entries<6>();    // 16
    std::array<std::string, 8> STBTEXT = unset_entries<8>();     // 32
    int32_t NLNTITLE = 0, NTBTITLE = 0, NTBGLOSS = 0, NTBLABEL = 0, NTBTEXT = 0;
};

// Sets entry text of an array, cut to the array's width.
void set(std::string& entry, std::string_view text, std::size_t width);
// Fills an entry only while it holds the unset marker: a text the settings
// or the user gave is never replaced.
void fill_if_unset(std::string& entry, std::string_view text, std::size_t width);
// How many character cells (0.445 of the text's height wide) a text takes
// in the page's plain sans-serif face: most letters a little over a cell,
// digits and capitals wider, i, l and punctuation narrow, m and w nearly
// two; a little to spare, as faces differ.
float text_cells(std::string_view s);
// The cells of the widest gloss line shown (of the first NTBGLOSS); 0 when
// none is.
float widest_gloss(const data& pt);

// Where a gloss drawn by another program's script starts, in cm left of
// the page's right edge, and at what size (a fraction of its own): at
// `from` where its widest line, in cells `cell` cm wide, ends `clear` cm
// or more left of the edge (the colour bar's side); else as far left as
// `leftmost` allows, and where even that is not room enough, smaller.
struct gloss_fit {
    float from_right;
    float size;
};
gloss_fit fit_gloss(const data& pt, float cell, float from, float leftmost, float clear);

// The title block's text 4 is the horizontal scale ("1:2000"): set from the
// scale the page is laid out at, whichever way the scale was given or
// changed (settings, command line, the limits dialog).
void set_scale_text(sections::store& S);
void reset(sections::store& S);

}  // namespace plt_text

namespace cnt_data {

struct data {
    std::string SCLRFILE = "cftable.clr";
    bool BDRAWTOPO = true;
    float FCRMIN = 0.0f, FCRMAX = 3.0f, FCRINC = 0.1f;
    int32_t ICRDEC = 0;
    bool BCRREV = true;
    float FCPMIN = 0.0f, FCPMAX = 30.0f, FCPINC = 2.5f;
    int32_t ICPDEC = 0;
    bool BCPREV = false;
    std::string SCNTVAR = "Resistivity";  // "Resistivity" or "IP"
    bool BCNTRES = true;
    int32_t ICNTVAR = 1;  // 1 resistivity, 2 IP
    bool BCLRREV = true;
    float FCNTMIN = 0.0f, FCNTMAX = 0.0f;
    float FCLRMIN = 0.0f, FCLRMAX = 3.0f, FCLRINC = 0.1f;
    int32_t ICLRDEC = 0;
    std::string SCNTUNIT = "ohm-m";  // "ohm-m" or "mrad"
    int32_t IMODHDR = 1;   // 1 .m1d alone, 2 .m1d with .ivx, 3 .ipm, 4 .mtm
    int32_t IMODTYPE = 1;  // 1 layered soundings, 2 2-D section
};

void reset(sections::store& S);

}  // namespace cnt_data

namespace gs_cfg {
struct data {
    bool BLOGGSGRD = false;
    bool BGSCLRBAR = true;
};
void reset(sections::store& S);
}  // namespace gs_cfg

namespace surfer_cfg {
struct data {
    int32_t ISURFERVERSION = 8;
    int32_t IPAGEUNIT = 1;  // 1 inch, 2 cm
};
inline constexpr std::array<std::string_view, 2> SPAGEUNIT = {"inch", "cm"};
inline constexpr std::array<float, 2> FPAGEUNIT = {2.54f, 1.0f};
void reset(sections::store& S);
}  // namespace surfer_cfg

namespace run_options {
// Export codes: those of the export kinds (sections/export_kinds.h).
struct data {
    int32_t IEXPORT = 0;
    bool BAUTO = false;  // automatic mode: no dialogs, export once and stop
    // The export type last asked for (settings record or command line) when
    // it was none of the known ones; blank when the last one asked was known.
    // An automatic run exports nothing when it holds one.
    std::string SEXPORTUNKNOWN;
    bool BEXPORTGEOSOFT = false;  // a Geosoft export when the program is closed
    std::string SMODFILE;         // the current model file
    // The run's front end is an interactive one, which would wait for a
    // user (the program says so as it starts).
    bool BINTERACTIVE = false;
    // The export whose files are gathered to be written as a set, while one
    // is (sections/section_util.h).
    sections::export_set* EXPORTSET = nullptr;
};
void reset(sections::store& S);
}  // namespace run_options

namespace sections {

// Every module of the data model back to its state at program start (the
// whole program: reset_all.h).
void reset_data_model(sections::store& S);
}  // namespace sections
