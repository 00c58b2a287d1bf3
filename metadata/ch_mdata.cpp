/*
 * Fills the per-channel part of a metadata record from keyword records and works out each
 * channel's scale factor. ch_md_read sends a keyword to a handler of its own or, for plain
 * numbers, through the kKeys table to frame. Handlers ask gate whether the record's priority may
 * replace what is stored, note the new priority, convert the fields and often carry the last
 * channel's value on to the channels after it. Gain and status codes are decoded by two parsers
 * that can also be called alone. ch_set_fchnscale comes after reading, since it combines the gains
 * and factors stored by then.
 */
#include "metadata/ch_mdata.h"

#include <algorithm>
#include <cmath>

#include "common/limits.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "metadata/enm_data.h"
#include "metadata/rx_mdata.h"

namespace ch_mdata {

using namespace md_keyword;

namespace {

using out = range_rule::out;
template <class T>
using per_chn = mdd_data::per_chn<T>;
constexpr int32_t kChn = tem_limits::MXChn;
constexpr std::string_view kReader = "Ch_MD_Read";

warn_ctx warner(const record_call& c) { return {head(kReader, false, 0), c.to}; }

// A per-channel number keyword of the frame: priority, NUMON, channel loop,
// conversion, range, copy of the last channel to the rest.
struct chan_key {
    std::string_view keyword;
    conv how;
    double dflt;
    range_rule range;
    std::string_view prefix;
    // Set where giving values for n channels also means that at least n channels exist.
    bool raises_numon;
    // Set where the last channel given also stands for the channels after it.
    bool copy;
    // When false, the value is stored without a range check and range is left unused.
    bool checked = true;
};
using values = std::variant<per_chn<float>*, per_chn<double>*, per_chn<int32_t>*>;
struct chan_target {
    // The variant carries the element type of the target array, so one loop in frame serves float,
    // double and integer channels.
    values v;
    int32_t* priority;
    int32_t* counter;
};

const range_rule kWide{.lo = -9.9E9, .hi = 9.9E9, .t2 = " or > "};
const range_rule kLab{.lo = 0.0, .hi = 9.9E9, .clamp_lo = 0.01, .f2 = form::f1};

struct entry {
    chan_key key;
    // A function rather than a pointer, because the table is constant while the record to fill is
    // known only at the call.
    chan_target (*bind)(Ch_MD&);
    // Rows with this set are passed over when pantero() is true; the keyword then counts as
    // unknown unless ch_md_read handled it earlier, as it does for LABID.
    bool not_pantero = false;
};

// Within a key the two flags after the prefix are raises_numon and copy. COIL and ANTSN are two
// keywords for one target: they share the array, the priority and the error counter, so either can
// replace the other under the same gate. VKRBOX has a third flag, false, which turns its range
// check off. A new plain number keyword needs just a row here, provided ch_md_read doesn't catch
// its name before the table is searched.
const entry kKeys[] = {
    {{"STN", conv::r8, 0.0, kWide, "Ch.Stn[", true, true},
     [](Ch_MD& h) { return chan_target{&h.DSTN, &h.lStn, &h.NErrStn}; }},
    {{"NUMBER", conv::r8, 0.0, kWide, "Ch.Number[", true, true},
     [](Ch_MD& h) { return chan_target{&h.DNUMBER, &h.lNumber, &h.NErrNumber}; }},
    {{"AREA", conv::r4, 0.0, {.lo = 1.0E-6, .hi = 9.9E9, .t2 = " or > "}, "Ch.Area[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FAREA, &h.lArea, &h.NErrArea}; }},
    {{"LABID", conv::i4, 0.0,
      {.lo = -2147483646.0, .hi = mdd_data::I4MAX, .on_out = out::set, .set_to = 0,
       .f2 = form::i0, .f3 = form::i0},
      "Ch.LabID[", false, true},
     [](Ch_MD& h) { return chan_target{&h.ILABID, &h.lLabID, &h.NErrLabID}; }, true},
    {{"LABLENGTH", conv::r4, 1.0, kLab, "Ch.LabLength[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FLABLENGTH, &h.lLabLength, &h.NErrLabLength}; }},
    {{"LABAREA", conv::r4, 1.0, kLab, "Ch.LabArea[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FLABAREA, &h.lLabArea, &h.NErrLabArea}; }},
    {{"AZIMUTH", conv::r4, 0.0, {.lo = -360, .hi = 360, .t2 = " or > "}, "Ch.Azimuth[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FAZM, &h.lAzimuth, &h.NErrAzimuth}; }},
    {{"INCL", conv::r4, 0.0, {.lo = -90, .hi = 90, .t2 = " or > "}, "Ch.Incl[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FINC, &h.lIncl, &h.NErrIncl}; }},
    {{"COIL", conv::i4, 0.0,
      {.lo = 0, .hi = mdd_data::I4MAX, .on_out = out::set, .set_to = 0, .t2 = " or > ",
       .f2 = form::i0, .f3 = form::i0},
      "Ch.AntSN[", true, true},
     [](Ch_MD& h) { return chan_target{&h.IANTSN, &h.lAntSN, &h.NErrAntSN}; }},
    {{"ANTSN", conv::i4, 0.0,
      {.lo = 0, .hi = mdd_data::I4MAX, .on_out = out::set, .set_to = 0, .t2 = " or > ",
       .f2 = form::i0, .f3 = form::i0},
      "Ch.AntSN[", true, true},
     [](Ch_MD& h) { return chan_target{&h.IANTSN, &h.lAntSN, &h.NErrAntSN}; }},
    {{"LAT", conv::r8, 0.0, {.lo = -90, .hi = 90, .t2 = " or > "}, "Ch.Lat[", false, true},
     [](Ch_MD& h) { return chan_target{&h.DLAT, &h.lLat, &h.NErrLat}; }},
    {{"LON", conv::r8, 0.0, {.lo = -180, .hi = 180, .t2 = " or > "}, "Ch.Lon[", false, true},
     [](Ch_MD& h) { return chan_target{&h.DLON, &h.lLon, &h.NErrLon}; }},
    {{"LENGTH", conv::r4, 0.0,
      {.lo = 0.0, .hi = 9.9E9, .clamp_lo = 0.01, .lo_shown = 0.01, .t2 = " or > "},
      "Ch.Length[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FLENGTH, &h.lLength, &h.NErrLength}; }},
    {{"FACTOR", conv::r4, 1.0, {.lo = 1.0E-32, .hi = 9.9E9, .t2 = " or > "}, "Ch.Factor[", false,
      true},
     [](Ch_MD& h) { return chan_target{&h.FFACTOR, &h.lFactor, &h.NErrFactor}; }},
    {{"VMIN", conv::r4, 0.0, {.lo = -1.0E4, .hi = 1.0E4, .t2 = " or > "}, "Ch.Vmin[", false, true},
     [](Ch_MD& h) { return chan_target{&h.FVMIN, &h.lVmin, &h.NErrVmin}; }},
    {{"VMAX", conv::r4, 0.0, {.lo = -1.0E4, .hi = 1.0E4, .t2 = " or > "}, "Ch.Vmax[", false, true},
     [](Ch_MD& h) { return chan_target{&h.FVMAX, &h.lVmax, &h.NErrVmax}; }},
    {{"ANTSCALE", conv::r4, 1.0,
      {.lo = -9.9E9, .hi = 9.9E9, .on_out = out::set, .set_to = 1.0, .t2 = " or > ",
       .tail3 = " uT/V"},
      "Ch.AntScale[", true, true},
     [](Ch_MD& h) { return chan_target{&h.FANTSCALE, &h.lAntScale, &h.NErrAntScale}; }},
    {{"PREAMP", conv::r4, 1.0, {.lo = 0.01, .hi = 9.9E9, .t2 = " or > "}, "Ch.PreAmp[", false,
      true},
     [](Ch_MD& h) { return chan_target{&h.FPREAMP, &h.lPreAmp, &h.NErrPreAmp}; }},
    {{"GAINFACTOR", conv::r4, 1.0, {.lo = 0.01, .hi = 9.9E9, .t2 = " or > "}, "Ch.GainFactor[",
      false, true},
     [](Ch_MD& h) { return chan_target{&h.FGAIN, &h.lGainFactor, &h.NErrGainFactor}; }},
    {{"EXTGAIN", conv::r4, 1.0,
      {.lo = 0.01, .hi = 1.0E4, .on_out = out::keep, .t1 = " <= 0.01 or > ", .print_lo = false,
       .t2 = "", .nlines = 2},
      "Ch.ExtGain[", false, true},
     [](Ch_MD& h) { return chan_target{&h.FEXTGAIN, &h.lExtGain, &h.NErrExtGain}; }},
    {{"SP", conv::r4, 1.0, {.lo = -2.0E4, .hi = 2.0E4, .t2 = " or > "}, "Ch.SP[", false, false},
     [](Ch_MD& h) { return chan_target{&h.FSP, &h.lSP, &h.NErrSP}; }},
    {{"CRES", conv::r4, 1.0,
      {.lo = 0.0, .hi = 1.0E9, .clamp_lo = 1.0E-6, .t2 = " or > ", .unit = " ohm"}, "Ch.CRES[",
      false, false},
     [](Ch_MD& h) { return chan_target{&h.FCRES, &h.lCRes, &h.NErrCRes}; }},
    {{"CCAP", conv::r4, 1.0E-12,
      {.lo = 0.0, .hi = 1.0, .clamp_lo = 1.0E-16, .t2 = " or > ", .unit = " farads"},
      "Ch.CCAP[", false, false},
     [](Ch_MD& h) { return chan_target{&h.FCCAP, &h.lCCap, &h.NErrCCap}; }, true},
    {{"VKRSLOT", conv::i4, 0.0, {.lo = 1, .hi = 16, .t2 = " or > ", .f2 = form::i0, .f3 = form::i0},
      "Ch.VkrSlot[", false, false},
     [](Ch_MD& h) { return chan_target{&h.IVKRSLOT, &h.lVkrSlot, &h.NErrVkrSlot}; }},
    {{"VKRBOX", conv::i4, 0.0, {}, "Ch.VkrBox[", false, false, false},
     [](Ch_MD& h) { return chan_target{&h.IVKRBOX, &h.lVkrBox, &h.NErrVkrBox}; }},
};

// Fields beyond the channel arrays are ignored, which keeps the loops that use this count inside
// them.
int32_t nchan(const record_call& c) { return std::min(c.NField, kChn); }

// The count can only grow here and lNumOn isn't consulted, unlike in cmp, which may also lower it.
void raise_numon(Ch_MD& h, const record_call& c) { h.NUMON = std::max(h.NUMON, nchan(c)); }

template <class T>
void fill_from(per_chn<T>& a, int32_t n) {
    // With n = 3 the value in a[2] goes to a[3] and onward. For n = 0 there is nothing to copy and
    // for n = kChn nowhere to copy it, so both leave the array alone.
    if (n >= 1 && n < kChn) std::fill(a.begin() + n, a.end(), a[static_cast<std::size_t>(n - 1)]);
}

// Returns 0 when the priority is refused, -1 when the fields are all empty, otherwise the status
// of the last field converted. The search for a value comes before the priority is stored, so an
// empty record can't block a later one of lower priority.
int32_t frame(const record_call& c, Ch_MD& h, const chan_key& k, const chan_target& t,
              float length_factor) {
    if (!gate(*t.priority, c.iPriority)) return 0;
    const int32_t n = nchan(c);
    bool any = false;
    for (int32_t i = 1; i <= n; ++i) any = any || !no_value(c.field(i), k.how != conv::i4);
    if (!any) return -1;  // nothing given: the channels stay as they were
    *t.priority = c.iPriority;
    if (k.raises_numon) raise_numon(h, c);
    const bool is_float = std::holds_alternative<per_chn<float>*>(t.v);
    int32_t status = 0;
    bool last_stored = false;
    for (int32_t i = 1; i <= n; ++i) {
        const std::string name = label(k.prefix, i);
        double x = 0.0;
        status = convert(c, k.how, c.field(i), name, k.dflt, 1, x);
        // Status -1 leaves the channel's old value in place. Remembering it for the last field
        // keeps the copy below from spreading that old value over the channels behind it.
        last_stored = status != -1;
        if (status == -1) continue;
        // This runs before the range check, so a preamplifier of 0 or less becomes 1 without a
        // warning, while 0.005 still goes on to be checked against 0.01.
        if (k.keyword == "PREAMP" && static_cast<float>(x) < 1.0E-9f) x = 1.0;
        if (k.keyword == "VKRSLOT" && x < 0) x = 0;
        if (k.keyword == "VKRBOX" && x < 0) x = 0;
        if (k.checked) {
            // A copy, since the table row is constant and the text may be changed for this call.
            range_rule r = k.range;
            if (k.keyword == "ANTSCALE" && pantero()) r.tail3 = "";
            check(r, warner(c), name, name, x, is_float, *t.counter);
        }
        // The limits apply to the number as written in the record; the conversion of units follows
        // the check. In ch_md_read only LENGTH passes a factor other than 1.
        if (length_factor != 1.0f) x = static_cast<float>(x) * length_factor;
        std::visit([&](auto* a) { (*a)[static_cast<std::size_t>(i - 1)] = static_cast<std::remove_reference_t<decltype((*a)[0])>>(x); },
                   t.v);
    }
    if (k.copy && last_stored && c.NField < kChn) std::visit([n](auto* a) { fill_from(*a, n); }, t.v);
    return status;
}

// Texts per channel, cut to `width`.
int32_t texts(const record_call& c, per_chn<std::string>& a, int32_t& l, std::size_t width,
              bool copy, int32_t nmax = kChn) {
    // There is no test for empty fields here: once the gate passes, a blank record takes the
    // priority and overwrites the texts.
    if (!gate(l, c.iPriority)) return 0;
    l = c.iPriority;
    const int32_t n = std::min(c.NField, nmax);
    for (int32_t i = 1; i <= n; ++i)
        a[static_cast<std::size_t>(i - 1)] = str_util::cut(c.field(i), width);
    if (copy) fill_from(a, n);
    return 0;
}

void enum_warning(const record_call& c, const std::string& name, std::string_view field, int32_t& NErr) {
    report(c.say(), {head(kReader, false, 0), "Did not recognize value for " + name + " = " +
                                         std::string(str_util::trim_right(field))},
           NErr);
}

int32_t numon(const record_call& c, Ch_MD& h) {
    // The keyword is left empty because ch_md_read has already matched NUMON.
    const number_key k{"", conv::i4, 0.0, true,
                       {.lo = 1, .hi = 16, .t2 = " or > ", .f2 = form::i0, .f3 = form::i0}};
    return apply_number(c, warner(c), k, target{&h.NUMON, &h.lNumOn, &h.NErrNumOn});
}

// NUMON and the components are gated separately, so a record can set the channel count even where
// its components are refused, and the other way round.
int32_t cmp(const record_call& c, Ch_MD& h) {
    // The count follows the components given, under its own priority.
    if (gate(h.lNumOn, c.iPriority)) {
        h.lNumOn = c.iPriority;
        h.NUMON = nchan(c);
    }
    if (!gate(h.lCmp, c.iPriority)) return 0;
    h.lCmp = c.iPriority;
    int32_t status = 0;
    const int32_t n = nchan(c);
    for (int32_t i = 1; i <= n; ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        // The text as given is stored first, so an unrecognised component remains readable in SCMP
        // beside its warning.
        h.SCMP[e] = str_util::cut(c.field(i), 4);
        const std::string name = label("Ch.Cmp[", i);
        str_util::str_to_ienumeration(c.field(i), name, enm_data::CChnCmp, h.ICMP[e], status);
        // ICMP counts from 1, hence the - 1. The standard spelling then replaces the text that was
        // read.
        if (status == 0) h.SCMP[e] = std::string(enm_data::SCHNCMP[static_cast<std::size_t>(h.ICMP[e] - 1)]);
        else enum_warning(c, name, c.field(i), h.NErrCmp);
    }
    fill_from(h.ICMP, n);
    return status;
}

int32_t numbertype(const record_call& c, Ch_MD& h) {
    if (!gate(h.lNumberType, c.iPriority)) return 0;
    h.lNumberType = c.iPriority;
    int32_t status = 0;
    // INUMBERTYPE is filled for two fields at most; further ones are ignored.
    for (int32_t i = 1; i <= std::min(c.NField, 2); ++i) {
        const std::string name = label("Ch.NumberType[", i);
        str_util::str_to_ienumeration(c.field(i), name, enm_data::CChNumberType,
                                      h.INUMBERTYPE[static_cast<std::size_t>(i - 1)], status);
        if (status != 0) enum_warning(c, name, c.field(i), h.NErrNumberType);
    }
    return status;
}

// Each field is either a type of sensor or a serial number. Kind 0 means that no type was found,
// and the field is then read as a number.
int32_t sensor(const record_call& c, Ch_MD& h) {
    if (!gate(h.lSensor, c.iPriority)) return 0;
    h.lSensor = c.iPriority;
    raise_numon(h, c);
    const int32_t n = nchan(c);
    int32_t status = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        const std::string_view f = c.field(i);
        h.SSENSOR[e] = str_util::cut(f, 16);
        int32_t kind = 0;
        if (pantero()) {  // the older edition: DBDT, B, E, a serial number
            const std::string up = str_util::str_upcase(f.substr(0, std::min<std::size_t>(32, f.size())));
            const std::string_view t = str_util::trim_right(up);
            // The order matters: DBDT itself contains a B, so it must be looked for first. A field
            // of digits and minus signs such as "1234" gives 0, a serial number; what fits
            // nothing, blank included, gives 2.
            kind = up.find("DBDT") != std::string::npos ? 2
                   : up.find('B') != std::string::npos ? 3
                   : up.find('E') != std::string::npos ? 1
                   : (!t.empty() && t.find_first_not_of("-0123456789") == std::string_view::npos) ? 0
                                                                                                 : 2;
        } else {
            kind = rx_mdata::sensor_kind(f);
        }
        if (kind != 0) {
            h.ISENSOR[e] = kind;
            continue;
        }
        int32_t sn = 0;
        str_util::fld_to_i4(c.iRecord, c.sRecord, f, label("Ch.Sensor[", i), 0, sn, status, c.say());
        // If the number can't be read, ISENSOR keeps its earlier value for this channel.
        if (status != 0) continue;
        // Type 4 marks a sensor known by its serial number.
        h.ISENSOR[e] = 4;
        // The serial number keeps its own priority (ANTSN).
        if (gate(h.lAntSN, c.iPriority)) {
            h.IANTSN[e] = sn;
            h.lAntSN = c.iPriority;
        }
    }
    fill_from(h.SSENSOR, n);
    fill_from(h.ISENSOR, n);
    return status;
}

// Reads up to three coordinates of transmitter point p, 0 for TX1 and 1 for TX2. Each point has
// its own priority, while both share one error counter.
int32_t tx_point(const record_call& c, Ch_MD& h, std::size_t p) {
    if (!gate(h.lTxXYZ[p], c.iPriority)) return 0;
    const int32_t n = std::min(c.NField, 3);
    bool any = false;
    for (int32_t k = 1; k <= n; ++k) any = any || !no_value(c.field(k));
    if (!any) return -1;
    h.lTxXYZ[p] = c.iPriority;
    int32_t status = 0;
    const std::string prefix = p == 0 ? "Ch.Tx1[" : "Ch.Tx2[";
    for (int32_t k = 1; k <= n; ++k) {
        const std::string name = label(prefix, k);
        double x = 0.0;
        status = convert(c, conv::r8, c.field(k), name, 0.0, 1, x);
        // An empty coordinate keeps its old value, so a record can change one of the three alone.
        if (status == -1) continue;
        check(kWide, warner(c), name, name, x, false, h.NErrTxXYZ);
        h.DTXXYZ[p][static_cast<std::size_t>(k - 1)] = x;
    }
    return status;
}

// Works like tx_point, but the fields run on through the channels, three to each. NUMON isn't
// raised and nothing is carried to later channels.
int32_t rx_point(const record_call& c, Ch_MD& h, std::size_t p) {
    if (!gate(h.lRxXYZ[p], c.iPriority)) return 0;
    // Three coordinates per channel: at most 48 fields.
    const int32_t n = std::min(c.NField, 3 * kChn);
    bool any = false;
    for (int32_t k = 1; k <= n; ++k) any = any || !no_value(c.field(k));
    if (!any) return -1;
    h.lRxXYZ[p] = c.iPriority;
    int32_t status = 0;
    const std::string prefix = p == 0 ? "Ch.Rx1[" : "Ch.Rx2[";
    for (int32_t i = 1; i <= n; ++i) {
        // Splits the running field number: field 5 gives k = 2 and ch = 2, the second coordinate
        // of the second channel.
        const int32_t k = (i - 1) % 3 + 1, ch = (i - 1) / 3 + 1;
        const std::string name = label(prefix, k, ch);
        double x = 0.0;
        status = convert(c, conv::r8, c.field(i), name, 0.0, 1, x);
        if (status == -1) continue;
        check(kWide, warner(c), name, name, x, false, h.NErrRxXYZ);
        h.DRXXYZ[p][static_cast<std::size_t>(ch - 1)][static_cast<std::size_t>(k - 1)] = x;
    }
    return status;
}

int32_t gain(const record_call& c, Ch_MD& h) {
    if (!gate(h.lGain, c.iPriority)) return 0;
    h.lGain = c.iPriority;
    const int32_t n = nchan(c);
    int32_t status = 0;
    bool last_converted = false;
    for (int32_t i = 1; i <= n; ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        const std::string name = label("Ch.Gain[", i);
        // The code text follows the priority of GAIN alone, so it is stored even where the factor
        // derived from it is refused below.
        h.SGAIN[e] = str_util::cut(c.field(i), 4);
        last_converted = false;
        // A code replaces the factor only from a source as trusted as the factor's.
        if (!gate(h.lGainFactor, c.iPriority)) continue;
        h.lGainFactor = c.iPriority;
        str_to_fchngain(h.SGAIN[e], h.FGAIN[e], h.IGN[e], h.IATTN[e], status);
        last_converted = true;
        // Small factors do arise from valid codes: "AAA" gives 0.125 cubed, about 0.002, which is
        // under the limit of 0.01.
        if (h.FGAIN[e] < 0.01f) {
            double x = h.FGAIN[e];
            check({.lo = 0.01, .hi = 9.9E9, .t2 = " or > "}, warner(c), name, name, x, true,
                  h.NErrGain);
            h.FGAIN[e] = static_cast<float>(x);
        }
    }
    // Without this test a factor kept from a GAINFACTOR record of higher priority would be spread
    // over the remaining channels.
    if (last_converted) {
        fill_from(h.FGAIN, n);
        fill_from(h.IGN, n);
    }
    return status;
}

int32_t status_word(const record_call& c, Ch_MD& h) {
    if (!gate(h.lStatus, c.iPriority)) return 0;
    h.lStatus = c.iPriority;
    const int32_t n = nchan(c);
    int32_t status = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        h.SSTATUS[e] = str_util::cut(c.field(i), 4);
        // The flag bits are decoded because the parser returns them, but they aren't kept in the
        // record.
        int32_t flag = 0;
        str_to_ichnstatus(h.SSTATUS[e], h.ICARD[e], h.IRES[e], h.IATTN[e], h.ISAT[e], h.INOTCH[e],
                          h.IDSF[e], flag, status);
        // The parser leaves its outputs untouched on an error, so the channel keeps its earlier
        // settings and only SSTATUS shows the text that failed.
        if (status != 0) report(c.say(), {"Ch_MD_READ.Error while reading " + label("Ch.Status[", i)}, h.NErrStatus);
    }
    for (auto* a : {&h.ICARD, &h.IRES, &h.IATTN, &h.ISAT, &h.INOTCH, &h.IDSF}) fill_from(*a, n);
    fill_from(h.SSTATUS, n);
    return status;
}

// As in frame, a record without values returns -1 before the priority is taken. The flags aren't
// carried on to later channels, so skipping the last channel given doesn't skip those behind it.
int32_t logical(const record_call& c, per_chn<bool>& a, int32_t& l, std::string_view prefix) {
    if (!gate(l, c.iPriority)) return 0;
    const int32_t n = nchan(c);
    bool any = false;
    for (int32_t i = 1; i <= n; ++i) any = any || !no_value(c.field(i), false);
    if (!any) return -1;
    l = c.iPriority;
    int32_t status = 0;
    for (int32_t i = 1; i <= n; ++i) {
        bool b = false;
        str_util::fld_to_l4(c.iRecord, c.sRecord, c.field(i), label(prefix, i), false, b, status, c.say());
        if (status != -1) a[static_cast<std::size_t>(i - 1)] = b;
    }
    return status;
}

}  // namespace

void ch_md_initialize(Ch_MD& MdChn, bool bResetError) {
    // With pantero() true the error counters are reset too, whatever the caller asked for.
    mdd_data::reset_record<Ch_MD, mdd_data::Ch_MD_counters>(MdChn, bResetError || pantero());
}

// ierr is 0 when a handler refuses the record by priority, so 0 doesn't prove that something was
// stored.
void ch_md_read(MD_READER_ARGS, Ch_MD& h, const Unit_MD& MdUnit, int32_t& ierr) {
    const record_call c = MD_RECORD_CALL;
    ierr = 0;
    const bool old = pantero();
    // These tests come before the table and their conditions matter: with pantero() true LABID is
    // a text kept in SLABNAME under lLabID, otherwise it falls through to the integer row of the
    // table. LABNAME and UNIT have no row, so under pantero() they end as unknown.
    if (c.is("NUMON")) ierr = numon(c, h);
    else if (c.is("CMP")) ierr = cmp(c, h);
    else if (c.is("NUMBERTYPE")) ierr = numbertype(c, h);
    else if (c.is("STNNAME")) ierr = texts(c, h.SSTNNAME, h.lStnName, 32, true);
    else if (c.is("LABNAME") && !old) ierr = texts(c, h.SLABNAME, h.lLabName, 32, true);
    else if (c.is("LABID") && old) ierr = texts(c, h.SLABNAME, h.lLabID, 32, true);
    else if (c.is("SENSOR")) ierr = sensor(c, h);
    else if (c.is("TX1")) ierr = tx_point(c, h, 0);
    else if (c.is("TX2")) ierr = tx_point(c, h, 1);
    else if (c.is("RX1")) ierr = rx_point(c, h, 0);
    else if (c.is("RX2")) ierr = rx_point(c, h, 1);
    else if (c.is("UNIT") && !old) ierr = texts(c, h.SUNIT, h.lUnit, 8, true);
    else if (c.is("GAIN")) ierr = gain(c, h);
    else if (c.is("STATUS")) ierr = status_word(c, h);
    else if (c.is("NOTCH")) ierr = texts(c, h.SNOTCH, h.lNotch, 8, true);
    else if (c.is("HIGHPASS")) ierr = texts(c, h.SHIGHPASS, h.lHighPass, 8, true);
    else if (c.is("LOWPASS")) ierr = texts(c, h.SLOWPASS, h.lLowPass, 8, true);
    else if (c.is("ALIAS")) ierr = texts(c, h.SALIAS, h.lAlias, 8, true);
    else if (c.is("ADCARDSN")) ierr = texts(c, h.SADCARDSN, h.lADCardSN, 8, false);
    else if (c.is("SKIP")) ierr = logical(c, h.BSKIP, h.lSkip, "Ch.Skip[");
    else if (c.is("FLIP")) ierr = logical(c, h.BFLIP, h.lFlip, "Ch.Flip[");
    else {
        for (const auto& k : kKeys) {
            if (!c.is(k.key.keyword) || (k.not_pantero && old)) continue;
            float factor = 1.0f;
            if (k.key.keyword == "LENGTH") {
                // The unit number counts from 1 and is clamped, so an unset 0 picks the first
                // entry instead of reading before the array.
                const int32_t u = std::clamp(MdUnit.iLength, 1, 2);
                factor = enm_data::fLengthUnit[static_cast<std::size_t>(u - 1)];
            }
            ierr = frame(c, h, k.key, k.bind(h), factor);
            return;
        }
        ierr = unknown(c, kReader, h.NErrUnknown);
    }
}

// Turns a gain code into a factor: up to three stage characters multiply, one character after a
// dash divides. "123-2" gives 2 x 4 x 8 / 4 = 16, with IGN at 2, 3, 4 and iAttn at 3.
void str_to_fchngain(std::string_view sChnGain, float& fChnGain, std::array<int32_t, 3>& IGN,
                     int32_t& iAttn, int32_t& ierr) {
    // Indexed by the position in kDigits plus one. Entry 0 belongs to characters not in the list
    // and is 1, so they leave the factor unchanged.
    static constexpr std::array<float, 9> FRHEX{1.0f,  1.0f,  2.0f,  4.0f, 8.0f,
                                                16.0f, 32.0f, 64.0f, 0.125f};
    static constexpr std::string_view kDigits = "0123456A";
    ierr = 0;
    fChnGain = 1.0f;
    IGN = {0, 0, 0};
    iAttn = 0;
    // A blank code or one with an asterisk reports 1, with the outputs already at their neutral
    // values: factor 1, no stages, no attenuation.
    if (str_util::is_blank(sChnGain) || sChnGain.find('*') != std::string_view::npos) {
        ierr = 1;
        return;
    }
    std::string code = str_util::str_upcase(str_util::trim(sChnGain));
    code = code.substr(0, 8);
    // Padding to eight characters keeps both cuts below within the string, even when the dash is
    // the last character.
    code.resize(8, ' ');
    auto pos = [](char ch) {
        const auto p = kDigits.find(ch);
        return p == std::string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
    };
    const auto dash = code.find('-');
    std::string stages, attn;
    if (dash == std::string::npos) {
        stages = code.substr(0, 4);
    } else {
        stages = code.substr(0, std::min<std::size_t>(dash, 4));
        attn = code.substr(dash + 1, 4);
    }
    // A fourth stage character is ignored, as IGN has three places.
    const std::size_t n1 = std::min<std::size_t>(str_util::len_trim(stages), 3);
    const std::size_t n2 = std::min<std::size_t>(str_util::len_trim(attn), 1);
    for (std::size_t j = 0; j < n1; ++j) {
        IGN[j] = pos(stages[j]);
        fChnGain *= FRHEX[static_cast<std::size_t>(IGN[j])];
    }
    if (n2 == 1) {
        iAttn = pos(attn[0]);
        fChnGain /= FRHEX[static_cast<std::size_t>(iAttn)];
        // A '0' after the dash has position 1 and divides by 1, so it is reported as no
        // attenuation.
        if (iAttn == 1) iAttn = 0;
    }
}

// Reads up to four hexadecimal digits as one word and cuts it into bit fields. On an error ierr is
// 1 and the other outputs keep what the caller had in them.
void str_to_ichnstatus(std::string_view sStatus, int32_t& iChCard, int32_t& iChRes,
                       int32_t& iChAttn, int32_t& iChSat, int32_t& iChNotch, int32_t& iChDSF,
                       int32_t& iChFlag, int32_t& ierr) {
    ierr = 0;
    if (str_util::is_blank(sStatus)) {
        ierr = 1;
        return;
    }
    uint32_t w = 0;
    int ndigits = 0;
    for (char ch : sStatus.substr(0, std::min<std::size_t>(4, sStatus.size()))) {
        // Skipping a blank adds no zero digit: "1 2" reads as 0x12, not 0x102.
        if (ch == ' ') continue;  // blanks among the four are ignored
        const char u = static_cast<char>(ch >= 'a' && ch <= 'f' ? ch - 32 : ch);
        int d = -1;
        if (u >= '0' && u <= '9') d = u - '0';
        else if (u >= 'A' && u <= 'F') d = u - 'A' + 10;
        if (d < 0) {
            ierr = 1;
            return;
        }
        w = w * 16 + static_cast<uint32_t>(d);
        ++ndigits;
    }
    // Text can pass the blank test above and still give no digit, as when its first four
    // characters are blank and a fifth is not.
    if (ndigits == 0) {
        ierr = 1;
        return;
    }
    // lo is the lowest bit of the field. For "1A5F" the fields from iChCard to iChFlag come out as
    // 3, 7, 0, 1, 2, 1 and 1; the top bit isn't read.
    auto bits = [w](int lo, int width) { return static_cast<int32_t>((w >> lo) & ((1u << width) - 1)); };
    iChCard = bits(0, 2);
    iChRes = bits(2, 3);
    iChAttn = bits(5, 1);
    iChSat = bits(6, 2);
    iChNotch = bits(8, 3);
    iChDSF = bits(11, 1);
    iChFlag = bits(12, 3);
}

// Besides filling fChnScale this changes the record: SGAIN may gain a letter, and FGAIN, IGN and
// IATTN are decoded afresh from it, replacing what was read for them. ierr is the status of the
// last channel handled.
void ch_set_fchnscale(Ch_MD& h, std::span<float> fChnScale, int32_t& ierr) {
    std::fill(fChnScale.begin(), fChnScale.end(), 1.0f);
    ierr = 0;
    // Neither the record's arrays nor the caller's span is overrun. Entries past this count stay
    // at 1.
    const int32_t n = std::min<int32_t>(std::min(h.NUMON, kChn), static_cast<int32_t>(fChnScale.size()));
    for (int32_t i = 0; i < n; ++i) {
        const auto e = static_cast<std::size_t>(i);
        // The attenuator bit must enter the code before the decoding below, which starts by
        // setting IATTN to 0. "12" becomes "12A", a gain of 2 x 4 x 0.125 = 1. Text that already
        // has an A is left alone, so a repeated call doesn't add a second one.
        if (h.IATTN[e] != 0 && h.SGAIN[e].find('A') == std::string::npos)
            h.SGAIN[e] = str_util::cut(std::string(str_util::trim_right(h.SGAIN[e])) + "A", 4);
        str_to_fchngain(h.SGAIN[e], h.FGAIN[e], h.IGN[e], h.IATTN[e], ierr);
        // With a preamplifier of 2, a gain of 64 and an external gain of 1 the product is 128, and
        // a factor of 1 gives a scale of 1/128. A negative product also counts as missing.
        const float product = h.FPREAMP[e] * h.FGAIN[e] * h.FEXTGAIN[e];
        // A zero external gain or preamplifier gives no scale, not an infinity.
        fChnScale[e] = product > 0.0f ? h.FFACTOR[e] / product : mdd_data::fMissing;
    }
}

}  // namespace ch_mdata
