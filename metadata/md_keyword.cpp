/*
 * Turns the value fields of one metadata record into stored values and words the warnings on the
 * way. A number passes the priority gate, is converted, has its priority raised, is tested against
 * its range and only then stored; texts and enumerations pass the same gate but have no range
 * test. Warnings are built as short line lists and routed by counters that the caller owns, so
 * what reaches the reader's report_to depends on the counts carried from earlier calls. The
 * functions keep no state of their own, and record_call::to must be set before anything here
 * warns, because say() dereferences it.
 */
#include "metadata/md_keyword.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"

namespace md_keyword {

namespace {

constexpr std::size_t kLine = 128;

std::string fmt(std::string_view f, double v) {
    return fortran_format::write(f, {v}).value_or("*");
}

}  // namespace

std::string_view record_call::field(int32_t i) const {
    // Both bounds count: NField may claim more fields than sField holds, and either excess reads
    // as an empty field.
    if (i < 1 || i > NField || static_cast<std::size_t>(i) > sField.size()) return {};
    return sField[static_cast<std::size_t>(i - 1)];
}

std::string record_call::K() const { return std::string(str_util::trim_right(sName)); }

bool record_call::is(std::string_view kw) const { return str_util::equal_trimmed(CKeyword, kw); }

std::string write(double value, form f) {
    switch (f) {
        case form::sci: return fmt("(1PE12.4)", value);
        case form::sci5: return fmt("(1PE12.5)", value);
        case form::f1: return fmt("(F0.1)", value);
        case form::f2: return fmt("(F0.2)", value);
        case form::f12_4: return fmt("(F12.4)", value);
        case form::f5_2: return fmt("(F5.2)", value);
        case form::f8_1: return fmt("(F8.1)", value);
        case form::g14_5: return fmt("(1P,G14.5)", value);
        case form::i0: {
            // The test is negated so that NaN, which fails every comparison, also ends as "*".
            // Fractions are dropped toward zero by the cast.
            if (!(std::fabs(value) < 9.3e18)) return "*";
            return fortran_format::write("(I0)", {static_cast<int64_t>(value)}).value_or("*");
        }
    }
    return "*";
}

namespace {
log_file::message cut_lines(std::initializer_list<std::string> lines) {
    log_file::message m;
    for (const auto& l : lines) {
        // Lines beyond the capacity of log_file::sError are dropped, so the most important line
        // has to come first.
        if (m.lines.size() >= log_file::sError.size()) break;
        m.lines.push_back(str_util::cut(l, kLine));
    }
    return m;
}

// The first of a counter to `say`, the later ones to the error file only.
void route(const log_file::report_to& say, const log_file::message& m, bool first) {
    if (first) {
        say(m);
    } else {
        // The message is copied because only its channel changes; the same report_to still
        // receives it and does the filing.
        log_file::message filed = m;
        filed.to = log_file::channel::error_file;
        say(filed);
    }
}
}  // namespace

void report(const log_file::report_to& say, std::initializer_list<std::string> lines, int32_t& NErr) {
    // The counter rises before it is tested, so a counter reset to 0 makes the next warning the
    // first one again.
    ++NErr;
    route(say, cut_lines(lines), NErr == 1);
}

void report_box(const log_file::report_to& say, std::initializer_list<std::string> lines) {
    say(cut_lines(lines));
}

std::string head(std::string_view reader, bool at_record, int32_t iRecord) {
    std::string h = std::string(reader) + ".WARNING:";
    if (at_record) h += " at record " + write(iRecord, form::i0);
    return h;
}

int32_t unknown(const record_call& c, std::string_view reader, int32_t& NErrUnknown) {
    ++NErrUnknown;
    route(c.say(),
          cut_lines({head(reader, false, 0),
                     "Did not recognize keyword " + c.K() + " in record # " + write(c.iRecord, form::i0),
                     std::string(c.sRecord.substr(0, std::min(c.sRecord.size(), kLine)))}),
          NErrUnknown <= 3);
    return 3;
}

// Each case converts into a local of the type its converter fills and widens it to double
// afterwards. On status -1 `out` is not touched, so the caller's value survives a blank field.
int32_t convert(const record_call& c, conv how, std::string_view field, std::string_view name,
                double dflt, int32_t iLengthUnit, double& out) {
    int32_t st = 0;
    switch (how) {
        case conv::r8: {
            double v = dflt;
            str_util::fld_to_r8(c.iRecord, c.sRecord, field, name, dflt, v, st, c.say());
            if (st != -1) out = v;
            break;
        }
        case conv::i4: {
            int32_t v = 0;
            // The default loses its fraction here, so an integer keyword needs a whole-number
            // default.
            str_util::fld_to_i4(c.iRecord, c.sRecord, field, name, static_cast<int32_t>(dflt), v, st, c.say());
            if (st != -1) out = v;
            break;
        }
        case conv::r4:
        case conv::r4meters:
        case conv::r4azimuth: {
            float v = 0.0f;
            const float d = static_cast<float>(dflt);
            if (how == conv::r4) str_util::fld_to_r4(c.iRecord, c.sRecord, field, name, d, v, st, c.say());
            else if (how == conv::r4meters)
                str_util::fld_to_r4meters(c.iRecord, c.sRecord, field, name, iLengthUnit, d, v, st, c.say());
            else str_util::fld_to_r4azimuth(c.iRecord, c.sRecord, field, name, d, v, st, c.say());
            if (st != -1) out = v;
            break;
        }
    }
    return st;
}

bool check(const range_rule& r, const warn_ctx& w, std::string_view name2,
           std::string_view name3, double& v, bool is_float, int32_t& NErr) {
    // 4-byte values meet 4-byte limits, so 0.01 and 9.9E9 hold exactly as stored.
    auto lim = [is_float](double x) {
        // A stored 4-byte 0.01 widens to about 0.0099999998, which would fall below a double limit
        // of 0.01; rounding the limit the same way makes them equal. Infinite limits pass through
        // as "no limit".
        if (!is_float || !std::isfinite(x)) return x;
        return static_cast<double>(static_cast<float>(x));
    };
    const double lo = lim(r.lo), hi = lim(r.hi);
    const double a = r.magnitude ? std::fabs(v) : v;
    const bool below = r.lo_open ? a <= lo : a < lo;
    if (!(below || a > hi)) return false;

    const double old = v;
    // NaN in clamp_lo or clamp_hi means not given, and the tested limit is used. A rule with
    // lo_open needs its own clamp_lo, or the value is clamped onto a limit that the test itself
    // rejects.
    const double clo = std::isnan(r.clamp_lo) ? lo : lim(r.clamp_lo);
    const double chi = std::isnan(r.clamp_hi) ? hi : lim(r.clamp_hi);
    switch (r.on_out) {
        case range_rule::out::clamp: v = std::max(clo, std::min(v, chi)); break;
        case range_rule::out::set: v = r.set_to; break;
        // With limits 1 to 100, -500 becomes -100 here, while clamp_magnitude turns it into 100.
        case range_rule::out::clamp_keep_sign:
            v = std::copysign(std::max(clo, std::min(std::fabs(v), chi)), v);
            break;
        case range_rule::out::clamp_magnitude: v = std::max(clo, std::min(std::fabs(v), chi)); break;
        case range_rule::out::keep: break;
    }
    if (is_float) v = static_cast<float>(v);

    // Shows the value from before the replacement, which is why `old` was saved.
    std::string l2 = std::string(r.pre2) + std::string(str_util::trim_right(name2)) +
                     std::string(r.eq) + write(r.show_magnitude ? std::fabs(old) : old, r.f2) +
                     std::string(r.t1);
    if (r.print_lo) l2 += write(std::isnan(r.lo_shown) ? lo : lim(r.lo_shown), r.f2);
    l2 += r.t2;
    if (r.print_hi) l2 += write(std::isnan(r.hi_shown) ? hi : lim(r.hi_shown), r.f2);
    l2 += r.unit;
    if (r.nlines == 2) {
        report(*w.to, {w.head, l2}, NErr);
        return true;
    }
    std::string l3 = !r.line3.empty() ? std::string(r.line3)
                                      : std::string(str_util::trim_right(name3)) +
                                            " will be set = " + write(v, r.f3) +
                                            std::string(r.tail3);
    report(*w.to, {w.head, l2, l3}, NErr);
    return true;
}

// The gate lets equal priorities through, so within one source the later record wins. A value held
// at priority 2 ignores a priority 1 record with status 0, before its field is even converted.
int32_t apply_number(const record_call& c, const warn_ctx& w, const number_key& k,
                     const target& t, int32_t iLengthUnit) {
    if (!gate(*t.priority, c.iPriority)) return 0;
    const std::string name = k.name.empty() ? c.K() : std::string(k.name);
    double v = 0.0;
    const int32_t st = convert(c, k.how, c.field(1), name, k.dflt, iLengthUnit, v);
    // Leaves before the priority is raised, so a blank field does not block a later, lower source.
    if (st == -1) return -1;
    *t.priority = c.iPriority;
    const bool is_float = std::holds_alternative<float*>(t.value);
    // Runs on the default of an unreadable field too, and before the store, so the target receives
    // the already corrected value. Without a counter the test is skipped.
    if (k.checked && t.counter) check(k.range, w, name, name, v, is_float, *t.counter);
    std::visit([v](auto* p) { *p = static_cast<std::remove_pointer_t<decltype(p)>>(v); }, t.value);
    return st;
}

// Unlike a number, a blank text is stored and raises the priority, so it replaces an earlier text.
int32_t apply_text(const record_call& c, std::string& value, int32_t& lPriority,
                   std::size_t width) {
    if (!gate(lPriority, c.iPriority)) return 0;
    lPriority = c.iPriority;
    const std::string_view text = str_util::trim_right(c.field(1));
    const std::string kept = str_util::cut(c.field(1), width);
    // A text longer than its record keeps is named, once for each text:
    // every file written from the record (the control file's LineName, a
    // rewritten .mde) would hold the shorter one without a word. A short
    // text kept is shown as it now stands; a long one would not fit.
    if (text.size() > width && value != kept) {
        constexpr std::size_t kShownCut = 32;
        report_box(c.say(), {"WARNING: " + c.K() + " on line " + write(c.iRecord, form::i0) + " holds " +
                             std::to_string(text.size()) + " characters; " + prg::current().title +
                             " keeps its first " + std::to_string(width) +
                             (width <= kShownCut ? ": \"" + kept + "\"" : std::string("."))});
    }
    value = kept;
    return 0;
}

int32_t apply_enum(const record_call& c, std::span<const std::string_view> keys,
                   std::string_view label, int32_t& value, int32_t& lPriority, int32_t& NErr) {
    if (!gate(lPriority, c.iPriority)) return 0;
    // Raised before the match, so a text that matches no key still claims the priority.
    lPriority = c.iPriority;
    int32_t st = 0;
    str_util::str_to_ienumeration(c.field(1), label, keys, value, st);
    if (st != 0) ++NErr;
    return st;
}

int32_t record_length_unit(const record_call& c, int32_t iUnitLength) {
    int32_t unit = iUnitLength;
    for (int32_t i = 1; i <= c.NField; ++i) {
        const std::string_view f = c.field(i);
        if (f.find_first_of("mM") != std::string_view::npos) unit = 1;
        // Tested after metres, so feet win within a field. Fields "300ft" and "100m" give 2 and
        // then 1, so the record is in metres; in the opposite order it is in feet.
        if (f.find_first_of("fF") != std::string_view::npos) unit = 2;
    }
    return unit;
}

std::vector<std::string> coordinate_parts(const record_call& c) {
    std::vector<std::string> parts;
    const std::string_view f1 = c.field(1);
    if (f1.find(':') != std::string_view::npos) {
        int32_t n = 0;
        str_util::str_to_fld(f1, ":", 3, n, parts, c.say());
        // Makes the list exactly as long as the reported count, and empty if that count is
        // negative. Callers can get fewer than three parts and must check the size.
        parts.resize(static_cast<std::size_t>(std::max(0, n)));
    } else {
        for (int32_t i = 1; i <= std::min(c.NField, 3); ++i) parts.emplace_back(c.field(i));
    }
    return parts;
}

std::string label(std::string_view prefix, int32_t i) {
    // The prefix brings its own opening bracket: "XYZ[" with 2 gives "XYZ[2]".
    return str_util::cut(std::string(prefix) + write(i, form::i0) + "]", 32);
}

std::string label(std::string_view prefix, int32_t i, int32_t j) {
    return str_util::cut(
        std::string(prefix) + write(i, form::i0) + "," + write(j, form::i0) + "]", 32);
}

}  // namespace md_keyword

#include "common/prg.h"

namespace md_keyword {

bool no_value(std::string_view field, bool real) {
    if (str_util::is_missing(field)) return true;
    // The search is for a substring in any letter case, so "-inf" and "Infinity" count as no value
    // too.
    return real && str_util::str_upcase(field.substr(0, std::min<std::size_t>(32, field.size())))
                           .find("INF") != std::string::npos;
}

bool pantero() { return prg::is(prg::id::pantero); }
bool veltris() { return prg::is(prg::id::veltris); }

}  // namespace md_keyword
