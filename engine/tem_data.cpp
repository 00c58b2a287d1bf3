// Loading one sounding record into the engine's working set and writing the
// results back.
#include "engine/tem_data.h"

#include "engine/run_state.h"

#include "common/missing_value.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/side_by_side.h"
#include "common/str_util.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "numerics/survey_geometry.h"
#include "tem_physics/tem_dvds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace engine::tem_data {

namespace {

// Moves one sounding between its record in the control file and the working set run.tem_data,
// converting units both ways. load_tem_sounding places the receiver, gathers the usable windows,
// finds the range of distances and sets up the forward model, which may drop further windows. The
// unload methods write results back to record KRx, which loading sets, and JTWREC leads each kept
// window to its place there. Layers travel separately through load_tem_layers and
// unload_tem_layers. Warnings of a distant receiver are reported directly, or recorded by a worker
// and handled later by replay_separation.
constexpr float kMissing = missing_value::FMISSING;

// Turns a 1-based position into an array index. Zero would wrap to a huge unsigned value, so
// callers check their ranges first.
std::size_t ix(int32_t i) { return static_cast<std::size_t>(i - 1); }

// A format that cannot be written yields "*", so a report still goes out with its other text.
std::string fmt(std::string_view format, std::initializer_list<fortran_format::value> values) {
    return fortran_format::write(format, values).value_or("*");
}

float length_factor(const ivx_data::control_file& cf) {
    return ivx_data::FLENGTHUNIT[static_cast<std::size_t>(std::clamp(cf.iLengthUnit, 1, 2) - 1)];
}

// Padded or cut to two characters so that the unit takes the same width in each message; the
// station scale line trims the padding off again.
std::string unit_name(const ivx_data::control_file& cf) {
    std::string s(ivx_data::SLENGTHUNIT[static_cast<std::size_t>(std::clamp(cf.iLengthUnit, 1, 2) - 1)]);
    s.resize(2, ' ');
    return s;
}

// The lines pass through the shared buffer log_file::sError, overwriting what it held, and logerr
// is told how many of them count. The list must fit that buffer, as no bound is checked here.
void report(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const auto& s : lines) log_file::sError[static_cast<std::size_t>(n++)] = s;
    log_file::logerr(n);
}

// An error mark of 1000 or more takes the window out of the inversion.
bool skipped(float fErr) { return fErr >= 1000.0f; }

// Factor from the record's data unit to V/(A m2) for one transmitter turn.
float data_scale(const ivx_data::control_file& cf) {
    // Only unit 1 is divided by the receiver area. With an area of 100 and 2 turns the factor is
    // 1.0E-6 / 200 = 5.0E-9, and in the other unit 1.0E-9 / 2 = 5.0E-10. unload_tem_sounding
    // applies the inverse, so the two must change together.
    if (cf.iTemUnit == 1) return 1.0E-6f / (cf.RxArea * static_cast<float>(cf.NTxTurn));
    return 1.0E-9f / static_cast<float>(cf.NTxTurn);
}

// The run's first sounding beyond 20 km is reported, the later ones only
// counted. A worker of a run side by side cannot know whether it is the
// first: it records the report, and the program decides in its turn.
void separation_report(data& d, const std::vector<std::string>& lines) {
    ++d.NSEPWARN;
    if (d.NSEPWARN >= 2) return;
    for (std::size_t i = 0; i < lines.size() && i < log_file::sError.size(); ++i) log_file::sError[i] = lines[i];
    log_file::logerr(static_cast<int32_t>(lines.size()));
}

// The kind of a worker's separation report in its record.
constexpr uint8_t kSeparationKind = side_by_side::engine_separation;

// r is in metres, while the positions in the message stay in the control file's own unit. A
// separation of exactly 20000 m gives no warning.
void separation_warning(const ivx_data::control_file& cf, data& d, const ivx_data::trn_rec& rec, float r) {
    if (r <= 20000.0f) return;
    std::vector<std::string> lines;
    if (d.ISURVEY == 1) {
        lines = {fmt("(A,ES9.2,A,F0.1)", {"WARNING: FXL Tx-Rx separation =", r / 1000.0f, " km > 20 km for stn ", rec.DSRX}),
                 fmt("(2(A,F14.1),A)", {"Tx center =", cf.XTxCenter, ",", cf.YTxCenter, " " + unit_name(cf)}),
                 fmt("(2(A,F14.1),A)", {"Rx center =", rec.DXRX, ",", rec.DYRX, " " + unit_name(cf)})};
    } else {
        lines = {fmt("(A,ES9.2,A)", {"WARNING: MVL Tx-Rx separation =", r / 1000.0f, " km > 20 km"}),
                 fmt("(3(A,F0.1),A)", {"Tx stn =", d.DTXSTN, ", Rx stn =", d.DSTN, ", lateral offset =", cf.YRxOffset,
                                       " " + unit_name(cf)}),
                 fmt("(A,ES11.3,A)", {"Stn # scale =", cf.StnScale,
                                      " " + std::string(str_util::trim_right(unit_name(cf))) + "/Stn#)"})};
    }
    if (side_by_side::recording()) {
        side_by_side::packer p;
        // The count goes in ahead of the lines because replay_separation reads it first to know
        // how many follow.
        p.put(static_cast<int32_t>(lines.size()));
        for (const auto& l : lines) p.text(l);
        side_by_side::record(kSeparationKind, std::move(p.bytes));
        return;
    }
    separation_report(d, lines);
}

// Receiver position in the loop frame.
void place_receiver(const ivx_data::control_file& cf, data& d, const ivx_data::trn_rec& rec, float factor) {
    namespace geo = survey_geometry;
    const float a = d.FTXAZIMUTH;
    switch (d.ISURVEY) {
        case 1: {
            // Only the offset is narrowed to float, after the subtraction. Near 6500000
            // neighbouring floats lie 0.5 apart, so narrowing the coordinates first would lose an
            // offset of 0.25.
            const auto dx = static_cast<float>((rec.DXRX - cf.XTxCenter) * static_cast<double>(factor));
            const auto dy = static_cast<float>((rec.DYRX - cf.YTxCenter) * static_cast<double>(factor));
            geo::map_to_loop(dx, dy, geo::turn<float>{std::sin(a), std::cos(a)}, d.FRXX, d.FRXY);
            break;
        }
        case 2: {
            // The station difference times the station scale is a distance in the control file's
            // unit, and factor makes it metres along the line.
            const auto u = static_cast<float>((d.DSTN - d.DTXSTN) * static_cast<double>(cf.StnScale) *
                                              static_cast<double>(factor));
            const float v = cf.YRxOffset * factor;
            // A control file without a line azimuth runs its line east.
            const float azimuth = ivx_data::is_set(cf.LineAzimuth) ? cf.LineAzimuth : 90.0f;
            // The line's bearing as seen from the loop's x axis: a line at 90 degrees and a loop
            // at 30 give 60 degrees, held in radians as a already is.
            const float theta = azimuth * geo::DEG_TO_RAD - a;
            geo::line_to_loop(u, v, geo::turn<float>{std::sin(theta), std::cos(theta)}, d.FRXX, d.FRXY);
            break;
        }
        default:
            // In-loop and coincident soundings, and any other type, have the receiver at the loop
            // centre. The transmitter station from the record is replaced by the receiver's, and
            // the separation check is passed over because the distance is zero.
            d.FRXX = 0.0f;
            d.FRXY = 0.0f;
            d.DTXSTN = d.DSTN;
            return;
    }
    separation_warning(cf, d, rec, std::sqrt(d.FRXX * d.FRXX + d.FRXY * d.FRXY));
}

// Eight layers per decade of the kept time range, 2..48.
int32_t layer_estimate(const data& d) {
    // 3.47436 is 8 / ln 10, so windows from 0.01 to 10 ms, three decades, give 24 layers. The
    // first and last windows are taken as the ends of the range, which needs windows in time order
    // and at least one of them.
    const float n = 3.47436f * std::log(d.FTWC[ix(d.NTW)] / d.FTWC[0]);
    const auto k = real_util::nint_i4(n);
    // A single window gives a logarithm of 0, and it, like a value that cannot be rounded, ends at
    // the minimum of 2.
    if (!k || *k <= 2) return 2;
    return std::min(*k, MXLAYER);
}

// Keeps only the windows at the given 1-based positions, in order.
void keep_windows(data& d, int32_t n, std::span<const int32_t> positions) {
    for (int32_t k = 1; k <= n; ++k) {
        // The move is done in place, which works because the positions ascend: a source is never
        // in front of its target and so has not been overwritten. Positions 3, 4, 5 move to 1, 2,
        // 3.
        const std::size_t to = ix(k), from = ix(positions[to]);
        if (to == from) continue;
        // Each per-window array of the working set has to be moved here or in the two lines below;
        // one left out would no longer match its windows.
        for (auto* a : {&d.FTWC, &d.FTWW, &d.FTWB, &d.FTWE, &d.FVOBS, &d.FVMOD, &d.FVERR, &d.FAROBS, &d.FARMOD})
            (*a)[to] = (*a)[from];
        d.ITWCMP[to] = d.ITWCMP[from];
        d.JTWREC[to] = d.JTWREC[from];
    }
    d.NTW = n;
    // Worked out afresh because a dropped window may have been the only one that weighted x or y.
    d.BZONLY = std::all_of(d.ITWCMP.begin(), d.ITWCMP.begin() + n, [](const auto& c) { return c[0] == 0 && c[1] == 0; });
}

// Prepares the layered-earth forward model for the kept windows and keeps
// only the windows it can model (those beginning after the turn-off has
// ended), so that data and model stay paired window by window. Its table of
// layer derivatives is sized for the largest model there is: a record model
// of any size can then be inverted after this set-up.
int32_t prepare_forward(run_state& run, float FRMIN, float FRMAX, int32_t nwf, float t0) {
    data& d = run.tem_data;
    int32_t nkept = 0;
    std::array<int32_t, MXTW> kept{};
    if (const int32_t ierr =
            run.tem_dvds.tem_dvds_allocate(tem_dvds::MLAYER, FRMIN, FRMAX, d.NTW, d.FTWB, d.FTWE, run.cf.TxFreq, nwf, t0,
                                        d.FTXWFT, run.cf.TxWFI, nkept, kept);
        ierr != 0)
        return ierr;
    // A count of zero leaves nothing to invert, and one above NTW cannot index the windows; both
    // give status 1 before anything is moved.
    if (nkept < 1 || nkept > d.NTW) return 1;
    keep_windows(d, nkept, kept);
    return 0;
}

}  // namespace

float frdist(float px, float py, float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float ex = x1 - px, ey = y1 - py;
    const float L = dx * dx + dy * dy;
    // A segment shorter than 0.01 counts as a point, which also keeps the division by L below away
    // from zero.
    if (L < 1.0E-4f) return std::sqrt(ex * ex + ey * ey);
    // t is the foot of the perpendicular as a fraction of the segment, held to its ends. For (0,
    // 0)-(10, 0) the point (3, 4) has t = 0.3 and distance 4; the point (13, 4) has t = 1.3, cut
    // to 1, and distance 5.
    const float t = std::clamp(-(ex * dx + ey * dy) / L, 0.0f, 1.0f);
    const float fx = ex + t * dx, fy = ey + t * dy;
    return std::sqrt(fx * fx + fy * fy);
}

// The loop is centred on the origin of the loop frame. FRXX and FRXY are both input and output: a
// receiver too near a wire is moved and the caller goes on with the new position.
void rlimits(float FTXLX, float FTXLY, float& FRXX, float& FRXY, float& FRMIN, float& FRMAX) {
    const float hx = 0.5f * FTXLX, hy = 0.5f * FTXLY;
    struct side {
        float x1, y1, x2, y2, limit;
    };
    // The order is tied to the switch below, which moves the receiver by side number: +x, +y, -x,
    // -y.
    const std::array<side, 4> sides{{{hx, -hy, hx, hy, 0.1f},
                                     {hx, hy, -hx, hy, 0.1f},
                                     {-hx, -hy, -hx, hy, 0.1f},
                                     {-hx, -hy, hx, -hy, 0.2f}}};
    FRMAX = 0.0f;
    FRMIN = 1.0E20f;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        const side& w = sides[s];
        float d = frdist(FRXX, FRXY, w.x1, w.y1, w.x2, w.y2);
        if (d < w.limit) {
            switch (s) {
                // Moved outwards across the wire: with a loop 40 m long in x, a receiver at x =
                // 20.05 lies 0.05 from this side and goes to 20.2. The sides that follow are
                // measured from the new position.
                case 0: FRXX = hx + 0.2f; break;
                case 1: FRXY = hy + 0.2f; break;
                case 2: FRXX = -hx - 0.2f; break;
                default: FRXY = -hy - 0.2f; break;
            }
            d = 1.0f;
            report({"Receiver too close to Tx wire.",
                    fmt("(2(A,F8.1),A)", {"It will be moved to (", FRXX, ",", FRXY, ")."})});
        }
        FRMIN = std::min(FRMIN, d);
        // The farthest point of a straight side from any point is one of its ends, so the two
        // corners are enough for FRMAX.
        const float d1 = std::hypot(w.x1 - FRXX, w.y1 - FRXY);
        const float d2 = std::hypot(w.x2 - FRXX, w.y2 - FRXY);
        FRMAX = std::max(FRMAX, std::max(d1, d2));
    }
}

int32_t load_tem_sounding(run_state& run, int32_t JRx) {
    data& d = run.tem_data;
    const ivx_data::control_file& cf = run.cf;
    // Checked before the record is looked up; a bad index leaves the working set as it was.
    if (JRx < 1 || JRx > cf.NTrn) {
        report({"Load_TEM_Sounding.ERROR:", fmt("(2(A,I0))", {"JRx=", JRx, " must be between 1 & ", cf.NTrn})});
        return 1;
    }
    const ivx_data::trn_rec& rec = cf.hTrn[ix(JRx)];
    const float factor = length_factor(cf);
    // From here on the unload methods address this record, even if a later step returns 1, so the
    // status must be checked before results are written back.
    d.KRx = JRx;

    d.FTXLX = factor * cf.XTxLength;
    d.FTXLY = factor * cf.YTxLength;
    d.FTXAZIMUTH = cf.TxAzimuth * survey_geometry::DEG_TO_RAD;
    d.FTXRAMP = cf.TxRamp * 1.0E-6f;
    d.FTXFREQ = cf.TxFreq;
    const float t0 = cf.TxWFT0 * 0.001f;
    // The working array holds MXTXWF times; further waveform points are left out, and the forward
    // model is given this same reduced count.
    const int32_t nwf = std::min(cf.NTxWF, MXTXWF);
    for (int32_t i = 1; i <= nwf; ++i) d.FTXWFT[ix(i)] = cf.TxWFT[ix(i)] * 0.001f;

    d.DSTN = rec.DSRX;
    d.DTXSTN = rec.DTXSTN;
    d.ISURVEY = cf.iSurveyType;
    // Reads the azimuth, both stations and the survey type from the working set, so it has to
    // follow their assignment.
    place_receiver(cf, d, rec, factor);

    if (rec.NTW < 1 || rec.NTW > MXTW) {
        report({fmt("(2(A,I0),A)", {"ERROR: NTW= ", rec.NTW, " must be between 1 & ", MXTW, " in Load_TEM_Sounding"})});
        return 1;
    }

    d.BZONLY = true;
    const float scale = data_scale(cf);
    int32_t k = 0;
    for (int32_t j = 1; j <= rec.NTW; ++j) {
        const std::size_t r = ix(j);
        // The test uses the record's own error mark, before the error floor is applied.
        if (skipped(rec.FNVERR[r])) continue;
        const std::size_t w = static_cast<std::size_t>(k++);
        // With window 2 of 5 marked, the kept windows 1 to 4 carry the record positions 1, 3, 4,
        // 5.
        d.JTWREC[w] = j;
        d.FTWC[w] = rec.FTWC[r] * 0.001f;
        d.FTWW[w] = rec.FTWW[r] * 0.001f;
        const float half = 0.5f * d.FTWW[w];
        // Chosen so that the centre is the geometric mean of the window's two ends. A centre of 2
        // and a width of 3 give half = 1.5, a root of 2.5, a beginning of 1 and an end of 4, and
        // the root of 1 * 4 is 2 again.
        d.FTWB[w] = std::sqrt(d.FTWC[w] * d.FTWC[w] + half * half) - half;
        d.FTWE[w] = d.FTWB[w] + d.FTWW[w];
        d.FAROBS[w] = rec.FAROBS[r];
        d.FARMOD[w] = rec.FARMOD[r];
        d.ITWCMP[w] = rec.INVWGT[r];
        if (d.ITWCMP[w][0] != 0 || d.ITWCMP[w][1] != 0) d.BZONLY = false;
        d.FVOBS[w] = rec.FNVOBS[r] * scale;
        // A missing value is passed on as the marker itself, since scaling it would make it look
        // like a real value.
        d.FVMOD[w] = ivx_data::is_set(rec.FNVMOD[r]) ? rec.FNVMOD[r] * scale : kMissing;
        // With a floor of 3 percent, a recorded error of 1.2 becomes 3 while one of 5 stays.
        d.FVERR[w] = std::max(cf.ErrorFloor, rec.FNVERR[r]);
    }
    log_file::logtext(fmt("(2(A,I0),A)", {"Using ", k, " of ", rec.NTW, " data values at station "}) +
                      str_util::str_write_r8(rec.DSRX, "(F14.2)"));
    d.NTW = k;
    // Has to come before layer_estimate, which reads the first and the last kept window.
    if (k == 0) return 1;
    // Estimated from the windows not marked as skipped, before prepare_forward removes those the
    // forward model cannot use. load_tem_layers replaces this count with the record's own.
    d.NL = layer_estimate(d);

    float FRMIN = 0.0f, FRMAX = 0.0f;
    if (d.ISURVEY == 4) {
        // A coincident loop's response is its mean over the loop's area: the
        // distances between the loop's own points.
        tem_dvds::col_range(d.FTXLX, d.FTXLY, FRMIN, FRMAX);
    } else {
        // rlimits moves a receiver off the wire; the layered correction is the
        // field of the loop's area about the receiver, so the set-up covers
        // the distances to that area.
        rlimits(d.FTXLX, d.FTXLY, d.FRXX, d.FRXY, FRMIN, FRMAX);
        // Must follow rlimits, so that the range is found for the receiver where it finally
        // stands.
        tem_dvds::loop_range(d.FTXLX, d.FTXLY, d.FRXX, d.FRXY, FRMIN, FRMAX);
    }
    return prepare_forward(run, FRMIN, FRMAX, nwf, t0);
}

int32_t data::unload_tem_sounding(ivx_data::control_file& cf) const {
    if (KRx < 1 || KRx > cf.NTrn) {
        report({"Unload_TEM_Sounding.ERROR:", fmt("(2(A,I0))", {"KRx=", KRx, " must be between 1 & ", cf.NTrn})});
        return 1;
    }
    ivx_data::trn_rec& rec = cf.hTrn[ix(KRx)];
    // Cleared first, so that windows left out of this inversion do not keep calculated values from
    // an earlier one. This happens even when the window count below is refused.
    rec.FNVMOD.fill(kMissing);
    rec.FARMOD.fill(kMissing);
    if (NTW < 1 || NTW > MXTW) {
        report({"Unload_TEM_Sounding.ERROR:", fmt("(2(A,I0))", {"NTW=", NTW, " must be between 1 & ", MXTW})});
        return 1;
    }
    const bool uv = cf.iTemUnit == 1;
    for (int32_t k = 1; k <= NTW; ++k) {
        const std::size_t w = ix(k);
        const int32_t j = JTWREC[w];
        // Windows with no calculated value, or without a valid place in the record, stay marked as
        // missing.
        if (j < 1 || j > MXTW || FVMOD[w] < missing_value::FSET_ABOVE) continue;
        const std::size_t r = ix(j);
        rec.FAROBS[r] = FAROBS[w];
        rec.FARMOD[r] = FARMOD[w];
        // The inverse of data_scale: with an area of 100 and 2 turns, 5.0E-9 comes back as 1.
        rec.FNVMOD[r] = uv ? FVMOD[w] * 1.0E6f * cf.RxArea * static_cast<float>(cf.NTxTurn)
                           : FVMOD[w] * 1.0E9f * static_cast<float>(cf.NTxTurn);
    }
    return 0;
}

int32_t data::load_tem_layers(const ivx_data::control_file& cf, int32_t JRx) {
    if (JRx < 1 || JRx > cf.NTrn) {
        report({"Load_TEM_Layers.ERROR:", fmt("(2(A,I0))", {"JRx=", JRx, " must be between 1 & ", cf.NTrn})});
        return 1;
    }
    const ivx_data::trn_rec& rec = cf.hTrn[ix(JRx)];
    // A record without a model sets NL to 0 and still returns 0, so the caller has to look at NL.
    // KRx is not touched: a model taken from another record is written back to the sounding held.
    NL = std::clamp(rec.NLAYER, 0, MXLAYER);
    if (NL == 0) return 0;
    const float factor = length_factor(cf);
    for (int32_t i = 1; i <= NL; ++i) {
        const std::size_t l = ix(i);
        FRES[l] = rec.FRES[l];
        FRES0[l] = rec.FRES0[l];
        FRERR0[l] = rec.FRERR0[l];
        FDZW[l] = rec.FDZW[l];
        FRERR[l] = rec.FRERR[l];
        FRSNS[l] = rec.FRSNS[l];
        FTHK[l] = rec.FTHK[l] * factor;
        // Record depths are negative below the surface and working depths positive, hence the
        // change of sign. Only thicknesses and depths are lengths and take the factor.
        FZDEPTH[l] = -rec.FZDEPTH[l] * factor;
    }
    // The half-space's thickness is the depth range its sensitivity covers:
    // never thinner than the layer above.
    if (NL > 1 && FTHK[ix(NL)] < FTHK[ix(NL - 1)]) FTHK[ix(NL)] = 1.5f * FTHK[ix(NL - 1)];
    return 0;
}

int32_t data::unload_tem_layers(ivx_data::control_file& cf) {
    if (KRx < 1 || KRx > cf.NTrn) {
        report({"Unload_TEM_Layers.ERROR:", fmt("(2(A,I0))", {"KRx=", KRx, " must be between 1 & ", cf.NTrn})});
        return 1;
    }
    ivx_data::trn_rec& rec = cf.hTrn[ix(KRx)];
    NL = std::clamp(NL, 0, MXLAYER);
    rec.NLAYER = NL;
    // The record then says it has no layers; the values in its layer arrays are left as they are.
    if (NL == 0) return 0;
    const float factor = length_factor(cf);
    float base = 0.0f;
    for (int32_t i = 1; i <= NL; ++i) {
        const std::size_t l = ix(i);
        rec.FRES[l] = FRES[l];
        rec.FTHK[l] = FTHK[l] / factor;
        // Depths are rebuilt from the thicknesses, not taken from the working FZDEPTH. base is the
        // negative depth of the layer's bottom, and half the thickness leads back up to its
        // middle: thicknesses of 10 and 20 give -10 + 5 = -5 and -30 + 10 = -20.
        base -= rec.FTHK[l];
        rec.FZDEPTH[l] = base + 0.5f * rec.FTHK[l];
        rec.FRES0[l] = FRES0[l];
        rec.FRERR0[l] = FRERR0[l];
        rec.FDZW[l] = FDZW[l];
        rec.FRERR[l] = FRERR[l];
        rec.FRSNS[l] = FRSNS[l];
    }
    return 0;
}

int32_t replay_separation(data& d, std::string_view payload) {
    side_by_side::unpacker u(payload);
    std::vector<std::string> lines;
    // Reading stops at the first item that fails, so a wrong count cannot run on past the payload.
    for (auto n = u.get<int32_t>(); n > 0 && u.ok(); --n) lines.push_back(u.text());
    // An incomplete payload is neither reported nor counted, and the status is still 0.
    if (u.ok()) separation_report(d, lines);
    return 0;
}

}  // namespace engine::tem_data
