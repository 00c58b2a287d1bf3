/*
 * Applies one receiver record to the Rx record. rx_md_read packs its arguments into a record_call
 * and walks a fixed chain of keyword tests: keywords with one plain number are rows of the tables
 * below, found by find() and applied by apply_number, while lists, positions and texts have
 * functions of their own. Values are stored behind a check of the source's priority, which is kept
 * next to the value, and range warnings add to a counter in the record. pantero() changes which
 * keywords exist, how lengths share a priority and how many points fit.
 */
#include "metadata/rx_mdata.h"

#include <algorithm>
#include <cmath>

#include "common/limits.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "metadata/md_keyword.h"

namespace rx_mdata {

namespace {

using namespace md_keyword;
using out = range_rule::out;

constexpr std::string_view kReader = "Rx_MD_Read";
constexpr double k9E9 = 9.9E9;

// One table row: how to convert and check the number, and where it goes. bind takes the record at
// call time and returns the addresses of value, priority and error counter, so the tables stay
// constant and hold no record. not_pantero hides the row from find() in that program.
struct single {
    number_key key;
    target (*bind)(Rx_MD&);
    bool not_pantero = false;
};

const range_rule kPosition{.lo = -k9E9, .hi = k9E9};
const range_rule kAngle{.lo = -360.0, .hi = 360.0, .t2 = " or > ", .f3 = form::f1};
const range_rule kSpace{.lo = 0.01, .hi = k9E9};
const range_rule kDelay{.lo = 0.0, .hi = 1.0E6, .unit = " usec"};

const single kStations[] = {
    {{"VKRSTN", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dVkrStn, &r.lVkrStn, &r.NErrVkrStn}; }},
    {{"STN", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dStn, &r.lStn, &r.NErrStn}; }},
};

// EAST, NORTH and ELEV share one priority and one error counter with CENTER, so a source that
// wrote one of them ranks for the whole position. DEPTH has its own.
const single kCentre[] = {
    {{"EAST", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dUTMC[0], &r.lUTMC, &r.NErrUTMC}; }},
    {{"NORTH", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dUTMC[1], &r.lUTMC, &r.NErrUTMC}; }},
    {{"ELEV", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dUTMC[2], &r.lUTMC, &r.NErrUTMC}; }},
    {{"DEPTH", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dDepth, &r.lDepth, &r.NErrDepth}; }, true},
};

// XAZIMUTH writes the heading of fHPR under the priority of HPR and leaves pitch and roll alone;
// AZIMUTH is a separate value.
const single kOrientation[] = {
    {{"XAZIMUTH", conv::r4azimuth, 90.0, true, kAngle},
     [](Rx_MD& r) { return target{&r.fHPR[0], &r.lHPR, &r.NErrHPR}; }, true},
    {{"AZIMUTH", conv::r4azimuth, 90.0, true, kAngle},
     [](Rx_MD& r) { return target{&r.fAzm, &r.lAzm, &r.NErrAzm}; }},
    {{"INCL", conv::r4, 0.0, true, {.lo = -90.0, .hi = 90.0, .t2 = " or > ", .f3 = form::f1}},
     [](Rx_MD& r) { return target{&r.fIncl, &r.lIncl, &r.NErrIncl}; }, true},
};

const number_key kSSpace{"SSPACE", conv::r4, 1.0, true, kSpace};

// SETUPLENGTH is the row converted to metres, which is why rx_md_read passes the length unit when
// it applies this table. An ANTSCALE out of range is set to 1.
const single kSensor[] = {
    {{"NSPACE", conv::r4, 0.0, true, {.lo = -9.9E5, .hi = 9.9E5}},
     [](Rx_MD& r) { return target{&r.fNsp, &r.lNsp, &r.NErrNsp}; }},
    {{"ANTSCALE", conv::r4, 1.0, true,
      {.lo = -k9E9, .hi = k9E9, .on_out = out::set, .set_to = 1.0, .t2 = " or > ",
       .tail3 = " uT/V"},
      "Rx.AntScale"},
     [](Rx_MD& r) { return target{&r.fAntScale, &r.lAntScale, &r.NErrAntScale}; }},
    {{"CNTRES", conv::r4, 0.0, true, {.lo = 0.0, .hi = 1.0E32, .unit = " ohm"}},
     [](Rx_MD& r) { return target{&r.fCntRes, &r.lCntRes, &r.NErrCntRes}; }},
    {{"SETUPSTN", conv::r8, 0.0, true, kPosition},
     [](Rx_MD& r) { return target{&r.dSetupStn, &r.lSetupStn, &r.NErrSetupStn}; }},
    {{"SETUPLENGTH", conv::r4meters, 0.0, true, {.lo = 0.0, .hi = 1.0E9, .unit = " m"}},
     [](Rx_MD& r) { return target{&r.fSetupLength, &r.lSetupLength, &r.NErrSetupLength}; }},
    {{"WIRECAP", conv::r4, 0.0, true, {.lo = -1.0E4, .hi = 1.0E4, .unit = " pF/m"}},
     [](Rx_MD& r) { return target{&r.fWireCap, &r.lWireCap, &r.NErrWireCap}; }},
    {{"ANTDELAY", conv::r4, 0.0, true, kDelay},
     [](Rx_MD& r) { return target{&r.fAntDelay, &r.lAntDelay, &r.NErrAntDelay}; }},
    {{"ALIASDELAY", conv::r4, 0.0, true, kDelay},
     [](Rx_MD& r) { return target{&r.fAliasDelay, &r.lAliasDelay, &r.NErrAliasDelay}; }},
    {{"ADDELAY", conv::r4, 0.0, true, kDelay},
     [](Rx_MD& r) { return target{&r.fADDelay, &r.lADDelay, &r.NErrADDelay}; }},
    {{"ADRAMP", conv::r4, 0.0, true, {.lo = 0.0, .hi = 1.0E4, .unit = " usec"}},
     [](Rx_MD& r) { return target{&r.fADRamp, &r.lADRamp, &r.NErrADRamp}; }},
    {{"T0DELAY", conv::r4, 0.0, true, {.lo = -1.0E4, .hi = 1.0E4, .unit = " usec"}},
     [](Rx_MD& r) { return target{&r.fT0Delay, &r.lT0Delay, &r.NErrT0Delay}; }},
};

// Returns null for a row hidden in Pantero just as for an unknown keyword, so the chain in
// rx_md_read goes on to its later tests.
template <std::size_t N>
const single* find(const single (&table)[N], const record_call& c) {
    for (const auto& s : table)
        if (c.is(s.key.keyword) && !(s.not_pantero && pantero())) return &s;
    return nullptr;
}

warn_ctx warner(const record_call& c) { return {head(kReader, false, 0), c.to}; }

// An empty list counts as blank too, so callers return before they claim the priority.
bool all_blank(const std::vector<std::string>& parts) {
    return std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return no_value(p); });
}

// Copies the first n fields at most; c.field counts from 1.
std::vector<std::string> fields_of(const record_call& c, int32_t n) {
    std::vector<std::string> f;
    for (int32_t i = 1; i <= std::min(c.NField, n); ++i) f.emplace_back(c.field(i));
    return f;
}

// PLTXYZ, PLTUTM and the station-plus-position PLTS forms.
int32_t plot(const record_call& c, Rx_MD& r, int32_t n) {
    // n carries the form: 0 is PLTUTM, 3 is PLTXYZ, and 4 to 6 are the station forms with that
    // many numbers.
    const bool utm = n == 0;
    if (utm) n = 3;
    int32_t& lFirst = utm ? r.lPltUTM : r.lPltXYZ;
    if (!gate(lFirst, c.iPriority)) return 0;
    const std::vector<std::string> f = fields_of(c, n);
    // Leaves before the priority is written, so a blank record cannot displace or block another
    // source.
    if (all_blank(f)) return -1;
    lFirst = c.iPriority;
    // Fields that are absent or without a value stay 0: a PLTXYZ of "5" gives (5, 0, 0).
    std::array<double, 6> w{};
    const range_rule rule{.lo = -k9E9, .hi = k9E9, .t2 = " or > "};
    int32_t status = 0;
    for (std::size_t k = 0; k < f.size(); ++k) {
        const std::string lab = label(c.K() + "[", static_cast<int32_t>(k + 1));
        double x = 0.0;
        // Status -1 marks a field without a value. The status returned in the end is that of the
        // last field, not the worst one.
        status = convert(c, conv::r8, f[k], lab, 0.0, 1, x);
        if (status == -1) continue;
        check(rule, warner(c), lab, lab, x, false, utm ? r.NErrPltUTM : r.NErrPltXYZ);
        w[k] = x;
    }
    if (n == 3) {
        (utm ? r.dPltUTM : r.dPltXYZ) = {w[0], w[1], w[2]};
        return status;
    }
    // Station, [line,] [plot elevation,] east, north[, elevation].
    mdd_data::xyz xyz{}, map{};
    // With four numbers the last is the plot elevation: "100, 5000, 6000, 20" gives plot (100, 0,
    // 20) and map (5000, 6000, 0).
    if (n == 4) xyz = {w[0], 0.0, w[3]}, map = {w[1], w[2], 0.0};
    else if (n == 5) xyz = {w[0], 0.0, w[1]}, map = {w[2], w[3], w[4]};
    else xyz = {w[0], w[1], w[2]}, map = {w[3], w[4], w[5]};
    r.dPltXYZ = xyz;
    // The map position keeps its own priority.
    if (gate(r.lPltUTM, c.iPriority)) {
        r.dPltUTM = map;
        r.lPltUTM = c.iPriority;
    }
    return status;
}

// XYZ<i> and UTM<i>: point i of every channel, in triples or one channel per field.
int32_t point(const record_call& c, Rx_MD& r, bool utm) {
    int32_t idx = 1, st = 0;
    // The point number is part of the keyword: XYZ3 is point 3.
    str_util::str_to_i4index(c.CKeyword, idx, st);
    if (st != 0) {
        report_box(c.say(), {utm ? "Rx_MD_READ.WARNING: unable to read Rx.UTM* index value from"
                        : "Rx_MD_READ.WARNING: unable to read Rx.XYZ* index value from",
                    c.K()});
        return st;
    }
    // The limit depends on the program and protects the arrays below, which are indexed by the
    // point number itself without a shift.
    if (idx > MRxXYZ()) {
        report_box(c.say(), {"Rx_MD_READ.WARNING: out-of-range index value in", c.K(),
                    "Index=" + write(idx, form::i0) + " <0 or >" + write(MRxXYZ(), form::i0)});
        return 1;
    }
    const auto i = static_cast<std::size_t>(idx);
    int32_t& l = utm ? r.lUTMN[i] : r.lXYZN[i];
    if (!gate(l, c.iPriority)) return 0;
    const std::vector<std::string> given = fields_of(c, 48);
    if (all_blank(given)) return -1;
    l = c.iPriority;
    (utm ? r.NUTMN : r.NXYZN) = idx;
    int32_t& nchn = utm ? r.NUTMNChn[i] : r.NXYZNChn[i];
    nchn = 0;
    auto& pts = utm ? r.dUTMN[i] : r.dXYZN[i];
    // Clears the channels of this point first, so a shorter record does not leave coordinates of
    // an earlier one behind.
    for (auto& p : pts) p = {0.0, 0.0, 0.0};
    const range_rule wide{.lo = -9.9E30, .hi = 9.9E30, .t2 = " or > "};
    int32_t status = 0;
    // Component and channel count from 1 here and are shifted at the store. A field without a
    // value leaves the 0 set above.
    auto put = [&](std::string_view text, int32_t comp, int32_t ch) {
        const std::string lab = label(c.K() + "[", comp, ch);
        double x = 0.0;
        status = convert(c, conv::r8, text, lab, 0.0, 1, x);
        if (status == -1) return;
        // UTM points are checked with a warning and a count; XYZ points are limited silently.
        if (utm) check(wide, warner(c), lab, lab, x, false, r.NErrUTMN);
        else x = std::clamp(x, -9.9E30, 9.9E30);
        pts[static_cast<std::size_t>(ch - 1)][static_cast<std::size_t>(comp - 1)] = x;
    };
    // The first field decides the form for the whole record: with a ":" a field is one channel,
    // without it the fields run in triples.
    if (c.field(1).find(':') == std::string_view::npos) {
        for (int32_t k = 1; k <= c.NField; ++k) {
            // Field 5 gives channel (5 - 1) / 3 + 1 = 2 and component (5 - 1) % 3 + 1 = 2. A
            // started triple counts as a channel, so four fields give two channels, the second
            // with y and z at 0.
            const int32_t ch = (k - 1) / 3 + 1;
            if (ch > tem_limits::MXChn) break;
            nchn = ch;
            put(c.field(k), (k - 1) % 3 + 1, ch);
        }
    } else {
        for (int32_t ch = 1; ch <= std::min(c.NField, tem_limits::MXChn); ++ch) {
            nchn = ch;
            std::vector<std::string> parts;
            int32_t np = 0;
            str_util::str_to_fld(c.field(ch), ":", 3, np, parts, c.say());
            // A channel written with two parts, "5:6", keeps z at 0.
            for (int32_t comp = 1; comp <= np; ++comp)
                put(parts[static_cast<std::size_t>(comp - 1)], comp, ch);
        }
    }
    return status;
}

int32_t center(const record_call& c, Rx_MD& r) {
    if (!gate(r.lUTMC, c.iPriority)) return 0;
    const std::vector<std::string> parts = coordinate_parts(c);
    if (all_blank(parts)) return -1;
    r.lUTMC = c.iPriority;
    // A centre record replaces the whole position: a coordinate it leaves out becomes 0 rather
    // than keeping the earlier one. hpr() differs, as it keeps an angle that has no value.
    r.dUTMC = {0.0, 0.0, 0.0};
    int32_t status = 0;
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const std::string lab = label("Rx.Center[", static_cast<int32_t>(j + 1));
        double x = 0.0;
        status = convert(c, conv::r8, parts[j], lab, 0.0, 1, x);
        if (status == -1) continue;
        check(kPosition, warner(c), lab, lab, x, false, r.NErrUTMC);
        r.dUTMC[j] = x;
    }
    return status;
}

int32_t hpr(const record_call& c, Rx_MD& r) {
    if (!gate(r.lHPR, c.iPriority)) return 0;
    const std::vector<std::string> parts = coordinate_parts(c);
    const range_rule rule{.lo = -360.0, .hi = 360.0, .t2 = " or > ", .f3 = form::f1};
    int32_t status = 0;
    for (std::size_t j = 0; j < parts.size(); ++j) {
        double x = 0.0;
        // An unreadable pitch or roll is level, not vertical.
        status = convert(c, conv::r4azimuth, parts[j], c.K(), j == 0 ? 90.0 : 0.0, 1, x);
        if (status == -1) continue;
        // Claimed only once an angle has been converted, so a record of blanks leaves the priority
        // free.
        r.lHPR = c.iPriority;
        check(rule, warner(c), c.K(), label("Rx.HPR[", static_cast<int32_t>(j + 1)), x, true,
              r.NErrHPR);
        r.fHPR[j] = static_cast<float>(x);
    }
    return status;
}

// LENGTH: element by element; an element out of range is not used and ends the record.
int32_t length(const record_call& c, Rx_MD& r, int32_t unit) {
    int32_t status = 0;
    bool first_stored = false;
    const bool old = pantero();  // one priority for both lengths, clamped like the others
    if (old) {
        if (!gate(r.lLength[0], c.iPriority)) return 0;
        r.lLength[0] = c.iPriority;
    }
    for (int32_t i = 1; i <= std::min(c.NField, 2); ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        // Outside Pantero the two lengths rank separately, so one record may set one and be
        // refused for the other.
        if (!old && !gate(r.lLength[e], c.iPriority)) continue;
        const std::string lab = label("Rx.Length[", i);
        double x = 0.0;
        status = convert(c, conv::r4meters, c.field(i), lab, 1.0, unit, x);
        if (status == -1) continue;
        const float v = static_cast<float>(x);
        if (old) {
            check({.lo = 0.01, .hi = k9E9, .t2 = " or > "}, warner(c), lab, lab, x, true,
                  r.NErrLength);
            // fLength0 follows the length stored last: "50, 25" leaves 25 in it.
            r.fLength[e] = r.fLength0 = static_cast<float>(x);
            if (i == 1) first_stored = true;
            continue;
        }
        // Tested in float, the type that is stored; a NaN fails both comparisons and takes the
        // warning path.
        if (v >= 0.01f && v <= 9.9E9f) {
            r.fLength[e] = r.fLength0 = v;
            r.lLength[e] = c.iPriority;
            if (i == 1) first_stored = true;
            continue;
        }
        report(c.say(), {head(kReader, false, 0),
                lab + " = " + write(v, form::sci) + " < " + write(0.01f, form::sci) + " or > " +
                    write(9.9E9f, form::sci),
                "Values will not be used."},
               r.NErrLength);
        // Ends the record, so a bad first length also keeps the second from being read, while a
        // first length already stored stays.
        return status;
    }
    // A single length serves both directions: "50" gives 50 and 50. first_stored keeps an older
    // first length from being copied when this record supplied none.
    if (c.NField == 1 && first_stored && (old || gate(r.lLength[1], c.iPriority))) {
        r.fLength[1] = r.fLength[0];
        if (!old) r.lLength[1] = c.iPriority;
    }
    return status;
}

// LENGTHX, LENGTHY and ASPACE also set the length used last.
int32_t length_one(const record_call& c, Rx_MD& r, int32_t unit, int32_t which) {
    // which selects the keyword: 0 is ASPACE, 1 is LENGTHX, 2 is LENGTHY.
    const auto e = static_cast<std::size_t>(which == 2 ? 1 : 0);
    const bool aspace = which == 0;
    // Pantero ranks both lengths under the first priority, as length() does.
    int32_t& l = aspace ? r.lASpace : (pantero() ? r.lLength[0] : r.lLength[e]);
    // A refusal has to end here: further down, the value kept from another source would be copied
    // into fLength0 as if it had just been read.
    if (!gate(l, c.iPriority)) return 0;
    range_rule rule = kSpace;
    if (which == 2) rule.f2 = form::f1;
    const number_key k{"", conv::r4meters, 1.0, true, rule};
    float& value = aspace ? r.fASpace : r.fLength[e];
    const int32_t st =
        apply_number(c, warner(c), k, target{&value, &l, aspace ? &r.NErrASpace : &r.NErrLength},
                     unit);
    // Nothing was given, so fLength0 and the two lengths must not take over the old value.
    if (st == -1) return st;
    r.fLength0 = value;
    if (aspace) {
        // The spacing is both lengths, each under its own priority.
        for (std::size_t j = 0; j < 2; ++j)
            if (gate(r.lLength[j], c.iPriority)) {
                r.fLength[j] = value;
                r.lLength[j] = c.iPriority;
            }
    }
    return st;
}

// One area value of field i for axis e: taken when it is in range; else
// not taken (the axis keeps what it had, under its old priority) and the
// warning says the area that stays in use. Returns the conversion status;
// `taken` says whether the value was stored.
int32_t area_value(const record_call& c, Rx_MD& r, std::size_t e, std::string_view f, const std::string& lab,
                   range_rule rule, bool& taken) {
    taken = false;
    double x = 0.0;
    const int32_t status = convert(c, conv::r4, f, lab, 1.0, 1, x);
    if (status == -1) return status;
    // Uses the same test as coil_area, so an area stored here is one that coil_area accepts.
    if (!rx_mdata::area_in_range(static_cast<float>(x))) {
        // Names the area that calculations go on with, which may be the fallback of coil_area
        // rather than this axis's own. The text is a named string so that it still exists when
        // check reads line3.
        const std::string stays = lab + " is not taken: the area stays " +
                                  write(coil_area(r, static_cast<int32_t>(e)), form::sci) + " m^2";
        rule.on_out = out::keep;
        rule.line3 = stays;
        check(rule, warner(c), lab, lab, x, true, r.NErrArea);
        return status;
    }
    r.lArea[e] = c.iPriority;
    r.fArea[e] = static_cast<float>(x);
    // The last area taken is the fallback for axes without a usable one of their own.
    r.fArea0 = r.fArea[e];
    taken = true;
    return status;
}

int32_t area(const record_call& c, Rx_MD& r) {
    int32_t status = 0;
    const range_rule rule{.lo = kAreaMin, .hi = kAreaMax, .t2 = " or > ", .unit = " m^2"};
    for (int32_t i = 1; i <= std::min(c.NField, 3); ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        // A refused axis is passed over; the later fields are still tried.
        if (!gate(r.lArea[e], c.iPriority)) continue;
        const std::string_view f = c.field(i);
        if (!f.empty() && f[0] == 'm') {  // a unit word ("m^2") in the place of a value
            // The axis keeps its area but takes this source's priority. In "100, m^2" the second
            // axis already has the 100 spread from the first, where its priority allowed it.
            r.lArea[e] = c.iPriority;
            continue;
        }
        bool taken = false;
        status = area_value(c, r, e, f, label("Rx.Area[", i), rule, taken);
        if (!taken) continue;
        // A stored area spreads to the axes after it, so a single "100" serves three axes. Axes
        // whose priority refuses this source keep their own.
        for (std::size_t j = e + 1; j < 3; ++j)
            if (gate(r.lArea[j], c.iPriority)) {
                r.fArea[j] = r.fArea[e];
                r.lArea[j] = c.iPriority;
            }
    }
    return status;
}

// Sets one axis without spreading to the others, and warns under the key as written instead of a
// numbered label.
int32_t area_one(const record_call& c, Rx_MD& r, std::size_t e) {
    if (!gate(r.lArea[e], c.iPriority)) return 0;
    // Every axis in the scientific form: a small coil's area shows its digits.
    const range_rule rule{.lo = kAreaMin, .hi = kAreaMax, .t2 = " or > "};
    bool taken = false;
    return area_value(c, r, e, c.field(1), c.K(), rule, taken);
}

int32_t sensor(const record_call& c, Rx_MD& r) {
    if (!gate(r.lSensor, c.iPriority)) return 0;
    r.lSensor = c.iPriority;
    r.sSensor = str_util::cut(c.field(1), 16);
    // Judged from the field itself, not from the 16 characters stored in sSensor.
    const int32_t kind = sensor_kind(c.field(1));
    if (kind != 0) {
        r.iSensor = kind;
        return 0;
    }
    int32_t sn = 0, st = 0;
    str_util::fld_to_i4(c.iRecord, c.sRecord, c.field(1), "Rx.Sensor", 0, sn, st, c.say());
    if (st != 0) return st;
    // A bare number is an antenna serial number: "1234" gives kind 0 above, then sensor type 4 and
    // serial number 1234. Text that cannot be read as a number returns earlier and leaves the type
    // unchanged.
    r.iSensor = 4;
    // The serial number keeps its own priority (ANTSN).
    if (gate(r.lAntSN, c.iPriority)) {
        r.iAntSN = sn;
        r.lAntSN = c.iPriority;
    }
    return 0;
}

int32_t antsn(const record_call& c, Rx_MD& r) {
    // Whole numbers from 0 up; a number out of range is stored as 0.
    const number_key k{"", conv::i4, 0.0, true,
                       {.lo = 0, .hi = mdd_data::I4MAX, .on_out = out::set, .set_to = 0,
                        .t2 = " or > ", .f2 = form::i0, .f3 = form::i0},
                       "Rx.AntSN"};
    return apply_number(c, warner(c), k, target{&r.iAntSN, &r.lAntSN, &r.NErrAntNum});
}

int32_t cmp(const record_call& c, Rx_MD& r) {
    if (!gate(r.lCmp, c.iPriority)) return 0;
    r.lCmp = c.iPriority;
    std::string s = str_util::cut(c.field(1), 8);
    // Components split by separators are joined again: "X, Y, Z" becomes "XYZ", limited to 8
    // characters.
    for (int32_t i = 2; i <= c.NField; ++i) s = str_util::cut(s + std::string(c.field(i)), 8);
    r.sCmp = s;
    return 0;
}

}  // namespace

// Highest point number that point() accepts, for XYZ and UTM alike.
int32_t MRxXYZ() { return pantero() ? tem_limits::MRxXYZPantero : tem_limits::MRxXYZ; }

// Kinds are found as words inside the upper-cased text, so the order of the tests decides when
// several fit. A result of 0 says that the text is a number, which sensor() then reads as a serial
// number.
int32_t sensor_kind(std::string_view sText) {
    const std::string up = str_util::str_upcase(sText.substr(0, std::min<std::size_t>(32, sText.size())));
    const auto has = [&up](std::string_view w) { return up.find(w) != std::string::npos; };
    // Has to come before the test for "B", which "DBDT" also contains.
    if (has("DBDT")) return 2;
    if (has("B")) return 3;
    if (has("DIPOLE")) return 1;
    if (has("ANT")) return 4;
    const std::string_view t = str_util::trim_right(up);
    // Digits and "-" alone make a serial number. Blank text is kept out of this test and ends as
    // kind 2, like an unknown word.
    if (!t.empty() && t.find_first_not_of("-0123456789") == std::string_view::npos) return 0;
    if (has("TXREF")) return 5;
    return 2;
}

void rx_md_initialize(Rx_MD& hRx, bool bResetError) {
    // As in the Orba group, Pantero clears the error counters whatever the caller asks.
    mdd_data::reset_record<Rx_MD, mdd_data::Rx_MD_counters>(hRx, bResetError || pantero());
}

void rx_md_read(int32_t iRecord, std::string_view sRecord, std::string_view sName,
                std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,
                int32_t iPriority, const log_file::report_to& say, Rx_MD& hRx, const Unit_MD& hUnit, int32_t& iErr) {
    const record_call c{iRecord, sRecord, sName, CKeyword, NField, sField, iPriority, &say};
    iErr = 0;
    // Settled once for the record, from the record itself and the unit group's length unit, and
    // passed to the keywords that convert to metres.
    const int32_t unit = record_length_unit(c, hUnit.iLength);
    const std::string kw(str_util::trim_right(CKeyword));
    const warn_ctx w = warner(c);
    const bool old = pantero();
    auto has = [&kw](std::string_view s) { return kw.find(s) != std::string::npos; };
    // The order of the chain matters: XYZ and UTM are matched anywhere in the keyword, so the PLT
    // forms, which contain them, are tested first. In Pantero PLTXYZ and PLTUTM skip their own
    // branch and go on to point(). RXLOC and RYLOC are accepted without storing anything, and a
    // keyword that matches nothing is counted in NErrUnknown.
    if (const single* s = find(kStations, c)) iErr = apply_number(c, w, s->key, s->bind(hRx));
    else if (c.is("PLTXYZ") && !old) iErr = plot(c, hRx, 3);
    else if (c.is("PLTUTM") && !old) iErr = plot(c, hRx, 0);
    else if (c.is("PLTSXYZ")) iErr = plot(c, hRx, 4);
    else if (c.is("PLTSZXYZ")) iErr = plot(c, hRx, 5);
    else if (c.is("PLTSLZXYZ")) iErr = plot(c, hRx, 6);
    else if (has("XYZ")) iErr = point(c, hRx, false);
    else if (has("UTM")) iErr = point(c, hRx, true);
    else if (c.is("CENTER")) iErr = center(c, hRx);
    else if (const single* e = find(kCentre, c)) iErr = apply_number(c, w, e->key, e->bind(hRx));
    else if (c.is("HPR")) iErr = hpr(c, hRx);
    else if (const single* o = find(kOrientation, c)) iErr = apply_number(c, w, o->key, o->bind(hRx));
    else if (c.is("ASPACE")) iErr = length_one(c, hRx, unit, 0);
    else if (c.is("SSPACE"))
        iErr = apply_number(c, w, kSSpace, target{&hRx.fSSpace, &hRx.lSSpace, &hRx.NErrSSpace});
    else if (c.is("LENGTH")) iErr = length(c, hRx, unit);
    else if (c.is("LENGTHX")) iErr = length_one(c, hRx, unit, 1);
    else if (c.is("LENGTHY")) iErr = length_one(c, hRx, unit, 2);
    else if (c.is("AREA")) iErr = area(c, hRx);
    else if (c.is("AREAX")) iErr = area_one(c, hRx, 0);
    else if (c.is("AREAY")) iErr = area_one(c, hRx, 1);
    else if (c.is("AREAZ")) iErr = area_one(c, hRx, 2);
    else if (c.is("CMP")) iErr = cmp(c, hRx);
    else if (c.is("SENSOR")) iErr = sensor(c, hRx);
    else if (c.is("ANTSN")) iErr = antsn(c, hRx);
    else if (const single* z = find(kSensor, c)) iErr = apply_number(c, w, z->key, z->bind(hRx), unit);
    else if (c.is("RXLOC") || c.is("RYLOC")) iErr = 0;
    else iErr = unknown(c, kReader, hRx.NErrUnknown);
}

// Looks for a usable area in three steps: the axis's own, the last one taken from a record, then
// 10000. With 100 in fArea0 and no valid area for axis 2 the result is 100. An axis number outside
// 0 to 2 has no area of its own.
float coil_area(const Rx_MD& hRx, int32_t k) {
    const float own = k >= 0 && k < 3 ? hRx.fArea[static_cast<std::size_t>(k)] : missing_value::FMISSING;
    if (area_in_range(own)) return own;
    if (area_in_range(hRx.fArea0)) return hRx.fArea0;
    return 10000.0f;
}

}  // namespace rx_mdata
