/*
 * Writes the results of the inversion as comma-separated text: step models, smooth models, and
 * observed against calculated data. Each writer builds the whole file in memory, with a label line
 * and an origin line first, and passes it to save_file only when at least one sounding contributed
 * rows. The status starts at 1, drops to 0 at the first usable record and finally takes the result
 * of the save. Records are paired with soundings by position, so record k must belong to sounding
 * k.
 */
#include "inloop_inversion/m1d_writers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

#include "common/clock_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "inloop_inversion/pyl_data.h"

namespace inloop_inversion::ivx_data {

namespace shared = ::ivx_data;

namespace {

// Fields of at most 16 characters joined by commas (a full field takes none).
std::string join(std::initializer_list<std::string> fields) {
    std::string s;
    std::size_t i = 0;
    for (const auto& f : fields) {
        std::string t(str_util::trim_right(str_util::cut(f, 16)));
        // The count goes up before the test, so the last field gets no comma.
        if (++i < fields.size() && t.size() < 16) t += ',';
        s += t;
    }
    return s;
}

std::string r8(double v, std::string_view f) { return str_util::str_write_r8(v, f); }
std::string r4(float v, std::string_view f) { return str_util::str_write_r4(v, f); }

// These names must stay in the order of the fields in model_row.
const char* const kModelLabels = "Station,East,North,Zinv,ResInv,fRes0,fRerr0,fdzW,fRerr,fRsns";

std::string model_row(const shared::trn_rec& t, double z, const hm1d& r, std::size_t j) {
    return join({r8(t.DSRX, "(F14.3)"), r8(t.DXRX, "(F14.3)"), r8(t.DYRX, "(F14.3)"), r8(z, "(F14.3)"),
                 r4(r.fRes[j], "(ES12.4E1)"), r4(r.fRes0[j], "(ES12.4E1)"), r4(r.fRerr0[j], "(F8.2)"),
                 r4(r.fDzW[j], "(F8.2)"), r4(r.fRerr[j], "(F8.2)"), r4(r.fRsns[j], "(F8.2)")});
}

}  // namespace

// Model files need this as their second line: m1d_kind compares the start of that line with the
// program's origin text to tell the step models from other files.
std::string mirso_origin_line(std::string_view sGap) {
    const auto t = clock_util::now();
    const std::string d = clock_util::ddmmyyyy(t);  // dd/mm/yyyy
    // Keeps "dd/mm/" and the last two digits of the year, which gives dd/mm/yy.
    return "\"From " + str_util::str_upcase(prg::current().sPrgName) + " v" + prg::current().sVersn +
           std::string(sGap) + "Date:" + d.substr(0, 6) + d.substr(8, 2) + std::string(sGap) +
           "Time:" + clock_util::hhmmss(t) + "\"";
}

// Puts the file in place; a failure is reported and gives 2.
int32_t save_file(const std::string& sFile, const std::string& sContent, std::string_view sRoutine, file_set* set) {
    return ::ivx_data::files::save(sFile, sContent, sRoutine, log_file::shown, set, ".ERROR:", "Error writing file ");
}

int32_t commit_set(::ivx_data::control_file& cf, file_set& set) { return ::ivx_data::files::commit(cf, set, log_file::shown, ".ERROR:", "Error writing file "); }

// Writes each layered model down to a depth set by diffusion. A budget of 1.5 diffusion depths is
// used up layer by layer, each layer counted in units of its own diffusion depth, and the model
// ends where the budget does.
void m1d_write_stepmodel(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, int32_t& istat, file_set* set) {
    istat = 1;
    // Brings thicknesses in file units to the unit of delta; dividing by it turns a depth back
    // into file units.
    const float u = pyl_data::length_factor(cf);
    std::ostringstream out;
    out << kModelLabels << '\n' << mirso_origin_line("  ") << '\n';
    for (int32_t k = 1; k <= std::min(md.NL1D, cf.NTrn); ++k) {
        const hm1d& r = md.hL1D[static_cast<std::size_t>(k - 1)];
        if (r.NLayer < 1 || r.NTW < 1) continue;
        istat = 0;
        const auto& t = cf.hTrn[static_cast<std::size_t>(k - 1)];
        // The last window of the response, whose time sets how deep the model is written.
        const double tms = r.fTime[static_cast<std::size_t>(r.NTW - 1)];
        double top = t.DZRX;
        double b = 1.5;
        for (int32_t j = 0; j < std::min(r.NLayer, MLAYER); ++j) {
            const auto q = static_cast<std::size_t>(j);
            // Diffusion depth for this layer's resistivity: 100 ohm-m at 1 ms gives 280.
            const double delta = 28.0 * std::sqrt(static_cast<double>(r.fRes[q]) * tms);
            // The bottom layer has no lower boundary, so its ratio is set above the budget and it
            // always takes the closing branch.
            const double ratio = j < r.NLayer - 1 ? u * static_cast<double>(r.fThk[q]) / delta : b + 1.0;
            double bottom = 0.0;
            bool bLast = false;
            if (ratio < b) {
                bottom = top - r.fThk[q];
                // With delta 280 a layer 140 thick uses 0.5 and leaves 1.0. If the next has delta
                // 140 and is 200 thick, its ratio of 1.43 is over that, so it is cut at 140.
                b -= ratio;
            } else {
                bottom = top - b * delta / u;
                bLast = true;
            }
            // Two rows with the same values for each layer, one for each end, so that the profile
            // plots as steps.
            out << model_row(t, top, r, q) << '\n' << model_row(t, bottom - 0.005, r, q) << '\n';
            if (bLast) break;
            top = bottom;
        }
    }
    // No sounding had both a model and a response: nothing is written and the status stays 1.
    if (istat == 1) return;
    istat = save_file(sFile, out.str(), "M1D_Write_StepModel", set);
}

void m1d_write_smoothmodel(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, int32_t& istat) {
    istat = 1;
    std::ostringstream out;
    out << kModelLabels << '\n' << mirso_origin_line("  ") << '\n';
    for (int32_t k = 1; k <= std::min(md.NS1D, cf.NTrn); ++k) {
        const hm1d& r = md.hS1D[static_cast<std::size_t>(k - 1)];
        if (r.NLayer < 1) continue;
        istat = 0;
        const auto& t = cf.hTrn[static_cast<std::size_t>(k - 1)];
        double top = t.DZRX;
        // An extra row puts the first layer's values at the surface; the loop then gives one row
        // at the middle of each layer. From elevation 100, thicknesses of 10 and 20 give rows at
        // 100, 95 and 80.
        out << model_row(t, top, r, 0) << '\n';
        for (int32_t j = 0; j < std::min(r.NLayer, MLAYER); ++j) {
            const auto q = static_cast<std::size_t>(j);
            out << model_row(t, top - r.fThk[q] / 2.0, r, q) << '\n';
            top -= r.fThk[q];
        }
    }
    if (istat == 1) return;
    istat = save_file(sFile, out.str(), "M1D_Write_SmoothModel");
}

}  // namespace inloop_inversion::ivx_data

namespace inloop_inversion::obs_file {

namespace shared = ::ivx_data;

void obs_write(::ivx_data::control_file& cf, const std::string& sFile, int32_t n, std::span<const ivx_data::hm1d> records, int32_t& istat,
               ivx_data::file_set* set) {
    istat = 1;
    if (n < 1) return;
    std::ostringstream out;
    out << "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ,"
           "TEMcalc,TEM%diff\n"
        << ivx_data::mirso_origin_line(" ") << '\n';
    const auto r8 = [](double v) { return str_util::str_write_r8(v, "(F14.3)"); };
    const auto e5 = [](float v) { return str_util::str_write_r4(v, "(ES14.5)"); };
    // The smallest of the three counts keeps both the record and the sounding index in range.
    for (int32_t k = 1; k <= std::min({n, cf.NTrn, static_cast<int32_t>(records.size())}); ++k) {
        const auto& r = records[static_cast<std::size_t>(k - 1)];
        if (r.NLayer < 1 || r.NTW < 1) continue;
        istat = 0;
        const auto& t = cf.hTrn[static_cast<std::size_t>(k - 1)];
        int32_t m = 1;
        for (int32_t i = 0; i < std::min(t.NTW, shared::MXTW); ++i) {
            const auto q = static_cast<std::size_t>(i);
            // Both stay empty when no model window matches, so the observed data of that window
            // are still written.
            std::string sCalc, sDiff;
            if (const int32_t j = ivx_data::match_window(r, m, t.FTWC[q], 100.0f); j > 0) {
                // The difference is relative to the larger magnitude: observed 110 and calculated
                // 100 give 9.09 percent. The small constant in the divisor covers two zeros, and
                // an asterisk stands where either value is missing.
                const float obs = t.FNVOBS[q];
                const float calc = r.fCalc[static_cast<std::size_t>(j - 1)];
                sCalc = e5(calc);
                if (calc > missing_value::FSET_ABOVE && obs > missing_value::FSET_ABOVE)
                    sDiff = e5(100.0f * (obs - calc) / (std::max(std::fabs(obs), std::fabs(calc)) + 1.0E-8f));
                else
                    sDiff = "*";
                // The search start moves on by one for each match. As j is at least m, it cannot
                // pass the window right after the one just used.
                ++m;
            }
            // Fields are joined by hand here: the last two may be empty.
            std::string line;
            // The order must follow the label line above: fifteen fields for fifteen labels.
            const std::string f[] = {r8(t.DSRX), r8(t.DXRX), r8(t.DYRX), r8(t.DZRX), r8(t.DRXSTN), r8(t.DTXSTN),
                                     str_util::str_write_r4(t.FTWC[q], "(1P,G14.4E1)"),
                                     str_util::str_write_r4(t.FTWW[q], "(1P,G14.4E1)"), e5(t.FNVOBS[q]),
                                     str_util::str_write_r4(t.FNVERR[q], "(F8.2)"), str_util::str_write_i4(t.INVWGT[q][0]),
                                     str_util::str_write_i4(t.INVWGT[q][1]), str_util::str_write_i4(t.INVWGT[q][2]),
                                     sCalc, sDiff};
            for (std::size_t c = 0; c < std::size(f); ++c) {
                std::string s(str_util::trim_right(str_util::cut(f[c], 16)));
                // An empty calculated value still gets its comma, which keeps the last column in
                // its place.
                if (c + 1 < std::size(f) && s.size() < 16) s += ',';
                line += s;
            }
            out << line << '\n';
        }
    }
    if (istat == 1) return;
    istat = ivx_data::save_file(sFile, out.str(), "OBS_Write", set);
}

}  // namespace inloop_inversion::obs_file
