/*
 * Fits a line to station positions by weighted least squares on their across-line distances.
 * linefit_get drives it: linefit_initialize copies the stations into the work data and estimates
 * an azimuth, linefit_iteration takes damped steps using the forward, Jacobian and error routines,
 * and further steps follow with weights drawn from the last residuals. The parameters are two
 * offsets from the mean position and an azimuth in radians, so the work data must be filled before
 * any step. The rotation and the plot stand apart and take their line from the caller.
 */
#include "review_plots/rls_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/file_rewrite.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/sort_util.h"
#include "kit/kit.h"
#include "numerics/packed_cholesky.h"
#include "numerics/survey_geometry.h"

namespace rls_line {

namespace {

constexpr float kDegToRad = survey_geometry::DEG_TO_RAD_SHORT;
constexpr float kRadToDeg = survey_geometry::RAD_TO_DEG;

constexpr bool bTrace = true;
constexpr bool bReport = true;

std::size_t u(int32_t i) { return static_cast<std::size_t>(i); }

// A value that cannot be formatted becomes twelve asterisks, so a report line is still produced.
std::string f12(float v, int decimals) {
    return fortran_format::write("(F12." + std::to_string(decimals) + ")", {v}).value_or(std::string(12, '*'));
}

}  // namespace

// Sorts indices, drops a quarter of the values at each end and averages the rest under a cosine
// bell centred on the middle rank. Eight values keep ranks 3 to 6 with weights of about 0.15,
// 0.85, 0.85 and 0.15. An empty input gives 0.
void taperedalphamean(int32_t ND, std::span<const float> fDV, float& fAlphaMean) {
    fAlphaMean = 0.0f;
    ND = std::min(ND, static_cast<int32_t>(fDV.size()));
    if (ND <= 0) return;
    std::vector<int32_t> js(u(ND));
    sort_util::heapsort_r4(ND, fDV, js);
    // js holds 1-based indices into fDV, and i is a 1-based rank, hence the two subtractions.
    auto sorted = [&](int32_t i) { return fDV[u(js[u(i - 1)] - 1)]; };
    const int32_t iMedian = (ND + 1) / 2;
    // Too few values to trim: the middle one is taken, which for two values is the smaller.
    if (ND <= 3) {
        fAlphaMean = sorted(iMedian);
        return;
    }
    const int32_t nDrop = ND / 4, iBeg = nDrop + 1, iEnd = ND - nDrop;
    const float fI0 = static_cast<float>(ND + 1) / 2.0f;
    // The divisor reaches one rank past the first kept one, so the outermost kept values still get
    // some weight.
    const float fScale = static_cast<float>(M_PI) / static_cast<float>(iMedian - iBeg + 1);
    float sw = 0.0f, swx = 0.0f;
    for (int32_t i = iBeg; i <= iEnd; ++i) {
        const float w = 0.5f * (1.0f + std::cos((static_cast<float>(i) - fI0) * fScale));
        sw += w;
        swx += w * sorted(i);
    }
    fAlphaMean = sw > 0.0f ? swx / sw : sorted(iMedian);
}

// Full weight up to 1.5, then falling as 1 / a without ever reaching zero: 3 gives 0.5.
float fwgt_huber(float fXS) {
    const float a = std::fabs(fXS);
    return a <= 1.5f ? 1.0f : 1.5f / a;
}

// Follows the Huber weight up to 3.5, then tapers to zero at 8, so a far station drops out
// altogether. The pieces meet at 3.5, where both give 1.5 / 3.5; a value of 5 gives 0.2.
float fwgt_hampel(float fXS) {
    const float a = std::fabs(fXS);
    if (a <= 1.5f) return 1.0f;
    if (a <= 3.5f) return 1.5f / a;
    if (a < 8.0f) return 1.5f * (8.0f - a) / (4.5f * a);
    return 0.0f;
}

// Replaces the matrix in fAm by its factor, so a caller that needs the matrix again must keep a
// copy.
void dllt(int32_t N, int32_t NN2, std::span<float> fAm, int32_t& iError) {
    iError = packed_cholesky::dllt(N, NN2, fAm);
}

void bllt(int32_t N, int32_t NN2, std::span<const float> fLm, std::span<const float> fYv, std::span<float> fXv) {
    std::copy_n(fYv.begin(), N, fXv.begin());
    packed_cholesky::bllt(N, NN2, fLm, fXv);
}

void linefit_initialize(data& S, int32_t NS, std::span<const float> fXS, std::span<const float> fYS, float& fXS0,
                        float& fYS0, float& fUazm, float& fDUinc, int32_t& iError) {
    iError = 0;
    fXS0 = fYS0 = 0.0f;
    S.fXSavg = S.fYSavg = 0.0f;
    fUazm = 90.0f;
    fDUinc = 1.0f;
    NS = std::min({NS, static_cast<int32_t>(fXS.size()), static_cast<int32_t>(fYS.size())});
    if (NS <= 0) {
        iError = 2;
        return;
    }
    if (NS == 1) {
        fXS0 = fXS[0];
        fYS0 = fYS[0];
        iError = 1;
        return;
    }
    // The buffers only grow, so they may be longer than NS; the steps must be given the count and
    // not take it from the vector sizes.
    if (S.fXS1.size() < u(NS)) {
        S.fXS1.resize(u(NS));
        S.fYS1.resize(u(NS));
    }
    std::copy_n(fXS.begin(), NS, S.fXS1.begin());
    std::copy_n(fYS.begin(), NS, S.fYS1.begin());
    float sx = 0.0f, sy = 0.0f, sd = 0.0f;
    std::vector<float> d, ex, ey;
    for (int32_t i = 0; i < NS; ++i) {
        sx += fXS[u(i)];
        sy += fYS[u(i)];
        if (i + 1 == NS) break;
        const float dx = fXS[u(i + 1)] - fXS[u(i)], dy = fYS[u(i + 1)] - fYS[u(i)];
        const float dd = std::sqrt(dx * dx + dy * dy);
        sd += dd;
        // A step this short has no dependable direction, and a zero one would divide by zero. It
        // still counts in the plain mean interval but not in the trimmed means.
        if (dd > 0.001f) {
            d.push_back(dd);
            ex.push_back(dx / dd);
            ey.push_back(dy / dd);
        }
    }
    // Set before the exit for coincident stations, so that fDUinc has a value there; otherwise the
    // trimmed mean below replaces it.
    fDUinc = sd / static_cast<float>(NS - 1);
    S.fXSavg = sx / static_cast<float>(NS);
    S.fYSavg = sy / static_cast<float>(NS);
    fXS0 = S.fXSavg;
    fYS0 = S.fYSavg;
    const auto K = static_cast<int32_t>(d.size());
    if (K == 0) {
        iError = 1;
        return;
    }
    float mx = 0.0f, my = 0.0f;
    taperedalphamean(K, ex, mx);
    taperedalphamean(K, ey, my);
    // East comes first in atan2, so the angle runs clockwise from north: a mean direction of (1,
    // 0) gives 90 degrees. The trimmed components need not form a unit vector, as only their ratio
    // and signs count.
    fUazm = std::atan2(mx, my) * kRadToDeg;
    taperedalphamean(K, d, fDUinc);
}

// Gives each station's signed distance across the line, which the fit drives towards zero. With an
// azimuth of 90 degrees it is yc minus the station's north, so a station 2 north of the line gives
// -2; linefit_get's V has the opposite sign.
void linefit_forward(const data& S, int32_t ND, int32_t /*NP*/, std::span<const float> fPV, std::span<float> fDV) {
    const float xc = fPV[0] + S.fXSavg, yc = fPV[1] + S.fYSavg;
    const float c = std::cos(fPV[2]), s = std::sin(fPV[2]);
    for (int32_t i = 0; i < ND; ++i) fDV[u(i)] = (xc - S.fXS1[u(i)]) * (-c) + (yc - S.fYS1[u(i)]) * s;
}

// Holds the derivatives of linefit_forward by east offset, north offset and azimuth, and must
// change along with it. The first two columns are constant over the stations; the third is the
// along-line distance from station to reference point.
void linefit_jacobian(const data& S, int32_t ND, int32_t /*NP*/, std::span<const float> fPV, std::span<float> fAjac,
                      int32_t MD) {
    const float xc = fPV[0] + S.fXSavg, yc = fPV[1] + S.fYSavg;
    const float c = std::cos(fPV[2]), s = std::sin(fPV[2]);
    for (int32_t i = 0; i < ND; ++i) {
        fAjac[u(i)] = -c;
        fAjac[u(MD + i)] = s;
        fAjac[u(2 * MD + i)] = (xc - S.fXS1[u(i)]) * s + (yc - S.fYS1[u(i)]) * c;
    }
}

// Divides by the number of stations and not by the sum of weights, so lower weights lower the
// result as well.
void linefit_error(int32_t ND, std::span<const float> fWd, std::span<const float> fDV, float& fRMS_DV) {
    float s = 0.0f;
    for (int32_t i = 0; i < ND; ++i) s += fDV[u(i)] * fDV[u(i)] * fWd[u(i)];
    fRMS_DV = ND > 0 ? std::sqrt(s / static_cast<float>(ND)) : 0.0f;
}

// Takes one Gauss-Newton step, trying up to six dampings, each ten times the last, until the
// weighted error does not grow. Only an accepted trial changes fPV.
void linefit_iteration(const data& S, int32_t ND, int32_t NP, std::span<float> fPV, std::span<const float> fWd,
                       std::span<float> fDV, float& fRMS_DV, float& fRMS_dPV, const log_file::report_to& say) {
    const int32_t NN2 = NP * (NP + 1) / 2;
    float fRMS_DV0 = 0.0f;
    linefit_forward(S, ND, NP, fPV, fDV);
    linefit_error(ND, fWd, fDV, fRMS_DV0);
    std::vector<float> J(u(ND * NP));
    linefit_jacobian(S, ND, NP, fPV, J, ND);
    std::vector<float> fAtA0(u(NN2)), fAtA(u(NN2)), fAtD(u(NP)), fdPV(u(NP)), fPV1(u(NP));
    float fMaxDiag = 0.0f;
    for (int32_t i = 1; i <= NP; ++i) {
        for (int32_t j = 1; j <= i; ++j) {
            float s = 0.0f;
            for (int32_t k = 0; k < ND; ++k) s += J[u((i - 1) * ND + k)] * fWd[u(k)] * J[u((j - 1) * ND + k)];
            // Only the lower triangle is formed, since the matrix is symmetric; three parameters
            // need six packed elements.
            fAtA0[u(packed_cholesky::ipack(i, j) - 1)] = s;
        }
        fMaxDiag = std::max(fMaxDiag, fAtA0[u(packed_cholesky::ipack(i, i) - 1)]);
        float s = 0.0f;
        for (int32_t k = 0; k < ND; ++k) s += J[u((i - 1) * ND + k)] * fWd[u(k)] * fDV[u(k)];
        // The target distance is zero, so the residual to be removed is -fDV.
        fAtD[u(i - 1)] = -s;
    }
    // Damping is needed even for good data: sliding the reference point along the line changes no
    // distance, so the two offset columns are proportional and the undamped matrix is singular.
    // Scaling by the largest diagonal element ties the damping to the size of the problem.
    float fRDamp = 1.0E-6f * fMaxDiag;
    fRMS_dPV = 0.0f;
    for (int32_t iRDamp = 1; iRDamp <= 6; ++iRDamp) {
        // Starts from the undamped matrix each time, because dllt overwrites its input and the
        // dampings must not add up.
        fAtA = fAtA0;
        for (int32_t i = 1; i <= NP; ++i) fAtA[u(packed_cholesky::ipack(i, i) - 1)] += fRDamp;
        int32_t ierr = 0;
        dllt(NP, NN2, fAtA, ierr);
        if (ierr != 0) {
            fRDamp *= 10.0f;
            continue;
        }
        bllt(NP, NN2, fAtA, fAtD, fdPV);
        float s = 0.0f;
        for (int32_t i = 0; i < NP; ++i) s += fdPV[u(i)] * fdPV[u(i)];
        fRMS_dPV = std::sqrt(s / static_cast<float>(NP));
        for (int32_t i = 0; i < NP; ++i) fPV1[u(i)] = fPV[u(i)] + fdPV[u(i)];
        linefit_forward(S, ND, NP, fPV1, fDV);
        linefit_error(ND, fWd, fDV, fRMS_DV);
        // Equality counts as success, so a fit already at its minimum ends here without trying
        // more damping.
        if (fRMS_DV <= fRMS_DV0) {
            std::copy_n(fPV1.begin(), NP, fPV.begin());
            return;
        }
        // A step this small cannot improve the line noticeably, so the old parameters stand.
        if (fRMS_dPV < 0.001f) return;
        fRDamp *= 10.0f;
        if (bReport) {
            say({{"LineFit_Iteration:Debug report:",
                  "iRDamp=" + std::to_string(iRDamp) + ", fRMS_dPV=" + f12(fRMS_dPV, 4) +
                      ", fRMS_DV0=" + f12(fRMS_DV0, 4) + ", fRMS_DV=" + f12(fRMS_DV, 4)}});
        }
    }
}

void linefit_get(int32_t NS, std::span<const float> fXS, std::span<const float> fYS, float& fXS0, float& fYS0,
                 float& fUazm, float& fUmin, float& fUmax, float& fVdev, float& fVnsr, int32_t& iError,
                 const log_file::report_to& say) {
    data S;
    fXS0 = fYS0 = fUazm = fUmin = fUmax = fVdev = fVnsr = 0.0f;
    float fDUinc = 1.0f;
    linefit_initialize(S, NS, fXS, fYS, fXS0, fYS0, fUazm, fDUinc, iError);
    if (iError != 0) return;
    NS = std::min({NS, static_cast<int32_t>(fXS.size()), static_cast<int32_t>(fYS.size())});
    std::array<float, MP> fPV{0.0f, 0.0f, fUazm * kDegToRad};
    // Uniform weights of one over the squared station interval make fRMS_DV a fraction of that
    // interval: 0.01 is one percent. fDUinc is above zero here, since linefit_initialize has
    // returned an error if no step was long enough.
    std::vector<float> fWd(u(NS), 1.0f / (fDUinc * fDUinc)), fDV(u(NS));
    float fRMS_DV = 0.0f, fRMS_dPV = 0.0f;
    linefit_iteration(S, NS, MP, fPV, fWd, fDV, fRMS_DV, fRMS_dPV, say);

    if (fRMS_DV >= 0.01f) {
        // Fixed before the passes, so the scale does not shrink as stray stations lose weight; the
        // floor of 0.1 keeps a close fit from treating small scatter as outliers.
        const float fDVscale = std::max(0.1f, fRMS_DV);
        const float fRMS_PV = std::sqrt((fPV[0] * fPV[0] + fPV[1] * fPV[1] + fPV[2] * fPV[2]) / 3.0f);
        std::string trace = "iMIter,iWgtType,fXS0,fYS0,fUazm,fRMS_DV,fRMS_dPV\n";
        // Huber goes first because it keeps every station in play while the line settles; Hampel
        // may then reject the far ones.
        for (int32_t pass = 1; pass <= 2; ++pass) {
            for (int32_t iMIter = 1; iMIter <= 16; ++iMIter) {
                for (int32_t i = 0; i < NS; ++i) {
                    const float r = std::fabs(fDV[u(i)] / fDVscale);
                    const float w = (pass == 1 ? fwgt_huber(r) : fwgt_hampel(r)) / fDUinc;
                    // Squared because fWd multiplies squared distances: a Huber weight of 0.5 with
                    // an interval of 10 gives 0.05, stored as 0.0025.
                    fWd[u(i)] = w * w;
                }
                linefit_iteration(S, NS, MP, fPV, fWd, fDV, fRMS_DV, fRMS_dPV, say);
                if (bTrace)
                    trace += fortran_format::write("(I2,A,I2,A,F12.2,A,F12.2,A,F12.2,A,F12.4,A,F12.4)",
                                                   {iMIter, ",", pass, ",", fPV[0] + S.fXSavg, ",", fPV[1] + S.fYSavg,
                                                    ",", fPV[2] * kRadToDeg, ",", fRMS_DV, ",", fRMS_dPV})
                                 .value_or("") +
                             "\n";
                // Leaves only the current pass, so the Hampel pass runs even when the Huber pass
                // converges at once.
                if (fRMS_dPV < 0.001f * fRMS_PV || fRMS_dPV < 0.001f) break;
            }
        }
        if (bTrace) {
            std::string why;
            if (file_rewrite::rewrite_file("LineFit.csv", trace, why) != 0) {
                // A failed trace is reported, but the fit carries on and its results are still
                // returned.
                say({{"LineFit.ERROR: could not write LineFit.csv", why}, log_file::channel::error_file});
            }
        }
    }

    fXS0 = fPV[0] + S.fXSavg;
    fYS0 = fPV[1] + S.fYSavg;
    fUazm = fPV[2] * kRadToDeg;
    const float s = std::sin(fPV[2]), c = std::cos(fPV[2]);
    float R = 0.0f, A = 0.0f;
    for (int32_t i = 0; i < NS; ++i) {
        const float dx = fXS[u(i)] - fXS0, dy = fYS[u(i)] - fYS0;
        // U runs along the line and V across it. At an azimuth of 90 degrees they are simply dx
        // and dy.
        const float U = s * dx + c * dy, V = -c * dx + s * dy;
        // Both limits start at 0, so the extent always includes the reference point.
        fUmin = std::min(fUmin, U);
        fUmax = std::max(fUmax, U);
        R += std::sqrt(U * U + V * V);
        A += std::fabs(V);
    }
    // A cannot exceed R apart from rounding, so this runs from 0 for stations on the line to 100.
    // An A of 1 against an R of 100 gives 10 percent.
    fVnsr = R > 0.0f ? 100.0f * std::sqrt(A / R) : 0.0f;
    fVdev = A / static_cast<float>(NS);
    // Brings a negative azimuth from atan2 into the compass range: -90 becomes 270.
    fUazm = std::fmod(fUazm + 360.0f, 360.0f);
}

// Turns the axes counterclockwise by fXY2UVdeg, which is not an azimuth: at 90 degrees a point one
// unit north of the origin gets U one above fUS0. Both differences are read before either output
// is written, so rotating in place works.
void xy2uv_rotate(int32_t NS, float fXY2UVdeg, float fXS0, float fYS0, std::span<const float> fXS,
                  std::span<const float> fYS, float fUS0, float fVS0, std::span<float> fUS, std::span<float> fVS) {
    const float a = fXY2UVdeg * kDegToRad, c = std::cos(a), s = std::sin(a);
    NS = std::min({NS, static_cast<int32_t>(fXS.size()), static_cast<int32_t>(fYS.size()),
                   static_cast<int32_t>(fUS.size()), static_cast<int32_t>(fVS.size())});
    for (int32_t i = 0; i < NS; ++i) {
        const float dx = fXS[u(i)] - fXS0, dy = fYS[u(i)] - fYS0;
        fUS[u(i)] = fUS0 + c * dx + s * dy;
        fVS[u(i)] = fVS0 - s * dx + c * dy;
    }
}

void linefit_plot(int32_t NS, std::span<const float> fXS, std::span<const float> fYS, float fXS0, float fYS0,
                  float fUazm, int32_t& iError) {
    iError = 0;
    NS = std::min({NS, static_cast<int32_t>(fXS.size()), static_cast<int32_t>(fYS.size())});
    if (NS < 2) return;
    kit::IGrColourModel(24);
    kit::IGrColour("BLACK");
    kit::IGrPlotMode1("N");
    log_file::inqwinterror("LineFit_Plot");
    float xmin = 3.402823E+38f, xmax = -3.402823E+38f, ymin = xmin, ymax = xmax;
    for (int32_t i = 0; i < NS; ++i) {
        xmin = std::min(xmin, fXS[u(i)]);
        xmax = std::max(xmax, fXS[u(i)]);
        ymin = std::min(ymin, fYS[u(i)]);
        ymax = std::max(ymax, fYS[u(i)]);
    }
    const int32_t w = kit::WInfoWindow(kit::WindowWidth), h = kit::WInfoWindow(kit::WindowHeight);
    // Leaves before the division by w when the window has no usable size; iError stays 0.
    if (h < 10 || w < 1) return;
    const float ratio = static_cast<float>(h) / static_cast<float>(w);
    const float xc = 0.5f * (xmin + xmax), yc = 0.5f * (ymin + ymax);
    // Half ranges get a floor, so stations that share an easting or northing still span a usable
    // axis, also at large coordinates.
    float xw = std::max(std::max(1.0E-5f * (xmax + xmin), 0.1f), 0.5f * (xmax - xmin));
    float yw = std::max(std::max(1.0E-5f * (ymax + ymin), 0.1f), 0.5f * (ymax - ymin));
    // Widens the narrower direction to suit the window's shape, with a margin. For a ratio of 0.75
    // and half ranges of 100 and 30, xw becomes 110, and yw, computed from that new xw, 90.75.
    xw = 1.1f * std::max(yw / ratio, xw);
    yw = 1.1f * std::max(xw * ratio, yw);

    kit::IGrArea(0, 0, 1, 1);
    kit::IGrUnits(0, 0, 24, 18);
    kit::IGrAreaClear();
    kit::IGrBorder();
    kit::IPgArea(0.0625f, 0.08333334f, 0.9791667f, 0.9444444f);
    kit::IPgUnits(xc - xw, yc - yw, xc + xw, yc + yw);
    kit::IPgScaling("LINEAR", "LINEAR");
    kit::IPgClipRectangle("P");
    kit::IPgBorder();
    kit::IPgTitle("Station Location Map", "C");
    kit::IPgXLabel("Easting", "C");
    kit::IPgYLabelLeft("Northing", "C");
    kit::IPgXScale("TN");
    kit::IPgXScaleTop("T");
    kit::IPgYScaleLeft("TN");
    kit::IPgYScaleRight("T");
    log_file::inqwinterror("LineFit_Plot");
    kit::IPgNewPlot1(7, 1, NS);
    kit::IPgMarker(1, 1);
    kit::IPgXYPairs(fXS.data(), fYS.data());
    const float t = fUazm * kDegToRad, s = std::sin(t), c = std::cos(t);
    // Projects a station onto the line, so the segment drawn ends level with the first and last
    // stations. These must therefore be the line's ends, as they are in station order.
    auto along = [&](int32_t i) { return s * (fXS[u(i)] - fXS0) + c * (fYS[u(i)] - fYS0); };
    const float u1 = along(0), u2 = along(NS - 1);
    kit::IGrLineType(0);
    kit::IPgJoin2(fXS0 + u1 * s, fYS0 + u1 * c, fXS0 + u2 * s, fYS0 + u2 * c);
    log_file::inqwinterror("LineFit_Plot");
    const float chw = kit::WInfoGrReal(kit::GraphicsChWidth), chh = kit::WInfoGrReal(kit::GraphicsChHeight);
    kit::WGrTextOrientation(2, 0.0f);
    kit::WGrTextString(kit::WInfoGrReal(kit::GraphicsUnitMaxX) - 3 * chw,
                       kit::WInfoGrReal(kit::GraphicsUnitMinY) + 1.2f * chh, "Press any key to continue.");
    // The timer ends the wait below when nobody answers; messages of other kinds are read and
    // ignored.
    kit::WMessageTimer(15000, 1);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_key || type == kit::msg_mouse_down || type == kit::msg_timer || type == kit::msg_close)
            break;
    }
    log_file::logtext_reset();
}

}  // namespace rls_line
