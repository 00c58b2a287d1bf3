/*
 * Keeps the header keyword values of a data file in one shared state and derives codes and loop
 * geometry from them. Keyword spellings are first mapped to canonical names; the enumeration
 * functions then read the CONFIG, COMPONENT and TEMUNIT texts in state and set the matching
 * integer codes, so the texts must be stored before they are called. The loop vertices are
 * likewise taken from state, cleaned, and passed to ply_center to fill in centre, area and sides.
 */
#include "data_files/amr_file.h"

#include <algorithm>
#include <cmath>

#include "common/missing_value.h"
#include "data_files/amr_pass.h"
#include "inversion_files/ivx_data.h"

namespace amr_file {

// The lookup stops at the first row that sorts after the keyword, so a row put out of order may
// never be found. A new canonical name should not itself be an old spelling, as the result is not
// looked up again.
const std::array<str_util::alias_row, NALIAS> CALIAS{{
    {"ASEP", "YRXOFFSET"},
    {"AZI", "AZIMUTH"},
    {"AZIM", "AZIMUTH"},
    {"BASEFREQ", "TXFREQ"},
    {"BFREQ", "TXFREQ"},
    {"BOREHOLE", "LINE"},
    {"C", "COMPONENT"},
    {"CH0001", "CH1"},
    {"CH001", "CH1"},
    {"CH01", "CH1"},
    {"CHANNELS", "FREQUENCY"},
    {"COLE", "XCOLLAR"},
    {"COLN", "YCOLLAR"},
    {"COLRL", "ZCOLLAR"},
    {"COMP", "COMPONENT"},
    {"CONFIGURATION", "CONFIG"},
    {"CUR", "CURRENT"},
    {"CURR", "CURRENT"},
    {"DELAY", "INITDELAY"},
    {"DIST", "DISTANCE"},
    {"DIST_ABS", "DISTANCE"},
    {"DRILLHOLE", "LINE"},
    {"EASTING", "EAST"},
    {"ELEV", "ELEVATION"},
    {"F", "FREQUENCY"},
    {"FREQ", "FREQUENCY"},
    {"G", "GAIN"},
    {"HOLE", "LINE"},
    {"INIT", "INITDELAY"},
    {"INIT_DELAY", "INITDELAY"},
    {"INST", "INSTRUMENT"},
    {"LAYOUT", "CONFIG"},
    {"LOOPAREA", "TXAREA"},
    {"LOOPSIDE", "XTXLENGTH"},
    {"LOOPSIDEACROSS", "YTXLENGTH"},
    {"LSIDE", "XTXLENGTH"},
    {"LSIDEACROSS", "YTXLENGTH"},
    {"MODE", "CONFIG"},
    {"NCH", "NUMTIMES"},
    {"NORTHING", "NORTH"},
    {"NRTH", "NORTH"},
    {"PROFILE", "LINE"},
    {"PROJECT", "JOBNAME"},
    {"RAMP", "TURNOFF"},
    {"READING", "STATION"},
    {"RISETIME", "TURNON"},
    {"RMP", "TURNOFF"},
    {"RXAREAA", "RXAREAZ"},
    {"RXAREAU", "RXAREAX"},
    {"RXAREAV", "RXAREAY"},
    {"RXCMP", "COMPONENT"},
    {"RXDELAY", "ANTDELAY"},
    {"RXDX", "XRXOFFSET"},
    {"SEP", "XRXOFFSET"},
    {"SEPACROSS", "YRXOFFSET"},
    {"SEPARATION", "XRXOFFSET"},
    {"SEPARATIONACROSS", "YRXOFFSET"},
    {"SOUNDING", "STATION"},
    {"STN", "STATION"},
    {"TEMINST", "INSTRUMENT"},
    {"TXCENTX", "XTXCENTER"},
    {"TXCENTY", "YTXCENTER"},
    {"TXCX", "XTXCENTER"},
    {"TXCY", "YTXCENTER"},
    {"TXDELAY", "TURNOFF"},
    {"TXSIDE", "XTXLENGTH"},
    {"TXSIDEACROSS", "YTXLENGTH"},
    {"TYPE", "CONFIG"},
    {"UNITS", "TEMUNIT"},
    {"VP", "VPRI"},
    {"WIDTH", "TWWIDTH"},
    {"X", "EAST"},
    {"Y", "NORTH"},
    {"Z", "ELEVATION"},
}};

amr_state state;

namespace {
constexpr std::array<std::string_view, 3> kTemUnits{"UV/A", "NV/AM2", "NT/SEC"};
bool set(double v) { return missing_value::is_set(v); }
}  // namespace

void amr_initialize() { state = amr_state{}; }

// Goes further than amr_initialize, which leaves detail::kept as it is.
void reset() {
    amr_initialize();
    detail::kept.reset();
}

void amr_keyword_dealias(std::string_view sKeyword, std::string& sResult, int32_t& ierr) {
    ierr = 0;
    sResult = str_util::cut(str_util::str_upcase(str_util::trim(sKeyword)), 32);
    for (const auto& row : CALIAS) {
        const int cmp = str_util::compare_padded(sResult, row[0]);
        // CONFIG, for example, stops at CONFIGURATION, since a blank sorts before U, and is
        // returned unchanged.
        if (cmp < 0) return;
        if (cmp == 0) {
            sResult = std::string(row[1]);
            return;
        }
    }
}

void amr_keyword_config_enumeration(int32_t& ierr) {
    ierr = 0;
    const std::string c(str_util::trim_right(str_util::str_upcase(state.CONFIG)));
    const char first = c.empty() ? ' ' : c[0];
    // The order of the tests matters: a name containing HOLE is fixed loop whatever its first
    // letter, unless that changes nothing, and INOUT has to be caught before the test for I, which
    // would give 3. Blank or unknown text ends as 2, not as the default state's 1.
    if (first == 'F' || c.find("HOLE") != std::string::npos || c == "LTX_SRX" || c == "LTX_DHR")
        state.ITEMCFG = 1;
    else if (first == 'S' || c == "INOUT" || c == "MVL") state.ITEMCFG = 2;
    else if (first == 'I' || c == "LTX_ILR") state.ITEMCFG = 3;
    else if (first == 'C') state.ITEMCFG = 4;
    else state.ITEMCFG = 2;
}

void amr_keyword_cmp_enumeration(int32_t& ierr) {
    ierr = 0;
    const std::string c = str_util::str_upcase(str_util::cut(state.COMPONENT, 2));
    constexpr std::string_view letters = "XYZICAUV";
    state.IRXCMP = 0;
    // The order of letters decides, not the order in the text: "ZX" gives 1 because X is tried
    // first.
    for (std::size_t k = 0; k < letters.size(); ++k)
        if (c.find(letters[k]) != std::string::npos) {
            state.IRXCMP = static_cast<int32_t>(k) + 1;
            return;
        }
}

void amr_keyword_temunit_enumeration(int32_t& ierr) {
    // Matching works on a copy, so a text that fails to match leaves the earlier ITEMUNIT in
    // place.
    int32_t idx = state.ITEMUNIT;
    str_util::str_to_ienumeration(str_util::cut(state.TEMUNIT, 8), "Unit.TEM", kTemUnits, idx, ierr);
    if (ierr == 0) state.ITEMUNIT = idx;
}

// The vertex mean is set before the count is checked, so one or two points still return a centre
// along with ierr 1; with none the centre stays missing.
void ply_center(int32_t n, const double* x, const double* y, double& dXC, double& dYC,
                double& dArea, int32_t& ierr) {
    ierr = 0;
    dArea = 0.0;
    dXC = dYC = missing_value::DMISSING;
    if (n >= 1) {
        double sx = 0, sy = 0;
        for (int32_t i = 0; i < n; ++i) sx += x[i], sy += y[i];
        dXC = sx / n;
        dYC = sy / n;
    }
    if (n <= 2) {
        ierr = 1;
        return;
    }
    // A fan of triangles from the last vertex.
    const double xn = x[n - 1], yn = y[n - 1];
    // S sums twice the signed triangle areas, and Sx and Sy weight them by two corners; the shared
    // corner is added at the end. For (0,0), (2,0), (2,2), (0,2) both triangles give c = 4, so the
    // area is 4, Sx / S = 3 and the centre x is (0 + 3) / 3 = 1.
    double S = 0, Sx = 0, Sy = 0;
    for (int32_t i = 1; i < n - 1; ++i) {
        const double c = (x[i - 1] - xn) * (y[i] - yn) - (x[i] - xn) * (y[i - 1] - yn);
        S += c;
        Sx += c * (x[i - 1] + x[i]);
        Sy += c * (y[i - 1] + y[i]);
    }
    dArea = 0.5 * S;
    // Avoids dividing by a sum near zero; a flat or self-cancelling outline keeps the vertex mean.
    if (std::fabs(S) > 0.1) {
        dXC = (xn + Sx / S) / 3.0;
        dYC = (yn + Sy / S) / 3.0;
    }
}

void amr_txv_to_txcenter(const ivx_data::control_file& cf, int32_t& ierr) {
    ierr = 0;
    amr_state& s = state;
    const auto m = static_cast<std::size_t>(std::clamp<int32_t>(s.NTXV, 0, tem_limits::MAmrTxVertices));
    std::array<double, kVertices> wx{}, wy{}, wz{};
    std::size_t k = 0, nz = 0;
    double zsum = 0;
    for (std::size_t j = 0; j < m; ++j) {
        // A vertex needs both x and y, while a missing elevation only leaves it out of the mean.
        // As k never passes j, closing up in place overwrites no vertex still to be read.
        if (!set(s.DTXVX[j]) || !set(s.DTXVY[j])) continue;
        wx[k] = s.DTXVX[j], wy[k] = s.DTXVY[j], wz[k] = s.DTXVZ[j];
        s.DTXVX[k] = wx[k], s.DTXVY[k] = wy[k], s.DTXVZ[k] = wz[k];
        if (set(wz[k])) zsum += wz[k], ++nz;
        ++k;
    }
    for (std::size_t j = k; j < m; ++j) s.DTXVX[j] = s.DTXVY[j] = s.DTXVZ[j] = missing_value::DMISSING;
    // The shortened list and count are stored even when too few vertices remain and ierr is 1.
    s.NTXV = static_cast<int32_t>(k);
    if (k < 3) {
        ierr = 1;
        return;
    }
    const double zmean = nz > 0 ? zsum / static_cast<double>(nz) : missing_value::DMISSING;
    double xc = 0, yc = 0, area = 0;
    ply_center(static_cast<int32_t>(k), wx.data(), wy.data(), xc, yc, area, ierr);
    if (ierr != 0) return;
    // A negative area means clockwise order. The reversal reads from the copies in wx, wy and wz,
    // since the state arrays are being overwritten.
    if (area < -0.1)
        for (std::size_t j = 0; j < k; ++j)
            s.DTXVX[j] = wx[k - 1 - j], s.DTXVY[j] = wy[k - 1 - j], s.DTXVZ[j] = wz[k - 1 - j];
    if (!set(s.DTXXYZC[0])) s.DTXXYZC[0] = xc;
    if (!set(s.DTXXYZC[1])) s.DTXXYZC[1] = yc;
    if (!set(s.DTXXYZC[2])) s.DTXXYZC[2] = zmean;
    const int32_t u = std::clamp(cf.iLengthUnit, 1, 2);
    const double f = ivx_data::FLENGTHUNIT[static_cast<std::size_t>(u - 1)];
    // The unit factor is squared because it converts an area; the side lengths below stay in the
    // file's length unit.
    if (s.TXAREA < 0.001f) s.TXAREA = static_cast<float>(std::fabs(area) * f * f);
    // Side lengths belong to a four-cornered loop only.
    if (k != 4) return;
    auto sq = [&](std::size_t a, std::size_t b) {
        return (wx[b] - wx[a]) * (wx[b] - wx[a]) + (wy[b] - wy[a]) * (wy[b] - wy[a]);
    };
    // Opposite sides are merged as the root of their mean square: 3 and 5 give sqrt(17), about
    // 4.12. Reversing the vertices would pair the same sides, so using the unreversed copies makes
    // no difference.
    const float len1 = static_cast<float>(std::sqrt(0.5 * (sq(0, 1) + sq(2, 3))));
    const float len2 = static_cast<float>(std::sqrt(0.5 * (sq(1, 2) + sq(3, 0))));
    if (s.FTXLENGTH[0] < 0.01f) s.FTXLENGTH[0] = len1;
    if (s.FTXLENGTH[1] < 0.01f) s.FTXLENGTH[1] = len2;
}

}  // namespace amr_file
