/*
 * Reads the grid's points, offset and axis azimuth. Every record is first flattened into
 * sub-fields, so "x:y" pairs and separate fields reach the branches in the same form and are told
 * apart by position alone. Numbers come first and the name after them. A priority is claimed only
 * once something has been stored, so a record without usable content does not block a later one.
 */
#include "metadata/grid_mdata.h"

#include "common/limits.h"
#include "common/str_util.h"

namespace grid_mdata {

using namespace md_keyword;

namespace {

// The value fields with "x:y" pairs opened up: at most 16 sub-fields, each
// kept whole for its number (the 16-character cut applies to names only).
std::vector<std::string> sub_fields(const record_call& c) {
    // "100:200", "300:400", "A" become five sub-fields, the same as five plain fields. The loop
    // goes on only while at most 13 are held; the next field adds up to 3, which gives the limit
    // of 16.
    std::vector<std::string> s;
    for (int32_t j = 1; j <= c.NField && static_cast<int32_t>(s.size()) <= 13; ++j) {
        const std::string_view f = c.field(j);
        if (f.find(':') == std::string_view::npos) {
            s.emplace_back(f);
            continue;
        }
        std::vector<std::string> parts;
        int32_t n = 0;
        str_util::str_to_fld(f, ":", 3, n, parts, c.say());
        for (int32_t k = 0; k < n; ++k) s.push_back(parts[static_cast<std::size_t>(k)]);
    }
    return s;
}

std::string name_of(const std::string& sub) {
    // Quotes go before the cut, so they do not use up any of the 16 characters.
    std::string n = sub;
    str_util::str_strip_quotes(n);
    return str_util::cut(n, 16);
}

// Serves REF1, REF2 and CALC, which differ only in label and target fields. Returns the status of
// the last number read, or 0 if the gate refuses.
int32_t point(const record_call& c, const std::vector<std::string>& sub, std::string_view prefix,
              std::string& name, std::array<std::array<double, 2>, 2>& d, int32_t& l,
              int32_t& NErr) {
    if (!gate(l, c.iPriority)) return 0;
    const range_rule r{.lo = -9.9E9, .hi = 9.9E9, .t2 = " or > "};
    int32_t status = 0;
    bool stored = false;
    // The name is always the fifth sub-field; with fewer, the old name stays.
    if (sub.size() > 4) {
        name = name_of(sub[4]);
        stored = true;
    }
    // Elements (1,1), (2,1), (1,2), (2,2) from sub-fields 1..4.
    for (std::size_t k = 0; k < 4 && k < sub.size(); ++k) {
        // The first index runs fastest: k = 2 gives i = 1, j = 2, the label (1,2) and the element
        // d[1][0].
        const int32_t i = static_cast<int32_t>(k % 2) + 1, j = static_cast<int32_t>(k / 2) + 1;
        const std::string lab = label(prefix, i, j);
        double x = 0.0;
        status = convert(c, conv::r8, sub[k], lab, 0.0, 1, x);
        // Skipped numbers keep their earlier value, as nothing is cleared beforehand.
        if (status == -1) continue;
        check(r, {head("Grid_MD_Read", false, 0), c.to}, lab, lab, x, false, NErr);
        d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] = x;
        stored = true;
    }
    if (stored) l = c.iPriority;
    return status;
}

}  // namespace

void grid_md_initialize(Grid_MD& hGrid, bool bResetError) {
    mdd_data::reset_record<Grid_MD, mdd_data::Grid_MD_counters>(hGrid, bResetError || pantero());
}

void grid_md_read(MD_READER_ARGS, Grid_MD& g, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    iErr = 0;
    const std::vector<std::string> sub = sub_fields(c);
    if (c.is("REF1")) {
        iErr = point(c, sub, "Grid.Ref1[", g.sRef1, g.dRef1, g.lRef1, g.NErrRef1);
    } else if (c.is("REF2")) {
        iErr = point(c, sub, "Grid.Ref2[", g.sRef2, g.dRef2, g.lRef2, g.NErrRef2);
    } else if (c.is("CALC")) {
        iErr = point(c, sub, "Grid.Calc[", g.sCalc, g.dCalc, g.lCalc, g.NErrCalc);
    } else if (c.is("XYOFFSET")) {
        if (!gate(g.lXYOffset, iPriority)) return;
        bool stored = false;
        // Two numbers precede the name here, so it is the third sub-field.
        if (sub.size() > 2) {
            g.sXYOffset = name_of(sub[2]);
            stored = true;
        }
        const range_rule r{.lo = -9.9E9, .hi = 9.9E9, .t2 = " or > ", .f2 = form::sci5};
        for (std::size_t i = 0; i < 2 && i < sub.size(); ++i) {
            const std::string lab = label("Grid.XYOffset[", static_cast<int32_t>(i + 1));
            double x = 0.0;
            iErr = convert(c, conv::r8, sub[i], lab, 0.0, 1, x);
            if (iErr == -1) continue;
            check(r, {head("Grid_MD_Read", false, 0), c.to}, lab, lab, x, false, g.NErrXYOffset);
            g.dXYOffset[i] = x;
            stored = true;
        }
        if (stored) g.lXYOffset = iPriority;
    } else if (c.is("XAZIMUTH")) {
        const number_key k{"", conv::r4azimuth, 90.0, true,
                           {.lo = -360.0, .hi = 360.0, .t2 = " or > ", .f3 = form::f1}};
        // Wraps the first sub-field as a record of one field, so that apply_number can be used:
        // "45:10" is read as 45. An empty record becomes one blank field.
        std::vector<std::string> first{sub.empty() ? std::string() : sub[0]};
        const record_call c1{iRecord, sRecord, sName, CKeyword, 1, first, iPriority, &say};
        iErr = apply_number(c1, {head("Grid_MD_Read", false, 0), &say}, k,
                            target{&g.fXAzimuth, &g.lXAzimuth, &g.NErrXAzimuth});
    } else {
        iErr = 3;  // the grid reader is silent about other keywords
    }
}

}  // namespace grid_mdata
