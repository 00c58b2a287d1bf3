// SEG-Y export of the model section (see sgy_file.h): module state, the
// code-page 037 tables, the header records and the trace maker.
#include "sections/sgy_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/common_tables.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "metadata/mdp_data.h"
#include "sections/grd_data.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/sgy_bytes.h"
#include "sections/store.h"

namespace segy_file {

// segy_grid_ftdat fills gaps with kMissing while segy_grid_trace writes kBlankSample to the file.
// Changing one without the other stops the build here.
static_assert(kBlankSample == mod_data::kMissing, "the SEG-Y blank is the section's missing value");

namespace {

// IBM code page 037, ASCII/Latin-1 code to EBCDIC code.
constexpr std::array<int, 256> kToEbcdic = {0,1,2,3,55,45,46,47,22,5,37,11,12,13,14,15,16,17,18,19,60,61,50,38,24,25,63,39,28,29,30,31,64,90,127,123,91,108,80,125,77,93,92,78,107,96,75,97,240,241,242,243,244,245,246,247,248,249,122,94,76,126,110,111,124,193,194,195,196,197,198,199,200,201,209,210,211,212,213,214,215,216,217,226,227,228,229,230,231,232,233,186,224,187,176,109,121,129,130,131,132,133,134,135,136,137,145,146,147,148,149,150,151,152,153,162,163,164,165,166,167,168,169,192,79,208,161,7,32,33,34,35,36,21,6,23,40,41,42,43,44,9,10,27,48,49,26,51,52,53,54,8,56,57,58,59,4,20,62,255,65,170,74,177,159,178,106,181,189,180,154,138,95,202,175,188,144,143,234,250,190,160,182,179,157,218,155,139,183,184,185,171,100,101,98,102,99,103,158,104,116,113,114,115,120,117,118,119,172,105,237,238,235,239,236,191,128,253,254,251,252,173,174,89,68,69,66,70,67,71,156,72,84,81,82,83,88,85,86,87,140,73,205,206,203,207,204,225,112,221,222,219,220,141,142,223};

// Stores each index at the place its value names: code 65 ("A") maps to 193, so r[193] = 65. This
// is a true inverse only while the table holds each of 0..255 once; a repeated value would leave
// some slot at 0.
constexpr std::array<int, 256> invert(const std::array<int, 256>& t) {
    std::array<int, 256> r{};
    for (int i = 0; i < 256; ++i) r[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])] = i;
    return r;
}
constexpr std::array<int, 256> kFromEbcdic = invert(kToEbcdic);

std::string trim_r(std::string s) {
    // On a string of blanks the search returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A line of the default header: "C " and the line number in columns 1-4,
// then the text.
void set_line(sections::store& S, int line, std::string_view text) {
    // line counts from 1. Lines below 10 are padded ("C 1 ") so that the text starts in column 5
    // on each line, and the cut at 76 characters keeps the line within 80 columns.
    std::string& l = S.segy_file.SSEGYH[static_cast<std::size_t>(line - 1)];
    l = "C " + std::to_string(line);
    l.resize(4, ' ');
    l += std::string(text.substr(0, 76));
    l.resize(80, ' ');
}

std::string two_decimals(float v) { return fortran_format::write("(F0.2)", {v}).value_or("*"); }

// What a sample holds, in the words and units of the section's contour
// variable, as the export writes it (the log10 choice is the dialog's).
std::string samples_text(sections::store& S) {
    std::string var(str_util::trim(S.cnt_data.SCNTVAR));
    if (var.empty()) var = "Resistivity";
    const std::string unit(str_util::trim(S.cnt_data.SCNTUNIT));
    // With a blank variable name, unit "ohm-m" and log10 chosen, this gives "Samples: log10 of
    // Resistivity (ohm-m), by depth below the surface". A blank unit drops the parentheses too.
    return "Samples: " + std::string(S.segy_file.BSGYLOG10 ? "log10 of " : "") + var + (unit.empty() ? "" : " (" + unit + ")") +
           ", by depth below the surface";
}

// The lines that state the file's final layout and what its samples are:
// rebuilt from the final values just before the header is written.
void fill_final_lines(sections::store& S) {
    using detail::put_text;
    const std::string unit(common_tables::SLENGTHUNIT[S.plt_limits.ILENGTHUNIT == 2 ? 1 : 0]);
    // put_text replaces only the text, so these lines must already carry the "C nn" label that
    // set_line gave them.
    put_text(S, 31, "Record Length (samples): " + std::to_string(S.segy_file.NSGYPTS));
    put_text(S, 32, "Sample Rate (" + unit + "):" + two_decimals(S.segy_file.FSGYDZ));
    put_text(S, 33, "Sample per trace: " + std::to_string(S.segy_file.NSGYPTS));
    put_text(S, 34, samples_text(S));
    put_text(S, 35, "Bytes per sample: 4");
    put_text(S, 36, "Blank samples (no model there): " + std::string(kBlankText));
    put_text(S, 40, "End EBCDIC");
}

// What the trace and sample caps did to the export's resolution.
void log_caps(sections::store& S) {
    const std::string unit(common_tables::SLENGTHUNIT[S.plt_limits.ILENGTHUNIT == 2 ? 1 : 0]);
    auto count = [](double n) { return std::to_string(static_cast<long long>(n)); };
    // A cap is logged only while its interval is still the one in force, since a value changed
    // afterwards would make the message untrue. Imported positions (NSGY of 1 or more) do not use
    // the station increment, so the trace message is left out for them.
    if (const auto& t = detail::trace_cap(S); t.capped > 0.0f && t.capped == S.segy_file.FSGYSTNINC && S.segy_file.NSGY < 1)
        log_file::logtext("Traces every " + two_decimals(t.capped) + " stations, not every " + two_decimals(t.asked) +
                          ": that would be " + count(t.count) + " traces, more than the " +
                          std::to_string(kMaxTraces) + " a SEG-Y export holds.");
    if (const auto& z = detail::sample_cap(S); z.capped > 0.0f && z.capped == S.segy_file.FSGYDZ)
        log_file::logtext("Samples every " + two_decimals(z.capped) + " " + unit + ", not every " + two_decimals(z.asked) +
                          " " + unit + ": that would be " + count(z.count) + " samples, more than the " +
                          std::to_string(kMaxSamples) + " a trace holds.");
}

// Shows the box and nothing more; the caller sets its own status and returns.
void refuse(const std::string& line2) {
    log_file::sError[0] = "SEGY_Write.ERROR:";
    log_file::sError[1] = line2;
    log_file::logerr(2);
}

}  // namespace

namespace detail {

int32_t nint32(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::round(v);
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined in C++.
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int32_t>(r);
}
int16_t nint16(double v) {
    const int32_t i = nint32(v);
    // An oversized value becomes 0 instead of wrapping: 40000 would otherwise turn into -25536.
    return (i > 32767 || i < -32768) ? int16_t{0} : static_cast<int16_t>(i);
}
int32_t position_scalar(std::initializer_list<double> values) {
    for (const int32_t s : {-100, -10}) {
        bool fits = true;
        for (const double v : values)
            fits = fits && std::fabs(v * -s) <= static_cast<double>(std::numeric_limits<int32_t>::max());
        if (fits) return s;
    }
    return 1;
}

// Writes the low nbytes of v, highest byte first, so a negative number cast to unsigned keeps its
// two's-complement form: -100 in two bytes is FF 9C. The string must already reach pos + nbytes,
// as nothing here extends it.
void put_be(std::string& s, std::size_t pos, uint32_t v, int nbytes) {
    for (int b = 0; b < nbytes; ++b)
        s[pos + static_cast<std::size_t>(b)] = static_cast<char>((v >> (8 * (nbytes - 1 - b))) & 0xFFu);
}
int32_t get_be(const unsigned char* p, int nbytes) {
    uint32_t u = 0;
    for (int b = 0; b < nbytes; ++b) u = (u << 8) | p[b];
    // The cast through the narrow signed type restores the sign: FF 9C is read as 65436 and
    // becomes -100.
    if (nbytes == 2) return static_cast<int16_t>(static_cast<uint16_t>(u));
    if (nbytes == 1) return static_cast<int8_t>(static_cast<uint8_t>(u));
    return static_cast<int32_t>(u);
}
float get_f32(const unsigned char* p) {
    const auto u = static_cast<uint32_t>(get_be(p, 4));
    float f;
    // Copies the bit pattern, since a cast would convert the integer's value to a float instead.
    std::memcpy(&f, &u, 4);
    return f;
}

// k counts the elements of the blocks already passed. In a block of 4-byte fields starting at byte
// 1, byte 5 gives (5 - 1) / 4 = 1, the second element. A byte inside a field gives that field, and
// a byte in no block gives -1, which must not be used as an index.
int th_index(int byte) {
    int k = 0;
    for (const auto& b : kTraceBlocks) {
        if (byte >= b.first && byte < b.first + b.width * b.count) return k + (byte - b.first) / b.width;
        k += b.count;
    }
    return -1;
}

// k advances through ITH in the same block order that th_index counts, so the two must change
// together. Bytes that no block covers stay zero.
std::string trace_header_image(sections::store& S) {
    std::string s(240, '\0');
    std::size_t k = 0;
    for (const auto& b : kTraceBlocks)
        for (int i = 0; i < b.count; ++i, ++k)
            put_be(s, static_cast<std::size_t>(b.first - 1 + b.width * i), static_cast<uint32_t>(S.segy_file.ITH[k]), b.width);
    return s;
}
// Reads with the block walk of trace_header_image, sign-extending the narrow fields. p must point
// to 240 readable bytes.
void trace_header_from(sections::store& S, const unsigned char* p) {
    std::size_t k = 0;
    for (const auto& b : kTraceBlocks)
        for (int i = 0; i < b.count; ++i, ++k) S.segy_file.ITH[k] = get_be(p + b.first - 1 + b.width * i, b.width);
}

std::string reel_header_image(sections::store& S) {
    std::string s(400, '\0');
    for (std::size_t i = 0; i < S.segy_file.I4RH.size(); ++i) put_be(s, 4 * i, static_cast<uint32_t>(S.segy_file.I4RH[i]), 4);
    // The 2-byte fields start at offset 12, behind the three 4-byte ones. i2rh_at relies on the
    // same layout.
    for (std::size_t i = 0; i < S.segy_file.I2RH.size(); ++i) put_be(s, 12 + 2 * i, static_cast<uint16_t>(S.segy_file.I2RH[i]), 2);
    return s;
}
void reel_header_from(sections::store& S, const unsigned char* p) {
    for (std::size_t i = 0; i < S.segy_file.I4RH.size(); ++i) S.segy_file.I4RH[i] = get_be(p + 4 * i, 4);
    for (std::size_t i = 0; i < S.segy_file.I2RH.size(); ++i) S.segy_file.I2RH[i] = static_cast<int16_t>(get_be(p + 12 + 2 * i, 2));
}
// Byte numbers count from the start of the file, where the binary header begins at 3201, so 3213
// is offset 12 and element 0; 3221 gives (3221 - 3213) / 2 = 4. There is no range check.
int16_t& i2rh_at(sections::store& S, int byte) { return S.segy_file.I2RH[static_cast<std::size_t>((byte - 3213) / 2)]; }

void put_text(sections::store& S, int line, std::string_view text) {
    std::string& l = S.segy_file.SSEGYH[static_cast<std::size_t>(line - 1)];
    l.resize(4, ' ');
    l += std::string(text.substr(0, 76));
    l.resize(80, ' ');
}

cap_note& trace_cap(sections::store& S) { return S.segy_file.trace_cap; }
cap_note& sample_cap(sections::store& S) { return S.segy_file.sample_cap; }

void forget_profiles(sections::store& S) {
    for (auto& p : S.segy_file.FTDAT) p.fill(0);
    // Column numbers start at 1, so a cached number of 0 matches no column and makes
    // segy_grid_trace compute each profile again.
    S.segy_file.IFTDATCOL = {};
}

void report_write_failure(const std::string& path, const std::string& reason) {
    log_file::sError[0] = "ERROR while writing";
    log_file::sError[1] = path;
    log_file::sError[2] = reason;
    log_file::logerr(3);
}

}  // namespace detail

using detail::nint16;
using detail::nint32;
using detail::position_scalar;

int32_t ichr_to_iebcdic(int32_t code) { return (code < 0 || code > 255) ? -1 : kToEbcdic[static_cast<std::size_t>(code)]; }
int32_t iebcdic_to_ichr(int32_t code) { return (code < 0 || code > 255) ? -1 : kFromEbcdic[static_cast<std::size_t>(code)]; }
// Going through unsigned char keeps characters above 127 in 128..255; as negative values they
// would fall outside the table and give -1.
char schr_to_sebcdic(char c) { return static_cast<char>(ichr_to_iebcdic(static_cast<unsigned char>(c))); }
char sebcdic_to_schr(char c) { return static_cast<char>(iebcdic_to_ichr(static_cast<unsigned char>(c))); }
void str_to_ebcdic(std::string& text) {
    for (char& c : text) c = schr_to_sebcdic(c);
}
void ebcdic_to_str(std::string& text) {
    for (char& c : text) c = sebcdic_to_schr(c);
}

// Reads FSGYSTNINC, FSGYDZ and NSGYPTS, so these must be set first. Besides the text it sets
// ISGYJOB and ISGYLINE, which the binary and trace headers write later.
void segy_default_text_header(sections::store& S, int32_t& status) {
    status = 0;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    // Gives all forty lines their label and blanks, so that lines without text below are still
    // valid and nothing remains from an earlier export.
    for (int i = 1; i <= 40; ++i) set_line(S, i, "");
    set_line(S, 1, "Client: " + plt_text.SJOBFOR);
    set_line(S, 2, "Geophysical Contractor: " + trim_r(plt_text.SJOBBY) + ", Job # " + trim_r(plt_text.SJOBNUMBER) + " on " + plt_text.SJOBDATE);
    set_line(S, 3, "Line: " + plt_text.SLINENAME);
    set_line(S, 4, "Area: " + plt_text.SJOBNAME);
    set_line(S, 14, "Station Interval: " + str_util::str_write_r4(S.segy_file.FSGYSTNINC, "(F12.3)"));
    const auto& gps = mdp_data::MdGps;
    std::string zone;
    // The sign of iUTMZone selects the letter: 12 gives "12N" and -33 gives "33S". With lUTMZone
    // below 1 the zone stays blank.
    if (gps.lUTMZone >= 1)
        zone = std::to_string(gps.iUTMZone < 0 ? -gps.iUTMZone : gps.iUTMZone) + (gps.iUTMZone < 0 ? "S" : "N");
    set_line(S, 16, "UTM Zone: " + zone);
    std::string datum = gps.sDatum;
    datum.resize(16, ' ');
    set_line(S, 17, "Datum: " + datum);
    fill_final_lines(S);
    double d = 0;
    int32_t ierr = 0;
    str_util::str_to_r8line(plt_text.SJOBNUMBER, 0.0, d, ierr);
    S.segy_file.ISGYJOB = nint32(d);
    // Cleared so that the line number starts from 0 and not from the job number.
    d = 0;
    str_util::str_to_r8line(plt_text.SLINENAME, 0.0, d, ierr);
    S.segy_file.ISGYLINE = nint32(d);
}

void segy_write_text_header(sections::store& S, std::string& file, int32_t& status) {
    status = 0;
    fill_final_lines(S);
    for (auto& l : S.segy_file.SSEGYH) {
        l.resize(80, ' ');
        // Encodes the stored line itself, so SSEGYH holds EBCDIC afterwards. The header must be
        // rebuilt with segy_default_text_header before it is written or read as text again, or its
        // lines would be encoded twice.
        str_to_ebcdic(l);
        file += l;
    }
}

void segy_write_reel_header(sections::store& S, std::string& file, int32_t& status) {
    status = 0;
    using detail::i2rh_at;
    S.segy_file.I4RH = {S.segy_file.ISGYJOB, S.segy_file.ISGYLINE, 1};
    // Zeroes the fields not set below, so that no value from an imported or earlier header reaches
    // the file.
    S.segy_file.I2RH = {};
    i2rh_at(S, 3213) = 1;
    // The interval is stored in thousandths of the length unit: 0.25 becomes 250. segy_write
    // refuses intervals that would not fit this field.
    i2rh_at(S, 3217) = nint16(1000.0 * S.segy_file.FSGYDZ);
    // The same clamp sets the count in the trace headers and the number of samples segy_write puts
    // out. The three must agree, or a reader would lose its place between traces.
    i2rh_at(S, 3221) = static_cast<int16_t>(std::clamp(S.segy_file.NSGYPTS, 0, kMaxSamples));
    // Format code 5 is the 4-byte IEEE float, which matches the bit patterns segy_write copies
    // from FTRACEDATA.
    i2rh_at(S, 3225) = 5;
    i2rh_at(S, 3255) = static_cast<int16_t>(S.plt_limits.ILENGTHUNIT == 2 ? 2 : 1);
    i2rh_at(S, 3501) = static_cast<int16_t>(0x0100);
    // States that the traces have one fixed length, which holds because segy_write gives each the
    // same number of samples. The 0 after it says that no extended text header follows, so the
    // traces start right behind this record.
    i2rh_at(S, 3503) = 1;
    i2rh_at(S, 3505) = 0;
    file += detail::reel_header_image(S);
}

// Takes position and station from DSGYXYZ and ISGYSTN, so segy_grid_trace must have run for this
// trace first.
void segy_write_trace_header(sections::store& S, std::string& file, int32_t ITRACE, int32_t& status) {
    status = 0;
    S.segy_file.ITH = {};
    // Looks a field up by its standard byte number; the byte must lie in one of kTraceBlocks.
    auto at = [&](int byte) -> int32_t& { return S.segy_file.ITH[static_cast<std::size_t>(detail::th_index(byte))]; };
    // Positions and elevations in centimetres (scalar -100: readers divide
    // by 100), so that whole metres do not round them; coarser only where a
    // value would not fit the field so.
    const int32_t cs = position_scalar({S.segy_file.DSGYXYZ[0], S.segy_file.DSGYXYZ[1]});
    const int32_t es = position_scalar({S.segy_file.DSGYXYZ[2]});
    const int32_t e = nint32(S.segy_file.DSGYXYZ[0] * -cs), n = nint32(S.segy_file.DSGYXYZ[1] * -cs), z = nint32(S.segy_file.DSGYXYZ[2] * -es);
    // Trace numbers, and the trace as CDP ensemble ITRACE of inline
    // ISGYLINE, crossline ITRACE, so that readers that infer a geometry
    // from the standard fields find one line of ordered traces.
    at(1) = ITRACE;
    at(5) = ITRACE;
    at(17) = S.segy_file.ISGYSTN;
    at(21) = ITRACE;
    at(25) = 1;
    at(41) = z;
    at(45) = z;
    at(69) = es;
    at(71) = cs;
    at(73) = e;
    at(77) = n;
    // A trace has one place, so the same coordinates go to the source, receiver and ensemble
    // fields.
    at(81) = e;
    at(85) = n;
    at(89) = 1;
    at(115) = std::clamp(S.segy_file.NSGYPTS, 0, kMaxSamples);
    at(117) = nint16(1000.0 * S.segy_file.FSGYDZ);
    at(181) = e;
    at(185) = n;
    at(189) = S.segy_file.ISGYLINE;
    at(193) = ITRACE;
    at(197) = S.segy_file.ISGYSTN;
    file += detail::trace_header_image(S);
}

// Resamples one model column to even steps down from its own top. icol counts from 1, and just the
// first NSGYPTS entries of profile are written.
void segy_grid_ftdat(sections::store& S, int32_t icol, std::array<float, kMaxSamples>& profile, int32_t& status) {
    status = 0;
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    namespace pn = sections::pn_intrp;
    const auto c = static_cast<std::size_t>(icol - 1);
    const int32_t je = mod_data.IJEND[c];
    const int32_t nz = je - mod_data.IJBEG[c] + 1;
    const auto npts = static_cast<std::size_t>(std::clamp(S.segy_file.NSGYPTS, 0, kMaxSamples));
    // A column without pixels gives a profile of missing values, so traces that draw on it are
    // blank there.
    if (nz < 1) {
        std::fill_n(profile.begin(), npts, kMissing);
        return;
    }
    S.segy_file.FZELEV.assign(static_cast<std::size_t>(nz), 0.0f);
    S.segy_file.FZDATA.assign(static_cast<std::size_t>(nz), 0.0f);
    bool bBlank = false;
    for (int32_t i = 1; i <= nz; ++i) {
        // Copies the column from the bottom up, so that elevations rise with the index. For pixels
        // 11 to 15, i = 1 takes pixel 15 (p = 14) and i = 5 takes pixel 11 (p = 10), which leaves
        // the top elevation in the last entry.
        const auto p = static_cast<std::size_t>(je - i);
        float v = mod_data.FCNTA[p];
        // A value of zero or below has no logarithm and is treated as missing; written as !(v >
        // 0), the test catches NaN too.
        if (!is_set(v) || (S.segy_file.BSGYLOG10 && !(v > 0.0f))) v = kMissing;
        else if (S.segy_file.BSGYLOG10) v = std::log10(v);
        bBlank = bBlank || v == kMissing;
        S.segy_file.FZELEV[static_cast<std::size_t>(i - 1)] = mod_data.FZPM[p];
        S.segy_file.FZDATA[static_cast<std::size_t>(i - 1)] = v;
    }
    // One blank pixel switches the whole column to linear interpolation, where a sample depends on
    // the two pixels around it, the pair tested in the loop below.
    const bool bLinear = S.cnt_data.IMODTYPE == 1 || bBlank;
    int32_t j = 0;
    for (std::size_t i = 0; i < npts; ++i) {
        // Sample i lies i steps below the column's top: with the top at 100 and a step of 0.5,
        // sample 4 is at 98. The traces thus follow depth below the surface, not elevation.
        const float fzi = S.segy_file.FZELEV[static_cast<std::size_t>(nz - 1)] - S.segy_file.FSGYDZ * static_cast<float>(i);
        float v = bLinear ? pn::p1intrp0(S, nz, S.segy_file.FZELEV, S.segy_file.FZDATA, fzi) : pn::p2intrp0(S, nz, S.segy_file.FZELEV, S.segy_file.FZDATA, fzi);
        if (bBlank) {
            // A blank pixel is never blended into its neighbours' samples.
            pn::hunt_bracket(nz, S.segy_file.FZELEV, fzi, j);
            // A position beyond either end has no pair of pixels; the clamps then make both
            // indices the end pixel.
            const int32_t lo = std::clamp(j, 1, nz), hi = std::clamp(j + 1, 1, nz);
            if (S.segy_file.FZDATA[static_cast<std::size_t>(lo - 1)] == kMissing || S.segy_file.FZDATA[static_cast<std::size_t>(hi - 1)] == kMissing)
                v = kMissing;
        }
        // Limits the logarithm so that 10 to its power still fits a 4-byte real. The missing value
        // is left out, as clamping would turn it into an ordinary number.
        if (S.segy_file.BSGYLOG10 && is_set(v)) v = std::clamp(v, -30.0f, 30.0f);
        profile[i] = v;
    }
}

// Computes the trace at station s: the samples in FTRACEDATA, the position in DSGYXYZ and the
// station number in ISGYSTN. It blends the depth profiles of up to four neighbouring columns.
// NSGYPTS and FSGYDZ must be final by now.
void segy_grid_trace(sections::store& S, float s, int32_t& status) {
    status = 0;
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    namespace pn = sections::pn_intrp;
    const int32_t ncol = mod_data.NPM;
    if (mod_data.NM < 2 || ncol < 2) {
        status = 1;
        return;
    }
    pn::hunt_bracket(ncol, mod_data.FSPM, s, S.segy_file.JSGYCOL);
    const int32_t k = S.segy_file.JSGYCOL;
    std::array<int32_t, 4> ic{};
    // Takes the column before the bracket, its two sides and the one after, repeating the end
    // column at the edges: k = 1 gives 1, 1, 2, 3.
    for (std::size_t j = 0; j < 4; ++j) ic[j] = std::clamp(k - 1 + static_cast<int32_t>(j), 1, ncol);
    for (std::size_t j = 0; j < 4; ++j) {
        // Traces between the same columns reuse the profiles. The cache knows just the column
        // number, so after a change of model, FSGYDZ, NSGYPTS or BSGYLOG10, forget_profiles must
        // be called first.
        if (S.segy_file.IFTDATCOL[j] != ic[j]) {
            S.segy_file.IFTDATCOL[j] = ic[j];
            int32_t st = 0;
            segy_grid_ftdat(S, ic[j], S.segy_file.FTDAT[j], st);
        }
    }
    S.segy_file.ISGYSTN = nint32(static_cast<double>(s)) + mod_data.ISTNOFFSET;
    // The offset is added in double precision, because a 4-byte real cannot hold a coordinate in
    // the millions to the centimetre.
    S.segy_file.DSGYXYZ[0] = static_cast<double>(pn::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FXM, s)) + mod_data.IXOFFSET;
    S.segy_file.DSGYXYZ[1] = static_cast<double>(pn::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FYM, s)) + mod_data.IYOFFSET;
    S.segy_file.DSGYXYZ[2] = static_cast<double>(pn::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FZM, s));
    auto H = [&](int32_t i) { return mod_data.FHPM[static_cast<std::size_t>(i - 1)]; };
    const float h1 = H(1);
    const float x2 = std::fabs(H(ic[1]) - h1);
    // d keeps the four distances strictly increasing where columns repeat or coincide, so the
    // weights never divide by zero. With columns at 0, 10 and 25 and k = 1: x2 = 0, d = 10, x1 =
    // -10, x3 = 10 and x4 = 25.
    const float d = std::max(1.0f, std::fabs(H(ic[2]) - H(ic[1])));
    const float x1 = std::min(std::fabs(H(ic[0]) - h1), x2 - d);
    const float x3 = std::max(std::fabs(H(ic[2]) - h1), x2 + d);
    const float x4 = std::max(std::fabs(H(ic[3]) - h1), x3 + d);
    const float x = std::fabs(pn::p1intrp1(S, mod_data.NM, mod_data.FSM, mod_data.FHM, s) - h1);
    // Weight of the nearer-to-start column, 1 at x2 and 0 at x3: for x = 2.5 between 0 and 10 it
    // is (2.5 - 10) / (0 - 10) = 0.75.
    const float w = (x - x3) / (x2 - x3);
    const std::array<float, 4> f =
        S.cnt_data.IMODTYPE == 1 ? std::array<float, 4>{0.0f, w, 1 - w, 0.0f} : grd_data::blend_weights(x, x1, x2, x3, x4);
    // The section blanks below the deepest pixel of the column that owns the
    // position (each column owns the line up to the midpoints to its
    // neighbours); the trace does the same, while its other samples blend
    // the profiles, which hold their deepest values below their own ends.
    const float xa = std::fabs(H(ic[1]) - h1), xb = std::fabs(H(ic[2]) - h1);
    const auto owner = static_cast<std::size_t>((x <= 0.5f * (xa + xb) ? ic[1] : ic[2]) - 1);
    // An owner column without pixels gets depth -1, which makes even the sample at depth 0 blank.
    const float depth = mod_data.IJEND[owner] < mod_data.IJBEG[owner] ? -1.0f
                                                     : mod_data.FZPM[static_cast<std::size_t>(mod_data.IJBEG[owner] - 1)] -
                                                           mod_data.FZPM[static_cast<std::size_t>(mod_data.IJEND[owner] - 1)];
    // A hair's room, so that a sample on the deepest pixel counts as inside.
    const float room = 1.0e-4f * std::max(1.0f, std::fabs(depth));
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::clamp(S.segy_file.NSGYPTS, 0, kMaxSamples)); ++i) {
        if (S.segy_file.FSGYDZ * static_cast<float>(i) > depth + room) {
            S.segy_file.FTRACEDATA[i] = kBlankSample;
            continue;
        }
        float sum = 0.0f;
        bool bMissing = false;
        for (std::size_t j = 0; j < 4; ++j) {
            // A column with no weight must not count, or a gap in it would blank a sample it does
            // not contribute to.
            if (f[j] == 0.0f) continue;
            bMissing = bMissing || S.segy_file.FTDAT[j][i] == mod_data::kMissing;
            sum += f[j] * S.segy_file.FTDAT[j][i];
        }
        // One missing contributor blanks the sample; the sum then contains the missing-value
        // number and is discarded.
        S.segy_file.FTRACEDATA[i] = bMissing ? kBlankSample : sum;
    }
}

void segy_write(sections::store& S, std::string_view SSGYFILE, int32_t& status) {
    status = 0;
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    const std::string sPath(SSGYFILE);
    S.segy_file.FSGYSTNMIN = std::min(S.plt_limits.FSTNLEFT, S.plt_limits.FSTNRIGHT);
    S.segy_file.FSGYSTNMAX = std::max(S.plt_limits.FSTNLEFT, S.plt_limits.FSTNRIGHT);
    // The floor of 0.1 keeps a zero or negative increment from placing the traces on one spot or
    // running backwards.
    S.segy_file.FSGYSTNINC = std::max(S.plt_limits.FSTNINC, 0.1f);
    // Fewer columns would give traces of another length than the headers state.
    if (mod_data.NM < 2 || mod_data.NPM < 2) {
        refuse("Too few model columns for SEG-Y traces.");
        status = 1;
        return;
    }
    // Half the mean thickness of the top pixels, over the columns that have two.
    float sum = 0;
    int32_t n = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(mod_data.NPM); ++i) {
        if (mod_data.IJEND[i] <= mod_data.IJBEG[i]) continue;
        const auto jb = static_cast<std::size_t>(mod_data.IJBEG[i] - 1);
        sum += std::fabs(mod_data.FZPM[jb] - mod_data.FZPM[jb + 1]);
        ++n;
    }
    // Thicknesses 1 and 3 give 4 / (2 * 2) = 1, half their mean of 2.
    S.segy_file.FSGYDZ = n > 0 ? sum / (2.0f * static_cast<float>(n)) : S.grd_data.DYG;
    if (!(S.segy_file.FSGYDZ > 0.0f) || !std::isfinite(S.segy_file.FSGYDZ)) S.segy_file.FSGYDZ = S.grd_data.DYG > 0.0f ? S.grd_data.DYG : 1.0f;
    S.segy_file.FSGYZEXT = static_cast<float>(S.grd_data.NYG) * S.grd_data.DYG;
    // The extra 1 counts the sample at depth 0: an extent of 100 at 0.5 gives 201. The count stays
    // a double until it is known to fit an integer.
    const double npts = std::round(static_cast<double>(S.segy_file.FSGYZEXT) / S.segy_file.FSGYDZ) + 1.0;
    // Cleared first, so that log_caps cannot report a cap left from an earlier export.
    detail::trace_cap(S) = {};
    detail::sample_cap(S) = {};
    if (!(npts <= kMaxSamples)) {
        // The interval that fits, up to the tenth the dialog shows and reads
        // back (a value it cut to the tenth below would no longer fit, and
        // the dialog would double it).
        const float fit = std::ceil(S.segy_file.FSGYZEXT / 2047.0f * 10.0f) / 10.0f;
        detail::sample_cap(S) = {S.segy_file.FSGYDZ, npts, fit};
        S.segy_file.FSGYDZ = fit;
        S.segy_file.NSGYPTS = static_cast<int32_t>(std::round(S.segy_file.FSGYZEXT / S.segy_file.FSGYDZ)) + 1;
    } else {
        S.segy_file.NSGYPTS = static_cast<int32_t>(std::max(npts, 1.0));
    }
    // The interval and sample count have just been set again, so profiles from an earlier export
    // no longer apply.
    detail::forget_profiles(S);
    S.segy_file.FTRACEDATA.fill(0);
    int32_t st = 0;
    segy_default_text_header(S, st);
    segy_verify(S, st);
    if (st != 0) {
        status = st;
        return;
    }
    // Checked before any output starts: above 32.767 the thousandths overflow the 2-byte field,
    // and nint16 would store 0.
    if (!std::isfinite(S.segy_file.FSGYDZ) || std::round(1000.0 * S.segy_file.FSGYDZ) > 32767.0) {
        refuse("Sample interval " + two_decimals(S.segy_file.FSGYDZ) + " too large for the SEG-Y header.");
        status = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Exporting model section to SEGY format file");
    log_file::logtext(sPath);
    log_caps(S);
    S.segy_file.SSGYNAME = sPath.substr(static_cast<std::size_t>(std::max(file_util::index_fname(sPath) - 1, 0)));

    // A full export (32,776 traces of 2048 samples) is about 270 MB: it goes
    // to the file a piece at a time instead of being built in memory.
    std::string sDone;
    // Builds the file's bytes in order and hands them to put in pieces of about 1 MiB. It returns
    // early, leaving sDone empty, once put reports failure.
    const auto produce = [&](const file_rewrite::piece_sink& put) {
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::string out;
        segy_write_text_header(S, out, st);
        segy_write_reel_header(S, out, st);
        const auto npt = static_cast<std::size_t>(std::clamp(S.segy_file.NSGYPTS, 0, kMaxSamples));
        bool ok = true;
        auto put_trace = [&](int32_t itrace) {
            segy_write_trace_header(S, out, itrace, st);
            const std::size_t at = out.size();
            out.resize(at + 4 * npt);
            for (std::size_t i = 0; i < npt; ++i) {
                uint32_t u;
                // Takes the float's bits unchanged so that put_be can write them in the file's
                // byte order.
                std::memcpy(&u, &S.segy_file.FTRACEDATA[i], 4);
                detail::put_be(out, at + 4 * i, u, 4);
            }
            if (out.size() >= kPiece) {
                ok = put(out);
                out.clear();
            }
            return ok;
        };
        if (S.segy_file.NSGY < 1) {
            for (int32_t it = 1; it <= S.segy_file.NSGYTRACE; ++it) {
                // Each position is computed from the trace number, not added up, so rounding
                // errors do not grow along the line.
                segy_grid_trace(S, S.segy_file.FSGYSTNMIN + S.segy_file.FSGYSTNINC * static_cast<float>(it - 1), st);
                if (!put_trace(it)) return;
            }
            sDone = std::to_string(S.segy_file.NSGYTRACE) + " traces at even along-line increments saved in " + S.segy_file.SSGYNAME;
        } else {
            int32_t it = 0;
            for (std::size_t k = 0; k < static_cast<std::size_t>(S.segy_file.NSGY); ++k) {
                // Positions outside the exported range are skipped, as are NaN ones. it counts
                // just the kept traces, so trace numbers in the file have no gaps.
                if (!(S.segy_file.FSSGY[k] >= S.segy_file.FSGYSTNMIN && S.segy_file.FSSGY[k] <= S.segy_file.FSGYSTNMAX)) continue;
                ++it;
                segy_grid_trace(S, S.segy_file.FSSGY[k], st);
                // Must follow segy_grid_trace, which sets x and y from the model line. The
                // imported coordinates replace those, while elevation and station number stay the
                // model's.
                S.segy_file.DSGYXYZ[0] = static_cast<double>(S.segy_file.FXSGY[k]) + mod_data.IXOFFSET;
                S.segy_file.DSGYXYZ[1] = static_cast<double>(S.segy_file.FYSGY[k]) + mod_data.IYOFFSET;
                if (!put_trace(it)) return;
            }
            sDone = std::to_string(it) + "/" + std::to_string(S.segy_file.NSGY) + " traces at import SEGY locations saved in " +
                    S.segy_file.SSGYNAME;
        }
        // Writes the rest that never reached a full piece; for a small export this is the whole
        // file.
        if (!out.empty()) put(out);
    };
    std::string sErr;
    if (file_rewrite::rewrite_file_streamed(sPath, produce, sErr) != 0) {
        detail::report_write_failure(sPath, sErr);
        status = 1;
        return;
    }
    log_file::logtext(sDone);
    log_file::logtext("SEGY export is complete.");
}

}  // namespace segy_file
