// The residual and Jacobian callbacks of the minimiser for the current
// sounding, and the apparent resistivities of its observed and model
// transients.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/side_by_side.h"
#include "common/small_functions.h"
#include "common/str_util.h"
#include "engine/inv_data.h"
#include "engine/run_state.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "numerics/nan_ieee.h"
#include "tem_physics/tem_ares.h"
#include "tem_physics/tem_dvds.h"

namespace engine::tem_dbdt {

namespace {

// asinh(1e12 V) keeps the rows of nV-sized transients near unit size.
constexpr float fScale = 1.0e12f;
// A log-conductivity this far from the prior (about 17 decades of
// resistivity) is no model at all.
constexpr float fParamLimit = 40.0f;

std::string i0_pair(std::string_view a, int32_t i, std::string_view b, int32_t j) {
    return fortran_format::write("(2(A,I0))", {a, i, b, j}).value_or(std::string(a));
}

// Rows and parameters against the working set: a call with a row count
// other than NTW + 3 NL - 3, or a parameter count other than NL, is
// refused (the flag -1), with the three-line report of the routine handed
// to the run.
bool rows_fit(run_state& run, std::string_view sRoutine, int32_t NDR, int32_t NP, int32_t& iflag) {
    const tem_data::data& td = run.tem_data;
    const int32_t NL = td.NL;
    const int32_t NTW = td.NTW;
    const int32_t expected = NTW + 3 * NL - 3;
    if (NDR == expected && NP == NL) return true;
    run.report({{std::string(sRoutine) + ".ERROR",
                 NDR != expected ? i0_pair("NDR=", NDR, " /= NTW+3*NL-3=", expected) : i0_pair("NP=", NP, " /= NL=", NL),
                 i0_pair("NTW=", NTW, ",  NL=", NL)}});
    iflag = -1;
    return false;
}

// A vector the callbacks work on: every parameter a number within the
// limit, and no layer resistivity clamped when the working layers take it
// (they then hold its model; the record keeps the accepted one).
// Otherwise the flag becomes -1.
bool take_vector(run_state& run, int32_t NP, std::span<const float> FPR, int32_t& iflag) {
    for (int32_t j = 1; j <= NP; ++j) {
        const float p = FPR[j - 1];
        if (nan_util::sisnan(p) || p < -fParamLimit || p > fParamLimit) {
            iflag = -1;
            return false;
        }
    }
    const int32_t status = inv_data::pv_to_working_layers(run, NP, FPR);
    if (status != 0) iflag = -1;
    return status == 0;
}

// A coincident or single loop measures its own flux: the vertical response
// averaged over the loop, not the one at its centre.
bool own_loop(const tem_data::data& td) { return td.BZONLY && td.ISURVEY == 4; }

// The forward run of the working model into FVZMOD or FVXYZMOD; its status
// (non-zero after a reported failure, the response then all zero).
[[nodiscard]] int32_t forward_run(run_state& run) {
    const tem_data::data& td = run.tem_data;
    const int32_t NL = td.NL, NTW = td.NTW;
    const float FTXLX = td.FTXLX, FTXLY = td.FTXLY, FRXX = td.FRXX, FRXY = td.FRXY;
    const auto& FRES = td.FRES;
    const auto& FTHK = td.FTHK;
    auto& FVZMOD = run.tem_dbdt.FVZMOD;
    auto& FVXYZMOD = run.tem_dbdt.FVXYZMOD;
    const bool BZONLY = td.BZONLY;
    share_cores(run);
    if (own_loop(td)) return run.tem_dvds.col_fwd_vz(FTXLX, FTXLY, NL, FRES, FTHK, NTW, FVZMOD);
    if (BZONLY) return run.tem_dvds.inl_fwd_vz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW, FVZMOD);
    return run.tem_dvds.fxl_fwd_vxyz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW, FVXYZMOD);
}

// Response of window w (1-based) of the last forward run: the vertical
// component, signed, or the magnitude of the components that count.
float response(const run_state& run, int32_t w) {
    const tem_data::data& td = run.tem_data;
    const data& out = run.tem_dbdt;
    if (td.BZONLY) return out.FVZMOD[w - 1];
    float s = 0.0f;
    for (int c = 0; c < 3; ++c)
        if (td.ITWCMP[w - 1][c] != 0) s += out.FVXYZMOD[w - 1][c] * out.FVXYZMOD[w - 1][c];
    return std::sqrt(s);
}

// A constraint entry list applied to rows base + its row numbers; entries
// whose row lies beyond the NDR rows are left out.
template <class Apply>
void constraint_rows(const run_state& run, int32_t NDR, Apply apply) {
    const inv_data::data& iv = run.inv_data;
    const int32_t base = run.tem_data.NTW;
    auto list = [&](int32_t off, int32_t k, const std::vector<int32_t>& I, const std::vector<int32_t>& J,
                    const std::vector<float>& F) {
        for (int32_t t = 0; t < k; ++t) {
            const int32_t row = base + off + I[t];
            if (row >= 1 && row <= NDR) apply(row, J[t], F[t]);
        }
    };
    list(0, iv.KRDP, iv.IRDP, iv.JRDP, iv.FRDP);
    list(iv.NRDP, iv.KRDZ, iv.IRDZ, iv.JRDZ, iv.FRDZ);
    list(iv.NRDP + iv.NOFFZZ, iv.KRDZZ, iv.IRDZZ, iv.JRDZZ, iv.FRDZZ);
}

}  // namespace

void share_cores(run_state& run) {
    // Beyond 8 the forward model's threads gain little on one sounding.
    constexpr int32_t kMostThreads = 8;
    if (side_by_side::recording()) run.tem_dvds.set_threads(std::min(side_by_side::threads_for_item(), kMostThreads));
}

void quolafwd(run_state& run, int32_t NDR, int32_t NP, std::span<const float> FPR, std::span<float> FDR,
              int32_t& iflag) {
    const tem_data::data& td = run.tem_data;
    inv_data::data& iv = run.inv_data;
    std::vector<float>& FDCALC = iv.FDCALC;
    const std::vector<float>& FDOBS = iv.FDOBS;
    const int32_t nrow = std::min<int32_t>(NDR, static_cast<int32_t>(std::min(FDCALC.size(), FDR.size())));
    std::fill_n(FDCALC.begin(), std::max(nrow, 0), 0.0f);
    std::fill_n(FDR.begin(), std::max(nrow, 0), 0.0f);

    if (!rows_fit(run, "QUOLAFwd", NDR, NP, iflag) || !take_vector(run, NP, FPR, iflag)) return;

    // A model the forward model could not compute has a zero response, whose
    // residuals would score it as a fit: it is refused like a vector outside
    // the limits, FDR left all zero.
    if (forward_run(run) != 0) {
        iflag = -1;
        return;
    }
    std::copy_n(FPR.begin(), NP, iv.FPR0.begin());
    const int32_t ndata = std::min(td.NTW, nrow);
    for (int32_t i = 1; i <= ndata; ++i) {
        const float v = response(run, i);
        FDCALC[i - 1] = fasinh(fScale * v) * iv.FWD[i - 1];
        // A window the forward model could not compute is not fitted.
        if (run.tem_dvds.BNOTCOMPUTED[i - 1]) FDCALC[i - 1] = FDOBS[i - 1];
    }
    constraint_rows(run, nrow, [&](int32_t row, int32_t col, float f) { FDCALC[row - 1] += f * FPR[col - 1]; });

    for (int32_t k = 1; k <= nrow; ++k) FDR[k - 1] = FDCALC[k - 1] - FDOBS[k - 1];
}

void report_iteration(run_state& run, int32_t iteration, int32_t NP, std::span<const float> FPR, int32_t NDR,
                      std::span<const float> FDR) {
    const iteration_observer& observer = run.tem_dbdt.observer;
    if (!observer) return;
    const int32_t NTW = run.tem_data.NTW;
    const int32_t nrow =
        std::min<int32_t>(NDR, static_cast<int32_t>(std::min(run.inv_data.FDCALC.size(), FDR.size())));
    float sd = 0.0f;
    float sm = 0.0f;
    for (int32_t k = 1; k <= nrow; ++k) (k <= NTW ? sd : sm) += FDR[k - 1] * FDR[k - 1];
    iteration_report r{.iteration = iteration, .NP = NP, .FPR = FPR, .NDR = NDR, .FDR = FDR};
    r.fdmis = NTW > 0 ? std::sqrt(sd / static_cast<float>(NTW)) : 0.0f;
    r.fmmis = NDR > NTW ? std::sqrt(sm / static_cast<float>(NDR - NTW)) : 0.0f;
    r.fimis = NDR > 0 ? std::sqrt((sd + sm) / static_cast<float>(NDR)) : 0.0f;
    observer(r);
}

void quolajac(run_state& run, int32_t NDR, int32_t NP, std::span<const float> FPR, minpack::mat_view FAJAC,
              int32_t& iflag) {
    const tem_data::data& td = run.tem_data;
    inv_data::data& iv = run.inv_data;
    const int32_t nrow = std::min(NDR, FAJAC.ld());
    const int32_t ncol = std::min(NP, FAJAC.cols());
    for (int32_t j = 1; j <= FAJAC.cols(); ++j)
        for (int32_t i = 1; i <= FAJAC.ld(); ++i) FAJAC(i, j) = 0.0f;
    iv.ITERJAC = iflag;

    if (!rows_fit(run, "QUOLAJac", NDR, NP, iflag) || !take_vector(run, NP, FPR, iflag)) return;

    // The responses belong to the last residual evaluation; a vector that has
    // moved since needs its own.
    for (int32_t j = 1; j <= NP; ++j) {
        if (std::abs(FPR[j - 1] - iv.FPR0[j - 1]) > 100.0f * real_util::spacing(FPR[j - 1])) {
            // No derivatives of the magnitude without the response itself.
            if (forward_run(run) != 0) {
                iflag = -1;
                return;
            }
            break;
        }
    }

    const int32_t ndata = std::min(td.NTW, nrow);
    if (iv.BJACHALF && td.BZONLY) {
        vzhalf_ajac(run, FAJAC);
    } else {
        auto slope = [](float D, float V) { return fScale * D / std::sqrt((fScale * V) * (fScale * V) + 1.0f); };
        if (iflag >= 3) {
            // Derivatives with respect to conductivity, kept from the second
            // Jacobian, turned into log-derivatives at the current model.
            for (int32_t w = 1; w <= ndata; ++w) {
                const float V = response(run, w);
                for (int32_t j = 1; j <= ncol; ++j) FAJAC(w, j) = slope(iv.fdvdsav(w, j) / td.FRES[j - 1], V);
            }
        } else {
            share_cores(run);
            const int32_t NL = td.NL, NTW = td.NTW;
            const float FTXLX = td.FTXLX, FTXLY = td.FTXLY, FRXX = td.FRXX, FRXY = td.FRXY;
            const auto& FRES = td.FRES;
            const auto& FTHK = td.FTHK;
            const bool BZONLY = td.BZONLY;
            // Every layer's derivatives at once; layer j's windows at (j - 1) NTW.
            const size_t ncolumns = static_cast<size_t>(std::max(NL, 1)) * static_cast<size_t>(std::max(NTW, 0));
            std::vector<float> dvz(BZONLY ? ncolumns : 0);
            std::vector<std::array<float, 3>> dvxyz(BZONLY ? 0 : ncolumns);
            const int32_t dstatus = own_loop(td) ? run.tem_dvds.col_jacobian_vz(FTXLX, FTXLY, NL, FRES, FTHK, NTW, dvz)
                                    : BZONLY
                                        ? run.tem_dvds.inl_jacobian_vz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW, dvz)
                                        : run.tem_dvds.fxl_jacobian_vxyz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW,
                                                                      dvxyz);
            // A failed derivative is all zero: a column that would steer
            // the minimiser and the statistics as if the layer did not
            // count. The matrix is refused instead.
            if (dstatus != 0) {
                iflag = -1;
                return;
            }
            const auto& FVXYZMOD = run.tem_dbdt.FVXYZMOD;
            for (int32_t j = 1; j <= std::min(NL, ncol); ++j) {
                const size_t at = static_cast<size_t>(j - 1) * static_cast<size_t>(NTW);
                for (int32_t w = 1; w <= ndata; ++w) {
                    const float V = response(run, w);
                    float D = 0.0f;
                    if (BZONLY) {
                        D = dvz[at + w - 1];
                    } else if (V != 0.0f) {
                        float s = 0.0f;
                        for (int c = 0; c < 3; ++c)
                            if (td.ITWCMP[w - 1][c] != 0) s += FVXYZMOD[w - 1][c] * dvxyz[at + w - 1][c];
                        D = s / V;
                    }
                    iv.fdvdsav(w, j) = D * FRES[j - 1];
                    FAJAC(w, j) = slope(D, V);
                }
            }
        }
        for (int32_t w = 1; w <= ndata; ++w)
            for (int32_t j = 1; j <= ncol; ++j) FAJAC(w, j) *= iv.FWD[w - 1];
    }

    // The windows the forward model could not compute are not fitted.
    for (int32_t w = 1; w <= ndata; ++w)
        if (run.tem_dvds.BNOTCOMPUTED[w - 1])
            for (int32_t j = 1; j <= ncol; ++j) FAJAC(w, j) = 0.0f;

    constraint_rows(run, nrow, [&](int32_t row, int32_t col, float f) {
        if (col >= 1 && col <= ncol) FAJAC(row, col) += f;
    });
}

minpack::fcn_t residual_callback(run_state& run) {
    return [&run](int32_t NDR, int32_t NP, std::span<const float> FPR, std::span<float> FDR, int32_t& iflag) {
        quolafwd(run, NDR, NP, FPR, FDR, iflag);
    };
}

minpack::jac_t jacobian_callback(run_state& run) {
    return [&run](int32_t NDR, int32_t NP, std::span<const float> FPR, minpack::mat_view FAJAC, int32_t& iflag) {
        quolajac(run, NDR, NP, FPR, FAJAC, iflag);
    };
}

void printa(const tem_data::data& td, std::ostream& out, int32_t NL, int32_t NTW, minpack::mat_view A) {
    const auto& FTWC = td.FTWC;
    const auto& FZDEPTH = td.FZDEPTH;
    out << "\"Sensitivity matrix:\"\n";
    out << "\"msec\" \"log10(msec)\" \"Depth\" \"log10(Depth)\" \"A\" \"fASINH(A)\"\n";
    for (int32_t i = 1; i <= NTW; ++i) {
        for (int32_t j = 1; j <= NL; ++j) {
            const float a = A(i, j);
            const auto line = fortran_format::write(
                "(1P,6G14.6)", {FTWC[i - 1], std::log10(FTWC[i - 1]), FZDEPTH[j - 1], std::log10(FZDEPTH[j - 1]), a,
                                fasinh(1.0e6f * a)});
            out << line.value_or("") << '\n';
        }
    }
}

namespace {

int32_t apparent_resistivity(const tem_data::data& td, std::span<const float> FVDATA, std::span<float> FARES) {
    tem_physics::reports messages;
    const int32_t status = tem_ares::ares_dbdt(td.ISURVEY, td.FTXLX, td.FTXLY, td.FTXRAMP, td.FTXFREQ, td.FRXX, td.FRXY,
                                               td.NTW, td.FTWC, td.FTWW, td.ITWCMP, FVDATA, FARES, messages);
    for (const auto& m : messages) log_file::logerr(static_cast<int32_t>(m.size()), m);
    std::fill(FARES.begin() + std::clamp(td.NTW, 0, MXTW), FARES.end(), 0.0f);
    return status;
}

}  // namespace

int32_t update_arobs(tem_data::data& td) { return apparent_resistivity(td, td.FVOBS, td.FAROBS); }

int32_t update_armod(tem_data::data& td) { return apparent_resistivity(td, td.FVMOD, td.FARMOD); }

}  // namespace engine::tem_dbdt
