/*
 * Fills the GPS record from one keyword record at a time. Plain numbers are looked up in a table
 * that joins keyword, conversion and range with the fields to fill; coordinates, time offset, zone
 * and texts have branches of their own. A value is stored with the priority of its record, which
 * gate compares on later records, and rejected values are counted per field. The returned status
 * is that of the conversion, so an out-of-range value shows in the counter and the warning.
 */
#include "metadata/gps_mdata.h"

#include <algorithm>

#include "common/str_util.h"
#include "metadata/enm_data.h"

namespace gps_mdata {

using namespace md_keyword;

namespace {

using out = range_rule::out;
constexpr double kI4Max = mdd_data::I4MAX;

// The rejected value of every numeric GPS keyword is reset to 0; line 2
// carries the limits as fixed words.
range_rule fixed_words(double lo, double hi, std::string_view words, form f2, form f3) {
    // Both limits already stand in the words, so printing them is switched off; lo and hi still do
    // the testing and must be changed together with the text.
    return {.lo = lo, .hi = hi, .on_out = out::set, .set_to = 0.0, .t1 = words,
            .print_lo = false, .t2 = "", .print_hi = false, .f2 = f2, .f3 = f3};
}
range_rule to_i4max(double lo) {
    // Only the upper limit is printed, after the words. The "< 0" is fixed text, so the rule fits
    // only callers that pass lo = 0, as WEEK and LEAPSECOND do.
    return {.lo = lo, .hi = kI4Max, .on_out = out::set, .set_to = 0.0, .t1 = " < 0 or > ",
            .print_lo = false, .t2 = "", .f2 = form::i0, .f3 = form::i0};
}

struct number {
    number_key key;
    // Gives the addresses of value, priority and error counter inside the record passed in. The
    // lambdas capture nothing, so one constant table serves every Gps_MD.
    target (*bind)(Gps_MD&);
};

// The conversion must suit the bound field: r8 goes with the d fields, i4 with the i and N ones,
// r4 with the f ones. LAT 95, for example, lies outside -90 to 90 and is stored as 0 with a
// warning.
const number kNumbers[] = {
    {{"LAT", conv::r8, 0.0, true,
      fixed_words(-90, 90, " < -90 or > 90 deg", form::f12_4, form::f5_2)},
     [](Gps_MD& g) { return target{&g.dLat, &g.lLat, &g.NErrLat}; }},
    {{"LON", conv::r8, 0.0, true,
      fixed_words(-180, 180, " < -180 or > 180 deg", form::f12_4, form::f5_2)},
     [](Gps_MD& g) { return target{&g.dLon, &g.lLon, &g.NErrLon}; }},
    {{"ALT", conv::r8, 0.0, true,
      fixed_words(-1.0E6, 1.0E6, " < -1.0E6 or > 1.0E6 m", form::g14_5, form::f8_1)},
     [](Gps_MD& g) { return target{&g.dAlt, &g.lAlt, &g.NErrAlt}; }},
    {{"WEEK", conv::i4, 0.0, true, to_i4max(0)},
     [](Gps_MD& g) { return target{&g.iWeek, &g.lWeek, &g.NErrWeek}; }},
    {{"SEC", conv::r8, 0.0, true,
      fixed_words(0, 1.0E32, " < 0.0D0 or > 1.0E32 sec", form::g14_5, form::f8_1)},
     [](Gps_MD& g) { return target{&g.dSec, &g.lSec, &g.NErrSec}; }},
    {{"LEAPSECOND", conv::i4, 0.0, true, to_i4max(0)},
     [](Gps_MD& g) { return target{&g.iLeapSec, &g.lLeapSec, &g.NErrLeapSec}; }},
    {{"NUMSAT", conv::i4, 0.0, true, fixed_words(0, 64, " < 0 or > 64", form::i0, form::i0)},
     [](Gps_MD& g) { return target{&g.NSat, &g.lNSat, &g.NErrNSat}; }},
    {{"PDOP", conv::r4, 0.0, true,
      fixed_words(0, 1000, " < 0 or > 1000", form::g14_5, form::f8_1)},
     [](Gps_MD& g) { return target{&g.fPDOP, &g.lPDOP, &g.NErrPDOP}; }},
    {{"STATUS", conv::i4, 0.0, true,
      {.lo = -2147483646.0, .hi = kI4Max, .on_out = out::set, .set_to = 0.0, .t2 = " or > ",
       .f2 = form::i0, .f3 = form::i0}},
     [](Gps_MD& g) { return target{&g.iStatus, &g.lStatus, &g.NErrStatus}; }},
    {{"TCDAC", conv::r4, 0.0, true,
      fixed_words(0, 1.0E32, " < 0.0 or > 1.0E32 TCDAC", form::g14_5, form::f8_1)},
     [](Gps_MD& g) { return target{&g.fTCDAC, &g.lTCDAC, &g.NErrTCDAC}; }},
};

warn_ctx warner(const record_call& c) { return {head("Gps_MD_Read", true, c.iRecord), c.to}; }

// Returns 0 if the gate refuses the record and -1 if no part holds a value; in both cases the
// record is untouched. Otherwise the status is that of the last part, so trouble in an earlier one
// shows only in messages and counter.
int32_t utmxyz(const record_call& c, Gps_MD& g) {
    if (!gate(g.lUTMXYZ, c.iPriority)) return 0;
    const std::vector<std::string> parts = coordinate_parts(c);
    if (std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return no_value(p); }))
        return -1;
    g.lUTMXYZ = c.iPriority;
    // Cleared first, so that a record giving only some components leaves 0 in the others and does
    // not mix them with an older position.
    g.dUTMXYZ = {0.0, 0.0, 0.0};
    // This warning alone spells the group in capitals.
    const warn_ctx w{head("GPS_MD_Read", true, c.iRecord), c.to};
    const range_rule r{.lo = -9.9E9, .hi = 9.9E9, .on_out = out::set, .set_to = 0.0,
                       .t2 = " or > ", .f3 = form::f8_1};
    int32_t status = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string lab = label("GPS.UTMXYZ[", static_cast<int32_t>(i + 1));
        double x = 0.0;
        status = convert(c, conv::r8, parts[i], lab, 0.0, 1, x);
        if (status == -1) continue;
        // Must come before the store: a value out of range is reset here, and the reset value is
        // the one to keep.
        check(r, w, lab, lab, x, false, g.NErrUTMXYZ);
        g.dUTMXYZ[i] = x;
    }
    return status;
}

// Joins the parts to one clock text and stores the offset in hours. Parts "-3" and "30" become
// "-3:30:00"; missing minutes or seconds are filled with 00.
int32_t time_offset(const record_call& c, Gps_MD& g) {
    if (!gate(g.lTimeOffset, c.iPriority)) return 0;
    const std::vector<std::string> parts = coordinate_parts(c);
    // The first part alone decides, since minutes without hours give no offset.
    if (parts.empty() || no_value(parts[0], false)) return -1;
    auto t = [](const std::string& s) { return std::string(str_util::trim_right(s)); };
    std::string sTime;
    if (parts.size() >= 3) sTime = str_util::cut(t(parts[0]) + ":" + t(parts[1]) + ":" + parts[2], 32);
    else if (parts.size() == 2) sTime = t(parts[0]) + ":" + t(parts[1]) + ":00";
    else sTime = t(parts[0]) + ":00:00";
    // A single part is hours as written ("-10", "5.5"); more parts a clock text.
    const std::string& text = parts.size() == 1 ? parts[0] : sTime;
    // For a single part "5.5" the conversion gets "5.5" itself; the padded "5.5:00:00" serves only
    // the warning.
    double h = 0.0;
    int32_t st = 0;
    str_util::fld_to_r8time(c.iRecord, c.sRecord, text, "Gps.LocalTimeOffset", 0.0, h, st, c.say());
    if (st == -1) return -1;
    // Claimed only after the conversion, so an unusable text leaves the earlier offset and its
    // priority standing.
    g.lTimeOffset = c.iPriority;
    g.dTimeOffset = h;
    // Both ends are allowed. "12:30" gives 12.5, which is replaced by 0.0 and reported with the
    // joined text.
    if (h < -12.0 || h > 12.0) {
        g.dTimeOffset = 0.0;
        report(c.say(), {head("Gps_MD_Read", true, c.iRecord),
                c.K() + " = " + std::string(str_util::trim_right(sTime)) + " < -12 or > 12 hour",
                c.K() + " will be set = " + write(0.0, form::f8_1) + " hours"},
               g.NErrTimeOffset);
    }
    return st;
}

}  // namespace

void gps_md_initialize(Gps_MD& hGps, bool bResetError) {
    // Under Pantero the flag passed on is true whatever the caller asked for.
    mdd_data::reset_record<Gps_MD, mdd_data::Gps_MD_counters>(hGps, bResetError || pantero());
}

void gps_md_read(MD_READER_ARGS, Gps_MD& g, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    iErr = 0;
    const bool old = pantero();
    for (const auto& k : kNumbers)
        if (c.is(k.key.keyword)) {
            iErr = apply_number(c, warner(c), k.key, k.bind(g));
            return;
        }
    if (c.is("UTMZONE")) {
        // Built at each call because the limits depend on the program. The magnitude is tested, so
        // -33 passes as 33 and keeps its sign, while 0 is rejected.
        range_rule r{.lo = 1, .hi = 60, .magnitude = true, .on_out = out::set, .set_to = 0,
                     .eq = " = abs|", .t1 = "| < 1 or > 60", .print_lo = false, .t2 = "",
                     .print_hi = false, .f2 = form::i0, .f3 = form::i0};
        if (old)  // zones -60..60, 0 included
            r = {.lo = -60, .hi = 60, .on_out = out::set, .set_to = 0, .t1 = " < -60 or > 60",
                 .print_lo = false, .t2 = "", .print_hi = false, .f2 = form::i0, .f3 = form::i0};
        iErr = apply_number(c, warner(c), {"", conv::i4, 0.0, true, r},
                            target{&g.iUTMZone, &g.lUTMZone, &g.NErrUTMZone});
    } else if (c.is("UTMXYZ")) {
        iErr = utmxyz(c, g);
    } else if (c.is("LOCALTIMEOFFSET")) {
        iErr = time_offset(c, g);
    } else if (c.is("DATUM")) {
        iErr = apply_text(c, g.sDatum, g.lDatum, old ? 16 : 32);
        // The index follows the text only if lDatum now carries this record's priority; a refused
        // record must not change iDatum while sDatum stays.
        if (old && g.lDatum == iPriority) {
            int32_t st = 0;
            // Looks up the field as written, not the stored text: "WGS84" gives 4. Its status
            // replaces that of apply_text.
            str_util::str_to_ienumeration(c.field(1), "Gps.Datum", enm_data::CGpsDatum, g.iDatum,
                                          st);
            if (st != 0) ++g.NErrDatum;
            iErr = st;
        }
    } else if (c.is("PROJ") && !old) {
        // Pantero has no projection: there the condition fails and PROJ ends in the last branch as
        // an unknown keyword.
        iErr = apply_text(c, g.sProj, g.lProj, 32);
    } else if (c.is("SN")) {
        iErr = apply_text(c, g.sSN, g.lSN, 16);
    } else if (c.is("FW")) {
        iErr = apply_text(c, g.sFWVer, g.lFWVer, 16);
    } else if (c.is("SW")) {
        iErr = apply_text(c, g.sSWVer, g.lSWVer, 16);
    } else {
        iErr = unknown(c, "Gps_MD_Read", g.NErrUnknown);
    }
}

}  // namespace gps_mdata
