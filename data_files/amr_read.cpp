// AMIRA data files: the read of one survey line over the records of the one
// reader.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "data_files/amr_file.h"
#include "data_files/amr_pass.h"
#include "inversion_files/ivx_data.h"
#include "metadata/enm_data.h"
#include "metadata/rx_mdata.h"
#include "metadata/tmp_data.h"

namespace amr_file {

namespace {

using detail::lines_of;
using detail::file_name;
using detail::kLabels;

enum var { STATION = 1, LINE, LOOP, EAST, NORTH, ELEVATION, XTXLENGTH, CURRENT, TURNOFF, COMPONENT, NUMTIMES, CH1 };

// The channel-time file named in a data file: a relative name is beside
// the data file; a name that is not there as given (a Windows path) is
// tried as its file name there.
std::string resolve_chn(const std::string& chn, const std::string& data) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(data).parent_path();
    std::string name = chn;
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path p(name);
    if (p.is_relative() && !folder.empty()) p = folder / p;
    std::string s = p.string();
    if (file_util::resolve_case(s)) return s;
    const std::string bare = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    std::string beside = (folder.empty() ? fs::path(bare) : folder / bare).string();
    if (file_util::resolve_case(beside)) return beside;
    return chn;
}

// The survey array of a line key ("L100 INL"), 0 when the key holds none.
int32_t array_of_key(std::string_view key) {
    const std::string k(str_util::trim_right(key));
    const auto b = k.find_last_of(' ');
    if (b == std::string::npos) return 0;
    const std::string a = k.substr(b + 1);
    for (std::size_t i = 0; i < enm_data::CTemArray.size(); ++i)
        if (a == enm_data::CTemArray[i]) return static_cast<int32_t>(i) + 1;
    return 0;
}

struct cell {
    float mean = missing_value::FMISSING, n = 0.0f;
};
// The values of one sounding's windows by component, averaged over repeats.
using sounding_cells = std::array<std::array<cell, 3>, kWindows>;

// One data line at a time into the sounding records of the chosen line:
// the line's fields checked (station, line, positions, component, channel
// count, what the values need), the sounding found or added, and each
// channel's value added to its window's mean.
struct line_read {
    ivx_data::control_file& cf;
    const std::vector<int32_t>& kcol;
    std::string_view sLineKey;
    const std::string& name;
    const log_file::report_to& say;
    std::vector<sounding_cells>& acc;
    const std::array<float, 3> area;  // receiver coil area by component, m^2
    // The recorded station numbering (begin, step) and the line's (begin,
    // step) it is mapped onto.
    const double vb, vi, b, inc;
    std::string prevLine = "0**%%$$@@{{}}", prevArray = "$%*&";
    bool selected = false, full = false, no_current = false, no_area = false;

    // The fields of a line as the walk hands them over.
    struct fields {
        int32_t iLine;
        const std::string& rec;
        const std::vector<std::string>& f;
        int32_t nf;
    };

    int32_t col(int v) const { return kcol[static_cast<std::size_t>(v - 1)]; }
    const std::string* field(const fields& l, int v) const {
        const int32_t c = col(v);
        return c >= 1 && c <= l.nf ? &l.f[static_cast<std::size_t>(c - 1)] : nullptr;
    }
    // A station field into out; false when there is none or it cannot be read.
    bool stn(const fields& l, int v, double& out) const {
        const std::string* s = field(l, v);
        if (!s) return false;
        double d = 0;
        std::string sfx;
        int32_t st = 0;
        amr_read_stn_fld(l.iLine, *s, d, sfx, 1, st, say);
        if (st == 0) out = d;
        return st == 0;
    }
    void r4(const fields& l, int v, std::string_view vname, float& out) const {
        const std::string* s = field(l, v);
        if (!s) return;
        float x = missing_value::FMISSING;
        int32_t st = 0;
        str_util::fld_to_r4(l.iLine, l.rec, *s, vname, missing_value::FMISSING, x, st, say);
        if (st == 0) out = x;
    }

    // The line's station and survey line; whether it belongs to the line chosen.
    bool of_chosen_line(const fields& l) {
        state.STATION = field(l, STATION) ? str_util::cut(*field(l, STATION), 16) : std::string();
        if (!stn(l, STATION, state.DSTATION)) {
            say(lines_of({"WARNING: Could not read station number in:", l.rec}));
            return false;
        }
        if (const std::string* s = field(l, LINE)) state.LINE = str_util::cut(*s, 16);
        stn(l, LINE, state.DLINE);
        const std::string sArray(enm_data::CTemArray[static_cast<std::size_t>(std::clamp(state.ITEMCFG, 1, 6) - 1)]);
        const std::string sLine = str_util::cut(state.LINE, 16);
        if (sLine != prevLine || sArray != prevArray) {
            prevLine = sLine;
            prevArray = sArray;
            const std::string key = str_util::cut(
                std::string(str_util::trim_right(str_util::str_squish(str_util::str_upcase(sLine)))) + " " + sArray, 16);
            selected = str_util::equal_trimmed(key, sLineKey);
        }
        return selected;
    }

    // The loop, the positions, the loop side, current and turn-off, and the
    // component of the line.
    void take_setup(const fields& l) {
        if (const std::string* s = field(l, LOOP)) state.LOOP = str_util::cut(*s, 16);
        stn(l, LOOP, state.DLOOP);
        stn(l, EAST, state.EAST);
        stn(l, NORTH, state.NORTH);
        stn(l, ELEVATION, state.ELEVATION);
        r4(l, XTXLENGTH, "LSide", state.FTXLENGTH[0]);
        r4(l, CURRENT, "TxAmp", state.CURRENT);
        r4(l, TURNOFF, "TurnOff", state.TURNOFF);
        if (const std::string* s = field(l, COMPONENT)) {
            state.COMPONENT = str_util::cut(str_util::str_upcase(*s), 2);
            int32_t st = 0;
            amr_keyword_cmp_enumeration(st);
        }
    }

    // The channels the line gives values of, at most those of the time list
    // and those the record holds; nullopt when the count cannot be read.
    std::optional<int32_t> channels(const fields& l) const {
        int32_t nch = state.NTWC;
        if (const std::string* s = field(l, NUMTIMES)) {
            int32_t n = 0, st = 0;
            str_util::fld_to_i4(l.iLine, l.rec, *s, "NCH", 0, n, st, say);
            if (st != 0) return std::nullopt;
            nch = std::min(n, state.NTWC);
        }
        if (col(CH1) - 1 + nch > 128) {
            nch = 128 - (col(CH1) - 1);
            say(lines_of({"WARNING: Could not read all channels in:", l.rec}));
        }
        return nch;
    }

    // Values need a coil area, and a current when they are nT/sec; each
    // lack is reported once.
    bool normalisable(std::size_t k) {
        if (!rx_mdata::area_in_range(area[k])) {
            if (!no_area) say(lines_of({"WARNING: Rx.Area undefined, data skipped in " + name}));
            no_area = true;
            return false;
        }
        if (state.ITEMUNIT == 3 && !(state.CURRENT > 0.0f)) {
            if (!no_current) say(lines_of({"WARNING: Tx current undefined, nT/sec data skipped in " + name}));
            no_current = true;
            return false;
        }
        return true;
    }

    // The sounding record of the line's stations (found or added, its
    // place and transmitter set); 0 when the table is full.
    int32_t sounding(const fields& l) {
        const int32_t array = std::clamp(state.ITEMCFG, 1, 6);
        const double r = (state.DSTATION - vb) * inc / vi + b;
        const double t = array > 1 ? (state.DLOOP - vb) * inc / vi + b : state.DLOOP;
        int32_t jrx = 0;
        if (ivx_data::ivx_search_txrx(cf, t, state.TXFREQ, r, jrx) == 2) {
            if (!full)
                say(lines_of({"AMR_Read_Data.ERROR",
                              "WARNING: More than " + std::to_string(cf.MTrn) + " soundings in " + name,
                              "Data will be skipped after line " + std::to_string(l.iLine)}));
            full = true;
            return 0;
        }
        auto& h = cf.hTrn[static_cast<std::size_t>(jrx - 1)];
        h.DSRX = r;
        h.DXRX = state.EAST;
        h.DYRX = state.NORTH;
        h.DZRX = state.ELEVATION;
        h.DRXSTN = r;
        h.DTXSTN = t;
        if (state.TURNOFF >= 0.0f) h.FTXRAMP = 1000.0f * state.TURNOFF;  // ms to us
        return jrx;
    }

    // Value i belongs to window i whatever other channels of the line hold.
    void add_values(const fields& l, int32_t jrx, std::size_t k, int32_t nch, float shift) {
        auto& h = cf.hTrn[static_cast<std::size_t>(jrx - 1)];
        const int32_t offset = col(CH1) - 1;
        for (int32_t i = 1; i <= nch; ++i) {
            const auto wi = static_cast<std::size_t>(i - 1);
            const float beg = state.FTWB[wi] + shift, end = state.FTWE[wi] + shift;
            const float centre = beg > 0.0f && end > 0.0f ? std::sqrt(beg * end) : state.FTWC[wi] + shift;
            const int32_t fi = offset + i;
            float v = 0.0f;
            if (fi > l.nf || !str_util::read_item_r4(l.f[static_cast<std::size_t>(fi - 1)], v) || !(centre > 0.0f))
                continue;
            if (state.ITEMUNIT == 1) v = v * 1000.0f / area[k];
            else if (state.ITEMUNIT == 3) v = v / state.CURRENT;
            h.FTWC[wi] = centre;
            h.FTWW[wi] = state.FTWW[wi];
            h.NTW = std::max(h.NTW, i);
            cell& c = acc[static_cast<std::size_t>(jrx - 1)][wi][k];
            c.mean = c.mean > missing_value::FSET_ABOVE ? (c.mean * c.n + v) / (c.n + 1.0f) : v;
            c.n += 1.0f;
        }
    }

    // One line; false when the reading stops (the table is full).
    bool take(const fields& l) {
        if (!of_chosen_line(l)) return true;
        take_setup(l);
        const float shift = state.INITDELAY - state.TURNOFF;
        // A, U, V and unnamed components are not read; I and C are z.
        if (state.IRXCMP < 1 || state.IRXCMP > 5) return true;
        const auto k = static_cast<std::size_t>(state.IRXCMP > 3 ? 3 : state.IRXCMP) - 1;
        if (state.NTWC <= 0) return true;
        const std::optional<int32_t> nch = channels(l);
        if (!nch || !normalisable(k)) return true;
        const int32_t jrx = sounding(l);
        if (jrx == 0) return false;
        add_values(l, jrx, k, *nch, shift);
        return true;
    }
};

// The components of every window combined by the survey array of the line
// chosen (code): the vector sum of those there are for a fixed or moving
// loop, z alone else; a window without a value in any component goes.
void combine_components(ivx_data::control_file& cf, const std::vector<sounding_cells>& acc, int32_t code) {
    const bool vector = code <= 2;
    for (int32_t n = 0; n < cf.NTrn; ++n) {
        auto& h = cf.hTrn[static_cast<std::size_t>(n)];
        const auto& windows = acc[static_cast<std::size_t>(n)];
        int32_t kept = 0;
        for (int32_t i = 0; i < h.NTW; ++i) {
            const auto wi = static_cast<std::size_t>(i);
            std::array<int32_t, 3> wgt{0, 0, 0};
            float sum = 0.0f, obs = missing_value::FMISSING;
            bool any = false;
            for (std::size_t c = 0; c < 3; ++c) {
                if (!(windows[wi][c].mean > missing_value::FSET_ABOVE) || (!vector && c != 2)) continue;
                wgt[c] = 1;
                any = true;
                sum += windows[wi][c].mean * windows[wi][c].mean;
                if (!vector) obs = windows[wi][c].mean;
            }
            if (!any) continue;
            const auto ko = static_cast<std::size_t>(kept++);
            h.FTWC[ko] = h.FTWC[wi];
            h.FTWW[ko] = h.FTWW[wi];
            h.FNVOBS[ko] = vector ? std::sqrt(sum) : obs;
            h.INVWGT[ko] = wgt;
            h.FNVERR[ko] = 1.0f;
        }
        for (int32_t i = kept; i < h.NTW; ++i) {
            const auto wi = static_cast<std::size_t>(i);
            h.FTWC[wi] = missing_value::FMISSING;
            h.FTWW[wi] = 0.0f;
            h.FNVOBS[wi] = missing_value::FMISSING;
            h.INVWGT[wi] = {0, 0, 0};
            h.FNVERR[wi] = 1.0f;
        }
        h.NTW = kept;
    }
}

}  // namespace

int32_t amr_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, const std::string& SAMRFILE, std::string_view sLineKey,
                 const log_file::report_to& say) {
    cf.NTrn = 0;
    const std::string name = file_name(SAMRFILE);
    if (!detail::open_data(SAMRFILE, "Reading data from", false, say)) return 1;
    state = detail::kept.start;
    state.CHANNELFILE = file_util::sibling_name(SAMRFILE, ".chn");
    std::vector<sounding_cells> acc(static_cast<std::size_t>(std::max(cf.MTrn, 0)));
    auto fail = [&](int32_t st) {
        cf.NTrn = 0;
        return st;
    };

    // The header, then the window times of its channel-time file.
    const detail::header h = detail::read_header(name, say);
    if (h.status == 1) return fail(1);
    const bool stop = h.status == 2;
    if (!stop && !str_util::is_blank(state.CHANNELFILE)) {
        std::string chn = resolve_chn(state.CHANNELFILE, SAMRFILE);
        int32_t st = 0;
        amr_read_chn(chn, st, say);
        if (st != 0) return fail(st);
    }

    // The data lines of the chosen line.
    if (!stop) say({{"Reading numerical data."}, log_file::channel::log});
    line_read lines{cf, h.kcol, sLineKey, name, say, acc, fp.fRxArea, fp.dStnVkrBeg, fp.dStnVkrInc, fp.dStnBeg, fp.dStnInc};
    detail::walk_data(
        h, 3,
        [&](int32_t iLine, const std::string& rec, const std::vector<std::string>& f, int32_t nf) {
            return lines.take({iLine, rec, f, nf});
        },
        say);
    if (cf.NTrn > 0)
        say({{std::to_string(cf.NTrn) + " soundings have been read from " + name}, log_file::channel::log});
    else
        say(lines_of({"ERROR: No valid I- or Z-component data found in " + name}));

    // The combination follows the survey array of the chosen line.
    int32_t code = array_of_key(sLineKey);
    if (code == 0) code = std::clamp(state.ITEMCFG, 1, 6);
    combine_components(cf, acc, code);
    detail::finish_loop(cf, say);
    return cf.NTrn == 0 ? 1 : 0;
}

}  // namespace amr_file
