// Writes the bundled example survey: one line of synthetic TEM soundings over
// a stated four-layer earth, in two control files,
//
//   tool_make_example DIR
//
// writes DIR/line10_inloop.ivx (in-loop soundings, vertical component) and
// DIR/line10_fixedloop.ivx (fixed-loop soundings, x and z components), and
// the in-loop line once more as field data, where a survey starts:
// DIR/line10_inloop.avg (averaged data in the current layout, in uV/A of a
// 100 m^2 receiver coil, the second station measured twice), its survey
// file DIR/line10_inloop.mde and its station file DIR/line10_inloop.stn;
// and a small-loop line read at two base frequencies, as a user brings a
// survey of their own: DIR/loop20_line5.avg with its .mde and .stn.
//
// The earth (resistivity in ohm-m, thickness in m):
//   100 over 80, 10 over 120, 100 over 200, then 30 below 400 m.
// Every transient is the response of that earth computed with the suite's
// layered-earth forward model for the control file's loop, waveform and
// windows, with Gaussian noise of 3 percent (one standard deviation) drawn
// from a fixed seed; the error column holds 3. One window of the second
// in-loop sounding is marked skipped.
//
//   tool_make_example --line QUOLA_AVG LINE_AVG
//
// makes the in-loop line's field data from Quola's computed responses
// (QUOLA_AVG, one receiver per station at the centre of its loop): noise,
// repeated readings and a few bad windows, written as LINE_AVG with the
// .mde and .stn files of the same name.
//
// -h or --help prints the usage; a misused command line (an unknown option,
// a name missing, one too many) gets the usage on standard error and status
// 2, and nothing is written.
//
// The receiver's place in the loop frame, the window edges and the unit of
// the data are worked out here from the control file's conventions, not by
// the engine's loader, so that an inversion of these files also checks how
// the engine reads a control file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util_conv.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "tem_physics/tem_dvds.h"

namespace {

constexpr std::array<float, 4> TRUE_RES{100.0f, 10.0f, 100.0f, 30.0f};
constexpr std::array<float, 4> TRUE_THK{80.0f, 120.0f, 200.0f, 200.0f};  // the last one is not used

constexpr int32_t NWIN = 20;        // windows per sounding
constexpr float T_FIRST = 0.01f;    // centre of the first window, ms
constexpr float T_LAST = 8.0f;      // centre of the last window, ms
constexpr float ERROR_PCT = 3.0f;   // noise and error of every window

using ivx_data::trn_rec;

struct station {
    double stn, east, north, elev = 250.0;
};

// Normal deviates from the Mersenne twister's raw output (fully specified by
// the standard) through the Box-Muller transform, so every platform draws
// the same noise.
class noise {
public:
    explicit noise(std::uint32_t seed = 20261217u) : gen_(seed) {}
    double next() {
        if (has_spare_) {
            has_spare_ = false;
            return spare_;
        }
        const double u1 = (static_cast<double>(gen_()) + 0.5) / 4294967296.0;
        const double u2 = (static_cast<double>(gen_()) + 0.5) / 4294967296.0;
        const double r = std::sqrt(-2.0 * std::log(u1));
        spare_ = r * std::sin(6.283185307179586 * u2);
        has_spare_ = true;
        return r * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937 gen_;
    double spare_ = 0.0;
    bool has_spare_ = false;
};

// Settings shared by both files.
void common_settings(ivx_data::control_file& cf, const std::string& sType) {
    using namespace ivx_data;
    ivx_namelist_initialize(cf);
    cf.JobName = "Synthetic example, four-layer earth";
    cf.LineName = "10";
    cf.SurveyType = sType;
    ivx_check_surveytype(cf);
    cf.LengthUnits = "m";
    ivx_check_lengthunits(cf);
    cf.TemUnits = "nV/Am2";
    ivx_check_temunits(cf);
    cf.NTxTurn = 1;
    cf.TxRamp = 20.0f;
    cf.TxFreq = 25.0f;
    cf.NTxWF = 0;
    ivx_check_txwaveform(cf, log_file::shown);
    cf.RxArea = 100.0f;
    cf.ErrorFloor = 1.0f;
    cf.NIteration = 8;
    cf.dzWeight = 1.0f;
    cf.NumStn = 16;
}

// Window centres spaced evenly in log time, widths of a tenth of a decade's
// share; the window edges as the engine defines them.
void windows(trn_rec& r) {
    r.NTW = NWIN;
    for (int32_t i = 0; i < NWIN; ++i) {
        const float c = T_FIRST * std::pow(T_LAST / T_FIRST, static_cast<float>(i) / static_cast<float>(NWIN - 1));
        r.FTWC[i] = c;
        r.FTWW[i] = 0.25f * c;
        r.FNVERR[i] = ERROR_PCT;
    }
}

// Smallest and largest distance from (x, y) to the sides of the loop.
// The noise-free observed value of every window of record r, the receiver
// at (x, y) in the loop frame, in nV/(A m2): the vertical component, or the
// magnitude of the components with a weight.
struct earth {
    std::array<float, 4> res, thk;
    int32_t layers;
};
constexpr earth LINE10{TRUE_RES, TRUE_THK, 4};

bool respond(ivx_data::control_file& cf, trn_rec& r, float x, float y, const earth& e = LINE10) {
    using namespace ivx_data;
    std::array<float, 128> tb{}, te{};
    for (int32_t i = 0; i < r.NTW; ++i) {
        const float c = 0.001f * r.FTWC[i], w = 0.001f * r.FTWW[i];
        tb[i] = std::sqrt(c * c + 0.25f * w * w) - 0.5f * w;
        te[i] = tb[i] + w;
    }
    std::array<float, MXTXWF> wft{};
    for (int32_t k = 0; k < cf.NTxWF; ++k) wft[k] = 0.001f * cf.TxWFT[k];
    float rmin = 0, rmax = 0;
    tem_dvds::loop_range(cf.XTxLength, cf.YTxLength, x, y, rmin, rmax);
    tem_dvds::sounding S(log_file::shown);
    int32_t nkept = 0, ierr = 0;
    std::array<int32_t, 128> kept{};
    ierr = S.tem_dvds_allocate(48, rmin, rmax, r.NTW, tb, te, cf.TxFreq, cf.NTxWF, 0.001f * cf.TxWFT0, wft, cf.TxWFI, nkept, kept);
    if (ierr != 0 || nkept != r.NTW) return false;

    int32_t status = 0;
    if (cf.iSurveyType == 3) {
        std::array<float, 128> vz{};
        status = S.inl_fwd_vz(cf.XTxLength, cf.YTxLength, x, y, e.layers, e.res, e.thk, r.NTW, vz);
        for (int32_t i = 0; i < r.NTW; ++i) r.FNVOBS[i] = 1.0e9f * vz[i];
    } else {
        std::array<std::array<float, 3>, 128> v{};
        status = S.fxl_fwd_vxyz(cf.XTxLength, cf.YTxLength, x, y, e.layers, e.res, e.thk, r.NTW, v);
        for (int32_t i = 0; i < r.NTW; ++i) {
            float s = 0.0f;
            for (int c = 0; c < 3; ++c)
                if (r.INVWGT[i][c] != 0) s += v[i][c] * v[i][c];
            r.FNVOBS[i] = 1.0e9f * std::sqrt(s);
        }
    }
    return status == 0;
}

void add_noise(trn_rec& r, noise& n) {
    for (int32_t i = 0; i < r.NTW; ++i)
        r.FNVOBS[i] *= static_cast<float>(1.0 + 0.01 * ERROR_PCT * n.next());
}

bool write_inloop(ivx_data::control_file& cf, const std::filesystem::path& file, noise& n) {
    using namespace ivx_data;
    common_settings(cf, "In-Loop");
    cf.XTxLength = cf.YTxLength = 100.0f;
    const std::vector<station> stations{{100, 5000, 10000}, {200, 5100, 10000}, {300, 5200, 10000}};
    ivx_allocate_htrn(cf, cf.NumStn);
    for (const auto& s : stations) {
        trn_rec& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn++)];
        r.DSRX = r.DRXSTN = r.DTXSTN = s.stn;
        r.DXRX = s.east;
        r.DYRX = s.north;
        r.DZRX = 250.0;
        windows(r);
        for (int32_t i = 0; i < r.NTW; ++i) r.INVWGT[i] = {0, 0, 1};
        if (!respond(cf, r, 0.0f, 0.0f)) return false;
        add_noise(r, n);
    }
    cf.hTrn[1].FNVERR[6] += 1000.0f;  // one window marked skipped
    return ivx_write(cf, file.string(), log_file::shown) == 0;
}

std::string fmt(std::string_view f, float v) { return fortran_format::write(f, {v}).value_or("*"); }
// A number as a user writes it in a metadata record: 25, 100, 0.5.
std::string plain(float v) { return str_util::str_write_r4(v, "(F12.3)"); }

// A field of a label or data line: the text with its comma, padded to the
// column's width; the last field bare.
void field(std::string& line, const std::string& text, std::size_t width, bool last = false) {
    if (last) {
        line += text.substr(text.find_first_not_of(' '));
        return;
    }
    std::string f = text.substr(0, text.find_last_not_of(' ') + 1) + ",";
    if (f.size() < width) f.append(width - f.size(), ' ');
    line += f;
}

// The loop and receiver of a field line.
struct setup {
    float freq = 25.0f;                  // Hz
    float ramp = 20.0f;                  // us
    float area = 100.0f;                 // receiver coil, m^2
    float xlen = 100.0f, ylen = 100.0f;  // loop sides, m
};

// One reading of the receiver at a station: the averaged stacks of one
// transient, window centres and edges in ms, values in uV/A, errors in
// percent; a skipped window has the weight 0.
struct reading {
    double stn = 0.0;
    std::vector<float> tc, tb, te, v, pct;
    std::vector<bool> skip;
    float freq = 0.0f, ramp = 0.0f;  // the reading's own waveform, when not the line's
};

// The in-loop line as field data: what a review program saves after
// averaging the receiver's stacks (DIR/NAME.avg), with the survey file
// (.mde) and the station file (.stn) beside it.
bool write_field_line(const std::filesystem::path& avg_file, const std::string& comment, const setup& u,
                      const std::vector<reading>& readings, const std::vector<station>& stations,
                      const std::string& line = "10", const std::string& mde_text = {}) {
    std::string avg = comment + "\n \n";
    avg += "$ Survey.Array = INL\n$ Line.Name = \"" + line + "\"\n$ Unit.Length = m\n";
    avg += "$ Unit.Time = msec\n$ Unit.dBdt = uV/A\n";
    for (const reading& r : readings) {
        const std::string stn = fortran_format::write("(F12.3)", {r.stn}).value_or("*");
        avg += " \n$Vkr.AcqMethod=Decay\n$Tx.VkrStn=" + stn.substr(stn.find_first_not_of(' ')) + "\n";
        avg += "$Tx.Freq=" + plain(r.freq > 0.0f ? r.freq : u.freq) + " hertz\n$Tx.Amp=1 amp\n$Tx.Ramp=" +
               plain(r.ramp > 0.0f ? r.ramp : u.ramp) + " usec\n";
        avg += "$Rx.VkrStn=" + stn.substr(stn.find_first_not_of(' ')) + "\n$Rx.AreaZ=" + plain(u.area) +
               "\n$Rx.Cmp=Hz\n";
        avg += "TWin.Index,TWin.Center,TWin.Beg,TWin.End,dBdt.Mag,dBdt.Err,dBdt.%Err,dBdt.Wgt\n";
        for (std::size_t i = 0; i < r.v.size(); ++i) {
            std::string line;
            field(line, fortran_format::write("(I2)", {static_cast<int32_t>(i + 1)}).value_or("**"), 3);
            field(line, fmt("(ES10.4E1)", r.tc[i]), 11);
            field(line, fmt("(ES10.4E1)", r.tb[i]), 11);
            field(line, fmt("(ES10.4E1)", r.te[i]), 11);
            field(line, fmt("(ES12.5)", r.v[i]), 13);
            field(line, fmt("(ES9.2)", 0.01f * r.pct[i] * std::fabs(r.v[i])), 10);
            field(line, fmt("(F7.1)", r.pct[i]), 8);
            field(line, r.skip[i] ? " 0.0" : " 1.0", 8, true);
            avg += line + "\n";
        }
    }
    const std::string mde = !mde_text.empty() ? mde_text :
                            "Survey information of the synthetic example line 10.\n"
                            "$Job.Name = \"Synthetic example, four-layer earth\"\n"
                            "$Survey.Array = INL\n$Line.Name = \"10\"\n"
                            "$Tx.Length = " + plain(u.xlen) + "," + plain(u.ylen) + " m\n$Tx.Turns = 1\n"
                            "$Tx.Ramp = " + plain(u.ramp) + " usec\n$Tx.Freq = " + plain(u.freq) + "\n"
                            "$Rx.Area = " + plain(u.area) + "\n";
    std::string stn = "Station, Easting, Northing, Elevation\n";
    for (const station& s : stations)
        stn += fortran_format::write("(F0.1,A,F0.1,A,F0.1,A,F0.1)", {s.stn, ", ", s.east, ", ", s.north, ", ", s.elev})
                   .value_or("*") + "\n";
    std::string why;
    return file_rewrite::rewrite_file(avg_file.string(), avg, why) == 0 &&
           file_rewrite::rewrite_file(file_util::sibling_name(avg_file.string(), ".mde"), mde, why) == 0 &&
           file_rewrite::rewrite_file(file_util::sibling_name(avg_file.string(), ".stn"), stn, why) == 0;
}

// The windows of record r as a reading: edges from the centres and widths,
// values in uV/A of a coil of `area` m^2, errors and skip marks as held.
void take_windows(const trn_rec& r, float area, reading& d) {
    for (int32_t i = 0; i < r.NTW; ++i) {
        const float c = r.FTWC[i], w = r.FTWW[i];
        const float tb = std::sqrt(c * c + 0.25f * w * w) - 0.5f * w;
        d.tc.push_back(c);
        d.tb.push_back(tb);
        d.te.push_back(tb + w);
        d.v.push_back(r.FNVOBS[i] * area / 1000.0f);
        d.pct.push_back(std::fmod(r.FNVERR[i], 1000.0f));
        d.skip.push_back(r.FNVERR[i] >= 1000.0f);
    }
}

// The in-loop soundings of the control file as field data, in uV/A of the
// 100 m^2 coil of the survey file, the second station measured twice; the
// window edges as in the control file.
bool write_inloop_field_data(ivx_data::control_file& cf, const std::filesystem::path& dir) {
    using namespace ivx_data;
    constexpr float AREA = 100.0f;
    std::vector<reading> readings;
    for (const int32_t k : {0, 1, 1, 2}) {
        const trn_rec& r = cf.hTrn[static_cast<std::size_t>(k)];
        reading d;
        d.stn = r.DRXSTN;
        take_windows(r, AREA, d);
        readings.push_back(std::move(d));
    }
    std::vector<station> stations;
    for (int32_t k = 0; k < cf.NTrn; ++k) {
        const trn_rec& r = cf.hTrn[static_cast<std::size_t>(k)];
        stations.push_back({r.DRXSTN, r.DXRX, r.DYRX, r.DZRX});
    }
    return write_field_line(dir / "line10_inloop.avg", "\\ TEM data reviewed with VELTRIS v1.00a on 17/12/2026",
                            setup{}, readings, stations);
}

bool write_fixedloop(ivx_data::control_file& cf, const std::filesystem::path& file, noise& n) {
    using namespace ivx_data;
    common_settings(cf, "Fixed-Loop");
    cf.XTxLength = 200.0f;
    cf.YTxLength = 200.0f;
    cf.XTxCenter = 5000.0;
    cf.YTxCenter = 10000.0;
    cf.TxAzimuth = 90.0f;  // the loop's x side runs east
    cf.TxStn = 1.0;
    const std::vector<station> stations{{4950, 4950, 10000}, {5000, 5000, 10000}, {5050, 5050, 10000}};
    ivx_allocate_htrn(cf, cf.NumStn);
    for (const auto& s : stations) {
        trn_rec& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn++)];
        r.DSRX = r.DRXSTN = s.stn;
        r.DTXSTN = cf.TxStn;
        r.DXRX = s.east;
        r.DYRX = s.north;
        r.DZRX = 250.0;
        windows(r);
        for (int32_t i = 0; i < r.NTW; ++i) r.INVWGT[i] = {1, 0, 1};
        // Bearing 90: the loop frame's x axis points east, its y axis north.
        const auto x = static_cast<float>(s.east - cf.XTxCenter);
        const auto y = static_cast<float>(s.north - cf.YTxCenter);
        if (!respond(cf, r, x, y)) return false;
        add_noise(r, n);
    }
    return ivx_write(cf, file.string(), log_file::shown) == 0;
}

// ---- A small loop at two base frequencies, as a user brings a survey

// A 20 m x 20 m single-turn loop with the receiver coil at its centre,
// moved along line 5 from station 0 to 80; at each station one reading at
// 25 Hz (windows 0.05 to 8 ms) and one at 250 Hz (windows 0.005 to 0.8 ms),
// both after a 3 us turn-off. The survey file gives the loop by its sides
// only. The earth: 100 ohm-m over 15 m, 10 ohm-m 25 m thick, 100 ohm-m
// below 40 m.
constexpr earth LINE5{{100.0f, 10.0f, 100.0f, 100.0f}, {15.0f, 25.0f, 1000.0f, 1000.0f}, 3};

bool write_small_loop(ivx_data::control_file& cf, const std::filesystem::path& dir, noise& n) {
    using namespace ivx_data;
    common_settings(cf, "In-Loop");
    cf.XTxLength = cf.YTxLength = 20.0f;
    cf.TxRamp = 3.0f;
    constexpr float AREA = 100.0f;
    struct base {
        float freq, first, last;
    };
    const std::array<base, 2> bases{{{25.0f, 0.05f, 8.0f}, {250.0f, 0.005f, 0.8f}}};
    std::vector<reading> readings;
    std::vector<station> stations;
    ivx_allocate_htrn(cf, 1);
    for (int32_t k = 0; k <= 4; ++k) {
        const double stn = 20.0 * k;
        stations.push_back({stn, 630000.0 + stn, 5200000.0, 12.0});
        for (const base& b : bases) {
            cf.TxFreq = b.freq;
            trn_rec& r = cf.hTrn[0];
            r = trn_rec();
            r.NTW = 16;
            reading d;
            d.stn = stn;
            d.freq = b.freq;
            d.ramp = cf.TxRamp;
            for (int32_t i = 0; i < r.NTW; ++i) {
                const float c = b.first * std::pow(b.last / b.first, static_cast<float>(i) / 15.0f);
                r.FTWC[i] = c;
                r.FTWW[i] = 0.25f * c;
                r.FNVERR[i] = ERROR_PCT;
            }
            if (!respond(cf, r, 0.0f, 0.0f, LINE5)) return false;
            add_noise(r, n);
            take_windows(r, AREA, d);
            readings.push_back(std::move(d));
        }
    }
    const std::string mde = "Survey information of line 5, a small-loop survey at two base frequencies.\n"
                            "$Job.Name = \"Small-loop example, three-layer earth\"\n"
                            "$Survey.Array = INL\n$Line.Name = \"5\"\n"
                            "$Tx.Length = 20,20 m\n$Tx.Turns = 1\n"
                            "$Rx.Area = " + plain(AREA) + "\n";
    setup u;
    u.area = AREA;
    return write_field_line(dir / "loop20_line5.avg", "\\ TEM data of line 5, a 20 m loop read at 25 and 250 Hz", u,
                            readings, stations, "5", mde);
}

// ---- The in-loop line from Quola's computed data

// Readings per station, in the order they were taken: every station twice,
// the middle one three times.
constexpr int32_t READINGS[3] = {2, 3, 2};
// The survey line runs east along northing 10000; a station number is the
// distance along it from easting 4900.
constexpr double LINE_EAST0 = 4900.0, LINE_NORTH = 10000.0, LINE_ELEV = 250.0;

// The vertical-component transients of a Quola .avg, by receiver station,
// with the loop and coil the file states.
bool read_quola_avg(const std::string& file, std::vector<reading>& out, setup& u) {
    review_plots::review_store rs;
    auto& tmd = rs.tmd_data;
    prg::set(prg::id::veltris);
    log_file::sLogFile = "/dev/null";  // the reader's progress lines
    int32_t st = 0;
    tmd_data::tmd_initialize(tmd, st);
    mdp_data::mdp_initialize(st);
    st = review_app::avg_file::avg_read(rs, file, log_file::shown);
    if (st != 0) return false;
    for (int32_t k = 0; k < tmd.NTrn; ++k) {
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(k)];
        if (t.iRxCmp != 6) continue;  // Hz
        reading r;
        r.stn = t.dRxStn;
        for (int32_t i = 0; i < t.NTW; ++i) {
            const auto j = static_cast<std::size_t>(i);
            r.tc.push_back(t.fTWCen[j]);
            r.tb.push_back(t.fTWBeg[j]);
            r.te.push_back(t.fTWEnd[j]);
            r.v.push_back(t.fuVmag[j]);
            r.pct.push_back(ERROR_PCT);
            r.skip.push_back(false);
        }
        u.freq = t.fTxFreq;
        u.ramp = t.fTxRamp;
        u.area = t.fRxArea;
        out.push_back(std::move(r));
    }
    u.xlen = mdp_data::MdTx.fLength[0];
    u.ylen = mdp_data::MdTx.fLength[1];
    return out.size() == 3 && std::all_of(out.begin(), out.end(), [](const reading& r) { return r.v.size() >= 20; });
}

// Quola's noise-free responses as a field crew brings them back: each
// station read two or three times with 3 % noise, and the bad windows of a
// real line: at the last station the last two windows sink into the noise
// (60 % error, one value below zero), a sferic lifts window 14 of the
// second reading at the middle station fourfold, and window 17 of the
// second reading at the first station comes back negative.
bool write_line_from_quola(const std::string& quola_avg, const std::filesystem::path& out_avg) {
    std::vector<reading> computed;
    setup u;
    if (!read_quola_avg(quola_avg, computed, u)) {
        std::fprintf(stderr, "tool_make_example: %s holds no in-loop line of three stations\n", quola_avg.c_str());
        return false;
    }
    noise n(20261218u);
    std::vector<reading> readings;
    std::vector<station> stations;
    for (std::size_t s = 0; s < computed.size(); ++s) {
        const reading& c = computed[s];
        stations.push_back({c.stn, LINE_EAST0 + c.stn, LINE_NORTH, LINE_ELEV});
        for (int32_t k = 1; k <= READINGS[s]; ++k) {
            reading r = c;
            for (float& v : r.v) v *= static_cast<float>(1.0 + 0.01 * ERROR_PCT * n.next());
            if (s == 2) {  // windows 19 and 20 in the noise
                for (std::size_t i = 18; i < 20; ++i) {
                    r.pct[i] = 60.0f;
                    r.v[i] = c.v[i] * static_cast<float>(1.0 + 0.6 * n.next());
                }
                if (k == 1) r.v[19] = -std::fabs(r.v[19]);
            }
            if (s == 1 && k == 2) r.v[13] *= 4.0f;     // window 14: a sferic
            if (s == 0 && k == 2) r.v[16] = -r.v[16];  // window 17 negative
            readings.push_back(std::move(r));
        }
    }
    return write_field_line(out_avg, "\\ TEM data of line 10, the receiver's stacks averaged per reading", u, readings,
                            stations);
}

constexpr const char* USAGE =
    "usage: tool_make_example DIR\n"
    "       tool_make_example --line QUOLA_AVG LINE_AVG\n";

// Misuse is told, with the usage, before anything is written: status 2.
int misuse(const std::string& what) {
    std::fprintf(stderr, "tool_make_example: %s\n%s", what.c_str(), USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Every argument is a name but --line in the first place; a word that
    // starts with "-" is an option, never a folder or a file to write.
    for (const std::string& a : args)
        if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
    const bool bLine = !args.empty() && args[0] == "--line";
    const std::size_t nNames = bLine ? 2 : 1;
    for (std::size_t i = bLine ? 1 : 0; i < args.size(); ++i) {
        if (args[i] == "--line") return misuse("--line comes first");
        if (args[i].starts_with("-")) return misuse("unknown option " + args[i]);
        if (args[i].empty()) return misuse("an empty name");
    }
    const std::size_t nGiven = args.size() - (bLine ? 1 : 0);
    if (nGiven < nNames) return misuse(bLine ? "--line needs QUOLA_AVG and LINE_AVG" : "no folder given");
    if (nGiven > nNames) return misuse("too many arguments");
    if (bLine) return write_line_from_quola(args[1], args[2]) ? 0 : 1;
    prg::set(prg::id::braxenol);
    clock_util::set_fixed({2026, 12, 17, 12, 0, 0});  // the files' origin line stays the same
    const std::filesystem::path dir = args[0];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tool_make_example: cannot make the folder %s: %s\n", args[0].c_str(), ec.message().c_str());
        return 1;
    }
    noise n;
    noise n5(20261219u);
    // The control file each example is built in, from the in-loop line on.
    ivx_data::control_file cf;
    if (!write_inloop(cf, dir / "line10_inloop.ivx", n) || !write_inloop_field_data(cf, dir) ||
        !write_fixedloop(cf, dir / "line10_fixedloop.ivx", n) || !write_small_loop(cf, dir, n5)) {
        std::fprintf(stderr, "tool_make_example: the example could not be written\n");
        return 1;
    }
    return 0;
}
