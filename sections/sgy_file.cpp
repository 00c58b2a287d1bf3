// SEG-Y export of the model section (see sgy_file.h).
#include "sections/sgy_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/common_tables.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util_conv.h"
#include "metadata/mdp_data.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"

namespace segy_file {

float FSGYSTNMIN = 0, FSGYSTNMAX = 0, FSGYSTNINC = 1;
int32_t NSGYTRACE = 0, NSGYPTS = 0;
float FSGYDZ = 1, FSGYZEXT = 0;
bool BSGYLOG10 = true;
int32_t ISGYJOB = 0, ISGYLINE = 0, ISGYSTN = 0;
std::array<double, 3> DSGYXYZ{};
std::array<std::string, 40> SSEGYH;
std::array<float, kMaxSamples> FTRACEDATA{};
int32_t IVINTERP = 0;
int32_t NSGY = 0;
std::vector<float> FSSGY, FXSGY, FYSGY;

namespace {

// IBM code page 037, ASCII/Latin-1 code to EBCDIC code.
constexpr std::array<int, 256> kToEbcdic = {0,1,2,3,55,45,46,47,22,5,37,11,12,13,14,15,16,17,18,19,60,61,50,38,24,25,63,39,28,29,30,31,64,90,127,123,91,108,80,125,77,93,92,78,107,96,75,97,240,241,242,243,244,245,246,247,248,249,122,94,76,126,110,111,124,193,194,195,196,197,198,199,200,201,209,210,211,212,213,214,215,216,217,226,227,228,229,230,231,232,233,186,224,187,176,109,121,129,130,131,132,133,134,135,136,137,145,146,147,148,149,150,151,152,153,162,163,164,165,166,167,168,169,192,79,208,161,7,32,33,34,35,36,21,6,23,40,41,42,43,44,9,10,27,48,49,26,51,52,53,54,8,56,57,58,59,4,20,62,255,65,170,74,177,159,178,106,181,189,180,154,138,95,202,175,188,144,143,234,250,190,160,182,179,157,218,155,139,183,184,185,171,100,101,98,102,99,103,158,104,116,113,114,115,120,117,118,119,172,105,237,238,235,239,236,191,128,253,254,251,252,173,174,89,68,69,66,70,67,71,156,72,84,81,82,83,88,85,86,87,140,73,205,206,203,207,204,225,112,221,222,219,220,141,142,223};

constexpr std::array<int, 256> invert(const std::array<int, 256>& t) {
    std::array<int, 256> r{};
    for (int i = 0; i < 256; ++i) r[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])] = i;
    return r;
}
constexpr std::array<int, 256> kFromEbcdic = invert(kToEbcdic);

std::array<std::array<float, kMaxSamples>, 4> FTDAT{};
std::array<int32_t, 4> IFTDATCOL{};
int32_t JSGYCOL = 0;
std::vector<float> FZELEV, FZDATA;

// Halves away from zero; NaN and values outside the field give 0.
int32_t nint32(double v) {
    if (!std::isfinite(v)) return 0;
    double r = std::round(v);
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int32_t>(r);
}
int16_t nint16(double v) {
    int32_t i = nint32(v);
    return (i > 32767 || i < -32768) ? int16_t{0} : static_cast<int16_t>(i);
}

void put_be(std::string& s, std::size_t pos, uint32_t v, int nbytes) {
    for (int b = 0; b < nbytes; ++b)
        s[pos + static_cast<std::size_t>(b)] = static_cast<char>((v >> (8 * (nbytes - 1 - b))) & 0xFFu);
}
void put_i32(std::string& s, int byte1, int32_t v) { put_be(s, static_cast<std::size_t>(byte1 - 1), static_cast<uint32_t>(v), 4); }
void put_i16(std::string& s, int byte1, int16_t v) {
    put_be(s, static_cast<std::size_t>(byte1 - 1), static_cast<uint16_t>(v), 2);
}
void put_f32(std::string& s, std::size_t pos, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put_be(s, pos, u, 4);
}

std::string trim_r(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void set_line(int line, std::string_view text) {
    std::string& l = SSEGYH[static_cast<std::size_t>(line - 1)];
    l = "C " + std::to_string(line);
    l.resize(4, ' ');
    l += std::string(text.substr(0, 76));
    l.resize(80, ' ');
}

std::string two_decimals(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

void fill_final_lines() {
    std::string unit(common_tables::SLENGTHUNIT[plt_limits::ILENGTHUNIT == 2 ? 1 : 0]);
    set_line(31, "Record Length (samples): " + std::to_string(NSGYPTS));
    set_line(32, "Sample Rate (" + unit + "):" + two_decimals(FSGYDZ));
    set_line(33, "Sample per trace: " + std::to_string(NSGYPTS));
    set_line(35, "Bytes per sample: 4");
    set_line(40, "End EBCDIC");
}

}  // namespace

int32_t ichr_to_iebcdic(int32_t code) { return (code < 0 || code > 255) ? -1 : kToEbcdic[static_cast<std::size_t>(code)]; }
int32_t iebcdic_to_ichr(int32_t code) { return (code < 0 || code > 255) ? -1 : kFromEbcdic[static_cast<std::size_t>(code)]; }
char schr_to_sebcdic(char c) { return static_cast<char>(ichr_to_iebcdic(static_cast<unsigned char>(c))); }
char sebcdic_to_schr(char c) { return static_cast<char>(iebcdic_to_ichr(static_cast<unsigned char>(c))); }
void str_to_ebcdic(std::string& text) {
    for (char& c : text) c = schr_to_sebcdic(c);
}
void ebcdic_to_str(std::string& text) {
    for (char& c : text) c = sebcdic_to_schr(c);
}

void reset() {
    FSGYSTNMIN = FSGYSTNMAX = 0;
    FSGYSTNINC = 1;
    NSGYTRACE = NSGYPTS = 0;
    FSGYDZ = 1;
    FSGYZEXT = 0;
    BSGYLOG10 = true;
    ISGYJOB = ISGYLINE = ISGYSTN = 0;
    DSGYXYZ = {};
    for (auto& l : SSEGYH) l.clear();
    FTRACEDATA.fill(0);
    IVINTERP = 0;
    NSGY = 0;
    FSSGY.clear();
    FXSGY.clear();
    FYSGY.clear();
    for (auto& p : FTDAT) p.fill(0);
    IFTDATCOL = {};
    JSGYCOL = 0;
}

void segy_default_text_header(int32_t& status) {
    status = 0;
    using namespace plt_text;
    for (int i = 1; i <= 40; ++i) set_line(i, "");
    set_line(1, "Client: " + SJOBFOR);
    set_line(2, "Geophysical Contractor: " + trim_r(SJOBBY) + ", Job # " + trim_r(SJOBNUMBER) + " on " + SJOBDATE);
    set_line(3, "Line: " + SLINENAME);
    set_line(4, "Area: " + SJOBNAME);
    set_line(5, "Country: USA");
    set_line(14, "Station Interval: " + str_util::str_write_r4(FSGYSTNINC, "(F12.3)"));
    const auto& gps = mdp_data::MdGps;
    std::string zone;
    if (gps.lUTMZone >= 1)
        zone = std::to_string(gps.iUTMZone < 0 ? -gps.iUTMZone : gps.iUTMZone) + (gps.iUTMZone < 0 ? "S" : "N");
    set_line(16, "UTM Zone: " + zone);
    std::string datum = gps.sDatum;
    datum.resize(16, ' ');
    set_line(17, "Datum: " + datum);
    fill_final_lines();
    double d = 0;
    int32_t ierr = 0;
    str_util::str_to_r8line(SJOBNUMBER, 0.0, d, ierr);
    ISGYJOB = nint32(d);
    d = 0;
    str_util::str_to_r8line(SLINENAME, 0.0, d, ierr);
    ISGYLINE = nint32(d);
}

std::string segy_text_header_bytes() {
    fill_final_lines();
    std::string out;
    for (auto& l : SSEGYH) {
        l.resize(80, ' ');
        str_to_ebcdic(l);
        out += l;
    }
    return out;
}

std::string segy_reel_header_bytes() {
    std::string s(400, '\0');
    auto at = [](int b) { return b - 3200; };
    put_i32(s, at(3201), ISGYJOB);
    put_i32(s, at(3205), ISGYLINE);
    put_i32(s, at(3209), 1);
    put_i16(s, at(3213), 1);
    put_i16(s, at(3217), nint16(1000.0 * FSGYDZ));
    put_i16(s, at(3221), static_cast<int16_t>(NSGYPTS));
    put_i16(s, at(3225), 5);
    put_i16(s, at(3255), static_cast<int16_t>(plt_limits::ILENGTHUNIT == 2 ? 2 : 1));
    put_i16(s, at(3501), static_cast<int16_t>(0x0100));
    put_i16(s, at(3503), 1);
    put_i16(s, at(3505), 0);
    return s;
}

std::string segy_trace_header_bytes(int32_t ITRACE) {
    std::string s(240, '\0');
    int32_t e = nint32(DSGYXYZ[0]), n = nint32(DSGYXYZ[1]), z = nint32(DSGYXYZ[2]);
    put_i32(s, 1, ITRACE);
    put_i32(s, 5, ITRACE);
    put_i32(s, 17, ISGYSTN);
    put_i32(s, 41, z);
    put_i32(s, 45, z);
    put_i16(s, 69, 1);
    put_i16(s, 71, 1);
    put_i32(s, 73, e);
    put_i32(s, 77, n);
    put_i32(s, 81, e);
    put_i32(s, 85, n);
    put_i16(s, 89, 1);
    put_i16(s, 115, static_cast<int16_t>(NSGYPTS));
    put_i16(s, 117, nint16(1000.0 * FSGYDZ));
    return s;
}

void segy_grid_ftdat(int32_t icol, std::array<float, kMaxSamples>& profile, int32_t& status) {
    status = 0;
    using namespace mod_data;
    const auto c = static_cast<std::size_t>(icol - 1);
    const int32_t jb = IJBEG[c], je = IJEND[c];
    const int32_t nz = je - jb + 1;
    if (nz < 1) {
        std::fill_n(profile.begin(), std::max(NSGYPTS, 0), kMissing);
        return;
    }
    FZELEV.assign(static_cast<std::size_t>(nz), 0.0f);
    FZDATA.assign(static_cast<std::size_t>(nz), 0.0f);
    for (int32_t i = 1; i <= nz; ++i) {
        const auto p = static_cast<std::size_t>(je - (i - 1) - 1);
        float v = FCNTA[p];
        if (BSGYLOG10) v = (v > 0.0f && is_set(v)) ? std::log10(v) : kMissing;
        FZELEV[static_cast<std::size_t>(i - 1)] = FZPM[p];
        FZDATA[static_cast<std::size_t>(i - 1)] = v;
    }
    for (int32_t i = 1; i <= NSGYPTS; ++i) {
        float fzi = FZELEV[static_cast<std::size_t>(nz - 1)] - FSGYDZ * static_cast<float>(i - 1);
        float v = IVINTERP == 1 ? sections::pn_intrp::p1intrp0(nz, FZELEV, FZDATA, fzi)
                                : sections::pn_intrp::p2intrp0(nz, FZELEV, FZDATA, fzi);
        if (BSGYLOG10 && v > kSetAbove) v = std::clamp(v, -30.0f, 30.0f);
        profile[static_cast<std::size_t>(i - 1)] = v;
    }
}

void segy_grid_trace(float s, int32_t& status) {
    status = 0;
    using namespace mod_data;
    const int32_t ncol = NPM;
    sections::pn_intrp::hunt_bracket(ncol, FSPM, s, JSGYCOL);
    const int32_t k = JSGYCOL;
    std::array<int32_t, 4> ic{};
    for (int j = 0; j < 4; ++j) ic[static_cast<std::size_t>(j)] = std::clamp(k - 1 + j, 1, ncol);
    for (std::size_t j = 0; j < 4; ++j) {
        if (IFTDATCOL[j] != ic[j]) {
            IFTDATCOL[j] = ic[j];
            int32_t st = 0;
            segy_grid_ftdat(ic[j], FTDAT[j], st);
        }
    }
    ISGYSTN = nint32(s) + ISTNOFFSET;
    DSGYXYZ[0] = static_cast<double>(sections::pn_intrp::p1intrp1(NM, FSM, FXM, s)) + IXOFFSET;
    DSGYXYZ[1] = static_cast<double>(sections::pn_intrp::p1intrp1(NM, FSM, FYM, s)) + IYOFFSET;
    DSGYXYZ[2] = static_cast<double>(sections::pn_intrp::p1intrp1(NM, FSM, FZM, s));
    auto H = [&](int32_t i) { return FHPM[static_cast<std::size_t>(i - 1)]; };
    const float h1 = H(1);
    const float x2 = std::fabs(H(ic[1]) - h1);
    const float d = std::max(1.0f, std::fabs(H(ic[2]) - H(ic[1])));
    const float x1 = std::min(std::fabs(H(ic[0]) - h1), x2 - d);
    const float x3 = std::max(std::fabs(H(ic[2]) - h1), x2 + d);
    const float x4 = std::max(std::fabs(H(ic[3]) - h1), x3 + d);
    const float x = std::fabs(sections::pn_intrp::p1intrp1(NM, FSM, FHM, s) - h1);
    const float w = (x - x3) / (x2 - x3);
    float f1, f2, f3, f4;
    if (IVINTERP == 1) {
        f1 = 0;
        f2 = w;
        f3 = 1 - w;
        f4 = 0;
    } else {
        float a1 = (x - x2) * (x - x3) / ((x1 - x2) * (x1 - x3));
        float a2 = (x - x1) * (x - x3) / ((x2 - x1) * (x2 - x3));
        float a3 = (x - x1) * (x - x2) / ((x3 - x2) * (x3 - x1));
        float b2 = (x - x3) * (x - x4) / ((x2 - x3) * (x2 - x4));
        float b3 = (x - x2) * (x - x4) / ((x3 - x2) * (x3 - x4));
        float b4 = (x - x2) * (x - x3) / ((x4 - x3) * (x4 - x2));
        f1 = w * a1;
        f2 = w * a2 + (1 - w) * b2;
        f3 = w * a3 + (1 - w) * b3;
        f4 = (1 - w) * b4;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(NSGYPTS, 0)); ++i) {
        const float v[4] = {FTDAT[0][i], FTDAT[1][i], FTDAT[2][i], FTDAT[3][i]};
        bool missing = false;
        for (std::size_t j = 0; j < 4; ++j)
            if (v[j] <= kSetAbove && ((j == 0 && f1 != 0) || (j == 1 && f2 != 0) || (j == 2 && f3 != 0) || (j == 3 && f4 != 0)))
                missing = true;
        FTRACEDATA[i] = missing ? kMissing : f1 * v[0] + f2 * v[1] + f3 * v[2] + f4 * v[3];
    }
}

void segy_verify(int32_t& status) {
    status = 0;
    if (FSGYSTNMIN > FSGYSTNMAX) std::swap(FSGYSTNMIN, FSGYSTNMAX);
    double n = std::floor((static_cast<double>(FSGYSTNMAX) - FSGYSTNMIN) / FSGYSTNINC + 1.0e-6) + 1.0;
    NSGYTRACE = std::isfinite(n) && n >= 1 && n < 1.0e7 ? static_cast<int32_t>(n) : 0;
    NSGY = 0;
}

void segy_write(std::string_view SSGYFILE, int32_t& status) {
    status = 0;
    using namespace mod_data;
    const std::string sPath(SSGYFILE);
    FSGYSTNMIN = std::min(plt_limits::FSTNLEFT, plt_limits::FSTNRIGHT) - static_cast<float>(ISTNOFFSET);
    FSGYSTNMAX = std::max(plt_limits::FSTNLEFT, plt_limits::FSTNRIGHT) - static_cast<float>(ISTNOFFSET);
    FSGYSTNINC = std::max(plt_limits::FSTNINC, 0.1f);
    if (NM < 2 || NPM < 2) {
        log_file::sError[0] = "SEGY_Write.ERROR:";
        log_file::sError[1] = "Too few model columns for SEG-Y traces.";
        log_file::logerr(2);
        status = 1;
        return;
    }
    float sum = 0;
    for (int32_t i = 1; i <= NPM; ++i) {
        const auto jb = static_cast<std::size_t>(IJBEG[static_cast<std::size_t>(i - 1)] - 1);
        if (IJEND[static_cast<std::size_t>(i - 1)] > IJBEG[static_cast<std::size_t>(i - 1)])
            sum += std::fabs(FZPM[jb] - FZPM[jb + 1]);
    }
    FSGYDZ = sum / (2.0f * static_cast<float>(NPM));
    FSGYZEXT = static_cast<float>(grd_data::NYG) * grd_data::DYG;
    double npts = FSGYDZ > 0 ? std::round(FSGYZEXT / FSGYDZ) + 1.0 : 1.0e9;
    NSGYPTS = static_cast<int32_t>(std::min(npts, 2048.0));
    if (npts > 2048.0) FSGYDZ = FSGYZEXT / 2047.0f;
    for (auto& p : FTDAT) p.fill(0);
    FTRACEDATA.fill(0);
    IFTDATCOL = {};
    int32_t st = 0;
    segy_default_text_header(st);
    segy_verify(st);
    if (st != 0) {
        status = st;
        return;
    }
    if (!(std::isfinite(FSGYDZ)) || std::round(1000.0 * FSGYDZ) > 32767.0) {
        log_file::sError[0] = "SEGY_Write.ERROR:";
        log_file::sError[1] = "Sample interval " + two_decimals(FSGYDZ) + " too large for the SEG-Y header.";
        log_file::logerr(2);
        status = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Exporting model section to SEGY format file");
    log_file::logtext(sPath);
    const std::string sName = sPath.substr(static_cast<std::size_t>(std::max(file_util::index_fname(sPath), 0)));

    std::string out = segy_text_header_bytes();
    out += segy_reel_header_bytes();
    auto put_trace = [&](int32_t itrace) {
        out += segy_trace_header_bytes(itrace);
        const std::size_t at = out.size();
        out.resize(at + 4 * static_cast<std::size_t>(std::max(NSGYPTS, 0)));
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(NSGYPTS, 0)); ++i)
            put_f32(out, at + 4 * i, FTRACEDATA[i]);
    };
    std::string sDone;
    if (NSGY < 1) {
        for (int32_t it = 1; it <= NSGYTRACE; ++it) {
            segy_grid_trace(FSGYSTNMIN + FSGYSTNINC * static_cast<float>(it - 1), st);
            put_trace(it);
        }
        sDone = std::to_string(NSGYTRACE) + " traces at even along-line increments saved in " + sName;
    } else {
        int32_t it = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(NSGY); ++k) {
            if (!(FSSGY[k] >= FSGYSTNMIN && FSSGY[k] <= FSGYSTNMAX)) continue;
            ++it;
            segy_grid_trace(FSSGY[k], st);
            DSGYXYZ[0] = static_cast<double>(FXSGY[k]) + IXOFFSET;
            DSGYXYZ[1] = static_cast<double>(FYSGY[k]) + IYOFFSET;
            put_trace(it);
        }
        sDone = std::to_string(it) + "/" + std::to_string(NSGY) + " traces at import SEGY locations saved in " + sName;
    }
    std::string sErr;
    if (file_rewrite::rewrite_file(sPath, out, sErr) != 0) {
        log_file::sError[0] = "ERROR while writing";
        log_file::sError[1] = sPath;
        log_file::logerr(2);
        status = 1;
        return;
    }
    log_file::logtext(sDone);
    log_file::logtext("SEGY export is complete.");
}

}  // namespace segy_file
