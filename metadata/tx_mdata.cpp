/*
 * Applies one transmitter keyword at a time to a Tx_MD record, and derives loop geometry from UTM
 * vertices. tx_md_read tries its keyword tables and named branches in a fixed order: table entries
 * go through apply_number, while keywords with several values or special rules have functions of
 * their own. Values are stored beside a priority, which gate compares with the record's before a
 * replacement; priority 0 marks a default. Size keywords end in follow_sides, which ties an
 * unstated area to the sides. tx_md_utmn_to_utmc is a separate step that works from the vertices
 * set by the time it is called.
 */
#include "metadata/tx_mdata.h"

#include <algorithm>
#include <cmath>

#include "common/limits.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "metadata/enm_data.h"
#include "metadata/md_keyword.h"
#include "metadata/mdp_data.h"
#include "numerics/survey_geometry.h"

namespace tx_mdata {

namespace {

using namespace md_keyword;
using out = range_rule::out;

constexpr std::string_view kReader = "Tx_MD_Read";
constexpr double k9E9 = 9.9E9;

const range_rule kStation{.lo = -k9E9, .hi = k9E9};
const range_rule kAngle360{.lo = -360.0, .hi = 360.0, .t2 = " or > ", .f3 = form::f1};
const range_rule kLength{.lo = 0.01, .hi = k9E9, .unit = " m"};
const range_rule kDelay{.lo = 0.0, .hi = 1.0E4, .clamp_lo = 0.0, .clamp_hi = 100.0,
                        .unit = " usec", .f3 = form::f2};

// Keywords with one value from field 1 and their own gate.
struct single {
    number_key key;
    // Returns pointers into the record passed in: the value, its priority and its error counter.
    // The lambdas capture nothing, so they convert to plain function pointers and the tables stay
    // constant while the record differs from call to call.
    target (*bind)(Tx_MD&);
    bool kaspero_only = false;  // not in Pantero's reader
};

// Searched before the substring tests in tx_md_read, so a keyword listed here is taken before it
// can be mistaken for a vertex.
const single kHead[] = {
    {{"VKRSTN", conv::r8, 1.0, true, kStation},
     [](Tx_MD& t) { return target{&t.dVkrStn, &t.lVkrStn, &t.NErrVkrStn}; }},
    {{"STN", conv::r8, 1.0, true, kStation},
     [](Tx_MD& t) { return target{&t.dStn, &t.lStn, &t.NErrStn}; }},
};

// CENTERX and CENTERY share lUTMC with the CENTER keyword, and XAZIMUTH shares lHPR with HPR.
// Setting one component therefore raises the priority that guards the whole group.
const single kOrientation[] = {
    {{"CENTERX", conv::r8, 0.0, true, kStation},
     [](Tx_MD& t) { return target{&t.dUTMC[0], &t.lUTMC, &t.NErrXYZC}; }},
    {{"CENTERY", conv::r8, 0.0, true, kStation},
     [](Tx_MD& t) { return target{&t.dUTMC[1], &t.lUTMC, &t.NErrXYZC}; }},
    {{"XAZIMUTH", conv::r4azimuth, 90.0, true, kAngle360},
     [](Tx_MD& t) { return target{&t.fHPR[0], &t.lHPR, &t.NErrHPR}; }, true},
    {{"AZIMUTH", conv::r4azimuth, 90.0, true, kAngle360},
     [](Tx_MD& t) { return target{&t.fAzm, &t.lAzm, &t.NErrAzm}; }},
    {{"INCL", conv::r4, 0.0, true, {.lo = -90.0, .hi = 90.0, .t2 = " or > ", .f3 = form::f1}},
     [](Tx_MD& t) { return target{&t.fIncl, &t.lIncl, &t.NErrIncl}; }, true},
};

// LENGTHX and LENGTHY have a priority each, so the two sides may come from different sources, but
// they count errors together. Their metre conversion is why tx_md_read passes a length unit along
// with this table and not with the others.
const single kSize[] = {
    {{"LENGTHX", conv::r4meters, 1.0, true, kLength},
     [](Tx_MD& t) { return target{&t.fLength[0], &t.lLength[0], &t.NErrLength}; }},
    {{"LENGTHY", conv::r4meters, 1.0, true, kLength},
     [](Tx_MD& t) { return target{&t.fLength[1], &t.lLength[1], &t.NErrLength}; }},
    {{"AREA", conv::r4, 1.0, true, {.lo = 1.0E-6, .hi = 1.0E20, .t1 = " <= ", .unit = " m^2"}},
     [](Tx_MD& t) { return target{&t.fArea, &t.lArea, &t.NErrArea}; }},
    {{"TURNS", conv::i4, 1.0, true, {.lo = 1, .hi = 1000, .f2 = form::i0, .f3 = form::i0}},
     [](Tx_MD& t) { return target{&t.NTurn, &t.lTurn, &t.NErrTurns}; }},
    {{"AMP", conv::r4, 1.0, true,
      {.lo = -1.0E4, .hi = 1.0E4, .on_out = out::set, .set_to = 1.0,
       .line3 = "TxAmp will be set to 1.0"}},
     [](Tx_MD& t) { return target{&t.fAmp, &t.lAmp, &t.NErrAmp}; }},
    {{"FREQ", conv::r4, 1.0, true, {.lo = 1.0E-6, .hi = 1.0E4}},
     [](Tx_MD& t) { return target{&t.fFreq, &t.lFreq, &t.NErrFreq}; }},
    {{"NWAVEFORM", conv::i4, 0.0, true,
      {.lo = 4, .hi = mdd_data::I4MAX, .t1 = " < 4 or > ", .print_lo = false, .t2 = "",
       .f2 = form::i0, .f3 = form::i0}},
     [](Tx_MD& t) { return target{&t.NWaveform, &t.lWaveform, &t.NErrWaveform}; }},
    {{"NCYCLE", conv::i4, 1.0, true,
      {.lo = 1, .hi = mdd_data::I4MAX, .f2 = form::i0, .f3 = form::i0}},
     [](Tx_MD& t) { return target{&t.NCycle, &t.lCycle, &t.NErrCycle}; }},
};

// Both entries use kDelay, so a change to that rule moves the limits of the delay and the ramp
// together.
const single kTiming[] = {
    {{"DELAY", conv::r4, 1.0, true, kDelay},
     [](Tx_MD& t) { return target{&t.fDelay, &t.lDelay, &t.NErrDelay}; }},
    {{"RAMP", conv::r4, 1.0, true, kDelay},
     [](Tx_MD& t) { return target{&t.fRamp, &t.lRamp, &t.NErrRamp}; }},
};

// Matches a record against one table. The pointer returned refers to a static table entry and
// stays valid; nullptr lets tx_md_read go on to its next branch.
template <std::size_t N>
const single* find(const single (&table)[N], const record_call& c) {
    // In Pantero a kaspero_only entry is passed over as if it were not listed, so the keyword runs
    // through the remaining branches and ends as unknown.
    for (const auto& s : table)
        if (c.is(s.key.keyword) && !(s.kaspero_only && pantero())) return &s;
    return nullptr;
}

warn_ctx warner(const record_call& c) { return {head(kReader, false, 0), c.to}; }

// XYZ<i>, POINT<i>, UTM<i>: one vertex, its three coordinates replaced.
int32_t vertex(const record_call& c, Tx_MD& t, char kind) {
    int32_t idx = 1, st = 0;
    str_util::str_to_i4index(c.CKeyword, idx, st);
    // An index that cannot be read ends the call before any vertex or priority is touched, and the
    // parser's own status goes back to the caller.
    if (st != 0) {
        report_box(c.say(), {"Tx_MD_READ.WARNING: unable to read index value from", c.K()});
        return st;
    }
    // The upper limit depends on the running program: index 5 is accepted where the limit is 8 but
    // refused in Pantero, where it is 2.
    if (idx > MTxXYZ()) {
        report_box(c.say(), {"Tx_MD_READ.WARNING: out-of-range index value in", c.K(),
                    "Index=" + write(idx, form::i0) + " <0 or >" + write(MTxXYZ(), form::i0)});
        return 1;
    }
    const auto i = static_cast<std::size_t>(idx);
    const bool utm = kind == 'U';
    // UTM vertices keep priorities and values apart from the local ones, which XYZ and POINT
    // share. The same vertex number can thus be known in both systems at once.
    int32_t& l = utm ? t.lUTMN[i] : t.lXYZN[i];
    if (!gate(l, c.iPriority)) return 0;
    const std::vector<std::string> parts = coordinate_parts(c);
    if (!parts.empty() && std::all_of(parts.begin(), parts.end(),
                                      [](const std::string& p) { return no_value(p); }))
        return -1;  // nothing given: the vertex stays as it was
    // The priority is taken only after the test for an empty record, so a record that gives
    // nothing cannot block a later one from a lower source.
    l = c.iPriority;
    (utm ? t.NUTMN : t.NXYZN) = idx;
    mdd_data::xyz& v = utm ? t.dUTMN[i] : t.dXYZN[i];
    // The whole vertex is cleared first. When only some coordinates are given, the others become 0
    // and do not keep values from an earlier record.
    v = {0.0, 0.0, 0.0};
    const range_rule wide{.lo = -9.9E30, .hi = 9.9E30, .t2 = " or > "};
    const range_rule point{.lo = -k9E9, .hi = k9E9, .t2 = " or > "};
    int32_t status = 0;
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const std::string lab = label(c.K() + "[", static_cast<int32_t>(j + 1));
        double x = 0.0;
        status = convert(c, conv::r8, parts[j], lab, 0.0, 1, x);
        // A part without a value is skipped and leaves the 0 set above.
        if (status == -1) continue;
        if (kind == 'X') x = std::clamp(x, -9.9E30, 9.9E30);  // silent
        else if (kind == 'P') check(point, warner(c), lab, lab, x, false, t.NErrXYZN);
        else check(wide, warner(c), lab, lab, x, false, t.NErrUTMN);
        v[j] = x;
    }
    // This is the status of the last part converted; a problem in an earlier part shows in its own
    // report, not here.
    return status;
}

// Replaces the centre as a unit, under the same rules as a vertex: gate first, then the test for
// an empty record, then clearing, then the parts one by one.
int32_t center(const record_call& c, Tx_MD& t) {
    if (!gate(t.lUTMC, c.iPriority)) return 0;
    const std::vector<std::string> parts = coordinate_parts(c);
    // all_of is true for an empty list, so a record with no parts at all also returns here and
    // leaves the old centre in place.
    if (std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return no_value(p); }))
        return -1;
    t.lUTMC = c.iPriority;
    t.dUTMC = {0.0, 0.0, 0.0};
    const range_rule r{.lo = -k9E9, .hi = k9E9, .t2 = " or > "};
    int32_t status = 0;
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const std::string lab = label("Tx.Center[", static_cast<int32_t>(j + 1));
        double x = 0.0;
        status = convert(c, conv::r8, parts[j], lab, 0.0, 1, x);
        if (status == -1) continue;
        check(r, warner(c), lab, lab, x, false, t.NErrXYZC);
        t.dUTMC[j] = x;
    }
    return status;
}

// Heading, pitch, roll: one gate for the three; a blank element keeps its angle.
int32_t hpr(const record_call& c, Tx_MD& t) {
    if (!gate(t.lHPR, c.iPriority)) return 0;
    const range_rule r{.lo = -360.0, .hi = 360.0, .t2 = " or > ", .f2 = form::f1, .f3 = form::f1};
    int32_t status = 0;
    // Fields beyond the third are ignored, and a record with fewer fields leaves the remaining
    // angles alone.
    for (int32_t j = 1; j <= std::min(c.NField, 3); ++j) {
        const std::string lab = label("Tx.HPR[", j);
        double x = 0.0;
        // An unreadable pitch or roll is level, not vertical.
        status = convert(c, conv::r4azimuth, c.field(j), lab, j == 1 ? 90.0 : 0.0, 1, x);
        if (status == -1) continue;
        // Taken inside the loop, once an element has really been converted; a record of blanks
        // leaves the priority as it was.
        t.lHPR = c.iPriority;
        check(r, warner(c), lab, lab, x, true, t.NErrHPR);
        t.fHPR[static_cast<std::size_t>(j - 1)] = static_cast<float>(x);
    }
    return status;
}

// One or two lengths, each under its own priority; one length is a square loop.
int32_t length(const record_call& c, Tx_MD& t, int32_t unit) {
    int32_t status = 0;
    bool first_stored = false;
    for (int32_t i = 1; i <= std::min(c.NField, 2); ++i) {
        const auto e = static_cast<std::size_t>(i - 1);
        // A refused side is passed over without ending the loop, because the other side may still
        // have a lower priority and accept its value.
        if (!gate(t.lLength[e], c.iPriority)) continue;
        const std::string lab = label("Tx.Length[", i);
        double x = 0.0;
        status = convert(c, conv::r4meters, c.field(i), lab, 1.0, unit, x);
        if (status == -1) continue;
        t.lLength[e] = c.iPriority;
        check({.lo = 0.01, .hi = k9E9, .t2 = " or > ", .unit = " m"}, warner(c), lab, lab, x, true,
              t.NErrLength);
        t.fLength[e] = static_cast<float>(x);
        if (i == 1) first_stored = true;
    }
    // With the single field 20, both sides become 20 m; with 20 and 40 the loop is 20 by 40 m. The
    // copy needs a first side stored by this very record, and it passes the second side's own
    // gate, so a side stated by a higher source is not overwritten. The value copied is already in
    // metres and needs no second conversion.
    if (c.NField == 1 && first_stored && gate(t.lLength[1], c.iPriority)) {
        t.fLength[1] = t.fLength[0];
        t.lLength[1] = c.iPriority;
    }
    return status;
}

int32_t sense(const record_call& c, Tx_MD& t) {
    if (!gate(t.lShunt, c.iPriority)) return 0;
    const range_rule r{.lo = 1.0E-6, .hi = 1.0E12};
    const int32_t n = std::min(c.NField, tem_limits::MXChn);
    int32_t status = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const std::string lab = label("Tx.Sense[", i);
        double x = 0.0;
        status = convert(c, conv::r4, c.field(i), lab, 1.0, 1, x);
        // A blank field keeps the value its channel had. If it is the last field, that kept value
        // is the one spread over the remaining channels.
        if (status == -1) continue;
        t.lShunt = c.iPriority;
        check(r, warner(c), lab, lab, x, true, t.NErrShunt);
        t.fShunt[static_cast<std::size_t>(i - 1)] = static_cast<float>(x);
    }
    // The last value given holds for the remaining channels.
    if (t.lShunt == c.iPriority)
        std::fill(t.fShunt.begin() + n, t.fShunt.end(), t.fShunt[static_cast<std::size_t>(n - 1)]);
    return status;
}

// Stores the duty cycle in percent, whether the record gives a fraction or a percentage.
int32_t duty(const record_call& c, Tx_MD& t) {
    if (!gate(t.lDuty, c.iPriority)) return 0;
    double x = 0.0;
    const int32_t status = convert(c, conv::r4, c.field(1), c.K(), 1.0, 1, x);
    if (status == -1) return -1;
    t.lDuty = c.iPriority;
    float v = static_cast<float>(x);
    // 0.5 becomes 50 and 1.0 becomes 100, while 50 stays 50. The small margin above 1 lets a full
    // duty cycle written with rounding error still count as a fraction. Scaling has to come before
    // the range check, whose limits are in percent.
    if (v <= 1.0001f) v *= 100.0f;  // a fraction
    x = v;
    check({.lo = 0.01, .hi = 100.0, .lo_open = true, .f3 = form::f2}, warner(c), c.K(), c.K(), x,
          true, t.NErrDuty);
    t.fDuty = static_cast<float>(x);
    return status;
}

// Once both sides are known the loop's area is no longer a guess: an area no
// record stated follows them (a 20 m loop normalised by the 10,000 m^2
// default would come out 24 times too small), and a stated one that is more
// than 1 % away from them is kept but said in the log, once per pair.
void follow_sides(Tx_MD& t, const log_file::report_to& say) {
    if (!tx_md_sides_known(t)) return;
    const float product = t.fLength[0] * t.fLength[1];
    // The area's priority stays below 1 here, so the area remains derived: it follows again when a
    // side changes later, and a stated area can still replace it.
    if (t.lArea < 1) {
        t.fArea = product;
        return;
    }
    // For a 20 by 20 m loop the product is 400 and the tolerance 4, so a stated 403 passes
    // silently and 405 is logged. Written as a negation, the test also returns when the comparison
    // involves NaN.
    if (!(std::fabs(t.fArea - product) > 0.01f * product)) return;
    // Only the latest pair is remembered. Any change of the area or the product makes a new pair,
    // which is logged again.
    if (t.fAreaWarned == std::array<float, 2>{t.fArea, product}) return;
    t.fAreaWarned = {t.fArea, product};
    auto num = [](float v) { return std::string(str_util::trim(str_util::str_write_r4(v, "(F14.2)"))); };
    say({{"Tx_MD_Read.WARNING: Tx.Area = " + num(t.fArea) + " m^2 differs by " +
          num(100.0f * std::fabs(t.fArea - product) / product) + " % from the loop's sides " + num(t.fLength[0]) +
          " x " + num(t.fLength[1]) + " m = " + num(product) + " m^2"},
         log_file::channel::log});
}

}  // namespace

// A priority of 1 or more means the side was set by a source and is not the default. Sides derived
// by tx_md_utmn_to_utmc count too, since they carry their vertices' priority.
bool tx_md_sides_known(const Tx_MD& hTx) { return hTx.lLength[0] >= 1 && hTx.lLength[1] >= 1; }

bool tx_md_area_known(const Tx_MD& hTx) { return hTx.lArea >= 1 || tx_md_sides_known(hTx); }

int32_t MTxXYZ() {
    if (pantero()) return tem_limits::MTxXYZPantero;
    if (veltris()) return tem_limits::MTxXYZVeltris;
    return tem_limits::MTxXYZ;
}

void tx_md_initialize(Tx_MD& hTx, bool bResetError) {
    mdd_data::reset_record<Tx_MD, mdd_data::Tx_MD_counters>(hTx, bResetError || pantero());
    // Has to follow reset_record, which puts the defaults in place.
    if (pantero()) hTx.fDuty = 100.0f;
}

void tx_md_read(int32_t iRecord, std::string_view sRecord, std::string_view sName,
                std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,
                int32_t iPriority, const log_file::report_to& say, Tx_MD& hTx, const Unit_MD& hUnit, int32_t& iErr) {
    const record_call c{iRecord, sRecord, sName, CKeyword, NField, sField, iPriority, &say};
    iErr = 0;
    // Worked out once from the whole record, so both sides given in one LENGTH record are
    // converted with the same unit.
    const int32_t unit = record_length_unit(c, hUnit.iLength);
    const std::string kw(str_util::trim_right(CKeyword));
    const warn_ctx w = warner(c);
    if (const single* s = find(kHead, c)) {
        iErr = apply_number(c, w, s->key, s->bind(hTx));
    } else if (kw.find("XYZ") != std::string::npos) {
        iErr = vertex(c, hTx, 'X');
    } else if (kw.find("POINT") != std::string::npos) {
        iErr = vertex(c, hTx, 'P');
    } else if (kw.find("UTM") != std::string::npos) {
        iErr = vertex(c, hTx, 'U');
    } else if (c.is("CENTER")) {
        iErr = center(c, hTx);
    } else if (c.is("HPR")) {
        iErr = hpr(c, hTx);
    } else if (const single* o = find(kOrientation, c)) {
        iErr = apply_number(c, w, o->key, o->bind(hTx));
    } else if (c.is("LENGTH")) {
        iErr = length(c, hTx, unit);
        follow_sides(hTx, say);
    } else if (const single* z = find(kSize, c)) {
        iErr = apply_number(c, w, z->key, z->bind(hTx), unit);
        // Runs after every keyword of this table, TURNS and AMP included. The pair remembered in
        // fAreaWarned keeps an unchanged mismatch from being logged again each time.
        follow_sides(hTx, say);
    } else if (c.is("SENSE")) {
        iErr = sense(c, hTx);
    } else if (c.is("DUTY")) {
        iErr = duty(c, hTx);
    } else if (const single* d = find(kTiming, c)) {
        iErr = apply_number(c, w, d->key, d->bind(hTx));
    } else if (c.is("TYPE")) {
        iErr = apply_text(c, hTx.sType, hTx.lType, 16);
    } else if (c.is("SN")) {
        iErr = apply_text(c, hTx.sSN, hTx.lSN, 16);
    } else {
        iErr = unknown(c, kReader, hTx.NErrUnknown);
    }
}

void tx_md_utmn_to_utmc(Tx_MD& hTx, const Unit_MD& hUnit, int32_t& iErr) {
    iErr = 0;
    std::vector<std::size_t> set;
    // Vertices are stored under their own index, starting at 1. One counts only when a record set
    // it and both horizontal coordinates are present.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(MTxXYZ()); ++i)
        if (hTx.lUTMN[i] >= 1 && hTx.dUTMN[i][0] > missing_value::DSET_ABOVE && hTx.dUTMN[i][1] > missing_value::DSET_ABOVE)
            set.push_back(i);
    if (set.size() < 2) return;
    int32_t p = 3;
    mdd_data::xyz sum{0.0, 0.0, 0.0};
    for (std::size_t i : set) {
        // What is derived is only as reliable as its weakest vertex, so the lowest priority wins,
        // capped at 3: vertices with priorities 3 and 2 give 2.
        p = std::min(p, hTx.lUTMN[i]);
        for (std::size_t k = 0; k < 3; ++k)
            sum[k] += hTx.dUTMN[i][k] > missing_value::DSET_ABOVE ? hTx.dUTMN[i][k] : 0.0;
    }
    for (std::size_t k = 0; k < 3; ++k) hTx.dUTMC[k] = sum[k] / static_cast<double>(set.size());
    hTx.lUTMC = p;
    const auto& a = hTx.dUTMN[set[0]];
    const auto& b = hTx.dUTMN[set[1]];
    // The difference is taken in double and narrowed afterwards. A northing near 4,500,000 held as
    // float has steps of 0.5 m, which would spoil the length of a short side.
    const float dE = static_cast<float>(b[0] - a[0]);
    const float dN = static_cast<float>(b[1] - a[1]);
    const float s = std::sqrt(dE * dE + dN * dN);
    // Vertices that practically coincide define no side or direction. The centre is already stored
    // by now and stays; lengths and angles keep their previous values.
    if (!(s > 0.01f)) return;
    // Vertices are in the survey's unit; lengths are held in metres.
    const int32_t u = std::clamp(hUnit.iLength, 1, 2);
    const float side = s * enm_data::fLengthUnit[static_cast<std::size_t>(u - 1)];
    // A single measured side serves for both, so the loop is treated as square.
    hTx.fLength = {side, side};
    const float azm = survey_geometry::bearing_deg(dE, dN);
    hTx.fAzm = azm;
    hTx.fHPR[0] = azm;
    hTx.lLength = {p, p};
    hTx.lAzm = p;
    hTx.lHPR = p;
}

void tx_md_utmn_to_utmc(Tx_MD& hTx, int32_t& iErr) {
    tx_md_utmn_to_utmc(hTx, mdp_data::MdUnit, iErr);
}

}  // namespace tx_mdata
