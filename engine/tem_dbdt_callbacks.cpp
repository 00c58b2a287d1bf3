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
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "numerics/nan_ieee.h"
#include "tem_physics/tem_ares.h"
#include "tem_physics/tem_dvds.h"

namespace tem_dbdt {

tem_dvds::sounding& forward_model() {
    static tem_dvds::sounding model([](const tem_dvds::report_lines& lines) {
        int32_t n = 0;
        for (const auto& line : lines) log_file::sError[n++] = line;
        log_file::logerr(n);
    });
    return model;
}

namespace {

// asinh(1e12 V) keeps the rows of nV-sized transients near unit size.
constexpr float fScale = 1.0e12f;
// A log-conductivity this far from the prior (about 17 decades of
// resistivity) is no model at all.
constexpr float fParamLimit = 40.0f;

std::string i0_pair(std::string_view a, int32_t i, std::string_view b, int32_t j) {
    return fortran_format::write("(2(A,I0))", {a, i, b, j}).value_or(std::string(a));
}

// Row count against the working set: the three-line report of a routine.
void check_rows(std::string_view sRoutine, int32_t NDR) {
    using tem_data::NL;
    using tem_data::NTW;
    const int32_t expected = NTW + 3 * NL - 3;
    if (NDR == expected) return;
    log_file::sError[0] = std::string(sRoutine) + ".ERROR";
    log_file::sError[1] = i0_pair("NDR=", NDR, " /= NTW+3*NL-3=", expected);
    log_file::sError[2] = i0_pair("NTW=", NTW, ",  NL=", NL);
    log_file::logerr(3);
}

// A vector the callbacks work on: every parameter a number within the
// limit, and no layer resistivity clamped when the working layers take it
// (they and the record then hold its model). Otherwise the flag becomes -1.
bool take_vector(int32_t NP, std::span<const float> FPR, int32_t& iflag) {
    for (int32_t j = 1; j <= NP; ++j) {
        const float p = FPR[j - 1];
        if (nan_util::sisnan(p) || p < -fParamLimit || p > fParamLimit) {
            iflag = -1;
            return false;
        }
    }
    const int32_t status = inv_data::pv_to_temlayers(NP, FPR);
    if (status != 0) iflag = -1;
    return status == 0;
}

// A coincident or single loop measures its own flux: the vertical response
// averaged over the loop, not the one at its centre.
bool own_loop() { return tem_data::BZONLY && tem_data::ISURVEY == 4; }

// The forward run of the working model into FVZMOD or FVXYZMOD; its status
// (non-zero after a reported failure, the response then all zero).
[[nodiscard]] int32_t forward_run() {
    using namespace tem_data;
    share_cores();
    if (own_loop()) return forward_model().col_fwd_vz(FTXLX, FTXLY, NL, FRES, FTHK, NTW, FVZMOD);
    if (BZONLY) return forward_model().inl_fwd_vz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW, FVZMOD);
    return forward_model().fxl_fwd_vxyz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW, FVXYZMOD);
}

// Response of window w (1-based) of the last forward run: the vertical
// component, signed, or the magnitude of the components that count.
float response(int32_t w) {
    using namespace tem_data;
    if (BZONLY) return FVZMOD[w - 1];
    float s = 0.0f;
    for (int c = 0; c < 3; ++c)
        if (ITWCMP[w - 1][c] != 0) s += FVXYZMOD[w - 1][c] * FVXYZMOD[w - 1][c];
    return std::sqrt(s);
}

// A constraint entry list applied to rows base + its row numbers; entries
// whose row lies beyond the NDR rows are left out.
template <class Apply>
void constraint_rows(int32_t NDR, Apply apply) {
    using namespace inv_data;
    const int32_t base = tem_data::NTW;
    auto list = [&](int32_t off, int32_t k, const std::vector<int32_t>& I, const std::vector<int32_t>& J,
                    const std::vector<float>& F) {
        for (int32_t t = 0; t < k; ++t) {
            const int32_t row = base + off + I[t];
            if (row >= 1 && row <= NDR) apply(row, J[t], F[t]);
        }
    };
    list(0, KRDP, IRDP, JRDP, FRDP);
    list(NRDP, KRDZ, IRDZ, JRDZ, FRDZ);
    list(NRDP + NOFFZZ, KRDZZ, IRDZZ, JRDZZ, FRDZZ);
}

iteration_observer observer;

}  // namespace

void share_cores() {
    // Beyond 8 the forward model's threads gain little on one sounding.
    constexpr int32_t kMostThreads = 8;
    if (side_by_side::recording()) forward_model().set_threads(std::min(side_by_side::threads_for_item(), kMostThreads));
}

void quolafwd(int32_t NDR, int32_t NP, std::span<const float> FPR, std::span<float> FDR, int32_t& iflag) {
    using namespace tem_data;
    using inv_data::FDCALC;
    using inv_data::FDOBS;
    const int32_t nrow = std::min<int32_t>(NDR, static_cast<int32_t>(std::min(FDCALC.size(), FDR.size())));
    std::fill_n(FDCALC.begin(), std::max(nrow, 0), 0.0f);
    std::fill_n(FDR.begin(), std::max(nrow, 0), 0.0f);

    check_rows("QUOLAFwd", NDR);
    if (!take_vector(NP, FPR, iflag)) return;

    // A model the forward model could not compute has a zero response, whose
    // residuals would score it as a fit: it is refused like a vector outside
    // the limits, FDR left all zero.
    if (forward_run() != 0) {
        iflag = -1;
        return;
    }
    std::copy_n(FPR.begin(), NP, inv_data::FPR0.begin());
    const int32_t ndata = std::min(NTW, nrow);
    for (int32_t i = 1; i <= ndata; ++i) {
        const float v = response(i);
        FVMOD[i - 1] = v;
        FDCALC[i - 1] = fasinh(fScale * v) * inv_data::FWD[i - 1];
        // A window the forward model could not compute is not fitted.
        if (forward_model().BNOTCOMPUTED[i - 1]) FDCALC[i - 1] = FDOBS[i - 1];
    }
    constraint_rows(nrow, [&](int32_t row, int32_t col, float f) { FDCALC[row - 1] += f * FPR[col - 1]; });

    for (int32_t k = 1; k <= nrow; ++k) FDR[k - 1] = FDCALC[k - 1] - FDOBS[k - 1];
    // The working response and the record then hold this trial's, as the
    // residuals give them: what follows the fit (the model's apparent
    // resistivities) takes the last evaluation's.
    inv_data::dv_to_temdata(NDR, FDR);
}

void set_iteration_observer(iteration_observer obs) { observer = std::move(obs); }

void report_iteration(int32_t iteration, int32_t NP, std::span<const float> FPR, int32_t NDR,
                      std::span<const float> FDR) {
    if (!observer) return;
    using tem_data::NTW;
    const int32_t nrow =
        std::min<int32_t>(NDR, static_cast<int32_t>(std::min(inv_data::FDCALC.size(), FDR.size())));
    float sd = 0.0f;
    float sm = 0.0f;
    for (int32_t k = 1; k <= nrow; ++k) (k <= NTW ? sd : sm) += FDR[k - 1] * FDR[k - 1];
    iteration_report r{.iteration = iteration, .NP = NP, .FPR = FPR, .NDR = NDR, .FDR = FDR};
    r.fdmis = NTW > 0 ? std::sqrt(sd / static_cast<float>(NTW)) : 0.0f;
    r.fmmis = NDR > NTW ? std::sqrt(sm / static_cast<float>(NDR - NTW)) : 0.0f;
    r.fimis = NDR > 0 ? std::sqrt((sd + sm) / static_cast<float>(NDR)) : 0.0f;
    observer(r);
}

void quolajac(int32_t NDR, int32_t NP, std::span<const float> FPR, minpack::mat_view FAJAC, int32_t& iflag) {
    using namespace tem_data;
    const int32_t nrow = std::min(NDR, FAJAC.ld());
    const int32_t ncol = std::min(NP, FAJAC.cols());
    for (int32_t j = 1; j <= FAJAC.cols(); ++j)
        for (int32_t i = 1; i <= FAJAC.ld(); ++i) FAJAC(i, j) = 0.0f;
    inv_data::ITERJAC = iflag;

    check_rows("QUOLAJac", NDR);
    if (!take_vector(NP, FPR, iflag)) return;

    // The responses belong to the last residual evaluation; a vector that has
    // moved since needs its own.
    for (int32_t j = 1; j <= NP; ++j) {
        if (std::abs(FPR[j - 1] - inv_data::FPR0[j - 1]) > 100.0f * real_util::spacing(FPR[j - 1])) {
            // No derivatives of the magnitude without the response itself.
            if (forward_run() != 0) {
                iflag = -1;
                return;
            }
            break;
        }
    }

    const int32_t ndata = std::min(NTW, nrow);
    if (inv_data::BJACHALF && BZONLY) {
        vzhalf_ajac(FAJAC);
    } else {
        auto slope = [](float D, float V) { return fScale * D / std::sqrt((fScale * V) * (fScale * V) + 1.0f); };
        if (iflag >= 3) {
            // Derivatives with respect to conductivity, kept from the second
            // Jacobian, turned into log-derivatives at the current model.
            for (int32_t w = 1; w <= ndata; ++w) {
                const float V = response(w);
                for (int32_t j = 1; j <= ncol; ++j)
                    FAJAC(w, j) = slope(inv_data::fdvdsav(w, j) / FRES[j - 1], V);
            }
        } else {
            share_cores();
            // Every layer's derivatives at once; layer j's windows at (j - 1) NTW.
            const size_t ncolumns = static_cast<size_t>(std::max(NL, 1)) * static_cast<size_t>(std::max(NTW, 0));
            std::vector<float> dvz(BZONLY ? ncolumns : 0);
            std::vector<std::array<float, 3>> dvxyz(BZONLY ? 0 : ncolumns);
            const int32_t dstatus = own_loop() ? forward_model().col_jacobian_vz(FTXLX, FTXLY, NL, FRES, FTHK, NTW, dvz)
                                    : BZONLY
                                        ? forward_model().inl_jacobian_vz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW, dvz)
                                        : forward_model().fxl_jacobian_vxyz(FTXLX, FTXLY, FRXX, FRXY, NL, FRES, FTHK, NTW,
                                                                      dvxyz);
            // A failed derivative is all zero: a column that would steer
            // the minimiser and the statistics as if the layer did not
            // count. The matrix is refused instead.
            if (dstatus != 0) {
                iflag = -1;
                return;
            }
            for (int32_t j = 1; j <= std::min(NL, ncol); ++j) {
                const size_t at = static_cast<size_t>(j - 1) * static_cast<size_t>(NTW);
                for (int32_t w = 1; w <= ndata; ++w) {
                    const float V = response(w);
                    float D = 0.0f;
                    if (BZONLY) {
                        D = dvz[at + w - 1];
                    } else if (V != 0.0f) {
                        float s = 0.0f;
                        for (int c = 0; c < 3; ++c)
                            if (ITWCMP[w - 1][c] != 0) s += FVXYZMOD[w - 1][c] * dvxyz[at + w - 1][c];
                        D = s / V;
                    }
                    inv_data::fdvdsav(w, j) = D * FRES[j - 1];
                    FAJAC(w, j) = slope(D, V);
                }
            }
        }
        for (int32_t w = 1; w <= ndata; ++w)
            for (int32_t j = 1; j <= ncol; ++j) FAJAC(w, j) *= inv_data::FWD[w - 1];
    }

    // The windows the forward model could not compute are not fitted.
    for (int32_t w = 1; w <= ndata; ++w)
        if (forward_model().BNOTCOMPUTED[w - 1])
            for (int32_t j = 1; j <= ncol; ++j) FAJAC(w, j) = 0.0f;

    constraint_rows(nrow, [&](int32_t row, int32_t col, float f) {
        if (col >= 1 && col <= ncol) FAJAC(row, col) += f;
    });
}

void printa(std::ostream& out, int32_t NL, int32_t NTW, minpack::mat_view A) {
    using tem_data::FTWC;
    using tem_data::FZDEPTH;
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

int32_t apparent_resistivity(std::span<const float> FVDATA, std::span<float> FARES) {
    using namespace tem_data;
    tem_physics::reports messages;
    const int32_t status = tem_ares::ares_dbdt(ISURVEY, FTXLX, FTXLY, FTXRAMP, FTXFREQ, FRXX, FRXY, NTW, FTWC, FTWW,
                                               ITWCMP, FVDATA, FARES, messages);
    for (const auto& m : messages) log_file::logerr(static_cast<int32_t>(m.size()), m);
    std::fill(FARES.begin() + std::clamp(NTW, 0, MXTW), FARES.end(), 0.0f);
    return status;
}

}  // namespace

int32_t update_arobs() { return apparent_resistivity(tem_data::FVOBS, tem_data::FAROBS); }

int32_t update_armod() { return apparent_resistivity(tem_data::FVMOD, tem_data::FARMOD); }

}  // namespace tem_dbdt
