/*
 * Completes a station numbering that is only partly given, and turns heading, pitch and roll into
 * the direction of one sensor axis. For the direction, hprcmp_2_azminc has hpr_2_uvw2xyz build the
 * rotation, combines its columns with a unit vector for the component and converts the result to
 * angles. The static `kept` carries matrix, axis and result between calls, so calls belong on one
 * thread.
 */
#include <cmath>

#include "common/missing_value.h"
#include "common/real_util.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"
#include "numerics/survey_geometry.h"

namespace mdp_data {

namespace {

bool set(double v) { return missing_value::is_set(v); }

// The starting component of -1 differs from a real one, so the first request sets the unit vector.
struct kept_axis {
    std::array<float, 3> hpr{missing_value::FMISSING, missing_value::FMISSING, missing_value::FMISSING};
    int32_t cmp = -1;
    matrix3 m{};
    std::array<float, 3> unit{0.0f, 0.0f, 0.0f};
    float azm = missing_value::FMISSING, inc = missing_value::FMISSING;
};
kept_axis kept;

}  // namespace

void mdp_stnscale_update(mdd_data::Stn_MD& s, int32_t iLengthUnit, const mdd_data::Rx_MD& hRx,
                         int32_t& ierr) {
    ierr = 0;
    double u = s.dStnVkrUnit;
    // Written as a negated test so that NaN also falls back to the table unit.
    if (!(u >= 1.0E-6)) u = enm_data::dLengthUnit[iLengthUnit == 2 ? 1 : 0];
    double b = s.dStnVkrBeg;
    if (!set(b)) b = set(s.dStnBeg) ? s.dStnBeg : 0.0;
    double c = s.dStnVkrInc;
    // Increments this small count as not given, since dStnUnit below divides by one.
    if (!set(c) || std::fabs(c) < 0.001) {
        if (set(s.dStnInc) && std::fabs(s.dStnInc) > 0.001) c = s.dStnInc;
        else if (hRx.fLength0 > 0.1f) c = hRx.fLength0 / u;
        else c = 1.0;
    }
    double d = s.dStnBeg;
    if (!set(d)) d = b;
    double e = s.dStnInc;
    if (!set(e) || std::fabs(e) < 0.001) e = c;
    s.dStnVkrBeg = b;
    s.dStnVkrInc = c;
    s.dStnVkrUnit = u;
    s.dStnBeg = d;
    s.dStnInc = e;
    // One increment covers the same ground on both scales: u = 1, c = 50 and e = 2 give 25.
    s.dStnUnit = u * std::fabs(c / e);
    s.lStnVkrBeg = s.lStnVkrInc = s.lStnVkrUnit = s.lStnBeg = s.lStnInc = s.lStnUnit = 1;
}

void hpr_2_uvw2xyz(float fHeading, float fPitch, float fRoll, matrix3& m) {
    using survey_geometry::DEG_TO_RAD_SHORT;
    const float h = fHeading * DEG_TO_RAD_SHORT, p = fPitch * DEG_TO_RAD_SHORT,
                r = fRoll * DEG_TO_RAD_SHORT;
    const float ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p),
                cr = std::cos(r), sr = std::sin(r);
    // Heading 90 alone turns u to east and v to north.
    m[0] = {cp * sh, cp * ch, sp};
    m[1] = {-ch * cr - sh * sp * sr, sh * cr - ch * sp * sr, cp * sr};
    m[2] = {ch * sr - sh * sp * cr, -ch * sp * cr - sh * sr, cp * cr};
}

void hprcmp_2_azminc(const std::array<float, 3>& fHPR, int32_t iCmp, float& fAzm, float& fInc) {
    bool angles = false;
    // Differences within 100 float spacings count as rounding and do not trigger a new matrix.
    for (std::size_t k = 0; k < 3; ++k)
        if (std::fabs(fHPR[k] - kept.hpr[k]) > 100.0f * real_util::spacing(kept.hpr[k])) {
            kept.hpr[k] = fHPR[k];
            angles = true;
        }
    const bool component = iCmp != kept.cmp;
    if (component) kept.cmp = iCmp;
    if (angles || component) {
        if (angles) hpr_2_uvw2xyz(kept.hpr[0], kept.hpr[1], kept.hpr[2], kept.m);
        if (component && iCmp > 0) {
            kept.unit = {0.0f, 0.0f, 0.0f};
            kept.unit[static_cast<std::size_t>((iCmp - 1) % 3)] = 1.0f;
        }
        float v[3];
        for (std::size_t row = 0; row < 3; ++row)
            v[row] = kept.m[0][row] * kept.unit[0] + kept.m[1][row] * kept.unit[1] +
                     kept.m[2][row] * kept.unit[2];
        const float hz = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        // A nearly vertical axis has no usable bearing, and the division by hz would blow up.
        if (hz > 0.001f) {
            kept.azm = survey_geometry::bearing_deg(v[0], v[1]);
            kept.inc = survey_geometry::RAD_TO_DEG * std::atan(-v[2] / hz);
        } else {
            kept.azm = 0.0f;
            kept.inc = v[2] <= 0.0f ? 90.0f : -90.0f;
        }
    }
    fAzm = kept.azm;
    fInc = kept.inc;
}

void reset_hprcmp() { kept = kept_axis{}; }

}  // namespace mdp_data
