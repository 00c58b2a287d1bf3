// The settings and annotation half of the section data model: plot window
// and scales (plt_limits), title-block texts (plt_text), contour variable and
// colour scales (cnt_data), export options (gs_cfg, surfer_cfg), the run
// options of the program (run_options) and the grid density of the gridding
// (grd_data::IGRIDSPLIT). Sizes and margins are in centimetres, lengths in
// the file's length unit (ILENGTHUNIT: 1 metres, 2 feet).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plt_limits {

extern float FSTNLEFT, FSTNRIGHT, FSTNINC;  // absolute stations (offset included)
extern float FAZIMUTH;                      // degrees clockwise from north
extern float FHLEFT, FHRIGHT, FHINC;        // distances along the line
extern float FELVMIN, FELVMAX, FELVINC;
extern float FXSCALE, FYSCALE;              // 1:scale
extern float FYSIZE;                        // minimum plot height
extern float FXSECTION, FYSECTION, FXPLOT, FYPLOT;
extern float FXMARGINL, FXMARGINR, FYMARGINB, FYMARGINT;
extern float FSTNFIRST, FSTNLAST, FSTNDELTA;  // stations less the offset
extern float FHFIRST, FHLAST, FHDELTA;
extern float FZMIN, FZMAX, FZDELTA;
extern float FRSCUTOFF, FPSCUTOFF;          // percent
extern bool BSCUTOFF;
extern int32_t IXPOSTTYPE;                  // 1 station, 2 easting, 3 northing, 4 name
extern int32_t IPOSTSTEP;
extern int32_t ILENGTHUNIT;

void reset();

}  // namespace plt_limits

namespace plt_text {

// A title-block entry holds this until something fills it.
inline constexpr std::string_view kUnset = "#@%$";
inline bool is_unset(std::string_view s) { return s.find(kUnset) != std::string_view::npos; }

inline constexpr std::size_t LJOB = 128, LJOBSHORT = 16, LLINENAME = 16, LBRG = 16, LLNTITLE = 80,
                             LTBTITLE = 64, LTBGLOSS = 64, LTBLABEL = 16, LTBTEXT = 32;

extern std::string SJOBNAME, SJOBFOR, SJOBBY;  // 128 characters
extern std::string SJOBNUMBER, SJOBDATE;       // 16
extern std::string SLINENAME;                  // 16
extern std::string SBRGLEFT, SBRGRIGHT;        // 16
extern std::array<std::string, 2> SLNTITLE;    // 80
extern std::array<std::string, 5> STBTITLE;    // 64
extern std::array<std::string, 20> STBGLOSS;   // 64
extern std::array<std::string, 6> STBLABEL;    // 16
extern std::array<std::string, 8> STBTEXT;     // 32
extern int32_t NLNTITLE, NTBTITLE, NTBGLOSS, NTBLABEL, NTBTEXT;

// Sets entry text of an array, cut to the array's width.
void set(std::string& entry, std::string_view text, std::size_t width);
// Fills an entry only while it holds the unset marker: a text the settings
// or the user gave is never replaced.
void fill_if_unset(std::string& entry, std::string_view text, std::size_t width);
void reset();

}  // namespace plt_text

namespace cnt_data {

extern std::string SCLRFILE;
extern bool BDRAWTOPO;
extern float FCRMIN, FCRMAX, FCRINC;
extern int32_t ICRDEC;
extern bool BCRREV;
extern float FCPMIN, FCPMAX, FCPINC;
extern int32_t ICPDEC;
extern bool BCPREV;
extern std::string SCNTVAR;   // "Resistivity" or "IP"
extern bool BCNTRES;
extern int32_t ICNTVAR;       // 1 resistivity, 2 IP
extern bool BCLRREV;
extern float FCNTMIN, FCNTMAX;
extern float FCLRMIN, FCLRMAX, FCLRINC;
extern int32_t ICLRDEC;
extern std::string SCNTUNIT;  // "ohm-m" or "mrad"
extern int32_t IMODHDR;       // 1 .m1d alone, 2 .m1d with .ivx, 3 .ipm, 4 .mtm
extern int32_t IMODTYPE;      // 1 layered soundings, 2 2-D section

void reset();

}  // namespace cnt_data

namespace gs_cfg {
extern bool BLOGGSGRD;
extern bool BGSCLRBAR;
void reset();
}  // namespace gs_cfg

namespace surfer_cfg {
extern int32_t ISURFERVERSION;
extern int32_t IPAGEUNIT;  // 1 inch, 2 cm
inline constexpr std::array<std::string_view, 2> SPAGEUNIT = {"inch", "cm"};
inline constexpr std::array<float, 2> FPAGEUNIT = {2.54f, 1.0f};
void reset();
}  // namespace surfer_cfg

namespace run_options {
// Export codes: 1 printer, 2 metafile, 3 PNG, 4 Surfer, 5 Geosoft, 6 section CSV.
extern int32_t IEXPORT;
extern std::array<std::string, 6> SEXPORT;
extern bool BAUTO;             // automatic mode: no dialogs, export once and stop
// The export type last asked for (settings record or command line) when it
// was none of the known ones; blank when the last one asked was known. An
// automatic run exports nothing when it holds one.
extern std::string SEXPORTUNKNOWN;
extern bool BEXPORTGEOSOFT;    // a Geosoft export when the program is closed
extern std::string SMODFILE;   // the current model file
void reset();
}  // namespace run_options

namespace grd_data {
// Grid columns per model sounding of the section grid (1..64).
extern int32_t IGRIDSPLIT;
}  // namespace grd_data

namespace sections {
// Every module of the data model back to its state at program start (the
// whole program: reset_all.h).
void reset_data_model();
}  // namespace sections
