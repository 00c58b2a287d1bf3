// Colour zones and contour levels of a Geosoft export: the zone levels chosen
// from the colour settings and the grid statistics, the zone files (levels
// with their cyan, magenta and yellow) and the contour control files.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "review_plots/cft_data.h"
#include "sections/gs_plot.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace gs_plot {

namespace {

// Chooses contour levels and writes them as coloured zone lists or as contour control files.
// gs_set_zcl works on the transformed scale that itrn selects and stores its levels in data units;
// gs_write_zon and gs_write_zcn take such a list. gs_write_logzon and gs_write_logzcn need no list
// and work from the increment. Both zone writers pass their levels in rising order through
// zone_rows, which looks up the colours and collects the text. Every file leaves through
// gs_put_text, whose result becomes the writer's status.
constexpr std::string_view kEol = "\r\n";

// A failed format gives empty text; a zone row would then be a bare line end and the export would
// go on.
std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or(std::string());
}

// One zone row for colour-scale value s; false when the range clip ends the list.
struct zone_rows {
    // Borrowed from the store, so a zone_rows must not outlive it; the writers keep theirs local.
    const cft_data::data& colours;
    bool brev, babs, bclip;
    // Limits on the same scale as s, not as v: with itrn 1 they are logarithms.
    float fcmin, fcmax;
    std::string out = "{    zone       cyn  mag  yel}\r\n";
    // 0 written, 1 skipped, 2 the end of the clipped range.
    int add(float v, float s) {
        // A level below the range is passed over, but the first one above it ends the list. That
        // holds only while callers add levels in rising order. Levels equal to a limit are kept.
        if (bclip && s < fcmin) return 1;
        if (bclip && s > fcmax) return 2;
        const float range = fcmax - fcmin;
        // A colour scale without width puts every level in its middle.
        float p = range != 0.0f ? 100.0f * (s - fcmin) / range : 50.0f;
        // The absolute value has to come before the reversal: p = -30 with both flags becomes 30
        // and then 70, while the other order would give 130.
        if (babs) p = std::fabs(p);
        if (brev) p = 100.0f - p;
        int32_t r = 0, g = 0, b = 0;
        // Without bclip, p can lie below 0 or above 100 here.
        cft_data::cft_get(colours, p, r, g, b);
        // Cyan, magenta and yellow are the complements of red, green and blue: pure red 255, 0, 0
        // gives 0, 255, 255. The row shows v, although its colour was chosen by s.
        out += fmt("(1P,G14.4,3I5)", {v, 255 - r, 255 - g, 255 - b});
        out += kEol;
        return 0;
    }
};

// Gives the DIGITS field of the control files. A nonzero ndec is raised by one and held to 1 to 4,
// so 2 gives 3, 7 gives 4 and -5 gives 1. Zero gives 1 for itrn 1 and -1 otherwise.
int32_t digits(int32_t ndec, int32_t itrn) {
    if (ndec != 0) return std::clamp(ndec + 1, 1, 4);
    return itrn == 1 ? 1 : -1;
}

}  // namespace

// The common way out for the export texts; the result of put_export_file is handed back unchanged
// for the caller's status.
int32_t gs_put_text(sections::store& S, const std::string& sPath, std::string_view sContent, const char* sWhat) {
    return sections::put_export_file(S, sPath, sContent, sWhat);
}

// Picks multiples of a step that cover both the colour range and the data range, the latter cut to
// a band around fmean. If they do not fit FZCL, the band is narrowed once and then the step is
// doubled. Limits, mean and increment must all be on the transformed scale; only the stored levels
// are converted back.
void gs_set_zcl(int32_t itrn, float finc, float fcmin, float fcmax, float fdmin, float fdmax, float fmean,
                float fmad, int32_t& nzcl, std::span<float> FZCL, int32_t& status) {
    status = 0;
    const auto cap = static_cast<int64_t>(FZCL.size());
    float lo = std::max(fdmin, fmean - 3.75993f * fmad);
    float hi = std::min(fdmax, fmean + 3.75993f * fmad);
    // A zero or negative increment still gives a positive step, which the divisions below depend
    // on.
    float step = std::max(0.01f, std::fabs(finc));
    float first = 0.0f;
    int64_t count = 0;
    for (int pass = 1; pass <= 20; ++pass) {
        // Rounding the lower end up and the upper end down keeps the levels inside the range: 0.3
        // to 2.2 with step 0.5 gives 0.5 to 2.0, four levels.
        first = step * std::ceil(std::min(fcmin, lo) / step);
        const float last = step * std::floor(std::max(fcmax, hi) / step);
        // The 0.01 stops a quotient such as 2.9999 from being cut to 2 and losing the last level.
        count = static_cast<int64_t>((last - first) / step + 0.01f) + 1;
        if (count <= cap) break;
        // Narrowing comes first because it keeps the requested increment; it helps only where the
        // data, not the colour limits, set the range.
        if (pass == 1) {
            lo = std::max(fdmin, fmean - 2.50662f * fmad);
            hi = std::min(fdmax, fmean + 2.50662f * fmad);
        } else {
            step *= 2.0f;
        }
    }
    // Twenty passes may not bring a very wide range within the capacity; the
    // zone writers then read only the levels that were stored.
    if (count > cap) {
        count = cap;
        log_file::logtext("GS_Set_ZCL.WARNING: zone levels limited to " + std::to_string(cap) + ".");
    }
    // nzcl is at least 1 even when FZCL is empty. The loop below is therefore bounded by cap as
    // well, and readers of the list must bound themselves by its size.
    nzcl = static_cast<int32_t>(std::max<int64_t>(count, 1));
    for (int64_t i = 1; i <= std::min<int64_t>(nzcl, cap); ++i) {
        const float u = first + step * static_cast<float>(i - 1);
        // Back to data units: u = 2 is stored as 100 for itrn 1, and unchanged when itrn is
        // neither 1 nor 2.
        FZCL[static_cast<std::size_t>(i - 1)] = itrn == 1   ? std::pow(10.0f, u)
                                                : itrn == 2 ? sections::sinh10(u)
                                                            : u;
    }
}

// Takes each stored level back to the transformed scale to find its colour, and writes the level
// itself in data units.
void gs_write_zon(sections::store& S, std::string_view sFile, int32_t itrn, bool brev, bool babs, bool bclip, float fcmin, float fcmax,
                  int32_t nzcl, std::span<const float> FZCL, int32_t& status) {
    status = 0;
    const std::string path(str_util::trim_right(sFile));
    sections::export_log(S, "Writing contour-level file");
    sections::export_log(S, "", path, {}, sections::export_path::whole);
    zone_rows z{S.cft_data, brev, babs, bclip, fcmin, fcmax};
    // Never beyond the levels actually stored.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(nzcl, 0)), FZCL.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float v = FZCL[i];
        // The floor of 1.0e-6 keeps the logarithm defined for zero and negative levels, which are
        // then coloured as -6.
        const float s = itrn == 1 ? std::log10(std::max(v, 1.0e-6f)) : itrn == 2 ? sections::asinh10(v) : v;
        if (z.add(v, s) == 2) break;
    }
    status = gs_put_text(S, path, z.out, "ERROR in opening");
}

// Steps evenly along the transformed scale, so the value written and the value that picks the
// colour are the same number.
void gs_write_logzon(sections::store& S, std::string_view sFile, bool brev, bool babs, bool bclip, float fcmin, float fcmax, float& finc,
                     float fdmin, float fdmax, int32_t& status) {
    status = 0;
    const std::string path(str_util::trim_right(sFile));
    sections::export_log(S, "Writing contour-level file");
    sections::export_log(S, "", path, {}, sections::export_path::whole);
    // finc is a reference, so the caller sees the raised value too.
    if (finc < 0.001f) finc = 0.001f;
    const auto n = static_cast<int64_t>((fdmax - fdmin) / finc + 0.01f) + 7;
    const auto k = static_cast<int64_t>(std::floor(fdmin / finc));
    zone_rows z{S.cft_data, brev, babs, bclip, fcmin, fcmax};
    for (int64_t i = 1; i <= n; ++i) {
        // The list starts two steps below the multiple of finc at or under fdmin and runs past
        // fdmax. For 1.0 to 3.0 with finc 0.5, n is 11 and k is 2, giving levels from 0.0 to 5.0
        // before any clipping.
        const float u = finc * static_cast<float>(k - 3) + finc * static_cast<float>(i);
        if (z.add(u, u) == 2) break;
    }
    status = gs_put_text(S, path, z.out, "ERROR in opening");
}

// Writes a fixed preamble and then one line for each stored level.
void gs_write_zcn(sections::store& S, std::string_view sFile, std::string_view sDir, std::string_view sMdf, int32_t nzcl,
                  std::span<const float> FZCL, int32_t itrn, int32_t ilabel, int32_t ndec, int32_t& status) {
    status = 0;
    const std::string path(str_util::trim_right(sFile));
    sections::export_log(S, "Writing contour control file");
    sections::export_log(S, "", path, {}, sections::export_path::whole);
    // Only negative values are changed here; gs_write_logzcn also limits the label to 1.
    const int32_t label = std::max(ilabel, 0);
    const int32_t d = digits(ndec, itrn);
    // Fields count by position, so the empty ones between commas must stay. The text after each
    // slash names the fields of its line.
    std::string out = "\"" + std::string(str_util::trim_right(sDir)) + std::string(str_util::trim_right(sMdf)) +
                      "\" / mdf file\r\n"
                      ",0,-1,,2,,/ border,LOWTIC,smooth,SUPPOP,nth,gtitle\r\n"
                      ",,,,/pdef,ptick,pxval,pframe,psidel\r\n"
                      ",,,,,/hlb,hlt,hcr,htk,hxv,hxl\r\n"
                      ",,,,,,/ominl,cminl,skipa,skipb,skipc,skipd,skipe,skipf\r\n"
                      ",,,/xval,digxv,minxv,markxv\r\n"
                      "1,,,1,,0,-1 /LEVOPT,conbeg,conend,LBUP,lbmult,LOGOPT=no,LABELCOL=none\r\n";
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(nzcl, 0)), FZCL.size());
    for (std::size_t i = 0; i < n; ++i) {
        out += str_util::str_write_r4(FZCL[i], "(ES14.4)") + ",1,," + std::to_string(label) + ",," +
               std::to_string(d) + ",, / ZCNT,LINTYPE,catt,LABEL,dense,DIGITS,conlo,conhi";
        out += kEol;
    }
    status = gs_put_text(S, path, out, "ERROR in opening");
}

// Describes the contours by increments instead of listing them: two lines when itrn is 1,
// otherwise four with a growing increment.
void gs_write_logzcn(sections::store& S, std::string_view sFile, std::string_view sDir, std::string_view sMdf, float finc, int32_t itrn,
                     int32_t ilabel, int32_t ndec, int32_t& status) {
    status = 0;
    const std::string path(str_util::trim_right(sFile));
    sections::export_log(S, "Writing contour control file");
    sections::export_log(S, "", path, {}, sections::export_path::whole);
    const std::string label = std::to_string(std::clamp(ilabel, 0, 1));
    const std::string d = std::to_string(digits(ndec, itrn));
    const auto f2 = [](float v) { return fmt("(F0.2)", {v}); };
    // Quoted as in the other control file, so a comma or blank in the folder
    // cannot split the line.
    std::string out = "\"" + std::string(str_util::trim_right(sDir)) + std::string(str_util::trim_right(sMdf)) +
                      "\" / mde file\r\n"
                      "0,0,-1,,,, / BORDER,LOWTIC,SMOOTH,suppop,nth,gtitle\r\n"
                      ",,,, /pdef,ptick,pxval,pframe,psidel\r\n"
                      ",,,,, /hlb,hlt,hcr,htk,hxv,hxl\r\n"
                      ",,,,,, /ominl,cminl,skipa,skipb,skipc,skipd,skipe,skipf\r\n"
                      ",,, /xval,digxv,minxv,markxv\r\n";
    if (itrn == 1) {
        out += "0,,,1,,1,1 /LEVOPT,conbeg,conend,LBUP,lbmult,LOGOPT=yes,labelcol\r\n";
        out += f2(finc) + ",1,," + label + ",," + d +
               ",, / 1st level: CINT,LINTYPE,catt,LABEL,dense,DIGITS,conlo,conhi\r\n";
        out += "1,1,," + label + ",,-1,, / 2nd level for 1,10,100,...\r\n";
    } else {
        out += "0,,,1,,0,1 /LEVOPT,conbeg,conend,LBUP,lbmult,LOGOPT=no,labelcol\r\n";
        static constexpr const char* tail[] = {" / 1st level: CINT,LINTYPE,catt,LABEL,dense,DIGITS,CONLO,CONHI",
                                               " / 2nd level", " / 3rd level", " / 4th level"};
        // m takes 1, 2, 4 and 8, and each line covers ten of its own increments either side of
        // zero. With finc 0.5 that is 0.5 within -5 to 5, then 1 within -10 to 10, 2 within -20 to
        // 20 and 4 within -40 to 40.
        float m = 1.0f;
        for (const char* t : tail) {
            out += f2(m * finc) + ",1,," + label + ",," + d + "," + f2(-10.0f * m * finc) + "," +
                   f2(10.0f * m * finc) + t;
            out += kEol;
            m *= 2.0f;
        }
    }
    status = gs_put_text(S, path, out, "ERROR while opening");
}

}  // namespace gs_plot
