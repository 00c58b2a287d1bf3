#include "sections/plt_data.h"

#include "common/str_util.h"
#include "sections/mod_data.h"

namespace plt_limits {

float FSTNLEFT, FSTNRIGHT, FSTNINC, FAZIMUTH, FHLEFT, FHRIGHT, FHINC, FELVMIN, FELVMAX, FELVINC;
float FXSCALE, FYSCALE, FYSIZE, FXSECTION, FYSECTION, FXPLOT, FYPLOT;
float FXMARGINL, FXMARGINR, FYMARGINB, FYMARGINT;
float FSTNFIRST, FSTNLAST, FSTNDELTA, FHFIRST, FHLAST, FHDELTA, FZMIN, FZMAX, FZDELTA;
float FRSCUTOFF, FPSCUTOFF;
bool BSCUTOFF;
int32_t IXPOSTTYPE, IPOSTSTEP, ILENGTHUNIT;

void reset() {
    FSTNLEFT = FSTNRIGHT = FSTNINC = mod_data::kMissing;
    FELVMIN = FELVMAX = FELVINC = mod_data::kMissing;
    FAZIMUTH = FHLEFT = FHRIGHT = FHINC = 0.0f;
    FXSCALE = FYSCALE = 10000.0f;
    FYSIZE = 0.0f;
    FXSECTION = FYSECTION = FXPLOT = FYPLOT = 0.0f;
    FXMARGINL = 1.5f;
    FXMARGINR = 12.5f;
    FYMARGINB = 2.0f;
    FYMARGINT = 2.5f;
    FSTNFIRST = FSTNLAST = FSTNDELTA = FHFIRST = FHLAST = FHDELTA = 0.0f;
    FZMIN = FZMAX = FZDELTA = 0.0f;
    FRSCUTOFF = FPSCUTOFF = 0.01f;
    BSCUTOFF = false;
    IXPOSTTYPE = 1;
    IPOSTSTEP = 1;
    ILENGTHUNIT = 1;
}

}  // namespace plt_limits

namespace plt_text {

std::string SJOBNAME, SJOBFOR, SJOBBY, SJOBNUMBER, SJOBDATE, SLINENAME, SBRGLEFT, SBRGRIGHT;
std::array<std::string, 2> SLNTITLE;
std::array<std::string, 5> STBTITLE;
std::array<std::string, 20> STBGLOSS;
std::array<std::string, 6> STBLABEL;
std::array<std::string, 8> STBTEXT;
int32_t NLNTITLE, NTBTITLE, NTBGLOSS, NTBLABEL, NTBTEXT;

void set(std::string& entry, std::string_view text, std::size_t width) {
    entry = str_util::cut(text, width);
}

void fill_if_unset(std::string& entry, std::string_view text, std::size_t width) {
    if (is_unset(entry)) set(entry, text, width);
}

void reset() {
    SJOBNAME = SJOBFOR = SJOBNUMBER = SJOBDATE = SLINENAME = SBRGLEFT = SBRGRIGHT = "";
    SJOBBY = "Kelto";
    SLNTITLE.fill(std::string(kUnset));
    STBTITLE.fill(std::string(kUnset));
    STBGLOSS.fill(std::string(kUnset));
    STBLABEL.fill(std::string(kUnset));
    STBTEXT.fill(std::string(kUnset));
    NLNTITLE = NTBTITLE = NTBGLOSS = NTBLABEL = NTBTEXT = 0;
}

}  // namespace plt_text

namespace cnt_data {

std::string SCLRFILE = "cftable.clr";
bool BDRAWTOPO, BCRREV, BCPREV, BCNTRES, BCLRREV;
float FCRMIN, FCRMAX, FCRINC, FCPMIN, FCPMAX, FCPINC, FCNTMIN, FCNTMAX, FCLRMIN, FCLRMAX, FCLRINC;
int32_t ICRDEC, ICPDEC, ICNTVAR, ICLRDEC, IMODHDR, IMODTYPE;
std::string SCNTVAR, SCNTUNIT;

void reset() {
    SCLRFILE = "cftable.clr";
    BDRAWTOPO = true;
    FCRMIN = 0.0f;
    FCRMAX = 3.0f;
    FCRINC = 0.1f;
    ICRDEC = 0;
    BCRREV = true;
    FCPMIN = 0.0f;
    FCPMAX = 30.0f;
    FCPINC = 2.5f;
    ICPDEC = 0;
    BCPREV = false;
    SCNTVAR = "Resistivity";
    BCNTRES = true;
    ICNTVAR = 1;
    BCLRREV = true;
    FCNTMIN = FCNTMAX = 0.0f;
    FCLRMIN = 0.0f;
    FCLRMAX = 3.0f;
    FCLRINC = 0.1f;
    ICLRDEC = 0;
    SCNTUNIT = "ohm-m";
    IMODHDR = 1;
    IMODTYPE = 1;
}

}  // namespace cnt_data

namespace gs_cfg {
bool BLOGGSGRD = false;
bool BGSCLRBAR = true;
void reset() {
    BLOGGSGRD = false;
    BGSCLRBAR = true;
}
}  // namespace gs_cfg

namespace surfer_cfg {
int32_t ISURFERVERSION = 8;
int32_t IPAGEUNIT = 1;
void reset() {
    ISURFERVERSION = 8;
    IPAGEUNIT = 1;
}
}  // namespace surfer_cfg

namespace run_options {
int32_t IEXPORT = 0;
std::array<std::string, 6> SEXPORT;
bool BAUTO = false;
std::string SEXPORTUNKNOWN;
bool BEXPORTGEOSOFT = false;
std::string SMODFILE;
void reset() {
    IEXPORT = 0;
    SEXPORT = {"Printer", "WMF", "PNG", "Surfer", "GeoSoft", ""};
    BAUTO = false;
    SEXPORTUNKNOWN.clear();
    BEXPORTGEOSOFT = false;
    SMODFILE.clear();
}
}  // namespace run_options

namespace grd_data {
int32_t IGRIDSPLIT = 8;
}  // namespace grd_data

namespace sections {
void reset_data_model() {
    mod_data::reset();
    plt_limits::reset();
    plt_text::reset();
    cnt_data::reset();
    gs_cfg::reset();
    surfer_cfg::reset();
    run_options::reset();
    grd_data::IGRIDSPLIT = 8;
}
}  // namespace sections

namespace {
// The settings start in their documented state (mod_data's arrays, in
// another file, are zero from their construction).
const bool initialised = (plt_limits::reset(), plt_text::reset(), cnt_data::reset(),
                          run_options::reset(), true);
}  // namespace
